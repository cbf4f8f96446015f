#!/bin/bash
# The keys a real terminal emulator itself sends (xterm, or the one named
# by the fourth argument: st or urxvt), typed on its keyboard one at a
# time, decode as the keyboard tables say: key-probe reads each with the
# console's ReadKey and writes the key (its bytes in hexadecimal: "00 3b" is
# F1, code 0 and its PC scan code). The program sets the keypad mode its
# description names (smkx), in which each sends its own forms:
#   - xterm's defaults give the function keys, the cursor and editing keys
#     with Shift, Ctrl and Alt as their modifier parameters; Alt with a
#     character comes as an Esc prefix (metaSendsEscape) or, with
#     modifyOtherKeys, in xterm's CSI 27;m;c~ form or its CSI c;m u form
#     (formatOtherKeys);
#   - st sends Delete and Insert as ESC [3~ and ESC [2~ only in that mode
#     (in the numeric one, ESC [P and ESC [4h, which read as F1 and
#     nothing);
#   - rxvt-unicode sends its own forms (ESC [7~ for Home, $ for Shift, ^
#     for Ctrl, an Esc before the key for Alt).
# Ctrl+J is code 10 in each, Return 13.
# Arguments: torvanel-menu, torvanel-command, key-probe, and the terminal
# emulator (xterm, st or urxvt; xterm when none).
XT_EMULATOR=${4:-xterm}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xterm_lib.sh"
e2e_init "$1"
[[ -n ${3:-} && -x $3 ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command key-probe"; exit 2; }
PROBE=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
xt_init

KEYS=$E2E_DIR/keys
probe_lines() { [[ -f $KEYS && $(wc -l < "$KEYS") -ge $1 ]]; }

# check_keys NAME XTERM-OPTION...: the table on standard input, a key a
# line: its xdotool name and the key expected, in hexadecimal.
check_keys() {
  E2E_NAME="${XT_EMULATOR}_keys ($1)"
  XT_OPTIONS=("${@:2}")
  local -a keys=() want=()
  local key hex
  while read -r key hex; do
    [[ -z $key || $key == '#'* ]] && continue
    keys+=("$key")
    want+=("${hex%%#*}")
  done
  rm -f -- "$KEYS"
  xt_start light "$(printf '%q %q' "$PROBE" "$KEYS")"
  e2e_wait_until probe_lines 1 || e2e_fail "key-probe did not start"
  # One key at a time: each is read and decoded alone, as a person types.
  local i got problems=""
  for i in "${!keys[@]}"; do
    xt_keys "${keys[i]}"
    e2e_wait_until probe_lines $((i + 2)) || e2e_fail "${keys[i]} gave no key"
    probe_lines $((i + 3)) && e2e_fail "${keys[i]} gave more than one key: $(tail -n 2 "$KEYS" | tr '\n' ' ')"
    got=$(tail -n 1 "$KEYS")
    [[ $got == "${want[i]% }" ]] || problems+=$'\n'"  ${keys[i]}: $got, not ${want[i]% }"
  done
  [[ -z $problems ]] || e2e_fail "keys decoded otherwise than the tables say:$problems"
  xt_keys ctrl+c
  e2e_wait_until probe_lines $((${#keys[@]} + 2)) || e2e_fail "Ctrl+C did not end key-probe"
  xt_stop
}

if [[ $XT_EMULATOR == xterm ]]; then
check_keys "xterm's defaults" <<'KEYS'
F1 00 3b
F2 00 3c
F5 00 3f
F10 00 44
F11 00 85
F12 00 86
shift+F1 00 54
shift+F10 00 5d
shift+F12 00 88
ctrl+F1 00 5e
ctrl+F10 00 67
ctrl+F12 00 8a
alt+F1 00 68
alt+F10 00 71
alt+F12 00 8c
Up 00 48
Down 00 50
Left 00 4b
Right 00 4d
Home 00 47
End 00 4f
Prior 00 49
Next 00 51
Insert 00 52
Delete 00 53
shift+Up 00 48
shift+Left 00 4b
ctrl+Up 00 8d
ctrl+Down 00 91
ctrl+Left 00 73
ctrl+Right 00 74
ctrl+Home 00 77
ctrl+End 00 75
ctrl+Prior 00 84
ctrl+Next 00 76
ctrl+Insert 00 92
ctrl+Delete 00 93
alt+Up 00 98
alt+Down 00 a0
alt+Left 00 9b
alt+Right 00 9d
alt+Home 00 97
alt+End 00 9f
alt+Prior 00 99
alt+Next 00 a1
alt+Insert 00 a2
alt+Delete 00 a3
Tab 09
shift+Tab 00 0f
Return 0d
ctrl+j 0a
BackSpace 08
Escape 1b
a 61
shift+a 41
ctrl+a 01
ctrl+z 1a
ctrl+2 00 03
ctrl+6 1e
# Without modifyOtherKeys xterm sends Ctrl+- as a plain - and Ctrl+Tab as a plain Tab, and by
# default Alt sets a character's eighth bit: Alt+A arrives as U+00E1, the
# letter a with acute (code page 437's 160).
ctrl+Tab 09
alt+a a0
KEYS

check_keys "metaSendsEscape" -xrm '*metaSendsEscape: true' <<'KEYS'
alt+q 00 10
alt+a 00 1e
alt+m 00 32
alt+z 00 2c
alt+shift+a 00 1e
alt+1 00 78
alt+0 00 81
alt+minus 00 82
alt+equal 00 83
alt+comma 00 33
alt+slash 00 35
alt+semicolon 00 27
alt+BackSpace 00 0e
alt+Tab 00 a5
alt+F5 00 6c
alt+Up 00 98
KEYS

OTHER_KEYS='
alt+a 00 1e
alt+q 00 10
alt+shift+a 00 1e
alt+1 00 78
alt+minus 00 82
alt+BackSpace 00 0e
alt+Tab 00 a5
ctrl+a 01
ctrl+shift+a 01
ctrl+2 00 03
ctrl+6 1e
ctrl+minus 1f
ctrl+Tab 00 94
shift+a 41
a 61
'
check_keys "modifyOtherKeys, CSI 27;m;c~" -xrm '*modifyOtherKeys: 2' <<< "$OTHER_KEYS"
check_keys "modifyOtherKeys, CSI c;m u" -xrm '*modifyOtherKeys: 2' -xrm '*formatOtherKeys: 1' <<< "$OTHER_KEYS"
fi

# st's Alt with Home, End, Insert, Delete, PgUp and PgDn, its Ctrl+Home and
# Shift+Insert (a paste) are its own: the man page says so.
if [[ $XT_EMULATOR == st ]]; then
check_keys "st's defaults" <<'KEYS'
Delete 00 53
Insert 00 52
Home 00 47
End 00 4f
Prior 00 49
Next 00 51
shift+Delete 00 53
shift+Home 00 47
shift+End 00 4f
ctrl+Delete 00 93
ctrl+End 00 75
Up 00 48
Down 00 50
Left 00 4b
Right 00 4d
shift+Up 00 48
ctrl+Up 00 8d
ctrl+Left 00 73
alt+Up 00 98
alt+Right 00 9d
F1 00 3b
F4 00 3e
F5 00 3f
F12 00 86
shift+F1 00 54
ctrl+F1 00 5e
alt+F1 00 68
shift+F12 00 88
Tab 09
shift+Tab 00 0f
Return 0d
ctrl+j 0a
BackSpace 08
Escape 1b
alt+a 00 1e
alt+q 00 10
alt+1 00 78
ctrl+a 01
a 61
KP_1 31
KP_Add 2b
KEYS
fi

# rxvt-unicode's Shift+F1 and Shift+F2 are its F11 and F12, and Alt+S
# starts its search: the man page says so.
if [[ $XT_EMULATOR == urxvt ]]; then
check_keys "rxvt-unicode's defaults" <<'KEYS'
Delete 00 53
Insert 00 52
Home 00 47
End 00 4f
Prior 00 49
Next 00 51
shift+Delete 00 53
ctrl+Delete 00 93
ctrl+Home 00 77
ctrl+End 00 75
alt+Delete 00 a3
alt+Home 00 97
alt+End 00 9f
Up 00 48
shift+Up 00 48
ctrl+Up 00 8d
alt+Up 00 98
ctrl+Left 00 73
F1 00 3b
F10 00 44
F11 00 85
F12 00 86
shift+F3 00 56
shift+F10 00 5d
ctrl+F1 00 5e
alt+F1 00 68
Tab 09
shift+Tab 00 0f
Return 0d
ctrl+j 0a
BackSpace 08
Escape 1b
alt+a 00 1e
ctrl+a 01
a 61
KP_1 31
KEYS
fi

E2E_NAME=${XT_EMULATOR}_keys
e2e_pass
