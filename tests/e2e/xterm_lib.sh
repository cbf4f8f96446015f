# End-to-end tests in a real terminal emulator, 80 x 25, on a virtual X
# server (Xvfb), beside the tmux harness of lib.sh: xterm, or another one
# that XT_EMULATOR names before xt_init (st, of the suckless family, or
# rxvt-unicode). Sourced after lib.sh:
#
#   source "$(dirname "$0")/lib.sh"
#   source "$(dirname "$0")/xterm_lib.sh"
#   e2e_init "$1"
#   xt_init                       # the X server, on a display of its own
#   xt_start light "$(e2e_pane_command)"
#   e2e_wait_text "..."           # lib.sh's checks read the terminal's screen
#   xt_keys 3 y Return            # keys as the terminal gets them from a keyboard
#   xt_check_cursor 25 18
#   xt_stop
#
# The screen is read back in two ways. Its cells come from the terminal's
# own print of its screen, piped to a file: xterm's has every cell's glyph
# and colours (the print action, with the colours as SGR attributes), which
# e2e_capture gives as lib.sh's checks read a tmux capture, so they work
# unchanged; st's and rxvt-unicode's have the glyphs alone. What a person
# would see, the pixels, comes from the X server's framebuffer: where the
# cursor is (drawn in a colour no PC colour has), and which colours cells
# show. Where the print has no colours, lib.sh's checks of colours and of
# the menu image read them from the pixels (framebuffer.py image, cells).
#
# The font is DejaVu Sans Mono without anti-aliasing, so that every pixel is
# a cell's foreground, its background or the cursor. The terminal's 16
# colours are the VGA palette, so that the 16-colour and the 24-bit forms
# show the same pixels. The themes: light is black on white; dark is light
# grey on a dark grey that is no PC colour.

XT_EMULATOR=${XT_EMULATOR:-xterm}
XT_FONT="DejaVu Sans Mono:antialias=false"
XT_CURSOR="#ff8000"
XT_LIGHT_FG="#000000" XT_LIGHT_BG="#ffffff"
XT_DARK_FG="#c8c8c8" XT_DARK_BG="#202020"
# The VGA palette by PC colour number (0 black, 1 blue, 4 red, 14 yellow).
XT_PALETTE=(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
  555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff)
# Extra options of the terminal for the next xt_start.
XT_OPTIONS=()
XT_XVFB=""
XT_PID=""
XT_WINDOW=""

# xt_init: checks the tools and starts the X server (after e2e_init). The
# server, the terminal and whatever runs in it are ended when the test ends.
xt_init() {
  local tool emulator
  case $XT_EMULATOR in
    xterm) emulator=xterm:xterm ;;
    st) emulator=stterm:stterm ;;
    urxvt) emulator=urxvt:rxvt-unicode ;;
    *) e2e_fail "no terminal emulator $XT_EMULATOR" ;;
  esac
  for tool in Xvfb:xvfb "$emulator" xdotool:xdotool fc-list:fontconfig; do
    if ! command -v "${tool%%:*}" >/dev/null; then
      e2e_log "FAIL [$E2E_NAME]: ${tool%%:*} not found (install the package ${tool#*:});" \
        "the tests in terminal emulators need xvfb, xterm, stterm, rxvt-unicode, xdotool and fonts-dejavu-core"
      exit 1
    fi
  done
  if ! fc-list 'DejaVu Sans Mono' family | grep -q .; then
    e2e_log "FAIL [$E2E_NAME]: the font DejaVu Sans Mono is not installed (install fonts-dejavu-core)"
    exit 1
  fi
  XT_DIR=$E2E_DIR/x
  mkdir "$XT_DIR"
  trap 'xt_cleanup; e2e_cleanup' EXIT
  # The server says its display once it takes connections.
  Xvfb -displayfd 3 -screen 0 1024x640x24 -nolisten tcp -nocursor -noreset -fbdir "$XT_DIR" \
    3>"$XT_DIR/display" 2>"$XT_DIR/xvfb.log" &
  XT_XVFB=$!
  e2e_wait_until xt_server_ready || { cat "$XT_DIR/xvfb.log" >&2; e2e_fail "Xvfb did not start"; }
  export DISPLAY=:$(<"$XT_DIR/display")
  XT_SCREEN=$XT_DIR/Xvfb_screen0
}

xt_server_ready() { [[ $(<"$XT_DIR/display") == *[0-9] ]] 2>/dev/null && [[ -e $XT_DIR/Xvfb_screen0 ]]; }

xt_cleanup() {
  xt_stop
  if [[ -n $XT_XVFB ]]; then
    kill "$XT_XVFB" 2>/dev/null
    wait "$XT_XVFB" 2>/dev/null
    XT_XVFB=""
  fi
}

# xt_start THEME COMMAND: the terminal, 80 x 25, in the theme (light or
# dark), running the shell command COMMAND (e2e_pane_command gives the
# program's), with the options in XT_OPTIONS; it has the keyboard's focus.
# A terminal still running from an earlier start is ended first.
xt_start() {
  xt_stop
  local fg bg
  case $1 in
    light) fg=$XT_LIGHT_FG bg=$XT_LIGHT_BG ;;
    dark) fg=$XT_DARK_FG bg=$XT_DARK_BG ;;
    *) e2e_fail "no theme $1" ;;
  esac
  XT_THEME=$1
  XT_PRINT=$XT_DIR/print
  : > "$XT_PRINT"
  # The terminals' colours are in the ANSI order, where red and blue trade
  # places.
  local -a ansi=()
  local i
  for i in "${!XT_PALETTE[@]}"; do
    ansi+=("${XT_PALETTE[(i & 8) | (i & 1) << 2 | (i & 2) | (i & 4) >> 2]}")
  done
  local -a command
  local border=0
  case $XT_EMULATOR in
    xterm)
      local -a palette=()
      for i in "${!ansi[@]}"; do palette+=(-xrm "*color$i: #${ansi[i]}"); done
      command=(xterm -b 0 -bw 0 -geometry 80x25+0+0 -fa "$XT_FONT" -fs 12 -fg "$fg" -bg "$bg" "${palette[@]}"
        -xrm "*cursorColor: $XT_CURSOR"
        -xrm "*printerCommand: cat >> $(printf '%q' "$XT_PRINT")"
        -xrm '*printAttributes: 2' -xrm '*printerExtent: true' -xrm '*printerFormFeed: true'
        -xrm '*VT100.translations: #override <Key>Print: print()'
        "${XT_OPTIONS[@]}" -e sh -c "$2")
      ;;
    st)
      # st takes its colours from the program it runs (OSC 4, 10, 11 and
      # 12). Its printer is the file, to which it writes everything until
      # the printer is turned off (CSI 4 i); Shift+Print then prints the
      # screen there. Its window has a border of 2 pixels.
      local osc=$'\e[4i'
      for i in "${!ansi[@]}"; do osc+=$'\e]4;'"$i;#${ansi[i]}"$'\e\\'; done
      osc+=$'\e]10;'"$fg"$'\e\\\e]11;'"$bg"$'\e\\\e]12;'"$XT_CURSOR"$'\e\\'
      command=(stterm -g 80x25+0+0 -f "$XT_FONT:pixelsize=16" -o "$XT_PRINT" "${XT_OPTIONS[@]}"
        -e sh -c 'printf "%s" "$0" && exec sh -c "$1"' "$osc" "$2")
      border=2
      ;;
    urxvt)
      local -a palette=()
      for i in "${!ansi[@]}"; do palette+=(-color"$i" "#${ansi[i]}"); done
      command=(urxvt -geometry 80x25+0+0 -b 0 -w 0 +sb -fn "xft:$XT_FONT:pixelsize=16" -fg "$fg" -bg "$bg"
        "${palette[@]}" -cr "$XT_CURSOR" -print-pipe "cat >> $(printf '%q' "$XT_PRINT")"
        "${XT_OPTIONS[@]}" -e sh -c "$2")
      ;;
  esac
  "${command[@]}" 2>"$XT_DIR/terminal.log" &
  XT_PID=$!
  local geometry
  geometry=$(xdotool search --sync --onlyvisible --pid "$XT_PID" 2>/dev/null | head -n 1)
  XT_WINDOW=$geometry
  [[ -n $XT_WINDOW ]] || { cat "$XT_DIR/terminal.log" >&2; e2e_fail "$XT_EMULATOR did not open its window"; }
  xdotool windowfocus --sync "$XT_WINDOW" || e2e_fail "$XT_EMULATOR did not take the focus"
  eval "$(xdotool getwindowgeometry --shell "$XT_WINDOW")"
  X=$((X + border)) Y=$((Y + border)) WIDTH=$((WIDTH - 2 * border)) HEIGHT=$((HEIGHT - 2 * border))
  XT_GEOMETRY="$X $Y $WIDTH $HEIGHT"
  (( WIDTH % 80 == 0 && HEIGHT % 25 == 0 )) \
    || e2e_fail "$XT_EMULATOR's text area is $WIDTH x $HEIGHT pixels"
}

# xt_stop: ends the terminal (which hangs up on what runs in it).
xt_stop() {
  [[ -n $XT_PID ]] || return 0
  kill "$XT_PID" 2>/dev/null
  wait "$XT_PID" 2>/dev/null
  XT_PID=""
  XT_WINDOW=""
}

# xt_keys KEY...: key presses as xdotool names them (Return, space, F1,
# ctrl+Left, alt+a, ...), typed on the terminal's keyboard.
xt_keys() { xdotool key --delay 20 "$@"; }

# xt_print: the terminal's print of its screen: 25 lines; xterm's with each
# cell's colours as SGR attributes before its glyph. The Print key (with
# Shift in st) asks for it: a key of the server's own keyboard map (a key
# that xdotool had to map for the moment may reach the terminal once the
# map is back, and print nothing).
xt_print() {
  local before try deadline key=Print
  [[ $XT_EMULATOR == st ]] && key=shift+Print
  for try in 1 2 3; do
    before=$(stat -c %s "$XT_PRINT")
    xdotool key "$key"
    deadline=$(( $(date +%s%N) + 3000000000 ))
    while (( $(date +%s%N) < deadline )); do
      if xt_printed "$before"; then
        xt_printed "$before" print
        return 0
      fi
      sleep 0.02
    done
  done
  e2e_log "$XT_EMULATOR did not print its screen"
  return 1
}

# xt_printed OFFSET [print]: whether a whole page has come after OFFSET of
# the print file; with "print", the page. xterm's page ends at its form
# feed; the others print 25 lines.
xt_printed() {
  if [[ $XT_EMULATOR == xterm ]]; then
    (( $(stat -c %s "$XT_PRINT") > $1 )) && [[ $(tail -c 1 "$XT_PRINT" | od -An -c) == *'\f'* ]] || return 1
    [[ ${2:-} == print ]] || return 0
    # The last page, should a late one have come too.
    tail -c +$(($1 + 1)) "$XT_PRINT" | awk 'BEGIN { RS = "\f" } { page = $0 } END { printf "%s", page }' |
      sed -e 's/\x1b#[0-9]//g; s/\r$//'
    return 0
  fi
  (( $(tail -c +$(($1 + 1)) "$XT_PRINT" | wc -l) >= 25 )) || return 1
  [[ ${2:-} == print ]] || return 0
  # st's first page follows what it printed before its printer was off.
  # Their lines end at the last character that is not a blank: they are
  # given the screen's width again.
  tail -c +$(($1 + 1)) "$XT_PRINT" | sed -e '1s/^\x1b\[4i//' | head -n 25 |
    "$E2E_PY" -c 'import sys; sys.stdout.write("".join(line.rstrip("\n").ljust(80) + "\n" for line in sys.stdin))'
}

# e2e_capture [-e]: as lib.sh's, from the terminal's print of its screen
# (-e: xterm's only).
e2e_capture() {
  if [[ ${1:-} == -e ]]; then
    [[ $XT_EMULATOR == xterm ]] || e2e_fail "$XT_EMULATOR prints no colours"
    xt_print
  else
    xt_print | sed -e 's/\x1b\[[0-9;:]*m//g'
  fi
}

e2e_show_screen() {
  [[ -n $XT_PID ]] || return 0
  e2e_log "---- $XT_EMULATOR's screen (80 x 25) ----"
  e2e_capture | cat -n >&2
  e2e_log "----------------------------------"
}

# The checks of colours and of an image read the colours from the pixels,
# every cell's. xterm's print has the colours too, except a blank's that
# the terminal erased (its print leaves them out): there the print is read
# as well, for what it tells (the exact colours and the blink of the cells
# written).
xt_strip() { sed -e 's/\x1b\[[0-9;:]*m//g'; }
e2e_check_colours() {
  local print out
  print=$(xt_print) || e2e_fail "$XT_EMULATOR did not print its screen"
  if [[ $XT_EMULATOR == xterm ]]; then
    out=$(printf '%s\n' "$print" | "$E2E_PY" "$E2E_HERE/screen.py" --print colours "$@") \
      || e2e_fail "row $1, columns $2 to $3 are not all colour $4 on $5:"$'\n'"$out"
  fi
  out=$(printf '%s\n' "$print" | xt_strip |
    xt_framebuffer cells "$@" "$(xt_theme_fg)" "$(xt_theme_bg)" "$XT_CURSOR") \
    || e2e_fail "row $1, columns $2 to $3 do not show colour $4 on $5:"$'\n'"$out"
}
# xt_image_differences LAYOUT [ROW...]: where the screen differs from the
# layout (screen.py's, or capture:FILE), except in the rows given.
xt_image_differences() {
  local print
  print=$(xt_print) || return 1
  if [[ $XT_EMULATOR == xterm ]]; then
    printf '%s\n' "$print" | "$E2E_PY" "$E2E_HERE/screen.py" --print check "$@" || return 1
  fi
  printf '%s\n' "$print" | xt_strip | xt_framebuffer image "$1" "$XT_CURSOR" "${@:2}"
}
e2e_check_image() {
  local out
  out=$(xt_image_differences "${1:-menu}" "${@:2}") \
    || e2e_fail "the screen differs from ${1:-menu}:"$'\n'"$out"
}
e2e_image_shown() { xt_image_differences "${1:-menu}" >/dev/null; }

# xt_framebuffer COMMAND ARGS...: framebuffer.py on the terminal's cells.
xt_framebuffer() {
  # shellcheck disable=SC2086
  "$E2E_PY" "$E2E_HERE/framebuffer.py" "$XT_SCREEN" $XT_GEOMETRY "$@"
}

# xt_cursor: where the cursor shows ("ROW COLUMN"), or "hidden".
xt_cursor() { xt_framebuffer cursor "$XT_CURSOR"; }

# xt_check_cursor ROW COLUMN | hidden: waits until the cursor shows there.
xt_cursor_is() { [[ $(xt_cursor) == "$*" ]]; }
xt_check_cursor() {
  e2e_wait_until xt_cursor_is "$@" || e2e_fail "the cursor is at \"$(xt_cursor)\", not \"$*\""
}

# xt_colours ROWS FROM TO: the colours (#rrggbb) of the pixels of those
# cells.
xt_colours() { xt_framebuffer colours "$@"; }

# xt_check_pixels ROWS FROM TO COLOUR...: waits until the pixels of those
# cells are all of the colours given (and of each of them).
xt_pixels_are() {
  local want
  want=$(printf '%s\n' "${@:4}" | sort -u | tr '\n' ' ')
  [[ "$(xt_colours "$1" "$2" "$3") " == "$want" ]]
}
xt_check_pixels() {
  e2e_wait_until xt_pixels_are "$@" \
    || e2e_fail "rows $1, columns $2 to $3 show the colours $(xt_colours "$1" "$2" "$3"), not ${*:4}"
}

# The theme's own colours, for the pixel checks.
xt_theme_fg() { if [[ $XT_THEME == light ]]; then echo "$XT_LIGHT_FG"; else echo "$XT_DARK_FG"; fi; }
xt_theme_bg() { if [[ $XT_THEME == light ]]; then echo "$XT_LIGHT_BG"; else echo "$XT_DARK_BG"; fi; }
