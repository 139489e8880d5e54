// The window registry's queries that the lower layers need (front window of a kind and
// layer, the active window, a window's selection, view-item commands). The view framework
// installs its own at start; until then the defaults answer as a program without windows:
// no window, nothing active, nothing selected, nothing being typed.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"

class vic_view_item_class;

struct VWH_WINDOW_REGISTRY_HOOKS {
    // Puts the window layers and activation in order when they were flagged as disordered.
    void (*layer_maintain_do)();
    // The next window after `after` (-2 from the front) of document, kind and layer (-1 any
    // for each), front to back when the flag is set, else in slot order; -1 when none.
    int32_t (*find_layer_f)(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back, int16_t layer);
    // The same, visible windows only.
    int32_t (*find_layer_visable_f)(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back,
                                    int16_t layer);
    // The window outside the document layer that took the keys by a click (a stance palette),
    // while it is there and shown; -1 when a document window has them.
    int32_t (*key_window_get_f)();
    // Whether the window is the active one (false for no window).
    bool (*active_get_f)(int32_t window);
    // Size of the window's selection; 0 when nothing is selected.
    int32_t (*selection_size_get_f)(int32_t window);
    // Lets every window update the enabled state of its own controls.
    void (*windows_enable_handle)();
    // The command a view item stands for; -1 when none.
    int16_t (*view_item_command_get_f)(vic_view_item_class* item);
    // The bounds of the window's view item of that id into out; false (out untouched) when the
    // window or the item is missing.
    bool (*view_item_bounds_get_f)(int32_t window, int16_t item, gm_2d_rect_type* out);
    // Has every window put what is being typed in it (a note, a name) into its document.
    void (*edits_store)();
};

extern hk_hook_table<VWH_WINDOW_REGISTRY_HOOKS> vwh_window_registry_hooks;
