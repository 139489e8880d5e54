// A skeleton view in a shown window on the headless screen, with a chain of three joints (boxes
// along their sticks) in the sticks style. Presses are scripted through the headless queue and
// reach the view through the event loop; the utilities' clock follows the screen's virtual one.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "view_framework/views_fixture.h"
#include "core/utilities.h"
#include "figure_drawing/skeleton_view.h"
#include "figure_drawing_fixture.h"
#include "skeleton/joint_data.h"
#include "support/matrix_stack_suite.h"

// A skeleton view that records the drags it is asked for.
class recording_skeleton_view : public skv_skeleton_view {
public:
    bool drag_f(const gm_2d_point_type* point, int32_t, int32_t) override {
        drags.push_back(*point);
        return true;
    }
    std::vector<gm_2d_point_type> drags;
};

class SkeletonViewTest : public MatrixStackSuite<WindowTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UT_UTILITY_HOOKS clock{};
        clock.ticks_get = [] { return hs_ticks_f(); };
        ut_utility_hooks.install(clock);
        figure_ = FigureDrawingTest::chain(3);
        for (int16_t j = 0; j < 3; ++j) skj_joint_name_set_e(figure_, j, ("Joint " + std::to_string(j)).c_str());
        view_ = new recording_skeleton_view;
        ASSERT_FALSE(view_->init_skeleton_view_e(win_, 1, 20, 10, 10, 290, 390, nullptr));
        view_->drawing_style_set(SKD_STYLE_STICKS);
        ASSERT_FALSE(view_->skeleton_set_e(figure_));
        vw_view_window_select(w_);
    }
    void TearDown() override {
        WindowTest::TearDown();
        ut_utility_hooks.reset();
        sk_skeleton_hndl_dispose(figure_);
    }
    // The middle of joint j's stick, window-local.
    gm_2d_point_type stick_middle(int16_t joint) {
        gm_2d_point_type pivot{}, end{};
        view_->joint_pivot_point_2d_get(joint, &pivot);
        view_->joint_extent_point_2d_get(joint, &end);
        return {int16_t((pivot.v + end.v) / 2), int16_t((pivot.h + end.h) / 2)};
    }
    gm_2d_point_type global(gm_2d_point_type p) const {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(w_, &content);
        return {int16_t(content.top + p.v), int16_t(content.left + p.h)};
    }
    // Presses at `at` (window-local), moves to `to` after `move_after` ticks, lets go after `hold`
    // ticks, and runs the events through the event loop; then lets the double-click time pass
    // unless `soon`.
    void press(gm_2d_point_type at, uint32_t hold = 2, gm_2d_point_type to = {-1, -1}, uint32_t move_after = 0,
               bool soon = false) {
        const uint32_t now = hs_ticks_f();
        const gm_2d_point_type g = global(at);
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, g.h, g.v), now);
        gm_2d_point_type last = g;
        if (to.h >= 0) {
            last = global(to);
            hs_headless_event_push(sdl_mouse_event(SDL_MOUSEMOTION, last.h, last.v), now + move_after);
        }
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, last.h, last.v), now + hold);
        EventRecord event{};
        while (he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr)) ev_event_dispatch_f(&event, 0);
        if (!soon) hs_headless_ticks_advance(60);
    }
    std::vector<int16_t> selected() {
        std::vector<int16_t> out;
        JTS_SELECTION_HNDL s = view_->joints_selection_get_f();
        for (int16_t j = jts_joint_selected_get_f(s); j >= 0; j = jts_joint_selected_next_get_f(s, j)) out.push_back(j);
        return out;
    }

    SK_SKELETON_HNDL figure_{};
    recording_skeleton_view* view_ = nullptr;
};
