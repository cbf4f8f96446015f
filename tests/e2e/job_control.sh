#!/bin/bash
# Under a shell with job control:
#   - the extraction command stopped with Ctrl+Z stops the program with it:
#     the shell's prompt comes back with the terminal in the user's settings;
#     fg resumes both, and when the command ends the program goes on to the
#     Return prompt with the terminal in its own settings again;
#   - the program stopped with SIGTSTP gives the terminal back while stopped,
#     and after fg takes it again and paints the whole screen.
# Each runs under dash, which leaves the terminal settings alone at a job's
# stop (so what is seen is what the program left), and under bash. Then,
# under bash:
#   - a COMSPEC that cannot be run (missing, not executable): the error
#     screen and status 1, and no stopped job;
#   - Ctrl+Z in the command, then bg: the shell keeps the terminal and runs
#     what is typed; fg then finishes the command and the program;
#   - Ctrl+Z in the command, then kill %1: the program and the command
#     end, nothing of them is left, and the shell answers;
#   - the program stopped at the menu, then kill %1: it ends, without fg;
#   - the program run by sh -c (no job control of its own): Ctrl+Z in the
#     command stops the whole job, and fg resumes it.
# Where nothing could continue a stopped job (the program started as the
# pane's own command, by a script or by sh -c, without job control),
# Ctrl+Z in the command stops nothing: the command goes on.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

FAKE=$E2E_DIR/fake-interpreter
# The line is read by a process the interpreter starts, as the commands it
# runs do: a stop and a continue must reach the command's whole group.
cat > "$FAKE" <<'SH'
#!/bin/sh
echo 'INTERPRETER WAITING'
line=$(sh -c 'read -r line && printf %s "$line"')
echo "INTERPRETER GOT [$line]"
SH
chmod +x "$FAKE"

# Every process started in the pane carries this in its environment.
MARK=TORVANEL_E2E_JOB_MARK=$E2E_DIR
COMSPEC_SETTING=$FAKE

# start_shell SHELL...: the shell, interactive, in the pane, in the disk
# directory, with the environment e2e_start gives the program.
start_shell() {
  e2e_stop
  E2E_SERVER=torvanel-e2e-$$-$RANDOM
  local cmd
  cmd="env -u COLORTERM -u TORVANEL_COLOURS -u SSH_CONNECTION -u TORVANEL_PRINTER LANG=C.UTF-8 LC_ALL=C.UTF-8 $(printf '%q' "$MARK")"
  cmd+=" $(printf '%q' "COMSPEC=$COMSPEC_SETTING") $(printf '%q' "PS1=$E2E_PROMPT") HISTFILE=/dev/null ENV=/dev/null"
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
# The processes of the pane that carry the mark, but for the pane's own.
marked() {
  local pane f p
  pane=$(e2e_tmux display -p -t e2e '#{pane_pid}')
  for f in $(grep -lzxF -- "$MARK" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}
    p=${p%/environ}
    [[ $p != "$pane" ]] && ! e2e_gone "$p" && echo "$p"
  done
  return 0
}
nothing_marked() { [[ -z $(marked) ]]; }
# The program's pid, found by the mark (other tests may run the same
# program meanwhile).
marked_program() {
  local p
  for p in $(marked); do
    [[ $(readlink "/proc/$p/exe" 2>/dev/null) == "$E2E_BIN" ]] && echo "$p"
  done
  return 0
}
# The pid of the command interpreter (the program's child).
interpreter_pid() { ps -o pid= --ppid "$pid" | head -n 1 | tr -d ' '; }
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

shell_cmd=(bash --norc --noprofile --noediting -i)

# From the menu to the command, which waits for a line.
to_command() {
  e2e_open_field 1
  e2e_keys Enter
  e2e_wait_text "INTERPRETER WAITING"
}
# The command given a line, the Return prompt answered, the menu back.
finish_command() {
  e2e_type hello
  e2e_keys Enter
  e2e_wait_text "INTERPRETER GOT [hello]"
  e2e_wait_text "$E2E_RETURN_PROMPT"
  e2e_keys Enter
  e2e_wait_image
}

printf 'not a program\n' > "$E2E_DIR/not-executable"
for comspec in /no/such/interpreter "$E2E_DIR/not-executable"; do
  E2E_NAME="job_control (bash: COMSPEC=$comspec)"
  COMSPEC_SETTING=$comspec
  start_shell "${shell_cmd[@]}"
  start_program
  e2e_open_field 1
  e2e_keys Enter
  e2e_wait_until e2e_gone "$pid" || e2e_fail "the program did not end (stopped: $(stopped "$pid" && echo yes))"
  e2e_wait_prompt
  run_line 'echo "$?" >' "$E2E_DIR/status"
  [[ $(<"$E2E_DIR/status") == 1 ]] || e2e_fail "exit status $(<"$E2E_DIR/status"), expected 1"
  [[ $(e2e_row 1) == "$E2E_ERROR_MESSAGE"* ]] || e2e_fail "no error screen"
  # (The line wraps where the path makes it.)
  e2e_capture | tr -d '\n' | grep -qF "torvanel-menu: command interpreter $comspec: " \
    || e2e_fail "no diagnostic line"
  run_line '{ jobs; echo END; } >' "$E2E_DIR/jobs"
  [[ $(<"$E2E_DIR/jobs") == END ]] || e2e_fail "the shell has jobs: $(<"$E2E_DIR/jobs")"
  record_modes after
  e2e_check_stty
  e2e_stop
done
COMSPEC_SETTING=$FAKE

E2E_NAME="job_control (bash: Ctrl+Z in the command, bg, fg)"
start_shell "${shell_cmd[@]}"
start_program
to_command
e2e_keys C-z
check_stopped "$pid"
e2e_type bg
e2e_keys Enter
# Continued in the background, it waits, stopped, for the terminal.
sleep 0.5
e2e_wait_until stopped "$pid" || e2e_fail "after bg the program runs in the background"
run_line 'echo "SHELL-$((6 * 7))" >' "$E2E_DIR/answer"
[[ $(<"$E2E_DIR/answer") == SHELL-42 ]] || e2e_fail "the shell did not run the command typed after bg"
e2e_type fg
e2e_keys Enter
e2e_wait_until resumed "$pid" || e2e_fail "fg did not resume the program"
finish_command
quit_program
e2e_stop

E2E_NAME="job_control (bash: Ctrl+Z in the command, kill %1)"
start_shell "${shell_cmd[@]}"
start_program
to_command
command_pid=$(interpreter_pid)
e2e_keys C-z
check_stopped "$pid"
e2e_type 'kill %1'
e2e_keys Enter
e2e_wait_until e2e_gone "$pid" || e2e_fail "kill %1 did not end the program"
e2e_wait_until -t 10 nothing_marked || e2e_fail "left running: $(marked | xargs -r ps -o pid=,stat=,args= -p)"
e2e_gone "$command_pid" || e2e_fail "the command outlives the program"
run_line 'echo "SHELL-$((6 * 7))" >' "$E2E_DIR/answer"
e2e_stop

E2E_NAME="job_control (bash: stopped at the menu, kill %1)"
start_shell "${shell_cmd[@]}"
start_program
kill -s TSTP "$pid"
check_stopped "$pid"
e2e_type 'kill %1'
e2e_keys Enter
e2e_wait_until -t 10 e2e_gone "$pid" || e2e_fail "kill %1 did not end the stopped program"
run_line 'echo "SHELL-$((6 * 7))" >' "$E2E_DIR/answer"
record_modes after
e2e_check_stty
e2e_stop

E2E_NAME="job_control (bash: sh -c, Ctrl+Z in the command)"
start_shell "${shell_cmd[@]}"
record_modes before
e2e_type "sh -c $(printf '%q' "$(printf '%q' "$E2E_BIN"); echo SH-GOES-ON")"
e2e_keys Enter
e2e_through_start_screens
e2e_wait_image
pid=$(marked_program)
[[ -n $pid ]] || e2e_fail "the program's process is not found"
to_command
e2e_keys C-z
check_stopped "$pid"
e2e_type fg
e2e_keys Enter
e2e_wait_until resumed "$pid" || e2e_fail "fg did not resume the program"
finish_command
e2e_keys q
e2e_wait_text SH-GOES-ON
e2e_stop

# The pane's own command, run by a script (e2e_start's wrapper) or by
# sh -c: no job control, nothing could continue a stop.
for how in script sh; do
  E2E_NAME="job_control (the pane's own command, by $how: Ctrl+Z in the command)"
  E2E_ENV=("COMSPEC=$FAKE" "$MARK")
  if [[ $how == script ]]; then
    e2e_start
  else
    e2e_stop
    E2E_SERVER=torvanel-e2e-$$-$RANDOM
    LC_ALL=C.UTF-8 tmux -L "$E2E_SERVER" -f /dev/null \
      new-session -d -x 80 -y 25 -c "$E2E_DISK" -s e2e \
      "env -u COLORTERM -u SSH_CONNECTION -u TORVANEL_PRINTER LANG=C.UTF-8 LC_ALL=C.UTF-8 $(printf '%q' "$MARK") $(printf '%q' "COMSPEC=$FAKE") sh -c $(printf '%q' "$(printf '%q' "$E2E_BIN"); echo SH-STATUS-\$?; sleep 600")" \; \
      set -g status off \; set -g escape-time 0 \; set -g default-size 80x25 \
      || e2e_fail "tmux would not start"
    e2e_tmux resize-window -t e2e -x 80 -y 25 2>/dev/null
  fi
  e2e_through_start_screens
  e2e_wait_image
  pid=$(marked_program)
  [[ -n $pid ]] || e2e_fail "the program's process is not found"
  to_command
  command_pid=$(interpreter_pid)
  e2e_keys C-z
  sleep 0.5
  stopped "$pid" && e2e_fail "Ctrl+Z stopped the program, which nothing can continue"
  stopped "$command_pid" && e2e_fail "Ctrl+Z left the command stopped"
  finish_command
  e2e_keys q
  if [[ $how == script ]]; then
    e2e_wait_end 0
  else
    e2e_wait_text SH-STATUS-0
  fi
  e2e_stop
done

E2E_NAME=job_control
e2e_pass
