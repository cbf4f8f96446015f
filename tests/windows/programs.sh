#!/bin/bash
# The Windows programs' command lines under Wine, their output redirected:
# --help and /? give the same help with status 0; help, version and
# messages end their lines in a line feed alone, as on POSIX; arguments
# come as typed in any script, so that a folder named Ωdisk is the one
# entered (not Odisk, its best fit in an ANSI code page) and names in
# messages are UTF-8 as typed; to-ansi writes its bytes; torvanel-pix's
# help lists only what the build has, and check-disk names files with
# Windows' separator and quotes.
# Arguments: torvanel-menu.exe, torvanel-pix.exe.
set -u
if [[ $# -ne 2 || ! -f $1 || ! -f $2 ]]; then
  echo "usage: $0 torvanel-menu.exe torvanel-pix.exe" >&2
  exit 2
fi
command -v wine >/dev/null || { echo "FAIL: wine not found (install the packages wine and wine64)"; exit 1; }
export WINEDEBUG=-all LC_ALL=C.UTF-8
menu=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
pix=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-programs.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
trap 'exit 1' INT TERM HUP
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME PROGRAM ARGS...: runs it with no input, its output in NAME.out
# and NAME.err; sets status.
run() {
  local name=$1
  shift
  wine "$@" < /dev/null > "$name.out" 2> "$name.err"
  status=$?
}

# lf_only FILE...: each holds lines ending in a line feed alone.
lf_only() {
  local file
  for file in "$@"; do
    [[ -s $file ]] || { fail "$file is empty"; continue; }
    grep -q $'\r' "$file" && fail "$file has a carriage return: $(head -c 200 "$file" | od -c | head -n 3)"
    [[ $(tail -c 1 "$file" | od -An -c) == *'\n' ]] || fail "$file does not end in a line end"
  done
}

for program in "$menu" "$pix"; do
  name=$(basename "$program" .exe)
  run "$name.help" "$program" --help
  [[ $status -eq 0 ]] || fail "$name --help: status $status"
  run "$name.slash" "$program" '/?'
  [[ $status -eq 0 ]] || fail "$name /?: status $status"
  cmp -s "$name.help.out" "$name.slash.out" || fail "$name /? does not give the help"
  grep -q "^Usage: $name " "$name.help.out" || fail "$name --help gives no usage line"
  run "$name.version" "$program" --version
  [[ $status -eq 0 ]] || fail "$name --version: status $status"
  run "$name.bogus" "$program" --bogus
  [[ $status -eq 2 ]] || fail "$name --bogus: status $status"
  [[ $(<"$name.bogus.err") == "$name: unknown option '--bogus'"$'\n'"Try '$name --help' for more information." ]] \
    || fail "$name --bogus said: $(cat -A "$name.bogus.err")"
  lf_only "$name.help.out" "$name.version.out" "$name.bogus.err"
done

# A folder named in Greek is the one entered: the program gets as far as
# the console, which a redirected run has not.
mkdir 'Ωdisk' 'Odisk' 'Omissing'
run omega "$menu" 'Ωdisk'
[[ $status -eq 2 ]] || fail "Ωdisk: status $status"
grep -q "standard input is not a console" omega.err || fail "Ωdisk was not entered: $(cat omega.err)"
run missing "$menu" 'Ωmissing'
[[ $status -eq 2 ]] || fail "Ωmissing: status $status"
[[ $(<missing.err) == "torvanel-menu: cannot use 'Ωmissing' as the disk's directory: "* ]] \
  || fail "Ωmissing was taken for another name: $(cat missing.err)"
lf_only omega.err missing.err

# A screen image under a name with é: checked, and named as typed.
mkdir 'édisk'
head -c 4000 /dev/zero > 'édisk/SCREEN.PIX'
run check "$pix" check 'édisk\SCREEN.PIX'
[[ $status -eq 0 ]] || fail "check of édisk\\SCREEN.PIX: status $status: $(cat check.err)"
[[ $(<check.out) == 'édisk\SCREEN.PIX: usable (4,000 bytes)' ]] || fail "check said: $(cat check.out)"
lf_only check.out

# to-ansi's bytes, redirected: 25 rows, each a line of its own.
run ansi "$pix" to-ansi 'édisk\SCREEN.PIX'
[[ $status -eq 0 ]] || fail "to-ansi: status $status: $(cat ansi.err)"
[[ $(wc -l < ansi.out) -eq 25 && $(head -c 4 ansi.out) == $'\e[0;' ]] || fail "to-ansi wrote: $(head -c 100 ansi.out | od -c | head -n 4)"
lf_only ansi.out

# torvanel-pix's help lists what the Windows build has, in its words: no
# to-png, which says so without a word of other systems' packages; the
# console, not a terminal.
grep -q 'to-png' torvanel-pix.help.out && fail "torvanel-pix --help lists to-png: $(cat torvanel-pix.help.out)"
grep -q 'paint the image in the console' torvanel-pix.help.out || fail "torvanel-pix --help speaks of no console"
grep -q -- '--posix' torvanel-pix.help.out && fail "torvanel-pix --help offers --posix"
run png "$pix" to-png 'édisk\SCREEN.PIX' out.png
[[ $status -eq 1 ]] || fail "to-png: status $status"
grep -q 'apt-get' png.err && fail "to-png tells a Windows user to run apt-get: $(cat png.err)"
grep -q 'not in the Windows build' png.err || fail "to-png does not say that the build lacks it: $(cat png.err)"
lf_only png.err

# check-disk names a disk's files with Windows' separator, in its double
# quotes where a name needs them.
make_disk() {
  mkdir "$1"
  head -c 4000 /dev/zero > "$1/SCREEN.PIX"
  for item in 1 2 3 4 6; do
    printf 'Item %s\r\n' "$item" > "$1/$item.TXT"
  done
  for item in 1 2 3 4 5 6; do
    printf '@echo off\r\necho %s\r\n' "$item" > "$1/$item.BAT"
  done
}
make_disk 'my disk'
run spaced "$pix" check-disk 'my disk'
[[ $status -eq 1 ]] || fail "check-disk of 'my disk': status $status"
[[ $(head -n 1 spaced.out) == '"my disk\5.TXT": error: missing; key 5 '* ]] ||
  fail "check-disk named the file so: $(head -n 1 spaced.out)"
[[ $(tail -n 1 spaced.out) == '"my disk": not ready: 1 error' ]] || fail "check-disk's summary: $(tail -n 1 spaced.out)"
make_disk 'Ωdisk2'
run greek "$pix" check-disk 'Ωdisk2\'
[[ $(head -n 1 greek.out) == 'Ωdisk2\5.TXT: error: missing; key 5 '* ]] ||
  fail "check-disk named the file so: $(head -n 1 greek.out)"
lf_only spaced.out greek.out

if [[ $failures -ne 0 ]]; then
  echo "FAIL: $failures problems with the programs' command lines"
  exit 1
fi
echo "PASS: the Windows programs' command lines"
