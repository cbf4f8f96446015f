#!/bin/bash
# An item from the menu: its description in the red panel, the question
# ignoring other keys, N back to the menu; Y, the destination field and the
# extraction command run through the command interpreter (COMSPEC), the
# Return prompt and the menu again. An edited destination is refused while it
# holds a forbidden character and is offered again the next time.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
[[ -n ${2:-} && -x $2 ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command"; exit 2; }
COMMAND=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

e2e_make_pix
# 30 lines with CR LF; line 2 is 100 characters long.
"$E2E_PY" - "$E2E_DISK/3.TXT" <<'PY'
import sys
lines = ["line %02d of item three" % n for n in range(1, 31)]
lines[1] = "".join("%d" % (i % 10) for i in range(100))
open(sys.argv[1], "wb").write("\r\n".join(lines).encode() + b"\r\n")
PY
# The item's extraction command: shows and logs its one argument.
cat > "$E2E_DISK/3" <<'SH'
#!/bin/sh
printf 'EXTRACTING TO [%s]\n' "$1"
printf '%s\n' "$1" >> extract.log
SH
chmod +x "$E2E_DISK/3"

# Waits for the command's output and the Return prompt, then Return.
finish_extraction() {
  e2e_wait_text "EXTRACTING TO [$1]"
  e2e_wait_text "$E2E_RETURN_PROMPT"
  [[ $(e2e_cells 25 1 17) == "$E2E_RETURN_PROMPT" ]] || e2e_fail "the prompt is not at the start of row 25"
  e2e_cursor_visible || e2e_fail "no cursor at the Return prompt"
  e2e_type "abc"
  e2e_wait_text "$E2E_RETURN_PROMPT""abc"
  e2e_keys Enter
  e2e_wait_image
}

E2E_ENV=("COMSPEC=$COMMAND")
e2e_start
e2e_through_start_screens
e2e_wait_image

E2E_NAME="item (description)"
e2e_keys 3
e2e_wait_text "$E2E_QUESTION"
e2e_check_panel "line 01 of item three"
line2=$(printf '0123456789%.0s' {1..10})
line2=${line2:0:76}
[[ $(e2e_cells 3 3 78) == "$line2" && $(e2e_cells 3 79 80) == " │" ]] \
  || e2e_fail "row 3 does not show the first 76 characters of line 2"
[[ $(e2e_row 24) == "│ line 23 of item three"*"│" ]] || e2e_fail "line 23 is not on row 24"
e2e_screen_has "line 24" && e2e_fail "more than 23 lines shown"
e2e_cursor_visible && e2e_fail "the cursor shows over the panel"

E2E_NAME="item (keys that do not answer)"
e2e_keys x Enter Escape 0 q Q Up F1
e2e_check_steady 300
E2E_NAME="item (N)"
e2e_keys n
e2e_wait_image
[[ -e $E2E_DISK/extract.log ]] && e2e_fail "a command ran after N"

E2E_NAME="item (offered destination)"
e2e_open_field 3
[[ $(e2e_cells 9 34 45) == ' c:\glyphs_ ' ]] || e2e_fail "the field does not offer c:\\glyphs in columns 34 to 45"
e2e_keys Enter
finish_extraction 'c:\glyphs'

E2E_NAME="item (edited destination)"
e2e_open_field 3
e2e_wait_text ' c:\glyphs_ '
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type 'd:\work dir/'
e2e_wait_text ' d:\work dir/_ '
e2e_keys Enter
e2e_check_steady 300
e2e_screen_has "$E2E_FIELD_TITLE" || e2e_fail "a path with / was accepted"
e2e_keys BSpace Enter
finish_extraction 'd:\work dir'

E2E_NAME="item (destination offered again)"
e2e_open_field 3
e2e_wait_text ' d:\work dir_ '
e2e_keys Enter
finish_extraction 'd:\work dir'

E2E_NAME=item
e2e_keys q
e2e_wait_end 0
e2e_check_stty
printf -v want '%s\n' 'c:\glyphs' 'd:\work dir' 'd:\work dir'
[[ $(<"$E2E_DISK/extract.log")$'\n' == "$want" ]] \
  || e2e_fail "the commands had these arguments: $(cat "$E2E_DISK/extract.log")"
e2e_pass
