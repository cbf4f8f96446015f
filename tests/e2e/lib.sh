# End-to-end test harness: runs the real program in a private tmux server on
# an 80 x 25 pane and looks at what it shows. Sourced by the scenario scripts:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$1"            # path of the program; makes the disk directory
#   e2e_make_pix             # SCREEN.PIX of the test menu in the disk
#   e2e_start                # program running in the pane
#   e2e_through_start_screens
#   e2e_keys q
#   e2e_wait_end 0
#
# Every wait polls with a deadline and, on failure, prints the screen. The
# harness needs tmux, python3 and procps (ps, pgrep): without one of them a
# test fails and says which is missing (scripts/test.sh installs them).

set -u

E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Seconds for any one wait: a wait ends as soon as what it waits for comes,
# so this is room for a machine many times slower or busier than usual.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
E2E_POLL=0.05
E2E_MENU_MARK="TORVANEL E2E MENU"
# The program's own texts that the scenarios wait for.
# shellcheck disable=SC2034
{
  E2E_QUESTION=" Extract from archive? (Y/N) "
  E2E_FIELD_TITLE="Enter the drive and directory to copy the program to:"
  E2E_RETURN_PROMPT=" Press Return... "
  E2E_ERROR_MESSAGE="Sorry, an error has occured while running this program"
  E2E_NOTICE="Torvanel menu needs a terminal of at least 80 x 25"
}
E2E_PROMPT='e2e$ '
E2E_SERVER=""
E2E_DIR=""

e2e_log() { printf '%s\n' "$*" >&2; }

e2e_cleanup() {
  e2e_stop
  if [[ -n $E2E_DIR && -d $E2E_DIR ]]; then
    rm -rf -- "$E2E_DIR"
  fi
}

# e2e_init PROGRAM: checks the tools, makes a fresh work directory with an
# empty disk directory in it ($E2E_DISK) and arranges the clean-up.
e2e_init() {
  if [[ $# -lt 1 || ! -x $1 ]]; then
    e2e_log "usage: $0 PATH-OF-torvanel-menu"
    exit 2
  fi
  E2E_BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  local tool
  for tool in tmux:tmux python3:python3 ps:procps pgrep:procps; do
    if ! command -v "${tool%%:*}" >/dev/null; then
      e2e_log "FAIL [$(basename "$0" .sh)]: ${tool%%:*} not found (install the package ${tool#*:});" \
        "the end-to-end tests need tmux, python3 and procps"
      exit 1
    fi
  done
  # The interpreter itself, not a wrapper script that finds it each time.
  E2E_PY=$(python3 -c 'import sys; print(sys.executable)') || exit 2
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-e2e.XXXXXX") || exit 2
  E2E_DISK=$E2E_DIR/disk
  mkdir "$E2E_DISK"
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  E2E_NAME=$(basename "$0" .sh)
  # Screen text is UTF-8: lengths and substrings count characters.
  export LC_ALL=C.UTF-8
}

# e2e_fail MESSAGE: prints the message and the screen, ends the test.
e2e_fail() {
  e2e_log "FAIL [$E2E_NAME]: $*"
  e2e_show_screen
  exit 1
}

# e2e_show_screen: the screen on standard error, when there is one.
e2e_show_screen() {
  if [[ -n $E2E_SERVER ]] && tmux -L "$E2E_SERVER" has-session 2>/dev/null; then
    e2e_log "---- screen (80 x 25) ----"
    e2e_capture | cat -n >&2
    e2e_log "--------------------------"
  fi
}

e2e_pass() { e2e_log "PASS [$E2E_NAME]"; exit 0; }

# e2e_make_pix [LAYOUT [SIZE]]: writes SCREEN.PIX into the disk directory.
e2e_make_pix() {
  "$E2E_PY" "$E2E_HERE/screen.py" make "${1:-menu}" "$E2E_DISK/SCREEN.PIX" ${2:+"$2"} \
    || e2e_fail "could not write SCREEN.PIX"
}

# e2e_start [ARGS...]: starts the program in the pane, as e2e_pane_command
# says. The pane is $E2E_SIZE (80x25 unless set). A server still running
# from an earlier start is ended first.
E2E_SIZE=80x25
E2E_ENV=()
e2e_start() {
  e2e_stop
  local cmd
  cmd=$(e2e_pane_command "$@")
  local w=${E2E_SIZE%x*} h=${E2E_SIZE#*x}
  E2E_SERVER=torvanel-e2e-$$-$RANDOM
  LC_ALL=C.UTF-8 tmux -L "$E2E_SERVER" -f /dev/null \
    new-session -d -x "$w" -y "$h" -s e2e "$cmd" \; \
    set -g status off \; \
    set -g escape-time 0 \; \
    set -g remain-on-exit on \; \
    set -g default-size "$E2E_SIZE" \
    || e2e_fail "tmux would not start"
  tmux -L "$E2E_SERVER" resize-window -t e2e -x "$w" -y "$h" 2>/dev/null
  local size
  size=$(tmux -L "$E2E_SERVER" display -p -t e2e '#{pane_width}x#{pane_height}')
  [[ $size == "$E2E_SIZE" ]] || e2e_fail "pane is $size, not $E2E_SIZE"
}

# e2e_pane_command [ARGS...]: the shell command that a terminal runs to
# start the program with ARGS in the disk directory, inside a wrapper that
# records the terminal settings before and after and the exit status, then
# gives a shell prompt ($E2E_PROMPT). The program sees no COLORTERM,
# TORVANEL_COLOURS, SSH_CONNECTION or TORVANEL_PRINTER, plus the
# assignments in the array E2E_ENV. (The terminal takes its own variables
# from the test's environment; the program's are set in this command.)
e2e_pane_command() {
  rm -f -- "$E2E_DIR/status" "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"
  local wrapper=$E2E_DIR/run.sh
  {
    printf '#!/bin/bash\n'
    printf 'cd %q || exit 1\n' "$E2E_DISK"
    printf 'stty -g > %q\n' "$E2E_DIR/stty.before"
    printf '%q "$@"\n' "$E2E_BIN"
    printf 'rc=$?\n'
    printf 'stty -g > %q\n' "$E2E_DIR/stty.after"
    printf 'echo "$rc" > %q && mv %q %q\n' \
      "$E2E_DIR/status.new" "$E2E_DIR/status.new" "$E2E_DIR/status"
    printf 'PS1=%q HISTFILE=/dev/null exec bash --norc --noprofile -i\n' "$E2E_PROMPT"
  } > "$wrapper"
  local cmd
  cmd="env -u COLORTERM -u TORVANEL_COLOURS -u SSH_CONNECTION -u TORVANEL_PRINTER LANG=C.UTF-8 LC_ALL=C.UTF-8"
  local v
  for v in "${E2E_ENV[@]}"; do cmd+=" $(printf '%q' "$v")"; done
  cmd+=" bash --norc --noprofile $(printf '%q' "$wrapper")"
  local a
  for a in "$@"; do cmd+=" $(printf '%q' "$a")"; done
  printf '%s\n' "$cmd"
}

# e2e_start_in_shell [ARGS...]: an interactive bash, with job control, in
# the pane (its environment as e2e_pane_command gives the program's), and
# the program started from it with ARGS as a user types it; its exit
# status is recorded for e2e_wait_end.
e2e_start_in_shell() {
  e2e_stop
  rm -f -- "$E2E_DIR/status"
  local w=${E2E_SIZE%x*} h=${E2E_SIZE#*x} cmd v a line
  cmd="env -u COLORTERM -u TORVANEL_COLOURS -u SSH_CONNECTION -u TORVANEL_PRINTER LANG=C.UTF-8 LC_ALL=C.UTF-8"
  for v in "${E2E_ENV[@]}"; do cmd+=" $(printf '%q' "$v")"; done
  cmd+=" $(printf '%q' "PS1=$E2E_PROMPT") HISTFILE=/dev/null bash --norc --noprofile --noediting -i"
  E2E_SERVER=torvanel-e2e-$$-$RANDOM
  LC_ALL=C.UTF-8 tmux -L "$E2E_SERVER" -f /dev/null \
    new-session -d -x "$w" -y "$h" -c "$E2E_DISK" -s e2e "$cmd" \; \
    set -g status off \; \
    set -g escape-time 0 \; \
    set -g default-size "$E2E_SIZE" \
    || e2e_fail "tmux would not start"
  tmux -L "$E2E_SERVER" resize-window -t e2e -x "$w" -y "$h" 2>/dev/null
  e2e_wait_prompt
  line=$(printf '%q' "$E2E_BIN")
  for a in "$@"; do line+=" $(printf '%q' "$a")"; done
  line+="; echo \"\$?\" > $(printf '%q' "$E2E_DIR/status.new") && mv $(printf '%q %q' "$E2E_DIR/status.new" "$E2E_DIR/status")"
  e2e_type "$line"
  e2e_keys Enter
}

# e2e_stop: ends the tmux server (and the program, if still running), so
# that e2e_start can run the program again.
e2e_stop() {
  [[ -n $E2E_SERVER ]] || return 0
  local socket
  socket=$(tmux -L "$E2E_SERVER" display -p '#{socket_path}' 2>/dev/null)
  tmux -L "$E2E_SERVER" kill-server 2>/dev/null
  # The server leaves its socket behind.
  [[ -n $socket && -S $socket ]] && rm -f -- "$socket"
  E2E_SERVER=""
}

# e2e_program_pid: the process id of the running program (the child of the
# wrapper in the pane).
e2e_program_pid() {
  local wrapper pid
  wrapper=$(tmux -L "$E2E_SERVER" display -p -t e2e '#{pane_pid}')
  pid=$(ps -o pid= --ppid "$wrapper" | head -n 1)
  [[ -n $pid ]] || e2e_fail "the program's process is not found"
  printf '%s\n' "${pid// /}"
}

# e2e_resize COLUMNSxROWS: gives the pane another size.
e2e_resize() {
  tmux -L "$E2E_SERVER" resize-window -t e2e -x "${1%x*}" -y "${1#*x}" \
    || e2e_fail "could not resize the pane to $1"
}

# e2e_cursor_visible: whether the terminal shows the cursor.
e2e_cursor_visible() {
  [[ $(tmux -L "$E2E_SERVER" display -p -t e2e '#{cursor_flag}') == 1 ]]
}

# e2e_check_steady MILLISECONDS: the screen (text and colours) stays as it
# is for that long and the program keeps running.
e2e_check_steady() {
  local reference now
  reference=$(e2e_capture -e)
  local deadline=$(( $(date +%s%N) + $1 * 1000000 ))
  while (( $(date +%s%N) < deadline )); do
    sleep "$E2E_POLL"
    now=$(e2e_capture -e)
    [[ $now == "$reference" ]] || e2e_fail "the screen changed"
  done
  e2e_check_running
}

# e2e_tmux ARGS...: a tmux command on the test's server.
e2e_tmux() { tmux -L "$E2E_SERVER" "$@"; }

# e2e_capture [-e]: the screen as text, 25 lines; with -e, with the colours
# as SGR sequences. Trailing blanks kept, lines not joined.
e2e_capture() {
  tmux -L "$E2E_SERVER" capture-pane -p -N "$@" -t e2e
}

# e2e_row N: the text of screen row N (1 to 25).
e2e_row() { e2e_capture | sed -n "${1}p"; }

# e2e_cells ROW FROM TO: the text of columns FROM to TO of a row.
e2e_cells() {
  local line
  line=$(e2e_row "$1")
  line=$(printf '%-80s' "$line")
  printf '%s\n' "${line:$(($2 - 1)):$(($3 - $2 + 1))}"
}

# e2e_keys KEY...: tmux key names (Escape, Enter, F1, Up, q, ...).
e2e_keys() { tmux -L "$E2E_SERVER" send-keys -t e2e "$@"; }

# e2e_type TEXT: literal text.
e2e_type() { tmux -L "$E2E_SERVER" send-keys -t e2e -l -- "$1"; }

# e2e_wait_until [-t SECONDS] COMMAND...: polls the command until it
# succeeds; returns 1 at the deadline (whole seconds).
e2e_wait_until() {
  local timeout=$E2E_TIMEOUT
  if [[ $1 == -t ]]; then timeout=$2; shift 2; fi
  local deadline=$(( $(date +%s%N) + timeout * 1000000000 ))
  while :; do
    "$@" && return 0
    (( $(date +%s%N) >= deadline )) && return 1
    sleep "$E2E_POLL"
  done
}

# e2e_screen_text: the screen's text, as the checks of what it shows read
# it (a harness for another platform may read it elsewhere).
e2e_screen_text() { e2e_capture; }
e2e_screen_has() { e2e_screen_text | grep -qF -- "$1"; }

# e2e_wait_text TEXT [SECONDS]: waits until TEXT is on the screen.
e2e_wait_text() {
  e2e_wait_until -t "${2:-$E2E_TIMEOUT}" e2e_screen_has "$1" \
    || e2e_fail "timed out waiting for \"$1\" on the screen"
}

e2e_ended() { [[ -f $E2E_DIR/status ]]; }

# e2e_wait_end [STATUS]: waits until the program has ended; checks its exit
# status when one is given. Sets E2E_STATUS.
e2e_wait_end() {
  e2e_wait_until e2e_ended || e2e_fail "the program did not end"
  E2E_STATUS=$(<"$E2E_DIR/status")
  if [[ $# -ge 1 && $E2E_STATUS != "$1" ]]; then
    e2e_fail "exit status $E2E_STATUS, expected $1"
  fi
}

# e2e_check_running: fails when the program has already ended.
e2e_check_running() {
  e2e_ended && e2e_fail "the program ended (status $(<"$E2E_DIR/status"))"
  return 0
}

# e2e_check_stty: the terminal settings after the run equal those before.
e2e_check_stty() {
  [[ -s $E2E_DIR/stty.before && -s $E2E_DIR/stty.after ]] \
    || e2e_fail "terminal settings not recorded"
  local before after
  before=$(<"$E2E_DIR/stty.before")
  after=$(<"$E2E_DIR/stty.after")
  [[ $before == "$after" ]] \
    || e2e_fail "terminal settings changed: before $before, after $after"
}

# e2e_wait_prompt: waits for the shell prompt after the program.
e2e_wait_prompt() { e2e_wait_text "$E2E_PROMPT"; }

# e2e_check_image [LAYOUT [ROW...]]: the screen shows the layout, glyphs and
# colours, except in the rows given.
e2e_check_image() {
  local out
  out=$(e2e_capture -e | "$E2E_PY" "$E2E_HERE/screen.py" check "${1:-menu}" "${@:2}") \
    || e2e_fail "the screen differs from the menu image:"$'\n'"$out"
}

# e2e_wait_image [LAYOUT]: waits until the screen shows the whole layout.
e2e_image_shown() {
  e2e_capture -e | "$E2E_PY" "$E2E_HERE/screen.py" check "${1:-menu}" >/dev/null
}
e2e_wait_image() {
  e2e_wait_until e2e_image_shown "${1:-menu}" || e2e_check_image "${1:-menu}"
}

# e2e_check_colours ROW FROM TO FG BG: columns FROM to TO of the row (or
# of the rows FIRST-LAST) are all in those colours (a blank, which shows
# only its background, in BG); "-" is the terminal's own colour. (Cells that were only cleared, never written, carry no colour
# in a capture.)
e2e_check_colours() {
  local out
  out=$(e2e_capture -e | "$E2E_PY" "$E2E_HERE/screen.py" colours "$@") \
    || e2e_fail "row $1, columns $2 to $3 are not all colour $4 on $5:"$'\n'"$out"
}

# e2e_check_blank_except PATTERN: every row blank except those matching.
e2e_check_blank_except() {
  local out
  out=$(e2e_capture | "$E2E_PY" "$E2E_HERE/screen.py" blank-except "$1") \
    || e2e_fail "the screen is not clear:"$'\n'"$out"
}

# The start-up information screens, when the program shows them: the
# how-to-use screen waits for any key, the offers screen for M or P.
E2E_HOWTO="HOW DO I USE THIS DISK?"
E2E_OFFERS="SUBSCRIPTION OFFERS"

e2e_showing() { e2e_screen_has "$1"; }
e2e_at_menu() { e2e_screen_has "$E2E_MENU_MARK"; }
e2e_past_howto() {
  local s
  s=$(e2e_screen_text)
  [[ $s == *"$E2E_OFFERS"* || $s == *"$E2E_MENU_MARK"* ]] || e2e_ended
}
e2e_past_offers() { ! e2e_screen_has "$E2E_OFFERS" || e2e_ended; }
e2e_started() {
  local s
  s=$(e2e_screen_text)
  [[ $s == *"$E2E_HOWTO"* || $s == *"$E2E_MENU_MARK"* ]] || e2e_ended
}

# e2e_press_until KEY CONDITION: sends the key and waits for the condition
# (E2E_TIMEOUT). A terminal gives the program every key typed once it
# shows a screen, so the key is sent once: a lost key is a fault to see.
# Where keys can be lost on the way (Wine's console), E2E_PRESS_AGAIN is
# set: the key is sent again after that many seconds, and only while the
# screen has not changed at all since it was first sent.
E2E_PRESS_AGAIN=${E2E_PRESS_AGAIN:-0}
e2e_press_until() {
  local key=$1 cond=$2 before tries=1 sent now deadline
  before=$(e2e_capture -e)
  e2e_keys "$key"
  sent=$(date +%s%N)
  deadline=$((sent + E2E_TIMEOUT * 1000000000))
  until "$cond"; do
    now=$(date +%s%N)
    ((now >= deadline)) && return 1
    if ((E2E_PRESS_AGAIN > 0 && tries < 5 && now - sent >= E2E_PRESS_AGAIN * 1000000000)) &&
      [[ $(e2e_capture -e) == "$before" ]]; then
      e2e_keys "$key"
      sent=$now
      tries=$((tries + 1))
    fi
    sleep "$E2E_POLL"
  done
}

# e2e_through_start_screens: from the start past the start-up screens, to
# the menu or to whatever the program does when it cannot show it.
e2e_through_start_screens() {
  e2e_wait_until e2e_started \
    || e2e_fail "neither the how-to-use screen nor the menu came"
  if e2e_screen_has "$E2E_HOWTO"; then
    e2e_press_until Space e2e_past_howto \
      || e2e_fail "the offers screen did not come after a key"
  fi
  if e2e_screen_has "$E2E_OFFERS"; then
    e2e_press_until m e2e_past_offers \
      || e2e_fail "M did not leave the offers screen"
  fi
}

# e2e_check_panel TEXT: the item panel shows: its top edge, the question
# in columns 26 to 54 of row 25, both yellow on red, and the description's
# first line, TEXT, from column 3 of row 2 in white on red.
e2e_check_panel() {
  [[ $(e2e_row 1) == "┌$(printf '─%.0s' {1..78})┐" ]] || e2e_fail "row 1 is not the panel's top edge"
  [[ $(e2e_cells 25 26 54) == "$E2E_QUESTION" ]] || e2e_fail "the question is not in columns 26 to 54 of row 25"
  [[ $(e2e_row 2) == "│ $1"*"│" ]] || e2e_fail "line 1 is not on row 2"
  e2e_check_colours 1 1 80 14 4
  e2e_check_colours 2 3 $((2 + ${#1})) 15 4
}

# e2e_make_colour_item: item 3 of the disk, whose command writes a plain
# line, then a line in colours of its own with a reset in the middle.
e2e_make_colour_item() {
  printf 'about item three\r\n' > "$E2E_DISK/3.TXT"
  cat > "$E2E_DISK/3" <<'SH'
#!/bin/sh
printf 'PLAIN TEXT [%s]\n' "$1"
printf '\033[32mGREEN\033[0m AFTER RESET\n'
SH
  chmod +x "$E2E_DISK/3"
}

# e2e_check_command_colours: the screen once e2e_make_colour_item's command
# has run for c:\glyphs: its plain text in light grey on black, as the page
# cleared before it; its own green on the black in force; after its own
# reset, the terminal's own colours.
e2e_check_command_colours() {
  [[ $(e2e_cells 1 1 22) == 'PLAIN TEXT [c:\glyphs]' ]] || e2e_fail "the command's text is not on row 1"
  [[ $(e2e_cells 2 1 17) == 'GREEN AFTER RESET' ]] || e2e_fail "the command's second line is not on row 2"
  e2e_check_colours 1 1 80 7 0
  e2e_check_colours 2 1 5 2 0
  e2e_check_colours 2 6 17 - -
  e2e_check_colours 2 18 80 7 0
  e2e_check_colours 3-24 1 80 7 0
}

# e2e_open_field ITEM: from the menu to the destination path field: the
# item's key, the question " Extract from archive? (Y/N) ", Y, the field's
# title.
e2e_open_field() {
  e2e_keys "$1"
  e2e_wait_text "$E2E_QUESTION"
  e2e_keys y
  e2e_wait_text "$E2E_FIELD_TITLE"
}

# ---- Ways out: what the shell finds after the program ----

# e2e_check_no_leftover: the shell reads a command typed now as it was typed,
# so no input byte the program left unread reached the shell before it.
e2e_check_no_leftover() {
  e2e_type 'echo "LEFT-$((6 * 7))-OVER"'
  e2e_keys Enter
  e2e_wait_until e2e_screen_has "LEFT-42-OVER" \
    || e2e_fail "the shell did not run the command typed after the program (input left over?)"
}

# e2e_check_left_as_was BEFORE: the screen still shows BEFORE (an
# e2e_capture taken while the program ran) where the shell's prompt has not
# written: every row equal except the prompt's, which keeps what came before
# the prompt.
e2e_check_left_as_was() {
  local before=$1 after row=0 prompt_row=0 line
  e2e_wait_prompt
  after=$(e2e_capture)
  while IFS= read -r line; do
    row=$((row + 1))
    [[ $line == *"$E2E_PROMPT"* ]] && prompt_row=$row
  done <<< "$after"
  (( prompt_row > 0 )) || e2e_fail "no prompt on the screen"
  local -a old new
  mapfile -t old <<< "$before"
  mapfile -t new <<< "$after"
  for ((row = 1; row <= 25; row++)); do
    (( row == prompt_row )) && continue
    [[ ${old[row - 1]:-} == "${new[row - 1]:-}" ]] \
      || e2e_fail "row $row changed: was \"${old[row - 1]:-}\""
  done
  line=${new[prompt_row - 1]}
  local head=${line%%"$E2E_PROMPT"*}
  [[ ${old[prompt_row - 1]:-} == "$head"* ]] \
    || e2e_fail "row $prompt_row before the prompt changed: was \"${old[prompt_row - 1]:-}\""
}

# e2e_cpu_ticks PID: processor time used so far (user + system, in ticks).
e2e_cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat") || return 1
  stat=${stat##*) }
  local -a f
  read -r -a f <<< "$stat"
  # Fields 14 and 15 of the whole line are the 12th and 13th after "(comm) ".
  printf '%s\n' $(( f[11] + f[12] ))
}

# e2e_check_idle PID MILLISECONDS: the process uses (nearly) no processor
# time for that long: it sleeps while it waits.
e2e_check_idle() {
  local t0 t1
  t0=$(e2e_cpu_ticks "$1") || e2e_fail "process $1 is gone"
  sleep "$(printf '0.%03d' "$2")"
  t1=$(e2e_cpu_ticks "$1") || e2e_fail "process $1 is gone"
  (( t1 - t0 <= 5 )) || e2e_fail "the program used $((t1 - t0)) ticks of processor time while waiting"
}

# e2e_gone PID: the process has ended (gone, or a zombie nobody reaped).
e2e_gone() {
  local state
  state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 0
  [[ -z $state || $state == Z ]]
}

# e2e_marked_pids NAME=VALUE: the live processes whose environment holds
# that assignment (the run's own marker: never another run's processes).
e2e_marked_pids() {
  local f p
  for f in $(grep -lzxF -- "$1" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}
    p=${p%/environ}
    e2e_gone "$p" || echo "$p"
  done
  return 0
}

# e2e_pane_modes: the pane's terminal settings as `stty -g` gives them.
e2e_pane_modes() {
  stty -g -F "$(e2e_tmux display -p -t e2e '#{pane_tty}')"
}
