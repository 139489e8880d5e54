/*
 * Drives inverse kinematics handles, points fixed to joints of a small figure that are pulled
 * toward goals by turning the joints above them. A handle's chain runs from its joint up to just
 * below the anchor, so the anchor has to be set before the handle is made. A typical test then
 * sets a goal, refreshes the error, runs sweeps or a direct reach, and reads the outcome from the
 * handle's record or from the joint values. The bookkeeping on joints, masks and the handle list
 * is compared as well, since a refused or deleted handle must leave no trace.
 */
#include "ik_skel/ik_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ik_fixture.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

class IkHandles : public IkFixture {
protected:
    // Every joint's settings, to compare before and after.
    std::vector<IK_JOINT_INFO> settings() {
        // L_KNEE is the last joint, so its number plus one is the joint count. The elements start
        // zeroed because same compares raw bytes, padding included.
        std::vector<IK_JOINT_INFO> all(L_KNEE + 1);
        for (int16_t j = 0; j <= L_KNEE; ++j) EXPECT_TRUE(skel_get_joint(skel(), j, &all[j]));
        return all;
    }
    static bool same(const std::vector<IK_JOINT_INFO>& a, const std::vector<IK_JOINT_INFO>& b) {
        // The sizes are compared first, so memcmp never reads past the shorter vector.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
    }
    IK_JOINT_INFO info(int16_t joint) {
        IK_JOINT_INFO i{};
        EXPECT_TRUE(skel_get_joint(skel(), joint, &i));
        return i;
    }
    // A CCD handle made with the anchor given; its id.
    int16_t handle(int16_t joint, coord3 point, int16_t anchor) {
        // The chain is fixed when the handle is made, so the anchor comes first. It stays set
        // afterwards and also applies to handles a test makes directly.
        skel_set_anchor(skel(), anchor);
        const int16_t id = skel_make_handle(skel(), IK_HANDLE_CCD, joint, &point);
        EXPECT_GT(id, 0);
        return id;
    }
    void goal_set(int16_t id, coord3 goal) {
        skel_set_handle_goal(skel(), id, &goal, nullptr, nullptr, nullptr);
        // The error is worked out again after each new goal, before any sweep runs.
        skel_ccd_error(skel(), id);
    }
    float gap(int16_t id) {
        // Reads the handle's stored position and does not evaluate the pose anew. The id must
        // exist, as the pointer is used unchecked.
        const IK_HANDLE* h = skel_find_handle(skel(), id);
        return distance(h->pod.position, h->pod.goal_position);
    }
    // The angle in degrees of a single-axis value about X.
    float x_angle(int16_t joint) {
        quaternion v;
        skel_get_value(skel(), joint, &v);
        // For a turn by t about X the quaternion holds x = sin(t/2) and w = cos(t/2), so twice the
        // arctangent gives t back. With a share about another axis the result is not the joint's
        // full angle.
        return 2 * std::atan2(v.axis.x, v.w) * 180 / std::numbers::pi_v<float>;
    }
    bool turned(int16_t joint) {
        quaternion v;
        skel_get_value(skel(), joint, &v);
        // The threshold corresponds to about 1.6 degrees, so rounding does not count as a turn.
        return v.w < 0.9999f;
    }
    std::vector<uq_quaternion> pose() {
        std::vector<uq_quaternion> p(L_KNEE + 1);
        // Reads values_, the joint values the skeleton was filled from, and does not go through
        // the skeleton.
        sjv_joints_values_orientation_get(values_, p.data(), DT_DATA_HNDL());
        return p;
    }
    static bool same_pose(const std::vector<uq_quaternion>& a, const std::vector<uq_quaternion>& b) {
        return std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
    }
};

TEST_F(IkHandles, AHandleRegistersOnItsChainAndDeletingItUndoesThat) {
    const std::vector<IK_JOINT_INFO> before = settings();
    const int16_t id = handle(R_WRIST, {0.1f, 0, 0}, CHEST);
    const IK_HANDLE* h = skel_find_handle(skel(), id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->joint, R_WRIST);
    EXPECT_EQ(h->method, IK_METHOD_CCD);
    // The shoulder lies at x 0.125 and the handle's point 0.6 further out along the straight arm,
    // which gives 0.725.
    expect_coord(h->pod.position, 0.725f, 1.25f, 0);
    for (int16_t j = 0; j <= L_KNEE; ++j) {
        const bool chain = j == R_WRIST || j == R_ELBOW || j == R_SHOULDER;
        // The path goes on through the anchor up to the root, while the chain stops below the
        // anchor. Each has its own count on the joint.
        const bool path = chain || j == CHEST || j == SPINE || j == PELVIS;
        EXPECT_EQ(bit(h->mask, j), chain) << j;
        EXPECT_EQ(bit(skel()->active_mask, j), chain) << j;
        EXPECT_EQ(info(j).path_count, path ? 1 : 0) << j;
        EXPECT_EQ(info(j).handle_count, chain ? 1 : 0) << j;
        if (chain) {
            EXPECT_EQ(info(j).handle_ids[0], id) << j;
        }
    }
    // Each chain joint takes three consecutive variables, numbered from the top of the chain down;
    // a joint outside the active chains has -1.
    EXPECT_EQ(skel()->var_index[R_SHOULDER], 0);
    EXPECT_EQ(skel()->var_index[R_ELBOW], 3);
    EXPECT_EQ(skel()->var_index[R_WRIST], 6);
    EXPECT_EQ(skel()->var_index[CHEST], -1);

    // A zero point on a joint is its origin seen from its parent; on the root it stays.
    const int16_t elbow = skel_make_handle(skel(), IK_HANDLE_CCD, R_ELBOW, nullptr);
    EXPECT_EQ(skel_find_handle(skel(), elbow)->joint, R_SHOULDER);
    // The elbow's origin lies 0.25 along X from the shoulder, so the handle ends up on the
    // shoulder with that offset as its point.
    expect_coord(skel_find_handle(skel(), elbow)->pod.point, 0.25f, 0, 0);
    const coord3 zero{0, 0, 0};
    const int16_t root = skel_make_handle(skel(), IK_HANDLE_CCD, PELVIS, &zero);
    EXPECT_EQ(skel_find_handle(skel(), root)->joint, PELVIS);
    EXPECT_EQ(skel()->handle_count, 3);
    EXPECT_EQ(skel()->handles->id, root) << "newest first";
    EXPECT_EQ(info(R_SHOULDER).handle_count, 2);

    // With the newest at the head of the list, this order removes a middle entry, then the tail,
    // then the only one left.
    for (int16_t made : {elbow, id, root}) EXPECT_TRUE(skel_delete_handle(skel(), made));
    EXPECT_FALSE(skel_delete_handle(skel(), id));
    // The comparison is bytewise, so deleting must restore even slots that the counts no longer
    // reach.
    EXPECT_TRUE(same(settings(), before));
    EXPECT_TRUE(BM_NULL(skel()->active_mask));
    EXPECT_EQ(skel()->handle_count, 0);
    EXPECT_EQ(skel()->var_index[R_WRIST], -1);
}

TEST_F(IkHandles, ChainsStopBelowTheAnchor) {
    struct Case {
        int16_t anchor;
        std::vector<int16_t> chain;
    };
    // No anchor, the joint itself, or a joint that is not above it gives an empty chain.
    // IK_PHANTOM acts as an anchor above the root, so it is the one case where the root turns too.
    const Case cases[] = {
        {-1, {}},
        {R_WRIST, {}},
        {L_SHOULDER, {}},
        {R_SHOULDER, {R_WRIST, R_ELBOW}},
        {PELVIS, {R_WRIST, R_ELBOW, R_SHOULDER, CHEST, SPINE}},
        {IK_PHANTOM, {R_WRIST, R_ELBOW, R_SHOULDER, CHEST, SPINE, PELVIS}},
    };
    for (const Case& c : cases) {
        bitmask_type mask;
        // The mask starts full, so the function has to clear bits as well as set them. The count
        // together with the members proves the exact set.
        BM_ALL(mask);
        skel_set_drag_mask(skel(), c.anchor, R_WRIST, mask);
        EXPECT_EQ(bitmask_count(mask), static_cast<int16_t>(c.chain.size())) << c.anchor;
        for (int16_t j : c.chain) EXPECT_TRUE(bit(mask, j)) << c.anchor << " " << j;
    }
    // Joints inside a named range are turned through its start only.
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, SPINE, CHEST));
    ASSERT_TRUE(skel_fill(skel(), skeleton_, values_, 0));
    bitmask_type mask;
    skel_set_drag_mask(skel(), PELVIS, R_WRIST, mask);
    EXPECT_FALSE(bit(mask, CHEST));
    EXPECT_TRUE(bit(mask, SPINE));
}

TEST_F(IkHandles, IdsCountUpAcrossSkeletonsAndWrapToOne) {
    IK_SKEL other{};
    ASSERT_TRUE(skel_fill(&other, skeleton_, values_, 0));
    const int16_t first = skel_make_handle(skel(), IK_HANDLE_CCD, PELVIS);
    const int16_t second = skel_make_handle(&other, IK_HANDLE_CCD, PELVIS);
    EXPECT_EQ(second, first == INT16_MAX ? 1 : first + 1);
    // Emptied by hand because the fixture only looks after its own skeleton.
    skel_empty(&other);
    int16_t id = second;
    // Ids are not reused after a deletion, so making and deleting one handle at a time drives the
    // shared counter to its top while the list stays short. The first handle lives on and keeps
    // its id taken.
    while (id != INT16_MAX) {
        id = skel_make_handle(skel(), IK_HANDLE_ORIENTATION, PELVIS);
        ASSERT_GT(id, 0);
        skel_delete_handle(skel(), id);
    }
    // The next would be 1; the first handle holds it when it is 1 itself.
    const int16_t wrapped = skel_make_handle(skel(), IK_HANDLE_CCD, PELVIS);
    EXPECT_EQ(wrapped, first == 1 ? 2 : 1);
    EXPECT_EQ(skel_find_handle(skel(), first)->id, first);
}

TEST_F(IkHandles, AJointTakesNineHandlesAndRefusesTheTenthWholly) {
    // Every wrist handle also counts on the elbow and the shoulder, so all three joints are full
    // although each handle sits on the wrist.
    for (int i = 0; i < IK_MAX_JOINT_HANDLES; ++i) handle(R_WRIST, {0.1f, 0, 0}, CHEST);
    const std::vector<IK_JOINT_INFO> full = settings();
    const int16_t count = skel()->handle_count;
    const coord3 tip{0.1f, 0, 0};
    EXPECT_EQ(skel_make_handle(skel(), IK_HANDLE_CCD, R_ELBOW, &tip), -1);
    EXPECT_TRUE(em_error_occurred_f());
    // The refusal must come before anything is registered, or some chain joints would keep a count
    // for a handle that does not exist.
    EXPECT_TRUE(same(settings(), full));
    EXPECT_EQ(skel()->handle_count, count);
    em_error_reset();
    // A chain that misses the full joints is still made.
    EXPECT_GT(handle(L_WRIST, {0.1f, 0, 0}, CHEST), 0);
    // The first call passes an unknown kind, the second a joint one past the last.
    EXPECT_EQ(skel_make_handle(skel(), 7, R_WRIST, &tip), -1);
    EXPECT_EQ(skel_make_handle(skel(), IK_HANDLE_CCD, L_KNEE + 1, &tip), -1);
}

TEST_F(IkHandles, SweepsBringAHandToAReachableGoal) {
    const int16_t id = handle(R_WRIST, {0.1f, 0, 0}, CHEST);
    // The goal is about 0.37 from the shoulder, well within the arm's 0.6, so the sweeps can reach
    // it.
    goal_set(id, {0.325f, 1.55f, 0.1f});
    float last = gap(id);
    skel_ccd_solve(skel());
    EXPECT_LT(gap(id), last) << "one sweep moves the hand toward the goal";
    for (int sweep = 0; sweep < 100; ++sweep) {
        last = gap(id);
        skel_ccd_solve(skel());
        // No sweep may move the hand away again; the slack covers rounding.
        EXPECT_LE(gap(id), last + 1e-4f) << sweep;
    }
    // Handles count as arrived within 0.01 (a squared error of 1e-4).
    EXPECT_LT(gap(id), 0.01f);
    // The handle's own record agrees with the pose it was turned into.
    SKEL_POD now;
    // Evaluates the handle from the joint values, which would show a stored position that has
    // drifted from the pose over many sweeps.
    ASSERT_TRUE(skel_eval_handle(skel(), id, &now));
    EXPECT_NEAR(distance(now.position, skel_find_handle(skel(), id)->pod.position), 0.0f, 1e-3f);
    EXPECT_EQ(x_angle(CHEST), 0.0f) << "above the anchor nothing turns";
}

TEST_F(IkHandles, AGoalOnTheEffectorChangesNothing) {
    const int16_t id = handle(R_WRIST, {0.1f, 0, 0}, PELVIS);
    // Bending the elbow first makes sure the test does not merely pass on an untouched rest pose.
    value_set(R_ELBOW, turn(30, {0, 0, 1}));
    SKEL_POD now;
    skel_eval_handle(skel(), id, &now);
    goal_set(id, now.position);
    const std::vector<uq_quaternion> before = pose();
    skel_ccd_solve(skel());
    // The poses are compared byte by byte, so even a rounding-sized correction would fail.
    EXPECT_TRUE(same_pose(pose(), before));
}

TEST_F(IkHandles, LimitsStopSweepsAtTheEdgeOfTheRange) {
    // Only the elbow turns, about X within -10..10; the goal asks for 90 degrees.
    for (char axis = 0; axis < 3; ++axis) {
        skj_joint_angle_axis_lock_set(skeleton_, R_SHOULDER, axis, true);
        skj_joint_angle_axis_lock_set(skeleton_, R_WRIST, axis, true);
        skj_joint_angle_axis_lock_set(skeleton_, R_ELBOW, axis, axis != 0);
    }
    // The upper limit comes before the lower one.
    skj_joint_limits_set(skeleton_, R_ELBOW, 0, 10, -10);
    skel_limits(skel(), 1);
    const int16_t id = handle(R_WRIST, {0, 0.1f, 0}, CHEST);
    const coord3 start = skel_find_handle(skel(), id)->pod.position;
    // The handle's point stands 0.1 from the wrist along Y, and a quarter turn about X would carry
    // it to Z: that is 0.1 down and 0.1 forward from the start.
    goal_set(id, {start.x, start.y - 0.1f, start.z + 0.1f});
    for (int sweep = 0; sweep < 20; ++sweep) {
        skel_ccd_solve(skel());
        EXPECT_LE(std::fabs(x_angle(R_ELBOW)), 10.01f) << sweep;
    }
    EXPECT_NEAR(x_angle(R_ELBOW), 10.0f, 0.01f);
    for (int sweep = 0; sweep < 5; ++sweep) {
        skel_ccd_solve(skel());
        EXPECT_NEAR(x_angle(R_ELBOW), 10.0f, 0.01f) << "at the limit sweeps go no further";
    }
    // The locked joints never turned; the wrist's handle moved with the elbow.
    quaternion v;
    for (int16_t j : {R_SHOULDER, R_WRIST}) {
        skel_get_value(skel(), j, &v);
        EXPECT_EQ(v.w, 1.0f) << j;
    }
    // Ten degrees on a radius of 0.1 move the point by about 0.017.
    EXPECT_GT(distance(skel_find_handle(skel(), id)->pod.position, start), 0.01f);
}

TEST_F(IkHandles, ReachingMeetsAGoalAtOnceAndBendsAStraightArmWithinItsLimits) {
    // The arm lies straight along x from the shoulder (0.125, 1.25, 0); its tip, 0.6 out, is the
    // handle's point. The first goal lies on that line, where no sweep of its own turns a joint.
    const struct {
        // The elbow is 0.25 from the shoulder and the tip 0.35 from the elbow, so goals between
        // 0.1 and 0.6 from the shoulder can be met. The three used here lie at about 0.33, 0.44
        // and 0.45.
        coord3 goal;
        bool limits;
    } cases[] = {
        {{0.45f, 1.25f, 0}, false}, {{0.45f, 1.25f, 0}, true}, {{0.3f, 1.6f, 0.2f}, false},
        {{0.125f, 0.8f, 0}, false}, {{0.125f, 0.8f, 0}, true},
    };
    const auto straighten = [&] {
        // A turn by 0 degrees is the identity, which puts back the straight arm that the previous
        // case bent.
        for (int16_t j : {R_SHOULDER, R_ELBOW, R_WRIST}) value_set(j, turn(0, {1, 0, 0}));
    };
    for (const auto& c : cases) {
        straighten();
        skj_joint_limits_set(skeleton_, R_SHOULDER, 2, 90, -90);
        // The elbow may turn about Z only from 0 to 150 degrees, so bending it the other way is
        // not allowed. The locks below leave it no other axis and hold the wrist still.
        skj_joint_limits_set(skeleton_, R_ELBOW, 2, 150, 0);
        for (char axis = 0; axis < 3; ++axis) {
            skj_joint_angle_axis_lock_set(skeleton_, R_WRIST, axis, true);
            skj_joint_angle_axis_lock_set(skeleton_, R_ELBOW, axis, axis != 2);
        }
        skel_limits(skel(), c.limits);
        const int16_t id = handle(R_WRIST, {0.1f, 0, 0}, CHEST);
        goal_set(id, c.goal);
        // The result is a squared distance, so 1e-8 matches the gap of 1e-4 checked next.
        EXPECT_LT(skel_ccd_reach_f(skel(), id), 1e-8f) << c.goal.x << " " << c.goal.y << " limits " << c.limits;
        EXPECT_LT(gap(id), 1e-4f) << c.goal.x << " " << c.goal.y;
        if (c.limits) {
            quaternion elbow;
            skel_get_value(skel(), R_ELBOW, &elbow);
            // Taken about Z, the elbow's one free axis; the sign tells which way it bent.
            const float z = 2 * std::atan2(elbow.axis.z, elbow.w) * 180 / std::numbers::pi_v<float>;
            EXPECT_GE(z, -0.01f) << "the elbow bends only its own way";
            EXPECT_LE(z, 150.01f);
        }
        // Removed so that the next case has just one handle pulling on the arm.
        skel_delete_handle(skel(), id);
    }
    // Out of reach the arm stays straight, pointing at the goal.
    straighten();
    skel_limits(skel(), 0);
    const int16_t id = handle(R_WRIST, {0.1f, 0, 0}, CHEST);
    goal_set(id, {2.0f, 1.25f, 0});
    // The tip stays at x 0.725 and the goal is at 2.0, so the squared error is 1.275 squared,
    // about 1.63.
    EXPECT_NEAR(skel_ccd_reach_f(skel(), id), 1.275f * 1.275f, 1e-3f);
    EXPECT_EQ(skel_ccd_reach_f(skel(), -5), 0.0f) << "no such handle";
}

TEST_F(IkHandles, ALockedHandStaysWhileTheOtherReaches) {
    // Both chains run down from the pelvis: the spine and chest turn for both hands.
    const int16_t right = handle(R_WRIST, {0.1f, 0, 0}, PELVIS);
    const int16_t left = handle(L_WRIST, {-0.1f, 0, 0}, PELVIS);
    // A null result goes with success here: the lock takes hold, as the goal set to the hand's
    // present place shows. The solver test gets null too, but with an error raised, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(skel_lock(skel(), left, 1.0f, 0.0f, nullptr), nullptr);
    expect_coord(skel_find_handle(skel(), left)->pod.goal_position, -0.725f, 1.25f, 0);
    goal_set(right, {0.5f, 1.5f, 0.3f});
    for (int sweep = 0; sweep < 50; ++sweep) skel_ccd_solve(skel());
    // The goal lies about 0.54 from the shoulder at rest, just inside the arm's reach.
    EXPECT_LT(gap(right), 0.01f);
    // The spine and chest are shared, so turning them for the right hand also moves the left, and
    // the left arm has to make up for it.
    EXPECT_LT(gap(left), 0.01f);
    EXPECT_TRUE(turned(R_SHOULDER));
}

TEST_F(IkHandles, DraggingTheFigurePlantsItsPivots) {
    // The view's whole-figure drag: the root anchors; the knee is a pivot with a locked handle.
    skel_set_anchor(skel(), PELVIS);
    ASSERT_TRUE(skel_toggle_pivot(skel(), R_KNEE));
    const int16_t foot = handle(R_KNEE, {0, -0.5f, 0}, PELVIS);
    EXPECT_EQ(skel_lock(skel(), foot, 1.0f, 1.0f, nullptr), nullptr);
    SKELPIVOT planted;
    // Taken before the body moves, as the place the knee has to keep.
    ASSERT_TRUE(skel_get_pivot_data(skel(), 0, &planted));
    coord3 location;
    for (int event = 0; event < 10; ++event) {
        skel_get_location(skel(), &location);
        // Ten events ask for 0.1 down and 0.1 sideways in all, in steps small enough for a single
        // sweep each.
        location.y -= 0.01f;
        location.x += 0.01f;
        skel_set_location(skel(), &location);
        skel_pull_handle(skel(), foot, nullptr);
        skel_ccd_solve(skel());
        // Aligning comes last, once the sweep has turned the leg for the new body position, so
        // each event ends with the pivot back in its place.
        skel_align_pivots(skel(), 0);
    }
    expect_coord(origin(R_KNEE), planted.position.x, planted.position.y, planted.position.z, 1e-4f);
    skel_get_location(skel(), &location);
    EXPECT_LT(location.y, 1.0f) << "the body went down";
    EXPECT_TRUE(turned(R_HIP)) << "the leg bent";
}

TEST_F(IkHandles, PullingMovesTheGoalByTheOffset) {
    const int16_t id = handle(R_WRIST, {0.1f, 0, 0}, CHEST);
    const coord3 offset{0, 0.2f, 0};
    skel_pull_handle(skel(), id, &offset);
    const IK_HANDLE* h = skel_find_handle(skel(), id);
    // Before the pull the goal lay on the handle itself, so the offset of 0.2 adds straight to its
    // height of 1.25.
    expect_coord(h->pod.goal_position, 0.725f, 1.45f, 0);
    // The error is the squared distance: 0.2 squared is 0.04.
    EXPECT_NEAR(h->pod.error, 0.04f, 1e-5f);
    EXPECT_STREQ(skel_handle_name(skel(), id), ("Right_Wrist." + std::to_string(id)).c_str());
    // An unknown id gives an empty string and not null, so the result can be printed unchecked.
    EXPECT_STREQ(skel_handle_name(skel(), -5), "");
}

TEST_F(IkHandles, DependenciesAddTheChainsThatMeetTheMaskGiven) {
    const int16_t right = handle(R_WRIST, {0.1f, 0, 0}, CHEST);
    handle(L_WRIST, {-0.1f, 0, 0}, CHEST);
    handle(R_SHOULDER, {0.1f, 0, 0}, SPINE); // meets only what the right hand's chain added
    bitmask_type mask{};
    bitmask_setrange(mask, R_WRIST, 1);
    // The mask holds just the right wrist, so the right hand's chain joins it. The third handle's
    // chain, shoulder and chest, meets the mask only at the shoulder that was just added and must
    // stay out; the left arm meets nothing.
    skel_dependencies(skel(), mask);
    bitmask_type chain;
    ASSERT_TRUE(skel_get_handle_mask(skel(), right, chain));
    // The exclusive or leaves no bits only when both masks hold the same joints.
    bitmask_xor(chain, mask);
    EXPECT_TRUE(BM_NULL(chain));
}

TEST_F(IkHandles, SolverLocksNeedAConnectorAndLeaveNothingWithoutOne) {
    const coord3 tip{0.1f, 0, 0};
    skel_set_anchor(skel(), CHEST);
    const int16_t id = skel_make_handle(skel(), IK_HANDLE_POINT, R_WRIST, &tip);
    ASSERT_GT(id, 0);
    // This kind of handle is worked by the solver and not by sweeps, so locking it takes a
    // connector, and none is passed here.
    EXPECT_EQ(skel_find_handle(skel(), id)->method, IK_METHOD_SOLVER);
    EXPECT_EQ(skel_lock(skel(), id, 1, 1, nullptr), nullptr);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(skel_get_constraints(), nullptr);
    EXPECT_FALSE(skel_handle_is_constrained(skel(), id));
    EXPECT_EQ(info(R_WRIST).constraint_count, 0);
    // With no constraint made, switching constraints on and off must not leave the skeleton in a
    // world.
    skel_enable_constraints(skel(), 1);
    skel_enable_constraints(skel(), 0);
    EXPECT_FALSE(skel()->in_world);

    // The Jacobian: a column per free axis of the chain, each the axis crossed with the arm.
    smx* jacobian = sparse_create(3, 9);
    // Three rows for x, y and z, and nine columns for three joints with three axes each, in the
    // order of var_index.
    skel_handle_jacobian(skel_find_handle(skel(), id), jacobian);
    // The elbow's axes come X, Z, Y (its twist axis +Y last): column 3 + 1 is about Z.
    const float arm = 0.35f; // elbow to the wrist's tip along X
    EXPECT_NEAR(jacobian->data[0 * 9 + 4], 0.0f, 1e-6f);
    // The axis Z crossed with an arm of 0.35 along X points along Y, so only the y row of this
    // column is filled.
    EXPECT_NEAR(jacobian->data[1 * 9 + 4], arm, 1e-5f);
    EXPECT_NEAR(jacobian->data[2 * 9 + 4], 0.0f, 1e-6f);
    EXPECT_EQ(jacobian->block_count, 3);
    // These matrices do not belong to the fixture, so the test frees them itself.
    sparse_free(jacobian);
    smx* narrow = sparse_create(3, 5);
    skel_handle_jacobian(skel_find_handle(skel(), id), narrow);
    // The shoulder's columns 0 to 2 fit into five; the elbow would need 3 to 5 and is left out
    // whole.
    EXPECT_EQ(narrow->block_count, 1) << "runs that do not fit are left out";
    sparse_free(narrow);
}

} // namespace
