#!/bin/sh
# The README's pictures of the menu are the screen they show:
# docs/screens/menu.png (the menu as a terminal showed it, captured by
# scripts/screenshots.sh) and screen-pix.png (torvanel-pix to-png's) against
# the sample disk's SCREEN.PIX, cell by cell and pixel by pixel, in the font
# and colours torvanel-pix to-png draws with (scripts/screenshot_check.py).
# Skipped (77) where the build has no libansilove.
# Arguments: torvanel-pix, the source tree.
set -u
pix=$1
source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-screens.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
check=$source_dir/scripts/screenshot_check.py

python3 "$check" sheet "$work/sheet.bin" || exit 1
if ! "$pix" to-png "$work/sheet.bin" "$work/sheet.png" 2> "$work/to-png.err"; then
  if grep -q libansilove "$work/to-png.err"; then
    echo "SKIP: $(cat "$work/to-png.err")"
    exit 77
  fi
  echo "FAIL: torvanel-pix to-png: $(cat "$work/to-png.err")"
  exit 1
fi
status=0
for picture in menu screen-pix; do
  if ! python3 "$check" check "$work/sheet.png" "$source_dir/docs/screens/$picture.png" \
    --image "$source_dir/examples/disk/SCREEN.PIX"; then
    echo "FAIL: docs/screens/$picture.png is not the sample disk's SCREEN.PIX (above)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "docs/screens/menu.png and screen-pix.png show SCREEN.PIX cell by cell"
exit $status
