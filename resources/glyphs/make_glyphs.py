#!/usr/bin/env python3
"""Draws the kit's button glyph bitmaps once (run by hand; the PNGs are kept
in the tree). Each bitmap holds two 16x16 glyphs side by side: the normal
one and the greyed one shown while the button is disabled."""
import os
import struct
import zlib

W = H = 16
HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, pixels, width, height):
    raw = b"".join(b"\x00" + bytes(sum((pixels[y][x] for x in range(width)), ()))
                   for y in range(height))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def tri(pts):
    """Pixels inside a triangle (x, y) points."""
    (x1, y1), (x2, y2), (x3, y3) = pts
    out = set()
    for y in range(H):
        for x in range(W):
            px, py = x + 0.5, y + 0.5
            d1 = (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2)
            d2 = (px - x3) * (y2 - y3) - (x2 - x3) * (py - y3)
            d3 = (px - x1) * (y3 - y1) - (x3 - x1) * (py - y1)
            neg = d1 < 0 or d2 < 0 or d3 < 0
            pos = d1 > 0 or d2 > 0 or d3 > 0
            if not (neg and pos):
                out.add((x, y))
    return out


def rect(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1) for y in range(y0, y1)}


def line(x0, y0, x1, y1, t=2):
    out = set()
    n = max(abs(x1 - x0), abs(y1 - y0)) * 2 + 1
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        y = y0 + (y1 - y0) * i / n
        out |= rect(int(x), int(y), int(x) + t, int(y) + t)
    return out


SHAPES = {
    "DBN_PRIMERO": rect(3, 3, 5, 13) | tri([(12, 3), (12, 13), (6, 8)]),
    "DBN_ANTERIOR": tri([(11, 3), (11, 13), (5, 8)]),
    "DBN_PROXIMO": tri([(5, 3), (5, 13), (11, 8)]),
    "DBN_ULTIMO": tri([(4, 3), (4, 13), (10, 8)]) | rect(11, 3, 13, 13),
    "DBN_INSERTAR": rect(7, 2, 9, 14) | rect(2, 7, 14, 9),
    "DBN_BORRAR": rect(2, 7, 14, 9),
    "DBN_EDITAR": line(3, 12, 12, 3) | rect(2, 13, 5, 14),
    "DBN_APLICAR": line(2, 8, 6, 12) | line(6, 12, 13, 3),
    "DBN_CANCELAR": line(3, 3, 12, 12) | line(12, 3, 3, 12),
    "DBN_REFRESCAR": (rect(3, 3, 13, 5) | rect(3, 11, 13, 13) | rect(3, 3, 5, 9)
                      | rect(11, 7, 13, 13) | tri([(11, 1), (11, 7), (14, 4)])),
    "KPFIELD": rect(2, 3, 14, 5) | rect(2, 7, 14, 9) | rect(2, 11, 10, 13),
    "NOTAS": rect(3, 2, 13, 3) | rect(3, 13, 13, 14) | rect(3, 2, 4, 14) | rect(12, 2, 13, 14)
             | rect(5, 5, 11, 6) | rect(5, 8, 11, 9) | rect(5, 11, 9, 12),
    "NOTASB": rect(3, 2, 13, 14),
    "FECHA": rect(2, 3, 14, 6) | rect(2, 3, 3, 14) | rect(13, 3, 14, 14) | rect(2, 13, 14, 14)
             | rect(5, 8, 7, 10) | rect(9, 8, 11, 10),
    # A printer: the sheet fed in on top, the body, the printed sheet out below.
    "IMPRIMIR": (rect(4, 1, 12, 2) | rect(4, 1, 5, 6) | rect(11, 1, 12, 6)
                 | rect(1, 6, 15, 7) | rect(1, 6, 2, 12) | rect(14, 6, 15, 12) | rect(1, 11, 15, 12)
                 | rect(12, 8, 14, 9)
                 | rect(4, 10, 12, 11) | rect(4, 10, 5, 15) | rect(11, 10, 12, 15) | rect(4, 14, 12, 15)),
    # A grid: a frame with the title row filled and the cell lines.
    "GRILLA": (rect(1, 2, 15, 3) | rect(1, 13, 15, 14) | rect(1, 2, 2, 14) | rect(14, 2, 15, 14)
               | rect(1, 3, 15, 5) | rect(1, 8, 15, 9) | rect(6, 2, 7, 14) | rect(10, 2, 11, 14)),
    "QBE": rect(3, 3, 9, 4) | rect(3, 9, 9, 10) | rect(3, 3, 4, 10) | rect(8, 3, 9, 10)
           | line(9, 9, 13, 13),
}

NORMAL = (0, 0, 128, 255)
GREY = (128, 128, 128, 255)
CLEAR = (0, 0, 0, 0)

for name, shape in SHAPES.items():
    pixels = [[CLEAR] * (2 * W) for _ in range(H)]
    for (x, y) in shape:
        if 0 <= x < W and 0 <= y < H:
            pixels[y][x] = NORMAL
            pixels[y][x + W] = GREY
    png(os.path.join(HERE, name + ".png"), pixels, 2 * W, H)

# The help cursor: a 32x32 arrow with a question mark beside it, its hot spot
# at the arrow's tip (0, 0).
C = 32
arrow = set()
for y in range(17):
    for x in range(y // 1 + 1):
        if x <= y * 0.6:
            arrow.add((x, y))
question = (rect(18, 4, 26, 6) | rect(24, 4, 26, 11) | rect(20, 10, 26, 12) | rect(20, 10, 22, 15)
            | rect(20, 17, 22, 19))
pixels = [[CLEAR] * C for _ in range(C)]
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
for (x, y) in arrow | question:
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            if 0 <= x + dx < C and 0 <= y + dy < C and pixels[y + dy][x + dx] == CLEAR:
                pixels[y + dy][x + dx] = WHITE
for (x, y) in arrow | question:
    pixels[y][x] = BLACK
os.makedirs(os.path.join(HERE, "..", "cursors"), exist_ok=True)
png(os.path.join(HERE, "..", "cursors", "AYUDA.png"), pixels, C, C)
