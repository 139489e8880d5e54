// Walks on the built-in human figure read back from the dancer frame by frame, as the stage and
// camera windows pose and place it (pinned to the floor by its lowest point): the feet on the
// floor where the figure stands on them, every landing on the heel, the swing foot clear of the
// floor, no joint snapping when the legs change roles, a still first frame and a quiet close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "walk_generator/gaitor_dancer.h"

namespace {

constexpr float kDegrees = 57.29578f;
constexpr float kOnFloor = 0.005f; // metres: a point this close to the floor stands on it

// The feet of the human figure: the foot's part holds the heel and the ball, the toes' part the tip.
struct foot_joints {
    int16_t foot, toes;
};
constexpr foot_joints kRight{38, 39}, kLeft{42, 43};

// Where a foot meets the floor (the middles of the bottom edges of its heel, ball and toe tip)
// and the lowest corner of its two parts, in metres; the floor is y = 0.
struct foot_points {
    coord3 heel, ball, toe;
    float lowest;
};
using foot_track = std::vector<foot_points>;

struct walk_frames {
    foot_track right, left;
    std::vector<coord3> root;                     // where the figure's root joint is
    std::vector<std::vector<uq_quaternion>> pose; // every joint's own rotation, frame by frame
    std::vector<char> keyed;                      // the frame is a body key
    std::vector<int32_t> step_end;                // last frame of each step
    std::vector<char> right_swings;               // per step: the right leg swung
    int32_t double_support = 0;                   // frames of a steady step's double support

    int32_t frames() const { return static_cast<int32_t>(pose.size()); }
    int32_t step_first(size_t step) const { return step == 0 ? 0 : step_end[step - 1] + 1; }
    const foot_track& swing(size_t step) const { return right_swings[step] ? right : left; }
    const foot_track& stance(size_t step) const { return right_swings[step] ? left : right; }
};

struct walk_case {
    const char* name;
    float velocity;         // metres a minute; 0 the default gait
    uint8_t important_only; // only the important frames of each step are keys
};
constexpr walk_case kWalks[] = {{"default", 0, 0}, {"fast", 140, 0}, {"important frames only", 0, 1}};

// A six-step walk of the human figure at 30 frames a second written into a dancer, read back.
class WalkOnFigure : public FigureFilesFixture {
protected:
    void SetUp() override {
        FigureFilesFixture::SetUp();
        dnd_dance_document_initialize();
        built_in_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
        DT_DATA_HNDL dance = dn_dance_create_f(document_);
        ASSERT_TRUE(dance);
        dc_document_data_hndl_set(document_, dance);
    }
    void TearDown() override {
        if (DT_DATA_HNDL undo = dc_document_undo_data_get_f(document_)) dt_data_dispose(undo);
        dc_document_undo_data_set(document_, nullptr);
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        FigureFilesFixture::TearDown();
    }

    walk_frames walked(const walk_case& c) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
        auto* g = new gdc_gaitor_dancer_class;
        walk_frames w;
        EXPECT_EQ(
            g->gaitor_dancer_setup_f(document_, dancer, 0, 1, dc_document_command_stamp_next_get_f(document_), 30, -1),
            0);
        if (c.velocity > 0) g->old_parameters_set_f(c.velocity, 0, 0);
        g->include_start_step_set(1);
        g->include_end_step_set(1);
        g->important_frames_only_set(c.important_only);
        g->step_count_set(6);
        g->start_pose_setup_f();
        EXPECT_EQ(g->walk_do_f(), 0);
        EXPECT_FALSE(g->walk_insert_e());
        const int32_t frames = g->walk_frame_count_get_f();
        w.double_support = g->engine_get_f().frnum_endds;
        g->dispose();
        for (int32_t f = 0; f < frames; ++f) {
            read_frame(dancer, f, &w);
            w.keyed.push_back(drf_dancer_frame_is_key_f(dancer, f, DT_DATA_KIND_KEY_BODY_ANGLES));
            if (drf_dancer_frame_is_key_f(dancer, f, GDC_KIND_LEG)) {
                w.step_end.push_back(f);
                w.right_swings.push_back(kfd_key_frame_char_get_f(dancer, GDC_KIND_LEG, f, 0) == 1);
            }
        }
        return w;
    }

    static void read_frame(DT_DATA_HNDL dancer, int32_t f, walk_frames* w) {
        SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
        SJV_VALUES_HNDL pose = drf_dance_frame_joints_values_get_include_facing_f(dancer, f);
        ASSERT_TRUE(pose);
        const float scale = dr_dancer_scale_get_f(dancer) * sk_skeleton_unitize_scale_factor_get_f(skeleton);
        coord3 place{};
        drf_dancer_frame_location_get(dancer, static_cast<float>(f), &place.x, &place.z);
        place.y = drf_dancer_frame_value_get_f(dancer, static_cast<float>(f), DRF_VALUE_ALTITUDE_ON_FLOOR);
        // A point of a joint's part (2.14 units of the part's box) in the world.
        auto world = [&](int16_t joint, float x, float y, float z) {
            const coord3 local{x / 16384.0f, y / 16384.0f, z / 16384.0f};
            coord3 out{};
            sjv_joint_coord_transform(pose, joint, &local, &out, 1);
            return coord3{place.x + scale * out.x, place.y + scale * out.y, place.z + scale * out.z};
        };
        auto edge = [&](int16_t joint, const UN_COORD3* c, int16_t y, int16_t z) {
            const coord3 a = world(joint, c[0].x, y, z), b = world(joint, c[1].x, y, z);
            return coord3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        };
        auto foot = [&](foot_joints j) {
            foot_points p{};
            p.lowest = 1e9f;
            UN_COORD3 c[2];
            for (int16_t joint : {j.foot, j.toes}) {
                o3_object_unit_bounds_get(skj_joint_object_3d_get_f(skeleton, joint), c);
                for (int i = 0; i < 8; ++i)
                    p.lowest = std::min(p.lowest, world(joint, c[i & 1].x, c[(i >> 1) & 1].y, c[(i >> 2) & 1].z).y);
            }
            // Forward is -z: the heel is the back of the foot's part, the ball its front.
            o3_object_unit_bounds_get(skj_joint_object_3d_get_f(skeleton, j.foot), c);
            p.heel = edge(j.foot, c, c[0].y, c[1].z);
            p.ball = edge(j.foot, c, c[0].y, c[0].z);
            o3_object_unit_bounds_get(skj_joint_object_3d_get_f(skeleton, j.toes), c);
            p.toe = edge(j.toes, c, c[0].y, c[0].z);
            return p;
        };
        w->root.push_back(world(0, 0, 0, 0));
        w->right.push_back(foot(kRight));
        w->left.push_back(foot(kLeft));
        std::vector<uq_quaternion> joints(static_cast<size_t>(skj_joint_count_get_f(skeleton)));
        for (size_t j = 0; j < joints.size(); ++j) sjv_joint_orientation_get(pose, static_cast<int16_t>(j), &joints[j]);
        w->pose.push_back(joints);
        sjv_joints_values_dispose(pose);
    }

    int32_t document_ = -1;
};

float floor_distance(const coord3& a, const coord3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The angle (degrees) a joint turns from one pose to the next.
float turn(const uq_quaternion& a, const uq_quaternion& b) {
    const double dot =
        (double(a.w) * b.w + double(a.axis.x) * b.axis.x + double(a.axis.y) * b.axis.y + double(a.axis.z) * b.axis.z) /
        (16384.0 * 16384.0);
    return static_cast<float>(2 * std::acos(std::min(1.0, std::fabs(dot))) * kDegrees);
}

// The most any joint but those listed turns from frame f - 1 to f, over the frames [first, last].
float most_turn(const walk_frames& w, int32_t first, int32_t last, std::vector<int16_t> except = {}) {
    float most = 0;
    for (int32_t f = std::max(first, 1); f <= last; ++f)
        for (size_t j = 0; j < w.pose[f].size(); ++j)
            if (std::find(except.begin(), except.end(), static_cast<int16_t>(j)) == except.end())
                most = std::max(most, turn(w.pose[f - 1][j], w.pose[f][j]));
    return most;
}

constexpr coord3 foot_points::*kContacts[] = {&foot_points::heel, &foot_points::ball, &foot_points::toe};

TEST_F(WalkOnFigure, TheStanceFootStandsOnTheFloorWithoutSliding) {
    for (const walk_case& c : kWalks) {
        const walk_frames w = walked(c);
        for (size_t step = 0; step < w.step_end.size(); ++step) {
            const foot_track& foot = w.stance(step);
            for (int32_t f = w.step_first(step); f <= w.step_end[step]; ++f) {
                // Between the important frames the dance's interpolation, not the walk, moves the
                // figure: there only the keys themselves are the walk's.
                if (c.important_only && !w.keyed[f]) continue;
                EXPECT_LE(foot[f].lowest, kOnFloor) << c.name << ": the stance foot is in the air at frame " << f;
            }
            // Each point of it that rests on the floor stays where it came down.
            for (coord3 foot_points::*point : kContacts)
                for (int32_t f = w.step_first(step), down = -1; f < w.frames() && (f <= w.step_end[step] || down >= 0);
                     ++f) {
                    if ((foot[f].*point).y > kOnFloor) {
                        down = -1;
                        continue;
                    }
                    if (down < 0) down = f;
                    EXPECT_LT(floor_distance(foot[f].*point, foot[down].*point), c.important_only ? 0.015f : 0.01f)
                        << c.name << ": the stance foot slides from frame " << down << " to " << f;
                }
        }
    }
}

TEST_F(WalkOnFigure, EveryLandingIsOnTheHeelAndTheSwingFootClearsTheFloor) {
    for (const walk_case& c : kWalks) {
        const walk_frames w = walked(c);
        for (size_t step = 0; step + 1 < w.step_end.size(); ++step) {
            const foot_track& foot = w.swing(step);
            int32_t f = w.step_first(step);
            while (foot[f].lowest <= kOnFloor) ++f; // until it has left the floor
            const int32_t lifted = f;
            int32_t heel = -1, toe = -1;
            for (; f <= w.step_end[step + 1] && (heel < 0 || toe < 0); ++f) {
                if (heel < 0 && foot[f].heel.y <= kOnFloor) heel = f;
                if (toe < 0 && foot[f].toe.y <= kOnFloor) toe = f;
            }
            ASSERT_GE(heel, 0) << c.name << " step " << step;
            EXPECT_TRUE(toe < 0 || heel <= toe)
                << c.name << " step " << step << ": the toe lands at " << toe << ", the heel at " << heel;
            // Until the heel comes down for the landing, nothing of the foot skims the floor.
            for (int32_t g = lifted; g < heel - 2; ++g)
                EXPECT_GT(w.swing(step)[g].lowest, step == 0 ? kOnFloor : 0.0075f) << c.name << " frame " << g;
        }
    }
}

TEST_F(WalkOnFigure, NoJointSnapsWhenTheLegsChangeRoles) {
    for (const walk_case& c : kWalks) {
        const walk_frames w = walked(c);
        const size_t steps = w.step_end.size();
        for (size_t step = 1; step < steps; ++step) {
            const int32_t strike = w.step_first(step);
            EXPECT_LE(most_turn(w, strike, strike), 12.0f) << c.name << ": a joint snaps at frame " << strike;
            if (c.velocity > 0 || step + 1 == steps) continue;
            // Steady steps at the default pace: no joint turns faster than 12 degrees a frame, the
            // landing knee taking the weight included; only the trailing toes bend faster in
            // double support, as the push-off plans them.
            const int32_t toe_off = strike + w.double_support;
            EXPECT_LE(most_turn(w, toe_off + 1, w.step_end[step]), 12.0f) << c.name << " step " << step;
            EXPECT_LE(most_turn(w, strike + 1, toe_off, {39, 43}), 12.0f) << c.name << " step " << step;
            EXPECT_LE(most_turn(w, strike + 1, toe_off), 20.0f) << c.name << " step " << step;
        }
    }
}

TEST_F(WalkOnFigure, TheWalkStartsStillAndClosesQuietly) {
    for (const walk_case& c : kWalks) {
        const walk_frames w = walked(c);
        const foot_track& standing = w.stance(0);
        for (coord3 foot_points::*point : kContacts) {
            const coord3 a = standing[0].*point, b = standing[1].*point;
            const float moved = std::hypot(floor_distance(a, b), a.y - b.y);
            // Frame 1 of the important frames only lies between keys 0 and 3: see above.
            if (!c.important_only) {
                EXPECT_LT(moved, 0.005f) << c.name << ": the standing foot moves at frame 1";
            }
            EXPECT_LT(floor_distance(a, b), 0.005f) << c.name << ": the standing foot slides at frame 1";
        }
        // From the last toe-off to the closing standing frame no joint moves more than in a steady step.
        const size_t end = w.step_end.size() - 1;
        int32_t toe_off = w.step_first(end);
        while (w.swing(end)[toe_off].lowest <= kOnFloor) ++toe_off;
        EXPECT_LE(most_turn(w, toe_off, w.frames() - 1), most_turn(w, w.step_first(1), w.step_end[end - 1])) << c.name;
        EXPECT_EQ(w.frames() - 1, w.step_end[end]);
    }
}

TEST_F(WalkOnFigure, TheBodyKeepsItsPaceThroughEachStep) {
    for (const walk_case& c : kWalks) {
        const walk_frames w = walked(c);
        // The steady steps, after the first heel strike ends the start step's speeding up.
        const int32_t first = w.step_first(1) + 1, last = w.step_end[w.step_end.size() - 2];
        const float mean = floor_distance(w.root[last], w.root[first - 1]) / static_cast<float>(last - first + 1);
        // The body slows over the standing leg and speeds up into the next step by a fifth at most.
        for (int32_t f = first; f <= last; ++f)
            EXPECT_NEAR(floor_distance(w.root[f], w.root[f - 1]), mean, 0.25f * mean) << c.name << " frame " << f;
    }
}

} // namespace
