#!/usr/bin/env bash
# Makes the pictures of the menu's screens in docs/screens from the real
# program: builds it, runs it on a scratch copy of the sample disk in an
# 80 x 25 tmux pane, goes through the screens with keys as a user would,
# captures each screen with its colours, every cell of it, turns the
# capture into a PC screen image (torvanel-pix from-ansi --utf8) and draws
# that in the PC's 8 x 16 font with ansilove. Each picture is then checked
# cell by cell, every pixel, against the screen it shows (and the menu's
# and screen-pix.png against SCREEN.PIX itself): scripts/screenshot_check.py.
#   how-to-use.png      the first start-up screen
#   offers.png          the subscription and upgrade offers
#   menu.png            the menu picture, SCREEN.PIX
#   description.png     key 3: the program's description and the question
#   path-field.png      Y: the destination field
#   command-output.png  Return: the extraction command's output
# and the sample disk's SCREEN.PIX itself, as torvanel-pix to-png draws it:
#   screen-pix.png
# Usage: scripts/screenshots.sh [BUILD-DIR]   (default: build)
# tmux, ansilove and libansilove-dev: scripts/test-packages.sh installs
# them as root, or says what to install. The build runs CMAKE_BUILD_PARALLEL_LEVEL jobs (the
# processors by default).
set -euo pipefail
cd "$(dirname -- "$0")/.."
repo=$(pwd -P)
build=${1:-build}
out=docs/screens
timeout=15   # seconds for any one screen to come

say() { printf 'screenshots: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

scripts/test-packages.sh --install e2e screenshots pix || exit 1

cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target torvanel-menu torvanel-command torvanel-pix >/dev/null
case $build in /*) ;; *) build=$repo/$build ;; esac
menu=$build/src/app/torvanel-menu
pix=$build/src/pix/torvanel-pix

work=$(mktemp -d -t torvanel-shots.XXXXXX)
server=torvanel-shots-$$
T=(tmux -L "$server")
cleanup() {
  local socket
  socket=$("${T[@]}" display -p '#{socket_path}' 2>/dev/null) || socket=
  "${T[@]}" kill-server 2>/dev/null || true
  [[ -n $socket && -S $socket ]] && rm -f -- "$socket"
  rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mkdir "$work/disk"
cp -R examples/disk/. "$work/disk"

# The pane gets the 16 standard colours (no COLORTERM or TORVANEL_COLOURS,
# and tmux's description has no 24-bit colour), which a capture gives back
# as PC colours; the printer is a file in the scratch directory.
cmd=$(printf 'cd %q && exec env -u COLORTERM -u TORVANEL_COLOURS -u SSH_CONNECTION LANG=C.UTF-8 LC_ALL=C.UTF-8 COMSPEC=%q TORVANEL_PRINTER=%q %q' \
  "$work/disk" "$build/src/tools/torvanel-command" "$work/PRINTER.TXT" "$menu")
LC_ALL=C.UTF-8 "${T[@]}" -f /dev/null new-session -d -x 80 -y 25 -s shots "$cmd" \; \
  set -g status off \; set -g escape-time 0 \; set -g remain-on-exit on \; \
  set -g default-size 80x25 >/dev/null
"${T[@]}" resize-window -t shots -x 80 -y 25 2>/dev/null || true

capture() { "${T[@]}" capture-pane -p "$@" -t shots; }
now() { date +%s%N; }

# wait_screen TEXT: waits until TEXT is on the screen and the screen has
# stayed the same for a moment (the program waits for a key).
wait_screen() {
  local deadline=$(( $(now) + timeout * 1000000000 )) before after
  while :; do
    if [[ $(capture) == *"$1"* ]]; then
      before=$(capture -e)
      sleep 0.3
      after=$(capture -e)
      [[ $before == "$after" ]] && return 0
    fi
    if (( $(now) >= deadline )); then
      say "\"$1\" did not come; the screen shows:"
      capture >&2
      exit 1
    fi
    sleep 0.05
  done
}

# The font and the colours the pictures are drawn in, for their checks.
python3 scripts/screenshot_check.py sheet "$work/sheet.bin"
ansilove -q -t bin -c 80 -o "$work/sheet.png" "$work/sheet.bin" >/dev/null || die "ansilove failed"

# checked PICTURE TRUTH...: the picture shows, cell by cell, what the
# screen it was made from holds (screenshot_check.py's --screen and --image).
checked() {
  local differences
  differences=$(python3 scripts/screenshot_check.py check "$work/sheet.png" "$@") \
    || die "$1 is not the screen it shows:"$'\n'"$differences"
}

# shot NAME [TRUTH...]: the screen as docs/screens/NAME.png, checked against
# it (and against the truths given). Every cell is captured, blanks at the
# ends of rows included: they have colours too.
shot() {
  local name=$1
  shift
  capture -e -N > "$work/$name.txt"
  local notes
  notes=$("$pix" from-ansi --utf8 "$work/$name.txt" -o "$work/$name.bin" 2>&1) \
    || die "$name: $notes"
  [[ -z $notes ]] || die "$name: $notes"
  ansilove -q -t bin -c 80 -o "$out/$name.png" "$work/$name.bin" >/dev/null \
    || die "$name: ansilove failed"
  checked "$out/$name.png" --screen "$work/$name.txt" "$@"
  say "$out/$name.png"
}

# press KEY TEXT: sends the key and waits for TEXT. The key is sent again
# only while the screen has not changed at all (a screen drops keys typed
# before it is drawn), never once it has reacted.
press() {
  local before tries=1 sent
  before=$(capture -e)
  "${T[@]}" send-keys -t shots "$1"
  sent=$(now)
  local deadline=$(( sent + timeout * 1000000000 ))
  while [[ $(capture) != *"$2"* ]]; do
    if (( $(now) >= deadline )); then
      break
    elif (( tries < 5 && $(now) - sent > 1000000000 )) && [[ $(capture -e) == "$before" ]]; then
      "${T[@]}" send-keys -t shots "$1"
      sent=$(now)
      tries=$((tries + 1))
    fi
    sleep 0.05
  done
  wait_screen "$2"
}

mkdir -p "$out"
wait_screen "Press a key to continue..."
shot how-to-use
press Space "P=Print subscription form / M=Menu"
shot offers
press m "Press 1-6 for details"
shot menu --image examples/disk/SCREEN.PIX
press 3 " Extract from archive? (Y/N) "
shot description
press y " Enter path or Return for default "
shot path-field
press Enter "Press Return..."
shot command-output
press Enter "Press 1-6 for details"
"${T[@]}" send-keys -t shots q
deadline=$(( $(now) + timeout * 1000000000 ))
until [[ $("${T[@]}" display -p -t shots '#{pane_dead}') == 1 ]]; do
  (( $(now) < deadline )) || die "the menu did not end after Q"
  sleep 0.05
done

"$pix" to-png examples/disk/SCREEN.PIX "$out/screen-pix.png" || die "torvanel-pix to-png failed"
checked "$out/screen-pix.png" --image examples/disk/SCREEN.PIX
say "$out/screen-pix.png"
