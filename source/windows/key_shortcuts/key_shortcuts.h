// The user's own menu key shortcuts, kept in the preferences as a directory ('KSCd') of key
// tables: one table ('KSCT') per combination of modifier keys, its id the event modifier
// bits, element n saying which menu item (menu, item) or which command (0, command) the key
// with character code n invokes; (0, 0) is no shortcut. The directory may hold a
// key-to-character map ('KSCA') used when the menus' present keys are captured. Letters are
// kept in upper case.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "dt_data/dt_data.h"

constexpr int32_t KSC_DATA_KIND_DIRECTORY = fourcc("KSCd");
constexpr int32_t KSC_DATA_KIND_TABLE = fourcc("KSCT");
constexpr int32_t KSC_DATA_KIND_ASCII_MAP = fourcc("KSCA");
// The modifier bits a table serves: command (Ctrl), shift, option (Alt), control (Super).
constexpr int32_t KSC_MODIFIERS_MASK = 0x1B00;
// The combinations the standard directory has tables for: Ctrl, Ctrl+Shift, Ctrl+Alt and
// Ctrl+Alt+Shift. A key with other modifiers reaches the menus only.
constexpr int32_t KSC_STANDARD_MODIFIERS[] = {0x0100, 0x0300, 0x0900, 0x0B00};

#pragma pack(push, 2)
struct KSC_KEY_SHORTCUT_TYPE {
    int16_t menu; // 0: item is a command number
    int16_t item;
};
struct KSC_KEY_SHORTCUTS_TABLE_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    // elements: KSC_KEY_SHORTCUT_TYPE, indexed by character code
};
#pragma pack(pop)
static_assert(sizeof(KSC_KEY_SHORTCUT_TYPE) == 4);
static_assert(offsetof(KSC_KEY_SHORTCUT_TYPE, item) == 2);
static_assert(sizeof(KSC_KEY_SHORTCUTS_TABLE_TYPE) == 44);

// ---- the record ----
// A new empty 'KSCd' directory; null on error.
DT_DATA_HNDL ksc_key_shortcuts_directory_create_f();
// Appends a 'KSCT' table with id modifiers and `count` elements all (0, 0); the table, or null
// with nothing added on error.
DT_DATA_HNDL ksc_key_shortcuts_table_add_f(DT_DATA_HNDL directory, int32_t modifiers, int32_t count);
// The directory's table whose id is modifiers; null when none.
DT_DATA_HNDL ksc_key_table_get_f(DT_DATA_HNDL directory, int32_t modifiers);
// Element `key` of the table into menu and item; false (outputs untouched) when the key lies
// outside the table or there is no table.
bool ksc_key_shortcut_element_get_f(DT_DATA_HNDL table, int32_t key, int16_t* menu, int16_t* item);
// Writes element `key`; false when it lies outside the table.
bool ksc_key_shortcut_element_set_f(DT_DATA_HNDL table, int32_t key, int16_t menu, int16_t item);
// What key holds in the table of modifiers; false (outputs untouched) without table or element.
bool ksc_key_shortcut_menu_item_get_f(DT_DATA_HNDL directory, int32_t key, int32_t modifiers, int16_t* menu,
                                      int16_t* item);
// Sets key in the table of modifiers to (menu, item), (0, command) or (0, 0); false when no
// table serves the modifiers or the key lies outside it (a table is never made here).
bool ksc_key_shortcut_for_menu_set_f(DT_DATA_HNDL directory, int16_t menu, int16_t item, int32_t key,
                                     int32_t modifiers);
bool ksc_key_shortcut_for_command_set_f(DT_DATA_HNDL directory, int16_t command, int32_t key, int32_t modifiers);
bool ksc_key_shortcut_clear_f(DT_DATA_HNDL directory, int32_t key, int32_t modifiers);

// ---- the key-to-character map ----
// The directory's 'KSCA' map; null when it has none.
DT_DATA_HNDL ksc_key_shortcut_ascii_map_get_f(DT_DATA_HNDL directory);
// A new empty map (small header, no elements); null on error.
DT_DATA_HNDL ksc_key_to_ascii_table_create_f();
// The character of key n; 0 when n lies outside the map.
int32_t ksc_key_to_ascii_f(DT_DATA_HNDL map, int32_t key);
// The first key whose character is `character`; -1 when none.
int32_t ksc_ascii_to_key_f(DT_DATA_HNDL map, int32_t character);

// A directory holding a table of ut_number_of_keys_get_f() keys for each of
// KSC_STANDARD_MODIFIERS and a map in which each key stands for its own character code (the
// tables are indexed by character); null (nothing left over) on error.
DT_DATA_HNDL ksc_key_shortcuts_directory_standard_create_f();

// ---- the menus ----
// Removes the command key of every menu item that carries a command (below cm_command_count_f()).
void ksc_key_shortcut_existing_menu_shortcuts_clear(DT_DATA_HNDL directory);
// Gives every item a table names its key with the table's id as modifiers; (0, command)
// without a menu item and (0, 0) do nothing. True.
bool ksc_key_shortcut_menus_setup_f(DT_DATA_HNDL directory);
// Records (0, command) for the present command key of every command's menu item, in the table
// of the item's modifiers where one exists; false (nothing recorded) without a map.
bool ksc_key_shortcut_existing_menu_shortcuts_get_f(DT_DATA_HNDL directory);
// Start-up, after the menus and the preferences: with a stored 'KSCd', the command items' keys
// are cleared and the stored shortcuts laid on; without one the menus keep their own keys.
void ksc_key_shortcuts_stored_menus_setup();
