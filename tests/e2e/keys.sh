#!/bin/bash
# Keys that choose nothing leave the menu as it is: other digits, letters,
# space, Return, Escape, Backspace, Tab, Ctrl+C, function and cursor keys. Q after
# them still ends the program, so they were all read.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
e2e_start
e2e_through_start_screens
e2e_wait_image

groups=(
  "0 7 8 9"
  "a z m p y n Y N"
  "Space Enter Escape BSpace Tab C-c"
  "F1 F2 F5 F10 F12"
  "Up Down Left Right"
  "Home End PageUp PageDown IC DC"
  "Escape 0 Escape Escape"
)
for group in "${groups[@]}"; do
  E2E_NAME="keys ($group)"
  # shellcheck disable=SC2086
  e2e_keys $group
  e2e_check_steady 300
done
E2E_NAME=keys
e2e_check_image
e2e_keys q
e2e_wait_end 0
e2e_check_stty
e2e_pass
