// The time view's notes (opening a note of a row's strip, resizing its box, the notes menu),
// its keys, and dance and stance palette files dropped on a dancer's row.
#include <algorithm>
#include <cstring>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "file/file_manager.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "platform/text_edit.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"

namespace {

constexpr int16_t kNotesTextSize = 9;
constexpr int16_t kNotesModeCopy = 8;
// In this mode, drawing a frame a second time takes it off again; note_resize relies on this to
// move the frame without redrawing the cells below.
constexpr int16_t kNotesModeXor = 10;
constexpr int16_t kNotesIconWidth = 20;
constexpr int32_t kNoteReach = 20; // frames before the first visible one a note can be hit from
constexpr int16_t kNoteHitAbove = 4;
constexpr int16_t kNoteHitBelow = 6;
// Passed as the maximum of tvc_text_menu_build_f, which counts the terminator in it: a longer note
// shows its first 49 characters and then three dots.
constexpr int16_t kMenuCharacters = 50;
constexpr int16_t kMenuOffset = 10;
constexpr int16_t kCursorArrow = 0;
// Pixels added to the dragged box's width before it is divided into frames, see note_resize.
constexpr int16_t kNoteResizeFrameExtra = 10;
// File kinds pasted when dropped: dances and stance palettes, current and old format.
constexpr int16_t kDropKinds[] = {1, 13, 2, 14};

// The letter keys and the commands they run.
struct key_command {
    // Capital letters only, since key() folds the typed character to upper case before it
    // compares.
    char key;
    int16_t command;
};
constexpr key_command kKeyCommands[] = {
    {' ', TL_COMMAND_INSERT},
    {'F', TL_COMMAND_VIEW_FRONT},
    {'R', TL_COMMAND_VIEW_SIDE},
    {'T', TL_COMMAND_VIEW_TOP},
    {'L', TL_COMMAND_VIEW_OTHER_SIDE},
    {'Y', 126},
    {'U', 127},
    {'O', 128},
    {'I', 129},
    {'P', 130},
};

tv_time_view_class* notes_view_cast(vic_view_item_class* item) { return dynamic_cast<tv_time_view_class*>(item); }

// Copies just the header out of an element. The id is the frame the note starts on, and user_data
// holds its length in frames.
DT_ELEMENT_HEADER_TYPE note_header(DT_DATA_HNDL notes, int32_t index) {
    DT_ELEMENT_HEADER_TYPE header{};
    dt_data_element_get_partial_f(notes, &header, index, sizeof header, 0);
    return header;
}

} // namespace

// The notes strip ---------------------------------------------------------------------------------------------

bool tv_time_view_class::notes_strip_click_f(gm_2d_point_type point, int32_t modifiers) {
    // Finds the note under the point by trying frames one at a time, opens it for editing and
    // returns true. A click in the strip that hits no note closes the one that is open and returns
    // false.
    TV_TIME_VIEW_HNDL record = record_get_f();
    const int16_t height = cell_height_get_f();
    if (!record || height <= 0) return false;
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    const int32_t document = vi_view_item_document_id_get_f(this);
    gm_2d_rect_type b{}, cells{};
    bounds_get(&b);
    content_rect_get(&cells);
    // With cells.top 30, a height of 40 and one row scrolled off, a click at v 115 gives 83 / 40 =
    // 2, plus 1, so row 3.
    const int32_t row = (point.v - 2 - cells.top) / height + scroll_value_get_f(VIC_AXIS_VERTICAL);
    // The division rounds toward zero, so a point slightly above the cells would still count as
    // the first visible row; the second test rules that out.
    if (row >= row_count_get_f() || point.v - 2 < cells.top) return false;
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, row);
    DT_DATA_HNDL notes = dancer ? dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_NOTES) : DT_DATA_HNDL();
    if (!notes) return false;
    const int32_t first = scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    int32_t start = first;
    const int32_t before = dt_data_element_index_equal_or_less_get_f(notes, first);
    // A note that begins left of the view can still reach into it. With the first visible frame at
    // 100, a note at 85 is 15 frames back and the search starts there; one at 80 is already too
    // far.
    if (before >= 0 && first - note_header(notes, before).id < kNoteReach) start = note_header(notes, before).id;
    DT_DATA_HNDL scratch = dn_dance_selection_create_f();
    if (!scratch) return false;
    bool hit = false;
    const int32_t frames = dn_dance_number_of_frames_get_f(document);
    for (int32_t f = start; f < frames; ++f) {
        // The scratch selection covers the single frame f, because notes_rect_get takes a
        // selection to work out a note's box. The end of a range is exclusive.
        if (dn_dance_selection_set_e(scratch, row, f, f + 1)) break;
        gm_2d_rect_type box{};
        notes_rect_get(scratch, notes, &box);
        if (point.v < box.top || point.v > box.bottom || box.left > b.right) break;
        gm_2d_rect_type area = box;
        area.top = int16_t(area.top - kNoteHitAbove);
        area.bottom = int16_t(area.bottom + kNoteHitBelow);
        if (!gm_2d_point_in_rect(point, &area)) continue;
        tv_selection_draw(this, dance_selection_get_f());
        if (DT_DATA_HNDL open = dw_dance_window_text_selection_hnld_get_f(window)) {
            gm_2d_rect_type old{};
            notes_rect_get(open, dw_dance_window_text_data_hndl_get_f(window), &old);
            tv_time_view_text_frame_do(&old, TV_FRAME_DRAW, point);
        }
        tv_time_view_text_frame_do(&box, TV_FRAME_DRAW, point);
        gm_2d_rect_type visible{};
        // When no part of the box lies within the cells, the visible part becomes an empty
        // rectangle at the box's top left corner.
        if (!gm_2d_rect_intersect(&box, &cells, &visible)) visible = {box.top, box.left, box.top, box.left};
        dw_dance_window_text_edit_click(window, &box, &visible, point, scratch, notes, (modifiers & UT_SHIFT_KEY) != 0);
        // Keys go to this view from here on, and key() passes them to the open note.
        vw_view_window_keyboard_item_set(window, id_get_f());
        idle_change(true);
        dw_dance_window_current_frame_set_all(window, f);
        hit = true;
        break;
    }
    // The loop is left by break on errors and misses too, so that every way out of it frees the
    // scratch selection here.
    dn_dance_selection_dispose(scratch);
    // The box is worked out while the note is still open, since its selection and data are asked
    // of the window, and only then is the edit turned off. The early returns above leave an open
    // note as it is.
    if (!hit && dw_dance_window_text_selection_hnld_get_f(window)) {
        gm_2d_rect_type old{};
        notes_rect_get(dw_dance_window_text_selection_hnld_get_f(window), dw_dance_window_text_data_hndl_get_f(window),
                       &old);
        tv_time_view_text_frame_do(&old, TV_FRAME_DRAW, point);
        dw_dance_window_text_edit_off(window);
        idle_change(false);
        touch(nullptr);
    }
    return hit;
}

// Follows the mouse with an outline that snaps to whole frames and text lines, then stores the
// width as the note's length and the height as the line count of the view.
void tv_time_view_class::note_resize(gm_2d_point_type point) {
    TV_TIME_VIEW_HNDL record = record_get_f();
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    DT_DATA_HNDL note = dw_dance_window_text_selection_hnld_get_f(window);
    DT_DATA_HNDL notes = dw_dance_window_text_data_hndl_get_f(window);
    const int16_t width = cell_width_get_f();
    // Both sizes are divisors below, so neither may be zero.
    if (!record || !note || width <= 0 || line_height_ <= 0) return;
    gm_cursor_set(TV_CURSOR_NOTE_RESIZE, 0, 0);
    gm_2d_rect_type start{};
    notes_rect_get(note, notes, &start);
    // The first outline drawn over is the starting one, which is expected to be on the screen
    // already.
    gm_2d_rect_type drawn = start;
    gm_mode_set(kNotesModeXor);
    gm_2d_point_type p = point;
    while (gm_mouse_change_wait(p, &p)) {
        gm_2d_rect_type box = start;
        // The edge moves by whole cells: with the right edge at 200, a width of 8 and the mouse at
        // 221, 21 / 8 = 2 cells, so it goes to 216. Less than a cell either way leaves it in
        // place.
        box.right = int16_t(start.right + width * ((p.h - start.right) / width));
        box.bottom = int16_t(start.bottom + line_height_ * ((p.v - start.bottom) / line_height_));
        // A box turned inside out is ignored and the last good one stays. An unchanged box is
        // skipped too, as redrawing it would only flicker.
        if (box.left < box.right && box.top <= box.bottom && std::memcmp(&box, &drawn, sizeof box) != 0) {
            tv_time_view_text_frame_do(&drawn, TV_FRAME_DRAW, p);
            tv_time_view_text_frame_do(&box, TV_FRAME_DRAW, p);
            drawn = box;
        }
    }
    // Back to plain drawing before anything else is drawn with the port.
    gm_mode_set(kNotesModeCopy);
    gm_cursor_set(kCursorArrow, 0, 0);
    // A box from 100 to 216 with cells of 8 gives (116 + 10) / 8 = 15 frames. A note is never
    // shorter than one frame.
    const int32_t length = std::max<int32_t>((drawn.right - drawn.left + kNoteResizeFrameExtra) / width, 1);
    dw_dance_window_text_edit_store_e(window, length);
    const int32_t frame = dn_dance_selection_start_get_f(note);
    // Looked up only after the text is stored, so that a change the store makes to the array
    // cannot leave the index or the pointer stale.
    const int32_t index = dt_data_element_index_equal_get_f(notes, frame);
    if (index >= 0) {
        reinterpret_cast<DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(notes, index))->user_data = length;
        // Both boxes are invalidated because the note may have shrunk or grown.
        tv_time_view_text_frame_do(&start, TV_FRAME_INVALIDATE, p);
        tv_time_view_text_frame_do(&drawn, TV_FRAME_INVALIDATE, p);
    }
    const int16_t lines = int16_t((drawn.bottom - drawn.top) / line_height_);
    if (lines != (*record)->note_lines) {
        (*record)->note_lines = lines;
        // The line count is shared by the rows of the view, so the layout is worked out again
        // first; the scroll step below then uses the new cell height.
        calculate_f();
        touch(nullptr);
        scroll_increment_set(VIC_AXIS_VERTICAL, cell_height_get_f());
    }
}

// The notes menu ----------------------------------------------------------------------------------------------

int16_t tvc_text_menu_build_f(int16_t menu, DT_DATA_HNDL dancer, int32_t kind, int16_t maximum, int32_t start,
                              int32_t end) {
    // Adds one item for each note, in frame order, to the menu given, or to a new one when menu is
    // 0. Returns 0 if there are no notes to list or no menu could be made; the caller disposes of
    // the menu.
    DT_DATA_HNDL notes = dancer ? dr_dancer_info_get_f(dancer, kind) : DT_DATA_HNDL();
    if (!notes || maximum < 2) return 0;
    if (menu == 0) menu = mn_menu_create("");
    if (menu == 0) return 0;
    // Room for text in an element after its header. It bounds the length search, so a text that
    // fills its element needs no terminator.
    const int32_t capacity = dt_data_element_size_get_f(notes) - int32_t(sizeof(DT_ELEMENT_HEADER_TYPE));
    for (int32_t index = dt_data_element_index_equal_or_greater_get_f(notes, 0); index >= 0;
         index = ky_key_frame_next_get_f(notes, index)) {
        const char* element = dt_data_element_index_ptr_get_f(notes, index);
        const int32_t frame = note_header(notes, index).id;
        const size_t length = strnlen(element + sizeof(DT_ELEMENT_HEADER_TYPE), size_t(std::max(capacity, 0)));
        // With a maximum of 50, a text of 80 characters is cut to 49; the dots and terminator
        // bring it to 53 bytes. The zeroed buffer ends the copied text.
        const size_t cut = std::min<size_t>(length, size_t(maximum - 1));
        char text[300] = {};
        std::memcpy(text, element + sizeof(DT_ELEMENT_HEADER_TYPE), cut);
        if (length > cut) std::strcat(text, "...");
        // A placeholder first, so that the note's text shows as it stands.
        mn_item_append(menu, " ");
        const int16_t item = mn_menu_item_count_get_f(menu);
        // An empty note keeps the blank placeholder, so item numbers still match the notes.
        if (text[0]) mn_item_string_set(menu, item, text);
        // The end is exclusive: a selection from 10 to 20 checks the notes at frames 10 and 19.
        mn_item_check(menu, item, frame == start || frame == end - 1);
    }
    return menu;
}

// Counts through the notes in the same order as tvc_text_menu_build_f, so item 3 is the third
// note. This holds only for a menu that was empty when the notes were added. Returns -1 if there
// is no such item.
int32_t tvc_text_menu_item_frame_get_f(DT_DATA_HNDL dancer, int32_t kind, int16_t item) {
    DT_DATA_HNDL notes = dancer ? dr_dancer_info_get_f(dancer, kind) : DT_DATA_HNDL();
    if (!notes || item < 1) return -1;
    int16_t n = 0;
    for (int32_t index = dt_data_element_index_equal_or_greater_get_f(notes, 0); index >= 0;
         index = ky_key_frame_next_get_f(notes, index))
        if (++n == item) return note_header(notes, index).id;
    return -1;
}

// Returns true once the menu has been shown, even if nothing was chosen, and false when the point
// is not on a row's notes icon.
bool tv_time_view_class::notes_menu_do_f(gm_2d_point_type point, int32_t modifiers) {
    TV_TIME_VIEW_HNDL record = record_get_f();
    if (!enable_get_f() || !visable_get_f() || !record) return false;
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int16_t name_right = int16_t(b.left + TV_NAME_COLUMN_WIDTH);
    if (point.h > name_right || point.v < b.top + margin_top_get_f()) return false;
    const int32_t row = row_hit_f(&point);
    const int32_t bottom = b.top + row_bottom_get_f(row);
    // The icon sits at the bottom right of the name column, as high as the row's notes strip plus
    // 2 pixels.
    const gm_2d_rect_type icon = {int16_t(bottom - (*record)->note_height - 2), int16_t(name_right - kNotesIconWidth),
                                  int16_t(bottom), name_right};
    if (!gm_2d_point_in_rect(point, &icon)) return false;
    const int32_t document = vi_view_item_document_id_get_f(this);
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, row);
    if (!dancer) return false;
    DT_DATA_HNDL selection = dance_selection_get_f();
    const int16_t menu =
        tvc_text_menu_build_f(0, dancer, DT_DATA_KIND_DANCER_NOTES, kMenuCharacters,
                              dn_dance_selection_start_get_f(selection), dn_dance_selection_end_get_f(selection));
    if (menu == 0) return false;
    const int16_t chosen =
        mn_pop_up_menu_select(menu, int16_t(point.h - kMenuOffset), int16_t(point.v - kMenuOffset), 1);
    const int32_t frame = chosen > 0 ? tvc_text_menu_item_frame_get_f(dancer, DT_DATA_KIND_DANCER_NOTES, chosen) : -1;
    if (frame != -1) {
        int32_t start = frame, end = frame + 1;
        // Shift extends the current selection to the note. From 10 to 20, a note at 15 gives 10 to
        // 16, and a note at 5 gives 5 to 20.
        if (modifiers & UT_SHIFT_KEY) {
            const int32_t current_start = dn_dance_selection_start_get_f(selection);
            if (current_start <= frame)
                start = current_start;
            else
                end = dn_dance_selection_end_get_f(selection);
        }
        // Drawn before the range is replaced, because the drawing reads the range from the
        // selection itself.
        tv_selection_draw(this, selection);
        dn_dance_selection_set_e(selection, row, start, end);
        tv_selection_draw(this, selection);
        selection_change(selection);
        dw_dance_window_current_frame_set_all(vi_view_item_owner_window_id_get_f(this), frame);
    }
    mn_menu_dispose(menu);
    return true;
}

// Keys -----------------------------------------------------------------------------------------------------------

int32_t tl_time_view_function_key(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    tv_time_view_class* view = notes_view_cast(item);
    if (!view || !parameters) return 0;
    const int32_t window = vi_view_item_owner_window_id_get_f(view);
    te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(window);
    // With no note open the key is marked unhandled, which lets key() look it up among the
    // commands.
    if (!edit) {
        parameters->key.handled = 0;
        return 0;
    }
    const int32_t document = vi_view_item_document_id_get_f(view);
    // Asked before the key goes in, since typing can replace the selected text.
    const bool had_selection = te_text_edit_selection_size_get_f(edit) != 0;
    tv_time_view_text_edit_rects_set(view);
    te_text_edit_key_e(edit, uint8_t(parameters->key.character));
    // Keys already waiting go in before the next redraw, so fast typing is not lost.
    char character = 0, key_code = 0;
    int32_t modifiers = 0, when = 0;
    while (ut_event_available_key_f(&character, &key_code, &modifiers, &when) &&
           ut_event_get_key_f(&character, &key_code, &modifiers, &when))
        te_text_edit_key_e(edit, uint8_t(character));
    // The caret went onto a line past the box: the text moves up within it and is drawn again.
    if (tv_time_view_text_edit_rects_set(view)) te_text_edit_update(edit, &(*edit)->view_rect);
    // The first change marks the document. After that, the commands are enabled afresh only if
    // text was selected, as the key may have ended that selection.
    if (!dc_document_changed_get_f(document))
        dc_document_changed_set(document);
    else if (had_selection)
        cm_commands_enable_handle();
    return 0;
}

// An open note takes the key first, so typing an F into it does not switch the view. Otherwise the
// key is looked up in kKeyCommands, and false means nobody used it.
bool tv_time_view_class::key(int32_t character, int32_t, int32_t modifiers, int32_t time) {
    if (!enable_get_f() || !visable_get_f()) return false;
    VW_FUNCTION_PARAMETER_TYPE block;
    // Handled starts as 1; tl_time_view_function_key only ever clears it.
    block.key = {modifiers, char(character), time, 1};
    vi_in_view_port(this, [&] {
        gm_text_size_set(kNotesTextSize);
        tl_time_view_function_key(this, &block);
    });
    if (block.key.handled) return true;
    const char upper = char(character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character);
    for (const key_command& k : kKeyCommands) {
        if (k.key != upper) continue;
        cm_command_execute(k.command);
        return true;
    }
    return false;
}

// Files dropped on a row -------------------------------------------------------------------------------------

void tv_time_view_class::drag_tracking_enter(DragRef drag) {
    // Frees a selection left from an earlier drag that had no matching leave.
    if (tracked_selection_) dn_dance_selection_dispose(tracked_selection_);
    tracked_selection_ = dn_dance_selection_create_f();
    ltv_list_view_class::drag_tracking_enter(drag);
}

// Moves the drop mark to the row and column under the mouse. The mark is a range of no length,
// with start and end on the same column, held in tracked_selection_.
void tv_time_view_class::drag_track(DragRef, const gm_2d_point_type* point) {
    if (!tracked_selection_) return;
    const int32_t row = row_hit_f(point);
    const int32_t column = column_hit_f(point);
    gm_2d_rect_type b{};
    bounds_get(&b);
    const bool over_dancer = point->v >= b.top + margin_top_get_f() && row >= 0 && row < row_count_get_f();
    int32_t start = 0, end = 0;
    const bool had = dn_dance_selection_count_get_f(tracked_selection_) > 0;
    const bool same =
        had && dn_dance_selection_get_f(tracked_selection_, row, &start, &end) && start == column && end == column;
    // Nothing is redrawn while the mouse stays within one cell, or while it stays off the dancers
    // with no mark showing.
    if (over_dancer && same) return;
    if (!over_dancer && !had) return;
    vi_in_view_port(this, [&] {
        // Drawing the mark again takes it off, so this must come before the selection is cleared
        // and its place is lost.
        if (had) dance_selection_draw_track(tracked_selection_);
        dn_dance_selection_clear(tracked_selection_);
        if (over_dancer && !dn_dance_selection_set_e(tracked_selection_, row, column, column))
            dance_selection_draw_track(tracked_selection_);
    });
}

void tv_time_view_class::drag_tracking_leave(DragRef drag) {
    if (tracked_selection_) {
        // The mark is taken off while the selection still says where it is; only then is the
        // selection freed.
        if (dn_dance_selection_count_get_f(tracked_selection_) > 0)
            vi_in_view_port(this, [&] { dance_selection_draw_track(tracked_selection_); });
        dn_dance_selection_dispose(tracked_selection_);
        tracked_selection_ = nullptr;
    }
    ltv_list_view_class::drag_tracking_leave(drag);
}

// The highlight is hidden while the drop is received and shown again by drag_receive_end_e. False
// means no error.
bool tv_time_view_class::drag_receive_begin_e(DragRef drag, const gm_2d_point_type*) {
    drag_hilite_hide(drag);
    return false;
}

bool tv_time_view_class::drag_receive_end_e(DragRef drag, const gm_2d_point_type*) {
    drag_hilite_show(drag);
    return false;
}

bool tv_time_view_class::drag_file_acceptable_f(DragRef, const gm_2d_point_type*, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!file) return false;
    for (int16_t kind : kDropKinds)
        if (file->file_kind == kind) return true;
    return false;
}

bool tv_time_view_class::drag_file_receive_e(DragRef, const gm_2d_point_type*, const FM_FILE_IDENTIFIER_TYPE* file) {
    // The drop goes where the last drag_track put the mark; with no mark there is nothing to do,
    // which is not an error.
    if (!file || dn_dance_selection_count_get_f(tracked_selection_) == 0) return false;
    const int32_t window = vi_view_item_owner_window_id_get_f(this);
    // The block lives on the stack and points to the tracked selection, so the command has to
    // finish with both before cm_command_do_f returns.
    TV_FILE_PASTE_BLOCK_TYPE block{*file, nullptr, tracked_selection_, DT_DATA_HNDL(), 1};
    cm_command_do_f(TL_COMMAND_PASTE_FILE, reinterpret_cast<intptr_t>(&block), window, CM_PHASE_RUN);
    if (!em_error_occurred_f()) {
        // After a paste that worked, the drop place becomes the view's own selection; after an
        // error the old selection stays.
        dt_data_copy_e(tracked_selection_, dance_selection_get_f());
        touch(nullptr);
    }
    edit_end();
    selection_show();
    touch(nullptr);
    return em_error_occurred_f();
}
