// The Window menu (menu 5): after its fixed items, a separator and the open windows from
// front to back (the control panel and floating windows left out); a document with several
// windows gets one item, at its front window, with a submenu of its windows. Dances and stance
// palettes that have no window yet follow, one item each, so that every open document shows.
// Rebuilding is deferred: wdm_window_menu_build() asks, the event loop's
// wdm_window_menu_build_do() does; the menu's enabling asks when those documents changed.
#pragma once

#include <cstdint>

#include "documents/document.h"

constexpr int16_t WDM_MENU = 5;
constexpr int32_t WDM_STRING_BRING_ALL = 17045; // the submenus' first item
constexpr int16_t WDM_WINDOW_ICON_BASE = 257;   // icon of a window kind: 257 + kind
constexpr int16_t WDM_DOCUMENT_ICON_BASE = 301; // icon of a document kind: 301 + kind

extern boolean wdm_window_menu_build_flag;
// One submenu id per document slot (0 = none), made on first use and reused.
extern int16_t wdm_document_menu_array[DC_DOCUMENT_COUNT];

// Start-up and tests: the Window menu's builder for the menus and the windows, its handler,
// and the document manager's bringing of a document forward.
void wdm_initialize();
// The fixed items: those the Window menu's resource gives (menus.json), before any window.
int16_t wdm_fixed_items_f();
// The item of the first window listed, after the fixed items and their separator.
int16_t wdm_first_window_item_f();
// Asks for the Window menu to be rebuilt.
void wdm_window_menu_build();
// Rebuilds it when asked.
void wdm_window_menu_build_do();
// Brings the document's windows to the front in their present order, the front one on top.
void wdm_document_select(int32_t document);
// The recursive step: selects the document's windows behind `window` first, then `window`.
void wdm_next_document_window_activate(int32_t document, int32_t window);
// Whether the document is a dance or stance palette that has no window.
bool wdm_document_windowless_f(int32_t document);
// The next such document after the document `after` (-3: from the first); -1 when none.
int32_t wdm_windowless_document_next_f(int32_t after);
// The handlers of the Window menu and of the document submenus: phase 0 answers 1 (the
// Window menu's rebuilt at once when the windowless documents changed), phase 1 selects the
// chosen window or document, or opens the windows of a windowless one (0 for the Window
// menu's fixed items 1..13), other phases 255.
uint8_t wdm_window_command_function_f(int16_t menu, int16_t item, char phase);
uint8_t wdm_document_window_command_function_f(int16_t menu, int16_t item, char phase);
