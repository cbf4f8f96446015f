#!/bin/bash
# The Windows sample disk's item commands, 1.BAT to 6.BAT, run by Wine's
# cmd.exe as the menu runs them (COMSPEC /C, with & and ^ escaped): each
# extracts its program into the disk's own drives, a destination that
# climbs with .. is refused with nothing written, & ^ ( ) ! % in a
# destination stay characters of the path, and one led by spaces is taken
# as cmd.exe gives it, without them. Wine has no tar.exe: a stand-in
# that reads the same arguments takes its place in the prefix's System32.
# Arguments: stand-in tar.exe, the source tree.
set -u
if [[ $# -ne 2 || ! -f $1 || ! -d $2/examples/disk-windows ]]; then
  echo "usage: $0 stand-in-tar.exe SOURCE-DIR" >&2
  exit 2
fi
command -v wine >/dev/null || { echo "FAIL: wine not found (install the packages wine and wine64)"; exit 1; }
export WINEDEBUG=-all
source_dir=$(cd "$2" && pwd)
system32=${WINEPREFIX:-$HOME/.wine}/drive_c/windows/system32
work=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-disk.XXXXXX") || exit 1
trap 'rm -rf -- "$work"; rm -f -- "$system32/tar.exe"' EXIT
# The prefix is made by the first program Wine runs.
wine cmd /c exit >/dev/null 2>&1
if [[ ! -d $system32 ]]; then
  echo "FAIL: no Wine prefix at ${system32%/drive_c/*}"
  exit 1
fi
[[ -e $system32/tar.exe ]] && { echo "FAIL: the Wine prefix has a tar.exe of its own"; exit 1; }
cp -- "$1" "$system32/tar.exe" || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A fresh copy of the disk as the ZIP holds it.
fresh_disk() {
  rm -rf -- "$work/disk"
  mkdir "$work/disk"
  cp -- "$source_dir"/examples/disk/{SCREEN.PIX,?.TXT,*.TAR} "$source_dir"/examples/disk-windows/?.BAT "$work/disk/"
}

# run LINE: cmd.exe /C LINE in the disk, as the menu runs it; its output
# in $work/output, its status returned.
run() {
  (cd "$work/disk" && wine cmd /c "$1" > "$work/output" 2>&1)
}

folders=(tundra qv glyphs marlin bonus gratis)
# Lines as the menu passes them (& and ^ escaped), and where the files must
# arrive. (No %: cmd.exe expands %NAME% in any command line, and Wine's
# cmd.exe goes further and drops a lone %.)
cases=(
  '3 c:\glyphs|drives/c/glyphs'
  '1 D:\Games\Tundra\|drives/d/Games/Tundra'
  '2 \qv|drives/c/qv'
  '5 bonus|drives/c/bonus'
  "4 c:\\my \$dir ^& 'x' (y) {z} !^^~#=[]|drives/c/my \$dir & 'x' (y) {z} !^~#=[]"
  '6 e:\.\a..b\x.|drives/e/a..b/x'
  '3 c:\a ^& mkdir pwned|drives/c/a & mkdir pwned'
  '1 c:\a^^ ^& echo x|drives/c/a^ & echo x'
  # cmd.exe leaves the spaces that lead a destination out of %*.
  '3   c:\lead|drives/c/lead'
)
for case in "${cases[@]}"; do
  line=${case%%|*}
  folder=${case#*|}
  fresh_disk
  run "$line" || { fail "[$line] ended with status $?: $(cat "$work/output")"; continue; }
  item=${line%% *}
  for source in "$source_dir/examples/disk-src/items/${folders[item - 1]}"/*; do
    cmp -s -- "$source" "$work/disk/$folder/$(basename "$source")" \
      || fail "[$line] $(basename "$source") did not arrive in $folder: $(cat "$work/output")"
  done
  want=$(find "$source_dir/examples/disk-src/items/${folders[item - 1]}" -type f | wc -l)
  count=$(find "$work/disk/drives" -type f | wc -l)
  [[ $count -eq $want ]] || fail "[$line] $count files written under drives: $(cd "$work/disk" && find drives -type f)"
  [[ -e $work/disk/pwned || -e $work/disk/x ]] && fail "[$line] ran a command of its destination"
  tr -d '\r' < "$work/output" | grep -q "^$want files written to drives.* beside the menu\.$" \
    || fail "[$line] did not say where: $(cat "$work/output")"
done

for line in '3 c:\..\..\x' '3 ..' '3 c:..\x' '3 a\b\..' '3 c:/up/../../x' '3 ..\..\x'; do
  fresh_disk
  run "$line" && fail "[$line] was not refused"
  grep -q 'the path may not contain \.\.' "$work/output" || fail "[$line] did not say why: $(cat "$work/output")"
  [[ -e $work/disk/drives || -n $(find "$work" -mindepth 1 -maxdepth 1 ! -name disk ! -name output) ]] \
    && fail "[$line] wrote something"
done

if [[ $failures -ne 0 ]]; then
  echo "FAIL: $failures problems with the Windows sample disk"
  exit 1
fi
echo "PASS: the Windows sample disk's item commands"
