#!/bin/bash
# SIGTERM sent to the program alone while the extraction command runs: the
# command is told to end too, so the program ends at once (status 143, as
# for SIGTERM) instead of waiting for the command, with the terminal's
# settings as they were.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"

# A command interpreter that would run for half a minute.
FAKE=$E2E_DIR/fake-interpreter
printf '#!/bin/sh\necho "INTERPRETER RUNNING"\nexec sleep 30\n' > "$FAKE"
chmod +x "$FAKE"

E2E_ENV=("COMSPEC=$FAKE")
e2e_start
e2e_through_start_screens
e2e_wait_image
e2e_keys 1
e2e_wait_text "$E2E_QUESTION"
e2e_keys y
e2e_wait_text "$E2E_FIELD_TITLE"
e2e_keys Enter
e2e_wait_text "INTERPRETER RUNNING"
pid=$(e2e_program_pid)
command_pid=$(pgrep -P "$pid" | head -n 1)
[[ -n $command_pid ]] || e2e_fail "the command's process is not found"
kill -TERM "$pid"
# Well within the command's 30 s.
e2e_wait_end 143
e2e_check_stty
e2e_wait_until e2e_gone "$command_pid" || e2e_fail "the command still runs"
e2e_pass
