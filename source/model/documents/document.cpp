#include "documents/document.h"

#include <cstring>
#include <string>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/window_registry_hooks.h"
#include "dt_data/dt_data_file.h"
#include "documents/recovery_copy.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_formats.h"
#include "host/files/files.h"

DC_DOCUMENT_DIRECTORY_ENTRY_TYPE dc_document_directory[DC_DOCUMENT_COUNT];
int32_t dc_resume_file_document_id = DC_NO_DOCUMENT;
// Conversion jobs are files of a kind of their own, ".zvjob".
const int16_t dc_document_file_kind_array[DC_KIND_COUNT] = {1, 2, 3, 6, 6, 11, 19, 6, 20};

namespace {

constexpr uint8_t kMacRomanEllipsis = 0xC9;

const FN_TABLE_RECORD_TYPE generic_function_table[] = {
    fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    {FN_END_KEY, nullptr},
};

} // namespace

FN_DIRECTORY_RECORD_TYPE dc_function_directory[DC_KIND_COUNT] = {
    {DC_KIND_DANCE, nullptr},
    {DC_KIND_STANCE_PALETTE, nullptr},
    {DC_KIND_PALETTE_MENU, nullptr},
    {DC_KIND_RESUME_FILE, nullptr},
    {DC_KIND_PREFERENCES, nullptr},
    {DC_KIND_SKELETON, nullptr},
    {DC_KIND_GENERIC, generic_function_table},
    {DC_KIND_JOB, nullptr},
    {FN_END_KEY, nullptr},
};

namespace {

// ---- Hooks ----

void default_broadcast(int32_t, int16_t, uint8_t, int16_t, intptr_t) {}
int32_t default_window_document(int32_t) { return DC_NO_DOCUMENT; }
int16_t default_window_kind(int32_t) { return -1; }
void default_title_set(int32_t, const char*) {}
void default_window(int32_t) {}
void default_document(int32_t) {}
bool default_auto_add(int32_t) { return false; }
bool default_resume_add(int32_t, int32_t) { return false; }
bool default_save_file_name(FM_FILE_IDENTIFIER_TYPE*, const char*, const char*, int32_t) { return false; }
void default_windows_create(int32_t, bool, bool, bool, bool) {}
bool default_dances_close(int16_t) { return true; }

constexpr DC_DOCUMENT_HOOKS kDocumentDefaults = {
    default_broadcast,      default_window_document, default_window_kind, default_title_set, default_window,
    default_document,       default_auto_add,        default_resume_add,  default_document,  default_save_file_name,
    default_windows_create, default_dances_close,    default_document};

// The next window of the document (-1 any) after `after` (-2 from the start), in window-id
// order or front to back; -1 when none.
int32_t window_find(int32_t document, int32_t after, bool front_to_back, int16_t layer = -1) {
    return vwh_window_registry_hooks.get().find_layer_f(document, -1, after, front_to_back ? 1 : 0, layer);
}

bool has_window(int32_t id) { return window_find(id, -2, false) != -1; }

// Disposes every window of the document (-1: every window).
void windows_dispose(int32_t document) {
    for (int32_t window = window_find(document, -2, false); window != -1; window = window_find(document, window, false))
        dc_document_hooks.get().window_dispose(window);
}

// ---- Blocks ----

// The document's block; valid until the next allocation or call out.
DC_DOCUMENT_BLOCK_TYPE* block(int32_t id) {
    if (id < 0 || id >= DC_DOCUMENT_COUNT) return nullptr;
    DC_DOCUMENT_HNDL h = dc_document_directory[id].document;
    return h ? *h : nullptr;
}

fn_function_type operation_get(int16_t kind, int16_t operation) {
    return fn_function_ptr_get_f(dc_function_directory, kind, operation);
}

template <class F>
F operation(int32_t id, int16_t op) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? fn_function_cast<F>(operation_get(d->kind, op)) : nullptr;
}

void enable_handle_if(bool changed) {
    if (changed) cm_commands_enable_handle();
}

// The document's present state becomes the one its file holds.
void saved_state_mark(int32_t id) {
    DC_DOCUMENT_DIRECTORY_ENTRY_TYPE& entry = dc_document_directory[id];
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    entry.saved_stamp = d->command_stamp;
    entry.saved_undone = d->undo_state == DC_UNDO_CAN_REDO;
    entry.clean_step = 0;
    entry.changed_beyond_undo = 0;
    entry.step_to_mark = 0;
}

// Sets / clears the changed flag alone, asking for command enabling when it changed.
void changed_flag_set(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    const bool was = d->changed;
    d->changed = 1;
    enable_handle_if(!was);
}

void changed_flag_clear(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    const bool was = d->changed;
    d->changed = 0;
    enable_handle_if(was);
}

// Whether the document, after an undo or a redo, holds what its file holds.
bool saved_state_reached(int32_t id) {
    const DC_DOCUMENT_DIRECTORY_ENTRY_TYPE& entry = dc_document_directory[id];
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    const bool undone = d->undo_state == DC_UNDO_CAN_REDO;
    if (entry.changed_beyond_undo) return false;
    if (d->command_stamp == entry.saved_stamp && undone == static_cast<bool>(entry.saved_undone)) return true;
    return entry.clean_step != 0 && d->command_stamp == entry.clean_step && undone;
}

// ---- The file header ----

bool header_write_e(int32_t reference, int16_t kind, int32_t stamp) {
    const auto k = static_cast<uint16_t>(kind);
    const auto s = static_cast<uint32_t>(stamp);
    const unsigned char bytes[DC_HEADER_SIZE] = {0,
                                                 0,
                                                 static_cast<unsigned char>(k >> 8),
                                                 static_cast<unsigned char>(k),
                                                 0,
                                                 0,
                                                 static_cast<unsigned char>(s >> 24),
                                                 static_cast<unsigned char>(s >> 16),
                                                 static_cast<unsigned char>(s >> 8),
                                                 static_cast<unsigned char>(s)};
    if (fm_file_position_set_e(reference, 0, FM_FROM_START)) return true;
    fm_file_write_f(reference, bytes, DC_HEADER_SIZE);
    return em_error_occurred_f();
}

int16_t be16(const unsigned char* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

int32_t be32(const unsigned char* p) {
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

// ---- Saving ----

// Sets the error action to saving or opening the file `identifier` names, as the user reads it
// (a long name shortened in its middle, so that it fits the alert).
void action_set(int16_t action, const FM_FILE_IDENTIFIER_TYPE& identifier) {
    char name[256], shortened[FM_MESSAGE_NAME_LENGTH + 1];
    fmi_file_identifier_name_get_f(&identifier, name, sizeof name);
    em_error_action_set(action);
    em_error_action_object_set(st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH));
}

// Names the file in the first error of a failed opening: a file that ends before its data is
// damaged or incomplete; any other failure says the file cannot be opened, and why.
void open_failure_name(const FM_FILE_IDENTIFIER_TYPE& identifier) {
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    if (!em_error_first_get(&code, &manager, &level)) return;
    char name[256];
    fmi_file_identifier_name_get_f(&identifier, name, sizeof name);
    const bool ended = manager == EM_MANAGER_PLATFORM && code == HF_EOF_ERR;
    fm_error_message_file_name(name, ended ? DC_STRING_INCOMPLETE : FM_STRING_CANNOT_OPEN);
}

// Tells the user that the document's file holds `extra` bytes after the document's end.
void extra_data_tell(int32_t id, int32_t extra) {
    char name[256], shortened[FM_MESSAGE_NAME_LENGTH + 1], format[256], text[256];
    dc_document_name_get(id, name);
    st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH);
    if (!st_string_get_f(format, DC_STRING_EXTRA_DATA)) return;
    st_nprintf_f(text, sizeof text, format, shortened, extra);
    di_alert_error_message(text);
}

// Writes the document, as it is now, into a new temporary file beside the file `target` names
// (beside what a symbolic link points at) and renames it into that file's place; with `replace`
// false, only while no item has target's name (-48 otherwise). Whether the new file is in
// place, held open in *reference: nothing on disk changes otherwise, and the error says why.
// Only syncing the folder may fail with the file in place (an error all the same).
bool temporary_write_f(int32_t id, const FM_FILE_IDENTIFIER_TYPE& target, int32_t* reference, bool replace = true) {
    const int16_t kind = block(id)->kind;
    const int32_t stamp = block(id)->command_stamp;
    action_set(1, target);
    FM_FILE_IDENTIFIER_TYPE temporary;
    if (fm_file_temporary_create_e(&target, &temporary)) return false;
    *reference = fm_file_disk_space_check_f(&temporary, static_cast<uint32_t>(dc_document_size_get_f(id)))
                     ? fm_file_open_f(&temporary, FM_READ_WRITE)
                     : -1;
    if (*reference == -1) {
        fm_file_delete_e(&temporary);
        return false;
    }
    // Each step runs only while no error is on the stack; a window or the kind's save may
    // also close the document, which ends the save.
    auto going = [id] {
        if (em_error_occurred_f()) return false;
        if (block(id)) return true;
        em_error_report(DC_ERROR_MAKE_OR_READ, EM_MANAGER_DOCUMENT);
        return false;
    };
    header_write_e(*reference, DC_KIND_NONE, stamp);
    if (going()) dc_document_hooks.get().window_broadcast(id, -1, 0, DC_WINDOW_MESSAGE_SAVE_DATA, 0);
    if (going()) {
        if (auto save = operation<dc_save_function_type>(id, DC_OPERATION_SAVE)) save(id, *reference);
    }
    // The kind's save may choose another file kind (a dance kept in the older format): the file
    // being written takes that kind's type.
    if (going() && block(id)->file_identifier.file_kind != temporary.file_kind) {
        temporary.file_kind = block(id)->file_identifier.file_kind;
        fm_file_type_and_creator_set_e(&temporary, fm_file_kind_type_get_f(temporary.file_kind), FM_CREATOR);
    }
    if (going()) {
        const int32_t end = fm_file_position_get_f(*reference);
        if (!em_error_occurred_f()) fm_file_eof_set(*reference, end);
    }
    if (going() && !header_write_e(*reference, kind, stamp)) fm_file_flush(*reference);
    bool replaced = false;
    if (going() && replace) {
        fm_file_temporary_replace_e(&temporary, &target, &replaced);
    } else if (going()) {
        fm_file_temporary_place_e(&temporary, &target, &replaced);
    }
    if (!replaced) {
        fm_file_close(*reference);
        fm_file_delete_e(&temporary);
    }
    return replaced;
}

// Saves the document through a temporary file into the file its identifier names; on success
// the document holds the new file open and is unchanged. Nothing on disk changes on failure,
// except when only syncing the folder failed: the new file is then in place, open in the
// document, which stays changed. `moved` (optional) tells whether the document's file is now the
// new one. Returns the error state.
bool save_through_temporary_e(int32_t id, bool* moved = nullptr) {
    if (moved) *moved = false;
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d || em_error_occurred_f()) return em_error_occurred_f();
    const FM_FILE_IDENTIFIER_TYPE target = d->file_identifier;
    int32_t reference = -1;
    if (!temporary_write_f(id, target, &reference)) return true;
    if (moved) *moved = true;
    DC_DOCUMENT_BLOCK_TYPE* w = block(id);
    if (w->file_reference != -1) fm_file_close(w->file_reference);
    w->file_reference = reference;
    w->file_open = 1;
    w->read_only = 0;
    // Held for writing as an opened document is (the save's own hold on it has ended); should
    // another program have taken it in between, it is theirs and the document read-only.
    const int16_t before_lock = em_error_count_get_f();
    if (fm_file_lock_e(reference)) {
        em_error_count_set(before_lock);
        w->read_only = 1;
    }
    if (!em_error_occurred_f()) {
        w->changed = 0;
        w->changed_view = 0;
        saved_state_mark(id);
    }
    cm_commands_enable_handle();
    // The log keeps every file saved (a path that cannot be had is no failure of the save).
    const int16_t errors = em_error_count_get_f();
    char path[1024];
    if (!fm_file_identifier_path_text_get_f(&target, path, sizeof path))
        fmi_file_identifier_name_get_f(&target, path, sizeof path);
    em_log_printf("Saved %s", path);
    em_error_count_set(errors);
    // What the kind keeps beside the file (a preview) is made for the file now in place.
    if (!em_error_occurred_f())
        if (auto saved = operation<dc_saved_function_type>(id, DC_OPERATION_SAVED)) saved(id, &target);
    return em_error_occurred_f();
}

// Tells the user that the document's file was deleted while it was open.
void file_gone_tell(int32_t id) {
    char name[256], shortened[FM_MESSAGE_NAME_LENGTH + 1], format[256], text[256];
    dc_document_name_get(id, name);
    st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH);
    if (!st_string_get_f(format, DC_STRING_FILE_GONE)) return;
    st_nprintf_f(text, sizeof text, format, shortened);
    di_alert_error_message(text);
}

// Whether `identifier` names the file the document holds open.
bool same_file_f(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d || !d->file_open) return false;
    if (fm_file_identifiers_equal(&d->file_identifier, identifier)) return true;
    const int32_t reference = d->file_reference;
    return reference > 0 && fm_reference_number_get_f(identifier) == reference;
}

// Saves the document into a file other than its own, which becomes its file; on failure the
// document keeps its previous identifier and file. Returns the error state.
bool save_to_new_file_e(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier, bool offer_to_palette_menu) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return em_error_occurred_f();
    const FM_FILE_IDENTIFIER_TYPE previous = d->file_identifier;
    d->file_identifier = *identifier;
    d->file_identifier.file_kind = dc_document_kind_file_kind_get_f(d->kind);
    action_set(1, d->file_identifier);
    bool moved = false;
    if (save_through_temporary_e(id, &moved) && !moved) {
        if ((d = block(id))) d->file_identifier = previous;
        return true;
    }
    dc_document_window_titles_update_f(id);
    if (offer_to_palette_menu) dc_document_palette_menus_offer_f(id);
    return em_error_occurred_f();
}

// Whether the document's format has a default extension; it goes into `extension`.
bool default_extension_get(int32_t id, char* extension) {
    return ffr_file_format_extension_default_get_f(dc_document_file_format_get_f(id), extension) && extension[0];
}

// Appends the extension to the name, with a dot before it unless it has one.
void extension_append(std::string& name, const char* extension) {
    if (extension[0] != '.') name += '.';
    name += extension;
}

// A file name (host bytes) with the default extension of the document's format after it, when
// it has one, shortened before the extension when too long.
std::string with_default_extension(int32_t id, const char* base) {
    std::string named = base;
    char extension[FM_EXTENSION_LENGTH];
    if (default_extension_get(id, extension)) extension_append(named, extension);
    hf_name_fit(named);
    return named;
}

// Records the document in the resume document being built while quitting.
void resume_record(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d || dc_resume_file_document_id == DC_NO_DOCUMENT || id == dc_resume_file_document_id) return;
    if (!d->remember_resume_file) return;
    const int16_t kind = d->kind;
    if (!mm_memory_check_f() && kind != DC_KIND_PALETTE_MENU) return;
    dc_document_file_follow_f(id); // the next start looks for the file where it is now
    dc_document_hooks.get().resume_file_document_add_f(dc_resume_file_document_id, id);
}

// Detaches a document from its file: it becomes an untitled copy.
void detach(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (d->file_reference != -1) fm_file_close(d->file_reference);
    d->file_reference = -1;
    d->file_open = 0;
    d->file_identifier.name[0] = 0;
}

// Opens the file and reads the document it holds; the id, or -1 with the errors reported.
int32_t document_read(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission);

// Only the view changed (its windows moved, a list scrolled): kept without asking, the windows'
// places with it while they stand. A failure stays on the error stack.
void view_keep(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (d && d->file_open && !d->read_only && d->changed_view && !d->changed) dc_document_save_existing_e(id);
}

// Disposes the document until its slot is free.
void dispose_completely(int32_t id) {
    while (block(id) && dc_document_dispose_f(id, true) > 0) {}
}

// The quitting sequence up to saving the resume file; false when the user cancelled.
bool state_save_begin(bool interactive) {
    em_error_reset();
    int32_t resume = DC_NO_DOCUMENT;
    if (dc_document_create_e(DC_KIND_RESUME_FILE, &resume)) em_error_reset();
    dc_resume_file_document_id = resume;
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) {
        if (id == resume || !block(id)) continue;
        if (!dc_document_save_changes_f(id, interactive) && interactive) {
            dc_document_dispose(resume);
            dc_resume_file_document_id = DC_NO_DOCUMENT;
            return false;
        }
    }
    if (resume != DC_NO_DOCUMENT) dc_document_hooks.get().resume_file_save(resume);
    return true;
}

} // namespace

bool dc_document_file_follow_f(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d || !d->file_open || d->file_reference == -1) return true;
    FM_FILE_IDENTIFIER_TYPE now = d->file_identifier;
    if (fm_file_open_follow_f(d->file_reference, &now) != HF_NO_ERR) return fm_file_exists_f(&d->file_identifier);
    if (std::memcmp(&now, &d->file_identifier, sizeof now) == 0) return true;
    d->file_identifier = now;
    dc_document_window_titles_update_f(id);
    return true;
}


constinit hk_hook_table<DC_DOCUMENT_HOOKS> dc_document_hooks{kDocumentDefaults};

void dc_initialize() {
    for (auto& entry : dc_document_directory) entry.document = nullptr;
    cm_document_hooks.install({dc_top_document_find_layer_f, dc_window_document_find_f});
}

bool dc_function_table_install(int16_t kind, const FN_TABLE_RECORD_TYPE* table) {
    for (FN_DIRECTORY_RECORD_TYPE* entry = dc_function_directory; entry->key != FN_END_KEY; ++entry) {
        if (entry->key != kind) continue;
        entry->table = table;
        return true;
    }
    return false;
}

// ---- Lookup and accessors ----

DC_DOCUMENT_HNDL dc_document_hndl_get_f(int32_t id) {
    return id >= 0 && id < DC_DOCUMENT_COUNT ? dc_document_directory[id].document : nullptr;
}

int32_t dc_document_find_f(int32_t after, int16_t kind) {
    int32_t slot = 0;
    if (after != DC_FIND_FROM_START) {
        while (slot < DC_DOCUMENT_COUNT && dc_document_directory[slot].id != after) ++slot;
        if (slot == DC_DOCUMENT_COUNT) return DC_NO_DOCUMENT;
        ++slot;
    }
    for (; slot < DC_DOCUMENT_COUNT; ++slot) {
        const DC_DOCUMENT_BLOCK_TYPE* d = block(slot);
        if (d && (kind == DC_KIND_ANY || d->kind == kind)) return dc_document_directory[slot].id;
    }
    return DC_NO_DOCUMENT;
}

int16_t dc_document_kind_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->kind : DC_KIND_NONE;
}

DT_DATA_HNDL dc_document_data_hndl_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->data_hndl : nullptr;
}

void dc_document_data_hndl_set(int32_t id, DT_DATA_HNDL root) {
    if (DC_DOCUMENT_BLOCK_TYPE* d = block(id)) d->data_hndl = root;
}

int32_t dc_document_command_stamp_last_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->command_stamp : 0;
}

int32_t dc_document_command_stamp_next_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->command_stamp + 1 : 0;
}

int16_t dc_document_command_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->command : 0;
}

bool dc_document_changed_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d && d->changed;
}

bool dc_document_changed_view_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d && d->changed_view;
}

int16_t dc_document_undo_state_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->undo_state : DC_UNDO_NOTHING;
}

void dc_document_undo_state_set(int32_t id, int16_t state) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    const int16_t was = d->undo_state;
    d->undo_state = state;
    const auto undo_or_redo = [](int16_t s) { return s == DC_UNDO_CAN_UNDO || s == DC_UNDO_CAN_REDO; };
    if (was == state || !undo_or_redo(was) || !undo_or_redo(state)) return;
    if (saved_state_reached(id))
        changed_flag_clear(id);
    else
        changed_flag_set(id);
}

DT_DATA_HNDL dc_document_undo_data_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->undo_data_hndl : nullptr;
}

void dc_document_undo_data_set(int32_t id, DT_DATA_HNDL record) {
    if (DC_DOCUMENT_BLOCK_TYPE* d = block(id)) d->undo_data_hndl = record;
}

bool dc_document_remember_resume_file_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d && d->remember_resume_file;
}

void dc_document_remember_resume_file_set(int32_t id, bool remember) {
    if (DC_DOCUMENT_BLOCK_TYPE* d = block(id)) d->remember_resume_file = remember ? 1 : 0;
}

int32_t dc_document_reference_add_f(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return DC_NO_DOCUMENT;
    ++d->reference_count;
    return id;
}

int32_t dc_document_reference_remove_f(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return -1;
    if (d->reference_count > 0) --d->reference_count;
    return d->reference_count;
}

int32_t dc_document_reference_count_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? d->reference_count : 0;
}

int16_t dc_document_kind_file_kind_get_f(int16_t kind) {
    return kind >= 0 && kind < DC_KIND_COUNT ? dc_document_file_kind_array[kind] : FM_FILE_KIND_NONE;
}

int16_t dc_document_file_kind_get_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d ? dc_document_kind_file_kind_get_f(d->kind) : FM_FILE_KIND_NONE;
}

int32_t dc_document_file_format_get_f(int32_t id) { return fm_file_kind_format_get_f(dc_document_file_kind_get_f(id)); }

void dc_document_kind_name_get(int32_t id, char* buffer) {
    buffer[0] = 0;
    const int16_t file_kind = dc_document_file_kind_get_f(id);
    if (file_kind != FM_FILE_KIND_NONE) fm_file_kind_name_get_f(file_kind, buffer);
}

bool dc_document_file_kind_set_e(int32_t id, int16_t file_kind) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return em_error_occurred_f();
    d->file_identifier.file_kind = file_kind;
    if (!d->file_open) return em_error_occurred_f();
    const FM_FILE_IDENTIFIER_TYPE identifier = d->file_identifier;
    return fm_file_kind_set_e(&identifier);
}

bool dc_document_file_identifier_get_f(int32_t id, FM_FILE_IDENTIFIER_TYPE* identifier) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (d && d->file_open) {
        *identifier = d->file_identifier;
        return true;
    }
    fmi_file_identifier_null_set(identifier);
    char name[256];
    dc_document_name_get(id, name);
    fmi_file_identifier_name_set_f(identifier, name);
    identifier->file_kind = d ? d->file_identifier.file_kind : FM_FILE_KIND_NONE;
    return false;
}

bool dc_document_file_path_set_f(int32_t id, FP_FILE_PATH_TYPE path) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d || !d->file_open) return false;
    const FM_FILE_IDENTIFIER_TYPE identifier = d->file_identifier;
    return !fp_file_path_set_e(path, &identifier);
}

int32_t dc_document_find_by_file_idenitier_f(const FM_FILE_IDENTIFIER_TYPE* identifier) {
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) {
        const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
        if (d && d->file_open && fm_file_identifiers_equal(&d->file_identifier, identifier)) return id;
    }
    return DC_NO_DOCUMENT;
}

int32_t dc_document_find_any_by_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* identifier) {
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) {
        if (!block(id)) continue;
        FM_FILE_IDENTIFIER_TYPE own;
        dc_document_file_identifier_get_f(id, &own);
        if (fm_file_identifiers_equal(&own, identifier)) return id;
    }
    return DC_NO_DOCUMENT;
}

int32_t dc_top_document_find_layer_f(int16_t kind, int16_t layer) {
    for (int32_t window = window_find(-1, -2, true, layer); window != -1;
         window = window_find(-1, window, true, layer)) {
        const int32_t id = dc_window_document_find_f(window, kind);
        if (id != DC_NO_DOCUMENT) return id;
    }
    return DC_NO_DOCUMENT;
}

int32_t dc_top_document_find_f(int16_t kind) { return dc_top_document_find_layer_f(kind, -1); }

int32_t dc_window_document_find_f(int32_t window, int16_t kind) {
    if (window == -1) return DC_NO_DOCUMENT;
    const int32_t id = dc_document_hooks.get().window_document_id_get_f(window);
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    return d && (kind == DC_KIND_ANY || d->kind == kind) ? id : DC_NO_DOCUMENT;
}

// ---- Creating and opening ----

int32_t dc_document_allocate_f(int16_t kind) {
    int32_t slot = 0;
    while (slot < DC_DOCUMENT_COUNT && dc_document_directory[slot].document) ++slot;
    if (slot == DC_DOCUMENT_COUNT) {
        em_error_report(DC_ERROR_TOO_MANY_DOCUMENTS, EM_MANAGER_DOCUMENT);
        return DC_NO_DOCUMENT;
    }
    DC_DOCUMENT_HNDL h = mm_handle_create_clear_f(sizeof(DC_DOCUMENT_BLOCK_TYPE)).as<DC_DOCUMENT_BLOCK_TYPE>();
    if (!h) {
        em_error_report(DC_ERROR_MAKE_OR_READ, EM_MANAGER_DOCUMENT);
        return DC_NO_DOCUMENT;
    }
    DC_DOCUMENT_BLOCK_TYPE* d = *h;
    fmi_file_identifier_null_set(&d->file_identifier);
    d->file_identifier.file_kind = dc_document_kind_file_kind_get_f(kind);
    d->kind = kind;
    d->id = slot;
    d->file_reference = -1;
    d->command_stamp = 1;
    d->undo_state = DC_UNDO_NOTHING;
    d->remember_resume_file = 1;
    d->reference_count = 1;
    dc_document_directory[slot].id = static_cast<int16_t>(slot);
    dc_document_directory[slot].document = h;
    dc_document_directory[slot].untitled_number = 0;
    saved_state_mark(slot);
    // What is enabled depends on the documents open (Close All, Save All ...).
    cm_commands_enable_handle();
    return slot;
}

bool dc_document_create_e(int16_t kind, int32_t* id) {
    *id = dc_document_allocate_f(kind);
    if (*id == DC_NO_DOCUMENT) return true;
    if (auto create = fn_function_cast<dc_create_function_type>(operation_get(kind, DC_OPERATION_CREATE))) create(*id);
    if (em_error_occurred_f()) {
        dispose_completely(*id);
        *id = DC_NO_DOCUMENT;
        return true;
    }
    return false;
}

int32_t dc_document_read_f(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission) {
    action_set(2, *identifier);
    const int32_t id = document_read(identifier, permission);
    if (id == DC_NO_DOCUMENT) open_failure_name(*identifier);
    return id;
}

namespace {

int32_t document_read(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission) {
    const int16_t errors = em_error_count_get_f();
    const int32_t reference = fm_file_open_f(identifier, permission);
    if (reference == -1) return DC_NO_DOCUMENT;
    // A file another program holds for writing is theirs: opened read-only here, it is saved
    // elsewhere, never over their work.
    if (permission == FM_READ_WRITE && fm_file_lock_e(reference)) {
        fm_file_close(reference);
        return DC_NO_DOCUMENT;
    }
    unsigned char header[DC_HEADER_SIZE];
    if (fm_file_read_f(reference, header, DC_HEADER_SIZE) != DC_HEADER_SIZE) {
        em_error_count_set(errors); // too short for a header: no document, not one cut short
        em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
        fm_file_close(reference);
        return DC_NO_DOCUMENT;
    }
    const int16_t kind = be16(header + 2);
    if (kind == DC_KIND_NONE || kind < 0 || kind >= DC_KIND_COUNT) {
        em_error_report(kind == DC_KIND_NONE ? DC_ERROR_UNFINISHED_SAVE : DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
        fm_file_close(reference);
        return DC_NO_DOCUMENT;
    }
    // A kind whose operations are not installed could not be saved back: refuse it.
    auto open = fn_function_cast<dc_open_function_type>(operation_get(kind, DC_OPERATION_OPEN));
    const int32_t id = open ? dc_document_allocate_f(kind) : DC_NO_DOCUMENT;
    if (id == DC_NO_DOCUMENT) {
        em_error_report(DC_ERROR_MAKE_OR_READ, EM_MANAGER_DOCUMENT);
        fm_file_close(reference);
        return DC_NO_DOCUMENT;
    }
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    d->file_open = 1;
    d->file_reference = reference;
    d->file_identifier = *identifier;
    d->file_identifier.file_kind = dc_document_kind_file_kind_get_f(kind);
    d->command_stamp = be32(header + 6);
    d->read_only = permission == FM_READ_ONLY ? 1 : 0;
    saved_state_mark(id);
    open(id, reference);
    if (em_error_occurred_f()) {
        em_error_report(DC_ERROR_MAKE_OR_READ, EM_MANAGER_DOCUMENT);
        dispose_completely(id);
        return DC_NO_DOCUMENT;
    }
    return id;
}

} // namespace

int32_t dc_document_open(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission) {
    int32_t id = dc_document_find_by_file_idenitier_f(identifier);
    if (id != DC_NO_DOCUMENT) {
        if (has_window(id)) {
            dc_document_hooks.get().document_select(id);
            em_error_reset();
        }
        return id;
    }
    id = dc_document_read_f(identifier, permission);
    if (id == DC_NO_DOCUMENT) return id;
    if (dc_document_windows_open_e(id)) {
        dispose_completely(id);
        return DC_NO_DOCUMENT;
    }
    if (!block(id)) return DC_NO_DOCUMENT;
    if (fm_file_stationery_get_f(identifier)) {
        detach(id);
        dc_document_window_titles_update_f(id);
    } else {
        dc_document_palette_menus_offer_f(id);
    }
    return id;
}

bool dc_document_windows_open_e(int32_t id) {
    auto windows_open = operation<dc_windows_open_function_type>(id, DC_OPERATION_WINDOWS_OPEN);
    if (!windows_open) return false;
    windows_open(id);
    return em_error_occurred_f();
}

int32_t dc_document_open_without_windows_f(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission) {
    int32_t id = dc_document_find_by_file_idenitier_f(identifier);
    if (id != DC_NO_DOCUMENT) return dc_document_reference_add_f(id);
    id = dc_document_read_f(identifier, permission);
    if (id == DC_NO_DOCUMENT) return id;
    detach(id);
    block(id)->read_only = 0;
    return id;
}

int16_t dc_document_file_path_open_f(FP_FILE_PATH_TYPE path, int16_t, bool with_windows, bool search, bool locate,
                                     int32_t* id, DT_DATA_HNDL further_paths) {
    *id = DC_NO_DOCUMENT;
    int16_t found = fp_file_path_update_e(path);
    if (found != 1 && further_paths && fp_file_path_search_array_for_file_f(path, further_paths)) found = 1;
    if (found != 1 && (search || locate)) found = fp_file_path_locate_file_f(path);
    if (found != 1) return found;
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    fp_file_identifier_set_e(path, &file);
    auto open = with_windows ? dc_document_open : dc_document_open_without_windows_f;
    *id = open(&file, FM_READ_WRITE);
    if (em_error_occurred_f()) {
        em_error_reset();
        *id = open(&file, FM_READ_ONLY);
    }
    return found;
}

bool dc_document_data_read_e(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return em_error_occurred_f();
    // The document ends where its tree does: what a file holds after it is never read.
    const int32_t reference = d->file_reference;
    const int32_t start = fm_file_position_get_f(reference);
    const int32_t extent = dt_data_file_extent_get_f(reference);
    DT_DATA_HNDL root = dt_data_file_read_f(reference);
    if (!root) return em_error_occurred_f();
    if (!dtvr_data_version_compatable_check_f(root)) {
        dt_data_dispose(root);
        return em_error_occurred_f();
    }
    dc_document_data_hndl_set(id, root);
    dt_data_id_set(root, id);
    const int16_t errors = em_error_count_get_f();
    const int64_t extra = extent < 0 ? 0 : int64_t{fm_file_length_get_f(reference)} - start - extent;
    em_error_count_set(errors);
    if (extra > 0) extra_data_tell(id, static_cast<int32_t>(extra));
    return em_error_occurred_f();
}

int32_t dc_document_duplicate_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return DC_NO_DOCUMENT;
    const int16_t kind = d->kind;
    const int32_t stamp = d->command_stamp;
    const DT_DATA_HNDL tree = d->data_hndl;
    int32_t copy = DC_NO_DOCUMENT;
    if (dc_document_create_e(kind, &copy)) return DC_NO_DOCUMENT;
    dc_document_undo_set(copy, stamp);
    saved_state_mark(copy); // a copy's stamp is no step of its own
    if (!tree) return copy;
    DT_DATA_HNDL duplicate = dt_data_duplicate_f(tree);
    if (!duplicate) {
        dispose_completely(copy);
        return DC_NO_DOCUMENT;
    }
    DC_DOCUMENT_BLOCK_TYPE* c = block(copy);
    const DT_DATA_HNDL created = c->data_hndl;
    c->data_hndl = duplicate;
    dt_data_dispose(created);
    return copy;
}

// ---- Saving ----

bool dc_document_save_existing_e(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return em_error_occurred_f();
    // A read-only file is never written over, and there is nowhere to save without a file.
    if (d->read_only || !d->file_open) {
        action_set(1, d->file_identifier);
        em_error_report(d->read_only ? HF_WRITE_PERMISSION_ERR : HF_REF_NUM_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    // A file deleted while open is not made again where it was.
    if (!dc_document_file_follow_f(id)) {
        action_set(1, block(id)->file_identifier);
        em_error_report(HF_FILE_NOT_FOUND_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    return save_through_temporary_e(id);
}

bool dc_document_save_e(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return em_error_occurred_f();
    if (d->file_open && !d->read_only) {
        if (dc_document_file_follow_f(id)) return dc_document_save_existing_e(id);
        file_gone_tell(id);
        return dc_document_save_as_e(id);
    }
    if (d->read_only) {
        char name[256], format[256], text[256];
        dc_document_name_get(id, name);
        if (!st_string_get_f(format, DC_STRING_READ_ONLY_ALERT)) st_str_copy_f(format, "%s", sizeof format);
        st_nprintf_f(text, sizeof text, format, name);
        di_alert_error_message(text);
    }
    return dc_document_save_as_e(id);
}

bool dc_document_save_as_e(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return em_error_occurred_f();
    char name[256], format[256], prompt[256], proposed[256];
    dc_document_name_get(id, name);
    if (!st_indexed_str_get_f(DC_STRING_LIST, 1, format)) st_str_copy_f(format, "%s", sizeof format);
    st_nprintf_f(prompt, sizeof prompt, format, name);
    d = block(id);
    st_str_copy_f(proposed, d->file_identifier.name, sizeof proposed);
    const int32_t file_format = dc_document_file_format_get_f(id);
    char extension[FM_EXTENSION_LENGTH];
    if (!proposed[0] && default_extension_get(id, extension)) {
        char base[256];
        fm_file_name_from_text_f(name, base);
        st_str_copy_f(proposed, with_default_extension(id, base).c_str(), sizeof proposed);
    }
    FM_FILE_IDENTIFIER_TYPE chosen;
    fmi_file_identifier_null_set(&chosen);
    if (!block(id)->file_open) dc_document_hooks.get().save_place_propose(id);
    if (!dc_document_hooks.get().save_file_name_get_f(&chosen, prompt, proposed, file_format))
        return em_error_occurred_f();
    if (!block(id)) return em_error_occurred_f();
    if (block(id)->file_open) {
        // The document's own file, unless that was deleted: a new file is then made there.
        const bool same = same_file_f(id, &chosen) && dc_document_file_follow_f(id);
        em_error_reset();
        if (same) {
            dc_document_save_existing_e(id);
            dc_document_window_titles_update_f(id);
            return em_error_occurred_f();
        }
    }
    return save_to_new_file_e(id, &chosen, true);
}

bool dc_document_save_to_file_e(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier) {
    if (!block(id)) return em_error_occurred_f();
    if (same_file_f(id, identifier) && dc_document_file_follow_f(id)) {
        dc_document_save_existing_e(id);
        dc_document_window_titles_update_f(id);
        return em_error_occurred_f();
    }
    return save_to_new_file_e(id, identifier, false);
}

bool dc_document_save_as_file_e(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier) {
    return save_to_new_file_e(id, identifier, false);
}

bool dc_document_copy_write_e(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier) {
    if (!block(id) || em_error_occurred_f()) return em_error_occurred_f();
    int32_t reference = -1;
    if (temporary_write_f(id, *identifier, &reference, false)) fm_file_close(reference);
    return em_error_occurred_f();
}

bool dc_document_save_all_f(bool query_only) {
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) {
        if (!dc_document_changed_get_f(id)) continue;
        if (query_only) return true;
        if (dc_document_save_e(id)) {
            em_error_display();
            em_error_reset();
        }
    }
    return false;
}

int32_t dc_document_size_get_f(int32_t id) {
    auto size = operation<dc_size_function_type>(id, DC_OPERATION_SIZE);
    return size ? size(id) : 0;
}

// ---- Closing ----

bool dc_document_save_changes_f(int32_t id, bool can_cancel) {
    // The system is ending the program and nobody chose to save: the file stays as last saved,
    // the changes go into a recovery copy.
    const bool ending = di_system_ending_f();
    if (ending && dc_document_changed_get_f(id)) rcv_recovery_copy_save_f(id);
    while (!ending && dc_document_changed_get_f(id)) {
        em_error_reset();
        char name[256], kind_name[256];
        dc_document_name_get(id, name);
        dc_document_kind_name_get(id, kind_name);
        const int16_t answer = di_save_changes_alert_do_f(name, kind_name, can_cancel);
        if (answer == 2) return false;
        if (answer != 1 && answer != 4) break; // don't save
        if (answer == 1 ? dc_document_save_e(id) : dc_document_save_as_e(id)) em_error_display();
        // With nobody to answer the same answer would come for ever: one try, then the log
        // names the document left unsaved. Its error has been shown: the next save is not
        // to show it again as its own.
        if (dc_document_changed_get_f(id) && di_nobody_to_answer_f()) {
            em_log_printf("Not saved: %s", name);
            em_error_reset();
            break;
        }
    }
    resume_record(id);
    return true;
}

bool dc_document_close_f(int32_t id, bool can_cancel) {
    // Asking also records the document in the resume document.
    if (!dc_document_save_changes_f(id, can_cancel)) return false;
    dc_document_dispose(id);
    return true;
}

bool dc_document_close_all_f(int16_t kind, bool can_cancel) {
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) {
        const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
        if (!d || (kind != DC_KIND_ANY && d->kind != kind) || !has_window(id)) continue;
        if (!dc_document_close_f(id, can_cancel)) return false;
    }
    return true;
}

bool dc_document_close_all_except_top_f(int16_t kind, bool can_cancel) {
    const int32_t top = dc_top_document_find_f(kind);
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) {
        const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
        if (!d || id == top || (kind != DC_KIND_ANY && d->kind != kind)) continue;
        if (!dc_document_close_f(id, can_cancel)) return false;
    }
    return true;
}

int32_t dc_document_dispose_f(int32_t id, bool close_windows) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return 0;
    if (close_windows) {
        view_keep(id);
        windows_dispose(id);
    }
    const int32_t left = dc_document_reference_remove_f(id);
    if (left != 0) return left < 0 ? 0 : left;
    if (auto dispose = operation<dc_dispose_function_type>(id, DC_OPERATION_DISPOSE))
        dispose(id);
    else
        dc_data_document_function_dispose(id);
    DC_DOCUMENT_HNDL h = dc_document_directory[id].document;
    if (!h) return 0;
    if ((*h)->file_reference != -1) fm_file_close((*h)->file_reference);
    dc_document_directory[id].document = nullptr;
    mm_handle_dispose(h);
    cm_commands_enable_handle();
    return 0;
}

void dc_document_dispose(int32_t id) { dc_document_dispose_f(id, true); }

bool dc_cleanup_f(bool interactive) {
    if (!state_save_begin(interactive)) return false;
    // Saved while their windows stand, so that the places they were moved to are kept with them.
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        if (has_window(id)) view_keep(id);
    windows_dispose(-1);
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) dispose_completely(id);
    dc_resume_file_document_id = DC_NO_DOCUMENT;
    return true;
}

bool dc_state_save_f(bool interactive) {
    if (!state_save_begin(interactive)) return false;
    dispose_completely(dc_resume_file_document_id);
    dc_resume_file_document_id = DC_NO_DOCUMENT;
    return true;
}

// ---- Change, undo and naming ----

void dc_document_changed_set(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    // The changes of the step just completed are undone with it; any other change is not.
    DC_DOCUMENT_DIRECTORY_ENTRY_TYPE& entry = dc_document_directory[id];
    if (entry.step_to_mark != 0 && entry.step_to_mark == d->command_stamp) {
        if (!d->changed)
            entry.clean_step = d->command_stamp;
        else if (entry.clean_step != d->command_stamp)
            entry.clean_step = 0;
    } else {
        entry.changed_beyond_undo = 1;
    }
    entry.step_to_mark = 0;
    changed_flag_set(id);
}

void dc_document_changed_clear(int32_t id) {
    if (!block(id)) return;
    saved_state_mark(id);
    changed_flag_clear(id);
}

bool dc_document_changed_view_set(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return false;
    const bool was = d->changed_view;
    d->changed_view = 1;
    enable_handle_if(!was);
    return was;
}

void dc_document_changed_view_clear(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    const bool was = d->changed_view;
    d->changed_view = 0;
    enable_handle_if(was);
}

void dc_document_undo_set(int32_t id, int32_t stamp) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    dc_document_directory[id].step_to_mark = stamp;
    d->command_stamp = stamp;
    d->undo_state = DC_UNDO_CAN_UNDO;
    cm_command_enable_set(DC_COMMAND_UNDO, true);
}

void dc_document_undo_clear(int32_t id) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    d->undo_state = DC_UNDO_NOTHING;
    cm_command_enable_set(DC_COMMAND_UNDO, false);
}

void dc_document_command_set(int32_t id, int16_t command) {
    DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    d->command = command;
    dc_document_undo_command_name_set(id);
}

void dc_document_undo_command_name_set(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    const int16_t state = d->undo_state;
    const int16_t last = d->command;
    char text[256], verb[256], object[256];
    if (state == DC_UNDO_NOTHING) {
        cm_command_name_get_f(DC_COMMAND_CANT_UNDO, text);
    } else {
        cm_command_name_get_f(state == DC_UNDO_CAN_REDO ? DC_COMMAND_REDO : DC_COMMAND_UNDO, verb);
        cm_command_name_get_f(last, object);
        // "Undo Walk", not "Undo Walk…": the ellipsis says a command asks first, and Undo asks nothing.
        const size_t length = std::strlen(object);
        if (length >= 1 && static_cast<uint8_t>(object[length - 1]) == kMacRomanEllipsis)
            object[length - 1] = 0;
        else if (length >= 3 && std::strcmp(object + length - 3, "...") == 0)
            object[length - 3] = 0;
        st_nprintf_f(text, sizeof text, "%s %s", verb, object);
    }
    cm_command_string_set(DC_COMMAND_UNDO, text);
}

void dc_document_name_get(int32_t id, char* buffer) {
    buffer[0] = 0;
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return;
    int16_t& number = dc_document_directory[id].untitled_number;
    if (d->file_open) {
        number = 0;
        fmi_file_identifier_name_get_f(&d->file_identifier, buffer, 256);
        return;
    }
    for (int16_t n = 1; number == 0; ++n) {
        bool held = false;
        for (const DC_DOCUMENT_DIRECTORY_ENTRY_TYPE& entry : dc_document_directory)
            held = held || (entry.document && !(*entry.document)->file_open && entry.untitled_number == n);
        if (!held) number = n;
    }
    char untitled[256];
    st_indexed_str_get_f(DC_STRING_LIST, 0, untitled);
    st_nprintf_f(buffer, 256, "%s-%ld", untitled, int32_t(number));
}

void dc_document_default_name_set(int32_t id, const char* name, bool replace_extension) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d || d->file_open) return;
    std::string stored = name;
    char extension[FM_EXTENSION_LENGTH];
    if (replace_extension) {
        // The name may be longer than a name can be: its base is cut to fit, not dropped.
        if (fme_file_extension_get_f(name, extension)) stored.erase(stored.rfind('.'));
        stored = with_default_extension(id, stored.c_str());
    }
    if (DC_DOCUMENT_BLOCK_TYPE* w = block(id)) st_str_copy_f(w->file_identifier.name, stored.c_str(), 256);
}

bool dc_document_palette_menus_offer_f(int32_t id) { return dc_document_hooks.get().palette_menu_auto_add_f(id); }

bool dc_document_window_titles_update_f(int32_t id) {
    const DC_DOCUMENT_BLOCK_TYPE* d = block(id);
    if (!d) return false;
    char name[256], base[256];
    dc_document_name_get(id, name);
    st_str_copy_f(base, name, sizeof base);
    char format[256];
    if (block(id)->read_only && st_string_get_f(format, DC_STRING_READ_ONLY_TITLE))
        st_nprintf_f(base, sizeof base, format, name);
    for (int32_t window = window_find(id, -2, false); window != -1; window = window_find(id, window, false)) {
        char title[256];
        st_str_copy_f(title, base, sizeof title);
        if (auto title_get = operation<dc_window_title_function_type>(id, DC_OPERATION_WINDOW_TITLE))
            title_get(id, window, dc_document_hooks.get().window_kind_get_f(window), base, title);
        dc_document_hooks.get().window_title_set(window, title);
        if (!block(id)) return false;
    }
    return true;
}

std::string dc_file_name_marked_f(const char* name, int32_t pattern, const char* fallback, int32_t n) {
    char base_bytes[256], extension[FM_EXTENSION_LENGTH] = {}, format[256];
    fme_file_extension_remove(name, base_bytes, sizeof base_bytes);
    if (!base_bytes[0] || !fme_file_extension_get_f(name, extension))
        st_str_copy_f(base_bytes, name, sizeof base_bytes);
    if (!st_string_get_f(format, pattern)) st_str_copy_f(format, fallback, sizeof format);
    // Too long a name gives way a character at a time before the mark, so that the mark, the
    // number and the extension always stay and the new name is told apart from the old.
    for (std::string base = base_bytes;;) {
        char base_text[256], marked_text[512], marked[256];
        st_nprintf_f(marked_text, sizeof marked_text, format,
                     fm_file_name_text_get_f(base.c_str(), base_text, sizeof base_text));
        const bool cut = fm_file_name_from_text_f(marked_text, marked);
        std::string result = marked;
        if (n > 1) result.append(" ").append(std::to_string(n));
        if (extension[0]) extension_append(result, extension);
        if ((!cut && !hf_name_fit(result)) || base.empty()) return result;
        while (base.size() > 1 && (static_cast<uint8_t>(base.back()) & 0xC0) == 0x80) base.pop_back();
        base.pop_back();
    }
}

bool dc_document_file_set_aside_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t text) {
    const int16_t errors = em_error_count_get_f();
    const int32_t reference = fm_file_exists_f(file) ? fm_file_open_f(file, FM_READ_ONLY) : -1;
    em_error_count_set(errors);
    if (reference == -1) return false;
    fm_file_close(reference);
    bool aside = false;
    std::string name;
    for (int32_t n = 1; n < 100 && !aside; ++n) {
        name = dc_file_name_marked_f(file->name, DC_STRING_SET_ASIDE_NAME, "%s (damaged)", n);
        aside = !fm_file_rename_e(file, name.c_str());
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        const bool taken = !aside && em_error_get(&code, &manager, &level) && code == HF_DUPLICATE_NAME_ERR;
        em_error_count_set(errors);
        if (!aside && !taken) break;
    }
    if (!aside || !text) return aside;
    char old_name[256], new_name[256], a[FM_MESSAGE_NAME_LENGTH + 1], b[FM_MESSAGE_NAME_LENGTH + 1], told[256],
        pattern[256];
    fmi_file_identifier_name_get_f(file, old_name, sizeof old_name);
    fm_file_name_text_get_f(name.c_str(), new_name, sizeof new_name);
    if (st_string_get_f(pattern, text)) {
        st_nprintf_f(told, sizeof told, pattern, st_str_middle_shorten_f(a, old_name, FM_MESSAGE_NAME_LENGTH),
                     st_str_middle_shorten_f(b, new_name, FM_MESSAGE_NAME_LENGTH));
        di_alert_error_message(told);
    }
    return aside;
}

int16_t dc_file_document_kind_get_f(const FM_FILE_IDENTIFIER_TYPE* identifier) {
    const int32_t open = dc_document_find_by_file_idenitier_f(identifier);
    if (open != DC_NO_DOCUMENT) return dc_document_kind_get_f(open);
    const int32_t reference = fm_file_open_f(identifier, FM_READ_ONLY);
    if (reference == -1) return DC_KIND_NONE;
    // The header and the root record's on-disk header.
    constexpr int32_t kShortest = 94;
    unsigned char bytes[DC_HEADER_SIZE + DT_DATA_IMAGE_HEADER_SIZE];
    const bool readable =
        fm_file_length_get_f(reference) >= kShortest && fm_file_read_f(reference, bytes, sizeof bytes) == sizeof bytes;
    fm_file_close(reference);
    if (!readable) return DC_KIND_NONE;
    const int16_t kind = be16(bytes + 2);
    const int16_t header_size = be16(bytes + 16);
    const int32_t size = be32(bytes + 10);
    const int64_t expected =
        static_cast<int64_t>(be32(bytes + 30)) + static_cast<int64_t>(be32(bytes + 34)) * be32(bytes + 38);
    if (kind > DC_KIND_JOB || (header_size != 32 && header_size != 72) || size != expected) return DC_KIND_NONE;
    return kind;
}

// ---- The generic data-document operations ----

bool dc_document_data_read_function_e(int32_t id, int32_t) { return dc_document_data_read_e(id); }

bool dc_data_document_function_save_e(int32_t id, int32_t file_reference) {
    return dt_data_file_write_e(dc_document_data_hndl_get_f(id), file_reference);
}

void dc_data_document_function_dispose(int32_t id) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(id);
    dc_document_data_hndl_set(id, nullptr);
    dt_data_dispose(root);
}

int32_t dc_data_document_function_size_get_f(int32_t id) {
    return dt_data_file_size_needed_get_f(dc_document_data_hndl_get_f(id)) + DC_HEADER_SIZE;
}
