#!/bin/bash
# The command line of the three programs. torvanel-menu refuses an unknown
# option, a second argument and a DIR that is missing or not a directory
# with status 2 before it touches the terminal: everything it writes to the
# terminal is kept (a pseudo-terminal between it and the pane) and is the
# message alone, and the terminal's settings stay as they were. A DIR named
# - is a directory like any other. --help and
# --version have their usual form; a write error on standard output is
# status 1 with a message, for each program.
# Arguments: torvanel-menu, torvanel-command, torvanel-pix.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
[[ -x ${2:-} && -x ${3:-} ]] || { e2e_log "usage: $0 torvanel-menu torvanel-command torvanel-pix"; exit 2; }
MENU=$E2E_BIN
COMMAND=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
PIX=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
out=$E2E_DIR/out err=$E2E_DIR/err

# ---- Refusals, in the pane ----

# The program between a pseudo-terminal that keeps its output and two
# records of that terminal's settings, taken without writing to it.
LOG=$E2E_DIR/written.log
inner=$E2E_DIR/inner.sh
printf '#!/bin/bash\nstty -g > %q\n%q "$@"\nrc=$?\nstty -g > %q\nexit $rc\n' \
  "$E2E_DIR/inner.before" "$MENU" "$E2E_DIR/inner.after" > "$inner"
E2E_BIN=$E2E_DIR/menu-tee
printf '#!/bin/sh\nexec %q %q %q %q "$@"\n' "$E2E_PY" "$E2E_HERE/pty_tee.py" "$LOG" "$inner" > "$E2E_BIN"
chmod +x "$inner" "$E2E_BIN"

mkdir "$E2E_DIR/other"
printf 'not a directory\n' > "$E2E_DIR/file"
try="Try 'torvanel-menu --help' for more information."
# Arguments (one string, split on |), then the lines expected on the terminal.
cases=(
  "--x" "torvanel-menu: unknown option '--x'" "$try"
  "-q" "torvanel-menu: unknown option '-q'" "$try"
  "--help=x" "torvanel-menu: unknown option '--help=x'" "$try"
  ".|$E2E_DIR/other" "torvanel-menu: extra operand '$E2E_DIR/other'" "$try"
  "$E2E_DIR/missing" "torvanel-menu: cannot use '$E2E_DIR/missing' as the disk's directory: No such file or directory" ""
  "$E2E_DIR/file" "torvanel-menu: cannot use '$E2E_DIR/file' as the disk's directory: Not a directory" ""
  "--|--x" "torvanel-menu: cannot use '--x' as the disk's directory: No such file or directory" ""
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  IFS='|' read -r -a args <<< "${cases[i]}"
  E2E_NAME="command_line (refused: ${args[*]})"
  rm -f -- "$LOG" "$E2E_DIR/inner.before" "$E2E_DIR/inner.after"
  e2e_start "${args[@]}"
  e2e_wait_end 2
  want="${cases[i + 1]}"$'\r\n'
  [[ -n ${cases[i + 2]} ]] && want+="${cases[i + 2]}"$'\r\n'
  [[ $(cat "$LOG"; echo .) == "$want." ]] \
    || e2e_fail "the terminal got more than the message:"$'\n'"$(cat -v "$LOG")"
  [[ -s $E2E_DIR/inner.before && $(<"$E2E_DIR/inner.before") == $(<"$E2E_DIR/inner.after") ]] \
    || e2e_fail "the terminal's settings changed"
  e2e_stop
done
made=$(find "$E2E_DISK" "$E2E_DIR/other" -mindepth 1)
[[ -z $made ]] || e2e_fail "files were made: $made"

# ---- A directory named - ----

# "-" is a DIR like any other, not an option: the menu runs in it (and,
# with no menu picture there, makes an empty one there and ends on the
# error screen).
E2E_NAME="command_line (a directory named -)"
E2E_BIN=$MENU
mkdir -- "$E2E_DISK/-"
e2e_start -
e2e_through_start_screens
e2e_wait_end 1
[[ -f $E2E_DISK/-/SCREEN.PIX ]] || e2e_fail "the menu did not run in the directory -"
[[ -e $E2E_DISK/SCREEN.PIX ]] && e2e_fail "the menu ran in the directory it was started in"
e2e_stop

# ---- --help and --version ----

E2E_NAME="command_line (--version)"
for program in "$MENU" "$COMMAND" "$PIX"; do
  name=$(basename "$program")
  "$program" --version > "$out" 2> "$err" < /dev/null || e2e_fail "$name --version: status $?"
  [[ -s $err ]] && e2e_fail "$name --version wrote to standard error: $(cat "$err")"
  mapfile -t lines < "$out"
  [[ ${lines[0]} =~ ^$name\ \(Torvanel\ menu\)\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]] \
    || e2e_fail "$name --version, first line: ${lines[0]}"
  version=${BASH_REMATCH[1]}
  [[ -z ${first_version:-} || $version == "$first_version" ]] \
    || e2e_fail "$name says version $version, another program $first_version"
  first_version=$version
  [[ ${lines[1]} =~ ^Copyright\ \(C\)\ [0-9]{4}\ the\ Torvanel\ menu\ authors$ ]] \
    || e2e_fail "$name: no copyright line: ${lines[1]}"
  [[ ${lines[2]} == "License MIT: "* ]] || e2e_fail "$name: no licence line: ${lines[2]}"
  [[ ${#lines[@]} == 5 && ${lines[4]} == "There is NO WARRANTY, to the extent permitted by law." ]] \
    || e2e_fail "$name --version:"$'\n'"$(cat "$out")"
done

E2E_NAME="command_line (--help)"
"$MENU" --help > "$out" 2> "$err" < /dev/null || e2e_fail "--help: status $?"
[[ -s $err ]] && e2e_fail "--help wrote to standard error: $(cat "$err")"
[[ $(head -n 1 "$out") == "Usage: torvanel-menu [OPTION]... [DIR]" ]] || e2e_fail "usage line: $(head -n 1 "$out")"
for want in '^      --help ' '^      --version ' '^Keys: .*1-6.*Q quit' '^Environment:$' '^  COMSPEC ' \
            '^  TORVANEL_PRINTER ' '^Exit status:$' '^  0  ' '^  1  ' '^  2  '; do
  grep -q -- "$want" "$out" || e2e_fail "--help has no line matching $want:"$'\n'"$(cat "$out")"
done
[[ $(grep -c '^Keys: ' "$out") == 1 ]] || e2e_fail "the keys are not on one line"
long=$(awk 'length > 79' "$out")
[[ -z $long ]] || e2e_fail "lines longer than 79 columns:"$'\n'"$long"
for program in "$COMMAND" "$PIX"; do
  "$program" --help > "$out" 2> /dev/null || e2e_fail "$(basename "$program") --help: status $?"
  grep -q "^Usage: $(basename "$program") " "$out" || e2e_fail "$(basename "$program") --help has no usage line"
done
# Options come first wherever they stand; the first one decides.
"$MENU" "$E2E_DIR/missing" extra --version > "$out" 2> "$err" || e2e_fail "--version after operands: status $?"
grep -q '^torvanel-menu ' "$out" || e2e_fail "--version after operands was not taken"

# ---- A full standard output ----

for program in "$MENU" "$COMMAND" "$PIX"; do
  name=$(basename "$program")
  for option in --help --version; do
    E2E_NAME="command_line ($name $option > /dev/full)"
    "$program" "$option" > /dev/full 2> "$err" < /dev/null
    rc=$?
    [[ $rc == 1 ]] || e2e_fail "exit status $rc, expected 1"
    [[ $(<"$err") == "$name: write error: No space left on device" ]] || e2e_fail "message: $(cat "$err")"
  done
done

# ---- The other programs refuse the same way ----

E2E_NAME="command_line (torvanel-command, torvanel-pix refusals)"
check_refused() {  # PROGRAM MESSAGE ARGS...
  local program=$1 message=$2
  shift 2
  "$program" "$@" > "$out" 2> "$err" < /dev/null
  local rc=$?
  [[ $rc == 2 ]] || e2e_fail "$(basename "$program") $*: exit status $rc, expected 2"
  [[ -s $out ]] && e2e_fail "$(basename "$program") $*: wrote to standard output"
  printf -v want '%s: %s\nTry '\''%s --help'\'' for more information.' "$(basename "$program")" "$message" \
    "$(basename "$program")"
  [[ $(<"$err") == "$want" ]] || e2e_fail "$(basename "$program") $*: said $(cat "$err")"
}
check_refused "$COMMAND" "unknown option '--x'" --x
check_refused "$COMMAND" "missing /C COMMAND-LINE"
check_refused "$COMMAND" "expected /C, not 'echo'" echo hi
check_refused "$COMMAND" "extra operand 'b'; give the command line as one argument" /C a b
check_refused "$PIX" "unknown option '--x'" check --x f
check_refused "$PIX" "check takes one file" check a b
E2E_NAME=command_line
e2e_pass
