// Menus by number: the table of menus 1..95, the menu bar drawn at the top of the screen,
// pull-down, hierarchical and pop-up menus tracked with the mouse, command keys, and the item
// operations (texts, marks, enabling, command keys, icons, colours, submenus). Menus 1..56 are
// resources ("menus" in resources/menus/*.json); 56..95 are made at run time. A selection,
// by mouse or by command key, runs through the command manager (cm_menu_item_execute).
// Every menu is drawn and hit-tested by its definition procedure: the standard one, or the
// program's own installed with mn_menu_proc_set. Texts are Mac Roman bytes.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "host/events/events.h"
#include "platform/graphics_manager.h"

constexpr int16_t MN_MENU_COUNT = 96;         // entries 0..95; entry 0 is never used
constexpr int16_t MN_MENU_RESOURCE_LAST = 56; // menus 1..56 are loaded from resources
constexpr int16_t MN_MENU_CREATE_FIRST = 56;  // run-time menus take the free numbers 56..95
constexpr int16_t MN_MENU_ID_WINDOW = 5;
constexpr int16_t MN_MENU_ID_DEBUG = 8;
constexpr int16_t MN_MENU_ID_HELP = 43;
constexpr int16_t MN_MENU_ID_SYSTEM_HELP = -16490; // the system help menu, taken as menu 43
constexpr int16_t MN_STRING_LIST = 200;            // menu texts; item 1 is the "no free menu" error

// Platform menu modifier bits of an item's command key.
constexpr uint8_t MN_MODIFIER_SHIFT = 1;
constexpr uint8_t MN_MODIFIER_OPTION = 2;
constexpr uint8_t MN_MODIFIER_CONTROL = 4;
constexpr uint8_t MN_MODIFIER_NO_COMMAND = 8;
// Item command-key code marking an item with a submenu (its mark then holds the submenu id);
// codes 27..31 are reserved.
constexpr uint8_t MN_KEY_SUBMENU = 27;
constexpr uint8_t MN_MARK_CHECK = 0x12;
constexpr uint8_t MN_MARK_NONE = 0;

// Messages of a menu definition procedure.
enum : int16_t {
    MN_MESSAGE_DRAW = 0,         // draw the menu into the current port; rect is the menu, local
    MN_MESSAGE_SIZE = 2,         // compute the menu's size (mn_menu_dimensions_set)
    MN_MESSAGE_POPUP = 3,        // place a pop-up: rect out (global), hit = (v: wanted left, h: wanted top)
    MN_MESSAGE_CALC_ITEM = 5,    // rect in: the menu; out: the item's rect
    MN_MESSAGE_FIND_ITEM = 10,   // data: MN_MENU_TRACKING_DATA; hit point local
    MN_MESSAGE_HILITE_ITEM = 11, // data: MN_MENU_HILITE_DATA
    MN_MESSAGE_DRAW_ITEMS = 12,  // data: MN_MENU_DRAW_ITEMS_DATA
};

struct mn_menu_record;
using MenuRef = mn_menu_record*;

#pragma pack(push, 2)
// What the find-item request answers (the tracking data of the platform).
struct MN_MENU_TRACKING_DATA {
    MenuRef menu;
    int16_t item_selected;
    int16_t item_under_mouse;
    gm_2d_rect_type item_rect;
};
struct MN_MENU_HILITE_DATA {
    int16_t previous_item;
    int16_t new_item;
};
struct MN_MENU_DRAW_ITEMS_DATA {
    int16_t first_item;
    int16_t last_item;
};
#pragma pack(pop)

// A menu definition procedure: (message, menu, menu rectangle, hit point, item argument or
// the request's data block). Called with the port to draw into current.
using mn_menu_def_proc_type = void (*)(int16_t message, MenuRef menu, gm_2d_rect_type* rect, gm_2d_point_type hit,
                                       void* item);

// The menus by number; null where a menu does not exist.
extern MenuRef mn_menu_array[MN_MENU_COUNT];
// 1 while the front window belongs to the system (set by mn_system_menus_enable_handle).
extern boolean mn_system_menu_active;

// ---- building and the bar ----

// Builds every menu at start: loads 1..56, fills the bar and the hierarchical menus, chops,
// installs the menu services of the command manager and draws the bar. Errors on the stack.
void mni_menus_initialize();
// Disposes every menu and empties the bar (the end of the program and tests).
void mni_menus_dispose_all();
// Loads menu resource `menu` (1..56) into the table, separators disabled, and puts the
// commands its items name into the command-to-menu table in force (an item's command that
// is malformed or clashes with another item's is reported and left out); a missing resource
// or a bad number leaves the entry null.
void mn_menu_load(int16_t menu);
// A new empty menu with the title under the first free number 56..95; the number, or 0 with
// error 1 of manager 200 when none is free.
int16_t mn_menu_create(const char* title);
// Removes the menu from the bar or the submenus, frees it and empties its entry.
void mn_menu_dispose(int16_t menu);
// Removes the menu from the bar only.
void mn_menu_delete(int16_t menu);
// Into the bar before menu `before` (0: at the end; an absent `before` appends too); -1
// makes it a hierarchical (submenu or pop-up) menu. Nothing when already there.
void mn_menu_insert(int16_t menu, int16_t before);
// Appends the menu to the bar for position -2; nothing for any other position.
void mn_menu_insert_cross_platform(int16_t ignored, int16_t menu, int16_t position);
// Redraws the menu bar into the screen's menu-bar strip (nothing without a screen) and keeps
// the screen window at least as wide as the bar and MN_SCREEN_MINIMUM_HEIGHT high.
void mn_menu_bar_draw();
// The smallest height of the program's window; its smallest width is the menu bar's.
constexpr int16_t MN_SCREEN_MINIMUM_HEIGHT = 360;
// The width the menu bar's titles take, margins included.
int16_t mn_menu_bar_width_get_f();
// Asks for / performs the window menu's rebuild (through the window registry services).
void mn_window_menu_build();
void mn_window_menu_build_do();
// Installs the window menu's builder that mn_window_menu_build_do runs (null: none).
void mn_window_menu_build_function_set(void (*builder)());
// Installs the program's own definition procedure (null: the standard one) and recomputes
// the menu's size.
void mn_menu_proc_set(int16_t menu, mn_menu_def_proc_type proc);
// An icon family resource shown as the menu's title; the title icon of a creator and file
// type is not available here and does nothing.
void mn_menu_title_icon_set(int16_t menu, int16_t icon_family);
void mn_menu_title_format_icon_set(int16_t menu, int32_t creator, int32_t type);
// The menu's size in pixels (the getter recomputes it first); 0, 0 for a missing menu.
void mn_menu_dimensions_set(int16_t menu, int16_t width, int16_t height);
void mn_menu_dimensions_get(int16_t menu, int16_t* width, int16_t* height);
// Whether the menu is in the bar (false for a missing menu).
bool mn_menu_in_bar_f(int16_t menu);
// The global rectangle of the menu's title in the bar; false when it is not in the bar.
bool mn_menu_title_rect_get_f(int16_t menu, gm_2d_rect_type* out);
// The menu whose title is highlighted in the bar (0 none); HiliteMenu.
void mn_menu_hilite(int16_t menu);
int16_t mn_menu_hilite_get_f();

// ---- selections ----

// Tracks the menus from a mouse-down at a global point in the bar, then runs the chosen
// enabled item. Released at once (a click), the menu stays open until the next click, which
// chooses the item under it or, elsewhere, closes the menu; the keys work as in
// mn_menu_select_keyboard. Disabled items and menus choose nothing; a menu without items
// shows nothing. Pop-ups follow the same rules.
void mn_menu_select_mouse(gm_2d_point_type point);
// Opens the first menu of the bar from the keyboard (F10) with its first item highlighted:
// Up and Down move among the items, Right and Left open and close submenus or go to the
// next and previous menu, Return runs the highlighted item, Escape closes; runs the choice.
void mn_menu_select_keyboard();
// Looks a character up among the enabled items whose command key is the character with the
// command key alone, and runs the item found.
void mn_menu_select_key(uint8_t character);
// The enabled item whose command key and modifiers match a key-down event, packed as
// menu << 16 | item; 0 when none matches or the event holds neither command nor control.
int32_t mn_menu_event_f(const EventRecord* event);
// Whether a key-down event is exactly the command key of an item that is disabled (or in a
// disabled menu) while no enabled item answers it.
bool mn_menu_event_disabled_f(const EventRecord* event);
// Clears the highlighted title, then runs a selection through the command manager; menus 0
// and 8 and items 0 are ignored.
void mn_menu_selection_handle(int16_t menu, int16_t item);
// Pops the menu up at a point local to the current port with `item` under the mouse and
// tracks it until release; the chosen item (0 none). A choice in one of its submenus runs
// at once through the command manager. A menu outside the bar is a control's: it pops up with
// its items usable whatever the bar's enabling made of it as a whole.
int16_t mn_pop_up_menu_select(int16_t menu, int16_t h, int16_t v, int16_t item);
// The same for a menu popped up by a press at `press` (local, as h and v), such as a press on a
// pop-up control: let go there at once, however far from where the menu stands, it is a click,
// which leaves the menu open. Without a press the menu's own point stands in for it.
int16_t mn_pop_up_menu_select_pressed(int16_t menu, int16_t h, int16_t v, int16_t item, gm_2d_point_type press);
int16_t mn_pop_up_menu_handle_select(MenuRef menu, int16_t h, int16_t v, int16_t item,
                                     const gm_2d_point_type* press = nullptr);

// ---- items (1-based; a missing menu or item does nothing and reads 0 or empty) ----

// Appends / inserts after `after` an item showing the text as it stands; a text beginning
// with '-' and longer than one character shows an en dash in place of the hyphen; a lone
// "-" makes a separator line.
void mn_item_append(int16_t menu, const char* text);
void mn_item_insert(int16_t menu, const char* text, int16_t after);
void mn_item_separator_append(int16_t menu);
// Sets the item's text; an empty text is ignored.
void mn_item_string_set(int16_t menu, int16_t item, const char* text);
// Copies the item's text (at most 255 bytes and a NUL) into out; empty when missing.
void mn_item_string_get(int16_t menu, int16_t item, char* out);
// The first item whose text equals text exactly; 0 when none.
int16_t mn_menu_item_find_f(int16_t menu, const char* text);
int16_t mn_menu_item_count_get_f(int16_t menu);
// How many items the menu's resource gave when it loaded, whatever was added or deleted since; 0
// for a menu made at run time or not loaded.
int16_t mn_menu_resource_item_count_f(int16_t menu);
// Deletes every item after the first count items.
void mn_menu_chop(int16_t menu, int16_t count);
void mn_menu_chop_cross_platform(int16_t menu, int16_t count);

void mn_item_check(int16_t menu, int16_t item, bool checked);
// Unchecks every item (submenu items keep their submenu); returns true.
bool mn_menu_items_unmark_f(int16_t menu);
// The item's mark character; 0 when none or for a submenu item.
int16_t mn_item_mark_get_f(int16_t menu, int16_t item);

// Item 0: the whole menu. Disabling an item clears its mark unless it has a submenu.
void mn_item_enable_set(int16_t menu, int16_t item, bool enabled);
// Item 0: the menu's own flag. False for a missing menu or item.
bool mn_item_enable_get_f(int16_t menu, int16_t item);
// Enables every menu as a whole except the window menu.
void mn_menus_enable_all();
void mn_system_menus_enable_handle();
void mn_menu_separator_items_disable(int16_t menu);
// Redraws the bar when an enabling changed it since it was last drawn.
void mn_menus_inactive_disable();

// The item's command key and its event modifier bits (0x0100 command, 0x0200 shift, 0x0800
// option, 0x1000 control); false for a submenu item (modifiers 0) or a missing item.
bool mn_item_command_key_get_f(int16_t menu, int16_t item, int16_t* key, int16_t* modifiers);
// The shortcut an item shows beside its text, as the keyboard names it ("Ctrl+Shift+S"), into
// out (256 bytes); empty when the item has none or does not exist.
void mn_item_shortcut_text_get(int16_t menu, int16_t item, char* out);
// Sets the command key (0 with modifiers 0 removes it); key 27 is refused (false).
bool mn_item_command_key_set_f(int16_t menu, int16_t item, int16_t key, int16_t modifiers);

// Attaches menu `submenu` (inserting it among the hierarchical menus) or, for 0, detaches;
// returns the menu's number (0 for a missing menu).
int16_t mn_item_submenu_set(int16_t menu, int16_t item, int16_t submenu);
// The item's submenu number, 0 when none.
int16_t mn_item_submenu_get_f(int16_t menu, int16_t item);

// Icons: a colour icon resource (only when it exists); the icon of a creator and file type
// (not available here: nothing); an icon record of the graphics manager (null removes it).
void mn_item_icon_set_by_id(int16_t menu, int16_t item, int16_t icon_id);
void mn_item_icon_set_by_format(int16_t menu, int16_t item, int32_t creator, int32_t type);
void mn_item_icon_set(int16_t menu, int16_t item, gm_icon_hndl icon);
// The item's colour icon resource id, 0 when none.
int32_t mn_item_icon_id_get_f(int16_t menu, int16_t item);
// The item's text colour; null removes it; near white (all three >= 0xF000) becomes black.
void mn_item_color_foreground_set(int16_t menu, int16_t item, const gm_color_type* colour);
// The item's text colour; false when it has none.
bool mn_item_color_foreground_get_f(int16_t menu, int16_t item, gm_color_type* out);
// The item's rectangle as its menu's definition gives it (the standard definition: relative
// to the menu's top left); empty for a missing menu.
void mn_item_rect_get(int16_t menu, int16_t item, gm_2d_rect_type* out);
// Do nothing here.
void mn_item_draw(int16_t menu, int16_t item);
void mn_menu_color_selected_get(int16_t item, gm_color_type* out);

// ---- menus by reference: what definition procedures and the menu classes use ----

// The menu of a number; null outside 1..95 or when it does not exist.
MenuRef mn_menu_ref_get_f(int16_t menu);
int16_t mn_menu_id_get_f(MenuRef menu);             // 0 for null
int16_t mn_menu_ref_item_count_get_f(MenuRef menu); // 0 for null
// Small tagged properties on a menu's item (0: the menu itself); false when the property
// is missing or larger than size.
void mn_menu_property_set(MenuRef menu, int16_t item, int32_t creator, int32_t tag, const void* data, int32_t size);
bool mn_menu_property_get_f(MenuRef menu, int16_t item, int32_t creator, int32_t tag, void* data, int32_t size);
// The definition procedure in force (the standard one when none was installed).
mn_menu_def_proc_type mn_menu_def_proc_get_f(MenuRef menu);
// The standard definition procedure: text items with marks, icons, command keys and
// submenu arrows.
void mn_menu_standard_def(int16_t message, MenuRef menu, gm_2d_rect_type* rect, gm_2d_point_type hit, void* item);

// ---- own definitions (mnm_) ----

// Stores the menu's current definition as property 'ZELV' 'SPEC' and installs proc.
void mnm_menu_handle_proc_set(MenuRef menu, mn_menu_def_proc_type proc);
// Installs the definition stored by mnm_menu_handle_proc_set again.
void mnm_menu_real_proc_restore(MenuRef menu);
// Calls the menu's definition procedure with the arguments.
void mnm_menu_def_proc_call(int16_t message, MenuRef menu, gm_2d_rect_type* rect, gm_2d_point_type hit, void* item);
