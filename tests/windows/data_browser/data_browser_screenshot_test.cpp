// The data browser on the human skeleton on the SDL2 backend (offscreen driver), saved as a PNG
// in the build folder for inspection: the skeleton's fields on the left, its tree on the right.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <cstdlib>
#include <vector>

#include "data_browser/data_browser.h"
#include "host/gfx2d/gfx2d.h"
#include "skeleton/human_skeleton.h"
#include "stage/stage_fixture.h"

namespace {

class DataBrowserScreenshot : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(DataBrowserScreenshot, TheHumanSkeleton) {
    dtbw_data_browser_window_class* browser = dtbw_data_browser_window_class::create_f(hms_human_skeleton_get_f());
    ASSERT_NE(browser, nullptr);
    browser->idle();
    vw_view_window_show(browser->id_get_f());
    vw_view_window_layer_maintain_do();
    zv_updates_run(20);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "data_browser.png");

    // Both halves hold dark ink on their white: the field rows and the tree's framed cells.
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(browser->id_get_f(), &content);
    for (ltv_list_view_class* half : {static_cast<ltv_list_view_class*>(browser->display_view_get_f()),
                                      static_cast<ltv_list_view_class*>(browser->tree_view_get_f())}) {
        gm_2d_rect_type b{};
        half->bounds_get(&b);
        int dark = 0, white = 0;
        for (int v = b.top; v < b.bottom; v += 2)
            for (int h = b.left; h < b.right; h += 2) {
                const int y = content.top + v, x = content.left + h;
                if (y < 0 || y >= kHeight || x < 0 || x >= kWidth) continue;
                const uint32_t c = shot[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu;
                dark += (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60;
                white += c == 0xFFFFFFu;
            }
        EXPECT_GT(dark, 200) << half->id_get_f();
        EXPECT_GT(white, 5000) << half->id_get_f();
    }
    browser->dispose();
}

} // namespace
