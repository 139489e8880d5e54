/*
 * Builds, reads and edits a directory of key tables and carries shortcuts between it and the live
 * menus. A lookup takes two steps: the modifiers pick a table by its id, then the key picks an
 * element in it. The calls that set or clear a shortcut by modifiers all end in one bounds-checked
 * write, so a key beyond the table or an unserved combination is refused, not added. When stored
 * shortcuts are applied, the menus are cleared before the tables are laid on; the other order
 * would wipe the keys just set.
 */
#include "key_shortcuts/key_shortcuts.h"

#include <cstring>

#include "core/command_count.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "documents/preferences.h"
#include "platform/menu.h"

namespace {

// A record of one of our kinds whose elements have the size we read; a damaged one is left alone.
bool elements_of_f(DT_DATA_HNDL record, int32_t kind, int32_t size) {
    // The null test comes first so that the getters see only a real record. The size must match
    // because callers copy whole elements into fixed-size locals.
    return record && dt_data_kind_get_f(record) == kind && dt_data_element_size_get_f(record) == size;
}

// A new record with the small header and `count` cleared elements of `size`; null on error.
DT_DATA_HNDL small_array_create_f(int32_t kind, int32_t size, int32_t count) {
    DT_DATA_HNDL record =
        dt_data_create_without_template_f(kind, DT_DATA_SMALL_HEADER_SIZE, size, DT_ELEMENT_KIND_GENERIC);
    if (!record) return nullptr;
    if (count > 0) {
        // The result of setting the count is read from the error count: a change during the call
        // means failure, while errors already pending before it do not count.
        const int16_t depth = em_error_count_get_f();
        dt_data_element_count_set_e(record, count);
        if (em_error_count_get_f() != depth) {
            dt_data_dispose(record);
            return nullptr;
        }
        // Zeroed bytes make each new table element read as (0, 0), no shortcut. The count test
        // above keeps this from asking for element 0 of an empty record.
        std::memset(dt_data_element_index_ptr_get_f(record, 0), 0, size_t(size) * size_t(count));
    }
    return record;
}

} // namespace

// ---- the record ----

DT_DATA_HNDL ksc_key_shortcuts_directory_create_f() { return dt_data_directory_create_f(KSC_DATA_KIND_DIRECTORY); }

DT_DATA_HNDL ksc_key_shortcuts_table_add_f(DT_DATA_HNDL directory, int32_t modifiers, int32_t count) {
    if (!directory) return nullptr;
    DT_DATA_HNDL table = small_array_create_f(KSC_DATA_KIND_TABLE, sizeof(KSC_KEY_SHORTCUT_TYPE), count);
    if (!table) return nullptr;
    dt_data_id_set(table, modifiers);
    // A nonzero result means the table did not get into the directory, so it is still ours to
    // dispose of.
    if (dt_data_element_hndl_insert_e(directory, table, -1)) {
        dt_data_dispose(table);
        return nullptr;
    }
    return table;
}

DT_DATA_HNDL ksc_key_table_get_f(DT_DATA_HNDL directory, int32_t modifiers) {
    return dt_data_element_hndl_find_f(directory, KSC_DATA_KIND_TABLE, modifiers);
}

bool ksc_key_shortcut_element_get_f(DT_DATA_HNDL table, int32_t key, int16_t* menu, int16_t* item) {
    KSC_KEY_SHORTCUT_TYPE e{};
    // The element is read into a local first, so menu and item are written only once every check
    // has passed.
    if (!elements_of_f(table, KSC_DATA_KIND_TABLE, sizeof e) || key < 0 ||
        !dt_data_element_get_f(table, &e, key, sizeof e))
        return false;
    *menu = e.menu;
    *item = e.item;
    return true;
}

bool ksc_key_shortcut_element_set_f(DT_DATA_HNDL table, int32_t key, int16_t menu, int16_t item) {
    const KSC_KEY_SHORTCUT_TYPE e{menu, item};
    // The upper bound is tested here because the write below gives back no result to check. In a
    // table of 128 elements, keys 0 to 127 are accepted and 128 is refused.
    if (!elements_of_f(table, KSC_DATA_KIND_TABLE, sizeof e) || key < 0 || key >= dt_data_element_count_get_f(table))
        return false;
    dt_data_element_set(table, reinterpret_cast<const char*>(&e), key);
    return true;
}

bool ksc_key_shortcut_menu_item_get_f(DT_DATA_HNDL directory, int32_t key, int32_t modifiers, int16_t* menu,
                                      int16_t* item) {
    return ksc_key_shortcut_element_get_f(ksc_key_table_get_f(directory, modifiers), key, menu, item);
}

bool ksc_key_shortcut_for_menu_set_f(DT_DATA_HNDL directory, int16_t menu, int16_t item, int32_t key,
                                     int32_t modifiers) {
    return ksc_key_shortcut_element_set_f(ksc_key_table_get_f(directory, modifiers), key, menu, item);
}

bool ksc_key_shortcut_for_command_set_f(DT_DATA_HNDL directory, int16_t command, int32_t key, int32_t modifiers) {
    // Menu 0 marks the item as a command number. Command 0 would store (0, 0), the same as
    // clearing the key, so it cannot be given a shortcut this way.
    return ksc_key_shortcut_for_menu_set_f(directory, 0, command, key, modifiers);
}

bool ksc_key_shortcut_clear_f(DT_DATA_HNDL directory, int32_t key, int32_t modifiers) {
    return ksc_key_shortcut_for_menu_set_f(directory, 0, 0, key, modifiers);
}

// ---- the key-to-character map ----

DT_DATA_HNDL ksc_key_shortcut_ascii_map_get_f(DT_DATA_HNDL directory) {
    return dt_data_field_hndl_get_f(directory, KSC_DATA_KIND_ASCII_MAP);
}

DT_DATA_HNDL ksc_key_to_ascii_table_create_f() { return small_array_create_f(KSC_DATA_KIND_ASCII_MAP, 1, 0); }

int32_t ksc_key_to_ascii_f(DT_DATA_HNDL map, int32_t key) {
    // Unsigned, so that characters above 127 come back positive. A result of 0 can also mean that
    // the key is mapped to character 0.
    uint8_t character = 0;
    if (!elements_of_f(map, KSC_DATA_KIND_ASCII_MAP, 1) || key < 0 || !dt_data_element_get_f(map, &character, key, 1))
        return 0;
    return character;
}

int32_t ksc_ascii_to_key_f(DT_DATA_HNDL map, int32_t character) {
    if (!elements_of_f(map, KSC_DATA_KIND_ASCII_MAP, 1)) return -1;
    const int32_t count = dt_data_element_count_get_f(map);
    // Scans upward, so the lowest key wins when several share a character. The comparison is
    // unsigned: a stored byte 0xE9 matches 233, not -23.
    for (int32_t key = 0; key < count; ++key)
        if (uint8_t(*dt_data_element_index_ptr_get_f(map, key)) == character) return key;
    return -1;
}

DT_DATA_HNDL ksc_key_shortcuts_directory_standard_create_f() {
    DT_DATA_HNDL directory = ksc_key_shortcuts_directory_create_f();
    if (!directory) return nullptr;
    const int32_t keys = ut_number_of_keys_get_f();
    bool made = true;
    // After the first failure the remaining tables are not attempted; made then also keeps the map
    // from being created, which leads to the clean-up below.
    for (int32_t modifiers : KSC_STANDARD_MODIFIERS)
        made = made && ksc_key_shortcuts_table_add_f(directory, modifiers, keys);
    DT_DATA_HNDL map = made ? small_array_create_f(KSC_DATA_KIND_ASCII_MAP, 1, keys) : DT_DATA_HNDL();
    if (map) {
        // Key 65 gets character 65, so a character captured from a menu leads straight to the
        // table element of the same number.
        for (int32_t key = 0; key < keys; ++key) *dt_data_element_index_ptr_get_f(map, key) = char(key);
        if (dt_data_element_hndl_insert_e(directory, map, -1)) {
            dt_data_dispose(map);
            map = nullptr;
        }
    }
    // A failed table, a failed map and a failed insertion all arrive here with map null.
    if (!map) {
        dt_data_dispose(directory);
        return nullptr;
    }
    return directory;
}

// ---- the menus ----

void ksc_key_shortcut_existing_menu_shortcuts_clear(DT_DATA_HNDL) {
    // Goes through all command numbers rather than the directory, so items that the directory does
    // not mention lose their keys too.
    const int16_t count = cm_command_count_f();
    for (int16_t command = 0; command < count; ++command) {
        int16_t menu = 0, item = 0, key = 0, modifiers = 0;
        if (!cm_command_menu_find_f(command, &menu, &item)) continue;
        if (mn_item_command_key_get_f(menu, item, &key, &modifiers) && key != 0)
            mn_item_command_key_set_f(menu, item, 0, 0);
    }
}

bool ksc_key_shortcut_menus_setup_f(DT_DATA_HNDL directory) {
    const int32_t children = dt_data_element_count_get_f(directory);
    for (int32_t c = 0; c < children; ++c) {
        DT_DATA_HNDL table = dt_data_element_hndl_get_f(directory, c);
        // Children of other kinds, such as the character map, are passed over, as are tables with
        // an unexpected element size.
        if (!elements_of_f(table, KSC_DATA_KIND_TABLE, sizeof(KSC_KEY_SHORTCUT_TYPE))) continue;
        const int32_t modifiers = dt_data_id_get_f(table);
        const int32_t keys = dt_data_element_count_get_f(table);
        for (int32_t key = 0; key < keys; ++key) {
            int16_t menu = 0, item = 0;
            ksc_key_shortcut_element_get_f(table, key, &menu, &item);
            // A nonzero menu is used as it stands. With menu 0, (0, 0) is skipped and (0, 20) is
            // looked up as command 20, the call replacing both values with the item's real place.
            // If two keys name one item, both are set, the later table or higher key last.
            if (menu == 0 && (item == 0 || !cm_command_menu_find_f(item, &menu, &item))) continue;
            mn_item_command_key_set_f(menu, item, int16_t(key), int16_t(modifiers));
        }
    }
    return true;
}

bool ksc_key_shortcut_existing_menu_shortcuts_get_f(DT_DATA_HNDL directory) {
    DT_DATA_HNDL map = ksc_key_shortcut_ascii_map_get_f(directory);
    if (!map) return false;
    const int16_t count = cm_command_count_f();
    for (int16_t command = 0; command < count; ++command) {
        int16_t menu = 0, item = 0, character = 0, modifiers = 0;
        if (!cm_command_menu_find_f(command, &menu, &item)) continue;
        if (!mn_item_command_key_get_f(menu, item, &character, &modifiers) || character == 0) continue;
        const int32_t key = ksc_ascii_to_key_f(map, character);
        // The result is ignored: modifiers without a table are skipped and the capture goes on.
        // When two commands share a key and modifiers, the higher command number overwrites the
        // lower. Entries already held for other keys stay.
        if (key >= 0) ksc_key_shortcut_for_command_set_f(directory, command, key, modifiers);
    }
    return true;
}

void ksc_key_shortcuts_stored_menus_setup() {
    DT_DATA_HNDL stored = pf_preferences_hndl_get_f(KSC_DATA_KIND_DIRECTORY);
    // Has to return before the clearing, or the menus would lose their own keys with nothing to
    // replace them.
    if (!stored) return;
    ksc_key_shortcut_existing_menu_shortcuts_clear(stored);
    ksc_key_shortcut_menus_setup_f(stored);
}
