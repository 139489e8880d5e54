#!/usr/bin/env python3
"""Writes resources/icons/document_icons.json: the document icon families ('icns' resources)
that the environment registers at start, each a 32 x 32 PNG of a page with a folded corner and
a band in the colour of its document kind, stored as {"name", "bytes": hex}."""
import json
import os
import struct
import zlib

SIZE = 32
FAMILIES = [  # id, name, band colour
    (401, "Dance", (52, 101, 164)),
    (413, "Dance Clipping", (6, 152, 154)),
    (402, "Stance Palette", (78, 154, 6)),
    (403, "Palette Menu", (206, 92, 0)),
    (419, "Human Skeleton", (164, 0, 0)),
    (131, "Skeleton Information", (117, 80, 123)),
]


def pixel(x, y, band):
    left, right, top, bottom, fold = 6, 26, 2, 30, 7
    if not (left <= x < right and top <= y < bottom):
        return (0, 0, 0, 0)
    # The folded corner at the top right.
    if x - (right - fold) > y - top:
        return (0, 0, 0, 0)
    edge = x in (left, right - 1) or y in (top, bottom - 1) or x - (right - fold) == y - top
    if edge:
        return (40, 40, 40, 255)
    if 18 <= y < 26:
        return band + (255,)
    return (250, 250, 250, 255)


def png(band):
    return png_of(lambda x, y: pixel(x, y, band))


def png_of(colour_at, size=SIZE):
    """A size x size RGBA PNG whose pixel (x, y) is colour_at(x, y), a 4-tuple, for x and y
    counted in SIZE steps across it: larger sizes show the same drawing with larger pixels."""
    rows = b"".join(b"\0" + b"".join(bytes(colour_at(x * SIZE // size, y * SIZE // size)) for x in range(size))
                    for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "resources", "icons", "document_icons.json")
    families = {str(i): {"name": name, "bytes": png(band).hex()} for i, name, band in FAMILIES}
    with open(out, "w") as f:
        json.dump({"icns": families}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
