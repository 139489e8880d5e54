// The video window: without a camera, with a test movie standing in for a camera and its sound
// input (recorded with its sound, saved, and put on the selected body parts as a texture that
// steps with the dance), without a sound input, and its Settings dialog.
#include <filesystem>

#include "external_code_interface/filter_registry.h"
#include "movies/live_video.h"
#include "movies/live_video_settings.h"
#include "platform/file_dialogs.h"
#include "movies/movie_pixmap.h"
#include "movies_fixture.h"
#include "render/pixmap.h"

namespace {

// The tests change the default capture source, which outlives the window and the test, so TearDown
// puts the usual device back. The filter registry, filled by the test that registers movie
// formats, is disposed of before the stage fixture goes.
class LiveVideo : public MoviesStageTest {
protected:
    void TearDown() override {
        hmv_capture_default_source_set("/dev/video0", "v4l2");
        flt_filter_registry_dispose();
        MoviesStageTest::TearDown();
    }
    // The video windows open.
    static int32_t video_windows() {
        // The search begins at -2 and then continues from the window last found; -1 ends it.
        int32_t n = 0;
        for (int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, -2, 0); w != -1;
             w = vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, w, 0))
            ++n;
        return n;
    }
    // Answers null when the window found is not a video window, so callers check the result before
    // using it.
    qvv_quicktime_vidio_view_class* video_view() {
        const int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, -2, 0);
        auto* window = dynamic_cast<vdw_video_window_class*>(vw_view_window_obj_get_f(w));
        return window ? window->video_view_get_f() : nullptr;
    }
    // A stand-in camera of 8 pictures, with a second of sound when `sound` is set.
    void stand_in(bool sound) {
        // The source has to be set before the video window opens, since the view takes its camera
        // from the default while it is set up.
        ASSERT_EQ(bar_movie_write(folder_ + "/camera.mov", 8, 160, 120, sound), 0);
        hmv_capture_default_source_set(folder_ + "/camera.mov", "mov");
    }
    // Answers 0 when no error is waiting, otherwise the code cut to 16 bits, the width of the
    // movie layer's errors.
    static int16_t error_code() {
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        return em_error_get(&code, &manager, &level) ? int16_t(code) : int16_t(0);
    }
    std::vector<std::string> saved() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().filename().string().rfind("Whatever", 0) == 0) names.push_back(entry.path().string());
        return names;
    }
};

TEST_F(LiveVideo, WithoutACameraTheViewIsEmptyRecordingReportsAndStopSavesNothing) {
    // The path names no file, so the window opens with nothing to grab from.
    hmv_capture_default_source_set(folder_ + "/no-camera", "v4l2");
    EXPECT_EQ(cm_command_do_f(MBG_COMMAND_VIDEO_WINDOW, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f()) << "no camera is no error";
    EXPECT_EQ(cm_command_do_f(MBG_COMMAND_VIDEO_WINDOW, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(video_windows(), 1) << "the second time brings the first forward";
    mbg_command_video_window_f(MBG_COMMAND_VIDEO_WINDOW, 0, window_, CM_PHASE_ENABLE);
    EXPECT_NE(mn_item_mark_get_f(MBG_MENU, 5), 0) << "checked while open";

    qvv_quicktime_vidio_view_class* view = video_view();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->grabber_present_f());
    EXPECT_FALSE(view->idle_flag_get_f()) << "an empty view asks for no idle time";
    // Asking for the preview without a grabber must leave the view not previewing, and must not
    // depend on the caller checking first.
    view->animate();
    EXPECT_FALSE(view->previewing_f());

    // Opening the window without a camera is quiet, but recording without one is reported through
    // the error manager.
    view->record();
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_get(&code, &manager, &level));
    EXPECT_EQ(code, HMV_NO_CAPTURE_ERR);
    // Cleared so that the check after record_stop sees nothing but what stopping itself reports.
    em_error_reset();
    const FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    return_key(); // the save dialog asks all the same
    // The save dialog runs inside this call, so the key that answers it was put in the queue
    // beforehand. Even an accepted name yields false and no file when nothing was recorded.
    EXPECT_FALSE(view->record_stop());
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(saved().empty()) << "nothing to save";

    vw_view_window_dispose(vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, -2, 0));
    // The menu mark is refreshed by the enable phase, so it has to run again before the mark can
    // be seen to have gone.
    mbg_command_video_window_f(MBG_COMMAND_VIDEO_WINDOW, 0, window_, CM_PHASE_ENABLE);
    EXPECT_EQ(mn_item_mark_get_f(MBG_MENU, 5), 0);
}

TEST_F(LiveVideo, ATestMovieStandsInForTheCameraIsRecordedSavedAndWornAsATexture) {
    ASSERT_TRUE(qtu_import_movie_formats_register_f());
    stand_in(true);
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_NE(enter(dancer), nullptr);
    // One selected joint gives the finished recording a body part to be worn on.
    select_joints({"Right Hand"});

    ASSERT_EQ(cm_command_do_f(MBG_COMMAND_VIDEO_WINDOW, 0, editor_, CM_PHASE_RUN), 1);
    qvv_quicktime_vidio_view_class* view = video_view();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(em_error_occurred_f());
    ASSERT_TRUE(view->grabber_present_f());
    EXPECT_TRUE(view->sound_channel_present_f());
    EXPECT_TRUE(view->previewing_f());

    // Cancelled: the recording and its working file go, no texture.
    view->record();
    ASSERT_FALSE(em_error_occurred_f());
    // Each idle call takes one picture while recording, so the tests count pictures by counting
    // calls.
    for (int i = 0; i < 3; ++i) view->idle();
    EXPECT_EQ(view->frames_recorded_get_f(), 3);
    // Queued before record_stop, whose save dialog it cancels.
    escape_key();
    EXPECT_FALSE(view->record_stop());
    EXPECT_TRUE(view->working_path_get_f().empty());
    EXPECT_TRUE(saved().empty());

    // Recorded while paused in the middle, saved, worn.
    view->record();
    // Kept as a copy, because the view empties its working path when a recording ends, as the
    // cancelled one above showed, and the name is needed afterwards to look for the file.
    const std::string working = view->working_path_get_f();
    for (int i = 0; i < 4; ++i) view->idle();
    // Four pictures are in by now. The idle after pause adds none, animate takes the recording up
    // again, and the next idle adds the fifth.
    view->pause();
    view->idle();
    view->animate();
    view->idle();
    EXPECT_EQ(view->frames_recorded_get_f(), 5) << "nothing recorded while paused";
    const FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    return_key(); // the proposed name
    EXPECT_TRUE(view->record_stop());
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(std::filesystem::exists(working)) << "the working file goes";
    const std::vector<std::string> files = saved();
    ASSERT_EQ(files.size(), 1u);
    HMV_PLAYER* movie = nullptr;
    ASSERT_EQ(hmv_player_open(files[0], &movie), 0);
    // Searches backwards from just before the end for the start of the last picture. Five pictures
    // at 20 movie units each start at 0, 20, 40, 60 and 80, so the answer is 80; a picture
    // recorded during the pause would make it 100.
    EXPECT_EQ(hmv_player_next_step_f(movie, 1, hmv_player_duration_get_f(movie) - 1, false), 4 * HMV_TIME_SCALE / 30)
        << "five pictures at the camera's 30 a second";
    // The sound that came with them, recorded beside them.
    ASSERT_TRUE(hmv_player_has_f(movie, HMV_AUDIBLE));
    std::vector<int16_t> heard(2 * 4410, 0);
    hmv_player_sound_get_f(movie, 0, 4410, heard.data());
    int loud = 0;
    for (int16_t v : heard) loud += std::abs(v) > 4000;
    EXPECT_GT(loud, 1000) << "the stand-in's tone";
    hmv_player_dispose(movie);

    // Command 180 dressed the selected part in the movie: a movie texture stepping with the dance.
    FM_FILE_IDENTIFIER_TYPE recorded{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&recorded, files[0].c_str()));
    // The dancer's pixmap is looked up by the file it was made from, so finding it shows that the
    // saved movie, and not the working file, was put on the figure.
    PIX_PIXMAP_HNDL pixmap = drt_dancer_pixmap_search_f(dancer, &recorded);
    ASSERT_TRUE(pixmap);
    EXPECT_TRUE(qix_pixmap_is_movie_f(pixmap));
    JOT_JOINT_TEXTURE_HNDL texture;
    // The test knows the pixmap but not which joint wears it, so it goes through them all. Should
    // several share it, the last one found serves as well as another.
    for (int32_t n = 0; n < dt_data_element_count_get_f(jat_attributes_array_get_f(dancer)); ++n)
        if (pix_pixmap_get_f(jot_joint_texture_get_from_dancer_f(dancer, n)) == pixmap)
            texture = jot_joint_texture_get_from_dancer_f(dancer, n);
    ASSERT_TRUE(texture);
    // Each holder of the shared pixmap takes up a new picture once.
    const int32_t stamp = (*texture)->changed_stamp, holders = dt_data_reference_count_get_f(pixmap);
    ASSERT_GE(holders, 1);
    // The pixmap is shared, and its reference count tells how many holders there are. With two
    // holders, the first two updates at frame 3 each raise the stamp by one, and a third at the
    // same frame leaves it alone.
    for (int32_t i = 1; i <= holders; ++i) {
        drt_dancer_textures_update(dancer, 3, 1800.0f, false, false, nullptr);
        EXPECT_EQ((*texture)->changed_stamp, stamp + i) << "a new picture at frame 3";
    }
    drt_dancer_textures_update(dancer, 3, 1800.0f, false, false, nullptr);
    EXPECT_EQ((*texture)->changed_stamp, stamp + holders) << "the same frame again";
    // A single call is made at the new frame, so the stamp rises by one whatever the number of
    // holders.
    drt_dancer_textures_update(dancer, 4, 1800.0f, false, false, nullptr);
    EXPECT_EQ((*texture)->changed_stamp, stamp + holders + 1) << "the next frame";
}

TEST_F(LiveVideo, WithoutASoundInputSetUpReportsAndThePreviewWaitsForAnimate) {
    stand_in(false);
    ASSERT_EQ(cm_command_do_f(MBG_COMMAND_VIDEO_WINDOW, 0, window_, CM_PHASE_RUN), 1);
    // The missing sound input is left as a waiting error while the window still opens; it is reset
    // before the test goes on, so later checks do not meet it.
    EXPECT_EQ(error_code(), HMV_NO_SOUND_INPUT_ERR) << "reported for the main loop";
    em_error_reset();
    qvv_quicktime_vidio_view_class* view = video_view();
    ASSERT_NE(view, nullptr) << "the window opens all the same";
    auto* window = dynamic_cast<vdw_video_window_class*>(view->parent_get_f());
    ASSERT_NE(window, nullptr);
    // Counts on the button numbers running without a gap from Animate to Settings.
    for (int16_t button = VDW_ITEM_ANIMATE; button <= VDW_ITEM_SETTINGS; ++button)
        EXPECT_NE(window->child_find_f(button), nullptr) << "button " << button;
    EXPECT_TRUE(view->grabber_present_f());
    EXPECT_FALSE(view->sound_channel_present_f());
    EXPECT_FALSE(view->previewing_f()) << "not started";
    // An idle call while no preview is running; it is animate that starts one.
    view->idle();
    view->animate();
    EXPECT_TRUE(view->previewing_f());
    // Recorded without sound.
    view->record();
    for (int i = 0; i < 3; ++i) view->idle();
    const FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    return_key();
    EXPECT_TRUE(view->record_stop());
    const std::vector<std::string> files = saved();
    ASSERT_EQ(files.size(), 1u);
    HMV_PLAYER* movie = nullptr;
    ASSERT_EQ(hmv_player_open(files[0], &movie), 0);
    // Three idle calls give three pictures of 20 movie units, 60 in all.
    EXPECT_EQ(hmv_player_duration_get_f(movie), 3 * HMV_TIME_SCALE / 30);
    EXPECT_FALSE(hmv_player_has_f(movie, HMV_AUDIBLE));
    hmv_player_dispose(movie);
    em_error_reset(); // the texture command finds no figure editor here
}

TEST_F(LiveVideo, SettingsChooseThePictureSizeAndRateAndBadValuesChangeNothing) {
    stand_in(true);
    ASSERT_EQ(cm_command_do_f(MBG_COMMAND_VIDEO_WINDOW, 0, window_, CM_PHASE_RUN), 1);
    qvv_quicktime_vidio_view_class* view = video_view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(hmv_capture_devices_get_f().front(), folder_ + "/camera.mov") << "the stand-in is offered first";
    // Asks the view for its grabber at each call, because accepting the settings reopens the
    // camera. The rate is a fraction: 30 over 1 gives 30.
    auto size_rate = [&] {
        int32_t width = 0, height = 0, rate = 0, unit = 0;
        hmv_capture_size_get(view->grabber_get_f(), &width, &height);
        hmv_capture_rate_get(view->grabber_get_f(), &rate, &unit);
        return std::vector<int32_t>{width, height, rate / unit};
    };
    EXPECT_EQ(size_rate(), (std::vector<int32_t>{160, 120, 30}));

    // A side below the smallest: its alert, then Cancel; nothing changes.
    type("8");
    return_key(); // OK: the alert
    return_key(); // the alert's OK
    escape_key(); // Cancel
    // The waiting keys are used up inside this call, in the order the dialog and its alert ask for
    // them. It answers true after Cancel as well, so the unchanged size and rate are what tell the
    // two outcomes apart.
    EXPECT_TRUE(view->settings_do_f());
    EXPECT_EQ(size_rate(), (std::vector<int32_t>{160, 120, 30}));

    // Width, Tab, height, Tab, rate, OK: the stand-in reopened at that size and rate, with its
    // sound, and what it records has them.
    type("80");
    // The typed 80 has to replace the 160 in the field and not extend it, and Tab must do the same
    // for the next field; the size read back below would show either going wrong.
    key(SDL_SCANCODE_TAB, SDLK_TAB);
    type("60");
    key(SDL_SCANCODE_TAB, SDLK_TAB);
    type("15");
    return_key();
    EXPECT_TRUE(view->settings_do_f());
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(size_rate(), (std::vector<int32_t>{80, 60, 15}));
    EXPECT_TRUE(view->sound_channel_present_f());
    HMV_CAPTURE_SETTINGS chosen;
    hmv_capture_settings_get(view->grabber_get_f(), &chosen);
    EXPECT_EQ(chosen.device, folder_ + "/camera.mov");
    view->record();
    for (int i = 0; i < 2; ++i) view->idle();
    const FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    return_key();
    EXPECT_TRUE(view->record_stop());
    em_error_reset(); // the texture command finds no figure editor here
    const std::vector<std::string> files = saved();
    ASSERT_EQ(files.size(), 1u);
    HMV_PLAYER* movie = nullptr;
    ASSERT_EQ(hmv_player_open(files[0], &movie), 0);
    int32_t width = 0, height = 0;
    hmv_player_natural_size_get(movie, &width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    // The search starts at 1, past the first picture at 0, and finds the second: 600 units a
    // second over 15 pictures is 40.
    EXPECT_EQ(hmv_player_next_step_f(movie, 1, 1, true), HMV_TIME_SCALE / 15) << "15 pictures a second";
    hmv_player_dispose(movie);
}

} // namespace
