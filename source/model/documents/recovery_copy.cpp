#include "documents/recovery_copy.h"

#include <string>

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/files/files.h"

namespace {

constexpr int32_t kNamesTried = 100;
constexpr int16_t kFolderShown = 80; // characters of a folder's path an alert shows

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

// The recovery folder, made when missing; false (reported) when it cannot be had.
bool recovery_folder_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE preferences;
    if (!dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES)) return false;
    char text[256] = "", name[256];
    if (!st_string_get_f(text, RCV_STRING_FOLDER)) st_str_copy_f(text, "Recovered Documents", sizeof text);
    fm_file_name_from_text_f(text, name);
    FM_FILE_IDENTIFIER_TYPE folder{};
    st_str_copy_f(folder.name, name, sizeof folder.name);
    folder.volume_ref_num = preferences.volume_ref_num;
    folder.directory_id = preferences.directory_id;
    folder.file_kind = FM_FILE_KIND_NONE;
    if (!dir_directory_create_f(&folder)) return false;
    if (dir_file_to_directory_identifier_f(&folder, out)) return true;
    // A file where the folder would be.
    em_error_action_set(1);
    em_error_action_object_set(text);
    em_error_report(HF_DUPLICATE_NAME_ERR, EM_MANAGER_PLATFORM);
    return false;
}

// What writes a copy into the file it is handed; the error state.
using copy_writer = std::function<bool(const FM_FILE_IDENTIFIER_TYPE*)>;

// Writes the copy under the first free name made from `name` in the folder; whether it was
// written, its identifier in *copy.
bool copy_write_f(const copy_writer& write, int16_t file_kind, const DIR_DIRECTORY_IDENTIFIER_TYPE& folder,
                  const std::string& name, FM_FILE_IDENTIFIER_TYPE* copy) {
    copy->volume_ref_num = folder.volume_ref_num;
    copy->directory_id = folder.directory_id;
    copy->file_kind = file_kind;
    const int16_t errors = em_error_count_get_f();
    for (int32_t n = 1; n <= kNamesTried; ++n) {
        st_str_copy_f(copy->name, dc_file_name_marked_f(name.c_str(), RCV_STRING_NAME, "%s (recovered)", n).c_str(),
                      sizeof copy->name);
        const bool taken = dir_file_exists_f(copy);
        em_error_count_set(errors);
        if (!taken) return !write(copy);
    }
    return false;
}

// Lists the copy in the preferences for the next start; a failure only costs the telling.
void copy_list(const FM_FILE_IDENTIFIER_TYPE& copy) {
    const int16_t errors = em_error_count_get_f();
    DT_DATA_HNDL copies = pf_preferences_directory_get_or_create_f(RCV_DATA_KIND_COPIES);
    FP_FILE_PATH_TYPE record = copies ? fp_file_path_create_f() : nullptr;
    if (record && (fp_file_path_set_e(record, &copy) || dt_data_element_hndl_insert_e(copies, record, -1)))
        dt_data_dispose(record);
    em_error_count_set(errors);
}

// Lists the name for the next start, which tells that its changes are lost; a failure (left on
// the error stack) only costs the telling.
void lost_list(const char* name) {
    if (DT_DATA_HNDL lost = pf_preferences_directory_get_or_create_f(RCV_DATA_KIND_LOST))
        dtp_data_property_name_add_f(lost, name, -1);
}

// Tells the user of each name listed by lost_list, then forgets them.
void lost_tell(DT_DATA_HNDL root) {
    DT_DATA_HNDL lost = pf_preferences_hndl_get_f(RCV_DATA_KIND_LOST);
    if (!lost) return;
    char format[256], name[256], shortened[FM_MESSAGE_NAME_LENGTH + 1], text[256];
    if (!st_string_get_f(format, RCV_STRING_LOST)) st_str_copy_f(format, "\xD2%s\xD3: changes lost", sizeof format);
    for (int32_t n = 0; dt_data_directory_validate_f(lost, nullptr) && n < dt_data_element_count_get_f(lost); ++n) {
        if (!dtp_data_property_name_hndl_name_get_f(dt_data_element_hndl_get_f(lost, n), name, sizeof name)) continue;
        st_nprintf_f(text, sizeof text, format, st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH));
        di_alert_error_message(text);
    }
    dt_data_element_data_hndl_delete(root, lost);
}

// The path of the item as text for the user and the log; its name when there is none.
std::string path_text(const FM_FILE_IDENTIFIER_TYPE& item) {
    char path[1024];
    if (!fm_file_identifier_path_text_get_f(&item, path, sizeof path))
        fmi_file_identifier_name_get_f(&item, path, sizeof path);
    return path;
}

// Tells the user where the copy is.
void copy_tell(const FM_FILE_IDENTIFIER_TYPE& copy) {
    char name[256], shortened_name[FM_MESSAGE_NAME_LENGTH + 1], shortened_folder[kFolderShown + 1], format[256],
        text[256];
    fmi_file_identifier_name_get_f(&copy, name, sizeof name);
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    FM_FILE_IDENTIFIER_TYPE folder_item;
    std::string where;
    if (dir_file_identifier_directory_get_f(&copy, &folder) &&
        dir_directory_to_file_identifier_f(&folder, &folder_item))
        where = path_text(folder_item);
    if (!st_string_get_f(format, RCV_STRING_TOLD)) st_str_copy_f(format, "\xD2%s\xD3, %s", sizeof format);
    st_nprintf_f(text, sizeof text, format, st_str_middle_shorten_f(shortened_name, name, FM_MESSAGE_NAME_LENGTH),
                 st_str_middle_shorten_f(shortened_folder, where.c_str(), kFolderShown));
    di_alert_error_message(text);
}

// Keeps the changes in a copy named from `copied`: beside the file first, where its owner looks;
// a folder that takes no file (or no file at all) leaves the recovery folder. Logged and listed
// under `name`; whether a copy was written, the error stack left empty.
bool copy_keep_f(const char* name, const FM_FILE_IDENTIFIER_TYPE& file, bool has_file, const std::string& copied,
                 const copy_writer& write) {
    FM_FILE_IDENTIFIER_TYPE copy{};
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{file.volume_ref_num, file.directory_id};
    bool written = has_file && copy_write_f(write, file.file_kind, folder, copied, &copy);
    if (!written) {
        em_error_reset();
        written = recovery_folder_get_f(&folder) && copy_write_f(write, file.file_kind, folder, copied, &copy);
    }
    if (written) {
        em_error_reset();
        em_log_printf("Recovery copy of %s: %s", name, path_text(copy).c_str());
        copy_list(copy);
    } else {
        em_error_display();
        em_log_printf("Not saved: %s", name);
        em_error_reset();
        lost_list(name);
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
    DT_DATA_HNDL root = pf_preferences_directory_hndl_get_f();
    if (!root) return;
    const int16_t errors = em_error_count_get_f();
    lost_tell(root);
    em_error_count_set(errors);
    DT_DATA_HNDL copies = pf_preferences_hndl_get_f(RCV_DATA_KIND_COPIES);
    if (!copies) return;
    if (dt_data_directory_validate_f(copies, nullptr)) {
        for (int32_t n = 0; n < dt_data_element_count_get_f(copies); ++n) {
            FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(copies, n);
            FM_FILE_IDENTIFIER_TYPE copy;
            // A copy the user has already moved or deleted is theirs: nothing to tell.
            if (dt_data_kind_get_f(path) == DT_DATA_KIND_FILE_PATH &&
                fp_file_path_indentifier_get_f(path, &copy) == 1 && fm_file_exists_f(&copy))
                copy_tell(copy);
        }
    }
    em_error_count_set(errors);
    dt_data_element_data_hndl_delete(root, copies);
}
