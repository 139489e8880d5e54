// The skeleton edit dialog over a stage window on the SDL2 backend (offscreen driver), a shin
// selected and mirror mode on, saved as a PNG in the build folder for inspection.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <cstdlib>
#include <vector>

#include "figure_drawing/joint_selection_view.h"
#include "host/gfx2d/gfx2d.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "skeleton/joint_data.h"
#include "stage/stage_fixture.h"

namespace {

class SkeletonEditDialogScreenshot : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(SkeletonEditDialogScreenshot, TheDialogWithAShinSelectedInMirrorMode) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    sew_skeleton_edit_window_class* dialog = sew_skeleton_edit_window_class::create_f(document_, dancer, nullptr);
    ASSERT_NE(dialog, nullptr);
    const int16_t shin = skj_joint_id_get_by_name_f(dialog->skeleton_get_f(), "Left Shin");
    dialog->skeleton_view_get_f()->joint_selected_set(shin);
    dialog->joint_change(shin, dialog->skeleton_view_get_f());
    dialog->item_value_set_e(SEW_ITEM_MIRROR, 1);
    ASSERT_FALSE(em_error_occurred_f());
    // Shown as its modal loop shows it.
    vw_view_window_show(dialog->id_get_f());
    vw_view_window_layer_maintain_do();
    zv_updates_run(30);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "skeleton_edit_dialog.png");

    // The skeleton view draws the figure: its area is not all one colour.
    gm_2d_rect_type content{}, view{};
    vw_view_window_screen_rect_get(dialog->id_get_f(), &content);
    dialog->skeleton_view_get_f()->bounds_get(&view);
    const uint32_t first = shot[size_t(content.top + view.top + 2) * kWidth + size_t(content.left + view.left + 2)];
    int other = 0;
    for (int v = view.top + 2; v < view.bottom - 2; v += 2)
        for (int h = view.left + 2; h < view.right - 2; h += 2)
            other += shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] != first;
    EXPECT_GT(other, 100);
    dialog->close(false);
}

} // namespace
