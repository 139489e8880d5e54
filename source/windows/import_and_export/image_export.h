// Image sequences: the recorder that writes every recorded frame of a played dance as an image
// file of a format the image writer knows, numbering the files when the export has more than
// one frame (walk.png gives walk0000.png, walk0001.png ...); the registration of those formats
// as image recorders (kind 'IRC '), so that the Export dialog offers them; and the bridge
// recorder that hands each frame to an image-recorder plug-in.
#pragma once

#include <cstdint>

#include "dance/export_file.h"
#include "external_code_interface/filter_registry.h"

constexpr int16_t IME_ICON_BMP = 421, IME_ICON_JPEG = 423, IME_ICON_PICT = 420, IME_ICON_PSD = 422,
                  IME_ICON_OTHER = 409;
constexpr int16_t IME_ANSWER_STOP = 3; // a frame that failed: the playback stops
constexpr int32_t IME_ERROR_NO_BUFFER = -108;

// Registers one image recorder (kind 'IRC ') per format the image writer offers, named by its
// description, and makes the format's extension its default extension. Run once at start-up.
void ime_image_export_filter_register();
// The entry of every image format: 1 (no panel items) to 1, 0 to 4 and 7, 1 to 5 (sizes
// shown), 5 (not handled) to every other selector. Frames never pass through it.
int32_t ime_image_export_output_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                         intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8);

// The options panel of an image format has no items of its own: 1.
int32_t ime_image_export_dialog_initialize_f(intptr_t panel);
// An item hit in that panel changes nothing: 0.
int32_t ime_image_export_dialog_item_hit_f(intptr_t panel, int16_t item);

// The name of image number n of a sequence whose target is named so: "%s%04ld.%s", the target
// name without its extension, the number, the extension (at most 9 characters; empty without one).
void ime_image_file_name_make(const char* target_name, int32_t number, char* out);

// The target of the directory's last export when it was an image sequence whose first image
// is still there (the target's own name is never written then): true with out filled.
bool ime_image_sequence_target_get_f(DT_DATA_HNDL directory, FM_FILE_IDENTIFIER_TYPE* out);

class ime_image_export_class : public ef_export_file_pixel_map_class {
public:
    // Takes the frame size, format and range of the options (the next image number is the start
    // frame), then the base initialisation. 1 when an error is recorded.
    uint8_t initialize(const FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL options_directory) override;
    // Each image is a file of its own: nothing to open or to finish. The error state.
    uint8_t open() override;
    uint8_t close() override;
    // A stage frame: the drawing buffer as a pixmap, written. 3 (-108 recorded) without a
    // buffer, 3 when it cannot be converted.
    int16_t record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL objects, DT_DATA_HNDL previous_objects,
                         zv_handle<OS_OFF_SCREEN_TYPE> background, zv_handle<OS_OFF_SCREEN_TYPE> frame,
                         bool first) override;
    // A rendered frame: as a platform pixel map, written. 1 when it cannot be converted.
    uint8_t pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap, const gm_2d_rect_type* rect) override;
    // Writes the rectangle's pixels as the next image (an existing file of its name replaced);
    // the image number moves on whatever happened. 3 when an error is recorded, else 0.
    uint8_t pixmap_handle_frame_record_f(const gm_2d_rect_type* rect, hg_pixmap* pixel_map) override;

    int32_t next_image_number_get_f() const { return next_image_number_; }

private:
    int32_t file_format_{};
    int32_t start_frame_{};
    int32_t end_frame_{};
    int32_t next_image_number_{};
};

// A recorder handing each stage frame to the image-recorder plug-in of the options' format
// ('IRCI' at initialisation, 'IRCR' per frame, 'IRCC' at disposal). It takes no rendered frames:
// in a camera window the playback stops after the first.
class fir_filter_image_recorder_class : public ef_export_file_class {
public:
    // The format and frame size, the base initialisation, then the filter loaded and asked to
    // open its recorder: the plug-in's answer (16 bits), 3 without a filter.
    uint8_t initialize(const FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL options_directory) override;
    // The frame's words handed to the plug-in: its answer (16 bits, 0 goes on), 3 without a filter.
    int16_t record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL objects, DT_DATA_HNDL previous_objects,
                         zv_handle<OS_OFF_SCREEN_TYPE> background, zv_handle<OS_OFF_SCREEN_TYPE> frame,
                         bool first) override;
    // Closes the plug-in's recorder, unloads the filter, then as every export recorder.
    void dispose() override;

private:
    intptr_t recorder_instance_{};
    FTL_FILTER_DATA_HNDL filter_{};
    int32_t file_format_{};
};
