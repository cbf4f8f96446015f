#!/bin/bash
# The Windows programs' command lines under Wine, their output redirected:
# --help and /? give the same help with status 0; help, version and
# messages end their lines in a line feed alone, as on POSIX; arguments
# come as typed in any script, so that a folder named Ωdisk is the one
# entered (not Odisk, its best fit in an ANSI code page) and names in
# messages are UTF-8 as typed; to-ansi writes its bytes.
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

if [[ $failures -ne 0 ]]; then
  echo "FAIL: $failures problems with the programs' command lines"
  exit 1
fi
echo "PASS: the Windows programs' command lines"
