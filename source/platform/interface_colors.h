// Named interface colours: a colour kind names a role (dialog background, placard text ...);
// with the appearance layer (en_appearance_version > 0) the theme's colour for the role is
// used, otherwise a fixed colour.
#pragma once

#include <cstdint>

#include "platform/graphics_manager.h"

// The fixed colour of a kind (matte untouched); false with black for a kind without one.
bool clr_color_get_f(int16_t kind, gm_color_type* colour);
// The port's background colour for the kind (theme brush, else fixed, else colour index 0).
void clr_window_background_set(int16_t kind);
// The port's text (fore) colour for the kind (theme text colour, else fixed, else index 1).
void clr_text_color_set(int16_t kind);
// The port's fore colour for the kind (fixed, else colour index 1).
void clr_foreground_color_set(int16_t kind);
