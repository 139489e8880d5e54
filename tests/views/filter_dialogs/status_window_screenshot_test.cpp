// A status window half-way through an export, drawn on the SDL2 backend (offscreen driver) and
// saved as a PNG in the build folder for inspection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "view_framework/simple_controls.h"
#include "core/environment_state.h"
#include "filter_dialogs/status_window.h"
#include "view_framework/views_fixture.h"

namespace {

class StatusWindowScreenshot : public ViewsTest {
protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it is set before the base class sets
        // up.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        saved_appearance_ = en_appearance_version;
        en_appearance_version = 0x0110;
        ViewsTest::SetUp();
        stw_status_window_install();
    }
    void TearDown() override {
        while (stw_status_window_obj) stw_status_end();
        // The hooks go only after the loop above has ended each open operation, and before the
        // base class takes the views down.
        stw_status_window_hooks.reset();
        ViewsTest::TearDown();
        en_appearance_version = saved_appearance_;
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    int32_t saved_appearance_ = 0;
};

TEST_F(StatusWindowScreenshot, AnExportHalfWayOnTheSdlBackend) {
    ASSERT_EQ(stw_status_initialize_e("Export", 1), 0);
    stw_status_job_type_name_set_e("Movie:");
    stw_status_job_object_name_set_e("Walk across the stage.mov");
    stw_status_action_name_set_e("Frame");
    stw_status_action_object_name_set_e("120 of 240");
    // With a range of 0 to 240, progress 120 puts the end of the fill at the middle of the bar.
    stw_status_range_change_e(0, 240);
    stw_status_progress_update_e(120);
    EXPECT_FALSE(em_error_occurred_f());
    const int32_t window = stw_status_window_obj->id_get_f();
    vw_view_window_draw(window, true);
    const std::vector<uint32_t> shot = screenshot_save("status_window_half_way.png");
    // Fatal on failure, because the samples below index straight into the picture.
    ASSERT_FALSE(shot.empty());

    // Half the bar is filled: dark ink near its left end, none near its right end.
    gm_2d_rect_type content{}, bar{};
    vw_view_window_screen_rect_get(window, &content);
    stw_status_window_obj->child_find_f(STW_ITEM_PROGRESS)->bounds_get(&bar);
    // The bar's bounds count from the window's content corner, the picture's from the screen's, so
    // that corner is added before the row is multiplied by the width.
    const auto at = [&](int h, int v) { return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)]; };
    const int middle = (bar.top + bar.bottom) / 2;
    // Three channels of 255 make 765, so white gives 0 and black 765.
    const auto darkness = [](uint32_t pixel) {
        return 765 - int((pixel >> 16) & 0xff) - int((pixel >> 8) & 0xff) - int(pixel & 0xff);
    };
    // Sampling 10 pixels inside each end keeps clear of the bar's edges, and the margin of 100
    // lets the colours vary without failing the test.
    EXPECT_GT(darkness(at(bar.left + 10, middle)), darkness(at(bar.right - 10, middle)) + 100)
        << "filled on the left, empty on the right";
}

} // namespace
