#!/usr/bin/env python3
"""Checks a picture of a screen against the screen it shows, cell by cell.

  screenshot_check.py sheet SHEET.bin
      writes the sheet the checks read the font and the colours from: the
      256 characters of code page 437 white on black (rows 1 to 4), then
      the 16 colours as full blocks (row 5), as a PC screen image (the
      rest blank); draw it as the pictures are drawn
  screenshot_check.py check SHEET.png PICTURE.png [--screen CAPTURE]
                     [--image SCREEN.PIX]
      the picture, 80 x 25 cells of 8 x 16 pixels, against the screen it
      shows: CAPTURE, the screen as `tmux capture-pane -p -e -N` gives it,
      and SCREEN.PIX, a screen image (the file itself); every pixel of every
      cell is its character's glyph in its foreground colour on its
      background colour. The differences on standard output, exit status 1

Blink is drawn steady, in the cell's colours. The capture is read by the
end-to-end tests' reader (tests/e2e/screen.py).
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import screen  # noqa: E402

COLS, ROWS = 80, 25
CELL_W, CELL_H = 8, 16
FULL_BLOCK = 219
GLYPH_CODE = {}
for _code in range(256):
    GLYPH_CODE.setdefault(screen.glyph(_code), _code)


def read_png(path):
    """Width, height and a pixel function (x, y) -> (r, g, b) of a PNG of
    palette or RGB pixels without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
    if interlace or (colour, depth) not in {(3, 1), (3, 2), (3, 4), (3, 8), (2, 8)}:
        raise SystemExit(f"{path}: colour type {colour}, depth {depth}, interlace {interlace}: not read here")
    channels = 3 if colour == 2 else 1
    stride = (width * depth * channels + 7) // 8
    step = max(1, depth * channels // 8)
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                near = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[i] = (line[i] + near) & 255
        rows.append(line)
        previous = line
    palette = chunks.get(b"PLTE", [b""])[0]

    def pixel(x, y):
        row = rows[y]
        if colour == 2:
            return tuple(row[x * 3:x * 3 + 3])
        per_byte = 8 // depth
        index = (row[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
        return tuple(palette[index * 3:index * 3 + 3])

    return width, height, pixel


def cell_pixels(pixel, row, column):
    """The 128 pixels of a cell (row and column from 0), row by row."""
    return [pixel(column * CELL_W + x, row * CELL_H + y) for y in range(CELL_H) for x in range(CELL_W)]


def make_sheet(path):
    cells = bytearray(b"\x20\x00" * (COLS * ROWS))
    for code in range(256):
        cells[code * 2:code * 2 + 2] = bytes([code, 0x0F])
    for colour in range(16):
        at = (4 * COLS + colour) * 2
        cells[at:at + 2] = bytes([FULL_BLOCK, colour])
    with open(path, "wb") as f:
        f.write(cells)


def read_sheet(path):
    """The glyphs (code -> 128 booleans, ink or not) and the 16 colours."""
    _, _, pixel = read_png(path)
    palette = [cell_pixels(pixel, 4, colour)[0] for colour in range(16)]
    glyphs = {}
    for code in range(256):
        glyphs[code] = [p == palette[15] for p in cell_pixels(pixel, code // COLS, code % COLS)]
    return glyphs, palette


def screen_cells(capture):
    """The capture as 25 x 80 (code, foreground, background), or a reason
    where a cell cannot be read as a PC cell."""
    cells = []
    for r, row in enumerate(screen.parse(capture)):
        out = []
        for c, cell in enumerate(row):
            code = GLYPH_CODE.get(cell["ch"])
            fg, bg = cell["fg"], cell["bg"]
            if code is None or not isinstance(fg, int) or not isinstance(bg, int) or fg > 15 or bg > 7:
                out.append(f"row {r + 1}, column {c + 1}: {screen.describe(cell)} is no PC cell")
            else:
                out.append((code, fg, bg))
        cells.append(out)
    return cells


def image_cells(path):
    with open(path, "rb") as f:
        data = f.read(ROWS * COLS * 2)
    if len(data) < ROWS * COLS * 2:
        raise SystemExit(f"{path}: {len(data)} bytes, a screen image needs 4,000")
    return [[(data[(r * COLS + c) * 2], data[(r * COLS + c) * 2 + 1] & 15, data[(r * COLS + c) * 2 + 1] >> 4 & 7)
             for c in range(COLS)] for r in range(ROWS)]


def check(sheet, picture, truths):
    """`truths`: (name, 25 x 80 cells) to compare the picture with."""
    glyphs, palette = read_sheet(sheet)
    width, height, pixel = read_png(picture)
    if (width, height) != (COLS * CELL_W, ROWS * CELL_H):
        return [f"{picture}: {width} x {height} pixels, not {COLS * CELL_W} x {ROWS * CELL_H}"]
    problems = []
    for r in range(ROWS):
        for c in range(COLS):
            drawn = cell_pixels(pixel, r, c)
            for name, cells in truths:
                want = cells[r][c]
                if isinstance(want, str):
                    problems.append(f"{name}: {want}")
                    continue
                code, fg, bg = want
                expected = [palette[fg] if ink else palette[bg] for ink in glyphs[code]]
                if drawn != expected:
                    seen = sorted(set(drawn))
                    problems.append(f"row {r + 1}, column {c + 1}: {name} has code {code} in colour {fg} on {bg}"
                                    f" ({palette[fg]} on {palette[bg]}); the picture's pixels are {seen}")
    return problems


def main(argv):
    if len(argv) == 3 and argv[1] == "sheet":
        make_sheet(argv[2])
        return 0
    if len(argv) >= 6 and len(argv) % 2 == 0 and argv[1] == "check":
        truths = []
        for option, path in zip(argv[4::2], argv[5::2]):
            if option == "--screen":
                with open(path, encoding="utf-8", errors="replace") as f:
                    truths.append(("the screen", screen_cells(f.read())))
            elif option == "--image":
                truths.append((os.path.basename(path), image_cells(path)))
            else:
                print(__doc__.strip(), file=sys.stderr)
                return 2
        problems = check(argv[2], argv[3], truths)
        for line in problems[:20]:
            print(line)
        if len(problems) > 20:
            print(f"... and {len(problems) - 20} more")
        return 1 if problems else 0
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
