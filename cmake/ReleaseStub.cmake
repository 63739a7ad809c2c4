# The release stub: the setup program as it ships. A build tree of its own
# (`make release`, build/release) configures the whole tree with
# LYRENTA_RELEASE_STUB=ON and builds only the setup and the programs its
# sample package carries (the uninstaller among them); the test trees keep
# the debug build their tests need.
#
# Small: optimised for size, every function and datum in a section of its
# own so that the linker drops what nothing calls, no exception or unwind
# tables or RTTI (nothing in the setup throws or asks for a type), symbols
# stripped.
# Reproducible: no path of the build machine is kept (__FILE__ and the like
# are mapped to relative names) and the PE header gets no time stamp, so two
# checkouts in different folders build byte-identical setups.

# Cuts the output section NAME out of the linker script in the variable
# SCRIPT_VAR and gives its statements (between its braces) in BODY_VAR.
function(lyrenta_release_cut_section script_var name body_var)
    set(opening "  ${name} BLOCK(__section_alignment__) :\n  {\n")
    set(closing "\n  }\n")
    string(FIND "${${script_var}}" "${opening}" at)
    if(at LESS 0)
        message(FATAL_ERROR
            "The linker script lays out ${name} in a way this build does not "
            "know: see lyrenta_release_linker_script")
    endif()
    string(LENGTH "${opening}" opening_length)
    math(EXPR inner "${at} + ${opening_length}")
    string(SUBSTRING "${${script_var}}" ${inner} -1 rest)
    string(FIND "${rest}" "${closing}" length)
    if(length LESS 0)
        message(FATAL_ERROR "The linker script's ${name} has no end")
    endif()
    math(EXPR length "${length} + 1")
    string(SUBSTRING "${rest}" 0 ${length} inside)
    math(EXPR after "${length} + 4")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(SUBSTRING "${${script_var}}" 0 ${at} before)
    set(${script_var} "${before}${rest}" PARENT_SCOPE)
    set(${body_var} "${inside}" PARENT_SCOPE)
endfunction()

# The linker's own script with two changes. The unwind tables (.eh_frame)
# are dropped instead of kept. The default script keeps every object's
# .eh_frame, and each of those names the code it describes, so section GC
# could never drop a function of a prebuilt C library (zlib, the C runtime,
# winpthread: built without function sections) that nothing calls: the
# uninstaller carried all of zlib's inflate for a reader it never uses. The
# programs neither throw nor link an unwinder (release/ReleaseRuntime.cpp),
# so nothing reads the tables. And two small sections are folded into
# .data (below). Made from the linker in use when the tree is
# configured, so it follows the toolchain; the same toolchain gives the same
# script in every checkout.

function(lyrenta_release_linker_script result)
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-prog-name=ld
        OUTPUT_VARIABLE linker OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(
        COMMAND ${linker} --verbose
        OUTPUT_VARIABLE verbose RESULT_VARIABLE failed)
    # The script is printed between two lines of '=' signs.
    string(FIND "${verbose}" "\n==================================================" start)
    string(FIND "${verbose}" "\n==================================================" end REVERSE)
    if(failed OR start LESS 0 OR end LESS_EQUAL start)
        message(FATAL_ERROR "${linker} --verbose printed no linker script")
    endif()
    math(EXPR start "${start} + 51")
    math(EXPR length "${end} - ${start}")
    string(SUBSTRING "${verbose}" ${start} ${length} script)
    set(kept_section ".eh_frame BLOCK(__section_alignment__) :")
    set(kept_input "KEEP(*(.eh_frame*))")
    string(FIND "${script}" "${kept_section}" at_section)
    string(FIND "${script}" "${kept_input}" at_input)
    if(at_section LESS 0 OR at_input LESS 0)
        message(FATAL_ERROR
            "The linker script of ${linker} keeps .eh_frame in a way this "
            "build does not know: see lyrenta_release_linker_script")
    endif()
    string(REPLACE "${kept_section}" "/DISCARD/ :" script "${script}")
    string(REPLACE "${kept_input}" "*(.eh_frame*)" script "${script}")
    # The start-up tables (.CRT, 48 bytes) and the TLS template (.tls, 8)
    # go into .data instead of sections of their own: each section takes at
    # least 512 bytes of the file. The template opens .data, since a
    # thread-local's offset is taken from the start of its output section.
    set(data_opening ".data BLOCK(__section_alignment__) :\n  {\n")
    set(data_closing "    __data_end__ = . ;\n")
    lyrenta_release_cut_section(script ".tls" tls)
    lyrenta_release_cut_section(script ".CRT" crt)
    string(FIND "${script}" "${data_opening}" at_data)
    string(FIND "${script}" "${data_closing}" at_data_end)
    if(at_data LESS 0 OR at_data_end LESS at_data)
        message(FATAL_ERROR
            "The linker script of ${linker} lays out .data in a way this "
            "build does not know: see lyrenta_release_linker_script")
    endif()
    # What the start-up code adds besides the named tables (the thread
    # initialisers' .CRT$XD*) follows them, in the order of their names.
    string(REPLACE "${data_closing}"
           "${crt}    KEEP (*(SORT(.CRT$*)))\n${data_closing}"
           script "${script}")
    string(REPLACE "${data_opening}" "${data_opening}${tls}" script "${script}")
    set(file ${PROJECT_BINARY_DIR}/release-link.ld)
    file(WRITE ${file}.new "${script}")
    # Rewritten only when it changes, so that a new configure relinks
    # nothing.
    file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
    file(REMOVE ${file}.new)
    set(${result} ${file} PARENT_SCOPE)
endfunction()

option(LYRENTA_RELEASE_STUB "Build the size-optimised, reproducible release stub" OFF)

if(LYRENTA_RELEASE_STUB)
    if(NOT WIN32)
        message(FATAL_ERROR "The release stub is a Windows program: configure with cmake/mingw-i686.cmake")
    endif()
    # Both the cache entry and the variable: the top list file's default
    # build type is a plain variable, which would hide the cache entry and
    # add its -O2 -g to every compile.
    set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "" FORCE)
    set(CMAKE_BUILD_TYPE MinSizeRel)
    # The C++ library's prebuilt std::string (33 KB, every member) is left
    # out: with its checked mode the string code is instantiated in the
    # setup's own objects, where the linker keeps only the members used.
    # The checks themselves (an index past the end, front() of an empty
    # container) end the process (release/ReleaseRuntime.cpp).
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    # Without the checks' texts (release/CheckedLibrary.h).
    add_compile_options(
        "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/release/CheckedLibrary.h>")
    lyrenta_release_linker_script(LYRENTA_RELEASE_LINKER_SCRIPT)
    # Optimised across files at the link: a function called from one place
    # is inlined there whatever file it lives in, and what an inlined call
    # no longer needs (a parameter, a branch for a value no caller passes)
    # goes with it. The setup 28 KB and the uninstaller 18 KB smaller.
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
    add_compile_options(
        -Os
        # -Os otherwise gives each file a private copy of every constructor
        # and destructor it uses (the string's move constructor 13 times),
        # where the shared copies are folded into one at the link: 3 KB.
        # (Optimised across files, GCC 12 also fails without it: an internal
        # error in binds_to_current_def_p.)
        -fno-declone-ctor-dtor
        -ffunction-sections
        -fdata-sections
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>
        $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>
        -fno-asynchronous-unwind-tables
        -fno-ident
        # Data aligned as the ABI asks, not to 32 bytes for every array of
        # 32 bytes or more (GCC's default, for vector loads that -Os code
        # does not make): 2.3 KB of padding between the tables of catalogue
        # keys and the like. (The speed files keep the default.)
        -malign-data=abi
        -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
        -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
    add_link_options(
        # Code generated at the link (LTO) lays out its data by the link's
        # options.
        -malign-data=abi
        # The whole program optimised as one unit at the link: inlining
        # and cloning decided across every file at once.
        -flto-partition=one
        -s
        -Wl,--gc-sections
        -Wl,--no-insert-timestamp
        -Wl,--exclude-all-symbols
        "-Wl,-T,${LYRENTA_RELEASE_LINKER_SCRIPT}")
endif()

# GCC for Windows gives a global that has a section of its own
# (-fdata-sections) a .data$name section even when it starts as zeros, so
# its zeros take room in the file; only without its own section does it go
# to .bss. The files whose large zero-initialised globals are all used
# anyway (languageChoice, the CRC's tables filled at start-up) name
# themselves here; in other builds this does nothing.
function(lyrenta_keep_in_bss)
    if(LYRENTA_RELEASE_STUB)
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
                     -fno-data-sections)
    endif()
endfunction()

# The few files whose loops the setup waits on (the CRC over the whole
# package at start-up) are optimised for speed; -Os runs the CRC's portable
# table loop at a third of its -O2 speed. They are compiled to machine code
# at once, not at the link with the rest (-fno-lto): there the loop would be
# optimised again among -Os code and ran 6% slower. Their tables keep GCC's
# wider alignment. In other builds this does nothing.
function(lyrenta_optimise_for_speed)
    if(LYRENTA_RELEASE_STUB)
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
                     -O2 -fno-lto -malign-data=compat)
    endif()
endfunction()

# A program that ships from the release tree (the setup, the uninstaller it
# installs) links the release runtime stand-ins (release/): without them the
# C++ library's throw helpers, its C99 printf engine, zlib's CRC tables and
# its unrolled Adler-32 come along, which section GC cannot drop because
# something names them. In other builds this does nothing.
function(lyrenta_release_runtime target)
    if(LYRENTA_RELEASE_STUB)
        target_sources(${target} PRIVATE
            ${PROJECT_SOURCE_DIR}/release/ReleaseRuntime.cpp
            ${PROJECT_SOURCE_DIR}/release/ReleaseFormat.cpp
            ${PROJECT_SOURCE_DIR}/release/ReleaseZlib.cpp)
        # Its Adler-32 runs over every inflated byte.
        lyrenta_optimise_for_speed(${PROJECT_SOURCE_DIR}/release/ReleaseZlib.cpp)
    endif()
endfunction()
