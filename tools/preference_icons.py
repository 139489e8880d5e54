#!/usr/bin/env python3
"""Writes the icons of the Preferences dialog's list into resources/icons/ as 32 x 32 PNGs: the
preference panels general (2353), units (2351), windows (2352) and joint names (2354), and the
mark of a plug-in that failed to load (4600)."""
import os

from document_icons import png_of

INK = (40, 40, 40, 255)
PAPER = (250, 250, 250, 255)
BLUE = (52, 101, 164, 255)
GREEN = (78, 154, 6, 255)
ORANGE = (206, 92, 0, 255)
RED = (190, 20, 20, 255)
GREY = (150, 150, 150, 255)
CLEAR = (0, 0, 0, 0)


def inside(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def framed(x, y, left, top, right, bottom, fill):
    """The colour of (x, y) in a box with an ink edge, or None outside it."""
    if not inside(x, y, left, top, right, bottom):
        return None
    if x in (left, right - 1) or y in (top, bottom - 1):
        return INK
    return fill


def general(x, y):
    # Three switches: slots with a knob each, left, right, left.
    for row, knob_left in ((6, True), (14, False), (22, True)):
        if inside(x, y, 4, row, 28, row + 5):
            knob = inside(x, y, 5, row, 13, row + 5) if knob_left else inside(x, y, 19, row, 27, row + 5)
            if knob:
                return BLUE
            return INK if y in (row, row + 4) or x in (4, 27) else PAPER
    return CLEAR


def units(x, y):
    # A ruler lying across with marks of two lengths.
    colour = framed(x, y, 2, 10, 30, 22, (236, 196, 90, 255))
    if colour is None:
        return CLEAR
    if 11 <= y < 15 + (3 if (x - 4) % 6 == 0 else 0) and (x - 4) % 3 == 0 and 3 <= x < 29:
        return INK
    return colour


def windows(x, y):
    # Two windows, the front one with a title bar.
    for left, top, bar in ((12, 12, BLUE), (3, 4, GREEN)):
        colour = framed(x, y, left, top, left + 17, top + 15, PAPER)
        if colour is not None:
            if colour is PAPER and y < top + 4:
                return bar
            return colour
    return CLEAR


def joint_names(x, y):
    # A chain of joints down the left, a line of text beside each.
    for row, indent, colour in ((5, 3, RED), (14, 7, GREEN), (23, 11, BLUE)):
        cx, cy = indent + 2, row + 2
        if (x - cx) ** 2 + (y - cy) ** 2 <= 6:
            return colour
        if inside(x, y, indent + 7, row + 1, 29, row + 3):
            return INK
    if (x == 5 and 9 <= y < 16) or (x == 9 and 18 <= y < 25):
        return GREY
    return CLEAR


def failed_plug_in(x, y):
    # A plug with a red cross over it.
    if abs((x - 16) - (y - 16)) <= 1 and 6 <= x < 27 or abs((x - 16) + (y - 16)) <= 1 and 6 <= x < 27:
        return RED
    if inside(x, y, 9, 8, 23, 20):
        return framed(x, y, 9, 8, 23, 20, GREY)
    if inside(x, y, 12, 2, 14, 8) or inside(x, y, 18, 2, 20, 8) or inside(x, y, 15, 20, 17, 29):
        return INK
    return CLEAR


ICONS = {2353: general, 2351: units, 2352: windows, 2354: joint_names, 4600: failed_plug_in}


def main():
    folder = os.path.join(os.path.dirname(__file__), "..", "resources", "icons")
    for number, draw in ICONS.items():
        with open(os.path.join(folder, f"{number}.png"), "wb") as f:
            f.write(png_of(draw))


if __name__ == "__main__":
    main()
