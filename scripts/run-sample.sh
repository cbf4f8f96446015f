#!/usr/bin/env bash
# Builds the menu and runs it on the sample disk, in a scratch copy of the
# disk outside the checkout, so a run never changes the checkout.
#   COMSPEC           the stand-in command interpreter that was just built
#   TORVANEL_PRINTER  PRINTER.TXT in the scratch copy, unless already set
set -euo pipefail
cd "$(dirname -- "$0")/.."
repo=$(pwd -P)

# Only the two programs are built: no GoogleTest is needed. The build's
# progress is shown; the configuration's only when it has something to say.
echo "=== configuring build/"
cmake -S . -B build --log-level=NOTICE
echo "=== building torvanel-menu and torvanel-command"
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target torvanel-menu torvanel-command

scratch=$(mktemp -d -t torvanel-disk.XXXXXX)
cp -R examples/disk/. "$scratch"

export COMSPEC="$repo/build/src/tools/torvanel-command"
export TORVANEL_PRINTER="${TORVANEL_PRINTER:-$scratch/PRINTER.TXT}"

status=0
(cd "$scratch" && "$repo/build/src/app/torvanel-menu") || status=$?

echo "The menu ran in $scratch (status $status)."
echo "Extracted programs are under $scratch/drives; printed forms go to $TORVANEL_PRINTER."
exit "$status"
