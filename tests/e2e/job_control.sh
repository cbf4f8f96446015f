#!/bin/bash
# Under a shell with job control:
#   - the extraction command stopped with Ctrl+Z stops the program with it:
#     the shell's prompt comes back with the terminal in the user's settings;
#     fg resumes both, and when the command ends the program goes on to the
#     Return prompt with the terminal in its own settings again;
#   - the program stopped with SIGTSTP gives the terminal back while stopped,
#     and after fg takes it again and paints the whole screen.
# Each runs under dash, which leaves the terminal settings alone at a job's
# stop (so what is seen is what the program left), and under bash.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

FAKE=$E2E_DIR/fake-interpreter
cat > "$FAKE" <<'SH'
#!/bin/sh
echo 'INTERPRETER WAITING'
read -r line
echo "INTERPRETER GOT [$line]"
SH
chmod +x "$FAKE"

# start_shell SHELL...: the shell, interactive, in the pane, in the disk
# directory, with the environment e2e_start gives the program.
start_shell() {
  e2e_stop
  E2E_SERVER=torvanel-e2e-$$-$RANDOM
  local cmd
  cmd="env -u COLORTERM -u TORVANEL_COLOURS -u SSH_CONNECTION -u TORVANEL_PRINTER LANG=C.UTF-8 LC_ALL=C.UTF-8"
  cmd+=" $(printf '%q' "COMSPEC=$FAKE") $(printf '%q' "PS1=$E2E_PROMPT") HISTFILE=/dev/null ENV=/dev/null"
  local a
  for a in "$@"; do cmd+=" $(printf '%q' "$a")"; done
  LC_ALL=C.UTF-8 tmux -L "$E2E_SERVER" -f /dev/null \
    new-session -d -x 80 -y 25 -c "$E2E_DISK" -s e2e "$cmd" \; \
    set -g status off \; \
    set -g escape-time 0 \; \
    set -g default-size 80x25 \
    || e2e_fail "tmux would not start"
  e2e_tmux resize-window -t e2e -x 80 -y 25 2>/dev/null
  e2e_wait_prompt
}

# run_line COMMAND FILE: types the command line "COMMAND FILE" to the shell
# and waits for the file it writes.
run_line() {
  rm -f -- "$2"
  e2e_type "$1 $(printf '%q' "$2")"
  e2e_keys Enter
  e2e_wait_until test -s "$2" || e2e_fail "the shell did not run: $1 $2"
}

record_modes() { run_line "stty -g >" "$E2E_DIR/stty.$1"; }

same_modes() { [[ $(e2e_pane_modes) == "$(<"$E2E_DIR/stty.before")" ]]; }
raw_modes() {
  local modes
  modes=$(stty -a -F "$(e2e_tmux display -p -t e2e '#{pane_tty}')")
  modes=" ${modes//$'\n'/ } "
  [[ $modes == *" -icanon "* && $modes == *" -echo "* && $modes == *" -isig "* ]]
}
resumed() { ! stopped "$1"; }
stopped() { [[ $(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) == T ]]; }

# The shell has its prompt back with the program stopped, and the terminal
# in the shell's settings.
check_stopped() {
  e2e_wait_until stopped "$1" || e2e_fail "the program is not stopped"
  e2e_wait_until same_modes \
    || e2e_fail "stopped, the terminal is in $(e2e_pane_modes), not the shell's $(<"$E2E_DIR/stty.before")"
  e2e_cursor_visible || e2e_fail "stopped, the cursor stays hidden"
  record_modes during
  [[ $(<"$E2E_DIR/stty.during") == "$(<"$E2E_DIR/stty.before")" ]] \
    || e2e_fail "stopped, commands see $(<"$E2E_DIR/stty.during")"
}

start_program() {
  # (A status left from the last run would read as "ended".)
  rm -f -- "$E2E_DIR/status"
  record_modes before
  e2e_type "$(printf '%q' "$E2E_BIN")"
  e2e_keys Enter
  e2e_through_start_screens
  e2e_wait_image
  pid=$(e2e_program_pid)
}

# Q, then the shell's view: status 0, its settings as before.
quit_program() {
  e2e_keys q
  e2e_wait_until e2e_gone "$pid" || e2e_fail "the program did not end"
  e2e_wait_prompt
  run_line 'echo "$?" >' "$E2E_DIR/status"
  [[ $(<"$E2E_DIR/status") == 0 ]] || e2e_fail "exit status $(<"$E2E_DIR/status"), expected 0"
  record_modes after
  e2e_check_stty
}

for shell in dash bash; do
  if [[ $shell == dash ]]; then
    command -v dash >/dev/null || continue
    shell_cmd=(dash -i)
  else
    shell_cmd=(bash --norc --noprofile --noediting -i)
  fi

  E2E_NAME="job_control ($shell: Ctrl+Z in the command)"
  start_shell "${shell_cmd[@]}"
  start_program
  e2e_open_field 1
  e2e_keys Enter
  e2e_wait_text "INTERPRETER WAITING"
  e2e_wait_until same_modes || e2e_fail "the command runs with the terminal in $(e2e_pane_modes)"
  e2e_keys C-z
  check_stopped "$pid"
  e2e_type fg
  e2e_keys Enter
  e2e_wait_until resumed "$pid" || e2e_fail "fg did not resume the program"
  e2e_type hello
  e2e_keys Enter
  e2e_wait_text "INTERPRETER GOT [hello]"
  e2e_wait_text "$E2E_RETURN_PROMPT"
  e2e_wait_until raw_modes || e2e_fail "at the Return prompt the terminal is in $(e2e_pane_modes)"
  e2e_keys Enter
  e2e_wait_image
  quit_program
  e2e_stop

  E2E_NAME="job_control ($shell: SIGTSTP and SIGCONT)"
  start_shell "${shell_cmd[@]}"
  start_program
  e2e_wait_until raw_modes || e2e_fail "in the menu the terminal is in $(e2e_pane_modes)"
  kill -s TSTP "$pid"
  check_stopped "$pid"
  e2e_type fg
  e2e_keys Enter
  e2e_wait_image
  e2e_wait_until raw_modes || e2e_fail "after fg the terminal is in $(e2e_pane_modes)"
  e2e_cursor_visible && e2e_fail "after fg the cursor shows over the menu"
  quit_program
  e2e_stop
done

E2E_NAME=job_control
e2e_pass
