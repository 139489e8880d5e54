#include "platform/menu.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_count.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/menu_hooks.h"
#include "core/strings.h"
#include "core/window_registry_hooks.h"
#include "host/resources/resources.h"
#include "platform/menu_internal.h"

MenuRef mn_menu_array[MN_MENU_COUNT] = {};
boolean mn_system_menu_active = 0;

namespace {

constexpr uint8_t EN_DASH = 0xD0; // Mac Roman
constexpr int16_t kMenuApplication = 1;
constexpr int16_t kMenuFile = 2;
constexpr int16_t kMenuEdit = 3;
constexpr int16_t kMenuDancer = 7;
constexpr int16_t kMenuDancerColour = 16;
constexpr int16_t kCommandQuit = 11;
constexpr int16_t kCommandDancerColour = 47;
constexpr int16_t kCommandKeyFrameAll = 138;
constexpr int16_t kCommandPreferences = 111;
constexpr int16_t kCommandFailedPlugIns = 276;
constexpr int16_t kCommandDataBrowser = 213;
constexpr int16_t kCommandCommandKeys = 277;
constexpr int kSubmenuDepthMax = 8; // submenus nest no deeper in practice; guards against loops
constexpr int16_t kMenuHideShow = 23;
constexpr int16_t kMenuTools = 6;
constexpr int16_t kMenuKeyShortcut = 22;
// Errors of list MN_STRING_LIST about the commands an item names.
constexpr int16_t kErrorCommandForm = 2;
constexpr int16_t kErrorCommandNumberTaken = 3;
constexpr int16_t kErrorCommandRenumbered = 4;

std::vector<MenuRef> bar;          // left to right
std::vector<MenuRef> hierarchical; // submenus and pop-ups the platform knows
bool bar_changed = false;          // an enabling may have changed the bar since it was drawn
// The bar's menus and whether each was enabled when the bar was last drawn.
std::vector<std::pair<MenuRef, bool>> bar_drawn;

std::vector<std::pair<MenuRef, bool>> bar_enabling() {
    std::vector<std::pair<MenuRef, bool>> states;
    states.reserve(bar.size());
    for (MenuRef menu : bar) states.emplace_back(menu, menu->enabled);
    return states;
}
bool window_menu_build_asked = false;

bool menu_number_valid(int16_t menu) { return menu > 0 && menu < MN_MENU_COUNT; }

// The command-to-menu table in force: a row for each command a loaded menu's item names, and
// the end entry. Items moved to the application menu take their rows with them.
std::vector<CM_COMMAND_MENU_TYPE> command_menu_table;
// The names the loaded menus give their commands, both ways: each keeps one number.
std::map<std::string, int16_t> command_numbers;
std::map<int16_t, std::string> command_names;

// Adds a row before the end entry and puts the table in force.
void command_menu_row_add(const CM_COMMAND_MENU_TYPE& row) {
    if (command_menu_table.empty()) command_menu_table.push_back({-1, 0, 0, 0});
    command_menu_table.insert(command_menu_table.end() - 1, row);
    cm_command_menu_table_set(command_menu_table.data());
}

// Moves an item that a desktop with a system application menu would supply there (it is cut
// from its own menu at start) to the end of the program's application menu, after a
// separator unless it joins the group above, with its text and command key; the command
// table follows it.
// The item of the menu that runs the command; 0 when none does.
int16_t command_item_get_f(int16_t menu, int16_t command) {
    for (const CM_COMMAND_MENU_TYPE& entry : command_menu_table)
        if (entry.command == command && entry.menu == menu) return entry.item;
    return 0;
}

void application_menu_item_move(int16_t menu, int16_t item, int16_t command, bool joins_group = false) {
    const mn_item_record* moved = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    MenuRef application = mn_menu_ref_get_f(kMenuApplication);
    if (!moved || !application) return;
    if (!joins_group) mn_item_separator_append(kMenuApplication);
    application->items.push_back(*moved);
    const int16_t now = int16_t(application->items.size());
    for (CM_COMMAND_MENU_TYPE& entry : command_menu_table)
        if (entry.command == command && entry.menu == menu && entry.item == item)
            entry = {command, kMenuApplication, now, 0};
}

// Empties the command-to-menu table, and the one in force when it was this module's.
void command_menu_table_forget() {
    if (!command_menu_table.empty() && current_command_menu_table_ptr == command_menu_table.data())
        cm_command_menu_table_set(nullptr);
    command_menu_table.clear();
    command_numbers.clear();
    command_names.clear();
}

// The commands an item names: "command" holds pairs of a name and a number, such as
// ["new_dance", 1]. Choosing the item runs the first; any further one shares the item's state
// (enabling, mark, text). A pair that is malformed, numbered outside the enabled table, or at
// odds with a name or number another item gave is reported and left out.
void item_commands_read(int16_t menu, int16_t item, const nlohmann::json& entry) {
    const auto field = entry.find("command");
    if (field == entry.end()) return;
    const int32_t resource = menu + 199;
    const auto form_error = [&] {
        em_error_report_with_indexed_string(kErrorCommandForm, MN_STRING_LIST, resource, item,
                                            CM_COMMAND_ENABLED_COUNT - 1);
    };
    if (!field->is_array() || field->empty() || field->size() % 2 != 0) return form_error();
    for (size_t i = 0; i < field->size(); i += 2) {
        const nlohmann::json& name_field = (*field)[i];
        const nlohmann::json& number_field = (*field)[i + 1];
        if (!name_field.is_string() || name_field.get_ref<const std::string&>().empty() ||
            !number_field.is_number_integer() || number_field.get<int64_t>() < 0 ||
            number_field.get<int64_t>() >= CM_COMMAND_ENABLED_COUNT) {
            form_error();
            continue;
        }
        const std::string& name = name_field.get_ref<const std::string&>();
        const auto number = int16_t(number_field.get<int64_t>());
        const std::string shown = hr_utf8_to_mac_roman(name);
        if (auto held = command_names.find(number); held != command_names.end() && held->second != name) {
            em_error_report_with_indexed_string(kErrorCommandNumberTaken, MN_STRING_LIST, resource, item, int(number),
                                                hr_utf8_to_mac_roman(held->second).c_str(), shown.c_str());
            continue;
        }
        if (auto held = command_numbers.find(name); held != command_numbers.end() && held->second != number) {
            em_error_report_with_indexed_string(kErrorCommandRenumbered, MN_STRING_LIST, resource, item, shown.c_str(),
                                                int(number), int(held->second));
            continue;
        }
        command_numbers[name] = number;
        command_names[number] = name;
        command_menu_row_add({number, menu, item, 0});
    }
}

// What a pruning pass looks up once rather than per item: whether a table handles each command.
struct prune_pass {
    bool handled[CM_COMMAND_ENABLED_COUNT];
    prune_pass() { cm_commands_handled_get(handled); }
    bool handled_f(int16_t command) const {
        return command >= 0 && command < CM_COMMAND_ENABLED_COUNT ? handled[command] : cm_command_handled_f(command);
    }
};

// Disables what nothing would run in a command menu (a bar menu or one of its submenus):
// commands no table handles, and in a menu without a function of its own the items no command
// stands for (a menu's function serves only those). An item with a submenu is enabled exactly
// when its submenu has something to choose and its command, when a table handles it, is
// enabled. Whether the menu has an item to choose.
bool command_menu_prune_f(MenuRef menu, int depth, const prune_pass& pass) {
    if (!menu || depth > kSubmenuDepthMax) return false;
    const bool served = cm_menu_command_function_table[menu->id] != nullptr;
    std::vector<int16_t> commands(menu->items.size());
    cm_menu_commands_get(menu->id, commands.data(), int32_t(commands.size()));
    bool any = false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        mn_item_record& item = menu->items[i];
        if (item.separator()) continue;
        const int16_t command = commands[i];
        const bool handled = command != -1 && pass.handled_f(command);
        if (item.has_submenu()) {
            const bool choosable = command_menu_prune_f(mn_menu_ref_get_f(item.mark), depth + 1, pass);
            if (!served) item.enabled = choosable && (!handled || cm_command_enable_get_f(command));
        } else if (!served && command == -1) {
            item.enabled = false;
        } else if (command != -1 && !handled) {
            cm_command_enable_set(command, false);
            item.enabled = false; // also where the command stands on a second item
        }
        any = any || item.enabled;
    }
    return any && menu->enabled;
}

bool known(MenuRef menu) {
    return std::find(bar.begin(), bar.end(), menu) != bar.end() ||
           std::find(hierarchical.begin(), hierarchical.end(), menu) != hierarchical.end();
}

// The non-printing command keys that show a glyph in place of the character.
int16_t key_glyph(int16_t key) {
    switch (key) {
    case 3: return 12;
    case 8:
    case 127: return 23;
    case 9: return 2;
    case 13: return 11;
    case 27: return 28;
    case 28: return 24;
    case 29: return 26;
    case 30: return 25;
    case 31: return 16;
    case 32: return -480;
    default: return key;
    }
}

uint8_t platform_modifiers_from_event(int16_t modifiers) {
    uint8_t bits = 0;
    if (!(modifiers & HE_CMD_KEY)) bits |= MN_MODIFIER_NO_COMMAND;
    if (modifiers & HE_SHIFT_KEY) bits |= MN_MODIFIER_SHIFT;
    if (modifiers & HE_OPTION_KEY) bits |= MN_MODIFIER_OPTION;
    if (modifiers & HE_CONTROL_KEY) bits |= MN_MODIFIER_CONTROL;
    return bits;
}

int16_t event_modifiers_from_platform(uint8_t bits) {
    int16_t modifiers = 0;
    if (!(bits & MN_MODIFIER_NO_COMMAND)) modifiers |= HE_CMD_KEY;
    if (bits & MN_MODIFIER_SHIFT) modifiers |= HE_SHIFT_KEY;
    if (bits & MN_MODIFIER_OPTION) modifiers |= HE_OPTION_KEY;
    if (bits & MN_MODIFIER_CONTROL) modifiers |= int16_t(HE_CONTROL_KEY);
    return modifiers;
}

// The text an item shows for a caller's text: a leading hyphen of a longer text becomes an
// en dash so it does not read as a separator.
std::string item_text_of(const char* text) {
    std::string shown = text ? text : "";
    if (shown.size() > 1 && shown[0] == '-') shown[0] = char(EN_DASH);
    return shown;
}

void item_insert_at(MenuRef menu, size_t index, const char* text) {
    mn_item_record item;
    item.text = item_text_of(text);
    item.enabled = !item.separator();
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(std::min(index, menu->items.size())), std::move(item));
}

// The resource's item fields: text, key (one character), shift / option / control /
// no_command, mark ("check" or one character), icon, submenu, enabled.
void item_from_json(MenuRef menu, int16_t index, const nlohmann::json& entry) {
    mn_item_record& item = menu->items[size_t(index) - 1];
    std::string text = entry.value("text", std::string(" "));
    if (int16_t command = cm_menu_command_find_f(menu->id, index); command >= 0) {
        char name[256];
        // A name that is a format (Export Again's, filled with its target) leaves the item's own text.
        if (cm_command_name_get_f(command, name)[0] && !std::strchr(name, '%')) text = hr_mac_roman_to_utf8(name);
    }
    item.text = hr_utf8_to_mac_roman(text);
    item.enabled = entry.value("enabled", true);
    if (std::string key = hr_utf8_to_mac_roman(entry.value("key", std::string())); key.size() == 1) {
        int16_t modifiers = 0;
        if (!entry.value("no_command", false)) modifiers |= HE_CMD_KEY;
        if (entry.value("shift", false)) modifiers |= HE_SHIFT_KEY;
        if (entry.value("option", false)) modifiers |= HE_OPTION_KEY;
        if (entry.value("control", false)) modifiers |= int16_t(HE_CONTROL_KEY);
        mn_item_command_key_set_f(menu->id, index, uint8_t(key[0]), modifiers);
    }
    if (std::string mark = entry.value("mark", std::string()); mark == "check")
        item.mark = MN_MARK_CHECK;
    else if (std::string roman = hr_utf8_to_mac_roman(mark); roman.size() == 1)
        item.mark = uint8_t(roman[0]);
    if (int32_t icon = entry.value("icon", 0); icon > 0) mn_item_icon_set_by_id(menu->id, index, int16_t(icon));
}

bool colour_icon_exists(int32_t id) {
    const std::string& folder = hr_resources_folder();
    std::error_code ec;
    return !folder.empty() && std::filesystem::exists(folder + "/icons/" + std::to_string(id) + ".png", ec);
}

// The command manager's menu services.
void hook_item_enable_set(int16_t menu, int16_t item, bool enabled) { mn_item_enable_set(menu, item, enabled); }
void hook_item_check(int16_t menu, int16_t item, bool checked) { mn_item_check(menu, item, checked); }
void hook_item_string_set(int16_t menu, int16_t item, const char* text) { mn_item_string_set(menu, item, text); }
void hook_item_submenu_set(int16_t menu, int16_t item, int16_t submenu) { mn_item_submenu_set(menu, item, submenu); }
bool hook_system_window_flag_get() { return mn_system_menu_active != 0; }

void window_menu_build_default() {}
void (*window_menu_builder)() = window_menu_build_default;

// The compositor's painter of the bar. The program's window never gets narrower than the
// bar, so every menu stays reachable.
void bar_paint_and_fit() {
    mn_menu_bar_paint();
    hs_screen_minimum_size_set(mn_menu_bar_width_get_f(), MN_SCREEN_MINIMUM_HEIGHT);
}

} // namespace

// ---- records ----

MenuRef mn_menu_ref_get_f(int16_t menu) { return menu_number_valid(menu) ? mn_menu_array[menu] : nullptr; }

mn_item_record* mn_item_record_get(MenuRef menu, int16_t item) {
    if (!menu || item < 1 || size_t(item) > menu->items.size()) return nullptr;
    return &menu->items[size_t(item) - 1];
}

MenuRef mn_menu_known_get(int16_t id) {
    for (MenuRef m : bar)
        if (m->id == id) return m;
    for (MenuRef m : hierarchical)
        if (m->id == id) return m;
    return nullptr;
}

const std::vector<MenuRef>& mn_menu_bar_list() { return bar; }

void mn_menu_forget(MenuRef menu) {
    bar.erase(std::remove(bar.begin(), bar.end(), menu), bar.end());
    hierarchical.erase(std::remove(hierarchical.begin(), hierarchical.end(), menu), hierarchical.end());
}

int16_t mn_menu_id_get_f(MenuRef menu) { return menu ? menu->id : 0; }

int16_t mn_menu_ref_item_count_get_f(MenuRef menu) { return menu ? int16_t(menu->items.size()) : 0; }

mn_menu_def_proc_type mn_menu_def_proc_get_f(MenuRef menu) {
    return menu && menu->proc ? menu->proc : mn_menu_standard_def;
}

void mn_menu_size_calc(MenuRef menu) {
    if (!menu) return;
    gm_2d_rect_type rect{0, 0, 0, 0};
    mn_menu_def_proc_get_f(menu)(MN_MESSAGE_SIZE, menu, &rect, gm_2d_point_type{0, 0}, nullptr);
}

void mn_menu_property_set(MenuRef menu, int16_t item, int32_t creator, int32_t tag, const void* data, int32_t size) {
    mn_item_record* record = item == 0 && menu ? &menu->menu_properties : mn_item_record_get(menu, item);
    if (!record || size < 0 || (size > 0 && !data)) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> value(bytes, bytes + size);
    for (auto& p : record->properties)
        if (p.creator == creator && p.tag == tag) {
            p.data = std::move(value);
            return;
        }
    record->properties.push_back({creator, tag, std::move(value)});
}

bool mn_menu_property_get_f(MenuRef menu, int16_t item, int32_t creator, int32_t tag, void* data, int32_t size) {
    mn_item_record* record = item == 0 && menu ? &menu->menu_properties : mn_item_record_get(menu, item);
    if (!record || !data) return false;
    for (auto& p : record->properties)
        if (p.creator == creator && p.tag == tag) {
            if (int32_t(p.data.size()) > size) return false;
            std::memcpy(data, p.data.data(), p.data.size());
            return true;
        }
    return false;
}

// ---- building and the bar ----

void mn_menu_load(int16_t menu) {
    if (menu < 1 || menu > MN_MENU_RESOURCE_LAST || mn_menu_array[menu]) return;
    const nlohmann::json* resource = hr_resource_get("menus", menu + 199);
    if (!resource || !resource->is_object()) return;
    // A menu loaded again after its disposal names its commands afresh.
    if (std::erase_if(command_menu_table, [&](const CM_COMMAND_MENU_TYPE& row) { return row.menu == menu; }))
        cm_command_menu_table_set(command_menu_table.data());
    auto* record = new mn_menu_record;
    record->id = menu;
    record->title = hr_utf8_to_mac_roman(resource->value("title", std::string()));
    mn_menu_array[menu] = record;
    if (auto items = resource->find("items"); items != resource->end() && items->is_array()) {
        record->items.resize(items->size());
        record->resource_items = int16_t(items->size());
        int16_t index = 0;
        for (const auto& entry : *items) {
            ++index;
            if (!entry.is_object()) continue;
            item_commands_read(menu, index, entry); // first: the item's text may be its command's name
            item_from_json(record, index, entry);
        }
        // Submenus are attached once every item exists; they may name menus loaded later.
        index = 0;
        for (const auto& entry : *items) {
            ++index;
            if (!entry.is_object()) continue;
            if (int16_t submenu = int16_t(entry.value("submenu", 0)); menu_number_valid(submenu)) {
                mn_item_record& item = record->items[size_t(index) - 1];
                item.key = MN_KEY_SUBMENU;
                item.mark = uint8_t(submenu);
            }
        }
    }
    mn_menu_separator_items_disable(menu);
}

int16_t mn_menu_create(const char* title) {
    for (int16_t menu = MN_MENU_CREATE_FIRST; menu < MN_MENU_COUNT; ++menu) {
        if (mn_menu_array[menu] || mn_menu_known_get(menu)) continue;
        auto* record = new mn_menu_record;
        record->id = menu;
        record->title = title ? title : "";
        mn_menu_array[menu] = record;
        mn_menu_size_calc(record);
        return menu;
    }
    em_error_report_with_indexed_string(1, MN_STRING_LIST);
    return 0;
}

void mn_menu_dispose(int16_t menu) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record) return;
    bool was_in_bar = mn_menu_in_bar_f(menu);
    mn_menu_forget(record);
    // Items elsewhere that opened it lose their submenu.
    for (MenuRef other : mn_menu_array)
        if (other)
            for (auto& item : other->items)
                if (item.has_submenu() && item.mark == uint8_t(menu)) item.key = 0, item.mark = 0;
    if (mn_menu_hilite_get_f() == menu) mn_menu_hilite(0);
    delete record;
    mn_menu_array[menu] = nullptr;
    if (was_in_bar) mn_menu_bar_draw();
}

void mn_menu_delete(int16_t menu) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record || !mn_menu_in_bar_f(menu)) return;
    bar.erase(std::remove(bar.begin(), bar.end(), record), bar.end());
    if (mn_menu_hilite_get_f() == menu) mn_menu_hilite(0);
}

void mn_menu_insert(int16_t menu, int16_t before) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record || known(record)) return;
    if (before == -1) {
        hierarchical.push_back(record);
        return;
    }
    auto place = std::find_if(bar.begin(), bar.end(), [&](MenuRef m) { return m->id == before; });
    bar.insert(before == 0 ? bar.end() : place, record);
}

void mn_menu_insert_cross_platform(int16_t, int16_t menu, int16_t position) {
    if (position == -2) mn_menu_insert(menu, 0);
}

bool mn_menu_in_bar_f(int16_t menu) {
    MenuRef record = mn_menu_ref_get_f(menu);
    return record && std::find(bar.begin(), bar.end(), record) != bar.end();
}

void mn_menu_bar_draw() {
    bar_changed = false;
    bar_drawn = bar_enabling();
    // Painted when the screen is next composed, once however many changes a turn makes.
    hs_menu_bar_invalidate();
}

void mn_window_menu_build() { window_menu_build_asked = true; }

void mn_window_menu_build_do() {
    if (!window_menu_build_asked) return;
    window_menu_build_asked = false;
    window_menu_builder();
}

void mn_window_menu_build_function_set(void (*builder)()) {
    window_menu_builder = builder ? builder : window_menu_build_default;
}

void mn_menu_proc_set(int16_t menu, mn_menu_def_proc_type proc) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record) return;
    record->proc = proc;
    mn_menu_size_calc(record);
}

void mn_menu_title_icon_set(int16_t menu, int16_t icon_family) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record || en_mac_system_version < 0x0700 || !colour_icon_exists(icon_family)) return;
    record->title_icon = icon_family;
}

void mn_menu_title_format_icon_set(int16_t, int32_t, int32_t) {}

void mn_menu_dimensions_set(int16_t menu, int16_t width, int16_t height) {
    if (MenuRef record = mn_menu_ref_get_f(menu)) record->width = width, record->height = height;
}

void mn_menu_dimensions_get(int16_t menu, int16_t* width, int16_t* height) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (record) mn_menu_size_calc(record);
    if (width) *width = record ? record->width : 0;
    if (height) *height = record ? record->height : 0;
}

void mni_menus_initialize() {
    command_menu_table_forget();
    for (MenuRef& entry : mn_menu_array)
        if (entry) mn_menu_dispose(entry->id);
    bar.clear();
    hierarchical.clear();
    for (int16_t menu = 1; menu <= MN_MENU_RESOURCE_LAST; ++menu) mn_menu_load(menu);
    em_log_printf(" mn_menu_load");
    for (int16_t menu : {1, 2, 3, 4, 7, 38, 6, 47, 54, 5}) mn_menu_insert(menu, 0);
    if (en_mac_system_version > 0x0FFF) mn_menu_insert(MN_MENU_ID_HELP, 0);
    em_log_printf(" mn_menu_insert (MN_MENU_ID_HELP, 0)");
    for (int16_t menu : {9, 10, 26, 27, 32, 22, 33, 37, 29}) mn_menu_insert(menu, -1);
    em_log_printf("MN_MENU_ID_AXIS");
    mn_menu_insert(41, -1);
    em_log_printf("MN_MENU_ID_GET_FROM_ANOTHER_ANIMATION");
    for (int16_t menu : {39, 21, 23, 25}) mn_menu_insert(menu, -1);
    em_log_printf("MN_INSERT_HIERCHICAL_MENU");
    // The colour, line and figure menus are filled and given their functions by their owners.
    mn_menu_insert(kMenuDancerColour, -1);
    if (const int16_t colour = command_item_get_f(kMenuDancer, kCommandDancerColour))
        mn_item_submenu_set(kMenuDancer, colour, kMenuDancerColour);
    em_log_printf("MN_MENU_ID_COLOR_LINE");
    mn_menu_insert(14, -1);
    em_log_printf("MN_MENU_ID_LINE_WIDTH");
    mn_menu_insert(15, -1);
    mn_menu_insert(17, -1);
    em_log_printf("MN_MENU_ID_COLOR_BACKGROUND");
    mn_menu_insert(24, -1);
    em_log_printf("MN_MENU_ID_COLOR_BACKGROUND");
    for (int16_t menu : {48, 13, 32, 50, 49, 51, 52, 55, 56}) mn_menu_insert(menu, -1);
    if (en_mac_system_version > 0x0FFF) {
        // No system here supplies the application menu's Preferences and Quit: the program's
        // own application menu takes them (Plug-ins, the Data Browser and Command Keys with
        // Preferences) before they are cut.
        // The Edit menu's last group, from the separator before Preferences on, is found by its
        // commands, wherever items above it put it.
        const int16_t preferences = command_item_get_f(kMenuEdit, kCommandPreferences);
        application_menu_item_move(kMenuEdit, preferences, kCommandPreferences);
        for (int16_t command : {kCommandFailedPlugIns, kCommandDataBrowser, kCommandCommandKeys})
            application_menu_item_move(kMenuEdit, command_item_get_f(kMenuEdit, command), command, true);
        // Quit, last in the File menu, goes with the separator above it, wherever items put it.
        const int16_t quit = command_item_get_f(kMenuFile, kCommandQuit);
        application_menu_item_move(kMenuFile, quit, kCommandQuit);
        if (quit > 1) mn_menu_chop_cross_platform(kMenuFile, int16_t(quit - 2));
        if (preferences > 1) mn_menu_chop_cross_platform(kMenuEdit, int16_t(preferences - 2));
        em_log_printf("mn_menu_chop_cross_platform MN_MENU_ID_EDIT");
    }
    mn_menu_chop(kMenuHideShow, 5);
    mn_menu_chop(kMenuTools, 20);
    // A grave accent or tilde key, which many layouts type only as a dead key, becomes K with
    // the command key, Ctrl, as every other shortcut here.
    int16_t key = 0, modifiers = 0;
    const int16_t key_frame_all = command_item_get_f(kMenuKeyShortcut, kCommandKeyFrameAll);
    if (mn_item_command_key_get_f(kMenuKeyShortcut, key_frame_all, &key, &modifiers) && (key == 0x60 || key == 0x7E))
        mn_item_command_key_set_f(kMenuKeyShortcut, key_frame_all, 'K', HE_CMD_KEY);

    MNH_MENU_HOOKS hooks{};
    hooks.menus_enable_all = mn_menus_enable_all;
    hooks.item_enable_set = hook_item_enable_set;
    hooks.item_check = hook_item_check;
    hooks.item_string_set = hook_item_string_set;
    hooks.item_string_get = mn_item_string_get;
    hooks.item_submenu_set = hook_item_submenu_set;
    hooks.system_menus_enable_handle = mn_system_menus_enable_handle;
    hooks.menus_inactive_disable = mn_menus_inactive_disable;
    hooks.system_window_flag_get_f = hook_system_window_flag_get;
    mnh_menu_hooks.install(hooks);
    hs_menu_bar_painter_set(bar_paint_and_fit);
    mn_menu_bar_draw();
}

void mni_menus_dispose_all() {
    for (MenuRef& entry : mn_menu_array)
        if (entry) mn_menu_dispose(entry->id);
    bar.clear();
    hierarchical.clear();
    mn_menu_hilite(0);
    mnh_menu_hooks.reset();
    hs_menu_bar_painter_set(nullptr);
    command_menu_table_forget();
}

// ---- items ----

void mn_item_append(int16_t menu, const char* text) {
    if (MenuRef record = mn_menu_ref_get_f(menu)) item_insert_at(record, record->items.size(), text);
}

void mn_item_insert(int16_t menu, const char* text, int16_t after) {
    if (MenuRef record = mn_menu_ref_get_f(menu)) item_insert_at(record, size_t(std::max<int16_t>(after, 0)), text);
}

void mn_item_separator_append(int16_t menu) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record) return;
    mn_item_record item;
    item.text = "-";
    item.enabled = false;
    record->items.push_back(std::move(item));
}

void mn_item_string_set(int16_t menu, int16_t item, const char* text) {
    mn_item_record* record = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (!record || !text || !text[0]) return;
    record->text = text;
}

void mn_item_string_get(int16_t menu, int16_t item, char* out) {
    if (!out) return;
    mn_item_record* record = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    st_str_copy_f(out, record ? record->text.c_str() : "", 256);
}

int16_t mn_menu_item_find_f(int16_t menu, const char* text) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record || !text) return 0;
    for (size_t i = 0; i < record->items.size(); ++i)
        if (record->items[i].text == text) return int16_t(i + 1);
    return 0;
}

int16_t mn_menu_item_count_get_f(int16_t menu) { return mn_menu_ref_item_count_get_f(mn_menu_ref_get_f(menu)); }

int16_t mn_menu_resource_item_count_f(int16_t menu) {
    MenuRef record = mn_menu_ref_get_f(menu);
    return record ? record->resource_items : 0;
}

void mn_menu_chop(int16_t menu, int16_t count) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record || count < 0 || size_t(count) >= record->items.size()) return;
    record->items.resize(size_t(count));
}

void mn_menu_chop_cross_platform(int16_t menu, int16_t count) { mn_menu_chop(menu, count); }

// ---- marks ----

void mn_item_check(int16_t menu, int16_t item, bool checked) {
    mn_item_record* record = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (record && !record->has_submenu()) record->mark = checked ? MN_MARK_CHECK : MN_MARK_NONE;
}

bool mn_menu_items_unmark_f(int16_t menu) {
    if (MenuRef record = mn_menu_ref_get_f(menu))
        for (auto& item : record->items)
            if (!item.has_submenu()) item.mark = MN_MARK_NONE;
    return true;
}

int16_t mn_item_mark_get_f(int16_t menu, int16_t item) {
    mn_item_record* record = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    return record && !record->has_submenu() ? record->mark : 0;
}

// ---- enabling ----

void mn_item_enable_set(int16_t menu, int16_t item, bool enabled) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record) return;
    if (item == 0) {
        if (record->enabled != enabled && mn_menu_in_bar_f(menu)) bar_changed = true;
        record->enabled = enabled;
        return;
    }
    mn_item_record* entry = mn_item_record_get(record, item);
    if (!entry) return;
    if (!enabled && !(entry->key >= 27 && entry->key <= 31)) entry->mark = MN_MARK_NONE;
    entry->enabled = enabled;
}

bool mn_item_enable_get_f(int16_t menu, int16_t item) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!record) return false;
    if (item == 0) return record->enabled;
    mn_item_record* entry = mn_item_record_get(record, item);
    return entry && entry->enabled;
}

void mn_menus_enable_all() {
    for (int16_t menu = 1; menu < MN_MENU_COUNT; ++menu) mn_item_enable_set(menu, 0, true);
}

void mn_system_menus_enable_handle() {
    // Every window of this program is its own; no system window comes to the front here.
    mn_system_menu_active = 0;
}

void mn_menu_separator_items_disable(int16_t menu) {
    if (MenuRef record = mn_menu_ref_get_f(menu))
        for (auto& item : record->items)
            if (!item.text.empty() && item.text[0] == '-') item.enabled = false;
}

void mn_menus_inactive_disable() {
    // A bar menu with nothing to choose is disabled as a whole: its title greys.
    const prune_pass pass;
    for (MenuRef menu : bar) {
        if (command_menu_prune_f(menu, 0, pass) || !menu->enabled || menu->id == MN_MENU_ID_WINDOW) continue;
        menu->enabled = false;
        bar_changed = true;
    }
    // Enabling every menu and greying the empty ones again at each pass leaves the bar as it
    // was drawn most times: then it is not drawn again.
    if (bar_changed && bar_enabling() != bar_drawn) mn_menu_bar_draw();
    bar_changed = false;
}

// ---- command keys ----

bool mn_item_command_key_get_f(int16_t menu, int16_t item, int16_t* key, int16_t* modifiers) {
    mn_item_record* record = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (!record) return false;
    if (key) *key = record->key;
    if (record->has_submenu()) {
        if (modifiers) *modifiers = 0;
        return false;
    }
    if (modifiers) *modifiers = event_modifiers_from_platform(record->modifiers);
    return true;
}

bool mn_item_command_key_set_f(int16_t menu, int16_t item, int16_t key, int16_t modifiers) {
    mn_item_record* record = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (!record || key == MN_KEY_SUBMENU || key < 0 || key > 255) return false;
    record->key = uint8_t(key);
    record->modifiers = key == 0 && modifiers == 0 ? 0 : platform_modifiers_from_event(modifiers);
    int16_t glyph = key_glyph(key);
    record->glyph = glyph != key ? glyph : 0;
    return true;
}

// ---- submenus ----

int16_t mn_item_submenu_set(int16_t menu, int16_t item, int16_t submenu) {
    MenuRef record = mn_menu_ref_get_f(menu);
    mn_item_record* entry = mn_item_record_get(record, item);
    if (!entry) return mn_menu_id_get_f(record);
    if (submenu == 0) {
        if (entry->has_submenu()) entry->key = 0, entry->mark = MN_MARK_NONE;
    } else if (MenuRef sub = mn_menu_ref_get_f(submenu)) {
        if (!known(sub)) hierarchical.push_back(sub);
        entry->key = MN_KEY_SUBMENU;
        entry->mark = uint8_t(submenu);
    }
    return record->id;
}

int16_t mn_item_submenu_get_f(int16_t menu, int16_t item) {
    mn_item_record* entry = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    return entry && entry->has_submenu() ? entry->mark : 0;
}

// ---- icons and colour ----

void mn_item_icon_set_by_id(int16_t menu, int16_t item, int16_t icon_id) {
    mn_item_record* entry = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (!entry || !colour_icon_exists(icon_id)) return;
    entry->icon_id = icon_id;
}

void mn_item_icon_set_by_format(int16_t, int16_t, int32_t, int32_t) {}

void mn_item_icon_set(int16_t menu, int16_t item, gm_icon_hndl icon) {
    mn_item_record* entry = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (!entry) return;
    entry->icon_id = icon ? gm_icon_id_get_f(icon) : 0;
}

int32_t mn_item_icon_id_get_f(int16_t menu, int16_t item) {
    mn_item_record* entry = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    return entry ? entry->icon_id : 0;
}

void mn_item_color_foreground_set(int16_t menu, int16_t item, const gm_color_type* colour) {
    mn_item_record* entry = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (!entry || !en_has_color) return;
    entry->has_colour = false;
    if (!colour) return;
    entry->has_colour = true;
    entry->colour = *colour;
    if (colour->red >= 0xF000 && colour->green >= 0xF000 && colour->blue >= 0xF000)
        entry->colour = gm_color_type{0, 0, 0, colour->matte};
}

bool mn_item_color_foreground_get_f(int16_t menu, int16_t item, gm_color_type* out) {
    mn_item_record* entry = mn_item_record_get(mn_menu_ref_get_f(menu), item);
    if (!entry || !entry->has_colour) return false;
    if (out) *out = entry->colour;
    return true;
}

void mn_item_rect_get(int16_t menu, int16_t item, gm_2d_rect_type* out) {
    MenuRef record = mn_menu_ref_get_f(menu);
    if (!out) return;
    *out = gm_2d_rect_type{0, 0, 0, 0};
    if (!record) return;
    mn_menu_size_calc(record);
    gm_2d_rect_type rect{0, 0, record->height, record->width};
    int16_t which = item;
    mn_menu_def_proc_get_f(record)(MN_MESSAGE_CALC_ITEM, record, &rect, gm_2d_point_type{0, 0}, &which);
    *out = rect;
}

void mn_item_draw(int16_t, int16_t) {}

void mn_menu_color_selected_get(int16_t, gm_color_type*) {}

// ---- own definitions ----

void mnm_menu_handle_proc_set(MenuRef menu, mn_menu_def_proc_type proc) {
    if (!menu) return;
    mn_menu_def_proc_type current = menu->proc;
    mn_menu_property_set(menu, 0, fourcc("ZELV"), fourcc("SPEC"), &current, int32_t(sizeof current));
    menu->proc = proc;
    mn_menu_size_calc(menu);
}

void mnm_menu_real_proc_restore(MenuRef menu) {
    mn_menu_def_proc_type stored = nullptr;
    if (!mn_menu_property_get_f(menu, 0, fourcc("ZELV"), fourcc("SPEC"), &stored, int32_t(sizeof stored))) return;
    menu->proc = stored;
    mn_menu_size_calc(menu);
}

void mnm_menu_def_proc_call(int16_t message, MenuRef menu, gm_2d_rect_type* rect, gm_2d_point_type hit, void* item) {
    if (menu) mn_menu_def_proc_get_f(menu)(message, menu, rect, hit, item);
}
