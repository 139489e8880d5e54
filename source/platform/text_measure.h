// Text measured outside any drawing, in a private one-pixel port set to the font asked for.
#pragma once

#include <cstdint>

// Width in pixels of length Mac Roman bytes in a font and size (plain style); 0 for none.
int16_t tm_text_width_f(int16_t font, int16_t size, const char* text, int32_t length);
// Ascent, descent and leading of a font and size in whole pixels.
void tm_font_metrics_get(int16_t font, int16_t size, int16_t* ascent, int16_t* descent, int16_t* leading);
// The width of one Mac Roman character alone in a font and size.
int16_t tm_char_width_f(int16_t font, int16_t size, uint8_t ch);
