#!/usr/bin/env python3
"""Writes the icons the desktop shows for the program and for its own files, into
desktop/icons/hicolor/<size>x<size>/{apps,mimetypes}/ (cmake --install puts them in the hicolor
theme): the program's icon, a zoetrope's drum with a dancer inside it, and one page for each
file kind of desktop/zelvatrope.xml, drawn as the program draws its document icons (the page
of document_icons.py with its kind's coloured band; a script as a page of lines)."""
import math
import os

from document_icons import FAMILIES, pixel, png_of
from file_icons import CLEAR, EDGE, pixel_of_page

SIZES = (32, 64, 128)
BANDS = {name: band for _, name, band in FAMILIES}


def program(x, y):
    """The drum, its slits every 30 degrees, and a dancer with an arm raised inside it."""
    cx = cy = 15.5
    d = math.hypot(x - cx, y - cy)
    if d > 15:
        return CLEAR
    if d > 12:
        slit = int((math.degrees(math.atan2(y - cy, x - cx)) + 360) % 30) < 6
        return (250, 245, 225, 255) if slit else EDGE
    limbs = [((16, 12), (16, 20)), ((16, 14), (11, 9)), ((16, 14), (21, 17)), ((16, 20), (12, 26)),
             ((16, 20), (20, 26))]
    for (ax, ay), (bx, by) in limbs:
        length2 = (bx - ax) ** 2 + (by - ay) ** 2
        t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
        if math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) < 1.3:
            return BANDS["Dance"] + (255,)
    if math.hypot(x - 16, y - 9) < 2.6:
        return BANDS["Dance"] + (255,)
    return (250, 245, 225, 255)


# The file kinds: the icon's name (its MIME type with '-' for '/') and how it is drawn.
KINDS = [
    ("application-x-zelvatrope-dance", lambda x, y: pixel(x, y, BANDS["Dance"])),
    ("application-x-zelvatrope-stance-palette", lambda x, y: pixel(x, y, BANDS["Stance Palette"])),
    ("application-x-zelvatrope-figure", lambda x, y: pixel(x, y, BANDS["Human Skeleton"])),
    ("application-x-zelvatrope-job", lambda x, y: pixel(x, y, (193, 125, 17))),
    ("application-x-zelvatrope-script", lambda x, y: pixel_of_page(x, y, BANDS["Dance"])),
]


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "desktop", "icons", "hicolor")
    for size in SIZES:
        drawings = [("apps", "zelvatrope", program)] + [("mimetypes", name, draw) for name, draw in KINDS]
        for context, name, draw in drawings:
            folder = os.path.join(out, "%dx%d" % (size, size), context)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(png_of(draw, size))


if __name__ == "__main__":
    main()
