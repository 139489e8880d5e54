#include "skeleton/skeleton_extents.h"

#include "skeleton/skeleton_internal.h"
#include "skeleton_fixture.h"

namespace {

class ExtentsTest : public SkeletonFixture {
protected:
    // A part whose eight unit points are the corners of lo..hi.
    void box_with_points(int16_t joint, UN_COORD3 lo, UN_COORD3 hi) {
        O3_OBJECT_3D_HNDL p = o3_object_create_f();
        ASSERT_FALSE(o3_object_points_count_set_e(p, 8));
        for (int i = 0; i < 8; ++i)
            o3_object_unit_points_get_f(p)[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        o3_object_bounds_calc(p);
        skj_joint_object_3d_set_e(skeleton_, joint, p);
    }
};

TEST_F(ExtentsTest, NoPartsGiveNoExtents) {
    int16_t root = add(-1);
    add(root, {0, 1, 0});
    sk_skeleton_height_calculate(skeleton_);
    EXPECT_EQ(sk_skeleton_default_height_get_f(skeleton_), 0.0f);
    EXPECT_EQ(sk_skeleton_default_width_get_f(skeleton_), 0.0f);
    EXPECT_EQ(sk_skeleton_default_depth_get_f(skeleton_), 0.0f);
}

TEST_F(ExtentsTest, MaxHeightFollowsTheLongestBranch) {
    int16_t root = add(-1);
    int16_t leaf = add(root, {0, 2, 0});
    part(root, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    part(leaf, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    // down(root) = 0 + (2 + 1) = 3, span(root, true) = 1 - 0 = 1.
    sk_skeleton_max_height_calculate(skeleton_);
    EXPECT_FLOAT_EQ(sk_skeleton_max_height_depth_width_get_f(skeleton_), 4.0f);
    sk_info_get_f(skeleton_)->unitize_scale_factor = 2;
    sk_skeleton_max_height_calculate(skeleton_);
    EXPECT_FLOAT_EQ(sk_skeleton_max_height_depth_width_get_f(skeleton_), 8.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(sk_info_get_f(skeleton_)->max_width), 8.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(sk_info_get_f(skeleton_)->max_depth), 8.0f);
}

TEST_F(ExtentsTest, MaxHeightOfAJointUnderTwoParentsIsRefusedAsDamaged) {
    const int16_t root = add(-1);
    const int16_t a = add(root, {0, 1, 0});
    const int16_t b = add(root, {0, 1, 0});
    record(a)->first_child_id = b; // b is also a's child, as a damaged file could link it
    sk_info_get_f(skeleton_)->max_height = 7;
    sk_skeleton_max_height_calculate(skeleton_);
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_FLOAT_EQ(sk_skeleton_max_height_depth_width_get_f(skeleton_), 7.0f) << "nothing changed";
}

TEST_F(ExtentsTest, RestPoseExtentsTurnWithTheRestOrientation) {
    int16_t root = add(-1, {7, 7, 7}); // the root's own offset is not applied
    int16_t child = add(root, {0, 2, 0});
    part(root, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    part(child, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    sk_skeleton_height_calculate(skeleton_);
    EXPECT_NEAR(sk_skeleton_default_height_get_f(skeleton_), 3.0f, 1e-4f);
    EXPECT_NEAR(sk_skeleton_default_width_get_f(skeleton_), 1.0f, 1e-4f);

    uq_quaternion quarter;
    uq_rotatez(&quarter, static_cast<float>(M_PI / 2));
    skj_joint_orientation_default_set_e(skeleton_, root, &quarter);
    sk_skeleton_height_calculate(skeleton_);
    EXPECT_NEAR(sk_skeleton_default_height_get_f(skeleton_), 1.0f, 1e-3f);
    EXPECT_NEAR(sk_skeleton_default_width_get_f(skeleton_), 3.0f, 1e-3f);
    EXPECT_EQ(mx_top_of_stack_get_f(), 0) << "the matrix stack is left as it was";
}

TEST_F(ExtentsTest, UnitizeDividesByTheMaximumHeight) {
    int16_t root = add(-1);
    int16_t child = add(root, {0, 1, 0.5f});
    sk_skeleton_unitize(skeleton_);
    EXPECT_TRUE(em_error_occurred_f()) << "a skeleton without height is refused";
    coord3 o;
    skj_joint_offset_get_e(skeleton_, child, &o);
    expect_coord(o, 0, 1, 0.5f);
    EXPECT_EQ(static_cast<float>(sk_info_get_f(skeleton_)->unitize_scale_factor), 0.0f);

    em_error_reset();
    sk_info_get_f(skeleton_)->max_height = 2;
    sk_skeleton_unitize(skeleton_);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(sk_skeleton_unitize_scale_factor_get_f(skeleton_), 2.0f);
    skj_joint_offset_get_e(skeleton_, child, &o);
    expect_coord(o, 0, 0.5f, 0.25f);
    UN_COORD3 u;
    skj_joint_offset_units_get_e(skeleton_, child, &u);
    EXPECT_EQ(u.y, 8192);
    EXPECT_EQ(u.z, 4096);
}

TEST_F(ExtentsTest, MirrorGuessPairsAlikeTwins) {
    const struct {
        float left_x;
        bool twins;
    } cases[] = {{-0.29f, true}, {-0.19f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left_x);
        sk_skeleton_hndl_dispose(skeleton_);
        skeleton_ = sk_skeleton_hndl_create_f();
        int16_t root = add(-1, {0.05f, 1, 0});
        int16_t right = add(root, {0.3f, 0, 0});
        int16_t left = add(root, {c.left_x, 0, 0});
        int16_t spine = add(root, {0, 0.5f, 0});
        part(root, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
        part(right, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f});
        part(left, {-0.1f, -0.55f, -0.1f}, {0.1f, 0, 0.1f});
        part(spine, {-0.1f, 0, -0.1f}, {0.1f, 0.5f, 0.1f});
        sk_info_get_f(skeleton_)->reset_width = 1; // tolerance 0.1 at level 2
        sk_joints_mirror_guess(skeleton_);
        EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, right), c.twins ? left : right);
        EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, left), c.twins ? right : left);
        EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, spine), spine);
    }
}

TEST_F(ExtentsTest, AxisGuessFromShape) {
    int16_t root = add(-1);
    int16_t cube = add(root, {0.25f, 0, 0});
    int16_t rod = add(root, {-0.25f, 0, 0});
    box_with_points(root, {-1000, -1000, -1000}, {1000, 1000, 1000});
    box_with_points(cube, {-1000, -1000, -1000}, {1000, 1000, 1000});
    box_with_points(rod, {-4000, -500, -500}, {0, 500, 500});
    sk_joints_axis_guess(skeleton_);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, cube), SK_JOINT_AXIS_POS_Z) << "equal excess on every axis chooses Z";
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, rod), SK_JOINT_AXIS_NEG_X);
}

TEST_F(ExtentsTest, AxisGuessFromTwinChildren) {
    int16_t root = add(-1);
    int16_t right = add(root, {0.25f, -0.5f, 0});
    int16_t left = add(root, {-0.25f, -0.5f, 0});
    skj_joint_mirror_set_e(skeleton_, right, left);
    part(root, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f}); // centred on x and z, no unit points
    sk_joints_axis_guess(skeleton_);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, root), SK_JOINT_AXIS_NEG_Y);
}

TEST_F(ExtentsTest, GuessesLeaveUnlinkedSkeletonsAlone) {
    int16_t root = add(-1);
    int16_t loose = skj_joint_create_f(skeleton_);
    part(root, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f});
    part(loose, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f});
    skj_joint_axis_set_e(skeleton_, loose, SK_JOINT_AXIS_POS_X);
    sk_info_get_f(skeleton_)->reset_width = 100;
    sk_joints_mirror_guess(skeleton_);
    sk_joints_axis_guess(skeleton_);
    EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, loose), loose);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, loose), SK_JOINT_AXIS_POS_X);
}

} // namespace
