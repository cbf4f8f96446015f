#!/usr/bin/env bash
# What the Windows build costs the processor while it waits, under Wine:
# builds the programs and the console reader in build-windows/ (with
# scripts/build-windows.sh, which installs the cross compiler when missing)
# and runs bench/windows_idle.sh in a Wine of its own. Wine, tmux, python3
# and procps are installed from the distribution's packages when missing
# (strace, when there, counts the program's requests to the wineserver).
# It prints figures and fails only when it cannot measure.
#
#   scripts/bench-windows.sh [SECONDS]      (10 unless given)
set -euo pipefail
cd "$(dirname -- "$0")/.."

missing=()
command -v wine >/dev/null 2>&1 || missing+=(wine)
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
for tool in tmux:tmux python3:python3 pgrep:procps; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
if [ "${#missing[@]}" -ne 0 ]; then
  echo "=== installing ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y "${missing[@]}" >/dev/null 2>&1; then
    "${sudo[@]}" apt-get update >/dev/null
    "${sudo[@]}" apt-get install -y "${missing[@]}" >/dev/null
  fi
fi

scripts/build-windows.sh build-windows -DTORVANEL_TESTS=ON >/dev/null
exec scripts/with-wine.sh bench/windows_idle.sh build-windows/src/app/torvanel-menu.exe \
  build-windows/tests/windows/console-dump.exe . "${1:-10}"
