/*
 * Records the frames of an export into one movie file through the hmv_ functions. The two record
 * getters find or make the compression settings and movie options in the export directory, and the
 * class reads both. The calls run initialize, open, one frame call per picture, then close. Stage
 * frames and camera pixmaps take separate entries but meet in pixels_frame_record_f. A failed
 * frame sets failed_, which close reads to decide whether the movie is kept.
 */
#include "import_and_export/movie_writer.h"

#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance_timer.h"
#include "documents/preferences.h"
#include "file/file_paths.h"
#include "host/movie/movie.h"
#include "movies/quicktime_utilities.h"
#include "platform/device_independent_pixmap.h"
#include "platform/graphics_manager.h"
#include "platform/off_screen.h"
#include "timers/timer_quicktime_movie.h"

namespace {

// Fields of the kind-35 export options the movie's rate comes from (offsets from the record's
// start, after its 84-byte header).
constexpr int32_t kOptionsInbetweenOffset = 84 + 30;
constexpr int32_t kOptionsRateFloatOffset = 84 + 294;
// The smallest record that still holds the rate: the float starts at 378 and takes 4 bytes, so it
// ends at 382. A shorter record is treated as missing.
constexpr int32_t kOptionsSize = 84 + 298;
constexpr int16_t kStop = 3;
constexpr int16_t kTimerKindMovie = 2;

// Copies the bytes out instead of casting the address, because a field may lie off its natural
// alignment: the rate float stands at offset 378, which is not a multiple of 4. The caller checks
// the record's size first; nothing is checked here.
template <typename T>
T field_read(DT_DATA_HNDL record, int32_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(*record) + offset, sizeof value);
    return value;
}

// The alert that follows names the movie file that could not be written.
void saving_name(const FM_FILE_IDENTIFIER_TYPE& file) {
    em_error_action_object_set(file.name);
    em_error_action_set(QTU_ERROR_ACTION_SAVING);
}

// The movie's path; false (reported) when the file has none.
bool movie_path_get(const FM_FILE_IDENTIFIER_TYPE& file, char* path, int32_t length) {
    if (fm_file_identifier_path_get_f(&file, path, length)) return true;
    em_error_report(HMV_FILE_ERR, EM_MANAGER_PLATFORM);
    return false;
}

} // namespace

bool qm_export_frame_rate_get_f(DT_DATA_HNDL directory, int32_t* rate) {
    *rate = 0;
    DT_DATA_HNDL options =
        directory ? dt_data_field_hndl_get_f(directory, QM_DATA_KIND_EXPORT_FILE_OPTIONS) : DT_DATA_HNDL();
    if (!options || (*options)->size < kOptionsSize) return false;
    const float per_second = field_read<float>(options, kOptionsRateFloatOffset);
    const int16_t inbetweens = field_read<int16_t>(options, kOptionsInbetweenOffset);
    // In-betweens add frames between the counted ones, so 15 a second with 1 in-between is 15 x 2
    // x 65536 = 1966080, or 30.0. Rounding keeps 29.97 at 1964114 where truncation would give
    // 1964113. A product that is zero, negative or too large for 32 bits becomes rate 0, and the
    // answer is still true.
    const double fixed = std::round(double(per_second) * (inbetweens + 1) * QM_FIXED_ONE);
    *rate = fixed > 0 && fixed < 2147483647.0 ? int32_t(fixed) : 0;
    return true;
}

QM_COMPRESSION_PARAMS_HNDL qm_compression_params_get_f(DT_DATA_HNDL directory) {
    if (!directory) return {};
    int32_t rate = 0;
    // The rate is 0 when this fails. An existing record then keeps its own rate, while a new one
    // starts with 0.
    const bool have_rate = qm_export_frame_rate_get_f(directory, &rate);
    if (DT_DATA_HNDL found = dt_data_field_hndl_get_f(directory, QM_DATA_KIND_COMPRESSION_PARAMS)) {
        // Say the user set 12 while the export rate was 30, so the base is 1966080. At 30 the 12
        // stays; once the export rate is 25, the stored rate is overwritten with 1638400. A base
        // of 0 differs from any real rate, so a record the user never touched follows the export.
        QM_COMPRESSION_PARAMS_HNDL params = found.as<QM_COMPRESSION_PARAMS_TYPE_STRUCT>();
        // A rate the user set holds while the export rate stays what it was then.
        if (have_rate && (*params)->frame_rate_base != rate) (*params)->settings.frame_rate = rate;
        return params;
    }
    DT_DATA_HNDL made = fdt_filter_data_add_f(directory, QM_DATA_KIND_COMPRESSION_PARAMS, 0,
                                              sizeof(QM_COMPRESSION_PARAMS_TYPE_STRUCT), 0);
    if (!made) return {};
    QM_COMPRESSION_PARAMS_HNDL params = made.as<QM_COMPRESSION_PARAMS_TYPE_STRUCT>();
    QM_COMPRESSION_SETTINGS_TYPE& s = (*params)->settings;
    // Zeroing comes before the defaults, so the fields not set below stay 0: any encoder of the
    // type, and key frames at the encoder's choice.
    s = QM_COMPRESSION_SETTINGS_TYPE{};
    s.flags = 1;
    s.codec_type = QM_CODEC_DEFAULT;
    s.spatial_quality = QM_SPATIAL_QUALITY_DEFAULT;
    s.depth = gm_screen_depth_get_f();
    // Only codec type, codec, quality and depth come from the preferences. The frame rate belongs
    // to this export and is set afterwards from its own options.
    if (DT_DATA_HNDL stored = pf_preferences_hndl_get_f(QM_DATA_KIND_COMPRESSION_PARAMS)) {
        const QM_COMPRESSION_SETTINGS_TYPE& p = (*stored.as<QM_COMPRESSION_PARAMS_TYPE_STRUCT>())->settings;
        s.codec_type = p.codec_type;
        s.codec = p.codec;
        s.spatial_quality = p.spatial_quality;
        s.depth = p.depth;
    }
    s.frame_rate = rate;
    (*params)->frame_rate_base = 0;
    return params;
}

QM_MOVIE_OPTIONS_HNDL qm_quicktime_movie_options_get_f(DT_DATA_HNDL directory) {
    if (!directory) return {};
    if (DT_DATA_HNDL found = fdt_filter_data_get_f(directory, QM_DATA_KIND_MOVIE_OPTIONS, 0))
        return found.as<QM_MOVIE_OPTIONS_TYPE_STRUCT>();
    DT_DATA_HNDL made =
        fdt_filter_data_add_f(directory, QM_DATA_KIND_MOVIE_OPTIONS, 0, sizeof(QM_MOVIE_OPTIONS_TYPE_STRUCT), 0);
    if (!made) return {};
    QM_MOVIE_OPTIONS_HNDL options = made.as<QM_MOVIE_OPTIONS_TYPE_STRUCT>();
    (*options)->flatten = 0;
    (*options)->copy_soundtrack = 1;
    std::memset((*options)->unused, 0, sizeof(*options)->unused);
    return options;
}

// Inside a destructor the call reaches this class's own close, not an override further down. Its
// result is dropped, but an error stays recorded.
qm_quicktime_movie_class::~qm_quicktime_movie_class() { close(); }

// Clears open_ before any check, so that destroying a recorder whose set-up failed finds nothing
// to close. The answer comes from the recorded error state, not from the base call's result.
uint8_t qm_quicktime_movie_class::initialize(const FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL directory) {
    open_ = 0;
    if (!file || !directory) {
        em_error_report(QM_ERR_FRAME_SIZE, EM_MANAGER_PLATFORM);
        return 1;
    }
    // Without a full-sized record the frame size is left as it was. The one size check also covers
    // the two fields read here, which lie near the record's start, height before width.
    if (DT_DATA_HNDL options = dt_data_field_hndl_get_f(directory, QM_DATA_KIND_EXPORT_FILE_OPTIONS);
        options && (*options)->size >= kOptionsSize) {
        height_ = field_read<int16_t>(options, 84 + 6);
        width_ = field_read<int16_t>(options, 84 + 8);
    }
    ef_export_file_pixel_map_class::initialize(file, directory);
    if (QM_MOVIE_OPTIONS_HNDL options = qm_quicktime_movie_options_get_f(directory)) {
        flatten_ = (*options)->flatten;
        copy_soundtrack_ = (*options)->copy_soundtrack;
    }
    // Set after the base's initialize, which fills in the target; set earlier, the kind would be
    // overwritten.
    target_file_.file_kind = QM_FILE_KIND_MOVIE;
    return em_error_occurred_f() ? 1 : 0;
}

uint8_t qm_quicktime_movie_class::open() {
    QM_COMPRESSION_PARAMS_HNDL params = qm_compression_params_get_f(options_directory_);
    if (!params) return em_error_occurred_f() ? 1 : 0;
    // The recorder works from its own copy, so later edits to the directory's record do not reach
    // a movie already begun.
    settings_ = (*params)->settings;
    HMV_MOVIE_SETTINGS s;
    s.codec_type = uint32_t(settings_.codec_type);
    s.width = width_;
    s.height = height_;
    hmv_rate_fraction_get(settings_.frame_rate, &s.rate_numerator, &s.rate_denominator);
    s.quality = settings_.spatial_quality;
    s.depth = settings_.depth;
    s.key_frame_rate = settings_.key_frame_rate;
    s.fast_start = flatten_ != 0;
    char path[1024];
    if (!movie_path_get(target_file_, path, sizeof path)) {
        saving_name(target_file_);
        return 1;
    }
    // Nonzero is an error code. It is reported first and the file name attached after, and open_
    // is still 0, so close will not try to finish a movie that was never created.
    if (const int16_t error = hmv_movie_create(path, s, &movie_)) {
        qtu_movie_error_report(error);
        saving_name(target_file_);
        return 1;
    }
    open_ = 1;
    // The result is ignored on purpose: a dance without a usable soundtrack still gives a movie.
    // It has to follow the create call, since the sound is added to movie_.
    if (copy_soundtrack_) sound_tracks_copy_f();
    return em_error_occurred_f() ? 1 : 0;
}

// Goes from the document's movie timer to its stored path, then to a file identifier, then to a
// path the movie library can open. Each step that fails ends the copy with false and leaves the
// movie as it was.
bool qm_quicktime_movie_class::sound_tracks_copy_f() {
    if (!movie_) return false;
    DT_DATA_HNDL parameters = dnt_dance_timer_kind_param_hndl_get_f(document_, kTimerKindMovie);
    FP_FILE_PATH_TYPE stored = parameters ? tqm_timer_quicktime_movie_file_path_get_f(parameters) : FP_FILE_PATH_TYPE();
    if (!stored || fp_file_path_update_e(stored) != 1) return false;
    FM_FILE_IDENTIFIER_TYPE sound{};
    char path[1024];
    if (fp_file_identifier_set_e(stored, &sound) || !fm_file_identifier_path_get_f(&sound, path, sizeof path))
        return false;
    return hmv_movie_sound_add(movie_, path) == 0;
}

int16_t qm_quicktime_movie_class::pixels_frame_record_f(const uint32_t* pixels, int32_t width, int32_t height,
                                                        int32_t row_bytes) {
    // The frame's size is not passed on, only its address and row stride, so a buffer smaller than
    // the movie would be read past its end. A larger one is accepted.
    if (!movie_ || !pixels || width < width_ || height < height_) {
        em_error_report(QM_ERR_FRAME_SIZE, EM_MANAGER_PLATFORM);
        failed_ = true;
        return kStop;
    }
    if (const int16_t error = hmv_movie_frame_add(movie_, pixels, row_bytes, false)) {
        em_error_report(error, EM_MANAGER_PLATFORM);
        failed_ = true;
        return kStop;
    }
    return 0;
}

int16_t qm_quicktime_movie_class::record_frame(const gm_2d_rect_type*, DT_DATA_HNDL, DT_DATA_HNDL,
                                               zv_handle<OS_OFF_SCREEN_TYPE>, zv_handle<OS_OFF_SCREEN_TYPE> frame,
                                               bool) {
    const hg_pixmap* map = frame ? (*frame)->pixel_map : nullptr;
    // The pixels are handed on as 32-bit words, so a buffer of another depth is refused here
    // instead of being misread.
    if (!map || !map->base_address || map->pixel_size != 32) {
        em_error_report(QM_ERR_NO_DRAWING_BUFFER, EM_MANAGER_PLATFORM);
        failed_ = true;
        return kStop;
    }
    // The size is taken from the bounds' differences, so they need not start at 0. Only the low 14
    // bits of row_bytes are the stride: 0x9400 gives 0x1400, 5120 bytes or 1280 pixels.
    return pixels_frame_record_f(reinterpret_cast<const uint32_t*>(map->base_address),
                                 map->bounds.right - map->bounds.left, map->bounds.bottom - map->bounds.top,
                                 map->row_bytes & 0x3FFF);
}

uint8_t qm_quicktime_movie_class::pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap,
                                                        const gm_2d_rect_type*) {
    if (!pixmap || !pixmap->data || pixmap->pixel_size != 32) {
        em_error_report(QM_ERR_FRAME_SIZE, EM_MANAGER_PLATFORM);
        failed_ = true;
        return 1;
    }
    // The recorder's stop code 3 becomes a plain 1 here, as this entry answers only zero or
    // nonzero.
    return pixels_frame_record_f(static_cast<const uint32_t*>(pixmap->data), pixmap->width, pixmap->height,
                                 pixmap->row_bytes) != 0
               ? 1
               : 0;
}

uint8_t qm_quicktime_movie_class::close() {
    if (!open_) return 0;
    wt_wait_on();
    // A movie whose frames failed, or that holds none, is dropped: the older file stays.
    const bool keep = !failed_ && hmv_movie_frame_count_get_f(movie_) > 0;
    // Dropping a movie is not an error in itself: the frame that failed has already reported one,
    // so the answer depends only on how the closing went.
    const int16_t error = hmv_movie_close(movie_, keep);
    // The sound and frame methods test this pointer, so clearing it keeps them from using the
    // closed movie.
    movie_ = nullptr;
    if (error) {
        em_error_report(error, EM_MANAGER_PLATFORM);
        saving_name(target_file_);
    }
    ef_export_file_pixel_map_class::close();
    return error ? 1 : 0;
}
