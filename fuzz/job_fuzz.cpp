// Opens arbitrary bytes as a conversion job file and reads it as the job window does after each
// report: its files by role, its numbered properties as numbers and texts, status, progress,
// kind and format. An opened job then saves under another name and opens again with the same
// status, format and progress. A refused file leaves an error; a file of another kind is closed
// unused; nothing may stay allocated.
#include <cstdint>
#include <cstring>
#include <vector>

#include "document_setup.h"
#include "external_code_interface/job_document.h"

namespace {

std::string folder;

// Everything a job window reads of the job; its status, format and progress.
std::vector<int32_t> job_read(int32_t job) {
    FM_FILE_IDENTIFIER_TYPE file;
    for (int32_t role = JOB_FILE_EXECUTION_APPLICATION; role <= JOB_FILE_LOG; ++role)
        job_job_property_file_get_f(job, &file, role, 0);
    char text[257];
    for (int32_t property = 0; property < 24; ++property) {
        job_job_property_long_get_f(job, property, 0);
        std::memset(text, 0xde, sizeof text);
        if (job_job_property_string_get_f(job, property, 0, text))
            fuzz_check(std::memchr(text, 0, sizeof text) != nullptr, "a property's text is ended");
    }
    int32_t start = -1, end = -1;
    job_job_progress_range_get_f(job, &start, &end);
    job_job_delete_when_complete_get_f(job);
    job_job_current_task_get_f(job);
    em_error_reset();
    return {job_job_status_get_f(job),        job_job_format_get_f(job), job_job_kind_get_f(job), start, end,
            job_job_progress_value_get_f(job)};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    job_document_initialize();
    fuzz_live_baseline = hm_live_handle_count();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(folder, "Input.zvjob", data, size);
    em_error_reset();
    const int32_t job = job_job_open_f(&file, 1);
    if (job == DC_NO_DOCUMENT) {
        fuzz_check(em_error_occurred_f(), "a refused file leaves an error");
    } else if (dc_document_kind_get_f(job) == DC_KIND_JOB) {
        fuzz_check(!em_error_occurred_f(), "an opened job leaves no error");
        const std::vector<int32_t> read = job_read(job);
        const FM_FILE_IDENTIFIER_TYPE saved = fuzz_input_write(folder, "Saved.zvjob", nullptr, 0);
        fuzz_check(job_job_save_as_f(job, &saved), "an opened job saves");
        job_job_dispose(job);
        const int32_t again = job_job_open_f(&saved, 1);
        fuzz_check(again != DC_NO_DOCUMENT && !em_error_occurred_f(), "a saved job opens");
        fuzz_check(dc_document_kind_get_f(again) == DC_KIND_JOB, "as a job");
        fuzz_check(job_read(again) == read, "with what it held");
    }
    fuzz_documents_close_all();
    fuzz_handles_check();
    return 0;
}
