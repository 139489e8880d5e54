// The control panel window over a dance's stage window: which window it acts on, what it shows
// of the target (frame, range, tempo), typing in its frame field, its sliders, its place on the
// screen, the frame it shows while the dance plays, and a screenshot under SDL2 of the panel
// over a playing three-dancer dance.
#include "stage/stage_fixture.h"

#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include "support/sdl_mouse_event.h"

#include <string>
#include <vector>

#include "control_panel/control_panel_window.h"
#include "dance/dance_animate.h"
#include "documents/preferences.h"
#include "host/gfx2d/gfx2d.h"
#include "playback/dance_playback.h"
#include "timeline/timeline_window.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"

namespace {

constexpr int32_t kFrames = 40;
constexpr int32_t kLastKey = 20;

class ControlPanelTest : public StageTest {
protected:
    // The program's look: native controls, as the running program makes them.
    void SetUp() override {
        en_appearance_version = kAppearance;
        StageTest::SetUp();
        if (HasFatalFailure()) return;
        pf_preferences_document_kind_install();
        panel_id_ = panel_open({0, 0, 0, 0});
        ASSERT_NE(panel_id_, -1);
    }
    void TearDown() override {
        StageTest::TearDown();
        en_appearance_version = 0;
    }
    static constexpr int16_t kAppearance = 0x0110;

    static int32_t panel_open(const gm_2d_rect_type& rect) {
        const int32_t id = vw_view_window_create_f(VW_WINDOW_KIND_CONTROL_PANEL, -1, &rect, 0, "Control Panel");
        vw_view_window_layer_maintain_do();
        return id;
    }
    static cpw_control_panel_window_class* panel() { return cpw_control_panel_window_get_f(); }
    // A dancer with location keys at 0 and 20 in a 40-frame dance.
    DT_DATA_HNDL keyed_dance() {
        DT_DATA_HNDL dancer = dancer_add();
        location_set(dancer, kLastKey, 1.0f, 0.0f);
        dn_dance_number_of_frames_set(document_, kFrames);
        return dancer;
    }
    int32_t frame() const { return sg_stage_current_frame_get_f(window_); }
    static std::string field_text() {
        char text[256] = "";
        panel()->frame_field_get_f()->string_get(text, sizeof text);
        return text;
    }
    // The frame field takes the focus, emptied.
    static void field_focus() {
        ASSERT_TRUE(panel()->frame_field_get_f()->keyboard_focus_set_f());
        panel()->frame_field_get_f()->string_set_e("");
    }
    // Keys typed into the frame field.
    static void type(const char* keys) {
        for (const char* c = keys; *c; ++c) panel()->key(uint8_t(*c), 0, 0, int32_t(hs_ticks_f()));
    }
    // The slider moved to the value as a drag leaves it.
    static void slide(slv_slider_view_class* slider, int32_t value) {
        slider->value_change(value);
        panel()->childs_message_f(slider, value, 0);
    }

    int32_t panel_id_ = -1;
};

TEST_F(ControlPanelTest, WithoutADanceWindowTheFieldHidesAndBothSlidersStandDisabledAtZero) {
    vw_view_window_dispose(window_);
    window_ = -1;
    cp_control_panel_update();
    EXPECT_EQ(cpw_control_panel_target_window_get_f(), -1);
    EXPECT_FALSE(panel()->frame_field_get_f()->visable_get_f());
    for (slv_slider_view_class* slider : {panel()->frame_slider_get_f(), panel()->tempo_slider_get_f()}) {
        EXPECT_FALSE(slider->enable_get_f());
        EXPECT_EQ(slider->value_get_f(), 0);
        EXPECT_EQ(slider->max_get_f(), 0);
    }
    // The buttons still send their commands; with nothing to play none runs.
    EXPECT_EQ(panel()->childs_message_f(panel()->child_find_f(CP_ITEM_PLAY), 0, 0), 0);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(ControlPanelTest, AZeroFrameDanceGivesMaximumZeroAndTheRangeOneToOne) {
    dn_dance_number_of_frames_set(document_, 0);
    cp_control_panel_update();
    EXPECT_EQ(cpw_control_panel_target_window_get_f(), window_);
    EXPECT_EQ(cp_control_panel_slider_max_get_f(), 0);
    lge_long_edit_view_class* field = panel()->frame_field_get_f();
    EXPECT_TRUE(field->visable_get_f());
    EXPECT_EQ(field->min_get_f(), 1);
    EXPECT_EQ(field->max_get_f(), 1);
    EXPECT_EQ(field_text(), "1");
    EXPECT_TRUE(panel()->frame_slider_get_f()->enable_get_f());
    EXPECT_EQ(panel()->frame_slider_get_f()->max_get_f(), 0);
}

// The field's small text holds a four-digit frame on one line; in the window's larger text it
// wrapped after three digits.
TEST_F(ControlPanelTest, TheFieldShowsAFourDigitFrameWhole) {
    dn_dance_number_of_frames_set(document_, 10000);
    sg_stage_current_frame_set(window_, 9998);
    cp_control_panel_update();
    ASSERT_EQ(field_text(), "9999");
    const te_text_edit_hndl edit = panel()->frame_field_get_f()->control_get_f()->edit;
    ASSERT_TRUE(edit);
    EXPECT_EQ((*edit)->size, 9);
    EXPECT_EQ((*edit)->line_count, 1);
}

TEST_F(ControlPanelTest, TheTempoScaleIsLogarithmicWithOneInTheMiddle) {
    EXPECT_EQ(cp_control_panel_tempo_position_get_f(1.0f), CP_TEMPO_SLIDER_NORMAL);
    EXPECT_EQ(cp_control_panel_tempo_position_get_f(0.1f), 0);
    EXPECT_EQ(cp_control_panel_tempo_position_get_f(10.0f), 99);
    EXPECT_EQ(cp_control_panel_tempo_position_get_f(0.0f), 0);
    EXPECT_EQ(cp_control_panel_tempo_position_get_f(-2.0f), 0);
    EXPECT_EQ(cp_control_panel_tempo_position_get_f(50.0f), 99) << "beyond the scale: its end";
    EXPECT_EQ(cp_control_panel_tempo_from_position_get_f(CP_TEMPO_SLIDER_NORMAL, 99), 1.0f) << "exactly";
    EXPECT_FLOAT_EQ(cp_control_panel_tempo_from_position_get_f(0, 99), 0.1f);
    EXPECT_FLOAT_EQ(cp_control_panel_tempo_from_position_get_f(99, 99), 10.0f);
    EXPECT_EQ(cp_control_panel_tempo_from_position_get_f(10, 0), 0.0f);

    // The panel shows the dance's tempo and the slider sets it.
    dn_dance_tempo_set(document_, 1.0f);
    cp_control_panel_update();
    slv_slider_view_class* tempo = panel()->tempo_slider_get_f();
    EXPECT_TRUE(tempo->enable_get_f());
    EXPECT_EQ(tempo->max_get_f(), CP_TEMPO_SLIDER_MAX);
    EXPECT_EQ(tempo->value_get_f(), CP_TEMPO_SLIDER_NORMAL);
    slide(tempo, 99);
    EXPECT_FLOAT_EQ(dn_dance_tempo_get_f(document_), 10.0f);
    slide(tempo, CP_TEMPO_SLIDER_NORMAL);
    EXPECT_EQ(dn_dance_tempo_get_f(document_), 1.0f);
    // A tempo of 0 or less has no place on the scale: the slider stands disabled at 0.
    for (float none : {0.0f, -1.0f}) {
        dn_dance_tempo_set(document_, none);
        cp_control_panel_update();
        EXPECT_FALSE(tempo->enable_get_f()) << none;
        EXPECT_EQ(tempo->value_get_f(), 0) << none;
        EXPECT_EQ(tempo->max_get_f(), 0) << none;
    }
}

TEST_F(ControlPanelTest, TheFrameSliderMovesEveryWindowOfTheDance) {
    ASSERT_FALSE(pf_preferences_initialize_e()); // frames travel between windows by the preferences
    keyed_dance();
    const gm_2d_rect_type r{60, 840, 400, 1010};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
    ASSERT_NE(timeline, -1);
    vw_view_window_select(window_);
    vw_view_window_layer_maintain_do();
    cp_control_panel_update();
    EXPECT_EQ(panel()->frame_slider_get_f()->max_get_f(), kFrames - 1);
    slide(panel()->frame_slider_get_f(), 17);
    EXPECT_EQ(frame(), 17);
    EXPECT_EQ(tl_time_line_current_frame_get_f(timeline), 17);
    EXPECT_EQ(field_text(), "18");
}

TEST_F(ControlPanelTest, ADancePlayingBehindStaysTheTarget) {
    keyed_dance();
    sg_stage_animate_start(window_, DW_PLAY_DANCE, nullptr, false);
    ASSERT_TRUE(dw_dance_window_animate_data_get_f(window_));
    int32_t other = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &other));
    const gm_2d_rect_type r{80, 40, 400, 600};
    const int32_t front = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, other, &r, 0, "Other");
    ASSERT_NE(front, -1);
    vw_view_window_select(front);
    vw_view_window_layer_maintain_do();
    EXPECT_EQ(cpw_control_panel_target_window_get_f(), window_);
    sg_stage_animation_stop(window_);
    EXPECT_EQ(cpw_control_panel_target_window_get_f(), front) << "stopped: the front window again";
}

// A modal dialog deactivates the panel and switches the transport commands off while it is up;
// once it has gone, each button pressed through the event loop runs its command on the stage.
TEST_F(ControlPanelTest, AfterAModalDialogEveryButtonRunsItsCommandOnTheTarget) {
    keyed_dance();
    turns();
    const gm_2d_rect_type r{100, 100, 300, 400};
    const int32_t dialog = vw_view_window_create_f(VW_WINDOW_KIND_MIRROR, -1, &r, 0, "Dialog");
    ASSERT_NE(dialog, -1);
    vw_view_window_show(dialog);
    turns();
    ASSERT_FALSE(panel()->child_find_f(CP_ITEM_NEXT)->enable_get_f()) << "off under the dialog";
    vw_view_window_dispose(dialog);
    turns();
    const auto press = [&](int16_t item, int n = 6) {
        gm_2d_rect_type b{}, content{};
        panel()->child_find_f(item)->bounds_get(&b);
        vw_view_window_screen_rect_get(panel_id_, &content);
        const gm_2d_point_type at{int16_t(content.top + (b.top + b.bottom) / 2),
                                  int16_t(content.left + (b.left + b.right) / 2)};
        const uint32_t tick = hs_ticks_f();
        mouse(SDL_MOUSEBUTTONDOWN, at, tick);
        mouse(SDL_MOUSEBUTTONUP, at, tick + 3);
        turns(n);
        hs_headless_ticks_advance(60);
    };
    const struct {
        int16_t item;
        int32_t frame;
    } steps[] = {
        {CP_ITEM_NEXT, 1}, {CP_ITEM_NEXT, 2}, {CP_ITEM_PREVIOUS, 1}, {CP_ITEM_LAST_KEY, kLastKey}, {CP_ITEM_REWIND, 0}};
    for (const auto& step : steps) {
        press(step.item);
        EXPECT_EQ(frame(), step.frame) << "item " << step.item;
    }
    // One turn: the click starts playing; the next click comes before playback's idle time.
    press(CP_ITEM_PLAY, 1);
    EXPECT_TRUE(dw_dance_window_animate_data_get_f(window_)) << "playing";
    press(CP_ITEM_STOP, 1);
    EXPECT_FALSE(dw_dance_window_animate_data_get_f(window_)) << "stopped";
}

TEST_F(ControlPanelTest, TypingAFrameJumpsAtOnceARelativeOneOnlyOnReturn) {
    keyed_dance();
    cm_commands_enable_handle_do();
    field_focus();
    type("1");
    EXPECT_EQ(frame(), 0);
    type("2");
    EXPECT_EQ(frame(), 11) << "1, then 12: frame 11 at once";
    EXPECT_EQ(field_text(), "12") << "the field keeps what is typed";
    panel()->frame_field_get_f()->string_set_e("");
    type("+12");
    EXPECT_EQ(frame(), 11) << "a relative entry waits";
    type("\r");
    EXPECT_EQ(frame(), 23);
    panel()->frame_field_get_f()->string_set_e("");
    type("-3");
    EXPECT_EQ(frame(), 23);
    type("\x03"); // Enter
    EXPECT_EQ(frame(), 20);
    // Step and jump keys act instead of typing; '<' steps one frame though Shift types it.
    shift(true);
    turns(1);
    ASSERT_TRUE(ut_shift_key_down_f());
    type("<");
    shift(false);
    turns(1);
    EXPECT_EQ(frame(), 19) << "not the key frame before";
    type(">");
    EXPECT_EQ(frame(), 20);
    type("[");
    EXPECT_EQ(frame(), 0);
    type("]");
    EXPECT_EQ(frame(), kLastKey);
    EXPECT_EQ(field_text().find_first_of("<>[]"), std::string::npos);
    // Text that names no frame changes nothing and stays until typing ends.
    panel()->frame_field_get_f()->string_set_e("");
    type("?\r");
    EXPECT_EQ(frame(), kLastKey);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(ControlPanelTest, TheContinuousPlayButtonTogglesThePreferenceAndShowsIt) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    auto* p = reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    p->continuous_play = 0;
    cp_control_panel_continuous_play_draw();
    icb_icon_button_class* button = panel()->continuous_get_f();
    EXPECT_EQ(button->value_get_f(), 0);
    cm_commands_enable_handle_do();
    panel()->childs_message_f(button, 0, 0);
    p = reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    EXPECT_EQ(p->continuous_play, 1);
    EXPECT_EQ(button->value_get_f(), 1);
    // Switched from the menu, the button follows.
    cm_command_execute(CP_COMMAND_CONTINUOUS_PLAY);
    EXPECT_EQ(button->value_get_f(), 0);
}

TEST_F(ControlPanelTest, TheThumbStandsAlongTheSliderIn64Bits) {
    slv_slider_view_class* slider = panel()->frame_slider_get_f();
    gm_2d_rect_type b{};
    slider->bounds_get(&b);
    ASSERT_EQ(b.left, 6);
    ASSERT_EQ(b.right, 182);
    const int16_t side = int16_t(b.bottom - b.top);
    ASSERT_EQ(side, 18) << "the native slider stands 4 pixels higher than asked";
    struct thumb_case {
        int32_t maximum, value;
        bool placed;
        int16_t left;
    };
    const thumb_case cases[] = {
        {0, 0, false, 0},
        {-1, 0, false, 0},
        {100, 0, true, 6},
        {100, 50, true, 85},
        {100, 100, true, 164},
        {268435455, 268435455, true, 164},
        {268435455, 134217727, true, 84}, // 158 x 134217727 passes 32 bits
    };
    for (const thumb_case& c : cases) {
        slider->max_set(c.maximum);
        gm_2d_rect_type out{-99, -99, -99, -99};
        EXPECT_EQ(cp_control_panel_slider_thumb_rect_value_get(slider, &out, c.value) != 0, c.placed) << c.maximum;
        if (!c.placed) {
            EXPECT_EQ(out.left, -99) << "untouched";
            continue;
        }
        EXPECT_EQ(out.left, c.left) << c.maximum << " " << c.value;
        EXPECT_EQ(out.right, c.left + side);
        EXPECT_EQ(out.top, b.top);
        EXPECT_EQ(out.bottom, b.bottom);
    }
}

TEST_F(ControlPanelTest, FirstPlacedInsideTheScreensCornerThenWhereItWas) {
    gm_2d_rect_type screen{}, placed{};
    gm_screen_rect_get(&screen);
    vw_view_window_screen_rect_get(panel_id_, &placed);
    EXPECT_EQ(placed.right, screen.right - CP_SCREEN_INSET);
    EXPECT_EQ(placed.bottom, screen.bottom - CP_SCREEN_INSET);
    EXPECT_GE(placed.right - placed.left, 220);
    EXPECT_GE(placed.bottom - placed.top, 81);
    // Moved by the user, it keeps the place in the preferences and opens there again.
    ASSERT_FALSE(pf_preferences_initialize_e());
    vw_view_window_move(panel_id_, 300, 200);
    vw_view_window_moved(panel_id_);
    const auto* p = reinterpret_cast<const PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    const gm_2d_rect_type kept{p->control_panel_rect.top, p->control_panel_rect.left, p->control_panel_rect.bottom,
                               p->control_panel_rect.right};
    EXPECT_EQ(kept.left, 300);
    EXPECT_EQ(kept.top, 200);
    vw_view_window_dispose(panel_id_);
    panel_id_ = panel_open(kept);
    vw_view_window_screen_rect_get(panel_id_, &placed);
    EXPECT_EQ(placed.left, 300);
    EXPECT_EQ(placed.top, 200);
}

TEST_F(ControlPanelTest, WhilePlayingTheFieldFollowsAtMostEveryFiveTicks) {
    keyed_dance();
    clock_install(true);
    struct shown_frame {
        uint32_t tick;
        int32_t frame;
        std::string field;
        int32_t slider;
    };
    static std::vector<shown_frame> shown;
    shown.clear();
    DA_PLAYBACK_WINDOW_HOOKS recording{};
    recording.control_panel_frame_number_change = [](int32_t window, int32_t f) {
        cpw_control_panel_frame_number_change(window, f);
        shown.push_back({hs_ticks_f(), f, field_text(), panel()->frame_slider_get_f()->value_get_f()});
    };
    da_playback_window_hooks.install(recording);
    turns();
    // Play, from the panel's button: the dance plays to its last key frame and stops.
    panel()->childs_message_f(panel()->child_find_f(CP_ITEM_PLAY), 0, 0);
    ASSERT_TRUE(dw_dance_window_animate_data_get_f(window_));
    for (int i = 0; i < 20 && dw_dance_window_animate_data_get_f(window_); ++i) turns(1);
    clock_install(false);
    cp_control_panel_install();
    EXPECT_FALSE(dw_dance_window_animate_data_get_f(window_));
    ASSERT_GT(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(shown[i].tick - shown[i - 1].tick, 5u) << i;
        }
        EXPECT_EQ(shown[i].field, std::to_string(shown[i].frame + 1)) << i;
        EXPECT_EQ(shown[i].slider, shown[i].frame) << i;
    }
    EXPECT_GT(shown.back().frame, shown.front().frame);
    // Played to its end, every window went back to where playing started, and the panel with it.
    EXPECT_EQ(field_text(), "1");
}

// The stage's frame label is drawn straight with each frame played; played to its end from where
// the stage stood, the stage goes back to that frame and its label must show it, not the last
// frame played: on screen it reads as a redrawn window does.
TEST_F(ControlPanelTest, PlayedToItsEndTheStagesLabelShowsTheFrameItStandsOn) {
    keyed_dance();
    panel()->childs_message_f(panel()->child_find_f(CP_ITEM_REWIND), 0, 0);
    turns();
    ASSERT_EQ(frame(), 0);
    clock_install(true);
    panel()->childs_message_f(panel()->child_find_f(CP_ITEM_PLAY), 0, 0);
    ASSERT_TRUE(dw_dance_window_animate_data_get_f(window_));
    for (int i = 0; i < 40 && dw_dance_window_animate_data_get_f(window_); ++i) turns(1);
    clock_install(false);
    ASSERT_FALSE(dw_dance_window_animate_data_get_f(window_));
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(field_text(), "1");
    zv_updates_run();
    gm_2d_rect_type label{}, content{};
    vi_view_item_hndl_get_f(window_, SG_ITEM_FRAME_NUMBER)->bounds_get(&label);
    vw_view_window_screen_rect_get(window_, &content);
    const auto label_pixels = [&] {
        const std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight);
        std::vector<uint32_t> pixels;
        for (int32_t v = content.top + label.top; v < content.top + label.bottom; ++v)
            for (int32_t h = content.left + label.left; h < content.left + label.right; ++h)
                pixels.push_back(shot[size_t(v) * kWidth + size_t(h)]);
        return pixels;
    };
    const std::vector<uint32_t> seen = label_pixels();
    vw_view_window_touch(window_, nullptr);
    zv_updates_run();
    EXPECT_EQ(seen, label_pixels()) << "the label still shows a frame played";
}

class ControlPanelScreenshot : public ControlPanelTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ControlPanelTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(ControlPanelScreenshot, ThePanelOverAPlayingThreeDancerDance) {
    for (int32_t d = 0; d < 3; ++d) {
        DT_DATA_HNDL dancer = dancer_add(-1.0f + float(d), 0.0f);
        location_set(dancer, 120, 1.0f + float(d), 1.5f);
    }
    dn_dance_number_of_frames_update_f(document_);
    // The panel over the stage's lower right corner.
    vw_view_window_move(panel_id_, 600, 450);
    // The screen's clock is the real one here: playing runs on a clock of its own that every
    // reading moves on a tick, so the frames it reaches do not hang on the machine's speed.
    static uint32_t virtual_ticks = 0;
    UT_UTILITY_HOOKS clock = ut_utility_hooks.get();
    clock.ticks_get = [] { return ++virtual_ticks; };
    clock.delay = [](uint32_t ticks) { virtual_ticks += ticks; };
    ut_utility_hooks.install(clock);
    cm_commands_enable_handle_do();
    panel()->childs_message_f(panel()->child_find_f(CP_ITEM_PLAY), 0, 0);
    ASSERT_TRUE(dw_dance_window_animate_data_get_f(window_));
    // Playing runs until the user does something: a click on the desktop, left waiting, is
    // seen at each look at the queue (every 10 ticks), so each idle turn plays a few frames on.
    for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e = sdl_mouse_event(type, kWidth - 10, kHeight - 10);
        SDL_PushEvent(&e);
    }
    for (int i = 0; i < 6; ++i) view_->idle();
    ASSERT_TRUE(dw_dance_window_animate_data_get_f(window_)) << "paused, still playing";
    EXPECT_EQ(cpw_control_panel_target_window_get_f(), window_);
    const int32_t shown = panel()->frame_slider_get_f()->value_get_f();
    EXPECT_GT(shown, 0);
    EXPECT_EQ(field_text(), std::to_string(shown + 1));
    vw_view_window_touch(panel_id_, nullptr);
    vw_view_window_draw(panel_id_, 0);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "control_panel_over_playing_dance.png");
    // The play button's icon is drawn: dark ink in the middle of the button.
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(panel_id_, &content);
    const uint32_t ink = shot[size_t(content.top + 20) * kWidth + size_t(content.left + 168)] & 0xFFFFFFu;
    EXPECT_LT(ink & 0xFF, 0x80u) << std::hex << ink;
    sg_stage_animation_stop(window_);
}

} // namespace
