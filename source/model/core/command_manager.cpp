#include "core/command_manager.h"

#include <algorithm>
#include <array>
#include <iterator>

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

// The last entry cm_command_menu_find_f found in the table in force.
const CM_COMMAND_MENU_TYPE* menu_cursor = nullptr;

bool command_stored(int16_t command) { return command >= 0 && command < CM_COMMAND_ENABLED_COUNT; }

bool menu_id_valid(int16_t menu) { return menu >= 0 && menu < CM_MENU_HANDLER_COUNT; }

// The front window of the dialog layer, -1 when none.
int32_t dialog_window_find() { return vwh_window_registry_hooks.get().find_layer_f(-1, -1, -2, 1, VW_LAYER_MODAL); }

// Whether the table is enabled for the present windows and documents, and its target.
bool table_state_get(const CM_COMMAND_TABLE_TYPE& table, int32_t dialog, int32_t* target) {
    const VWH_WINDOW_REGISTRY_HOOKS& vw = vwh_window_registry_hooks.get();
    switch (table.target_kind) {
    case CM_TARGET_DOCUMENT: {
        *target = cm_document_hooks.get().top_document_find_layer_f(table.document_kind, table.layer);
        if (*target == -1) return false;
        int32_t window = vw.find_layer_visable_f(*target, -1, -2, 1, table.layer);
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

constinit hk_hook_table<CM_DOCUMENT_HOOKS> cm_document_hooks{{default_top_document_find_layer}};

CM_COMMAND_TABLE_TYPE ct_command_table = {
    0, 1, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, general_entries.data()};

CM_COMMAND_TABLE_TYPE* ct_command_table_directory[CT_COMMAND_TABLE_COUNT + 1] = {nullptr, nullptr, nullptr, nullptr,
                                                                                 &ct_command_table};

// clang-format off
const CM_COMMAND_MENU_TYPE ct_command_menu_table[224] = {
    {38, 1, 1, 0},
    {1, 2, 1, 0}, {37, 2, 2, 0}, {56, 2, 3, 0}, {2, 2, 4, 0}, {176, 2, 5, 0}, {274, 2, 6, 0}, {3, 2, 8, 0},
    {66, 2, 9, 0}, {4, 2, 10, 0}, {5, 2, 11, 0}, {6, 2, 12, 0}, {92, 2, 13, 0}, {262, 2, 14, 0},
    {273, 2, 15, 0}, {8, 2, 17, 0}, {9, 2, 18, 0}, {51, 2, 19, 0}, {78, 2, 20, 0}, {11, 2, 22, 0},
    {12, 3, 1, 0}, {13, 3, 3, 0}, {14, 3, 4, 0}, {15, 3, 5, 0}, {16, 3, 6, 0}, {100, 3, 7, 0}, {186, 3, 8, 0},
    {59, 3, 9, 0}, {113, 3, 10, 0}, {137, 3, 11, 0}, {33, 3, 13, 0}, {34, 3, 14, 0}, {35, 3, 15, 0},
    {55, 3, 16, 0}, {173, 3, 17, 0}, {136, 3, 19, 0}, {145, 3, 20, 0}, {135, 3, 21, 0}, {159, 3, 22, 0},
    {54, 3, 24, 0}, {79, 3, 25, 0}, {111, 3, 27, 0}, {276, 3, 28, 0}, {213, 3, 29, 0}, {277, 3, 30, 0},
    {22, 4, 1, 0}, {24, 4, 2, 0}, {21, 4, 3, 0}, {23, 4, 4, 0}, {20, 4, 5, 0}, {57, 4, 6, 0}, {53, 4, 7, 0},
    {39, 4, 8, 0}, {124, 4, 9, 0}, {58, 4, 11, 0}, {80, 4, 12, 0}, {82, 4, 13, 0}, {25, 4, 14, 0},
    {40, 4, 16, 0}, {28, 4, 17, 0},
    {60, 5, 1, 0}, {61, 5, 2, 0}, {31, 5, 3, 0}, {62, 5, 4, 0}, {177, 5, 5, 0}, {36, 5, 6, 0}, {52, 5, 7, 0},
    {101, 5, 8, 0}, {114, 5, 10, 0}, {103, 5, 11, 0}, {104, 5, 12, 0}, {103, 5, 11, 0}, {104, 5, 12, 0},
    {44, 6, 1, 0}, {45, 6, 2, 0}, {46, 6, 3, 0}, {83, 6, 4, 0}, {143, 6, 5, 0}, {144, 6, 6, 0}, {81, 6, 7, 0},
    {84, 6, 8, 0}, {89, 6, 10, 0}, {250, 6, 11, 0}, {43, 6, 12, 0}, {41, 6, 13, 0}, {42, 6, 14, 0},
    {251, 6, 16, 0}, {252, 6, 17, 0}, {64, 6, 22, 0},
    {18, 7, 1, 0}, {131, 7, 1, 0}, {170, 7, 2, 0}, {50, 7, 3, 0}, {48, 7, 5, 0}, {49, 7, 6, 0}, {112, 7, 7, 0},
    {47, 7, 8, 0}, {134, 7, 9, 0}, {194, 7, 10, 0}, {181, 7, 11, 0}, {181, 7, 11, 0}, {182, 7, 12, 0},
    {198, 7, 13, 0}, {214, 7, 14, 0}, {214, 7, 14, 0}, {216, 7, 15, 0}, {156, 7, 16, 0}, {116, 7, 18, 0},
    {120, 7, 19, 0}, {125, 7, 20, 0}, {121, 7, 21, 0}, {172, 7, 23, 0},
    {17, 21, 1, 0}, {90, 21, 2, 0}, {91, 21, 3, 0},
    {138, 22, 1, 0}, {139, 22, 3, 0}, {140, 22, 4, 0}, {142, 22, 5, 0}, {141, 22, 6, 0},
    {67, 23, 1, 0}, {105, 23, 2, 0}, {106, 23, 3, 0}, {107, 23, 4, 0}, {108, 23, 5, 0},
    {94, 25, 1, 0}, {95, 25, 3, 0}, {96, 25, 4, 0}, {97, 25, 5, 0}, {98, 25, 6, 0}, {99, 25, 7, 0},
    {235, 25, 8, 0},
    {117, 26, 1, 0}, {118, 26, 2, 0}, {119, 26, 3, 0},
    {126, 27, 1, 0}, {127, 27, 2, 0}, {129, 27, 3, 0}, {128, 27, 4, 0}, {130, 27, 5, 0}, {256, 27, 6, 0},
    {146, 29, 1, 0}, {147, 29, 2, 0}, {148, 29, 3, 0}, {149, 29, 4, 0}, {150, 29, 5, 0}, {151, 29, 6, 0},
    {153, 38, 1, 0}, {157, 38, 2, 0}, {155, 38, 4, 0}, {154, 38, 5, 0}, {158, 38, 6, 0}, {279, 38, 7, 0},
    {280, 38, 9, 0},
    {160, 41, 1, 0}, {161, 41, 3, 0}, {162, 41, 4, 0}, {163, 41, 5, 0}, {165, 41, 6, 0}, {164, 41, 7, 0}, {225, 41, 8, 0},
    {179, 47, 1, 0}, {178, 47, 2, 0}, {208, 47, 4, 0}, {209, 47, 5, 0}, {210, 47, 6, 0}, {211, 47, 7, 0},
    {180, 47, 9, 0}, {212, 47, 10, 0}, {270, 47, 11, 0},
    {188, 49, 1, 0}, {187, 49, 2, 0}, {190, 49, 4, 0}, {189, 49, 5, 0}, {247, 49, 6, 0}, {191, 49, 8, 0},
    {192, 49, 9, 0}, {193, 49, 11, 0}, {248, 49, 13, 0},
    {195, 50, 1, 0}, {196, 50, 2, 0}, {197, 50, 3, 0}, {267, 50, 4, 0},
    {268, 51, 1, 0}, {269, 51, 2, 0}, {201, 51, 3, 0}, {203, 51, 5, 0}, {204, 51, 6, 0}, {202, 51, 7, 0},
    {205, 52, 1, 0}, {206, 52, 2, 0}, {207, 52, 3, 0},
    {230, 54, 1, 0}, {231, 54, 2, 0}, {232, 54, 3, 0}, {233, 54, 4, 0}, {261, 54, 5, 0}, {234, 54, 6, 0},
    {255, 54, 7, 0}, {236, 54, 9, 0}, {249, 54, 10, 0}, {237, 54, 11, 0}, {238, 54, 12, 0}, {239, 54, 14, 0},
    {240, 54, 15, 0}, {241, 54, 16, 0}, {242, 54, 17, 0}, {243, 54, 18, 0}, {244, 54, 19, 0}, {245, 54, 20, 0},
    {246, 54, 21, 0},
    {199, 55, 1, 0}, {109, 55, 2, 0}, {229, 55, 3, 0}, {32, 55, 4, 0},
    {200, 56, 1, 0}, {257, 56, 2, 0}, {259, 56, 3, 0}, {258, 56, 4, 0}, {263, 56, 5, 0}, {110, 56, 6, 0},
    {272, 56, 7, 0},
    {264, 56, 9, 0},
    {-1, 0, 0, 0},
};
// clang-format on

const CM_COMMAND_MENU_TYPE* current_command_menu_table_ptr = ct_command_menu_table;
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
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order) {
        CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[order];
        CM_COMMAND_ENTRY_TYPE* entry = active_table_entry(table, command);
        if (!entry) continue;
        if (!entry->handler) return 0;
        int32_t resolved = target;
        if (table->target_kind == CM_TARGET_WINDOW && resolved == -1)
            resolved = vwh_window_registry_hooks.get().find_layer_f(-1, table->window_kind, -2, 1, table->layer);
        else if (table->target_kind == CM_TARGET_DOCUMENT && resolved == -1)
            resolved = cm_document_hooks.get().top_document_find_layer_f(table->document_kind, table->layer);
        else if (table->target_kind != CM_TARGET_WINDOW && table->target_kind != CM_TARGET_DOCUMENT)
            resolved = 0;
        if (resolved == -1) return 0;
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
    if (menu_id_valid(menu) && cm_menu_command_function_table[menu])
        return cm_menu_command_function_table[menu](menu, item, CM_PHASE_RUN);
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
    current_command_menu_table_ptr = table ? table : ct_command_menu_table;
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

int16_t cm_command_name_id_get_f(const char* text) {
    char name[256];
    for (int16_t command = 0; command < CM_COMMAND_COUNT; ++command)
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
