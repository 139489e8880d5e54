/*
 * Supplies the window hook table with a full set of functions that do nothing, so its callers can
 * run before, or without, a view framework. Queries answer with -1, false or an empty string.
 */
#include "classes/view_window_services.h"

namespace {

int32_t no_window_create_f(int16_t, int32_t, const gm_2d_rect_type*, const char*) { return -1; }
int32_t no_window_open_f(int16_t, int32_t, const gm_2d_rect_type*, DT_DATA_HNDL) { return -1; }
// False is the error state of a save that did not fail, though the placement record is left as it
// was.
bool no_window_save_e(int32_t, DT_DATA_HNDL) { return false; }
void no_window_restore(int32_t, DT_DATA_HNDL) {}
void no_window(int32_t) {}
int16_t no_window_kind_get_f(int32_t) { return -1; }
int32_t no_window_document_get_f(int32_t) { return -1; }
int16_t no_window_layer_get_f(int32_t) { return -1; }
void no_window_title_get(int32_t, char* out) { out[0] = 0; }
void no_window_title_set(int32_t, const char*) {}
// The rectangle keeps what the caller put there, so it must be set before the call.
void no_window_screen_rect_get(int32_t, gm_2d_rect_type*) {}
bool no_window_visible_f(int32_t) { return false; }
void no_window_drawing_set(int32_t, bool) {}
void no_window_kind_name_get(int16_t, char* out) { out[0] = 0; }
// True, because false would read as the user having cancelled.
bool no_window_close_all_f(int16_t, bool) { return true; }
bool no_window_kind_available_f(int16_t) { return false; }

// Entries are matched to members by position. The four no_window entries are dispose, show, select
// and resize, which share one signature, so the compiler would not notice a swap among them.
constexpr VW_VIEW_WINDOW_SERVICES default_view_windows{
    no_window_create_f,      no_window_open_f,          no_window_save_e,     no_window_restore,
    no_window,               no_window_kind_get_f,      no_window_document_get_f, no_window_layer_get_f,
    no_window_title_get,     no_window_title_set, no_window_screen_rect_get, no_window_visible_f,  no_window,
    no_window,               no_window,                 no_window_drawing_set, no_window_kind_name_get,
    no_window_close_all_f,   no_window_kind_available_f,
};

} // namespace

constinit hk_hook_table<VW_VIEW_WINDOW_SERVICES> vw_view_window_services{default_view_windows};
