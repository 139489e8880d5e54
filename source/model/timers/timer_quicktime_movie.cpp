/*
 * Lets a dance follow its soundtrack: the clock reads movie time through the installed hooks and
 * converts it to ticks. Creation makes the data and function block; initialisation then finds the
 * file, opens the movie and makes an inner ticks clock. Setting, starting and stopping go to both,
 * so the inner clock can take over the reading once the movie is done or has no usable time scale.
 * The remaining functions store the movie's path in the parameter record and search for the file
 * when it has moved.
 */
#include "timers/timer_quicktime_movie.h"

#include <cstring>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "file/folders.h"
#include "timers/timer_ticks.h"

namespace {

void* no_movie(const FM_FILE_IDENTIFIER_TYPE*) { return nullptr; }
void movie_nothing(void*) {}
int32_t movie_zero(void*) { return 0; }
void movie_range(void*, int32_t* movie_start, int32_t* movie_stop) { *movie_start = *movie_stop = 0; }
void movie_time_set(void*, int32_t) {}
bool movie_done(void*) { return true; }
void movie_idle(void*, int32_t) {}

// Entries are positional and must follow the field order of TQM_MOVIE_HOOKS; several share a
// signature, so a swapped pair would still compile.
constexpr TQM_MOVIE_HOOKS kMovieHookDefaults = {
    no_movie,   movie_nothing,  movie_zero, movie_zero, movie_zero,    movie_range,
    movie_zero, movie_time_set, movie_done, movie_idle, movie_nothing, movie_nothing,
};

TQM_TIMER_QUICKTIME_MOVIE_TYPE* movie_data_of(TIM_TIMER_STRUCT* clock) {
    return static_cast<TQM_TIMER_QUICKTIME_MOVIE_TYPE*>(clock->data);
}

// The playing rate: the time base's, else the movie's preferred one, else 1.0.
double rate_of(const TQM_TIMER_QUICKTIME_MOVIE_TYPE* d) {
    int32_t rate = tqm_movie_hooks.get().rate_get(d->movie);
    // A rate of 0 is replaced step by step, so the result is nonzero, which movie_ticks_set needs
    // because it divides by it. A rate of 0x8000 gives 0.5.
    if (rate == 0) rate = d->preferred_rate;
    if (rate == 0) rate = TQM_FIXED_ONE;
    return static_cast<double>(rate) / TQM_FIXED_ONE;
}

bool movie_initialize(TIM_TIMER_STRUCT* clock, DT_DATA_HNDL parameters, bool flag) {
    FP_FILE_PATH_TYPE path = tqm_timer_quicktime_movie_file_path_get_f(parameters);
    if (!clock || !path) return false;
    TQM_TIMER_QUICKTIME_MOVIE_TYPE* d = movie_data_of(clock);
    // The update rewrites the path record in place, so it has to come before the identifier is
    // taken from that path. Its result is ignored: opening the movie decides whether the file is
    // usable.
    tqm_timer_quicktime_movie_file_path_update_f(parameters, flag);
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    fp_file_identifier_set_e(path, &file);
    d->movie = tqm_movie_hooks.get().movie_open(&file);
    // Whatever exists when initialisation fails stays in the data; the caller then disposes the
    // clock, and movie_dispose releases it.
    d->ticks_clock = ttc_timer_ticks_create_f();
    if (!d->movie) {
        // A missing soundtrack never shows an error: the caller gets a ticks clock.
        em_error_reset();
        return false;
    }
    d->time_scale = tqm_movie_hooks.get().time_scale_get(d->movie);
    d->rate = tqm_movie_hooks.get().rate_get(d->movie);
    d->preferred_rate = tqm_movie_hooks.get().preferred_rate_get(d->movie);
    tqm_movie_hooks.get().time_base_range_get(d->movie, &d->start_time, &d->stop_time);
    return d->ticks_clock != nullptr;
}

int32_t movie_ticks_get(TIM_TIMER_STRUCT* clock) {
    TQM_TIMER_QUICKTIME_MOVIE_TYPE* d = movie_data_of(clock);
    TIM_TIMER_STRUCT* inner = d->ticks_clock;
    // Without a usable time scale the movie cannot say the time; the inner clock can.
    if (!d->movie || d->time_scale <= 0 || tqm_movie_hooks.get().done_f(d->movie))
        return inner ? inner->ticks_get(inner) : 0;
    // The movie gets its processing time before its position is read.
    tqm_movie_hooks.get().idle(d->movie, TQM_IDLE_MILLISECONDS);
    // Held in 64 bits because multiplying by 60 overflows 32 bits for times above 35,791,394. At
    // scale 600 and rate 1.0, time 1200 becomes 1200 * 60 / 600 = 120 ticks.
    int64_t time = tqm_movie_hooks.get().time_get(d->movie);
    return static_cast<int32_t>(static_cast<double>(time * 60 / d->time_scale) * rate_of(d));
}

bool movie_ticks_set(TIM_TIMER_STRUCT* clock, int32_t ticks) {
    TQM_TIMER_QUICKTIME_MOVIE_TYPE* d = movie_data_of(clock);
    // The inner clock is set even while the movie leads, so that it continues from the same
    // position when movie_ticks_get switches to it. For the movie, 90 ticks at scale 600 and rate
    // 1.0 become 600 * 90 / 60 = 900 units.
    if (d->ticks_clock) d->ticks_clock->ticks_set(d->ticks_clock, ticks);
    if (d->movie && d->time_scale > 0)
        tqm_movie_hooks.get().time_set(
            d->movie, static_cast<int32_t>(static_cast<double>(int64_t(d->time_scale) * ticks / 60) / rate_of(d)));
    return em_error_occurred_f();
}

bool movie_start(TIM_TIMER_STRUCT* clock) {
    TQM_TIMER_QUICKTIME_MOVIE_TYPE* d = movie_data_of(clock);
    if (d->movie) tqm_movie_hooks.get().start(d->movie);
    if (d->ticks_clock) d->ticks_clock->start(d->ticks_clock);
    return em_error_occurred_f();
}

bool movie_stop(TIM_TIMER_STRUCT* clock) {
    TQM_TIMER_QUICKTIME_MOVIE_TYPE* d = movie_data_of(clock);
    // Both checks matter during disposal, since a clock whose initialisation failed may lack the
    // movie, the inner clock or both.
    if (d->movie) tqm_movie_hooks.get().stop(d->movie);
    if (d->ticks_clock) d->ticks_clock->stop(d->ticks_clock);
    return em_error_occurred_f();
}

void movie_dispose(TIM_TIMER_STRUCT* clock) {
    TQM_TIMER_QUICKTIME_MOVIE_TYPE* d = movie_data_of(clock);
    if (!d) return;
    // Playback stops while both parts still exist; the data block that holds their pointers goes
    // last.
    movie_stop(clock);
    tim_timer_dispose(d->ticks_clock);
    if (d->movie) tqm_movie_hooks.get().movie_dispose(d->movie);
    mm_pointer_dispose(static_cast<char*>(clock->data));
    clock->data = nullptr;
}

// An item beside the application named by string `id`; false when the string is missing.
bool beside_application(int32_t id, FM_FILE_IDENTIFIER_TYPE* out) {
    char name[256];
    if (!st_string_get_f(name, id)) return false;
    // Replacing just the name in the application's own identifier keeps its folder. The item need
    // not exist, so callers test for it themselves.
    en_application_file_identifier_get(out);
    fmi_file_identifier_name_set_f(out, name);
    return true;
}

} // namespace

// Constant initialisation puts the defaults in place before any dynamic initialiser runs, so a
// hook call always finds a function.
constinit hk_hook_table<TQM_MOVIE_HOOKS> tqm_movie_hooks{kMovieHookDefaults};

TIM_TIMER_STRUCT* tqm_timer_quicktime_movie_create_f() {
    // A null result makes tim_timer_create_f fall back to the ticks clock.
    if (en_quick_time_version <= 0) return nullptr;
    char* data = mm_pointer_create_clear_f(sizeof(TQM_TIMER_QUICKTIME_MOVIE_TYPE));
    if (!data) return nullptr;
    TIM_TIMER_STRUCT* clock = tim_timer_allocate_f(data, movie_initialize, movie_ticks_get, movie_ticks_set,
                                                   movie_start, movie_stop, movie_dispose);
    // The clock owns the data only once its block exists; until then it must be freed here.
    if (!clock) mm_pointer_dispose(data);
    return clock;
}

DT_DATA_HNDL tqm_timer_quicktime_movie_param_hndl_create_f() {
    return dt_data_directory_create_f(TIM_KIND_QUICKTIME_MOVIE);
}

FP_FILE_PATH_TYPE tqm_timer_quicktime_movie_file_path_get_f(DT_DATA_HNDL parameters) {
    return parameters ? dt_data_field_hndl_get_f(parameters, DT_DATA_KIND_FILE_PATH) : FP_FILE_PATH_TYPE{};
}

bool tqm_timer_quicktime_movie_file_path_set_f(DT_DATA_HNDL parameters, const FM_FILE_IDENTIFIER_TYPE* file) {
    FP_FILE_PATH_TYPE path = tqm_timer_quicktime_movie_file_path_get_f(parameters);
    if (!path) {
        path = fp_file_path_create_f();
        if (!path) return false;
        // The insertion returns true on error. The path belongs to this function until it is
        // inserted, hence the disposal on failure.
        if (dt_data_element_hndl_insert_e(parameters, path, 0)) {
            dt_data_dispose(path);
            return false;
        }
    }
    fp_file_path_set_e(path, file);
    return true;
}

int16_t tqm_match_function_f(FM_FILE_IDENTIFIER_TYPE* item, int32_t, int32_t, int32_t user) {
    // A folder bearing the movie's name must not count as a match.
    if (dir_directory_file_identifier_f(item)) return 0;
    char stored[256];
    fp_file_path_file_name_get(FP_FILE_PATH_TYPE(static_cast<uint32_t>(user)), stored, sizeof stored);
    return st_str_equal_ignore_case_f(item->name, stored) ? 1 : 0;
}

bool tqm_timer_quicktime_movie_file_path_update_f(DT_DATA_HNDL parameters, bool) {
    FP_FILE_PATH_TYPE path = tqm_timer_quicktime_movie_file_path_get_f(parameters);
    if (!path) return false;
    if (fp_file_path_update_e(path) == 1) return true;

    FM_FILE_IDENTIFIER_TYPE found;
    fmi_file_identifier_null_set(&found);
    FM_FILE_IDENTIFIER_TYPE folder;
    DIR_DIRECTORY_IDENTIFIER_TYPE movies;
    // The handle number travels through the search as a plain 32-bit value and is turned back into
    // a handle by tqm_match_function_f.
    if (beside_application(TQM_MOVIE_FOLDER_STRING, &folder) && dir_file_to_directory_identifier_f(&folder, &movies) &&
        fm_file_search_f(&movies, tqm_match_function_f, static_cast<int32_t>(path.number()), true, &found) == 1) {
        fp_file_path_set_e(path, &found);
        return true;
    }

    char name[256];
    fp_file_path_file_name_get(path, name, sizeof name);
    FM_FILE_IDENTIFIER_TYPE in_default;
    fmi_file_identifier_null_set(&in_default);
    // The error count is saved so that a default folder that cannot be had leaves no error behind;
    // the search simply goes on.
    int16_t errors = em_error_count_get_f();
    if (!fm_default_get_e(&in_default)) {
        st_str_copy_f(in_default.name, name, sizeof in_default.name);
        if (fm_file_exists_f(&in_default)) {
            fp_file_path_set_e(path, &in_default);
            return true;
        }
    }
    em_error_count_set(errors);

    FM_FILE_IDENTIFIER_TYPE places[3];
    int32_t count = 0;
    // The identifier is fetched afresh because its name may have been overwritten with the movie's
    // name above.
    fmi_file_identifier_null_set(&in_default);
    DIR_DIRECTORY_IDENTIFIER_TYPE default_folder;
    if (!fm_default_get_e(&in_default)) {
        dir_file_identifier_directory_get_f(&in_default, &default_folder);
        if (dir_directory_to_file_identifier_f(&default_folder, &places[count])) ++count;
    }
    em_error_count_set(errors);
    // The count rises only for a usable place, so a rejected entry is overwritten by the next one.
    // Without a default folder, the application takes places[0] and the texture folder places[1];
    // at most all three slots are filled.
    en_application_file_identifier_get(&places[count]);
    if (!fmi_file_identifier_not_real_file_f(&places[count])) ++count;
    if (beside_application(TQM_TEXTURE_FOLDER_STRING, &places[count]) && dir_file_exists_f(&places[count])) ++count;
    return fp_file_path_file_find_f(path, places, count, &found);
}

bool tqm_timer_quicktime_movie_current_time_get_e(TIM_TIMER_STRUCT*) { return em_error_occurred_f(); }
