#!/usr/bin/env bash
# Runs a command with a Wine of its own: a fresh prefix in a temporary
# directory and one wineserver kept running for the whole command, so that
# each Windows program it starts under Wine starts at once. Everything is
# ended and removed afterwards, whatever the command's end.
#
#   scripts/with-wine.sh COMMAND [ARGS...]
#
# The command sees WINEPREFIX, WINEDEBUG=-all and WINEDLLOVERRIDES (no
# offer to download Wine's .NET and HTML engines, and no menu entries or
# file associations written into the user's home). Exit status: the command's,
# or 1 when Wine cannot be set up (said on standard error).
set -uo pipefail

if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  echo "with-wine.sh: Wine is not installed (apt-get install wine wine64)" >&2
  exit 1
fi
if [ "$#" -eq 0 ]; then
  echo "usage: with-wine.sh COMMAND [ARGS...]" >&2
  exit 2
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-wine.XXXXXX") || exit 1
export WINEPREFIX=$home/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A 64-bit prefix: Wine's 32-bit part is not installed (it needs Debian's
# multiarch), and nothing here needs it. (WINEDEBUG=-all also keeps wine's
# launcher from saying so on every start.)
export WINEARCH=win64

finish() {
  # Ends the wineserver and every Wine process of the prefix, then waits
  # for the server to be gone before the prefix is removed.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  rm -rf -- "$home"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

started=$(date +%s%N)
mkdir "$WINEPREFIX" || exit 1
# The server first, persistent (it stays when no Wine program runs), so that
# wineboot and everything after it use it.
if ! wineserver -p >"$home/wineboot.log" 2>&1; then
  echo "with-wine.sh: could not start a wineserver:" >&2
  cat "$home/wineboot.log" >&2
  exit 1
fi
if ! wine wineboot -i >>"$home/wineboot.log" 2>&1 || [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
  echo "with-wine.sh: could not make a Wine prefix:" >&2
  cat "$home/wineboot.log" >&2
  exit 1
fi
echo "=== Wine prefix made in $(( ($(date +%s%N) - started) / 1000000 )) ms" >&2
"$@"
