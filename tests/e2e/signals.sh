#!/bin/bash
# Signals and size changes while the menu waits. SIGTERM and SIGHUP end the
# program by that signal with the terminal settings restored. A terminal made
# too small shows a notice, and the menu comes back whole when it is large
# enough again.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix

start_menu() {
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
}

for signal in TERM HUP; do
  E2E_NAME="signals (SIG$signal)"
  start_menu
  kill -s "$signal" "$(e2e_program_pid)"
  e2e_wait_end $((128 + $(kill -l "$signal")))
  e2e_check_stty
  e2e_cursor_visible || e2e_fail "the cursor stays hidden"
  e2e_stop
done

E2E_NAME="signals (size)"
start_menu
e2e_resize 60x20
e2e_wait_text "$E2E_NOTICE"
e2e_resize 79x25
e2e_check_steady 200
e2e_screen_has "$E2E_NOTICE" || e2e_fail "the notice went at 79 x 25"
e2e_resize 80x25
e2e_wait_image
e2e_keys q
e2e_wait_end 0
e2e_check_stty

E2E_NAME=signals
e2e_pass
