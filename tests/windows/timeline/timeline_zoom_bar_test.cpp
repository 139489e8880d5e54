// The timeline's zoom bar: its arrows and thumb set the width of the time view's cells.
#include "timeline_fixture.h"

#include "widgets/zoom_bar.h"

namespace {

using TimelineZoomBar = TimelineTest;

TEST_F(TimelineZoomBar, ItsArrowAndThumbSetTheCellWidth) {
    vic_view_item_class* bar = vi_view_item_hndl_get_f(window_, TL_ITEM_ZOOM_BAR);
    ASSERT_NE(bar, nullptr);
    // The item's user data carries the record's handle as a 32-bit number, so it is turned back
    // into a typed handle before use.
    const zb_zoom_bar_hndl record = Handle(uint32_t(bar->user_data_get_f())).as<ZB_ZOOM_BAR_TYPE>();
    ASSERT_TRUE(record);
    const int16_t width = view_->cell_width_get_f();
    EXPECT_EQ((*record)->value, width) << "the bar starts at the view's width";
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(window_, &content);
    // The record's rectangles are relative to the window's content; this gives the centre of one
    // on the screen, with v before h.
    const auto global = [&](const gm_2d_rect_type& r) {
        return gm_2d_point_type{int16_t(content.top + (r.top + r.bottom) / 2),
                                int16_t(content.left + (r.left + r.right) / 2)};
    };
    gesture(global((*record)->second_rect), {});
    EXPECT_GT(view_->cell_width_get_f(), width) << "the arrow widens the cells while held";
    EXPECT_EQ(view_->cell_width_get_f(), (*record)->value);

    // Both places are read only now, because the arrow has changed the value since the bar was
    // first looked at.
    const gm_2d_point_type thumb = global((*record)->thumb_rect);
    const gm_2d_point_type end = global((*record)->second_rect);
    // The second move ends 40 past the arrow's centre, so the value has to stop at its limit.
    gesture(thumb, {{thumb.v, int16_t(thumb.h + 20)}, {thumb.v, int16_t(end.h + 40)}});
    EXPECT_EQ(view_->cell_width_get_f(), 100) << "dragged to the end: the widest cells";
    EXPECT_EQ((*record)->value, 100);
}

} // namespace
