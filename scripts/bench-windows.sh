#!/usr/bin/env bash
# What the Windows build costs the processor while it waits, under Wine:
# builds the programs and the console reader in build-windows/ (with
# scripts/build-windows.sh, which installs the cross compiler when missing)
# and runs bench/windows_idle.sh in a Wine of its own. It prints figures and
# fails only when it cannot measure. Needs Wine (apt-get install wine
# wine64), tmux and python3.
#
#   scripts/bench-windows.sh [SECONDS]      (10 unless given)
set -euo pipefail
cd "$(dirname -- "$0")/.."
scripts/build-windows.sh build-windows -DTORVANEL_TESTS=ON >/dev/null
exec scripts/with-wine.sh bench/windows_idle.sh build-windows/src/app/torvanel-menu.exe \
  build-windows/tests/windows/console-dump.exe . "${1:-10}"
