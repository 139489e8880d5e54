// Three named dancers on the stage with their floor paths and one of them selected over a
// range of keys, drawn on the SDL2 backend (offscreen driver) by the event loop's update and
// saved as a PNG in the build folder for inspection.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dance_commands/dance_commands.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "host/gfx2d/gfx2d.h"
#include "stage_fixture.h"
#include "view_framework/view_item_functions.h"

namespace {

class StageScreenshot : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(StageScreenshot, ThreeDancersWithPathsAndASelection) {
    const char* names[] = {"Anna", "Boris", "Clara"};
    const float starts[3][2] = {{-2.0f, -1.0f}, {0.0f, 1.5f}, {2.5f, 0.0f}};
    DT_DATA_HNDL dancers[3];
    for (int i = 0; i < 3; ++i) {
        dancers[i] = dancer_add(starts[i][0], starts[i][1]);
        ASSERT_TRUE(dancers[i]);
        dr_dancer_name_set(dancers[i], names[i]);
    }
    location_set(dancers[0], 10, -1.0f, 1.0f);
    location_set(dancers[0], 20, 0.5f, 1.5f);
    location_set(dancers[1], 12, 1.0f, 3.0f);
    location_set(dancers[2], 8, 3.0f, -2.0f);
    location_set(dancers[2], 16, 1.5f, -3.0f);
    location_set(dancers[2], 24, 0.0f, -2.0f);
    dn_dance_number_of_frames_update_f(document_);
    dn_dance_show_names_set(document_, 1);
    sg_stage_paths_flag_set(window_, SVC_PATHS_ALL);
    select(dancers[2], 0, 17);
    ASSERT_FALSE(em_error_occurred_f());

    vw_view_window_touch(window_, nullptr);
    zv_updates_run(20);
    hs_screen_present();

    std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
    const std::string path = zv_screenshot_path("stage_three_dancers.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;

    // The selected range's key marks are filled in the dancer's colour, unlike the floor beside them.
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(window_, &content);
    const auto at = [&](gm_2d_point_type p, int dv, int dh) {
        return shot[size_t(content.top + p.v + dv) * kWidth + size_t(content.left + p.h + dh)] & 0xFFFFFFu;
    };
    const gm_2d_point_type mark = path_point(dancers[2], 8);
    EXPECT_EQ(at(mark, -2, -2), at(mark, 2, 2)) << "a selected key is a filled mark";
    EXPECT_NE(at(mark, 2, 2), at(mark, 2, 8));
}

// A dancer merged in as one step (as Import Figures does) and selected shows its fields under the
// stage; undone, the dancer leaves the selection and the fields go with it, drawn as the bare
// window background rather than the gone dancer's values.
TEST_F(StageScreenshot, UndoingAMergedDancerTakesItsFieldsAway) {
    dancer_add(-1.0f, 0.0f);
    int32_t other = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &other));
    DT_DATA_HNDL added = dn_dancer_add_from_skeleton_file_f(other, nullptr);
    ASSERT_TRUE(added);
    drf_dancer_frame_location_set(added, 0, 0.6f, 0.0f, 0);
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    de_dance_edit_dances_merge_e(document_, dc_document_data_hndl_get_f(other));
    ASSERT_TRUE(de_dance_edit_end_f(document_, DNC_COMMAND_IMPORT_FIGURES));
    dc_document_dispose_f(other, false);
    ASSERT_EQ(dn_dancer_count_get_f(document_), 2);
    DT_DATA_HNDL merged = dn_dancer_hndl_indexed_get_f(document_, 1);
    select(merged, 0, 1);
    vic_view_item_class* x = vi_view_item_hndl_get_f(window_, SG_ITEM_X);
    ASSERT_TRUE(x->visable_get_f());
    gm_2d_rect_type content{}, field{};
    vw_view_window_screen_rect_get(window_, &content);
    x->bound_relative_get(&field);
    vw_view_window_touch(window_, nullptr);
    zv_updates_run(20);
    const auto field_colours = [&](const std::vector<uint32_t>& shot) {
        std::vector<uint32_t> colours;
        for (int16_t v = field.top + 2; v < field.bottom - 2; ++v)
            for (int16_t h = field.left + 2; h < field.right - 2; ++h)
                colours.push_back(shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        return colours;
    };
    EXPECT_GT(field_colours(zv_screen_shot(kWidth, kHeight)).size(), 1u) << "the x field shows 0.60";

    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_EQ(dn_dancer_count_get_f(document_), 1);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection()), 0);
    EXPECT_FALSE(x->visable_get_f());
    zv_updates_run(20);
    EXPECT_EQ(field_colours(zv_screen_shot(kWidth, kHeight, "stage_merged_dancer_undone.png")).size(), 1u)
        << "where the x field stood, only the window background";
}

} // namespace
