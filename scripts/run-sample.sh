#!/usr/bin/env bash
# Builds the menu and runs it on the sample disk, in a scratch copy of the
# disk outside the checkout, so a run never changes the checkout.
#   COMSPEC           the stand-in command interpreter that was just built
#   TORVANEL_PRINTER  PRINTER.TXT in the scratch copy, unless already set
# The copy is made in TMPDIR (/tmp by default), or in build/ where TMPDIR
# does not let programs run (mounted noexec), since the disk's commands
# must run. Afterwards it is removed when nothing was extracted or printed
# into it, and otherwise kept, saying where.
set -euo pipefail
cd "$(dirname -- "$0")/.."
repo=$(pwd -P)

# Only the two programs are built: no GoogleTest is needed. The build's
# progress is shown; the configuration's only when it has something to say.
echo "=== configuring build/"
cmake -S . -B build --log-level=NOTICE
echo "=== building torvanel-menu and torvanel-command"
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target torvanel-menu torvanel-command

scratch=
# Whether anything was extracted or printed into the scratch copy.
used() { [ -e "$scratch/drives" ] || [ -e "$scratch/PRINTER.TXT" ]; }
finish() {
  local status=$?
  [ -n "$scratch" ] || return 0
  if used; then
    echo "The scratch copy $scratch is kept: extracted programs are under $scratch/drives, printed forms in" \
      "${TORVANEL_PRINTER:-}. Remove it with: rm -rf '$scratch'"
  else
    rm -rf -- "$scratch"
    echo "Nothing was extracted or printed: the scratch copy $scratch is removed."
  fi
  return "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# copy DIR: the sample disk copied into a new directory under DIR, in
# $scratch.
copy() {
  scratch=$(mktemp -d "$1/torvanel-disk.XXXXXX")
  cp -R examples/disk/. "$scratch"
}
# Whether the disk's commands may run where the copy is.
commands_run() { [ -x "$scratch/1" ]; }
temporary=${TMPDIR:-/tmp}
copy "$temporary"
if ! commands_run; then
  rm -rf -- "$scratch"
  scratch=
  echo "=== $temporary does not let programs run (it is mounted noexec): the scratch copy goes into build/"
  copy "$repo/build"
  commands_run || echo "=== build/ does not let programs run either: no item will extract"
fi

export COMSPEC="$repo/build/src/tools/torvanel-command"
export TORVANEL_PRINTER="${TORVANEL_PRINTER:-$scratch/PRINTER.TXT}"

status=0
(cd "$scratch" && "$repo/build/src/app/torvanel-menu") || status=$?
echo "The menu ran in $scratch (status $status)."
exit "$status"
