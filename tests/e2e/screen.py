#!/usr/bin/env python3
"""Menu images for the end-to-end tests, and a reader for tmux screen captures.

  screen.py [--print] COMMAND ARGS...
                                      --print: the capture is xterm's print
                                      of its screen, where a cell the
                                      terminal erased carries no colours:
                                      such a blank is not judged (the
                                      pixels are)
  screen.py make LAYOUT FILE [SIZE]   write the layout as a SCREEN.PIX file,
                                      cut or padded with zero bytes to SIZE
  screen.py check LAYOUT [ROW...] < CAPTURE
                                      compare a `capture-pane -p -e -N`
                                      capture with the layout, cell by cell,
                                      except in the rows given
  screen.py dump ROW [COL [COUNT]] < CAPTURE
                                      print what was read for some cells
  screen.py colours ROW FROM TO FG BG < CAPTURE
                                      columns FROM to TO of the row are all
                                      in those colours (a blank in BG); ROW
                                      may be a range (FIRST-LAST), and FG or
                                      BG "-", the terminal's own colour
  screen.py blank-except PATTERN < CAPTURE
                                      every row is blank except rows that
                                      contain PATTERN (a regular expression)
  screen.py console-check LAYOUT [ROW...] < DUMP
                                      compare what console-dump read of a
                                      Windows console with the layout, every
                                      cell's glyph and attribute, except in
                                      the rows given
  screen.py console-row ROW < DUMP    print the text of a row of it

A console dump (tests/windows/console_dump.cpp) holds a line about the
window and the cursor, 25 rows of 80 characters and 25 rows of 80
attributes, four hexadecimal digits each. A cell whose PC attribute has the
blink bit shows in the console with the attribute's other bits, its text
either shown or hidden (the foreground in the background's colour), as the
blink's phase has it.

A LAYOUT is one of the test menus below, or capture:FILE, the screen that
a capture with its colours (of the program in tmux, whose description has
no bce, so that every cell is written with its colours) holds.

A capture is read as 25 rows of 80 cells, each with its glyph, foreground,
background and blink. A blank shows only its background: its foreground and
its blink are not compared (the program need not send them, and a terminal
erases a cell without them). Colours are normalised to PC colour numbers: SGR 30-37
and 90-97 give foregrounds 0-15 (30-37 with bold counts as bright), 40-47 give
backgrounds 0-7, 256-colour indexes below 16 and the standard PC palette in
24-bit form are taken too. Anything else is reported as it came.
"""

import re
import sys

ROWS, COLS = 25, 80

# Glyphs of the codes below 32 and of 127; 128-255 come from the cp437 codec.
LOW_GLYPHS = (
    "\u0020\u263a\u263b\u2665\u2666\u2663\u2660\u2022"
    "\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8"
    "\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
)
BLANK_CODES = {0, 32, 255}


def glyph(code):
    if code < 32:
        return LOW_GLYPHS[code]
    if code == 127:
        return "\u2302"
    return bytes([code]).decode("cp437")


# ---------------------------------------------------------------- layouts

def layout_menu():
    """The test menu: a double frame, a title, a row of special codes, every
    attribute byte, and every character code. Returns 25 x 80 (code, attr)."""
    grid = [[(32, 0x17) for _ in range(COLS)] for _ in range(ROWS)]

    def put(row, col, code, attr):
        grid[row - 1][col - 1] = (code, attr)

    def text(row, col, s, attr):
        for i, ch in enumerate(s):
            put(row, col + i, ord(ch), attr)

    # Frame: the last cell of the screen (25, 80) is a corner, so a scroll
    # after it would show at once.
    put(1, 1, 201, 0x1E)
    put(1, 80, 187, 0x1E)
    put(25, 1, 200, 0x1E)
    put(25, 80, 188, 0x1E)
    for c in range(2, 80):
        put(1, c, 205, 0x1E)
        put(25, c, 205, 0x1E)
    for r in range(2, 25):
        put(r, 1, 186, 0x1E)
        put(r, 80, 186, 0x1E)

    text(2, 31, " TORVANEL E2E MENU ", 0x1F)

    # Codes that a terminal would act on, blanks and the pound sign, black on
    # light grey.
    for i, code in enumerate([1, 32, 13, 32, 26, 32, 0, 32, 255, 32, 156, 32,
                              7, 8, 9, 10, 27]):
        put(3, 3 + i, code, 0x70)
    text(3, 22, "yellow on blue", 0x1E)
    text(4, 3, "BLINK", 0x8F)
    text(4, 10, "INVERSE BLINK", 0xF0)

    # Every attribute: row 6 + background, foreground across, blink to the
    # right.
    for bg in range(8):
        for fg in range(16):
            digit = ord("0123456789ABCDEF"[fg])
            put(6 + bg, 3 + fg, digit, bg << 4 | fg)
            put(6 + bg, 21 + fg, digit, 0x80 | bg << 4 | fg)

    # Every character code, 64 a row.
    for code in range(256):
        put(15 + code // 64, 3 + code % 64, code, 0x0E)

    text(24, 3, "bottom row before the last", 0x1B)
    return grid


def layout_sparse():
    """A menu that is mostly blank cells in light grey on black, the colours
    a command writes in and a cleared screen has: a display that skips cells
    it believes unchanged would leave a command's text in them."""
    grid = [[(32, 0x07) for _ in range(COLS)] for _ in range(ROWS)]
    for i, ch in enumerate(" TORVANEL E2E MENU "):
        grid[1][30 + i] = (ord(ch), 0x1F)
    for i, ch in enumerate("mostly blank"):
        grid[12][34 + i] = (ord(ch), 0x07)
    for i, ch in enumerate("0123456789"):
        grid[24][i] = (ord(ch), 0x0E)
    grid[24][79] = (ord("X"), 0x07)
    return grid


LAYOUTS = {"menu": layout_menu, "sparse": layout_sparse}


def layout_cells(name):
    """The 25 x 80 (code, attr) of a layout, or of a capture (capture:FILE)."""
    if not name.startswith("capture:"):
        return LAYOUTS[name]()
    with open(name[len("capture:"):], encoding="utf-8") as f:
        rows = parse(f.read())
    code_of = {}
    for code in range(255, -1, -1):  # the lowest code of a glyph wins
        code_of[glyph(code)] = code
    grid = []
    for r, row in enumerate(rows):
        cells = []
        for c, cell in enumerate(row):
            fg, bg = cell["fg"], cell["bg"]
            if not isinstance(fg, int) or not isinstance(bg, int) or bg > 7 \
                    or cell["ch"] not in code_of:
                raise SystemExit("%s: (%d,%d) %s is no PC cell" % (name, r + 1, c + 1, describe(cell)))
            cells.append((code_of[cell["ch"]], fg | bg << 4 | (0x80 if cell["blink"] else 0)))
        grid.append(cells)
    return grid


def make(layout, path, size=None):
    data = bytearray()
    for row in layout_cells(layout):
        for code, attr in row:
            data += bytes([code, attr])
    if size is not None:
        data = data[:size] + bytes(max(0, size - len(data)))
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- captures

PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
# SGR and PC colour orders differ in blue and red.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


class State:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None  # None: the terminal's default
        self.bg = None
        self.bold = False
        self.blink = False
        self.reverse = False

    def colour(self, params, i):
        """Reads 38/48 extended colour at params[i]; returns (value, next)."""
        if i + 1 < len(params) and params[i + 1] == 5 and i + 2 < len(params):
            n = params[i + 2]
            if n < 16:
                base = ANSI_TO_PC[n % 8]
                return base + (8 if n >= 8 else 0), i + 3
            return ("256", n), i + 3
        if i + 1 < len(params) and params[i + 1] == 2 and i + 4 < len(params):
            rgb = tuple(params[i + 2:i + 5])
            if rgb in PALETTE:
                return PALETTE.index(rgb), i + 5
            return ("rgb",) + rgb, i + 5
        return ("?",), len(params)

    def apply(self, params):
        if not params:
            params = [0]
        i = 0
        while i < len(params):
            p = params[i]
            if isinstance(p, tuple):
                # Sub-parameters after colons (38:2::R:G:B, 38:2:R:G:B,
                # 38:5:N), as terminals write them in a screen dump.
                head, rest = p[0], list(p[1:])
                if rest[:1] == [2] and len(rest) == 5:
                    del rest[1]  # the colour space
                if head in (38, 48):
                    value, _ = self.colour([head] + rest, 0)
                    if head == 38:
                        self.fg = value
                    else:
                        self.bg = value
                i += 1
                continue
            if p == 0:
                self.reset()
            elif p == 1:
                self.bold = True
            elif p == 22:
                self.bold = False
            elif p in (5, 6):
                self.blink = True
            elif p == 25:
                self.blink = False
            elif p == 7:
                self.reverse = True
            elif p == 27:
                self.reverse = False
            elif 30 <= p <= 37:
                self.fg = ANSI_TO_PC[p - 30]
            elif 90 <= p <= 97:
                self.fg = ANSI_TO_PC[p - 90] + 8
            elif p == 39:
                self.fg = None
            elif 40 <= p <= 47:
                self.bg = ANSI_TO_PC[p - 40]
            elif 100 <= p <= 107:
                self.bg = ANSI_TO_PC[p - 100] + 8
            elif p == 49:
                self.bg = None
            elif p in (38, 48):
                value, nxt = self.colour(params, i)
                if p == 38:
                    self.fg = value
                else:
                    self.bg = value
                i = nxt
                continue
            i += 1

    def cell(self, ch):
        fg, bg = self.fg, self.bg
        if self.bold and isinstance(fg, int) and fg < 8:
            fg += 8
        if self.reverse:
            fg, bg = bg, fg
        return {"ch": ch, "fg": fg, "bg": bg, "blink": self.blink}


SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07\x1b]*(\x07|\x1b\\)|#[0-9]|.)")


def sgr_parameters(text):
    """SGR parameters as numbers, or tuples of numbers for a parameter with
    colon sub-parameters (an empty one as 0)."""
    if not text:
        return []
    params = []
    for part in text.split(";"):
        if ":" in part:
            params.append(tuple(int(p) if p else 0 for p in part.split(":")))
        else:
            params.append(int(part) if part else 0)
    return params


def parse(text):
    """A capture with escapes as 25 rows of 80 cell dicts. Also takes a
    terminal's print of its screen: line attributes (ESC # n), carriage
    returns and form feeds are no cells."""
    state = State()
    rows = []
    text = text.replace("\r", "").replace("\f", "")
    for line in text.split("\n")[:ROWS]:
        cells = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b":
                m = SGR.match(line, i)
                if m:
                    state.apply(sgr_parameters(m.group(1)))
                    i = m.end()
                    continue
                m = OTHER_ESCAPE.match(line, i)
                i = m.end() if m else i + 1
                continue
            cells.append(state.cell(line[i]))
            i += 1
        while len(cells) < COLS:
            cells.append({"ch": " ", "fg": None, "bg": None, "blink": False,
                          "padded": True})
        rows.append(cells[:COLS])
    while len(rows) < ROWS:
        rows.append([{"ch": " ", "fg": None, "bg": None, "blink": False,
                      "padded": True} for _ in range(COLS)])
    return rows


def describe(cell):
    return "%r fg=%s bg=%s%s" % (cell["ch"], cell["fg"], cell["bg"],
                                 " blink" if cell["blink"] else "")


def differences(layout, skip_rows, difference):
    """The cells outside skip_rows where difference(row, col, code, attr),
    given a layout cell, says what differs (None where nothing does)."""
    expected = layout_cells(layout)
    problems = []
    for r in range(ROWS):
        if r + 1 in skip_rows:
            continue
        for c in range(COLS):
            code, attr = expected[r][c]
            what = difference(r, c, code, attr)
            if what:
                problems.append("(%d,%d) code %d attr %02X: %s"
                                % (r + 1, c + 1, code, attr, what))
    return problems


# Whether the capture is xterm's print, in which a cell the terminal erased
# carries no colours (main's --print).
PRINT = False


def unjudged(cell):
    """A blank of a print without colours: erased, its colours not told."""
    return PRINT and cell["ch"].isspace() and cell["fg"] is None and cell["bg"] is None


def check(layout, text, skip_rows=()):
    got = parse(text)

    def difference(r, c, code, attr):
        cell = got[r][c]
        if code in BLANK_CODES and unjudged(cell):
            return None
        want_fg, want_bg = attr & 15, (attr >> 4) & 7
        want_blink = attr > 127
        want_ch = glyph(code)
        if code in BLANK_CODES:
            ok = cell["ch"].isspace() and cell["bg"] == want_bg
        else:
            ok = cell["ch"] == want_ch and cell["fg"] == want_fg \
                and cell["bg"] == want_bg and cell["blink"] == want_blink
        if not ok:
            return "want %r fg=%d bg=%d%s, got %s" % (
                want_ch, want_fg, want_bg, " blink" if want_blink else "",
                describe(cell))
        return None

    return differences(layout, skip_rows, difference)


# ---------------------------------------------------------------- consoles

def parse_console(text):
    """A console-dump reading as 25 rows of 80 (character, attribute)."""
    lines = text.split("\n")
    if len(lines) < 1 + 2 * ROWS or not lines[0].startswith("window "):
        raise ValueError("not a console-dump reading: %r" % text[:200])
    rows = []
    for r in range(ROWS):
        chars = lines[1 + r]
        attrs = lines[1 + ROWS + r]
        if len(chars) != COLS or len(attrs) != 4 * COLS:
            raise ValueError("row %d is not 80 cells: %r" % (r + 1, chars))
        rows.append([(chars[c], int(attrs[4 * c:4 * c + 4], 16))
                     for c in range(COLS)])
    return rows


def check_console(layout, text, skip_rows=()):
    got = parse_console(text)

    def difference(r, c, code, attr):
        ch, console_attr = got[r][c]
        # The blanks (0, 32, 255) are all written as spaces.
        want = " " if code in BLANK_CODES else glyph(code)
        shown = attr & 0x7F
        hidden = (attr & 0x70) | (attr >> 4 & 7)
        attr_ok = console_attr == shown or (attr > 127 and console_attr == hidden)
        if ch != want or not attr_ok:
            return "want %r %04X, got %r %04X" % (want, shown, ch, console_attr)
        return None

    return differences(layout, skip_rows, difference)


def report(problems):
    """Prints the first 40 differing cells; 1 when there are any."""
    for p in problems[:40]:
        print(p)
    if len(problems) > 40:
        print("... and %d more cells differ" % (len(problems) - 40))
    return 1 if problems else 0


def main(argv):
    global PRINT
    if argv[:1] == ["--print"]:
        PRINT = True
        argv = argv[1:]
    if len(argv) >= 3 and argv[0] == "make":
        make(argv[1], argv[2], int(argv[3]) if len(argv) > 3 else None)
        return 0
    if len(argv) >= 2 and argv[0] == "check":
        problems = check(argv[1], sys.stdin.read(),
                         {int(a) for a in argv[2:]})
        return report(problems)
    if len(argv) >= 2 and argv[0] == "dump":
        rows = parse(sys.stdin.read())
        row = int(argv[1])
        col = int(argv[2]) if len(argv) > 2 else 1
        count = int(argv[3]) if len(argv) > 3 else COLS - col + 1
        for c in range(col, col + count):
            print("(%d,%d) %s" % (row, c, describe(rows[row - 1][c - 1])))
        return 0
    if len(argv) == 6 and argv[0] == "colours":
        rows = parse(sys.stdin.read())
        top, _, bottom = argv[1].partition("-")
        first, last = int(argv[2]), int(argv[3])
        fg, bg = (None if a == "-" else int(a) for a in argv[4:6])
        bad = 0
        for row in range(int(top), int(bottom or top) + 1):
            for c in range(first, last + 1):
                cell = rows[row - 1][c - 1]
                blank = cell["ch"].isspace()
                if unjudged(cell):
                    continue
                if (cell["fg"] != fg and not blank) or cell["bg"] != bg \
                        or (cell["blink"] and not blank):
                    bad += 1
                    if bad <= 10:
                        print("(%d,%d) %s" % (row, c, describe(cell)))
        return 1 if bad else 0
    if len(argv) == 2 and argv[0] == "blank-except":
        pattern = re.compile(argv[1])
        rows = parse(sys.stdin.read())
        bad = 0
        for r, row in enumerate(rows):
            line = "".join(cell["ch"] for cell in row)
            if not line.strip() or pattern.search(line):
                continue
            print("row %d is not blank: %r" % (r + 1, line.rstrip()))
            bad += 1
        return 1 if bad else 0
    if len(argv) >= 2 and argv[0] == "console-check":
        problems = check_console(argv[1], sys.stdin.read(),
                                 {int(a) for a in argv[2:]})
        return report(problems)
    if len(argv) == 2 and argv[0] == "console-row":
        print("".join(ch for ch, _ in parse_console(sys.stdin.read())[int(argv[1]) - 1]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
