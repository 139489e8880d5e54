// The camera window opened by Window > Camera Window from a stage window: its bars, its saved
// state, its render commands and playback through a recording renderer.
#include <gtest/gtest.h>

#include <vector>

#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "control_panel/control_panel_window.h"
#include "camera_fixture.h"
#include "dance/dance_animate.h"
#include "dance/dance_recorder.h"
#include "render/render_settings.h"
#include "view_framework/window_save.h"
#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"
#include "view_framework/view_item_functions.h"
#include <cmath>
#include <string>
#include <utility>
#include "dance/dance_selection.h"
#include "documents/preferences.h"
#include "timeline/timeline_window.h"
#include "platform/dialog_script.h"

namespace {

TEST_F(CameraWindow, OpensOnceWithItsZoomRangeAndComesForwardTheSecondTime) {
    EXPECT_EQ(view()->origin_get_f(2), AMV_DISTANCE);
    EXPECT_EQ(view()->min_zoom_get_f(), ACW_ZOOM_MIN);
    EXPECT_EQ(view()->max_zoom_get_f(), ACW_ZOOM_MAX);
    vw_view_window_bring_to_front(window_);
    ASSERT_EQ(cm_command_do_f(ACC_COMMAND_CAMERA_WINDOW, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, camera_, 1), -1) << "one camera window";
    EXPECT_EQ(vw_view_window_find_f(document_, VW_WINDOW_KIND_ANY, -2, 1), camera_) << "brought forward";
}

TEST_F(CameraWindow, ItsViewComesBackFromTheSavedRecord) {
    view()->rotate_track_do(nullptr, 25.0f, 1);
    view()->origin_track_do(nullptr, 12000, 2);
    camera()->frame_change(4);
    // The pan the window opens with is what its scroll bars say, so a restore keeps it.
    coord3 before{}, after{};
    view()->camera_vectors_get(nullptr, nullptr, nullptr, &before);
    DT_DATA_HNDL saved = ws_window_save_f(camera_);
    ASSERT_TRUE(saved);
    EXPECT_EQ(dt_data_id_get_f(saved), ACW_WINDOW_SAVE_ID);
    vw_view_window_dispose(camera_);
    camera_ = vw_view_window_create_f(VW_WINDOW_KIND_CAMERA, document_, &kWindowRect, 0, "Camera");
    ASSERT_NE(camera_, -1);
    rebind(view());
    vw_view_window_restore(camera_, saved);
    dt_data_dispose(saved);
    EXPECT_NEAR(view()->rotate_get_f(1), 25.0f, 0.01f);
    EXPECT_EQ(view()->origin_get_f(2), 12000);
    EXPECT_EQ(camera()->frame_get_f(), 4);
    view()->camera_vectors_get(nullptr, nullptr, nullptr, &after);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
}

// The camera's distance to the stage's centre it turns about, in units.
double centre_distance(int32_t zoom) { return (AMV_DISTANCE_AT_CENTRE - zoom) / 2000.0; }

// A drag with one button over the view from `from` by (dh, dv) in four moves, released there.
struct camera_drag {
    int32_t (amv_animation_view_class::*down)(const gm_2d_point_type*, int32_t, int32_t);
    int32_t (amv_animation_view_class::*move)(const gm_2d_point_type*, int32_t, int32_t);
    int32_t (amv_animation_view_class::*up)(const gm_2d_point_type*, int32_t, int32_t);

    int32_t run(amv_animation_view_class* view, gm_2d_point_type from, int16_t dh, int16_t dv, int32_t time) const {
        const int32_t pressed = (view->*down)(&from, 0, time);
        gm_2d_point_type at = from;
        for (int i = 1; i <= 4; ++i) {
            at = {int16_t(from.v + dv * i / 4), int16_t(from.h + dh * i / 4)};
            (view->*move)(&at, 0, time + AMV_CLICK_TICKS + i);
        }
        (view->*up)(&at, 0, time + AMV_CLICK_TICKS + 5);
        return pressed;
    }
};
constexpr camera_drag kRightDrag{&amv_animation_view_class::mouse_right_down_f,
                                 &amv_animation_view_class::mouse_right_move_f,
                                 &amv_animation_view_class::mouse_right_up_f};
constexpr camera_drag kMiddleDrag{&amv_animation_view_class::mouse_mid_down_f,
                                  &amv_animation_view_class::mouse_mid_move_f,
                                  &amv_animation_view_class::mouse_mid_up_f};

class CameraDrags : public CameraWindow {
protected:
    void SetUp() override {
        CameraWindow::SetUp();
        camera()->size_set(400, 360);
        camera()->resize();
        view()->bounds_get(&bounds_);
        middle_ = {int16_t((bounds_.top + bounds_.bottom) / 2), int16_t((bounds_.left + bounds_.right) / 2)};
        bar_ = dynamic_cast<zb_zoom_bar_class*>(camera()->child_find_f(ACW_ITEM_ZOOM));
        ASSERT_NE(bar_, nullptr);
    }
    int16_t height() const { return int16_t(bounds_.bottom - bounds_.top); }
    int16_t width() const { return int16_t(bounds_.right - bounds_.left); }
    // The view's rotations about x and y, each in -180..180.
    std::pair<float, float> turned() {
        const auto half = [](float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; };
        return {half(view()->rotate_get_f(0)), half(view()->rotate_get_f(1))};
    }

    gm_2d_rect_type bounds_{};
    gm_2d_point_type middle_{};
    zb_zoom_bar_class* bar_ = nullptr;
};

TEST_F(CameraDrags, ARightDragOrTheWheelOverEmptySpaceZoomsByOneRatioWhereverItStarts) {
    // A drag over the view's height spans the camera's distance from the far end of the range to
    // the nearest, evenly in ratio.
    const double per_pixel =
        std::pow(centre_distance(ACW_ZOOM_MIN) / centre_distance(ACW_ZOOM_NEAREST), 1.0 / height());
    const auto rotations = turned();
    for (int32_t start : {-60000, AMV_DISTANCE, 15000}) {
        view()->origin_track_do(nullptr, start, 2);
        ASSERT_EQ(kRightDrag.run(view(), middle_, 3, -40, 100), VE_MOUSE_CAPTURED);
        const int32_t nearer = view()->origin_get_f(2);
        EXPECT_NEAR(centre_distance(start) / centre_distance(nearer), std::pow(per_pixel, 40), 0.01) << start << " up";
        EXPECT_EQ((*bar_->record_get_f())->value, nearer) << "the bar follows";
        kRightDrag.run(view(), middle_, 0, 40, 200);
        EXPECT_NEAR(view()->origin_get_f(2), start, 2) << start << ": down by as much comes back";
        // A wheel turn of 40 lines toward the user zooms out as a drag of 40 pixels down.
        const gm_2d_point_type at = middle_;
        EXPECT_EQ(view()->mouse_wheel_move_f(&at, 0, 300, 40, false), VE_MOUSE_CAPTURED);
        EXPECT_NEAR(centre_distance(view()->origin_get_f(2)) / centre_distance(start), std::pow(per_pixel, 40), 0.01)
            << start << " wheel";
    }
    EXPECT_EQ(turned(), rotations) << "a right drag over empty space does not turn the view";
    // The full height from the far end reaches the nearest zoom, and stops there.
    view()->origin_track_do(nullptr, ACW_ZOOM_MIN, 2);
    kRightDrag.run(view(), {bounds_.bottom, middle_.h}, 0, int16_t(-height()), 400);
    EXPECT_EQ(view()->origin_get_f(2), ACW_ZOOM_NEAREST);
    kRightDrag.run(view(), middle_, 0, -30, 500);
    EXPECT_EQ(view()->origin_get_f(2), ACW_ZOOM_NEAREST);
    // Beyond the nearest (a fit or the Z key may go there) a drag on stays; one back zooms out.
    view()->origin_track_do(nullptr, AMV_DISTANCE_AT_CENTRE + 2000, 2);
    kRightDrag.run(view(), middle_, 0, -30, 600);
    EXPECT_EQ(view()->origin_get_f(2), AMV_DISTANCE_AT_CENTRE + 2000);
    kRightDrag.run(view(), middle_, 0, 4, 700);
    EXPECT_LT(view()->origin_get_f(2), ACW_ZOOM_NEAREST);
}

TEST_F(CameraDrags, AMiddleDragOverEmptySpaceTurnsAFullTurnOverTheViewsWidthOrHeight) {
    auto* bar = dynamic_cast<rb_rotate_bar_class*>(camera()->child_find_f(ACW_ITEM_ROTATE_Y));
    ASSERT_NE(bar, nullptr);
    for (int16_t window_width : {int16_t(400), int16_t(800)}) {
        camera()->size_set(window_width, 360);
        camera()->resize();
        view()->bounds_get(&bounds_);
        const struct { int16_t dh, dv; } strokes[] = {{40, 0}, {-60, 0}, {0, 40}, {0, -20}, {20, 20}};
        for (const auto& s : strokes) {
            view()->rotate_track_do(nullptr, 0.0f, 0);
            view()->rotate_track_do(nullptr, 0.0f, 1);
            const int32_t zoom = view()->origin_get_f(2);
            ASSERT_EQ(kMiddleDrag.run(view(), middle_, s.dh, s.dv, 100), VE_MOUSE_CAPTURED);
            const std::string stroke =
                std::to_string(s.dh) + "," + std::to_string(s.dv) + " in " + std::to_string(width());
            EXPECT_NEAR(turned().first, -360.0f * s.dv / height(), 0.01f) << stroke;
            EXPECT_NEAR(turned().second, -360.0f * s.dh / width(), 0.01f) << stroke;
            EXPECT_EQ(view()->origin_get_f(2), zoom) << stroke << ": no zoom";
            const float shown = float(vi_view_item_value_get_f(bar)) / 182.04443f - view()->rotate_get_f(1);
            EXPECT_NEAR(std::remainder(shown, 360.0f), 0.0f, 0.1f) << stroke << ": the rotate bar follows";
        }
    }
}

TEST_F(CameraDrags, RightAndMiddleDragsOnAFigureRaiseAndTurnItAndLeaveTheCamera) {
    DT_DATA_HNDL dancer = dancer_add();
    const int32_t pick = sksb_skeleton_submit_class::figure_selection_encode(dr_dancer_id_get_f(dancer), 0);
    const auto rotations = turned();
    // Raised 0.5 f^3 a pixel up, f the share of the zoom range between its top and the distance:
    // (50000 - 5000) / (50000 + 200000) in a new window, about 3 mm a pixel.
    const double f = 0.18;
    renderer_.picks.push_back(pick);
    ASSERT_EQ(kRightDrag.run(view(), middle_, 0, -40, 1000), VE_MOUSE_CAPTURED);
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer, 0, DRF_VALUE_ALTITUDE), 40 * 0.5 * f * f * f, 1e-4);
    EXPECT_EQ(dc_document_command_get_f(document_), AMV_COMMAND_HEIGHT);
    renderer_.picks.push_back(pick);
    ASSERT_EQ(kMiddleDrag.run(view(), middle_, 12, 0, 2000), VE_MOUSE_CAPTURED);
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer, 0, DRF_VALUE_TURN), 348.0f, 0.05f);
    EXPECT_EQ(dc_document_command_get_f(document_), AMV_COMMAND_TURN);
    EXPECT_EQ(view()->origin_get_f(2), AMV_DISTANCE);
    EXPECT_EQ(turned(), rotations);
}

TEST_F(CameraDrags, TheZoomBarTravelsEvenlyInTheCamerasDistanceAndStopsAtTheNearest) {
    // Each doubling of the camera's distance to the centre moves the thumb by the same travel, up
    // to the thumb's far end (16 units); further off it rests there.
    std::vector<int32_t> tops;
    for (int32_t distance : {1, 2, 4, 8, 16, 32, 64}) {
        view()->origin_track_do(nullptr, AMV_DISTANCE_AT_CENTRE - 2000 * distance, 2);
        tops.push_back((*bar_->record_get_f())->thumb_rect.top);
    }
    for (size_t i = 2; i < 5; ++i) EXPECT_NEAR(tops[i - 1] - tops[i], tops[0] - tops[1], 1) << "doubling " << i;
    EXPECT_GT(tops[0] - tops[1], 0) << "nearer is further down the bar";
    // A zoom can be aimed at: twice as near takes 20 pixels of the thumb's travel or more.
    EXPECT_GE(tops[0] - tops[1], 20);
    EXPECT_EQ(tops[5], tops[4]);
    EXPECT_EQ(tops[6], tops[4]);
    EXPECT_EQ(bar_->thumb_zoom_get_f(0.0), ACW_ZOOM_FARTHEST);
    EXPECT_EQ(bar_->thumb_zoom_get_f(1.0), ACW_ZOOM_NEAREST);
    // The drags' travel's ends are the far end of the range and the nearest zoom; half-way is
    // half-way in ratio.
    EXPECT_EQ(bar_->even_zoom_get_f(0.0), ACW_ZOOM_MIN);
    EXPECT_EQ(bar_->even_zoom_get_f(1.0), ACW_ZOOM_NEAREST);
    EXPECT_NEAR(centre_distance(bar_->even_zoom_get_f(0.5)),
                std::sqrt(centre_distance(ACW_ZOOM_MIN) * centre_distance(ACW_ZOOM_NEAREST)), 0.01);
    EXPECT_NEAR(bar_->even_place_get_f(bar_->even_zoom_get_f(0.3)), 0.3, 1e-4);
    // The second arrow stops at the nearest zoom, and leaves a zoom past it where it is.
    VW_FUNCTION_PARAMETER_TYPE click{};
    const gm_2d_rect_type second = (*bar_->record_get_f())->second_rect;
    click.event.point = {int16_t((second.top + second.bottom) / 2), int16_t((second.left + second.right) / 2)};
    for (const auto& c :
         {std::pair{ACW_ZOOM_NEAREST - 5, ACW_ZOOM_NEAREST}, std::pair{ACW_ZOOM_NEAREST, ACW_ZOOM_NEAREST},
          std::pair{ACW_ZOOM_NEAREST + 3000, ACW_ZOOM_NEAREST + 3000}}) {
        view()->origin_track_do(nullptr, c.first, 2);
        zb_zoom_bar_function_click(bar_, &click);
        EXPECT_EQ(view()->origin_get_f(2), c.second) << c.first;
    }
    // The first arrow steps away as before.
    const gm_2d_rect_type first = (*bar_->record_get_f())->first_rect;
    click.event.point = {int16_t((first.top + first.bottom) / 2), int16_t((first.left + first.right) / 2)};
    zb_zoom_bar_function_click(bar_, &click);
    EXPECT_LT(view()->origin_get_f(2), ACW_ZOOM_NEAREST + 3000);
}

TEST_F(CameraWindow, GouraudIsStoredAndBackfaceTwiceRestoresTheSettingsMarkingTheDocumentTwice) {
    ASSERT_EQ(acc_command_function_render_shading_set(ACC_COMMAND_GOURAUD, 0, camera_, CM_PHASE_RUN), 1);
    EXPECT_EQ((*rst_render_attributes_get_f(screen()))->shader, RST_SHADING_GOURAUD);

    const boolean before = (*rst_render_attributes_get_f(screen()))->backface_removal;
    for (int i = 0; i < 2; ++i) {
        dc_document_changed_clear(document_);
        ASSERT_EQ(acc_command_function_render_settings_set(ACC_COMMAND_BACKFACE, 0, camera_, CM_PHASE_RUN), 1);
        EXPECT_TRUE(dc_document_changed_get_f(document_)) << "toggle " << i;
    }
    EXPECT_EQ((*rst_render_attributes_get_f(screen()))->backface_removal, before);
}

// View > Front View and its neighbours turn the camera too, checking the view it shows.
TEST_F(CameraWindow, TheStandardViewsOfTheViewMenuTurnTheCamera) {
    vw_view_window_bring_to_front(camera_);
    cm_commands_enable_handle_do();
    const std::pair<int16_t, int16_t> views[] = {
        {SG_COMMAND_VIEW_TOP, SV3_VIEW_TOP},       {SG_COMMAND_VIEW_SIDE, SV3_VIEW_RIGHT},
        {SG_COMMAND_VIEW_BACK, SV3_VIEW_BACK},     {SG_COMMAND_VIEW_OTHER_SIDE, SV3_VIEW_LEFT},
        {SG_COMMAND_VIEW_BOTTOM, SV3_VIEW_BOTTOM}, {SG_COMMAND_VIEW_FRONT, SV3_VIEW_FRONT},
    };
    for (const auto& [command, shown] : views) {
        EXPECT_EQ(cm_command_do_f(command, 0, camera_, CM_PHASE_ENABLE), 1) << command;
        ASSERT_EQ(cm_command_do_f(command, 0, camera_, CM_PHASE_RUN), 1) << command;
        EXPECT_EQ(view()->simple_view_get_f(), shown) << command;
    }
}

TEST_F(CameraWindow, AToggleTheViewCannotApplyIsPutBack) {
    view()->renderer_set(nullptr); // the view can no longer take settings
    const boolean before = (*rst_render_attributes_get_f(screen()))->textures;
    dc_document_changed_clear(document_);
    EXPECT_EQ(acc_command_function_render_settings_set(ACC_COMMAND_TEXTURES, 0, camera_, CM_PHASE_RUN), 0);
    EXPECT_EQ((*rst_render_attributes_get_f(screen()))->textures, before);
    EXPECT_FALSE(dc_document_changed_get_f(document_));
    view()->renderer_set(&renderer_);
}

class CameraPlay : public CameraWindow {
protected:
    void SetUp() override {
        CameraWindow::SetUp();
        clock_install(true);
        dancer_ = dancer_add();
        for (int32_t frame : {5, 10}) location_set(dancer_, frame, float(frame) / 10.0f, 0.0f);
    }
    DT_DATA_HNDL dancer_{};
};

TEST_F(CameraPlay, PlaysToTheEndAndStartsAgainFromTheFirstFrameAtTheSecondToLast) {
    camera()->frame_change(dn_dance_last_key_frame_get_f(document_) - 1);
    ASSERT_TRUE(dw_dance_window_animate_start_f(camera_, 0, nullptr, false));
    ASSERT_TRUE(view()->animating_f());
    EXPECT_EQ(da_animate_data_get_f(view()->animate_data_get_f())->current_frame, 0) << "restarts at 0";
    // Without continuous play the end stops it; the window goes back where it was.
    for (int i = 0; i < 200 && view()->animating_f(); ++i) view()->idle();
    EXPECT_FALSE(view()->animating_f());
    EXPECT_EQ(camera()->frame_get_f(), camera()->frame_before_playback_get_f());
}

// Played by the control panel's Play and stopped midway by the Stop command, the camera, the
// stage and a timeline all stand on the frame playback reached; while it plays, the camera's
// frame label, the timeline and the stage follow, the stage drawn at once (an update left
// waiting would pause the playback).
TEST_F(CameraPlay, StoppedMidwayEveryWindowStandsOnTheFrameReached) {
    pf_preferences_document_kind_install();
    int32_t preferences = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences));
    location_set(dancer_, 60, 3.0f, 0.0f);
    const gm_2d_rect_type r{600, 20, 740, 820};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
    ASSERT_NE(timeline, -1);
    hs_headless_ticks_advance(1 << 24);
    const std::vector<uint32_t> label_at_start = frame_label_pixels();
    ASSERT_EQ(cm_command_do_f(CP_COMMAND_PLAY, 0, -1, CM_PHASE_RUN), 1);
    DT_DATA_HNDL data = view()->animate_data_get_f();
    ASSERT_TRUE(data) << "the camera plays";
    for (int i = 0; i < 30 && view()->animating_f() && da_animate_data_get_f(data)->current_frame < 11; ++i)
        view()->idle();
    ASSERT_TRUE(view()->animating_f()) << "still playing";
    const int32_t reached = da_animate_data_get_f(data)->current_frame;
    ASSERT_GT(reached, 5);
    EXPECT_EQ(dw_dance_window_shown_frame_get_f(camera_), reached) << "what its frame label shows";
    EXPECT_NEAR(tl_time_line_current_frame_get_f(timeline), reached, 3) << "following while it plays";
    EXPECT_NEAR(sg_stage_current_frame_get_f(window_), reached, 3) << "following while it plays";
    EXPECT_NE(frame_label_pixels(), label_at_start) << "the stage drawn as it follows";
    ASSERT_EQ(cm_command_do_f(21, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_FALSE(view()->animating_f());
    EXPECT_EQ(camera()->frame_get_f(), reached);
    EXPECT_EQ(sg_stage_current_frame_get_f(window_), reached);
    EXPECT_EQ(tl_time_line_current_frame_get_f(timeline), reached);
}

} // namespace

namespace {

TEST_F(CameraPlay, AKeyPausesPlaybackAndTheNextIdleGoesOnFromTheFrameReached) {
    location_set(dancer_, 60, 3.0f, 0.0f);
    // Past any earlier test's last look for events (the check is throttled by time).
    hs_headless_ticks_advance(1 << 24);
    ASSERT_TRUE(dw_dance_window_animate_start_f(camera_, 0, nullptr, false));
    for (int i = 0; i < 40; ++i) ut_ticks_get_f(); // some frames are due
    DT_DATA_HNDL data = view()->animate_data_get_f();
    key(SDL_SCANCODE_A, SDLK_a);
    EXPECT_EQ(view()->animate_do_f(), DA_STATUS_STOP) << "paused for the key";
    ASSERT_TRUE(view()->animating_f()) << "still playing";
    const int32_t paused = da_animate_data_get_f(data)->current_frame;
    EventRecord event{};
    while (he_event_next_wait_f(HE_KEY_DOWN_MASK | HE_KEY_UP_MASK, &event, 0, nullptr)) {}
    // However long the pause, playback goes on from the frame it reached, each frame shown.
    for (int i = 0; i < 50; ++i) ut_ticks_get_f();
    renderer_.calls.clear();
    std::vector<int32_t> shown;
    for (int i = 0; i < 200 && view()->animating_f(); ++i) {
        const size_t before = renderer_.texts({"rendering_start_f"}).size();
        const int32_t frame = da_animate_data_get_f(data)->current_frame;
        view()->idle();
        if (view()->animating_f() && renderer_.texts({"rendering_start_f"}).size() > before) shown.push_back(frame);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.front() - paused, 1) << "no frames skipped over the pause";
}

// Screen playback renders each frame once, on the step clock (a tick each read) and on the
// timer's clock (here a tick every fourth read, as a renderer faster than the dance sees it):
// while a frame stays due it waits for the next rather than draw it again. No frame is skipped.
TEST_F(CameraPlay, EachFrameIsRenderedOnce) {
    location_set(dancer_, 60, 3.0f, 0.0f);
    hs_headless_ticks_advance(1 << 24);
    for (const bool step_clock : {true, false}) {
        SCOPED_TRACE(step_clock ? "step clock" : "timer");
        UT_UTILITY_HOOKS clock = ut_utility_hooks.get();
        clock.ticks_get = [] {
            static uint32_t reads = 0;
            if (++reads % 4 == 0) hs_headless_ticks_advance(1);
            return hs_ticks_f();
        };
        // No event waits to pause it: one idle call plays the dance through.
        clock.event_get = [](uint16_t, bool, UT_EVENT_TYPE* out) {
            *out = {};
            return false;
        };
        ut_utility_hooks.install(clock);
        rebind(view()); // the end of the last playback put the document's renderer back
        camera()->frame_change(0);
        ASSERT_TRUE(dw_dance_window_animate_start_f(camera_, 0, nullptr, false));
        DT_DATA_HNDL data = view()->animate_data_get_f();
        if (step_clock) da_animate_data_get_f(data)->timer_in_use = 0;
        renderer_.calls.clear();
        view()->idle();
        ASSERT_FALSE(view()->animating_f()) << "played to the end";
        EXPECT_EQ(renderer_.texts({"rendering_start_f"}).size(), 61u) << "frames 0 to 60, the last key";
    }
}

// A recorder that notes the frame and rectangle of every picture it is given.
class frame_log_recorder : public da_dance_recorder_class {
public:
    struct shot {
        int32_t frame;
        gm_2d_rect_type rect;
    };
    frame_log_recorder(int16_t width, int16_t height, std::vector<shot>* log) : log_(log) {
        width_ = width;
        height_ = height;
    }
    uint8_t pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE*, const gm_2d_rect_type* rect) override {
        log_->push_back({data ? da_animate_data_get_f(data)->current_frame : -1, *rect});
        return 0;
    }
    DT_DATA_HNDL data{};

private:
    std::vector<shot>* log_;
};

class CameraPlayback : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        clock_install(true);
        DT_DATA_HNDL dancer = dancer_add();
        for (int32_t frame : {5, 10}) location_set(dancer, frame, float(frame) / 10.0f, 0.0f);
    }
    int ended(message_probe* probe) {
        int n = 0;
        for (const auto& [message, value] : probe->messages) n += message == AMV_MESSAGE_PLAYBACK_ENDED;
        return n;
    }
};

TEST_F(CameraPlayback, WithoutContinuousPlayTheEndIsToldOnce) {
    amv_animation_view_class* view = view_make();
    ASSERT_TRUE(view->animate_start_f(0, dn_dance_last_key_frame_get_f(document_) + 1, nullptr, false));
    for (int i = 0; i < 400 && view->animating_f(); ++i) view->idle();
    ASSERT_FALSE(view->animating_f());
    view->animate_stop(); // stopping again tells nothing more
    view->idle();
    EXPECT_EQ(ended(probe()), 1);
}

TEST_F(CameraPlayback, ARecorderGetsEveryPictureInARectangleOfItsOwnSize) {
    amv_animation_view_class* view = view_make();
    const int32_t end = dn_dance_last_key_frame_get_f(document_) + 1;
    ASSERT_TRUE(view->animate_start_f(0, end, nullptr, false));
    std::vector<frame_log_recorder::shot> log;
    auto* recorder = new frame_log_recorder(160, 120, &log);
    recorder->data = view->animate_data_get_f();
    da_dance_animate_recorder_obj_set(view->animate_data_get_f(), recorder); // owned by the playback now
    for (int i = 0; i < 400 && view->animating_f(); ++i) view->idle();
    ASSERT_FALSE(view->animating_f());
    gm_2d_rect_type bounds{};
    view->bounds_get(&bounds);
    // A recording steps the clock a tick a picture: every tick's picture, none skipped, the
    // frames in order, as many pictures for each frame, the last frame once at the end.
    ASSERT_FALSE(log.empty());
    std::vector<int> pictures(size_t(end), 0);
    int32_t previous = 0;
    for (const frame_log_recorder::shot& shot : log) {
        ASSERT_GE(shot.frame, previous);
        ASSERT_LE(shot.frame, previous + 1) << "no frame skipped";
        ASSERT_LT(shot.frame, end);
        previous = shot.frame;
        ++pictures[size_t(shot.frame)];
        EXPECT_EQ(shot.rect.top, bounds.top);
        EXPECT_EQ(shot.rect.left, bounds.left);
        EXPECT_EQ(shot.rect.bottom - shot.rect.top, 120);
        EXPECT_EQ(shot.rect.right - shot.rect.left, 160);
    }
    EXPECT_EQ(log.front().frame, 0);
    EXPECT_EQ(log.back().frame, end - 1);
    for (int32_t frame = 1; frame < end - 1; ++frame) EXPECT_EQ(pictures[size_t(frame)], pictures[0]) << frame;
    EXPECT_EQ(pictures[size_t(end - 1)], 1);
    EXPECT_EQ(ended(probe()), 1);
}

TEST_F(CameraViewTest, ACameraWindowOpenedBesideTheStageTakesItsFrameAndSelection) {
    DT_DATA_HNDL dancer = dancer_add();
    for (int32_t frame : {0, 12}) location_set(dancer, frame, float(frame) / 10.0f, 0.0f);
    dw_dance_window_current_frame_set(window_, 7);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window_);
    ASSERT_TRUE(selection);
    ASSERT_FALSE(dn_dance_selection_set_e(selection, dr_dancer_id_get_f(dancer), 7, 7));
    ASSERT_EQ(cm_command_do_f(ACC_COMMAND_CAMERA_WINDOW, 0, window_, CM_PHASE_RUN), 1);
    const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
    ASSERT_NE(camera, -1);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(camera), 7);
    EXPECT_TRUE(dn_dance_selection_equal_f(acw_camera_window_get_f(camera)->dance_selection_get_f(), selection));
    vw_view_window_dispose(camera);
}

} // namespace
