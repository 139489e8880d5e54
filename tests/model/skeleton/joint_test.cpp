/*
 * Builds small skeletons joint by joint and checks that the parent, first-child and next-sibling
 * links agree with the rest positions as joints are inserted, moved and removed. The fixture's add
 * returns the new joint's id, and expected positions are the offsets passed to it, summed up to
 * the root. Offsets are checked both as floats and in fixed point, where 16384 stands for 1.0.
 * Later tests cover axes, parts and pivots, then write bad ids straight into records to show that
 * reads do not follow them.
 */
#include "skeleton/joint.h"

#include "skeleton_fixture.h"

namespace {

using JointTest = SkeletonFixture;
using JointV = std::vector<int16_t>;

TEST_F(JointTest, NewJointDefaults) {
    // Joint 0 comes first so that the joint under test has id 1; its mirror of 1 then means itself
    // and cannot be taken for a zeroed field.
    add(-1);
    int16_t j = skj_joint_create_f(skeleton_);
    ASSERT_EQ(j, 1);
    const SK_JOINT_TYPE r = *record(j);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.parent_id, -1);
    EXPECT_EQ(r.first_child_id, -1);
    EXPECT_EQ(r.next_sibling_id, -1);
    EXPECT_EQ(r.mirror, 1);
    EXPECT_EQ(r.axis, SK_JOINT_AXIS_POS_Y);
    EXPECT_EQ(r.object_id, -1);
    EXPECT_EQ(r.default_orientation.w, 16384);
    EXPECT_EQ(r.offset_float.x, 0.0f);
    EXPECT_EQ(dt_data_element_count_get_f(skj_joint_limits_hndl_get_f(skeleton_)), 2);
    // Valid ids run from 0 to the count less one, so with two joints the neighbours on both sides
    // of that range are refused.
    for (int16_t id : {-1, 2}) EXPECT_FALSE(skj_joint_valid_f(skeleton_, id)) << id;
    EXPECT_TRUE(skj_joint_valid_f(skeleton_, 1));

    em_error_report(1, EM_MANAGER_SKELETON);
    EXPECT_EQ(skj_joint_create_f(skeleton_), -1) << "nothing is made while an error is pending";
    EXPECT_EQ(skj_joint_count_get_f(skeleton_), 2);
}

TEST_F(JointTest, LinkingInsertingAndRelinking) {
    int16_t root = add(-1);
    int16_t a = add(root, {0, 1, 0});
    int16_t b = add(root, {1, 0, 0});
    EXPECT_EQ(children(root), (JointV{b, a})) << "a newly linked joint heads the list";

    int16_t c1 = add(a, {0, 1, 0}), c2 = add(a, {0, 2, 0}), c3 = add(a, {0, 3, 0});
    // The new joint takes over a's three children and becomes its one child, while their rest
    // positions must not move.
    int16_t n = skj_joint_insert_f(skeleton_, a);
    ASSERT_GE(n, 0);
    EXPECT_EQ(children(a), (JointV{n}));
    EXPECT_EQ(children(n), (JointV{c3, c2, c1})) << "old order kept";
    // Parent ids are stored apart from the child list, so a correct list does not prove them.
    for (int16_t c : {c1, c2, c3}) {
        int16_t p;
        skj_joint_parent_get_e(skeleton_, c, &p);
        EXPECT_EQ(p, n);
    }
    expect_coord(total(c2), 0, 3, 0);

    // Moving a under b keeps a's rest position and its subtree's.
    skj_joint_parent_change_e(skeleton_, a, b);
    EXPECT_EQ(children(root), (JointV{b}));
    EXPECT_EQ(children(b), (JointV{a}));
    expect_coord(total(a), 0, 1, 0);
    expect_coord(total(c2), 0, 3, 0);
    // The offset is worked out anew against the new parent: a at (0, 1, 0) less b at (1, 0, 0) is
    // (-1, 1, 0).
    coord3 o;
    skj_joint_offset_get_e(skeleton_, a, &o);
    expect_coord(o, -1, 1, 0);
    UN_COORD3 u;
    skj_joint_offset_units_get_e(skeleton_, a, &u);
    EXPECT_EQ(u.x, -16384);
    EXPECT_EQ(u.y, 16384);
    EXPECT_EQ(sk_skeleton_verify_e(skeleton_), 0);
}

TEST_F(JointTest, RemovingJointsFromTheTree) {
    int16_t root = add(-1);
    int16_t first = add(root), middle = add(root, {0.25f, 0.25f, 0}), last = add(root);
    // List order: last, middle, first.
    int16_t g1 = add(middle, {0, 0.25f, 0}), g2 = add(middle, {0, 0.5f, 0});
    // The children take the removed joint's place between last and first, and each absorbs its
    // offset: g1 goes from (0, 0.25, 0) to (0.25, 0.5, 0).
    skj_joint_remove_from_hierarchy_e(skeleton_, middle);
    EXPECT_EQ(children(root), (JointV{last, g2, g1, first}));
    expect_coord(total(g1), 0.25f, 0.5f, 0);
    expect_coord(total(g2), 0.25f, 0.75f, 0);
    // The fixed-point offset has to follow the float one: 0.25 * 16384 = 4096 and 0.5 * 16384 =
    // 8192.
    UN_COORD3 u;
    skj_joint_offset_units_get_e(skeleton_, g1, &u);
    EXPECT_EQ(u.x, 4096);
    EXPECT_EQ(u.y, 8192);
    EXPECT_EQ(skj_joint_count_get_f(skeleton_), 6) << "the record stays";

    // A leaf that heads its parent's list keeps its later siblings as children.
    skj_joint_remove_from_hierarchy_e(skeleton_, last);
    EXPECT_EQ(children(root), (JointV{g2, g1, first}));
}

TEST_F(JointTest, AncestorsOffsetsAndMirrors) {
    int16_t root = add(-1, {5, 0, 0});
    int16_t a = add(root, {0, 1, 0});
    int16_t b = add(a, {0, 2, 0});
    // The result is the number of steps up from joint to ancestor. It is 0 for a joint against
    // itself and also for one that is no ancestor, as in {a, b}, so 0 alone does not tell these
    // apart.
    const struct {
        int16_t joint, ancestor, steps;
    } cases[] = {{b, b, 0}, {b, a, 1}, {b, root, 2}, {a, b, 0}, {root, a, 0}, {b, -1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(skj_joint_ancestor_check_f(skeleton_, c.joint, c.ancestor), c.steps) << c.joint << " " << c.ancestor;
    // The root's own offset counts here: (5, 0, 0) + (0, 1, 0) + (0, 2, 0).
    expect_coord(total(b), 5, 3, 0);
    coord3 between;
    skj_total_offset_between_joints_get(skeleton_, a, b, &between);
    expect_coord(between, 0, 2, 0);
    EXPECT_FLOAT_EQ(skj_joint_offset_length_get_f(skeleton_, b), 2.0f);
    EXPECT_EQ(skj_joint_num_children_get_f(skeleton_, root), 1);

    // One call writes both records, so the link reads the same from either twin.
    skj_joint_mirror_set_e(skeleton_, a, b);
    EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, a), b);
    EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, b), a);
}

TEST_F(JointTest, SidesFromTwinOffsets) {
    int16_t root = add(-1);
    int16_t left = add(root, {-0.2f, 0, 0});
    int16_t right = add(root, {0.2f, 0, 0});
    int16_t centre = add(root, {0, 1, 0});
    skj_joint_mirror_set_e(skeleton_, left, right);
    EXPECT_EQ(joint_side_get_f(skeleton_, left), -1);
    EXPECT_EQ(joint_side_get_f(skeleton_, right), 1);
    EXPECT_EQ(joint_side_get_f(skeleton_, centre), 0);
    // Half a turn about y reverses x, so the twin at -0.2 comes to lie on the positive side.
    sk_skeleton_rotate_y_set(skeleton_, 180);
    EXPECT_EQ(joint_side_get_f(skeleton_, left), 1) << "reversed when the skeleton is turned";

    // The hands have no x offset of their own, so their side has to follow from the branch they
    // hang on.
    int16_t hand = add(left, {0, -1, 0});
    int16_t other_hand = add(right, {0, -1, 0});
    skj_joint_mirror_set_e(skeleton_, hand, other_hand);
    // The climb from hand ends at left, the paired joint just below the unpaired root; centre has
    // no twin and gives -1.
    EXPECT_EQ(skj_joint_start_of_main_branch_get_f(skeleton_, hand), left);
    EXPECT_EQ(skj_joint_start_of_main_branch_get_f(skeleton_, centre), -1);
    EXPECT_EQ(skj_joint_side_guess_f(skeleton_, hand), 1);
}

TEST_F(JointTest, AxisVectors) {
    // Codes 3 to 5 are the opposites of 0 to 2: both vectors change sign, and the h and v codes
    // are 3 higher.
    const struct {
        sk_joint_axis_type axis;
        coord3 reference, twist;
        sk_joint_axis_type h, v;
    } cases[] = {{0, {1, 0, 0}, {0, 0, 1}, 2, 1},   {1, {0, 1, 0}, {1, 0, 0}, 0, 2},
                 {2, {0, 0, 1}, {0, 1, 0}, 0, 1},   {3, {-1, 0, 0}, {0, 0, -1}, 5, 4},
                 {4, {0, -1, 0}, {-1, 0, 0}, 3, 5}, {5, {0, 0, -1}, {0, -1, 0}, 3, 4}};
    int16_t j = add(-1);
    for (const auto& c : cases) {
        coord3 v;
        skj_reference_axis_get(c.axis, &v);
        expect_coord(v, c.reference.x, c.reference.y, c.reference.z);
        skj_axis_twist_get(c.axis, &v);
        expect_coord(v, c.twist.x, c.twist.y, c.twist.z);
        skj_joint_axis_set_e(skeleton_, j, c.axis);
        UN_COORD3 u;
        skj_joint_axis_reference_get(skeleton_, j, &u);
        // A single component holds the whole length, so the sum shows its sign whichever axis it
        // is: code 4 gives 0 - 16384 + 0.
        EXPECT_EQ(u.x + u.y + u.z, c.axis < 3 ? 16384 : -16384);
        // 9 is no axis code, so an output left unwritten fails the checks below.
        sk_joint_axis_type h = 9, vv = 9;
        skj_joint_axes_h_and_v_get(skeleton_, j, &h, &vv);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(vv, c.v);
    }
    skj_joint_axis_set_e(skeleton_, j, 6);
    UN_COORD3 u{1, 1, 1};
    skj_joint_axis_reference_get(skeleton_, j, &u);
    EXPECT_EQ(u.x | u.y | u.z, 0) << "codes above 5 give the zero vector";
}

TEST_F(JointTest, TwistAxisFollowsTheFirstChild) {
    int16_t j = add(-1);
    skj_joint_axis_set_e(skeleton_, j, SK_JOINT_AXIS_NEG_X);
    // This child is too near to give a direction, so the joint's own axis, negative x, is used
    // although the child lies towards positive x.
    int16_t near = add(j, {0.00005f, 0, 0});
    coord3 v;
    skj_joint_twist_axis_float_get(skeleton_, j, &v);
    expect_coord(v, -1, 0, 0);
    const coord3 sideways{0, 0, 3};
    skj_joint_offset_set_e(skeleton_, near, &sideways);
    add(j, {5, 0, 0}); // heads the list now: the first child decides
    skj_joint_twist_axis_float_get(skeleton_, j, &v);
    expect_coord(v, 1, 0, 0);
}

TEST_F(JointTest, PartsSticksAndPivots) {
    int16_t j = add(-1);
    O3_OBJECT_3D_HNDL first = part(j, {-0.5f, 0, -0.25f}, {0.5f, 1, 0.25f});
    EXPECT_EQ(skj_joint_object_3d_get_f(skeleton_, j), first);
    EXPECT_EQ(record(j)->object_id, 0);
    O3_OBJECT_3D_HNDL second = part(j, {-1, -2, -1}, {1, 0, 1}); // replaces and disposes the first
    EXPECT_EQ(skj_joint_object_3d_get_f(skeleton_, j), second);
    EXPECT_EQ(dt_data_element_count_get_f(dt_data_element_hndl_get_f(skeleton_, 2)), 1);

    skj_joint_axis_set_e(skeleton_, j, SK_JOINT_AXIS_NEG_Y);
    EXPECT_EQ(skj_joint_axis_guess_f(skeleton_, j), SK_JOINT_AXIS_NEG_Y);
    coord3 g;
    // The axis points down y, so the box's far face at y = -2 gives both the offset and the length
    // of 2.
    skj_joint_offset_from_geometry_get(skeleton_, j, &g);
    expect_coord(g, 0, -2, 0);
    EXPECT_FLOAT_EQ(skj_joint_length_from_geometry_get_f(skeleton_, j), 2.0f);
    UN_COORD3 stick[2];
    skj_joint_sticks_get(skeleton_, j, stick);
    EXPECT_EQ(stick[0].y, -2 * 16384);
    EXPECT_EQ(stick[1].y, 0);
    EXPECT_EQ(stick[0].x, 0);

    int16_t child = add(j, {0, -2, 0});
    skj_joint_sticks_get(skeleton_, j, stick);
    EXPECT_EQ(stick[1].y, -2 * 16384) << "a single child gives the stick to it";

    // The pivot falls at the middle of the part's box, (-2 + 0) / 2 = -1 in y.
    coord3 pivot;
    EXPECT_TRUE(skj_pivot_point_get_f(skeleton_, j, &pivot));
    expect_coord(pivot, 0, -1, 0);
    const coord3 to{0, -1.5f, 0};
    // The part stays where it is and the joint moves: to see the middle at -1.5 instead of -1, the
    // joint rises by 0.5.
    skj_joint_pivot_point_set(skeleton_, j, &to, true);
    skj_pivot_point_get_f(skeleton_, j, &pivot);
    expect_coord(pivot, 0, -1.5f, 0);
    expect_coord(total(j), 0, 0.5f, 0);
    expect_coord(total(child), 0, -2, 0); // the child keeps its place
}

TEST_F(JointTest, APartOfAnotherLayoutIsNotFollowed) {
    const int16_t j = add(-1);
    // A record too short for a part's bounds, where a damaged file holds the joint's part.
    DT_DATA_HNDL short_record = dt_data_create_without_template_f(fourcc("O3DO"), 48, 0, DT_ELEMENT_KIND_NULL);
    ASSERT_TRUE(short_record);
    skj_joint_object_3d_set_e(skeleton_, j, short_record.as<O3_OBJECT_3D_TYPE_STRUCT>());
    // The link itself is stored; it is the lookup of the part that turns the short record away.
    ASSERT_EQ(record(j)->object_id, 0);
    EXPECT_EQ(skj_joint_object_3d_get_f(skeleton_, j), nullptr);
    coord3 pivot{1, 1, 1};
    skj_pivot_point_get_f(skeleton_, j, &pivot);
    expect_coord(pivot, 0, 0, 0); // as a joint without a part
}

TEST_F(JointTest, IdsOutsideTheArrayAreNeverFollowed) {
    int16_t root = add(-1);
    record(root)->first_child_id = 7; // as a damaged file could hold
    EXPECT_EQ(skj_joint_num_children_get_f(skeleton_, root), 0);
    // Starts at 0, a valid id, so the -1 below must have been written by the call.
    int16_t parent = 0;
    skj_joint_parent_get_e(skeleton_, 40, &parent);
    EXPECT_EQ(parent, -1);
    const coord3 ignored{1, 1, 1};
    skj_joint_offset_set_e(skeleton_, 40, &ignored);
    EXPECT_EQ(skj_joint_object_3d_get_f(skeleton_, 40), nullptr);
    EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, -3), -1);

    // Parent links that run in a circle: every climb up the tree still ends.
    int16_t a = add(root, {0, 1, 0}), b = add(a, {0, 1, 0});
    // a and b are now each other's parent and root is out of reach from both, hence the zeros for
    // ancestor and depth.
    record(a)->parent_id = b;
    // Three joints allow three steps, and a and b add 1 each time they are passed, so y cannot
    // exceed 3.
    EXPECT_LE(total(b).y, 3.0f); // ends after at most one step per joint
    EXPECT_EQ(skj_joint_ancestor_check_f(skeleton_, b, root), 0);
    EXPECT_EQ(skj_joint_depth_get_f(skeleton_, b, false), 0);
}

} // namespace
