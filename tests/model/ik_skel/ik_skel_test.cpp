/*
 * Checks the skeleton layer of the inverse kinematics against the pose and skeleton code beneath
 * it. The tests work on one filled record, reached through skel(), beside the fixture's skeleton_
 * and values_. Changes are made through the skel_ calls or straight on the skeleton, and the
 * results are read back as matrices, orientations, masks or settings. Order matters: the record
 * keeps computed matrices behind xforms_valid, and what skel_fill derives from a skeleton is
 * renewed by filling again. Tests that refill or empty the record therefore set it up again before
 * relying on it.
 */
#include "ik_skel/ik_skel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ik_fixture.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

class IkSkeleton : public IkFixture {};

TEST_F(IkSkeleton, WorldMatricesFollowThePoseFromTheFiguresLocation) {
    // Turns about three different axes do not commute, so joining the joints in the wrong order
    // would show up in the matrices.
    value_set(CHEST, turn(90, {0, 0, 1}));
    value_set(R_ELBOW, turn(-30, {0, 1, 0}));
    value_set(PELVIS, turn(20, {1, 0, 0}));
    const coord3 location{0.5f, 1, -2};
    skel_set_location(skel(), &location);
    const matrix* xforms = skel_dof_xforms(skel(), 0);
    for (int16_t j = 0; j <= L_KNEE; ++j) {
        // The pose's own evaluation places joints with the root at the origin.
        coord3 expected{0, 0, 0};
        // The point is transformed in place: the joint's own origin goes in and its place in the
        // figure comes out. The location is then added by hand, since the pose knows nothing of
        // it.
        sjv_joint_coord_transform(values_, j, &expected, &expected, 1);
        // Its 2.14 values are not quite unit: it scales by their length, the IK does not.
        expect_coord(origin(j), expected.x + 0.5f, expected.y + 1, expected.z - 2, 2e-4f);
        quaternion world;
        sjv_joint_total_xfms_get(values_, j, &world);
        for (int16_t axis = 0; axis < 3; ++axis) {
            // Row number axis of a joint's matrix must be the image of that unit vector, which
            // means points are multiplied as row vectors.
            coord3 unit{0, 0, 0}, turned;
            (axis == 0 ? unit.x : axis == 1 ? unit.y : unit.z) = 1;
            qt_xform(&world, &turned, 1, &unit);
            expect_coord({xforms[j][axis][0], xforms[j][axis][1], xforms[j][axis][2]}, turned.x, turned.y, turned.z,
                         2e-4f);
        }
    }
    // skel_locate overwrites a point given in the wrist's own coordinates with its world position.
    // A point off the joint's origin makes the wrist's rotation count as well as its place.
    coord3 tip{0.1f, 0, 0};
    skel_locate(skel(), R_WRIST, &tip);
    coord3 expected{0.1f, 0, 0};
    sjv_joint_coord_transform(values_, R_WRIST, &expected, &expected, 1);
    expect_coord(tip, expected.x + 0.5f, expected.y + 1, expected.z - 2, 2e-4f);
}

TEST_F(IkSkeleton, MatricesAreRecomputedOnlyAfterAChangeMadeThroughIt) {
    expect_coord(origin(R_SHOULDER), 0.125f, 1.25f, 0);
    // Asking for an origin has brought the matrices up to date, so the flag is set from here until
    // a change through the record clears it.
    EXPECT_TRUE(skel()->xforms_valid);
    // A change behind its back is not seen until the next change made through it.
    const coord3 moved{0, 0.5f, 0};
    skj_joint_offset_set_e(skeleton_, SPINE, &moved);
    expect_coord(origin(R_SHOULDER), 0.125f, 1.25f, 0);
    // The head is not above the shoulder, so its turn cannot move it. The rise from 1.25 to 1.625
    // is the spine's offset, changed earlier and picked up only now.
    value_set(HEAD, turn(10, {0, 1, 0}));
    EXPECT_FALSE(skel()->xforms_valid);
    expect_coord(origin(R_SHOULDER), 0.125f, 1.625f, 0);
    // The skeleton already holds this offset, yet setting it again still marks the matrices stale:
    // the call does not skip equal values.
    skel_set_offset(skel(), SPINE, &moved);
    EXPECT_FALSE(skel()->xforms_valid);

    matrix accumulated;
    // Taken while the stored matrices are stale, so the product accumulated for one joint is
    // compared with matrices brought up to date afterwards.
    skel_accumulate_xforms(skel(), R_WRIST, accumulated);
    const matrix* xforms = skel_dof_xforms(skel(), 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(accumulated[r][c], xforms[R_WRIST][r][c], 1e-5f);
}

TEST_F(IkSkeleton, ThePhantomStandsAboveTheRoot) {
    EXPECT_EQ(skel_get_parent(skel(), PELVIS), IK_PHANTOM);
    EXPECT_EQ(skel_get_parent(skel(), IK_PHANTOM), -1);
    EXPECT_EQ(skel_get_parent(skel(), R_ELBOW), R_SHOULDER);
    // A joint number just past the last one gives -1 as well, so -1 means either the top of the
    // chain or no such joint.
    EXPECT_EQ(skel_get_parent(skel(), L_KNEE + 1), -1);
    bitmask_type mask;
    // The mask includes the joint itself and leaves out the phantom, so the pelvis yields exactly
    // one bit.
    skel_get_ancestors(skel(), PELVIS, mask, 0);
    EXPECT_EQ(bitmask_count(mask), 1);
    EXPECT_TRUE(bit(mask, PELVIS));
    skel_get_ancestors(skel(), R_WRIST, mask, 0);
    EXPECT_EQ(bitmask_count(mask), 6); // wrist, elbow, shoulder, chest, spine and pelvis
    skel_get_ancestors(skel(), IK_PHANTOM, mask, 0);
    EXPECT_TRUE(BM_NULL(mask));
    quaternion identity;
    skel_orientation(skel(), IK_PHANTOM, &identity);
    // For a unit quaternion w = 1 leaves no room for x, y or z, so this one component is enough to
    // prove the identity.
    EXPECT_EQ(identity.w, 1.0f);
}

TEST_F(IkSkeleton, TheWalkOpensAndClosesEachBranch) {
    // The pelvis and the chest have three children each, every child's subtree bracketed.
    struct Event {
        int16_t event, joint;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> seen;
    // The callback captures nothing, so the list it appends to has to travel through args.
    const skel_traverse_function record = [](int16_t event, IK_SKEL*, int16_t joint, void* args) {
        static_cast<std::vector<Event>*>(args)->push_back({event, joint});
    };
    // With post 0 a parent is reported before its children, with post 1 after them.
    for (int16_t post : {0, 1}) {
        seen.clear();
        skel_traverse(skel(), record, post, &seen);
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen.front(), (Event{IK_EVENT_PUSH, -1}));
        EXPECT_EQ(seen.back(), (Event{IK_EVENT_POP, -1}));
        std::vector<int16_t> order;
        for (const Event& e : seen)
            if (e.event == IK_EVENT_JOINT) order.push_back(e.joint);
        ASSERT_EQ(order.size(), 15u);
        auto at = [&](int16_t j) { return std::find(order.begin(), order.end(), j) - order.begin(); };
        // Starts at the spine because the pelvis has the phantom for a parent, not another joint
        // of the figure.
        for (int16_t j = SPINE; j <= L_KNEE; ++j) {
            const int16_t parent = skel_get_parent(skel(), j);
            EXPECT_EQ(at(parent) < at(j), post == 0) << j;
        }
        // The head, alone below the neck, is not bracketed.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), Event{IK_EVENT_PUSH, -1}), 1 + 3 + 3);
    }
}

TEST_F(IkSkeleton, DegreesOfFreedomPutTheTwistAxisLast) {
    struct Case {
        const char* name;
        bool locked[3];
        sk_joint_axis_type twist;
        std::vector<int16_t> axes;
    };
    // With three free axes the twist axis trades places with the third: {0, 1, 2} becomes {0, 2,
    // 1} for Y and {2, 1, 0} for X. With an axis locked the rest stay in ascending order, so X
    // locked gives {1, 2} even though Y is the twist axis.
    const Case cases[] = {
        {"all free, twist -Y", {false, false, false}, SK_JOINT_AXIS_NEG_Y, {0, 2, 1}},
        {"all free, twist +X", {false, false, false}, SK_JOINT_AXIS_POS_X, {2, 1, 0}},
        {"all free, twist +Z", {false, false, false}, SK_JOINT_AXIS_POS_Z, {0, 1, 2}},
        {"X locked, twist -Y", {true, false, false}, SK_JOINT_AXIS_NEG_Y, {1, 2}},
        {"only Y free", {true, false, true}, SK_JOINT_AXIS_POS_Y, {1}},
        {"all locked", {true, true, true}, SK_JOINT_AXIS_POS_Y, {}},
    };
    for (const Case& c : cases) {
        for (char axis = 0; axis < 3; ++axis) {
            skj_joint_angle_axis_lock_set(skeleton_, R_ELBOW, axis, c.locked[static_cast<int>(axis)]);
            // Limits of 10, 20 and 30 tell the axes apart. For the order {0, 2, 1} the maxima must
            // come back as 10, 30, 20, which proves that limits are moved together with their
            // axes.
            skj_joint_limits_set(skeleton_, R_ELBOW, axis, 10.0f * (axis + 1), -10.0f * (axis + 1));
        }
        skj_joint_axis_set_e(skeleton_, R_ELBOW, c.twist);
        int16_t axes[3] = {-9, -9, -9};
        float mins[3], maxs[3];
        // The record is not refilled between cases, so locks, limits and twist axis must be taken
        // from the skeleton as it stands now.
        const int16_t n = skel_get_dofs(skel(), R_ELBOW, axes, mins, maxs);
        ASSERT_EQ(n, static_cast<int16_t>(c.axes.size())) << c.name;
        for (int16_t i = 0; i < n; ++i) {
            EXPECT_EQ(axes[i], c.axes[i]) << c.name;
            EXPECT_EQ(maxs[i], 10.0f * (axes[i] + 1)) << c.name;
            EXPECT_EQ(mins[i], -10.0f * (axes[i] + 1)) << c.name;
        }
    }
}

TEST_F(IkSkeleton, ANamedRangeTurnsThroughItsStartAndCountsOnceInOrientations) {
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, SPINE, NECK));
    // The range was added straight to the skeleton; filling again brings it into the masks checked
    // below.
    ASSERT_TRUE(skel_fill(skel(), skeleton_, values_, 0));
    for (int16_t j : {SPINE, CHEST, NECK}) {
        bitmask_type ui;
        skel_get_ui(skel(), j, ui);
        // The far end of the range counts as interior too. Only its first joint, the spine, can be
        // dragged.
        const bool interior = j != SPINE;
        EXPECT_EQ(bit(ui, IK_UI_RANGE_INTERIOR), interior) << j;
        EXPECT_EQ(bit(skel()->drag_mask, j), !interior) << j;
    }
    const quaternion bend = turn(60, {1, 0, 0});
    // Set on the first joint, the bend is shared out over the range, and reading any joint of it,
    // here the neck, gives the whole 60 degrees back.
    value_set(SPINE, bend);
    quaternion read;
    skel_get_value(skel(), NECK, &read);
    // The range's parts are spread in 2.14: a few degrees off, where counting it thrice is 120.
    expect_quaternion_same_rotation(read, bend, 1e-3f);
    skel_orientation(skel(), HEAD, &read);
    expect_quaternion_same_rotation(read, bend, 1e-3f);
    // Adding up the rotations along the chain must agree with skel_orientation: the range enters
    // once, not once for each of its three joints.
    skel_accumulate_rots(skel(), HEAD, &read);
    expect_quaternion_same_rotation(read, bend, 1e-3f);
}

TEST_F(IkSkeleton, FillingStoresMemoryOnlySettingsAndRefusesWhatItCannotHold) {
    IK_JOINT_INFO info;
    ASSERT_TRUE(skel_get_joint(skel(), HEAD, &info));
    const float weight = info.weight;
    const int16_t handles = info.handle_count;
    EXPECT_EQ(weight, 1.0f);
    EXPECT_EQ(handles, 0);
    EXPECT_TRUE(dt_data_memory_only_get_f(skj_skeleton_joint_data_hndl_get_f(skeleton_, IK_DATA_KIND_JOINT_INFO)));
    EXPECT_FALSE(skel_get_joint(skel(), IK_PHANTOM, &info));
    EXPECT_EQ(skel_num_pivots(skel()), 0);
    EXPECT_TRUE(skel()->pivots);

    // Filling without a pose empties a record that was in use and returns false, but leaves no
    // error behind, unlike the figure with too many joints below.
    EXPECT_FALSE(skel_fill(skel(), skeleton_, SJV_VALUES_HNDL(), 0));
    EXPECT_FALSE(skel()->skeleton);
    EXPECT_FALSE(skel()->pivots);
    EXPECT_FALSE(em_error_occurred_f());

    // A figure of more joints than a mask holds.
    SK_SKELETON_HNDL big = sk_skeleton_hndl_create_f();
    // The loop runs to IK_MAX_JOINTS inclusive, which makes one joint more than the limit.
    for (int16_t j = 0; j <= IK_MAX_JOINTS; ++j) skj_joint_create_f(big);
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(big);
    EXPECT_FALSE(skel_fill(skel(), big, pose, 0));
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_FALSE(skel()->skeleton);
    sjv_joints_values_dispose(pose);
    sk_skeleton_hndl_dispose(big);
    em_error_reset();

    // Settings that cannot be stored leave an empty record, and whatever record was made for them
    // before memory ran short stays out of files as the settings would.
    bool made = false;
    for (int32_t fail_at = 1; fail_at <= 4; ++fail_at) {
        // Starts each round from a full record, so an empty one afterwards is the work of the
        // failed fill.
        ASSERT_TRUE(skel_fill(skel(), skeleton_, values_, 0));
        SK_SKELETON_HNDL fresh = sk_skeleton_hndl_create_f();
        skj_joint_create_f(fresh);
        // Armed only after the fresh skeleton exists, so the countdown covers the allocations of
        // skel_fill alone; passing 0 switches it off again.
        hm_allocation_fail_after(fail_at);
        const bool filled = skel_fill(skel(), fresh, values_, 0);
        hm_allocation_fail_after(0);
        EXPECT_EQ(filled, static_cast<bool>(skel()->skeleton)) << fail_at;
        if (DT_DATA_HNDL settings = skj_skeleton_joint_data_hndl_get_f(fresh, IK_DATA_KIND_JOINT_INFO)) {
            EXPECT_TRUE(dt_data_memory_only_get_f(settings)) << fail_at;
            // Notes that some fill failed with its settings record already made. Without such a
            // round the memory-only check would not have covered the failure it is meant for.
            made = made || !filled;
        }
        sk_skeleton_hndl_dispose(fresh);
        em_error_reset();
    }
    EXPECT_TRUE(made) << "no fill failed after making the record";
    // A round that succeeds leaves the record filled from a skeleton disposed just after, so it is
    // put back on the fixture's own.
    ASSERT_TRUE(skel_fill(skel(), skeleton_, values_, 0));
}

TEST_F(IkSkeleton, SettingsCarryTheUiMaskAndConstraints) {
    bitmask_type mask{};
    // Sets two bits starting at 3, that is 3 and 4. Bit 4 is then the second one set, which is why
    // bitmask_nth gives 2, counting from one.
    bitmask_setrange(mask, 3, 2);
    skel_set_ui(skel(), R_ELBOW, mask);
    bitmask_type read;
    skel_get_ui(skel(), R_ELBOW, read);
    EXPECT_EQ(bitmask_count(read), 2);
    EXPECT_EQ(bitmask_nth(read, 4), 2);

    EXPECT_FALSE(skel_is_constrained(skel(), R_SHOULDER));
    IK_JOINT_INFO info;
    ASSERT_TRUE(skel_get_joint(skel(), R_ELBOW, &info));
    info.constraint_count = 1;
    ASSERT_TRUE(skel_set_joint(skel(), R_ELBOW, &info));
    EXPECT_TRUE(skel_is_constrained(skel(), R_ELBOW));
    EXPECT_TRUE(skel_is_constrained(skel(), R_SHOULDER)) << "through its child";
    EXPECT_FALSE(skel_is_constrained(skel(), CHEST)) << "only direct children count";
    EXPECT_FALSE(skel_is_constrained(skel(), IK_PHANTOM));
}

TEST_F(IkSkeleton, PivotsToggleAndAlignTheFigureBack) {
    ASSERT_TRUE(skel_toggle_pivot(skel(), R_KNEE));
    ASSERT_TRUE(skel_toggle_pivot(skel(), L_WRIST));
    // Toggling the knee a second time removes it, and the wrist, added after it, moves down to
    // index 0.
    ASSERT_TRUE(skel_toggle_pivot(skel(), R_KNEE));
    EXPECT_EQ(skel_num_pivots(skel()), 1);
    EXPECT_EQ(skel_pivot_joint(skel(), 0), L_WRIST);
    EXPECT_EQ(skel_pivot_joint(skel(), 1), -1);
    EXPECT_FALSE(skel_joint_is_pivot(skel(), R_KNEE));
    EXPECT_FALSE(skel_toggle_pivot(skel(), -1));
    ASSERT_TRUE(skel_toggle_pivot(skel(), L_WRIST));
    EXPECT_EQ(skel_num_pivots(skel()), 0);

    // One pivot: the whole figure moves and turns so that it returns to its stored place.
    ASSERT_TRUE(skel_toggle_pivot(skel(), L_WRIST));
    SKELPIVOT stored;
    // Toggling a pivot on stores the joint's place and orientation at that moment. They are read
    // before the figure is disturbed and serve as the goal of the alignment.
    ASSERT_TRUE(skel_get_pivot_data(skel(), 0, &stored));
    expect_coord(stored.position, -0.625f, 1.25f, 0);
    const coord3 away{3, 1.5f, 2};
    skel_set_location(skel(), &away);
    value_set(PELVIS, turn(40, {0, 1, 0}));
    value_set(SPINE, turn(25, {1, 0, 0}));
    value_set(L_SHOULDER, turn(-70, {0, 0, 1}));
    skel_align_pivots(skel(), 1);
    expect_coord(origin(L_WRIST), stored.position.x, stored.position.y, stored.position.z, 1e-3f);
    quaternion now;
    skel_orientation(skel(), L_WRIST, &now);
    expect_quaternion_same_rotation(now, stored.orientation, 1e-3f);

    // Stored again where it is now, the pivot holds the new place.
    skel_update_pivots(skel());
    ASSERT_TRUE(skel_get_pivot_data(skel(), 0, &stored));
    expect_coord(stored.position, origin(L_WRIST).x, origin(L_WRIST).y, origin(L_WRIST).z);
}

} // namespace
