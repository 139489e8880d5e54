/*
 * Drives the timers without real time or a real movie. The clocks read a tick counter that the
 * tests set by hand, and the movie clock works through a hook table whose functions act on one
 * shared fake movie. The tests cover counting while running, falling back to a ticks clock when no
 * movie can be used, converting between movie time and ticks, and finding a moved movie file
 * again. The fixture resets the hooks and the shared state around a test.
 */
#include "timers/timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "timers/timer_quicktime_movie.h"
#include "timers/timer_ticks.h"

namespace {

// The time the clocks see. It stands still until a test changes it, so an elapsed time is the
// exact difference of two settings.
uint32_t now = 0;
uint32_t timer_fake_ticks() { return now; }

// A movie of scale 600 whose time the test sets; `ended` says it has played to its end.
struct FakeMovie {
    int32_t time = 0;
    int32_t rate = 0x10000;
    bool ended = false;
    bool playing = false;
    int opened = 0;
    int disposed = 0;
} movie;

class Clocks : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        now = 1000;
        movie = FakeMovie{};
        UT_UTILITY_HOOKS hooks{};
        hooks.ticks_get = timer_fake_ticks;
        ut_utility_hooks.install(hooks);
        // Tests overwrite this global to turn movies off or on, and TearDown puts the value back.
        saved_quick_time = en_quick_time_version;
    }
    void TearDown() override {
        ut_utility_hooks.reset();
        tqm_movie_hooks.reset();
        en_quick_time_version = saved_quick_time;
        em_error_reset();
    }
    int32_t saved_quick_time = 0;
};

int32_t read(TIM_TIMER_STRUCT* clock) { return clock->ticks_get(clock); }

TEST_F(Clocks, TicksClockCountsRunningTimeOnly) {
    TIM_TIMER_STRUCT* clock = tim_timer_create_f(DT_DATA_HNDL{}, TIM_KIND_TICKS, false);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->kind, TIM_KIND_TICKS);
    EXPECT_FALSE(clock->start(clock)); // at 1000
    now = 1300;
    EXPECT_FALSE(clock->stop(clock));
    now = 1400;
    EXPECT_EQ(read(clock), 300); // a stopped clock reads the same later on
    now = 1450;
    EXPECT_EQ(read(clock), 300);
    now = 1500;
    clock->start(clock);
    clock->start(clock); // starting a running clock changes nothing
    now = 1600;
    // The 300 of the first run plus the 100 since 1500; the 200 ticks spent stopped do not count.
    EXPECT_EQ(read(clock), 400);
    // Setting a running clock replaces its total and leaves it running: 120 at 1600 has become 180
    // at 1660.
    clock->ticks_set(clock, 120);
    now = 1660;
    EXPECT_EQ(read(clock), 180);
    tim_timer_dispose(clock);
}

TEST_F(Clocks, TicksClockSetWhileStoppedReadsWhatWasSet) {
    TIM_TIMER_STRUCT* clock = ttc_timer_ticks_create_f();
    clock->start(clock);
    now = 1200;
    clock->stop(clock);
    now = 1500;
    // The 200 ticks counted so far are discarded. As the clock is stopped, the 30 holds until the
    // start at 1700, and 60 ticks later it reads 90.
    clock->ticks_set(clock, 30);
    EXPECT_EQ(read(clock), 30);
    now = 1700;
    EXPECT_EQ(read(clock), 30);
    clock->start(clock);
    now = 1760;
    EXPECT_EQ(read(clock), 90);
    tim_timer_dispose(clock);
}

TEST_F(Clocks, KindsWithoutAClockFallBackToTicks) {
    // Zero means no QuickTime, so even the movie kind has to fall back. The caller gets a working
    // ticks clock for an unknown kind too, not null.
    en_quick_time_version = 0;
    for (int16_t kind : {int16_t(1), TIM_KIND_QUICKTIME_MOVIE, int16_t(-1), int16_t(7)}) {
        TIM_TIMER_STRUCT* clock = tim_timer_create_f(DT_DATA_HNDL{}, kind, false);
        ASSERT_NE(clock, nullptr) << kind;
        EXPECT_EQ(clock->kind, TIM_KIND_TICKS) << kind;
        tim_timer_dispose(clock);
    }
    // With movies but no stored file, and with a file no movie can be opened from.
    en_quick_time_version = 0x0700;
    DT_DATA_HNDL parameters = dt_data_directory_create_f(99);
    DT_DATA_HNDL movie_parameters = tqm_timer_quicktime_movie_param_hndl_create_f();
    ASSERT_TRUE(movie_parameters);
    // The directory takes over the movie parameters: they are still changed through their own
    // handle below, but only the directory is disposed.
    ASSERT_FALSE(dt_data_element_hndl_insert_e(parameters, movie_parameters, -1));
    EXPECT_EQ(tim_timer_param_data_hndl_get_f(parameters, TIM_KIND_QUICKTIME_MOVIE), movie_parameters);
    TIM_TIMER_STRUCT* clock = tim_timer_create_f(parameters, TIM_KIND_QUICKTIME_MOVIE, false);
    EXPECT_EQ(clock->kind, TIM_KIND_TICKS);
    tim_timer_dispose(clock);

    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    fm_file_identifier_path_set_f(&file, "/nonexistent-zv-folder/song.mov");
    ASSERT_TRUE(tqm_timer_quicktime_movie_file_path_set_f(movie_parameters, &file));
    EXPECT_TRUE(tqm_timer_quicktime_movie_file_path_get_f(movie_parameters));
    clock = tim_timer_create_f(parameters, TIM_KIND_QUICKTIME_MOVIE, false);
    EXPECT_EQ(clock->kind, TIM_KIND_TICKS);
    EXPECT_FALSE(em_error_occurred_f()); // a missing soundtrack shows nothing
    tim_timer_dispose(clock);
    dt_data_dispose(parameters);
}

TEST_F(Clocks, MovieClockFollowsTheMovieThenItsInnerClock) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("zv-clock-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "song.mov") << "movie";

    TQM_MOVIE_HOOKS hooks{};
    hooks.movie_open = [](const FM_FILE_IDENTIFIER_TYPE*) -> void* {
        ++movie.opened;
        return &movie;
    };
    hooks.movie_dispose = [](void*) { ++movie.disposed; };
    hooks.time_scale_get = [](void*) { return 600; };
    // A stopped movie reports rate 0, so conversions made before the start rest on the preferred
    // rate, which is 1.
    hooks.rate_get = [](void*) { return movie.playing ? movie.rate : 0; };
    hooks.preferred_rate_get = [](void*) { return 0x10000; };
    hooks.time_get = [](void*) { return movie.time; };
    hooks.time_set = [](void*, int32_t time) { movie.time = time; };
    hooks.done_f = [](void*) { return movie.ended; };
    hooks.start = [](void*) { movie.playing = true; };
    hooks.stop = [](void*) { movie.playing = false; };
    tqm_movie_hooks.install(hooks);
    // Has to be nonzero before the clock is created, otherwise creation falls back to ticks.
    en_quick_time_version = 0x0700;

    DT_DATA_HNDL parameters = dt_data_directory_create_f(99);
    DT_DATA_HNDL movie_parameters = tqm_timer_quicktime_movie_param_hndl_create_f();
    dt_data_element_hndl_insert_e(parameters, movie_parameters, -1);
    FM_FILE_IDENTIFIER_TYPE file;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, (folder / "song.mov").c_str()));
    ASSERT_TRUE(tqm_timer_quicktime_movie_file_path_set_f(movie_parameters, &file));

    TIM_TIMER_STRUCT* clock = tim_timer_create_f(parameters, TIM_KIND_QUICKTIME_MOVIE, false);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->kind, TIM_KIND_QUICKTIME_MOVIE);
    EXPECT_EQ(movie.opened, 1);
    // 1200 units at 600 per second are 2 seconds, or 120 ticks at 60 per second. Setting 60 ticks
    // goes the other way: 1 second, 600 units.
    movie.time = 1200;
    EXPECT_EQ(read(clock), 120);
    clock->ticks_set(clock, 60);
    EXPECT_EQ(movie.time, 600);
    movie.rate = 0x20000; // playing at double speed
    clock->start(clock);
    // The rate enters the conversion: 600 units make 60 ticks at rate 1 and 120 at rate 2.
    // Backwards, 60 ticks make 600 / 2 = 300 units.
    EXPECT_EQ(read(clock), 120);
    clock->ticks_set(clock, 60);
    EXPECT_EQ(movie.time, 300);

    // After the end of the movie the inner ticks clock, set and started with it, goes on.
    movie.ended = true;
    now += 90;
    // The inner clock was set to 60 along with the movie and has run 90 ticks since, which gives
    // 150. The movie time, still 300, would have given 60.
    EXPECT_EQ(read(clock), 150);
    clock->stop(clock);
    EXPECT_FALSE(movie.playing);
    tim_timer_dispose(clock);
    EXPECT_EQ(movie.disposed, 1);
    dt_data_dispose(parameters);
    fs::remove_all(folder);
}

TEST_F(Clocks, MovieFileFoundAgainInTheDefaultFolder) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("zv-clock-default-" + std::to_string(getpid()));
    fs::create_directories(folder / "old");
    std::ofstream(folder / "old" / "Tune.mov") << "movie";
    DT_DATA_HNDL parameters = tqm_timer_quicktime_movie_param_hndl_create_f();
    FM_FILE_IDENTIFIER_TYPE file;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, (folder / "old" / "Tune.mov").c_str()));
    // The path is stored while the file is still in the old folder; the move that follows leaves
    // the stored path pointing at nothing.
    tqm_timer_quicktime_movie_file_path_set_f(parameters, &file);
    fs::rename(folder / "old" / "Tune.mov", folder / "Tune.mov");
    fs::remove(folder / "old");

    // The default location outlives this test, so it is saved here and put back once the lookup is
    // checked.
    FM_FILE_IDENTIFIER_TYPE saved_default, in_folder;
    fm_default_get_e(&saved_default);
    ASSERT_TRUE(fm_file_identifier_path_set_f(&in_folder, (folder / "Tune.mov").c_str()));
    fm_default_set_e(&in_folder);
    EXPECT_TRUE(tqm_timer_quicktime_movie_file_path_update_f(parameters, false));
    FM_FILE_IDENTIFIER_TYPE found;
    fp_file_identifier_set_e(tqm_timer_quicktime_movie_file_path_get_f(parameters), &found);
    EXPECT_TRUE(fm_file_identifiers_equal(&found, &in_folder));
    fm_default_set_e(&saved_default);
    EXPECT_FALSE(tqm_timer_quicktime_movie_file_path_update_f(DT_DATA_HNDL{}, false));
    dt_data_dispose(parameters);
    em_error_reset();
    fs::remove_all(folder);
}

} // namespace
