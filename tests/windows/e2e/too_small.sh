#!/bin/bash
# torvanel-menu.exe under Wine while its console is smaller than 80 x 25,
# on the how-to-use screen as on the menu: the notice instead of the
# screen, and keys typed meanwhile not acted on, Ctrl+C (a control event
# under Wine, and a key that ends the how-to-use screen) among them. Once
# the console is large enough the screen is back whole and keys count
# again; Ctrl+Break sent meanwhile ends the program at the next key.
# Arguments: torvanel-menu.exe, console-dump.exe.
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

# settle: waits until Wine has drawn all of a new screen on the pane (it
# looks the same twice in a row), before the pane is watched for changes.
LAST_LOOK=""
looks_settled() {
  local now
  now=$(e2e_capture -e)
  [[ $now == "$LAST_LOOK" ]] && return 0
  LAST_LOOK=$now
  sleep 0.3
  return 1
}
settle() {
  LAST_LOOK=""
  e2e_wait_until looks_settled || win_fail "the screen never settled"
}

shrink() {
  win_resize 80x24
  e2e_wait_text "$E2E_NOTICE"
  settle
}

E2E_NAME="too_small (how-to-use)"
e2e_start
e2e_wait_text "$E2E_HOWTO"
shrink
# Sent again and again: Wine's console may drop the keys of its first
# seconds, and one that arrives must find the notice still up.
for key in C-c C-c Space C-c; do
  e2e_keys "$key"
  e2e_check_steady 700
done
e2e_screen_has "$E2E_NOTICE" || win_fail "the notice went"
win_resize 80x25
e2e_wait_text "$E2E_HOWTO"
settle
e2e_check_steady 1000
e2e_screen_has "$E2E_HOWTO" || win_fail "the how-to-use screen went"
e2e_press_until C-c e2e_past_howto || win_fail "Ctrl+C did not end the how-to-use screen"

E2E_NAME="too_small (menu)"
e2e_press_until m e2e_at_menu || win_fail "M did not leave the offers screen"
win_wait_image
shrink
for key in C-c q C-c; do
  e2e_keys "$key"
  e2e_check_steady 700
done
e2e_screen_has "$E2E_NOTICE" || win_fail "the notice went"
win_resize 80x25
win_wait_image
# (The menu blinks: not steady, but the same image a moment later.)
sleep 1
e2e_check_running
win_image_shown || win_fail "the menu changed:"$'\n'"$(cat "$E2E_DIR/differences")"

# Ctrl+Break still counts: it ends the program at the next key, once keys
# count again.
E2E_NAME="too_small (break)"
shrink
win_break
e2e_check_steady 700
e2e_check_running
win_resize 80x25
win_wait_image
win_key_until_end 1
e2e_wait_end 0
e2e_screen_has "$E2E_QUESTION" && win_fail "item 1 was shown"
e2e_check_stty
E2E_NAME=too_small
e2e_pass
