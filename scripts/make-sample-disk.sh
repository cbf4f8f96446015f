#!/usr/bin/env bash
# Rebuilds the generated files of the sample disk (examples/disk) from their
# readable sources in examples/disk-src:
#   SCREEN.PIX    from screen.txt and colours.txt
#   1.TXT..6.TXT  from text/1.txt..6.txt (code page 437, CR LF, Ctrl-Z)
#   *.TAR         from the files in items/<program>/
# and the item commands of the Windows disk (examples/disk-windows):
#   1.BAT..6.BAT  from item.bat, with each item's program and archive as
#                 the POSIX item commands 1..6 name them (CR LF)
# Usage: scripts/make-sample-disk.sh [BUILD-DIR]   (default: build)
set -euo pipefail
cd "$(dirname -- "$0")/.."

build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target make-sample-pix make-sample-text -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null

src=examples/disk-src
disk=examples/disk

"$build/src/tools/make-sample-pix" "$src/screen.txt" "$src/colours.txt" "$disk/SCREEN.PIX"
for n in 1 2 3 4 5 6; do
  "$build/src/tools/make-sample-text" "$src/text/$n.txt" "$disk/$n.TXT"
done

# The archives are made byte for byte reproducible: fixed order, time,
# owner and modes, and the plain ustar format.
for program in tundra qv glyphs marlin bonus gratis; do
  archive=$disk/$(printf '%s' "$program" | tr '[:lower:]' '[:upper:]').TAR
  mapfile -t files < <(cd "$src/items/$program" && LC_ALL=C ls -1)
  tar --create --file="$archive" --directory="$src/items/$program" \
      --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
      --mode=a=r,u+w --format=ustar --blocking-factor=1 -- "${files[@]}"
done
# The Windows disk's item commands.
for n in 1 2 3 4 5 6; do
  read -r name archive < <(sed -n 's/.*EXTRACT\.SH" \([^ ]*\) \([^ ]*\) "\$@"$/\1 \2/p' "$disk/$n")
  [ -n "$archive" ] || { echo "$disk/$n does not name its program and archive" >&2; exit 1; }
  sed -e "s/@KEY@/$n/g" -e "s/@NAME@/$name/g" -e "s/@ARCHIVE@/$archive/g" -e 's/$/\r/' \
    "$src/item.bat" > "examples/disk-windows/$n.BAT"
done
echo "Sample disk rebuilt in $disk and examples/disk-windows"
