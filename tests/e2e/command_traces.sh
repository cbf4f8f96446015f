#!/bin/bash
# What a command leaves behind does not fool the program's screen.
#   - On a menu of blank light-grey-on-black cells (the colours the command
#     writes in), the command's lines and the keys the terminal echoed while
#     it ran stay until the program writes over them: at the Return prompt
#     they show, and the menu that follows is exact in every cell, as is
#     the cleared screen after Q.
#   - The command leaves the alternate screen on, a scroll region, origin
#     and insert mode, another character set shifted in, application cursor
#     keys and keypad, mouse, focus and paste reports: the program takes the
#     terminal back from all of them (its keypad in the transmit mode of the
#     pane's description, which the program sets), and the shell gets it
#     back without them.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix sparse
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

# The command: eight lines, a pause for keys, and with "modes" in
# TRACES_MODES, the modes it leaves set.
FAKE=$E2E_DIR/fake-interpreter
cat > "$FAKE" <<'SH'
#!/bin/sh
for n in 1 2 3 4 5 6 7 8; do echo "COMMAND LINE $n of a chatty command"; done
printf 'TYPE NOW: '
sleep 2
[ "$TRACES_MODES" = modes ] || exit 0
printf '\033[?1049hON THE ALTERNATE SCREEN'
printf '\033[3;12r\033[?6h\033[4h\033(0\016\033[?1h\033=\033[?1000h\033[?1002h\033[?1006h\033[?1004h\033[?2004h'
SH
chmod +x "$FAKE"

# check_modes WHEN KEYPAD: the pane's modes that a command can leave set;
# each must be off, except the keypad's two (application cursor keys and
# keypad), which are KEYPAD (0 or 1) both.
check_modes() {
  local modes
  modes=$(e2e_tmux display -p -t e2e \
    'alternate_on=#{alternate_on} insert=#{insert_flag} origin=#{origin_flag} keypad_cursor=#{keypad_cursor_flag} keypad=#{keypad_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag} region=#{scroll_region_upper}-#{scroll_region_lower}')
  [[ $modes == "alternate_on=0 insert=0 origin=0 keypad_cursor=$2 keypad=$2 mouse=0000 region=0-24" ]] \
    || e2e_fail "$1: the pane is left with $modes"
}

for traces in text modes; do
  E2E_ENV=("COMSPEC=$FAKE" "TRACES_MODES=$traces")
  e2e_start
  e2e_through_start_screens
  e2e_wait_image sparse
  e2e_open_field 1
  e2e_keys Enter
  e2e_wait_text "TYPE NOW: "
  # Echoed by the terminal, in the command's line discipline.
  e2e_type "echoed"
  e2e_wait_text "TYPE NOW: echoed"

  E2E_NAME="command_traces ($traces: the Return prompt)"
  e2e_wait_text "$E2E_RETURN_PROMPT"
  check_modes "at the Return prompt" 1
  e2e_screen_has "ON THE ALTERNATE SCREEN" && e2e_fail "the alternate screen is still shown"
  for n in 1 2 3 4 5 6 7 8; do
    [[ $(e2e_row "$n") == "COMMAND LINE $n of a chatty command"* ]] \
      || e2e_fail "row $n does not show the command's line $n"
  done
  [[ $(e2e_row 9) == "TYPE NOW: echoed"* ]] || e2e_fail "row 9 does not show the echoed keys"
  [[ $(e2e_cells 25 1 17) == "$E2E_RETURN_PROMPT" ]] || e2e_fail "the prompt is not at the start of row 25"
  e2e_check_colours 25 1 17 14 4
  # Keys typed while the command ran were waiting for the prompt, which
  # echoes them; Return ends it.
  e2e_wait_text "$E2E_RETURN_PROMPT""echoed"

  E2E_NAME="command_traces ($traces: the menu again)"
  e2e_keys Enter
  e2e_wait_image sparse
  e2e_check_steady 300
  e2e_check_image sparse

  E2E_NAME="command_traces ($traces: after Q)"
  e2e_keys q
  e2e_wait_end 0
  e2e_check_stty
  check_modes "after Q" 0
  e2e_check_blank_except '^e2e\$ *$'
  e2e_stop
done
E2E_NAME=command_traces
e2e_pass
