#!/usr/bin/env python3
"""Makes the soft shadow under raised panels as nine-patch pictures, one for each corner radius in
use (shadow-5.png, shadow-10.png): five rings of fading grey (#E6E3E3) round a box of that radius,
5 pixels lower, each 2 pixels wider than the last, the way the panels drew them as five rectangles.
The box is 2 * radius + 1 pixels, so that its middle row and column are what the view stretches."""
import struct
import zlib
from pathlib import Path

RINGS = 5
DROP = 5  # the rings sit this much lower than the box
GREY = (0xE6, 0xE3, 0xE3)
SAMPLES = 4  # per pixel and direction, for smooth edges


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def shadow(radius):
    widest = 2 + (RINGS - 1) * 2
    box = 2 * radius + 1
    width = 2 * widest + box
    height = width + DROP
    alpha = [[0.0] * width for _ in range(height)]
    for i in range(RINGS):
        grow = 2 + i * 2
        opacity = 0.7 * (RINGS - i) / 15
        left, top = widest - grow, widest - grow + DROP
        right, bottom = widest + box + grow, widest + box + grow + DROP
        for py in range(height):
            for px in range(width):
                hits = sum(
                    inside_rounded(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, left, top, right,
                                   bottom, radius + grow)
                    for sx in range(SAMPLES) for sy in range(SAMPLES))
                a = opacity * hits / SAMPLES ** 2
                alpha[py][px] = a + alpha[py][px] * (1 - a)  # one grey over another
    rows = b"".join(b"\0" + bytes(c for a in row for c in (*GREY, round(a * 255))) for row in alpha)
    return width, height, rows


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(
        b"IEND", b"")


for radius in (5, 10):
    (Path(__file__).parent / f"shadow-{radius}.png").write_bytes(png(*shadow(radius)))
