/*
 * Keeps lists of file paths as documents and shows each one as a menu whose items open, insert or
 * remove those files. A document is either a saved command menu for dances or stance palettes, or
 * a directory menu filled from a folder, with nested documents for its sub-folders. The record
 * holds the menu id, and commands travel back from a menu to its document by searching for that
 * id. The path elements are the source of the items: code that edits them calls
 * pm_palette_menu_menu_build afterwards, and a menu must exist before that call does anything.
 * Removing and re-adding items is therefore cheap, but entry indexes and item numbers have to stay
 * in step.
 */
#include "palettes/palette_menu.h"
#include "palettes/palette_menu_dialog.h"

#include <strings.h>

#include <cstring>

#include "component_manager/component_manager.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/status.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/dance_selection.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "file/file_paths.h"
#include "platform/apple_events.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "platform/standard_dialogs.h"
#include "view_framework/view_windows.h"

namespace {

// Answered by pm_palette_menu_document_kind_get_f when the document has no usable record; opening
// turns it into a "not a document" error.
constexpr int16_t kNoKind = -3;
constexpr int16_t kDialogOk = 1;
// Reported when the kind dialog ends without a menu and no other error is pending.
constexpr int32_t kUserCancelled = 4;

// Saving goes straight to the generic data document routine, so whatever stands in the record is
// what gets written, including the menu id, which opening clears again.
const FN_TABLE_RECORD_TYPE pm_palette_menu_document_function_table[] = {
    fn_entry(DC_OPERATION_CREATE, &pm_palette_menu_document_create),
    fn_entry(DC_OPERATION_OPEN, &pm_palette_menu_document_open),
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_DISPOSE, &pm_palette_menu_document_dispose),
    fn_entry(DC_OPERATION_WINDOWS_OPEN, &pm_palette_menu_function_windows_open_f),
    {FN_END_KEY, nullptr},
};

// A record that ends at PM_SIZE_OLD is accepted too. Code that reads the fields after that point
// must check fixed_size first, as the kind and first-item accessors do.
PM_PALETTE_MENU_HNDL record_of(DT_DATA_HNDL root) {
    if (dt_data_kind_get_f(root) != PM_DATA_KIND_PALETTE_MENU || (*root)->fixed_size < PM_SIZE_OLD) return {};
    return root.as<PM_PALETTE_MENU_TYPE>();
}

// 0 stands both for "no record" and for "no menu made yet"; callers treat the two alike.
int16_t menu_of(int32_t document) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    return record ? (*record)->menu_id : 0;
}

bool directory_menu_f(int32_t document) { return pm_palette_menu_document_kind_get_f(document) == PM_KIND_DIRECTORY; }

// The flag counts for directory menus alone, so the kind is tested before it is read.
bool palettes_only_f(int32_t document) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    return record && directory_menu_f(document) && (*record)->palettes_only;
}

FP_FILE_PATH_TYPE entry_of(int32_t document, int32_t index) {
    return dt_data_element_hndl_get_f(pm_palette_menu_hndl_get_f(document).as<DT_DATA_HEADER_TYPE_STRUCT>(), index);
}

// The file name the entry stores, into out (256 bytes).
void entry_name_get(FP_FILE_PATH_TYPE path, char* out) { fp_file_path_file_name_get(path, out, 256); }

// Whether the entry's file is a folder (its stored place resolved first).
bool entry_folder_f(FP_FILE_PATH_TYPE path, FM_FILE_IDENTIFIER_TYPE* file) {
    // Looking up an entry whose file has gone may report errors. Building a menu must not fail for
    // that, so the error count is put back and the entry simply counts as no folder. The resolved
    // file is left in `file` for the caller.
    const int16_t errors = em_error_count_get_f();
    fmi_file_identifier_null_set(file);
    const bool folder = fp_file_path_indentifier_get_f(path, file) == 1 && dir_directory_file_identifier_f(file);
    em_error_count_set(errors);
    return folder;
}

// Grows the fixed part of a record with elements to `fixed` bytes, the new bytes cleared. The
// error state.
bool fixed_part_grow_e(DT_DATA_HNDL record, int32_t fixed) {
    // The elements follow the fixed part directly, so growing it means shifting them. With a fixed
    // part of 40 in a record of 100 bytes, growing to 48 resizes to 108, moves 60 bytes from
    // offset 40 to 48 and clears offsets 40 to 47.
    const int32_t old_fixed = (*record)->fixed_size, old_size = (*record)->size, grow = fixed - old_fixed;
    // A record that is already long enough is left as it is; nothing is ever shrunk.
    if (grow <= 0) return em_error_occurred_f();
    if (!mm_handle_resize_f(record, old_size + grow)) return true;
    // Taken after the resize, since resizing a handle may move its block.
    char* bytes = *record.as<char>();
    // Source and destination overlap whenever the elements take more bytes than the growth, hence
    // memmove. The clearing has to come second, or it would wipe elements that have not moved yet.
    std::memmove(bytes + fixed, bytes + old_fixed, size_t(old_size - old_fixed));
    std::memset(bytes + old_fixed, 0, size_t(grow));
    (*record)->size = old_size + grow;
    (*record)->fixed_size = fixed;
    return em_error_occurred_f();
}

// Cuts the menu back to its command items, renames Close after the document, and adds the divider
// only if entries will follow it. The caller appends the entries.
void command_items_build(int32_t document, int16_t menu, int32_t entries) {
    mn_menu_chop(menu, PM_ITEM_CLOSE);
    // The format starts as a plain "%s", so the text is still the document's name if the string
    // lookup leaves the buffer alone.
    char name[256], format[256] = "%s", text[256];
    dc_document_name_get(document, name);
    st_string_get_f(format, PM_STRING_CLOSE);
    st_nprintf_f(text, sizeof text, format, name);
    mn_item_string_set(menu, PM_ITEM_CLOSE, text);
    if (entries > 0) {
        char divider[256] = "-";
        st_indexed_str_get_f(PM_STRING_LIST_COMMANDS, 3, divider);
        mn_item_append(menu, divider);
        mn_item_enable_set(menu, PM_ITEM_DIVIDER, false);
    }
    mn_item_enable_set(menu, PM_ITEM_REMOVE, entries > 0);
}

// The folder `name` beside the application, else the user's own of that name, into folder and
// its item into file; the user's Palettes folder is made when missing. The error stack as it
// was; false when there is none.
bool named_folder_get_f(const char* name, DIR_DIRECTORY_IDENTIFIER_TYPE* folder, FM_FILE_IDENTIFIER_TYPE* file) {
    const int16_t errors = em_error_count_get_f();
    // Replacing the name in the application's own identifier gives the item of that name in the
    // same folder. If the application has no real file, the user's folder is not tried either and
    // the answer is false.
    fmi_file_identifier_current_application_get(file);
    bool found = false;
    if (!fmi_file_identifier_not_real_file_f(file)) {
        fmi_file_identifier_name_set_f(file, name);
        found = dir_file_exists_f(file) && dir_directory_file_identifier_f(file) &&
                dir_file_to_directory_identifier_f(file, folder);
        if (!found) {
            // An installed program's folder is not the user's to fill: without one there, the
            // user's own folder of that name serves, as it does for plug-ins. A new user has no
            // Palettes folder yet; the others are the user's to make.
            char palettes[256] = "";
            st_string_get_f(palettes, PM_STRING_PALETTES_FOLDER);
            found = cca_user_directory_get_f(name, folder, std::strcmp(name, palettes) == 0) &&
                    dir_directory_to_file_identifier_f(folder, file);
        }
    }
    // A folder that is absent is an ordinary outcome here, so errors from the probing are dropped.
    em_error_count_set(errors);
    return found;
}

void menu_items_state_set(int32_t document, int16_t menu) {
    // Passing false only asks whether the front document could be added; the list is not touched.
    mn_item_enable_set(menu, PM_ITEM_ADD, pm_palette_menu_pallette_add_f(document, false));
    mn_item_enable_set(menu, PM_ITEM_REMOVE, pm_palette_menu_entry_count_get_f(document) > 0);
    mn_item_enable_set(menu, PM_ITEM_CLOSE, true);
    if (pm_palette_menu_entry_count_get_f(document) > 0) mn_item_enable_set(menu, PM_ITEM_DIVIDER, false);
}

// Whether a directory menu lists the file: never a palette menu, and in a menu of stance
// palettes only those (a dance saved into the Palettes folder is no palette).
bool file_listed_f(const FM_FILE_IDENTIFIER_TYPE* file, bool palettes_only) {
    const int16_t kind = dc_file_document_kind_get_f(file);
    return palettes_only ? kind == DC_KIND_STANCE_PALETTE : kind != DC_KIND_PALETTE_MENU;
}

// A directory menu over the folder (pm_palette_menu_directory_directory_menu_build_f), listing
// stance palettes and sub-folders only when asked; its sub-folders' menus list alike.
int32_t directory_menu_build_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, int16_t menu,
                               const FM_FILE_IDENTIFIER_TYPE* folder_file, bool palettes_only) {
    int32_t document = -1;
    // -1 means no document was made. Later failures still return the document's id, so a valid id
    // does not prove that the menu is complete.
    if (!folder || dc_document_create_e(DC_KIND_PALETTE_MENU, &document)) return -1;
    FM_FILE_IDENTIFIER_TYPE item;
    for (int32_t index = 0; dir_file_next_get_f(folder, &index, nullptr, &item);) {
        if (!fm_file_visable_get_f(&item)) continue;
        char name[256];
        fmi_file_identifier_name_get_f(&item, name, sizeof name);
        // Folders are judged by name alone, files by their document kind. A folder ".cache" is
        // skipped, while a folder "Latin" is listed even in a menu of stance palettes, so that
        // palettes inside it can be reached.
        if (dir_directory_file_identifier_f(&item) ? name[0] == '.' : !file_listed_f(&item, palettes_only)) continue;
        // A file that cannot be added is left out and the scan goes on.
        pm_palette_menu_file_add_f(document, &item);
    }
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    if (!record) return document;
    (*record)->document_kind = PM_KIND_DIRECTORY;
    (*record)->folder = *folder;
    (*record)->palettes_only = palettes_only ? 1 : 0;
    // A given menu is extended; with 0 a new menu is made and put in the menu bar below.
    if (menu != 0) {
        (*record)->menu_id = menu;
        // Counted before anything is appended. A menu with 5 items of its own gets its divider as
        // item 6 and its first entry as item 7; an empty menu, such as a new submenu, starts at
        // item 1 with no divider.
        const int16_t items = mn_menu_item_count_get_f(menu);
        (*record)->first_item = int16_t(items > 0 ? items + 2 : 1);
    } else {
        char title[256];
        if (folder_file)
            fmi_file_identifier_name_get_f(folder_file, title, sizeof title);
        else
            dc_document_name_get(document, title);
        // The kind was set to directory above, which keeps this call from adding the Add, Remove
        // and Close commands that a document of the default kind would get.
        if (pm_palette_menu_menu_create_e(document, title)) return document;
        (*pm_palette_menu_hndl_get_f(document))->first_item = 1;
    }
    // Recursive by way of the build: every sub-folder entry comes back to directory_menu_build_f
    // with its own submenu, so the whole tree is read at once.
    pm_palette_menu_menu_build(document);
    if (menu == 0 && !em_error_occurred_f()) {
        mn_menu_insert(menu_of(document), 0);
        mn_menu_bar_draw();
    }
    // A menu made here got its command function from pm_palette_menu_menu_create_e; one passed in
    // has to be given it now. Items before first_item are answered with 0 by that function.
    if (menu != 0) cm_menu_command_function_set(menu, pm_palette_menu_command_function_f);
    return document;
}

} // namespace

// ---- the document kind ----

void pm_palette_menu_document_kind_install() {
    dc_function_table_install(DC_KIND_PALETTE_MENU, pm_palette_menu_document_function_table);
}

// New documents start as stance palette menus; the kind dialog or directory_menu_build_f changes
// that afterwards. If the record cannot be made, the document is left without data.
void pm_palette_menu_document_create(int32_t document) {
    DT_DATA_HNDL root = dt_data_create_f(PM_DATA_KIND_PALETTE_MENU, document, 0);
    if (!root) return;
    (*root.as<PM_PALETTE_MENU_TYPE>())->document_kind = PM_KIND_STANCE_PALETTES;
    dc_document_data_hndl_set(document, root);
}

// Answers true on failure. The record is checked, brought to the current size and stripped of
// values that held only for the session that saved it.
bool pm_palette_menu_document_open(int32_t document, int32_t) {
    if (dc_document_data_read_e(document)) return true;
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    // Read before the record grows, because an old record is recognised by its size. After
    // growing, the cleared field would be taken for a stored kind.
    const int16_t kind = pm_palette_menu_document_kind_get_f(document);
    if (kind == kNoKind || !dt_data_directory_validate_f(root, nullptr)) {
        em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
        return true;
    }
    // Older records end before the kind: grown to the full size, they list stance palettes.
    if (fixed_part_grow_e(root, int32_t(sizeof(PM_PALETTE_MENU_TYPE)))) return true;
    // Fetched after growing, which may have moved the record.
    PM_PALETTE_MENU_TYPE* record = *root.as<PM_PALETTE_MENU_TYPE>();
    record->document_kind = kind;
    // A saved menu id means nothing in this run and could match some other menu. With 0, menu_of
    // reports no menu until one is created.
    record->menu_id = 0;
    record->first_item = 0;
    // Every element must be a file path, since the rest of the code uses elements as paths without
    // checking their kind.
    for (int32_t i = 0; i < dt_data_element_count_get_f(root); ++i)
        if (dt_data_kind_get_f(dt_data_element_hndl_get_f(root, i)) != DT_DATA_KIND_FILE_PATH) {
            em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
            return true;
        }
    return em_error_occurred_f();
}

void pm_palette_menu_document_dispose(int32_t document) {
    // The menu id and kind live in the record, so the menu is dealt with first and the data
    // disposed last. A directory document leaves its menu and the menu's command function in
    // place.
    if (const int16_t menu = menu_of(document)) {
        if (!directory_menu_f(document)) mn_menu_dispose(menu);
        mn_menu_bar_draw();
        if (!directory_menu_f(document)) cm_menu_command_function_set(menu, nullptr);
    }
    dc_data_document_function_dispose(document);
}

// This document kind has no window: opening its windows means making its menu. The answer is true
// even when the menu could not be made.
bool pm_palette_menu_function_windows_open_f(int32_t document) {
    if (!pm_palette_menu_menu_create_e(document, nullptr)) pm_palette_menu_menu_build(document);
    return true;
}

// ---- records ----

PM_PALETTE_MENU_HNDL pm_palette_menu_hndl_get_f(int32_t document) {
    if (dc_document_kind_get_f(document) != DC_KIND_PALETTE_MENU) return {};
    return record_of(dc_document_data_hndl_get_f(document));
}

int16_t pm_palette_menu_document_kind_get_f(int32_t document) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    if (!record) return kNoKind;
    // Records of the old size have no kind field and are taken as stance palette menus.
    if ((*record)->data_header.fixed_size <= PM_SIZE_OLD) return PM_KIND_STANCE_PALETTES;
    const int16_t kind = (*record)->document_kind;
    // A stored 256 is read as stance palettes as well; opening a document writes the converted
    // value back into the record.
    return kind == 256 ? PM_KIND_STANCE_PALETTES : kind;
}

int16_t pm_palette_menu_first_item_get_f(int32_t document) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    return record && (*record)->data_header.fixed_size > PM_SIZE_OLD ? (*record)->first_item : int16_t(0);
}

void pm_palette_menu_first_item_set_f(int32_t document, int16_t item) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    if (record && (*record)->data_header.fixed_size > PM_SIZE_OLD) (*record)->first_item = item;
}

// Menu 0 is refused at once, because every document without a menu has id 0 and the first of them
// would match.
int32_t pm_palette_menu_document_id_get_f(int16_t menu) {
    if (menu == 0) return -1;
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_PALETTE_MENU))
        if (menu_of(d) == menu) return d;
    return -1;
}

int32_t pm_palette_menu_entry_count_get_f(int32_t document) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    return record ? dt_data_element_count_get_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>()) : 0;
}

// `out` must hold PM_LABEL_LENGTH_MAX + 1 bytes; longer names are cut. It is empty when the entry
// does not exist.
void pm_palette_menu_entry_label_get(int32_t document, int32_t index, char* out) {
    out[0] = 0;
    FP_FILE_PATH_TYPE path = entry_of(document, index);
    if (!path) return;
    char name[256];
    entry_name_get(path, name);
    // Directory menus drop the last extension: "Spin.v2.pal" shows as "Spin.v2". A name whose only
    // dot comes first, like ".pal", is kept whole, or the label would be empty.
    if (directory_menu_f(document))
        if (char* dot = std::strrchr(name, '.'); dot && dot != name) *dot = 0;
    st_str_copy_f(out, name, PM_LABEL_LENGTH_MAX + 1);
}

// ---- the menu ----

bool pm_palette_menu_menu_create_e(int32_t document, const char* title) {
    // The result is the error state, so false means "no error" and not "a menu exists". For a
    // document that had no menu, a build after such a call finds id 0 and returns.
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    if (!record) return em_error_occurred_f();
    char name[256];
    if (title)
        st_str_copy_f(name, title, sizeof name);
    else
        dc_document_name_get(document, name);
    const int16_t menu = mn_menu_create(name);
    if (menu == 0) return em_error_occurred_f();
    (*record)->menu_id = menu;
    const int16_t kind = pm_palette_menu_document_kind_get_f(document);
    // Directory menus get no commands and are not inserted here; directory_menu_build_f or the
    // parent's build decides where they go.
    if (kind != PM_KIND_DIRECTORY) {
        for (int16_t item = 0; item < 3; ++item) {
            char text[256] = "-";
            // Each kind has its own string list, found by adding the kind to the base number;
            // strings 0 to 2 are the three commands. The Close text is replaced with the
            // document's name by the next build.
            st_indexed_str_get_f(int16_t(PM_STRING_LIST_COMMANDS + kind), item, text);
            mn_item_append(menu, text);
        }
        mn_menu_insert(menu, 0);
        mn_menu_bar_draw();
        mn_item_enable_set(menu, PM_ITEM_REMOVE, false);
        mn_item_enable_set(menu, PM_ITEM_CLOSE, true);
    }
    cm_menu_command_function_set(menu, pm_palette_menu_command_function_f);
    return em_error_occurred_f();
}

// Discards the entry items and appends them again from the record, so it can be called after any
// change to the list.
void pm_palette_menu_menu_build(int32_t document) {
    const int16_t menu = menu_of(document);
    if (menu == 0) return;
    const bool directory = directory_menu_f(document);
    const int32_t entries = pm_palette_menu_entry_count_get_f(document);
    if (directory) {
        // An appended menu keeps every item of its own, then a divider.
        const int16_t first = pm_palette_menu_first_item_get_f(document);
        // Keeps the items before the divider. With first_item 7 it keeps 5 and the separator
        // becomes item 6 again, so rebuilding gives the same numbers; with first_item 1 it empties
        // the menu.
        mn_menu_chop(menu, int16_t(std::max(first - 2, 0)));
        if (first > 1) mn_item_separator_append(menu);
        mn_menu_bar_draw();
    } else {
        command_items_build(document, menu, entries);
    }
    for (int32_t i = 0; i < entries; ++i) {
        char label[256];
        pm_palette_menu_entry_label_get(document, i, label);
        mn_item_append(menu, label);
        // The item just appended is the last one, so the count is its number.
        const int16_t item = mn_menu_item_count_get_f(menu);
        if (i == 0) pm_palette_menu_first_item_set_f(document, item);
        FM_FILE_IDENTIFIER_TYPE file;
        // A folder entry gets a submenu with a palette menu document of its own. If the submenu or
        // folder cannot be had, the item stays a plain one.
        if (entry_folder_f(entry_of(document, i), &file)) {
            const int16_t submenu = mn_menu_create(label);
            DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
            if (submenu != 0 && dir_file_to_directory_identifier_f(&file, &folder)) {
                mn_menu_insert(submenu, -1);
                // The stance-palettes-only rule is handed down, so the levels below filter like
                // this one.
                directory_menu_build_f(&folder, submenu, &file, palettes_only_f(document));
                mn_item_submenu_set(menu, item, submenu);
            }
        }
        mn_item_enable_set(menu, item, true);
    }
    cm_commands_enable_handle();
}

// Serves both kinds of menu in two phases: enabling refreshes the command items, running carries
// out the chosen item. Other phases are answered as not handled.
uint8_t pm_palette_menu_command_function_f(int16_t menu, int16_t item, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = pm_palette_menu_document_id_get_f(menu);
    if (document == -1) return 1;
    const bool directory = directory_menu_f(document);
    if (phase == CM_PHASE_ENABLE) {
        if (!directory) menu_items_state_set(document, menu);
        return 1;
    }
    int32_t opened = -1;
    if (directory) {
        const int16_t first = pm_palette_menu_first_item_get_f(document);
        // These items belong to the menu this one was appended to; 0 leaves them unclaimed.
        if (item < first) return 0;
        // With first_item 7, item 9 opens entry 2.
        pm_palette_menu_pallette_open_f(document, item - first, true, true, false, &opened);
        return 1;
    }
    switch (item) {
    case PM_ITEM_CLOSE: dc_document_close_f(document, true); break;
    case PM_ITEM_REMOVE: pm_palette_menu_pallette_remove_f(document); break;
    case PM_ITEM_ADD: pm_palette_menu_pallette_add_f(document, true); break;
    default:
        if (item < PM_ITEM_FIRST_ENTRY) break;
        // Opening from a dance menu first closes the open dances, and a refusal there cancels the
        // opening. With Shift down the file is inserted into the front dance instead, so the
        // dances must stay open.
        if (pm_palette_menu_document_kind_get_f(document) == PM_KIND_DANCES && !ut_shift_key_down_f() &&
            !dc_document_hooks.get().open_dances_close_f(0))
            break;
        pm_palette_menu_pallette_open_f(document, item - PM_ITEM_FIRST_ENTRY, true, true, false, &opened);
    }
    cm_commands_enable_handle();
    return 1;
}

// ---- entries ----

bool pm_palette_menu_file_add_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    // The new path belongs to this function until the insert succeeds, so a failure on the way
    // disposes of it. Position -1 puts it at the end, which keeps the order of the calls.
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    if (!record || !file) return false;
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return false;
    if (fp_file_path_set_e(path, file) ||
        dt_data_element_hndl_insert_e(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), path, -1)) {
        dt_data_dispose(path);
        return false;
    }
    return true;
}

// Works in two modes. With add false it answers whether the document's file is not yet listed and
// changes nothing; with add true it inserts or re-points the entry, rebuilds the menu and answers
// whether a new entry was made.
bool pm_palette_menu_document_add_f(int32_t palette_menu, int32_t document, bool add) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(palette_menu);
    FM_FILE_IDENTIFIER_TYPE file;
    // A document without a file cannot be listed, since an entry is a path.
    if (!record || document == -1 || !dc_document_file_identifier_get_f(document, &file)) return false;
    char name[256];
    fmi_file_identifier_name_get_f(&file, name, sizeof name);
    const DT_DATA_HNDL list = record.as<DT_DATA_HEADER_TYPE_STRUCT>();
    int32_t at = -1;
    bool found = false;
    for (int32_t i = 0; i < dt_data_element_count_get_f(list); ++i) {
        FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(list, i);
        char entry[256];
        entry_name_get(path, entry);
        // Names are compared without regard to case, and the first greater one marks the place.
        // Adding "hands" to "Arms", "Legs" stops at "Legs" and inserts at 1; "Torso" finds none
        // greater and goes to the end through -1.
        const int order = strcasecmp(entry, name);
        if (order == 0) {
            // The enabling pass only asks; a real add re-points the entry at the document's file.
            if (add) fp_file_path_set_e(path, &file);
            found = true;
            break;
        }
        if (order > 0) {
            at = i;
            break;
        }
    }
    if (!add) return !found;
    if (!found) {
        FP_FILE_PATH_TYPE path = fp_file_path_create_f();
        if (!path) return false;
        if (fp_file_path_set_e(path, &file) || dt_data_element_hndl_insert_e(list, path, at)) {
            dt_data_dispose(path);
            return false;
        }
    }
    // Also done when an entry was only re-pointed, because its path in the record has changed.
    pm_palette_menu_menu_build(palette_menu);
    dc_document_changed_view_set(palette_menu);
    return !found;
}

bool pm_palette_menu_pallette_add_f(int32_t palette_menu, bool add) {
    const int16_t kind = pm_palette_menu_document_kind_get_f(palette_menu);
    // Directory menus are refused: their contents come from the folder, not from the Add command.
    if (kind != PM_KIND_DANCES && kind != PM_KIND_STANCE_PALETTES) return false;
    // The menu's kind is used directly as a document kind, so the values for dances and stance
    // palettes must agree with the DC_KIND numbers. pm_palette_menu_auto_add_f relies on the same
    // match.
    const int32_t front = dc_top_document_find_f(kind);
    return front != -1 && pm_palette_menu_document_add_f(palette_menu, front, add);
}

// Two passes: first every directory menu over the folder that holds the file, then the first
// command menu of the same kind with auto_add set. The answer comes from the second pass alone, so
// it can be false although a directory menu took the file.
bool pm_palette_menu_auto_add_f(int32_t document) {
    const int16_t kind = dc_document_kind_get_f(document);
    FM_FILE_IDENTIFIER_TYPE file;
    if (kind != DC_KIND_PALETTE_MENU && dc_document_file_identifier_get_f(document, &file))
        for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU); d != DC_NO_DOCUMENT;
             d = dc_document_find_f(d, DC_KIND_PALETTE_MENU)) {
            PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(d);
            if (record && directory_menu_f(d) && (*record)->folder.volume_ref_num == file.volume_ref_num &&
                (*record)->folder.directory_id == file.directory_id &&
                (!(*record)->palettes_only || kind == DC_KIND_STANCE_PALETTE))
                pm_palette_menu_document_add_f(d, document, true);
        }
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_PALETTE_MENU)) {
        PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(d);
        if (d == document || !record || pm_palette_menu_document_kind_get_f(d) != kind || !(*record)->auto_add)
            continue;
        // Stops at the first menu that qualifies, even if that one already lists the file.
        return pm_palette_menu_document_add_f(d, document, true);
    }
    return false;
}

bool pm_palette_menu_pallette_open_f(int32_t palette_menu, int32_t index, bool with_windows, bool locate, bool locate2,
                                     int32_t* opened) {
    *opened = -1;
    FP_FILE_PATH_TYPE path = entry_of(palette_menu, index);
    if (!path) return false;
    // Directory entries open like files handed over by the system. The answer is true whatever
    // comes of it, and *opened stays -1.
    if (directory_menu_f(palette_menu)) {
        FM_FILE_IDENTIFIER_TYPE file;
        fmi_file_identifier_null_set(&file);
        fp_file_path_indentifier_get_f(path, &file);
        aeh_file_open_e(&file, FM_READ_WRITE);
        return true;
    }
    const DT_DATA_HNDL list = pm_palette_menu_hndl_get_f(palette_menu).as<DT_DATA_HEADER_TYPE_STRUCT>();
    // With Shift the file goes into the front dance instead of being opened, so the answer is
    // false.
    if (ut_shift_key_down_f()) {
        pm_palette_menu_file_insert_e(path, list);
        return false;
    }
    // The list goes along with the path. An answer of 1 also marks the palette menu as changed;
    // any other non-zero answer counts as success without that.
    const int16_t found = dc_document_file_path_open_f(path, 0, with_windows, false, locate || locate2, opened, list);
    if (found == 1) dc_document_changed_view_set(palette_menu);
    return found != 0;
}

bool pm_palette_menu_pallette_open_all_e(int32_t palette_menu) {
    for (int32_t i = 0; i < pm_palette_menu_entry_count_get_f(palette_menu); ++i) {
        int32_t opened = -1;
        pm_palette_menu_pallette_open_f(palette_menu, i, true, true, true, &opened);
        // An entry that fails without reporting an error does not stop the others; a reported
        // error does.
        if (em_error_occurred_f()) break;
    }
    return em_error_occurred_f();
}

uint8_t pm_palette_menu_pallette_remove_f(int32_t palette_menu) {
    bool removed = false;
    // The Option key picks the simple dialog with a pop-up menu of the names; otherwise the full
    // dialog does the removing itself and says whether anything went.
    if (ut_option_key_down_f()) {
        const int16_t menu = pm_palette_menu_remove_menu_build(palette_menu);
        int16_t item = 0;
        if (menu && di_palette_menu_remove_dialog_f(menu, &item) == kDialogOk) {
            DT_DATA_HNDL list = pm_palette_menu_hndl_get_f(palette_menu).as<DT_DATA_HEADER_TYPE_STRUCT>();
            // The pop-up has one item per entry counted from 1, so item 3 is entry 2.
            if (FP_FILE_PATH_TYPE path = entry_of(palette_menu, item - 1)) {
                dt_data_element_data_hndl_delete(list, path);
                removed = true;
            }
        }
        // This menu served the dialog only and is disposed of whether or not an entry was chosen.
        if (menu) mn_menu_dispose(menu);
    } else {
        removed = pmd_palette_menu_dialog_class::do_f(palette_menu);
    }
    if (removed) {
        dc_document_changed_view_set(palette_menu);
        pm_palette_menu_menu_build(palette_menu);
    }
    return 1;
}

// Items must follow the order of the entries without gaps, as the caller turns an item number back
// into an index. The caller owns the menu; 0 means none was made.
int16_t pm_palette_menu_remove_menu_build(int32_t palette_menu) {
    const int16_t menu = mn_menu_create(" ");
    if (!menu) return 0;
    for (int32_t i = 0; i < pm_palette_menu_entry_count_get_f(palette_menu); ++i) {
        char name[256];
        entry_name_get(entry_of(palette_menu, i), name);
        mn_item_append(menu, name);
        mn_item_enable_set(menu, int16_t(i + 1), true);
    }
    return menu;
}

bool pm_palette_menu_file_insert_e(FP_FILE_PATH_TYPE path, DT_DATA_HNDL record) {
    if (!path) return em_error_occurred_f();
    // Three attempts in order: the stored place, a search by way of the record's other paths
    // (skipped without a record), then the general locating routine. If none answers 1, nothing is
    // inserted.
    int16_t found = fp_file_path_update_e(path);
    if (found != 1 && record && fp_file_path_search_array_for_file_f(path, record)) found = 1;
    if (found != 1) found = fp_file_path_locate_file_f(path);
    if (found != 1) return em_error_occurred_f();
    const int32_t window = vw_view_window_find_layer_visable_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT);
    const int32_t dance = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    // Pasting needs a front dance window with something selected. Otherwise the call does nothing
    // and just returns the current error state.
    if (window == -1 || dc_document_kind_get_f(dance) != DC_KIND_DANCE ||
        dn_dance_selection_count_get_f(selection) == 0)
        return em_error_occurred_f();
    DNC_PASTE_REQUEST_TYPE request{};
    fmi_file_identifier_null_set(&request.file);
    fp_file_identifier_set_e(path, &request.file);
    dn_command_function_dance_paste(DNC_COMMAND_PASTE_DEFAULT, reinterpret_cast<intptr_t>(&request), window,
                                    CM_PHASE_RUN);
    // The paste may have closed the window: look it up again before telling it.
    if (vw_view_window_obj_get_f(window)) vw_view_window_selection_changed(window);
    cm_commands_enable_handle();
    return em_error_occurred_f();
}

bool pm_palette_menu_pallette_remove_missing_hndl_f(DT_DATA_HNDL record) {
    const int32_t count = dt_data_element_count_get_f(record);
    if (count <= 0) return false;
    // Resolving paths may search folders: show each file and let the user cancel the rest.
    const bool window_opened = stw_status_initialize_e("", 1) == 0;
    stw_status_range_change_e(0, count);
    // Runs from the end so that deleting an entry does not shift those still to be visited.
    for (int32_t i = count - 1; i >= 0; --i) {
        FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(record, i);
        char name[256];
        entry_name_get(path, name);
        stw_status_job_type_name_set_e(name);
        // A cancel ends the loop; entries already deleted stay deleted.
        if (stw_status_progress_increment_e(1)) break;
        if (fp_file_path_update_e(path) == 1 || fp_file_path_search_array_for_file_f(path, record)) continue;
        dt_data_element_data_hndl_delete(record, path);
    }
    if (window_opened) stw_status_end();
    // Comparing with the count at the start makes the answer right after a cancel too, so the
    // caller still saves and rebuilds.
    return dt_data_element_count_get_f(record) != count;
}

void pm_palette_menu_pallette_remove_missing(int32_t palette_menu) {
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(palette_menu);
    // Nothing is marked, saved or rebuilt unless an entry was really dropped.
    if (!record || !pm_palette_menu_pallette_remove_missing_hndl_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>())) return;
    dc_document_changed_view_set(palette_menu);
    dc_document_save_e(palette_menu);
    pm_palette_menu_menu_build(palette_menu);
}

// Answers the first match in document order, ignoring case. *document and *index are written only
// when the answer is true.
bool pm_palette_menu_item_find_f(int16_t kind, const char* name, int32_t* document, int32_t* index) {
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_PALETTE_MENU)) {
        if (pm_palette_menu_document_kind_get_f(d) != kind) continue;
        for (int32_t i = 0; i < pm_palette_menu_entry_count_get_f(d); ++i) {
            FP_FILE_PATH_TYPE path = entry_of(d, i);
            // The path is updated before its name is read, so the comparison uses whatever name
            // the update left there.
            fp_file_path_update_e(path);
            char entry[256];
            entry_name_get(path, entry);
            if (strcasecmp(entry, name) == 0) {
                *document = d;
                *index = i;
                return true;
            }
        }
    }
    return false;
}

void pm_palette_menu_document_kind_dialog_do(int32_t document) {
    // The values the dialog starts from: stance palettes, with automatic adding on.
    uint8_t stances = 1, dances = 0, auto_add = 1;
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
    FM_FILE_IDENTIFIER_TYPE file;
    if (record && di_menu_kind_dialog_f(&stances, &dances, &auto_add)) {
        (*record)->document_kind = stances ? PM_KIND_STANCE_PALETTES : PM_KIND_DANCES;
        (*record)->auto_add = auto_add ? 1 : 0;
        dc_document_save_e(document);
        // The menu is made only for a document that has a file after saving. An unsaved one falls
        // through to the cancel report below.
        if (!em_error_occurred_f() && dc_document_file_identifier_get_f(document, &file)) {
            if (!pm_palette_menu_menu_create_e(document, nullptr)) pm_palette_menu_menu_build(document);
            return;
        }
    }
    // Every way out without a file ends with an error set, so the caller can tell that no menu
    // came of it; an error already pending is kept.
    if (!em_error_occurred_f()) em_error_report(kUserCancelled, EM_MANAGER_ERROR);
}

// ---- directory menus ----

int32_t pm_palette_menu_directory_directory_menu_build_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, int16_t menu,
                                                         const FM_FILE_IDENTIFIER_TYPE* folder_file) {
    return directory_menu_build_f(folder, menu, folder_file, false);
}

int32_t pm_palette_menu_named_directory_menu_append_f(const char* name, int16_t menu) {
    // Does nothing while an error is pending, which also keeps the reset below from wiping out an
    // earlier error.
    if (em_error_occurred_f() || !name) return -1;
    FM_FILE_IDENTIFIER_TYPE file;
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (!named_folder_get_f(name, &folder, &file)) return -1;
    char palettes[256] = "";
    st_string_get_f(palettes, PM_STRING_PALETTES_FOLDER);
    // The Palettes folder is recognised by comparing with its string resource, and only there is
    // the list limited to stance palettes and sub-folders.
    const int32_t document = directory_menu_build_f(&folder, menu, &file, std::strcmp(name, palettes) == 0);
    // A failure while building this menu is not passed on; the caller sees only the document id or
    // -1.
    em_error_reset();
    return document;
}

int32_t pm_palette_menu_named_directory_menu_build_f(const char* name) {
    return pm_palette_menu_named_directory_menu_append_f(name, 0);
}

void pm_palette_menu_save_place_propose(int32_t document) {
    FM_FILE_IDENTIFIER_TYPE file;
    char name[256] = "";
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    // Applies to a stance palette that has no file yet. One that has been saved before keeps its
    // own place, and if the Palettes folder cannot be had the default folder is left alone.
    if (dc_document_kind_get_f(document) != DC_KIND_STANCE_PALETTE ||
        dc_document_file_identifier_get_f(document, &file) || !st_string_get_f(name, PM_STRING_PALETTES_FOLDER) ||
        !named_folder_get_f(name, &folder, &file))
        return;
    fmd_default_folder_set(&folder);
}
