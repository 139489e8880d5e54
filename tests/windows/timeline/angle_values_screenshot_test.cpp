// The timeline with angle values shown: under each body key's cell, one line of three angles
// per joint, and the joint names down the name column. Drawn under SDL2 and saved as a PNG.
#include "timeline_fixture.h"

#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include "dance_commands/dance_commands.h"
#include "dt_data/dt_ordered_array.h"
#include "host/gfx2d/gfx2d.h"
#include "view_framework/orientation_angles_draw.h"

namespace {

class AngleValuesScreenshot : public TimelineTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        TimelineTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(AngleValuesScreenshot, AngleValuesStandUnderTheCellsOfBodyKeys) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(dancer);
    for (int32_t frame : {0, 2}) {
        ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, frame, frame + 1));
        ASSERT_EQ(de_command_function_dance_key_frame(DNC_COMMAND_KEY_FRAME, 0, window_, CM_PHASE_RUN), 1);
    }
    dn_dance_selection_clear(selection());
    // Key 2 lifts a joint: 45 degrees about z, so its line reads differently from key 0's.
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int32_t index = dt_data_element_index_equal_get_f(keys, 2);
    ASSERT_GE(index, 0);
    auto* orientations = reinterpret_cast<uq_quaternion*>(dt_data_element_index_ptr_get_f(keys, index) + 16);
    orientations[10] = uq_quaternion{15137, {0, 0, 6270}}; // cos 22.5, sin 22.5 in 2.14
    (**view_->record_get_f()).show_angle_values = 1;
    view_->calculate_f();
    view_->cell_width_update(170);
    ASSERT_FALSE(em_error_occurred_f());

    vw_view_window_touch(window_, nullptr);
    zv_updates_run(20);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "timeline_angle_values.png");

    // Text below the bodies in the key columns 0 and 2, none in column 1 (no key there).
    gm_2d_rect_type content{}, b{};
    vw_view_window_screen_rect_get(window_, &content);
    view_->bounds_get(&b);
    const TV_TIME_VIEW_TYPE r = **view_->record_get_f();
    const int top = b.top + view_->row_top_get_f(0) + r.angles_y_origin;
    const auto ink = [&](int32_t column) {
        int n = 0;
        for (int v = top; v < top + 60 && v < b.bottom; ++v)
            for (int h = b.left + view_->column_left_get_f(column) + 2;
                 h < b.left + view_->column_right_get_f(column) - 2; ++h) {
                const uint32_t p = shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
                n += (p >> 16 & 0xFF) < 0xA0 && (p >> 8 & 0xFF) < 0xA0;
            }
        return n;
    };
    EXPECT_GT(ink(0), 100) << "angles under key 0";
    EXPECT_GT(ink(2), 100) << "angles under key 2";
    EXPECT_LT(ink(1), ink(0) / 4) << "no key at frame 1";
}

} // namespace
