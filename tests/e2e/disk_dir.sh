#!/bin/bash
# torvanel-menu DIR, started in another directory: the same as starting it in
# DIR. It reads the menu picture and the descriptions there, the order form
# printed to a relative TORVANEL_PRINTER lands there, and an item's command
# is found there and runs there, with a PWD that names DIR: the sample
# disk's own command extracts into DIR's drives. Nothing appears in the
# directory it was started in.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
[[ -x ${2:-} ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command"; exit 2; }
COMMAND=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

# The sample disk, with the test's menu picture to recognise.
cp -R "$E2E_HERE/../../examples/disk/." "$E2E_DISK" || e2e_fail "cannot copy the sample disk"
e2e_make_pix
disk=$E2E_DISK
start=$E2E_DIR/start
mkdir "$start"

# The command interpreter, with the PWD the commands see and the directory
# they run in noted on its way (by no shell, which would mend a PWD).
interpreter=$E2E_DIR/interpreter.py
ln -s "$COMMAND" "$E2E_DIR/command"
cat > "$interpreter" <<EOF
#!$E2E_PY
import os, sys
here = os.path.dirname(sys.argv[0])
with open(os.path.join(here, "pwd.log"), "w") as log:
    log.write(os.environ.get("PWD", "") + "\\n" + os.getcwd() + "\\n")
os.execv(os.path.join(here, "command"), [os.path.join(here, "command")] + sys.argv[1:])
EOF
chmod +x "$interpreter"
E2E_ENV=("COMSPEC=$interpreter" "TORVANEL_PRINTER=PRINTER.TXT")
E2E_DISK=$start
e2e_start ../disk
E2E_DISK=$disk

e2e_wait_until e2e_started || e2e_fail "the how-to-use screen did not come"
e2e_press_until Space e2e_past_howto || e2e_fail "the offers screen did not come"
e2e_keys p
e2e_wait_image
[[ -s $disk/PRINTER.TXT ]] || e2e_fail "the order form is not in DIR/PRINTER.TXT"

e2e_keys 3
e2e_wait_text "$E2E_QUESTION"
e2e_screen_has "GLYPHS" || e2e_fail "item 3's description is not DIR/3.TXT"
e2e_keys y
e2e_wait_text "$E2E_FIELD_TITLE"
e2e_keys Enter
e2e_wait_text "files written to drives/c/glyphs beside the menu."
e2e_wait_text "$E2E_RETURN_PROMPT"
e2e_keys Enter
e2e_wait_image
e2e_keys q
e2e_wait_end 0
e2e_check_stty

for file in GLYPHS.EXE README.TXT SCRIPT.FNT; do
  [[ -f $disk/drives/c/glyphs/$file ]] || e2e_fail "$file was not extracted into DIR/drives/c/glyphs"
done
{ read -r pwd && read -r cwd; } < "$E2E_DIR/pwd.log" || e2e_fail "the command interpreter did not run"
[[ $cwd -ef $disk ]] || e2e_fail "the command ran in $cwd, not in DIR"
[[ $pwd == /* && $pwd -ef $disk ]] || e2e_fail "the command's PWD is '$pwd', not DIR"
made=$(find "$start" -mindepth 1)
[[ -z $made ]] || e2e_fail "files appeared where the menu was started: $made"
e2e_pass
