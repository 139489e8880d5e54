/*
 * Implements the zoom bar as a set of item functions reached through a table, plus a class that
 * adds a logarithmic thumb travel. The state lives in a record whose handle number is the item's
 * user data, and the functions look it up from there. Thumb drags, arrow steps and value sets each
 * change the value, lay the thumb out again and then redraw. Drags and steps also report to the
 * owner while they run, and once more when the click ends: a 3D view through its origin_track
 * calls, another owner by message.
 */
#include "widgets/zoom_bar.h"

#include <algorithm>
#include <cmath>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "platform/control_looks.h"
#include "platform/scroll_bar.h"
#include "view_framework/view_item_functions.h"
#include "widgets/bars_internal.h"

namespace {

constexpr uint32_t kZoomManyColours = 15;
constexpr int16_t kZoomAxisZ = 2;

// Null for a null item, for user data of 0 and for a handle too small to hold the record, such as
// a creation block with its four values. Callers take null to mean that there is nothing to do.
ZB_ZOOM_BAR_TYPE* zoom_bar_of(vic_view_item_class* item) {
    const Handle h = Handle(uint32_t(item ? item->user_data_get_f() : 0));
    return h && hm_handle_size(h.number()) >= int32_t(sizeof(ZB_ZOOM_BAR_TYPE)) ? *h.as<ZB_ZOOM_BAR_TYPE>() : nullptr;
}

zb_zoom_bar_hndl zoom_record_of(vic_view_item_class* item) {
    return zoom_bar_of(item) ? Handle(uint32_t(item->user_data_get_f())).as<ZB_ZOOM_BAR_TYPE>() : zb_zoom_bar_hndl();
}

// Where the value puts the thumb along its even travel; negative when it has none (an old-style
// item made by number has none).
double zoom_thumb_place_of(vic_view_item_class* item, int32_t value) {
    auto* bar = dynamic_cast<zb_zoom_bar_class*>(item);
    return bar ? bar->thumb_place_get_f(value) : -1.0;
}

// The cast also gives null for an owner that is not a 3D view, which sends the callers on to the
// message path.
v3c_view_3d_class* zoom_class_owner(vic_view_item_class* item) {
    return dynamic_cast<v3c_view_3d_class*>(item->owner_item_get_f());
}

// An attached owner wins over the owner id; an id of -1 means there is none.
ve_view_class* zoom_owner_view(vic_view_item_class* item) {
    if (vic_view_item_class* owner = item->owner_item_get_f()) return owner;
    const int16_t id = item->owner_item_id_get_f();
    return id == -1 ? nullptr : vi_view_item_hndl_get_f(item->window_id_find_f(), id);
}

// Message 16 (value, min, max, step) or 21 to an old-style owner item.
void zoom_owner_item_send(vic_view_item_class* item, int16_t message) {
    const int16_t owner = item->owner_item_id_get_f();
    const ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(item);
    if (owner == -1 || !bar) return;
    VW_FUNCTION_PARAMETER_TYPE block;
    block.zoom = {bar->value, bar->min, bar->max, bar->step};
    vi_view_item_send(item->window_id_find_f(), owner, message, &block);
}

// color_setup runs again at the end because the owner's code has run in between and may have left
// other colours set.
void zoom_owner_update(vic_view_item_class* item) {
    const ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(item);
    if (!bar) return;
    item->color_setup();
    if (v3c_view_3d_class* owner = zoom_class_owner(item))
        owner->origin_track_do(item, bar->value, kZoomAxisZ);
    else
        zoom_owner_item_send(item, VI_MESSAGE_ZOOM);
    item->color_setup();
}

// Called once at the end of a click, whether or not the value changed.
void zoom_owner_end(vic_view_item_class* item) {
    const ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(item);
    if (!bar) return;
    if (v3c_view_3d_class* owner = zoom_class_owner(item))
        owner->origin_track_end(item, bar->value, kZoomAxisZ);
    else
        zoom_owner_item_send(item, VI_MESSAGE_CHANGED);
}

// Where the second arrow stops: at the near end of an even travel (a value already past it
// stays), else at max.
int32_t zoom_arrow_top(vic_view_item_class* item, int32_t value, int32_t max) {
    auto* even = dynamic_cast<zb_zoom_bar_class*>(item);
    if (!even || even->even_place_get_f(value) < 0.0) return max;
    // Place 1 gives the near end. With a near end of 900 and a value of 950 the limit is 950, so
    // the arrow leaves the value alone instead of pulling it back to 900.
    return std::max(even->even_zoom_get_f(1.0), value);
}

void zoom_thumb_track(vic_view_item_class* item, gm_2d_point_type point) {
    zb_zoom_bar_hndl record = zoom_record_of(item);
    if (!record) return;
    // Each pass works from this copy and the total mouse distance, not from the last value, so
    // rounding does not build up during a drag.
    const ZB_ZOOM_BAR_TYPE start = **record;
    gm_2d_rect_type tolerance{};
    item->bounds_get(&tolerance);
    gm_2d_rect_inset(&tolerance, -WG_TRACK_SLOP, -WG_TRACK_SLOP);
    const wg_bar_frame_type f = wg_bar_frame_calculate(start.bar_rect);
    // The lower limit of 1 keeps the divisor positive on a bar too short for any travel.
    const int32_t travel = std::max<int32_t>(f.length - f.thickness, 1);
    const auto along = [&](gm_2d_point_type p) { return start.orientation == 1 ? p.h : p.v; };
    auto* even = dynamic_cast<zb_zoom_bar_class*>(item);
    const double place = even ? even->thumb_place_get_f(start.value) : -1.0;
    // A logarithmic thumb moves over the travel its layout gives it, so it stays under the mouse.
    const int32_t thumb_travel = std::max<int32_t>(f.length - 3 * f.thickness, 1);
    bool cut = false;
    gm_2d_point_type mouse = point;
    for (;;) {
        // Outside the enlarged bounds the value falls back to the one at the start of the drag,
        // and dragging back in picks the thumb up again.
        int32_t value = start.value;
        if (gm_2d_point_in_rect(mouse, &tolerance)) {
            const int64_t d = along(mouse) - along(point);
            // A thumb resting at an end, its value past it, moves only back into its travel.
            const double to = place + double(d) / thumb_travel;
            // Linear case. With a length of 100 and a thickness of 16, travel is 84; in a range of
            // 400 to 40000 a move of 21 from 5000 adds 39600 * 21 / 84 = 9900 and gives 14900. The
            // product is taken in 64 bits, and the clamp also pulls in a starting value that lay
            // outside the range.
            if (place < 0.0)
                value = int32_t(std::clamp<int64_t>(start.value + int64_t(start.max - start.min) * d / travel,
                                                    start.min, start.max));
            else if (d != 0 && (d > 0 ? place < 1.0 : place > 0.0))
                value = even->thumb_zoom_get_f(to);
        }
        const bool changed = value != (*record)->value;
        // A true result from the last redraw forces another one here even when the value has not
        // changed.
        if (changed || cut) {
            (*record)->value = value;
            // The layout must come before the redraw, which draws the thumb from the stored
            // rectangle.
            zb_zoom_bar_rect_calculate(item);
            cut = wg_bar_owner_redraw_f(item, zoom_owner_view(item), mouse, changed, [&] { zoom_owner_update(item); });
        }
        gm_2d_point_type next{};
        if (!gm_mouse_change_wait(mouse, &next)) break;
        mouse = next;
    }
    // Once the drag is over, a redraw still reported as cut is made good with a final one of the
    // owner's view.
    if (cut) wg_item_redraw_now(zoom_owner_view(item));
}

void zoom_arrow_draw(const gm_2d_rect_type& rect, bool vertical, bool first, bool hilite) {
    cl_arrow_rect_draw(&rect);
    gm_2d_rect_type inner = rect;
    gm_2d_rect_inset(&inner, 2, 2);
    ++inner.bottom;
    ar_arrow_draw(&inner, vertical ? 1 : 0, first, hilite);
}

} // namespace

// Maps each message to its function. The FN_END_KEY entry closes the table, so new entries go
// before it.
const FN_TABLE_RECORD_TYPE zb_zoom_bar_item_function_table[] = {
    fn_entry(VI_MESSAGE_CREATE, &zb_zoom_bar_function_create),
    fn_entry(VI_MESSAGE_DRAW, &zb_zoom_bar_function_draw),
    fn_entry(VI_MESSAGE_RESIZE, &zb_zoom_bar_function_resize),
    fn_entry(VI_MESSAGE_CLICK, &zb_zoom_bar_function_click),
    fn_entry(VI_MESSAGE_DEACTIVATE, &zb_zoom_bar_function_deactivate),
    fn_entry(VI_MESSAGE_ACTIVATE, &zb_zoom_bar_function_activate),
    fn_entry(VI_MESSAGE_DISPOSE, &zb_zoom_bar_function_dispose),
    fn_entry(VI_MESSAGE_VALUE_SET, &zb_zoom_bar_function_value_set),
    fn_entry(VI_MESSAGE_VALUE_GET, &zb_zoom_bar_function_value_get),
    {FN_END_KEY, nullptr},
};

// Making ---------------------------------------------------------------------------------------------

zb_zoom_bar_class* zb_zoom_bar_class::zoom_bar_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                        int16_t bottom, int16_t right, int32_t value, int32_t min,
                                                        int32_t max, int32_t step) {
    // The four values travel in a temporary handle whose number is passed as the item's user data.
    // zb_zoom_bar_function_create copies them into the record, so the handle is disposed after the
    // init call whether that failed or not.
    const ZB_CREATE_BLOCK_TYPE block{value, min, max, step};
    Handle creation = mm_handle_from_ptr_f(reinterpret_cast<const char*>(&block), int32_t(sizeof block));
    if (!creation) return nullptr;
    auto* bar = new zb_zoom_bar_class;
    if (!bar) {
        mm_handle_dispose(creation);
        return nullptr;
    }
    const bool failed =
        bar->init_view_item_e(parent, id, ZB_ITEM_KIND, top, left, bottom, right, int32_t(creation.number()), nullptr);
    mm_handle_dispose(creation);
    return wg_bar_made_f(bar, failed);
}

// Makes the item by window number instead of parent view. The creation block is handed over and
// released as in zoom_bar_create_f.
vic_view_item_class* zb_zoom_bar_item_create_f(int32_t window, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                               int16_t right, int32_t value, int32_t min, int32_t max, int32_t step) {
    const ZB_CREATE_BLOCK_TYPE block{value, min, max, step};
    Handle creation = mm_handle_from_ptr_f(reinterpret_cast<const char*>(&block), int32_t(sizeof block));
    if (!creation) return nullptr;
    vic_view_item_class* item = vi_view_item_create_f(window, id, ZB_ITEM_KIND, top, left, bottom, right, 0, 0, 0, 0, 0,
                                                      int32_t(creation.number()), "");
    mm_handle_dispose(creation);
    return item;
}

zb_zoom_bar_hndl zb_zoom_bar_class::record_get_f() const {
    return zoom_record_of(const_cast<zb_zoom_bar_class*>(this));
}

// Gives 0 without a record, which a caller cannot tell from a true minimum of 0.
int32_t zb_zoom_bar_class::min_get_f() {
    const ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(this);
    return bar ? bar->min : 0;
}

int32_t zb_zoom_bar_class::max_get_f() {
    const ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(this);
    return bar ? bar->max : 0;
}

// Takes the new zoom from the 3D view and ignores other kinds of change. Without such an owner the
// value stays as it is.
void zb_zoom_bar_class::owner_items_view_changed(intptr_t code) {
    if (code != V3C_CHANGE_ZOOM) return;
    if (v3c_view_3d_class* owner = zoom_class_owner(this))
        vi_view_item_value_set(this, owner->origin_get_f(kZoomAxisZ));
}

void zb_zoom_bar_class::owner_update() { zoom_owner_update(this); }

ve_view_class* zb_zoom_bar_class::owner_view_get_f() { return zoom_owner_view(this); }

// Changes only how values map to thumb places, not the value itself. A pole of ZB_NO_POLE, or one
// lying from far_end to near_end, leaves the thumb linear. The layout is redone at once because
// the same value may now belong elsewhere.
void zb_zoom_bar_class::even_travel_set(int32_t far_end, int32_t near_end, int32_t pole) {
    far_end_ = far_end;
    near_end_ = near_end;
    pole_ = pole;
    zb_zoom_bar_rect_calculate(this);
    touch(nullptr);
}

// Measured from the record's min, whereas thumb_place_get_f measures from far_end_. The arrows use
// this scale for their limit, the layout and the drag use the other. If min lies below far_end_,
// values between the two rest the thumb at place 0 while the arrows can still reach them.
double zb_zoom_bar_class::even_place_get_f(int32_t value) {
    return zb_zoom_bar_log_place_f(value, min_get_f(), near_end_, pole_);
}

int32_t zb_zoom_bar_class::even_zoom_get_f(double place) {
    return zb_zoom_bar_log_value_f(place, min_get_f(), near_end_, pole_);
}

double zb_zoom_bar_class::thumb_place_get_f(int32_t value) {
    return zb_zoom_bar_log_place_f(value, far_end_, near_end_, pole_);
}

int32_t zb_zoom_bar_class::thumb_zoom_get_f(double place) {
    return zb_zoom_bar_log_value_f(place, far_end_, near_end_, pole_);
}

// Makes no hit test of its own and returns 1 in every case, so the caller must already know that
// the point is on the thumb.
int16_t zb_zoom_bar_class::thumb_track_f(gm_2d_point_type point) {
    zoom_thumb_track(this, point);
    return 1;
}

// Steps, layout and drawing --------------------------------------------------------------------------

int32_t zb_zoom_bar_step_get_f(int32_t value, int32_t min, int32_t max, int32_t step) {
    // A step of 1 or less is returned unchanged. Larger ones grow with the square of value /
    // range: halfway through the range f * f is 0.25, a quarter of the step at f = 1. A range
    // smaller than ZB_STEP_SCALE makes q 0, so the floor decides, and the result is then at least
    // 1 so that an arrow press still moves the value.
    if (step <= 1) return step;
    const int32_t range = max - min;
    const float f = range != 0 ? float(value) / float(range) : 0.0f;
    const int32_t q = range / ZB_STEP_SCALE;
    int32_t s = int32_t(float(step) * f * f * float(q));
    if (float(s) < float(step) * ZB_STEP_FLOOR) s = int32_t(float(step) * ZB_STEP_FLOOR);
    return s <= 0 ? 1 : s;
}

// Gives equal travel to equal ratios of distance from the pole. For min 1000, max 10900 and pole
// 11000 the end distances are 10000 and 100; value 10000 lies 1000 away and so gets place 0.5. The
// pole must lie outside the range, where no distance reaches 0, and equal ends are refused because
// they would divide by 0. min must not exceed max, as std::clamp requires.
double zb_zoom_bar_log_place_f(int32_t value, int32_t min, int32_t max, int32_t pole) {
    if (pole == ZB_NO_POLE || (pole >= min && pole <= max) || min == max) return -1.0;
    const double at_min = std::log(std::fabs(double(min) - pole)), at_max = std::log(std::fabs(double(max) - pole));
    const double at = std::log(std::max(std::fabs(double(std::clamp(value, min, max)) - pole), 1.0));
    return std::clamp((at - at_min) / (at_max - at_min), 0.0, 1.0);
}

// The inverse of zb_zoom_bar_log_place_f: with the same ends, place 0.5 gives 10000 * 0.01^0.5 =
// 1000, and 11000 - 1000 = 10000. The sign depends on which side of the pole the range lies.
// Without a usable pole the result is min, so callers check for a negative place first.
int32_t zb_zoom_bar_log_value_f(double place, int32_t min, int32_t max, int32_t pole) {
    if (pole == ZB_NO_POLE || (pole >= min && pole <= max) || min == max) return min;
    const double at_min = std::fabs(double(min) - pole), at_max = std::fabs(double(max) - pole);
    const double distance = at_min * std::pow(at_max / at_min, std::clamp(place, 0.0, 1.0));
    const double value = pole + (min > pole ? distance : -distance);
    return int32_t(std::clamp<double>(std::lround(value), min, max));
}

void zb_zoom_bar_rects_set(ZB_ZOOM_BAR_TYPE* bar, gm_2d_rect_type bounds, double even_place) {
    const wg_bar_frame_type f = wg_bar_frame_calculate(bounds);
    const int32_t range = bar->max - bar->min;
    const int32_t v = bar->min < 0 ? bar->value - bar->min : bar->value;
    // The travel leaves out three thicknesses: one for each end and one for the thumb itself. At
    // length 100 and thickness 16 it is 52, so place 0.5 gives offset 26 and a thumb from 42 to
    // 58, and place 1 one from 68 to 84. An empty range puts the thumb at the start.
    const int32_t offset = even_place >= 0.0 ? int32_t(std::lround((f.length - 3 * f.thickness) * even_place))
                           : range != 0      ? int32_t(int64_t(f.length - 3 * f.thickness) * v / range)
                                             : 0;
    const int16_t top = int16_t(f.bounds.top + offset + f.thickness);
    const gm_2d_rect_type thumb{top, int16_t(f.bounds.left + 1), int16_t(top + f.thickness), f.bounds.right};
    wg_bar_rects_set(bar, f);
    // The thumb is worked out as if the bar were vertical and turned only here for a horizontal
    // one.
    bar->thumb_rect = wg_bar_rect_unflip(thumb, f.orientation);
}

// Must follow every change of value or bounds, because the click test and the drawing both read
// the stored rectangles.
void zb_zoom_bar_rect_calculate(vic_view_item_class* item) {
    ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(item);
    if (!bar) return;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    zb_zoom_bar_rects_set(bar, bounds, zoom_thumb_place_of(item, bar->value));
}

// ZB_PART_BAR draws everything, while an arrow part draws just that arrow, which keeps a press
// from repainting the rest. hilite counts only for the arrow named by part.
void zb_zoom_bar_draw(zb_zoom_bar_hndl record, int16_t part, bool hilite) {
    if (!record) return;
    const ZB_ZOOM_BAR_TYPE b = **record;
    const bool vertical = b.orientation == 0;
    gm_color_background_set(0);
    if (part == ZB_PART_BAR) {
        cl_control_thumb_background_rect_fill(&b.bar_rect);
        gm_2d_rect_frame(&b.bar_rect);
    }
    if (part == ZB_PART_BAR || part == ZB_PART_FIRST)
        zoom_arrow_draw(b.first_rect, vertical, true, part == ZB_PART_FIRST && hilite);
    if (part == ZB_PART_BAR || part == ZB_PART_SECOND)
        zoom_arrow_draw(b.second_rect, vertical, false, part == ZB_PART_SECOND && hilite);
    if (part != ZB_PART_BAR && part != ZB_PART_THUMB) return;
    gm_2d_rect_type track = b.track_rect;
    gm_2d_rect_inset(&track, 1, 1);
    cl_control_thumb_background_rect_fill(&track);
    // Five points, since the last repeats the first to close the outline. If the polygon cannot be
    // made, the track stays drawn without wedge or thumb.
    gm_2d_polygon_hndl wedge = gm_2d_polygon_create_f(5);
    if (!wedge) return;
    // A wedge narrow at the first arrow and wide at the second.
    const gm_2d_rect_type t = wg_bar_rect_flip(b.track_rect, b.orientation);
    gm_2d_point_type* p = (*wedge)->points;
    p[0] = {t.top, int16_t(t.left + 4)};
    p[1] = {int16_t(t.bottom - 1), t.left};
    p[2] = {int16_t(t.bottom - 1), int16_t(t.right - 1)};
    p[3] = {t.top, int16_t(t.right - 5)};
    p[4] = p[0];
    // The points were set in vertical coordinates, so a horizontal bar needs them turned before
    // the first fill.
    if (!vertical) gm_2d_polygon_flip(wedge);
    gm_pattern_and_line_style_set(ZB_PATTERN_WEDGE);
    gm_2d_polygon_fill(wedge);
    gm_pattern_and_line_style_set(1);
    gm_2d_rect_type thumb = b.thumb_rect;
    if (vertical)
        ++thumb.left;
    else
        ++thumb.top;
    // The thumb is the slice of the wedge inside its rectangle: first filled in pattern 1, then
    // again one pixel further in with the thumb pattern, which leaves a rim. Each clip push needs
    // its pop before the frame is drawn, or the outline would be cut to the thumb.
    gm_clip_push_set(&thumb);
    gm_2d_polygon_fill(wedge);
    gm_clip_pop();
    gm_2d_rect_type inner = b.thumb_rect;
    gm_2d_rect_inset(&inner, 1, 1);
    gm_clip_push_set(&inner);
    if (gm_colors_available_current_get_f() > kZoomManyColours) {
        gm_color_background_set(2);
        gm_color_foreground_set(3);
    }
    gm_pattern_and_line_style_set(ZB_PATTERN_THUMB);
    gm_2d_polygon_fill(wedge);
    // Put back in either case, so the later drawing does not depend on the number of colours.
    gm_color_background_set(0);
    gm_color_foreground_set(1);
    gm_pattern_and_line_style_set(1);
    gm_clip_pop();
    gm_2d_polygon_frame(wedge);
    gm_2d_polygon_dispose(wedge);
}

// The kind's functions -------------------------------------------------------------------------------

int32_t zb_zoom_bar_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    ZB_CREATE_BLOCK_TYPE block{};
    const Handle creation = Handle(uint32_t(parameters ? parameters->create.user_data : 0));
    // A missing or short block leaves the zeros in place, giving an empty range with the thumb at
    // the start.
    if (creation && hm_handle_size(creation.number()) >= int32_t(sizeof block))
        block = **creation.as<ZB_CREATE_BLOCK_TYPE>();
    Handle record = mm_handle_create_clear_f(int32_t(sizeof(ZB_ZOOM_BAR_TYPE)));
    if (!record) {
        // Clears the user data so that it does not go on naming a handle that is no record; the
        // other functions then find none and do nothing.
        item->user_data_set(0);
        return 0;
    }
    ZB_ZOOM_BAR_TYPE* bar = *record.as<ZB_ZOOM_BAR_TYPE>();
    bar->value = block.value;
    bar->min = block.min;
    bar->max = block.max;
    bar->step = block.step;
    // Must come before the layout call, which finds the record through the item's user data.
    item->user_data_set(int32_t(record.number()));
    zb_zoom_bar_rect_calculate(item);
    return 0;
}

int32_t zb_zoom_bar_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    if (!zoom_bar_of(item)) return 0;
    // Laid out afresh so that the drawing matches the current bounds. An inactive bar shows only
    // its frame.
    zb_zoom_bar_rect_calculate(item);
    if (item->active_get_f()) {
        zb_zoom_bar_draw(zoom_record_of(item), ZB_PART_BAR, false);
    } else {
        gm_2d_rect_type bounds{};
        item->bounds_get(&bounds);
        gm_2d_rect_frame(&bounds);
    }
    return 0;
}

int32_t zb_zoom_bar_function_resize(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    zb_zoom_bar_rect_calculate(item);
    return 0;
}

int32_t zb_zoom_bar_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    zb_zoom_bar_hndl record = zoom_record_of(item);
    if (!record || !parameters) return 0;
    const gm_2d_point_type point = parameters->event.point;
    const ZB_ZOOM_BAR_TYPE b = **record;
    // The thumb is tested first; any other point goes to the arrow handling, with the arrow
    // rectangles taken from the copy.
    if (gm_2d_point_in_rect(point, &b.thumb_rect)) {
        zoom_thumb_track(item, point);
    } else {
        item->color_setup();
        const auto draw = [&](int16_t part, bool hilite) { zb_zoom_bar_draw(record, part, hilite); };
        const auto step = [&](int16_t part) {
            ZB_ZOOM_BAR_TYPE* bar = *record;
            const int32_t s = zb_zoom_bar_step_get_f(bar->value, bar->min, bar->max, bar->step);
            // Both directions stop at their limit: with min 400, a value of 500 and a step of 300
            // the first arrow gives 400, not 200. The thumb is drawn before the owner is told, so
            // the bar shows the new value before the owner's work begins.
            bar->value = part == ZB_PART_FIRST ? std::max(bar->value - s, bar->min)
                                               : std::min(bar->value + s, zoom_arrow_top(item, bar->value, bar->max));
            zb_zoom_bar_rect_calculate(item);
            zb_zoom_bar_draw(record, ZB_PART_THUMB, false);
            item->color_setup();
            zoom_owner_update(item);
            item->color_setup();
        };
        wg_bar_arrow_press(point, b.first_rect, b.second_rect, draw, step);
    }
    // Comes after the drag or arrow press has returned, so the owner hears the final value.
    zoom_owner_end(item);
    return 0;
}

int32_t zb_zoom_bar_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    // The draw function tests this flag, so it is set before the touch that asks for a redraw.
    item->active_set(false);
    item->touch(nullptr);
    return 0;
}

int32_t zb_zoom_bar_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    item->active_set(true);
    item->touch(nullptr);
    return 0;
}

int32_t zb_zoom_bar_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    Handle record = Handle(uint32_t(item->user_data_get_f()));
    // Only a handle that passes the size test is released. Clearing the user data afterwards keeps
    // a second dispose from releasing it again.
    if (zoom_bar_of(item)) mm_handle_dispose(record);
    item->user_data_set(0);
    return 0;
}

int32_t zb_zoom_bar_function_value_set(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(item);
    if (!bar || !parameters) return 0;
    // Stored without clamping to min and max. The owner is not told, so a bar that follows its
    // owner's zoom does not send the value back.
    bar->value = parameters->value.value;
    zb_zoom_bar_rect_calculate(item);
    item->touch(nullptr);
    item->update(false);
    return 0;
}

int32_t zb_zoom_bar_function_value_get(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const ZB_ZOOM_BAR_TYPE* bar = zoom_bar_of(item);
    if (!bar || !parameters) return 0;
    // The value goes out both in the block and as the result. Without a record the result is 0 and
    // the block is left untouched.
    parameters->value.value = bar->value;
    return bar->value;
}
