// The movie clock: time follows a movie (a dance's soundtrack) so the animation keeps pace
// with the sound, with an inner ticks clock that goes on counting after the movie ends. Its
// parameter record is a directory of kind 2 holding the stored file path of the movie. The
// movies themselves are reached through hooks that the movie layer installs; until then no
// movie opens and a ticks clock is made instead.
#pragma once

#include "core/hook_table.h"
#include "file/file_manager.h"
#include "file/file_paths.h"
#include "timers/timer.h"

constexpr int32_t TQM_MOVIE_FOLDER_STRING = 15150;   // folder beside the application searched for movies
constexpr int32_t TQM_TEXTURE_FOLDER_STRING = 17011; // the texture folder beside the application
constexpr int32_t TQM_IDLE_MILLISECONDS = 5000;
constexpr int32_t TQM_FIXED_ONE = 0x10000; // 1.0 in 16.16 fixed point

// The movie services the clock uses. `movie` is what movie_open returned.
struct TQM_MOVIE_HOOKS {
    // Opens the movie of the file with its video tracks off; null (errors on the stack) when it cannot.
    void* (*movie_open)(const FM_FILE_IDENTIFIER_TYPE* file);
    void (*movie_dispose)(void* movie);
    int32_t (*time_scale_get)(void* movie);                                  // units per second
    int32_t (*rate_get)(void* movie);                                        // the time base's rate, 16.16
    int32_t (*preferred_rate_get)(void* movie);                              // 16.16
    void (*time_base_range_get)(void* movie, int32_t* start, int32_t* stop); // in the movie's scale
    int32_t (*time_get)(void* movie);
    void (*time_set)(void* movie, int32_t time);
    bool (*done_f)(void* movie);                     // the movie has played to its end
    void (*idle)(void* movie, int32_t milliseconds); // processing time
    void (*start)(void* movie);
    void (*stop)(void* movie);
};
extern hk_hook_table<TQM_MOVIE_HOOKS> tqm_movie_hooks;

struct TQM_TIMER_QUICKTIME_MOVIE_TYPE {
    void* movie;                   // null until opened
    TIM_TIMER_STRUCT* ticks_clock; // the inner clock; null until made
    int32_t time_scale;
    int32_t rate;           // the time base's rate at opening, 16.16
    int32_t preferred_rate; // 16.16
    int32_t start_time;     // of the time base, in the movie's scale
    int32_t stop_time;
};

// A movie clock (not yet initialised); null when movies are missing (en_quick_time_version
// not above 0) or memory runs out.
TIM_TIMER_STRUCT* tqm_timer_quicktime_movie_create_f();
// A new parameter record (a directory of kind 2); null on failure.
DT_DATA_HNDL tqm_timer_quicktime_movie_param_hndl_create_f();
// The record's stored file path (kind 26), or null.
FP_FILE_PATH_TYPE tqm_timer_quicktime_movie_file_path_get_f(DT_DATA_HNDL parameters);
// Stores the file in the record's path, making the path (first child) when there is none;
// false only when the path cannot be made.
bool tqm_timer_quicktime_movie_file_path_set_f(DT_DATA_HNDL parameters, const FM_FILE_IDENTIFIER_TYPE* file);
// Finds the movie file again: silently, then in the movie folder beside the application and
// its subfolders, then in the default folder, then near the default folder, the application's
// folder and the texture folder; true when found (the path then names it). The flag is unused.
bool tqm_timer_quicktime_movie_file_path_update_f(DT_DATA_HNDL parameters, bool flag);
// Reports nothing; returns the error state.
bool tqm_timer_quicktime_movie_current_time_get_e(TIM_TIMER_STRUCT* clock);
// The item test of the movie-folder search: 1 for a file whose name equals the stored name
// (`user` is the path record's handle number) ignoring case, else 0.
int16_t tqm_match_function_f(FM_FILE_IDENTIFIER_TYPE* item, int32_t type, int32_t creator, int32_t user);
