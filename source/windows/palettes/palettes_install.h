// The palettes' install, at start (from the windows layer's install) and in tests: the stance
// palette and stance edit windows with their items, menus and command tables, the palette-menu
// document kind, and the printing of palettes.
#pragma once

// May be called again.
void pl_palettes_install();
