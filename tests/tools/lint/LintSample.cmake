# `lyrenta-pack lint` on the sample and on a copy with one broken catalogue,
# run as the release team runs it. EXIT is the exit lint gives the sample.
#   cmake -DTOOL=... [-DEMULATOR=...] -DSAMPLE=... -DEXPECTED=... -DEXIT=...
#         -DWORK=... -P LintSample.cmake

function(run_lint directory out_var rc_var)
    execute_process(COMMAND ${EMULATOR} ${TOOL} lint ${ARGN} ${directory}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE rc)
    string(REPLACE "\r\n" "\n" out "${out}")
    if(NOT err STREQUAL "")
        message(STATUS "stderr of lint ${directory}:\n${err}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
    set(${rc_var} "${rc}" PARENT_SCOPE)
endfunction()

# Exactly the findings the sample is meant to have.
run_lint(${SAMPLE} out rc)
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL EXIT)
    message(FATAL_ERROR "lint of the sample exited ${rc}:\n${out}")
endif()
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "lint of the sample printed:\n${out}\nexpected:\n${expected}")
endif()

# --strict turns the sample's warnings (explained in sample/README.md) into a
# failure, with the same findings; without warnings it passes.
run_lint(${SAMPLE} strict_out strict_rc --strict)
set(strict_expected 1)
if(expected STREQUAL "")
    set(strict_expected ${EXIT})
endif()
if(NOT strict_rc EQUAL strict_expected OR NOT strict_out STREQUAL expected)
    message(FATAL_ERROR "lint --strict of the sample exited ${strict_rc}:\n${strict_out}")
endif()

# A copy whose German catalogue no longer parses fails with the text of the
# setup's error box, and German is no longer offered.
set(copy ${WORK}/lint-broken-sample)
file(REMOVE_RECURSE ${copy})
file(COPY ${SAMPLE}/ DESTINATION ${copy})
set(german ${copy}/files/system/deutsch.lng)
file(READ ${german} text)
string(REPLACE "</translation>" "</translatoin>" broken "${text}")
if(broken STREQUAL text)
    message(FATAL_ERROR "the German catalogue has no </translation> to break")
endif()
file(WRITE ${german} "${broken}")
run_lint(${copy} out rc)
file(REMOVE_RECURSE ${copy})
set(line "/files/system/deutsch.lng:2: error: Couldn't parse XML : close tag has different name to open tag, tag opened on line 2 of file /files/system/deutsch.lng\n")
if(NOT rc EQUAL 1)
    message(FATAL_ERROR "lint of the broken copy exited ${rc}:\n${out}")
endif()
string(FIND "${out}" "${line}" at)
if(NOT at EQUAL 0)
    message(FATAL_ERROR "lint of the broken copy printed:\n${out}\nexpected it to begin with:\n${line}")
endif()
string(FIND "${out}" "Deutsch lacks" german_checked)
if(NOT german_checked EQUAL -1)
    message(FATAL_ERROR "lint still checked the broken German catalogue:\n${out}")
endif()
