// The video window: without a camera, and with a test movie standing in for one (recorded,
// saved, and put on the selected body parts as a texture that steps with the dance).
#include <filesystem>

#include "external_code_interface/filter_registry.h"
#include "movies/live_video.h"
#include "platform/file_dialogs.h"
#include "movies/movie_pixmap.h"
#include "movies_fixture.h"
#include "render/pixmap.h"

namespace {

class LiveVideo : public MoviesStageTest {
protected:
    void TearDown() override {
        hmv_capture_default_source_set("/dev/video0", "v4l2");
        flt_filter_registry_dispose();
        MoviesStageTest::TearDown();
    }
    // The video windows open.
    static int32_t video_windows() {
        int32_t n = 0;
        for (int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, -2, 0); w != -1;
             w = vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, w, 0))
            ++n;
        return n;
    }
    qvv_quicktime_vidio_view_class* video_view() {
        const int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, -2, 0);
        auto* window = dynamic_cast<vdw_video_window_class*>(vw_view_window_obj_get_f(w));
        return window ? window->video_view_get_f() : nullptr;
    }
    std::vector<std::string> saved() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().filename().string().rfind("Whatever", 0) == 0) names.push_back(entry.path().string());
        return names;
    }
};

TEST_F(LiveVideo, WithoutACameraTheViewIsEmptyRecordingReportsAndStopSavesNothing) {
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
    view->animate();
    EXPECT_FALSE(view->previewing_f());

    view->record();
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_get(&code, &manager, &level));
    EXPECT_EQ(code, HMV_NO_CAPTURE_ERR);
    em_error_reset();
    const FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    return_key(); // the save dialog asks all the same
    EXPECT_FALSE(view->record_stop());
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(saved().empty()) << "nothing to save";

    vw_view_window_dispose(vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, -2, 0));
    mbg_command_video_window_f(MBG_COMMAND_VIDEO_WINDOW, 0, window_, CM_PHASE_ENABLE);
    EXPECT_EQ(mn_item_mark_get_f(MBG_MENU, 5), 0);
}

TEST_F(LiveVideo, ATestMovieStandsInForTheCameraIsRecordedSavedAndWornAsATexture) {
    ASSERT_TRUE(qtu_import_movie_formats_register_f());
    ASSERT_EQ(bar_movie_write(folder_ + "/camera.mov", 8, 160, 120), 0);
    hmv_capture_default_source_set(folder_ + "/camera.mov", "mov");
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_NE(enter(dancer), nullptr);
    select_joints({"Right Hand"});

    ASSERT_EQ(cm_command_do_f(MBG_COMMAND_VIDEO_WINDOW, 0, editor_, CM_PHASE_RUN), 1);
    qvv_quicktime_vidio_view_class* view = video_view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->grabber_present_f());
    EXPECT_TRUE(view->previewing_f());

    // Cancelled: the recording and its working file go, no texture.
    view->record();
    ASSERT_FALSE(em_error_occurred_f());
    for (int i = 0; i < 3; ++i) view->idle();
    EXPECT_EQ(view->frames_recorded_get_f(), 3);
    escape_key();
    EXPECT_FALSE(view->record_stop());
    EXPECT_TRUE(view->working_path_get_f().empty());
    EXPECT_TRUE(saved().empty());

    // Recorded while paused in the middle, saved, worn.
    view->record();
    const std::string working = view->working_path_get_f();
    for (int i = 0; i < 4; ++i) view->idle();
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
    EXPECT_EQ(hmv_player_next_step_f(movie, 1, hmv_player_duration_get_f(movie) - 1, false),
              4 * HMV_TIME_SCALE / 30) << "five pictures at the camera's 30 a second";
    hmv_player_dispose(movie);

    // Command 180 dressed the selected part in the movie: a movie texture stepping with the dance.
    FM_FILE_IDENTIFIER_TYPE recorded{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&recorded, files[0].c_str()));
    PIX_PIXMAP_HNDL pixmap = drt_dancer_pixmap_search_f(dancer, &recorded);
    ASSERT_TRUE(pixmap);
    EXPECT_TRUE(qix_pixmap_is_movie_f(pixmap));
    JOT_JOINT_TEXTURE_HNDL texture;
    for (int32_t n = 0; n < dt_data_element_count_get_f(jat_attributes_array_get_f(dancer)); ++n)
        if (pix_pixmap_get_f(jot_joint_texture_get_from_dancer_f(dancer, n)) == pixmap)
            texture = jot_joint_texture_get_from_dancer_f(dancer, n);
    ASSERT_TRUE(texture);
    // Each holder of the shared pixmap takes up a new picture once.
    const int32_t stamp = (*texture)->changed_stamp, holders = dt_data_reference_count_get_f(pixmap);
    ASSERT_GE(holders, 1);
    for (int32_t i = 1; i <= holders; ++i) {
        drt_dancer_textures_update(dancer, 3, 1800.0f, false, false, nullptr);
        EXPECT_EQ((*texture)->changed_stamp, stamp + i) << "a new picture at frame 3";
    }
    drt_dancer_textures_update(dancer, 3, 1800.0f, false, false, nullptr);
    EXPECT_EQ((*texture)->changed_stamp, stamp + holders) << "the same frame again";
    drt_dancer_textures_update(dancer, 4, 1800.0f, false, false, nullptr);
    EXPECT_EQ((*texture)->changed_stamp, stamp + holders + 1) << "the next frame";
}

} // namespace
