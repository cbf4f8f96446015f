# Cross-building the Windows programs (64-bit, Windows 10 and later) on
# Linux with mingw-w64, and running what the build makes under Wine:
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
#
# (scripts/build-windows.sh does this, installing the compilers when they
# are missing). The `-posix` compilers are used, whose C++ runtime has the
# standard threads; everything is linked statically, so the programs need
# no DLL beyond those every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORVANEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TORVANEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVANEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVANEL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TORVANEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the threads library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# What the build makes runs under Wine (the tests, GoogleTest's discovery),
# without Wine's debugging chatter.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
