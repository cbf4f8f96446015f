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

X, Y, WIDTH and HEIGHT place the terminal's text area on the screen; each
cell is WIDTH / 80 by HEIGHT / 25 pixels.
"""

import struct
import sys

ROWS, COLS = 25, 80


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
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
