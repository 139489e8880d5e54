// The window registry: 70 slots (window ids 0..69), each null or the view window registered
// there, with the window-kind tables that say which class, platform style and layer a new
// window of a kind gets; the functions that create, find and address windows by id; the
// upkeep of window layers (the front window of each layer active, only a modal dialog's while
// one is open); idle time for the windows; and the interruptible redraw that lets long
// drawing stop when the user acts. An id outside 0..69 or naming a free slot is "no window":
// every function then does nothing and answers null, -1, 0 or false.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "view_framework/view_window.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

struct VW_FUNCTION_PARAMETER_TYPE;
class tev_text_edit_view;

constexpr int16_t VW_WINDOW_SLOT_COUNT = 70;
constexpr int32_t VW_STRING_KIND_NAME = 15045;    // + kind
constexpr int16_t VW_STRING_LIST_HIDE_SHOW = 761; // 0 "Show %s", 1 "Hide %s"
constexpr int16_t VW_COMMAND_HIDE_PALETTES = 67;
constexpr int16_t VW_WINDOW_WALK_LIMIT = 210;

#pragma pack(push, 2)
// One row per window kind, indexed by the kind: how a new window of the kind is made.
struct VW_VIEW_WINDOW_TEMPLATE_TYPE {
    int16_t kind;
    boolean visible;
    boolean resizable;
    int16_t style;
    int16_t layer;
    boolean kind_hidden = 0; // set while all windows of the kind are hidden
    uint8_t pad = 0;
};
#pragma pack(pop)
static_assert(sizeof(VW_VIEW_WINDOW_TEMPLATE_TYPE) == 10);
static_assert(offsetof(VW_VIEW_WINDOW_TEMPLATE_TYPE, layer) == 6);

// Every kind below VW_WINDOW_KIND_TABLE_SIZE and the end row (kind -1). The stored kinds start
// with their built-in rows, the others with the modal dialog's; a kind's install may declare
// its own (vwt_template_install).
extern std::array<VW_VIEW_WINDOW_TEMPLATE_TYPE, VW_WINDOW_KIND_TABLE_SIZE + 1> vwt_view_window_template_array;

// Sets the row of the kind's new windows from row's visible, resizable, style and layer (null:
// back to its starting row); the owner of the kind declares it in its install. False, with an
// error on the stack, for a kind outside the table.
bool vwt_template_install(int16_t kind, const VW_VIEW_WINDOW_TEMPLATE_TYPE* row);
// Whether the kind's row is its own: a stored kind's built-in row, or one its install declared.
bool vwt_template_declared_f(int16_t kind);

// A class function: a new, constructed, uninitialised window object (null when short of memory).
using vw_window_class_new_function = vwc_view_window_class* (*)();
// Sets the class of a kind's windows (null: back to the plain window); false for a kind below
// 0 or when the factory table is full. The owner of each window kind installs its class at start.
bool vwt_class_function_new_install(int16_t kind, vw_window_class_new_function function);
// An opener: a new window of its kind for the document made from a saved placement at the
// rectangle (before the placement restores its view); its id or -1.
using vw_window_open_function = int32_t (*)(int32_t document, DT_DATA_HNDL saved, const gm_2d_rect_type* rect);
// Sets how a kind's windows reopen from a saved placement (null: created plainly); false for a
// kind below 0 or a full table. The owner of the kind installs it at start.
bool vwt_open_function_install(int16_t kind, vw_window_open_function opener);
// The class function of a kind: its installed one, else vw_view_window_class_new_f.
vw_window_class_new_function vwt_class_function_new_get_f(int16_t kind);
// A window of the class for kinds without one of their own: the old-style window.
vwc_view_window_class* vw_view_window_class_new_f();
// Whether the part of the program that shows the kind's windows exists: its own class is
// installed, or its old-style function table builds the window; without either the kind's
// windows are plain ones.
bool vw_view_window_kind_available_f(int16_t kind);

// ---- start-up ----
// Empties every slot and the kind-hidden marks and forgets the redraw test (before any window
// exists, and in tests after every window went). The rows the kinds' installs declared stay.
void vw_initialize();

// ---- creating and opening ----
// A new window of the kind (its class, style, layer and visibility from the kind's rows) for
// the document (-1 none) at the screen rectangle, titled so; its id, or -1 (error on the stack).
int32_t vw_view_window_create_f(int16_t kind, int32_t document, const gm_2d_rect_type* rect, int32_t user_data,
                                const char* title);
// The same, restored from a saved window record and shown; its id or -1.
int32_t vw_view_window_open_f(int16_t kind, int32_t document, const gm_2d_rect_type* rect, DT_DATA_HNDL saved);

// ---- registry (the window class registers and frees its slot) ----
// The first free slot, -1 when all 70 are used.
int32_t vw_view_window_slot_free_get_f();
void vw_view_window_slot_set(int32_t id, vwc_view_window_class* window);

// ---- looking up ----
vwc_view_window_class* vw_view_window_obj_get_f(int32_t id);
vwc_view_window_class* vw_view_window_hndl_get_f(int32_t id);
// The window's id; the platform window slot it holds.
int32_t vw_id_get_f(const vwc_view_window_class* window);
int32_t vw_window_id_get_f(const vwc_view_window_class* window);
// The next window after `after` (-2 from the start) of document and kind (-1 any each): by
// slot, or front to back through the platform's window order; -1 when none.
int32_t vw_view_window_find_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back);
// The same of a layer (-1 any); and visible ones only.
int32_t vw_view_window_find_layer_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back,
                                    int16_t layer);
int32_t vw_view_window_find_layer_visable_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back,
                                            int16_t layer);
// The next such window that is the first of its own document (of that kind and layer);
// without a document it passes unless `flag`, then only as the first of any document.
int32_t vw_view_window_find_first_document_window_only_f(int32_t document, int16_t kind, int32_t after,
                                                         uint8_t front_to_back, int16_t layer, uint8_t flag);
// The next window of vw_view_window_find_f that belongs to a document.
int32_t vw_view_window_document_find_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back);
// The first window of the kind (-1 any; file browsers never) in slot order showing the file;
// -1 when none. The _any form also counts a window's document file.
int32_t vw_view_window_find_file_f(int16_t kind, const FM_FILE_IDENTIFIER_TYPE* file);
int32_t vw_view_window_find_file_any_f(int16_t kind, const FM_FILE_IDENTIFIER_TYPE* file);
// The highest window number of the document's windows of the kind; 0 when none.
int16_t vw_view_window_number_highest_get_f(int32_t document, int16_t kind);
// Visible windows (through all their views) that want idle time.
int32_t vw_view_windows_idle_count_f();
// The shortest idle interval of the visible windows that want idle time (0 when none does).
int32_t vw_view_windows_idle_interval_f();

// ---- per-window operations (nothing, or the answer given, without such a window) ----
void vw_view_window_activate(int32_t id);
void vw_view_window_deactivate(int32_t id);
void vw_view_window_show(int32_t id);
void vw_view_window_hide(int32_t id);
void vw_view_window_select(int32_t id);
void vw_view_window_bring_to_front(int32_t id);
void vw_view_window_dispose(int32_t id);
// Whether it closed (0 without a window).
bool vw_view_window_close_f(int32_t id, uint8_t ask);
// Clears the user-interrupt flag, then the window's update.
void vw_view_window_draw(int32_t id, uint8_t off_screen);
void vw_view_window_clear(int32_t id, const gm_2d_rect_type* rect);
// Null: the whole window.
void vw_view_window_touch(int32_t id, const gm_2d_rect_type* rect);
void vw_view_window_untouch(int32_t id, const gm_2d_rect_type* rect);
void vw_view_window_click(int32_t id, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
void vw_view_window_cursor_set(int32_t id, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
// 1 when handled (0 without a window).
uint8_t vw_view_window_key(int32_t id, char character, char key_code, int32_t modifiers, int32_t time);
// The text field the window's keys go to (its chain of keyboard children ends at one); null
// when none.
tev_text_edit_view* vw_view_window_text_field_get_f(int32_t id);
// The child under the point; null without a window or child.
ve_view_class* vw_view_window_item_hit_get_f(int32_t id, const gm_2d_point_type* point);
void vw_view_window_move(int32_t id, int16_t h, int16_t v);
void vw_view_window_size_set(int32_t id, int16_t width, int16_t height);
void vw_view_window_resize(int32_t id);
void vw_view_window_move_and_resize(int32_t id, int16_t h, int16_t v, int16_t width, int16_t height);
void vw_view_window_selection_changed(int32_t id);
void vw_view_window_title_set(int32_t id, const char* title);
// The title into out (256 bytes); empty without a window.
void vw_view_window_title_get(int32_t id, char* out);
void vw_view_window_screen_rect_get(int32_t id, gm_2d_rect_type* rect);
// The size limits into the outputs; whether the window is resizable (0 without a window).
bool vw_view_window_resizable_f(int32_t id, int16_t* min_width, int16_t* min_height, int16_t* max_width,
                                int16_t* max_height);
int16_t vw_view_window_kind_get_f(int32_t id);        // -1 without a window
int32_t vw_view_window_document_id_get_f(int32_t id); // -1 without a window
bool vw_view_window_visable_get_f(int32_t id);
bool vw_view_window_active_get_f(int32_t id);
bool vw_view_window_kind_hidden(int32_t id);
bool vw_view_window_idle_get(int32_t id);
// Recomputes the window's idle flag from the views below.
void vw_view_window_idle_set(int32_t id);
void vw_view_window_user_data_set(int32_t id, int32_t value);
int32_t vw_view_window_user_data_get_f(int32_t id);
void vw_window_color_background_set(int32_t id, const gm_color_type* colour);
void vw_window_color_title_bar_set(int32_t id, const gm_color_type* colour);
// Offered to plug-ins for the window-on-top test of old; always 0 (no window is reported on top).
uint8_t vw_view_window_top_check_f(int32_t id);
void vw_view_window_invalid_items_touch(int32_t id);
void vw_view_window_moved(int32_t id);
// Saved state; both return the error state (false without a window).
bool vw_view_window_restore(int32_t id, DT_DATA_HNDL record);
bool vw_view_window_save(int32_t id, DT_DATA_HNDL record);
int32_t vw_view_window_selection_size_get_f(int32_t id);
int16_t vw_view_window_number_get_f(int32_t id); // 0 without a window
int16_t vw_view_window_layer_get_f(int32_t id);  // -1 without a window
void vw_view_window_layer_set(int32_t id, int16_t layer);
// Sets the window's draw flag; the previous one (false without a window).
bool vw_view_window_draw_set_f(int32_t id, bool flag);
bool vw_view_window_draw_get_f(int32_t id);
// Gives the keyboard focus to the item with that id anywhere in the window.
void vw_view_window_keyboard_item_set(int32_t id, int16_t item);
// Calls the function of the window kind's table for the message (classes/view_old.h) with the
// block; 1 when one ran, 0 when there is no such window or function.
uint8_t vw_view_window_send(int32_t id, int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters);
// vw_view_window_send to every window of the document and kind (-1 any each), by slot or
// front to back; a window closed by an earlier one's function is skipped.
void vw_view_window_broadcast(int32_t document, int16_t kind, uint8_t front_to_back, int16_t message,
                              VW_FUNCTION_PARAMETER_TYPE* parameters);

// ---- further functions ----
// Moves window id directly in front of window other (-1: behind all windows); nothing when
// either names no window.
void vw_view_window_send_behind(int32_t id, int32_t other);
// enable_handle of every window in slot order.
void vw_view_windows_enable_handle();
// Closes the windows of the kind (-1 all) in slot order, stopping at the first that refuses;
// whether all closed.
bool vw_view_window_close_all_f(int16_t kind, uint8_t ask);
// The kind's display name (string 15045 + kind) into name (256 bytes); empty when missing.
void vw_view_window_kind_name_get_f(int16_t kind, char* name);
// Hides every window of the kind as a whole (marked, once); shows them again front to back.
void vw_view_windows_hide(int16_t kind);
void vw_view_windows_show(int16_t kind);
// Selects the windows of the kind from the back-most up to `id`, so they keep their order.
void vw_view_windows_show_recursive(int16_t kind, int32_t id);
// Command 67: hides or shows every stance palette window, naming itself after the state.
uint8_t vw_view_windows_command_function_hide(int16_t command, intptr_t parameter, int32_t target, char phase);

// ---- layers ----
// Asks for the layer upkeep (and command enabling and a window-menu rebuild).
void vw_view_window_layer_maintain();
// The upkeep when asked for: the front window of each layer active, only a modal layer's
// while one is open, every other window inactive; errors raised meanwhile are dropped.
void vw_view_window_layer_maintain_do();

// ---- idle ----
void vw_view_window_idle_pause();
void vw_view_window_idle_resume(); // never below 0
// Idle time: the window whose idle wish is most recent first, then every window front to back;
// before them, when a watched folder or the mounted volumes changed since the last time, every
// window's file_system_changed. While paused, only windows whose playback is recording (an
// export) have idle time.
void vw_view_window_idle();

// ---- interruptible redraw ----
using vw_interrupt_test_function = uint8_t (*)();
// Installs the test (null: none) and clears the user-interrupt flag.
void vw_view_window_interupt_redraw_function_set(vw_interrupt_test_function test);
// Installs the timer test expiring `ticks` from now; the expiry.
int32_t vw_view_window_interupt_redraw_timer_set(int32_t ticks);
uint8_t vw_view_window_interupt_redraw_function_timer_f();
// Records the point (local to the current port) in global coordinates.
void vw_view_window_interupt_redraw_function_mouse_moved_start_point_set(const gm_2d_point_type* point);
uint8_t vw_view_window_interupt_redraw_function_mouse_moved_f();
uint8_t vw_view_window_interupt_redraw_function_timer_and_mouse_f();
// The timer test; with a point, the timer-and-mouse test from that point.
void vw_view_window_interupt_redraw_set(const gm_2d_point_type* point, int32_t ticks);
void vw_view_window_interupt_redraw_timer_clear();
void vw_view_window_interupt_redraw_clear();
// Whether long drawing should stop now: the installed test's answer, or during an update
// event whether a user event waits; 0 at once with neither.
uint8_t vw_view_window_interupt_redraw();
// The user-interrupt flag: whether the present redraw was cut short.
bool vw_view_window_user_interrupt_f();
void vw_view_window_user_interrupt_clear();

// ---- install ----
// The view framework's install, at start and in tests: the registry answers every hook table
// that asks about windows (registry, event loop, arrangement, documents, dance documents,
// drag, scrolling, environment), command 67 gets its handler, and the window placements are
// installed.
void vw_view_framework_install();
