#!/bin/bash
# Every place where the program waits for a key, it sleeps: the how-to-use
# screen, the offers, the menu, the item question, the destination field
# and the Return prompt each cost (nearly) no processor time while nobody
# types. So does the wait for the extraction command, also with a line
# typed for it that it has not read yet.
# Arguments: torvanel-menu.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"
FAKE=$E2E_DIR/fake-interpreter
cat > "$FAKE" <<SH
#!/bin/sh
echo "COMMAND RUNS"
while [ ! -e '$E2E_DIR/go' ]; do sleep 0.05; done
read -r line
echo "COMMAND DONE [\$line]"
SH
chmod +x "$FAKE"
E2E_ENV=("COMSPEC=$FAKE")

# idle_at PLACE: the program sleeps there for half a second.
idle_at() {
  E2E_NAME="idle (at $1)"
  e2e_check_idle "$pid" 500
}

e2e_start
e2e_wait_until e2e_started || e2e_fail "the how-to-use screen did not come"
pid=$(e2e_program_pid)
e2e_wait_text "$E2E_HOWTO"
idle_at "the how-to-use screen"
e2e_press_until Space e2e_past_howto || e2e_fail "the offers screen did not come"
idle_at "the offers"
e2e_press_until m e2e_past_offers || e2e_fail "M did not leave the offers screen"
e2e_wait_image
idle_at "the menu"
e2e_keys 1
e2e_wait_text "$E2E_QUESTION"
idle_at "the question"
e2e_keys y
e2e_wait_text "$E2E_FIELD_TITLE"
idle_at "the destination field"
e2e_keys Enter
e2e_wait_text "COMMAND RUNS"
e2e_type typed
e2e_keys Enter
idle_at "the command, with a line typed for it"
touch "$E2E_DIR/go"
e2e_wait_text "COMMAND DONE [typed]"
e2e_wait_text "$E2E_RETURN_PROMPT"
idle_at "the Return prompt"
e2e_keys Enter
e2e_wait_image
e2e_keys q
e2e_wait_end 0
E2E_NAME=idle
e2e_pass
