#!/bin/bash
# Q and q end the program from the menu: exit status 0, the screen cleared
# with the cursor at the top left (the shell prompt comes back on row 1),
# the cursor shown again and the terminal settings as they were.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix

for key in q Q; do
  E2E_NAME="quit ($key)"
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
  e2e_keys "$key"
  e2e_wait_end 0
  e2e_wait_prompt
  e2e_check_stty
  [[ $(e2e_row 1) == "$E2E_PROMPT"* ]] \
    || e2e_fail "the prompt is not at the top left"
  e2e_check_blank_except '^e2e\$ *$'
  e2e_cursor_visible || e2e_fail "the cursor stays hidden"
  [[ $(ls -A "$E2E_DISK") == SCREEN.PIX ]] \
    || e2e_fail "files left in the disk directory: $(ls -A "$E2E_DISK" | tr '\n' ' ')"
  e2e_stop
done
e2e_pass
