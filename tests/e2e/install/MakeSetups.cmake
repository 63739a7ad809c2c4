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
