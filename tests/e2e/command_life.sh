#!/bin/bash
# The extraction command's whole life: a background job the command leaves
# running is ended with it: it never writes over the menu, and nothing of
# it is left after Q. (A resize while the command runs: command_page.sh.)
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
MARK=TORVANEL_E2E_COMMAND_MARK=$E2E_DIR

E2E_NAME="command_life (a background job of the command)"
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"
cat > "$E2E_DISK/1" <<'SH'
#!/bin/sh
(sleep 2; printf 'SCRIBBLE' >/dev/tty; sleep 600) &
echo "STARTED A JOB"
SH
chmod +x "$E2E_DISK/1"
E2E_ENV=("COMSPEC=$2" "$MARK")
e2e_start
e2e_through_start_screens
e2e_wait_image
pid=$(e2e_program_pid)
e2e_open_field 1
e2e_keys Enter
e2e_wait_text "STARTED A JOB"
e2e_wait_text "$E2E_RETURN_PROMPT"
# Only the program and the pane's shell are left by then.
left() {
  [[ -z $(e2e_marked_pids "$MARK" | grep -vxF -e "$pid" -e "$(e2e_tmux display -p -t e2e '#{pane_pid}')") ]]
}
e2e_wait_until -t 10 left || e2e_fail "the command's job outlives it: $(e2e_marked_pids "$MARK" | xargs -r ps -o pid=,args= -p | grep -v -e torvanel-menu -e run.sh)"
e2e_keys Enter
e2e_wait_image
sleep 2.5
e2e_check_image
E2E_NAME=command_life
e2e_keys q
e2e_wait_end 0
e2e_pass
