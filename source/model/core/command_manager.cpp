#include "core/command_manager.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/command_count.h"
#include "core/error_manager.h"
#include "core/menu_hooks.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/window_registry_hooks.h"

namespace {

// The end entry of the general table: command -1 with a handler of -1 in every bit, which
// tells a full table from a free slot.
const cm_command_function_type kTableEnd = reinterpret_cast<cm_command_function_type>(~uintptr_t{0});

constexpr int16_t kBuiltInCount = 8;
constexpr int16_t kCommandUndo = 12;
constexpr int16_t kCommandPlay = 20;
constexpr int16_t kCommandStop = 21;
constexpr int16_t kCommandKey57 = 57;
constexpr int16_t kMenuHelp = 43;

constexpr size_t kGeneralEntryCount = kBuiltInCount + CM_GENERAL_TABLE_FREE_SLOTS + 1;

std::array<CM_COMMAND_ENTRY_TYPE, kGeneralEntryCount> general_entries_make() {
    // Their handlers belong to other modules, which install them at start.
    const CM_COMMAND_ENTRY_TYPE built_in[kBuiltInCount] = {
        {CM_COMMAND_SHOW_ALL, nullptr, 1, 0},             // wc_window_command_function_show_all
        {CM_COMMAND_HIDE_PALETTES, nullptr, 1, 0},        // vw_view_windows_command_function_hide
        {CM_COMMAND_PREFERENCES, nullptr, 1, 0},          // pf_preferences_command_function_dialog
        {CM_COMMAND_IMPORT_FILTERS, nullptr, 1, 0},       // pf_preferences_command_function_dialog
        {CM_COMMAND_PLUG_INS, nullptr, 1, 0},             // pf_preferences_command_function_dialog
        {CM_COMMAND_CONVERT, nullptr, 1, 0},              // ef_export_file_convert_command_function
        {CM_COMMAND_DATA_BROWSER, nullptr, 1, 0},         // fc_command_function_data_browser
        {CM_COMMAND_ICON_RESOURCES_BUILD, nullptr, 1, 0}, // en_command_icon_resources_build_f
    };
    std::array<CM_COMMAND_ENTRY_TYPE, kGeneralEntryCount> entries;
    entries.fill({-1, nullptr, 0, 0});
    std::copy(std::begin(built_in), std::end(built_in), entries.begin());
    entries.back() = {-1, kTableEnd, 0, 0};
    return entries;
}

std::array<CM_COMMAND_ENTRY_TYPE, kGeneralEntryCount> general_entries = general_entries_make();

int32_t default_top_document_find_layer(int16_t, int16_t) { return -1; }

int32_t default_window_document_find(int32_t, int16_t) { return -1; }

// The table in force until the menus, as they load, hand down the rows their items name.
constexpr CM_COMMAND_MENU_TYPE kNoCommandMenuRows[] = {{-1, 0, 0, 0}};

// The last entry cm_command_menu_find_f found in the table in force.
const CM_COMMAND_MENU_TYPE* menu_cursor = nullptr;

bool command_stored(int16_t command) { return command >= 0 && command < CM_COMMAND_ENABLED_COUNT; }

bool menu_id_valid(int16_t menu) { return menu >= 0 && menu < CM_MENU_HANDLER_COUNT; }

// Text still being typed (a note, a name) goes into its document before a command runs, so its
// undo step comes first and the command's own is the one Undo takes back. Undo itself leaves
// it typed: storing it first would make it the step Undo undoes.
void edits_store_before(int16_t command) {
    if (command != kCommandUndo) vwh_window_registry_hooks.get().edits_store();
}

// The front window of the dialog layer, -1 when none.
int32_t dialog_window_find() { return vwh_window_registry_hooks.get().find_layer_f(-1, -1, -2, 1, VW_LAYER_MODAL); }

// The document a table of documents serves, and into *window (when given) the window standing
// for it when that is not the document's front window of the table's layer: for the document
// layer, the document of the window that took the keys by a click when it is of the table's
// kind (a stance palette just clicked is what Save and Close act on, as the desktop's active
// window is), else the front document of the layer.
int32_t document_target_find(const CM_COMMAND_TABLE_TYPE& table, int32_t* window) {
    const CM_DOCUMENT_HOOKS& documents = cm_document_hooks.get();
    if (table.layer == VW_LAYER_DOCUMENT) {
        const int32_t key = vwh_window_registry_hooks.get().key_window_get_f();
        const int32_t document = documents.window_document_find_f(key, table.document_kind);
        if (document != -1) {
            if (window) *window = key;
            return document;
        }
    }
    return documents.top_document_find_layer_f(table.document_kind, table.layer);
}

// Whether the table is enabled for the present windows and documents, and its target.
bool table_state_get(const CM_COMMAND_TABLE_TYPE& table, int32_t dialog, int32_t* target) {
    const VWH_WINDOW_REGISTRY_HOOKS& vw = vwh_window_registry_hooks.get();
    switch (table.target_kind) {
    case CM_TARGET_DOCUMENT: {
        int32_t window = -1;
        *target = document_target_find(table, &window);
        if (*target == -1) return false;
        if (window == -1) window = vw.find_layer_visable_f(*target, -1, -2, 1, table.layer);
        if (dialog != -1) return window == dialog;
        if (!table.needs_active_window) return true;
        return window != -1 && vw.active_get_f(window);
    }
    case CM_TARGET_WINDOW: {
        *target = vw.find_layer_visable_f(-1, table.window_kind, -2, 1, table.layer);
        if (*target == -1) return false;
        if (dialog != -1 && dialog != *target) return false;
        bool enabled = !table.needs_active_window || vw.active_get_f(*target);
        if (enabled && table.needs_selection) enabled = vw.selection_size_get_f(*target) != 0;
        return enabled;
    }
    default: *target = 0; return dialog == -1;
    }
}

} // namespace

constinit hk_hook_table<CM_DOCUMENT_HOOKS> cm_document_hooks{
    {default_top_document_find_layer, default_window_document_find}};

CM_COMMAND_TABLE_TYPE ct_command_table = {
    0, 1, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, general_entries.data()};

CM_COMMAND_TABLE_TYPE* ct_command_table_directory[CT_COMMAND_TABLE_COUNT + 1] = {nullptr, nullptr, nullptr, nullptr,
                                                                                 &ct_command_table};

const CM_COMMAND_MENU_TYPE* current_command_menu_table_ptr = kNoCommandMenuRows;
boolean cm_command_enabled_table[CM_COMMAND_ENABLED_COUNT] = {};
cm_menu_command_function_type cm_menu_command_function_table[CM_MENU_HANDLER_COUNT] = {};
boolean cm_commands_enable_handle_flag = 1;

bool ct_command_table_directory_install(int16_t order, CM_COMMAND_TABLE_TYPE* table) {
    if (order < 0 || order >= CT_COMMAND_TABLE_COUNT || order == CT_COMMAND_TABLE) return false;
    ct_command_table_directory[order] = table;
    return true;
}

bool ct_command_table_handler_set_f(int16_t command, cm_command_function_type handler) {
    bool found = false;
    for (int16_t i = 0; i < kBuiltInCount; ++i) {
        if (general_entries[i].command != command) continue;
        general_entries[i].handler = handler;
        found = true;
    }
    return found;
}

void cm_command_mgr_initialize() {
    for (auto& function : cm_menu_command_function_table) function = nullptr;
}

uint8_t cm_command_function_null(int16_t, intptr_t, int32_t, char phase) {
    return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 1 : CM_PHASE_NOT_HANDLED;
}

bool cm_command_handled_f(int16_t command) {
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order) {
        const CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[order];
        if (!table || !table->entries) continue;
        for (const CM_COMMAND_ENTRY_TYPE* entry = table->entries; entry->command != -1; ++entry)
            if (entry->command == command && entry->handler) return true;
    }
    return false;
}

void cm_commands_handled_get(bool handled[CM_COMMAND_ENABLED_COUNT]) {
    std::fill_n(handled, CM_COMMAND_ENABLED_COUNT, false);
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order) {
        const CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[order];
        if (!table || !table->entries) continue;
        for (const CM_COMMAND_ENTRY_TYPE* entry = table->entries; entry->command != -1; ++entry)
            if (command_stored(entry->command) && entry->handler) handled[entry->command] = true;
    }
}

namespace {

// The command's entry in an active table, else none.
CM_COMMAND_ENTRY_TYPE* active_table_entry(CM_COMMAND_TABLE_TYPE* table, int16_t command) {
    if (!table || !table->active || !table->entries) return nullptr;
    for (CM_COMMAND_ENTRY_TYPE* entry = table->entries; entry->command != -1; ++entry)
        if (entry->command == command) return entry;
    return nullptr;
}

} // namespace

CM_COMMAND_ENTRY_TYPE* cm_command_function_find_f(int16_t command, CM_COMMAND_TABLE_TYPE** table) {
    if (table) *table = nullptr;
    if (command < 0) return nullptr;
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order) {
        CM_COMMAND_TABLE_TYPE* candidate = ct_command_table_directory[order];
        if (CM_COMMAND_ENTRY_TYPE* entry = active_table_entry(candidate, command)) {
            if (table) *table = candidate;
            return entry;
        }
    }
    return nullptr;
}

uint8_t cm_command_do_f(int16_t command, intptr_t parameter, int32_t target, char phase) {
    vwh_window_registry_hooks.get().layer_maintain_do();
    if (phase != CM_PHASE_ENABLE) cm_commands_enable_handle_do();
    if (command < 0) return 0;
    // The first active table holding the command runs it. When the caller named no target and
    // that table's handler answers 0 (nothing to do there: Stop while no stage plays), the
    // next active table holding the command has it.
    bool edits_stored = false;
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order) {
        CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[order];
        CM_COMMAND_ENTRY_TYPE* entry = active_table_entry(table, command);
        if (!entry) continue;
        if (!entry->handler) return 0;
        int32_t resolved = target;
        if (table->target_kind == CM_TARGET_WINDOW && resolved == -1)
            resolved = vwh_window_registry_hooks.get().find_layer_f(-1, table->window_kind, -2, 1, table->layer);
        else if (table->target_kind == CM_TARGET_DOCUMENT && resolved == -1)
            resolved = document_target_find(*table, nullptr);
        else if (table->target_kind != CM_TARGET_WINDOW && table->target_kind != CM_TARGET_DOCUMENT)
            resolved = 0;
        if (resolved == -1) return 0;
        if (phase == CM_PHASE_RUN && !edits_stored) {
            edits_store_before(command);
            edits_stored = true;
        }
        const uint8_t answer = entry->handler(command, parameter, resolved, phase);
        if (answer != 0 || target != -1) return answer;
    }
    return 0;
}

uint8_t cm_command_execute(int16_t command) { return cm_command_do_f(command, 0, -1, CM_PHASE_RUN); }

void cm_command_view_item_execute(vic_view_item_class* item) {
    int16_t command = vwh_window_registry_hooks.get().view_item_command_get_f(item);
    if (command != -1) cm_command_execute(command);
}

uint8_t cm_menu_item_execute(int16_t menu, int16_t item, int32_t) {
    int16_t command = cm_menu_command_find_f(menu, item);
    if (command != -1) {
        uint8_t answer = cm_command_do_f(command, 0, -1, CM_PHASE_RUN);
        if (answer != 0) return answer;
    }
    if (menu_id_valid(menu) && cm_menu_command_function_table[menu]) {
        edits_store_before(command);
        return cm_menu_command_function_table[menu](menu, item, CM_PHASE_RUN);
    }
    return 0;
}

void cm_commands_enable_handle() { cm_commands_enable_handle_flag = 1; }

void cm_command_selection_change_handle() { cm_commands_enable_handle(); }

void cm_commands_enable_handle_do() {
    if (!cm_commands_enable_handle_flag) return;
    const MNH_MENU_HOOKS& mn = mnh_menu_hooks.get();
    int16_t depth = em_error_count_get_f();
    mn.menus_enable_all();
    cm_commands_enable_handle_flag = 0;
    char name[256];
    cm_command_string_set(kCommandUndo, cm_command_name_get_f(kCommandUndo, name));
    bool dialog_open = dialog_window_find() != -1;
    for (int16_t menu = 0; menu < CM_MENU_HANDLER_COUNT; ++menu) {
        cm_menu_command_function_type function = cm_menu_command_function_table[menu];
        if (!function) continue;
        if (!dialog_open || menu == kMenuHelp)
            function(menu, 0, CM_PHASE_ENABLE);
        else
            mn.item_enable_set(menu, 0, false);
    }
    // Under a modal dialog every menu is off, unless a table of the dialog's own turns them on
    // in its enabling (the command key dialog picks items from the menus).
    if (dialog_open)
        for (int16_t menu = 1; menu < CM_MENU_HANDLER_COUNT; ++menu) mn.item_enable_set(menu, 0, false);
    cm_commands_enable_set(CM_PHASE_ENABLE);
    cm_commands_enable_set(CM_PHASE_RUN);
    mn.system_menus_enable_handle();
    mn.menus_inactive_disable();
    vwh_window_registry_hooks.get().windows_enable_handle();
    em_error_count_set(depth);
}

void cm_commands_enable_set(char phase) {
    int32_t dialog = dialog_window_find();
    bool system_window = mnh_menu_hooks.get().system_window_flag_get_f();
    // In the switching-on pass a command that an enabled table enabled stays enabled when a
    // later table holding it says no: it ends enabled when any enabled table enables it.
    boolean enabled_in_pass[CM_COMMAND_ENABLED_COUNT] = {};
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order) {
        CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[order];
        if (!table) continue;
        int32_t target = -1;
        bool enabled = table_state_get(*table, dialog, &target);
        // A disabled table switches its commands off whether or not it was active before: a
        // table that was never active must not leave its items as the menus came enabled.
        bool touch = system_window || (phase == CM_PHASE_RUN) == enabled;
        if (touch && table->entries) {
            for (CM_COMMAND_ENTRY_TYPE* entry = table->entries; entry->command != -1; ++entry) {
                int16_t command = entry->command;
                bool on = false;
                if (entry->handler && entry->has_enable_query)
                    on = enabled && entry->handler(command, 0, target, CM_PHASE_ENABLE) != 0;
                else if (entry->handler)
                    on = enabled;
                if (phase == CM_PHASE_RUN && command_stored(command)) {
                    if (!on && enabled_in_pass[command]) continue;
                    if (on) enabled_in_pass[command] = 1;
                }
                cm_command_enable_set(command, on);
            }
        }
        table->active = enabled ? 1 : 0;
    }
}

void cm_command_enable_set(int16_t command, bool enabled) {
    if (!command_stored(command)) return;
    cm_command_enabled_table[command] = enabled ? 1 : 0;
    int16_t menu, item;
    if (cm_command_menu_find_f(command, &menu, &item)) mnh_menu_hooks.get().item_enable_set(menu, item, enabled);
}

bool cm_command_enable_get_f(int16_t command) {
    return command_stored(command) && cm_command_enabled_table[command] != 0;
}

void cm_command_check_set(int16_t command, bool checked) {
    int16_t menu, item;
    if (cm_command_menu_find_f(command, &menu, &item)) mnh_menu_hooks.get().item_check(menu, item, checked);
}

void cm_command_string_set(int16_t command, const char* text) {
    int16_t menu, item;
    if (cm_command_menu_find_f(command, &menu, &item)) mnh_menu_hooks.get().item_string_set(menu, item, text);
}

char* cm_command_string_get_f(int16_t command, char* out, int16_t length) {
    char text[256] = "";
    int16_t menu, item;
    if (cm_command_menu_find_f(command, &menu, &item)) mnh_menu_hooks.get().item_string_get(menu, item, text);
    return st_str_copy_f(out, text, length > 0 ? length : static_cast<int16_t>(sizeof text));
}

void cm_command_submenu_set(int16_t command, int16_t submenu) {
    int16_t menu, item;
    if (cm_command_menu_find_f(command, &menu, &item)) mnh_menu_hooks.get().item_submenu_set(menu, item, submenu);
}

bool cm_command_menu_find_f(int16_t command, int16_t* menu, int16_t* item) {
    if (command < 0) return false;
    if (!menu_cursor || menu_cursor->command != command) {
        menu_cursor = nullptr;
        for (const CM_COMMAND_MENU_TYPE* entry = current_command_menu_table_ptr; entry->command != -1; ++entry) {
            if (entry->command != command) continue;
            menu_cursor = entry;
            break;
        }
        if (!menu_cursor) return false;
    }
    *menu = menu_cursor->menu;
    *item = menu_cursor->item;
    return true;
}

int16_t cm_menu_command_find_f(int16_t menu, int16_t item) {
    for (const CM_COMMAND_MENU_TYPE* entry = current_command_menu_table_ptr; entry->command != -1; ++entry)
        if (entry->menu == menu && entry->item == item) return entry->command;
    return -1;
}

void cm_menu_commands_get(int16_t menu, int16_t* commands, int32_t count) {
    std::fill_n(commands, count, int16_t(-1));
    // Backwards, so that the first entry naming an item is the one left, as a lookup finds it.
    const CM_COMMAND_MENU_TYPE* end = current_command_menu_table_ptr;
    while (end->command != -1) ++end;
    for (const CM_COMMAND_MENU_TYPE* entry = end; entry != current_command_menu_table_ptr;) {
        --entry;
        if (entry->menu == menu && entry->item >= 1 && entry->item <= count) commands[entry->item - 1] = entry->command;
    }
}

void cm_command_menu_table_set(const CM_COMMAND_MENU_TYPE* table) {
    current_command_menu_table_ptr = table ? table : kNoCommandMenuRows;
    menu_cursor = nullptr; // it pointed into the table that was in force
}

void cm_menu_command_function_set(int16_t menu, cm_menu_command_function_type function) {
    if (menu_id_valid(menu)) cm_menu_command_function_table[menu] = function;
}

int16_t cm_command_register_f(int16_t command, const char*, cm_command_function_type handler,
                              const FM_FILE_IDENTIFIER_TYPE*, boolean has_enable_query, uint8_t flag) {
    if (!command_stored(command)) return 0;
    CM_COMMAND_ENTRY_TYPE* slot = general_entries.data();
    while (slot->command != -1) ++slot;
    if (slot->handler == kTableEnd) return 0;
    *slot = {command, handler, has_enable_query, flag};
    return command;
}

char* cm_command_name_get_f(int16_t command, char* out) {
    if (command < 0 || !st_string_get_f(out, CM_COMMAND_NAME_BASE + command)) st_string_empty(out);
    return out;
}

int16_t cm_command_count_f() {
    char name[256];
    for (int16_t command = CM_COMMAND_ENABLED_COUNT; command > 0; --command)
        if (cm_command_name_get_f(int16_t(command - 1), name)[0]) return command;
    return 0;
}

int16_t cm_command_name_id_get_f(const char* text) {
    char name[256];
    const int16_t count = cm_command_count_f();
    for (int16_t command = 0; command < count; ++command)
        if (st_str_equal_ignore_case_f(cm_command_name_get_f(command, name), text)) return command;
    return -1;
}

bool ckd_command_key_dispatch_f(char character, int32_t, int32_t, int32_t) {
    switch (character) {
    case 27: cm_command_execute(kCommandStop); return true;
    case '~': cm_command_execute(kCommandKey57); return true;
    case '`': cm_command_execute(kCommandPlay); return true;
    default: return false;
    }
}
