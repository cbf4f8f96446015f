#!/bin/bash
# Every way out gives the terminal back as it was: the settings equal those
# before, the cursor shown, no input left for the shell, the documented exit
# status and the screen the program leaves.
#   - the error screen (status 1) for a missing description, for COMSPEC
#     unset and for a printer that fails, followed by the line on standard
#     error that says why;
#   - Ctrl+Break (Ctrl+\) in the destination field ends at once, and at the
#     Return prompt at the next key (status 0, the screen left as it was);
#   - SIGINT and SIGQUIT sent to the program set the break, which ends it at
#     the next key; while waiting for it the program sleeps;
#   - a command interpreter that fails, is killed or is interrupted with
#     Ctrl+C is followed by the Return prompt as usual;
#   - a terminal made too small and large again in the item panel and the
#     destination field gets everything back.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"
printf 'about item two\r\n' > "$E2E_DISK/2.TXT"

# A command interpreter whose behaviour the file $E2E_DIR/mode chooses.
FAKE=$E2E_DIR/fake-interpreter
cat > "$FAKE" <<SH
#!/bin/sh
mode=\$(cat '$E2E_DIR/mode')
printf 'INTERPRETER [%s] [%s] %s\n' "\$1" "\$2" "\$mode"
case \$mode in
  fail) exit 7 ;;
  killed) kill -KILL \$\$ ;;
  wait) exec sleep 30 ;;
esac
exit 0
SH
chmod +x "$FAKE"
mode() { printf '%s\n' "$1" > "$E2E_DIR/mode"; }
mode ok

to_menu() {
  e2e_start
  e2e_through_start_screens
  e2e_wait_image
}

# The error screen: the message alone on row 1; once the terminal is the
# user's again, the line that says why from row 2 on (DIAGNOSTIC, standard
# error; a line longer than 80 columns goes on on the rows after), and the
# prompt on the row after it.
check_error_screen() {
  e2e_wait_end 1
  e2e_wait_prompt
  e2e_check_stty
  local row said="" rows=$(((${#1} + 79) / 80)) r
  row=$(e2e_row 1)
  [[ ${row%"${row##*[! ]}"} == "$E2E_ERROR_MESSAGE" ]] || e2e_fail "row 1 is not the error message"
  for ((r = 2; r <= rows + 1; r++)); do said+=$(e2e_row "$r"); done
  [[ ${said%"${said##*[! ]}"} == "$1" ]] || e2e_fail "rows 2 to $((rows + 1)) are not the line \"$1\""
  row=$(e2e_row $((rows + 2)))
  [[ ${row%"${row##*[! ]}"} == "${E2E_PROMPT% }" ]] || e2e_fail "row $((rows + 2)) is not the bare prompt"
  for ((r = rows + 3; r <= 25; r++)); do
    row=$(e2e_row "$r")
    [[ -z ${row// /} ]] || e2e_fail "row $r is not blank: $row"
  done
  e2e_cursor_visible || e2e_fail "the cursor stays hidden"
  e2e_check_no_leftover
}

# ---- The error screen ----

E2E_NAME="ways_out (missing description)"
to_menu
e2e_keys 3
check_error_screen "torvanel-menu: 3.TXT: No such file or directory"
e2e_stop

E2E_NAME="ways_out (COMSPEC unset)"
unset COMSPEC
# The message names the interpreter installed: the first on PATH.
installed=$(cd "$(dirname "$2")" && pwd -P)/torvanel-command
E2E_ENV=("PATH=${installed%/*}:$PATH")
to_menu
e2e_open_field 1
e2e_keys Enter
check_error_screen "torvanel-menu: COMSPEC is not set (it names the command interpreter); the one installed: COMSPEC=$installed"
E2E_ENV=()
e2e_stop

E2E_NAME="ways_out (printer fails)"
E2E_ENV=("TORVANEL_PRINTER=/dev/full")
e2e_start
e2e_wait_until e2e_started || e2e_fail "the how-to-use screen did not come"
e2e_press_until Space e2e_past_howto || e2e_fail "the offers screen did not come"
e2e_keys p
check_error_screen "torvanel-menu: printer /dev/full: No space left on device (set TORVANEL_PRINTER)"
e2e_stop

E2E_ENV=("COMSPEC=$FAKE")

# ---- Ctrl+Break ----

E2E_NAME="ways_out (break in the destination field)"
to_menu
e2e_open_field 1
e2e_wait_text ' c:\tundra_ '
before=$(e2e_capture)
e2e_keys 'C-\'
# The field is written again on every pass: no other key is needed.
e2e_wait_end 0
e2e_check_stty
e2e_check_left_as_was "$before"
# The break ends the pass that was about to write the field again, with the
# output position at the field's start.
[[ $(e2e_cells 9 34 38) == "$E2E_PROMPT" ]] || e2e_fail "the prompt is not at the field's start"
e2e_cursor_visible || e2e_fail "the cursor stays hidden"
e2e_check_no_leftover
e2e_stop

E2E_NAME="ways_out (break at the Return prompt)"
to_menu
e2e_open_field 1
e2e_keys Enter
e2e_wait_text "$E2E_RETURN_PROMPT"
e2e_type "ab"
e2e_wait_text "$E2E_RETURN_PROMPT""ab"
before=$(e2e_capture)
e2e_keys 'C-\'
# A line input ends at the next key it finds, as the menu does.
e2e_check_steady 300
e2e_keys c
e2e_wait_end 0
e2e_check_stty
e2e_check_left_as_was "$before"
[[ $(e2e_row 25) == "$E2E_RETURN_PROMPT""ab$E2E_PROMPT"* ]] \
  || e2e_fail "the key that ended the program was echoed, or the prompt is elsewhere"
e2e_check_no_leftover
e2e_cursor_visible || e2e_fail "the cursor stays hidden"
e2e_stop

for signal in INT QUIT; do
  E2E_NAME="ways_out (SIG$signal in the menu)"
  to_menu
  pid=$(e2e_program_pid)
  kill -s "$signal" "$pid"
  e2e_check_steady 300
  e2e_check_idle "$pid" 500
  e2e_keys x
  e2e_wait_end 0
  e2e_check_stty
  e2e_wait_prompt
  [[ $(e2e_row 24) == "$E2E_PROMPT"* ]] || e2e_fail "the prompt is not on row 24"
  e2e_check_image menu 24
  e2e_cursor_visible || e2e_fail "the cursor stays hidden"
  e2e_check_no_leftover
  e2e_stop
done

# ---- The command interpreter's own end ----

E2E_NAME="ways_out (command interpreter)"
to_menu
for m in fail killed wait; do
  E2E_NAME="ways_out (command interpreter: $m)"
  mode "$m"
  e2e_open_field 1
  e2e_keys Enter
  e2e_wait_text 'INTERPRETER [/C] [1 c:\tundra] '"$m"
  if [[ $m == wait ]]; then
    # Ctrl+C is the command's: it ends the command, not the program.
    e2e_keys C-c
  fi
  e2e_wait_text "$E2E_RETURN_PROMPT"
  [[ $(e2e_cells 25 1 17) == "$E2E_RETURN_PROMPT" ]] || e2e_fail "the prompt is not at the start of row 25"
  [[ $(e2e_row 1) == 'INTERPRETER [/C] [1 c:\tundra] '"$m"* ]] || e2e_fail "the command's output is not kept"
  e2e_cursor_visible || e2e_fail "no cursor at the Return prompt"
  e2e_keys Enter
  e2e_wait_image
done
e2e_keys q
e2e_wait_end 0
e2e_check_stty
e2e_stop
mode ok

# ---- Size changes ----

E2E_NAME="ways_out (size change in the item panel)"
to_menu
e2e_keys 2
e2e_wait_text "$E2E_QUESTION"
before=$(e2e_capture -e)
e2e_resize 60x20
e2e_wait_text "$E2E_NOTICE"
e2e_resize 80x25
same_as_before() { [[ $(e2e_capture -e) == "$before" ]]; }
e2e_wait_until same_as_before || e2e_fail "the item panel did not come back whole"
e2e_cursor_visible && e2e_fail "the cursor shows over the panel"
E2E_NAME="ways_out (size change in the destination field)"
e2e_keys y
e2e_wait_text "$E2E_FIELD_TITLE"
e2e_wait_text ' c:\qv_ '
before=$(e2e_capture -e)
e2e_resize 70x24
e2e_wait_text "$E2E_NOTICE"
e2e_resize 80x25
e2e_wait_until same_as_before || e2e_fail "the destination field did not come back whole"
e2e_type 'X'
e2e_wait_text ' c:\qvX_ '
e2e_keys BSpace Enter
e2e_wait_text 'INTERPRETER [/C] [2 c:\qv] ok'
e2e_wait_text "$E2E_RETURN_PROMPT"
e2e_keys Enter
e2e_wait_image
e2e_keys q
e2e_wait_end 0
e2e_check_stty
e2e_check_no_leftover

E2E_NAME=ways_out
e2e_pass
