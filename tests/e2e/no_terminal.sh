#!/bin/bash
# Without a terminal, in one smaller than 80 x 25 or in one that cannot place
# the cursor (TERM=dumb), the program refuses to start: one line on standard
# error with a hint on what to do, exit status 2, nothing written in the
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
grep -q "; run it in a terminal, not redirected" "$err" || e2e_fail "no hint on what to do: $(cat "$err")"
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
# A terminal smaller than 80 x 25, or one that cannot place the cursor, is
# refused the same way before anything is drawn: the message with a hint
# is all the screen shows before the shell's prompt.
refused_in_pane() {  # MESSAGE
  e2e_start
  e2e_wait_end 2
  e2e_wait_prompt
  e2e_check_stty
  e2e_check_blank_except "^(torvanel-menu: .*|e2e\\$) *\$"
  [[ $(e2e_row 1) == "torvanel-menu: $1" ]] || e2e_fail "row 1 is not the message \"$1\""
  [[ $(e2e_row 2) == "$E2E_PROMPT"* ]] || e2e_fail "row 2 is not the prompt"
  e2e_stop
}
for size in 79x25 80x24; do
  E2E_NAME="no_terminal ($size terminal)"
  E2E_SIZE=$size
  refused_in_pane "the terminal is ${size/x/ x }; resize the window to at least 80 x 25"
done
E2E_SIZE=80x25
E2E_NAME="no_terminal (TERM=dumb)"
E2E_ENV=(TERM=dumb)
refused_in_pane "TERM=dumb cannot place the cursor; run it in a terminal window"
E2E_ENV=()
[[ -z $(ls -A "$E2E_DISK") ]] || e2e_fail "left files: $(ls -A "$E2E_DISK")"
E2E_NAME=no_terminal
e2e_pass
