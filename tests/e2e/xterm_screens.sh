#!/bin/bash
# The program in a real terminal emulator (xterm, or the one named by the
# fourth argument: st or urxvt), with a light theme (black on white) in
# the colours the terminal's description and the environment choose, and
# with a dark one with COLORTERM=truecolor. In each: the menu, an item
# panel, the extraction command's output and the screen after Q, read back
# from the terminal's own print of its screen and from the pixels it shows
# (the cursor, and the colours a person sees):
#   - every screen is exact, the cursor hidden (in rxvt-unicode too, whose
#     16 colours would show blink as a bright background): the menu as its
#     image, and the how-to-use and offers screens, the panel and the path
#     field as the program shows them in tmux, whose description has no
#     bce, so that there every cell is written, none erased;
#   - the command's plain text is light grey on black, as on the PC, not in
#     the theme's colours; its own colours are its own; the cursor waits at
#     the Return prompt;
#   - after Q the screen is empty in the theme's colours, the shell's prompt
#     at the top left.
# Arguments: torvanel-menu, torvanel-command, key-probe (unused), and the
# terminal emulator (xterm, st or urxvt; xterm when none).
XT_EMULATOR=${4:-xterm}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xterm_lib.sh"
e2e_init "$1"
[[ -n ${2:-} && -x $2 ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command"; exit 2; }
COMMAND=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
xt_init

e2e_make_pix
e2e_make_colour_item

# The screens as the program draws them in tmux (tmux-256color: no bce),
# each captured with its colours once it stays as it is.
E2E_ENV=("COMSPEC=$COMMAND")
e2e_start
in_tmux() { e2e_tmux capture-pane -p -N -t e2e | grep -qF -- "$1"; }
reference() {
  local name=$1 text=$2 now before=""
  e2e_wait_until in_tmux "$text" || e2e_fail "no \"$text\" in tmux"
  while :; do
    now=$(e2e_tmux capture-pane -p -N -e -t e2e)
    [[ $now == "$before" ]] && break
    before=$now
    sleep 0.2
  done
  printf '%s\n' "$now" > "$E2E_DIR/$name.capture"
}
reference how-to-use "$E2E_HOWTO"
e2e_keys Space
reference offers "$E2E_OFFERS"
e2e_keys m
e2e_wait_until in_tmux "$E2E_MENU_MARK" || e2e_fail "no menu in tmux"
e2e_keys 3
reference panel "$E2E_QUESTION"
e2e_keys y
reference path-field "$E2E_FIELD_TITLE"
e2e_stop

# xt_wait_screen NAME: waits until the screen is as in tmux.
xt_wait_screen() {
  e2e_wait_until e2e_image_shown "capture:$E2E_DIR/$1.capture" || e2e_check_image "capture:$E2E_DIR/$1.capture"
}

# PC colours as the terminal shows them (its 16 colours are the VGA palette).
BLACK="#${XT_PALETTE[0]}" RED="#${XT_PALETTE[4]}" GREY="#${XT_PALETTE[7]}"
BLUE="#${XT_PALETTE[1]}" YELLOW="#${XT_PALETTE[14]}"

for theme in light dark; do
  E2E_ENV=("COMSPEC=$COMMAND")
  [[ $theme == dark ]] && E2E_ENV+=(COLORTERM=truecolor)
  xt_start "$theme" "$(e2e_pane_command)"
  fg=$(xt_theme_fg) bg=$(xt_theme_bg)

  E2E_NAME="${XT_EMULATOR}_screens ($theme: the start-up screens)"
  e2e_wait_text "$E2E_HOWTO"
  xt_wait_screen how-to-use
  xt_keys space
  e2e_wait_text "$E2E_OFFERS"
  xt_wait_screen offers

  E2E_NAME="${XT_EMULATOR}_screens ($theme: the menu)"
  xt_keys m
  e2e_wait_image
  xt_check_cursor hidden
  xt_check_pixels 3 22 35 "$YELLOW" "$BLUE"  # "yellow on blue"

  E2E_NAME="${XT_EMULATOR}_screens ($theme: the item panel)"
  xt_keys 3
  e2e_wait_text "$E2E_QUESTION"
  xt_wait_screen panel
  e2e_check_panel "about item three"
  e2e_check_colours 3-24 2 79 14 4
  xt_check_cursor hidden
  xt_check_pixels 1 1 80 "$YELLOW" "$RED"

  E2E_NAME="${XT_EMULATOR}_screens ($theme: the path field)"
  xt_keys y
  e2e_wait_text "$E2E_FIELD_TITLE"
  xt_wait_screen path-field

  E2E_NAME="${XT_EMULATOR}_screens ($theme: the command's text)"
  xt_keys Return
  e2e_wait_text "$E2E_RETURN_PROMPT"
  e2e_check_command_colours
  xt_check_cursor 25 18
  xt_check_pixels 1 1 80 "$GREY" "$BLACK"
  xt_check_pixels 2 7 17 "$fg" "$bg"  # "AFTER RESET"

  E2E_NAME="${XT_EMULATOR}_screens ($theme: after Q)"
  xt_keys Return
  e2e_wait_image
  xt_keys q
  e2e_wait_end 0
  e2e_wait_prompt
  e2e_check_stty
  [[ $(e2e_row 1) == "$E2E_PROMPT"* ]] || e2e_fail "the prompt is not at the top left"
  e2e_check_blank_except '^e2e\$ *$'
  e2e_check_colours 1-25 1 80 - -
  xt_check_cursor 1 $((${#E2E_PROMPT} + 1))
  xt_check_pixels 1 1 4 "$fg" "$bg"  # "e2e$"
  xt_check_pixels 1 7 80 "$bg"
  xt_check_pixels 2-25 1 80 "$bg"
  xt_stop
done
E2E_NAME=${XT_EMULATOR}_screens
e2e_pass
