#!/bin/bash
# Without a terminal, or in one smaller than 80 x 25, the program refuses to
# start: one line on standard error, exit status 2, nothing written in the
# directory. --help and --version need no terminal.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
cd "$E2E_DISK" || exit 1
out=$E2E_DIR/out err=$E2E_DIR/err

E2E_NAME="no_terminal (standard input not a terminal)"
"$E2E_BIN" < /dev/null > "$out" 2> "$err"
rc=$?
[[ $rc == 2 ]] || e2e_fail "exit status $rc, expected 2"
[[ $(wc -l < "$err") == 1 && -s $err ]] \
  || e2e_fail "expected one line on standard error, got: $(cat "$err")"
[[ -s $out ]] && e2e_fail "wrote to standard output: $(cat -v "$out")"
[[ -z $(ls -A "$E2E_DISK") ]] || e2e_fail "left files: $(ls -A "$E2E_DISK")"

for option in --help --version; do
  E2E_NAME="no_terminal ($option)"
  "$E2E_BIN" "$option" < /dev/null > "$out" 2> "$err"
  rc=$?
  [[ $rc == 0 ]] || e2e_fail "exit status $rc, expected 0"
  [[ -s $out ]] || e2e_fail "printed nothing"
  [[ -s $err ]] && e2e_fail "wrote to standard error: $(cat "$err")"
done
grep -q '[0-9]\.[0-9]' "$out" || e2e_fail "--version shows no version number"
[[ -z $(ls -A "$E2E_DISK") ]] || e2e_fail "left files: $(ls -A "$E2E_DISK")"
# A terminal smaller than 80 x 25 is refused the same way.
for size in 79x25 80x24; do
  E2E_NAME="no_terminal ($size terminal)"
  E2E_SIZE=$size
  e2e_start
  e2e_wait_end 2
  e2e_wait_prompt
  e2e_check_stty
  e2e_screen_has "torvanel-menu: " || e2e_fail "no message"
  e2e_stop
done
[[ -z $(ls -A "$E2E_DISK") ]] || e2e_fail "left files: $(ls -A "$E2E_DISK")"
E2E_NAME=no_terminal
e2e_pass
