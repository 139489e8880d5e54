// The arrow bar as an old-style view item (the functions of item kinds built on it, such as the
// stage window's height and turn bars): two arrow halves whose value is a speed growing with
// the mouse's distance from the bar's middle while the button is held (platform/scroll_bar.h).
// The item's user data holds the bar's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/scroll_bar.h"
#include "view_framework/view_old.h"

#pragma pack(push, 2)
// The creation block, a block whose handle number is the item's user data at creation.
struct AB_CREATE_BLOCK_TYPE {
    int32_t value, minimum_speed, maximum_speed, parameter_a, parameter_b;
    boolean accumulate;
    uint8_t pad;
};
#pragma pack(pop)
static_assert(sizeof(AB_CREATE_BLOCK_TYPE) == 22);

// An arrow bar item of the kind (whose table builds on the functions below) in the window with
// the settings; null after an error.
vic_view_item_class* ab_arrow_bar_item_create_f(int32_t window, int16_t id, int16_t kind, int16_t top, int16_t left,
                                                int16_t bottom, int16_t right, const AB_CREATE_BLOCK_TYPE* settings);
// The item's bar record; null without one.
ab_arrow_bar_hndl ab_arrow_bar_of_f(vic_view_item_class* item);

int32_t ab_arrow_bar_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Lays the bar out and draws it: the arrows when active and enabled, the frame when active.
int32_t ab_arrow_bar_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t ab_arrow_bar_function_resize(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t ab_arrow_bar_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t ab_arrow_bar_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t ab_arrow_bar_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Message 10: the value from the point (the pressed half drawn).
int32_t ab_arrow_bar_function_track(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t ab_arrow_bar_function_value_get(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
