#!/usr/bin/env python3
"""Draws the home-screen icons of the browser page (platform/web/site/icon-192.png and icon-512.png): a stack of
plates on the game's night blue, the top one cracked, with a golden spark where the blow lands. Run it after
changing the drawing; its output is committed."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ui_sprites import coverage, render, rounded_box, segment, circle  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "web", "site")

NIGHT = (29, 43, 58)
PLATES = [(226, 232, 240), (196, 208, 222), (168, 184, 204), (140, 160, 186)]
CRACK = (60, 70, 92)
SPARK = (255, 196, 64)


def shade_for(size):
    s = size / 512.0

    def shade(x, y):
        x, y = x / s, y / s
        colour = NIGHT
        # The icon is full bleed (maskable): the stack keeps inside the middle 60 %.
        for index, plate in enumerate(PLATES):
            cy = 150 + index * 52
            d = rounded_box(x, y, 256, 512 - cy, 150 - index * 6, 20, 14)
            a = coverage(d * s)
            colour = tuple(int(round(c + (p - c) * a)) for c, p in zip(colour, plate))
        crack = min(segment(x, y, 236, 362, 256, 350, 3, 3), segment(x, y, 256, 350, 246, 340, 3, 2))
        a = coverage(crack * s)
        colour = tuple(int(round(c + (k - c) * a)) for c, k in zip(colour, CRACK))
        spark = circle(x, y, 256, 398, 22)
        a = coverage(spark * s)
        colour = tuple(int(round(c + (k - c) * a)) for c, k in zip(colour, SPARK))
        return colour + (1.0,)

    return shade


def main():
    for size in (192, 512):
        render(f"icon-{size}", size, size, shade_for(size), out=OUT)


if __name__ == "__main__":
    main()
