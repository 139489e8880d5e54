// Job documents: a conversion request kept as a small document (kind 8, ".zvjob") naming the
// files involved and carrying numbered properties (filter, status, progress, timing, error
// text). Plug-ins create and drive jobs through the callback table; every report saves the job
// file, which the job window and preview read again at idle. A job has one task: every task
// number reaches the same properties and files.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t JOB_DATA_KIND = fourcc("JOB ");
constexpr int16_t JOB_WINDOW_KIND = 41;

// File roles (`job_job_data_id_file_type`).
enum : int32_t {
    JOB_FILE_EXECUTION_APPLICATION = 0,
    JOB_FILE_REPORT_TO_APPLICATION = 1,
    JOB_FILE_SOURCE = 2,
    JOB_FILE_DESTINATION = 3,
    JOB_FILE_OTHER = 4,
    JOB_FILE_LOG = 5,
};
// Properties (`job_job_property_id_type`).
enum : int32_t {
    JOB_PROPERTY_FORMAT = 0,
    JOB_PROPERTY_STATUS = 1,
    JOB_PROPERTY_RANGE_START = 2,
    JOB_PROPERTY_RANGE_END = 3,
    JOB_PROPERTY_PROGRESS = 4,
    JOB_PROPERTY_PROGRESS_TICKS = 5,
    JOB_PROPERTY_REPORT_INTERVAL = 6,
    JOB_PROPERTY_ERROR_TEXT = 7,
    JOB_PROPERTY_DELETE_SOURCE = 11,
    JOB_PROPERTY_CREATED_TICKS = 12,
    JOB_PROPERTY_STARTED_TICKS = 13,
    JOB_PROPERTY_REPORT_TICKS = 14,
    JOB_PROPERTY_EXECUTION_MARKER = 15,
    JOB_PROPERTY_FILTER_KIND = 17,
    JOB_PROPERTY_DELETE_WHEN_COMPLETE = 18,
    JOB_PROPERTY_OTHER_TEXT = 19,
};
// Statuses (`job_job_status_type`).
enum : int32_t { JOB_PENDING = 0, JOB_STARTED = 1, JOB_COMPLETED = 2, JOB_NO_FILTER = 3, JOB_ERROR = 4 };
constexpr int32_t JOB_REPORT_INTERVAL_DEFAULT = 120; // ticks

// The window layer's part of the job documents: the job window is made above the model.
struct JOB_DOCUMENT_HOOKS {
    // Makes and shows a window of the kind for the document at the screen rectangle, titled so;
    // its id, or -1 (the default: a program without job windows).
    int32_t (*window_create_f)(int32_t document, int16_t kind, const char* title, const gm_2d_rect_type* rect);
};
extern hk_hook_table<JOB_DOCUMENT_HOOKS> job_document_hooks;

// The job a plug-in made active (a document id, -1 none); the program itself does not use it.
extern int32_t job_active_job;

// Installs the job document's function table (kind 8); may be called again.
void job_document_initialize();

// Creating, opening, storing ------------------------------------------------------------------
// A new job (its creation tick stored); its document id, or -1.
int32_t job_job_create_f();
// Opens a job file, without windows (read with its file, so reports save in place) when the
// flag is set; the id or -1.
int32_t job_job_open_f(const FM_FILE_IDENTIFIER_TYPE* file, int16_t without_windows);
// Saves the job under the file; true when no error was recorded.
bool job_job_save_as_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file);
// Closes the job without saving.
void job_job_dispose(int32_t job);
// Deletes the source file when property 11 allows it and the job was made by job_job_create_f
// in this run (a job file names files its writer chose; a folder is never deleted), then closes
// the job and deletes its file.
void job_job_delete(int32_t job);
// Opens the job window (kind 41) for the job at (200, 300, 300, 600), titled with the job's
// name; false while the program has none.
bool job_function_windows_open_f(int32_t job);

// Files ---------------------------------------------------------------------------------------
bool job_job_file_add_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file, int32_t role, int32_t task);
bool job_job_execution_application_set_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file);
bool job_job_report_to_application_set_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file);
bool job_job_source_file_add_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file, int32_t task);
bool job_job_destination_file_add_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file, int32_t task);
// The stored name, volume and folder of the role's first file into *file; false (file
// untouched) when the role is absent.
bool job_job_property_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file, int32_t role, int32_t task);
bool job_job_execution_application_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file);
bool job_job_report_to_application_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file);
bool job_job_source_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file, int32_t task);
bool job_job_destination_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file, int32_t task);
// The job document's own file; false when it has none.
bool job_job_file_get_f(int32_t job, FM_FILE_IDENTIFIER_TYPE* file);
// The 'JOB ' directory, or null.
DT_DATA_HNDL job_job_data_hndl_get_f(int32_t job, int32_t task);
DT_DATA_HNDL job_job_property_hndl_get_f(int32_t job, int32_t task);

// Properties ----------------------------------------------------------------------------------
// -1 when absent (or the job has no data).
int32_t job_job_property_long_get_f(int32_t job, int32_t property, int32_t task);
bool job_job_property_long_set_f(int32_t job, int32_t property, int32_t task, int32_t value);
// At most 256 characters into text (257 bytes); false (text empty) when absent.
bool job_job_property_string_get_f(int32_t job, int32_t property, int32_t task, char* text);
bool job_job_property_string_set_f(int32_t job, int32_t property, int32_t task, const char* text);
int32_t job_job_format_get_f(int32_t job);
bool job_job_format_set_f(int32_t job, int32_t format);
// Absent reads 0 (pending).
int32_t job_job_status_get_f(int32_t job);
// Properties 2 and 3; always true.
bool job_job_progress_range_get_f(int32_t job, int32_t* start, int32_t* end);
int32_t job_job_progress_value_get_f(int32_t job);
int32_t job_job_kind_get_f(int32_t job);
bool job_job_kind_set_f(int32_t job, int32_t kind);
// Absent reads 1; else the low byte.
uint8_t job_job_delete_when_complete_get_f(int32_t job);
bool job_job_delete_when_complete_set__f(int32_t job, uint8_t value);
int32_t job_job_current_task_get_f(int32_t job);
void job_job_current_task_set(int32_t job, int32_t task);
int32_t job_active_job_get_f();
void job_active_job_set(int32_t job);

// Reports: each saves the job file in place; the save's own errors are cleared and answer false.
bool job_job_report_send_f(int32_t job);
bool job_job_pending_report_f(int32_t job);
// Start tick, status 1, "\nStarting conversion to <destination>\n" in the log.
bool job_job_started_report_f(int32_t job);
// Adds to the progress (false when no range was set) and reports without force.
bool job_job_progress_increment_f(int32_t job, int32_t amount);
// Range and progress set, reported with force.
bool job_job_progress_range_change_f(int32_t job, int32_t start, int32_t end);
// Sends only when forced, first, or more than the interval (property 6, else 120 ticks) after
// the last; true without sending otherwise.
bool job_job_progress_report_f(int32_t job, uint8_t force);
// Status set, "Completed conversion to <destination>\n" logged.
bool job_job_completion_report_f(int32_t job, int32_t status);
// Error text stored and logged (each line cut at 256 characters); with complete, status 4.
bool job_job_error_report_f(int32_t job, const char* text, uint8_t complete);
// Appends the text to the job's log file (role 5); best effort, the error stack as it was.
void job_job_log_write(int32_t job, const char* text, int32_t task);

// Control -------------------------------------------------------------------------------------
// Asks the job's filter (kind 17, format 0) to cancel with 'JOBC'; without the filter status 3
// and false. True when the filter answered 0.
bool job_job_cancel_f(int32_t job);
// Clears property 15 to -1 when it is set; whether it was.
bool job_job_execution_application_kill_f(int32_t job, const FM_FILE_IDENTIFIER_TYPE* file);
