// The stage window: its items and their layout, the fields of a lone dancer and the typing in
// them, the view and body-style commands, playing and stopping, and its saved state.
#include "stage_fixture.h"

#include "platform/native_control.h"
#include "view_framework/numeric_edits.h"

namespace {

using StageWindow = StageTest;

TEST_F(StageWindow, TheFieldsEditTextsDrawIntoTheirOwnWindowAfterAnotherWindowIsResized) {
    // The desktop's look: native edit texts.
    const int32_t appearance = en_appearance_version;
    en_appearance_version = 1;
    vw_view_window_dispose(window_);
    window_ = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &kWindowRect, 0, "Stage");
    en_appearance_version = appearance;
    const gm_2d_rect_type r{600, 20, 700, 820};
    const int32_t other = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
    ASSERT_NE(other, -1);
    vw_view_window_size_set(window_, 700, 420);
    vw_view_window_size_set(other, 700, 120);
    auto* field = dynamic_cast<fte_float_edit_view_class*>(vi_view_item_hndl_get_f(window_, SG_ITEM_X));
    ASSERT_NE(field, nullptr);
    nc_control_ref control = field->control_get_f();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->edit);
    EXPECT_EQ((*control->edit)->port, wm_window_ptr_get_f(int16_t(vw_view_window_obj_get_f(window_)->window_id_get_f()))->port);
}

} // namespace
