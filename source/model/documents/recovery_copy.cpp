#include "documents/recovery_copy.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "documents/places_alert.h"
#include "documents/resume_file.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/files/files.h"

namespace {

constexpr int32_t kNamesTried = 100;

// The name the document's copy is made from (the host's bytes): its file's, or its untitled
// name with its format's default extension.
std::string copied_name(int32_t id, const FM_FILE_IDENTIFIER_TYPE& file, bool has_file) {
    if (has_file) return file.name;
    char text[256], name[256], extension[FM_EXTENSION_LENGTH] = {};
    dc_document_name_get(id, text);
    fm_file_name_from_text_f(text, name);
    std::string named = name;
    if (ffr_file_format_extension_default_get_f(dc_document_file_format_get_f(id), extension) && extension[0])
        named.append(extension[0] == '.' ? "" : ".").append(extension);
    return named;
}

// The folder of the preferences folder named by `text`; made when missing and `create` is set.
// False when it cannot be had: reported when `create` is set, else nothing reported.
bool folder_get_f(const char* text, bool create, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE preferences;
    if (!dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES)) return false;
    char name[256];
    fm_file_name_from_text_f(text, name);
    FM_FILE_IDENTIFIER_TYPE folder{};
    st_str_copy_f(folder.name, name, sizeof folder.name);
    folder.volume_ref_num = preferences.volume_ref_num;
    folder.directory_id = preferences.directory_id;
    folder.file_kind = FM_FILE_KIND_NONE;
    const int16_t errors = em_error_count_get_f();
    if (!create) {
        const bool found = dir_file_exists_f(&folder) && dir_file_to_directory_identifier_f(&folder, out);
        em_error_count_set(errors);
        return found;
    }
    if (!dir_directory_create_f(&folder)) return false;
    if (dir_file_to_directory_identifier_f(&folder, out)) return true;
    // A file where the folder would be.
    em_error_count_set(errors);
    em_error_action_set(1);
    em_error_action_object_set(text);
    em_error_report(HF_DUPLICATE_NAME_ERR, EM_MANAGER_PLATFORM);
    return false;
}

// The recovery folder, made when missing; false (reported) when it cannot be had.
bool recovery_folder_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    char text[256] = "";
    if (!st_string_get_f(text, RCV_STRING_FOLDER)) st_str_copy_f(text, "Recovered Documents", sizeof text);
    return folder_get_f(text, true, out);
}

// What writes a copy into the new file it is handed, never over an item of that name; the error
// state.
using copy_writer = std::function<bool(const FM_FILE_IDENTIFIER_TYPE*)>;

// Writes through `write` into the folder under the first name `named(n)` gives (n from 1) that no
// item has, never over one: a name another program takes meanwhile moves on to the next. Whether
// it was written, its identifier in *written.
bool free_name_write_f(const copy_writer& write, int16_t file_kind, const DIR_DIRECTORY_IDENTIFIER_TYPE& folder,
                       const std::function<std::string(int32_t)>& named, FM_FILE_IDENTIFIER_TYPE* written) {
    written->volume_ref_num = folder.volume_ref_num;
    written->directory_id = folder.directory_id;
    written->file_kind = file_kind;
    const int16_t errors = em_error_count_get_f();
    for (int32_t n = 1; n <= kNamesTried; ++n) {
        st_str_copy_f(written->name, named(n).c_str(), sizeof written->name);
        const bool taken = dir_file_exists_f(written);
        em_error_count_set(errors);
        if (taken) continue;
        if (!write(written)) return true;
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        if (!em_error_get(&code, &manager, &level) || code != HF_DUPLICATE_NAME_ERR) return false;
        em_error_count_set(errors);
    }
    return false;
}

// Writes the copy under the first free name made from `name` in the folder.
bool copy_write_f(const copy_writer& write, int16_t file_kind, const DIR_DIRECTORY_IDENTIFIER_TYPE& folder,
                  const std::string& name, FM_FILE_IDENTIFIER_TYPE* copy) {
    return free_name_write_f(
        write, file_kind, folder,
        [&name](int32_t n) { return dc_file_name_marked_f(name.c_str(), RCV_STRING_NAME, "%s (recovered)", n); }, copy);
}

// The name of the note numbered n kept in the preferences folder itself, when the notes folder
// cannot take it.
std::string fallback_note_name(int32_t n) { return std::string(RCV_NOTES_FOLDER_NAME) + " " + std::to_string(n); }

// Logs why no note could be written in `place`: the error on the stack.
void note_failure_log(const char* place) {
    char message[EM_MESSAGE_LENGTH + 1] = "";
    em_error_message_get(message, sizeof message);
    em_log_printf("No note for the next start written in %s: %s", place, message[0] ? message : "no name left");
}

// Keeps `root` (taken) for the next start in a note file of its own, so that programs ending at
// once never write over each other's notes: in the notes folder, else in the preferences folder
// (fallback_note_name); each place that fails is logged with why. Whether it was kept, the note
// in *note; the error stack as it was.
bool note_write_f(DT_DATA_HNDL root, FM_FILE_IDENTIFIER_TYPE* note) {
    const int16_t errors = em_error_count_get_f();
    int32_t document = DC_NO_DOCUMENT;
    bool written = false;
    if (root && !dc_document_create_e(DC_KIND_GENERIC, &document)) {
        dc_document_data_hndl_set(document, root);
        root = nullptr;
        const copy_writer write = [document](const FM_FILE_IDENTIFIER_TYPE* file) {
            return dc_document_copy_write_e(document, file);
        };
        const int16_t kind = dc_document_file_kind_get_f(document);
        DIR_DIRECTORY_IDENTIFIER_TYPE folder;
        written = folder_get_f(RCV_NOTES_FOLDER_NAME, true, &folder) &&
                  free_name_write_f(
                      write, kind, folder, [](int32_t n) { return std::to_string(n); }, note);
        if (!written) {
            note_failure_log(RCV_NOTES_FOLDER_NAME);
            em_error_count_set(errors);
            written = dir_directory_find_by_index_f(&folder, DIR_INDEX_PREFERENCES) &&
                      free_name_write_f(write, kind, folder, fallback_note_name, note);
            if (!written) note_failure_log("the preferences folder");
        }
    }
    if (root) dt_data_dispose(root);
    if (document != DC_NO_DOCUMENT) dc_document_dispose(document);
    em_error_count_set(errors);
    return written;
}

// Notes the copy for the next start: whether it was noted, the note in *note.
bool copy_note_f(const FM_FILE_IDENTIFIER_TYPE& copy, FM_FILE_IDENTIFIER_TYPE* note) {
    const int16_t errors = em_error_count_get_f();
    DT_DATA_HNDL root = dt_data_directory_create_f(RCV_DATA_KIND_COPIES);
    FP_FILE_PATH_TYPE record = root ? fp_file_path_create_f() : nullptr;
    bool noted = false;
    if (record && (fp_file_path_set_e(record, &copy) || dt_data_element_hndl_insert_e(root, record, -1)))
        dt_data_dispose(record);
    else if (record)
        noted = note_write_f(root, note), root = nullptr;
    if (root) dt_data_dispose(root);
    em_error_count_set(errors);
    return noted;
}

// `write` with the copy it places noted first: no ending between the placing and the note
// leaves a copy untold. The note goes again when the copy is not placed.
copy_writer noted_first(const copy_writer& write) {
    return [&write](const FM_FILE_IDENTIFIER_TYPE* copy) {
        FM_FILE_IDENTIFIER_TYPE note;
        const bool noted = copy_note_f(*copy, &note);
        if (!write(copy)) return false;
        const int16_t errors = em_error_count_get_f();
        if (noted) fm_file_delete_e(&note);
        em_error_count_set(errors);
        return true;
    };
}

// Notes the name for the next start, which tells that its changes are lost.
void lost_note(const char* name) {
    const int16_t errors = em_error_count_get_f();
    DT_DATA_HNDL root = dt_data_directory_create_f(RCV_DATA_KIND_LOST);
    FM_FILE_IDENTIFIER_TYPE note;
    if (root && dtp_data_property_name_add_f(root, name, -1) != -1)
        note_write_f(root, &note);
    else if (root)
        dt_data_dispose(root);
    em_error_count_set(errors);
}

// Tells the user of the names of a lost note.
void lost_tell(DT_DATA_HNDL lost) {
    char format[256], name[256], shortened[FM_MESSAGE_NAME_LENGTH + 1], text[256];
    if (!st_string_get_f(format, RCV_STRING_LOST)) st_str_copy_f(format, "\xD2%s\xD3: changes lost", sizeof format);
    for (int32_t n = 0; n < dt_data_element_count_get_f(lost); ++n) {
        if (!dtp_data_property_name_hndl_name_get_f(dt_data_element_hndl_get_f(lost, n), name, sizeof name)) continue;
        st_nprintf_f(text, sizeof text, format, st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH));
        di_alert_error_message(text);
    }
}

// The path of the item as text for the user and the log; its name when there is none.
std::string path_text(const FM_FILE_IDENTIFIER_TYPE& item) {
    char path[1024];
    if (!fm_file_identifier_path_text_get_f(&item, path, sizeof path))
        fmi_file_identifier_name_get_f(&item, path, sizeof path);
    return path;
}

// The alert telling where the copies are.
constexpr DC_PLACES_ALERT_TEXTS kCopiesTexts = {
    RCV_STRING_TOLD,     "\xD2%s\xD3, %s",   RCV_STRING_TOLD_SEVERAL, "Changes kept in %ld copies: %s.",
    RF_STRING_GONE_EACH, "\xD2%s\xD3 in %s", ST_STRING_LIST_MORE,     " and %ld more"};

// Adds the copy and its folder to the alert.
void copy_add(dc_places_alert_class& copies, const FM_FILE_IDENTIFIER_TYPE& copy) {
    char name[256];
    fmi_file_identifier_name_get_f(&copy, name, sizeof name);
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    FM_FILE_IDENTIFIER_TYPE folder_item;
    std::string where;
    if (dir_file_identifier_directory_get_f(&copy, &folder) &&
        dir_directory_to_file_identifier_f(&folder, &folder_item))
        where = path_text(folder_item);
    copies.add(name, where.c_str());
}

// The notes waiting, in the order they were written: those in the notes folder, then those in
// the preferences folder. Only numbered names, unlike the temporaries of notes being written.
std::vector<FM_FILE_IDENTIFIER_TYPE> notes_get() {
    const int16_t errors = em_error_count_get_f();
    std::vector<FM_FILE_IDENTIFIER_TYPE> notes;
    const auto numbered = [&notes](const DIR_DIRECTORY_IDENTIFIER_TYPE& folder, const std::string& prefix) {
        std::vector<std::string> names;
        if (hf_catalog_names_get(folder.volume_ref_num, folder.directory_id, names) != HF_NO_ERR) return;
        std::vector<int32_t> numbers;
        for (const std::string& name : names) {
            const std::string number = name.compare(0, prefix.size(), prefix) ? "" : name.substr(prefix.size());
            if (!number.empty() && number.size() < 10 && std::all_of(number.begin(), number.end(), ::isdigit))
                numbers.push_back(std::stoi(number));
        }
        std::sort(numbers.begin(), numbers.end());
        for (const int32_t number : numbers) {
            FM_FILE_IDENTIFIER_TYPE note;
            dir_directory_child_file_identifier_get_f(&folder, (prefix + std::to_string(number)).c_str(), &note);
            notes.push_back(note);
        }
    };
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    if (folder_get_f(RCV_NOTES_FOLDER_NAME, false, &folder)) numbered(folder, "");
    if (dir_directory_find_by_index_f(&folder, DIR_INDEX_PREFERENCES))
        numbered(folder, std::string(RCV_NOTES_FOLDER_NAME) + " ");
    em_error_count_set(errors);
    return notes;
}

// Keeps the changes in a copy named from `copied`: beside the file first, where its owner looks;
// a folder that takes no file (or no file at all) leaves the recovery folder. Logged and noted
// under `name`; whether a copy was written, the error stack left empty.
bool copy_keep_f(const char* name, const FM_FILE_IDENTIFIER_TYPE& file, bool has_file, const std::string& copied,
                 const copy_writer& write) {
    FM_FILE_IDENTIFIER_TYPE copy{};
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{file.volume_ref_num, file.directory_id};
    const copy_writer noted = noted_first(write);
    bool written = has_file && copy_write_f(noted, file.file_kind, folder, copied, &copy);
    if (!written) {
        em_error_reset();
        written = recovery_folder_get_f(&folder) && copy_write_f(noted, file.file_kind, folder, copied, &copy);
    }
    if (written) {
        em_error_reset();
        em_log_printf("Recovery copy of %s: %s", name, path_text(copy).c_str());
    } else {
        em_error_display();
        em_log_printf("Not saved: %s", name);
        em_error_reset();
        lost_note(name);
    }
    em_error_reset();
    return written;
}

} // namespace

bool rcv_recovery_copy_save_f(int32_t id) {
    em_error_reset();
    char name[256];
    dc_document_name_get(id, name);
    dc_document_file_follow_f(id);
    FM_FILE_IDENTIFIER_TYPE file{};
    const bool has_file = dc_document_file_identifier_get_f(id, &file);
    file.file_kind = dc_document_file_kind_get_f(id);
    return copy_keep_f(name, file, has_file, copied_name(id, file, has_file),
                       [id](const FM_FILE_IDENTIFIER_TYPE* copy) { return dc_document_copy_write_e(id, copy); });
}

bool rcv_recovery_copy_write_f(const char* name, const FM_FILE_IDENTIFIER_TYPE& file, const copy_writer& write) {
    em_error_reset();
    return copy_keep_f(name, file, true, file.name, write);
}

void rcv_recovery_copies_tell() {
    // While the system ends the program nobody reads them: the notes wait for the next start.
    if (di_system_ending_f()) return;
    const int16_t errors = em_error_count_get_f();
    const std::vector<FM_FILE_IDENTIFIER_TYPE> notes = notes_get();
    dc_places_alert_class copies(kCopiesTexts);
    std::vector<DT_DATA_HNDL> lost;
    std::vector<int32_t> read;
    for (const FM_FILE_IDENTIFIER_TYPE& note : notes) {
        const int32_t id = dc_document_open_without_windows_f(&note, FM_READ_ONLY);
        DT_DATA_HNDL root = dc_document_data_hndl_get_f(id);
        const int32_t kind = root && dt_data_directory_validate_f(root, nullptr) ? dt_data_kind_get_f(root) : 0;
        if (kind == RCV_DATA_KIND_LOST) lost.push_back(root);
        for (int32_t n = 0; kind == RCV_DATA_KIND_COPIES && n < dt_data_element_count_get_f(root); ++n) {
            FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(root, n);
            FM_FILE_IDENTIFIER_TYPE copy;
            // A copy the user has already moved or deleted is theirs: nothing to tell.
            if (dt_data_kind_get_f(path) == DT_DATA_KIND_FILE_PATH &&
                fp_file_path_indentifier_get_f(path, &copy) == 1 && fm_file_exists_f(&copy))
                copy_add(copies, copy);
        }
        if (id != DC_NO_DOCUMENT) read.push_back(id);
        em_error_count_set(errors);
    }
    copies.tell();
    for (DT_DATA_HNDL names : lost) lost_tell(names);
    for (const int32_t id : read) dc_document_dispose(id);
    // A note goes only once a person has answered its alert: those the ending answered itself
    // tell again at the next start.
    if (di_system_ending_f()) {
        em_log_printf("Recovery copies to be told again at the next start");
    } else {
        for (const FM_FILE_IDENTIFIER_TYPE& note : notes) fm_file_delete_e(&note);
    }
    em_error_count_set(errors);
}
