/*
 * Keeps the program's settings in one document of the preferences kind, whose root directory holds
 * a general record and further records found by kind, or by kind and id. Installation supplies the
 * document operations and the command handler; initialization then finds, reads, repairs or
 * creates the document. The getters and setters look that document up anew on each call and work
 * on its records in memory, without saving the file themselves. Setters copy what they are given
 * into the document, while a recent place goes in as a newly made record at the front of its list.
 */
#include "documents/preferences.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "file/file_paths.h"
#include "file/folders.h"

namespace {

void default_exit() { std::exit(EXIT_FAILURE); }
// Shows nothing. Its address also marks that no dialog is installed: the preferences command
// compares the current hook with it to decide whether it is enabled.
int16_t default_dialog(DT_DATA_HNDL, int32_t, int32_t, int32_t, int32_t, int32_t, FM_FILE_IDENTIFIER_TYPE*, int32_t,
                       const char*, uint8_t) {
    return 0;
}

constexpr PF_PREFERENCES_HOOKS kPreferencesDefaults = {default_exit, default_dialog};

const FN_TABLE_RECORD_TYPE preferences_function_table[] = {
    fn_entry(DC_OPERATION_CREATE, &pf_preferences_document_create),
    fn_entry(DC_OPERATION_OPEN, &pf_preferences_document_open),
    fn_entry(DC_OPERATION_SAVE, &pf_preferences_document_save),
    fn_entry(DC_OPERATION_DISPOSE, &pf_preferences_document_dispose),
    {FN_END_KEY, nullptr},
};

// Callers fetch the pointer again after resizing a record instead of keeping the old one;
// general_update does so after growing it.
PF_PREFERENCES_TYPE* general_of(DT_DATA_HNDL record) { return reinterpret_cast<PF_PREFERENCES_TYPE*>(*record); }

// The units start at 1.0 because a value near zero counts as unset, both in general_update and in
// pf_preferences_units_get_f.
void defaults_set(DT_DATA_HNDL record) {
    PF_PREFERENCES_TYPE* p = general_of(record);
    p->control_panel_rect = {0, 0, 0, 0};
    p->close_animations_on_open_and_create = 2;
    p->stage = p->timeline = p->edit_body = p->edit_palette = p->palette_edit_body = 1;
    p->palettes_on_second_screen = 1;
    p->palettes_on_left_of_screen = p->dont_sychronize_windows = p->stop_at_last_frame = 0;
    p->continuous_play = p->smear = p->use_whole_screen = 0;
    p->frame_rate = 0;
    p->tempo = 0.0f;
    p->units = 1.0;
}

// The preferences file: string 15043 beside the resume file, file kind 18.
bool file_identifier_get(FM_FILE_IDENTIFIER_TYPE* out, const char* name) {
    // The copy supplies the location; the kind and the name are then replaced in it.
    fmi_file_identifier_copy_e(&en_resume_file_identifier, out);
    out->file_kind = PF_FILE_KIND;
    fmi_file_identifier_name_set_f(out, name);
    return !fmi_file_identifier_not_real_file_f(out);
}

// Reads the file as the preferences document; -1 (errors on the stack) when it is none.
int32_t read(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) {
    int32_t id = dc_document_read_f(file, permission);
    // A document of another kind is closed and reported as an error, so the caller meets the same
    // -1 with an error on the stack as after a failed read.
    if (id != DC_NO_DOCUMENT && dc_document_kind_get_f(id) != DC_KIND_PREFERENCES) {
        dc_document_dispose_f(id, false);
        em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
        return DC_NO_DOCUMENT;
    }
    return id;
}

// Tells the user and the log, once a run, that the preferences cannot be saved (why: the first
// error on the stack); what is set lasts for the run all the same.
void unsaved_tell(const FM_FILE_IDENTIFIER_TYPE* file) {
    char why[EM_MESSAGE_LENGTH] = "", path[1024] = "", name[256] = "", pattern[256], told[EM_MESSAGE_LENGTH];
    // The reason has to be copied out before the reset below discards it.
    em_error_message_get(why, sizeof why);
    em_error_reset();
    // Where no full path can be had, the bare name goes into the log. Errors from this lookup are
    // dropped by the next reset.
    if (!fm_file_identifier_path_text_get_f(file, path, sizeof path))
        fmi_file_identifier_name_get_f(file, path, sizeof path);
    em_error_reset();
    em_log_printf("Preferences %s cannot be saved: %s", path, why);
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    // Without the string there is no alert, but the log line above has already been written.
    if (!st_string_get_f(pattern, PF_STRING_UNSAVED)) return;
    st_nprintf_f(told, sizeof told, pattern, name, why);
    di_alert_error_message(told);
}

// A new preferences document saved as the preferences file (the user told when it cannot be);
// leaves the program when none can be made.
int32_t create_and_save(const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t id = DC_NO_DOCUMENT;
    dc_document_create_e(DC_KIND_PREFERENCES, &id);
    if (em_error_occurred_f()) {
        em_error_display();
        // The default hook ends the process here. A hook that returns leads to -1, which
        // pf_preferences_initialize_e turns into its failure result.
        pf_preferences_hooks.get().program_exit();
        return DC_NO_DOCUMENT;
    }
    // A failed save is not fatal: the new document stays open, its id is returned and the errors
    // are cleared, so the run goes on with the defaults.
    if (dc_document_save_as_file_e(id, file)) unsaved_tell(file);
    em_error_reset();
    return id;
}

// Grows an older, shorter general record to the present size and gives it units when it
// had none; a general record that is missing altogether is made with the defaults.
void general_update(DT_DATA_HNDL root) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(root, DT_DATA_KIND_PREFERENCES);
    if (!record) {
        record = dt_data_element_add_if_not_found_f(root, DT_DATA_KIND_PREFERENCES);
        if (record) defaults_set(record);
        return;
    }
    // Taken before the record grows, since the size afterwards no longer tells whether the units
    // were stored.
    int32_t old_size = (*record)->size;
    if (old_size < PF_RECORD_SIZE) {
        // A record that cannot grow stays short; pf_preferences_units_get_f checks the size and
        // answers 1.0 for it.
        if (!dt_data_fixed_size_expand_if_needed_f(record, PF_RECORD_SIZE)) return;
        // A record that ended at or before this offset held no part of the units, so whatever the
        // added bytes contain is overwritten.
        if (old_size <= PF_UNITS_OFFSET) general_of(record)->units = 1.0;
    }
    if (std::fabs(general_of(record)->units) < PF_UNITS_ZERO) general_of(record)->units = 1.0;
}

// Copies record over stored, or inserts a duplicate when nothing is stored yet. Either way the
// caller still owns record, and the handle returned is the one inside the document; null means
// failure. dt_data_copy_e returns true when it fails.
DT_DATA_HNDL stored_set(DT_DATA_HNDL record, DT_DATA_HNDL stored) {
    DT_DATA_HNDL root = pf_preferences_directory_hndl_get_f();
    if (!root || !record) return nullptr;
    if (stored) return dt_data_copy_e(record, stored) ? DT_DATA_HNDL{} : stored;
    return dt_data_element_insert_duplicate_e(root, record, -1);
}

DT_DATA_HNDL general_get() { return pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES); }

// The log's line for a damaged preferences file set aside (the defaults take its place).
void damaged_log(const FM_FILE_IDENTIFIER_TYPE* file) {
    // The path lookup may add errors of its own; putting the count back at the end keeps this
    // logging from changing what the caller sees on the stack.
    const int16_t errors = em_error_count_get_f();
    char path[1024] = "";
    if (!fm_file_identifier_path_text_get_f(file, path, sizeof path))
        fmi_file_identifier_name_get_f(file, path, sizeof path);
    em_log_printf("Preferences %s damaged: set aside, the defaults used", path);
    em_error_count_set(errors);
}

} // namespace

// Initialized at compile time, so the defaults are in place before any dynamic initializer of the
// program runs.
constinit hk_hook_table<PF_PREFERENCES_HOOKS> pf_preferences_hooks{kPreferencesDefaults};

void pf_preferences_document_kind_install() {
    dc_function_table_install(DC_KIND_PREFERENCES, preferences_function_table);
    // Both commands share one handler, which tells them apart by their number when it picks the
    // dialog's page.
    for (int16_t command : {PF_COMMAND_PREFERENCES, PF_COMMAND_PREFERENCES_IMPORT_FILTERS})
        ct_command_table_handler_set_f(command, pf_preferences_command_function_dialog);
}

bool pf_preferences_initialize_e() {
    // A preferences document that is already open is used as it is, and no file is read.
    int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES);
    char name[256] = "";
    st_string_get_f(name, PF_STRING_FILE_NAME);
    FM_FILE_IDENTIFIER_TYPE file;
    file_identifier_get(&file, name);
    if (id == DC_NO_DOCUMENT) {
        // Reading and writing is tried first; the second attempt, for reading only, still gets the
        // settings from a file that cannot be opened for writing.
        id = read(&file, FM_READ_WRITE);
        if (em_error_occurred_f()) {
            em_error_reset();
            id = read(&file, FM_READ_ONLY);
        }
    }
    if (id == DC_NO_DOCUMENT) {
        em_error_reset();
        // A preferences file that is there but does not read is kept under a name that says so.
        if (dc_document_file_set_aside_f(&file, DC_STRING_SET_ASIDE)) damaged_log(&file);
        FM_FILE_IDENTIFIER_TYPE older;
        file_identifier_get(&older, PF_OLDER_FILE_NAME);
        id = read(&older, FM_READ_WRITE);
        if (id == DC_NO_DOCUMENT) {
            em_error_reset();
            id = create_and_save(&file);
            // True is the failure result: no preferences document exists.
            if (id == DC_NO_DOCUMENT) return true;
        } else {
            // The older file moves to the present name.
            dc_document_save_as_file_e(id, &file);
            em_error_reset();
        }
    }
    // A root that is no directory (its element kind damaged) could own none of the records kept in it.
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(id);
    // A root that fails this test skips the update and fails the same test again below, which
    // leads to its replacement.
    if (dt_data_directory_validate_f(root, nullptr)) general_update(root);

    // Checked after the update, so the verification also covers a general record that was just
    // added or enlarged.
    if (!dt_data_directory_validate_f(root, nullptr) || !dt_data_verify_f(root, "pf_preferences_initialize_e")) {
        // The damaged document is closed before its file is set aside and a new one is made,
        // leaving a single preferences document for later lookups to find.
        dc_document_dispose_f(id, false);
        em_error_reset();
        // The damaged file is kept under a name that says so and the defaults saved in its place,
        // so the user is told only once.
        if (dc_document_file_set_aside_f(&file, 0)) damaged_log(&file);
        id = create_and_save(&file);
        if (id == DC_NO_DOCUMENT) return true;
        char text[256];
        if (st_string_get_f(text, PF_STRING_DAMAGED)) di_alert_error_message(text);
    }
    dc_document_changed_view_set(id);
    dc_document_remember_resume_file_set(id, false);
    return em_error_occurred_f();
}

DT_DATA_HNDL pf_preferences_directory_hndl_get_f() {
    // Searched for on each call rather than remembered, so a document replaced during
    // initialization leaves no stale handle here.
    int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES);
    return id == DC_NO_DOCUMENT ? DT_DATA_HNDL{} : dc_document_data_hndl_get_f(id);
}

DT_DATA_HNDL pf_preferences_hndl_get_f(int32_t kind) {
    return dt_data_field_hndl_get_f(pf_preferences_directory_hndl_get_f(), kind);
}

DT_DATA_HNDL pf_preferences_hndl_find_f(int32_t kind, int32_t id) {
    DT_DATA_HNDL root = pf_preferences_directory_hndl_get_f();
    return root ? dt_data_element_hndl_find_f(root, kind, id) : DT_DATA_HNDL{};
}

// Keeps one record per kind: storing kind K with id 1 and then K with id 2 overwrites the first.
// The argument stays the caller's to dispose of.
DT_DATA_HNDL pf_preferences_hndl_set_e(DT_DATA_HNDL record) {
    if (!record) return nullptr;
    return stored_set(record, pf_preferences_hndl_get_f(dt_data_kind_get_f(record)));
}

// Matches the id as well as the kind, so K with id 1 and K with id 2 are kept side by side, and
// only a record with both equal is overwritten.
DT_DATA_HNDL pf_preferences_hndl_set_use_id_e(DT_DATA_HNDL record) {
    if (!record) return nullptr;
    return stored_set(record, pf_preferences_hndl_find_f(dt_data_kind_get_f(record), dt_data_id_get_f(record)));
}

int32_t pf_preferences_data_set_f(int32_t kind, const void* data, int32_t length) {
    DT_DATA_HNDL root = pf_preferences_directory_hndl_get_f();
    if (!root || length < 0) return 0;
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(root, kind);
    if (!record) {
        // The new record is made 44 bytes longer than the data: 16 bytes of data ask for 60.
        record = dt_data_element_add_without_template_f(root, -1, kind, length + 44, 0, DT_ELEMENT_KIND_GENERIC);
        if (!record) return 0;
    }
    return dt_data_fixed_size_data_set_f(record, data, length);
}

int32_t pf_preferences_data_get_f(int32_t kind, void* buffer, int32_t length) {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(kind);
    if (!record) return 0;
    // Never more than the record holds, whatever the caller asks for.
    int32_t size = dt_data_fixed_size_data_get_f(record, nullptr, 0);
    dt_data_fixed_size_data_get_f(record, buffer, std::min(length, size));
    // The full size is returned even when less was copied: with a buffer of 8 and a record of 20,
    // 8 bytes are copied and 20 returned, so the caller can tell that data was left out.
    return size;
}

DT_DATA_HNDL pf_preferences_directory_get_or_create_f(int32_t kind) {
    DT_DATA_HNDL stored = pf_preferences_hndl_get_f(kind);
    if (dt_data_directory_validate_f(stored, nullptr)) return stored;
    // A list that is no directory (a damaged file's) holds nothing: a new one takes its place.
    if (stored) dt_data_element_data_hndl_delete(pf_preferences_directory_hndl_get_f(), stored);
    // Without a preferences document there is nowhere to keep the list, so none is made.
    if (!pf_preferences_directory_hndl_get_f()) return nullptr;
    DT_DATA_HNDL list = dt_data_create_without_template_f(kind, DT_DATA_HEADER_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
    if (!list) return nullptr;
    // A duplicate of the list goes into the document, so the local one is disposed of and the
    // stored one returned. An invalid list has to be gone by now, or this call would find it by
    // its kind and copy into it instead of inserting.
    stored = pf_preferences_hndl_set_e(list);
    dt_data_dispose(list);
    return stored;
}

DT_DATA_HNDL pf_preferences_recent_places_directory_hndl_get_or_create_f() {
    return pf_preferences_directory_get_or_create_f(PF_DATA_KIND_RECENT_PLACES);
}

// Puts the place at index 0, so the list runs from newest to oldest. The returned record belongs
// to the list and must not be disposed of by the caller.
DT_DATA_HNDL pf_preferences_recent_place_add_f(const FM_FILE_IDENTIFIER_TYPE* identifier) {
    DT_DATA_HNDL places = pf_preferences_recent_places_directory_hndl_get_or_create_f();
    if (!places || !identifier) return nullptr;
    // Made before any entry is deleted, so failing to create it costs the list nothing.
    FP_FILE_PATH_TYPE record = fp_file_path_create_f();
    if (!record) return nullptr;
    // Adding a listed place again first removes its old entry, which already makes room. Only a
    // place that is new to a full list pushes out the last one, at index PF_RECENT_PLACES_MAX - 1.
    if (FP_FILE_PATH_TYPE listed = fpd_file_path_directory_file_identifier_find_f(places, identifier))
        dt_data_element_data_hndl_delete(places, listed);
    else if (dt_data_element_count_get_f(places) >= PF_RECENT_PLACES_MAX)
        dt_data_element_data_hndl_delete(places, dt_data_element_hndl_get_f(places, PF_RECENT_PLACES_MAX - 1));
    // The path is set before the insertion, and a failure of either step leaves the record outside
    // the list, so it is disposed of here.
    if (fp_file_path_set_e(record, identifier) || dt_data_element_hndl_insert_e(places, record, 0)) {
        dt_data_dispose(record);
        return nullptr;
    }
    return record;
}

DT_DATA_HNDL pf_preferences_recent_file_and_parent_add_f(const FM_FILE_IDENTIFIER_TYPE* identifier) {
    if (!identifier) return nullptr;
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    FM_FILE_IDENTIFIER_TYPE parent;
    int16_t errors = em_error_count_get_f();
    // The folder goes in first so that the file, added after it, ends up at index 0 with its
    // folder at index 1.
    if (dir_file_identifier_directory_get_f(identifier, &folder) &&
        dir_directory_to_file_identifier_f(&folder, &parent))
        pf_preferences_recent_place_add_f(&parent);
    // A folder that cannot be found or added does not count as a failure, so its errors are taken
    // off before the file itself is added.
    em_error_count_set(errors);
    return pf_preferences_recent_place_add_f(identifier);
}

double pf_preferences_units_get_f() {
    DT_DATA_HNDL record = general_get();
    // The size is tested before the units are read, because a shorter record may end before that
    // field.
    if (!record || (*record)->size < PF_RECORD_SIZE) return 1.0;
    double units = general_of(record)->units;
    return std::fabs(units) < PF_UNITS_ZERO ? 1.0 : units;
}

char* pf_preferences_units_name_get_f(char* buffer) {
    // The exact comparison works because the default is assigned as 1.0 and not calculated; any
    // other value, such as 2.54, selects the second name.
    st_indexed_str_get_f(PF_STRING_LIST_UNITS, pf_preferences_units_get_f() == 1.0 ? 0 : 1, buffer);
    return buffer;
}

uint8_t pf_preferences_command_function_dialog(int16_t command, intptr_t, int32_t, char phase) {
    if (phase != 0 && phase != 1) return 255;
    // Without the dialog (its owner not installed) the command would do nothing: disabled.
    if (phase == 0) return pf_preferences_hooks.get().dialog_do != pf_preferences_hooks.defaults().dialog_do;
    // Without a general record no dialog opens, though the command still returns 1.
    if (phase == 1 && general_get()) {
        const int32_t page = command == PF_COMMAND_PREFERENCES_IMPORT_FILTERS ? PF_PAGE_IMPORT_FILTERS : PF_PAGE_ALL;
        char title[256] = "";
        cm_command_name_get_f(command, title);
        pf_preferences_hooks.get().dialog_do(nullptr, page, 0, 0, 0, -1, nullptr, 0, title, true);
    }
    return 1;
}

void pf_preferences_document_create(int32_t id) {
    DT_DATA_HNDL root = dt_data_create_f(DT_DATA_KIND_PREFERENCES_DIRECTORY, id, 0);
    if (!root) return;
    // The directory is attached to the document first and then filled in place through the same
    // handle.
    dc_document_data_hndl_set(id, root);
    DT_DATA_HNDL general = dt_data_element_add_if_not_found_f(root, DT_DATA_KIND_PREFERENCES);
    if (general) defaults_set(general);
}

// Opening, saving and disposing go to the functions shared by data documents; only creation needs
// steps of its own for this kind.
bool pf_preferences_document_open(int32_t id, int32_t) { return dc_document_data_read_e(id); }

bool pf_preferences_document_save(int32_t id, int32_t file_reference) {
    return dc_data_document_function_save_e(id, file_reference);
}

void pf_preferences_document_dispose(int32_t id) { dc_data_document_function_dispose(id); }
