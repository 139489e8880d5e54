// The Window menu's commands on windows as a group (show all, hide all, hide the top window,
// hide all but the top one, clone) and the arrangement of windows: cascading a layer's
// windows inside an area and tiling a dance's stage, timeline, figure editor and stance
// edit windows, keeping clear of the floating windows of layer 4. Windows are view windows
// by id; rectangles are global content rectangles (top, left, bottom, right); the screen is
// the main screen's available area. Integer divisions truncate toward zero.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "core/hook_table.h"
#include "platform/graphics_manager.h"

// Commands.
enum : int16_t {
    WC_COMMAND_CLONE = 101,
    WC_COMMAND_TILE = 103,
    WC_COMMAND_STACK = 104,
    WC_COMMAND_HIDE_TOP = 105,
    WC_COMMAND_HIDE_ALL_BUT_TOP = 106,
    WC_COMMAND_HIDE_ALL = 107,
    WC_COMMAND_SHOW_ALL = 108,
};

extern CM_COMMAND_TABLE_TYPE wc_window_commands_table_layer_back;
extern CM_COMMAND_TABLE_TYPE wc_window_commands_table;

// What the arrangement asks of the view windows, beyond the registry's searches (core
// window_registry_hooks.h). The view framework installs its own; the defaults know no
// window (platform slot -1) and change nothing.
struct WA_VIEW_WINDOW_SERVICES {
    int16_t (*slot_get_f)(int32_t window); // the platform window slot, -1 for none
    int16_t (*kind_get_f)(int32_t window);
    int32_t (*document_get_f)(int32_t window); // -1 when it has none
    void (*min_size_get)(int32_t window, int16_t* width, int16_t* height);
    bool (*resizable_f)(int32_t window);
    // Moves the content to (left, top), sizes it and lays the window out again.
    void (*move_and_resize)(int32_t window, int16_t left, int16_t top, int16_t width, int16_t height);
    void (*move)(int32_t window, int16_t left, int16_t top);
    void (*show)(int32_t window);
    void (*hide)(int32_t window);
    void (*select)(int32_t window);
    // Places the window just in front of `reference` (selecting it when that is the front one).
    void (*send_behind)(int32_t window, int32_t reference);
    // Shows or hides every window of a kind as a whole (remembered for show all).
    void (*kind_show)(int16_t kind);
    void (*kind_hide)(int16_t kind);
    // Brings every window forward from the back-most to `front`, so all show in their order.
    void (*show_recursive)(int32_t front);
    // A new window for the window's document from its saved state, offset; -1 when not made.
    int32_t (*clone_f)(int32_t window);
    // Whether clone_f can make one for the window (its kind can be made).
    bool (*clonable_f)(int32_t window);
    // Marks the document as having changed window placements.
    void (*document_changed_view_set)(int32_t document);
    // Asks for the layering upkeep at the next event-loop turn.
    void (*layer_maintain_request)();
};
extern hk_hook_table<WA_VIEW_WINDOW_SERVICES> wa_view_window_services;

// Start-up: puts both command tables in the command directory and the show-all handler in
// the general table.
void wc_initialize();

// Command handlers: phase 1 runs, phase 0 answers 1 when enabled else 0, any other 255.
uint8_t wc_window_command_function_show_all(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t wc_window_command_function_hide_all(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t wc_window_command_function_hide_top(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t wc_window_command_function_hide_all_but_top(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t wc_window_command_function_clone(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t wc_window_command_function_arrange(int16_t command, intptr_t parameter, int32_t target, char phase);

// Cascades the visible windows of a layer inside the area, count_per_cycle at a time, each
// behind the front one step_x further right and step_y higher; windows 9 high or less stay.
void wc_windows_stack(int16_t layer, const gm_2d_rect_type* area, int16_t count_per_cycle, int16_t step_x,
                      int16_t step_y);
// Tiles up to four windows (-1 when absent) over the area.
void wa_windows_arrange(int32_t stage, int32_t timeline, int32_t figure_editor, int32_t stance_edit,
                        const gm_2d_rect_type* area);
// After the screen changed size: every visible window that passes the area below the menu bar
// is moved into it, frame included, and shrunk to it where it is resizable (not below its
// minimum size); a window that cannot shrink keeps its top left (its title bar) inside. A
// window so placed goes back towards where it stood as the screen grows again, unless the user
// has moved or sized it meanwhile.
void wa_windows_fit_to_screen();
// The screen less the side the floating windows of layer 4 stand on.
void wa_window_arrange_background_layer_rect_get(gm_2d_rect_type* rect);
// Visible windows of a layer (document and kind -1 for any, start -2 for the front).
int16_t wc_view_window_count(int32_t document, int16_t kind, int32_t start, int16_t layer);
// The widest of them (the first on ties); -1 when none.
int32_t wc_view_window_find_widest(int32_t document, int16_t kind, int32_t start, int16_t layer);
// Starts *rect from the screen and narrows it past every such window more than 20 high:
// the right edge down to its left edge, the left edge up to its right edge.
void wa_view_window_find_extremes(int32_t document, int16_t kind, int32_t start, int16_t layer, gm_2d_rect_type* rect);
