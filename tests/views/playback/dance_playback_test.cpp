#include "support/screen_shot.h"
#include "playback/dance_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "core/platform_services.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_recorder.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "figure_drawing/figure_drawing_fixture.h"
#include "figure_drawing/skeleton_draw.h"
#include "host/gfx2d/gfx2d.h"
#include "host/gfx2d/gfx2d_fixture.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/graphics_manager.h"
#include "platform/window.h"
#include "playback/animator.h"
#include "skeleton/figure_files_fixture.h"
#include "view_framework/view_framework_reset.h"

namespace {

constexpr int kStageWidth = 640, kStageHeight = 480, kStageFloor = 420;
constexpr uint32_t kStageUntouched = 0xFF654321u;

// The clock of the playback tests: every reading is 10 ticks later than the one before.
uint32_t stage_ticks = 1000;
uint32_t stage_ticks_get() { return stage_ticks += 10; }

int errors_shown = 0;
void stage_error_display() { ++errors_shown; }

// A control panel in window 3 and the frames it was told.
std::vector<std::pair<int32_t, int32_t>> panel_frames; // window, frame
void stage_panel_frame(int32_t window, int32_t frame) { panel_frames.emplace_back(window, frame); }

// A headless screen with the view windows' registry, taken down again at the end of the scope.
struct view_windows_open {
    view_windows_open() {
        EXPECT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 800, 600, "playback"));
        he_events_initialize();
        EXPECT_FALSE(wm_initialize());
        vw_initialize();
        vw_view_framework_install();
    }
    ~view_windows_open() {
        view_framework_reset();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
    }
};

// A recorder that sees each frame before it reaches the screen: it counts the pixels the
// previous frame copied to the screen, paints the screen over and keeps the frames' numbers.
class stage_recorder : public da_dance_recorder_class {
public:
    stage_recorder(canvas* screen, DT_DATA_HNDL animate_data, int stop_at)
        : screen_(screen), animate_data_(animate_data), stop_at_(stop_at) {}
    int16_t width_get_f() override { return kStageWidth; }
    int16_t height_get_f() override { return kStageHeight; }
    int16_t record_frame(const gm_2d_rect_type*, DT_DATA_HNDL, DT_DATA_HNDL, zv_handle<OS_OFF_SCREEN_TYPE>,
                         zv_handle<OS_OFF_SCREEN_TYPE>, bool first) override {
        if (!first) copied.push_back(reached());
        screen_->pixels().assign(screen_->pixels().size(), kStageUntouched);
        frames.push_back(da_animate_data_get_f(animate_data_)->current_frame);
        return static_cast<int>(frames.size()) == stop_at_ ? 1 : 0;
    }
    int16_t frame_start(DT_DATA_HNDL) override {
        if (fail_at_start) em_error_report(-108, EM_MANAGER_PLATFORM);
        return 0;
    }
    int reached() const { return kStageWidth * kStageHeight - screen_->count(kStageUntouched); }

    std::vector<int32_t> frames;
    std::vector<int> copied;
    bool fail_at_start = false;

private:
    canvas* screen_;
    DT_DATA_HNDL animate_data_;
    int stop_at_;
};

class DancePlayback : public FigureFilesFixture {
protected:
    void SetUp() override {
        figure_drawing_buffers_make();
        FigureFilesFixture::SetUp();
        built_in_install();
        ASSERT_TRUE(hms_human_skeleton_get_f());
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
        dc_document_data_hndl_set(document_, dn_dance_create_f(document_));
        UT_UTILITY_HOOKS clock{};
        clock.ticks_get = stage_ticks_get;
        ut_utility_hooks.install(clock);
        PS_PLATFORM_SERVICES shown{};
        shown.error_display = stage_error_display;
        ps_platform_services.install(shown);
        errors_shown = 0;
        um_identity();
        gm_3d_scale_x_y_set(1);
        // A 1.7 metre figure about 150 pixels tall, a metre about 90 pixels.
        gm_3d_view_origin_set(kStageWidth / 2, kStageFloor, 14000);
    }
    void TearDown() override {
        da_dance_animate_data_dispose(animate_);
        hg_current_port_set(nullptr);
        screen_.reset();
        gm_3d_scale_x_y_set(4);
        ut_utility_hooks.reset();
        ps_platform_services.reset();
        da_playback_window_hooks.reset();
        FigureFilesFixture::TearDown();
    }

    // A dancer at x (metres) walking right at `speed` metres a frame, its arms and legs swinging
    // with a body key every 10 frames, in the colour given.
    DT_DATA_HNDL stepping_dancer_add(float x, float z, float speed, const gm_color_type& colour) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
        EXPECT_TRUE(dancer);
        dr_dancer_color_set(dancer, &colour);
        DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
        SJV_VALUES_HNDL pose = sjv_joints_values_create_f(skeleton);
        for (int32_t frame = 0; frame <= 100; frame += 10) {
            sjv_joints_values_default_set(pose, nullptr);
            const float swing = (frame / 10 % 2 ? 25.0f : -25.0f) * 0.017453292f;
            for (auto [name, sign] : {std::pair{"Right Thigh", 1.0f}, std::pair{"Left Thigh", -1.0f},
                                      std::pair{"Right Upper Arm", -2.0f}, std::pair{"Left Upper Arm", 2.0f}}) {
                uq_quaternion q{};
                uq_rotatez(&q, sign * swing);
                sjv_joint_orientation_set(pose, skj_joint_id_get_by_name_f(skeleton, name), &q);
            }
            EXPECT_FALSE(ky_key_frame_angles_assume_e(dancer, frame, 1, pose, nullptr));
            drf_dancer_frame_location_set(dancer, frame, x + speed * frame, z, 1);
        }
        sjv_joints_values_dispose(pose);
        return dancer;
    }
    // Plays the dance in sticks on a white screen of the stage's size, through the recorder.
    int16_t play(stage_recorder** recorder, int stop_at = 0, int32_t end = 100) {
        if (!screen_) screen_ = std::make_unique<canvas>(kStageWidth, kStageHeight);
        hg_current_port_set(screen_->port());
        animate_ = dn_dance_animate_initialize_f(document_, nullptr, nullptr, 0, end, nullptr, false);
        EXPECT_TRUE(animate_);
        *recorder = new stage_recorder(screen_.get(), animate_, stop_at);
        da_dance_animate_recorder_obj_set(animate_, *recorder);
        // An export's rate without in-betweens: one frame a tick of the step clock.
        da_dance_animate_frame_rate_set(animate_, DA_TICKS_PER_MINUTE, 1.0f);
        SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
        params.style = SKD_STYLE_STICKS;
        params.view_bounds = {0, 0, kStageHeight, kStageWidth};
        return dn_dance_animate_f(document_, animate_, &params);
    }

    int32_t document_ = DC_NO_DOCUMENT;
    DT_DATA_HNDL animate_ = nullptr;
    std::unique_ptr<canvas> screen_;
};

// One dancer walking across the stage: after the first frame only the rectangles where it was
// and where it is reach the screen, a small part of what a whole-window copy would move.
TEST_F(DancePlayback, OnlyTheMovingDancerReachesTheScreen) {
    stepping_dancer_add(-2.0f, 0.0f, 0.03f, {0, 0, 0, 0});
    stage_recorder* recorder = nullptr;
    EXPECT_EQ(play(&recorder, 0, 30), DA_STATUS_END);
    ASSERT_EQ(recorder->copied.size(), 29u);
    EXPECT_EQ(recorder->copied[0], kStageWidth * kStageHeight); // the first frame whole
    for (size_t i = 1; i < recorder->copied.size(); ++i) {
        EXPECT_GT(recorder->copied[i], 500) << "frame " << i;
        EXPECT_LT(recorder->copied[i], kStageWidth * kStageHeight / 10) << "frame " << i;
    }
    // What reached the screen last is the dancer on white, drawn in black sticks.
    EXPECT_GT(screen_->count(BLACK_PIXEL), 50);
    EXPECT_EQ(recorder->frames.size(), 30u);
    EXPECT_FALSE(em_error_occurred_f());
}

// Two dancers in one place, at depths 0.2 and 0.7: the farther is drawn first, the nearer
// over it, whichever was added first.
TEST_F(DancePlayback, FartherDancersAreDrawnFirst) {
    stepping_dancer_add(0.0f, 0.2f, 0.0f, {0xffff, 0, 0, 0});
    stepping_dancer_add(0.0f, 0.7f, 0.0f, {0, 0, 0xffff, 0});
    stage_recorder* recorder = nullptr;
    play(&recorder, 0, 1); // frame 0 only
    // Pixels mostly of one primary (sticks are drawn smoothed).
    auto mostly = [this](int shift) {
        int n = 0;
        for (uint32_t p : screen_->pixels()) {
            const int c = static_cast<int>(p >> shift & 0xff), r = static_cast<int>(p >> 16 & 0xff),
                      b = static_cast<int>(p & 0xff);
            n += c > 0x80 && r + b - c < 0x60;
        }
        return n;
    };
    const int red = mostly(16), blue = mostly(0);
    EXPECT_GT(red, 20);
    EXPECT_LT(blue, red / 4); // the nearer one covers the farther
}

// The control panel follows the frame that plays: every frame of a recording.
TEST_F(DancePlayback, TheControlPanelShowsTheFramePlaying) {
    stepping_dancer_add(0.0f, 0.0f, 0.0f, {0, 0, 0, 0});
    view_windows_open windows;
    const gm_2d_rect_type frame{60, 40, 360, 440};
    const int32_t control_panel = vw_view_window_create_f(VW_WINDOW_KIND_CONTROL_PANEL, -1, &frame, 0, "Panel");
    ASSERT_GE(control_panel, 0);
    vw_view_window_show(control_panel);
    vw_view_window_layer_maintain_do();
    DA_PLAYBACK_WINDOW_HOOKS panel{};
    panel.control_panel_frame_number_change = stage_panel_frame;
    da_playback_window_hooks.install(panel);
    panel_frames.clear();
    stage_recorder* recorder = nullptr;
    play(&recorder, 0, 5);
    const std::vector<std::pair<int32_t, int32_t>> shown = {
        {control_panel, 0}, {control_panel, 1}, {control_panel, 2}, {control_panel, 3}, {control_panel, 4}};
    EXPECT_EQ(panel_frames, shown);
}

TEST_F(DancePlayback, ErrorsRaisedWhilePlayingAreShown) {
    stepping_dancer_add(0.0f, 0.0f, 0.0f, {0, 0, 0, 0});
    stage_recorder* recorder = nullptr;
    screen_ = std::make_unique<canvas>(kStageWidth, kStageHeight);
    hg_current_port_set(screen_->port());
    animate_ = dn_dance_animate_initialize_f(document_, nullptr, nullptr, 0, 100, nullptr, false);
    recorder = new stage_recorder(screen_.get(), animate_, 0);
    recorder->fail_at_start = true;
    da_dance_animate_recorder_obj_set(animate_, recorder);
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    params.view_bounds = {0, 0, kStageHeight, kStageWidth};
    EXPECT_EQ(dn_dance_animate_f(document_, animate_, &params), DA_STATUS_FAILED);
    EXPECT_EQ(errors_shown, 1); // once, and the recording stopped
    EXPECT_EQ(recorder->frames.size(), 1u);
    EXPECT_FALSE(em_error_occurred_f());
}

// Twenty dancers in sticks on the SDL2 backend's window, saved as a PNG in the build folder:
// two rows of ten, the back row raised 2.6 metres, at three depths. Where the dance puts each
// dancer at the frame, projected as the stage projects it, stands a figure in that dancer's
// colour, and nothing is drawn anywhere else.
TEST_F(DancePlayback, TwentyDancersOnTheScreen) {
    constexpr int32_t kFrame = 25; // halfway between two keys: arms and legs hang straight
    constexpr float kRaised = 2.6f;
    std::vector<DT_DATA_HNDL> dancers;
    std::vector<gm_color_type> colours;
    for (int i = 0; i < 20; ++i) {
        colours.push_back({static_cast<uint16_t>((i * 7919) % 0xc000), static_cast<uint16_t>((i * 104729) % 0xc000),
                           static_cast<uint16_t>((i * 1299709) % 0xc000), 0});
        dancers.push_back(stepping_dancer_add(-3.4f + 0.7f * static_cast<float>(i % 10),
                                              0.4f * static_cast<float>(i % 3), 0.01f, colours.back()));
        if (i >= 10)
            for (int32_t frame = 0; frame <= 100; frame += 10)
                drf_dancer_frame_altitude_set(dancers.back(), frame, kRaised, 1);
    }
    hg_port* port = zv_window_port_open(kStageWidth, kStageHeight, "playback");
    if (!port) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    animate_ = dn_dance_animate_initialize_f(document_, nullptr, nullptr, 0, 100, nullptr, false);
    ASSERT_TRUE(animate_);
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    params.style = SKD_STYLE_STICKS;
    params.view_bounds = {0, 0, kStageHeight, kStageWidth};
    da_animate_data_get_f(animate_)->drawing_parameters = params;
    // The frame drawn the way the animator draws a frame.
    da_dance_animate_frame_set(animate_, kFrame);
    gm_2d_rect_clear(&params.view_bounds);
    EXPECT_EQ(daf_dance_animate_frame_f(animate_, nullptr, 0), DA_STATUS_SHOW);
    da_dance_animate_pause(animate_);
    hs_screen_present();
    std::vector<uint32_t> shot(size_t(kStageWidth) * (kStageHeight + HS_MENU_BAR_HEIGHT));
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kStageWidth * 4));
    hg_current_port_set(nullptr);
    hg_port_dispose(port);
    hs_screen_close();
    const std::string path = zv_screenshot_path("playback_twenty_dancers.png");
    hg_surface image{kStageWidth, kStageHeight + HS_MENU_BAR_HEIGHT, kStageWidth * 4,
                     reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &image)) << path;

    // Each dancer's box on the stage: 0.3 metres to either side of its place, from half a metre
    // below its feet to two metres above them, projected as the figures are (centimetres, y up).
    const auto screen_of = [](float x, float y, float z) {
        const gm_3d_point_type p{int32_t(x * 100.0f), int32_t(-y * 100.0f), int32_t(-z * 100.0f)};
        gm_2d_point_type s{};
        gm_3d_project_one(&s, &p);
        return s;
    };
    std::vector<gm_2d_rect_type> boxes;
    for (DT_DATA_HNDL dancer : dancers) {
        float x = 0, z = 0;
        drf_dancer_frame_location_get(dancer, float(kFrame), &x, &z);
        const float y = drf_dancer_frame_value_get_f(dancer, float(kFrame), DRF_VALUE_ALTITUDE);
        const gm_2d_point_type high = screen_of(x - 0.3f, y + 2.0f, z), low = screen_of(x + 0.3f, y - 0.5f, z);
        boxes.push_back({high.v, high.h, low.v, low.h});
    }
    const auto pixel = [&](int h, int v) { return shot[size_t(v + HS_MENU_BAR_HEIGHT) * kStageWidth + size_t(h)]; };
    const auto near = [](uint32_t p, const gm_color_type& c) {
        const int d[] = {int(p >> 16 & 0xff) - (c.red >> 8), int(p >> 8 & 0xff) - (c.green >> 8),
                         int(p & 0xff) - (c.blue >> 8)};
        return std::abs(d[0]) <= 0x28 && std::abs(d[1]) <= 0x28 && std::abs(d[2]) <= 0x28;
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        const gm_2d_rect_type& box = boxes[i];
        for (size_t j = 0; j < i; ++j) {
            gm_2d_rect_type both{};
            ASSERT_FALSE(gm_2d_rect_intersect(&box, &boxes[j], &both))
                << "the boxes of " << i << " and " << j << " meet";
        }
        int own = 0;
        for (int v = std::max<int>(box.top, 0); v < std::min<int>(box.bottom, kStageHeight); ++v)
            for (int h = std::max<int>(box.left, 0); h < std::min<int>(box.right, kStageWidth); ++h)
                own += near(pixel(h, v), colours[i]);
        EXPECT_GT(own, 60) << "dancer " << i << " in its colour at its place";
    }
    int stray = 0;
    for (int v = 0; v < kStageHeight; ++v)
        for (int h = 0; h < kStageWidth; ++h) {
            bool boxed = false;
            for (const gm_2d_rect_type& box : boxes)
                boxed = boxed || (v >= box.top && v < box.bottom && h >= box.left && h < box.right);
            stray += !boxed && (pixel(h, v) & 0x00FFFFFFu) != 0x00FFFFFFu;
        }
    EXPECT_EQ(stray, 0) << "ink between the dancers' places";
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
