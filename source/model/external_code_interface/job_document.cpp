/*
 * Keeps a conversion job as a document whose data is one directory of file path elements, told
 * apart by role, and numbered long and string properties. Properties and files are reached through
 * data_of, so a wrong document id ends in a failure answer instead of a stray write. A report
 * changes the properties first, adds log lines where it has any, and then goes through
 * job_job_report_send_f, which saves the job file. The helpers that write the log put the caller's
 * error count back. The set of jobs created in this run decides whether deleting a job may also
 * delete its source file.
 */
#include "external_code_interface/job_document.h"

#include <cstring>
#include <set>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/utilities.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "external_code_interface/filter_entry.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_paths.h"
#include "file/folders.h"

int32_t job_active_job = -1;

namespace {

// Stands in until a window layer installs its own function; its -1 makes
// job_function_windows_open_f answer false, so callers need no null test on the hook.
int32_t window_create_default(int32_t, int16_t, const char*, const gm_2d_rect_type*) { return -1; }

// Counts characters without the terminator, so buffers are declared one larger, 257 bytes.
constexpr int32_t kJobTextLength = 256;

// Only the window opening is specific to jobs; open, save and dispose use the general document
// functions. The FN_END_KEY record closes the table, so new entries go before it.
const FN_TABLE_RECORD_TYPE job_document_function_table[] = {
    fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    fn_entry(DC_OPERATION_WINDOWS_OPEN, &job_function_windows_open_f),
    {FN_END_KEY, nullptr},
};

// The document blocks of the jobs job_job_create_f made in this run: only their source files
// are ever deleted (a slot taken again gets a new block, so a job read from a file never
// passes for one of them).
std::set<uint32_t>& created_jobs() {
    // Built at the first call, so it does not depend on the order in which static objects are
    // initialized.
    static std::set<uint32_t> jobs;
    return jobs;
}

// The gate to a job's data: null for a document of another kind, a job without data, or data that
// is not a job directory. The document kind is tested first, so the data of other documents is not
// even fetched.
DT_DATA_HNDL data_of(int32_t job) {
    if (dc_document_kind_get_f(job) != DC_KIND_JOB) return nullptr;
    DT_DATA_HNDL data = dc_document_data_hndl_get_f(job);
    return data && dt_data_kind_get_f(data) == JOB_DATA_KIND ? data : DT_DATA_HNDL();
}

int32_t now() { return ut_ticks_get_f(); }

// The destination's full path, as the log quotes it.
void destination_text(int32_t job, char* out, int32_t length) {
    // Emptied first, so a job without a destination gives an empty text and not an unset buffer.
    out[0] = 0;
    FM_FILE_IDENTIFIER_TYPE file{};
    // The count is put back at the end: a path that cannot be made for a log line must not count
    // as an error of the conversion.
    const int16_t errors = em_error_count_get_f();
    // The bare file name is used only when a destination is stored but its full path cannot be
    // had.
    if (job_job_destination_file_get_f(job, &file, 0) && !fm_file_identifier_path_text_get_f(&file, out, length))
        fmi_file_identifier_name_get_f(&file, out, length);
    em_error_count_set(errors);
}

// One log line made from the format and a text, cut at 256 characters.
void log_line(int32_t job, const char* format, const char* text) {
    // The limit covers the format's own words too: "Completed conversion to " takes 24 of the 256
    // characters, which leaves 232 for the path and the newline.
    char line[kJobTextLength + 1];
    st_nprintf_f(line, sizeof line, format, text);
    job_job_log_write(job, line, 0);
}

} // namespace

// Constant initialization puts the default in place before any dynamic initializer runs, so the
// table can be used or replaced at any time during startup.
constinit hk_hook_table<JOB_DOCUMENT_HOOKS> job_document_hooks{JOB_DOCUMENT_HOOKS{window_create_default}};

void job_document_initialize() { dc_function_table_install(DC_KIND_JOB, job_document_function_table); }

int32_t job_job_create_f() {
    int32_t job = DC_NO_DOCUMENT;
    if (dc_document_create_e(DC_KIND_JOB, &job)) return DC_NO_DOCUMENT;
    DT_DATA_HNDL data = dt_data_directory_create_f(JOB_DATA_KIND);
    if (!data) {
        // A document without its directory would fail every property call, so it is not left
        // behind.
        dc_document_dispose_f(job, false);
        return DC_NO_DOCUMENT;
    }
    // The directory must be attached before the creation tick is stored, because the property
    // setter finds it through data_of.
    dc_document_data_hndl_set(job, data);
    job_job_property_long_set_f(job, JOB_PROPERTY_CREATED_TICKS, 0, now());
    // Entered last, once the job is complete. The key is the number of the document's block and
    // not the document id, which a later document may take over.
    created_jobs().insert(dc_document_hndl_get_f(job).number());
    return job;
}

// A job opened here is not entered in created_jobs, so job_job_delete will leave its source file
// alone.
int32_t job_job_open_f(const FM_FILE_IDENTIFIER_TYPE* file, int16_t without_windows) {
    // Read with its file, so that reports save in place.
    if (without_windows) return dc_document_read_f(file, FM_READ_WRITE);
    return dc_document_open(file, FM_READ_WRITE);
}

bool job_job_save_as_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file) {
    return !dc_document_save_as_file_e(job, file);
}

void job_job_dispose(int32_t job) {
    // Tests the kind alone and not the data, so a job whose data is missing can still be closed.
    if (dc_document_kind_get_f(job) != DC_KIND_JOB) return;
    // The number has to be read while the document exists. Left in the set, it could let a later
    // job with the same number pass for one created here.
    created_jobs().erase(dc_document_hndl_get_f(job).number());
    dc_document_dispose_f(job, true);
}

void job_job_delete(int32_t job) {
    if (!data_of(job)) return;
    FM_FILE_IDENTIFIER_TYPE source{}, own{};
    // Looked up before job_job_dispose, which takes the number out of the set.
    const bool made_here = created_jobs().count(dc_document_hndl_get_f(job).number()) != 0;
    // An absent property reads -1, which is not 0, so the source is deleted unless the property
    // was set to 0. The remaining tests require a stored source that exists and is not a folder.
    if (made_here && job_job_property_long_get_f(job, JOB_PROPERTY_DELETE_SOURCE, 0) != 0 &&
        job_job_source_file_get_f(job, &source, 0) && fm_file_exists_f(&source) &&
        !(dir_file_exists_f(&source) && dir_directory_file_identifier_f(&source)))
        fm_file_delete_e(&source);
    // Fetched before the job is closed, since the document can no longer be asked for its file
    // afterwards. The job file itself is deleted whether or not the job was created in this run.
    const bool has_file = job_job_file_get_f(job, &own);
    job_job_dispose(job);
    if (has_file) fm_file_delete_e(&own);
}

bool job_function_windows_open_f(int32_t job) {
    if (!data_of(job)) return false;
    char name[256] = {};
    dc_document_name_get(job, name);
    const gm_2d_rect_type rect{200, 300, 300, 600};
    return job_document_hooks.get().window_create_f(job, JOB_WINDOW_KIND, name, &rect) != -1;
}

// Adding a role that is already there inserts another element and does not replace the first. The
// task number is ignored.
bool job_job_file_add_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file, int32_t role, int32_t) {
    DT_DATA_HNDL data = data_of(job);
    if (!data || !file) return false;
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return false;
    // The role becomes the element's id, which is what job_job_property_file_get_f searches by.
    dt_data_id_set(path, role);
    // A path that could not be set is never inserted. Until the insert succeeds the path belongs
    // to this function, so a failure of either step disposes of it; afterwards it is part of the
    // directory and must not be disposed of here.
    if (fp_file_path_set_e(path, file) || dt_data_element_hndl_insert_e(data, path, -1)) {
        dt_data_dispose(path);
        return false;
    }
    return true;
}

bool job_job_execution_application_set_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file) {
    return job_job_file_add_f(job, file, JOB_FILE_EXECUTION_APPLICATION, 0);
}
bool job_job_report_to_application_set_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file) {
    return job_job_file_add_f(job, file, JOB_FILE_REPORT_TO_APPLICATION, 0);
}
bool job_job_source_file_add_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file, int32_t task) {
    return job_job_file_add_f(job, file, JOB_FILE_SOURCE, task);
}
bool job_job_destination_file_add_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file, int32_t task) {
    return job_job_file_add_f(job, file, JOB_FILE_DESTINATION, task);
}

bool job_job_property_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file, int32_t role, int32_t) {
    DT_DATA_HNDL data = data_of(job);
    // Missing data and a missing role both end as a null path, so the one test below covers them.
    FP_FILE_PATH_TYPE path = data ? dt_data_element_hndl_find_f(data, DT_DATA_KIND_FILE_PATH, role) : DT_DATA_HNDL();
    if (!path || !file) return false;
    // Where the stored folder names lead first: a job saved by another run holds folder ids of
    // that run, which name no folder here. A file not there (a destination to come) by its ids.
    return fp_file_path_indentifier_get_f(path, file) == 1 || !fp_file_identifier_set_e(path, file);
}

bool job_job_execution_application_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file) {
    return job_job_property_file_get_f(job, file, JOB_FILE_EXECUTION_APPLICATION, 0);
}
bool job_job_report_to_application_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file) {
    return job_job_property_file_get_f(job, file, JOB_FILE_REPORT_TO_APPLICATION, 0);
}
bool job_job_source_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file, int32_t task) {
    return job_job_property_file_get_f(job, file, JOB_FILE_SOURCE, task);
}
bool job_job_destination_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file, int32_t task) {
    return job_job_property_file_get_f(job, file, JOB_FILE_DESTINATION, task);
}

bool job_job_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file) {
    return dc_document_kind_get_f(job) == DC_KIND_JOB && dc_document_file_identifier_get_f(job, file);
}

// Files and properties live in the same directory, so both functions give the same handle.
DT_DATA_HNDL job_job_data_hndl_get_f(int32_t job, int32_t) { return data_of(job); }
DT_DATA_HNDL job_job_property_hndl_get_f(int32_t job, int32_t) { return data_of(job); }

// A stored -1 cannot be told from an absent property; job_job_execution_application_kill_f relies
// on this to clear its marker.
int32_t job_job_property_long_get_f(int32_t job, int32_t property, int32_t) {
    DT_DATA_HNDL data = data_of(job);
    return data ? dtv_data_variable_long_get_f(data, property, -1) : -1;
}

bool job_job_property_long_set_f(int32_t job, int32_t property, int32_t, int32_t value) {
    DT_DATA_HNDL data = data_of(job);
    // The store for long values is asked for on each set, so a new job needs no preparation; if it
    // cannot be had, nothing is written.
    return data && dtv_data_variable_store_add_f(data, DTV_TYPE_LONG, true) &&
           dtv_data_variable_long_set_f(data, property, value);
}

bool job_job_property_string_get_f(int32_t job, int32_t property, int32_t, char* text) {
    text[0] = 0;
    DT_DATA_HNDL data = data_of(job);
    return data && dtp_data_property_name_get_f(data, text, property, kJobTextLength + 1);
}

bool job_job_property_string_set_f(int32_t job, int32_t property, int32_t, const char* text) {
    DT_DATA_HNDL data = data_of(job);
    if (!data) return false;
    char cut[kJobTextLength + 1];
    // Cut to 256 characters before storing, which matches the 257 bytes the getter's callers
    // provide.
    st_str_copy_f(cut, text, sizeof cut);
    // The set answers with the id it used, so anything but the requested id counts as failure.
    return dtp_data_property_name_set_f(data, cut, property) == property;
}

int32_t job_job_format_get_f(int32_t job) { return job_job_property_long_get_f(job, JOB_PROPERTY_FORMAT, 0); }
bool job_job_format_set_f(int32_t job, int32_t format) {
    return job_job_property_long_set_f(job, JOB_PROPERTY_FORMAT, 0, format);
}
int32_t job_job_status_get_f(int32_t job) {
    // A new job has no status property yet; its -1 is turned into pending.
    const int32_t status = job_job_property_long_get_f(job, JOB_PROPERTY_STATUS, 0);
    return status == -1 ? JOB_PENDING : status;
}
bool job_job_progress_range_get_f(int32_t job, int32_t* start, int32_t* end) {
    *start = job_job_property_long_get_f(job, JOB_PROPERTY_RANGE_START, 0);
    *end = job_job_property_long_get_f(job, JOB_PROPERTY_RANGE_END, 0);
    return true;
}
int32_t job_job_progress_value_get_f(int32_t job) { return job_job_property_long_get_f(job, JOB_PROPERTY_PROGRESS, 0); }
int32_t job_job_kind_get_f(int32_t job) { return job_job_property_long_get_f(job, JOB_PROPERTY_FILTER_KIND, 0); }
bool job_job_kind_set_f(int32_t job, int32_t kind) {
    return job_job_property_long_set_f(job, JOB_PROPERTY_FILTER_KIND, 0, kind);
}
uint8_t job_job_delete_when_complete_get_f(int32_t job) {
    const int32_t value = job_job_property_long_get_f(job, JOB_PROPERTY_DELETE_WHEN_COMPLETE, 0);
    // Only the low byte counts: a stored 256 reads as 0 and 257 as 1.
    return value == -1 ? 1 : static_cast<uint8_t>(value & 0xFF);
}
bool job_job_delete_when_complete_set__f(int32_t job, uint8_t value) {
    return job_job_property_long_set_f(job, JOB_PROPERTY_DELETE_WHEN_COMPLETE, 0, value);
}
int32_t job_job_current_task_get_f(int32_t) { return 0; }
void job_job_current_task_set(int32_t, int32_t) {}
int32_t job_active_job_get_f() { return job_active_job; }
void job_active_job_set(int32_t job) { job_active_job = job; }

bool job_job_report_send_f(int32_t job) {
    // Stored before the save, so the file carries the tick of its own report.
    job_job_property_long_set_f(job, JOB_PROPERTY_REPORT_TICKS, 0, now());
    // Success is judged by this count and not by the save's answer: if it has grown after the
    // save, the save failed, and the old count is restored so that a failed report does not look
    // like a failed conversion.
    const int16_t errors = em_error_count_get_f();
    dc_document_save_existing_e(job);
    if (em_error_count_get_f() != errors) {
        em_error_count_set(errors);
        return false;
    }
    return true;
}

bool job_job_pending_report_f(int32_t job) {
    job_job_property_long_set_f(job, JOB_PROPERTY_STATUS, 0, JOB_PENDING);
    return job_job_report_send_f(job);
}

bool job_job_started_report_f(int32_t job) {
    job_job_property_long_set_f(job, JOB_PROPERTY_STARTED_TICKS, 0, now());
    job_job_property_long_set_f(job, JOB_PROPERTY_STATUS, 0, JOB_STARTED);
    char destination[1024];
    destination_text(job, destination, sizeof destination);
    // Logged before the save, so a reader who finds the started status in the job file can already
    // find this line in the log.
    log_line(job, "\nStarting conversion to %s\n", destination);
    return job_job_report_send_f(job);
}

bool job_job_progress_report_f(int32_t job, uint8_t force) {
    int32_t interval = job_job_property_long_get_f(job, JOB_PROPERTY_REPORT_INTERVAL, 0);
    if (interval == -1) interval = JOB_REPORT_INTERVAL_DEFAULT;
    const int32_t last = job_job_property_long_get_f(job, JOB_PROPERTY_PROGRESS_TICKS, 0);
    const int32_t ticks = now();
    // With the default interval of 120 and a last report at tick 1000, a call at 1120 is skipped
    // and one at 1121 is sent. A skipped call loses nothing, as the new progress stays in the
    // job's data and goes out with the next save.
    if (last != -1 && ticks - last <= interval && !force) return true;
    // Written only when a report is sent, so the interval runs from the last sent report and not
    // from the last call.
    job_job_property_long_set_f(job, JOB_PROPERTY_PROGRESS_TICKS, 0, ticks);
    return job_job_report_send_f(job);
}

bool job_job_progress_increment_f(int32_t job, int32_t amount) {
    const int32_t value = job_job_property_long_get_f(job, JOB_PROPERTY_PROGRESS, 0);
    // Progress exists only after something has set it, normally job_job_progress_range_change_f,
    // which puts it at the range's start: after a range of 0 to 100, an increment of 25 stores 25.
    if (value == -1) return false;
    job_job_property_long_set_f(job, JOB_PROPERTY_PROGRESS, 0, value + amount);
    return job_job_progress_report_f(job, false);
}

bool job_job_progress_range_change_f(int32_t job, int32_t start, int32_t end) {
    job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_START, 0, start);
    job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_END, 0, end);
    job_job_property_long_set_f(job, JOB_PROPERTY_PROGRESS, 0, start);
    // Forced, so that readers of the file get the new range even if the last report was sent a
    // moment ago.
    return job_job_progress_report_f(job, true);
}

bool job_job_completion_report_f(int32_t job, int32_t status) {
    job_job_property_long_set_f(job, JOB_PROPERTY_STATUS, 0, status);
    char destination[1024];
    destination_text(job, destination, sizeof destination);
    log_line(job, "Completed conversion to %s\n", destination);
    return job_job_report_send_f(job);
}

// With complete set, the log gets the error line, the text and then the line of
// job_job_completion_report_f, which is the same for each status.
bool job_job_error_report_f(int32_t job, const char* text, uint8_t complete) {
    job_job_property_string_set_f(job, JOB_PROPERTY_ERROR_TEXT, 0, text);
    char destination[1024];
    destination_text(job, destination, sizeof destination);
    log_line(job, "***ERROR converting to %s\n", destination);
    // The text is passed as an argument and not as the format, so percent signs in it are printed
    // as they are.
    log_line(job, "%s\n", text);
    // Either branch saves the job once, with the error text already stored.
    return complete ? job_job_completion_report_f(job, JOB_ERROR) : job_job_report_send_f(job);
}

void job_job_log_write(int32_t job, const char* text, int32_t task) {
    const int16_t errors = em_error_count_get_f();
    em_error_reset();
    FM_FILE_IDENTIFIER_TYPE log{};
    // A job without a log file drops the text silently.
    if (job_job_property_file_get_f(job, &log, JOB_FILE_LOG, task)) {
        const int32_t reference = fm_file_open_f(&log, FM_READ_WRITE);
        if (reference != -1) {
            // If the end of the file cannot be reached nothing is written, because the text could
            // otherwise land over earlier lines.
            if (!fm_file_position_set_e(reference, 0, 2)) fm_file_write_f(reference, text, int32_t(std::strlen(text)));
            fm_file_close(reference);
        }
    }
    em_error_reset();
    em_error_count_set(errors);
}

bool job_job_cancel_f(int32_t job) {
    // Read once, before the call: the load and the unload must name the same filter even if the
    // filter changes these properties while it handles the cancel.
    const int32_t kind = job_job_kind_get_f(job), format = job_job_format_get_f(job);
    FTL_FILTER_DATA_HNDL filter = flt_filter_load_f(kind, format);
    if (!filter) {
        // Changes only the job's data in memory; the file shows it after the next save.
        job_job_property_long_set_f(job, JOB_PROPERTY_STATUS, 0, JOB_NO_FILTER);
        return false;
    }
    const int32_t answer = exc_external_function_call_f(flt_filter_function_get_f(filter), ZV_SELECTOR_JOB_CANCEL,
                                                        static_cast<intptr_t>(filter.number()), job, 0, 0, 0, 0, 0, 0);
    flt_filter_unload(kind, format);
    return answer == EXC_ANSWER_DONE;
}

// Contacts no application and ignores the file: it only clears the marker, so a second call
// answers false. The change is not saved here.
bool job_job_execution_application_kill_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE*) {
    if (job_job_property_long_get_f(job, JOB_PROPERTY_EXECUTION_MARKER, 0) == -1) return false;
    return job_job_property_long_set_f(job, JOB_PROPERTY_EXECUTION_MARKER, 0, -1);
}
