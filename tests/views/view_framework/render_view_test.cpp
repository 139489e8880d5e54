/*
 * Checks how a render view drives its renderer through submission passes. submit_f starts the
 * renderer, has the view submit its objects, stops the renderer and repeats while the stop asks
 * for it. A recording renderer with queued answers steers this loop and keeps the calls, which the
 * tests then count.
 */
#include "view_framework/render_view.h"

#include <gtest/gtest.h>

#include "render/recording_renderer.h"
#include "views_fixture.h"

namespace {

// A render view whose scene is one point; its answers come from a queue (true when empty).
class scene_view : public rnv_render_view_class {
public:
    // The point is submitted before the answer is taken, so even a pass that fails records one
    // point.
    bool objects_submit_f() override {
        const coord3 origin{0, 0, 0};
        renderer_get_f()->point_submit_f(origin);
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<bool> answers;
};

class RenderView : public WindowTest {
protected:
    scene_view* view() {
        auto* v = new scene_view;
        EXPECT_TRUE(v->render_view_init(win_, 1, 0, 0, 50, 50));
        EXPECT_EQ(v->kind_get_f(), RNV_VIEW_KIND);
        // A 3D view's viewing state: origin in the middle across, at the nearest zoom.
        EXPECT_EQ(v->origin_get_f(0), 25);
        EXPECT_EQ(v->origin_get_f(2), V3C_ZOOM_MIN_DEFAULT);
        return v;
    }
    recording_renderer renderer_;
};

TEST_F(RenderView, WithoutARendererNothingIsDrawn) {
    scene_view* v = view();
    EXPECT_EQ(v->renderer_get_f(), nullptr);
    EXPECT_FALSE(v->submit_f());
}

TEST_F(RenderView, TheSceneIsSubmittedAgainWhileTheRendererAsks) {
    scene_view* v = view();
    v->renderer_set(&renderer_);
    // Two requests to submit again and then done make three passes, each with one point and one
    // stop.
    renderer_.answers["rendering_stop_f"] = {LLR_SUBMIT_AGAIN, LLR_SUBMIT_AGAIN, LLR_DONE};
    EXPECT_TRUE(v->submit_f());
    EXPECT_EQ(renderer_.texts({"point_submit_f"}).size(), 3u);
    EXPECT_EQ(renderer_.texts({"rendering_stop_f"}).size(), 3u);
}

TEST_F(RenderView, AFailedSubmissionOrAFailedStartEndsThePasses) {
    scene_view* v = view();
    v->renderer_set(&renderer_);
    renderer_.answers["rendering_stop_f"] = {LLR_SUBMIT_AGAIN, LLR_SUBMIT_AGAIN};
    // The renderer would ask for more passes, but the view's own failure ends the loop after the
    // first.
    v->answers = {false};
    EXPECT_FALSE(v->submit_f()) << "the renderer's last answer was not done";
    EXPECT_EQ(renderer_.texts({"point_submit_f"}).size(), 1u);

    renderer_.calls.clear();
    renderer_.answers["rendering_start_f"] = {LLR_FAILED};
    // After a failed start nothing else is called, neither the submission nor a stop.
    EXPECT_FALSE(v->submit_f());
    EXPECT_EQ(renderer_.texts(), (std::vector<std::string>{"rendering_start_f()"}));
}

TEST_F(RenderView, ARendererThatAlwaysAsksAgainGetsABoundedNumberOfPasses) {
    scene_view* v = view();
    v->renderer_set(&renderer_);
    // The queue must hold more requests than LLR_PASSES_MAX, or the end of the queue and not the
    // view's limit could end the loop.
    renderer_.answers["rendering_stop_f"] = std::deque<int32_t>(100, LLR_SUBMIT_AGAIN);
    EXPECT_FALSE(v->submit_f());
    EXPECT_EQ(renderer_.texts({"rendering_stop_f"}).size(), size_t(LLR_PASSES_MAX));
}

} // namespace
