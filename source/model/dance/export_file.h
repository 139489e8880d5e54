// The export-file recorders: a recorder bound to its target file and the document's export
// options. ef_export_file_class holds the target, the options directory and the document, and
// the export's status window, which counts the frames recorded and whose Cancel ends the export
// at the frame in progress; ef_export_file_data_class writes a data file of its own;
// ef_export_file_pixel_map_class is the base of the recorders that turn each frame into
// pixels (movies, image sequences). Disposing a recorder always closes its output.
//
// The order of use: new, initialize and document_set, open, then the playback owns it and
// disposes of it when it ends (end frame, Stop, Cancel, an error).
#pragma once

#include <cstdint>

#include "dance/dance_recorder.h"
#include "dance/export_options.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

class ef_export_file_class : public da_dance_recorder_class {
public:
    // Takes the target file, the options directory (not owned), the frames per second and
    // record-every-frame flag of its options and the base file name; opens nothing. Concrete
    // recorders set their own fields and the frame size first. 1 when an error is recorded.
    virtual uint8_t initialize(const FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL options_directory);
    // Opens the output; the base opens nothing. 1 when an error is recorded.
    virtual uint8_t open();
    // Closes the output; the base clears the open flag. 1 when an error is recorded.
    virtual uint8_t close();
    // Closes when open, then (unless that recorded an error) renames the target and opens again.
    virtual uint8_t reopen(const char* file_name);
    // Closes the output, ends the export's status window, then destroys the object.
    void dispose() override;
    // Counts the frame on the export's status window; a Cancel there records the user's cancel,
    // which ends the playback after this frame is recorded (the cancel is shown to no one).
    int16_t frame_end(DT_DATA_HNDL animate_data) override;

    void document_set(int32_t document) { document_ = document; }
    int32_t document_get_f() const { return document_; }
    DT_DATA_HNDL export_file_directory_hndl_get_f() const { return options_directory_; }
    EFO_EXPORT_FILE_OPTIONS_HNDL export_file_options_hndl_get_f() const;
    // The options' fields, read at the time of the call.
    int32_t start_frame_get_f() const;
    int32_t end_frame_get_f() const;
    int32_t last_key_frame_get_f() const;
    int16_t inbetween_frames_get_f() const;
    // (end - start) x (in-betweens + 1) + 1: the frames an export of the range records.
    int32_t total_frames_get_f() const;
    // Renames the target file (at most 255 characters).
    void file_name_set(const char* name);
    // The target's name as it was at initialize, at most max - 1 characters.
    void base_file_name_get(char* out, int16_t max) const;
    const FM_FILE_IDENTIFIER_TYPE* target_file_get_f() const { return &target_file_; }
    bool open_get_f() const { return open_ != 0; }
    uint8_t record_every_frame_get_f() const { return record_every_frame_; }
    int16_t frames_per_second_get_f() const { return frames_per_second_; }

    // Opens the export's status window titled so, with Cancel, its job the format's name and
    // the target file's name, its bar counting total_frames_get_f frames. Returns the error state.
    bool progress_open_e(const char* title, const char* format_name);
    // Frames counted so far.
    int32_t frames_counted_get_f() const { return frames_counted_; }

protected:
    uint8_t open_{};
    uint8_t record_every_frame_{};
    int16_t frames_per_second_{};
    FM_FILE_IDENTIFIER_TYPE target_file_{};
    DT_DATA_HNDL options_directory_{};
    char base_file_name_[256]{};
    int32_t document_ = -1;

private:
    bool progress_open_{};
    int32_t frames_counted_{};
};

// A recorder writing a data file of its own (no export of the program makes one).
class ef_export_file_data_class : public ef_export_file_class {
public:
    // Creates and opens the target when not open; a failure names the file in the error.
    uint8_t open() override;
    // Closes the file when open, then the base close.
    uint8_t close() override;

protected:
    int32_t file_reference_ = -1;
};

// The base of the recorders that turn frames into pixels.
class ef_export_file_pixel_map_class : public ef_export_file_class {
public:
    // Records nothing: 1 when an error is recorded (stop), else 0.
    int16_t record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL objects, DT_DATA_HNDL previous_objects,
                         zv_handle<OS_OFF_SCREEN_TYPE> background, zv_handle<OS_OFF_SCREEN_TYPE> frame,
                         bool first) override;
};
