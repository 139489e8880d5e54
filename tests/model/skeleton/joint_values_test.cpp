/*
 * Checks pose records, which hold one fixed-point orientation for each joint of a skeleton, with
 * 16384 for 1.0. A test first builds its joints, then calls make_values, since a record keeps the
 * joint count it was created with. From there the tests set orientations and compare what the
 * library derives from them: matrices down a chain, turns shared out over a range of joints,
 * mirrored poses, and the split into swing and twist. Expected numbers are worked out by hand,
 * exact where values are copied and with a tolerance where they are computed.
 */
#include "skeleton/joint_values.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "skeleton/skeleton_joint_ranges.h"
#include "skeleton_fixture.h"

namespace {

// A quaternion holds half the angle, so a quarter turn about z has w and z both at 0.7071 * 16384
// = 11585.
constexpr float QUARTER = static_cast<float>(M_PI / 2);

class JointValuesTest : public SkeletonFixture {
protected:
    // The pose is disposed of before the base class takes down the skeleton that the pose names.
    void TearDown() override {
        sjv_joints_values_dispose(values_);
        SkeletonFixture::TearDown();
    }
    // Call this after the last add: joints added later have no orientation in the record.
    void make_values() {
        values_ = sjv_joints_values_create_f(skeleton_);
        ASSERT_TRUE(values_);
    }
    uq_quaternion get(int16_t joint) {
        uq_quaternion q;
        sjv_joint_orientation_get(values_, joint, &q);
        return q;
    }
    static uq_quaternion about_z(float radians) {
        uq_quaternion q;
        uq_rotatez(&q, radians);
        return q;
    }
    SJV_VALUES_HNDL values_;
};

// The default tolerance of 3 is about 0.0002 of a full 16384 and covers rounding; pass 0 where a
// value must come through unchanged.
void expect_uq(const uq_quaternion& q, int w, int x, int y, int z, int tolerance = 3) {
    EXPECT_NEAR(q.w, w, tolerance);
    EXPECT_NEAR(q.axis.x, x, tolerance);
    EXPECT_NEAR(q.axis.y, y, tolerance);
    EXPECT_NEAR(q.axis.z, z, tolerance);
}

TEST_F(JointValuesTest, RecordFollowsItsSkeleton) {
    add(-1);
    add(0);
    make_values();
    EXPECT_EQ(dt_data_kind_get_f(values_), fourcc("SJV "));
    EXPECT_EQ(sjv_joints_values_orientation_count_get_f(values_), 2);
    EXPECT_EQ(sjv_skeleton_hndl_get_f(values_), skeleton_);
    EXPECT_EQ(sjv_skeleton_hndl_get_f(nullptr), nullptr);
    expect_uq(get(1), 16384, 0, 0, 0, 0);

    SJV_VALUES_HNDL copy = sjv_joints_values_duplicate_f(values_);
    EXPECT_EQ(sjv_skeleton_hndl_get_f(copy), skeleton_);
    EXPECT_TRUE(sjv_joints_values_equal_f(copy, values_, nullptr));
    const uq_quaternion turned = about_z(QUARTER);
    sjv_joint_orientation_set(copy, 1, &turned);
    EXPECT_FALSE(sjv_joints_values_equal_f(copy, values_, nullptr));
    // The poses differ in joint 1 alone, so a comparison limited to joint 0 finds them equal.
    JTS_SELECTION_HNDL root_only = jts_joint_selection_create_f(skeleton_);
    jts_joint_selection_set(root_only, 0, true);
    EXPECT_TRUE(sjv_joints_values_equal_f(copy, values_, root_only));

    // The pose gets a skeleton of its own and names that one from here on, no longer the shared
    // one.
    SK_SKELETON_HNDL own = sjv_skeleton_copy_insert_f(copy);
    ASSERT_TRUE(own);
    EXPECT_NE(own, skeleton_);
    EXPECT_EQ(sjv_skeleton_hndl_get_f(copy), own);
    sjv_joints_values_dispose(copy);

    // The skeleton now has three joints while values_ still holds two orientations, so even a
    // selection of joint 0 cannot make them equal.
    add(1);
    SJV_VALUES_HNDL longer = sjv_joints_values_create_f(skeleton_);
    EXPECT_FALSE(sjv_joints_values_equal_f(longer, values_, root_only)) << "different counts never match";
    sjv_joints_values_dispose(longer);
    jts_joint_selection_dispose(root_only);

    // A pose whose skeleton handle names something else is left alone.
    SJV_VALUES_HNDL stray = sjv_joints_values_create_f(dt_data_element_hndl_get_f(skeleton_, 0));
    EXPECT_EQ(sjv_skeleton_hndl_get_f(stray), nullptr);
    sjv_joints_values_dispose(stray);
}

TEST_F(JointValuesTest, PosedChainTransformsAsComputedByHand) {
    int16_t root = add(-1, {5, 5, 5}); // the root's offset is never applied
    int16_t a = add(root, {0, 1, 0});
    int16_t b = add(a, {0, 1, 0});
    make_values();
    // Turns apply from the joint upwards. b's offset (0, 1, 0) becomes (0, 0, 1) under a's turn
    // about x and is left so by the root's turn about z; a's offset becomes (-1, 0, 0) under the
    // root. Their sum (-1, 0, 1) is the origin's row below.
    const uq_quaternion root_turn = about_z(QUARTER);
    uq_quaternion a_turn;
    uq_rotatex(&a_turn, QUARTER);
    sjv_joint_orientation_set(values_, root, &root_turn);
    sjv_joint_orientation_set(values_, a, &a_turn);

    // Rows are the images of x, y, z and of the origin (row vectors).
    const float expected[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {-1, 0, 1, 1}};
    // The matrix is built on a pushed level and popped after reading, so the stack depth checked
    // at the end of the test is still 0.
    mx_push();
    mx_identity();
    sjv_joint_transform_matrix_setup(values_, b);
    matrix m;
    mx_get(m);
    mx_pop();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m[r][c], expected[r][c], 1e-3f) << r << "," << c;

    // The second point shows the turn as well: x goes to y, and (0, 1, 0) + (-1, 0, 1) = (-1, 1,
    // 1).
    const coord3 in[2] = {{0, 0, 0}, {1, 0, 0}};
    coord3 out[2];
    sjv_joint_coord_transform(values_, b, in, out, 2);
    expect_coord(out[0], -1, 0, 1, 1e-3f);
    expect_coord(out[1], -1, 1, 1, 1e-3f);
    sjv_joint_coord_transform(values_, root, in, out, 2);
    expect_coord(out[0], 0, 0, 0, 1e-6f);

    quaternion total, parent;
    sjv_joint_total_xfms_get(values_, b, &total);
    coord3 x{1, 0, 0};
    qt_xform(&total, &x, 1, &x);
    expect_coord(x, 0, 1, 0, 1e-3f);
    sjv_joint_orientation_parent_xfms_get(values_, b, &parent);
    // q and -q are the same turn, so the components are compared without their signs.
    EXPECT_NEAR(std::fabs(parent.w), std::cos(QUARTER / 2), 1e-3f) << "a's turn only";
    EXPECT_NEAR(std::fabs(parent.axis.x), std::sin(QUARTER / 2), 1e-3f);
    // The root has no parent, so its parent turn is the identity.
    sjv_joint_orientation_parent_xfms_get(values_, root, &parent);
    EXPECT_EQ(parent.w, 1.0f);

    coord3 offset;
    sjv_joint_transformed_offset_get(values_, b, &offset);
    expect_coord(offset, 0, 0, 1, 1e-3f);
    EXPECT_EQ(mx_top_of_stack_get_f(), 0);
}

TEST_F(JointValuesTest, SpreadAndGatherOverANamedRange) {
    int16_t root = add(-1);
    int16_t s1 = add(root), s2 = add(s1), s3 = add(s2), head = add(s3);
    make_values();
    // The range leaves out root and head, which must keep their identity through the spread.
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, s1, s3));

    // Naming any member is meant to reach the whole range: the spread goes in through s2 and the
    // gather through s3.
    uq_quaternion quarter = about_z(QUARTER);
    sjv_skeleton_joints_values_orientation_spread(values_, s2, &quarter);
    // Three joints share the quarter turn equally, 30 degrees each.
    const uq_quaternion third = about_z(QUARTER / 3);
    for (int16_t j : {s1, s2, s3}) expect_uq(get(j), third.w, 0, 0, third.axis.z);
    expect_uq(get(head), 16384, 0, 0, 0, 0);
    expect_uq(get(root), 16384, 0, 0, 0, 0);

    uq_quaternion gathered;
    sjv_skeleton_joints_values_orientations_gather(values_, s3, &gathered);
    // Three rounded orientations are multiplied here, so the tolerance is wider than for a single
    // one.
    expect_uq(gathered, quarter.w, 0, 0, quarter.axis.z, 8);

    uq_quaternion identity{16384, {0, 0, 0}};
    sjv_skeleton_joints_values_orientation_spread(values_, s1, &identity);
    for (int16_t j : {s1, s2, s3}) expect_uq(get(j), 16384, 0, 0, 0, 0);

    // A float turn with negative w spreads as its negation: the same turn the short way.
    quaternion negative{-std::cos(QUARTER / 2), {0, 0, -std::sin(QUARTER / 2)}};
    const JTR_JOINT_RANGE_TYPE range{s1, s3};
    // The spread writes through a raw pointer into the record, so the record stays locked while
    // that pointer is in use.
    sjv_joints_values_lock(values_);
    sjv_joint_range_float_orientation_spread(skeleton_, sjv_joints_values_orientation_ptr_get_f(values_), &range,
                                             &negative);
    sjv_joints_values_unlock(values_);
    // The caller's quaternion is itself negated, not just a copy of it.
    EXPECT_GT(negative.w, 0.0f);
    expect_uq(get(s2), third.w, 0, 0, third.axis.z);

    // Single-joint ranges set and read the joint as it is.
    uq_quaternion odd{12000, {1000, -2000, 3000}};
    // A single joint may be written with its own id as the end or with -1.
    for (JTR_JOINT_RANGE_TYPE one : {JTR_JOINT_RANGE_TYPE{head, head}, JTR_JOINT_RANGE_TYPE{head, -1}}) {
        sjv_skeleton_joints_values_range_orientation_spread(values_, &one, &odd);
        expect_uq(get(head), 12000, 1000, -2000, 3000, 0);
        uq_quaternion back{};
        sjv_skeleton_joints_values_range_orientations_gather(values_, &one, &back);
        expect_uq(back, 12000, 1000, -2000, 3000, 0);
    }
    // Two poses gathered at once are each gathered alone, over a range, one joint, and none.
    const int16_t count = sjv_joints_values_orientation_count_get_f(values_);
    std::vector<uq_quaternion> a(static_cast<size_t>(count)), b(a.size());
    for (int16_t j = 0; j < count; ++j) {
        a[static_cast<size_t>(j)] = about_z(0.1f * static_cast<float>(j + 1));
        b[static_cast<size_t>(j)] = uq_quaternion{11585, {static_cast<int16_t>(100 * j), 11585, 0}};
    }
    for (JTR_JOINT_RANGE_TYPE r : {range, JTR_JOINT_RANGE_TYPE{head, -1}, JTR_JOINT_RANGE_TYPE{-1, -1}}) {
        // All four outputs start alike, so the byte comparison is fair even where a range of no
        // joints leaves them untouched.
        quaternion pair_a{2, {0, 0, 0}}, pair_b = pair_a, alone_a = pair_a, alone_b = pair_a;
        sjv_joint_range_float_orientations_gather_pair(skeleton_, a.data(), b.data(), &r, &pair_a, &pair_b);
        sjv_joint_range_float_orientations_gather(skeleton_, a.data(), &r, &alone_a);
        sjv_joint_range_float_orientations_gather(skeleton_, b.data(), &r, &alone_b);
        EXPECT_EQ(std::memcmp(&pair_a, &alone_a, sizeof alone_a), 0) << r.start_joint;
        EXPECT_EQ(std::memcmp(&pair_b, &alone_b, sizeof alone_b), 0) << r.start_joint;
    }
    // The walk the range's gather and spread take: its end first, up to its start; none for
    // one joint or none, and -1 without room.
    int16_t walk[4] = {-7, -7, -7, -7};
    EXPECT_EQ(sjv_joint_range_walk_get(skeleton_, &range, walk, 4), 3);
    EXPECT_EQ(walk[0], s3);
    EXPECT_EQ(walk[1], s2);
    EXPECT_EQ(walk[2], s1);
    EXPECT_EQ(walk[3], -7);
    EXPECT_EQ(sjv_joint_range_walk_get(skeleton_, &range, walk, 2), -1);
    for (JTR_JOINT_RANGE_TYPE r :
         {JTR_JOINT_RANGE_TYPE{head, head}, JTR_JOINT_RANGE_TYPE{head, -1}, JTR_JOINT_RANGE_TYPE{-1, -1}})
        EXPECT_EQ(sjv_joint_range_walk_get(skeleton_, &r, walk, 4), 0);
    quaternion in_skeleton;
    sjv_skeleton_joints_values_range_xfms_get(values_, &range, &in_skeleton);
    EXPECT_NEAR(std::fabs(in_skeleton.axis.z), std::sin(QUARTER / 2), 2e-3f);
}

TEST_F(JointValuesTest, MirrorAndReset) {
    build_figure();
    make_values();
    const uq_quaternion left{11585, {2000, 3000, 4000}}, right{16000, {100, 200, 300}}, spine{15000, {10, 20, 30}};
    sjv_joint_orientation_set(values_, L_ELBOW, &left);
    sjv_joint_orientation_set(values_, R_ELBOW, &right);
    sjv_joint_orientation_set(values_, SPINE, &spine);

    JTS_SELECTION_HNDL only_left = jts_joint_selection_create_f(skeleton_);
    jts_joint_selection_set(only_left, L_ELBOW, true);
    // The selection limits which joints are written, not which are read: the left elbow takes the
    // right one's value, with w and x kept and y and z negated, while the right stays as it was.
    sjv_joints_values_mirror(values_, only_left);
    expect_uq(get(L_ELBOW), 16000, 100, -200, -300, 0);
    expect_uq(get(R_ELBOW), 16000, 100, 200, 300, 0);
    expect_uq(get(SPINE), 15000, 10, 20, 30, 0);

    // Without a selection every joint is mirrored. The elbows already match, so they come out
    // unchanged, and the spine, having no twin, mirrors its own value.
    sjv_joints_values_mirror(values_, nullptr);
    expect_uq(get(R_ELBOW), 16000, 100, 200, 300, 0); // from the mirrored left value
    expect_uq(get(L_ELBOW), 16000, 100, -200, -300, 0);
    expect_uq(get(SPINE), 15000, 10, -20, -30, 0);

    const uq_quaternion rest = about_z(0.5f);
    skj_joint_orientation_default_set_e(skeleton_, L_ELBOW, &rest);
    sjv_joints_values_default_set(values_, only_left);
    expect_uq(get(L_ELBOW), rest.w, 0, 0, rest.axis.z, 0);
    expect_uq(get(SPINE), 15000, 10, -20, -30, 0); // unselected joints stay
    jts_joint_selection_dispose(only_left);

    // This goes the other way, from the pose into the skeleton's stored defaults.
    sjv_skeleton_joints_values_default_set(values_, nullptr);
    uq_quaternion stored;
    skj_joint_orientation_default_get_e(skeleton_, SPINE, &stored);
    expect_uq(stored, 15000, 10, -20, -30, 0);
}

TEST_F(JointValuesTest, SwingAndTwist) {
    int16_t j = add(-1);
    skj_joint_axis_set_e(skeleton_, j, SK_JOINT_AXIS_POS_Y);
    make_values();
    // The turn is about the joint's own axis, so it is all twist and the swing is the identity.
    quaternion about_y;
    qt_rotatey(&about_y, 0.7f);
    sjv_joint_orientation_float_set(values_, j, &about_y);
    quaternion twist, swing;
    sjv_joint_orientation_decompose(values_, j, &twist, &swing);
    EXPECT_NEAR(swing.w, 1.0f, 1e-3f);
    EXPECT_NEAR(twist.axis.y, about_y.axis.y, 1e-3f);

    // Half this angle is 0.000025, or 0.4 of a unit at 16384, which the stored pose cannot hold,
    // so the twist must be exactly the identity.
    qt_rotatey(&about_y, 0.00005f);
    sjv_joint_orientation_float_set(values_, j, &about_y);
    sjv_joint_orientation_decompose_axis(values_, j, &twist, &swing, SK_JOINT_AXIS_POS_Y);
    EXPECT_EQ(twist.w, 1.0f);
    EXPECT_EQ(twist.axis.y, 0.0f);

    quaternion about_x;
    qt_rotatex(&about_x, 0.7f);
    sjv_joint_orientation_float_set(values_, j, &about_x);
    // No range was added for this joint, so the gather covers the joint alone.
    sjv_joint_range_orientation_gather_decompose_axis(values_, j, &twist, &swing, SK_JOINT_AXIS_NEG_Y);
    EXPECT_EQ(twist.w, 1.0f) << "a turn across the axis is all swing";
    EXPECT_NEAR(swing.axis.x, about_x.axis.x, 1e-3f);
}

} // namespace
