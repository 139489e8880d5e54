// The time view's mouse: what a press does at each place of the grid, the drags of the current
// frame, the fade handles, the selected keys and the selection's length, and the cursor.
#include <algorithm>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_selection_grid.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/enter_body.h"
#include "dance_windows/frame_number_view.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/time_scaling.h"
#include "platform/graphics_manager.h"
#include "platform/window.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"

namespace {

constexpr int16_t kMouseTextSize = 9;
constexpr int16_t kMouseModeCopy = 8;
constexpr int16_t kMouseModeHighlight = 50;
constexpr int16_t kMousePatternBlack = 1;
constexpr int16_t kMousePatternGrey = 4;
constexpr int32_t kClickTicks = 30;
// Starting value for upper_limit_ before a key drag asks for the real limits. It lies far above
// any practical frame yet well below the int32_t maximum, so adding a drag offset to a frame near
// it does not overflow.
constexpr int32_t kNoLimit = 0x0FFFFFFF;
// The one answer of the still-down check that click_f treats as a plain click; with every other
// answer it goes on to look for something to drag.
constexpr int16_t kStillAnswerReleased = 2;

// Entry 0 of the selection stands for the whole selection in the drags and in the double-click
// test. The number returned is a dancer id, which this view also uses as the row number.
int32_t first_dancer_of(DT_DATA_HNDL selection) { return dn_dance_selection_dancer_id_get_f(selection, 0); }

// The first selected dancer's range [start, end).
void first_range(DT_DATA_HNDL selection, int32_t* start, int32_t* end) {
    *start = *end = 0;
    dn_dance_selection_get_f(selection, first_dancer_of(selection), start, end);
}

// Null for an empty selection. The pointer goes into the block behind the handle, so use it at
// once and fetch it again after a call that may resize or replace the selection.
DS_DANCER_SELECTION_TYPE* first_entry(DT_DATA_HNDL selection) {
    if (dn_dance_selection_count_get_f(selection) == 0) return nullptr;
    return &reinterpret_cast<DS_DANCE_SELECTION_TYPE*>(*selection)->dancer_selection_array[0];
}

// The time of the last press is kept in the selection's first entry, not in the view. An empty
// selection has nowhere to keep it, so the press after it cannot count as a double click.
void click_time_store(DT_DATA_HNDL selection, int32_t time) {
    if (DS_DANCER_SELECTION_TYPE* entry = first_entry(selection)) entry->last_click_time = time;
}

} // namespace

// Runs a whole drag inside the press: step gets each mouse sample, and when sampling stops end
// gets the last point. If sampling stops at once, step never runs, so the end functions must cope
// with a drag that had no steps. The template's body is in this source file, so drags can only be
// started from here.
template <class Step, class End>
void tv_time_view_class::drag_track(gm_2d_point_type point, Step step, End end) {
    uint32_t idle = 0;
    gm_2d_point_type p = point;
    while (gm_mouse_sample_f(&p, &idle)) step(p);
    end(p);
}

// Hit tests -----------------------------------------------------------------------------------------------

bool tv_time_view_class::current_frame_rect_test_f(gm_2d_point_type point) {
    gm_2d_rect_type box{};
    current_frame_rect_get(dw_dance_window_current_frame_get_f(vi_view_item_owner_window_id_get_f(this)), &box);
    return gm_2d_point_in_rect(point, &box);
}

// Answers the row whose handle is hit, or -1, also when no figure editor is editing a range. Only
// the row under the point is looked at, so a handle counts only where it overlaps its own row.
int32_t tv_time_view_class::fade_in_rect_test_f(DT_DATA_HNDL selection, gm_2d_point_type point) {
    if (!fade_in_out_edit_is_active_f()) return -1;
    const int32_t row = row_hit_f(&point);
    const int32_t frame = dn_dance_selection_fade_in_get_f(selection, row);
    if (frame == -1) return -1;
    gm_2d_rect_type box{};
    fade_in_rect_get(row, frame, &box);
    return gm_2d_point_in_rect(point, &box) ? row : -1;
}

int32_t tv_time_view_class::fade_out_rect_test_f(DT_DATA_HNDL selection, gm_2d_point_type point) {
    if (!fade_in_out_edit_is_active_f()) return -1;
    const int32_t row = row_hit_f(&point);
    const int32_t frame = dn_dance_selection_fade_out_get_f(selection, row);
    if (frame == -1) return -1;
    gm_2d_rect_type box{};
    fade_out_rect_get(row, frame, &box);
    return gm_2d_point_in_rect(point, &box) ? row : -1;
}

int32_t tv_time_view_class::dance_selection_hit_test_f(DT_DATA_HNDL selection, gm_2d_point_type point) {
    gm_2d_rect_type b{};
    bounds_get(&b);
    // The cell hit test gets a point relative to the view's top left corner, while the other tests
    // here use the point as it comes. With bounds at top 20 and left 100, the point v 120, h 300
    // becomes v 100, h 200.
    const gm_2d_point_type local{int16_t(point.v - b.top), int16_t(point.h - b.left)};
    for (int32_t row = 0, rows = row_count_get_f(); row < rows; ++row) {
        int32_t start = 0, end = 0;
        if (dn_dance_selection_get_f(selection, row, &start, &end) &&
            cell_selection_hit_test_f(row, start, row, end, &local))
            return row;
    }
    return -1;
}

// Tries the tab of each selected row, not just of the row under the point, so a tab is found even
// where it reaches out of its row. If tabs overlap, the lowest row number wins.
int32_t tv_time_view_class::dance_selection_grow_rect_test_f(DT_DATA_HNDL selection, gm_2d_point_type point) {
    for (int32_t row = 0, rows = row_count_get_f(); row < rows; ++row) {
        int32_t start = 0, end = 0;
        if (!dn_dance_selection_get_f(selection, row, &start, &end)) continue;
        gm_2d_rect_type tab{};
        dance_selection_grow_rect_get(row, start, end, &tab);
        if (gm_2d_point_in_rect(point, &tab)) return row;
    }
    return -1;
}

// The press ------------------------------------------------------------------------------------------------

bool tv_time_view_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // Answering false leaves the press unhandled. Past this line the work is done in a lambda,
    // where a return only leaves the lambda; each branch therefore sets answer before it returns.
    if (!enable_get_f() || !visable_get_f() || !record_get_f()) return false;
    bool answer = false;
    vi_in_view_port(this, [&] {
        gm_text_size_set(kMouseTextSize);
        const int32_t window = vi_view_item_owner_window_id_get_f(this);
        DT_DATA_HNDL selection = dance_selection_get_f();
        if (notes_menu_do_f(*point, modifiers)) {
            answer = true;
            return;
        }
        const bool shift = (modifiers & UT_SHIFT_KEY) != 0;
        DS_DANCER_SELECTION_TYPE* entry = first_entry(selection);
        // Drags need a selection, no shift key and a press that is not the second of a double
        // click. Shift has to reach selection_click_f to extend the selection, and a second press
        // has to reach the double-click test at the end instead of starting another drag.
        if (entry && !shift && !ut_double_click_check_f(entry->last_click_time, time)) {
            // Waits up to kClickTicks to tell a click from a drag. A button released in that time
            // skips all the drags, so a short click on a selected cell still goes on to the notes
            // and the selection below.
            gm_2d_point_type end{};
            if (gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(*point, &end, 1, 1, kClickTicks) !=
                kStillAnswerReleased) {
                // The order decides what wins where things overlap: the current frame's marker,
                // the fade handles, the selected cells, then the grow tab. Each drag that runs
                // finishes the press.
                if (current_frame_rect_test_f(*point)) {
                    current_frame_drag_start_f(*point);
                    drag_track(
                        *point, [&](gm_2d_point_type p) { current_frame_drag_f(p); },
                        [&](gm_2d_point_type p) { current_frame_drag_end_f(p); });
                    answer = true;
                    return;
                }
                if (fade_in_rect_test_f(selection, *point) != -1) {
                    fade_in_drag_start_f(*point);
                    drag_track(
                        *point, [&](gm_2d_point_type p) { fade_in_drag_f(p); },
                        [&](gm_2d_point_type p) { fade_in_drag_end_f(p); });
                    answer = true;
                    return;
                }
                if (fade_out_rect_test_f(selection, *point) != -1) {
                    fade_out_drag_start_f(*point);
                    drag_track(
                        *point, [&](gm_2d_point_type p) { fade_out_drag_f(p); },
                        [&](gm_2d_point_type p) { fade_out_drag_end_f(p); });
                    answer = true;
                    return;
                }
                if (dance_selection_hit_test_f(selection, *point) != -1) {
                    // Stored before the drag loop starts, so the next press is timed from this one
                    // even though the drag returns without reaching the code at the end.
                    click_time_store(selection, time);
                    if (ids_adjust_drag_start_f(*point)) {
                        drag_track(
                            *point, [&](gm_2d_point_type p) { ids_adjust_drag_f(p); },
                            [&](gm_2d_point_type p) { ids_adjust_drag_end_f(p); });
                        answer = true;
                        return;
                    }
                } else if (dance_selection_grow_rect_test_f(selection, *point) != -1) {
                    click_time_store(selection, time);
                    if (dance_selection_drag_start_f(*point)) {
                        drag_track(
                            *point, [&](gm_2d_point_type p) { compress_expand_drag_f(p); },
                            [&](gm_2d_point_type p) { compress_expand_drag_end_f(p); });
                        answer = true;
                        return;
                    }
                }
            }
        }
        // Notes: resizing the edited note's box, or opening a note of the strip under the point.
        bool notes_handled = false;
        // A note is being edited when the window has a text selection. Its resize handle is tested
        // before the notes strip, so a press on the handle resizes the box and does not open a
        // note.
        if (DT_DATA_HNDL note = dw_dance_window_text_selection_hnld_get_f(window)) {
            gm_2d_rect_type box{};
            notes_rect_get(note, dw_dance_window_text_data_hndl_get_f(window), &box);
            if (tv_time_view_text_frame_do(&box, TV_FRAME_HIT, *point)) {
                note_resize(*point);
                notes_handled = true;
            }
        }
        if (!notes_handled) notes_handled = notes_strip_click_f(*point, modifiers);
        if (notes_handled) {
            // Highlighting is a toggle, so the selection has to be drawn once more while it still
            // holds its ranges. Cleared first, it would leave nothing to toggle and the old
            // highlight would stay on the screen.
            tv_selection_draw(this, selection);
            dn_dance_selection_clear(selection);
            cm_command_selection_change_handle();
            answer = true;
            return;
        }
        // A second press on the same dancer within the double-click time opens its figure editor.
        const int32_t dancer_before = dn_dance_selection_dancer_id_get_f(selection, 0);
        const DS_DANCER_SELECTION_TYPE* before = first_entry(selection);
        const bool in_time = before && ut_double_click_check_f(before->last_click_time, time);
        if (selection_click_f(selection, *point, shift)) selection_change(selection);
        // The selection is fetched again, and its first dancer has to be the one from before the
        // press. Two quick presses on dancer 2 open the figure editor; a press on dancer 2
        // followed quickly by one on dancer 3 only moves the selection.
        DT_DATA_HNDL after = dance_selection_get_f();
        const bool double_click = in_time && dn_dance_selection_count_get_f(after) > 0 &&
                                  dn_dance_selection_dancer_id_get_f(after, 0) == dancer_before;
        click_time_store(after, time);
        if (double_click) dn_dance_enter_body_e(vi_view_item_document_id_get_f(this), window, after, false, true);
        answer = true;
    });
    return answer;
}

// The tracking loop is in ds_dance_selection_track_f, which changes the selection itself and calls
// back to redraw it. As the redraw toggles, each call must be matched by one with the same ranges
// before they change.
bool tv_time_view_class::selection_click_f(DT_DATA_HNDL selection, gm_2d_point_type point, bool extend) {
    gm_2d_rect_type b{}, cells{};
    bounds_get(&b);
    content_rect_get(&cells);
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    // Null when the window has no such item or it is of another type; the drag then works without
    // the number view.
    auto* numbers = dynamic_cast<fnv_frame_number_view*>(vi_view_item_hndl_get_f(window, TL_ITEM_FRAME_NUMBER));
    bool first = true;
    const bool changed = ds_dance_selection_track_f(
        this, selection, point, cell_width_get_f(), cell_height_get_f(), cells.left, cells.top, &b, extend,
        [&](DT_DATA_HNDL s) {
            // The old selection is toggled off once; every later toggle pair shows the moving one.
            dance_selection_draw_hiliting(s);
            if (!first && numbers) numbers->selection_draw(s, FNV_FRAME_NONE);
            first = false;
        },
        true);
    if (numbers) numbers->update(true);
    return changed;
}

// The commands are brought up to date even when the selection has become empty; the other windows
// and the current frame are left alone then.
void tv_time_view_class::selection_change(DT_DATA_HNDL selection) {
    cm_command_selection_change_handle();
    if (dn_dance_selection_count_get_f(selection) == 0) return;
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    const int32_t document = vi_view_item_document_id_get_f(this);
    dw_dance_windows_selection_synchonize(document, window, selection, -1);
    const int32_t start = dn_dance_selection_start_get_f(selection);
    const int32_t length = dn_dance_selection_size_get_f(selection);
    int32_t frame = dw_dance_window_current_frame_get_f(window);
    // A selection of one frame takes the current frame along. A longer one leaves it where it is,
    // unless a figure editor is editing a range.
    if (length < 2) {
        frame = start;
    } else if (fade_in_out_edit_is_active_f()) {
        // Above 5 frames the middle between the fade handles is shown: fade-in 10 and fade-out 31
        // give 10 + 21 / 2 = 20. Shorter ranges use their own middle: 5 frames from 40 give 42.
        if (length > 5) {
            const int32_t dancer = first_dancer_of(selection);
            const int32_t fade_in = dn_dance_selection_fade_in_get_f(selection, dancer);
            frame = fade_in + (dn_dance_selection_fade_out_get_f(selection, dancer) - fade_in) / 2;
        } else {
            frame = start + length / 2;
        }
    }
    dw_dance_window_current_frame_set_all(window, frame);
}

void tv_time_view_class::edit_end() {
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    const int32_t document = vi_view_item_document_id_get_f(this);
    vw_view_window_touch(window, nullptr);
    vw_view_window_selection_changed(window);
    dc_document_changed_set(document);
    cm_commands_enable_handle();
    // The dance's length is updated before the windows are, so that they lay themselves out with
    // the new number of frames.
    de_dance_edit_number_of_frames_update_f(document);
    dn_dance_windows_update(document, -1, nullptr, dance_selection_get_f(), -1);
}

// Frame drag -------------------------------------------------------------------------------------------------

void tv_time_view_class::current_frame_drag_start_f(gm_2d_point_type) {
    // No frame that the drag stores is negative, so -1 means that nothing has been handled yet.
    last_drag_frame_ = -1;
    drag_start_ = dw_dance_window_current_frame_get_f(vi_view_item_owner_window_id_get_f(this));
}

void tv_time_view_class::current_frame_drag_f(gm_2d_point_type point) {
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    wm_current_window_set(int16_t(window));
    int32_t frame = column_hit_f(&point);
    // While the mouse stays in the column handled last, neither the frame nor the scrolling is
    // touched. The test comes before the clamp, so a negative column differs from the stored 0 and
    // can still scroll the view to the left.
    if (frame == last_drag_frame_) return;
    frame = std::max(frame, 0);
    gm_2d_rect_type cells{};
    content_rect_get(&cells);
    const int32_t step = point.h > cells.right ? 1 : point.h < cells.left ? -1 : 0;
    // The picture is only scrolled if the scroll value really changed, which it does not at the
    // end of the range.
    if (step != 0 && vi_item_scroll_value_add_f(this, VIC_AXIS_HORIZONTAL, step) != 0) scroll();
    last_drag_frame_ = frame;
    dw_dance_window_current_frame_set_all(window, frame);
}

void tv_time_view_class::current_frame_drag_end_f(gm_2d_point_type point) {
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    // Worked out from the last point instead of last_drag_frame_, so the result is right even if
    // no step ran. This window is set by the time line's own call and the others by the call that
    // leaves it out.
    const int32_t frame = std::max(column_hit_f(&point), 0);
    tl_time_line_current_frame_set(window, frame);
    dw_dance_window_current_frame_set_all_except(window, frame);
}

// Fade drags ---------------------------------------------------------------------------------------------------

int32_t tv_time_view_class::fade_frame_clamp_f(bool fade_in, int32_t frame) {
    DT_DATA_HNDL selection = dance_selection_get_f();
    int32_t start = 0, end = 0;
    dn_dance_selection_get_f(selection, fade_row_, &start, &end);
    if (fade_in) {
        const int32_t fade_out = dn_dance_selection_fade_out_get_f(selection, fade_row_);
        if (frame >= fade_out) frame = fade_out - 1;
        if (frame <= start) frame = start;
        return frame;
    }
    const int32_t fade_in_frame = dn_dance_selection_fade_in_get_f(selection, fade_row_);
    // std::clamp needs an upper bound that is not below the lower one; the max ensures that when
    // the end is not past the fade-in.
    return std::clamp(frame, fade_in_frame + 1, std::max(end, fade_in_frame + 1));
}

void tv_time_view_class::fade_outline_draw(bool fade_in, int32_t frame) {
    // A negative frame is the -1 set at the start of the drag: no outline is on the screen yet, so
    // there is none to remove.
    if (frame < 0) return;
    if (fade_in)
        fade_in_draw(fade_row_, frame, 1);
    else
        fade_out_draw(fade_row_, frame, 1);
}

void tv_time_view_class::fade_in_drag_start_f(gm_2d_point_type point) {
    // The row is fixed by the press, so the drag stays with this dancer even when the mouse
    // wanders over other rows. drag_start_ keeps the stored frame, which fade_drag_end needs to
    // erase the old handle.
    fade_row_ = row_hit_f(&point);
    last_drag_frame_ = -1;
    drag_start_ = dn_dance_selection_fade_in_get_f(dance_selection_get_f(), fade_row_);
}

void tv_time_view_class::fade_out_drag_start_f(gm_2d_point_type point) {
    fade_row_ = row_hit_f(&point);
    last_drag_frame_ = -1;
    drag_start_ = dn_dance_selection_fade_out_get_f(dance_selection_get_f(), fade_row_);
}

void tv_time_view_class::fade_drag_step(bool fade_in, gm_2d_point_type point) {
    const int32_t column = column_hit_f(&point);
    if (column == last_drag_frame_) return;
    const int32_t frame = fade_frame_clamp_f(fade_in, column);
    vi_in_view_port(this, [&] {
        gm_mode_set(kMouseModeHighlight);
        gm_pattern_and_line_style_set(kMousePatternGrey);
        gm_line_size_set(1, 1);
        // Drawing in this mode toggles, so the first call removes the last outline and the second
        // shows the new one. When the clamp gives the same frame again, the two cancel and the
        // outline stays.
        fade_outline_draw(fade_in, last_drag_frame_);
        fade_outline_draw(fade_in, frame);
        gm_mode_set(kMouseModeCopy);
        gm_pattern_and_line_style_set(kMousePatternBlack);
    });
    last_drag_frame_ = frame;
}

void tv_time_view_class::fade_drag_end(bool fade_in, gm_2d_point_type point) {
    DT_DATA_HNDL selection = dance_selection_get_f();
    const int32_t frame = fade_frame_clamp_f(fade_in, column_hit_f(&point));
    vi_in_view_port(this, [&] {
        gm_mode_set(kMouseModeHighlight);
        gm_pattern_and_line_style_set(kMousePatternGrey);
        gm_line_size_set(1, 1);
        // Removes the thin grey outline with the same pen that drew it. Then the handle is toggled
        // off at its old frame and on at the new one with the selection's pen width; if the frame
        // did not change, those two calls cancel and the handle stays visible.
        fade_outline_draw(fade_in, last_drag_frame_);
        const int16_t w = selection_rect_frame_width_get_f();
        gm_pattern_and_line_style_set(kMousePatternBlack);
        gm_line_size_set(w, w);
        if (fade_in) {
            fade_in_draw(fade_row_, drag_start_, w);
            fade_in_draw(fade_row_, frame, w);
        } else {
            fade_out_draw(fade_row_, drag_start_, w);
            fade_out_draw(fade_row_, frame, w);
        }
        gm_mode_set(kMouseModeCopy);
        gm_line_size_set(1, 1);
    });
    // Stored only now: during the drag the selection keeps the old fades, and the clamp works
    // against those.
    if (fade_in)
        dn_dance_selection_fade_in_set(selection, fade_row_, frame);
    else
        dn_dance_selection_fade_out_set(selection, fade_row_, frame);
}

void tv_time_view_class::fade_in_drag_f(gm_2d_point_type point) { fade_drag_step(true, point); }
void tv_time_view_class::fade_in_drag_end_f(gm_2d_point_type point) { fade_drag_end(true, point); }
void tv_time_view_class::fade_out_drag_f(gm_2d_point_type point) { fade_drag_step(false, point); }
void tv_time_view_class::fade_out_drag_end_f(gm_2d_point_type point) { fade_drag_end(false, point); }

// Key and scaling drags --------------------------------------------------------------------------------------

bool tv_time_view_class::dance_selection_drag_start_f(gm_2d_point_type point) {
    drag_start_ = column_hit_f(&point);
    drag_offset_ = 0;
    tracked_selection_ = dt_data_duplicate_f(dance_selection_get_f());
    if (!tracked_selection_) return false;
    dance_selection_draw_track(tracked_selection_);
    return true;
}

bool tv_time_view_class::ids_adjust_drag_start_f(gm_2d_point_type point) {
    if (!dance_selection_drag_start_f(point)) return false;
    // Widest limits first, so that a limit the call leaves untouched does not hold back the drag.
    lower_limit_ = 0;
    upper_limit_ = kNoLimit;
    de_dance_edit_ids_adjust_limits_get_f(vi_view_item_document_id_get_f(this), dance_selection_get_f(), &lower_limit_,
                                          &upper_limit_, nullptr);
    return true;
}

void tv_time_view_class::ids_adjust_drag_f(gm_2d_point_type point) {
    int32_t offset = column_hit_f(&point) - drag_start_;
    int32_t start = 0, end = 0;
    first_range(dance_selection_get_f(), &start, &end);
    // The range may touch the limits but not pass them. With a selection 10 to 20 and limits 5 and
    // 24, an offset of -9 becomes -5 and one of 8 becomes 4.
    if (start + offset <= lower_limit_) offset = lower_limit_ - start;
    if (end + offset > upper_limit_) offset = upper_limit_ - end;
    if (offset == drag_offset_) return;
    dance_selection_draw_track(tracked_selection_);
    // The copy has already moved by drag_offset_, so only the difference is added: going from
    // offset 3 to 5 moves it by 2. It is toggled off before the move and on after it, else the old
    // outline would remain.
    dn_dance_selection_move(tracked_selection_, offset - drag_offset_);
    dance_selection_draw_track(tracked_selection_);
    drag_offset_ = offset;
}

void tv_time_view_class::ids_adjust_drag_end_f(gm_2d_point_type) {
    if (drag_offset_ != 0) {
        const int32_t document = vi_view_item_document_id_get_f(this);
        DT_DATA_HNDL selection = dance_selection_get_f();
        wt_wait_on();
        if (DT_DATA_HNDL covered = dt_data_duplicate_f(selection)) {
            de_dance_edit_undo_data_set(document, covered, nullptr);
            // The undoable keys cover both the old and the new place.
            if (drag_offset_ < 0) dn_dance_selection_move(covered, drag_offset_);
            // For a selection 10 to 20 and offset -4 the copy was moved to 6 to 16 and now grows
            // by 4 to 6 to 20. For offset 4 it stays at 10 and grows to 10 to 24.
            dn_dance_selection_size_set(covered, dn_dance_selection_size_get_f(covered) + std::abs(drag_offset_));
            de_dance_selection_undoable_make_e(document, covered, nullptr);
            dn_dance_selection_dispose(covered);
        }
        // The keys move only if the undo copies were made without an error, and the command is
        // recorded only if the move succeeded too.
        if (!em_error_occurred_f()) de_dance_edit_ids_adjust_e(document, selection, drag_offset_, nullptr);
        if (!em_error_occurred_f()) dc_document_command_set(document, TV_COMMAND_MOVE_KEYS);
        wt_wait_off();
    }
    dance_selection_drag_end_f();
}

void tv_time_view_class::compress_expand_drag_f(gm_2d_point_type point) {
    gm_2d_rect_type cells{};
    content_rect_get(&cells);
    const int32_t step = point.h > cells.right ? 1 : point.h < cells.left ? -1 : 0;
    if (step != 0) {
        // The outline is taken off before the scroll and put back after it, because the scroll
        // moves the picture and would carry the outline's pixels to the wrong frames.
        dance_selection_draw_track(tracked_selection_);
        if (vi_item_scroll_value_add_f(this, VIC_AXIS_HORIZONTAL, step) != 0) scroll();
        dance_selection_draw_track(tracked_selection_);
    }
    int32_t delta = column_hit_f(&point) - drag_start_;
    int32_t start = 0, end = 0;
    DT_DATA_HNDL selection = dance_selection_get_f();
    first_range(selection, &start, &end);
    // The length cannot go below zero: for a selection 10 to 20, a delta of -14 becomes -10.
    if (end - start + delta < 0) delta = start - end;
    if (delta == drag_offset_) return;
    const double factor = kye_key_frame_compress_expand_factor_get_f(start, end, start, end + delta);
    // Only shortening is checked. When the check refuses, the outline and drag_offset_ keep the
    // last length that was accepted, and that is what the end of the drag applies.
    if (factor < 1.0 &&
        !de_dance_edit_compress_check_f(vi_view_item_document_id_get_f(this), selection, factor, nullptr))
        return;
    dance_selection_draw_track(tracked_selection_);
    dn_dance_selection_size_set(tracked_selection_, end - start + delta);
    dance_selection_draw_track(tracked_selection_);
    drag_offset_ = delta;
}

void tv_time_view_class::compress_expand_drag_end_f(gm_2d_point_type) {
    if (drag_offset_ != 0) {
        const int32_t document = vi_view_item_document_id_get_f(this);
        DT_DATA_HNDL selection = dance_selection_get_f();
        wt_wait_on();
        int32_t start = 0, end = 0;
        first_range(selection, &start, &end);
        int16_t command = TV_COMMAND_INSERT;
        // An empty range has no length to scale, so the drag inserts frames there instead.
        if (start == end) {
            de_dance_edit_insert_f(document, selection, drag_offset_, nullptr);
        } else {
            de_dance_edit_undo_data_set(document, selection, nullptr);
            const double factor = kye_key_frame_compress_expand_factor_get_f(start, end, start, end + drag_offset_);
            // Every key from the start on moves: all of them, to the dance's last key, are undoable.
            if (DT_DATA_HNDL rest = dt_data_duplicate_f(selection)) {
                // The max keeps the copy at least as long as the selection itself when the last
                // key lies inside it: with a selection 10 to 20 and the last key at 15, max(5, 10)
                // gives 10.
                dn_dance_selection_size_set(rest,
                                            std::max(dn_dance_last_key_frame_get_f(document) - start, end - start));
                de_dance_selection_undoable_make_e(document, rest, nullptr);
                dn_dance_selection_dispose(rest);
            }
            if (!em_error_occurred_f()) de_dance_edit_compress_expand_e(document, selection, factor, nullptr);
            // The command's name follows the factor: 1 or more is recorded as expand, less as
            // compress.
            command = factor >= 1.0 ? TV_COMMAND_EXPAND : TV_COMMAND_COMPRESS;
        }
        if (!em_error_occurred_f()) dc_document_command_set(document, command);
        wt_wait_off();
    }
    dance_selection_drag_end_f();
}

bool tv_time_view_class::dance_selection_drag_end_f() {
    // An offset of 0 means that nothing was edited, so the outline is simply toggled off.
    // Otherwise edit_end updates the windows, and the outline is not toggled here.
    if (drag_offset_ == 0) {
        if (tracked_selection_) dance_selection_draw_track(tracked_selection_);
    } else {
        edit_end();
    }
    if (tracked_selection_) dn_dance_selection_dispose(tracked_selection_);
    // Cleared for the next drag, so the disposed handle cannot be drawn or disposed of again.
    tracked_selection_ = nullptr;
    drag_offset_ = 0;
    return true;
}

// The cursor ---------------------------------------------------------------------------------------------------

void tv_time_view_class::cursor_set(const gm_2d_point_type* point, int32_t, int32_t) {
    TV_TIME_VIEW_HNDL record = record_get_f();
    if (!record) return;
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    DT_DATA_HNDL selection = dance_selection_get_f();
    int16_t cursor = 0;
    if (selection && fade_in_rect_test_f(selection, *point) != -1)
        cursor = TV_CURSOR_FADE_IN;
    else if (selection && fade_out_rect_test_f(selection, *point) != -1)
        cursor = TV_CURSOR_FADE_OUT;
    else if (dance_selection_grow_rect_test_f(selection, *point) != -1)
        cursor = TV_CURSOR_GROW;
    else if (dance_selection_hit_test_f(selection, *point) != -1)
        cursor = TV_CURSOR_SELECTION;
    else {
        gm_2d_rect_type cells{};
        content_rect_get(&cells);
        const int16_t height = cell_height_get_f();
        if (point->v > cells.top && point->h > cells.left && height > 0) {
            // With the cells' top at 50, a cell height of 60 and the grid scrolled by 2 rows, a
            // point at v 200 gives d 150, row 150 / 60 + 2 = 4 and m 30, its distance from the top
            // of that row.
            const int32_t d = point->v - cells.top;
            const int32_t row = d / height + scroll_value_get_f(VIC_AXIS_VERTICAL);
            const int32_t m = d % height;
            const int32_t rows = row_count_get_f();
            // A row equal to rows lies just under the last dancer; only its first two pixel lines
            // show the text cursor. Within a dancer's row the notes strip is the bottom
            // note_height + 6 pixels: with height 60 and note_height 12 it starts at m 42.
            if (row <= rows) {
                DT_DATA_HNDL note = dw_dance_window_text_selection_hnld_get_f(window);
                gm_2d_rect_type box{};
                if (note) notes_rect_get(note, dw_dance_window_text_data_hndl_get_f(window), &box);
                if (note && tv_time_view_text_frame_do(&box, TV_FRAME_HIT, *point))
                    cursor = TV_CURSOR_NOTE_RESIZE;
                else if (note && gm_2d_point_in_rect(*point, &box))
                    cursor = TV_CURSOR_TEXT;
                else if (m <= 1 || (row < rows && m >= height - (*record)->note_height - 6))
                    cursor = TV_CURSOR_TEXT;
                else
                    cursor = row < rows ? int16_t(TV_CURSOR_CELLS) : int16_t(0);
            }
        }
    }
    // Reached with 0 when the point is over none of these places, so a cursor set earlier does not
    // linger there.
    gm_cursor_set(cursor, 0, 0);
}
