#!/bin/bash
# Ctrl+Break (Ctrl+\ in a terminal) is no key: in the menu, and at the item
# question, it takes effect when the next key is pressed, and the program
# then ends with the screen left as it was: exit status 0, the terminal
# settings restored, the cursor shown.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

for where in menu question; do
  E2E_NAME="break (at the $where)"
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
  if [[ $where == question ]]; then
    e2e_keys 1
    e2e_wait_text "$E2E_QUESTION"
  fi
  before=$(e2e_capture)
  e2e_keys 'C-\'
  e2e_check_steady 300
  e2e_keys a
  e2e_wait_end 0
  e2e_check_stty
  # The screen is left alone; the shell's prompt comes where the output
  # position was, after the menu's last cell: row 24, column 1.
  if [[ $where == menu ]]; then
    e2e_wait_prompt
    [[ $(e2e_row 24) == "$E2E_PROMPT"* ]] || e2e_fail "the prompt is not on row 24"
    e2e_check_image menu 24
  else
    # The prompt follows the description's line on row 2.
    e2e_wait_prompt
    after=$(e2e_capture)
    [[ $(sed -n '1p;3,25p' <<< "$after") == "$(sed -n '1p;3,25p' <<< "$before")" ]] \
      || e2e_fail "the panel was not left on the screen"
    [[ $(e2e_row 2) == "│ about item one$E2E_PROMPT"* ]] \
      || e2e_fail "the prompt is not after the description's line"
  fi
  e2e_cursor_visible || e2e_fail "the cursor stays hidden"
  e2e_stop
done
e2e_pass
