#!/usr/bin/env bash
# Builds the Windows programs, torvanel-menu.exe and torvanel-pix.exe, on
# Linux with the mingw-w64 cross compiler (cmake/mingw-w64.cmake), in
# build-windows/ unless another directory is given:
#
#   scripts/build-windows.sh [BUILD-DIR] [CMAKE-OPTIONS...]
#
# The compiler is installed with apt-get when it is missing and the user is
# root; otherwise the script says what to install. The tests are left out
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

# The compilers and what they need, by the Debian package that has them.
packages=(g++-mingw-w64-x86-64-posix)
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "=== the Windows build needs the mingw-w64 cross compiler: install it" \
      "(apt-get install ${packages[*]}) and run again" >&2
    exit 1
  fi
  echo "=== installing ${packages[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt-get may hold the lock for a while; the package lists may be
  # missing or old.
  apt_get=(apt-get -o DPkg::Lock::Timeout=600)
  if ! "${apt_get[@]}" install -y --no-install-recommends "${packages[@]}" >/dev/null &&
    ! { "${apt_get[@]}" update >/dev/null && "${apt_get[@]}" install -y --no-install-recommends "${packages[@]}" >/dev/null; }; then
    echo "=== could not install ${packages[*]}" >&2
    exit 1
  fi
fi

echo "=== $build: configuring"
cmake -S . -B "$build" --toolchain cmake/mingw-w64.cmake -DTORVANEL_TESTS=OFF "$@"
echo "=== $build: building"
cmake --build "$build" -j"$(nproc)"
echo "=== $build: built $build/src/app/torvanel-menu.exe and $build/src/pix/torvanel-pix.exe"
