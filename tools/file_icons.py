#!/usr/bin/env python3
"""Writes the colour icons that file lists, file buttons and folder pop-ups show beside a file's
name, as resources/icons/<id>.png (32 x 32): the program's dances and stance palettes (the
document icon families of document_icons.py, also as the small icons of their older formats),
and the small icons of the file formats of folders, disks, documents, pictures and
applications, the computer, the network and the recent items, drawn here."""
import math
import os

from document_icons import FAMILIES, SIZE, png, png_of

CLEAR = (0, 0, 0, 0)
EDGE = (40, 40, 40, 255)


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - 1 - radius)
    cy = min(max(y, top + radius), bottom - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def shape(x, y, left, top, right, bottom, radius, fill):
    """A rounded rectangle filled with fill and edged in EDGE; None outside it."""
    if not inside_rounded(x, y, left, top, right, bottom, radius):
        return None
    if not inside_rounded(x, y, left + 1, top + 1, right - 1, bottom - 1, max(radius - 1, 0)):
        return EDGE
    return fill


def document(x, y):
    return pixel_of_page(x, y, (150, 150, 150))


def pixel_of_page(x, y, band):
    left, right, top, bottom, fold = 6, 26, 2, 30, 7
    if not (left <= x < right and top <= y < bottom) or x - (right - fold) > y - top:
        return CLEAR
    if x in (left, right - 1) or y in (top, bottom - 1) or x - (right - fold) == y - top:
        return EDGE
    if 10 <= y < 26 and y % 3 == 1 and left + 3 <= x < right - 3:
        return band + (255,)
    return (250, 250, 250, 255)


def folder_of(body, tab):
    def draw(x, y):
        return shape(x, y, 3, 9, 29, 28, 2, body) or shape(x, y, 3, 5, 15, 12, 2, tab) or CLEAR
    return draw


def no_entry(x, y):
    """A folder whose contents cannot be read: greyed, with a bar across."""
    if 10 <= x < 22 and 17 <= y < 20:
        return (200, 40, 40, 255)
    return folder_of((200, 200, 200, 255), (160, 160, 160, 255))(x, y)


def picture(x, y):
    frame = shape(x, y, 3, 6, 29, 26, 1, "inside")
    if frame != "inside":
        return frame or CLEAR
    if y > 22 - (x % 12 if x < 15 else 12 - x % 12) * 0.8:
        return (80, 140, 60, 255)
    if math.hypot(x - 22, y - 11) < 3:
        return (240, 200, 40, 255)
    return (150, 200, 240, 255)


def application(x, y):
    d = abs(x - 15.5) + abs(y - 15.5)
    if d > 13:
        return CLEAR
    return EDGE if d > 12 else (180, 120, 200, 255)


def disk(body, light):
    def draw(x, y):
        if 21 <= x < 24 and 21 <= y < 23:
            return light
        return shape(x, y, 2, 10, 30, 26, 3, body) or CLEAR
    return draw


def optical(x, y):
    d = math.hypot(x - 15.5, y - 15.5)
    if d > 14 or d < 3:
        return CLEAR
    if d > 13 or d < 4:
        return EDGE
    return (200, 205, 220, 255) if d > 6 else (230, 230, 235, 255)


def computer(x, y):
    if 12 <= x < 20 and 23 <= y < 27:
        return EDGE
    if 8 <= x < 24 and 27 <= y < 29:
        return EDGE
    screen = shape(x, y, 5, 8, 27, 23, 1, (70, 110, 170, 255))
    return (shape(x, y, 2, 4, 30, 24, 2, (205, 205, 205, 255)) or CLEAR) if screen is None else screen


def network(x, y):
    nodes = [(16, 7), (6, 24), (26, 24)]
    for nx, ny in nodes:
        d = math.hypot(x - nx, y - ny)
        if d <= 4:
            return EDGE if d > 3 else (110, 170, 90, 255)
    for (ax, ay), (bx, by) in [(nodes[0], nodes[1]), (nodes[0], nodes[2]), (nodes[1], nodes[2])]:
        length = math.hypot(bx - ax, by - ay)
        t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / (length * length)
        if 0 <= t <= 1 and math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) < 0.8:
            return EDGE
    return CLEAR


def recent(x, y):
    d = math.hypot(x - 15.5, y - 15.5)
    if d > 14:
        return CLEAR
    if d > 12.5:
        return EDGE
    hand_up = abs(x - 15.5) < 1 and 6 <= y <= 16
    hand_right = abs(y - 15.5) < 1 and 15 <= x <= 23
    return EDGE if hand_up or hand_right else (250, 245, 225, 255)


OWN_DOCUMENTS = {401: 401, 402: 402, 301: 401, 302: 402}  # icon id: its document family

# Small icons of the file formats ('fdrp' 350, unknown 351, 'APPL' 352, 'hdsk' 354, 'srvr' 356,
# 'CDRM' 357, 'DESK' 358, 'PICT' 359, 'fdna' 360), the network 361 and the recent items 426.
ICONS = [
    (350, folder_of((140, 190, 240, 255), (88, 150, 214, 255))),
    (351, document),
    (352, application),
    (354, disk((190, 190, 190, 255), (80, 200, 80, 255))),
    (356, disk((150, 170, 200, 255), (240, 200, 40, 255))),
    (357, optical),
    (358, computer),
    (359, picture),
    (360, no_entry),
    (361, network),
    (426, recent),
]


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "resources", "icons")
    bands = {i: band for i, _, band in FAMILIES}
    for i, family in OWN_DOCUMENTS.items():
        with open(os.path.join(out, "%d.png" % i), "wb") as f:
            f.write(png(bands[family]))
    for i, draw in ICONS:
        with open(os.path.join(out, "%d.png" % i), "wb") as f:
            f.write(png_of(draw))


if __name__ == "__main__":
    main()
