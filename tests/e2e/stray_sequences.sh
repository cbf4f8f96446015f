#!/bin/bash
# Input that is no key press gives no key:
#   - at the menu, a terminal's reply to a colour query (a string ended by
#     ESC \ or by BEL) and an old-style mouse report whose bytes are digits
#     open no item; the menu stays and a key typed after them counts;
#   - title strings typed into the destination field do not become part of
#     the destination;
#   - after a control sequence too long to be any key and never finished, the
#     next key counts as soon as the sequence's wait is over.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
[[ -n ${2:-} && -x $2 ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command"; exit 2; }
COMMAND=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
e2e_make_pix
for n in 1 3; do printf 'about item %s\r\n' "$n" > "$E2E_DISK/$n.TXT"; done
# Item 3's command records its arguments, one per line, with their count.
cat > "$E2E_DISK/3" <<'SH'
#!/bin/sh
{ printf '%s\n' "$#"; for a in "$@"; do printf '[%s]\n' "$a"; done; } > args.txt
SH
chmod +x "$E2E_DISK/3"

# send_bytes TEXT: the bytes of TEXT in one go, as a terminal sends them.
send_bytes() {
  local hex
  hex=$(printf '%s' "$1" | od -An -v -tx1)
  # shellcheck disable=SC2086
  e2e_keys -H $hex
}

# back_to_menu: the question for item 3 is up; N goes back to the menu.
back_to_menu() {
  e2e_wait_text "about item 3"
  e2e_keys n
  e2e_wait_image
}

E2E_ENV=("COMSPEC=$COMMAND")
e2e_start
e2e_through_start_screens
e2e_wait_image

E2E_NAME="stray_sequences (colour replies and a mouse report at the menu)"
send_bytes $'\e]11;rgb:0000/0000/0000\e\\'
send_bytes $'\e]11;rgb:1111/1111/1111\a'
# A click at column 17 (byte 32 + 17, the digit 1), row 1.
send_bytes $'\e[M 1!'
e2e_check_steady 500
e2e_check_image
e2e_keys 3
e2e_wait_text "$E2E_QUESTION"
back_to_menu

E2E_NAME="stray_sequences (title strings in the destination field)"
e2e_open_field 3
e2e_wait_text "_ "
keys=()
for ((i = 0; i < 40; i++)); do keys+=(BSpace); done
e2e_keys "${keys[@]}"
e2e_wait_text ' _ '
send_bytes $'\e]2;TITLE TWO\a'
e2e_type 'f:\'
send_bytes $'\e]0;TITLE ZERO\e\\'
e2e_type 'ok'
e2e_wait_text ' f:\ok_ '
e2e_keys Enter
e2e_wait_text "$E2E_RETURN_PROMPT"
printf -v want '1\n[%s]' 'f:\ok'
[[ -f $E2E_DISK/args.txt && $(<"$E2E_DISK/args.txt") == "$want" ]] \
  || e2e_fail "the command got: $(cat "$E2E_DISK/args.txt" 2>/dev/null)"
e2e_keys Enter
e2e_wait_image

E2E_NAME="stray_sequences (a control sequence that never ends, then 3)"
send_bytes $'\e['"$(printf '1;%.0s' {1..30})"
sleep 0.2
e2e_keys 3
e2e_wait_text "$E2E_QUESTION" 10
back_to_menu

E2E_NAME="stray_sequences"
e2e_keys q
e2e_wait_end 0
e2e_check_stty
e2e_pass
