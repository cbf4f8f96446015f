#!/bin/bash
# The terminal goes away (its window is closed) while the destination field
# waits for keys and while the extraction command runs, also one that
# ignores the hangup (the program, which does not read the terminal while
# the command has it, must notice it itself): the program ends within
# moments, by the hangup, and leaves no process behind.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

FAKE=$E2E_DIR/fake-interpreter
cat > "$FAKE" <<SH
#!/bin/sh
echo \$\$ > '$E2E_DIR/interpreter.pid'
[ "\$FAKE_HUP" = ignore ] && trap '' HUP
echo 'INTERPRETER WAITING'
sleep 30
SH
chmod +x "$FAKE"

# Closes the window and waits for the processes to end.
hang_up() {
  local pid
  e2e_tmux kill-pane -t e2e 2>/dev/null
  for pid in "$@"; do
    e2e_wait_until -t 10 e2e_gone "$pid" \
      || e2e_fail "process $pid ($(tr '\0' ' ' < "/proc/$pid/cmdline")) still runs 10 seconds after the hangup"
  done
  e2e_stop
}

for where in field command command-ignoring-it; do
  E2E_NAME="hangup (in the $where)"
  hup=default
  [[ $where == *ignoring-it ]] && hup=ignore
  E2E_ENV=("COMSPEC=$FAKE" "FAKE_HUP=$hup")
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
  e2e_open_field 1
  pid=$(e2e_program_pid)
  if [[ $where == field ]]; then
    hang_up "$pid"
  else
    rm -f -- "$E2E_DIR/interpreter.pid"
    e2e_keys Enter
    e2e_wait_text "INTERPRETER WAITING"
    hang_up "$pid" "$(<"$E2E_DIR/interpreter.pid")"
  fi
done

E2E_NAME=hangup
e2e_pass
