// The movie recorder: every frame a played dance hands it is encoded into a .mov file, with
// the codec, quality, depth and rates of the document's compression settings ('QMCp') and the
// self-contained and soundtrack choices of its movie options ('QMOP'), both kept in the
// document's export-options directory. The movie is written beside its target and renamed
// over it when it closes, so an export that fails keeps any older file of that name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dance/export_file.h"
#include "dt_data/dt_data.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_manager.h"

struct HMV_MOVIE;

constexpr int32_t QM_DATA_KIND_COMPRESSION_PARAMS = fourcc("QMCp");
constexpr int32_t QM_DATA_KIND_MOVIE_OPTIONS = fourcc("QMOP");
constexpr int32_t QM_DATA_KIND_EXPORT_FILE_OPTIONS = 35;
constexpr int32_t QM_CODEC_DEFAULT = fourcc("rle ");
constexpr int32_t QM_SPATIAL_QUALITY_DEFAULT = 512;
// Frame rates are 16.16 fixed point in the settings records.
constexpr int32_t QM_FIXED_ONE = 0x10000;
constexpr int16_t QM_FILE_KIND_MOVIE = 12;
constexpr int16_t QM_ERR_NO_DRAWING_BUFFER = -108;
constexpr int16_t QM_ERR_FRAME_SIZE = -50;

#pragma pack(push, 2)
// The compression settings the dialog edits: 38 bytes.
struct QM_COMPRESSION_SETTINGS_TYPE {
    int32_t flags;
    int32_t codec_type;      // four-character code
    int32_t codec;           // 0: any encoder of the type
    int32_t spatial_quality; // 0..1024
    int32_t temporal_quality;
    int16_t depth;          // bits per pixel
    int32_t frame_rate;     // 16.16 frames per second
    int32_t key_frame_rate; // 0: the encoder's choice
    int32_t reserved_1;
    int32_t reserved_2;
};
struct QM_COMPRESSION_PARAMS_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    QM_COMPRESSION_SETTINGS_TYPE settings;
    int32_t frame_rate_base; // 16.16 export rate when the user last set the rate; 0 never
};
struct QM_MOVIE_OPTIONS_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    uint8_t flatten;         // 1: the movie's index before its samples
    uint8_t copy_soundtrack; // 1: the dance's soundtrack goes into the movie
    char unused[30];
};
#pragma pack(pop)
static_assert(sizeof(QM_COMPRESSION_SETTINGS_TYPE) == 38);
static_assert(sizeof(QM_COMPRESSION_PARAMS_TYPE_STRUCT) == 126);
static_assert(offsetof(QM_COMPRESSION_PARAMS_TYPE_STRUCT, settings) == 84);
static_assert(offsetof(QM_COMPRESSION_PARAMS_TYPE_STRUCT, settings.depth) == 104);
static_assert(offsetof(QM_COMPRESSION_PARAMS_TYPE_STRUCT, settings.frame_rate) == 106);
static_assert(offsetof(QM_COMPRESSION_PARAMS_TYPE_STRUCT, frame_rate_base) == 122);
static_assert(sizeof(QM_MOVIE_OPTIONS_TYPE_STRUCT) == 116);
static_assert(offsetof(QM_MOVIE_OPTIONS_TYPE_STRUCT, copy_soundtrack) == 85);

using QM_COMPRESSION_PARAMS_HNDL = zv_handle<QM_COMPRESSION_PARAMS_TYPE_STRUCT>;
using QM_MOVIE_OPTIONS_HNDL = zv_handle<QM_MOVIE_OPTIONS_TYPE_STRUCT>;

// The export frame rate of an export-options directory, 16.16: frames per second x (in-betweens
// + 1) of its kind-35 options; false (0) when it holds none.
bool qm_export_frame_rate_get_f(DT_DATA_HNDL directory, int32_t* rate);
// The directory's 'QMCp' record, made with the defaults (the preferences' codec, quality and
// depth when they hold one) when missing; its frame rate follows the export rate unless the
// user set it at the export rate still in force. Null on failure (reported).
QM_COMPRESSION_PARAMS_HNDL qm_compression_params_get_f(DT_DATA_HNDL directory);
// The directory's 'QMOP' record (id 0): a copy of the preferences' when missing, else new with
// flatten 0 and copy soundtrack 1. Null on failure (reported).
QM_MOVIE_OPTIONS_HNDL qm_quicktime_movie_options_get_f(DT_DATA_HNDL directory);

// The movie recorder of an export. Sizes come from the options at initialize; frames from the
// stage's drawing buffer or a camera's rendered pixmap.
class qm_quicktime_movie_class : public ef_export_file_pixel_map_class {
public:
    // Closes the movie when still open.
    ~qm_quicktime_movie_class() override;

    // Takes the frame size and the movie options' flags from the options directory, then the
    // base's target and options; the target becomes a movie file. 1 when an error is recorded.
    uint8_t initialize(const FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL directory) override;
    // Starts the movie file with the compression settings and, when asked, the dance's
    // soundtrack; 1 when an error is recorded.
    uint8_t open() override;
    // Finishes and closes the movie (nothing when not open); nonzero when finishing failed, the
    // platform error recorded. A movie that cannot be finished leaves the target as it was.
    uint8_t close() override;
    // Copies the sound of the document's movie-clock file into the movie; false when there is
    // none or it cannot be read (the export goes on without sound).
    bool sound_tracks_copy_f();

    // The stage's finished frame: its drawing buffer; 3 stops the playback (error recorded).
    int16_t record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL objects, DT_DATA_HNDL previous_objects,
                         zv_handle<OS_OFF_SCREEN_TYPE> background, zv_handle<OS_OFF_SCREEN_TYPE> frame,
                         bool first) override;
    // A camera's rendered frame; nonzero stops the playback (error recorded).
    uint8_t pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap, const gm_2d_rect_type* rect) override;
    // One frame of 32-bit pixels (0xAARRGGBB, alpha ignored), rows row_bytes apart, at least the
    // recorder's size; 0 goes on, 3 stops with the error recorded.
    int16_t pixels_frame_record_f(const uint32_t* pixels, int32_t width, int32_t height, int32_t row_bytes);

private:
    bool failed_ = false; // a frame could not be recorded: the movie is not kept
    HMV_MOVIE* movie_ = nullptr;
    QM_COMPRESSION_SETTINGS_TYPE settings_{};
    uint8_t flatten_ = 0, copy_soundtrack_ = 0;
};
