# End-to-end harness for the Windows build: the POSIX harness
# (tests/e2e/lib.sh) with torvanel-menu.exe run by Wine in its private
# 80 x 25 tmux pane (Wine makes a console only for a program on a
# terminal). Texts are waited for on the pane as on POSIX, but cells and
# attributes are judged from the console itself, which console-dump.exe
# reads: Wine's drawing on the terminal drops some backgrounds.
#
#   source "$(dirname "$0")/lib.sh"
#   win_init "$1" "$2"        # torvanel-menu.exe, console-dump.exe
#   e2e_make_pix
#   e2e_start
#   e2e_through_start_screens
#   win_wait_image
#
# The tests run in the Wine prefix of the environment (WINEPREFIX);
# scripts/test.sh gives them one of their own with a persistent wineserver.

# A key reaches the program through Wine's console, which can take seconds
# on a busy machine, and may lose one: a key is sent again only after that,
# while the screen shows nothing of it. (Set before the POSIX harness reads
# its defaults.)
E2E_PRESS_AGAIN=${E2E_PRESS_AGAIN:-4}
# shellcheck source=../../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/lib.sh"
# The notice, in the words of Windows.
E2E_NOTICE="Torvanel menu needs a console window of at least 80 x 25"

# win_init MENU.exe CONSOLE-DUMP.exe: e2e_init, and the pane runs the
# program through wine.
win_init() {
  if [[ $# -lt 2 || ! -f $1 || ! -f $2 ]]; then
    e2e_log "usage: $0 torvanel-menu.exe console-dump.exe"
    exit 2
  fi
  local menu dump
  menu=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  dump=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  local runner
  runner=$(mktemp "${TMPDIR:-/tmp}/torvanel-wine-menu.XXXXXX") || exit 2
  printf '#!/bin/sh\nexec wine %q "$@"\n' "$menu" > "$runner"
  chmod +x "$runner"
  e2e_init "$runner"
  mv -- "$runner" "$E2E_DIR/menu.sh"
  E2E_BIN=$E2E_DIR/menu.sh
  WIN_DUMP=$dump
  WIN_PROGRAM=$(basename "$menu")
  if ! command -v wine >/dev/null; then
    e2e_log "FAIL [$E2E_NAME]: wine not found (install the packages wine and wine64)"
    exit 1
  fi
  export WINEDEBUG=-all
}

# win_runs WINE-ARGUMENTS...: what the pane runs under Wine from now on,
# before the arguments that e2e_start gives (at first, the program given to
# win_init); WIN_PROGRAM, the program whose console win_dump reads, is
# left as it is.
win_runs() {
  printf '#!/bin/sh\nexec wine%s "$@"\n' "$(printf ' %q' "$@")" > "$E2E_DIR/menu.sh"
  chmod +x "$E2E_DIR/menu.sh"
}

# win_key_until_end KEY: presses the key every 2 seconds until the program
# ends, for up to a minute: Wine's console on a terminal may drop the keys
# of its first seconds (at times for more than ten).
win_key_until_end() {
  local _
  for _ in $(seq 1 30); do
    e2e_keys "$1"
    e2e_wait_until -t 2 e2e_ended && return 0
  done
  e2e_fail "the program did not end on $1"
}

# win_dump: reads the program's console into $E2E_DIR/dump; returns
# non-zero when it cannot (the program not yet, or no longer, running).
win_dump() {
  wine "$WIN_DUMP" "$WIN_PROGRAM" > "$E2E_DIR/dump.new" 2> "$E2E_DIR/dump.err" &&
    mv -- "$E2E_DIR/dump.new" "$E2E_DIR/dump"
}

# win_resize COLUMNSxROWS: gives the program's console that size, as a
# user resizing its window does (Wine's console on a terminal keeps its
# size when the pane's changes).
win_resize() {
  wine "$WIN_DUMP" "$WIN_PROGRAM" --size "${1%x*}" "${1#*x}" 2> "$E2E_DIR/dump.err" \
    || win_fail "could not resize the console to $1: $(cat "$E2E_DIR/dump.err")"
}

# win_console OPTION...: console-dump.exe's OPTION on the program's console
# (--window, --scroll, --buffer: console_dump.cpp).
win_console() {
  wine "$WIN_DUMP" "$WIN_PROGRAM" "$@" 2> "$E2E_DIR/dump.err" \
    || win_fail "console-dump $*: $(cat "$E2E_DIR/dump.err")"
}

# win_break: puts Ctrl+Break into the program's console input.
win_break() {
  wine "$WIN_DUMP" "$WIN_PROGRAM" --break 2> "$E2E_DIR/dump.err" \
    || win_fail "could not send Ctrl+Break: $(cat "$E2E_DIR/dump.err")"
}

# e2e_screen_text (the POSIX harness's, which its waits use): the
# console's text, as console-dump.exe reads it; once the program has ended,
# the pane's. Wine's drawing on the terminal can lag behind the console by
# seconds on a busy machine. With WIN_PANE_ONLY set, the pane's alone:
# console-dump.exe shares the program's console while it reads it, which a
# program that looks at who shares its console (to keep a window of its own
# open at its end) would see.
WIN_PANE_ONLY=""
e2e_screen_text() {
  if [[ -z $WIN_PANE_ONLY ]] && win_dump; then
    sed -n '2,26p' "$E2E_DIR/dump"
  else
    e2e_capture
  fi
}

# win_fail MESSAGE: e2e_fail, with the console's last reading.
win_fail() {
  if [[ -s $E2E_DIR/dump ]]; then
    e2e_log "---- console (last reading) ----"
    sed -n '1,26p' "$E2E_DIR/dump" | cat -n >&2
  fi
  e2e_fail "$@"
}

# win_image_shown [LAYOUT [ROW...]]: the console shows the layout, every
# cell's glyph and attribute, except in the rows given; the differences in
# $E2E_DIR/differences.
win_image_shown() {
  win_dump || return 1
  "$E2E_PY" "$E2E_HERE/screen.py" console-check "${1:-menu}" "${@:2}" \
    < "$E2E_DIR/dump" > "$E2E_DIR/differences"
}

# win_wait_image [LAYOUT [ROW...]]: waits until the console shows the layout.
win_wait_image() {
  e2e_wait_until win_image_shown "$@" \
    || win_fail "the console does not show the ${1:-menu} image:"$'\n'"$(cat "$E2E_DIR/differences" "$E2E_DIR/dump.err" 2>/dev/null)"
}

# win_row N: the text of row N of the console's last reading.
win_row() {
  "$E2E_PY" "$E2E_HERE/screen.py" console-row "$1" < "$E2E_DIR/dump"
}

# win_cursor_visible: whether the console's last reading shows the cursor.
win_cursor_visible() {
  [[ $(head -n 1 "$E2E_DIR/dump") == *" 1" ]]
}
