#!/bin/bash
# torvanel-pix show in an 80 x 25 tmux pane: the image painted whole, as
# the menu paints it (row 1 still in place after the last cell), a key ends
# it with status 0, the screen cleared and the terminal settings restored;
# a short file gets a message and status 1 without taking the terminal.
# Usage: pix_show.sh PATH-OF-torvanel-pix
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init "$1"

TOP="╔$(printf '═%.0s' {1..78})╗"
BOTTOM="╚$(printf '═%.0s' {1..78})╝"

e2e_make_pix menu
e2e_start show SCREEN.PIX
e2e_wait_image
[[ $(e2e_row 1) == "$TOP" ]] || e2e_fail "row 1 is not the top of the frame (scrolled?)"
[[ $(e2e_row 25) == "$BOTTOM" ]] || e2e_fail "row 25 is not the bottom of the frame"
e2e_cursor_visible && e2e_fail "the cursor shows over the image"
e2e_check_running
e2e_keys x
e2e_wait_end 0
e2e_check_stty
e2e_wait_prompt
e2e_screen_has "$E2E_MENU_MARK" && e2e_fail "the image is left on the screen"
e2e_stop

E2E_NAME="pix_show (short file)"
e2e_make_pix menu 3999
e2e_start show SCREEN.PIX
e2e_wait_end 1
e2e_wait_text "SCREEN.PIX: only 3,999 bytes"
e2e_stop
e2e_pass
