/*
 * Runs a bar that sets a rotation about one axis with two thumbs and two arrows. Its state is a
 * record whose handle number sits in the item's user data: the angle in 65536ths of a turn, its
 * scaled sine and cosine, and the rectangles laid out from them. A click goes first to the thumb
 * drag and then to the arrows; both change the record, lay it out again, redraw and tell the
 * owner. An owner that is a 3D view is called directly, others get messages, and a rotation
 * changed in the 3D view comes back through the owner's change notice.
 */
#include "widgets/rotate_bar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "platform/control_looks.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_item_functions.h"
#include "widgets/bars_internal.h"

namespace {

constexpr double kRotateHalfTurnUnits = 32768.0;
constexpr uint32_t kRotateManyColours = 15;

// Gives the record behind the item's user data, or null when there is no handle or its block is
// too small to hold one. Callers treat null as a bar without state and do nothing.
RB_ROTATE_BAR_TYPE* rotate_bar_of(vic_view_item_class* item) {
    const Handle h = Handle(uint32_t(item ? item->user_data_get_f() : 0));
    return h && hm_handle_size(h.number()) >= int32_t(sizeof(RB_ROTATE_BAR_TYPE)) ? *h.as<RB_ROTATE_BAR_TYPE>()
                                                                                  : nullptr;
}

// Null when the owner is missing or is not a 3D view; callers then fall back to messages.
v3c_view_3d_class* rotate_class_owner(vic_view_item_class* item) {
    return dynamic_cast<v3c_view_3d_class*>(item->owner_item_get_f());
}

// Tells an old-style owner item: message 15 with axis, angle, cosine and sine; or 21.
void rotate_owner_item_send(vic_view_item_class* item, int16_t message) {
    const int16_t owner = item->owner_item_id_get_f();
    // An owner id of -1 means there is nobody to tell.
    if (owner == -1) return;
    VW_FUNCTION_PARAMETER_TYPE block;
    if (const RB_ROTATE_BAR_TYPE* bar = rotate_bar_of(item))
        block.rotate = {bar->axis, int16_t(bar->angle), bar->cosine, bar->sine};
    vi_view_item_send(item->window_id_find_f(), owner, message, &block);
}

void rotate_arrow_draw(const gm_2d_rect_type& rect, int16_t part, bool hilite, int16_t icon) {
    if (cl_controls_3d_f()) {
        if (part == RB_PART_BAR) cl_arrow_rect_draw(&rect);
        cl_arrow_rect_hilite(&rect, hilite);
        gm_small_icon_plot(icon, &rect);
    } else {
        gm_2d_rect_type inner = rect;
        gm_2d_rect_inset(&inner, 1, 1);
        // In the flat look the hilite is an inner frame one pixel in. Drawing that frame in colour
        // 0, the bar's background, wipes out an earlier hilite.
        if (!hilite) gm_color_foreground_set(0);
        gm_2d_rect_frame(&inner);
        gm_color_foreground_set(1);
    }
    gm_2d_rect_frame(&rect);
}

} // namespace

// Ties the messages of this item kind to the functions below; the record with the end key closes
// the list.
const FN_TABLE_RECORD_TYPE rb_rotate_bar_item_function_table[] = {
    fn_entry(VI_MESSAGE_CREATE, &rb_rotate_bar_function_create),
    fn_entry(VI_MESSAGE_DRAW, &rb_rotate_bar_function_draw),
    fn_entry(VI_MESSAGE_RESIZE, &rb_rotate_bar_function_resize),
    fn_entry(VI_MESSAGE_CLICK, &rb_rotate_bar_function_click),
    fn_entry(VI_MESSAGE_DEACTIVATE, &rb_rotate_bar_function_deactivate),
    fn_entry(VI_MESSAGE_ACTIVATE, &rb_rotate_bar_function_activate),
    fn_entry(VI_MESSAGE_DISPOSE, &rb_rotate_bar_function_dispose),
    fn_entry(VI_MESSAGE_VALUE_SET, &rb_rotate_bar_function_value_set),
    fn_entry(VI_MESSAGE_VALUE_GET, &rb_rotate_bar_function_value_get),
    {FN_END_KEY, nullptr},
};

// Angles -------------------------------------------------------------------------------------------

float rb_units_to_degrees_f(uint16_t units) { return float(double(units) * RB_DEGREES_PER_UNIT); }

// Rounded, not truncated: an angle read back from its units gives the same units again, so a
// view saved and reopened keeps its bars where they were.
uint16_t rb_degrees_to_units_f(float degrees) {
    // The cast to 16 bits wraps whole turns away, so negative angles are fine: -90 degrees rounds
    // to -16384 units and becomes 49152, the same as 270 degrees.
    return uint16_t(int32_t(std::lround(double(degrees) * RB_UNITS_PER_DEGREE)));
}

// Keeps angle, sine and cosine in step, with 16384 standing for 1.0 so that both fit in 16 bits.
// An angle of 8192 units, or 45 degrees, gives 11585 for each. The rectangles are not touched, so
// the layout must be calculated again before the bar is drawn.
void rb_rotate_bar_angle_set(RB_ROTATE_BAR_TYPE* bar, uint16_t units) {
    const double radians = double(units) * std::numbers::pi / kRotateHalfTurnUnits;
    bar->angle = units;
    bar->sine = int16_t(std::sin(radians) * 16384.0);
    bar->cosine = int16_t(std::cos(radians) * 16384.0);
}

// The class --------------------------------------------------------------------------------------------

rb_rotate_bar_class* rb_rotate_bar_class::rotate_bar_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                              int16_t left, int16_t bottom, int16_t right, int16_t axis,
                                                              float degrees) {
    auto* bar = new rb_rotate_bar_class;
    if (!bar) return nullptr;
    return wg_bar_made_f(bar, bar->rotate_bar_init_e(parent, id, top, left, bottom, right, axis, degrees));
}

bool rb_rotate_bar_class::rotate_bar_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                            int16_t bottom, int16_t right, int16_t axis, float degrees) {
    axis_ = axis;
    const RB_CREATE_BLOCK_TYPE block{axis, rb_degrees_to_units_f(degrees)};
    // The block travels as a handle number in the user data. The create function copies it out
    // during the init call and puts its own record's handle there instead, so this handle is still
    // ours to dispose of afterwards.
    Handle creation = mm_handle_from_ptr_f(reinterpret_cast<const char*>(&block), int32_t(sizeof block));
    if (!creation) return true;
    init_view_item_e(parent, id, RB_ITEM_KIND, top, left, bottom, right, int32_t(creation.number()), nullptr);
    mm_handle_dispose(creation);
    // Failure is read from the error manager, as the result of the init call is not used; true
    // means failed.
    return em_error_occurred_f();
}

rb_rotate_bar_hndl rb_rotate_bar_class::record_get_f() const {
    const Handle h = Handle(uint32_t(user_data_get_f()));
    return h && hm_handle_size(h.number()) >= int32_t(sizeof(RB_ROTATE_BAR_TYPE)) ? h.as<RB_ROTATE_BAR_TYPE>()
                                                                                  : rb_rotate_bar_hndl();
}

// Takes an angle from outside without telling the owner. The comparison is made in units, so an
// owner that hands back the angle it was just sent causes no redraw. The rectangles may lag behind
// here because the draw function works them out again.
void rb_rotate_bar_class::float_value_set(float degrees) {
    RB_ROTATE_BAR_TYPE* bar = rotate_bar_of(this);
    const uint16_t units = rb_degrees_to_units_f(degrees);
    if (!bar || units == bar->angle) return;
    rb_rotate_bar_angle_set(bar, units);
    touch(nullptr);
}

void rb_rotate_bar_class::owner_items_view_changed(intptr_t code) {
    if (code != V3C_CHANGE_ROTATION) return;
    if (auto* owner = rotate_class_owner(this)) float_value_set(owner->rotate_get_f(axis_));
}

void rb_rotate_bar_class::owner_update() {
    const RB_ROTATE_BAR_TYPE* bar = rotate_bar_of(this);
    if (!bar) return;
    if (v3c_view_3d_class* owner = rotate_class_owner(this))
        owner->rotate_track_do(this, rb_units_to_degrees_f(bar->angle), bar->axis);
    else
        rotate_owner_item_send(this, VI_MESSAGE_ROTATE);
    // The owner may have drawn in response, so the item's colours are set up again before the
    // caller goes on drawing.
    color_setup();
}

ve_view_class* rb_rotate_bar_class::owner_view_get_f() {
    if (vic_view_item_class* owner = owner_item_get_f()) return owner;
    const int16_t id = owner_item_id_get_f();
    return id == -1 ? nullptr : vi_view_item_hndl_get_f(window_id_find_f(), id);
}

// Follows a drag of either thumb until the mouse wait ends. Returns 1 when a thumb was grabbed,
// which finishes the click, and 0 when the press missed both, so that the click function tries the
// arrows.
int16_t rb_rotate_bar_class::thumb_track_f(gm_2d_point_type point) {
    rb_rotate_bar_hndl record = record_get_f();
    if (!record) return 0;
    const RB_ROTATE_BAR_TYPE start = **record;
    const bool grab_b = gm_2d_point_in_rect(point, &start.thumb_b_rect);
    if (!grab_b && !gm_2d_point_in_rect(point, &start.thumb_a_rect)) return 0;
    const int16_t o = start.orientation;
    gm_2d_rect_type tolerance{};
    bounds_get(&tolerance);
    gm_2d_rect_inset(&tolerance, -WG_TRACK_SLOP, -WG_TRACK_SLOP);
    // In vertical terms: the grabbed thumb moves between the arrows' inner edges.
    const gm_2d_rect_type thumb = wg_bar_rect_flip(grab_b ? start.thumb_b_rect : start.thumb_a_rect, o);
    const int16_t limit_top = wg_bar_rect_flip(start.first_rect, o).bottom;
    const int16_t limit_bottom = wg_bar_rect_flip(start.second_rect, o).top;
    const int32_t size = thumb.bottom - thumb.top, range = limit_bottom - limit_top;
    const auto along = [o](gm_2d_point_type p) { return o == 1 ? p.h : p.v; };
    RB_ROTATE_BAR_TYPE last = start;
    bool cut = false;
    gm_2d_point_type mouse = point;
    for (;;) {
        // Each sample starts from the record as it was at the press, so moving the mouse outside
        // the tolerance brings the old angle back.
        RB_ROTATE_BAR_TYPE now = start;
        if (gm_2d_point_in_rect(mouse, &tolerance)) {
            // The thumb moves by the distance the mouse has moved since the press, held between
            // the arrows, so it does not jump to the mouse when grabbed off its middle.
            const int32_t top = std::max<int32_t>(
                limit_top, std::min<int32_t>(thumb.top + (along(mouse) - along(point)), limit_bottom - size));
            const int32_t pos = top - limit_top;
            // The thumb's place along its travel gives the sine, from 1.0 at the top to -1.0 at
            // the bottom. With a travel of 100, position 25 gives 16384 - 8192 = 8192, a sine of
            // one half. A bar with no room to travel takes 16384 instead of dividing by zero.
            int32_t sine = range == size ? 16384 : 16384 - pos * 32768 / (range - size);
            if (grab_b) sine = -sine;
            double angle = std::asin(std::clamp(double(sine) / 16384.0, -1.0, 1.0));
            // The arcsine covers only the half turn from -90 to 90 degrees, which belongs to thumb
            // A. Thumb B runs the opposite way and covers the other half: at position 25 its sine
            // is minus one half, and 180 - (-30) gives 210 degrees.
            if (grab_b) angle = std::numbers::pi - angle;
            now.sine = int16_t(sine);
            now.cosine = int16_t(std::cos(angle) * 16384.0);
            // Going through a signed integer lets negative angles wrap: -30 degrees is -5461 units
            // and is stored as 60075.
            now.angle = uint16_t(int32_t(angle * kRotateHalfTurnUnits / std::numbers::pi));
            if (grab_b) now.sine = int16_t(std::sin(angle) * 16384.0);
        }
        const bool changed = now.angle != last.angle || now.sine != last.sine || now.cosine != last.cosine;
        // A sample without a change still redraws when the last owner redraw was cut short, so the
        // owner catches up while the mouse rests.
        if (changed || cut) {
            RB_ROTATE_BAR_TYPE* bar = *record;
            bar->angle = now.angle;
            bar->sine = now.sine;
            bar->cosine = now.cosine;
            rb_rotate_bar_rect_calculate(this);
            cut = wg_bar_owner_redraw_f(this, owner_view_get_f(), mouse, changed, [&] { owner_update(); });
            last = now;
        }
        gm_2d_point_type next{};
        if (!gm_mouse_change_wait(mouse, &next)) break;
        mouse = next;
    }
    // The drag may end on a redraw that was cut short; this one runs without the interrupt and
    // leaves the owner complete.
    if (cut) wg_item_redraw_now(owner_view_get_f());
    return 1;
}

// Layout and drawing -------------------------------------------------------------------------------

void rb_rotate_bar_rects_set(RB_ROTATE_BAR_TYPE* bar, gm_2d_rect_type bounds) {
    if (bounds.top == 0) bounds.top = -1;
    const wg_bar_frame_type f = wg_bar_frame_calculate(bounds);
    const int16_t top = f.bounds.top, left = f.bounds.left, right = f.bounds.right, w = f.thickness;
    // The travel of a thumb is the length less two arrows and the thumb itself. For length 200 and
    // thickness 16 it is 152; a sine of 8192 then gives an offset of 38, which puts A at 54 and B,
    // mirrored, at 130 from the top. The drag inverts this formula, so the two must change
    // together.
    const int32_t e = f.length - 3 * w;
    const int32_t a = e * (16384 - bar->sine) / 32768;
    // Each thumb takes about half the bar's thickness, A on the left and B on the right, so they
    // can pass each other.
    const gm_2d_rect_type thumb_a{int16_t(top + a + w), int16_t(left + 1), int16_t(top + a + 2 * w),
                                  int16_t(right - w / 2)};
    const gm_2d_rect_type thumb_b{int16_t(top + e - a + w), int16_t(left + w / 2), int16_t(top + e - a + 2 * w),
                                  int16_t(right - 1)};
    const int16_t c1 = int16_t(top + a + w + w / 2), c2 = int16_t(top + e - a + w + w / 2);
    const int16_t band_top = std::min(c1, c2);
    // The band joins the middles of the two thumbs. When they meet it would be empty, so it is
    // kept one pixel long.
    const int16_t band_bottom = c1 == c2 ? int16_t(band_top + 1) : std::max(c1, c2);
    const gm_2d_rect_type band{band_top, left, band_bottom, right};
    wg_bar_rects_set(bar, f);
    const int16_t o = f.orientation;
    bar->thumb_a_rect = wg_bar_rect_unflip(thumb_a, o);
    bar->thumb_b_rect = wg_bar_rect_unflip(thumb_b, o);
    bar->band_rect = wg_bar_rect_unflip(band, o);
}

void rb_rotate_bar_rect_calculate(vic_view_item_class* item) {
    RB_ROTATE_BAR_TYPE* bar = rotate_bar_of(item);
    if (!bar) return;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    rb_rotate_bar_rects_set(bar, bounds);
}

// Part decides how much is painted: the whole bar, a single arrow, or the thumbs with the track
// behind them. It works on a copy of the record and uses the stored rectangles, so they must be up
// to date.
void rb_rotate_bar_draw(rb_rotate_bar_hndl record, int16_t part, bool hilite) {
    if (!record) return;
    const RB_ROTATE_BAR_TYPE b = **record;
    const bool horizontal = b.orientation == 1;
    gm_color_background_set(0);
    if (part == RB_PART_BAR) {
        cl_control_thumb_background_rect_fill(&b.bar_rect);
        gm_2d_rect_frame(&b.bar_rect);
    }
    if (part == RB_PART_BAR || part == RB_PART_FIRST)
        rotate_arrow_draw(b.first_rect, part, part == RB_PART_FIRST && hilite, horizontal ? RB_ICON_LEFT : RB_ICON_UP);
    if (part == RB_PART_BAR || part == RB_PART_SECOND)
        rotate_arrow_draw(b.second_rect, part, part == RB_PART_SECOND && hilite,
                          horizontal ? RB_ICON_RIGHT : RB_ICON_DOWN);
    if (part != RB_PART_BAR && part != RB_PART_THUMBS) return;
    if (part == RB_PART_THUMBS) {
        gm_2d_rect_type track = b.track_rect;
        // The inset keeps the fill off the frame lines that the track shares with the arrows and
        // the bar.
        gm_2d_rect_inset(&track, 1, 1);
        cl_control_thumb_background_rect_fill(&track);
    }
    // The front thumb is A while the cosine is not negative.
    const bool a_in_front = b.cosine >= 0;
    // The order of painting gives the depth: the back thumb, the band over it, then the front
    // thumb over the band.
    cl_draw_thumb_rect_draw(a_in_front ? &b.thumb_b_rect : &b.thumb_a_rect, false);
    if (gm_colors_available_current_get_f() > kRotateManyColours) {
        gm_color_background_set(2);
        gm_color_foreground_set(3);
    }
    gm_pattern_and_line_style_set(RB_PATTERN_BAND);
    gm_2d_rect_type band = b.band_rect;
    if (horizontal)
        ++band.top;
    else
        ++band.left;
    gm_2d_rect_fill(&band);
    gm_pattern_and_line_style_set(1);
    gm_2d_rect_frame(&band);
    gm_color_background_set(0);
    gm_color_foreground_set(1);
    cl_draw_thumb_rect_draw(a_in_front ? &b.thumb_a_rect : &b.thumb_b_rect, true);
}

// The kind's functions ------------------------------------------------------------------------------

int32_t rb_rotate_bar_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    RB_CREATE_BLOCK_TYPE block{};
    const Handle creation = Handle(uint32_t(parameters ? parameters->create.user_data : 0));
    if (creation && hm_handle_size(creation.number()) >= int32_t(sizeof block))
        block = **creation.as<RB_CREATE_BLOCK_TYPE>();
    // The creation block was optional: without one, axis and angle stay 0. If no record can be
    // made, the user data becomes 0 and the other functions find no bar to work on.
    Handle record = mm_handle_create_clear_f(int32_t(sizeof(RB_ROTATE_BAR_TYPE)));
    if (!record) {
        item->user_data_set(0);
        return 0;
    }
    RB_ROTATE_BAR_TYPE* bar = *record.as<RB_ROTATE_BAR_TYPE>();
    bar->step = RB_STEP;
    bar->axis = block.axis;
    rb_rotate_bar_angle_set(bar, block.angle);
    // The record must be stored before the layout call, which finds it through the user data.
    item->user_data_set(int32_t(record.number()));
    rb_rotate_bar_rect_calculate(item);
    return 0;
}

int32_t rb_rotate_bar_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    if (!rotate_bar_of(item)) return 0;
    // Setting a value merely asks for a redraw, so the rectangles are brought up to date here. An
    // inactive bar shows just an empty frame.
    rb_rotate_bar_rect_calculate(item);
    if (item->active_get_f()) {
        rb_rotate_bar_draw(Handle(uint32_t(item->user_data_get_f())).as<RB_ROTATE_BAR_TYPE>(), RB_PART_BAR, false);
    } else {
        gm_2d_rect_type bounds{};
        item->bounds_get(&bounds);
        gm_2d_rect_clear(&bounds);
        gm_2d_rect_frame(&bounds);
    }
    return 0;
}

int32_t rb_rotate_bar_function_resize(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    rb_rotate_bar_rect_calculate(item);
    return 0;
}

int32_t rb_rotate_bar_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    auto* bar_item = dynamic_cast<rb_rotate_bar_class*>(item);
    RB_ROTATE_BAR_TYPE* bar = rotate_bar_of(item);
    if (!bar || !parameters) return 0;
    const gm_2d_point_type point = parameters->event.point;
    if (bar_item && bar_item->thumb_track_f(point)) return 0;
    const rb_rotate_bar_hndl record = Handle(uint32_t(item->user_data_get_f())).as<RB_ROTATE_BAR_TYPE>();
    const gm_2d_rect_type first = bar->first_rect, second = bar->second_rect;
    const auto draw = [&](int16_t part, bool hilite) { rb_rotate_bar_draw(record, part, hilite); };
    const auto step = [&](int16_t part) {
        RB_ROTATE_BAR_TYPE* b = *record;
        const int16_t before = b->cosine;
        // The first arrow turns forwards and the second backwards. The 16-bit cast wraps past a
        // full turn: a step of 100 back from 50 gives 65486.
        const uint16_t units = uint16_t(part == RB_PART_FIRST ? b->angle + b->step : b->angle - b->step);
        rb_rotate_bar_angle_set(b, units);
        rb_rotate_bar_rect_calculate(item);
        b = *record;
        // A change of the cosine's sign swaps the front thumb, so the whole bar is painted. That
        // clears the arrow's hilite, which is drawn again because the button is still down.
        if ((before > 0 && b->cosine < 0) || (before < 0 && b->cosine > 0)) {
            rb_rotate_bar_draw(record, RB_PART_BAR, false);
            rb_rotate_bar_draw(record, part, true);
        }
        rb_rotate_bar_draw(record, RB_PART_THUMBS, false);
        if (bar_item)
            bar_item->owner_update();
        else
            rotate_owner_item_send(item, VI_MESSAGE_ROTATE);
        item->color_setup();
    };
    wg_bar_arrow_press(point, first, second, draw, step);
    const RB_ROTATE_BAR_TYPE* b = *record;
    // Reports the end of the press with the final angle. A press that hit neither a thumb nor an
    // arrow gets here too, with the angle unchanged.
    if (v3c_view_3d_class* owner = rotate_class_owner(item))
        owner->rotate_track_end(item, rb_units_to_degrees_f(b->angle), b->axis);
    else
        rotate_owner_item_send(item, VI_MESSAGE_CHANGED);
    return 0;
}

int32_t rb_rotate_bar_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    item->active_set(false);
    item->update(false);
    return 0;
}

int32_t rb_rotate_bar_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    item->active_set(true);
    item->touch(nullptr);
    return 0;
}

int32_t rb_rotate_bar_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    Handle record = Handle(uint32_t(item->user_data_get_f()));
    // The size check keeps a number that is no record from being freed as one. Clearing the user
    // data afterwards makes later messages find no bar.
    if (rotate_bar_of(item)) mm_handle_dispose(record);
    item->user_data_set(0);
    return 0;
}

int32_t rb_rotate_bar_function_value_set(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    RB_ROTATE_BAR_TYPE* bar = rotate_bar_of(item);
    if (!bar || !parameters) return 0;
    // The value is an angle in units and just its low 16 bits count, so -1 becomes 65535. The
    // owner is not told.
    const uint16_t units = uint16_t(parameters->value.value & 0xFFFF);
    if (units == bar->angle) return 0;
    rb_rotate_bar_angle_set(bar, units);
    item->touch(nullptr);
    return 0;
}

int32_t rb_rotate_bar_function_value_get(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const RB_ROTATE_BAR_TYPE* bar = rotate_bar_of(item);
    if (!bar || !parameters) return 0;
    // The angle goes out both in the block and as the result. A result of 0 may mean angle 0 or no
    // record.
    parameters->value.value = bar->angle;
    return bar->angle;
}
