#include "walk_generator/gaitor_dancer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_ordered_array.h"
#include "edit_motion/edit_bracket.h"
#include "quaternion/euler_angles.h"
#include "dance/human_dancer_fixture.h"
#include "skeleton/joint.h"
#include "skeleton/joint_map_list.h"
#include "core/status_recorder.h"
#include "walk_generator/walk_records.h"

namespace {

constexpr int16_t RIGHT_KNEE = 37, RIGHT_ANKLE = 38, LEFT_ANKLE = 42;
constexpr float kDancerRadians = 0.017453292f;

// A dance document over the built-in figures, and one walk generator made for a test.
class GaitorDancer : public FigureFilesFixture {
protected:
    void SetUp() override {
        FigureFilesFixture::SetUp();
        dnd_dance_document_initialize();
        human_ = built_in_human_install();
        ASSERT_TRUE(human_);
        ASSERT_NO_FATAL_FAILURE(dance_document_create(&document_));
    }
    void TearDown() override {
        for (gdc_gaitor_dancer_class* g : gaitors_) g->dispose();
        status_recorder::reset();
        if (DT_DATA_HNDL undo = dc_document_undo_data_get_f(document_)) dt_data_dispose(undo);
        dc_document_undo_data_set(document_, nullptr);
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        FigureFilesFixture::TearDown();
    }

    // A walk generator bound to the dancer's frames [start, end).
    gdc_gaitor_dancer_class* bound(DT_DATA_HNDL dancer, int32_t start, int32_t end, float frames_per_second = 30,
                                   int32_t first = -1) {
        auto* g = new gdc_gaitor_dancer_class;
        gaitors_.push_back(g);
        stamp_ = dc_document_command_stamp_next_get_f(document_);
        EXPECT_EQ(g->gaitor_dancer_setup_f(document_, dancer, start, end, stamp_, frames_per_second, first), 0);
        return g;
    }
    // The walk of `steps` steps with start and end steps, every frame written.
    static void walk(gdc_gaitor_dancer_class* g, float steps, uint8_t important = 0) {
        g->include_start_step_set(1);
        g->include_end_step_set(1);
        g->important_frames_only_set(important);
        g->step_count_set(steps);
        g->start_pose_setup_f();
        ASSERT_EQ(g->walk_do_f(), 0) << [] {
            char m[256];
            em_error_message_get(m, 200);
            return std::string(m);
        }();
    }

    static std::vector<int32_t> keys(DT_DATA_HNDL dancer, int32_t kind) {
        std::vector<int32_t> frames;
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
        for (int32_t i = dt_data_element_next_get_f(record, -1); i >= 0; i = dt_data_element_next_get_f(record, i)) {
            DT_ELEMENT_HEADER_TYPE header;
            std::memcpy(&header, dt_data_element_index_ptr_get_f(record, i), sizeof header);
            frames.push_back(header.id);
        }
        return frames;
    }
    // The kinds of the dancer's records that reach its file, in order.
    static std::vector<int32_t> record_kinds(DT_DATA_HNDL dancer) {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < dt_data_element_count_get_f(dancer); ++i) {
            DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancer, i);
            if (child && !dt_data_memory_only_get_f(child)) kinds.push_back(dt_data_kind_get_f(child));
        }
        return kinds;
    }
    // Everything about a dancer a walk may change: its keys and their values.
    static std::vector<float> snapshot(DT_DATA_HNDL dancer) {
        std::vector<float> v;
        for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS,
                             int32_t(DT_DATA_KIND_KEY_TURNS), GDC_KIND_LEG})
            for (int32_t f : keys(dancer, kind)) v.push_back(static_cast<float>(f));
        for (int32_t f = 0; f <= 40; f += 4) {
            for (int32_t kind : {DRF_VALUE_X, DRF_VALUE_Z, DRF_VALUE_TURN})
                v.push_back(drf_dancer_frame_value_get_f(dancer, static_cast<float>(f), kind));
            uq_quaternion q{};
            SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(dancer, f);
            sjv_joint_orientation_get(pose, RIGHT_KNEE, &q);
            sjv_joints_values_dispose(pose);
            v.insert(v.end(), {float(q.w), float(q.axis.x)});
        }
        return v;
    }
    // Where the joint's origin stands on the floor (x, z) at the frame.
    static coord2 floor_point(DT_DATA_HNDL dancer, int32_t frame, int16_t joint) {
        SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(dancer, frame);
        const coord3 origin{0, 0, 0};
        coord3 p{};
        sjv_joint_coord_transform(pose, joint, &origin, &p, 1);
        sjv_joints_values_dispose(pose);
        const float scale = sk_skeleton_unitize_scale_factor_get_f(skeleton) * dr_dancer_height_get_f(dancer) /
                            sk_skeleton_default_height_get_f(skeleton);
        float x = 0, z = 0, turn = 0;
        drf_dancer_frame_location_get(dancer, static_cast<float>(frame), &x, &z);
        drf_dancer_frame_turn_get(dancer, static_cast<float>(frame), &turn);
        const float c = std::cos(turn * kDancerRadians), s = std::sin(turn * kDancerRadians);
        return {x + scale * (c * p.x + s * p.z), z + scale * (-s * p.x + c * p.z)};
    }
    // The most a stance foot slides over the frames of each steady step of a 3-step walk.
    static float stance_slide(DT_DATA_HNDL dancer) {
        float most = 0;
        // Steady steps: frames 12..27 (left foot standing) and 28..43 (right foot).
        for (auto [first, last, ankle] : {std::tuple{14, 26, LEFT_ANKLE}, std::tuple{30, 42, RIGHT_ANKLE}}) {
            const coord2 at = floor_point(dancer, first, ankle);
            for (int32_t f = first + 1; f <= last; ++f) {
                const coord2 p = floor_point(dancer, f, ankle);
                most = std::max(most, std::hypot(p.x - at.x, p.y - at.y));
            }
        }
        return most;
    }

    SK_SKELETON_HNDL human_ = nullptr;
    int32_t document_ = -1;
    dt_stamp_type stamp_ = 0;
    std::vector<gdc_gaitor_dancer_class*> gaitors_;
};

TEST_F(GaitorDancer, AWalkWritesEveryFrameAndEndsStandingAsItBegan) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
    walk(g, 3);
    DT_DATA_HNDL w = g->walk_dancer_get_f();
    // 12 frames of the start step, 16 for each step after it, and the closing standing frame.
    EXPECT_EQ(g->walk_frame_count_get_f(), 16 * 3 + 12 + 1);
    std::vector<int32_t> every(61);
    for (int32_t f = 0; f < 61; ++f) every[f] = f;
    EXPECT_EQ(keys(w, DT_DATA_KIND_KEY_BODY_ANGLES), every);
    EXPECT_EQ(keys(w, DT_DATA_KIND_KEY_LOCATIONS), every);
    EXPECT_EQ(keys(w, DT_DATA_KIND_KEY_TURNS), every);
    // Each step's last frame knows the leg that swung; the walk's last frame its parameters.
    EXPECT_EQ(keys(w, GDC_KIND_LEG), (std::vector<int32_t>{11, 27, 43, 60}));
    EXPECT_EQ(kfd_key_frame_char_get_f(w, GDC_KIND_LEG, 11, 9), 0); // the left leg swings first
    EXPECT_EQ(kfd_key_frame_char_get_f(w, GDC_KIND_LEG, 27, 9), 1);
    for (int32_t kind : {GDC_KIND_TIME, GDC_KIND_DISTANCE, GDC_KIND_ORDER, GDC_KIND_TURN_ON_FIRST_STEP})
        EXPECT_EQ(keys(w, kind), std::vector<int32_t>{60}) << kind;

    SJV_VALUES_HNDL first = ky_key_frame_joints_values_get_f(w, 0);
    SJV_VALUES_HNDL last = ky_key_frame_joints_values_get_f(w, 60);
    SJV_VALUES_HNDL middle = ky_key_frame_joints_values_get_f(w, 20);
    EXPECT_TRUE(sjv_joints_values_equal_f(first, last, nullptr));
    EXPECT_FALSE(sjv_joints_values_equal_f(first, middle, nullptr));
    for (SJV_VALUES_HNDL p : {first, last, middle}) sjv_joints_values_dispose(p);
    // Facing 0 the figure walks towards -z, about a step length a step.
    float x = 0, z = 0;
    drf_dancer_frame_location_get(w, 60, &x, &z);
    EXPECT_NEAR(x, 0, 0.01f);
    EXPECT_LT(z, -3 * 0.7f);
}

TEST_F(GaitorDancer, TheStanceFootStaysWhereItStands) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
    walk(g, 3);
    // Without the figure's legs matching the engine's, or with a joint turned the wrong way,
    // the feet would slide by tens of centimetres.
    EXPECT_LT(stance_slide(g->walk_dancer_get_f()), 0.06f);
}

TEST_F(GaitorDancer, ImportantFramesOnlyWritesAtMostSixFramesAStep) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
    EXPECT_EQ(g->important_frames_only_get_f(), 1); // a walk from frame 0 starts so
    walk(g, 3, 1);
    const std::vector<int32_t> body = keys(g->walk_dancer_get_f(), DT_DATA_KIND_KEY_BODY_ANGLES);
    // Start step: 0, endsw1 / 2, its last record, endsw1 and endsw2; each other step six.
    EXPECT_EQ(body, (std::vector<int32_t>{0,       3,       6,       10,     11,      12 + 0,  12 + 4,  12 + 5,
                                          12 + 10, 12 + 14, 12 + 15, 28 + 0, 28 + 4,  28 + 5,  28 + 10, 28 + 14,
                                          28 + 15, 44 + 0,  44 + 4,  44 + 6, 44 + 12, 44 + 14, 44 + 16}));
    EXPECT_EQ(g->walk_frame_count_get_f(), 61);
}

TEST_F(GaitorDancer, TheWalkTakesTheDancesFrameRate) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    const std::vector<int32_t> at30 = [&] {
        gdc_gaitor_dancer_class* g = bound(dancer, 0, 1, 30);
        walk(g, 3);
        return keys(g->walk_dancer_get_f(), DT_DATA_KIND_KEY_BODY_ANGLES);
    }();
    gdc_gaitor_dancer_class* fast = bound(dancer, 0, 1, 60);
    walk(fast, 3);
    const std::vector<int32_t> at60 = keys(fast->walk_dancer_get_f(), DT_DATA_KIND_KEY_BODY_ANGLES);
    ASSERT_EQ(at60.size(), at30.size());
    for (size_t i = 1; i < at30.size(); ++i) EXPECT_EQ(at60[i], 2 * at30[i] + 1) << i; // frame ends double
    EXPECT_EQ(at60[0], 0);
    EXPECT_EQ(keys(fast->walk_dancer_get_f(), GDC_KIND_TIME), std::vector<int32_t>{121});

    gdc_gaitor_dancer_class* slow = bound(dancer, 0, 1, 15);
    walk(slow, 3);
    // Half the frames: the 61 frames of 2 seconds become 30, keys that meet dropped.
    EXPECT_EQ(slow->walk_frame_count_get_f(), 30);
    EXPECT_EQ(keys(slow->walk_dancer_get_f(), GDC_KIND_TIME), std::vector<int32_t>{29});
}

TEST_F(GaitorDancer, TheWalkStartsWhereTheDancerStandsAndFaces) {
    const struct {
        const char* name;
        coord2 end_place;
        uint8_t turn_first;
        float first_turn; // degrees
        float facing;     // degrees, of the walk's start
    } cases[] = {
        // Along the line from the start's place to the end's (towards -z is 0 degrees).
        {"along the line", {0, -5}, 1, -10, 10},
        // Both ends at one place: the turn at the start, 190 degrees from the frame before.
        {"turning the long way round", {0, 0}, 1, -170, 10},
        {"without a turning first step", {0, 0}, 0, 0, 200},
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
        ASSERT_TRUE(drf_dancer_frame_turn_set(dancer, 9, 10, 1));
        ASSERT_TRUE(drf_dancer_frame_turn_set(dancer, 10, 200, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 10, 0, 0, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 19, c.end_place.x, c.end_place.y, 1));
        gdc_gaitor_dancer_class* g = bound(dancer, 10, 20);
        EXPECT_EQ(g->turn_on_first_step_get_f(), 1) << c.name; // nothing stored before: on
        g->turn_on_first_step_set(c.turn_first);
        g->start_pose_setup_f();
        EXPECT_NEAR(g->first_step_rotation_get_f(), c.first_turn * kDancerRadians, 1e-4f) << c.name;
        // The first frame's facing.
        walk(g, 2);
        float facing = 0;
        drf_dancer_frame_turn_get(g->walk_dancer_get_f(), 0, &facing);
        EXPECT_NEAR(facing, c.facing, 0.01f) << c.name;
        if (c.turn_first) {
            float end = 0;
            drf_dancer_frame_turn_get(g->walk_dancer_get_f(), static_cast<float>(g->walk_frame_count_get_f() - 1),
                                      &end);
            EXPECT_NEAR(std::fmod(end + 360, 360.0f), std::fmod(c.facing + c.first_turn + 360, 360.0f), 0.05f)
                << c.name;
        }
    }
}

TEST_F(GaitorDancer, TheStoredSettingsOfAWalkLoadBackForTheNext) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
    wpg_walk_param_group_class* group = g->walk_param_group_get_f();
    group->parameter_first_set(PRL_VELOCITY);
    group->parameter_value_set(PRL_VELOCITY, 100);
    group->parameter_value_set(PRL_STEP_COUNT, 4);
    g->walk_parameters_changed_f();
    walk(g, g->step_count_get_f(), 1);
    g->turn_on_first_step_set(0);
    ASSERT_EQ(g->walk_do_f(), 0);
    ASSERT_FALSE(g->walk_insert_e());
    const int32_t frames = g->walk_frame_count_get_f();
    int32_t order[6];
    group->parameter_positions_get(order, 6);

    // The next walk starts a frame after: the settings stand two frames before its start.
    gdc_gaitor_dancer_class* next = bound(dancer, frames + 1, frames + 1);
    wpg_walk_param_group_class* loaded = next->walk_param_group_get_f();
    int32_t loaded_order[6];
    loaded->parameter_positions_get(loaded_order, 6);
    EXPECT_EQ(std::vector<int32_t>(loaded_order, loaded_order + 6), std::vector<int32_t>(order, order + 6));
    EXPECT_EQ(loaded->parameter_get_by_id_f(PRL_VELOCITY)->user_value_get_f(), 100);
    EXPECT_EQ(loaded->parameter_get_by_id_f(PRL_STEP_COUNT)->user_value_get_f(), 4);
    EXPECT_FALSE(loaded->parameter_get_by_id_f(PRL_DISTANCE)->user_value_has_been_set_f());
    EXPECT_EQ(next->start_leg_get_f(), g->current_leg_get_f());
    EXPECT_EQ(next->important_frames_only_get_f(), 1);
    EXPECT_EQ(next->turn_on_first_step_get_f(), 0);
}

TEST_F(GaitorDancer, TheSelectionGivesDistanceAndTimeAndWhatLeads) {
    const struct {
        const char* name;
        bool placed;   // location keys 3 m apart at the selection's ends
        int32_t first; // the parameter the command fixes first
        std::vector<int32_t> order;
        float distance, minutes;
    } cases[] = {
        {"distance first", true, PRL_DISTANCE, {0, 2, 4, 3, 1, 5}, 3, 30 / 30.0f / 60},
        {"distance first, not placed", false, PRL_DISTANCE, {0, 3, 1, 4, 2, 5}, 0, 30 / 30.0f / 60},
        {"time first", false, PRL_TIME, {1, 0, 3, 4, 2, 5}, 0, 30 / 30.0f / 60},
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
        for (int32_t f : {0, 29}) {
            if (!c.placed) break;
            ASSERT_TRUE(drf_dancer_frame_location_set(dancer, f, 0, f == 0 ? 0.0f : 3.0f, 1));
        }
        gdc_gaitor_dancer_class* g = bound(dancer, 0, 30, 30, c.first);
        wpg_walk_param_group_class* group = g->walk_param_group_get_f();
        int32_t order[6];
        group->parameter_positions_get(order, 6);
        EXPECT_EQ(std::vector<int32_t>(order, order + 6), c.order) << c.name;
        EXPECT_NEAR(group->parameter_get_by_id_f(PRL_DISTANCE)->user_value_get_f(), c.distance, 1e-5f) << c.name;
        EXPECT_NEAR(group->parameter_get_by_id_f(PRL_TIME)->user_value_get_f(), c.minutes, 1e-6f) << c.name;
    }
}

TEST_F(GaitorDancer, TheDistanceAskedIsWalkedInWholeStepsThatAgreeWithEveryValueShown) {
    // The distance typed first (as the dialog does), the start and end steps, and a value typed
    // after it in its place in the order (the default order unless given).
    const struct {
        const char* name;
        float distance;
        uint8_t start_step, end_step, important;
        int32_t typed;
        float value;
        std::vector<int32_t> order;
    } cases[] = {
        {"4 m as the dialog opens", 4, 0, 0, 1, -1, 0, {}},
        {"4 m from standing to standing", 4, 1, 1, 0, -1, 0, {}},
        {"4 m from standing, going on", 4, 1, 0, 0, -1, 0, {}},
        {"4 m under way, stopping", 4, 0, 1, 0, -1, 0, {}},
        {"1.5 m", 1.5f, 1, 1, 0, -1, 0, {}},
        {"7.3 m", 7.3f, 0, 0, 0, -1, 0, {}},
        {"12.5 m in steps typed as 0.7 m", 12.5f, 1, 1, 0, PRL_STEP_LENGTH, 0.7f, {}},
        {"4 m at 1.5 m a second", 4, 1, 0, 1, PRL_VELOCITY, 90, {}},
        {"3 m in 6 steps typed", 3, 0, 1, 0, PRL_STEP_COUNT, 6, {0, 2, 4, 3, 1, 5}},
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
        gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
        wpg_walk_param_group_class* group = g->walk_param_group_get_f();
        if (!c.order.empty()) group->parameter_positions_set(c.order.data());
        group->parameter_value_set(PRL_DISTANCE, c.distance);
        if (c.typed >= 0) group->parameter_value_set(c.typed, c.value);
        float shown[PRL_QUANTITY_COUNT];
        for (int32_t id = 0; id < PRL_QUANTITY_COUNT; ++id) shown[id] = group->parameter_value_get_f(id);
        const float d = shown[PRL_DISTANCE], t = shown[PRL_TIME], n = shown[PRL_STEP_COUNT];
        const float v = shown[PRL_VELOCITY], l = shown[PRL_STEP_LENGTH], f = shown[PRL_STEP_FREQUENCY];
        EXPECT_NEAR(d, c.distance, 1e-5f) << c.name;
        EXPECT_EQ(n, std::round(n)) << c.name;
        EXPECT_NEAR(n * l, d, 1e-4f * d) << c.name << ": " << n << " steps of " << l;
        EXPECT_NEAR(v * t, d, 1e-4f * d) << c.name;
        EXPECT_NEAR(l * f, v, 1e-4f * v) << c.name;
        EXPECT_NEAR(t * f, n, 1e-4f * n) << c.name;
        if (c.typed == PRL_STEP_COUNT) {
            EXPECT_EQ(n, c.value) << c.name;
        }

        g->walk_parameters_changed_f();
        g->include_start_step_set(c.start_step);
        g->include_end_step_set(c.end_step);
        g->important_frames_only_set(c.important);
        g->start_pose_setup_f();
        ASSERT_EQ(g->walk_do_f(), 0) << c.name;
        DT_DATA_HNDL w = g->walk_dancer_get_f();
        coord2 first{}, last{};
        drf_dancer_frame_location_get(w, 0, &first.x, &first.y);
        drf_dancer_frame_location_get(w, static_cast<float>(g->walk_frame_count_get_f() - 1), &last.x, &last.y);
        EXPECT_NEAR(std::hypot(last.x - first.x, last.y - first.y), d, 0.01f) << c.name;
    }
}

TEST_F(GaitorDancer, TheWalkReplacesTheSelectionAsOneUndoableStep) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    for (int32_t f : {10, 40}) ASSERT_TRUE(drf_dancer_frame_location_set(dancer, f, 1, 2, 1));
    ky_key_frame_deletion_commit(dancer, 0x7fffffff);
    const std::vector<float> before = snapshot(dancer);
    const std::vector<int32_t> kinds_before = record_kinds(dancer);
    gdc_gaitor_dancer_class* g = bound(dancer, 5, 15);
    walk(g, 3);
    ASSERT_FALSE(g->walk_insert_e());
    EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), stamp_);
    const std::vector<int32_t> body = keys(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    EXPECT_EQ(body.front(), 5); // the walk from the selection's start
    EXPECT_EQ(keys(dancer, GDC_KIND_LEG).back(), 5 + 60);
    EXPECT_EQ(keys(dancer, DT_DATA_KIND_KEY_LOCATIONS).back(), 40 + 61 - 10); // later keys move on
    const std::vector<float> after = snapshot(dancer);
    const std::vector<int32_t> kinds_after = record_kinds(dancer);
    EXPECT_NE(after, before);
    // Undo takes out the records the walk added (its legs, its settings), not only their keys,
    // so the saved file is the one before; Redo puts them back.
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(snapshot(dancer), before);
    EXPECT_EQ(record_kinds(dancer), kinds_before);
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(snapshot(dancer), after);
    EXPECT_EQ(record_kinds(dancer), kinds_after);
}

TEST_F(GaitorDancer, CancellingLeavesTheDancerAsItWas) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    const std::vector<float> before = snapshot(dancer);
    status_recorder::install();
    status_recorder::cancel_at() = 2;
    gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
    g->include_start_step_set(1);
    g->step_count_set(5);
    g->start_pose_setup_f();
    EXPECT_NE(g->walk_do_f(), 0);
    EXPECT_TRUE(em_user_cancelled_f());
    em_error_reset();
    EXPECT_TRUE(g->walk_insert_e()); // no complete walk to insert
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(snapshot(dancer), before);
}

// A copy of the female figure that is no built-in figure, its legs a fifth longer, with a
// joint map from the human figure stored by joint names.
SK_SKELETON_HNDL long_legged_figure(SK_SKELETON_HNDL human) {
    SK_SKELETON_HNDL figure = hms_human_skeleton_get_by_name_f("Female");
    if (!figure) return nullptr;
    sk_skeleton_model_creator_set(figure, fourcc("TEST"));
    for (int16_t j : {37, 38, 41, 42}) {
        coord3 offset{};
        skj_joint_offset_get_e(figure, j, &offset);
        offset.y *= 1.2f;
        skj_joint_offset_set_e(figure, j, &offset);
    }
    JTM_JOINTS_MAPS_TYPE map = jtm_joints_maps_create_f();
    jtm_joints_maps_initialize_f(map, human, figure);
    jtm_joints_maps_guess_by_name(human, figure, map);
    sjm_skeletons_joint_map_store_e(human, figure, map);
    dt_data_dispose(map);
    return figure;
}

TEST_F(GaitorDancer, AnotherFigureWalksThroughItsJointMapWithItsOwnLegs) {
    SK_SKELETON_HNDL figure = long_legged_figure(human_);
    ASSERT_TRUE(figure);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, figure);
    ASSERT_TRUE(dancer);
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    ASSERT_TRUE(jtm_joint_mapping_needed_f(human_, skeleton));
    gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
    // The engine's body takes the figure's leg: thigh and shank measured through the map, the
    // height changed so that the body keeps its proportions.
    const GTC_WALK_STATE_TYPE& e = g->engine_get_f();
    const float unit = sk_skeleton_unitize_scale_factor_get_f(skeleton) * dr_dancer_height_get_f(dancer) /
                       sk_skeleton_default_height_get_f(skeleton);
    coord3 knee{}, ankle{};
    skj_joint_offset_get_e(skeleton, 37, &knee);
    skj_joint_offset_get_e(skeleton, 38, &ankle);
    EXPECT_NEAR(e.body.thigh + e.body.shank, unit * std::fabs(knee.y + ankle.y), 2e-3f);
    EXPECT_NEAR(e.proportions[2] + e.proportions[3] + e.proportions[8], 0.2367f + 0.2456f + 0.0385f, 1e-5f);
    EXPECT_NE(g->height_get_f(), dr_dancer_height_get_f(dancer));
    g->old_parameters_set_f(0, 0, 110.807f); // the frames of each step as for the human figure
    walk(g, 3);
    EXPECT_EQ(ky_key_frame_skeleton_get_f(g->walk_dancer_get_f()), skeleton);
    EXPECT_EQ(g->walk_frame_count_get_f(), 61);
    EXPECT_LT(stance_slide(g->walk_dancer_get_f()), 0.06f);
}

TEST_F(GaitorDancer, TheBuiltInFemaleFigureWalksAsTheHumanOneAtItsOwnHeight) {
    // Both built-in figures count as the human figure, so no joint map comes between.
    SK_SKELETON_HNDL female = hms_human_skeleton_get_by_name_f("Female");
    ASSERT_TRUE(female);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, female);
    ASSERT_FALSE(jtm_joint_mapping_needed_f(human_, dr_dancer_skeleton_get_f(dancer)));
    gdc_gaitor_dancer_class* g = bound(dancer, 0, 1);
    EXPECT_EQ(g->height_get_f(), dr_dancer_height_get_f(dancer));
    EXPECT_NEAR(g->engine_get_f().body.thigh, 0.2367f * dr_dancer_height_get_f(dancer), 1e-6f);
    // The walk rolls the foot over the figure's own ball, where its toes turn.
    EXPECT_NEAR(g->engine_get_f().body.ankle_to_ball_x, 1405 / 16384.0f * dr_dancer_height_get_f(dancer), 5e-4f);
    EXPECT_NEAR(g->engine_get_f().body.ankle_to_ball_y, 387 / 16384.0f * dr_dancer_height_get_f(dancer), 5e-4f);
    walk(g, 3);
    EXPECT_LT(stance_slide(g->walk_dancer_get_f()), 0.06f);
}

TEST_F(GaitorDancer, AFigureWithoutAJointMapCannotWalk) {
    SK_SKELETON_HNDL figure = sk_skeleton_hndl_create_f();
    for (int16_t j = 0; j < 3; ++j) {
        skj_joint_create_f(figure);
        skj_joint_parent_set_e(figure, j, static_cast<int16_t>(j - 1));
        const coord3 offset{0, j == 0 ? 1.0f : -0.4f, 0};
        skj_joint_offset_set_e(figure, j, &offset);
    }
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, figure);
    ASSERT_TRUE(dancer);
    auto* g = new gdc_gaitor_dancer_class;
    gaitors_.push_back(g);
    EXPECT_NE(g->gaitor_dancer_setup_f(document_, dancer, 0, 1, 1, 30, -1), 0);
    char message[256];
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::string(message).find("joint map"), std::string::npos) << message;
    em_error_reset();
}

TEST_F(GaitorDancer, TheDemonstrationDanceWalksItsDancerAndReleasesItsWalkGenerator) {
    const loco_phrase_list_type phrases = phraselist_alloc();
    const int32_t document = loco_to_dance(&phrases);
    ASSERT_GE(document, 0);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document), 3600);
    EXPECT_EQ(dn_dance_number_of_frames_get_f(document), 1000);
    ASSERT_EQ(dn_dancer_count_get_f(document), 1);
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, 0);
    // A start step, 10 steps and an end step at 60 frames a second.
    EXPECT_EQ(ky_key_frame_last_key_get_f(dancer), 2 * (12 + 16 * 10 + 16) + 1);
    loco_phrase_list_type list = phraselist_alloc();
    EXPECT_TRUE(loco_insert_phrase(&list, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(list.count, 1);
    // The leak check of the fixture and of the sanitizer find the walk generator released.
}

} // namespace

namespace {

// A walk goes along the line between the selection's ends whichever way it points, +x (a
// facing of 270 degrees) included.
TEST_F(GaitorDancer, AWalkGoesTowardsTheEndOfItsSelectionInEveryDirection) {
    for (coord2 end : {coord2{3, 0}, coord2{-3, 0}, coord2{0, 3}, coord2{0, -3}}) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 0, 0, 0, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 29, end.x, end.y, 1));
        gdc_gaitor_dancer_class* g = bound(dancer, 0, 30, 30, PRL_DISTANCE);
        g->turn_on_first_step_set(0);
        walk(g, 4);
        float x = 0, z = 0;
        drf_dancer_frame_location_get(g->walk_dancer_get_f(),
                                      float(ky_key_frame_last_key_get_f(g->walk_dancer_get_f())), &x, &z);
        EXPECT_NEAR(x, end.x, 0.05f) << end.x << ", " << end.y;
        EXPECT_NEAR(z, end.y, 0.05f) << end.x << ", " << end.y;
    }
}

// The walk turns its joint angles into orientations by the quick conversion: over every record of
// a 100-step walk, each joint of the human figure comes within one unit of the plain conversion.
TEST_F(GaitorDancer, AHundredStepWalksOrientationsAreWithinAUnitOfThePlainConversion) {
    auto* g = new recording_gaitor;
    gaitors_.push_back(g);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    ASSERT_EQ(
        g->gaitor_dancer_setup_f(document_, dancer, 0, 1, dc_document_command_stamp_next_get_f(document_), 30, -1), 0);
    walk(g, 100);
    ASSERT_EQ(g->records.size(), size_t(g->walk_frame_count_get_f()));
    int apart = 0;
    std::string first;
    for (const walk_joint_angles& a : walk_joint_angles_all(g->records, human_)) {
        uq_quaternion plain{}, quick{};
        uq_angles_to_quat(&plain, &a.degrees, a.order);
        uq_angles_to_quat_quick(&quick, &a.degrees, a.order);
        const int gaps[4] = {plain.w - quick.w, plain.axis.x - quick.axis.x, plain.axis.y - quick.axis.y,
                             plain.axis.z - quick.axis.z};
        for (const int gap : gaps) {
            if (std::abs(gap) <= 1 || apart++ > 0) continue;
            char name[64] = {}, text[200];
            skj_joint_internal_name_get_e(human_, a.joint, name);
            std::snprintf(text, sizeof text, "%s (%.9g, %.9g, %.9g) order %d: %d units", name, a.degrees.x, a.degrees.y,
                          a.degrees.z, a.order, gap);
            first = text;
        }
    }
    EXPECT_EQ(apart, 0) << "the first: " << first;
}

} // namespace
