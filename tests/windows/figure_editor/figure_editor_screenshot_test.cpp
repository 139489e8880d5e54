// The figure editor on a dancer with its right forearm selected, drawn by the SDL2 backend
// (offscreen driver) and saved as a PNG in the build folder.
#include "support/screenshot_path.h"

#include <cstdlib>
#include <set>
#include <vector>

#include "figure_editor_fixture.h"
#include "host/gfx2d/gfx2d.h"

namespace {

class FigureEditorScreenshot : public FigureEditorTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FigureEditorTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(FigureEditorScreenshot, TheEditorWithAJointSelected) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(enter(dancer, 0));
    select_joints({"Right Forearm"});
    vw_view_window_touch(editor_, nullptr);
    EventRecord event{};
    for (int i = 0; i < 30 && he_event_next_wait_f(HE_UPDATE_MASK, &event, 1, nullptr); ++i) ev_event_dispatch_f(&event, 0);
    hs_screen_present();
    std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
    const std::string path = zv_screenshot_path("figure_editor_joint_selected.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;

    // The figure is drawn in the edit view, and the axis widgets and spheres are live.
    gm_2d_rect_type content{}, b{};
    vw_view_window_screen_rect_get(editor_, &content);
    fev()->bounds_get(&b);
    std::set<uint32_t> colours;
    for (int v = content.top + b.top + 10; v < content.top + b.bottom - 10; v += 3)
        for (int h = content.left + b.left + 10; h < content.left + b.right - 10; h += 3)
            colours.insert(shot[size_t(v) * kWidth + size_t(h)] & 0xffffff);
    EXPECT_GT(colours.size(), 3u) << "the view is not one flat colour";
    EXPECT_TRUE(child<aew_axis_edit_widget>(FEW_ITEM_X_AXIS)->dial_get_f()->enable_get_f());
    EXPECT_TRUE(child<sph_sphere_control_class>(FEW_ITEM_UPPER_SPHERE)->enable_get_f());
}

} // namespace
