// The stance palette window (kind 3): a floating window of one palette document with a View
// strip across its top (item 1, kind 11) and the grid of its stances below (item 0, kind 8),
// always as large as its stances need. A click applies the stance under it to the selected
// dancers of the front dance window (command 19); held about 10 ticks it pops up the stance menu
// (menu 12) instead. The View menu (menu 9, popped up from the strip) sets the view, the names,
// the stance size and the drawing style. Command 36 (Edit Stance) opens or brings forward the
// palette's stance edit window.
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"
#include "core/command_manager.h"
#include "dance/stance_palette.h"

constexpr int16_t SN_ITEM_GRID = 0;
constexpr int16_t SN_ITEM_STRIP = 1;
constexpr int16_t SN_ITEM_KIND_GRID = 8;
constexpr int16_t SN_ITEM_KIND_STRIP = 11;
constexpr int16_t SN_STRIP_HEIGHT = 13;
constexpr int16_t SN_MENU_VIEW = 9;
constexpr int16_t SN_MENU_STANCE = 12;
constexpr int16_t SN_ICON_POP_UP = 2200;
constexpr int16_t SN_COMMAND_EDIT_STANCE = 36;
constexpr int32_t SN_HOLD_TICKS = 10; // a click held this long pops up the stance menu
constexpr int16_t SN_STRING_LIST_STRIP = 2010;

// Items of the View menu (menu 9).
enum : int16_t {
    SN_VIEW_ITEM_FRONT = 1,
    SN_VIEW_ITEM_TOP = 2,
    SN_VIEW_ITEM_SIDE = 3,
    SN_VIEW_ITEM_BACK = 4,
    SN_VIEW_ITEM_NAMES_ONLY = 5,
    SN_VIEW_ITEM_SHOW_NAMES = 7,
    SN_VIEW_ITEM_SMALL = 9,
    SN_VIEW_ITEM_LARGE = 11,
    SN_VIEW_ITEM_STYLE_FIRST = 13,
    SN_VIEW_ITEM_STYLE_LAST = 17,
};
// Items of the stance menu (menu 12).
enum : int16_t {
    SN_STANCE_ITEM_ASSUME = 1,
    SN_STANCE_ITEM_FIGURE_EDITOR = 3,
    SN_STANCE_ITEM_REPLACE = 4,
};

// ---- window messages (kind 3) ----
// Makes the strip (item 1: 13 pixels across the top) and the grid (item 0: the rest).
void sn_stance_pallete_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Fits the window to its stances (sn_stance_palette_size_set).
void sn_stance_pallete_window_function_resize(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// The document's view changed: the window's place is saved with it.
void sn_stance_pallete_window_function_moved(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);

// ---- grid (kind 8) and strip (kind 11) messages ----
int32_t sn_stance_palette_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t sn_stance_palette_view_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t sn_stance_palette_view_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Selects the stance under the click, then applies it, or pops up the stance menu while the
// button stays down 10 ticks. A click outside every cell keeps the selection and does nothing.
int32_t sn_stance_palette_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// The control background with 3D controls outside the names-only view, else the background.
int32_t sn_stance_palette_view_function_clear(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// "View: <the current view>" (the bare view's name when that is too wide), a line below and the
// pop-up mark at the right.
int32_t sn_view_menu_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Pops up the View menu there and applies the choice.
int32_t sn_view_menu_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);

// ---- the View menu (menu 9) ----
// Checks the items of the current settings (view, names, size, style) and disables the names
// and style items in the names-only view; the item of the current view (0 for none).
int16_t sn_view_menu_setup(SN_INFO_HNDL info);
// Applies an item of the View menu to the palette of the strip's window; when anything changed
// the window is fitted and redrawn and the document's view marked changed. Items 0 and unknown
// items change nothing.
void sn_view_menu_select_handle(vic_view_item_class* strip, SN_INFO_HNDL info, int16_t item);
// The View menu's handler (phase 0 sets the marks up, phase 1 applies the item to the front
// palette window); whether a palette window with settings is open; 255 for other phases.
uint8_t sn_view_menu_command_function_f(int16_t menu, int16_t item, char phase);

// ---- Edit Stance (36) ----
// Target the palette document: the stance edit window comes up (made with the editors the
// preferences ask for when missing) over the palette's selected stance; checked while it is
// the active window.
uint8_t sn_command_function_edit_stance(int16_t command, intptr_t parameter, int32_t document, char phase);
extern CM_COMMAND_TABLE_TYPE sn_stance_command_table;

// The palette window's install: its window, item and command tables and the View menu's handler.
void sn_stance_palette_window_install();
// The operations the dance windows reach this kind through (window_operations.h); called by the install.
void sn_stance_palette_operations_install();
