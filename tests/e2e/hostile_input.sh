#!/bin/bash
# Input the program must take as it comes:
#   - a destination holding characters a shell would act on reaches the
#     command interpreter, and through it the item's command, unchanged as
#     one argument;
#   - invalid UTF-8 and escape sequences cut short are dropped without a
#     trace;
#   - a megabyte of random input pasted into the menu and into the
#     destination field: memory stays bounded and the program answers the
#     next keys. The peak memory and the time to take the flood are printed.
# Arguments: torvanel-menu, torvanel-command.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
[[ -n ${2:-} && -x $2 ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command"; exit 2; }
COMMAND=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
e2e_make_pix
printf 'about item three\r\n' > "$E2E_DISK/3.TXT"
# The item's command records its arguments, one per line, with their count.
cat > "$E2E_DISK/3" <<'SH'
#!/bin/sh
{ printf '%s\n' "$#"; for a in "$@"; do printf '[%s]\n' "$a"; done; } > args.txt
SH
chmod +x "$E2E_DISK/3"

open_field() {
  e2e_open_field 3
  e2e_wait_text "_ "
}
clear_field() {
  local i keys=()
  for ((i = 0; i < 40; i++)); do keys+=(BSpace); done
  e2e_keys "${keys[@]}"
  e2e_wait_text ' _ '
}
# run_to DESTINATION: types it, accepts it, and back at the menu.
run_to() {
  rm -f -- "$E2E_DISK/args.txt"
  e2e_type "$1"
  e2e_wait_text " $1_ "
  e2e_keys Enter
  e2e_wait_text "$E2E_RETURN_PROMPT"
  e2e_keys Enter
  e2e_wait_image
}
check_args() {
  local want
  printf -v want '1\n[%s]' "$1"
  [[ -f $E2E_DISK/args.txt && $(<"$E2E_DISK/args.txt") == "$want" ]] \
    || e2e_fail "the command got: $(cat "$E2E_DISK/args.txt" 2>/dev/null)"
}

# (Under the address sanitizer freed memory is held back for a while; the
# memory figures count only what is in use.)
E2E_ENV=("COMSPEC=$COMMAND" "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0")
e2e_start
e2e_through_start_screens
e2e_wait_image
menu_pid=$(e2e_program_pid)

E2E_NAME="hostile_input (destination as one argument)"
for dest in "c:\\\$(touch PWNED) & 'x' {y}" "d:\\ \$HOME  !1%2^3~4#5 @=[]" "e:\\a'b\\\\c" ; do
  open_field
  clear_field
  run_to "$dest"
  check_args "$dest"
done
[[ -e $E2E_DISK/PWNED ]] && e2e_fail "a shell ran part of the destination"

E2E_NAME="hostile_input (invalid UTF-8, broken sequences)"
open_field
clear_field
# A lone byte 0xFF; a lead byte cut short by a letter; a surrogate; a
# character with no code page 437 byte; a CSI and an SS3 cut short (their
# Esc's wait runs out); an over-long sequence; then letters that count.
e2e_keys -H ff c3 41
e2e_keys -H e2 82 42 ed a0 80 e2 82 ac
e2e_keys -H 1b 5b 31 3b
sleep 0.2
e2e_keys -H 1b 4f
sleep 0.2
e2e_type C
mapfile -t digits < <(printf '3%d\n' {0..9} {0..9} {0..9} {0..9})
e2e_keys -H 1b 5b "${digits[@]}" 7e
e2e_type D
e2e_wait_text ' ABCD_ '
e2e_keys BSpace BSpace BSpace BSpace
e2e_type 'f:\ok'
e2e_wait_text ' f:\ok_ '
e2e_keys Enter
e2e_wait_text "$E2E_RETURN_PROMPT"
check_args 'f:\ok'
e2e_keys Enter
e2e_wait_image

# ---- Floods ----

vm() { awk -v k="$2" '$1 == k":" { print $2 }' "/proc/$1/status"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# make_flood FILE: a megabyte of random bytes that neither choose an item, quit, break, nor
# accept the field: everything else, escape sequences and broken UTF-8
# included, may come.
make_flood() {
  "$E2E_PY" - "$1" "$2" <<'PY'
import random, sys
random.seed(20240601)
banned = set(b"123456qQ\x1c\r\n")
allowed = bytes(b for b in range(256) if b not in banned)
out = bytearray(random.choice(allowed) for _ in range(1 << 20))
# No SS3, as Esc O or as the C1 control 0x8F (alone or in UTF-8): the
# keypad's digits and Return come that way.
out = out.replace(b"\x1bO", b"\x1bo").replace(b"\x8f", b"\x8e")
# A CAN last cancels whatever sequence or string the flood leaves open, so
# that the keys typed after it count.
out += b"\x18"
open(sys.argv[1], "wb").write(bytes(out))
PY
}

# Each flood is pasted at once into the pane; a key typed after it gets its
# answer once the program has taken the flood (room for a slow machine).
normal_timeout=$E2E_TIMEOUT
E2E_NAME="hostile_input (flood in the menu)"
before_hwm=$(vm "$menu_pid" VmHWM)
make_flood "$E2E_DIR/flood.menu" menu || e2e_fail "no flood"
e2e_tmux load-buffer -b flood "$E2E_DIR/flood.menu"
t0=$(now_ms)
e2e_tmux paste-buffer -r -d -b flood -t e2e
t1=$(now_ms)
E2E_TIMEOUT=300
e2e_keys 3
e2e_wait_text "$E2E_QUESTION"
t2=$(now_ms)
E2E_TIMEOUT=$normal_timeout
menu_hwm=$(vm "$menu_pid" VmHWM)
e2e_log "flood in the menu: 1 MiB pasted in $((t1 - t0)) ms, taken in $((t2 - t0)) ms; peak memory $before_hwm kB before, $menu_hwm kB after"
(( menu_hwm - before_hwm < 2048 )) || e2e_fail "memory grew by $((menu_hwm - before_hwm)) kB"
e2e_keys n
e2e_wait_image

E2E_NAME="hostile_input (flood in the field)"
open_field
make_flood "$E2E_DIR/flood.field" field || e2e_fail "no flood"
e2e_tmux load-buffer -b flood "$E2E_DIR/flood.field"
t0=$(now_ms)
e2e_tmux paste-buffer -r -d -b flood -t e2e
E2E_TIMEOUT=300
clear_field
t2=$(now_ms)
E2E_TIMEOUT=$normal_timeout
field_hwm=$(vm "$menu_pid" VmHWM)
e2e_log "flood in the field: taken in $((t2 - t0)) ms; peak memory $field_hwm kB"
(( field_hwm - before_hwm < 2048 )) || e2e_fail "memory grew by $((field_hwm - before_hwm)) kB"
run_to 'g:\after flood'
check_args 'g:\after flood'

E2E_NAME="hostile_input"
e2e_keys q
e2e_wait_end 0
e2e_check_stty
e2e_pass
