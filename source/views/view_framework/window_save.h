// Window placement records (data kind 29): where a window was and what its view showed, kept
// inside the document the window belongs to (one per window kind as a child of the root,
// or all windows of the document in a placement array of kind 30) or in the preferences, so
// that windows reopen as they were; the same records copy one window's view into another
// and clone a window. Views store their own state through classes/view_window_services.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "platform/graphics_manager.h"

constexpr int32_t WS_ARRAY_ID_ALL = fourcc("WS30"); // placements marked so are left out of array 0
constexpr int16_t WS_CLONE_OFFSET_RIGHT = 10;
constexpr int16_t WS_CLONE_OFFSET_DOWN = 20;

// The placement's own fields, after the 84-byte record header.
#pragma pack(push, 2)
struct WS_WINDOW_SAVE_FIELDS {
    int16_t window_kind;
    gm_2d_rect_type window_rect; // screen rectangle
    boolean not_open;            // the window was closed when saved
    uint8_t pad;
    gm_2d_rect_type user_rect;
};
#pragma pack(pop)
static_assert(sizeof(WS_WINDOW_SAVE_FIELDS) == 20);
static_assert(offsetof(WS_WINDOW_SAVE_FIELDS, window_rect) == 2);
static_assert(offsetof(WS_WINDOW_SAVE_FIELDS, not_open) == 10);
static_assert(offsetof(WS_WINDOW_SAVE_FIELDS, user_rect) == 12);

// Reads and writes a placement's fields; a null record reads as zeroes and is not written.
void ws_window_save_fields_get(DT_DATA_HNDL record, WS_WINDOW_SAVE_FIELDS* out);
void ws_window_save_fields_set(DT_DATA_HNDL record, const WS_WINDOW_SAVE_FIELDS* in);

// A new placement (id 0) of the window with its kind, screen rectangle and view state; null
// (nothing left behind) on error.
DT_DATA_HNDL ws_window_save_f(int32_t window);
// Opens a window of the placement's kind for the document at its rectangle with its view
// restored: the window id; 0 for a null record; -1 for a kind above 41, a kind whose windows
// no installed class or table makes, or when not made.
int32_t ws_window_open_f(DT_DATA_HNDL record, int32_t document);
// The document root's placement for a window kind; null when none.
DT_DATA_HNDL ws_document_window_save_get_f(int32_t document, int16_t window_kind);
// Replaces the document root's placement for the window's kind by the window's; nothing
// while an error is on the stack.
void ws_window_save_to_document(int32_t window, int32_t document);
// Opens a window from the document's stored placement of that kind; -1 when none.
int32_t ws_window_create_from_document_f(int32_t document, int16_t window_kind);
// Restores the target window's view from the source window's placement.
void ws_window_save_to_window(int32_t source, int32_t target);
// Whether the window can be cloned: its kind's windows can be made again, past the stored kinds
// too (a clone is never stored). A window without a document (the file browser) can be too.
bool ws_window_clonable_f(int32_t window);
// A new window for the window's document (or none, as the window has) from its placement moved
// 10 right and 20 down; its id, or -1 when it is not clonable or was not made.
int32_t ws_window_save_clone_f(int32_t window);

// Inserts the placement of every window of the document, front window first at the start,
// so the array runs from the back-most to the front-most; in array 0 placements whose id is
// 'WS30' are dropped. Stops at the first error.
void ws_document_windows_save(DT_DATA_HNDL array, int32_t document);
// Saves the document's windows into its root's placement array of that id (made when
// missing; emptied first unless the document has no window). Resets the error stack;
// returns whether an error occurred.
bool ws_window_save_document_windows_save_e(int32_t document, int32_t array_id);
// The document root's placement array of that id; null when none.
DT_DATA_HNDL ws_document_windows_array_get_f(int32_t document, int32_t array_id);
// Opens a window from each placement in array order (back-most first), stopping at the
// first error: true (1) after an error, else the number of placements.
int32_t ws_document_windows_open_f(DT_DATA_HNDL array, int32_t document);

// The window placements' install, at start and in tests: dance documents save and reopen
// their windows through them.
void ws_window_save_install();
