#!/usr/bin/env python3
"""Writes resources/cursors/: the program's numbered cursors. Cursors 1 to 4 are the desktop's
own (I-beam, cross, plus, watch); the others are 16 x 16 PNGs drawn from the pictures below
('#' black, '.' white, ' ' clear), each with its hot spot ('o' in the picture: a black pixel
that is the point of the mouse). cursors.json names the file or the desktop cursor by number."""
import json
import os
import struct
import zlib

SYSTEM = {1: "ibeam", 2: "cross", 3: "cross", 4: "watch"}

CURSORS = {
    # Resizing a note: the bottom right corner, pulled diagonally.
    1700: """
 .......
 .######.
 .#####.
 .####.
 .#####.
 .##.###.
 .#. .###.
  .   .###.
       .###.
        .###. .
         .###.#.
          .#####.
           .####.
          .#####.
         .######.
          .o.....
""",
    # Inside the selection: the selection moves with the mouse.
    1701: """
       ..
      .##.
     .####.
    ...##...
  .. .##. ..
 .#...##...#.
.############.
.######o#####.
 .#...##...#.
  .. .##. ..
    ...##...
     .####.
      .##.
       ..
""",
    # The grow handle: the selection's end, pulled along the frames.
    1702: """
      .#.
      .#.
   .. .#. ..
  .#. .#. .#.
 .##...#...##.
.######o######.
 .##...#...##.
  .#. .#. .#.
   .. .#. ..
      .#.
      .#.
""",
    # The fade-in handle: a rising ramp and the arrows along it.
    1703: """
          .##.
         .###.
        .####.
       .#####.
      .######.
     .#######.
    .########.
   .#########.
  .##########.
 .###########.
   ..  .
  .#. .#.
 .##...##.
.####o####.
 .##...##.
  .#. .#.
""",
    # Scaling a picture: a corner pulled out of a square.
    4101: """
..........
.########.
.#......#.
.#......#.
.#......#.
.#......#.
.#......#.
.#......#...
.########.##.
..........###.
        .#####.
         .#####.
          .####.
         .#####.
        .######.
         .....o.
""",
    # Rotating a picture: a circle with an arrow head.
    4102: """
     ......
    .######.
   .##....##.
  .##.    .##.
  .#.      .#.
 .##.      .##.
 .#.        .#.
 .#.   o    .#.
 .#.        .#.
 .##.      .##.
  .#.     .###.
  .##.    .####.
   .##.  .######.
    .#.   ......
     .
""",
}

# Moving a picture: the four-way arrow of moving the selection.
CURSORS[4100] = CURSORS[1701]


def mirrored(picture):
    """The picture flipped left to right within the cursor's 16 columns."""
    return "\n".join(row.ljust(16)[::-1].rstrip() for row in picture.split("\n"))


# The fade-out handle: the fade-in's ramp, falling.
CURSORS[1704] = mirrored(CURSORS[1703])

SIZE = 16


def parse(picture):
    rows = picture.strip("\n").split("\n")
    pixels, hot = [], None
    for y in range(SIZE):
        row = rows[y] if y < len(rows) else ""
        line = []
        for x in range(SIZE):
            c = row[x] if x < len(row) else " "
            if c == "o":
                hot = (y, x)
            line.append((0, 0, 0, 255) if c in "#o" else (255, 255, 255, 255) if c == "." else (0, 0, 0, 0))
        pixels.append(line)
    assert hot is not None, "every cursor has its hot spot"
    return pixels, hot


def png(pixels):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "cursors")
    os.makedirs(folder, exist_ok=True)
    table = {str(number): {"system": kind} for number, kind in SYSTEM.items()}
    for number, picture in CURSORS.items():
        pixels, hot = parse(picture)
        name = "%d.png" % number
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(pixels))
        table[str(number)] = {"file": name, "hot": list(hot)}
    with open(os.path.join(folder, "cursors.json"), "w") as f:
        json.dump({"cursors": table}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
