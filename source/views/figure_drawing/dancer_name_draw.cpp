/*
 * Draws one line of text centred below a rectangle, then puts back the text style it found.
 */
#include "figure_drawing/dancer_name_draw.h"

namespace {

constexpr int16_t kNameBold = 1;

} // namespace

void dr_dancer_name_draw(const char* text, const gm_2d_rect_type* bounds, bool bold) {
    if (!text || !bounds || gm_2d_rect_empty(bounds)) return;
    const int16_t style = gm_text_style_get_f();
    gm_text_style_set(bold ? kNameBold : 0);
    int16_t ascent = 0, descent = 0, leading = 0;
    // Read after the style change, so that ascent and width belong to the style actually drawn.
    gm_text_info_get(&ascent, &descent, &leading);
    const int16_t width = gm_2d_str_measure_f(text);
    gm_2d_move_to(int16_t((bounds->left + bounds->right - width) / 2), int16_t(bounds->bottom + DR_NAME_GAP + ascent));
    gm_2d_str_draw(text);
    gm_text_style_set(style);
}
