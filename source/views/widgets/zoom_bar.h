// The zoom bar (item kind 10): a one-thumb bar over a wedge that widens from the small end to
// the large end, setting a 3D view's distance (its origin along z) within [min, max]. Its
// arrows step by an amount that grows with the square of the value (at least 5 per cent of the
// base step); the thumb drags across the whole range in proportion to the value or, given a
// pole (the value at which the owner's camera would reach what it turns about), from a far end
// to a near end before the pole evenly in the logarithm of the distance to the pole, so that
// every stretch of travel zooms by one ratio, and a whole travel by no more than can be aimed
// at; the first arrow goes on past the far end to min. Attached to a 3D view it drives the
// view's origin and bounds the distance the view accepts; an old-style owner item (the
// timeline's time view) hears message 16 with the value instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "core/ui_types.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_old.h"

constexpr int16_t ZB_ITEM_KIND = V3C_ZOOM_BAR_KIND;
constexpr int16_t ZB_PATTERN_WEDGE = 22;
constexpr int16_t ZB_PATTERN_THUMB = 38;
constexpr int32_t ZB_STEP_SCALE = 30000;
constexpr float ZB_STEP_FLOOR = 0.05f; // of the base step
constexpr int32_t ZB_NO_POLE = INT32_MIN;

enum : int16_t { ZB_PART_NONE = 0, ZB_PART_BAR = 1, ZB_PART_THUMB = 2, ZB_PART_FIRST = 3, ZB_PART_SECOND = 4 };

#pragma pack(push, 2)
// The bar's state, the item's user data (memory only).
struct ZB_ZOOM_BAR_TYPE {
    gm_2d_rect_type bar_rect, first_rect, second_rect, thumb_rect, track_rect;
    int32_t value, min, max, step;
    int16_t orientation; // 1 horizontal, 0 vertical
};
// The creation block (value, min, max, base step), a block whose handle number is the item's
// user data at creation.
struct ZB_CREATE_BLOCK_TYPE {
    int32_t value, min, max, step;
};
#pragma pack(pop)
static_assert(sizeof(ZB_ZOOM_BAR_TYPE) == 58);
static_assert(offsetof(ZB_ZOOM_BAR_TYPE, value) == 40);
static_assert(sizeof(ZB_CREATE_BLOCK_TYPE) == 16);

using zb_zoom_bar_hndl = zv_handle<ZB_ZOOM_BAR_TYPE>;

class zb_zoom_bar_class : public vio_view_item_old_class, public v3c_zoom_limits_intf {
public:
    // A bar in parent (bounds by the layout rule) with its value, range and base step; null
    // (disposed) after an error.
    static zb_zoom_bar_class* zoom_bar_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                int16_t bottom, int16_t right, int32_t value, int32_t min, int32_t max,
                                                int32_t step);
    // The range; 0 without a record.
    int32_t min_get_f() override;
    int32_t max_get_f() override;
    // Takes the owner's distance after an origin change (code 1).
    void owner_items_view_changed(intptr_t code) override;
    // Tells the owner the value (origin_track_do, or message 16 to the owner item).
    void owner_update();
    ve_view_class* owner_view_get_f();
    // Drags the thumb; 1.
    int16_t thumb_track_f(gm_2d_point_type point);
    zb_zoom_bar_hndl record_get_f() const;
    // Makes the travel even in log |value - pole| from min up to near_end, a value between min
    // and a pole above it; the thumb and the arrows stop at near_end. The thumb travels from
    // far_end (min or above): a value further off rests it at the bar's far end. ZB_NO_POLE (the
    // default) keeps the travel proportional. Laid out again.
    void even_travel_set(int32_t far_end, int32_t near_end, int32_t pole);
    // Along the even travel from min, which the owner's drags follow; negative, and min, for a
    // proportional bar (see v3c_zoom_limits_intf).
    double even_place_get_f(int32_t value) override;
    int32_t even_zoom_get_f(double place) override;
    // Along the thumb's travel from far_end, the same way.
    double thumb_place_get_f(int32_t value);
    int32_t thumb_zoom_get_f(double place);

private:
    int32_t pole_ = ZB_NO_POLE;
    int32_t near_end_ = 0;
    int32_t far_end_ = 0;
};

// Makes an old-style zoom bar item (kind 10) in the window with the settings; null after an error.
vic_view_item_class* zb_zoom_bar_item_create_f(int32_t window, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                               int16_t right, int32_t value, int32_t min, int32_t max, int32_t step);
// The change of one arrow step at the value: with a base step above 1 it grows with the square
// of value / (max - min), at least 5 per cent of the base step and at least 1.
int32_t zb_zoom_bar_step_get_f(int32_t value, int32_t min, int32_t max, int32_t step);
// Where a logarithmic bar's thumb stands along its travel (0 at min, 1 at max), and the value at
// a place (clamped to 0..1): even in log |value - pole|. A pole within [min, max] gives -1 and min.
double zb_zoom_bar_log_place_f(int32_t value, int32_t min, int32_t max, int32_t pole);
int32_t zb_zoom_bar_log_value_f(double place, int32_t min, int32_t max, int32_t pole);
void zb_zoom_bar_rect_calculate(vic_view_item_class* item);
// Lays the bar out in bounds, its thumb at even_place along its travel when that is not
// negative, else in proportion to the value.
void zb_zoom_bar_rects_set(ZB_ZOOM_BAR_TYPE* bar, gm_2d_rect_type bounds, double even_place = -1.0);
void zb_zoom_bar_draw(zb_zoom_bar_hndl record, int16_t part, bool hilite);

int32_t zb_zoom_bar_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t zb_zoom_bar_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t zb_zoom_bar_function_resize(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t zb_zoom_bar_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t zb_zoom_bar_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t zb_zoom_bar_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t zb_zoom_bar_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Stores the value unchecked, lays out and updates the item.
int32_t zb_zoom_bar_function_value_set(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t zb_zoom_bar_function_value_get(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE zb_zoom_bar_item_function_table[];
