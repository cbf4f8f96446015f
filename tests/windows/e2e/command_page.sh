#!/bin/bash
# torvanel-menu.exe under Wine: what an item's command wrote stays when the
# console window is resized while the command runs or while
# " Press Return... " waits, made smaller (the window alone, the buffer's
# rows kept, as the console host keeps them) and back, or larger and back:
# nothing is drawn over it or cleared, and the notice does not take its
# place. Return counts at any size; then the menu is painted as usual,
# whole, or the notice while the window is still too small.
# Arguments: torvanel-menu.exe, console-dump.exe.
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"
printf '%s\r\n' '@echo off' 'for %%n in (1 2 3 4 5 6) do echo OUTPUT LINE %%n' \
  'set /p line=COMMAND WAITING ' 'echo LAST LINE OF THE COMMAND [%line%]' > "$E2E_DISK/1.BAT"
LAST="LAST LINE OF THE COMMAND [hello]"

# page_shown: the console's 80 x 25 screen shows the command's first and
# last lines and the prompt, and not the notice.
page_shown() {
  win_dump || return 1
  local s
  s=$(sed -n '2,26p' "$E2E_DIR/dump")
  [[ $s == *"OUTPUT LINE 1"* && $s == *"$LAST"* && $s == *"$E2E_RETURN_PROMPT"* && $s != *"needs a console"* ]]
}
check_page() {
  sleep 1
  page_shown || win_fail "$1: the command's page is not whole"
}

to_command() {
  e2e_press_until 1 e2e_showing_question || win_fail "key 1 did not show the item"
  e2e_press_until y e2e_showing_field || win_fail "Y did not show the field"
  e2e_keys Enter
  e2e_wait_text "COMMAND WAITING"
}
e2e_showing_question() { e2e_screen_has "$E2E_QUESTION"; }
e2e_showing_field() { e2e_screen_has "$E2E_FIELD_TITLE"; }
to_prompt() {
  e2e_type hello
  e2e_keys Enter
  e2e_wait_text "$E2E_RETURN_PROMPT"
}

# smaller_and_back / larger_and_back [KEY]: the window resized, a moment
# given to the program to see it, and back to 80 x 25. The key is typed
# while it is resized: the window alone changing size wakes no program
# under Wine (the console host sends no event for it), a key does.
smaller_and_back() {
  win_console --window 60 20
  [[ -z ${1:-} ]] || e2e_type "$1"
  sleep 1
  win_console --window 80 25
}
larger_and_back() {
  win_resize 100x30
  [[ -z ${1:-} ]] || e2e_type "$1"
  sleep 1
  win_resize 80x25
}

e2e_start
e2e_through_start_screens
win_wait_image

for resize in smaller_and_back larger_and_back; do
  E2E_NAME="command_page (the command runs; $resize)"
  to_command
  $resize
  to_prompt
  check_page "after the command"
  e2e_keys Enter
  win_wait_image

  E2E_NAME="command_page (the prompt waits; $resize)"
  to_command
  to_prompt
  check_page "at the prompt"
  $resize x
  check_page "at the prompt, resized"
  [[ $(win_row 25) == "$E2E_RETURN_PROMPT"x* ]] || win_fail "the key typed is not echoed after the prompt"
  e2e_keys Enter
  win_wait_image
done

E2E_NAME="command_page (too small at Return)"
to_command
to_prompt
win_console --window 60 20
sleep 1
e2e_keys Enter
e2e_wait_text "${E2E_NOTICE:0:60}"
win_resize 80x25
win_wait_image

E2E_NAME=command_page
e2e_keys q
e2e_wait_end 0
e2e_pass
