#!/bin/bash
# torvanel-menu.exe under Wine runs an item's command through Wine's cmd.exe
# (COMSPEC): item 3, Y, an edited destination and Return run the disk's
# 3.BAT, which records the destination it was given; " Press Return... " on
# row 25, and after Return the menu repainted exactly. A hostile destination
# runs nothing but the item's command: & and ^ reach it as characters, and
# a destination with a redirection is refused by the field.
# Arguments: torvanel-menu.exe, console-dump.exe.
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

e2e_make_pix
printf 'Item three\r\n' > "$E2E_DISK/3.TXT"
# The item's command: shows and records the destination it was given, whole.
# (`set NAME` prints the value as it is, which echo would parse.)
printf '%s\r\n' '@echo off' 'setlocal DisableDelayedExpansion' 'set "TORVANEL_DESTINATION=%*"' \
  'echo EXTRACTING' 'set TORVANEL_DESTINATION' '>>extract.log set TORVANEL_DESTINATION' > "$E2E_DISK/3.BAT"

# run_item DESTINATION...: from the menu, item 3 and Y, the offered
# destination cleared, the destination typed (tmux key names where an
# argument starts with "key:"), Return; then the command's output, the
# prompt, Return and the menu again.
finish_extraction() {
  e2e_wait_text "TORVANEL_DESTINATION=$1"
  e2e_wait_text "$E2E_RETURN_PROMPT"
  win_dump || win_fail "cannot read the console"
  [[ $(win_row 25) == "$E2E_RETURN_PROMPT"* ]] || win_fail "the prompt is not at the start of row 25"
  e2e_keys Enter
  win_wait_image
  win_cursor_visible && win_fail "the cursor shows over the menu"
}
clear_field() {
  local _
  for _ in $(seq 1 "$1"); do e2e_keys BSpace; done
}

e2e_start
e2e_through_start_screens
win_wait_image

E2E_NAME="item (edited destination)"
e2e_open_field 3
e2e_wait_text ' c:\glyphs_ '
clear_field 10
e2e_type 'd:\work dir'
e2e_wait_text ' d:\work dir_ '
e2e_keys Enter
finish_extraction 'd:\work dir'

E2E_NAME="item (hostile destination refused)"
e2e_open_field 3
e2e_wait_text ' d:\work dir_ '
clear_field 11
hostile='c:\a & echo PWNED > pwned.txt'
e2e_type "$hostile"
e2e_wait_text " $hostile"
e2e_keys Enter
# (The field's mark blinks, so the screen is not steady.)
sleep 0.3
e2e_check_running
e2e_screen_has "$E2E_FIELD_TITLE" || win_fail "a destination with > was accepted"

E2E_NAME="item (hostile destination)"
clear_field ${#hostile}
hostile='c:\a & mkdir pwned ^& (x) !y!'
e2e_type "$hostile"
e2e_wait_text " $hostile"
e2e_keys Enter
finish_extraction "$hostile"

E2E_NAME=item
e2e_keys q
e2e_wait_end 0
e2e_check_stty
printf -v want 'TORVANEL_DESTINATION=%s\r\n' 'd:\work dir' "$hostile"
[[ $(<"$E2E_DISK/extract.log") == "${want%$'\n'}" ]] \
  || win_fail "the commands had these destinations: $(cat -A "$E2E_DISK/extract.log")"
[[ -e $E2E_DISK/pwned || -e $E2E_DISK/pwned.txt ]] && win_fail "a command of the destination ran"
e2e_pass
