#include "playback/animator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/gfx2d/gfx2d_fixture.h"
#include "platform/off_screen.h"

namespace {

constexpr int kAnimatorWidth = 200, kAnimatorHeight = 150;
constexpr uint32_t kUntouched = 0xFF123456u; // what the screen shows where no copy reached it

// A square object moving along a line, each frame a step further. Before each frame is shown
// the screen is painted kUntouched, so every pixel that differs afterwards was copied.
struct moving_square {
    canvas* screen;
    int16_t step = 7;        // pixels per frame
    int frames = 6;          // the last answers 5
    int skips = 0;           // frames answered 4 first
    bool no_objects = false; // the first frame cuts the objects to none
    int called = 0;
    int shown = 0;
    std::vector<int> copied; // pixels copied to the screen by each shown frame but the last

    gm_2d_rect_type square(int frame) const {
        const auto left = static_cast<int16_t>(10 + step * frame);
        return {50, left, 60, static_cast<int16_t>(left + 10)};
    }
    int reached() const { return kAnimatorWidth * kAnimatorHeight - screen->count(kUntouched); }
};

int16_t square_frame(intptr_t caller, DT_DATA_HNDL objects) {
    auto* s = reinterpret_cast<moving_square*>(caller);
    ++s->called;
    if (s->skips > 0) {
        --s->skips;
        return AN_STATUS_SKIP;
    }
    if (s->shown > 0) s->copied.push_back(s->reached());
    s->screen->pixels().assign(s->screen->pixels().size(), kUntouched);
    const gm_2d_rect_type r = s->square(s->shown);
    gm_2d_rect_fill(&r);
    if (s->no_objects) {
        dt_data_element_count_set_e(objects, 0);
    } else {
        std::memcpy(dt_data_element_index_ptr_get_f(objects, 0), &r, sizeof r);
    }
    return ++s->shown < s->frames ? AN_STATUS_SHOW : AN_STATUS_LAST;
}

void white_background(intptr_t, const gm_2d_rect_type* rect) { gm_2d_rect_clear(rect); }

// Records how often it was given a frame and stops the animation at the frame asked.
class stopping_recorder : public an_recorder_class {
public:
    explicit stopping_recorder(int stop_at, int16_t width = kAnimatorWidth, int16_t height = kAnimatorHeight)
        : stop_at_(stop_at), width_(width), height_(height) {}
    int16_t width_get_f() override { return width_; }
    int16_t height_get_f() override { return height_; }
    int16_t record_frame(const gm_2d_rect_type*, DT_DATA_HNDL, DT_DATA_HNDL, zv_handle<OS_OFF_SCREEN_TYPE>,
                         zv_handle<OS_OFF_SCREEN_TYPE>, bool first) override {
        firsts += first;
        return ++recorded == stop_at_ ? 1 : 0;
    }
    int recorded = 0;
    int firsts = 0;

private:
    int stop_at_;
    int16_t width_, height_;
};

class Animator : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        screen_ = std::make_unique<canvas>(kAnimatorWidth, kAnimatorHeight);
        hg_current_port_set(screen_->port());
        square_.screen = screen_.get();
        live_before_ = hm_live_handle_count();
    }
    void TearDown() override {
        hg_current_port_set(nullptr);
        screen_.reset();
        hm_allocation_fail_after(0);
        EXPECT_FALSE(em_error_occurred_f());
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }
    // A fresh square for another animation.
    void restart() {
        square_ = moving_square{};
        square_.screen = screen_.get();
    }
    int16_t animate(bool smear = false, an_recorder_class* recorder = nullptr,
                    const gm_2d_rect_type& view = {0, 0, kAnimatorHeight, kAnimatorWidth}) {
        return an_animate_f(&view, 1, square_frame, white_background, reinterpret_cast<intptr_t>(&square_), smear,
                            recorder);
    }

    std::unique_ptr<canvas> screen_;
    moving_square square_;
    int32_t live_before_ = 0;
};

// After the first frame, which is shown whole, only where the object was and is reaches the
// screen: one rectangle over both when they meet, the two apart when it jumped.
TEST_F(Animator, OnlyTheMovingObjectReachesTheScreen) {
    EXPECT_EQ(animate(), AN_STATUS_LAST);
    ASSERT_EQ(square_.copied.size(), 5u);
    EXPECT_EQ(square_.copied[0], kAnimatorWidth * kAnimatorHeight);
    for (size_t i = 1; i < square_.copied.size(); ++i) EXPECT_EQ(square_.copied[i], 17 * 10) << "frame " << i;
    EXPECT_EQ(square_.reached(), 17 * 10);
    EXPECT_EQ(screen_->at(50, 55), BLACK_PIXEL); // the last square, at 45..55
    EXPECT_EQ(screen_->at(44, 55), WHITE_PIXEL); // the background where it was

    restart();
    square_.step = 40;
    square_.frames = 3;
    EXPECT_EQ(animate(), AN_STATUS_LAST);
    EXPECT_EQ(square_.reached(), 2 * 10 * 10);
    EXPECT_EQ(screen_->at(55, 55), WHITE_PIXEL); // no stale image where it was
    EXPECT_EQ(screen_->at(95, 55), BLACK_PIXEL);
}

TEST_F(Animator, SkippedFramesShowNothing) {
    square_.skips = 3;
    square_.frames = 2;
    EXPECT_EQ(animate(), AN_STATUS_LAST);
    EXPECT_EQ(square_.called, 5);
    ASSERT_EQ(square_.copied.size(), 1u); // skipped frames neither painted nor showed anything
    EXPECT_EQ(square_.copied[0], kAnimatorWidth * kAnimatorHeight);
}

TEST_F(Animator, FramesWithoutObjectsOrWithSmearAreShownWhole) {
    square_.no_objects = true;
    animate();
    for (int copied : square_.copied) EXPECT_EQ(copied, kAnimatorWidth * kAnimatorHeight);
    EXPECT_EQ(screen_->at(44, 55), WHITE_PIXEL);

    restart();
    animate(true);
    EXPECT_EQ(square_.reached(), kAnimatorWidth * kAnimatorHeight);
    for (int h : {12, 30, 50}) EXPECT_EQ(screen_->at(h, 55), BLACK_PIXEL) << h; // the trail stays
}

TEST_F(Animator, ARecorderTakesEveryFrameShownAndMayStopIt) {
    stopping_recorder all(0);
    EXPECT_EQ(animate(false, &all), AN_STATUS_LAST);
    EXPECT_EQ(all.recorded, 6);
    EXPECT_EQ(all.firsts, 1);

    restart();
    stopping_recorder first(1);
    EXPECT_EQ(animate(false, &first), AN_STATUS_SHOW);
    EXPECT_EQ(first.recorded, 1);
    EXPECT_EQ(square_.called, 1);

    restart();
    square_.frames = 1;
    stopping_recorder last(1);
    EXPECT_EQ(animate(false, &last), AN_STATUS_LAST);
}

TEST_F(Animator, BuffersThatCannotBeMadeStopAtOnce) {
    hm_allocation_fail_after(1);
    EXPECT_EQ(animate(), AN_STATUS_FAILED);
    EXPECT_EQ(square_.called, 0);
    em_error_reset();
}

// An export asked for a frame larger than can be drawn: the recording ends at once and says why,
// so the export is not left silently unwritten.
TEST_F(Animator, ARecordingWhoseFrameCannotBeMadeSaysSo) {
    const struct {
        const char* what;
        gm_2d_rect_type view;
        int16_t width, height;
        int fail_after;
    } cases[] = {
        {"past 16-bit coordinates from the view's corner", {10, 60, 160, 260}, INT16_MAX, INT16_MAX, 0},
        {"its buffers not had", {0, 0, kAnimatorHeight, kAnimatorWidth}, kAnimatorWidth, kAnimatorHeight, 1},
    };
    for (const auto& c : cases) {
        restart();
        stopping_recorder recorder(0, c.width, c.height);
        hm_allocation_fail_after(c.fail_after);
        EXPECT_EQ(animate(false, &recorder, c.view), AN_STATUS_FAILED) << c.what;
        hm_allocation_fail_after(0);
        EXPECT_EQ(recorder.recorded, 0) << c.what;
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        EXPECT_TRUE(em_error_first_get(&code, &manager, &level)) << c.what;
        EXPECT_EQ(code, HM_MEM_FULL_ERR) << c.what;
        em_error_reset();
    }
}

} // namespace
