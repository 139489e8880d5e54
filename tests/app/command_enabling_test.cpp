// Commands whose tables belong to a window that is not the active one are grey, as the program
// starts and after any window has come and gone: the camera's commands without a camera
// window, the stage's with a movie or the pictures in front of it, the timeline's selection
// commands without a timeline selection, Edit Stance without a stance palette. Where their
// window is in front they act.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/started_program_fixture.h"
#include "core/command_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "movies/bar_movie.h"
#include "pictures/pics_window.h"
#include "platform/dialog_script.h"
#include "platform/menu.h"
#include "skeleton/joint_values.h"
#include "view_framework/view_windows.h"

namespace {

// Render > Export Settings…, Configure Renderer…, Preview with Export Settings, Backdrop
// Texture…, Floor Texture…; View > Stage > Stage Texture…; Background > Background Texture….
const std::vector<int16_t> kCameraCommands = {210, 178, 211, 212, 270, 229, 272};
// Insert Frames, Clear Channels, Figure Editor, New Figure Editor, Dancer Height…, Lock Dancer,
// Show Paths, Show All Paths, Show Names, the ghosts, Snap to Figure….
const std::vector<int16_t> kStageCommands = {59, 94, 95, 96, 97, 98, 99, 31, 62, 49, 181, 89, 250, 43, 41, 42, 261};
constexpr int16_t kRetrograde = 55, kThin = 173, kEditStance = 36;

class CommandEnabling : public StartedProgramTest, protected TempFolder {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        folder_make("zv-enabling");
        ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
        dance_ = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE);
        ASSERT_NE(dance_, DC_NO_DOCUMENT);
        DT_DATA_HNDL dancer = dn_dancer_add_by_name_f(dance_, "Human");
        ASSERT_TRUE(dancer);
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
        for (int32_t frame = 0; frame < 10; ++frame)
            ASSERT_FALSE(ky_key_frame_assume_e(dancer, frame, 1, pose, nullptr, nullptr));
        sjv_joints_values_dispose(pose);
        ASSERT_EQ(cm_command_execute(FC_COMMAND_SELECT_ALL), 1);
        stage_ = vw_view_window_find_layer_f(dance_, VW_WINDOW_KIND_STAGE, -2, 1, -1);
        ASSERT_GE(stage_, 0);
        vw_view_window_select(stage_);
        enabling_do();
    }
    void TearDown() override {
        documents_dispose_all();
        folder_remove();
        StartedProgramTest::TearDown();
    }
    // The commands of the list whose menu items are enabled, as a person finds them.
    static std::vector<int16_t> enabled_of(const std::vector<int16_t>& commands) {
        enabling_do();
        std::vector<int16_t> on;
        for (int16_t command : commands) {
            int16_t menu = 0, item = 0;
            EXPECT_TRUE(cm_command_menu_find_f(command, &menu, &item)) << command;
            if (mn_item_enable_get_f(menu, item)) on.push_back(command);
        }
        return on;
    }
    int32_t keys_count() const {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance_, 0);
        int32_t keys = 0;
        for (int32_t frame = ky_key_frame_next_key_id_get_f(dancer, -1, nullptr); frame != -1;
             frame = ky_key_frame_next_key_id_get_f(dancer, frame, nullptr))
            ++keys;
        return keys;
    }

    int32_t dance_ = DC_NO_DOCUMENT;
    int32_t stage_ = -1;
};

TEST_F(CommandEnabling, TheCameraCommandsAreGreyWithoutACameraWindowAndOnWithOne) {
    EXPECT_EQ(enabled_of(kCameraCommands), std::vector<int16_t>{});
    ASSERT_EQ(cm_command_execute(177), 1); // Window > Camera Window
    // Configure Renderer… is the renderer's to offer: the built-in one has nothing to configure.
    EXPECT_EQ(enabled_of(kCameraCommands), (std::vector<int16_t>{210, 211, 212, 270, 229, 272}));
    vw_view_window_close_f(vw_view_window_find_layer_f(dance_, VW_WINDOW_KIND_CAMERA, -2, 1, -1), 0);
    vw_view_window_select(stage_);
    EXPECT_EQ(enabled_of(kCameraCommands), std::vector<int16_t>{}) << "after the camera window closed";
}

TEST_F(CommandEnabling, TheStageCommandsAreGreyWithAMovieOrThePicturesInFront) {
    const std::vector<int16_t> on_stage = enabled_of(kStageCommands);
    EXPECT_FALSE(on_stage.empty());
    ASSERT_EQ(bar_movie_write(folder_ + "/bars.mov", 10), 0);
    const FM_FILE_IDENTIFIER_TYPE movie = file("bars.mov");
    ASSERT_FALSE(fc_open_e(&movie, 0)) << error_first_text();
    ASSERT_EQ(vw_view_window_kind_get_f(vw_view_window_find_layer_f(-1, -1, -2, 1, -1)), VW_WINDOW_KIND_MOVIE);
    EXPECT_EQ(enabled_of(kStageCommands), std::vector<int16_t>{}) << "the movie in front";

    std::filesystem::create_directories(folder_ + "/walk");
    const std::filesystem::path frames = std::filesystem::path(ZV_TEST_DATA_DIR) / "pictures" / "Walk frames";
    std::filesystem::copy_file(frames / "walk128.png", std::filesystem::path(folder_) / "walk" / "walk128.png");
    const FM_FILE_IDENTIFIER_TYPE pictures = file("walk");
    ASSERT_FALSE(pi_pics_file_open(&pictures, 0)) << error_first_text();
    ASSERT_EQ(vw_view_window_kind_get_f(vw_view_window_find_layer_f(-1, -1, -2, 1, -1)), VW_WINDOW_KIND_PICTURES);
    EXPECT_EQ(enabled_of(kStageCommands), std::vector<int16_t>{}) << "the pictures in front";

    vw_view_window_select(stage_);
    EXPECT_EQ(enabled_of(kStageCommands), on_stage) << "the stage in front again";
}

TEST_F(CommandEnabling, RetrogradeAndThinNeedATimelineSelectionAndThenAct) {
    EXPECT_EQ(enabled_of({kRetrograde, kThin}), std::vector<int16_t>{}) << "the stage in front";
    ASSERT_EQ(cm_command_execute(61), 1); // Window > Timeline Window
    const int32_t timeline = vw_view_window_find_layer_f(dance_, VW_WINDOW_KIND_TIMELINE, -2, 1, -1);
    ASSERT_GE(timeline, 0);
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(selection, 0, 0, 10));
    dn_dance_window_selection_set(timeline, selection);
    dn_dance_selection_dispose(selection);
    EXPECT_EQ(enabled_of({kRetrograde, kThin}), (std::vector<int16_t>{kRetrograde, kThin}));

    // Thin opens its dialog: a block of 3 keeps the keys at 0, 3, 6 and 9.
    type("3");
    return_key();
    EXPECT_EQ(cm_command_execute(kThin), 1) << error_first_text();
    EXPECT_EQ(keys_count(), 4);
    dc_document_changed_clear(dance_);
    EXPECT_EQ(cm_command_execute(kRetrograde), 1) << error_first_text();
    EXPECT_TRUE(dc_document_changed_get_f(dance_)) << "Retrograde changed nothing";
}

TEST_F(CommandEnabling, EditStanceIsGreyWithoutAStancePalette) {
    EXPECT_EQ(enabled_of({kEditStance}), std::vector<int16_t>{});
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW_STANCE), 1);
    EXPECT_EQ(enabled_of({kEditStance}), std::vector<int16_t>{kEditStance});
}

} // namespace
