#!/bin/bash
# torvanel-menu.exe under Wine in a console whose buffer has rows below the
# window, as a console window's scrollback does: the window scrolled away
# from the program's screen (as the mouse wheel or the scroll bar scrolls
# it) comes back to it with the next screen the program draws, the item
# panel and the menu again, whole.
# Arguments: torvanel-menu.exe, console-dump.exe.
source "$(dirname "$0")/lib.sh"
win_init "$1" "$2"

e2e_make_pix
printf 'about item two\r\n' > "$E2E_DISK/2.TXT"

# window_top: the buffer's row at the top of the window, as last read.
window_top() { head -n 1 "$E2E_DIR/dump" | awk '{ print $3 }'; }

# scrolled ROWS: the window scrolled ROWS rows down the buffer, as read.
scrolled() {
  local want=$(($(window_top) + $1))
  win_console --scroll "$1"
  win_dump || win_fail "cannot read the console"
  [[ $(window_top) == "$want" ]] || win_fail "the window did not scroll (top $(window_top), not $want)"
}

# panel_shown: the window shows the whole item panel.
panel_shown() {
  win_dump || return 1
  [[ $(win_row 1) == "┌$(printf '─%.0s' {1..78})┐" && $(win_row 25) == *"$E2E_QUESTION"* ]]
}

e2e_start
e2e_through_start_screens
win_wait_image
win_console --buffer 300
win_wait_image

E2E_NAME="scroll (the item panel)"
scrolled 10
e2e_keys 2
e2e_wait_until panel_shown || win_fail "the item panel is not in the window"

E2E_NAME="scroll (the menu again)"
scrolled 7
e2e_keys n
win_wait_image

E2E_NAME=scroll
e2e_keys q
e2e_wait_end 0
e2e_pass
