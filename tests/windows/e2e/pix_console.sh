#!/bin/bash
# torvanel-pix to-ansi with a console for its output, under Wine: the
# console holds the picture's cells, every glyph and colour as the image
# has them (read back by console-dump.exe while a program started after it
# keeps the console open), and the cursor on the line after them; a console
# narrower than the picture is refused, saying so.
# Arguments: torvanel-menu.exe, console-dump.exe, torvanel-pix.exe,
# test-helper.exe.
source "$(dirname "$0")/lib.sh"
if [[ $# -ne 4 || ! -f $3 || ! -f $4 ]]; then
  e2e_log "usage: $0 torvanel-menu.exe console-dump.exe torvanel-pix.exe test-helper.exe"
  exit 2
fi
win_init "$1" "$2"
cp -- "$3" "$E2E_DISK/torvanel-pix.exe"
# A program of this test's own name that keeps the console open.
WIN_PROGRAM=hold-$$.exe
cp -- "$4" "$E2E_DISK/$WIN_PROGRAM"
e2e_make_pix

# pane_has TEXT: the pane shows TEXT, its rows joined (a line longer than
# the console is wrapped by the console, and reaches the pane as rows).
pane_has() { e2e_tmux capture-pane -p -t e2e | tr -d '\n' | grep -qF -- "$1"; }

E2E_NAME="pix console (to-ansi)"
# A row more than the picture's, for the line the cursor is left on.
E2E_SIZE=80x26
win_runs cmd /c torvanel-pix.exe to-ansi SCREEN.PIX '&' "$WIN_PROGRAM" sleep 60000
e2e_start
win_wait_image
[[ $(head -n 1 "$E2E_DIR/dump") == "window 0 0 79 25 cursor 0 25 "* ]] \
  || win_fail "the cursor is not at the start of the line after the picture"
# Ctrl+C ends the program that kept the console open.
e2e_keys C-c
e2e_wait_end

E2E_NAME="pix console (too narrow)"
E2E_SIZE=60x26
win_runs torvanel-pix.exe
e2e_start to-ansi SCREEN.PIX
e2e_wait_until pane_has "torvanel-pix: cannot print SCREEN.PIX here: the console is 60 columns wide" \
  || e2e_fail "the refusal does not say why"
# A console of its own: it waits for a key, as after a double click.
e2e_wait_text "Press a key to close this window."
win_key_until_end x
e2e_wait_end 2
E2E_NAME="pix console"
e2e_pass
