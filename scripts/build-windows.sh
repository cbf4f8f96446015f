#!/usr/bin/env bash
# Builds the Windows programs, torvanel-menu.exe and torvanel-pix.exe, on
# Linux with the mingw-w64 cross compiler (cmake/mingw-w64.cmake), in
# build-windows/ unless another directory is given:
#
#   scripts/build-windows.sh [BUILD-DIR] [CMAKE-OPTIONS...]
#
# The compiler is installed with apt-get when it is missing and the user is
# root; otherwise the script says what to install. The build runs
# CMAKE_BUILD_PARALLEL_LEVEL jobs (the processors by default). The tests are left out
# unless asked for with -DTORVANEL_TESTS=ON (GoogleTest from
# /usr/src/googletest); run them under Wine with `scripts/with-wine.sh
# ctest` in the build directory. The ZIP: `cpack -G ZIP` there.
set -euo pipefail
cd "$(dirname -- "$0")/.."

build="build-windows"
if [ "$#" -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$1
  shift
fi

# The cross compiler, and GoogleTest's source when the tests are built
# (scripts/test-packages.sh installs them as root, or says what to install).
groups=(windows)
[[ " $* " == *" -DTORVANEL_TESTS=ON "* ]] && groups+=(windows-tests)
scripts/test-packages.sh --install "${groups[@]}"

echo "=== $build: configuring"
cmake -S . -B "$build" --toolchain cmake/mingw-w64.cmake -DTORVANEL_TESTS=OFF "$@"
echo "=== $build: building"
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
echo "=== $build: built $build/src/app/torvanel-menu.exe and $build/src/pix/torvanel-pix.exe"
