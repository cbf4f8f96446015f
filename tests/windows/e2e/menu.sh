#!/bin/bash
# torvanel-menu.exe under Wine: the menu from SCREEN.PIX, every cell's glyph
# and attribute as the console holds them, the cursor hidden; Ctrl+C (the
# key of code 3, which the menu ignores) neither ends the program nor acts
# as the break; Q ends it with status 0.
# Arguments: torvanel-menu.exe, console-dump.exe.
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

e2e_make_pix
e2e_start
e2e_through_start_screens
win_wait_image
win_cursor_visible && win_fail "the cursor shows over the menu"

E2E_NAME="menu (Ctrl+C)"
e2e_keys C-c
sleep 0.5
e2e_check_running
win_image_shown || win_fail "Ctrl+C changed the menu:"$'\n'"$(cat "$E2E_DIR/differences")"

E2E_NAME="menu (Q)"
e2e_keys q
e2e_wait_end 0
e2e_check_stty
e2e_pass
