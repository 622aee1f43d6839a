#!/usr/bin/env python3
"""Draw the pictures of the top bar, the end-of-level cards and the popup backdrop.

Every picture is a bold, anti-aliased shape on a transparent background, written as an 8-bit RGBA PNG under
assets/ui/sprites/b/. Shapes are drawn white or in their own fixed colours: white ones (cards, buttons, rings)
are tinted by the interface's colours, so one picture serves every button. The pictures are:

    coin        gold coin with a raised rim and a stamped star (money counter, gains)
    diamond     cut blue gem with facets (diamond counter, gains)
    exp         green star badge (the flying experience icons)
    hand        white pointing hand with a dark outline (the tap hint of the first level)
    heart       red heart (behind the revive countdown)
    ring        white ring, 40 px thick, for the radial countdown fill
    card        white rounded rectangle, corner radius 48, drawn nine-sliced
    pill        white fully rounded bar, drawn nine-sliced (buttons, counters)

Each shape is a signed-distance function sampled 4 x 4 times per pixel, so the output is deterministic: running
the tool again gives the same bytes. The game never runs this tool; its output is committed.

Usage: tools/make_ui_sprites_b.py [--out DIR] [--check]
    --out DIR   write there instead of assets/ui/sprites/b
    --check     write nothing; exit 1 if the committed files differ from what the tool makes
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "assets" / "ui" / "sprites" / "b"
SAMPLES = 4


# ---- PNG writing ------------------------------------------------------------------------------------------


def png_bytes(width, height, rows):
    """rows: top to bottom, each a bytes object of width * 4 RGBA values."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# ---- Shapes as signed distances (negative inside), in pixels, y up from the lower-left corner ---------------


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - (hw - r)
        qy = abs(y - cy) - (hh - r)
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d


def polygon(points):
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def ring(cx, cy, r, thickness):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - thickness / 2


def star(cx, cy, outer, inner, points=5, turn=90.0):
    corners = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.radians(turn + i * 180.0 / points)
        corners.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return polygon(corners)


# ---- Painting: layers of (shape, colour), later layers over earlier ones ------------------------------------


def paint(width, height, layers):
    rows = []
    step = 1.0 / SAMPLES
    for row in range(height):
        y0 = height - 1 - row
        line = bytearray()
        for x0 in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = x0 + (sx + 0.5) * step
                    y = y0 + (sy + 0.5) * step
                    r = g = b = a = 0.0
                    for shape, colour in layers:
                        if shape(x, y) <= 0:
                            cr, cg, cb, ca = colour
                            # Straight alpha "over".
                            out_a = ca + a * (1 - ca)
                            if out_a > 0:
                                r = (cr * ca + r * a * (1 - ca)) / out_a
                                g = (cg * ca + g * a * (1 - ca)) / out_a
                                b = (cb * ca + b * a * (1 - ca)) / out_a
                            a = out_a
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                pixel = [acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], alpha]
            else:
                pixel = [0.0, 0.0, 0.0, 0.0]
            line.extend(max(0, min(255, round(v * 255))) for v in pixel)
        rows.append(bytes(line))
    return rows


def rgb(hex_text, alpha=1.0):
    value = int(hex_text.lstrip("#"), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha)


WHITE = (1.0, 1.0, 1.0, 1.0)


def coin():
    c = 64
    return 128, 128, [
        (circle(c, c, 60), rgb("#B8860B")),
        (circle(c, c, 52), rgb("#FFC83D")),
        (ring(c, c, 42, 5), rgb("#E0A106")),
        (star(c, c, 28, 12), rgb("#FFF1B0")),
    ]


def diamond():
    outline = [(64, 8), (120, 78), (100, 108), (28, 108), (8, 78)]
    table = [(40, 108), (88, 108), (100, 78), (28, 78)]
    left = [(8, 78), (28, 78), (64, 8)]
    right = [(100, 78), (120, 78), (64, 8)]
    return 128, 128, [
        (polygon(outline), rgb("#1565C0")),
        (polygon([(64, 16), (110, 78), (94, 102), (34, 102), (18, 78)]), rgb("#42A5F5")),
        (polygon(table), rgb("#90CAF9")),
        (polygon(left), rgb("#1E88E5")),
        (polygon(right), rgb("#64B5F6")),
        (polygon([(52, 100), (60, 100), (44, 84), (36, 84)]), rgb("#E3F2FD")),
    ]


def exp_badge():
    c = 48
    return 96, 96, [
        (circle(c, c, 46), rgb("#1B5E20")),
        (circle(c, c, 40), rgb("#43A047")),
        (star(c, c - 1, 32, 14), rgb("#FFF59D")),
    ]


def hand():
    # A hand pointing up: the index finger, a fist of three folded fingers and a thumb, with a dark outline.
    finger = rounded_box(72, 128, 16, 28, 16)
    fist = rounded_box(84, 70, 40, 38, 22)
    knuckles = union(circle(96, 106, 14), circle(114, 100, 12))
    thumb = rounded_box(44, 82, 14, 26, 14)
    cuff = rounded_box(86, 24, 34, 18, 6)
    body = union(finger, fist, knuckles, thumb)

    def grow(shape, by):
        return lambda x, y: shape(x, y) - by

    return 160, 160, [
        (grow(union(body, cuff), 7), rgb("#263238")),
        (body, rgb("#FFF3E0")),
        (cuff, rgb("#4FC3F7")),
        (rounded_box(72, 146, 8, 6, 5), rgb("#FFCCBC")),
    ]


def heart():
    lobes = union(circle(42, 78, 32), circle(86, 78, 32))
    point = polygon([(14, 66), (114, 66), (64, 10)])
    shape = union(lobes, point)
    return 128, 128, [
        (shape, rgb("#E53935")),
        (circle(42, 88, 12), rgb("#FF8A80")),
    ]


def ring_sprite():
    return 256, 256, [(ring(128, 128, 106, 40), WHITE)]


def card():
    return 128, 128, [(rounded_box(64, 64, 64, 64, 48), WHITE)]


def pill():
    return 128, 128, [(rounded_box(64, 64, 64, 64, 60), WHITE)]


PICTURES = {
    "coin": coin,
    "diamond": diamond,
    "exp": exp_badge,
    "hand": hand,
    "heart": heart,
    "ring": ring_sprite,
    "card": card,
    "pill": pill,
}


def build():
    made = {}
    for name, make in PICTURES.items():
        width, height, layers = make()
        made[name + ".png"] = png_bytes(width, height, paint(width, height, layers))
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=OUT)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    made = build()
    if args.check:
        stale = [name for name, data in made.items()
                 if not (args.out / name).is_file() or (args.out / name).read_bytes() != data]
        for name in stale:
            print(f"{args.out / name} differs from what the tool makes")
        return 1 if stale else 0
    args.out.mkdir(parents=True, exist_ok=True)
    for name, data in made.items():
        (args.out / name).write_bytes(data)
    print(f"wrote {len(made)} pictures to {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
