#!/bin/bash
# Without a whole SCREEN.PIX the program ends on the error screen: the
# message alone on row 1, exit status 1, the terminal settings restored,
# and then a line on standard error saying why: a missing file is said to
# be missing, and is left behind empty.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

for size in missing 0 3999; do
  E2E_NAME="missing_pix ($size)"
  rm -f -- "$E2E_DISK/SCREEN.PIX"
  [[ $size == missing ]] || e2e_make_pix menu "$size"
  e2e_start
  e2e_through_start_screens
  e2e_wait_end 1
  e2e_wait_prompt
  e2e_check_stty
  row1=$(e2e_row 1)
  [[ ${row1%"${row1##*[! ]}"} == "$E2E_ERROR_MESSAGE" ]] \
    || e2e_fail "row 1 is not the error message"
  e2e_check_colours 1 1 54 7 0
  case $size in
    3999) why="SCREEN.PIX: 3,999 bytes, a menu picture needs 4,000" ;;
    0) why="SCREEN.PIX: empty, a menu picture needs 4,000 bytes" ;;
    missing) why="SCREEN.PIX: missing; an empty one was made in its place" ;;
  esac
  [[ $(e2e_row 2) == "torvanel-menu: $why"* ]] || e2e_fail "row 2 does not say why: \"$why\""
  e2e_check_blank_except '^(Sorry, an error has occured while running this program|e2e\$|torvanel-menu: .*) *$'
  e2e_screen_has "$E2E_MENU_MARK" && e2e_fail "part of the menu is left on the screen"
  e2e_cursor_visible || e2e_fail "the cursor stays hidden"
  [[ -f $E2E_DISK/SCREEN.PIX ]] || e2e_fail "SCREEN.PIX is not there"
  if [[ $size == missing ]]; then
    [[ -s $E2E_DISK/SCREEN.PIX ]] && e2e_fail "the SCREEN.PIX created is not empty"
  else
    [[ $(stat -c %s "$E2E_DISK/SCREEN.PIX") == "$size" ]] \
      || e2e_fail "SCREEN.PIX was changed"
  fi
  e2e_stop
done
e2e_pass
