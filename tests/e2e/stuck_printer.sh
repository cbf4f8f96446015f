#!/bin/bash
# A printer that stops taking bytes, and a print command that never ends,
# hold nothing: P on the offers screen, then
#   - Ctrl+\ ends the program by the break rule (status 0, the screen left
#     as it is), SIGTERM at once (status 143), both with the terminal's
#     settings restored, and closing the window ends it too; nothing the
#     program started is left running;
#   - a printer that takes nothing for 30 seconds is not ready: the error
#     screen, status 1.
# The printer is a FIFO whose reader never reads, filled before the program
# starts, or the command "sleep". A print command's complaints on its
# standard error are kept off the screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix

FIFO=$E2E_DIR/printer.fifo
HOLDER=""
# A reader that never reads holds the FIFO open; the FIFO is full.
hold_full_fifo() {
  rm -f -- "$FIFO"
  mkfifo "$FIFO" || e2e_fail "no FIFO"
  "$E2E_PY" - "$FIFO" <<'PY' &
import os, sys, time
path = sys.argv[1]
keep = os.open(path, os.O_RDWR)
fill = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
try:
    while True:
        os.write(fill, b"x" * 4096)
except BlockingIOError:
    pass
os.close(fill)
open(path + ".full", "w").close()
time.sleep(600)
PY
  HOLDER=$!
  e2e_wait_until test -e "$FIFO.full" || e2e_fail "the FIFO was not filled"
}
release_fifo() {
  [[ -n $HOLDER ]] && kill "$HOLDER" 2>/dev/null && wait "$HOLDER" 2>/dev/null
  HOLDER=""
  rm -f -- "$FIFO" "$FIFO.full"
}
trap 'release_fifo; e2e_cleanup' EXIT

# The print command's processes, found by this run's own marker (which the
# pane's shell and the program carry too).
MARK=TORVANEL_E2E_PRINT_MARK=$E2E_DIR
print_command_pids() { e2e_marked_pids "$MARK" | grep -vxF -e "$pid" -e "$pane" || true; }
print_command_runs() { [[ -n $(print_command_pids) ]]; }
no_print_command_left() { ! print_command_runs; }

# Starts with the printer, goes to the offers screen and presses P; sets
# $before (the offers screen) and $pid.
print_form() {
  E2E_ENV=("TORVANEL_PRINTER=$1" "$MARK")
  e2e_start
  pane=$(e2e_tmux display -p -t e2e '#{pane_pid}')
  e2e_wait_until e2e_started || e2e_fail "the how-to-use screen did not come"
  e2e_press_until Space e2e_past_howto || e2e_fail "the offers screen did not come"
  e2e_wait_text "$E2E_OFFERS"
  before=$(e2e_capture)
  pid=$(e2e_program_pid)
  e2e_keys p
}

for printer in fifo command; do
  for how in break TERM hangup; do
    E2E_NAME="stuck_printer ($printer, $how)"
    if [[ $printer == fifo ]]; then
      hold_full_fifo
      print_form "$FIFO"
    else
      print_form "|sleep 613"
      e2e_wait_until print_command_runs || e2e_fail "the print command did not start"
    fi
    # It waits, and keeps waiting: nothing else happens.
    e2e_check_steady 500
    if [[ $how == break ]]; then
      e2e_keys 'C-\'
      e2e_wait_end 0
      e2e_check_left_as_was "$before"
    elif [[ $how == TERM ]]; then
      kill -TERM "$pid"
      e2e_wait_end 143
    else
      # The window closes: the program goes within moments.
      e2e_tmux kill-pane -t e2e 2>/dev/null
      e2e_wait_until -t 10 e2e_gone "$pid" || e2e_fail "the program still runs 10 seconds after the hangup"
    fi
    if [[ $how != hangup ]]; then
      e2e_check_stty
      e2e_cursor_visible || e2e_fail "the cursor stays hidden"
    fi
    e2e_wait_until -t 10 no_print_command_left \
      || e2e_fail "the print command outlives the program: $(print_command_pids | xargs -r ps -o pid=,args= -p)"
    e2e_stop
    release_fifo
  done
done

E2E_NAME="stuck_printer (time-out)"
hold_full_fifo
print_form "$FIFO"
e2e_check_steady 1000
E2E_TIMEOUT=45 e2e_wait_end 1
[[ $(e2e_row 1) == "$E2E_ERROR_MESSAGE"* ]] || e2e_fail "no error screen"
# The line wraps where the FIFO's path makes it.
said_why() {
  e2e_capture | tr -d '\n' |
    grep -qF "printer.fifo: not ready: it took nothing for 30 seconds (set TORVANEL_PRINTER)"
}
e2e_wait_until said_why || e2e_fail "the diagnostic does not say the printer is not ready"
e2e_stop
release_fifo

E2E_NAME="stuck_printer (a print command that complains)"
print_form '|cat >/dev/null; echo "PRINTER COMPLAINS" >&2; echo "ON ITS OUTPUT TOO"; exit 3'
e2e_wait_end 1
e2e_wait_prompt
# Said after the terminal is restored, below the reason, and nowhere else.
[[ $(e2e_row 2) == "torvanel-menu: print command: exited with status 3 (set TORVANEL_PRINTER)"* ]] \
  || e2e_fail "row 2 does not say why"
[[ $(e2e_row 3) == "PRINTER COMPLAINS"* && $(e2e_row 4) == "ON ITS OUTPUT TOO"* ]] \
  || e2e_fail "the print command's words do not follow"
e2e_check_blank_except '^(Sorry, an error has occured while running this program|e2e\$|torvanel-menu: .*|PRINTER COMPLAINS|ON ITS OUTPUT TOO) *$'
e2e_pass
