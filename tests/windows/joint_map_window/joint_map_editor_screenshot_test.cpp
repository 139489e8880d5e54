// The joint-map editor on the SDL2 backend (offscreen driver), from the human figure onto the
// long-legged copy of the female figure: map mode with an entry chosen, and pose mode with a
// destination joint chosen; each saved as a PNG in the build folder for inspection.
#include "joint_map_window/joint_map_editor_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "figure_drawing/joint_selection_view.h"
#include "host/gfx2d/gfx2d.h"
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include "widgets/axis_edit_widget.h"

namespace {

class JointMapEditorScreenshot : public JointMapEditorTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        JointMapEditorTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // The screen as the modal loop shows the dialog, saved under the name; the pixels.
    std::vector<uint32_t> shot(const char* name) {
        vw_view_window_show(viewer()->id_get_f());
        vw_view_window_layer_maintain_do();
        zv_updates_run(30);
        std::vector<uint32_t> pixels = zv_screen_shot(kWidth, kHeight, name);
        return pixels;
    }
    // How many pixels of the item's area on the screen differ from the dialog's background.
    int32_t drawn(const std::vector<uint32_t>& pixels, int16_t id) {
        gm_2d_rect_type content{}, b{};
        vw_view_window_screen_rect_get(viewer()->id_get_f(), &content);
        viewer()->child_find_f(id)->bounds_get(&b);
        const uint32_t background =
            pixels[size_t(content.top + b.top + 1) * kWidth + size_t(content.left + 2)] & 0xFFFFFFu;
        int32_t count = 0;
        for (int v = b.top; v < b.bottom; v += 2)
            for (int h = b.left; h < b.right; h += 2)
                count +=
                    (pixels[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu) != background;
        return count;
    }
};

TEST_F(JointMapEditorScreenshot, MapModeWithAnEntryChosenAndPoseModeWithAJointChosen) {
    controller_make();
    ASSERT_TRUE(controller_->begin_f(human_, copy_, guessed_map(human_, copy_)));
    viewer()->src_name_set("Human");
    viewer()->dst_name_set("Long legs");
    jlv_joint_map_list_view* list = viewer()->list_view_get_f();
    ASSERT_TRUE(list);
    // A leg entry chosen in the list shows its two ranges in the views.
    list->row_selected_set(10);
    viewer()->childs_selection_changed(list, list, 0);
    ASSERT_FALSE(em_error_occurred_f());
    const std::vector<uint32_t> map = shot("joint_map_editor.png");
    EXPECT_GT(drawn(map, JMW_ITEM_LIST), 200) << "the entries are listed";
    EXPECT_GT(drawn(map, JMW_ITEM_SOURCE_VIEW), 200) << "the human figure is drawn";
    EXPECT_GT(drawn(map, JMW_ITEM_DEST_VIEW), 200) << "the copy is drawn";

    viewer()->set_mode_pose();
    viewer()->dest_view_get_f()->joint_selected_set(37);
    viewer()->childs_selection_changed(viewer()->dest_view_get_f(), viewer()->dest_view_get_f(), 0);
    EXPECT_TRUE(viewer()->axis_widget_get_f(0)->visable_get_f());
    EXPECT_FALSE(viewer()->list_view_get_f()->visable_get_f());
    shot("joint_map_editor_pose.png");
    controller_->end_f(false);
}

} // namespace
