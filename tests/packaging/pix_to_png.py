#!/usr/bin/env python3
"""torvanel-pix to-png: a small picture drawn, its PNG read back (by the
small reader below) and checked: 640 x 400 whatever follows the first 4,000
bytes, the cells in place in the VGA palette, block glyphs of the 8 x 16
font, blink shown steady in the cell's colours (never the dark grey or
bright background of iCE colours); a short file gets a message and no
picture. Exits 77 where the build has no libansilove.

Usage: pix_to_png.py PATH-OF-torvanel-pix
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

VGA = {
    0: (0, 0, 0), 1: (0, 0, 170), 4: (170, 0, 0), 7: (170, 170, 170),
    8: (85, 85, 85), 12: (255, 85, 85), 14: (255, 255, 85), 15: (255, 255, 255),
}
FULL, UPPER_HALF, BLANK = 0xDB, 0xDF, 0x20


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_png(data):
    """Width, height and a pixel function (x, y) -> (r, g, b) of a PNG of
    palette or RGB pixels without interlace."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG file")
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
    if interlace or (colour, depth) not in {(3, 1), (3, 2), (3, 4), (3, 8), (2, 8)}:
        fail(f"a PNG this reader does not know: colour type {colour}, depth {depth}, interlace {interlace}")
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


def cell_pixel(pixel, row, column, x, y):
    return pixel((column - 1) * 8 + x, (row - 1) * 16 + y)


def main():
    pix = sys.argv[1]
    work = tempfile.mkdtemp(prefix="torvanel-png-")
    image = bytearray(b"\x20\x07" * 2000)
    cells = {
        (1, 1): (FULL, 0x1E),        # yellow on blue, all foreground
        (1, 2): (BLANK, 0x1E),       # all background
        (1, 3): (UPPER_HALF, 0x4E),  # yellow above, red below
        (1, 4): (FULL, 0x8F),        # blinking white: steady white
        (1, 5): (BLANK, 0x8F),       # its background: black, not dark grey
        (1, 6): (BLANK, 0xF0),       # blinking on light grey: not bright white
        (2, 1): (ord("A"), 0x07),    # a letter: some of each colour
        (25, 80): (FULL, 0x0C),      # the last cell, light red
    }
    for (row, column), (code, attribute) in cells.items():
        at = ((row - 1) * 80 + column - 1) * 2
        image[at:at + 2] = bytes((code, attribute))
    source = os.path.join(work, "SCREEN.PIX")
    with open(source, "wb") as f:
        f.write(image + b"\x1aSAUCE00 and anything after the picture")
    out = os.path.join(work, "menu.png")
    run = subprocess.run([pix, "to-png", source, out], capture_output=True, text=True)
    if run.returncode != 0 and "libansilove" in run.stderr:
        print("SKIP: " + run.stderr.strip())
        sys.exit(77)
    if run.returncode != 0 or run.stderr:
        fail(f"to-png: status {run.returncode}: {run.stderr}")
    with open(out, "rb") as f:
        width, height, pixel = read_png(f.read())
    if (width, height) != (640, 400):
        fail(f"the picture is {width} x {height}, not 640 x 400")

    def expect(row, column, x, y, colour, what):
        got = cell_pixel(pixel, row, column, x, y)
        if got != VGA[colour]:
            fail(f"{what}: pixel ({x}, {y}) of cell ({row}, {column}) is {got}, not {VGA[colour]}")

    for x, y in ((0, 0), (7, 15), (3, 8)):
        expect(1, 1, x, y, 14, "full block")
        expect(1, 2, x, y, 1, "blank")
        expect(1, 4, x, y, 15, "blinking full block")
        expect(1, 5, x, y, 0, "blinking blank")
        expect(1, 6, x, y, 7, "blinking blank on light grey")
        expect(25, 80, x, y, 12, "the last cell")
        expect(3, 1, x, y, 0, "an untouched cell")
    expect(1, 3, 4, 2, 14, "upper half block, top")
    expect(1, 3, 4, 13, 4, "upper half block, bottom")
    letter = [cell_pixel(pixel, 2, 1, x, y) for x in range(8) for y in range(16)]
    lit = letter.count(VGA[7])
    if not 10 < lit < 64 or lit + letter.count(VGA[0]) != 128:
        fail(f"the letter A has {lit} of 128 pixels in light grey, the rest not all black")

    short = os.path.join(work, "SHORT.PIX")
    with open(short, "wb") as f:
        f.write(image[:3999])
    bad = os.path.join(work, "short.png")
    run = subprocess.run([pix, "to-png", short, bad], capture_output=True, text=True)
    if run.returncode != 1 or "SHORT.PIX: only 3,999 bytes" not in run.stderr or os.path.exists(bad):
        fail(f"a short file: status {run.returncode}, {run.stderr!r}, picture written: {os.path.exists(bad)}")
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
    print("to-png draws the picture 640 x 400 in the VGA palette, blink steady")


main()
