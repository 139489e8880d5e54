/*
 * Checks which clock a dance plays on: plain ticks, or a movie whose soundtrack is stored with the
 * dance. The kind and its parameter records sit in a timer directory inside the document, which is
 * created when the first of them is set. Creating a timer reads that directory, tries the movie
 * and falls back to ticks when it cannot be used. The tests steer this through the sound and movie
 * hooks and the QuickTime version, all of which are put back after each test. A second document,
 * made as a dance document, is used beside the one of the base fixture.
 */
#include "dance/dance_timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "support/file_identifier.h"
#include "core/environment_state.h"
#include "dance/dance_animate.h"
#include "dance/dance_document.h"
#include "dance_fixture.h"
#include "host/files/files.h"
#include "timers/timer_quicktime_movie.h"

namespace {

// These variables are at file level because the hooks are plain functions without captures, so
// they can share state with the tests in no other way.
bool timer_muted = false;
bool timer_mute_get() { return timer_muted; }
int movies_opened = 0;
std::string movie_opened_name;
int32_t default_folder_at_open = 0; // the default folder while the movie was opened

class DanceTimers : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        // The dance document hooks are set up before the document of that kind is created, and are
        // reset only after it has been disposed.
        dnd_dance_document_initialize();
        // The process number keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("zv-dance-timer-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance_));
        timer_muted = false;
        movies_opened = 0;
        DA_SOUND_HOOKS sound{};
        sound.sound_mute_get = timer_mute_get;
        da_sound_hooks.install(sound);
        // One test overwrites this global version, so the value is saved here for the teardown to
        // restore.
        saved_quick_time_ = en_quick_time_version;
    }
    void TearDown() override {
        // The document goes first, while its hooks are still installed, and the base teardown runs
        // last, since it counts the handles still alive.
        dc_document_dispose_f(dance_, false);
        da_sound_hooks.reset();
        tqm_movie_hooks.reset();
        en_quick_time_version = saved_quick_time_;
        dnd_dance_document_hooks.reset();
        std::filesystem::remove_all(folder_);
        DanceFixture::TearDown();
    }
    // A file in the test's folder (which need not exist yet).
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) { return zv_file_identifier(folder_.string(), name); }
    // A soundtrack stored for the dance.
    void soundtrack_set(const FM_FILE_IDENTIFIER_TYPE& movie) {
        // The record is handed over to the dance and is not disposed here. Storing it does not
        // select its kind, so the kind is set in a separate step.
        DT_DATA_HNDL parameters = tqm_timer_quicktime_movie_param_hndl_create_f();
        ASSERT_TRUE(tqm_timer_quicktime_movie_file_path_set_f(parameters, &movie));
        ASSERT_FALSE(dnt_dance_timer_kind_param_hndl_set_e(dance_, parameters));
        ASSERT_FALSE(dnt_dance_timer_kind_set_e(dance_, TIM_KIND_QUICKTIME_MOVIE));
    }

    std::filesystem::path folder_;
    int32_t dance_ = DC_NO_DOCUMENT;
    int32_t saved_quick_time_ = 0;
};

TEST_F(DanceTimers, KindsAreStoredInTheTimerDirectory) {
    // A dance without a timer directory reads as ticks; the directory appears with the first kind
    // that is set.
    EXPECT_FALSE(dnt_dance_timer_directory_get_f(dance_));
    EXPECT_EQ(dnt_dance_timer_kind_get_f(dance_), TIM_KIND_TICKS);
    ASSERT_FALSE(dnt_dance_timer_kind_set_e(dance_, TIM_KIND_QUICKTIME_MOVIE));
    DT_DATA_HNDL directory = dnt_dance_timer_directory_get_f(dance_);
    ASSERT_TRUE(directory);
    EXPECT_EQ(dt_data_element_kind_get_f(directory), DT_ELEMENT_KIND_DATA_HNDL);
    EXPECT_EQ(hm_handle_size(directory.number()), DNT_TIMER_DIRECTORY_SIZE);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(dance_), TIM_KIND_QUICKTIME_MOVIE);
    // Files saved in host order by older versions hold the kind in the high byte.
    (*directory.as<DNT_DANCE_TIMER_DIRECTORY_TYPE>())->timer_kind = 512;
    // 512 is 0x0200, so the reader takes the 2 from the high byte when the low byte is 0.
    EXPECT_EQ(dnt_dance_timer_kind_get_f(dance_), 2);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(-1), TIM_KIND_TICKS);
}

TEST_F(DanceTimers, TheDirectoryIsSavedBigEndianAndReadBack) {
    ASSERT_FALSE(dnt_dance_timer_kind_set_e(dance_, TIM_KIND_QUICKTIME_MOVIE));
    FM_FILE_IDENTIFIER_TYPE id = file("Timed.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    std::ifstream in(folder_ / "Timed.zva", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search finds the kind code inside the record's header, not the start of the record.
    const size_t at = bytes.find("DNTD");
    ASSERT_NE(at, std::string::npos);
    // The kind code sits 12 bytes into the small header, the timer kind 32 bytes after it.
    const size_t kind_at = at - offsetof(DT_DATA_SMALL_HEADER_TYPE, kind) + DNT_TIMER_DIRECTORY_SIZE - 2;
    ASSERT_LT(kind_at + 1, bytes.size());
    EXPECT_EQ(bytes[kind_at], 0);
    EXPECT_EQ(bytes[kind_at + 1], 2);
    // Reading the file opens a second document beside the one that was saved, so it has to be
    // disposed as well.
    const int32_t copy = dc_document_read_f(&id, FM_READ_ONLY);
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(copy), TIM_KIND_QUICKTIME_MOVIE);
    dc_document_dispose_f(copy, false);
}

TEST_F(DanceTimers, ParameterRecordsAreKeptOnePerKind) {
    DT_DATA_HNDL first = dt_data_directory_create_f(TIM_KIND_QUICKTIME_MOVIE);
    ASSERT_FALSE(dnt_dance_timer_kind_param_hndl_set_e(dance_, first));
    EXPECT_EQ(dnt_dance_timer_kind_param_hndl_get_f(dance_, TIM_KIND_QUICKTIME_MOVIE), first);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(dance_), TIM_KIND_TICKS);      // made with kind 0
    ASSERT_FALSE(dnt_dance_timer_kind_param_hndl_set_e(dance_, first)); // the same record: nothing
    EXPECT_EQ(dt_data_element_count_get_f(dnt_dance_timer_directory_get_f(dance_)), 1);

    DT_DATA_HNDL second = tqm_timer_quicktime_movie_param_hndl_create_f();
    FM_FILE_IDENTIFIER_TYPE movie = file("tune.mov");
    ASSERT_TRUE(tqm_timer_quicktime_movie_file_path_set_f(second, &movie));
    // The dance keeps its first handle and takes over only the contents, so handles to it obtained
    // earlier still hold. The second record is not disposed here although the leak check counts
    // it: the call has to do that.
    ASSERT_FALSE(dnt_dance_timer_kind_param_hndl_set_e(dance_, second)); // copied into the one held
    EXPECT_EQ(dnt_dance_timer_kind_param_hndl_get_f(dance_, TIM_KIND_QUICKTIME_MOVIE), first);
    EXPECT_TRUE(tqm_timer_quicktime_movie_file_path_get_f(first));
    EXPECT_EQ(dt_data_element_count_get_f(dnt_dance_timer_directory_get_f(dance_)), 1);

    DT_DATA_HNDL other = dt_data_directory_create_f(1);
    ASSERT_FALSE(dnt_dance_timer_kind_param_hndl_set_e(dance_, other)); // a new kind goes first
    EXPECT_EQ(dt_data_element_hndl_get_f(dnt_dance_timer_directory_get_f(dance_), 0), other);
    EXPECT_FALSE(dnt_dance_timer_kind_param_hndl_set_e(-1, dt_data_directory_create_f(1))); // disposed
}

TEST_F(DanceTimers, AClockThatCannotBeMadePlaysOnTicks) {
    soundtrack_set(file("song.mov")); // there is no such file
    // The muted case comes first because the failed attempt further down changes the stored kind
    // to ticks, after which there would be no movie clock left to keep.
    timer_muted = true;               // muted: ticks, and the soundtrack stays the dance's clock
    TIM_TIMER_STRUCT* timer = dnt_dance_timer_create_f(dance_, true);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->kind, TIM_KIND_TICKS);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(dance_), TIM_KIND_QUICKTIME_MOVIE);
    tim_timer_dispose(timer);

    timer_muted = false; // no movie can be played: ticks, and the dance forgets the movie clock
    timer = dnt_dance_timer_create_f(dance_, true);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->kind, TIM_KIND_TICKS);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(dance_), TIM_KIND_TICKS);
    // Falling back is not reported as a failure, so the error stack has to be empty.
    EXPECT_FALSE(em_error_occurred_f());
    tim_timer_dispose(timer);
}

TEST_F(DanceTimers, ASoundtrackBesideTheDanceIsFound) {
    // This folder is separate from the dance's folder, so the stored place of the soundtrack stops
    // being valid once the file has moved.
    const std::filesystem::path music =
        std::filesystem::temp_directory_path() / ("zv-music-" + std::to_string(getpid()));
    std::filesystem::create_directories(music / "album");
    std::ofstream(music / "album" / "song.mov") << "movie";
    FM_FILE_IDENTIFIER_TYPE chosen;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&chosen, (music / "album" / "song.mov").c_str()));
    soundtrack_set(chosen);
    std::filesystem::rename(music / "album" / "song.mov", folder_ / "song.mov"); // moved beside the dance
    std::filesystem::remove_all(music);
    FM_FILE_IDENTIFIER_TYPE id = file("With music.zva");
    // Saving gives the dance a folder of its own, the one that now holds song.mov, and the search
    // beside the dance starts from there.
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));

    TQM_MOVIE_HOOKS hooks{};
    hooks.movie_open = [](const FM_FILE_IDENTIFIER_TYPE* movie) -> void* {
        ++movies_opened;
        movie_opened_name = movie->name;
        FM_FILE_IDENTIFIER_TYPE folder;
        fmi_file_identifier_null_set(&folder);
        fm_default_get_e(&folder);
        default_folder_at_open = folder.directory_id;
        return &movies_opened;
    };
    hooks.time_scale_get = [](void*) { return 600; };
    hooks.done_f = [](void*) { return false; };
    tqm_movie_hooks.install(hooks);
    // The version is set by hand so that the movie clock is tried whatever the machine has.
    en_quick_time_version = 0x0700;
    FM_FILE_IDENTIFIER_TYPE before, after;
    fmi_file_identifier_null_set(&before);
    fmi_file_identifier_null_set(&after);
    // The default folder is noted before the timer is made, because creation switches it to the
    // dance's folder while the movie is opened.
    fm_default_get_e(&before);
    TIM_TIMER_STRUCT* timer = dnt_dance_timer_create_f(dance_, true);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->kind, TIM_KIND_QUICKTIME_MOVIE);
    // The movie is opened once, under the file name it had before the move.
    EXPECT_EQ(movies_opened, 1);
    EXPECT_EQ(movie_opened_name, "song.mov");
    const int32_t dance_folder = id.directory_id;
    EXPECT_EQ(default_folder_at_open, dance_folder); // relative places resolve beside the dance
    fm_default_get_e(&after);
    const int32_t folder_after = after.directory_id, folder_before = before.directory_id;
    EXPECT_EQ(folder_after, folder_before); // the default folder is given back
    tim_timer_dispose(timer);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
