#!/usr/bin/env python3
"""Says whether a screenshot of the report shows a page: png_not_blank.py SHOT.png

Decodes the PNG with the standard library only (8-bit RGB or RGBA, not interlaced) and
requires that a good share of its pixels are not the page's white, that the bulletin's
black block is there, that the charts' blue is there, and that it has many colours (text
drawn with anti-aliasing). Prints the figures; exits 0 when all hold, else 1.
"""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat, head = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"{path}: a PNG of a kind this check does not read")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, step, rows


width, height, step, rows = pixels(sys.argv[1])
total = not_white = black = blue = 0
colours = set()
for row in rows[::2]:
    for x in range(0, width * step, step * 2):
        r, g, b = row[x], row[x + 1], row[x + 2]
        total += 1
        colours.add((r, g, b))
        not_white += (r, g, b) != (255, 255, 255)
        black += r < 16 and g < 16 and b < 16
        blue += abs(r - 0x1F) < 12 and abs(g - 0x5F) < 12 and abs(b - 0xA8) < 12
shares = {"not white": not_white / total, "black": black / total, "chart blue": blue / total}
print(f"{width}x{height}: " + ", ".join(f"{k} {v:.1%}" for k, v in shares.items()) + f", {len(colours)} colours")
ok = shares["not white"] > 0.10 and shares["black"] > 0.02 and shares["chart blue"] > 0.005 and len(colours) > 50
sys.exit(0 if ok else 1)
