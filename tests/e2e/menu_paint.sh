#!/bin/bash
# The menu image painted from SCREEN.PIX: every cell's glyph and colours,
# with the frame's top row still in place after the last cell is written.
# A file longer than 4,000 bytes is shown from its first 4,000. Colours in
# both the 16-colour and the 24-bit form.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

TOP="╔$(printf '═%.0s' {1..78})╗"
BOTTOM="╚$(printf '═%.0s' {1..78})╝"

# SCREEN.PIX size, and COLORTERM (16 colours without it, 24-bit with it).
cases=(
  "4000 -"
  "4000 truecolor"
  "4500 -"
)
for case in "${cases[@]}"; do
  read -r size colorterm <<< "$case"
  E2E_NAME="menu_paint ($size-byte SCREEN.PIX, COLORTERM $colorterm)"
  E2E_ENV=()
  [[ $colorterm == - ]] || E2E_ENV=("COLORTERM=$colorterm")
  e2e_make_pix menu "$size"
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
  [[ $(e2e_row 1) == "$TOP" ]] || e2e_fail "row 1 is not the top of the frame (scrolled?)"
  [[ $(e2e_row 25) == "$BOTTOM" ]] || e2e_fail "row 25 is not the bottom of the frame"
  e2e_cursor_visible && e2e_fail "the cursor shows over the menu"
  e2e_check_running
  e2e_keys q
  e2e_wait_end 0
  e2e_stop
done
e2e_pass
