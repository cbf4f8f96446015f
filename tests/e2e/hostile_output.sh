#!/bin/bash
# A description full of terminal controls (clear screen, colours, the
# clipboard and title commands, 8-bit controls, BEL, BS, Shift Out, NUL)
# shows each byte as its glyph, and nothing of it reaches the terminal as a
# control: every byte the program writes is kept (a pseudo-terminal between
# the program and the pane) and may hold only UTF-8 text, CR, LF, BS and the
# program's own CSI sequences. The pane's title and clipboard stay as they
# were.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix

LOG=$E2E_DIR/output.log
REAL_BIN=$E2E_BIN
E2E_BIN=$E2E_DIR/menu-tee
printf '#!/bin/sh\nexec %q %q %q %q\n' "$E2E_PY" "$E2E_HERE/pty_tee.py" "$LOG" "$REAL_BIN" > "$E2E_BIN"
chmod +x "$E2E_BIN"

# One control per line, each after a marker; a CR ends a line.
"$E2E_PY" - "$E2E_DISK/3.TXT" <<'PY'
import sys
lines = [
    b"A\x1b[2JB",
    b"C\x1b[31;1;5mD\x1b[0m",
    b"E\x1b]52;c;SGVsbG8gd29ybGQ=\x07F",
    b"G\x1b]0;HOSTILE TITLE\x07H",
    b"I\x9b2J\x9d0;X\x9cJ",
    b"K\x07\x07L\x08\x08M",
    b"N\x0eO\x0fP\x00Q\x7fR",
    b"S\x1bP1$r\x1b\\T\x1bcU\x1b(0V\x1b#8W",
    b"X\x1b[?1049hY\x1b[6nZ",
]
open(sys.argv[1], "wb").write(b"\r\n".join(lines) + b"\r\n")
PY

e2e_start
e2e_through_start_screens
e2e_wait_image
title=$(e2e_tmux display -p -t e2e '#{pane_title}')
e2e_keys 3
e2e_wait_text "$E2E_QUESTION"

E2E_NAME="hostile_output (screen)"
# Row by row what the panel must show from column 3 on.
"$E2E_PY" - "$E2E_HERE" "$E2E_DISK/3.TXT" <<'PY' > "$E2E_DIR/expected" || e2e_fail "no expected rows"
import sys
sys.path.insert(0, sys.argv[1])
from screen import glyph
data = open(sys.argv[2], "rb").read()
for line in data.split(b"\r\n")[:-1]:
    print("".join(glyph(b) for b in line))
PY
row=2
while IFS= read -r want; do
  got=$(e2e_cells "$row" 3 $((2 + ${#want})))
  [[ $got == "$want" ]] || e2e_fail "row $row shows \"$got\", not \"$want\""
  row=$((row + 1))
done < "$E2E_DIR/expected"
[[ $(e2e_cells 2 3 7) == "A←[2J" ]] || e2e_fail "Esc does not show as ←"
[[ $(e2e_tmux display -p -t e2e '#{pane_title}') == "$title" ]] || e2e_fail "the pane's title was changed"
[[ -z $(e2e_tmux list-buffers 2>/dev/null) ]] || e2e_fail "the clipboard was set"

e2e_keys n
e2e_wait_image
e2e_keys q
e2e_wait_end 0

E2E_NAME="hostile_output (bytes to the terminal)"
"$E2E_PY" - "$LOG" <<'PY' || e2e_fail "the program wrote a control it did not make"
import re, sys
data = open(sys.argv[1], "rb").read()
if len(data) < 4000:
    sys.exit("only %d bytes were written" % len(data))
# The program's own sequences: CSI with digits, ';' and a private '?' only,
# ending in one of the finals it uses; the reset of the character sets
# (designate G0 as ASCII, shift in), whole, as it sends it; and the keypad
# modes of the pane's description (tmux's: ESC = and ESC >).
csi = re.compile(rb"\x1b\[\??[0-9;]*[HABCDJKmhlrS]|\x1b\(B\x0f|\x1b[=>]")
text = bytearray()
i = 0
problems = []
while i < len(data):
    b = data[i]
    if b == 0x1B:
        m = csi.match(data, i)
        if not m:
            problems.append("Esc at %d: %r" % (i, data[i:i + 12]))
            i += 1
            continue
        i = m.end()
        continue
    if b < 0x20 and b not in (0x0D, 0x0A, 0x08):
        problems.append("control %#04x at %d: %r" % (b, i, data[max(0, i - 8):i + 8]))
    if b == 0x7F:
        problems.append("DEL at %d" % i)
    text.append(b)
    i += 1
try:
    decoded = text.decode("utf-8")
except UnicodeDecodeError as e:
    problems.append("not UTF-8: %s" % e)
    decoded = ""
c1 = [hex(ord(c)) for c in decoded if 0x80 <= ord(c) <= 0x9F]
if c1:
    problems.append("8-bit controls: %s" % c1[:10])
for p in problems[:20]:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
E2E_NAME=hostile_output
e2e_pass
