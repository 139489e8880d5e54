/*
 * Turns unit quaternions into angle text and puts it on the current port. The array call hands one
 * orientation at a time to the single draw, which has the text built in a stack buffer before it
 * moves the pen and draws.
 */
#include "view_framework/orientation_angles_draw.h"

#include "core/strings.h"
#include "platform/graphics_manager.h"
#include "quaternion/euler_angles.h"

namespace {

constexpr int16_t kAnglesTextSize = 256;

} // namespace

void ord_angles_text_get(const uq_quaternion* orientation, int16_t order, const char* format, char* out,
                         int16_t length) {
    coord3 degrees{};
    uq_to_angles(&degrees, orientation, order);
    st_nprintf_f(out, length, format, double(degrees.x), double(degrees.y), double(degrees.z));
}

void ord_angles_draw(const uq_quaternion* orientation, int16_t h, int16_t v, int16_t order, const char* format) {
    char text[kAnglesTextSize];
    ord_angles_text_get(orientation, order, format, text, kAnglesTextSize);
    gm_2d_move_to(h, v);
    gm_2d_str_draw(text);
}

void ord_orientations_angles_draw(const uq_quaternion* orientations, int16_t count, int16_t h, int16_t v, int16_t dh,
                                  int16_t dv, int16_t order, const char* format) {
    for (int16_t i = 0; i < count; ++i) {
        ord_angles_draw(&orientations[i], h, v, order, format);
        // The position steps after the draw: from (10, 20) with dh 0 and dv 12, the third
        // orientation lands at (10, 44).
        h = int16_t(h + dh);
        v = int16_t(v + dv);
    }
}
