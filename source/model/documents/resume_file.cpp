#include "documents/resume_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/ui_types.h"
#include "documents/document.h"
#include "documents/places_alert.h"
#include "file/file_paths.h"
#include "host/files/files.h"

int32_t rf_resume_file_document_id = DC_NO_DOCUMENT;

namespace {

const FN_TABLE_RECORD_TYPE resume_function_table[] = {
    fn_entry(DC_OPERATION_CREATE, &rf_resume_file_document_create),
    fn_entry(DC_OPERATION_OPEN, &rf_resume_file_document_open),
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_DISPOSE, &rf_resume_file_document_dispose),
    {FN_END_KEY, nullptr},
};

void resume_file_save_at_quit(int32_t resume) { rf_resume_file_save(resume, &en_resume_file_identifier); }

// The document kind in the file's header; -2 when the header cannot be read.
int16_t header_kind_get(const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t reference = fm_file_open_f(file, FM_READ_ONLY);
    if (reference == -1) return DC_KIND_NONE;
    unsigned char header[DC_HEADER_SIZE];
    int32_t read = fm_file_read_f(reference, header, DC_HEADER_SIZE);
    fm_file_close(reference);
    if (read != DC_HEADER_SIZE || em_error_occurred_f()) return DC_KIND_NONE;
    return static_cast<int16_t>((header[2] << 8) | header[3]);
}

// The documents not found where they were at the last quit, told in one alert once every entry
// is tried.
constexpr DC_PLACES_ALERT_TEXTS kGoneTexts = {
    RF_STRING_GONE,
    "\xD2%s\xD3, open when Zelvatrope last quit, is no longer in %s and cannot be reopened.",
    RF_STRING_GONE_SEVERAL,
    "%ld documents open when Zelvatrope last quit are no longer where they were and cannot be reopened: %s.",
    RF_STRING_GONE_EACH,
    "\xD2%s\xD3 in %s",
    ST_STRING_LIST_MORE,
    " and %ld more"};

void gone_add(dc_places_alert_class& gone, FP_FILE_PATH_TYPE path, const FM_FILE_IDENTIFIER_TYPE& file) {
    char name[256], folder[1024];
    fmi_file_identifier_name_get_f(&file, name, sizeof name);
    fp_file_path_folder_text_get(path, folder, sizeof folder);
    gone.add(name, folder);
}

// Whether the error on the stack says that no more windows or documents can be opened.
bool nothing_more_opens_f() {
    for (int16_t n = 0; n < em_error_count_get_f(); ++n) {
        const EM_ERROR_STACK_TYPE& error = em_error_stack[n];
        if ((error.manager == EM_MANAGER_VIEW_WINDOW && error.code == VW_ERROR_NO_SLOT) ||
            (error.manager == EM_MANAGER_DOCUMENT && error.code == DC_ERROR_TOO_MANY_DOCUMENTS))
            return true;
    }
    return false;
}

// Tells the user, once, that the documents from entry `n` (`file`) on were not reopened for
// want of a window (or a document) and stay for the next start; the log says the same.
void nothing_more_tell(int32_t resume, int32_t n, const FM_FILE_IDENTIFIER_TYPE& file) {
    char name[256], shortened[FM_MESSAGE_NAME_LENGTH + 1], format[256], text[256];
    fmi_file_identifier_name_get_f(&file, name, sizeof name);
    const int32_t left = dt_data_element_count_get_f(dc_document_data_hndl_get_f(resume)) - n;
    em_log_printf("Not reopened, entries %ld to %ld of the resume file: no window is left; kept for the next start",
                  n + 1, n + left);
    em_error_reset();
    if (!st_string_get_f(format, RF_STRING_NO_WINDOW_LEFT)) return;
    st_nprintf_f(text, sizeof text, format, st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH), left);
    di_alert_error_message(text);
}

// Whether the entry is a stored file path whose fields are all there and that names a file: a
// damaged one cannot say which document it was.
bool entry_sound_f(FP_FILE_PATH_TYPE path) {
    if (dt_data_kind_get_f(path) != DT_DATA_KIND_FILE_PATH) return false;
    const auto* fields = reinterpret_cast<const FP_FILE_PATH_TYPE_STRUCT*>(*path);
    return fields->header.fixed_size >= static_cast<int32_t>(offsetof(FP_FILE_PATH_TYPE_STRUCT, directory_path)) &&
           fields->header.element_size == 1 && fields->file_name[0] != 0;
}

// Shows the user why entry `n` was not reopened (the error on the stack, else that the entry
// is damaged) and notes it in the log; the stack ends empty.
void entry_failure_tell(int32_t resume, int32_t n) {
    if (!em_error_occurred_f()) {
        char name[256], shortened[FM_MESSAGE_NAME_LENGTH + 1];
        dc_document_name_get(resume, name);
        em_error_report_with_string_resource(RF_STRING_ENTRY_DAMAGED,
                                             st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH));
    }
    char message[EM_MESSAGE_LENGTH + 1] = "";
    em_error_message_get(message, sizeof message);
    em_log_printf("Not reopened, entry %ld of the resume file: %s", n + 1, message);
    em_error_display();
    em_error_reset();
}

} // namespace

void rf_resume_file_document_kind_install() {
    dc_function_table_install(DC_KIND_RESUME_FILE, resume_function_table);
    DC_DOCUMENT_HOOKS hooks = dc_document_hooks.get();
    hooks.resume_file_document_add_f = rf_resume_file_document_add_f;
    hooks.resume_file_save = resume_file_save_at_quit;
    dc_document_hooks.install(hooks);
}

bool rf_resume_file_open_e(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t count, const int16_t* kinds) {
    // A resume file that is there but does not read is kept under a name that says so, the user
    // told once, and nothing reopened.
    int32_t resume = dc_document_read_f(identifier, FM_READ_ONLY);
    if (resume == DC_NO_DOCUMENT) {
        if (dc_document_file_set_aside_f(identifier, DC_STRING_SET_ASIDE)) em_error_reset();
        return em_error_occurred_f();
    }
    if (dc_document_kind_get_f(resume) != DC_KIND_RESUME_FILE) {
        dc_document_dispose_f(resume, false);
        if (dc_document_file_set_aside_f(identifier, DC_STRING_SET_ASIDE)) return em_error_occurred_f();
        em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
        return true;
    }
    rf_resume_file_document_id = resume;
    // Entries left for want of a window keep the document open until quit, which keeps them.
    if (rf_resume_file_documents_open_f(resume, count, kinds)) return em_error_occurred_f();
    dc_document_close_f(resume, false);
    rf_resume_file_document_id = DC_NO_DOCUMENT;
    return em_error_occurred_f();
}

bool rf_resume_file_documents_open_f(int32_t resume, int16_t count, const int16_t* kinds) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(resume);
    int32_t entries = dt_data_element_count_get_f(root);
    const int16_t left_out = std::max<int16_t>(kinds ? count : 0, 0);
    dc_places_alert_class gone(kGoneTexts);
    bool stopped = false;
    int32_t n = 0;
    for (; n < entries && !stopped; ++n) {
        em_error_reset();
        // Opening a document may run code that changes the tree: look the entry up each time.
        root = dc_document_data_hndl_get_f(resume);
        FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(root, n);
        if (!entry_sound_f(path)) {
            entry_failure_tell(resume, n);
            continue;
        }
        FM_FILE_IDENTIFIER_TYPE file;
        fmi_file_identifier_null_set(&file);
        if (fp_file_path_indentifier_get_f(path, &file) != 1) {
            fp_file_path_missing_log(path);
            gone_add(gone, path, file);
            continue;
        }
        // A file whose header does not read is opened all the same: the open says what is wrong.
        const int16_t kind = em_error_occurred_f() ? DC_KIND_NONE : header_kind_get(&file);
        if (kind != DC_KIND_NONE && std::find(kinds, kinds + left_out, kind) != kinds + left_out) continue;
        if (!em_error_occurred_f()) dc_document_open(&file, FM_READ_WRITE);
        if (em_error_occurred_f() && !nothing_more_opens_f()) {
            em_error_reset();
            dc_document_open(&file, FM_READ_ONLY);
        }
        stopped = nothing_more_opens_f();
        if (stopped) {
            nothing_more_tell(resume, n, file);
            break;
        }
        if (em_error_occurred_f()) entry_failure_tell(resume, n);
    }
    // The entries tried go; those not reached stay in the resume document.
    root = dc_document_data_hndl_get_f(resume);
    if (stopped)
        for (int32_t tried = 0; tried < n; ++tried)
            dt_data_element_data_hndl_delete(root, dt_data_element_hndl_get_f(root, 0));
    gone.tell();
    em_error_reset();
    return stopped;
}

bool rf_resume_file_document_add_f(int32_t resume, int32_t document) {
    if (resume == DC_NO_DOCUMENT || document == rf_resume_file_document_id) return em_error_occurred_f();
    FM_FILE_IDENTIFIER_TYPE file;
    if (!dc_document_file_identifier_get_f(document, &file)) return em_error_occurred_f();
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(resume);
    if (!root) return em_error_occurred_f();
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return em_error_occurred_f();
    if (fp_file_path_set_e(path, &file) || dt_data_element_hndl_insert_e(root, path, -1)) dt_data_dispose(path);
    return em_error_occurred_f();
}

bool rf_resume_file_save(int32_t resume, const FM_FILE_IDENTIFIER_TYPE* identifier) {
    // The save runs on an empty stack; what was on it before is put back afterwards.
    EM_ERROR_STACK_TYPE saved[EM_STACK_SIZE];
    std::memcpy(saved, em_error_stack, sizeof saved);
    int16_t depth = em_error_count_get_f();
    em_error_reset();
    if (rf_resume_file_document_id != DC_NO_DOCUMENT) {
        // Its entries not reopened at start go after the documents open now.
        DT_DATA_HNDL left = rf_resume_file_document_id != resume &&
                                    dc_document_kind_get_f(rf_resume_file_document_id) == DC_KIND_RESUME_FILE
                                ? dc_document_data_hndl_get_f(rf_resume_file_document_id)
                                : nullptr;
        DT_DATA_HNDL root = dc_document_data_hndl_get_f(resume);
        for (int32_t n = 0; root && n < dt_data_element_count_get_f(left); ++n)
            dt_data_element_insert_duplicate_e(root, dt_data_element_hndl_get_f(left, n), -1);
        if (left) dc_document_dispose_f(rf_resume_file_document_id, false);
        rf_resume_file_document_id = DC_NO_DOCUMENT;
    }
    dc_document_save_as_file_e(resume, identifier);
    std::memcpy(em_error_stack, saved, sizeof saved);
    em_error_count_set(depth);
    if (em_error_occurred_f()) em_error_display();
    return em_error_occurred_f();
}

void rf_resume_file_document_create(int32_t id) {
    DT_DATA_HNDL root = dt_data_create_f(RF_DATA_KIND_RESUME_FILE, id, 0);
    if (root) dc_document_data_hndl_set(id, root);
}

bool rf_resume_file_document_open(int32_t id, int32_t) { return dc_document_data_read_e(id); }

void rf_resume_file_document_dispose(int32_t id) { dc_data_document_function_dispose(id); }
