#!/bin/bash
# A terminal that stops taking output (tcflow, as Ctrl+S or a multiplexer
# that stops reading does) holds no end: with the program blocked writing
# the item's panel, SIGTERM and SIGHUP end it within a second, and so does
# Ctrl+\ (input is still read) by the break rule, at the next key; each
# time the terminal's settings are restored at once.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

flow() {
  "$E2E_PY" - "$(e2e_tmux display -p -t e2e '#{pane_tty}')" "$1" <<'PY'
import os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
termios.tcflow(fd, termios.TCOOFF if sys.argv[2] == "off" else termios.TCOON)
PY
}

for how in TERM HUP break; do
  E2E_NAME="stopped_output ($how)"
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
  pid=$(e2e_program_pid)
  flow off
  e2e_keys 1
  # Blocked in its write: the panel does not come.
  sleep 0.5
  e2e_showing "$E2E_QUESTION" && e2e_fail "the output did not stop"
  case $how in
    TERM) kill -TERM "$pid"; status=143 ;;
    HUP) kill -HUP "$pid"; status=129 ;;
    break) e2e_keys 'C-\' x; status=0 ;;
  esac
  e2e_wait_until -t 10 e2e_gone "$pid" || e2e_fail "the program still runs 10 seconds after $how"
  # Restored at once, while the output is still stopped (the script that
  # ran it has a word to say of a signal, which waits for the output to
  # flow; after a break it goes on to its shell at once).
  if [[ $how != break ]]; then
    [[ $(e2e_pane_modes) == "$(<"$E2E_DIR/stty.before")" ]] \
      || e2e_fail "the terminal is left in $(e2e_pane_modes), not $(<"$E2E_DIR/stty.before")"
  fi
  flow on
  e2e_wait_end "$status"
  e2e_check_stty
  e2e_stop
done
E2E_NAME=stopped_output
e2e_pass
