// Scrolling the time view of a dance with a body key on every other frame: the pixels move, only
// what scrolls in is drawn, and the picture is the one a whole redraw gives; wheel turns waiting
// together scroll and draw once; a turn past the end draws nothing; the ranges end where the
// content ends.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "figure_drawing/key_frame_draw.h"
#include "host/gfx2d/gfx2d_fixture.h"
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include "platform/scroll_bar.h"
#include "timeline_fixture.h"

namespace {

constexpr int32_t kDancers = 8;
constexpr int32_t kFrames = 300;

class TimeViewScroll : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        dn_dance_number_of_frames_set(document_, kFrames);
        const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
        for (int32_t d = 0; d < kDancers; ++d) {
            DT_DATA_HNDL dancer = dancer_add();
            ASSERT_TRUE(dancer);
            DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
            std::vector<uq_quaternion> key(size_t(ky_key_frame_joint_count_get_f(dancer)));
            for (int32_t f = 0; f < kFrames; f += 2) {
                for (size_t j = 0; j < key.size(); ++j) {
                    const double half = 0.3 * std::sin(0.21 * f + 0.7 * double(j) + d);
                    key[j] = uq_quaternion{int16_t(std::lround(std::cos(half) * 16384)),
                                           {int16_t(std::lround(std::sin(half) * 16384)), 0, 0}};
                }
                ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body, stamp, key.data(), f));
            }
        }
        // The keys are the dance as it is: later commands take later stamps.
        dc_document_undo_set(document_, stamp);
        dc_document_undo_clear(document_);
        tl_time_line_scroll_ranges_set(window_);
        whole_redraw();
    }

    // The whole window drawn again by the update events.
    void whole_redraw() {
        vw_view_window_touch(window_, nullptr);
        updates_take();
    }
    static void updates_take() {
        EventRecord event{};
        for (int i = 0; i < 20 && he_event_next_wait_f(HE_UPDATE_MASK, &event, 0, nullptr); ++i)
            ev_event_dispatch_f(&event, 0);
    }
    // The time view's pixels as the window holds them.
    std::vector<uint32_t> view_pixels() const {
        gm_2d_rect_type b{};
        view_->bounds_get(&b);
        return window_pixels(b);
    }
    // A wheel turn of `lines` over the view, waiting in the queue.
    void wheel(int32_t lines, bool horizontal) const {
        gm_2d_rect_type content{}, b{};
        vw_view_window_screen_rect_get(window_, &content);
        view_->bounds_get(&b);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = content.left + b.left + 300;
        e.wheel.mouseY = content.top + b.top + 200;
        (horizontal ? e.wheel.x : e.wheel.y) = horizontal ? lines : -lines;
        if (backend() == HS_BACKEND_SDL)
            SDL_PushEvent(&e);
        else
            hs_headless_event_push(e, hs_ticks_f());
    }
    // Every event waiting, dispatched.
    static void events_take() {
        EventRecord event{};
        for (int i = 0; i < 50 && he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr); ++i)
            ev_event_dispatch_f(&event, 0);
    }
    // Visible whole rows and columns of the cell area.
    int32_t visible(int16_t axis) const {
        gm_2d_rect_type cells{};
        view_->content_rect_get(&cells);
        return axis == VIC_AXIS_VERTICAL ? (cells.bottom - cells.top) / view_->cell_height_get_f()
                                         : (cells.right - cells.left) / view_->cell_width_get_f();
    }
};

// Scrolls through the hooks the view framework installed, counting them.
struct scroll_counter {
    static inline int scrolls = 0;
    static inline SC_SCROLL_HOOKS framework{};
    scroll_counter() {
        scrolls = 0;
        framework = sc_scroll_hooks.get();
        SC_SCROLL_HOOKS counting = framework;
        counting.item_scroll = [](void* item) {
            ++scrolls;
            framework.item_scroll(item);
        };
        sc_scroll_hooks.install(counting);
    }
    ~scroll_counter() { sc_scroll_hooks.install(framework); }
};

TEST_F(TimeViewScroll, ScrolledPicturesAreThoseOfAWholeRedraw) {
    const struct {
        int16_t axis;
        int32_t by;
    } moves[] = {{VIC_AXIS_VERTICAL, 1},    {VIC_AXIS_VERTICAL, 2},   {VIC_AXIS_VERTICAL, -1},
                 {VIC_AXIS_HORIZONTAL, 1},  {VIC_AXIS_HORIZONTAL, 5}, {VIC_AXIS_HORIZONTAL, -3},
                 {VIC_AXIS_HORIZONTAL, -1}, {VIC_AXIS_HORIZONTAL, 40}};
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 1, 3, 9)); // a highlighted selection scrolls too
    whole_redraw();
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << "axis " << m.axis << " by " << m.by);
        const int32_t draws = view_->draw_count_get_f();
        ASSERT_EQ(vi_item_scroll_value_add_f(view_, m.axis, m.by), 1);
        view_->scroll();
        EXPECT_FALSE(hs_window_invalid_f(host_window())) << "what scrolled in was drawn at once";
        EXPECT_LE(view_->draw_count_get_f() - draws, 3) << "only the parts uncovered are drawn";
        const std::vector<uint32_t> scrolled = view_pixels();
        whole_redraw();
        const std::vector<uint32_t> whole = view_pixels();
        size_t differing = 0;
        for (size_t i = 0; i < whole.size(); ++i) differing += scrolled[i] != whole[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(TimeViewScroll, FiftyWaitingWheelTurnsScrollAndDrawOnce) {
    scroll_counter counter;
    for (const bool horizontal : {false, true}) {
        const int16_t axis = horizontal ? VIC_AXIS_HORIZONTAL : VIC_AXIS_VERTICAL;
        const int32_t before = view_->scroll_value_get_f(axis);
        const int32_t draws = view_->draw_count_get_f();
        counter.scrolls = 0;
        for (int i = 0; i < 50; ++i) wheel(1, horizontal);
        turns(4);
        EXPECT_EQ(counter.scrolls, 1);
        EXPECT_EQ(view_->draw_count_get_f() - draws, 1);
        EXPECT_EQ(view_->scroll_value_get_f(axis), std::min(before + 50, view_->scroll_max_get_f(axis)));
        EXPECT_FALSE(hs_window_invalid_f(host_window()));
    }
}

TEST_F(TimeViewScroll, ATurnPastTheEndDrawsNothing) {
    scroll_counter counter;
    for (const bool horizontal : {false, true}) {
        const int16_t axis = horizontal ? VIC_AXIS_HORIZONTAL : VIC_AXIS_VERTICAL;
        view_->scroll_value_set_f(axis, view_->scroll_max_get_f(axis));
        view_->scroll();
        const std::vector<uint32_t> before = view_pixels();
        const int32_t draws = view_->draw_count_get_f();
        counter.scrolls = 0;
        wheel(1, horizontal);
        turns(4);
        EXPECT_EQ(counter.scrolls, 0);
        EXPECT_EQ(view_->draw_count_get_f(), draws);
        EXPECT_TRUE(view_pixels() == before);
    }
}

// Bodies shown from kept pictures are the bodies drawn directly, in a wide cell whose bodies
// reach past it too; shown again they are not drawn again, and a changed key gets a new picture.
TEST_F(TimeViewScroll, BodiesFromKeptPicturesAreTheBodiesDrawn) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, 2);
    canvas direct(700, 180), kept(700, 180);
    kyp_body_pictures_class pictures;
    auto bodies = [&](canvas& target, kyp_body_pictures_class* with) {
        hg_current_port_set(target.port());
        for (int16_t width : {24, 60}) {
            const gm_2d_rect_type clip{0, 0, 180, 700};
            ky_key_frame_body_draw(dancer, 20, 40, 4, int16_t(width == 24 ? 2 : 90), width, 80, int16_t(width + 4),
                                   3000, 0, &clip, dr_dancer_height_get_f(dancer), 2, false, with);
        }
        hg_current_port_set(nullptr);
    };
    bodies(direct, nullptr);
    bodies(kept, &pictures);
    EXPECT_GT(direct.count(WHITE_PIXEL), 0);
    EXPECT_LT(direct.count(WHITE_PIXEL), 700 * 180) << "bodies were drawn";
    EXPECT_EQ(differing(kept.pixels(), direct.pixels()), 0);
    const int32_t drawn = pictures.drawn_get_f();
    EXPECT_EQ(drawn, 11 + 6) << "the keys of frames 20 to 40 whose cells lie inside, at two widths";
    canvas again(700, 180);
    bodies(again, &pictures);
    EXPECT_EQ(pictures.drawn_get_f(), drawn) << "every picture was kept";
    EXPECT_EQ(differing(again.pixels(), direct.pixels()), 0);

    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    std::vector<uq_quaternion> key(size_t(ky_key_frame_joint_count_get_f(dancer)), uq_quaternion{16384, {}});
    ASSERT_FALSE(
        dt_data_undoable_element_replace_data_e(body, dc_document_command_stamp_next_get_f(document_), key.data(), 30));
    canvas changed(700, 180), changed_direct(700, 180);
    bodies(changed, &pictures);
    bodies(changed_direct, nullptr);
    EXPECT_EQ(pictures.drawn_get_f(), drawn + 2) << "the changed key's two pictures";
    EXPECT_EQ(differing(changed.pixels(), changed_direct.pixels()), 0);
    EXPECT_GT(differing(changed.pixels(), direct.pixels()), 0);
}

// At the end of each range the last dancer's row ends at the bottom of the cell area and the
// last frame's column at its right edge; the ranges follow the window's size and the counts.
TEST_F(TimeViewScroll, TheRangesEndWhereTheContentEnds) {
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        gm_2d_rect_type cells{}, b{};
        view_->content_rect_get(&cells);
        view_->bounds_get(&b);
        EXPECT_EQ(view_->scroll_max_get_f(VIC_AXIS_VERTICAL),
                  std::max(dn_dancer_count_get_f(document_) - visible(VIC_AXIS_VERTICAL), 0));
        EXPECT_EQ(view_->scroll_max_get_f(VIC_AXIS_HORIZONTAL),
                  std::max(dn_dance_number_of_frames_get_f(document_) - visible(VIC_AXIS_HORIZONTAL), 0));
        view_->scroll_value_set_f(VIC_AXIS_VERTICAL, 100000);
        view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, 100000);
        const int32_t dancers = dn_dancer_count_get_f(document_), frames = dn_dance_number_of_frames_get_f(document_);
        if (dancers > visible(VIC_AXIS_VERTICAL)) {
            EXPECT_LE(b.top + view_->row_bottom_get_f(dancers - 1), cells.bottom) << "the last dancer shows whole";
            EXPECT_GT(b.top + view_->row_bottom_get_f(dancers), cells.bottom) << "no empty row below it";
        }
        if (frames > visible(VIC_AXIS_HORIZONTAL)) {
            EXPECT_LE(b.left + view_->column_right_get_f(frames - 1), cells.right) << "the last frame shows whole";
            EXPECT_GT(b.left + view_->column_right_get_f(frames), cells.right) << "no empty column after it";
        }
        view_->scroll_value_set_f(VIC_AXIS_VERTICAL, 0);
        view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, 0);
    };
    check("at first");
    vw_view_window_size_set(window_, 600, 700);
    vw_view_window_resize(window_);
    check("in a narrower, taller window");
    dancer_add();
    check("with one dancer more");
    dn_dance_number_of_frames_set(document_, 6);
    dw_dance_windows_number_of_frames_changed(document_, 6);
    check("with fewer frames than columns");
    EXPECT_EQ(view_->scroll_max_get_f(VIC_AXIS_HORIZONTAL), 0);
}

// The scrolled view on the SDL2 backend (offscreen driver), saved as a PNG for a look: wheel turns
// down two rows and forty frames along through the event loop.
class TimeViewScrollScreenshot : public TimeViewScroll {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        TimeViewScroll::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(TimeViewScrollScreenshot, ADanceScrolledDownAndAlong) {
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 3, 44, 50));
    whole_redraw();
    for (int i = 0; i < 2; ++i) wheel(1, false);
    events_take();
    for (int i = 0; i < 40; ++i) wheel(1, true);
    events_take();
    EXPECT_EQ(view_->scroll_value_get_f(VIC_AXIS_VERTICAL), 2);
    EXPECT_EQ(view_->scroll_value_get_f(VIC_AXIS_HORIZONTAL), 40);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "timeline_scrolled.png");
    // What the screen shows of the view is what a whole redraw shows.
    const std::vector<uint32_t> scrolled = view_pixels();
    whole_redraw();
    EXPECT_TRUE(view_pixels() == scrolled);
}

} // namespace
