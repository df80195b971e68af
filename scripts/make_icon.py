#!/usr/bin/env python3
"""Draws the program's icon and writes it as a Windows .ico (16, 32, 48 and 256 px).

The drawing is ours: four input tiles on a slate square, the top-left one lit red, the way
the main view shows an active input. It is described below in a 256-unit square and
rasterised at each size with 4x4 supersampling, so the small sizes stay crisp without a
hand-drawn copy. Only the standard library is used, and the output is byte-for-byte the same
on every run, so the committed icon can be checked against this script.

usage: make_icon.py [--check] [OUT.ico]   (default: src/app/vantorel.ico)
"""
import os
import struct
import sys
import zlib

# (left, top, right, bottom, corner radius, (r, g, b, a)) in a 256-unit square, painted in order.
# Edges sit on multiples of 16 units, whole pixels at 16, 32 and 48 px, so the tiles stay sharp.
SLATE = (38, 52, 69, 255)
RIM = (88, 108, 130, 255)
RED = (226, 40, 34, 255)
WHITE = (246, 246, 246, 255)
DRAWING = [
    (0, 0, 256, 256, 48, RIM),
    (16, 16, 240, 240, 36, SLATE),
    (48, 48, 112, 112, 12, RED),
    (144, 48, 208, 112, 12, WHITE),
    (48, 144, 112, 208, 12, WHITE),
    (144, 144, 208, 208, 12, WHITE),
]
SIZES = [16, 32, 48, 256]
SAMPLES = 4  # per axis


def inside(shape, x, y):
    left, top, right, bottom, radius, _ = shape
    if x < left or x >= right or y < top or y >= bottom:
        return False
    # Only the corner squares need the circle test.
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def render(size):
    """Premultiplied coverage per pixel, then straight RGBA rows, top row first."""
    scale = 256.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied r, g, b and alpha
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    colour = None
                    for shape in DRAWING:
                        if inside(shape, x, y):
                            colour = shape[5]
                    if colour is not None:
                        a = colour[3] / 255.0
                        acc[0] += colour[0] * a
                        acc[1] += colour[1] * a
                        acc[2] += colour[2] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            rgb = [int(round(acc[i] / acc[3])) for i in range(3)]
            row.append((rgb[0], rgb[1], rgb[2], int(round(alpha * 255))))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """A 32-bit icon image: header with the doubled height, BGRA rows bottom-up, then the AND mask."""
    size = len(rows)
    mask_stride = ((size + 31) // 32) * 4
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + bytes(mask)


def icon():
    # The small sizes as plain bitmaps (every Windows reads those), 256 as PNG as usual.
    images = [(size, png(render(size)) if size == 256 else dib(render(size))) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = paths[0] if paths else os.path.join(root, "src", "app", "vantorel.ico")
    data = icon()
    if check:
        with open(path, "rb") as f:
            same = f.read() == data
        print(("%s matches the drawing" if same else "%s differs from the drawing: run scripts/make_icon.py") % path)
        return 0 if same else 1
    with open(path, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (path, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
