// The rotate bar (item kind 3): a scroll-bar-like control that turns a 3D view about one axis.
// It shows the angle as a hoop seen edge-on: two thumbs stand for the two ends of a diameter,
// the front one drawn over the back one, meeting in the middle at 0 and 180 degrees. The
// arrows step the angle by 2 degrees while held; the thumbs drag it. A bar attached to a 3D
// view with control_add_e (its class owner) drives the view's rotation and follows its
// rotation notices; an old-style owner item hears message 15 (and 21 when an arrow press ends).
// Angles are 16-bit units, 65536 to a full turn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "core/ui_types.h"
#include "view_framework/view_old.h"

constexpr int16_t RB_ITEM_KIND = 3;
constexpr int16_t RB_STEP = 364; // 2 degrees
constexpr double RB_UNITS_PER_DEGREE = 182.04443;
constexpr double RB_DEGREES_PER_UNIT = 0.00549316;
// Small icons of the arrows: horizontal first and second, vertical first and second.
constexpr int16_t RB_ICON_LEFT = 1900, RB_ICON_RIGHT = 1901, RB_ICON_UP = 1902, RB_ICON_DOWN = 1903;
constexpr int16_t RB_PATTERN_BAND = 38;

// Parts of a bar: the whole, the thumbs (and band), the first and the second arrow.
enum : int16_t { RB_PART_NONE = 0, RB_PART_BAR = 1, RB_PART_THUMBS = 2, RB_PART_FIRST = 3, RB_PART_SECOND = 4 };

#pragma pack(push, 2)
// The bar's state, the item's user data (memory only).
struct RB_ROTATE_BAR_TYPE {
    uint16_t angle; // wraps
    int16_t axis;
    int16_t sine; // x 16384, truncated
    int16_t cosine;
    gm_2d_rect_type bar_rect, first_rect, second_rect, thumb_a_rect, thumb_b_rect, track_rect, band_rect;
    int16_t orientation; // 1 horizontal, 0 vertical
    int16_t step;
};
// What the creating code hands the kind's create function (a block whose handle number is the
// item's user data at creation).
struct RB_CREATE_BLOCK_TYPE {
    int16_t axis;
    uint16_t angle;
};
#pragma pack(pop)
static_assert(sizeof(RB_ROTATE_BAR_TYPE) == 68);
static_assert(offsetof(RB_ROTATE_BAR_TYPE, bar_rect) == 8);
static_assert(offsetof(RB_ROTATE_BAR_TYPE, orientation) == 64);
static_assert(sizeof(RB_CREATE_BLOCK_TYPE) == 4);

using rb_rotate_bar_hndl = zv_handle<RB_ROTATE_BAR_TYPE>;

class rb_rotate_bar_class : public vio_view_item_old_class {
public:
    // A bar in parent (bounds by the layout rule) for the axis at the angle; null (disposed)
    // after an error.
    static rb_rotate_bar_class* rotate_bar_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                    int16_t bottom, int16_t right, int16_t axis, float degrees);
    // Stores the axis, then initialises the item of kind 3 from the creation block. The error state.
    bool rotate_bar_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                           int16_t axis, float degrees);
    int16_t axis_get_f() const { return axis_; }
    // The angle in degrees: a changed angle is stored with its sine and cosine and the bar redrawn.
    void float_value_set(float degrees);
    // Follows the owner's rotation about the bar's axis (code 0).
    void owner_items_view_changed(intptr_t code) override;
    // Tells the owner the angle (rotate_track_do, or message 15 to the owner item), then its own colours.
    void owner_update();
    // The class owner, else the owner item of the window; null when neither.
    ve_view_class* owner_view_get_f();
    // Drags the thumb under the point; 0 when the point is on neither thumb.
    int16_t thumb_track_f(gm_2d_point_type point);
    // The bar's record; null without one.
    rb_rotate_bar_hndl record_get_f() const;

private:
    int16_t axis_{};
};

// Units to degrees and back (rounded to 16 bits, wrapping).
float rb_units_to_degrees_f(uint16_t units);
uint16_t rb_degrees_to_units_f(float degrees);
// Sets angle, sine and cosine of the record from angle units.
void rb_rotate_bar_angle_set(RB_ROTATE_BAR_TYPE* bar, uint16_t units);
// Lays the bar out in the item's bounds (every draw, resize and change).
void rb_rotate_bar_rect_calculate(vic_view_item_class* item);
// The same on given bounds, for the record alone.
void rb_rotate_bar_rects_set(RB_ROTATE_BAR_TYPE* bar, gm_2d_rect_type bounds);
// Draws a part of the bar in the current port, the arrow hilited when asked.
void rb_rotate_bar_draw(rb_rotate_bar_hndl record, int16_t part, bool hilite);

// The kind's functions.
int32_t rb_rotate_bar_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_resize(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_value_set(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t rb_rotate_bar_function_value_get(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE rb_rotate_bar_item_function_table[];
