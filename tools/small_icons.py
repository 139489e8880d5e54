#!/usr/bin/env python3
"""Writes the timeline's small icons into resources/icons/ as 16 x 16 PNGs: the body key (500),
the channel icons of the name column (locations 501, heights 502, turns 503, notes 504), the
snap marks (467 to 477, 500 for a snap to another dancer, 1101 a snap without a joint), the lock of
the axis edit widget (1100 open, 1101 closed: a snap without a joint is held as if locked), the
arrows of the rotate bars (1900 left, 1901 right, 1902 up, 1903 down, each a turn) and the pop-up
mark of a stance palette's View strip (2200), the ends of the control panel's tempo scale (2100
faster: three chevrons, 2101 slower: one), its continuous-play button (2300, a loop), and the
play (490) and stop (491) buttons of the animation preview panel, the file browser's search
(372, a magnifying glass), back (3900) and forward (3901) buttons, and the control panel's
transport buttons: to the first frame (4650), a frame back (4651), stop (4652), a frame on
(4653), play (4654) and to the last key frame (4655).
Pictures: '#' ink, '+' accent, '.' white, ' ' clear."""
import os

from cursors import png

INK = (40, 40, 40, 255)
ACCENT = (200, 40, 40, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

ICONS = {
    # A body key: a small standing figure.
    500: """
      ###
      ###
       #
    #######
   #   #   #
       #
       #
      # #
     #   #
     #   #
    ##   ##
""",
    # Locations: a cross on the floor.
    501: """
       +
       +
       +
   ####+####
       +
       +
       +
""",
    # Heights: an arrow up from the floor.
    502: """
       +
      +++
     + + +
       +
       +
       +
   #########
""",
    # Turns: a circle with an arrow head.
    503: """
     ####
    #    #
   #      #
   #      #
   #    +++++
    #    +++
     ##   +
""",
    # Notes: a page with lines.
    504: """
  #########
  #.......#
  #.#####.#
  #.......#
  #.#####.#
  #.......#
  #.###...#
  #########
""",
    # Snap marks: the following frames' locations adjusted (467), the height held (468).
    467: """
   ##      +
   ##     ++
   ##   ++++++
   ##     ++
   ##      +
""",
    468: """
      +++
       +
       +
  ###########
""",
    # A joint held in place.
    469: """
      ###
     #...#
    #.....#
    #..+..#
    #.....#
     #...#
      ###
""",
    # Hands (470 on the axis end, 472 and 474 otherwise) and feet (471, 473, 475).
    470: """
     # # #
     # # # #
     #######
     ######
      ####
      ####
""",
    471: """
     ###
     ###
     ###
     #######
     ########
""",
    472: """
   # # #
   # # # #
   #######   +
   ######   ++
    ####   +++
    ####
""",
    473: """
   ###
   ###
   ###       +
   #######  ++
   ######## +++
""",
    474: """
     # # #
   + # # # #
  ++ #######
 +++ ######
      ####
      ####
""",
    475: """
     ###
     ###
   + ###
  ++ #######
 +++ ########
""",
    # The head (476) and the pelvis (477).
    476: """
      ####
     #....#
    #......#
    #.#..#.#
    #......#
     #.##.#
      ####
""",
    477: """
   ##########
   #........#
    #......#
     ##..##
     #    #
     #    #
""",
    # The open lock (1100) and the closed one (1101), which also marks a snap without a joint.
    1100: """
        ####
       #    #
       #    #
            #
     ########
     #++++++#
     #++##++#
     #++##++#
     #++++++#
     ########
""",
    1101: """
      ####
     #    #
     #    #
     #    #
    ########
    #++++++#
    #++##++#
    #++##++#
    #++++++#
    ########
""",
    # The rotate bars' arrows: turns to the left, the right, up and down.
    1900: """

        #
       ##
      #######
     ########+
      ##     +
       #     +
        #   +
           +
""",
    1901: """

        #
        ##
   #######
  +########
  +     ##
  +     #
   +   #
    +
""",
    1902: """
       #
      ###
     #####
    #######
      ###
      ###
      ### +
       ##+
        +
""",
    1903: """
        +
       ##+
      ### +
      ###
      ###
    #######
     #####
      ###
       #
""",
    # A menu pops up here: a triangle pointing down, in the strip's visible rows.
    2200: """
                
                
                
                
                
                
   #########
    #######
     #####
      ###
       #
""",
    # Faster: three chevrons pointing right, low in the square (the tempo scale shows its lower
    # rows only).
    2100: """
                
                
                
                
  #   #   #
   #   #   #
    #   #   #
     #   #   #
    #   #   #
   #   #   #
  #   #   #
""",
    # Slower: one chevron pointing left, low in the square as 2100.
    2101: """
                
                
                
                
        #
       #
      #
     #
      #
       #
        #
""",
    # Continuous play: a loop with an arrow head.
    2300: """
     ######
    #      #
   #        #
   #        #
   #      +++++
    #      +++
     ##     +
""",
    # Play: a triangle pointing right.
    490: """

   ##
   ####
   ######
   ########
   ##########
   ############
   ############
   ##########
   ########
   ######
   ####
   ##
""",
    # Stop: a square.
    491: """


   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
""",
    # Search: a magnifying glass.
    372: """

     ####
    #....#
   #......#
   #......#
   #......#
   #......#
    #....#
     #####
         ###
          ###
           ###
            ##
""",
    # Back: an arrow pointing left.
    3900: """



      #
     ##
    ##########
   ###########
    ##########
     ##
      #
""",
    # Forward: an arrow pointing right.
    3901: """



          #
          ##
   ##########
   ###########
   ##########
          ##
          #
""",
    # To the first frame: a bar and a triangle pointing at it.
    4650: """
 
 
 
  ##        ##
  ##      ####
  ##    ######
  ##  ########
  ############
  ############
  ##  ########
  ##    ######
  ##      ####
  ##        ##
""",
    # A frame back: a small triangle against a bar.
    4651: """
 
 
 
         ## ##
       #### ##
     ###### ##
   ######## ##
  ######### ##
  ######### ##
   ######## ##
     ###### ##
       #### ##
         ## ##
""",
    # Stop: a square.
    4652: """
 
 
 
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
   ##########
""",
    # A frame on: a bar and a small triangle.
    4653: """
 
 
 
  ## ##
  ## ####
  ## ######
  ## ########
  ## #########
  ## #########
  ## ########
  ## ######
  ## ####
  ## ##
""",
    # Play: a triangle.
    4654: """
 
 
 
   ##
   ####
   ######
   ########
   ##########
   ##########
   ########
   ######
   ####
   ##
""",
    # To the last key frame: a triangle pointing at a bar, the key marked.
    4655: """
 
 
 
  ##        ++
  ####      ++
  ######    ++
  ########  ++
  ############
  ############
  ########  ++
  ######    ++
  ####      ++
  ##        ++
""",
}


def parse(picture):
    rows = picture.strip("\n").split("\n")
    colours = {"#": INK, "+": ACCENT, ".": WHITE}
    return [[colours.get((rows[y] if y < len(rows) else "").ljust(16)[x], CLEAR) for x in range(16)] for y in range(16)]


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    os.makedirs(folder, exist_ok=True)
    for number, picture in ICONS.items():
        with open(os.path.join(folder, "%d.png" % number), "wb") as f:
            f.write(png(parse(picture)))


if __name__ == "__main__":
    main()
