# The setups the unattended tests run, built with lyrenta-pack as the
# release team builds them:
#   WORK/LyrentaSetup-sample.exe     the sample payload
#   WORK/LyrentaSetup-companion.exe  the same with a companion installer that
#                                    takes a minute (BlockingCompanion.c)
#   cmake -DTOOL=... [-DEMULATOR=...] -DSTUB=... -DPAYLOAD=... -DCOMPANION=...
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

set(copy ${WORK}/payload-companion)
file(REMOVE_RECURSE ${copy})
file(COPY ${PAYLOAD}/ DESTINATION ${copy})
file(MAKE_DIRECTORY ${copy}/files/temp)
file(COPY_FILE ${COMPANION} ${copy}/files/temp/wmaudioredist.exe)
build_setup(${copy} ${WORK}/LyrentaSetup-companion.exe)
