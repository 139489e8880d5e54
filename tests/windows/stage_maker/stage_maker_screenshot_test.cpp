// The stage maker over a stage window on the SDL2 backend (offscreen driver), with the
// checkerboard pattern and its border chosen, saved as a PNG in the build folder for
// inspection.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <cstdlib>
#include <vector>

#include "dance/stage_floor.h"
#include "host/gfx2d/gfx2d.h"
#include "stage/stage_fixture.h"
#include "stage_maker/stage_maker.h"

namespace {

class StageMakerScreenshot : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(StageMakerScreenshot, TheDialogWithACheckerboardFloor) {
    ASSERT_TRUE(dancer_add(0.0f, 0.0f));
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    smc_stage_maker_class* maker = smc_stage_maker_class::create_f(floor, document_);
    ASSERT_NE(maker, nullptr);
    maker->child_find_f(SMC_ITEM_CHECKERBOARD)->parent_message_send_f(0, 0);
    if (!(*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->border)
        maker->child_find_f(SMC_ITEM_BORDER)->parent_message_send_f(0, 0);
    ASSERT_FALSE(em_error_occurred_f());
    // Shown as its modal loop shows it.
    vw_view_window_show(maker->id_get_f());
    vw_view_window_layer_maintain_do();

    zv_updates_run(20);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "stage_maker.png");

    // The preview shows the floor's two colours: the cells in the stage colour over the background.
    gm_2d_rect_type content{}, preview{};
    vw_view_window_screen_rect_get(maker->id_get_f(), &content);
    static_cast<vic_view_item_class*>(maker->child_find_f(SMC_ITEM_PREVIEW))->bounds_get(&preview);
    const auto rgb = [](const gm_color_type& c) {
        return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    };
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    int stage = 0, background = 0;
    for (int v = preview.top + 2; v < preview.bottom - 2; v += 3)
        for (int h = preview.left + 2; h < preview.right - 2; h += 3) {
            const uint32_t c = shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
            stage += c == rgb(f->stage_color);
            background += c == rgb(f->background_color);
        }
    EXPECT_GT(stage, 100);
    EXPECT_GT(background, 100);
    maker->dispose();
}

} // namespace
