/*
 * Carries an export from its target file to its log line. A recorder is initialized with a file
 * and an options directory, opened, told of each finished frame through frame_end, and finally
 * disposed of, which closes the output, logs the outcome and ends the status window. Two flags
 * steer this: open_ says whether there is output to close, progress_open_ whether there is a
 * window to update and end. Failures and Cancel both travel on the program's error stack, so the 0
 * or 1 most methods return is the state of that stack, not just of their own work.
 */
#include "dance/export_file.h"

#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings.h"
#include "dance/export_options.h"

namespace {

constexpr int16_t kFileNameSize = 256;
constexpr int16_t kOpenReadWrite = 0;
constexpr int16_t kActionOpening = 2;

} // namespace

uint8_t ef_export_file_class::initialize(const FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL options_directory) {
    lock();
    open_ = 0;
    options_directory_ = options_directory;
    // Without an options record, the frame rate and the record-every-frame flag keep the values
    // they had.
    if (EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f()) {
        record_every_frame_ = (*options)->only_record_changes ? 0 : 1;
        frames_per_second_ = (*options)->frames_per_second;
    }
    if (file) target_file_ = *file;
    // Copied after the target is taken over, so it holds the new name. file_name_set later changes
    // the target alone, which lets a recorder that reopens under other names still get back to
    // this one.
    st_str_copy_f(base_file_name_, target_file_.name, kFileNameSize);
    unlock();
    return em_error_occurred_f() ? 1 : 0;
}

uint8_t ef_export_file_class::open() { return em_error_occurred_f() ? 1 : 0; }

uint8_t ef_export_file_class::close() {
    open_ = 0;
    return em_error_occurred_f() ? 1 : 0;
}

uint8_t ef_export_file_class::reopen(const char* file_name) {
    // A recorder that is not open skips close, so an error already recorded does not stop the
    // rename.
    if (open_ && close()) return 1;
    file_name_set(file_name);
    return open();
}

void ef_export_file_class::dispose() {
    // A recorder that neither opened its output nor recorded a frame exported nothing; one
    // whose status window saw Cancel ended early.
    const bool exported = open_ != 0 || frames_counted_ > 0;
    // Worked out before the window ends, since the status window itself is asked about Cancel.
    // Likewise open_ is read above before close clears it.
    const bool cancelled = em_user_cancelled_f() || (progress_open_ && stw_status_cancel_requested_f());
    close();
    ef_export_log_write(document_, &target_file_,
                        cancelled  ? EF_EXPORT_CANCELLED
                        : exported ? EF_EXPORT_DONE
                                   : EF_EXPORT_FAILED);
    if (progress_open_) {
        progress_open_ = false;
        stw_status_end();
    }
    // Comes last because the base call destroys the object; no member may be touched after it.
    da_dance_recorder_class::dispose();
}

int16_t ef_export_file_class::frame_end(DT_DATA_HNDL) {
    // Frames are counted only while the window is open, so in a run without one frames_counted_
    // stays 0 and dispose judges the export by open_ alone.
    if (!progress_open_) return 0;
    ++frames_counted_;
    stw_status_progress_show(frames_counted_);
    // The main loop took the click: it left no error, so the cancel is recorded here, where
    // the playback sees it once this frame is recorded.
    if (stw_status_cancel_requested_f() && !em_error_occurred_f())
        em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    // The answer is 0 even after Cancel; the playback learns of it from the error stack.
    return 0;
}

EFO_EXPORT_FILE_OPTIONS_HNDL ef_export_file_class::export_file_options_hndl_get_f() const {
    return efo_export_file_options_hndl_get_f(options_directory_);
}

int32_t ef_export_file_class::start_frame_get_f() const {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    return options ? (*options)->start_frame : 0;
}

int32_t ef_export_file_class::end_frame_get_f() const {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    return options ? (*options)->end_frame : 0;
}

int32_t ef_export_file_class::last_key_frame_get_f() const {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    return options ? (*options)->last_key_frame : 0;
}

int16_t ef_export_file_class::inbetween_frames_get_f() const {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    return options ? (*options)->inbetween_frames : 0;
}

// The end frame has no in-betweens after it, hence the final + 1. Frames 10 to 14 with 2
// in-betweens give 4 * 3 + 1 = 13. Without options the getters all answer 0 and the total is 1.
int32_t ef_export_file_class::total_frames_get_f() const {
    return (end_frame_get_f() - start_frame_get_f()) * (inbetween_frames_get_f() + 1) + 1;
}

void ef_export_file_class::file_name_set(const char* name) {
    lock();
    st_str_copy_f(target_file_.name, name, kFileNameSize);
    unlock();
}

void ef_export_file_class::base_file_name_get(char* out, int16_t max) const {
    st_str_copy_f(out, base_file_name_, max);
}

bool ef_export_file_class::progress_open_e(const char* title, const char* format_name) {
    if (progress_open_) return em_error_occurred_f();
    // Another mode (a preview, a quiet run) shows no window: nothing to end later either.
    if (stw_status_initialize_e(title, 1) != 0) return em_error_occurred_f();
    // Set before the calls below, so that dispose ends the window even if one of them records an
    // error.
    progress_open_ = true;
    frames_counted_ = 0;
    stw_status_range_change_e(0, total_frames_get_f());
    stw_status_job_type_name_set_e(format_name);
    stw_status_job_object_name_set_e(target_file_.name);
    return em_error_occurred_f();
}

uint8_t ef_export_file_data_class::open() {
    if (!open_) {
        fm_file_create_e(&target_file_);
        if (!em_error_occurred_f()) {
            file_reference_ = fm_file_open_f(&target_file_, kOpenReadWrite);
            // open_ is set only with a valid reference, so close never passes -1 to the file
            // manager.
            if (file_reference_ != -1 && !em_error_occurred_f()) open_ = 1;
        }
        if (em_error_occurred_f()) {
            em_error_action_set(kActionOpening);
            em_error_action_object_set(target_file_.name);
        }
    }
    return em_error_occurred_f() ? 1 : 0;
}

uint8_t ef_export_file_data_class::close() {
    // Does nothing when not open, so dispose can call it after an earlier close.
    if (open_) {
        fm_file_close(file_reference_);
        file_reference_ = -1;
        ef_export_file_class::close();
    }
    return em_error_occurred_f() ? 1 : 0;
}

int16_t ef_export_file_pixel_map_class::record_frame(const gm_2d_rect_type*, DT_DATA_HNDL, DT_DATA_HNDL,
                                                     zv_handle<OS_OFF_SCREEN_TYPE>, zv_handle<OS_OFF_SCREEN_TYPE>,
                                                     bool) {
    return em_error_occurred_f() ? 1 : 0;
}
