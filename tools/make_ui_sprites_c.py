#!/usr/bin/env python3
"""Draws the sprites of the menu, the city screen, the options popup, the rating prompt and the shop list into
assets/ui/sprites/c/ as PNG files.

Shapes come from the signed distances of tools/make_ui_sprites.py, so edges are smooth at any size. Icons are
white with a dark outline and take their colour from the image that shows them; button faces and shop cards
carry their own colours, since the code tints them only to dim them. Run from anywhere:
python3 tools/make_ui_sprites_c.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_ui_sprites  # noqa: E402
from make_ui_sprites import circle, outlined, polygon, rounded_box, segment, solid, union  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui", "sprites", "c")


def render(name, width, height, shade):
    make_ui_sprites.render(name, width, height, shade, OUT)

WHITE = (255, 255, 255)
INK = (28, 32, 48)
GOLD = (255, 196, 40)
GREEN = (46, 190, 90)
GREY = (120, 126, 140)
BLUE = (52, 120, 236)
RED = (232, 56, 56)
CYAN = (80, 220, 255)
STAR_OFF = (92, 98, 120)


def over(top, bottom):
    """`top` drawn over `bottom`, both (r, g, b, a)."""
    a = top[3]
    colour = tuple(int(round(b + (t - b) * a)) for t, b in zip(top[:3], bottom[:3]))
    return colour + (max(a, bottom[3]),)


def subtract(a, b):
    return max(a, -b)


def star_points(cx, cy, outer, inner):
    points = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi / 2 + i * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def cross(x, y, cx, cy, half, width):
    return union(segment(x, y, cx - half, cy - half, cx + half, cy + half, width, width),
                 segment(x, y, cx - half, cy + half, cx + half, cy - half, width, width))


# ---- Icons (128 x 128, white on a dark outline) ----

def figure(x, y):
    head = circle(x, y, 64, 100, 18)
    body = rounded_box(x, y, 64, 58, 26, 24, 12)
    arms = union(segment(x, y, 40, 74, 18, 48, 9, 8), segment(x, y, 88, 74, 110, 48, 9, 8))
    legs = union(segment(x, y, 52, 38, 46, 8, 10, 9), segment(x, y, 76, 38, 82, 8, 10, 9))
    return outlined(WHITE, INK, union(head, body, arms, legs), 5)


def helmet(x, y):
    dome = max(circle(x, y, 64, 52, 50), 40 - y)
    brim = rounded_box(x, y, 64, 38, 58, 9, 8)
    visor = rounded_box(x, y, 64, 58, 28, 9, 8)
    return over(solid(INK, visor), outlined(WHITE, INK, union(dome, brim), 5))


def glove(x, y):
    palm = rounded_box(x, y, 62, 54, 34, 34, 22)
    knuckles = union(circle(x, y, 42, 86, 13), circle(x, y, 62, 90, 14), circle(x, y, 82, 86, 13))
    thumb = segment(x, y, 98, 58, 110, 80, 12, 11)
    cuff = rounded_box(x, y, 62, 14, 30, 12, 6)
    return outlined(WHITE, INK, union(palm, knuckles, thumb, cuff), 5)


def coin(x, y):
    face = outlined(GOLD, (170, 110, 10), circle(x, y, 32, 32, 30), 5)
    mark = solid((170, 110, 10), abs(circle(x, y, 32, 32, 15)) - 3)
    return over(mark, face)


def diamond(x, y):
    gem = polygon(x, y, [(32, 6), (60, 38), (50, 54), (14, 54), (4, 38)])
    facet = solid(WHITE, segment(x, y, 14, 40, 50, 40, 2, 2))
    return over(facet, outlined(CYAN, INK, gem, 4))


def city(x, y):
    towers = union(rounded_box(x, y, 34, 50, 18, 42, 3), rounded_box(x, y, 72, 66, 18, 58, 3),
                   rounded_box(x, y, 104, 40, 16, 32, 3))
    roof = polygon(x, y, [(54, 124), (90, 124), (72, 127)])
    base = outlined(WHITE, INK, union(towers, roof), 5)
    windows = union(*[rounded_box(x, y, wx, wy, 4, 5, 1) for wx in (28, 40, 66, 78, 98, 110)
                      for wy in (30, 54) if not (wx > 90 and wy > 60)])
    return over(solid(INK, windows), base)


def gear(x, y):
    angle = math.atan2(y - 64, x - 64)
    radius = 46 + 10 * max(-1.0, min(1.0, 3 * math.cos(8 * angle)))
    body = math.hypot(x - 64, y - 64) - radius
    return outlined(WHITE, INK, subtract(body, circle(x, y, 64, 64, 18)), 5)


def badge(x, y):
    disc = outlined(RED, WHITE, circle(x, y, 32, 32, 30), 5)
    bang = union(segment(x, y, 32, 46, 32, 28, 5, 4), circle(x, y, 32, 17, 5))
    return over(solid(WHITE, bang), disc)


def arrow_up(x, y):
    head = polygon(x, y, [(64, 118), (112, 66), (82, 66), (82, 12), (46, 12), (46, 66), (16, 66)])
    return outlined(WHITE, INK, head, 5)


def close(x, y):
    disc = outlined(RED, WHITE, circle(x, y, 48, 48, 46), 6)
    return over(solid(WHITE, cross(x, y, 48, 48, 16, 6)), disc)


def speaker(x, y):
    return union(rounded_box(x, y, 30, 64, 14, 18, 4), polygon(x, y, [(36, 64), (70, 100), (70, 28)]))


def voice_on(x, y):
    waves = union(max(abs(circle(x, y, 66, 64, 22)) - 5, 70 - x, abs(y - 64) - 26),
                  max(abs(circle(x, y, 66, 64, 42)) - 5, 70 - x, abs(y - 64) - 40))
    return outlined(WHITE, INK, union(speaker(x, y), waves), 5)


def voice_off(x, y):
    return over(solid(RED, cross(x, y, 96, 64, 16, 7)), outlined(WHITE, INK, speaker(x, y), 5))


def phone(x, y):
    return subtract(rounded_box(x, y, 64, 64, 26, 46, 10), rounded_box(x, y, 64, 68, 17, 32, 3))


def shake_on(x, y):
    lines = union(segment(x, y, 22, 40, 22, 88, 5, 5), segment(x, y, 8, 50, 8, 78, 5, 5),
                  segment(x, y, 106, 40, 106, 88, 5, 5), segment(x, y, 120, 50, 120, 78, 5, 5))
    return outlined(WHITE, INK, union(phone(x, y), lines), 4)


def shake_off(x, y):
    return over(solid(RED, cross(x, y, 100, 30, 16, 7)), outlined(WHITE, INK, phone(x, y), 4))


# ---- Faces (sliced 48 px rounded boxes with baked colours) ----

def face(colour):
    return lambda x, y: outlined(colour, INK, rounded_box(x, y, 64, 64, 63, 63, 40), 6)


def lock_face(x, y):
    card = outlined(GREY, INK, rounded_box(x, y, 64, 64, 63, 63, 40), 6)
    shackle = max(abs(circle(x, y, 64, 70, 14)) - 4, 70 - y)
    body = rounded_box(x, y, 64, 58, 20, 14, 4)
    return over(solid(INK, union(shackle, body)), card)


def star_on(x, y):
    return outlined(GOLD, (170, 110, 10), polygon(x, y, star_points(64, 62, 60, 26)) - 1, 6)


def star_off(x, y):
    return outlined(STAR_OFF, (60, 64, 80), polygon(x, y, star_points(64, 62, 60, 26)) - 1, 6)


def main():
    os.makedirs(OUT, exist_ok=True)
    render("icon_figure", 128, 128, figure)
    render("icon_helmet", 128, 128, helmet)
    render("icon_glove", 128, 128, glove)
    render("icon_coin", 64, 64, coin)
    render("icon_diamond", 64, 64, diamond)
    render("icon_city", 128, 128, city)
    render("icon_gear", 128, 128, gear)
    render("icon_arrow_up", 128, 128, arrow_up)
    render("badge", 64, 64, badge)
    render("close", 96, 96, close)
    render("voice_on", 128, 128, voice_on)
    render("voice_off", 128, 128, voice_off)
    render("shake_on", 128, 128, shake_on)
    render("shake_off", 128, 128, shake_off)
    render("face_green", 128, 128, face(GREEN))
    render("face_grey", 128, 128, face(GREY))
    render("face_blue", 128, 128, face(BLUE))
    render("face_gold", 128, 128, face(GOLD))
    render("face_white", 128, 128, face(WHITE))
    render("face_lock", 128, 128, lock_face)
    render("star_on", 128, 128, star_on)
    render("star_off", 128, 128, star_off)
    return 0


if __name__ == "__main__":
    sys.exit(main())
