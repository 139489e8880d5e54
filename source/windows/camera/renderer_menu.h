// The renderer commands: the Renderer submenu (command 179), which lists the renderer components
// (the built-in OpenGL renderer alone when there are none) and checks the one chosen, switching
// the front camera window's renderer or opening a camera window on the choice; and Configure
// Renderer (178), the current renderer's own configuration dialog, kept in the document.
#pragma once

#include <cstdint>

constexpr char RIC_MENU_TITLE[] = "Renderers";

// 179, in the dance document table: the first enable query builds the submenu and attaches it
// to the item; every query checks the chosen renderer. 1 (0 for target -1 or a phase above 1).
uint8_t ric_command_function_renderer_choose(int16_t command, intptr_t parameter, int32_t target, char phase);
// 178, in the camera window's table: enabled when the window's renderer has a configuration
// dialog; running it saves the accepted configuration into the document. 0 otherwise.
uint8_t ric_command_function_renderer_configure(int16_t command, intptr_t parameter, int32_t window, char phase);
// An item of the submenu: with a camera window in front, swaps its renderer to the item's and
// stores the choice; otherwise stores the choice for the front dance and opens its camera window.
uint8_t ric_menu_command_renderer_choose_f(int16_t menu, int16_t item, char phase);
// Rebinds the camera window's view to the named renderer (playback stopped first); the
// document's choice and changed mark follow. True when the window now uses that name (at once
// when it is already the choice); false for a window without a document or animation view.
bool ric_swap_renderers_f(int32_t window, const char* name);
// Checks the submenu item naming the renderer in use for the document (the preferences
// document's choice while a camera window is in front), unchecking the others; the built-in
// renderer's when there are no renderer components and no choice.
void ric_mark_chosen_renderer(int32_t document, int16_t menu);
// The submenu once built; 0 before.
int16_t ric_renderers_menu_get_f();
