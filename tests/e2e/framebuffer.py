#!/usr/bin/env python3
"""Reads the screen of a virtual X server (the framebuffer file that Xvfb
keeps with -fbdir, an XWD image) where a terminal window shows 80 x 25
cells, for the end-to-end tests in a real terminal emulator.

  framebuffer.py FILE X Y WIDTH HEIGHT cursor COLOUR
      the cell (ROW COLUMN) that holds pixels of the cursor's colour, or
      "hidden" when none does
  framebuffer.py FILE X Y WIDTH HEIGHT colours ROWS FROM TO
      the colours (#rrggbb, sorted) of every pixel of those cells; ROWS is
      a row or FIRST-LAST
  framebuffer.py FILE X Y WIDTH HEIGHT image LAYOUT CURSOR [ROW...] < TEXT
      the screen shows screen.py's layout (capture:FILE too), except in
      the rows given: TEXT
      (the terminal's print of its screen, 25 lines of plain text) holds
      its glyphs, and each cell's pixels show its colours
  framebuffer.py FILE X Y WIDTH HEIGHT cells ROWS FROM TO FG BG THEME_FG THEME_BG CURSOR < TEXT
      the pixels of those cells show their glyphs (in TEXT) in the PC
      colours FG on BG; "-" is the theme's own colour (#rrggbb)

The cell that holds pixels of the cursor's colour CURSOR is left out.

X, Y, WIDTH and HEIGHT place the terminal's text area on the screen; each
cell is WIDTH / 80 by HEIGHT / 25 pixels.

Where only pixels tell a cell's colours (a terminal whose print of its
screen is plain text), a cell shows its colours when its pixels hold the
background, unless its glyph fills the cell (the full block), and the
foreground, unless its glyph is blank or it blinks (the text is hidden in
one half of a blink). The terminal's 16 colours are the VGA palette, as the
tests set them.
"""

import os
import struct
import sys

ROWS, COLS = 25, 80
# The VGA palette by PC colour number (0 black, 1 blue, 4 red, 14 yellow).
VGA = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
       0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff]
FULL_BLOCK = "\u2588"


class Framebuffer:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        header = struct.unpack(">25I", data[:100])
        size, depth, self.width, self.height = header[0], header[3], header[4], header[5]
        byte_order, bits_per_pixel, line = header[7], header[11], header[12]
        colours = header[19]
        if depth != 24 or bits_per_pixel != 32 or line != self.width * 4:
            raise SystemExit("%s: a %d-bit screen of %d bits a pixel; 24 and 32 are read"
                             % (path, depth, bits_per_pixel))
        pixels = memoryview(data[size + colours * 12:][:line * self.height])
        # One 32-bit number a pixel, 0x00RRGGBB once masked.
        self.pixels = pixels.cast("I")
        if (byte_order == 0) != (sys.byteorder == "little"):
            self.pixels = memoryview(bytes(pixels)[::-1]).cast("I")[::-1]

    def colours(self, x0, y0, x1, y1):
        """The colours (0xRRGGBB) of the pixels x0 <= x < x1, y0 <= y < y1."""
        found = set()
        for y in range(y0, y1):
            found.update(self.pixels[y * self.width + x0:y * self.width + x1])
        return {p & 0xFFFFFF for p in found}


class Cells:
    def __init__(self, fb, x, y, width, height):
        self.fb, self.x, self.y = fb, x, y
        self.w, self.h = width // COLS, height // ROWS

    def colours(self, rows, first, last):
        """The colours of the pixels of columns first to last of the rows."""
        x0 = self.x + (first - 1) * self.w
        x1 = self.x + last * self.w
        return self.fb.colours(x0, self.y + (rows[0] - 1) * self.h, x1, self.y + rows[-1] * self.h)


def name(colour):
    return "#%06x" % colour


def shows(pixels, glyph, fg, bg, blink):
    """What the pixels of a cell lack of its glyph in fg on bg, or None."""
    want = set()
    if glyph != FULL_BLOCK:
        want.add(bg)
    if glyph != FULL_BLOCK and not glyph.isspace() and not blink:
        want.add(fg)
    if glyph == FULL_BLOCK and not blink:
        want.add(fg)
    missing = want - pixels
    if not missing:
        return None
    return "%r in %s on %s%s shows %s" % (glyph, name(fg), name(bg), " blinking" if blink else "",
                                          " ".join(name(c) for c in sorted(pixels)))


def text_rows(text):
    """A plain print of the screen as 25 rows of 80 characters."""
    lines = text.split("\n")[:ROWS]
    lines += [""] * (ROWS - len(lines))
    return [(line + " " * COLS)[:COLS] for line in lines]


def check_image(cells, layout, cursor, text, skip_rows):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import screen  # the layouts, and the glyph of each code
    expected = screen.layout_cells(layout)
    rows = text_rows(text)
    problems = []
    for r in range(ROWS):
        if r + 1 in skip_rows:
            continue
        for c in range(COLS):
            code, attr = expected[r][c]
            got = rows[r][c]
            want = " " if code in screen.BLANK_CODES else screen.glyph(code)
            if got != want and not (want.isspace() and got.isspace()):
                problems.append("(%d,%d) code %d: %r, not %r" % (r + 1, c + 1, code, got, want))
                continue
            pixels = cells.colours([r + 1], c + 1, c + 1)
            if cursor in pixels:
                continue
            what = shows(pixels, want, VGA[attr & 15], VGA[(attr >> 4) & 7], attr > 127)
            if what:
                problems.append("(%d,%d) code %d attr %02X: %s" % (r + 1, c + 1, code, attr, what))
    return problems


def main(argv):
    if len(argv) < 7:
        print(__doc__, file=sys.stderr)
        return 2
    fb = Framebuffer(argv[0])
    cells = Cells(fb, *(int(a) for a in argv[1:5]))
    command = argv[5]
    if command == "cursor" and len(argv) == 7:
        colour = int(argv[6].lstrip("#"), 16)
        held = [(r, c) for r in range(1, ROWS + 1)
                if colour in cells.colours([r], 1, COLS)
                for c in range(1, COLS + 1) if colour in cells.colours([r], c, c)]
        if not held:
            print("hidden")
        elif len(held) == 1:
            print("%d %d" % held[0])
        else:
            print("cursor colour in %d cells: %s" % (len(held), held[:5]))
            return 1
        return 0
    if command == "colours" and len(argv) == 9:
        top, _, bottom = argv[6].partition("-")
        rows = [int(top), int(bottom or top)]
        found = cells.colours(rows, int(argv[7]), int(argv[8]))
        print(" ".join(name(c) for c in sorted(found)))
        return 0
    if command == "image" and len(argv) >= 8:
        problems = check_image(cells, argv[6], int(argv[7].lstrip("#"), 16), sys.stdin.read(),
                               {int(a) for a in argv[8:]})
        for p in problems[:40]:
            print(p)
        if len(problems) > 40:
            print("... and %d more cells differ" % (len(problems) - 40))
        return 1 if problems else 0
    if command == "cells" and len(argv) == 14:
        rows = text_rows(sys.stdin.read())
        top, _, bottom = argv[6].partition("-")
        theme_fg, theme_bg, cursor = (int(a.lstrip("#"), 16) for a in argv[11:14])
        fg = theme_fg if argv[9] == "-" else VGA[int(argv[9])]
        bg = theme_bg if argv[10] == "-" else VGA[int(argv[10])]
        bad = 0
        for r in range(int(top), int(bottom or top) + 1):
            for c in range(int(argv[7]), int(argv[8]) + 1):
                pixels = cells.colours([r], c, c)
                if cursor in pixels:
                    continue
                what = shows(pixels, rows[r - 1][c - 1], fg, bg, False)
                if what:
                    bad += 1
                    if bad <= 10:
                        print("(%d,%d) %s" % (r, c, what))
        return 1 if bad else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
