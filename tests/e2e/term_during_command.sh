#!/bin/bash
# SIGTERM sent to the program alone while the extraction command runs: the
# command is told to end too, with everything it started (its process
# group), so the program ends at once (status 143, as for SIGTERM) instead
# of waiting for the command, with the terminal's settings as they were,
# and nothing it started outlives it. Under an interpreter that execs the
# command, one that waits for it, and one whose command ignores SIGTERM.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

# A command interpreter that would run for a minute, its command under it:
# sleep under a name in this test's own directory, so that the processes
# looked for are this test's, not those of another run beside it.
SLEEPER=$E2E_DIR/sleeper
ln -s "$(command -v sleep)" "$SLEEPER"
FAKE=$E2E_DIR/fake-interpreter
cat > "$FAKE" <<SH
#!/bin/sh
echo "INTERPRETER RUNNING"
case \$FAKE_HOW in
  exec) exec '$SLEEPER' 617 ;;
  wait) '$SLEEPER' 617; echo "the interpreter goes on" ;;
  stubborn) sh -c 'trap "" TERM; exec "\$0" 617' '$SLEEPER' ;;
esac
SH
chmod +x "$FAKE"

# (The path as a regular expression that matches it alone.)
SLEEPING="^$(sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$SLEEPER") 617"
sleeping() { pgrep -f -- "$SLEEPING" >/dev/null; }
nothing_left() { ! sleeping; }

for how in exec wait stubborn; do
  E2E_NAME="term_during_command ($how)"
  E2E_ENV=("COMSPEC=$FAKE" "FAKE_HOW=$how")
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
  e2e_open_field 1
  e2e_keys Enter
  e2e_wait_text "INTERPRETER RUNNING"
  e2e_wait_until sleeping || e2e_fail "the command's process is not found"
  pid=$(e2e_program_pid)
  kill -TERM "$pid"
  # Well within the command's minute.
  e2e_wait_end 143
  e2e_check_stty
  e2e_wait_until nothing_left || e2e_fail "the command outlives the program: $(pgrep -fa -- "$SLEEPING")"
  # The shell's prompt follows the command's output.
  e2e_wait_prompt
  [[ $(e2e_row 1) == "INTERPRETER RUNNING"* ]] || e2e_fail "the command's output is not left as it was"
  e2e_stop
done
E2E_NAME=term_during_command
e2e_pass
