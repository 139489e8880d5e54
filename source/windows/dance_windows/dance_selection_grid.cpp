/*
 * Maintains and shows the selection on a grid whose rows are dancers and whose columns are frames.
 * A selected dancer holds a range from start up to but not including end, and equal ends make an
 * insertion point. Tracking turns mouse samples into ranges through the item's scroll values and
 * the cell size, and drawing maps the ranges back through the same values. The last functions mend
 * the window selections after dancers go, closing figure editors first.
 */
#include "dance_windows/dance_selection_grid.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/strings.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "platform/window_arrange.h"

namespace {

constexpr int16_t kModeHighlight = 50;
constexpr int16_t kModeCopy = 8;
constexpr int16_t kStyleCondensed = 32;
constexpr int16_t kBeyondClip = 10;
// Given as the window to search after, it makes a search begin with the first window; -1 is the
// answer for none found.
constexpr int32_t kGridFromStart = -2;

// Rows far from the scroll position can pass the 16-bit range: 2000 rows of 20 pixels reach 40000,
// which would wrap to -25536 and draw above the grid, but is held at 32000.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32000, 32000)); }

int32_t item_document(vic_view_item_class* item) { return vi_view_item_document_id_get_f(item); }

// The selected rows' top-most and bottom-most dancers and the top one's range.
struct rows_type {
    // top stays -1 when nothing is selected, so test it before using the range, which is the top
    // dancer's alone.
    int32_t top = -1, bottom = -1, start = 0, end = 0;
};
rows_type rows_of(DT_DATA_HNDL selection) {
    rows_type rows;
    const int32_t count = dn_dance_selection_count_get_f(selection);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t dancer = dn_dance_selection_dancer_id_get_f(selection, i);
        if (rows.top == -1 || dancer < rows.top) rows.top = dancer;
        rows.bottom = std::max(rows.bottom, dancer);
    }
    if (rows.top != -1) dn_dance_selection_get_f(selection, rows.top, &rows.start, &rows.end);
    return rows;
}

} // namespace

// Follows the mouse until sampling ends, building the candidate ranges in a scratch selection. The
// toggle must undo itself when called twice on the same contents: it runs on the old ranges before
// they are cleared and on the new ones after they are built. True means that a sample landed on a
// dancer's row, even if the resulting ranges equal the old ones.
bool ds_dance_selection_track_f(vic_view_item_class* item, DT_DATA_HNDL selection, gm_2d_point_type point,
                                int16_t cell_width, int16_t cell_height, int16_t cell_left, int16_t cell_top,
                                const gm_2d_rect_type* bounds, bool extend, const ds_selection_toggle_function& toggle,
                                bool skip_missing_dancers) {
    if (!item || !bounds || cell_width <= 0 || cell_height <= 0) return false;
    DT_DATA_HNDL scratch = dn_dance_selection_create_f();
    if (!scratch) return false;
    const int32_t document = item_document(item);
    const int32_t dancers = dn_dancer_count_get_f(document);
    const rows_type old = rows_of(selection);
    bool first_sample = true, whole_rows = false, all_dancers = false, been_inside = false, changed = false;
    int32_t last_column = -1, last_row = -1, anchor_column = 0, anchor_row = 0;
    int32_t first_column = item->scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    int32_t first_row = item->scroll_value_get_f(VIC_AXIS_VERTICAL);
    gm_2d_point_type p = point;
    uint32_t idle = 0;
    for (int32_t sample = 0;; ++sample) {
        int32_t h_scroll = p.h > bounds->right ? 1 : 0;
        int32_t v_scroll = p.v > bounds->bottom ? 1 : 0;
        // A press left of the cells asks for whole rows. Later samples there scroll back only once
        // the mouse has been right of the cells' left edge, so holding the button in the margin
        // does not scroll.
        if (p.h < cell_left) {
            if (first_sample)
                whole_rows = true;
            else if (first_column != 0 && been_inside)
                h_scroll = -1;
        }
        if (p.v < cell_top) {
            if (first_sample)
                all_dancers = true;
            else if (first_row != 0 && been_inside)
                v_scroll = -1;
        }
        if (p.h > cell_left) been_inside = true;
        if (h_scroll != 0 || v_scroll != 0) {
            // The drag so far goes into the selection before scrolling, so a redraw that reads the
            // selection finds the current range. Before the first accepted sample the scratch is
            // still empty and would wipe the selection.
            if (!first_sample) dt_data_copy_e(scratch, selection);
            item->scroll_value_add_f(VIC_AXIS_VERTICAL, v_scroll);
            item->scroll_value_add_f(VIC_AXIS_HORIZONTAL, h_scroll);
            item->scroll();
            first_column = item->scroll_value_get_f(VIC_AXIS_HORIZONTAL);
            first_row = item->scroll_value_get_f(VIC_AXIS_VERTICAL);
        }
        const int32_t row = std::max<int32_t>((p.v - cell_top) / cell_height + first_row, 0);
        // The press picks the cell under it; later samples round to the nearest cell edge, as they
        // set the range's end. With cells 10 wide, no scroll and cell_left 0, a press at 34 gives
        // column 3, and dragging to 57 gives (57 + 5) / 10 = 6, so the range 3 to 6 holds frames
        // 3, 4 and 5.
        const int32_t h = sample == 0 ? p.h - cell_left : p.h + cell_width / 2 - cell_left;
        const int32_t column = std::max<int32_t>(h / cell_width + first_column, 0);
        if (row < dancers && (column != last_column || row != last_row)) {
            last_row = row;
            changed = true;
            if (first_sample) {
                first_sample = false;
                anchor_column = column;
                anchor_row = row;
                // Extending anchors at the far side of the old selection. With an old range of 10
                // to 20, column 5 anchors at 20 and gives 5 to 20, while column 30 anchors at 10
                // and gives 10 to 30. Rows work alike.
                if (extend && old.top != -1) {
                    anchor_column = column < old.start ? old.end : old.start;
                    anchor_row = row < old.top ? old.bottom : old.top;
                }
                toggle(selection);
            } else {
                toggle(scratch);
            }
            dn_dance_selection_clear(scratch);
            const int32_t from = all_dancers ? 0 : std::min(anchor_row, row);
            const int32_t to = all_dancers ? dancers - 1 : std::max(anchor_row, row);
            for (int32_t r = from; r <= to; ++r) {
                DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, r);
                if (!dancer && skip_missing_dancers) continue;
                int32_t start = std::min(anchor_column, column), end = std::max(anchor_column, column);
                // A whole row ends one past the dancer's last key frame, since end is exclusive.
                // With all dancers taken as well, the rows share one end, asked of the dance.
                if (whole_rows) {
                    start = 0;
                    end = all_dancers ? dn_dance_last_key_frame_get_f(document) : ky_key_frame_last_get_f(dancer) + 1;
                }
                if (dn_dance_selection_insert_e(scratch, r, start, end)) break;
            }
            last_column = column;
            toggle(scratch);
        }
        if (!gm_mouse_sample_f(&p, &idle)) break;
    }
    gm_color_type black{0, 0, 0, 0};
    gm_color_rgb_foreground_set(&black);
    // The last toggle has left the new ranges drawn, so they are copied without another draw. If
    // no sample hit a dancer's row, the selection stays as it was.
    if (changed) dt_data_copy_e(scratch, selection);
    dn_dance_selection_dispose(scratch);
    return changed;
}

// Tracks with the drawing function as the toggle, so the range text is rewritten at each change
// too. Rows whose dancer is missing are still selected.
bool ds_dance_selection_click_f(vic_view_item_class* item, DT_DATA_HNDL selection, gm_2d_point_type point,
                                int16_t cell_width, int16_t cell_height, int16_t cell_left, int16_t cell_top,
                                const gm_2d_rect_type* bounds, bool extend, const gm_2d_rect_type* range_rect,
                                int32_t) {
    return ds_dance_selection_track_f(
        item, selection, point, cell_width, cell_height, cell_left, cell_top, bounds, extend,
        [&](DT_DATA_HNDL s) {
            ds_dance_selection_draw(item, s, cell_width, cell_height, cell_left, cell_top, bounds, range_rect);
        },
        false);
}

// The text buffer must hold 64 characters. No selection gives an empty text and an insertion point
// its one frame; a range from 10 to 20 names frames 10 and 19, as end is exclusive.
void ds_dance_selection_range_text_get(DT_DATA_HNDL selection, char* text) {
    text[0] = 0;
    const rows_type rows = rows_of(selection);
    if (rows.top == -1) return;
    char first[32] = {}, last[32] = {};
    dn_dance_frame_number_to_string(rows.start, first);
    if (rows.start == rows.end) {
        st_str_copy_f(text, first, 64);
        return;
    }
    dn_dance_frame_number_to_string(rows.end - 1, last);
    st_nprintf_f(text, 64, "%s:%s", first, last);
}

// Draws one frame from the first selected row to the last, with the sides taken from the first
// row's range. Rows between them that are not selected fall inside the frame, and differing ranges
// do not show. An insertion point gets a vertical line in each selected row instead.
void ds_dance_selection_draw(vic_view_item_class* item, DT_DATA_HNDL selection, int16_t cell_width, int16_t cell_height,
                             int16_t cell_left, int16_t cell_top, const gm_2d_rect_type* clip,
                             const gm_2d_rect_type* range_rect) {
    if (!item || !clip) return;
    gm_clip_push_set(clip);
    gm_mode_set(kModeHighlight);
    const int32_t first_column = item->scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    const int32_t first_row = item->scroll_value_get_f(VIC_AXIS_VERTICAL);
    const int32_t dancers = dn_dancer_count_get_f(item_document(item));
    if (dn_dance_selection_count_get_f(selection) > 0) {
        gm_line_size_set(2, 2);
        gm_2d_rect_type frame{};
        bool found = false;
        int32_t x1 = 0;
        bool insertion = false;
        for (int32_t r = 0, y = cell_top - cell_height * first_row; r < dancers; ++r, y += cell_height) {
            int32_t s = 0, e = 0;
            if (!dn_dance_selection_get_f(selection, r, &s, &e)) continue;
            if (!found) {
                found = true;
                insertion = s == e;
                x1 = (s - first_column) * cell_width + cell_left;
                int32_t x2 = (e - first_column) * cell_width + cell_left;
                // An edge outside the clip is moved 10 beyond it, so its side is not drawn as if
                // the range ended there: with the clip's left at 100, an edge at 40 becomes 90.
                if (x1 < clip->left) x1 = clip->left - kBeyondClip;
                if (x1 > clip->right) x1 = clip->right + kBeyondClip;
                if (x2 < clip->left) x2 = clip->left - kBeyondClip;
                if (x2 > clip->right) x2 = clip->right + kBeyondClip;
                frame = {clamp16(y), clamp16(x1), clamp16(y + cell_height), clamp16(x2)};
            } else {
                frame.bottom = clamp16(y + cell_height);
            }
            if (insertion) {
                gm_2d_move_to(clamp16(x1), clamp16(y));
                gm_2d_line_to(clamp16(x1), clamp16(y + cell_height - 2));
            }
        }
        if (found && !insertion) gm_2d_rect_frame(&frame);
        gm_line_size_set(1, 1);
    }
    if (range_rect) {
        gm_2d_rect_type inside = *range_rect;
        gm_2d_rect_inset(&inside, 1, 1);
        gm_mode_set(kModeCopy);
        // Clearing first removes a longer earlier text; the inset of 1 spares the outermost pixels
        // of the rectangle.
        gm_2d_rect_clear(&inside);
        char text[64];
        ds_dance_selection_range_text_get(selection, text);
        if (text[0]) {
            int16_t ascent = 0, descent = 0, leading = 0;
            gm_text_info_get(&ascent, &descent, &leading);
            gm_clip_push_set(&inside);
            if (gm_2d_str_measure_f(text) > inside.right - inside.left) gm_text_style_set(kStyleCondensed);
            gm_2d_move_to(int16_t(range_rect->left + 2), int16_t(range_rect->top + ascent));
            gm_2d_str_draw(text);
            gm_text_style_set(0);
            gm_clip_pop();
        }
    }
    gm_clip_pop();
    gm_mode_set(kModeCopy);
}

// Brings the top selected dancer and the start of its range into view; the rest of the selection
// may stay outside.
void ds_dance_selection_show(vic_view_item_class* item, int16_t cell_width, int16_t cell_height, int16_t left_inset,
                             int16_t right_inset, int16_t top_inset, int16_t bottom_inset) {
    if (!item || cell_width <= 0 || cell_height <= 0) return;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(vi_view_item_owner_window_id_get_f(item));
    const rows_type rows = rows_of(selection);
    if (rows.top == -1) return;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    bool scrolled = false;
    const int32_t width = bounds.right - bounds.left - left_inset - right_inset;
    const int32_t first_column = item->scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    // Scrolls when the start cell is not wholly visible, putting it near the middle. With a width
    // of 200, cells of 10 and first column 0, start 19 needs exactly 200 and stays; start 20 needs
    // 210 and scrolls to 20 - 10 = 10.
    if ((rows.start < first_column || (rows.start - first_column + 1) * cell_width > width) && width > 0)
        scrolled |=
            item->scroll_value_set_f(VIC_AXIS_HORIZONTAL, std::max(rows.start - (width / cell_width) / 2, 0)) == 1;
    const int32_t height = bounds.bottom - bounds.top - top_inset - bottom_inset;
    const int32_t first_row = item->scroll_value_get_f(VIC_AXIS_VERTICAL);
    if ((rows.top < first_row || (rows.top - first_row + 1) * cell_height > height) && height > 0)
        scrolled |=
            item->scroll_value_set_f(VIC_AXIS_VERTICAL, std::max(rows.top - (height / cell_height) / 2, 0)) == 1;
    if (scrolled) item->scroll();
}

DT_DATA_HNDL ds_dance_selection_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_hndl_get_f(window);
    return data ? (*data)->selection : DT_DATA_HNDL();
}

void ds_dance_selection_window_function_selection_size_get(vwc_view_window_class* window,
                                                           VW_FUNCTION_PARAMETER_TYPE* parameters) {
    if (!window || !parameters) return;
    DT_DATA_HNDL selection = ds_dance_selection_get_f(vw_id_get_f(window));
    parameters->selection_size.result = selection ? dn_dance_selection_size_get_f(selection) : 0;
}

void ds_gone_dancers_from_window_selections(int32_t document) {
    // A figure editor on a dancer that is gone closes, as it does when its dancer is deleted:
    // left open, its edits would bring the dancer back.
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, kGridFromStart, 0); w != -1;) {
        // The next window is found before this one may be disposed, since the search goes on from
        // a window that must still exist.
        const int32_t next = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, w, 0);
        DT_DATA_HNDL selection = dn_dance_window_selection_get(w);
        if (selection && dn_dance_selection_count_get_f(selection) > 0 &&
            !dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0)))
            vw_view_window_dispose(w);
        w = next;
    }
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kGridFromStart, 0); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, w, 0)) {
        DT_DATA_HNDL selection = dn_dance_window_selection_get(w);
        if (!selection || vw_view_window_kind_get_f(w) == VW_WINDOW_KIND_FIGURE_EDITOR) continue;
        bool dropped = false;
        // Runs backward so that deleting an entry does not shift those still to be looked at.
        for (int32_t i = dn_dance_selection_count_get_f(selection) - 1; i >= 0; --i) {
            const int32_t id = dn_dance_selection_dancer_id_get_f(selection, i);
            if (dn_dancer_hndl_get_f(document, id)) continue;
            dn_dance_selection_delete(selection, id);
            dropped = true;
        }
        if (dropped) vw_view_window_selection_changed(w);
    }
}

// Call once for each deleted dancer: ids above the deleted one drop by one, so a second call would
// shift them again. Deleting 3 from a selection of 2, 3 and 5 leaves 2 and 4. Figure editors with
// the dancer selected close first; those left open are renumbered with the other windows.
void ds_dancer_delete_from_window_selections(int32_t document, int32_t dancer_id) {
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, kGridFromStart, 0); w != -1;) {
        const int32_t next = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, w, 0);
        if (dn_dance_selection_index_get_f(dn_dance_window_selection_get(w), dancer_id) >= 0) vw_view_window_dispose(w);
        w = next;
    }
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kGridFromStart, 0); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, w, 0)) {
        DT_DATA_HNDL selection = dn_dance_window_selection_get(w);
        if (!selection) continue;
        if (vw_view_window_kind_get_f(w) == VW_WINDOW_KIND_TIMELINE) dw_dance_window_text_edit_off(w);
        dn_dance_selection_delete(selection, dancer_id);
        for (int32_t i = 0, n = dn_dance_selection_count_get_f(selection); i < n; ++i) {
            char* entry = dt_data_element_index_ptr_get_f(selection, i);
            int32_t id = 0;
            // Copied through memcpy because the entry is a plain byte pointer, which promises no
            // alignment for an int32_t.
            std::memcpy(&id, entry + offsetof(DS_DANCER_SELECTION_TYPE, dancer_id), sizeof id);
            if (id <= dancer_id) continue;
            --id;
            std::memcpy(entry + offsetof(DS_DANCER_SELECTION_TYPE, dancer_id), &id, sizeof id);
        }
        vw_view_window_selection_changed(w);
    }
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document);
    // The selection stored with the document is emptied, not renumbered, so it keeps no id from
    // before the deletion.
    if (DT_DATA_HNDL stored = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCE_SELECTION))
        dn_dance_selection_clear(stored);
    // Closing figure editors may have taken the document's last window, so a stage window is
    // opened when none is left.
    if (vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kGridFromStart, 0) != -1) return;
    gm_2d_rect_type area{};
    wa_window_arrange_background_layer_rect_get(&area);
    const int16_t rect[4] = {area.top, area.left, area.bottom, area.right};
    const int32_t window = dnd_dance_document_hooks.get().window_create_f(document, VW_WINDOW_KIND_STAGE, "", rect);
    if (window == -1) return;
    wa_windows_arrange(window, -1, -1, -1, &area);
    vw_view_window_select(window);
}
