#!/usr/bin/env python3
"""Draws the interface's generated sprites into assets/ui/sprites/ as PNG files.

Every shape is drawn from a signed distance (negative inside, in pixels), so edges are smooth at any size.
Most sprites are white and take their colour from the image that shows them; the dial background and the
hand pointer carry their own colours. Run from anywhere: python3 tools/make_ui_sprites.py
"""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui", "sprites")

WHITE = (255, 255, 255)
INK = (28, 32, 48)
DIAL = (34, 40, 64)
RIM = (236, 240, 250)
SKIN = (255, 214, 170)


def write_png(path, width, height, pixels):
    """`pixels` holds rows from the top, each a bytearray of RGBA."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def coverage(distance):
    """The share of a pixel that a shape covers, from the distance of the pixel's centre to its edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def render(name, width, height, shade, out=OUT):
    """`shade(x, y)` gives (r, g, b, a) with a in 0..1 for the pixel centre (x, y), y pointing up; the picture goes
    to `out`/`name`.png."""
    rows = []
    for row in range(height):
        y = height - row - 0.5
        line = bytearray()
        for column in range(width):
            r, g, b, a = shade(column + 0.5, y)
            line += bytes((r, g, b, int(round(max(0.0, min(1.0, a)) * 255))))
        rows.append(line)
    write_png(os.path.join(out, name + ".png"), width, height, rows)


# ---- Distances ----

def circle(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


def rounded_box(x, y, cx, cy, half_w, half_h, radius):
    qx = abs(x - cx) - half_w + radius
    qy = abs(y - cy) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by, radius_a, radius_b):
    """A capsule whose radius runs from `radius_a` at a to `radius_b` at b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - dx * t, y - ay - dy * t) - (radius_a + (radius_b - radius_a) * t)


def polygon(x, y, points):
    inside = False
    best = float("inf")
    count = len(points)
    for i in range(count):
        ax, ay = points[i]
        bx, by = points[(i + 1) % count]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
        best = min(best, segment(x, y, ax, ay, bx, by, 0.0, 0.0))
    return -best if inside else best


def union(*distances):
    return min(distances)


# ---- Fills ----

def solid(colour, distance):
    return colour + (coverage(distance),)


def outlined(fill, outline, distance, width):
    """A shape filled with `fill` and edged inside with `width` pixels of `outline`."""
    a = coverage(distance)
    inner = coverage(distance + width)
    colour = tuple(int(round(o + (f - o) * inner)) for f, o in zip(fill, outline))
    return colour + (a,)


def main():
    os.makedirs(OUT, exist_ok=True)

    # The dial: a dark half disc with a light rim, centred on its bottom edge, with a hub below the centre.
    w, h = 512, 288
    cx, cy = w / 2, 32

    def dial(x, y):
        disc = max(circle(x, y, cx, cy, 248), cy - 8 - y)
        shape = union(disc, circle(x, y, cx, cy, 30))
        return outlined(DIAL, RIM, shape, 10)
    render("dial_back", w, h, dial)

    # The band arc: a white half ring in the lower half of a square, centred on the bottom edge, for a radial
    # fill of 180 degrees about that edge (angles stay true in a square).
    size = 512

    def arc(x, y):
        r = math.hypot(x - size / 2, y)
        return solid(WHITE, max(r - 236, 168 - r, -y))
    render("band_arc", size, size, arc)

    # The needle: a tapered pointer standing up from its pivot near the bottom.
    def needle(x, y):
        shape = union(segment(x, y, 32, 40, 32, 236, 13, 3), circle(x, y, 32, 40, 22))
        return outlined(WHITE, INK, shape, 4)
    render("needle", 64, 256, needle)

    # Bars: a rounded bar (sliced, 24 px ends) and its fill, drawn as wide as a bar so that a filled image, which
    # stretches rather than slices, keeps round ends.
    render("bar_back", 96, 48, lambda x, y: outlined(INK, WHITE, rounded_box(x, y, 48, 24, 47, 23, 22), 4))
    render("bar_fill", 512, 48, lambda x, y: solid(WHITE, rounded_box(x, y, 256, 24, 254, 22, 20)))

    # Round dots: the unlit ring and the lit mark inside it.
    render("dot_off", 64, 64, lambda x, y: outlined(INK, WHITE, circle(x, y, 32, 32, 30), 6))
    render("dot_on", 64, 64, lambda x, y: solid(WHITE, circle(x, y, 32, 32, 20)))

    # Level points: a badge with a dark face (off) or a white face to be tinted (on).
    render("point_off", 96, 96, lambda x, y: outlined((90, 96, 120), WHITE, circle(x, y, 48, 48, 46), 7))
    render("point_on", 96, 96, lambda x, y: outlined((255, 196, 40), WHITE, circle(x, y, 48, 48, 46), 7))

    # A plain disc, a ring for radial fills, a soft glow and a line with round ends.
    render("circle", 128, 128, lambda x, y: solid(WHITE, circle(x, y, 64, 64, 62)))
    render("ring", 128, 128, lambda x, y: solid(WHITE, abs(circle(x, y, 64, 64, 54)) - 9))
    render("glow", 64, 64, lambda x, y: WHITE + (max(0.0, 1 - math.hypot(x - 32, y - 32) / 32) ** 2,))
    render("line", 64, 16, lambda x, y: solid(WHITE, rounded_box(x, y, 32, 8, 31, 7, 7)))

    # Generic shapes for buttons and panels (sliced: 48 px and 40 px borders).
    render("button_rounded", 128, 128, lambda x, y: solid(WHITE, rounded_box(x, y, 64, 64, 63, 63, 44)))
    render("button_outline", 128, 128,
           lambda x, y: outlined(WHITE, INK, rounded_box(x, y, 64, 64, 63, 63, 44), 6))
    render("panel_rounded", 128, 128, lambda x, y: solid(WHITE, rounded_box(x, y, 64, 64, 63, 63, 36)))

    # The hint bubble: a rounded box with a tail at the bottom centre (sliced: 48 px sides, 64 px bottom).
    def bubble(x, y):
        box = rounded_box(x, y, 128, 80, 124, 46, 30)
        tail = polygon(x, y, [(108, 40), (148, 40), (128, 6)])
        return outlined(WHITE, INK, union(box, tail), 5)
    render("hint_bubble", 256, 128, bubble)

    # The tutorial hand: an index finger pointing up from the left edge of a fist, the thumb folded across the
    # front, skin toned with a dark outline.
    def hand(x, y):
        finger = segment(x, y, 40, 88, 40, 148, 14, 14)
        palm = rounded_box(x, y, 74, 58, 48, 42, 26)
        knuckles = union(circle(x, y, 66, 94, 13), circle(x, y, 90, 92, 13), circle(x, y, 110, 84, 11))
        base = outlined(SKIN, INK, union(finger, palm, knuckles), 5)
        thumb = outlined(SKIN, INK, segment(x, y, 34, 50, 78, 66, 12, 12), 5)
        a = thumb[3]
        colour = tuple(int(round(b + (t - b) * a)) for b, t in zip(base[:3], thumb[:3]))
        return colour + (max(base[3], a),)
    render("hand_pointer", 128, 160, hand)

    # The experience icon: a five-pointed star.
    def star(x, y):
        points = []
        for i in range(10):
            radius = 30 if i % 2 == 0 else 13
            angle = math.pi / 2 + i * math.pi / 5
            points.append((32 + radius * math.cos(angle), 32 + radius * math.sin(angle)))
        return outlined((255, 214, 64), WHITE, polygon(x, y, points) - 1, 3)
    render("exp_star", 64, 64, star)

    # The win burst: a confetti strip (turned as it flies) and a four-pointed sparkle with a soft glow.
    render("confetti", 32, 32, lambda x, y: solid(WHITE, rounded_box(x, y, 16, 16, 14, 6, 2)))

    def sparkle(x, y):
        d = math.hypot(x - 32, y - 32)
        # The points' width shrinks towards their tips: a star of two crossed, tapered bars.
        bars = min(abs(x - 32) - 4 * max(0.0, 1 - abs(y - 32) / 30), abs(y - 32) - 4 * max(0.0, 1 - abs(x - 32) / 30))
        core = coverage(max(bars, d - 30))
        halo = max(0.0, 1 - d / 16) ** 2 * 0.8
        return WHITE + (max(core, halo),)
    render("sparkle", 64, 64, sparkle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
