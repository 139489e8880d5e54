// The skeleton edit preview in a stage window, rendered by the built-in renderer on the SDL2
// backend (offscreen driver), the mesh hidden, saved as a PNG:
// the dancer stands at the preview's middle, not at its place on the stage.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dance/dance_selection.h"
#include "host/gfx2d/gfx2d.h"
#include "joint_map_window/skeleton_edit_figure_view.h"
#include "stage/stage_fixture.h"

namespace {

class SkeletonEditPreviewScreenshot : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(SkeletonEditPreviewScreenshot, TheDancerAtFrameZeroAtTheOriginWithTheMeshHidden) {
    DT_DATA_HNDL dancer = dancer_add(1.5f, 0.5f);
    auto* view = new sew_figure_joint_selection_view_class;
    ASSERT_TRUE(view->init(vw_view_window_obj_get_f(window_), 2, 60, 120, 360, 360, document_, nullptr, nullptr, ""));
    DT_DATA_HNDL shown = dn_dance_selection_create_f();
    dn_dance_selection_set_e(shown, dr_dancer_id_get_f(dancer), 0, 1);
    view->dance_display_hndl_set(shown);
    view->mesh_visable_change(false);

    view->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);

    vw_view_window_touch(window_, nullptr);
    zv_updates_run(20);
    ASSERT_TRUE(view->submit_f());
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "skeleton_edit_preview.png");

    // The figure: what differs from the preview's background, found inside the preview.
    gm_2d_rect_type content{}, preview{};
    vw_view_window_screen_rect_get(window_, &content);
    view->bounds_get(&preview);
    const int top = content.top + preview.top, left = content.left + preview.left;
    const int bottom = content.top + preview.bottom, right = content.left + preview.right;
    const auto pixel = [&](int h, int v) { return shot[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu; };
    const uint32_t background = pixel(left + 3, top + 3);
    int low = right, high = left, upper = bottom, lower = top;
    for (int v = top + 2; v < bottom - 2; ++v)
        for (int h = left + 2; h < right - 2; ++h) {
            const uint32_t p = pixel(h, v), q = background;
            const int difference = std::abs(int(p >> 16) - int(q >> 16)) +
                                   std::abs(int(p >> 8 & 0xFF) - int(q >> 8 & 0xFF)) +
                                   std::abs(int(p & 0xFF) - int(q & 0xFF));
            if (difference < 40) continue;
            low = std::min(low, h), high = std::max(high, h), upper = std::min(upper, v), lower = std::max(lower, v);
        }
    ASSERT_LT(low, high) << "a figure is drawn in the preview";
    // Fitted and centred: standing in the middle third across, at least half the preview high,
    // whatever its place on the stage (1.5 to the right).
    const int middle = (left + right) / 2, width = right - left;
    EXPECT_NEAR((low + high) / 2, middle, width / 12) << "centred across the preview";
    EXPECT_GT(lower - upper, (bottom - top) / 2) << "fitted to the preview's height";
    EXPECT_LT(high - low, width / 2) << "one upright figure, not a floor";
}

} // namespace
