// The timeline window: its current frame scrolled into view, and its time view's record saved
// with the window and restored from it.
#include "view_framework/window_save.h"
#include "dt_data/dt_data.h"
#include "timeline_fixture.h"

namespace {

using TimelineWindow = TimelineTest;

TEST_F(TimelineWindow, TheCurrentFrameIsScrolledToTheMiddleWhenItIsOutOfView) {
    dancer_add();
    gm_2d_rect_type cells{};
    view_->content_rect_get(&cells);
    const int32_t visible = (cells.right - cells.left) / view_->cell_width_get_f();
    // The cases run in order, each starting from the scroll the last one left. Frame 40 is brought
    // to the middle; 41 is then already in view, so the scroll stays. For 3 the middle would put
    // the first cell below 0, so it stops at 0, where 2 is in view too.
    struct {
        int32_t frame, first_visible;
    } cases[] = {{40, 40 - visible / 2}, {41, 40 - visible / 2}, {3, 0}, {2, 0}};
    for (const auto& c : cases) {
        tl_time_line_current_frame_set(window_, c.frame);
        EXPECT_EQ(tl_time_line_current_frame_get_f(window_), c.frame);
        EXPECT_EQ(view_->scroll_value_get_f(VIC_AXIS_HORIZONTAL), c.first_visible) << "frame " << c.frame;
    }
    // The same frame again, scrolled away: it comes back into view.
    view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, 30);
    // Frame 2 is already current, so this would fail if the setter did nothing for an unchanged
    // frame.
    tl_time_line_current_frame_set(window_, 2);
    EXPECT_EQ(view_->scroll_value_get_f(VIC_AXIS_HORIZONTAL), 0);
}

TEST_F(TimelineWindow, ItsViewRecordIsSavedWithTheWindowAndRestored) {
    dancer_add();
    view_->cell_width_update(30);
    tv_time_view_view_set(view_, 2);
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 4, 9));
    DT_DATA_HNDL saved = ws_window_save_f(window_);
    ASSERT_TRUE(saved);
    ASSERT_FALSE(em_error_occurred_f());

    // Width, view and selection all move away from the saved state, so the checks below pass only
    // if the restore brings them back.
    view_->cell_width_update(60);
    tv_time_view_view_set(view_, 0);
    dn_dance_selection_clear(selection());
    ASSERT_FALSE(vw_view_window_restore(window_, saved)) << "restored without an error";
    EXPECT_EQ(view_->cell_width_get_f(), 30);
    EXPECT_EQ(tv_time_view_view_get_f(view_), 2);
    EXPECT_EQ(range(), std::make_pair(4, 9)) << "the window's selection";
    // The saved record still belongs to the test after the restore.
    dt_data_dispose(saved);
}

} // namespace
