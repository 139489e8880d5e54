// The time view, item 0 of the timeline window: a grid with a row per dancer and a column per
// frame under two header rows (frame numbers and times), with a name column on the left. Each
// row shows the dancer's keys per channel (bodies or icons for body angles, icons or values for
// locations, heights and turns, snap marks, notes); over the grid the window's selection with
// its grow tab (and fade handles while a figure editor edits a range) and the current-frame
// marker. Presses select cells, drag the current frame, the fade handles, the selected keys
// (one undoable step, command 166) and the selection's length (167 compress, 168 expand, 59
// insert); notes are typed in place; dance and stance palette files dropped on a row are
// pasted there. Its record (kind 36) is saved with the window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dance_commands/clipboard_commands.h"
#include "view_framework/grid_list_view.h"
#include "view_framework/view_old.h"
#include "figure_drawing/body_pictures.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int16_t TV_ITEM_KIND = 9;
constexpr int16_t TV_NAME_COLUMN_WIDTH = 85;
constexpr int16_t TV_ICON_CHANNELS = 4;
constexpr int16_t TV_ICON_ROW_HEIGHT = 12;
constexpr int16_t TV_COMPACT_WIDTH = 20; // narrower cells: no bodies
constexpr int16_t TV_TICK_WIDTH = 11;    // narrower cells: keys as ticks
constexpr int16_t TV_VALUE_WIDTH = 30;   // wider cells: key values written
constexpr int16_t TV_CELL_WIDTH_DEFAULT = 50;
constexpr int16_t TV_SELECTION_FRAME_WIDTH = 2;
constexpr int16_t TV_FADE_BOX = 14;
constexpr int16_t TV_CELL_BACKGROUND_COLOR = 29; // interface colour of the frame cells
constexpr int16_t TV_GROW_TAB = 10;

// Commands recorded for the Undo item.
enum : int16_t {
    TV_COMMAND_MOVE_KEYS = 166,
    TV_COMMAND_COMPRESS = 167,
    TV_COMMAND_EXPAND = 168,
    TV_COMMAND_INSERT = 59,
};
// Texts: the time ruler's label, the channel labels (list 1310 items 2, 4, 6), the snaps label.
constexpr int32_t TV_STRING_TIME_LABEL = 17010;
constexpr int16_t TV_STRING_LIST_CHANNELS = 1310;
constexpr int16_t TV_COMMAND_SNAPS_NAME = 220;
// Cursors.
enum : int16_t {
    TV_CURSOR_NOTE_RESIZE = 1700,
    TV_CURSOR_SELECTION = 1701,
    TV_CURSOR_GROW = 1702,
    TV_CURSOR_FADE_IN = 1703,
    TV_CURSOR_FADE_OUT = 1704,
    TV_CURSOR_TEXT = 1,
    TV_CURSOR_CELLS = 3,
};
// Small icons: body key, location, height, turn, notes.
enum : int16_t {
    TV_ICON_BODY = 500,
    TV_ICON_LOCATION = 501,
    TV_ICON_HEIGHT = 502,
    TV_ICON_TURN = 503,
    TV_ICON_NOTES = 504,
    TV_ICON_SNAP = 1101,
};

#pragma pack(push, 2)
// The view's record (kind 36, 128 bytes), saved with the window; a shorter record is an older one.
struct TV_TIME_VIEW_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int16_t old_cell_width;
    int16_t old_cell_height;
    int16_t view; // the simple view in records that end before new_view
    int16_t old_left_margin;
    int16_t old_top_margin;
    gm_2d_rect_type range_rect;
    int16_t letters_base_line_offset;
    int16_t note_lines;
    int16_t note_height;
    boolean show_jumps_and_turns;
    uint8_t pad1;
    int16_t zoom;
    int16_t body_height;
    int16_t max_origin;
    boolean show_angle_values;
    uint8_t pad2;
    int16_t order;
    int16_t angles_y_origin;
    int16_t new_view;
    int16_t drawing_style;
    int16_t cell_width;
};
#pragma pack(pop)
static_assert(sizeof(TV_TIME_VIEW_TYPE) == 128);
static_assert(offsetof(TV_TIME_VIEW_TYPE, range_rect) == 94);
static_assert(offsetof(TV_TIME_VIEW_TYPE, note_lines) == 104);
static_assert(offsetof(TV_TIME_VIEW_TYPE, show_jumps_and_turns) == 108);
static_assert(offsetof(TV_TIME_VIEW_TYPE, new_view) == 122);
static_assert(offsetof(TV_TIME_VIEW_TYPE, drawing_style) == 124);
static_assert(offsetof(TV_TIME_VIEW_TYPE, cell_width) == 126);

using TV_TIME_VIEW_HNDL = zv_handle<TV_TIME_VIEW_TYPE>;

// What a file dropped on a row hands to the paste command (169): the file, no paste
// parameters, the drop's insertion point, no source range (the whole file), and 1 to skip the
// joint-map step.
using TV_FILE_PASTE_BLOCK_TYPE = DNC_PASTE_REQUEST_TYPE;

class tv_time_view_class : public ltv_list_view_class {
public:
    // A new view of item kind 9 in parent at the relative bounds; null (disposed) after an error.
    static tv_time_view_class* time_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                  int16_t bottom, int16_t right);

    // ---- replaced operations ----
    // The record, then the item.
    void dispose() override;
    // With 3D controls: the header strip on background 30, the rest on 29.
    void clear(const gm_2d_rect_type* rect) override;
    void draw() override;
    // Blinks the caret of the note being edited.
    void idle() override;
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    void color_setup() override;
    void activate() override;
    void deactivate() override;
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    bool drag_receive_begin_e(DragRef drag, const gm_2d_point_type* point) override;
    bool drag_receive_end_e(DragRef drag, const gm_2d_point_type* point) override;
    bool drag_file_acceptable_f(DragRef drag, const gm_2d_point_type* point,
                                const FM_FILE_IDENTIFIER_TYPE* file) override;
    bool drag_file_receive_e(DragRef drag, const gm_2d_point_type* point, const FM_FILE_IDENTIFIER_TYPE* file) override;
    void drag_tracking_enter(DragRef drag) override;
    void drag_track(DragRef drag, const gm_2d_point_type* point) override;
    void drag_tracking_leave(DragRef drag) override;
    // Makes the record with its defaults, cell width 50, lays out and takes the keyboard.
    bool create_e() override;
    // Before the scroll moves the picture: the clip of what moves (the rows under the header, the
    // columns beside the name column; both ways at once: the whole view is drawn again).
    void scroll_setup(int32_t dh, int32_t dv) override;
    // Laid out again, the scroll ranges follow the new size.
    void resize() override;

    // ---- added operations ----
    // The number of dancers of the window's document.
    virtual int32_t row_count_get_f();
    // Scrolls the window's selection into view.
    virtual void selection_show();

    // ---- record and layout ----
    TV_TIME_VIEW_HNDL record_get_f() const;
    // Lays the view out (note strip, cell height, margins, range rectangle, scroll steps);
    // whether the cell height changed.
    bool calculate_f();
    // Sets the cell width and redraws.
    void cell_width_update(int16_t width);
    // Ends the scroll ranges where the content ends: the last dancer's row at the bottom, the
    // last frame's column at the right edge (from the document's counts and the view's size).
    void scroll_ranges_set();
    // The window's selection.
    DT_DATA_HNDL dance_selection_get_f();
    int16_t line_height_get_f() const { return line_height_; }

    // ---- drawing (time_view.cpp and time_view_rows.cpp) ----
    // The current frame's marker box in the header.
    void current_frame_rect_get(int32_t frame, gm_2d_rect_type* rect);
    // The marker: the box as a button with the frame's number and time (only framed when
    // `outline`), and a line down to the last row.
    void current_frame_draw(int32_t frame, const gm_color_type* colour, bool outline);
    // Toggles the highlight of a selection with its handles.
    void dance_selection_draw_hiliting(DT_DATA_HNDL selection);
    // Toggles the grey outline that follows the mouse during a drag.
    void dance_selection_draw_track(DT_DATA_HNDL selection);
    // Toggles the highlight and shows the range in the frame number view.
    void dance_selection_update(DT_DATA_HNDL selection);
    // The selection's frames and handles drawn with the pen width.
    void dance_selection_draw(DT_DATA_HNDL selection, int16_t pen_width);
    void dance_selection_grow_rect_get(int32_t row, int32_t start, int32_t end, gm_2d_rect_type* rect);
    void fade_in_rect_get(int32_t row, int32_t frame, gm_2d_rect_type* rect);
    void fade_out_rect_get(int32_t row, int32_t frame, gm_2d_rect_type* rect);
    // Whether the fade handles exist: the front figure editor edits a range.
    bool fade_in_out_edit_is_active_f();
    // The box of the note at the selection's first dancer and start frame.
    void notes_rect_get(DT_DATA_HNDL selection, DT_DATA_HNDL notes, gm_2d_rect_type* rect);
    // Invalidates what an edit changed between the selections in the active channels.
    void update_minimal(DT_DATA_HNDL before, DT_DATA_HNDL after, DT_DATA_HNDL active);

    // ---- mouse (time_view_mouse.cpp) ----
    // Drags out a selection; whether it changed.
    bool selection_click_f(DT_DATA_HNDL selection, gm_2d_point_type point, bool extend);
    // Passes a changed selection to the other windows and moves the current frame.
    void selection_change(DT_DATA_HNDL selection);
    // After an edit: the windows follow and the dance's length is brought up to date.
    void edit_end();
    bool current_frame_rect_test_f(gm_2d_point_type point);
    int32_t fade_in_rect_test_f(DT_DATA_HNDL selection, gm_2d_point_type point);
    int32_t fade_out_rect_test_f(DT_DATA_HNDL selection, gm_2d_point_type point);
    int32_t dance_selection_hit_test_f(DT_DATA_HNDL selection, gm_2d_point_type point);
    int32_t dance_selection_grow_rect_test_f(DT_DATA_HNDL selection, gm_2d_point_type point);
    void current_frame_drag_start_f(gm_2d_point_type point);
    void current_frame_drag_f(gm_2d_point_type point);
    void current_frame_drag_end_f(gm_2d_point_type point);
    void fade_in_drag_start_f(gm_2d_point_type point);
    void fade_in_drag_f(gm_2d_point_type point);
    void fade_in_drag_end_f(gm_2d_point_type point);
    void fade_out_drag_start_f(gm_2d_point_type point);
    void fade_out_drag_f(gm_2d_point_type point);
    void fade_out_drag_end_f(gm_2d_point_type point);
    // The key drag's start (limits from the neighbouring keys); false when it cannot start.
    bool ids_adjust_drag_start_f(gm_2d_point_type point);
    void ids_adjust_drag_f(gm_2d_point_type point);
    void ids_adjust_drag_end_f(gm_2d_point_type point);
    // Shared start of the key and scaling drags; false when the selection cannot be copied.
    bool dance_selection_drag_start_f(gm_2d_point_type point);
    // Shared end; true.
    bool dance_selection_drag_end_f();
    void compress_expand_drag_f(gm_2d_point_type point);
    void compress_expand_drag_end_f(gm_2d_point_type point);

    // ---- notes, keys and drops (time_view_notes.cpp) ----
    // The notes icon's menu of the row's notes; whether it handled the press.
    bool notes_menu_do_f(gm_2d_point_type point, int32_t modifiers);
    // Opens the note under the point in a row's notes strip; whether it handled the press.
    bool notes_strip_click_f(gm_2d_point_type point, int32_t modifiers);
    // Resizes the edited note's box from its handle.
    void note_resize(gm_2d_point_type point);

    // How many times the view has drawn itself (the benchmark and the tests count redraws).
    int32_t draw_count_get_f() const { return draws_; }
    // The kept pictures of the cells' bodies.
    const kyp_body_pictures_class& body_pictures_get_f() const { return pictures_; }
    int32_t drag_offset_get_f() const { return drag_offset_; }
    DT_DATA_HNDL tracked_selection_get_f() const { return tracked_selection_; }

private:
    int32_t drag_offset_{};
    int32_t drag_start_{};
    int32_t last_drag_frame_{};
    int32_t fade_row_{};
    DT_DATA_HNDL tracked_selection_{};
    int32_t lower_limit_{};
    int32_t upper_limit_{};
    int32_t draws_{};
    bool scrolled_{};                  // since the last draw: the control panel is touched then
    kyp_body_pictures_class pictures_; // the bodies of the cells, kept while they stay the same
    int16_t line_height_{};
    int16_t ascent_{};
    int16_t descent_{};

    // The frame labels and ticks, the time labels and ticks.
    void header_draw();
    // The rows from the first visible one.
    void rows_draw();
    void row_draw(int32_t row, int16_t y, const gm_2d_rect_type& update);
    // A row's part of the name column: the name, the channel labels and icons; m is the top of
    // the icon rows, notes_top that of the notes strip.
    void name_column_draw(DT_DATA_HNDL dancer, int32_t y, int32_t m, int32_t notes_top);
    void grow_handles_draw(int32_t row, int32_t start, int32_t end, int16_t pen_width);
    void fade_in_draw(int32_t row, int32_t frame, int16_t pen_width);
    void fade_out_draw(int32_t row, int32_t frame, int16_t pen_width);
    void dancer_color_setup(DT_DATA_HNDL dancer);
    void after_last_key_rect_fill(DT_DATA_HNDL dancer, int32_t channel, int16_t top, int16_t bottom);
    // A fade handle dragged to the frame under the point, kept inside the selection.
    int32_t fade_frame_clamp_f(bool fade_in, int32_t frame);
    void fade_outline_draw(bool fade_in, int32_t frame);
    // A fade drag's step (the outline follows) and end (the handle moves and is stored).
    void fade_drag_step(bool fade_in, gm_2d_point_type point);
    void fade_drag_end(bool fade_in, gm_2d_point_type point);
    // The drag loop: the step at every mouse sample, then the end with the last point.
    template <class Step, class End>
    void drag_track(gm_2d_point_type point, Step step, End end);
};

// ---- flat interface ----
bool tv_time_view_calculate(vic_view_item_class* item);
int16_t tv_time_view_note_lines_get_f(vic_view_item_class* item);
// The simple view of the cell bodies (the old field for records older than new_view).
int16_t tv_time_view_view_get_f(vic_view_item_class* item);
// Stores the view (growing an older record) and redraws the item at once.
void tv_time_view_view_set(vic_view_item_class* item, int16_t view);
// The drawing style of the cell bodies (2 for records older than the field).
int16_t tv_time_view_drawing_style_get_f(vic_view_item_class* item);
// The greatest number of orientation joints over the document's dancers; 0 without dancers.
int32_t tv_orientations_count_max_get_f(vic_view_item_class* item);
// Extra height in pixels for the highest jump of the document's dancers at cell width W.
int16_t tv_dance_cell_height_max_get_f(int32_t document, int16_t cell_width);
// The frames between time labels: at least `step`; at a whole number of frames a second, a
// step above one second becomes a whole number of seconds.
int32_t tv_time_label_step_f(int32_t step, int32_t frames_per_minute);
// Toggles the selection's highlight.
void tv_selection_draw(vic_view_item_class* item, DT_DATA_HNDL selection);
void tv_time_view_update_minimal(vic_view_item_class* item, DT_DATA_HNDL before, DT_DATA_HNDL after,
                                 DT_DATA_HNDL active);
void tv_time_view_notes_rect_get(vic_view_item_class* item, DT_DATA_HNDL selection, DT_DATA_HNDL notes,
                                 gm_2d_rect_type* rect);
// Gives the note text edit the note's box and the part of it inside the cell area, its text
// moved up by whole lines as far as the caret's line needs to stay inside the box; true when
// that changed where the text stands.
bool tv_time_view_text_edit_rects_set(vic_view_item_class* item);
// The frame around a note being edited: 0 toggles it with its resize handle (XOR), 12
// invalidates it, 7 answers whether the point lies in the handle; others answer true.
enum : int16_t { TV_FRAME_DRAW = 0, TV_FRAME_HIT = 7, TV_FRAME_INVALIDATE = 12 };
bool tv_time_view_text_frame_do(const gm_2d_rect_type* rect, int16_t mode, gm_2d_point_type point);
// Item message 8 of the time view: typing into the note being edited, else the letter keys.
int32_t tl_time_view_function_key(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// A menu (the given one or a new one; 0 when none can be made or the dancer has no record of
// the kind) of the dancer's notes, cut to maximum - 1 characters with "..." after a longer
// one; the notes at the selection's start and end - 1 carry a check mark.
int16_t tvc_text_menu_build_f(int16_t menu, DT_DATA_HNDL dancer, int32_t kind, int16_t maximum, int32_t start,
                              int32_t end);
// The frame of the item-th live note (from 1); -1 when there are fewer.
int32_t tvc_text_menu_item_frame_get_f(DT_DATA_HNDL dancer, int32_t kind, int16_t item);
// Item messages 20 (show the selection) and 16 (zoom: the first long becomes the cell width).
int32_t tv_time_view_function_selection_show(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t tv_time_view_function_zoom(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE tv_time_view_item_function_table[];
