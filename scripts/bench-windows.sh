#!/usr/bin/env bash
# What the Windows build costs the processor while it waits, under Wine:
# builds the programs and the console reader in build-windows/ (with
# scripts/build-windows.sh, which has the cross compiler installed when
# missing) and runs bench/windows_idle.sh in a Wine of its own. Wine, tmux,
# python3 and procps are installed by scripts/test-packages.sh as root, or
# it says what to install (strace, when there, counts the program's
# requests to the wineserver).
# It prints figures and fails only when it cannot measure.
#
#   scripts/bench-windows.sh [SECONDS]      (10 unless given)
set -euo pipefail
cd "$(dirname -- "$0")/.."

scripts/test-packages.sh --install tools e2e wine || exit 1

scripts/build-windows.sh build-windows -DTORVANEL_TESTS=ON >/dev/null
exec scripts/with-wine.sh bench/windows_idle.sh build-windows/src/app/torvanel-menu.exe \
  build-windows/tests/windows/console-dump.exe . "${1:-10}"
