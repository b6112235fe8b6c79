#!/usr/bin/env python3
"""Counts the distinct colours in a rectangle of a virtual X server's screen.

Xvfb started with -fbdir keeps its screen in that folder as an XWD file
(Xvfb_screen0); this reads the rectangle straight from it, so no screenshot
program is needed.  usage: screen_colours.py <Xvfb_screen0> <x> <y> <width> <height>
"""
import struct
import sys


def main():
    path = sys.argv[1]
    x, y, width, height = (int(v) for v in sys.argv[2:6])
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    screen_width, screen_height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    colours_in_map = fields[19]
    if version != 7 or bits_per_pixel != 32:
        sys.exit(f"{path}: not a 32-bit XWD screen (version {version}, {bits_per_pixel} bits)")
    pixels = header_size + 12 * colours_in_map
    order = "<" if byte_order == 0 else ">"
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(screen_width, x + width), min(screen_height, y + height)
    seen = set()
    for row in range(y0, y1):
        start = pixels + row * bytes_per_line + 4 * x0
        line = data[start:start + 4 * (x1 - x0)]
        seen.update(v & 0xFFFFFF for v in struct.unpack(f"{order}{x1 - x0}I", line))
    print(len(seen))


if __name__ == "__main__":
    main()
