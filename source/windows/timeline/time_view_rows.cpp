// The time view's rows (names, channel icons and key marks, bodies, notes, shading after the
// last key), the selection with its handles, the drag outline, the edited note's frame, and
// the minimal update after an edit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/frame_number_view.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "figure_drawing/key_frame_draw.h"
#include "figure_editor/figure_editor_window.h"
#include "figure_drawing/skeleton_draw.h"
#include "platform/control_looks.h"
#include "platform/interface_colors.h"
#include "platform/text_edit.h"
#include "skeleton/joint_data.h"
#include "snap/snap.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"

namespace {

constexpr int16_t kModeCopy = 8;
// Drawing the same shape a second time in this mode puts the pixels back, which lets one call both
// show and remove the drag outline.
constexpr int16_t kModeXor = 10;
constexpr int16_t kModeHighlight = 50;
constexpr int16_t kPatternBlack = 1;
constexpr int16_t kPatternGrey = 4;
constexpr int16_t kPatternShade = 23;
constexpr int16_t kNameBackground = 30;
constexpr int16_t kIconLeft = 72;
constexpr int16_t kIconSize = 16;
constexpr const char* kAngleValuesFormat = "%6.1f, %6.1f, %6.1f";
constexpr int16_t kIconBlock = 60;
constexpr gm_color_type kBlack{0, 0, 0, 0};
constexpr gm_color_type kShade{0xCCD6, 0xCCD6, 0xCCD6, 0};
// Equals 360 / 65536, so a full turn spans the whole range of the 16-bit value; a stored 16384
// shows as 90.00.
constexpr float kTurnToDegrees = 0.00549316f;

// Positions are worked out in 32 bits and limited here before they reach the 16-bit drawing calls.
// A column at 40000 becomes 32000 and stays off to the right, where a plain cast would wrap it to
// -25536, on the opposite side.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32000, 32000)); }

void line(int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    gm_2d_move_to(clamp16(h1), clamp16(v1));
    gm_2d_line_to(clamp16(h2), clamp16(v2));
}

// The element header of index `index` of a key record.
DT_ELEMENT_HEADER_TYPE key_header(DT_DATA_HNDL record, int32_t index) {
    DT_ELEMENT_HEADER_TYPE header{};
    dt_data_element_get_partial_f(record, &header, index, sizeof header, 0);
    return header;
}

// A key's value as the cell shows it; false for channels without values.
bool key_value_text(DT_DATA_HNDL record, int32_t channel, int32_t index, char* text, size_t size) {
    // The value starts right behind the element header. This pointer leads into the record itself,
    // which keys_walk holds locked while its visit runs; the memcpy calls below read the value
    // without asking for any alignment.
    const char* data = dt_data_element_index_ptr_get_f(record, index) + sizeof(DT_ELEMENT_HEADER_TYPE);
    const double units = pf_preferences_units_get_f();
    if (channel == DT_DATA_KIND_KEY_TURNS) {
        uint16_t turn = 0;
        std::memcpy(&turn, data, sizeof turn);
        std::snprintf(text, size, "%1.2f", turn * kTurnToDegrees);
    } else if (channel == DT_DATA_KIND_KEY_HEIGHTS) {
        float y = 0;
        std::memcpy(&y, data, sizeof y);
        std::snprintf(text, size, "%1.2f", y * units);
    } else if (channel == DT_DATA_KIND_KEY_LOCATIONS) {
        float xz[2] = {};
        std::memcpy(xz, data, sizeof xz);
        std::snprintf(text, size, "%1.2f,%1.2f", xz[0] * units, xz[1] * units);
    } else {
        return false;
    }
    return true;
}

void icon_plot(int16_t icon, int32_t left, int32_t top) {
    const gm_2d_rect_type r = {clamp16(top), clamp16(left), clamp16(top + kIconSize), clamp16(left + kIconSize)};
    gm_small_icon_plot(icon, &r);
}

// The keys of the channel walked with their columns, from the first at or after `first`; the
// visit gets the key's index and its column's left edge until the columns pass `right`.
template <class F>
void keys_walk(DT_DATA_HNDL record, int32_t first, int32_t x, int16_t width, int32_t right, F visit) {
    if (!record || width <= 0) return;
    // The lock spans all visits and is released after the loop. A return inside the visit ends
    // that key only, so it cannot skip the unlock.
    dt_data_lock(record);
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(record, first); i >= 0;
         i = ky_key_frame_next_get_f(record, i)) {
        // A key far along a long dance lies more pixels away than an int holds.
        const int64_t left = x + int64_t(key_header(record, i).id - first) * width;
        if (left > right) break;
        // Narrowing is harmless here, because the test above has already stopped every column
        // beyond the right limit.
        visit(i, int32_t(left));
    }
    dt_data_unlock(record);
}

// The key marks of a channel (ticks, values or the icon) at row y.
void tv_key_icons_draw(DT_DATA_HNDL dancer, int32_t channel, int32_t first, int32_t x, int32_t y, int16_t icon,
                       int16_t width, const gm_2d_rect_type& update, int16_t ascent) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, channel);
    keys_walk(record, first, x, width, update.right, [&](int32_t index, int32_t left) {
        // The walk begins at the first scrolled frame, not at the update's left edge, so columns
        // wholly to the left of the update are passed over here.
        if (left + width < update.left) return;
        if (width < TV_TICK_WIDTH) {
            line(left + width / 2, y + 3, left + width / 2, y + 5);
            return;
        }
        char text[64];
        // Text needs a wide column, a channel that has values, and a measured width more than 2
        // pixels below the column's. A text 40 wide in a column of 60 starts 10 pixels in. When a
        // test fails, control falls through to the icon.
        if (width > TV_VALUE_WIDTH && key_value_text(record, channel, index, text, sizeof text)) {
            const int16_t text_width = gm_2d_str_measure_f(text);
            if (text_width + 2 < width) {
                gm_2d_move_to(clamp16(left + (width - text_width) / 2), clamp16(y + ascent - 3));
                gm_2d_str_draw(text);
                return;
            }
        }
        // The offset depends on the column width alone: a column of 30 puts the icon's box 12
        // pixels in, and the box then ends at 28.
        icon_plot(icon, left + (width - 10) / 2 + 2, y);
    });
}

// The icon that marks a snapped joint of the standard human skeleton.
int16_t snap_icon_of(int16_t joint, bool on_axis_end) {
    switch (joint) {
    case 13: return 477;
    case 18: return 476;
    case 38: return on_axis_end ? 471 : 475;
    case 39: return on_axis_end ? 471 : 473;
    case 42: return on_axis_end ? 470 : 474;
    case 43: return on_axis_end ? 470 : 472;
    default: return 469;
    }
}

// The snap marks of a dancer at row y.
void tv_snap_draw(int32_t document, DT_DATA_HNDL dancer, int32_t first, int32_t x, int32_t y, int16_t width,
                  const gm_2d_rect_type& update) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_SNAP);
    keys_walk(record, first, x, width, update.right, [&](int32_t index, int32_t left) {
        if (left + width < update.left) return;
        if (width < TV_TICK_WIDTH) {
            line(left + width / 2, y + 3, left + width / 2, y + 5);
            return;
        }
        SNP_SNAP_INFO_TYPE snap{};
        // The snap structure does not include the element header, so the read starts behind it.
        dt_data_element_get_partial_f(record, &snap, index, sizeof snap, int16_t(sizeof(DT_ELEMENT_HEADER_TYPE)));
        int16_t icon = 469;
        char label[256] = {};
        // A joint id of -1 names no joint. The label then stays empty and the icon stays 469,
        // which leads to the icon branch at the end.
        if (snap.joint_id != -1) {
            if (snap.anchor_figure_id == -1) {
                skj_joint_name_get_e(ky_key_frame_skeleton_get_f(dancer), snap.joint_id, label);
                icon = snap_icon_of(snap.joint_id, snap.position_on_joint_axis == 1.0f);
            } else {
                icon = TV_ICON_BODY;
                dr_dancer_name_get(dn_dancer_hndl_get_f(document, snap.anchor_figure_id), label);
            }
        }
        // Tracks where the free part of the column begins. In a column 40 wide at 100, both flag
        // icons together move it from 100 to 106 and then to 111, which leaves a room of 29 for
        // the label or icon.
        int32_t rest = left;
        if (width > 25) {
            if (snap.snap_location_y) {
                icon_plot(468, left + 1, y - 3);
                rest += 6;
            }
            if (snap.adjust_following_location_x) {
                icon_plot(467, rest + 1, y - 3);
                rest += 5;
            }
        }
        const int32_t room = left + width - rest;
        const int16_t label_width = gm_2d_str_measure_f(label);
        // The label needs more than 20 pixels of room and must be at least 4 narrower than that
        // room. With a room of 29 a label of 25 is drawn, and one of 26 gives way to the icon.
        if (room > 20 && label[0] && label_width < room - 3) {
            gm_2d_move_to(clamp16(rest + (room - label_width) / 2), clamp16(y + 8));
            gm_2d_str_draw(label);
        } else {
            icon_plot(icon, rest + (room - 18) / 2 + 2, y - 3);
        }
    });
}

} // namespace

// Rows -----------------------------------------------------------------------------------------------

void tv_time_view_class::dancer_color_setup(DT_DATA_HNDL dancer) {
    gm_color_type colour = kBlack;
    if (DT_DATA_HNDL info = dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO)) {
        const gm_color_type own = reinterpret_cast<const DR_DANCER_INFO_TYPE*>(*info)->normal_color;
        const bool white = own.red == 0xFFFF && own.green == 0xFFFF && own.blue == 0xFFFF;
        if (gm_colors_available_get_f() > 2 && !white) colour = own;
    }
    gm_color_rgb_foreground_set(&colour);
}

// Shades one channel's band from the right edge of its last key's column to the right edge of the
// content. A channel with no record or no key is shaded over its full width. The foreground is
// left at the shade colour, so callers choose their colour again before they draw on.
void tv_time_view_class::after_last_key_rect_fill(DT_DATA_HNDL dancer, int32_t channel, int16_t top, int16_t bottom) {
    gm_2d_rect_type content{};
    content_rect_get(&content);
    gm_2d_rect_type b{};
    bounds_get(&b);
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, channel);
    int32_t x = content.left;
    if (record) {
        // Asking for the key before the largest possible frame number yields the last key; a
        // negative answer means there is none.
        const int32_t last = sdt_sparse_data_previous_real_element_id_get_f(record, INT32_MAX);
        // Column positions are relative to the view, so its left edge is added to make them
        // comparable with the content rectangle.
        if (last >= 0) x = b.left + column_right_get_f(last);
    }
    // The last key's column reaches or passes the right edge, so nothing after it is visible.
    if (x >= content.right) return;
    // A last key scrolled off to the left gives an x left of the content; limiting it keeps the
    // shade out of the name column.
    const gm_2d_rect_type r = {top, clamp16(std::max<int32_t>(x, content.left)), bottom, content.right};
    vi_current_item_pattern_set(kPatternShade);
    gm_color_type saved{};
    fore_color_get(&saved);
    gm_color_rgb_foreground_set(&kShade);
    clr_window_background_set(TV_CELL_BACKGROUND_COLOR);
    gm_2d_rect_fill(&r);
    gm_pattern_and_line_style_set(kPatternBlack);
}

// Here y is the row's top, m the top of the block of channel rows and notes_top the top of the
// notes. row_draw works them out once and passes them in, so the labels stay level with the marks
// in the cells.
void tv_time_view_class::name_column_draw(DT_DATA_HNDL dancer, int32_t y, int32_t m, int32_t notes_top) {
    TV_TIME_VIEW_TYPE r = **record_get_f();
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int16_t height = cell_height_get_f();
    gm_color_rgb_foreground_set(&kBlack);
    line(b.left, y + height - 1, b.left + TV_NAME_COLUMN_WIDTH - 1, y + height - 1);
    dancer_color_setup(dancer);
    char name[DR_DANCER_NAME_SIZE] = {};
    dr_dancer_name_get(dancer, name);
    gm_2d_rect_type name_box = {clamp16(y), b.left, clamp16(y + height), int16_t(b.left + TV_NAME_COLUMN_WIDTH)};
    gm_2d_rect_inset(&name_box, 2, 2);
    // Ends the name short of the icon column. After the inset by 2 the right edge is at the column
    // width less 2, and this brings it to 70, two pixels before the icons at 72.
    name_box.right = int16_t(name_box.right - (TV_NAME_COLUMN_WIDTH - kIconLeft));
    if (cl_controls_3d_f()) clr_window_background_set(kNameBackground);
    te_text_box_draw(name, int32_t(std::strlen(name)), &name_box, TE_JUST_LEFT);
    if (r.show_angle_values)
        skd_skeleton_joint_names_draw(ky_key_frame_skeleton_get_f(dancer), int16_t(b.left + 2),
                                      clamp16(y + r.angles_y_origin + ascent_), 0, ascent_);

    // The channel labels and icons.
    char label[256];
    // The name was drawn in the dancer's colour; labels and icons go back to black.
    gm_color_rgb_foreground_set(&kBlack);
    if (r.note_lines != 0) icon_plot(TV_ICON_NOTES, b.left + kIconLeft, notes_top);
    const struct {
        int16_t icon;
        int16_t label;
    } channels[] = {{TV_ICON_LOCATION, 2}, {TV_ICON_HEIGHT, 4}, {TV_ICON_TURN, 6}};
    // The channel rows begin one row height below m, because the first slot belongs to the body
    // icons of the compact view. row_draw places the same channels at m + 12, 24 and 36, so a
    // change of TV_ICON_ROW_HEIGHT has to go together with those numbers.
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t top = m + TV_ICON_ROW_HEIGHT * (c + 1);
        icon_plot(channels[c].icon, b.left + kIconLeft, top);
        st_indexed_str_get_f(TV_STRING_LIST_CHANNELS, channels[c].label, label);
        gm_2d_move_to(int16_t(b.left + 4), clamp16(top + ascent_ - 3));
        gm_2d_str_draw(label);
    }
    // The fourth row, for snaps, takes its label from a command's name instead of the channel
    // string list.
    cm_command_name_get_f(TV_COMMAND_SNAPS_NAME, label);
    gm_2d_move_to(int16_t(b.left + 4), clamp16(m + 4 * TV_ICON_ROW_HEIGHT + ascent_ - 3));
    gm_2d_str_draw(label);
}

// Draws one dancer's row in layers: the name column, the channel marks, their shading, the bodies,
// the angle values and last the notes. Everything after the name column is clipped to the part of
// the update inside the cell area. A row with no dancer or no dancer info draws nothing.
void tv_time_view_class::row_draw(int32_t row, int16_t y, const gm_2d_rect_type& update) {
    const int32_t document = vi_view_item_document_id_get_f(this);
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, row);
    if (!dancer || !dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO)) return;
    TV_TIME_VIEW_TYPE r = **record_get_f();
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int16_t height = cell_height_get_f();
    const int16_t width = cell_width_get_f();
    const bool compact = width < TV_COMPACT_WIDTH;
    const int32_t first = scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    const int32_t x = b.left + TV_NAME_COLUMN_WIDTH;
    const int32_t window = vi_view_item_owner_window_id_get_f(this);

    // In the full view the channel block is measured up from the row's bottom. With y 0, height
    // 200 and note height 30, m is 110 and notes_top is 168, so the marks start at 122, 134, 146
    // and 158. The compact view has no bodies above the block, and m sits 4 below the row's top.
    const int32_t m = compact ? y + 4 : y + height - r.note_height - kIconBlock;
    const int32_t notes_top = y + height - r.note_height - 2;
    // The name column, when the update reaches it (a sideways scroll draws the cells only).
    if (update.left < b.left + TV_NAME_COLUMN_WIDTH) name_column_draw(dancer, y, m, notes_top);

    // The cells, clipped to the cell area.
    gm_2d_rect_type cells{}, clip{};
    content_rect_get(&cells);
    // Returns before the clip is pushed. From the push onwards each way out has to pop it again.
    if (!gm_2d_rect_intersect(&cells, &update, &clip)) return;
    gm_clip_push_set(&clip);
    dancer_color_setup(dancer);
    tv_key_icons_draw(dancer, DT_DATA_KIND_KEY_LOCATIONS, first, x, m + 12, TV_ICON_LOCATION, width, clip, ascent_);
    tv_key_icons_draw(dancer, DT_DATA_KIND_KEY_HEIGHTS, first, x, m + 24, TV_ICON_HEIGHT, width, clip, ascent_);
    tv_key_icons_draw(dancer, DT_DATA_KIND_KEY_TURNS, first, x, m + 36, TV_ICON_TURN, width, clip, ascent_);
    tv_snap_draw(document, dancer, first, x, m + 48, width, clip);
    after_last_key_rect_fill(dancer, DT_DATA_KIND_KEY_LOCATIONS, clamp16(m + 12), clamp16(m + 24));
    after_last_key_rect_fill(dancer, DT_DATA_KIND_KEY_HEIGHTS, clamp16(m + 24), clamp16(m + 36));
    after_last_key_rect_fill(dancer, DT_DATA_KIND_KEY_TURNS, clamp16(m + 36), clamp16(m + 46));
    gm_text_size_set(TL_TEXT_SIZE);
    gm_3d_scale_z_set(1);
    gm_3d_scale_x_y_set(1);
    // The shading above left its own colour behind, and the bodies or body icons are drawn in the
    // dancer's colour.
    dancer_color_setup(dancer);
    if (compact) {
        tv_key_icons_draw(dancer, DT_DATA_KIND_KEY_BODY_ANGLES, first, x, m, TV_ICON_BODY, width, clip, ascent_);
    } else {
        // The last frame is passed as an index, so a dance of 300 frames gives 299. The view's own
        // pictures_ is handed to the drawing along with the style, zoom and clip.
        ky_key_frame_body_draw(dancer, first, dn_dance_number_of_frames_get_f(document) - 1, int16_t(x), int16_t(y - 2),
                               width, height, int16_t(r.body_height + r.max_origin + 4), r.zoom,
                               tv_time_view_view_get_f(this), &clip, dr_dancer_height_get_f(dancer),
                               tv_time_view_drawing_style_get_f(this), r.show_jumps_and_turns != 0, &pictures_);
    }
    // This band runs from the row's top to the first channel row, so it covers the drawn bodies in
    // the full view and the single icon row in the compact one.
    after_last_key_rect_fill(dancer, DT_DATA_KIND_KEY_BODY_ANGLES, y, clamp16(m + 12));
    dancer_color_setup(dancer);
    if (r.show_angle_values)
        ky_key_frame_angle_values_draw(dancer, first, int16_t(x + 2), clamp16(y + r.angles_y_origin + ascent_), width,
                                       &clip, ascent_, r.order, kAngleValuesFormat);
    gm_color_rgb_foreground_set(&kBlack);
    // An interrupted redraw ends here, before the notes, and still pops the clip so that it stays
    // paired with the push.
    if (vw_view_window_interupt_redraw()) {
        gm_clip_pop();
        return;
    }

    // Notes.
    DT_DATA_HNDL edited = dw_dance_window_text_selection_hnld_get_f(window);
    int32_t left_out = -1;
    int32_t edited_start = 0;
    // When this row holds the note being edited, its start frame is kept in left_out. The stored
    // note at that frame is then skipped below, since the text editor draws the live text in its
    // place. A value of -1 means that no note is being edited in this row.
    if (dn_dance_selection_get_f(edited, row, &edited_start, nullptr)) left_out = edited_start;
    if (r.note_lines != 0) {
        after_last_key_rect_fill(dancer, DT_DATA_KIND_DANCER_NOTES, clamp16(notes_top),
                                 clamp16(notes_top + r.note_height));
        gm_color_rgb_foreground_set(&kBlack);
        ky_key_frame_text_draw(dancer, DT_DATA_KIND_DANCER_NOTES, first, int16_t(x + 2), clamp16(notes_top), left_out,
                               width, int16_t(width - 4), r.note_height, &clip);
    }
    if (left_out != -1) {
        gm_2d_rect_type box{};
        notes_rect_get(edited, dw_dance_window_text_data_hndl_get_f(window), &box);
        // The editor's rectangles follow the current scroll position and cell width, so they are
        // set before the editor draws.
        tv_time_view_text_edit_rects_set(this);
        if (r.note_lines != 0) te_text_edit_update(dw_dance_window_text_edit_hndl_get_f(window), &clip);
        tv_time_view_text_frame_do(&box, TV_FRAME_DRAW, {});
    }
    gm_clip_pop();
}

// Starts at the first scrolled row and goes down until the rows, the view or the update area end.
// Rows are drawn by row_draw, and the foreground colour they leave behind is set back to black at
// the end.
void tv_time_view_class::rows_draw() {
    gm_2d_rect_type b{}, update{};
    bounds_get(&b);
    gm_update_rect_get(&update);
    const int16_t height = cell_height_get_f();
    // With a height of 0, y would not advance and the rows would be drawn on top of each other.
    if (height <= 0) return;
    const int32_t rows = row_count_get_f();
    int32_t y = b.top + margin_top_get_f();
    for (int32_t row = scroll_value_get_f(VIC_AXIS_VERTICAL); row < rows && y < b.bottom && y < update.bottom;
         ++row, y += height) {
        // The row lies wholly above the update. The loop header still moves y on, so the rows
        // below keep their places.
        if (y + height < update.top) continue;
        if (vw_view_window_interupt_redraw()) break;
        row_draw(row, int16_t(y), update);
    }
    gm_color_rgb_foreground_set(&kBlack);
}

// The selection --------------------------------------------------------------------------------------

bool tv_time_view_class::fade_in_out_edit_is_active_f() {
    const int32_t document = vw_view_window_document_id_get_f(vi_view_item_owner_window_id_get_f(this));
    few_figure_editor_window* editor =
        few_figure_editor_get_f(vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1));
    return editor && editor->range_edit_on_f();
}

// Gives the tab that sticks out to the right of the selection and covers the middle half of the
// row. A row 80 high has a quarter of 20, so the tab runs from 20 to 60 below its top.
void tv_time_view_class::dance_selection_grow_rect_get(int32_t row, int32_t start, int32_t end, gm_2d_rect_type* rect) {
    cell_range_rect_get(row, start, row, end, rect);
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_offset(rect, b.left, b.top);
    const int16_t quarter = int16_t(cell_height_get_f() / 4);
    // The old right edge becomes the tab's left edge, so this has to happen before the right edge
    // is moved.
    rect->left = rect->right;
    rect->right = int16_t(rect->right + TV_GROW_TAB);
    rect->top = int16_t(rect->top + quarter);
    rect->bottom = int16_t(rect->bottom - quarter);
}

// The end of a cell range is exclusive, so frame to frame + 1 is a single cell. The box takes that
// cell's top left corner.
void tv_time_view_class::fade_in_rect_get(int32_t row, int32_t frame, gm_2d_rect_type* rect) {
    cell_range_rect_get(row, frame, row, frame + 1, rect);
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_offset(rect, b.left, b.top);
    rect->bottom = int16_t(rect->top + TV_FADE_BOX);
    rect->right = int16_t(rect->left + TV_FADE_BOX);
}

// A fade out ends at the edge before its frame, so the cell used is frame - 1 and the box takes
// its top right corner.
void tv_time_view_class::fade_out_rect_get(int32_t row, int32_t frame, gm_2d_rect_type* rect) {
    cell_range_rect_get(row, frame - 1, row, frame, rect);
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_offset(rect, b.left, b.top);
    rect->bottom = int16_t(rect->top + TV_FADE_BOX);
    rect->left = int16_t(rect->right - TV_FADE_BOX);
}

// Draws three sides of the tab; the fourth is the selection's own right edge. The strokes are
// offset by the pen width at the corners, because pixels drawn twice in an inverting mode would
// turn back.
void tv_time_view_class::grow_handles_draw(int32_t row, int32_t start, int32_t end, int16_t w) {
    gm_2d_rect_type g{};
    dance_selection_grow_rect_get(row, start, end, &g);
    // An empty selection is a single vertical line, and the shift by one pixel keeps the tab's
    // strokes off it.
    if (start == end) gm_2d_rect_offset(&g, 1, 0);
    line(g.left, g.top, g.right, g.top);
    line(g.right, g.top + w, g.right, g.bottom);
    line(g.right - w, g.bottom, g.left, g.bottom);
}

// Draws a stem down the cell with a small box at its head. The box's top side is left out, since
// it would lie on the top edge of the selection's frame, and the stem is inset by the pen width to
// stay clear of that frame. With height 100 and pen 2 it runs from 2 to 96.
void tv_time_view_class::fade_in_draw(int32_t row, int32_t frame, int16_t w) {
    gm_2d_rect_type r{};
    fade_in_rect_get(row, frame, &r);
    line(r.left + w, r.top + w, r.left + w, r.top + cell_height_get_f() - 2 * w);
    line(r.right, r.top + w, r.right, r.bottom);
    line(r.right - w, r.bottom, r.left + 2 * w, r.bottom);
}

void tv_time_view_class::fade_out_draw(int32_t row, int32_t frame, int16_t w) {
    gm_2d_rect_type r{};
    fade_out_rect_get(row, frame, &r);
    line(r.right - 2 * w, r.top + w, r.right - 2 * w, r.top + cell_height_get_f() - 2 * w);
    line(r.left - 2, r.top + w, r.left - 2, r.bottom);
    line(r.left + w - 2, r.bottom, r.right - 3 * w, r.bottom);
}

// Draws with the mode and pen that the caller has set; pen_width only spaces the strokes and has
// to match that pen. dance_selection_draw_hiliting and dance_selection_draw_track both come
// through here, so the outline has the same shape in each.
void tv_time_view_class::dance_selection_draw(DT_DATA_HNDL selection, int16_t pen_width) {
    if (dn_dance_selection_count_get_f(selection) == 0) return;
    gm_2d_rect_type cells{}, b{};
    content_rect_get(&cells);
    bounds_get(&b);
    // Clipping to the content keeps frames and tabs out of the name column when the selection is
    // partly scrolled away.
    gm_clip_push_set(&cells);
    clr_window_background_set(TV_CELL_BACKGROUND_COLOR);
    const bool fades = fade_in_out_edit_is_active_f() && dn_dance_selection_fade_in_out_active_f(selection);
    for (int32_t row = 0, rows = row_count_get_f(); row < rows; ++row) {
        int32_t start = 0, end = 0;
        if (!dn_dance_selection_get_f(selection, row, &start, &end)) continue;
        gm_2d_rect_type frame{};
        cell_range_rect_get(row, start, row, end, &frame);
        gm_2d_rect_offset(&frame, b.left, b.top);
        // An empty range marks a place between frames and has no width to frame, so it becomes one
        // line.
        if (start == end)
            line(frame.left, frame.top, frame.left, frame.bottom);
        else
            gm_2d_rect_frame(&frame);
        grow_handles_draw(row, start, end, pen_width);
        if (!fades) continue;
        const int32_t fade_in = dn_dance_selection_fade_in_get_f(selection, row);
        const int32_t fade_out = dn_dance_selection_fade_out_get_f(selection, row);
        if (fade_in != -1) fade_in_draw(row, fade_in, pen_width);
        if (fade_out != -1) fade_out_draw(row, fade_out, pen_width);
    }
    gm_clip_pop();
}

// Drawing the same selection again takes the highlight away, and update_minimal depends on that.
// Mode, pattern and line size are put back at the end, because later drawing expects copy mode and
// a one-pixel pen.
void tv_time_view_class::dance_selection_draw_hiliting(DT_DATA_HNDL selection) {
    gm_mode_set(kModeHighlight);
    const int16_t w = selection_rect_frame_width_get_f();
    gm_line_size_set(w, w);
    dance_selection_draw(selection, w);
    gm_mode_set(kModeCopy);
    gm_pattern_and_line_style_set(kPatternBlack);
    gm_line_size_set(1, 1);
}

// Shows the outline during a drag, and a second call with the same selection removes it. The frame
// number view, if the window has one, is told first, so that both views mark the same range.
void tv_time_view_class::dance_selection_draw_track(DT_DATA_HNDL selection) {
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    if (auto* numbers = dynamic_cast<fnv_frame_number_view*>(vi_view_item_hndl_get_f(window, TL_ITEM_FRAME_NUMBER)))
        numbers->selection_draw(selection, FNV_FRAME_DRAGGED);
    vi_in_view_port(this, [&] {
        gm_mode_set(kModeXor);
        gm_pattern_and_line_style_set(kPatternGrey);
        gm_line_size_set(1, 1);
        dance_selection_draw(selection, 1);
        gm_mode_set(kModeCopy);
        gm_pattern_and_line_style_set(kPatternBlack);
    });
}

// Unlike tv_selection_draw, this sets up the view's port itself and then marks the selection in
// the frame number view as well.
void tv_time_view_class::dance_selection_update(DT_DATA_HNDL selection) {
    vi_in_view_port(this, [&] { dance_selection_draw_hiliting(selection); });
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    if (auto* numbers = dynamic_cast<fnv_frame_number_view*>(vi_view_item_hndl_get_f(window, TL_ITEM_FRAME_NUMBER)))
        numbers->selection_draw(selection, FNV_FRAME_NONE);
}

void tv_selection_draw(vic_view_item_class* item, DT_DATA_HNDL selection) {
    if (auto* view = dynamic_cast<tv_time_view_class*>(item)) view->dance_selection_draw_hiliting(selection);
}

// Notes geometry and the edited note's frame ------------------------------------------------------------

void tv_time_view_class::notes_rect_get(DT_DATA_HNDL selection, DT_DATA_HNDL notes, gm_2d_rect_type* rect) {
    TV_TIME_VIEW_HNDL record = record_get_f();
    const int32_t dancer = dn_dance_selection_dancer_id_get_f(selection, 0);
    int32_t start = 0;
    dn_dance_selection_get_f(selection, dancer, &start, nullptr);
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int16_t note_height = record ? (*record)->note_height : int16_t(0);
    const int32_t bottom =
        (dancer - scroll_value_get_f(VIC_AXIS_VERTICAL) + 1) * cell_height_get_f() + b.top + margin_top_get_f() - 2;
    const int32_t left =
        (start - scroll_value_get_f(VIC_AXIS_HORIZONTAL)) * cell_width_get_f() + b.left + margin_left_get_f() + 2;
    int32_t length = 1;
    const int32_t index = dt_data_element_index_equal_get_f(notes, start);
    // The note's header holds its length in columns. A missing note or a stored 0 counts as one
    // column, so the box keeps the width of a cell.
    if (index >= 0) length = std::max<int32_t>(key_header(notes, index).user_data, 1);
    *rect = {clamp16(bottom - note_height), clamp16(left), clamp16(bottom),
             clamp16(left + cell_width_get_f() * length - 4)};
}

void tv_time_view_notes_rect_get(vic_view_item_class* item, DT_DATA_HNDL selection, DT_DATA_HNDL notes,
                                 gm_2d_rect_type* rect) {
    if (auto* view = dynamic_cast<tv_time_view_class*>(item)) view->notes_rect_get(selection, notes, rect);
}

// Returns true when the editor's destination rectangle has changed, and false when it has not or
// when the item is no time view or no note is being edited.
bool tv_time_view_text_edit_rects_set(vic_view_item_class* item) {
    auto* view = dynamic_cast<tv_time_view_class*>(item);
    if (!view) return false;
    const int32_t window = vi_view_item_owner_window_id_get_f(view);
    te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(window);
    if (!edit) return false;
    gm_2d_rect_type box{}, cells{}, visible{};
    view->notes_rect_get(dw_dance_window_text_selection_hnld_get_f(window),
                         dw_dance_window_text_data_hndl_get_f(window), &box);
    view->content_rect_get(&cells);
    // The note is scrolled out of sight, so it gets an empty visible rectangle and its text does
    // not spill over other parts of the view.
    if (!gm_2d_rect_intersect(&box, &cells, &visible)) visible = {box.top, box.left, box.top, box.left};
    const gm_2d_rect_type before = (*edit)->dest_rect;
    // Wrapped in the box's width first; then the caret's line, measured from the box's top.
    te_text_edit_rects_set_f(edit, &box, &visible);
    const int16_t line = (*edit)->line_height;
    const int32_t below = te_text_edit_offset_point_get_f(edit, (*edit)->sel_end).v - box.bottom;
    if (line > 0 && below > 0) {
        // Rounds up to whole lines so that no line is cut at the top of the box. With a line
        // height of 12, a caret 5 below the box shifts the text by 12, and one 13 below by 24.
        const int32_t shift = (below + line - 1) / line * line;
        gm_2d_rect_type scrolled = box;
        gm_2d_rect_offset(&scrolled, 0, int16_t(-shift));
        te_text_edit_rects_set_f(edit, &scrolled, &visible);
    }
    return !gm_2d_rect_equal_f(&(*edit)->dest_rect, &before);
}

// One function draws, hit-tests and invalidates the frame, so the three share the same geometry.
// The handle is a 6 by 6 square at the lower right corner: a box ending at 328, 218 has it from
// 328 to 334 across and 214 to 220 down. The point is used by the hit test only.
bool tv_time_view_text_frame_do(const gm_2d_rect_type* rect, int16_t mode, gm_2d_point_type point) {
    gm_2d_rect_type frame = *rect;
    gm_2d_rect_inset(&frame, -1, -1);
    frame.right = int16_t(frame.right + 3);
    const gm_2d_rect_type handle = {int16_t(rect->bottom - 4), rect->right, int16_t(rect->bottom + 2),
                                    int16_t(rect->right + 6)};
    switch (mode) {
    case TV_FRAME_HIT: return gm_2d_point_in_rect(point, &handle);
    case TV_FRAME_DRAW:
        gm_mode_set(kModeXor);
        gm_pattern_and_line_style_set(kPatternGrey);
        gm_2d_rect_frame(&frame);
        gm_pattern_and_line_style_set(kPatternBlack);
        gm_color_rgb_foreground_set(&kBlack);
        gm_2d_rect_fill(&handle);
        gm_mode_set(kModeCopy);
        return true;
    case TV_FRAME_INVALIDATE:
        gm_2d_rect_inset(&frame, -1, -1);
        // No view is passed in, so the current view is the one touched; without one nothing
        // happens.
        if (ve_view_class* item = ve_view_class::current_view_get_f()) item->touch(&frame);
        return true;
    default: return true;
    }
}

// The minimal update ------------------------------------------------------------------------------------

void tv_time_view_class::update_minimal(DT_DATA_HNDL before, DT_DATA_HNDL after, DT_DATA_HNDL active) {
    TV_TIME_VIEW_HNDL record = record_get_f();
    if (!record) return;
    // Jumps and turns feed into the row layout. When calculate_f reports a change, the whole view
    // is touched and the scroll step is matched to the row height.
    if ((*record)->show_jumps_and_turns && calculate_f()) {
        touch(nullptr);
        scroll_increment_set(VIC_AXIS_VERTICAL, cell_height_get_f());
    }
    // The first call removes the old highlight and the second adds the new one. For equal
    // selections the pair would cancel out, so they are left alone.
    if (!dn_dance_selection_equal_f(before, after)) {
        tv_selection_draw(this, before);
        tv_selection_draw(this, after);
    }
    gm_2d_rect_type b{}, cells{};
    bounds_get(&b);
    content_rect_get(&cells);
    const int16_t width = cell_width_get_f();
    const int16_t height = cell_height_get_f();
    if (width <= 0 || height <= 0) return;
    const int32_t first_frame = scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    // With 600 pixels of cells, a width of 40 and first frame 10, this gives 600 / 40 + 10 = 25.
    // The check above rules out a division by zero.
    const int32_t last_visible = (b.right - cells.left) / width + first_frame;
    const int32_t dancer = dn_dance_selection_dancer_id_get_f(before, 0);
    int32_t s1 = 0, e1 = 0;
    dn_dance_selection_get_f(before, dancer, &s1, &e1);
    const int32_t e2 = dn_dance_selection_end_get_f(after);
    // With frames 10 to 25 in view, a selection starting at 30 touches nothing, and neither does
    // one of 2 to 5 whose end is unchanged. If its end moves from 5 to 8, the update goes ahead
    // although both ends lie left of the view.
    if (!(s1 <= last_visible && (e1 != e2 || e1 >= first_frame))) return;
    // A null set of active channels counts as all channels being active.
    const auto on = [&](int32_t channel) { return !active || ac_data_active_get_f(active, channel); };
    const bool notes = on(DT_DATA_KIND_DANCER_NOTES);
    const bool bodies = on(DT_DATA_KIND_KEY_BODY_ANGLES) || on(SNP_DATA_KIND_SNAP);
    const bool icons = on(DT_DATA_KIND_KEY_LOCATIONS) || on(DT_DATA_KIND_KEY_HEIGHTS) || on(DT_DATA_KIND_KEY_TURNS) ||
                       on(SNP_DATA_KIND_SNAP);
    const int16_t note_height = (*record)->note_height;
    const int32_t first_row = scroll_value_get_f(VIC_AXIS_VERTICAL);
    for (int32_t row = first_row, y = cells.top; y < b.bottom && row < row_count_get_f(); ++row, y += height) {
        if (!dr_dancer_selection_get_f(before, row)) continue;
        const int32_t bottom = y + height;
        auto strip = [&](int32_t top, int32_t strip_bottom) {
            const gm_2d_rect_type r = {clamp16(top), cells.left, clamp16(strip_bottom), b.right};
            touch(&r);
        };
        // Bodies fill the upper part of the row and snaps affect both bodies and icons, so the
        // whole row is touched and the narrower strips below are not needed.
        if ((*record)->show_jumps_and_turns || bodies) {
            strip(y, bottom);
            continue;
        }
        if (notes) strip(bottom - note_height - 2, bottom);
        // The strips mirror the layout in row_draw. With the row's bottom at 300 and a note height
        // of 30, the notes take 268 to 300 and the icon block ends at 268.
        if (icons) strip(bottom - note_height - 2 - TV_ICON_CHANNELS * TV_ICON_ROW_HEIGHT, bottom - note_height - 2);
    }
}

void tv_time_view_update_minimal(vic_view_item_class* item, DT_DATA_HNDL before, DT_DATA_HNDL after,
                                 DT_DATA_HNDL active) {
    if (auto* view = dynamic_cast<tv_time_view_class*>(item)) view->update_minimal(before, after, active);
}
