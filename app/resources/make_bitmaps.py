#!/usr/bin/env python3
"""Draws the program's pictures and writes them as 16-colour BMP files.

    notice.bmp    bitmap 510, 32 x 72: a red exclamation mark
    query.bmp     bitmap 511, 45 x 65: a green question mark
    hkl_icon.bmp  icon 256, 32 x 32: a key

Each picture is a shape filled in a bright colour, outlined in the dark
shade of that colour, with a dark grey drop shadow below and to the right,
on the light grey (204, 204, 204) of the dialogs.

The files are uncompressed, 4 bits per pixel, with the standard 16-colour
palette in this order:

     0 black         4 dark blue     8 dark grey    12 blue
     1 dark red      5 purple        9 red          13 magenta
     2 dark green    6 teal         10 green        14 cyan
     3 olive         7 light grey   11 yellow       15 white

Run it from anywhere; it writes beside itself. The output is the same on
every run, so the committed files can be checked against it.
"""
import math
import os
import struct

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (204, 204, 204),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, LIGHT_GREY, DARK_GREY, RED, GREEN, YELLOW = 0, 1, 2, 7, 8, 9, 10, 11

SHADOW_OFFSET = 3


def bmp_bytes(rows, width, height):
    """A 4-bit BMP file of rows (top row first) of palette indexes."""
    stride = ((width * 4 + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(rows):  # BMP rows run from the bottom up
        line = bytearray(stride)
        for x, index in enumerate(row):
            if x % 2 == 0:
                line[x // 2] |= index << 4
            else:
                line[x // 2] |= index
        pixels += line
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info_header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    return file_header + info_header + palette + bytes(pixels)


def draw(width, height, inside, fill, outline):
    """Renders a shape given as inside(x, y) on pixel centres, y from the top."""
    shape = [[inside(x + 0.5, y + 0.5) for x in range(width)] for y in range(height)]

    def at(x, y):
        return 0 <= x < width and 0 <= y < height and shape[y][x]

    def touches(x, y):
        return any(at(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if at(x, y):
                row.append(fill)
            elif touches(x, y):
                row.append(outline)
            elif touches(x - SHADOW_OFFSET, y - SHADOW_OFFSET):
                row.append(DARK_GREY)
            else:
                row.append(LIGHT_GREY)
        rows.append(row)
    return rows


def exclamation_mark(x, y):
    # A bar that narrows towards its foot, and a round dot below it.
    if 5 <= y <= 46:
        half = 7 - 4 * (y - 5) / 41
        return abs(x - 15.5) <= half
    return math.hypot(x - 15.5, y - 57.5) <= 6


def question_mark(x, y):
    cx, cy = 21.0, 19.0
    r = math.hypot(x - cx, y - cy)
    ring = 8 <= r <= 15
    if ring and y <= cy:
        return True  # the top of the hook
    if ring and x >= cx and y <= cy + 11:
        return True  # its right side, curling down
    if 17 <= x <= 25 and 28 <= y <= 42:
        return True  # the stem
    return math.hypot(x - cx, y - 53) <= 5  # the dot


def key(x, y):
    if 3 <= math.hypot(x - 9, y - 16) <= 7:
        return True  # the bow
    if 15 <= x <= 29 and 14 <= y <= 18:
        return True  # the shaft
    return (22 <= x <= 24 or 26 <= x <= 28) and 18 <= y <= (23 if x < 25 else 21)  # the bit


PICTURES = [
    ('notice.bmp', 32, 72, exclamation_mark, RED, DARK_RED),
    ('query.bmp', 45, 65, question_mark, GREEN, DARK_GREEN),
    ('hkl_icon.bmp', 32, 32, key, YELLOW, BLACK),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, width, height, shape, fill, outline in PICTURES:
        rows = draw(width, height, shape, fill, outline)
        with open(os.path.join(here, name), 'wb') as f:
            f.write(bmp_bytes(rows, width, height))


if __name__ == '__main__':
    main()
