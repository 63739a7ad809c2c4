# lyrenta_add_test(NAME SOURCES... LIBS... [LABELS...] [ENV...])
# One GoogleTest program per call, registered as one ctest test. On the
# Windows build ctest runs it under Wine through the crosscompiling emulator.
function(lyrenta_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set(labels ${T_LABELS})
    if(WIN32)
        list(APPEND labels wine)
    else()
        list(APPEND labels host)
    endif()
    # GUI tests share one Wine desktop; two at once would take activation
    # and focus from each other. They also look for (and the worker asks to
    # quit) the player's windows, which the engine's tests stand in for in
    # the same prefix.
    if("gui" IN_LIST T_LABELS)
        set_tests_properties(${name} PROPERTIES
                             RESOURCE_LOCK "wine_desktop;player_windows;installation_guard")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "LYRENTA_SOURCE_DIR=${PROJECT_SOURCE_DIR};LYRENTA_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENV}")
endfunction()
