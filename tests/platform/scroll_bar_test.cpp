/*
 * Checks scroll bars, arrow bars and arrow drawing by their values, geometry and pixels. A scroll
 * info holds an item's 32-bit range and value, and its control holds the same divided by a scale
 * to fit 16 bits; the tests change one side and read the other. Clicks enter through
 * sc_scroll_click and, where hooks are installed, reach the item through them. A drag has to be
 * scripted before the click that tracks it. Arrow bars stand apart from this: they are created,
 * laid out for a rectangle and then tracked with points.
 */
#include "platform/scroll_bar.h"

#include "host/gfx2d/gfx2d_fixture.h"
#include "platform_fixture.h"

namespace {

class ScrollBars : public PlatformTest {
protected:
    void TearDown() override {
        sc_scroll_bar_control_dispose(info_.control);
        // The hooks are global and the ones installed below lead to this fixture's info_, which is
        // gone once the test ends.
        sc_scroll_hooks.reset();
        hg_current_port_set(nullptr);
        PlatformTest::TearDown();
    }
    // A vertical bar 16 x 200 at the left of the port over a range.
    sc_control_type* make(int32_t minimum, int32_t maximum, int32_t value = 0) {
        // Starting afresh also forgets the previous control, so a test that calls make again must
        // dispose of that one first.
        info_ = vic_scroll_info_type{};
        info_.minimum = minimum;
        info_.maximum = maximum;
        info_.value = value;
        info_.increment = 10;
        info_.orientation = SC_ORIENTATION_VERTICAL;
        const gm_2d_rect_type bounds{0, 0, 200, 16};
        return sc_scroll_bar_control_create_f(&info_, &bounds);
    }
    // A member, not a local of make, because the control and TearDown still use it after make
    // returns.
    vic_scroll_info_type info_{};
};

TEST_F(ScrollBars, LongRangesAreScaledIntoTheControl) {
    // The scale is the smallest whole divisor that brings the maximum within 32767: 100000 / 3 is
    // still too large, so 4 is taken and the control gets 25000. An empty range keeps scale 1.
    struct {
        int32_t maximum, scale;
        int16_t control_maximum;
    } cases[] = {{100, 1, 100}, {32767, 1, 32767}, {32768, 2, 16384}, {100000, 4, 25000}, {0, 1, 0}};
    for (auto c : cases) {
        sc_control_type* control = make(0, c.maximum);
        ASSERT_TRUE(control);
        EXPECT_EQ(info_.scale, c.scale) << c.maximum;
        EXPECT_EQ(control->maximum, c.control_maximum) << c.maximum;
        sc_scroll_bar_control_dispose(control);
    }
    sc_control_type* control = make(0, 100000);
    sc_scroll_value_set(&info_, 40000);
    EXPECT_EQ(info_.value, 40000);
    EXPECT_EQ(control->value, 10000);
    // From the control back: a control value of 1000 sets the item's value 4000.
    control->value = 1000;
    // A leftover step is planted here to show that a thumb action clears it.
    info_.tracking_step = 7;
    sc_scroll_action_proc_pas(control, SC_PART_THUMB);
    EXPECT_EQ(info_.value, 4000);
    EXPECT_EQ(info_.tracking_step, 0);
    sc_scroll_min_set(&info_, -5);
    EXPECT_EQ(control->minimum, -5); // unscaled
}

TEST_F(ScrollBars, PartsAndClicksMoveTheValue) {
    // The value 50 puts the thumb mid-bar, so that v 30 and v 180 fall on the track on either side
    // of it.
    sc_control_type* control = make(0, 100, 50);
    struct {
        gm_2d_point_type point;
        int16_t part;
    } parts[] = {{{3, 8}, SC_PART_UP},
                 {{197, 8}, SC_PART_DOWN},
                 {{30, 8}, SC_PART_PAGE_UP},
                 {{180, 8}, SC_PART_PAGE_DOWN},
                 {{300, 8}, SC_PART_NONE}};
    for (auto p : parts) EXPECT_EQ(sc_control_part_find_f(control, p.point), p.part) << p.point.v;
    gm_2d_rect_type thumb{};
    sc_control_thumb_rect_get(control, &thumb);
    EXPECT_EQ(sc_control_part_find_f(control, {int16_t(thumb.top + 2), 8}), SC_PART_THUMB);
    canvas screen(16, 200);
    hg_current_port_set(screen.port());
    sc_control_draw(control);
    hg_current_port_set(nullptr);
    EXPECT_NE(screen.at(8, 8), WHITE_PIXEL);                           // the up arrow
    EXPECT_NE(screen.at(8, int16_t(thumb.top + 8)), screen.at(8, 30)); // the thumb stands out from the track

    // With the button already up each click acts once: arrows by 1, the track by a page
    // (item height 100 / increment 10 - 1 = 9).
    // The scrolled item's services: a plain value setter and a 50 x 100 item.
    static vic_scroll_info_type* current = nullptr;
    // The lambdas below capture nothing, so they reach info_ through this static pointer. It is
    // assigned separately because an initializer would run only once, while each test run has a
    // new fixture.
    current = &info_;
    // The setter returns the value actually in effect, which may differ from the one asked for
    // after clamping.
    sc_scroll_hooks.install({[](void*, int16_t, int32_t v) {
                                 sc_scroll_value_set(current, std::clamp(v, current->minimum, current->maximum));
                                 return current->value;
                             },
                             nullptr, [](void*, int16_t* w, int16_t* h) { *w = 50, *h = 100; }});
    // The clicks build on each other from 50, so their order matters: 50 - 1 = 49, + 1 = 50, + 9 =
    // 59, - 9 = 50, - 1 = 49.
    struct {
        gm_2d_point_type point;
        int32_t value;
    } clicks[] = {{{3, 8}, 49}, {{197, 8}, 50}, {{180, 8}, 59}, {{30, 8}, 50}, {{3, 8}, 49}};
    for (auto c : clicks) {
        sc_scroll_click(&info_, c.point);
        EXPECT_EQ(info_.value, c.value) << c.point.v;
    }
    // An empty range does nothing.
    sc_scroll_max_set(&info_, 0);
    sc_scroll_min_set(&info_, 0);
    sc_scroll_value_set(&info_, 0);
    sc_scroll_click(&info_, {197, 8});
    EXPECT_EQ(info_.value, 0);
}

TEST_F(ScrollBars, DraggingTheThumbScrollsAsItMoves) {
    sc_control_type* control = make(0, 1000, 0);
    gm_2d_rect_type thumb{};
    sc_control_thumb_rect_get(control, &thumb);
    const gm_2d_point_type grab{int16_t(thumb.top + 3), 8};
    // The whole gesture is queued first, since the click below tracks the mouse until the release
    // and would otherwise have nothing to read.
    drag(grab, {{int16_t(grab.v + 50), 8}, {200, 8}});
    EventRecord down{};
    // The press is taken off the queue, as an event loop would do, leaving the moves and the
    // release for the tracking.
    ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 60, nullptr));
    sc_scroll_click(&info_, grab);
    EXPECT_EQ(info_.value, 1000); // dragged past the end: the maximum
    // Still the value from before the drag began.
    EXPECT_EQ(info_.previous_value, 0);
}

TEST_F(ScrollBars, AClickWithoutABarIsAnError) {
    vic_scroll_info_type bare{};
    // A range that isn't empty, so that this is not the case where a click does nothing.
    bare.maximum = 10;
    sc_scroll_click(&bare, {1, 1});
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(manager, EM_MANAGER_VIEW_ITEM);
}

TEST_F(ScrollBars, ArrowBarsLayOutAndTrackASpeed) {
    // The range is 10 to 110. A value grows with the distance from the middle: v 29 is 2 of 31
    // pixels out, giving 10 + 200 / 31 = 16, and v 59 is 29 of 30 out on the negative side, giving
    // -106.
    ab_arrow_bar_hndl bar = ab_arrow_bar_create_f(0, 10, 110, 0, 0, 0);
    ASSERT_TRUE(bar);
    const gm_2d_rect_type tall{0, 0, 60, 16};
    ab_arrow_bar_rect_calculate(bar, &tall);
    EXPECT_EQ((*bar)->orientation, 0);
    EXPECT_EQ((*bar)->first_rect.bottom, 31); // overlapping the second by one pixel
    EXPECT_EQ((*bar)->second_rect.top, 30);
    EXPECT_EQ((*bar)->second_rect.bottom, 60);
    struct {
        gm_2d_point_type point;
        int32_t value;
        int16_t part;
    } samples[] = {
        {{0, 8}, 10 + 100 * 31 / 31, AB_PART_FIRST},      // the outer end: the maximum
        {{29, 8}, 10 + 100 * 2 / 31, AB_PART_FIRST},      // near the middle: nearly the minimum
        {{59, 8}, -(10 + 100 * 29 / 30), AB_PART_SECOND}, // the second arrow runs the other way
        {{70, 8}, 0, AB_PART_NONE},
    };
    for (auto s : samples) {
        EXPECT_EQ(ab_arrow_bar_track(bar, &tall, s.point), s.value) << s.point.v;
        EXPECT_EQ((*bar)->tracked_part, s.part);
    }
    const gm_2d_rect_type wide{0, 0, 16, 60};
    ab_arrow_bar_rect_calculate(bar, &wide);
    EXPECT_EQ((*bar)->orientation, 1);
    EXPECT_EQ((*bar)->first_rect.right, 31);
    EXPECT_EQ((*bar)->first_rect.bottom, 16);
    EXPECT_EQ((*bar)->second_rect.left, 30);
    EXPECT_EQ(ab_arrow_bar_track(bar, &wide, {8, 0}), 110);
    const gm_2d_rect_type square{0, 0, 20, 20};
    ab_arrow_bar_rect_calculate(bar, &square);
    // A tie counts as wide.
    EXPECT_EQ((*bar)->orientation, 1);
    ab_arrow_bar_dispose(bar);

    // With a last argument of 1 the bar adds up its samples: three of 50 would make 150, but the
    // maximum holds the sum at 50.
    ab_arrow_bar_hndl adding = ab_arrow_bar_create_f(0, 10, 50, 0, 0, 1);
    ab_arrow_bar_rect_calculate(adding, &tall);
    for (int i = 0; i < 3; ++i) ab_arrow_bar_track(adding, &tall, {0, 8});
    EXPECT_EQ(ab_arrow_bar_value_get_f(adding), 50); // accumulated and kept within the maximum
    ab_arrow_bar_dispose(adding);
}

// A window in the background still shows where its contents stand, as the desktop's own
// windows do: the wheel scrolls it there. Its bar keeps both arrows and the thumb.
TEST_F(ScrollBars, ABarOfAWindowBehindStillShowsItsArrowsAndThumb) {
    canvas screen(16, 200);
    hg_current_port_set(screen.port());
    sc_control_type* c = make(0, 100, 50);
    ASSERT_NE(c, nullptr);
    gm_2d_rect_type thumb{};
    sc_control_thumb_rect_get(c, &thumb);
    ASSERT_FALSE(gm_2d_rect_empty(&thumb));
    std::vector<uint32_t> active_thumb;
    // The active pass must come first, as it records the thumb that the inactive pass is compared
    // with.
    for (bool active : {true, false}) {
        c->active = active;
        const gm_2d_rect_type all{0, 0, 200, 16};
        // Without clearing, the inactive pass could succeed on pixels left by the active one.
        gm_2d_rect_clear(&all);
        sc_control_draw(c);
        for (int16_t arrow_top : {int16_t(0), int16_t(184)}) {
            int dark = 0;
            // Only the inner 10 x 10 pixels of each 16-pixel end are searched, to keep its border
            // out of the count.
            for (int v = arrow_top + 3; v < arrow_top + 13; ++v)
                for (int h = 3; h < 13; ++h) {
                    const uint32_t p = screen.at(h, v);
                    dark += (p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && ((p >> 16) & 0xFF) < 0x80;
                }
            EXPECT_GT(dark, 5) << "an arrow at " << arrow_top << ", active " << active;
        }
        std::vector<uint32_t> shown;
        for (int v = thumb.top; v < thumb.bottom; ++v)
            for (int h = thumb.left; h < thumb.right; ++h) shown.push_back(screen.at(h, v));
        if (active)
            active_thumb = shown;
        else
            EXPECT_EQ(shown, active_thumb) << "the thumb as the front window has it";
    }
    // The control is still inactive from the last pass, so even the middle of the bar answers as
    // no part.
    EXPECT_EQ(sc_control_part_find_f(c, {100, 8}), SC_PART_NONE) << "clicks wait for the window to come forward";
}

TEST_F(ScrollBars, ArrowsPointTheirWay) {
    canvas screen(16, 16);
    hg_current_port_set(screen.port());
    const gm_2d_rect_type square{0, 0, 16, 16};
    struct {
        int16_t axis;
        bool first;
        bool tip_first; // the tip is the top row (axis 1) or left column (axis 0) of the shape
    } arrows[] = {{1, true, true}, {1, false, false}, {0, true, true}, {0, false, false}};
    for (auto a : arrows) {
        gm_2d_rect_clear(&square);
        ar_arrow_draw(&square, a.axis, a.first, true);
        // Black pixels per line across the arrow's axis, from the top (or left).
        std::vector<int> lines;
        for (int i = 0; i < 16; ++i) {
            int n = 0;
            // For axis 1 a line is a row, for axis 0 a column, so one count serves both
            // directions.
            for (int j = 0; j < 16; ++j) n += (a.axis == 1 ? screen.at(j, i) : screen.at(i, j)) == BLACK_PIXEL;
            if (n) lines.push_back(n);
        }
        // Fewer lines would not show a slope, and front and back below need a list that isn't
        // empty.
        ASSERT_GE(lines.size(), 3u);
        // The tip is the narrow end, so counts that grow from the first line to the last mean the
        // tip comes first.
        EXPECT_EQ(lines.front() < lines.back(), a.tip_first) << a.axis << a.first;
    }
}

} // namespace
