# The setups the installation tests run, built with lyrenta-pack as the
# release team builds them:
#   WORK/LyrentaSetup-sample.exe       the sample payload
#   WORK/LyrentaSetup-postinstall.exe  the same with the recorder as
#                                      "/postinstall"
#   cmake -DTOOL=... [-DEMULATOR=...] -DSTUB=... -DPAYLOAD=... -DRECORDER=...
#         -DWORK=... -P MakeSetups.cmake

function(build_setup directory output)
    execute_process(COMMAND ${EMULATOR} ${TOOL} build --stub ${STUB}
                            ${directory} --manifest ${directory}/manifest
                            -o ${output}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "lyrenta-pack build ${directory} exited ${rc}:\n${out}${err}")
    endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
build_setup(${PAYLOAD} ${WORK}/LyrentaSetup-sample.exe)

set(copy ${WORK}/payload-postinstall)
file(REMOVE_RECURSE ${copy})
file(COPY ${PAYLOAD}/ DESTINATION ${copy})
file(COPY_FILE ${RECORDER} ${copy}/postinstall)
file(APPEND ${copy}/manifest "/postinstall\n")
build_setup(${copy} ${WORK}/LyrentaSetup-postinstall.exe)

# WORK/LyrentaSetup-large.exe: the sample with changed copies of two of its
# files and 1200 files of 32 KiB more, so that an installation over the
# sample takes long enough to be cancelled half-way.
set(large ${WORK}/payload-large)
file(REMOVE_RECURSE ${large})
file(COPY ${PAYLOAD}/ DESTINATION ${large})
foreach(changed cmndline.htm hotkeys.htm)
    file(APPEND ${large}/files/${changed} "<!-- the large setup's copy -->\n")
endforeach()
string(REPEAT "the large setup's filler, line after line.\n" 780 filler)
foreach(i RANGE 1 1200)
    file(WRITE ${large}/files/large/part${i}.txt "${i}\n${filler}")
endforeach()
build_setup(${large} ${WORK}/LyrentaSetup-large.exe)
