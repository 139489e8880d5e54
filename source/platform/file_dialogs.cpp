#include "platform/file_dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "file/file_paths.h"
#include "host/files/files.h"
#include "host/image/image.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"

namespace {

// ---- map records ----

DT_DATA_HNDL item_record_f(DT_DATA_HNDL map, int16_t item) {
    if (!map || item < 1) return DT_DATA_HNDL();
    return dt_data_element_hndl_get_f(map, item - 1);
}

int16_t map_menu_f(DT_DATA_HNDL map) { return int16_t(dt_data_id_get_f(map)); }

DT_DATA_HNDL item_record_create_f() {
    return dt_data_create_without_template_f(FMD_ITEM_KIND, DT_DATA_HEADER_SIZE, sizeof(int32_t), 1);
}

void format_append(DT_DATA_HNDL record, int32_t format) {
    dt_data_element_insert_e(record, reinterpret_cast<const char*>(&format), dt_data_element_count_get_f(record));
}

int32_t format_at_f(DT_DATA_HNDL record, int32_t index) {
    int32_t format = 0;
    dt_data_element_get_f(record, &format, index, sizeof format);
    return format;
}

bool record_lists_f(DT_DATA_HNDL record, int32_t format) {
    int32_t count = dt_data_element_count_get_f(record);
    for (int32_t i = 0; i < count; ++i) {
        int32_t listed = format_at_f(record, i);
        if (listed == FMD_ALL_FILES || listed == format) return true;
    }
    return false;
}

DT_DATA_HNDL all_known_record_f(DT_DATA_HNDL map) {
    return map ? dt_data_element_hndl_find_f(map, FMD_ITEM_KIND, FMD_ALL_KNOWN_ID) : DT_DATA_HNDL();
}

// ---- dialog state kept between calls ----
int16_t last_kind_active_menu_id = 0;
int16_t last_item_index = 0;
std::optional<FM_FILE_IDENTIFIER_TYPE> fmd_default_location;
bool last_read_only = false;
std::optional<DIR_DIRECTORY_IDENTIFIER_TYPE> last_folder;
// Where each kind of file was last saved (save_kind_of), so that one kind saved into a folder of
// its own (a palette into Palettes) leaves where the others go as it was. The path is kept
// beside the folder's number: a folder removed since may leave its number to another one.
struct saved_folder {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    std::string path;
};
std::map<int32_t, saved_folder> saved_folders;
constexpr int32_t SAVE_KIND_PICTURES = fourcc("PICT");

// The kind a format's files are remembered under: every picture format is one kind (a PNG goes
// where the last JPEG went), any other format its own.
int32_t save_kind_of(int32_t format) {
    for (const HI_IMAGE_FORMAT& f : hi_image_formats())
        if (int32_t(f.type) == format) return SAVE_KIND_PICTURES;
    return format;
}

// ---- the drawn dialogs ----
constexpr int16_t OK_ITEM = 1;
constexpr int16_t CANCEL_ITEM = 2;
constexpr int16_t LIST_ITEM = 3;
constexpr int16_t NAME_ITEM = 4;
constexpr int16_t OPEN_POPUP_ITEM = 5;
constexpr int16_t OPEN_READ_ONLY_ITEM = 6;
constexpr int16_t OPEN_UP_ITEM = 8;
constexpr int16_t OPEN_FOLDER_ITEM = 9;
constexpr int16_t SAVE_UP_ITEM = 6;
constexpr int16_t SAVE_FOLDER_ITEM = 7;
constexpr int16_t SAVE_NEW_FOLDER_ITEM = 8;
constexpr int16_t CHOOSE_PROMPT_ITEM = 4;
constexpr int16_t CHOOSE_UP_ITEM = 5;
constexpr int16_t CHOOSE_FOLDER_ITEM = 6;
constexpr int16_t CHOOSE_NEW_FOLDER_ITEM = 7;
constexpr int16_t NEW_FOLDER_NAME_ITEM = 3;
constexpr int16_t REPLACE_ITEM = 1;
constexpr int16_t MAKE_FOLDER_ITEM = 1;
constexpr int16_t ROW_HEIGHT = 16;
constexpr int16_t NO_ITEM = -1; // a step of the modal loop that chose nothing
constexpr char ARROW_UP = 0x1E;
constexpr char ARROW_DOWN = 0x1F;

// What a running dialog shows; the user-item procedures read it.
struct ListState {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    std::vector<FM_FILE_IDENTIFIER_TYPE> entries;
    int32_t selected = -1;
    int32_t first_shown = 0;
    DT_DATA_HNDL map;
    int16_t menu = 0;
    int16_t item = 0; // pop-up item, from 0
    bool files_shown = true;
    bool folders_only = false;
    bool has_name_field = false;
    bool names_folders = true;     // a selected folder's name goes to the name field (Open)
    std::string name_at_selection; // the name field when a row was last selected
    int32_t last_click_row = -1;   // the row of the last click, and when it came (ticks)
    uint32_t last_click_when = 0;
};
ListState* running = nullptr;
gm_2d_point_type last_click{};
uint32_t last_click_ticks = 0; // when the last mouse-down in a dialog came

std::string name_of(const FM_FILE_IDENTIFIER_TYPE& id) {
    char name[256];
    fmi_file_identifier_name_get_f(&id, name, sizeof name);
    return name;
}

void list_fill(ListState& state) {
    if (state.folders_only) {
        state.entries.clear();
        int32_t index = 0;
        FM_FILE_IDENTIFIER_TYPE item{};
        while (dir_file_next_get_f(&state.folder, &index, nullptr, &item))
            if (dir_directory_file_identifier_f(&item) && fm_file_visable_get_f(&item)) state.entries.push_back(item);
    } else {
        state.entries = fmd_folder_list_f(&state.folder, state.files_shown ? state.map : DT_DATA_HNDL(), state.item);
    }
    state.selected = -1;
    state.first_shown = 0;
}

void list_draw(dm_dialog_ptr dialog, int16_t item) {
    if (!running) return;
    gm_2d_rect_type rect{};
    int16_t type = 0;
    if (!dm_item_rect_get_f(dialog, item, &rect, &type)) return;
    gm_2d_rect_clear(&rect);
    gm_2d_rect_frame(&rect);
    int32_t rows = (rect.bottom - rect.top - 4) / ROW_HEIGHT;
    for (int32_t row = 0; row < rows; ++row) {
        size_t index = size_t(running->first_shown + row);
        if (index >= running->entries.size()) break;
        const FM_FILE_IDENTIFIER_TYPE& entry = running->entries[index];
        std::string text = name_of(entry);
        if (dir_directory_file_identifier_f(&entry)) text += " \xC8"; // a folder: » after its name
        int16_t top = int16_t(rect.top + 2 + row * ROW_HEIGHT);
        gm_2d_move_to(int16_t(rect.left + 6), int16_t(top + ROW_HEIGHT - 4));
        gm_2d_str_draw_to_fit(text.c_str(), int16_t(rect.right - rect.left - 12), true);
        if (int32_t(index) == running->selected) {
            gm_2d_rect_type row_rect{top, int16_t(rect.left + 1), int16_t(top + ROW_HEIGHT), int16_t(rect.right - 1)};
            gm_2d_rect_invert(&row_rect);
        }
    }
}

void popup_draw(dm_dialog_ptr dialog, int16_t item) {
    if (running) dm_dialog_popup_menu_draw(dialog, item, running->menu, int16_t(running->item + 1));
}

// The folder's path as the user reads it, the home folder as "~".
std::string folder_text_of(const DIR_DIRECTORY_IDENTIFIER_TYPE& folder) {
    FM_FILE_IDENTIFIER_TYPE item{};
    char path[1024];
    const int16_t errors = em_error_count_get_f();
    const bool found =
        dir_directory_to_file_identifier_f(&folder, &item) && fm_file_identifier_path_get_f(&item, path, sizeof path);
    em_error_count_set(errors);
    if (!found) return {};
    char shown[sizeof path];
    return fm_path_text_shorten_f(shown, hr_utf8_to_mac_roman(path).c_str(), int16_t(sizeof shown - 1));
}

// The folder the dialog shows, its path cut at the front when it is too long.
void folder_draw(dm_dialog_ptr dialog, int16_t item) {
    if (!running) return;
    gm_2d_rect_type rect{};
    int16_t type = 0;
    if (!dm_item_rect_get_f(dialog, item, &rect, &type)) return;
    gm_2d_rect_clear(&rect);
    std::string text = folder_text_of(running->folder);
    const int16_t width = int16_t(rect.right - rect.left);
    const std::string ellipsis(1, char(GM_ELLIPSIS));
    while (text.size() > 1 && gm_2d_text_measure_f(text.c_str(), int16_t(text.size())) > width) {
        const size_t start = text.compare(0, 1, ellipsis) == 0 ? 1 : 0;
        text = ellipsis + text.substr(start + hr_text_char_size(text.data() + start, text.size() - start));
    }
    gm_2d_move_to(rect.left, int16_t(rect.bottom - 4));
    gm_2d_str_draw(text.c_str());
}

// Selects a row; the name field (when there is one) shows its name: a file's, and in Open a
// folder's too.
void row_select(dm_dialog_ptr dialog, ListState& state, int32_t row) {
    state.selected = row;
    const FM_FILE_IDENTIFIER_TYPE& entry = state.entries[size_t(row)];
    if (state.has_name_field && (state.names_folders || !dir_directory_file_identifier_f(&entry)))
        dm_item_str_set(dialog, NAME_ITEM, name_of(entry).c_str());
    char name[256] = "";
    if (state.has_name_field) dm_item_str_get(dialog, NAME_ITEM, name);
    state.name_at_selection = name;
    dm_item_touch(dialog, LIST_ITEM);
}

// The rows the list shows at once.
int32_t list_rows_f(dm_dialog_ptr dialog) {
    gm_2d_rect_type rect{};
    int16_t type = 0;
    dm_item_rect_get_f(dialog, LIST_ITEM, &rect, &type);
    return std::max(1, (rect.bottom - rect.top - 4) / ROW_HEIGHT);
}

// Up and down arrows move the list's selection, scrolling it into view.
bool arrow_key_f(dm_dialog_ptr dialog, const EventRecord* event) {
    const char c = char(event->message & HE_CHAR_CODE_MASK);
    if ((event->what != HE_KEY_DOWN && event->what != HE_AUTO_KEY) || (c != ARROW_UP && c != ARROW_DOWN) ||
        running->entries.empty())
        return false;
    int32_t last = int32_t(running->entries.size()) - 1;
    int32_t selected = running->selected < 0 ? 0 : running->selected + (c == ARROW_DOWN ? 1 : -1);
    running->selected = std::clamp(selected, 0, last);
    int32_t rows = list_rows_f(dialog);
    if (running->selected < running->first_shown) running->first_shown = running->selected;
    if (running->selected >= running->first_shown + rows) running->first_shown = running->selected - rows + 1;
    row_select(dialog, *running, running->selected);
    return true;
}

// A wheel turn in the dialog scrolls the list a row a line.
bool wheel_f(dm_dialog_ptr dialog, const EventRecord* event) {
    if (event->what != HE_OS_EVT || event->message >> HE_OS_EVT_MESSAGE_SHIFT != HE_MOUSE_WHEEL_MESSAGE) return false;
    bool horizontal = false;
    const int16_t lines = he_wheel_lines_f(*event, &horizontal);
    if (horizontal) return true;
    const int32_t most = std::max(0, int32_t(running->entries.size()) - list_rows_f(dialog));
    running->first_shown = std::clamp(running->first_shown + lines, 0, most);
    dm_item_touch(dialog, LIST_ITEM);
    return true;
}

bool click_filter(dm_dialog_ptr dialog, EventRecord* event, int16_t* item) {
    if (event->what == HE_MOUSE_DOWN) {
        hs_rect content{};
        hs_window_content_rect_get(dm_dialog_window_get_f(dialog), &content);
        last_click = {int16_t(event->where.v - content.top), int16_t(event->where.h - content.left)};
        last_click_ticks = event->when;
    }
    if (running && (arrow_key_f(dialog, event) || wheel_f(dialog, event))) {
        *item = NO_ITEM;
        return true;
    }
    return dm_dialog_default_filter(dialog, event, item); // copy, cut and paste in the name field
}

// The row clicked in the list; -1 outside the entries.
int32_t clicked_row_f(dm_dialog_ptr dialog) {
    gm_2d_rect_type rect{};
    int16_t type = 0;
    dm_item_rect_get_f(dialog, LIST_ITEM, &rect, &type);
    int32_t row = (last_click.v - rect.top - 2) / ROW_HEIGHT + running->first_shown;
    return row >= 0 && size_t(row) < running->entries.size() ? row : -1;
}

void list_touch(dm_dialog_ptr dialog) { dm_item_touch(dialog, LIST_ITEM); }

// Moves into a folder and lists it, its path shown.
void folder_enter(dm_dialog_ptr dialog, ListState& state, const DIR_DIRECTORY_IDENTIFIER_TYPE& folder) {
    state.folder = folder;
    list_fill(state);
    list_touch(dialog);
    for (int16_t item : {OPEN_FOLDER_ITEM, SAVE_FOLDER_ITEM, CHOOSE_FOLDER_ITEM})
        if (dm_user_item_proc_get_f(dialog, item) == folder_draw) dm_item_touch(dialog, item);
}

// Enters the item when it is a folder: true.
bool folder_item_enter_f(dm_dialog_ptr dialog, ListState& state, const FM_FILE_IDENTIFIER_TYPE& item) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (!dir_file_exists_f(&item) || !dir_directory_file_identifier_f(&item) ||
        !dir_file_to_directory_identifier_f(&item, &folder))
        return false;
    folder_enter(dialog, state, folder);
    return true;
}

// Says why the dialog cannot go on: the text of the string, with `name` in it.
void refusal_show(int32_t string, const char* name) {
    char format[256], text[512];
    if (!st_string_get_f(format, string)) st_str_copy_f(format, "%s", sizeof format);
    st_nprintf_f(text, sizeof text, format, name ? name : "");
    di_alert_error_message(text);
}

// The item of a file name (the host's bytes) in a folder.
FM_FILE_IDENTIFIER_TYPE file_in(const DIR_DIRECTORY_IDENTIFIER_TYPE& folder, const char* file_name) {
    FM_FILE_IDENTIFIER_TYPE file{};
    file.volume_ref_num = folder.volume_ref_num;
    file.directory_id = folder.directory_id;
    file.file_kind = FM_FILE_KIND_NONE;
    st_str_copy_f(file.name, file_name, sizeof file.name);
    return file;
}

// The strings that say why a typed name is refused: empty, holding a colon (or, for a folder, a
// slash), beginning with a dot.
struct name_refusals {
    int32_t empty, colon, dot;
};
constexpr name_refusals FILE_NAME_REFUSALS{FMD_STRING_NAME_EMPTY, FMD_STRING_NAME_COLON, FMD_STRING_NAME_DOT};
constexpr name_refusals FOLDER_NAME_REFUSALS{FMD_STRING_FOLDER_NAME_EMPTY, FMD_STRING_FOLDER_NAME_SLASH,
                                             FMD_STRING_FOLDER_NAME_DOT};

// Why the name cannot be used (shown), or 0 when it can.
int32_t name_refused_f(const std::string& text, const name_refusals& strings) {
    const int32_t refusal = text.find_first_not_of(' ') == std::string::npos ? strings.empty
                            : text.find_first_of(":/") != std::string::npos  ? strings.colon
                            : text[0] == '.'                                 ? strings.dot
                                                                             : 0;
    if (refusal) refusal_show(refusal, text.c_str());
    return refusal;
}

// Makes the folder an item names; false after saying why it could not be made.
bool folder_make_f(const FM_FILE_IDENTIFIER_TYPE& item) {
    if (dir_directory_create_f(&item)) return true;
    fm_error_message_file_name(name_of(item).c_str(), FMD_STRING_FOLDER_NOT_MADE);
    em_error_display();
    em_error_reset();
    return false;
}

bool folder_up(dm_dialog_ptr dialog, ListState& state) {
    DIR_DIRECTORY_IDENTIFIER_TYPE parent{};
    if (!dir_directory_parent_get_f(&state.folder, &parent) || dir_directory_equal_f(&parent, &state.folder))
        return false;
    folder_enter(dialog, state, parent);
    return true;
}

// The folder a dialog starts in: the default location's, else the remembered one while it is
// still there, else Documents.
DIR_DIRECTORY_IDENTIFIER_TYPE start_folder_f(std::string* selected_name,
                                             const std::optional<DIR_DIRECTORY_IDENTIFIER_TYPE>& remembered) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (fmd_default_location && dir_file_identifier_directory_get_f(&*fmd_default_location, &folder)) {
        if (selected_name) *selected_name = name_of(*fmd_default_location);
        return folder;
    }
    FM_FILE_IDENTIFIER_TYPE item{};
    if (remembered && dir_directory_to_file_identifier_f(&*remembered, &item) && dir_file_exists_f(&item))
        return *remembered;
    if (!dir_directory_find_by_index_f(&folder, DIR_INDEX_DOCUMENTS))
        dir_directory_find_by_index_f(&folder, DIR_INDEX_USER);
    return folder;
}

dm_dialog_ptr dialog_open_f(int16_t id, ListState& state, int16_t folder_item) {
    dm_dialog_ptr dialog = dm_centered_dialog_get_f(id);
    if (!dialog) return nullptr;
    running = &state;
    dm_user_item_proc_set(dialog, LIST_ITEM, list_draw);
    dm_user_item_proc_set(dialog, folder_item, folder_draw);
    dm_dialog_show(dialog);
    dm_dialog_default_item_outline(dialog, OK_ITEM);
    return dialog;
}

// The modal run of a file dialog: each item hit but Cancel goes to `hit`, which answers true
// when it made the choice. Whether a choice was made.
template <class Hit>
bool modal_choose_f(Hit hit) {
    for (;;) {
        int16_t item = 0;
        dm_modal_dialog(click_filter, &item);
        if (item == CANCEL_ITEM || item == 0) return false;
        if (hit(item)) return true;
    }
}

void dialog_close(dm_dialog_ptr dialog, const ListState& state) {
    dm_dialog_dispose(dialog);
    running = nullptr;
    last_folder = state.folder;
}

// A click in the list selects its row; a second click on that row within the double-click
// time answers true (open it).
bool list_click_f(dm_dialog_ptr dialog, ListState& state) {
    const int32_t row = clicked_row_f(dialog);
    if (row < 0) return false;
    const bool again = row == state.selected && row == state.last_click_row &&
                       ut_double_click_check_f(int32_t(state.last_click_when), int32_t(last_click_ticks));
    state.last_click_row = row;
    state.last_click_when = last_click_ticks;
    if (again) return true;
    row_select(dialog, state, row);
    return false;
}

// The name of a new folder, asked in its dialog (Mac Roman, 256 bytes, holding the name shown
// first); false when cancelled.
bool folder_name_ask_f(char* name) {
    dm_dialog_ptr dialog = dm_centered_dialog_get_f(FMD_NEW_FOLDER_DIALOG);
    if (!dialog) return false;
    dm_item_str_set(dialog, NEW_FOLDER_NAME_ITEM, name);
    dm_item_select_set(dialog, NEW_FOLDER_NAME_ITEM, 0, DM_SELECT_ALL_END);
    dm_dialog_show(dialog);
    dm_dialog_default_item_outline(dialog, OK_ITEM);
    int16_t item = NO_ITEM;
    while (item != OK_ITEM && item != CANCEL_ITEM && item != 0) dm_modal_dialog(dm_dialog_default_filter, &item);
    if (item == OK_ITEM) dm_item_str_get(dialog, NEW_FOLDER_NAME_ITEM, name);
    dm_dialog_dispose(dialog);
    return item == OK_ITEM;
}

// New Folder: a folder made in the shown folder under the name the user gives, and entered. A
// name that cannot be used, or is taken, is refused saying why, and asked for again.
void folder_new(dm_dialog_ptr dialog, ListState& state) {
    char text[256];
    if (!st_string_get_f(text, FMD_STRING_NEW_FOLDER_NAME)) text[0] = 0;
    while (folder_name_ask_f(text)) {
        if (name_refused_f(text, FOLDER_NAME_REFUSALS)) continue;
        char host_name[256];
        if (fm_file_name_from_text_f(text, host_name)) { // too long: shortened, shown, asked again
            fm_file_name_text_get_f(host_name, text, sizeof text);
            refusal_show(FMD_STRING_NAME_SHORTENED, text);
            continue;
        }
        const FM_FILE_IDENTIFIER_TYPE item = file_in(state.folder, host_name);
        if (dir_file_exists_f(&item)) {
            refusal_show(FMD_STRING_FOLDER_NAME_TAKEN, text);
            continue;
        }
        if (folder_make_f(item)) folder_item_enter_f(dialog, state, item);
        return;
    }
}

// The moves every folder-listing dialog shares: its Up item goes to the parent, its New Folder
// item makes a folder there and enters it, a double click on a listed folder enters it. True
// when a file row was double-clicked.
bool folder_navigate_f(dm_dialog_ptr dialog, ListState& state, int16_t item, int16_t up_item, int16_t new_folder_item) {
    if (item == up_item) folder_up(dialog, state);
    if (item == new_folder_item) folder_new(dialog, state);
    if (item != LIST_ITEM || !list_click_f(dialog, state)) return false;
    return !folder_item_enter_f(dialog, state, state.entries[size_t(state.selected)]);
}

// The host's path a typed path (Mac Roman) names: from the root ("/..."), the home folder
// ("~/...") or the current folder; false when it names none.
bool typed_path_f(const ListState& state, const std::string& typed, std::string* out) {
    std::string path;
    if (typed[0] == '/') {
        path = typed;
    } else if (typed.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return false;
        path = std::string(home) + typed.substr(1);
    } else {
        FM_FILE_IDENTIFIER_TYPE folder{};
        char base[1024];
        if (!dir_directory_to_file_identifier_f(&state.folder, &folder) ||
            !fm_file_identifier_path_get_f(&folder, base, sizeof base))
            return false;
        path = std::string(base) + "/" + typed;
    }
    // The name field holds Mac Roman text; paths are the host's own.
    *out = hr_mac_roman_to_utf8(path);
    return true;
}

// The item a typed path names. A missing item keeps its name, so that opening it says it is
// missing.
bool typed_path_item_get_f(const ListState& state, const std::string& typed, FM_FILE_IDENTIFIER_TYPE* out) {
    std::string path;
    if (!typed_path_f(state, typed, &path)) return false;
    if (fm_file_identifier_path_set_f(out, path.c_str())) return true;
    const size_t slash = path.find_last_of('/');
    FM_FILE_IDENTIFIER_TYPE parent{};
    if (slash == std::string::npos ||
        !fm_file_identifier_path_set_f(&parent, path.substr(0, slash ? slash : 1).c_str()))
        return false;
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    const std::string name = hr_utf8_to_mac_roman(path.substr(slash + 1));
    return !name.empty() && dir_file_to_directory_identifier_f(&parent, &folder) &&
           dir_directory_child_file_identifier_get_f(&folder, name.c_str(), out);
}

// A file the user chose is remembered, with its folder, among the recent places; one that cannot
// be is no failure of the choice.
void recent_place_remember(const FM_FILE_IDENTIFIER_TYPE& file) {
    const int16_t errors = em_error_count_get_f();
    pf_preferences_recent_file_and_parent_add_f(&file);
    em_error_count_set(errors);
}

// The item the name field (or else the selected row) names: a name in the current folder, or
// a path when it holds a '/'. The field shows names as text, which may stand for several
// names: while it shows the selected row's name, it is that row's item.
bool named_item_get_f(dm_dialog_ptr dialog, const ListState& state, bool has_name_field, FM_FILE_IDENTIFIER_TYPE* out) {
    char name[256] = "";
    if (has_name_field) dm_item_str_get(dialog, NAME_ITEM, name);
    const bool selected = state.selected >= 0;
    const bool row_named = selected && name_of(state.entries[size_t(state.selected)]) == name;
    if (!row_named && std::strchr(name, '/')) return typed_path_item_get_f(state, name, out);
    if (!name[0] || std::strchr(name, ':') || row_named) {
        if (!selected) return false;
        *out = state.entries[size_t(state.selected)];
        return true;
    }
    return dir_directory_child_file_identifier_get_f(&state.folder, name, out);
}

// The folders of a typed path that are missing below the nearest one that exists, made when the
// user agrees (FMD_MAKE_FOLDER_ALERT; at once while confirmations are off). False when they
// were not made: the path leads through no folder, a name cannot be a folder's or the user
// cancelled (each said or asked, so the dialog only goes on).
bool typed_folders_make_f(const ListState& state, const std::string& typed) {
    std::string path;
    std::vector<std::string> missing; // the host's names, outermost first
    FM_FILE_IDENTIFIER_TYPE existing{};
    const int16_t errors = em_error_count_get_f();
    bool found = false;
    if (typed_path_f(state, typed, &path)) {
        std::filesystem::path folder = std::filesystem::path(path).parent_path().lexically_normal();
        while (!(found = fm_file_identifier_path_set_f(&existing, folder.c_str())) && folder.has_relative_path()) {
            if (!folder.filename().empty()) missing.insert(missing.begin(), folder.filename().string());
            folder = folder.parent_path();
        }
    }
    em_error_count_set(errors);
    DIR_DIRECTORY_IDENTIFIER_TYPE parent{};
    if (!found || missing.empty() || !dir_directory_file_identifier_f(&existing) ||
        !dir_file_to_directory_identifier_f(&existing, &parent)) {
        refusal_show(FMD_STRING_NO_FOLDER, typed.c_str());
        return false;
    }
    std::string shown;
    for (const std::string& name : missing) {
        const std::string text = hr_utf8_to_mac_roman(name);
        if (name_refused_f(text, FOLDER_NAME_REFUSALS)) return false;
        shown += (shown.empty() ? "" : "/") + text;
    }
    if (dm_confirm_with_user_get_f()) {
        const std::string where = folder_text_of(parent);
        dm_parameter_text_set(shown.c_str(), where.c_str(), "", "");
        if (dm_caution_alert_do_f(FMD_MAKE_FOLDER_ALERT) != MAKE_FOLDER_ITEM) return false;
    }
    for (const std::string& name : missing) {
        const FM_FILE_IDENTIFIER_TYPE item = file_in(parent, name.c_str());
        if (!folder_make_f(item) || !dir_file_to_directory_identifier_f(&item, &parent)) return false;
    }
    return true;
}

// The file the save dialog's name field names: a name in the shown folder, or a path ("/...",
// "~/...", "a/b") into an existing folder, given the format's extension unless it ends with one
// of a known format (the user named the kind of file). False when the field names no file to
// save: a path to a folder goes there (the proposed name back in the field), and a name that
// cannot be used is refused, saying why; one too long for the disk is shortened and shown first.
bool save_file_get_f(dm_dialog_ptr dialog, ListState& state, const char*& proposed, int32_t format,
                     FM_FILE_IDENTIFIER_TYPE* out) {
    char name[256], shown[256];
    dm_item_str_get(dialog, NAME_ITEM, name);
    fmd_save_name_propose(proposed, format, shown);
    // The proposed name, left as it shows, is kept byte for byte.
    if (proposed && proposed[0] && std::strcmp(name, shown) == 0) {
        *out = file_in(state.folder, proposed);
        return true;
    }
    DIR_DIRECTORY_IDENTIFIER_TYPE folder = state.folder;
    std::string text = name;
    if (text.find('/') != std::string::npos) {
        FM_FILE_IDENTIFIER_TYPE item{};
        // A path into folders that do not exist yet makes them first, when the user agrees.
        if (!typed_path_item_get_f(state, text, &item) &&
            (!typed_folders_make_f(state, text) || !typed_path_item_get_f(state, text, &item))) {
            return false;
        }
        if (folder_item_enter_f(dialog, state, item)) {
            dm_item_str_set(dialog, NAME_ITEM, shown);
            dm_item_select_set(dialog, NAME_ITEM, 0, DM_SELECT_ALL_END);
            return false;
        }
        folder = {item.volume_ref_num, item.directory_id};
        text = name_of(item);
    }
    if (name_refused_f(text, FILE_NAME_REFUSALS)) return false;
    char extension[FM_EXTENSION_LENGTH], own[FM_EXTENSION_LENGTH];
    // A name's only type here is its extension: one no format knows ("v1.2") is part of the name.
    if (!(fme_file_extension_get_f(text.c_str(), extension) && ffr_file_extension_format_get_f(extension) != 0) &&
        ffr_file_format_extension_default_get_f(format, own) && own[0]) {
        char with_extension[256];
        fme_file_extension_add(with_extension, sizeof with_extension, text.c_str(), own);
        text = with_extension;
    }
    char file_name[256];
    if (fm_file_name_from_text_f(text.c_str(), file_name)) {
        fm_file_name_text_get_f(file_name, shown, sizeof shown);
        dm_item_str_set(dialog, NAME_ITEM, shown);
        refusal_show(FMD_STRING_NAME_SHORTENED, shown);
        proposed = nullptr;
        return false;
    }
    *out = file_in(folder, file_name);
    return true;
}

// Asks before a save replaces a file, naming it and its folder: true for Replace (at once
// while confirmations are off).
bool replace_confirmed_f(const FM_FILE_IDENTIFIER_TYPE& file) {
    if (!dm_confirm_with_user_get_f()) return true;
    const std::string folder = folder_text_of({file.volume_ref_num, file.directory_id});
    dm_parameter_text_set(name_of(file).c_str(), folder.c_str(), "", "");
    return dm_caution_alert_do_f(FMD_REPLACE_ALERT) == REPLACE_ITEM;
}

} // namespace

// ---- maps ----

DT_DATA_HNDL fmd_kind_active_menu_map_create_f(int16_t menu, int16_t) {
    DT_DATA_HNDL map = dt_data_directory_create_f(FMD_MAP_KIND);
    if (!map) return DT_DATA_HNDL();
    dt_data_id_set(map, menu);
    int16_t count = mn_menu_item_count_get_f(menu);
    for (int16_t i = 0; i < count && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL record = item_record_create_f();
        if (!record || dt_data_element_hndl_insert_e(map, record, -1)) {
            if (record) dt_data_dispose(record);
            break;
        }
    }
    if (em_error_occurred_f()) {
        dt_data_dispose(map);
        return DT_DATA_HNDL();
    }
    return map;
}

int16_t fmd_kind_active_menu_map_item_count_get_f(DT_DATA_HNDL map) {
    return map ? int16_t(dt_data_element_count_get_f(map)) : 0;
}

int16_t fmd_kind_active_menu_map_item_add_f(DT_DATA_HNDL map, const char* text) {
    if (!map) return 0;
    int16_t menu = map_menu_f(map);
    if (int16_t found = mn_menu_item_find_f(menu, text)) return found;
    DT_DATA_HNDL record = item_record_create_f();
    if (!record) return 0;
    if (dt_data_element_hndl_insert_e(map, record, -1)) {
        dt_data_dispose(record);
        return 0;
    }
    mn_item_append(menu, text);
    return fmd_kind_active_menu_map_item_count_get_f(map);
}

void fmd_kind_active_menu_map_item_format_active_set(DT_DATA_HNDL map, int16_t item, int32_t format) {
    DT_DATA_HNDL record = item_record_f(map, item);
    if (!record) return;
    format_append(record, format);
    DT_DATA_HNDL all = all_known_record_f(map);
    if (all && format != FMD_ALL_FILES && all != record) format_append(all, format);
}

bool fmd_kind_active_menu_map_item_format_active_get_f(DT_DATA_HNDL map, int16_t item, int32_t format) {
    DT_DATA_HNDL record = item_record_f(map, item);
    return record && record_lists_f(record, format);
}

void fmd_kind_active_menu_map_item_kind_active_set(DT_DATA_HNDL map, int16_t item, int16_t file_kind) {
    if (!item_record_f(map, item)) return;
    int32_t type = fm_file_kind_type_get_f(file_kind);
    if (type != 0 && type != fourcc("TEXT")) fmd_kind_active_menu_map_item_format_active_set(map, item, type);
}

void fmd_kind_active_menu_map_item_filters_add(DT_DATA_HNDL map, int16_t item, int16_t filter_kind) {
    const auto get = flt_filter_format_get_by_index_f;
    for (int32_t i = 0;; ++i) {
        int32_t format = get(filter_kind, i);
        if (format == 0) return;
        fmd_kind_active_menu_map_item_format_active_set(map, item, format);
    }
}

int16_t fmd_kind_active_menu_map_format_add_f(DT_DATA_HNDL map, int32_t format) {
    char name[256];
    if (!map || !ffr_file_format_name_get_f(format, name, sizeof name)) return 0;
    int16_t item = fmd_kind_active_menu_map_item_add_f(map, name);
    if (item == 0) return 0;
    fmd_kind_active_menu_map_item_format_active_set(map, item, format);
    if (int32_t icon = ffr_file_format_icon_small_get_f(format))
        mn_item_icon_set_by_id(map_menu_f(map), item, int16_t(icon));
    return item;
}

void fmd_kind_active_menu_map_filters_add(DT_DATA_HNDL map, int16_t filter_kind) {
    const auto get = flt_filter_format_get_by_index_f;
    if (!map) return;
    for (int32_t i = 0;; ++i) {
        int32_t format = get(filter_kind, i);
        char name[256];
        if (format == 0) return;
        if (!ffr_file_format_name_get_f(format, name, sizeof name)) fourcc_text(format, name);
        int16_t item = fmd_kind_active_menu_map_item_add_f(map, name);
        if (item == 0) return;
        fmd_kind_active_menu_map_item_format_active_set(map, item, format);
    }
}

bool fmd_kind_active_menu_map_all_known_item_set_e(DT_DATA_HNDL map, int16_t item) {
    if (DT_DATA_HNDL record = item_record_f(map, item)) dt_data_id_set(record, FMD_ALL_KNOWN_ID);
    return em_error_occurred_f();
}

char* fmd_kind_active_menu_map_item_name_get_f(DT_DATA_HNDL map, int16_t item, char* buffer) {
    buffer[0] = 0;
    if (item_record_f(map, item)) mn_item_string_get(map_menu_f(map), item, buffer);
    return buffer;
}

int32_t fmd_kind_active_menu_map_format_count_get_f(DT_DATA_HNDL map) {
    DT_DATA_HNDL all = all_known_record_f(map);
    return all ? dt_data_element_count_get_f(all) : 0;
}

int32_t fmd_kind_active_menu_map_format_get_by_index_f(DT_DATA_HNDL map, int32_t index) {
    DT_DATA_HNDL all = all_known_record_f(map);
    if (!all || index < 0 || index >= dt_data_element_count_get_f(all)) return 0;
    return format_at_f(all, index);
}

bool fmd_kind_active_menu_map_item_extension_active_get_f(DT_DATA_HNDL map, int16_t item, const char* extension) {
    DT_DATA_HNDL record = item_record_f(map, item);
    if (!record || !extension || !extension[0] || ffr_file_extension_format_get_f(extension) == 0) return false;
    int32_t count = dt_data_element_count_get_f(record);
    for (int32_t i = 0; i < count; ++i)
        if (ffr_file_extension_and_format_equal_f(extension, format_at_f(record, i))) return true;
    return false;
}

bool fmd_kind_active_menu_map_item_file_active_get_f(DT_DATA_HNDL map, int16_t item,
                                                     const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!item_record_f(map, item)) return false;
    int32_t format = ffr_file_format_get_f(file);
    if (format == 0) return false;
    if (fmd_kind_active_menu_map_item_format_active_get_f(map, item, format)) return true;
    char extension[FM_EXTENSION_LENGTH];
    return fme_file_extension_get_from_identifier_f(file, extension) &&
           fmd_kind_active_menu_map_item_extension_active_get_f(map, item, extension);
}

// ---- listing ----

bool fmd_open_item_shown_f(DT_DATA_HNDL map, int16_t item, const FM_FILE_IDENTIFIER_TYPE* file) {
    FM_FILE_IDENTIFIER_TYPE resolved = *file;
    if (fm_file_is_alias_get_f(&resolved) && !fm_alias_file_resolve_f(&resolved)) return false;
    if (dir_directory_file_identifier_f(&resolved)) return fm_file_visable_get_f(file);
    int16_t count = fmd_kind_active_menu_map_item_count_get_f(map);
    if (count == 0 || item < 0 || item >= count) return true;
    int32_t type = 0, creator = 0;
    fm_file_type_and_creator_get_e(&resolved, &type, &creator);
    em_error_reset();
    if (fmd_kind_active_menu_map_item_format_active_get_f(map, int16_t(item + 1), type)) return true;
    char extension[FM_EXTENSION_LENGTH];
    return fme_file_extension_get_from_identifier_f(&resolved, extension) &&
           fmd_kind_active_menu_map_item_extension_active_get_f(map, int16_t(item + 1), extension);
}

std::vector<FM_FILE_IDENTIFIER_TYPE> fmd_folder_list_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, DT_DATA_HNDL map,
                                                       int16_t item) {
    std::vector<FM_FILE_IDENTIFIER_TYPE> folders, files;
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE entry{};
    while (dir_file_next_get_f(folder, &index, nullptr, &entry)) {
        if (!fm_file_visable_get_f(&entry) || !fmd_open_item_shown_f(map, item, &entry)) continue;
        (dir_directory_file_identifier_f(&entry) ? folders : files).push_back(entry);
    }
    auto by_name = [](const FM_FILE_IDENTIFIER_TYPE& a, const FM_FILE_IDENTIFIER_TYPE& b) {
        return st_str_compare_f(a.name, b.name) < 0;
    };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

// ---- dialogs ----

bool fmd_open_file_name_get_f(FM_FILE_IDENTIFIER_TYPE* out, const char*, const char*, int16_t menu, DT_DATA_HNDL map) {
    if (menu != last_kind_active_menu_id) last_item_index = 0;
    last_kind_active_menu_id = menu;
    int16_t count = fmd_kind_active_menu_map_item_count_get_f(map);
    ListState state;
    state.map = map;
    state.menu = menu;
    state.has_name_field = true;
    state.item = std::min<int16_t>(last_item_index, count);
    if (state.item >= count) state.item = 0;
    std::string selected_name;
    state.folder = start_folder_f(&selected_name, last_folder);
    fmd_default_location.reset();
    list_fill(state);
    for (size_t i = 0; i < state.entries.size(); ++i)
        if (!selected_name.empty() && name_of(state.entries[i]) == selected_name) state.selected = int32_t(i);

    dm_dialog_ptr dialog = dialog_open_f(FMD_OPEN_DIALOG, state, OPEN_FOLDER_ITEM);
    if (!dialog) return false;
    // One item accepting movies or pictures: no kind pop-up.
    bool single = count == 1 && (fmd_kind_active_menu_map_item_format_active_get_f(map, 1, fourcc("MooV")) ||
                                 fmd_kind_active_menu_map_item_format_active_get_f(map, 1, fourcc("PICT")));
    if (single || count == 0)
        dm_item_hide(dialog, OPEN_POPUP_ITEM);
    else
        dm_user_item_proc_set(dialog, OPEN_POPUP_ITEM, popup_draw);
    if (state.selected >= 0) row_select(dialog, state, state.selected);
    dm_item_select_set(dialog, NAME_ITEM, 0, DM_SELECT_ALL_END);

    const bool chosen = modal_choose_f([&](int16_t item) {
        FM_FILE_IDENTIFIER_TYPE file{};
        bool named = false;
        if (item == LIST_ITEM && list_click_f(dialog, state)) { // a double click opens the row
            file = state.entries[size_t(state.selected)];
            named = true;
        }
        if (item == OPEN_POPUP_ITEM) {
            int16_t picked = dm_dialog_popup_menu_select(dialog, OPEN_POPUP_ITEM, menu, int16_t(state.item + 1));
            if (picked > 0 && picked <= count) {
                state.item = int16_t(picked - 1);
                list_fill(state);
                list_touch(dialog);
                dm_item_touch(dialog, OPEN_POPUP_ITEM);
            }
        }
        if (item == OPEN_READ_ONLY_ITEM)
            dm_item_value_set(dialog, OPEN_READ_ONLY_ITEM, !dm_item_value_get_f(dialog, OPEN_READ_ONLY_ITEM));
        if (item == OPEN_UP_ITEM) folder_up(dialog, state);
        if (item == OK_ITEM) {
            named = named_item_get_f(dialog, state, true, &file);
            if (!named) refusal_show(FMD_STRING_NOTHING_CHOSEN, "");
        }
        if (!named) return false;
        // A folder is entered, unless it is a picture sequence the pop-up item shows.
        const bool sequence =
            ffr_file_format_get_f(&file) == fourcc("PICS") &&
            fmd_kind_active_menu_map_item_format_active_get_f(map, int16_t(state.item + 1), fourcc("PICS"));
        if (!sequence && folder_item_enter_f(dialog, state, file)) {
            dm_item_str_set(dialog, NAME_ITEM, "");
            return false;
        }
        // A missing file is chosen all the same: opening it says what is wrong.
        *out = file;
        return true;
    });
    last_read_only = chosen && dm_item_value_get_f(dialog, OPEN_READ_ONLY_ITEM) != 0;
    last_item_index = state.item;
    dialog_close(dialog, state);
    if (chosen) recent_place_remember(*out);
    return chosen;
}

bool fmd_open_read_only_get_f() { return last_read_only; }
int16_t fmd_last_item_index_get_f() { return last_item_index; }
int16_t fmd_last_kind_active_menu_id_get_f() { return last_kind_active_menu_id; }

void fmd_save_name_propose(const char* proposed, int32_t format, char* out) {
    out[0] = 0;
    if (proposed && proposed[0]) {
        fm_file_name_text_get_f(proposed, out, 256);
        return;
    }
    char extension[FM_EXTENSION_LENGTH];
    if (!ffr_file_format_extension_default_get_f(format, extension) || !extension[0]) return;
    st_nprintf_f(out, 256, extension[0] == '.' ? "%s" : ".%s", extension);
}

bool fmd_save_file_name_get_f(FM_FILE_IDENTIFIER_TYPE* out, const char*, const char* proposed, int32_t format) {
    ListState state;
    state.files_shown = false;
    state.has_name_field = true;
    state.names_folders = false;
    const int32_t kind = save_kind_of(format);
    std::optional<DIR_DIRECTORY_IDENTIFIER_TYPE> remembered;
    if (const auto saved = saved_folders.find(kind); saved != saved_folders.end()) {
        int16_t volume = 0;
        int32_t folder = 0;
        if (hf_path_to_folder(saved->second.path, volume, folder) == 0 &&
            volume == saved->second.folder.volume_ref_num && folder == saved->second.folder.directory_id)
            remembered = saved->second.folder;
    }
    state.folder = start_folder_f(nullptr, remembered);
    fmd_default_location.reset();
    list_fill(state);
    dm_dialog_ptr dialog = dialog_open_f(FMD_SAVE_DIALOG, state, SAVE_FOLDER_ITEM);
    if (!dialog) return false;
    char name[256];
    fmd_save_name_propose(proposed, format, name);
    dm_item_str_set(dialog, NAME_ITEM, name);
    dm_item_select_set(dialog, NAME_ITEM, 0, DM_SELECT_ALL_END);
    const bool chosen = modal_choose_f([&](int16_t item) {
        // A double-clicked file row has put its name in the field: saving goes on with it.
        const bool file_row = folder_navigate_f(dialog, state, item, SAVE_UP_ITEM, SAVE_NEW_FOLDER_ITEM);
        if (item != OK_ITEM && !file_row) return false;
        // A folder row chosen since the name was last typed is entered.
        dm_item_str_get(dialog, NAME_ITEM, name);
        if (state.selected >= 0 && state.name_at_selection == name &&
            folder_item_enter_f(dialog, state, state.entries[size_t(state.selected)]))
            return false;
        FM_FILE_IDENTIFIER_TYPE file{};
        if (!save_file_get_f(dialog, state, proposed, format, &file) || folder_item_enter_f(dialog, state, file))
            return false;
        if (fm_file_exists_f(&file) && !replace_confirmed_f(file)) return false;
        *out = file;
        return true;
    });
    dialog_close(dialog, state);
    if (chosen) {
        recent_place_remember(*out);
        DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
        char path[1024];
        if (dir_file_identifier_directory_get_f(out, &folder) && fm_file_identifier_path_get_f(out, path, sizeof path))
            saved_folders[kind] = {folder, std::filesystem::path(path).parent_path().string()};
    }
    return chosen;
}

bool fmd_default_location_set_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (file) fmd_default_location = *file;
    return true;
}

void fmd_default_folder_set(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) {
    FM_FILE_IDENTIFIER_TYPE place;
    fmi_file_identifier_null_set(&place);
    place.volume_ref_num = folder->volume_ref_num;
    place.directory_id = folder->directory_id;
    fmd_default_location = place;
}

bool dvd_disk_or_directory_or_file_choose_f(FM_FILE_IDENTIFIER_TYPE* out, const FM_FILE_IDENTIFIER_TYPE*,
                                            const char* prompt, bool, bool folders_flag, bool items_flag, bool) {
    if (!folders_flag) return false;
    ListState state;
    state.files_shown = items_flag;
    state.folders_only = !items_flag;
    state.folder = start_folder_f(nullptr, last_folder);
    fmd_default_location.reset();
    list_fill(state);
    dm_dialog_ptr dialog = dialog_open_f(FMD_CHOOSE_DIALOG, state, CHOOSE_FOLDER_ITEM);
    if (!dialog) return false;
    char text[256];
    st_str_copy_f(text, prompt ? prompt : "", sizeof text);
    dm_item_str_set(dialog, CHOOSE_PROMPT_ITEM, text);
    const bool chosen = modal_choose_f([&](int16_t item) {
        // A double-clicked file is chosen as the selected row is.
        if (!folder_navigate_f(dialog, state, item, CHOOSE_UP_ITEM, CHOOSE_NEW_FOLDER_ITEM) && item != OK_ITEM)
            return false;
        if (state.selected >= 0)
            *out = state.entries[size_t(state.selected)];
        else if (!dir_directory_to_file_identifier_f(&state.folder, out))
            return false;
        return true;
    });
    dialog_close(dialog, state);
    return chosen;
}

void fmd_file_dialogs_install() {
    DC_DOCUMENT_HOOKS documents{};
    documents.save_file_name_get_f = fmd_save_file_name_get_f;
    dc_document_hooks.install(documents);
    FP_LOCATE_HOOKS locate{};
    locate.file_choose = [](FM_FILE_IDENTIFIER_TYPE* out) {
        return fmd_open_file_name_get_f(out, "", "", 0, DT_DATA_HNDL());
    };
    fp_locate_hooks.install(locate);
}
