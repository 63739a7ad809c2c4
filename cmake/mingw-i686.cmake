# Cross toolchain for the 32-bit Windows build: mingw-w64 i686, posix thread
# model (std::thread and std::mutex), everything linked statically so the
# setup needs no DLL that Windows does not ship.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(LYRENTA_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${LYRENTA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LYRENTA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LYRENTA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LYRENTA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under 32-bit Wine in the build tree's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
