/*
 * Opens, holds and writes whole movies: a class owns one movie with its file reference and
 * resource id, and free functions do the writing and report failures. Ownership passes to the
 * object in movie_change, which releases the movie held before; open_f and save_as_f reach it only
 * after success, so a failure leaves the object as it was. The writes all go through
 * qmc_movie_write_f, which also logs them.
 */
#include "movies/movie_object.h"

#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/resources/resources.h"

namespace {

constexpr int32_t kQmcGuard = 1;

} // namespace

qmc_quicktime_movie_class* qmc_quicktime_movie_class::create_f() {
    auto* object = new qmc_quicktime_movie_class;
    if (object) object->initialize();
    return object;
}

qmc_quicktime_movie_class* qmc_quicktime_movie_class::create_and_open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    qmc_quicktime_movie_class* object = create_f();
    if (object && !object->open_f(file)) {
        object->dispose();
        return nullptr;
    }
    return object;
}

bool qmc_quicktime_movie_class::movie_file_copy_f(const FM_FILE_IDENTIFIER_TYPE* source,
                                                  const FM_FILE_IDENTIFIER_TYPE* destination) {
    qmc_quicktime_movie_class* object = create_and_open_f(source);
    if (!object) return false;
    // save_as_f swaps the held movie for the written one, so after a success the source is already
    // closed and dispose releases the copy.
    const bool saved = object->save_as_f(destination);
    object->dispose();
    return saved;
}

void qmc_quicktime_movie_class::dispose() {
    close();
    obc_object_class::dispose();
}

void qmc_quicktime_movie_class::initialize() {
    movie_ = nullptr;
    movie_file_reference_ = 0;
    movie_resource_id_ = 0;
}

MovieType* qmc_quicktime_movie_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    int16_t reference = 0, resource = 0;
    // Opened into locals, so the movie held so far is closed only once the new one is there.
    MovieType* movie = getMovieFromFile(file, &reference, &resource, true);
    if (movie) movie_change(movie, reference, resource);
    return movie;
}

void qmc_quicktime_movie_class::close() {
    // This also runs with no movie, as when create_and_open_f disposes of an object whose file did
    // not open. Clearing the fields keeps a second close from passing on a released movie.
    hmv_player_dispose(movie_);
    movie_ = nullptr;
    movie_file_reference_ = 0;
    movie_resource_id_ = 0;
}

void qmc_quicktime_movie_class::movie_change(MovieType* movie, int16_t file_reference, int16_t resource_id) {
    // The movie given must not be the one already held, because that one is released here.
    close();
    movie_ = movie;
    movie_file_reference_ = file_reference;
    movie_resource_id_ = resource_id;
}

void qmc_quicktime_movie_class::audio_enable_set(bool on) { qtu_movie_tracks_enable_set(movie_, QTU_AUDIBLE, on); }

void qmc_quicktime_movie_class::vidio_enable_set(bool on) {
    if (!movie_) return;
    qtu_movie_tracks_enable_set(movie_, QTU_VISUAL, on);
    // Only switching off touches the box; this method does not put a former box back when images
    // are switched on.
    if (!on) {
        const int16_t none[4] = {-1, -1, -1, -1};
        hmv_player_box_set(movie_, none);
    }
}

namespace {

// A failed write or reopening of the file, as a save's: action 1 with the file's name.
void movie_saving_error_report(const FM_FILE_IDENTIFIER_TYPE* file, int16_t result) {
    char name[256] = "";
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    // Name and action are set before the report, so that it can carry them.
    em_error_action_object_set(name);
    em_error_action_set(QTU_ERROR_ACTION_SAVING);
    qtu_movie_error_report(result);
}

// Writes the movie into the file; the write's result (0 when written, the file's path in *path),
// a failure reported.
int16_t movie_file_write_f(const MovieType* movie, const FM_FILE_IDENTIFIER_TYPE* file, std::string* path) {
    char found[4096] = "";
    // The count is put back after the path lookup, so errors raised by the lookup do not add to
    // the one report made below.
    const int16_t errors = em_error_count_get_f();
    const bool has_path = movie && fm_file_identifier_path_get_f(file, found, sizeof found);
    em_error_count_set(errors);
    *path = found;
    // A null movie ends up here too and is reported as a file not found.
    int16_t result = has_path ? int16_t(0) : HMV_FILE_NOT_FOUND_ERR;
    if (result == 0) {
        // The guard lives for the write alone and is gone before an error is reported.
        mms_safe_allocate_class guard(kQmcGuard);
        result = qmc_movie_write_f(movie, *path);
    }
    if (result != 0) movie_saving_error_report(file, result);
    return result;
}

} // namespace

MovieType* qmc_movie_flatten_f(const MovieType* movie, const FM_FILE_IDENTIFIER_TYPE* file) {
    std::string path;
    if (movie_file_write_f(movie, file, &path) != 0) return nullptr;
    MovieType* written = nullptr;
    int16_t result = 0;
    {
        mms_safe_allocate_class guard(kQmcGuard);
        // Reading back the file just written gives a movie that save_as_f can hold after letting
        // go of its source.
        result = hmv_player_open(path, &written);
    }
    if (result != 0) movie_saving_error_report(file, result);
    return written;
}

bool qmc_movie_file_write_e(const MovieType* movie, const FM_FILE_IDENTIFIER_TYPE* file) {
    // The writer makes its file in place: a staging folder keeps a name taken meanwhile whole.
    FM_FILE_IDENTIFIER_TYPE staged;
    // True means failure here, the opposite of save_as_f.
    if (fm_file_staging_create_e(file, &staged)) return true;
    std::string path;
    bool placed = false;
    // A failed write skips the placing and leaves placed false, so both failures give the same
    // answer, and the staging folder is disposed of either way.
    if (movie_file_write_f(movie, &staged, &path) == 0) fm_file_temporary_place_e(&staged, file, &placed);
    fm_file_staging_dispose(&staged);
    return !placed;
}

int16_t qmc_movie_write_f(const MovieType* movie, const std::string& path) {
    const int16_t result = hmv_player_write(movie, path);
    // Converted for the log alone; the writer gets the path in UTF-8.
    const std::string text = hr_utf8_to_mac_roman(path);
    if (result == 0)
        em_log_printf("Saved movie %s", text.c_str());
    else
        em_log_printf("Movie not saved to %s (error %ld)", text.c_str(), int32_t(result));
    return result;
}

bool qmc_quicktime_movie_class::save_as_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    MovieType* written = qmc_movie_flatten_f(movie_, file);
    if (!written) return false;
    movie_change(written, 0, 0);
    return true;
}
