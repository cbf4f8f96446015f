#!/bin/bash
# The colours of the moments when the screen is not the program's alone, in
# both colour forms (the 16 colours, and 24-bit with COLORTERM=truecolor):
#   - an extraction command that writes plain text writes it in light grey
#     on black, the colours the program cleared the screen in, as on the PC;
#     one that sets colours of its own keeps them;
#   - after Q the screen is empty in the terminal's own colours, with the
#     prompt at the top left;
#   - the error screen keeps the PC's colours, as it is still to be read.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
[[ -n ${2:-} && -x $2 ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command"; exit 2; }
COMMAND=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

e2e_make_pix
e2e_make_colour_item

for colorterm in "" truecolor; do
  form=${colorterm:-16 colours}
  E2E_ENV=("COMSPEC=$COMMAND")
  [[ -n $colorterm ]] && E2E_ENV+=("COLORTERM=$colorterm")
  e2e_start
  e2e_through_start_screens
  e2e_wait_image

  E2E_NAME="colours ($form: the command's text)"
  e2e_open_field 3
  e2e_keys Enter
  e2e_wait_text "$E2E_RETURN_PROMPT"
  e2e_check_command_colours

  E2E_NAME="colours ($form: after Q)"
  e2e_keys Enter
  e2e_wait_image
  e2e_keys q
  e2e_wait_end 0
  e2e_wait_prompt
  [[ $(e2e_row 1) == "$E2E_PROMPT"* ]] || e2e_fail "the prompt is not at the top left"
  e2e_check_blank_except '^e2e\$ *$'
  e2e_check_colours 1-25 1 80 - -
  e2e_stop
done

E2E_NAME="colours (the error screen)"
E2E_ENV=()
rm -- "$E2E_DISK/SCREEN.PIX"
e2e_start
e2e_through_start_screens
e2e_wait_end 1
e2e_wait_prompt
e2e_check_colours 1 1 80 7 0
e2e_check_colours 4-25 1 80 7 0
E2E_NAME=colours
e2e_pass
