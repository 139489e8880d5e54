// Editable text: one text-edit record per edited text (typing, selection, cut, copy and paste
// with the system clipboard, clicks, caret and line queries, wrapping into the destination
// rectangle) and wrapped text drawing in a box. (The display of the recorded errors,
// em_error_display, is core/platform_services.h's.)
// Texts are Mac Roman bytes with returns (13) ending lines; offsets count bytes from 0, and the
// caret, deletion and clicks step over a wide character (host/resources) as one.
// A record draws into the port that was current when it was made, which must outlive it
// (none: nothing is drawn until te_text_edit_update is called with a port current).
#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/graphics_manager.h"

constexpr int16_t TE_MAX_LENGTH = 32767;
constexpr uint32_t TE_CARET_TICKS = 32; // between two blinks of the caret
constexpr int16_t TE_JUST_LEFT = 0;
constexpr int16_t TE_JUST_CENTER = 1;
constexpr int16_t TE_JUST_RIGHT = -1;
// A second click this soon at the same place selects the word (or number) there.
constexpr uint32_t TE_DOUBLE_CLICK_TICKS = 30;

// A memory-only record (never stored), so its fields keep their natural alignment.
// The record callers read directly: the rectangles, the selection, the length, the text and
// the line starts (line_starts[n] is where line n begins; line_starts[line_count] = length).
struct TE_TEXT_EDIT_RECORD {
    gm_2d_rect_type dest_rect;
    gm_2d_rect_type view_rect;
    int16_t sel_start;
    int16_t sel_end;
    int16_t te_length;
    Handle h_text;
    hg_port* port;
    int16_t font, size;
    int16_t line_height;
    int16_t font_ascent;
    int16_t just;
    boolean active;
    boolean caret_shown;
    uint32_t caret_time;  // ticks of the last blink
    uint32_t click_time;  // ticks of the last click, for double clicks
    int16_t click_offset; // where the last click fell
    int16_t anchor;       // the fixed end of a selection being extended
    int16_t line_count;
    int16_t line_starts[1];
};
static_assert(offsetof(TE_TEXT_EDIT_RECORD, view_rect) == 8);
static_assert(offsetof(TE_TEXT_EDIT_RECORD, sel_start) == 16);

using te_text_edit_hndl = zv_handle<TE_TEXT_EDIT_RECORD>;

// A new empty left-aligned record in the current port's font; null with -108 (manager 0)
// when out of memory. The third argument is not read.
te_text_edit_hndl te_text_edit_create_f(const gm_2d_rect_type* dest_rect, const gm_2d_rect_type* view_rect,
                                        int32_t ignored);
// The font and size the text is measured and drawn in; re-wraps when they change.
void te_text_edit_font_set(te_text_edit_hndl record, int16_t font, int16_t size);
// Frees the record and its text; null is ignored.
void te_text_edit_dispose(te_text_edit_hndl record);
// A window's port was made anew (after a resize): every record drawing into the old one draws
// into the new one.
void te_text_edits_port_replace(hg_port* old_port, hg_port* new_port);
// Show and hide the selection and caret.
void te_text_edit_activate(te_text_edit_hndl record);
void te_text_edit_deactivate(te_text_edit_hndl record);
// Blinks the caret of an active record with an empty selection (every 32 ticks).
void te_text_edit_idle(te_text_edit_hndl record);
// Replaces the text (at most TE_MAX_LENGTH bytes) and puts the caret at its end; returns
// whether an error is on the stack.
bool te_text_edit_text_set_e(te_text_edit_hndl record, const char* text, int32_t length);
// The record's own text handle (not a copy); null for a null record.
Handle te_text_edit_text_get_e(te_text_edit_hndl record);
int16_t te_text_edit_text_size_get_f(te_text_edit_hndl record);
int16_t te_text_edit_selection_size_get_f(te_text_edit_hndl record);
// Sets the selection, each end clamped to 0..length (start after end: they are swapped).
void te_text_edit_selection_set(te_text_edit_hndl record, int32_t start, int32_t end);
// Types one character: printable characters and return replace the selection, backspace (8)
// and forward delete (127) delete, the arrows (28..31) move the caret; a text that would pass
// TE_MAX_LENGTH is left as it was with -50 (manager 0). Returns whether an error is on the stack.
bool te_text_edit_key_e(te_text_edit_hndl record, uint8_t character);
bool te_text_edit_char_insert_e(te_text_edit_hndl record, uint8_t character);
// Inserts text before the selection, which moves along (refused as typing is past
// TE_MAX_LENGTH); returns whether an error is on the stack.
bool te_text_edit_insert_e(te_text_edit_hndl record, const char* text, int32_t length);
// Deletes the selection.
void te_text_edit_text_delete(te_text_edit_hndl record);
// Cut or copy the selection to the clipboard as 'TEXT' (replacing what it held); nothing
// for an empty selection.
void te_text_edit_text_cut(te_text_edit_hndl record);
void te_text_edit_text_copy(te_text_edit_hndl record);
// Replaces the selection with the clipboard's 'TEXT'; nothing when it holds none.
void te_text_edit_text_paste(te_text_edit_hndl record);
// Whether the clipboard holds 'TEXT'.
bool te_text_edit_scrap_size_get_f();
// A click at a local point: with the control key down the contextual edit menu; otherwise
// the caret goes there (extend: the selection grows to it; a second click at the same place
// within 30 ticks selects the word) and follows the mouse while the button is held.
// Returns whether an error is on the stack.
bool te_text_edit_click_e(te_text_edit_hndl record, gm_2d_point_type point, bool extend);
// The offset of the character boundary nearest a local point (0..length).
int16_t te_text_edit_hit_test_f(te_text_edit_hndl record, gm_2d_point_type point);
// Draws the record's text (selection and caret when active) in the rectangle of the current port.
void te_text_edit_update(te_text_edit_hndl record, const gm_2d_rect_type* rect);
// Recomputes the line breaks for the destination width.
void te_text_edit_calculate(te_text_edit_hndl record);
// Sets both rectangles and re-wraps when either differs; true when they changed.
bool te_text_edit_rects_set_f(te_text_edit_hndl record, const gm_2d_rect_type* dest_rect,
                              const gm_2d_rect_type* view_rect);
// Draws (exclusive-or) a caret at an offset in the current port; twice removes it.
void te_text_edit_caret_draw(te_text_edit_hndl record, int32_t offset);
// The contextual menu "Edit" (cut, copy, paste, clear) popped up 10 pixels left of and above
// the local point; true when an item was chosen and done, false for a null record, no free
// menu number or no choice.
bool te_text_edit_menu_do_f(te_text_edit_hndl record, gm_2d_point_type point);
// The line of an offset: the line count past the end; otherwise the index of the first line
// start not below the offset (an offset at a line's start gives the line before it; 0 for 0).
int16_t TEGetLine(int32_t offset, te_text_edit_hndl record);
// The point of an offset: h at its left edge, v at the bottom of its line (local).
gm_2d_point_type te_text_edit_offset_point_get_f(te_text_edit_hndl record, int32_t offset);
// The word a double click at an offset selects, [start, end) into the outs: the run of letters
// and digits around it (wide characters are letters), a number whole with its sign and its
// decimal point or comma ("-0.89"); empty at a blank or a sign alone.
void te_text_word_get(const char* text, int32_t length, int32_t offset, int32_t* start, int32_t* end);
// A key typed with Ctrl: Ctrl+A selects the whole text (true); other command keys are not the
// field's to type (false, nothing changes).
bool te_text_edit_command_key_f(te_text_edit_hndl record, uint8_t character);
// Erases the rectangle and draws the text wrapped inside it with a justification; only where the
// rectangle lies within the current clip.
void te_text_box_draw(const char* text, int32_t length, const gm_2d_rect_type* rect, int16_t justification);
