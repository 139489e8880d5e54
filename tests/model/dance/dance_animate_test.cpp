#include "dance/dance_animate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/utilities.h"
#include "dance/dance_recorder.h"
#include "dance/dance_selection.h"
#include "dance/interp_modes.h"
#include "dance_fixture.h"
#include "documents/preferences.h"
#include "skeleton/joint_values.h"

namespace {

uint32_t now = 0;
uint32_t virtual_ticks() { return now; }

// What the speech hooks were asked, in order.
std::vector<std::string> spoken;
int channels_open = 0;
void* channel_open(const TTS_VOICE_DESCRIPTION_TYPE*) {
    ++channels_open;
    return &spoken;
}
void channel_close(void*) { --channels_open; }
float rate_get(void*) { return 1.0f; }
void text_prepare(void*, const char* text) { spoken.push_back(std::string("prepare ") + text); }
void speech_continue(void*) { spoken.emplace_back("speak"); }
bool present() { return true; }
bool muted = false;
bool mute_get() { return muted; }

// A recorder that keeps nothing but counts on being disposed.
class CountingRecorder : public da_dance_recorder_class {
public:
    explicit CountingRecorder(int* disposed) : disposed_(disposed) {}
    ~CountingRecorder() override { ++*disposed_; }
    int16_t width_get_f() override { return 64; }
    int16_t height_get_f() override { return 48; }

private:
    int* disposed_;
};

class Playback : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        now = 1000;
        UT_UTILITY_HOOKS hooks{};
        hooks.ticks_get = virtual_ticks;
        ut_utility_hooks.install(hooks);
        spoken.clear();
        muted = false;
    }
    void TearDown() override {
        da_dance_animate_data_dispose(animate_);
        if (preferences_ != -1) dc_document_dispose_f(preferences_, false);
        ut_utility_hooks.reset();
        da_sound_hooks.reset();
        DanceFixture::TearDown();
    }

    // Plays [start, end) at the dance's rate and tempo; the virtual clock stands at 1000.
    void play(int32_t start = 0, int32_t end = 100, DT_DATA_HNDL selection = nullptr) {
        now = 1000;
        base_ = start;
        animate_ = dn_dance_animate_initialize_f(document_, nullptr, nullptr, start, end, selection, false);
        ASSERT_TRUE(animate_);
    }
    // The virtual clock half way into a frame (at 20 ticks a frame, the first step at 1000).
    void at(int32_t frame) { now = 1000 + 20 * (frame - base_) + 10; }
    // A dancer with a body key far ahead, so that it is never past its last key here.
    DT_DATA_HNDL add_moving_dancer() {
        DT_DATA_HNDL dancer = add_dancer();
        body_key(dancer, 0, 0, 0, 0);
        body_key(dancer, 500, 90, 0, 0);
        return dancer;
    }
    DA_ANIMATE_DATA_TYPE_STRUCT* ad() { return da_animate_data_get_f(animate_); }
    DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& element(int32_t i) { return da_dance_animate_elements_get_f(animate_)[i]; }

    // One frame step at the virtual clock without drawing: the status the animator would get,
    // and the frame drawn (-1 when nothing was drawn).
    int16_t step(int32_t* drawn = nullptr, bool mouse_down = false) {
        if (drawn) *drawn = -1;
        const int32_t time = daf_current_time_get_f(animate_);
        bool finished = false;
        const int16_t status = daf_dance_animate_frame_begin_f(animate_, time, &finished);
        if (status != DA_FRAME_DUE) return status;
        if (drawn) *drawn = ad()->current_frame;
        return daf_dance_animate_frame_end_f(animate_, time, finished, mouse_down);
    }

    void continuous_play_set(bool on) {
        pf_preferences_document_kind_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
        DT_DATA_HNDL general = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
        ASSERT_TRUE(general);
        (*general.as<PF_PREFERENCES_TYPE>())->continuous_play = on;
    }

    DT_DATA_HNDL animate_ = nullptr;
    int32_t preferences_ = -1;
    int32_t base_ = 0;
};

TEST_F(Playback, RateAndTempoGiveTicksPerFrame) {
    struct Case {
        int32_t rate;
        float tempo;
        int32_t effective;
        int32_t ticks;
    } cases[] = {
        {180, 1.0f, 180, 20}, {180, 0.5f, 90, 40}, {180, 1.5f, 270, 13}, {7200, 1.0f, 7200, 0}, {1, 1.0f, 1, 3600}};
    for (const Case& c : cases) {
        DT_DATA_HNDL data = da_dance_animate_data_create_f(nullptr, 0, 10, c.rate, c.tempo, nullptr);
        ASSERT_TRUE(data) << c.rate << " x " << c.tempo;
        EXPECT_EQ(da_animate_data_get_f(data)->effective_rate, c.effective);
        EXPECT_EQ(da_animate_data_get_f(data)->ticks_per_frame, c.ticks) << c.rate << " x " << c.tempo;
        da_dance_animate_data_dispose(data);
    }
}

TEST_F(Playback, ARateBelowOneFrameAMinuteIsRefused) {
    for (float tempo : {0.0f, 0.004f, -1.0f, std::nanf("")}) {
        EXPECT_FALSE(da_dance_animate_data_create_f(nullptr, 0, 10, 180, tempo, nullptr)) << tempo;
        EXPECT_TRUE(em_error_occurred_f()) << tempo;
        em_error_reset();
    }
    dn_dance_tempo_set(document_, 0.0f);
    EXPECT_FALSE(dn_dance_animate_initialize_f(document_, nullptr, nullptr, 0, 10, nullptr, false));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();

    dn_dance_tempo_set(document_, 1.0f);
    play();
    da_dance_animate_frame_rate_set(animate_, 180, 0.001f);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(ad()->effective_rate, 180);
    EXPECT_EQ(ad()->ticks_per_frame, 20);
    EXPECT_FLOAT_EQ(ad()->tempo, 1.0f);
}

TEST_F(Playback, LateFramesAreSkipped) {
    add_moving_dancer();
    play(10, 100);
    int32_t drawn = -1;
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 10);
    now += 19; // still within the base frame
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 10);
    now = 1070; // 70 ticks after the start at 20 ticks a frame: 11 and 12 are too late
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 13);
    now = 1080; // a frame lasts until its last tick
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 13);
    now = 1081;
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 14);
}

TEST_F(Playback, TheEndStopsOrLoopsAsTheyAreSet) {
    add_moving_dancer();
    play(2, 5);
    int32_t drawn = -1;
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    at(4);
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 4);
    at(5);
    EXPECT_EQ(step(&drawn), DA_STATUS_END); // continuous play is off without preferences
    EXPECT_EQ(drawn, -1);

    da_dance_animate_data_dispose(animate_);
    continuous_play_set(true);
    play(2, 5);
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    at(5);
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW); // looped: nothing drawn in this call
    EXPECT_EQ(drawn, -1);
    EXPECT_EQ(ad()->current_frame, 2);
    EXPECT_TRUE(ad()->restart);
    now += 5;
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 2);
    now += 21;
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 3);
}

TEST_F(Playback, DancersPastTheirLastKeysEndPlaybackEarlyOrLoop) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 0, 0, 0, 0);
    body_key(dancer, 3, 90, 0, 0);
    play(0, 100);
    int32_t drawn = -1;
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    at(2);
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW); // the last body key still lies ahead
    at(3);
    EXPECT_EQ(step(&drawn), DA_STATUS_LAST);
    EXPECT_EQ(drawn, 3);

    da_dance_animate_data_dispose(animate_);
    continuous_play_set(true);
    play(0, 100);
    step();
    at(3);
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(ad()->current_frame, 0);
    EXPECT_TRUE(ad()->restart);
}

// A recording runs on the step clock, one tick a frame: at 3600 frames a minute each frame once.
TEST_F(Playback, ARecordingTakesEveryFrameOnceWhateverTheClockDoes) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 0, 0, 0, 0);
    body_key(dancer, 2, 90, 0, 0); // past the last key from frame 2 on: a recording goes on
    play(3, 9);
    int disposed = 0;
    da_dance_animate_recorder_obj_set(animate_, new CountingRecorder(&disposed));
    da_dance_animate_frame_rate_set(animate_, DA_TICKS_PER_MINUTE, 1.0f);
    const int32_t clock[] = {0, 200, 200, -50, 3, 100000, 7};
    std::vector<int32_t> frames;
    int16_t status = DA_STATUS_SHOW;
    for (int32_t i = 0; status == DA_STATUS_SHOW; ++i) {
        now = 1000 + clock[i % 7];
        int32_t drawn = -1;
        status = step(&drawn);
        if (drawn >= 0) frames.push_back(drawn);
        if (i == 2) {
            da_dance_animate_pause(animate_); // a pass ends and another begins
            EXPECT_EQ(status, DA_STATUS_SHOW);
        }
    }
    EXPECT_EQ(status, DA_STATUS_END);
    EXPECT_EQ(frames, (std::vector<int32_t>{3, 4, 5, 6, 7, 8}));
    da_dance_animate_recorder_obj_set(animate_, nullptr);
    EXPECT_EQ(disposed, 1);
}

// At 900 frames a minute (4 ticks a frame) a recording shows 3 in-betweens between two frames:
// 0 to 10 gives 41 frames, the last on frame 10's pose; a range of one frame gives one.
TEST_F(Playback, ARecordingShowsTheInBetweensOfItsRate) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 0, 0, 0, 0);
    body_key(dancer, 10, 80, 0, 0);
    struct Case {
        int32_t start, end, count;
    } cases[] = {{0, 10, 41}, {5, 5, 1}};
    for (const Case& c : cases) {
        play(c.start, c.end + 1);
        int disposed = 0;
        da_dance_animate_recorder_obj_set(animate_, new CountingRecorder(&disposed));
        da_dance_animate_frame_rate_set(animate_, DA_TICKS_PER_MINUTE / 4, 1.0f);
        std::vector<int32_t> frames;
        std::vector<float> angles;
        int16_t status = DA_STATUS_SHOW;
        while (status == DA_STATUS_SHOW) {
            int32_t drawn = -1;
            status = step(&drawn);
            if (drawn < 0) continue;
            frames.push_back(drawn);
            angles.push_back(y_degrees(element(0).orientations[0]));
        }
        ASSERT_EQ(int32_t(frames.size()), c.count) << c.start;
        EXPECT_EQ(frames.back(), c.end);
        EXPECT_NEAR(angles.back(), 8.0f * float(c.end), 0.1f);
        if (c.count > 1) {
            EXPECT_EQ(frames[3], 0);
            EXPECT_EQ(frames[4], 1);
            EXPECT_NEAR(angles[1], 2.0f, 0.1f); // a quarter of the way to frame 1
        }
        da_dance_animate_data_dispose(animate_);
        animate_ = nullptr;
        EXPECT_EQ(disposed, 1);
    }
}

TEST_F(Playback, TempoChangesKeepTheFrameOnScreen) {
    add_moving_dancer();
    play(0, 100);
    step();
    now = 1110; // half way into frame 5 at 20 ticks a frame
    int32_t drawn = -1;
    step(&drawn);
    EXPECT_EQ(drawn, 5);
    da_dance_animate_frame_rate_set(animate_, 180, 0.5f);
    EXPECT_EQ(ad()->ticks_per_frame, 40);
    step(&drawn);
    EXPECT_EQ(drawn, 5); // half way into frame 5 at 40 ticks a frame
    now += 20;
    step(&drawn);
    EXPECT_EQ(drawn, 5);
    now += 1;
    step(&drawn);
    EXPECT_EQ(drawn, 6);
    da_dance_animate_frame_rate_set(nullptr, 180, 2.0f); // nothing for no playback
}

TEST_F(Playback, OnlySelectedDancersPlayInDanceOrder) {
    for (int i = 0; i < 4; ++i) add_dancer();
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    ASSERT_TRUE(selection);
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, 3, 0, 10));
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, 1, 0, 10));
    play(0, 10, selection);
    ASSERT_EQ(dt_data_element_count_get_f(animate_), 2);
    EXPECT_EQ(element(0).dancer_id, 1);
    EXPECT_EQ(element(1).dancer_id, 3);
    dn_dance_selection_dispose(selection);
}

TEST_F(Playback, AMousePressPausesOnTheSecondStepAfterIt) {
    add_moving_dancer();
    play(0, 100);
    EXPECT_EQ(step(nullptr, true), DA_STATUS_SHOW);
    now += 20;
    EXPECT_EQ(step(nullptr, true), DA_STATUS_STOP);
    now += 20;
    EXPECT_EQ(step(nullptr, false), DA_STATUS_SHOW);
}

TEST_F(Playback, TheClockRunningBackPlaysOnFromItsFrame) {
    add_moving_dancer();
    play(10, 100);
    step(); // frame 10 at time 200 (the clock was set to 10 x 20)
    at(15);
    step();
    EXPECT_EQ(ad()->current_frame, 15);
    ad()->timer->ticks_set(ad()->timer, 270); // rewound into frame 13
    int32_t drawn = -1;
    step(&drawn);
    EXPECT_EQ(drawn, 13);
    EXPECT_EQ(ad()->base_frame, 13);
}

TEST_F(Playback, APendingErrorStopsTheStep) {
    add_dancer();
    play(0, 10);
    em_error_report(-108, EM_MANAGER_PLATFORM);
    bool finished = false;
    EXPECT_EQ(daf_dance_animate_frame_begin_f(animate_, 0, &finished), DA_STATUS_FAILED);
    em_error_reset();
}

TEST_F(Playback, LocationAltitudeAndTurnFollowTheClock) {
    DT_DATA_HNDL dancer = add_dancer();
    drf_dancer_frame_location_set(dancer, 0, 1.0f, 2.0f, 1);
    drf_dancer_frame_location_set(dancer, 10, 3.0f, -2.0f, 1);
    drf_dancer_frame_altitude_set(dancer, 5, 0.5f, 1);
    drf_dancer_frame_turn_set(dancer, 0, 350.0f, 1);
    drf_dancer_frame_turn_set(dancer, 10, 10.0f, 1);
    play(0, 100);
    step();
    at(5);
    step();
    const DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e = element(0);
    EXPECT_NEAR(e.location.x, 2.1f, 1e-5); // 5.5 frames of 10
    EXPECT_NEAR(e.location.z, -0.2f, 1e-5);
    EXPECT_FLOAT_EQ(e.location.y, 0.5f); // on and after the only altitude key
    uint16_t turn = 0;
    std::memcpy(&turn, e.keys[DA_KEYS_TURNS].scratch_data, sizeof turn);
    EXPECT_NEAR(turn * 0.00549316f, 1.0f, 0.01f); // 350 + 20 x 0.55: the shorter way through 0
}

TEST_F(Playback, AnyModeShowsTheDefaultPoseWithoutBodyKeys) {
    DT_DATA_HNDL dancer = add_dancer();
    for (char mode : {0, 1, 2, 3, 7}) {
        dr_dancer_joint_angles_interp_mode_set(dancer, mode);
        play(0, 10);
        step();
        now += 30;
        step();
        for (int16_t j = 0; j < 3; ++j) EXPECT_EQ(element(0).orientations[j].w, 16384) << int(mode);
        da_dance_animate_data_dispose(animate_);
        animate_ = nullptr;
    }
}

TEST_F(Playback, ASplineHoldsItsFirstKeyBeforeIt) {
    DT_DATA_HNDL dancer = add_dancer();
    dr_dancer_joint_angles_interp_mode_set(dancer, ITM_MODE_SPLINE);
    body_key(dancer, 5, 40, 0, 0);
    body_key(dancer, 10, 80, 0, 0);
    play(0, 20);
    step();
    EXPECT_NEAR(y_degrees(element(0).orientations[0]), 40.0f, 0.1f);
    at(7);
    step();
    const float between = y_degrees(element(0).orientations[0]);
    EXPECT_GT(between, 40.0f);
    EXPECT_LT(between, 80.0f);
}

// At the first tick of each frame's time, playback shows the frame's own pose: exactly between
// keys, where both interpolate the same pair of keys by the same fraction, and within a unit
// few on a key, which playback reaches by interpolation. A held pose changes on the tick
// after. Passes ending in between change nothing.
TEST_F(Playback, PlayedPosesAreThePosesOfTheirFrames) {
    DT_DATA_HNDL dancer = add_dancer();
    std::vector<bool> key(70, false);
    int32_t last_key = 0;
    for (int32_t frame = 3, i = 0; frame < 60; frame += 4 + i % 5, ++i) {
        body_key(dancer, frame, 37.0f * i, 150.0f - 23.0f * i, 11.0f * i * i);
        key[frame] = true;
        last_key = frame;
    }
    SJV_VALUES_HNDL asked = ky_key_frame_joints_values_create_f(dancer);
    for (char mode : {char{ITM_MODE_LINEAR}, char{ITM_MODE_HOLD}, char{ITM_MODE_LABAN_LINEAR}, char{7}}) {
        dr_dancer_joint_angles_interp_mode_set(dancer, mode);
        play(0, 70);
        step();
        for (int32_t frame = 1; frame < 70; ++frame) {
            // The first tick of a frame's time still belongs to the frame before.
            const int32_t shown = mode == ITM_MODE_HOLD ? frame : frame - 1;
            now = 1000 + 20 * frame + (mode == ITM_MODE_HOLD ? 1 : 0);
            ASSERT_EQ(step(), shown < last_key ? DA_STATUS_SHOW : DA_STATUS_LAST) << int(mode) << " frame " << frame;
            drf_dance_frame_joints_values_retrieve_f(dancer, frame, asked);
            sjv_joints_values_lock(asked);
            const uq_quaternion* expected = sjv_joints_values_orientation_ptr_get_f(asked);
            const int tolerance = key[frame] && mode != ITM_MODE_HOLD ? 4 : 0;
            for (int16_t j = 0; j < 3; ++j) {
                // On a key, slerping to it may arrive at the key's negative: the same rotation.
                const uq_quaternion& p = element(0).orientations[j];
                const uq_quaternion& e = expected[j];
                const int sign =
                    p.w * e.w + p.axis.x * e.axis.x + p.axis.y * e.axis.y + p.axis.z * e.axis.z < 0 ? -1 : 1;
                const int gap = std::max({std::abs(p.w - sign * e.w), std::abs(p.axis.x - sign * e.axis.x),
                                          std::abs(p.axis.y - sign * e.axis.y), std::abs(p.axis.z - sign * e.axis.z)});
                ASSERT_LE(gap, tolerance) << "mode " << int(mode) << " frame " << frame << " joint " << j;
                if (tolerance == 0) {
                    ASSERT_EQ(sign, 1);
                }
            }
            sjv_joints_values_unlock(asked);
            if (frame % 25 == 0) da_dance_animate_pause(animate_);
        }
        da_dance_animate_data_dispose(animate_);
        animate_ = nullptr;
    }
    sjv_joints_values_dispose(asked);
}

TEST_F(Playback, AModeChangedBetweenPassesPlaysInTheNewMode) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 0, 0, 0, 0);
    body_key(dancer, 10, 90, 0, 0);
    play(0, 20);
    step();
    now = 1100;
    step();
    EXPECT_NEAR(y_degrees(element(0).orientations[0]), 45.0f, 0.5f);
    da_dance_animate_pause(animate_);
    dr_dancer_joint_angles_interp_mode_set(dancer, ITM_MODE_HOLD);
    at(6);
    step();
    EXPECT_NEAR(y_degrees(element(0).orientations[0]), 0.0f, 0.01f);
    da_dance_animate_pause(animate_);
    dr_dancer_joint_angles_interp_mode_set(dancer, ITM_MODE_SPLINE);
    at(7);
    step();
    EXPECT_GT(y_degrees(element(0).orientations[0]), 45.0f);
}

TEST_F(Playback, GoneDancersAreSkippedAndReplacedOnesFollowed) {
    DT_DATA_HNDL first = add_dancer();
    DT_DATA_HNDL second = add_moving_dancer();
    body_key(first, 10, 90, 0, 0);
    body_key(second, 10, 30, 0, 0);
    play(0, 20);
    step();
    at(2);
    step();
    ASSERT_FALSE(dr_dancer_delete_e(document_, 0)); // the second dancer is now dancer 0
    at(5);
    int32_t drawn = -1;
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(element(0).dancer, dn_dancer_hndl_get_f(document_, 0));
    EXPECT_NEAR(y_degrees(element(0).orientations[0]), 16.5f, 0.2f); // 5.5 frames of 10 towards 30
    EXPECT_FALSE(element(1).dancer);
    at(6);
    EXPECT_EQ(step(&drawn), DA_STATUS_SHOW);
    da_dance_animate_pause(animate_);
}

TEST_F(Playback, NotesAreSpokenWhenTheirFrameComes) {
    DA_SOUND_HOOKS hooks{};
    hooks.speech_present = present;
    hooks.speech_channel_open = channel_open;
    hooks.speech_channel_close = channel_close;
    hooks.speech_rate_get = rate_get;
    hooks.speech_text_prepare = text_prepare;
    hooks.speech_continue = speech_continue;
    hooks.sound_mute_get = mute_get;
    da_sound_hooks.install(hooks);
    DT_DATA_HNDL dancer = add_moving_dancer();
    dn_dance_talking_notes_set(document_, 1);
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancer, 2, "two", 0, 1));
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancer, 4, "four", 0, 1));
    continuous_play_set(true);
    play(2, 6);
    EXPECT_EQ(channels_open, 1);
    step(); // the loop's first frame: its note is spoken at once
    EXPECT_EQ(spoken, (std::vector<std::string>{"prepare two", "speak"}));
    at(3);
    step();
    EXPECT_EQ(spoken.size(), 2u);
    at(4);
    step();
    EXPECT_EQ(spoken, (std::vector<std::string>{"prepare two", "speak", "prepare four", "speak"}));
    at(6); // past the end: back to frame 2, whose note is spoken again
    step();
    step();
    ASSERT_EQ(spoken.size(), 6u);
    EXPECT_EQ(spoken[4], "prepare two");

    da_dance_animate_frame_set(animate_, 5); // a restart after the note of frame 4: silent
    spoken.clear();
    step();
    EXPECT_TRUE(spoken.empty());
    da_dance_animate_data_dispose(animate_);
    animate_ = nullptr;
    EXPECT_EQ(channels_open, 0);

    muted = true; // no channel while the sound is off
    play(2, 6);
    EXPECT_EQ(channels_open, 0);
}

} // namespace
