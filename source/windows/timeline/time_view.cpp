/*
 * Draws and lays out a dance as a grid, with dancers down the rows, frames across the columns and
 * a two-line header of frame numbers and times. Settings live in a separate data record whose
 * handle number is the item's data; the view's fields hold the font metrics and the passing
 * drawing state. calculate_f turns the record, the cell width and the dancers into cell height,
 * margins and scroll ranges, so a change of view or zoom calls it before redrawing, and draw calls
 * it again first. The free functions take a general item and fall back to a neutral answer when it
 * is not a time view or has no record.
 */
#include "timeline/time_view.h"

#include <algorithm>
#include <cstring>

#include "control_panel/control_panel_window.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_selection_grid.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "figure_drawing/skeleton_draw.h"
#include "platform/control_looks.h"
#include "platform/interface_colors.h"
#include "timeline/timeline_window.h"

namespace {

constexpr int16_t kTvTextSize = 9;
constexpr int16_t kTvTextColour = 9;
constexpr int16_t kHeaderBackground = 30;
constexpr int16_t kCompactExtra = 17;
constexpr int16_t kBodyExtra = 5;
constexpr int16_t kViewFromAbove = 2;
constexpr int16_t kDefaultStyle = 2;
constexpr gm_color_type kRed{0xFFFF, 0, 0, 0};

// The byte sizes a record needs for new_view and drawing_style to exist in it. A record can be
// shorter than the current structure, so its fixed size is compared with these before either field
// is read.
constexpr int32_t kViewFieldEnd = int32_t(offsetof(TV_TIME_VIEW_TYPE, new_view) + sizeof(int16_t));
constexpr int32_t kStyleFieldEnd = int32_t(offsetof(TV_TIME_VIEW_TYPE, drawing_style) + sizeof(int16_t));

// Gives 0 for a null record, which then counts as too short for both fields.
int32_t record_size(TV_TIME_VIEW_HNDL record) { return record ? (*record)->data_header.fixed_size : 0; }

tv_time_view_class* time_view_cast(vic_view_item_class* item) { return dynamic_cast<tv_time_view_class*>(item); }

void vertical_line(int16_t h, int16_t top, int16_t bottom) {
    gm_2d_move_to(h, top);
    gm_2d_line_to(h, bottom);
}

void text_at(const char* text, int16_t h, int16_t v) {
    gm_2d_move_to(h, v);
    gm_2d_str_draw(text);
}

} // namespace

// Messages this kind of item answers, each with its function; the FN_END_KEY entry ends the table
// and must stay last.
const FN_TABLE_RECORD_TYPE tv_time_view_item_function_table[] = {
    fn_entry(VI_MESSAGE_SHOW_SELECTION, &tv_time_view_function_selection_show),
    fn_entry(VI_MESSAGE_ZOOM, &tv_time_view_function_zoom),
    {FN_END_KEY, nullptr},
};

// Making and the record ----------------------------------------------------------------------------

tv_time_view_class* tv_time_view_class::time_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                           int16_t bottom, int16_t right) {
    auto* view = new tv_time_view_class;
    if (!view) return nullptr; // the memory manager has reported it
    // A true result means failure. The half-made view is then disposed of here, so the caller gets
    // either a usable view or null.
    if (view->init_view_item_e(parent, id, TV_ITEM_KIND, top, left, bottom, right, 0, nullptr)) {
        view->dispose();
        return nullptr;
    }
    return view;
}

// The item's data is the record's handle number, not a pointer. After dispose it is 0, and methods
// that find no record return early.
TV_TIME_VIEW_HNDL tv_time_view_class::record_get_f() const {
    return TV_TIME_VIEW_HNDL(static_cast<uint32_t>(item_data_get_f()));
}

// True means an error. Without an owner window the result is false but no record is made, so a
// view can exist with a null record.
bool tv_time_view_class::create_e() {
    const int32_t window = window_id_find_f();
    if (!vw_view_window_obj_get_f(vi_view_item_owner_window_id_get_f(this)) || window == -1) return false;
    DT_DATA_HNDL data = dt_data_create_f(DT_DATA_KIND_TIME_VIEW, 0, 0);
    if (!data) return em_error_occurred_f();
    item_data_set(int32_t(data.number()));
    TV_TIME_VIEW_TYPE* r = *record_get_f();
    // Its idle time is a note's caret blinking.
    idle_interval_set(int32_t(TE_CARET_TICKS));
    r->note_lines = 2;
    r->zoom = 3000;
    r->body_height = 70;
    r->order = 12;
    r->drawing_style = kDefaultStyle;
    // Cell width and text size are set before calculate_f, which derives the row height and
    // margins from the width and from the note lines stored above.
    cell_width_set(TV_CELL_WIDTH_DEFAULT);
    selection_rect_frame_width_set(TV_SELECTION_FRAME_WIDTH);
    text_size_set(kTvTextSize);
    calculate_f();
    vw_view_window_keyboard_item_set(vi_view_item_owner_window_id_get_f(this), id_get_f());
    return em_error_occurred_f();
}

// The record goes first and the item's data is cleared at once, so record_get_f gives null from
// then on; the tracked selection is released likewise, and the base class comes last.
void tv_time_view_class::dispose() {
    if (TV_TIME_VIEW_HNDL record = record_get_f()) dt_data_dispose(record.as<DT_DATA_HEADER_TYPE_STRUCT>());
    item_data_set(0);
    if (tracked_selection_) dn_dance_selection_dispose(tracked_selection_);
    tracked_selection_ = nullptr;
    ltv_list_view_class::dispose();
}

DT_DATA_HNDL tv_time_view_class::dance_selection_get_f() {
    return dn_dance_window_selection_get(vi_view_item_owner_window_id_get_f(this));
}

int32_t tv_time_view_class::row_count_get_f() { return dn_dancer_count_get_f(vi_view_item_document_id_get_f(this)); }

void tv_time_view_class::selection_show() {
    ds_dance_selection_show(this, cell_width_get_f(), cell_height_get_f(), margin_left_get_f(), 0, 0, 0);
}

// The layout is recomputed before the redraw because the row height depends on the column width.
void tv_time_view_class::cell_width_update(int16_t width) {
    cell_width_set(width);
    calculate_f();
    touch(nullptr);
    update(true);
}

// Layout ---------------------------------------------------------------------------------------------

bool tv_time_view_class::calculate_f() {
    // Recomputes what depends on font, cell width, dancers and record settings. The result tells
    // whether the cell height changed; it is false without a record too.
    TV_TIME_VIEW_HNDL record = record_get_f();
    if (!record) return false;
    int16_t leading = 0;
    // The font is measured inside the item's own view port, where the text size is set first.
    vi_in_view_port(this, [&] {
        gm_text_size_set(kTvTextSize);
        gm_text_info_get(&ascent_, &descent_, &leading);
    });
    line_height_ = int16_t(ascent_ + descent_ + leading);
    const int16_t before = cell_height_get_f();
    const int16_t width = cell_width_get_f();
    TV_TIME_VIEW_TYPE* r = *record;
    r->note_height = int16_t(r->note_lines * line_height_);
    // Cleared on each pass, so a compact cell, view 2 or switched-off jumps leave no room from an
    // earlier layout.
    r->max_origin = 0;
    int32_t height = 0;
    // A narrow cell has no figure body: only notes, icon rows and 17 pixels. A wide one gets a
    // body as tall as the column is wide, so zooming changes the row height too.
    if (width < TV_COMPACT_WIDTH) {
        height = r->note_height + TV_ICON_CHANNELS * TV_ICON_ROW_HEIGHT + kCompactExtra;
    } else {
        r->body_height = width;
        height = width + r->note_height + TV_ICON_CHANNELS * TV_ICON_ROW_HEIGHT;
        // The room is the highest jump of all dancers, so that rows stay equally high. View 2 gets
        // none.
        if (r->show_jumps_and_turns && tv_time_view_view_get_f(this) != kViewFromAbove) {
            const int16_t jump = tv_dance_cell_height_max_get_f(vi_view_item_document_id_get_f(this), width);
            (*record)->max_origin = jump;
            height += jump;
        }
        height += kBodyExtra;
    }
    r = *record;
    // Each joint takes one line of ascent_ height, and the dancer with the most joints sets the
    // number for all rows.
    if (r->show_angle_values) {
        const int32_t joints = tv_orientations_count_max_get_f(this);
        height += joints * ascent_;
        r = *record;
        // The joints' share cancels out, leaving the height above notes and icons: 17 in a compact
        // cell, or width plus jump room plus 5 in a full one. A full cell 70 wide with a jump of
        // 10 gives 70 + 10 + 5 = 85.
        r->angles_y_origin =
            int16_t(height - joints * ascent_ - r->note_height - TV_ICON_CHANNELS * TV_ICON_ROW_HEIGHT);
    }
    // Heights are summed in 32 bits and capped here, since the cell height is a 16-bit value.
    cell_height_set(int16_t(std::min<int32_t>(height, 32000)));
    // Two header lines of line_height_ + 2 each. header_draw arrives at the same height in its y2,
    // so the two must change together.
    margin_top_set(int16_t(2 * line_height_ + 4));
    margin_left_set(TV_NAME_COLUMN_WIDTH);
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    // The corner above the names, as high as the first header line.
    r->range_rect = {bounds.top, bounds.left, int16_t(bounds.top + line_height_ + 2),
                     int16_t(bounds.left + TV_NAME_COLUMN_WIDTH)};
    // One scroll step is one row or one frame, so the increments must follow the new cell size
    // before the ranges are set.
    if (scroll_info_get_f(VIC_AXIS_VERTICAL)) scroll_increment_set(VIC_AXIS_VERTICAL, cell_height_get_f());
    if (scroll_info_get_f(VIC_AXIS_HORIZONTAL)) scroll_increment_set(VIC_AXIS_HORIZONTAL, width);
    scroll_ranges_set();
    return cell_height_get_f() != before;
}

void tv_time_view_class::scroll_ranges_set() {
    gm_2d_rect_type content{};
    content_rect_get(&content);
    const struct {
        int16_t axis;
        int32_t count, room, cell;
    } axes[] = {
        {VIC_AXIS_VERTICAL, row_count_get_f(), content.bottom - content.top, cell_height_get_f()},
        {VIC_AXIS_HORIZONTAL, dn_dance_number_of_frames_get_f(vi_view_item_document_id_get_f(this)),
         content.right - content.left, cell_width_get_f()},
    };
    // The last position is the count less the whole cells that fit: 100 frames in 650 pixels at 70
    // each show 9 whole columns, so 91. When everything fits it is 0.
    for (const auto& a : axes) {
        // An axis without a scroll bar has no range to set, and a cell size of 0 would divide by
        // zero below.
        if (!scroll_info_get_f(a.axis) || a.cell <= 0) continue;
        // The first position shows the first row or frame; the last one the last at the far edge.
        const int32_t last = std::max<int32_t>(a.count - std::max<int32_t>(a.room, 0) / a.cell, 0);
        if (last != scroll_max_get_f(a.axis)) scroll_max_set(a.axis, last + 1);
    }
}

// The ranges depend on the room in the content rectangle, so they follow the base class's resize.
void tv_time_view_class::resize() {
    ltv_list_view_class::resize();
    scroll_ranges_set();
}

bool tv_time_view_calculate(vic_view_item_class* item) {
    tv_time_view_class* view = time_view_cast(item);
    return view && view->calculate_f();
}

int16_t tv_time_view_note_lines_get_f(vic_view_item_class* item) {
    tv_time_view_class* view = time_view_cast(item);
    TV_TIME_VIEW_HNDL record = view ? view->record_get_f() : TV_TIME_VIEW_HNDL();
    return record ? (*record)->note_lines : int16_t(0);
}

int16_t tv_time_view_view_get_f(vic_view_item_class* item) {
    tv_time_view_class* view = time_view_cast(item);
    TV_TIME_VIEW_HNDL record = view ? view->record_get_f() : TV_TIME_VIEW_HNDL();
    if (!record) return 0;
    // A record too short to hold new_view is answered from the view field instead.
    return record_size(record) < kViewFieldEnd ? (*record)->view : (*record)->new_view;
}

void tv_time_view_view_set(vic_view_item_class* item, int16_t view_number) {
    tv_time_view_class* view = time_view_cast(item);
    TV_TIME_VIEW_HNDL record = view ? view->record_get_f() : TV_TIME_VIEW_HNDL();
    if (!record) return;
    // A short record is enlarged first; from then on the getter reads new_view. If the enlarging
    // fails, nothing is written and the former view stays.
    dt_data_fixed_size_expand_if_needed_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), kViewFieldEnd);
    if (!em_error_occurred_f()) (*record)->new_view = view_number;
    // View 2 reserves no jump room, so a change of view can change the row height.
    view->calculate_f();
    view->touch(nullptr);
    view->update(true);
}

int16_t tv_time_view_drawing_style_get_f(vic_view_item_class* item) {
    tv_time_view_class* view = time_view_cast(item);
    TV_TIME_VIEW_HNDL record = view ? view->record_get_f() : TV_TIME_VIEW_HNDL();
    if (!record || record_size(record) < kStyleFieldEnd) return kDefaultStyle;
    return (*record)->drawing_style;
}

// The largest number of orientations any one dancer has, 0 for a dance without dancers.
int32_t tv_orientations_count_max_get_f(vic_view_item_class* item) {
    const int32_t document = vi_view_item_document_id_get_f(item);
    int32_t most = 0;
    for (int32_t i = 0, n = dn_dancer_count_get_f(document); i < n; ++i)
        most = std::max<int32_t>(most, dr_dancer_orientations_count_get_f(dn_dancer_hndl_indexed_get_f(document, i)));
    return most;
}

int16_t tv_dance_cell_height_max_get_f(int32_t document, int16_t cell_width) {
    // The projection uses the shared 3D view origin, which is saved here and put back after the
    // loop so that other drawing is not displaced.
    gm_3d_point_type saved{};
    gm_3d_view_origin_point_get(&saved);
    int32_t highest = 0;
    for (int32_t i = 0, n = dn_dancer_count_get_f(document); i < n; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        const int16_t jump = ky_key_frame_height_max_get_f(dancer);
        // A dancer who never leaves the floor adds no height, so the skeleton and projection work
        // is skipped.
        if (jump == 0) continue;
        SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
        gm_3d_scale_x_y_set(1);
        gm_3d_scale_z_set(1);
        // The origin is set anew for each dancer, as it depends on the skeleton, the dancer's
        // height and the cell width; the jump is then projected to screen pixels at that distance.
        gm_3d_view_origin_set(
            0, 0, skd_skeleton_screen_height_to_origin_z_get_f(skeleton, cell_width, dr_dancer_height_get_f(dancer)));
        const gm_3d_point_type top{0, jump, 0};
        gm_2d_point_type projected{};
        gm_3d_project_one(&projected, &top);
        // The sign of the projected point does not matter, only its distance from the origin's
        // height.
        highest = std::max<int32_t>(highest, std::abs(projected.v));
    }
    gm_3d_view_origin_point_set(&saved);
    return int16_t(std::min<int32_t>(highest, 32000));
}

// Rounds a step longer than a second up to whole seconds, so labels fall on full seconds. At 1800
// frames a minute, 30 a second, a step of 45 becomes (45 + 29) / 30 * 30 = 60, while 20 stays 20.
// A rate that is not a whole number of frames a second leaves the step alone.
int32_t tv_time_label_step_f(int32_t step, int32_t frames_per_minute) {
    if (frames_per_minute <= 0 || frames_per_minute % 60 != 0) return step;
    const int32_t per_second = frames_per_minute / 60;
    if (step > per_second) step = (step + per_second - 1) / per_second * per_second;
    return step;
}

// Drawing: the header and the current frame -------------------------------------------------------------

void tv_time_view_class::header_draw() {
    gm_2d_rect_type b{}, update{};
    bounds_get(&b);
    gm_update_rect_get(&update);
    const int16_t width = cell_width_get_f();
    const int32_t document = vi_view_item_document_id_get_f(this);
    const int32_t frames = dn_dance_number_of_frames_get_f(document);
    const int32_t first = scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    const int16_t name_edge = int16_t(b.left + TV_NAME_COLUMN_WIDTH - 1);
    gm_color_type black{0, 0, 0, 0};
    gm_color_rgb_foreground_set(&black);
    // The top edge is drawn only when something can lie above the item.
    if (b.top != 0) {
        gm_2d_move_to(b.left, b.top);
        gm_2d_line_to(b.right, b.top);
    }
    const int16_t y1 = int16_t(b.top + line_height_ + 2);
    gm_2d_move_to(b.left, int16_t(y1 - 1));
    gm_2d_line_to(b.right, int16_t(y1 - 1));
    vertical_line(name_edge, b.top, b.bottom);
    const int16_t y2 = int16_t(y1 + line_height_ + 2);
    gm_2d_move_to(b.left, int16_t(y2 - 1));
    gm_2d_line_to(b.right, int16_t(y2 - 1));
    // The labels only where the update reaches (a scroll draws a strip at a time).
    if (width <= 0 || update.top >= y2 || update.bottom <= b.top) return;

    // Label widths are estimated as characters times the width of a zero plus one pixel, so the
    // spacing does not vary with the digits of each number.
    const int16_t zero = gm_2d_str_measure_f("0");
    gm_2d_rect_type columns = {b.top, int16_t(b.left + TV_NAME_COLUMN_WIDTH), b.bottom, b.right};
    // Keeps labels that start left of the first visible column out of the name column. The pop
    // after both loops must match it.
    gm_clip_push_set(&columns);
    clr_text_color_set(kTvTextColour);
    // Frame numbers.
    char text[256];
    // The frame count stands for the widest label, as no frame number drawn is larger.
    dn_dance_frame_number_to_string(frames, text);
    int32_t label = (zero + 1) * int32_t(std::strlen(text));
    // The smallest step that keeps labels apart: with columns 10 wide and labels 24 wide it is (10
    // + 24 - 3) / 10 = 3, giving 30 pixels for each label.
    int32_t step = std::max<int32_t>((width + label - 3) / width, 1);
    // Begins some columns before the first visible one, because the label of a frame scrolled out
    // on the left can still reach into view.
    for (int32_t f = std::max<int32_t>(0, first - (width + label) / width); f < frames; ++f) {
        const int32_t x = b.left + column_left_get_f(f);
        // Columns run left to right, so nothing after this one can be visible; those wholly before
        // the update are merely skipped.
        if (x > b.right || x > update.right) break;
        if (x + label + width < update.left) continue;
        // At a width of 1 the ticks would merge into a solid bar, so only the labelled frames get
        // one.
        if (x > b.left + TV_NAME_COLUMN_WIDTH && width != 1)
            vertical_line(int16_t(x - 1), int16_t(y1 - 4), int16_t(y1 - 1));
        // Labels sit on multiples of the step counted from frame 0, not from the first visible
        // frame, so they keep their frames while scrolling.
        if (f % step != 0) continue;
        vertical_line(int16_t(x - 1), int16_t(y1 - 6), int16_t(y1 - 1));
        dn_dance_frame_number_to_string(f, text);
        text_at(text, int16_t(x + 1), int16_t(b.top + ascent_));
    }
    // Times.
    dn_dance_frame_number_to_time_string(document, frames, text, sizeof text);
    // Two characters are taken off the digit count because the colon and the point are narrower
    // and are measured on their own.
    label = (zero + 1) * std::max<int32_t>(int32_t(std::strlen(text)) - 2, 0) + gm_2d_str_measure_f(":.") + 3;
    step = tv_time_label_step_f(std::max<int32_t>((label - 3 + width) / width, 1), dn_dance_frame_rate_get_f(document));
    for (int32_t f = std::max<int32_t>(0, first - (width + label) / width); f < frames; ++f) {
        const int32_t x = b.left + column_left_get_f(f);
        if (x > b.right || x > update.right) break;
        if (x + label + width < update.left) continue;
        if (width != 1) vertical_line(int16_t(x - 1), int16_t(y2 - 3), int16_t(y2 - 1));
        if (f % step != 0 || b.left + column_right_get_f(f) < b.left) continue;
        vertical_line(int16_t(x - 1), int16_t(y2 - 5), int16_t(y2 - 1));
        dn_dance_frame_number_to_time_string(document, f, text, sizeof text);
        text_at(text, int16_t(x + 1), int16_t(y2 - descent_ - 2));
    }
    // The caption below belongs in the name column, which the clip shuts out.
    gm_clip_pop();
    char time_label[256] = {};
    st_string_get_f(time_label, TV_STRING_TIME_LABEL);
    text_at(time_label, int16_t(b.left + 2), int16_t(y2 - descent_));
    gm_color_rgb_foreground_set(&black);
}

// The box is at least as wide as the column and grows about its centre to fit the number, then the
// time. A column from 100 to 110 with a number 20 wide becomes 95 to 115; a time 35 wide then
// makes it 88 to 124. Text is measured in the current font, so the text size must be set
// beforehand.
void tv_time_view_class::current_frame_rect_get(int32_t frame, gm_2d_rect_type* rect) {
    gm_2d_rect_type b{};
    bounds_get(&b);
    int32_t left = b.left + column_left_get_f(frame);
    int32_t right = left + cell_width_get_f();
    char number[32], time[256];
    dn_dance_frame_number_to_string(frame, number);
    dn_dance_frame_number_to_time_string(vi_view_item_document_id_get_f(this), frame, time, sizeof time);
    const int32_t number_width = gm_2d_str_measure_f(number);
    if (number_width > right - left) {
        const int32_t centre = (left + right) / 2;
        left = centre - number_width / 2;
        right = left + number_width;
    }
    const int32_t time_width = gm_2d_str_measure_f(time);
    if (time_width > right - left) {
        const int32_t centre = (left + right) / 2 + 1;
        left = centre - (time_width + 1) / 2;
        right = left + time_width + 1;
    } else {
        // Reaches one pixel left to take in the column's tick, which header_draw puts at x - 1.
        --left;
    }
    *rect = {int16_t(b.top + 1), int16_t(std::clamp(left, -32000, 32000)), int16_t(b.top + margin_top_get_f()),
             int16_t(std::clamp(right, -32000, 32000))};
}

void tv_time_view_class::current_frame_draw(int32_t frame, const gm_color_type* colour, bool outline) {
    gm_2d_rect_type box{}, update{}, meets{};
    current_frame_rect_get(frame, &box);
    gm_update_rect_get(&update);
    // A box out of the update (a scroll's strip below the header) is not drawn, only the line.
    const bool boxed = gm_2d_rect_intersect(&box, &update, &meets);
    if (boxed && outline) {
        gm_color_rgb_foreground_set(colour);
        gm_2d_rect_frame(&box);
    } else if (boxed) {
        // The box is erased before the button look and texts go on, so the header labels beneath
        // do not show through.
        clear(&box);
        cl_button_rect_draw(&box, active_get_f() ? 1 : 0);
        gm_color_rgb_foreground_set(colour);
        char number[32], time[256];
        dn_dance_frame_number_to_string(frame, number);
        dn_dance_frame_number_to_time_string(vi_view_item_document_id_get_f(this), frame, time, sizeof time);
        const int16_t middle = int16_t((box.left + box.right) / 2);
        gm_2d_rect_type b{};
        bounds_get(&b);
        text_at(number, int16_t(middle - gm_2d_str_measure_f(number) / 2), int16_t(b.top + line_height_ - 3));
        text_at(time, int16_t(middle - gm_2d_str_measure_f(time) / 2), int16_t(b.top + 2 * line_height_ - 1));
    }
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int32_t rows = row_count_get_f();
    // The top of the row after the last one is the last row's bottom; the line stops there or at
    // the item's edge, whichever is higher.
    const int32_t last_bottom = b.top + row_top_get_f(rows);
    const int16_t middle = int16_t((box.left + box.right) / 2);
    // With the current frame scrolled off to the left, the line would otherwise run through the
    // dancers' names.
    if (middle >= b.left + TV_NAME_COLUMN_WIDTH) {
        gm_color_rgb_foreground_set(colour);
        vertical_line(middle, box.bottom,
                      int16_t(std::clamp<int32_t>(std::min<int32_t>(last_bottom, b.bottom), -32000, 32000)));
    }
    gm_color_type black{0, 0, 0, 0};
    gm_color_rgb_foreground_set(&black);
}

void tv_time_view_class::draw() {
    if (!record_get_f()) return;
    ++draws_;
    // The control panel is redrawn once after a scroll, if one is open; scroll_setup raised the
    // flag.
    if (scrolled_ && vw_view_window_find_f(-1, VW_WINDOW_KIND_CONTROL_PANEL, -2, 1) != -1) cp_control_panel_touch();
    scrolled_ = false;
    // The item's update erased in the item's own colour; with 3D controls the header and the
    // cells have backgrounds of their own, against which the selection's highlight toggles.
    if (cl_controls_3d_f()) {
        gm_2d_rect_type area{}, b{}, part{};
        gm_update_rect_get(&area);
        bounds_get(&b);
        if (gm_2d_rect_intersect(&area, &b, &part)) clear(&part);
    }
    // Note lines, dancers or jumps may have changed since the last layout, so it is brought up to
    // date before anything is placed by it.
    calculate_f();
    gm_text_size_set(kTvTextSize);
    const int32_t frame = dw_dance_window_current_frame_get_f(vi_view_item_owner_window_id_get_f(this));
    header_draw();
    current_frame_draw(frame, &kRed, false);
    rows_draw();
    tv_selection_draw(this, dance_selection_get_f());
    // Drawn a second time because the rows and the selection can cover the line that runs down
    // through them.
    current_frame_draw(frame, &kRed, false);
    ltv_list_view_class::draw();
}

// Other operations ----------------------------------------------------------------------------------------

void tv_time_view_class::clear(const gm_2d_rect_type* rect) {
    if (!cl_controls_3d_f()) {
        ltv_list_view_class::clear(rect);
        return;
    }
    gm_2d_rect_type b{}, area{}, part{};
    bounds_get(&b);
    // A null rectangle stands for the whole item.
    area = rect ? *rect : b;
    gm_2d_rect_type header{};
    margin_rect_top_get(&header);
    // The part to erase is split at the header's lower edge, since header and cells have different
    // backgrounds.
    if (gm_2d_rect_intersect(&header, &area, &part)) {
        clr_window_background_set(kHeaderBackground);
        gm_2d_rect_clear(&part);
    }
    gm_2d_rect_type rest = {int16_t(b.top + margin_top_get_f()), b.left, b.bottom, b.right};
    if (gm_2d_rect_intersect(&rest, &area, &part)) {
        clr_window_background_set(TV_CELL_BACKGROUND_COLOR);
        gm_2d_rect_clear(&part);
    }
}

void tv_time_view_class::color_setup() {
    ltv_list_view_class::color_setup();
    gm_color_background_set(0);
}

void tv_time_view_class::scroll_setup(int32_t dh, int32_t dv) {
    // The flag gathers scrolls until the next draw, which clears it.
    scrolled_ = scrolled_ || dh != 0 || dv != 0;
    gm_2d_rect_type b{};
    bounds_get(&b);
    // A move along both axes fits neither of the clips below, so the whole item is redrawn.
    if (dh != 0 && dv != 0) {
        touch(nullptr);
    } else if (dv != 0) {
        // The rows move under the header.
        const gm_2d_rect_type rows{int16_t(b.top + margin_top_get_f()), b.left, b.bottom, b.right};
        gm_clip_set(&rows);
    } else if (dh != 0) {
        // The columns move beside the name column; the current frame's box may reach into the
        // header's corner, which is drawn again.
        const gm_2d_rect_type columns{b.top, int16_t(b.left + TV_NAME_COLUMN_WIDTH), b.bottom, b.right};
        gm_clip_set(&columns);
        const gm_2d_rect_type corner{b.top, b.left, int16_t(b.top + margin_top_get_f()),
                                     int16_t(b.left + TV_NAME_COLUMN_WIDTH)};
        touch(&corner);
    }
    gm_text_size_set(kTvTextSize);
}

void tv_time_view_class::activate() {
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    if (active_get_f()) return;
    if (!dw_dance_window_text_edit_hndl_get_f(window)) {
        // Drawing the selection toggles its highlight, so the first call removes it in the
        // inactive look and the second, after the base class has switched the state, puts it back
        // in the active one. Both calls must see the same selection.
        vi_in_view_port(this, [&] { tv_selection_draw(this, dance_selection_get_f()); });
        ltv_list_view_class::activate();
        vi_in_view_port(this, [&] { tv_selection_draw(this, dance_selection_get_f()); });
    } else {
        // With a note being edited, the selection is left alone: the text rectangles are set for
        // the new state and idle time is switched on for the caret before the edit itself is
        // activated.
        ltv_list_view_class::activate();
        tv_time_view_text_edit_rects_set(this);
        idle_change(true);
        te_text_edit_activate(dw_dance_window_text_edit_hndl_get_f(window));
    }
    vw_view_window_keyboard_item_set(window, id_get_f());
}

void tv_time_view_class::deactivate() {
    if (!active_get_f()) return;
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    if (!dw_dance_window_text_edit_hndl_get_f(window)) {
        // The same pair of toggles as in activate, here from the active look to the inactive one.
        vi_in_view_port(this, [&] { tv_selection_draw(this, dance_selection_get_f()); });
        ltv_list_view_class::deactivate();
        vi_in_view_port(this, [&] { tv_selection_draw(this, dance_selection_get_f()); });
    } else {
        ltv_list_view_class::deactivate();
        tv_time_view_text_edit_rects_set(this);
        // Idle time is needed only for the caret, so it stops with the activity.
        idle_change(false);
        te_text_edit_deactivate(dw_dance_window_text_edit_hndl_get_f(window));
    }
}

void tv_time_view_class::idle() {
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(window);
    // Idle time can arrive with no note open or after it was switched off; there is no caret to
    // blink then.
    if (!idle_flag_get_f() || !edit) return;
    vi_in_view_port(this, [&] {
        tv_time_view_text_edit_rects_set(this);
        te_text_edit_idle(edit);
    });
}

// Item messages ----------------------------------------------------------------------------------------

int32_t tv_time_view_function_selection_show(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    if (tv_time_view_class* view = time_view_cast(item)) view->selection_show();
    return 0;
}

int32_t tv_time_view_function_zoom(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    tv_time_view_class* view = time_view_cast(item);
    // Zero and negative zooms are ignored, as the layout and the label steps divide by the cell
    // width. Larger values are capped at 32000 before narrowing to 16 bits, where 40000 would turn
    // negative.
    if (view && parameters && parameters->zoom.value > 0)
        view->cell_width_update(int16_t(std::min<int32_t>(parameters->zoom.value, 32000)));
    return 0;
}
