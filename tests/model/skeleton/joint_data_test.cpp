/*
 * Pins down the data kept for each joint: names, limits, locks, scales, colours and orientation.
 * Several of these lie in lists indexed by joint that appear on the first write and grow up to the
 * joint written, so the cases look closely at what the lower, filled-in entries read as. Reads of
 * absent data are checked for both the answer and the value left in the output. The last two cases
 * follow an edit of scale or orientation from the stored value on to the child's offset. The
 * fixture supplies the skeleton and the helpers that add joints and parts.
 */
#include "skeleton/joint_data.h"

#include <cstring>
#include <string>

#include "skeleton/joint_selection.h"
#include "skeleton_fixture.h"

namespace {

using JointDataTest = SkeletonFixture;

// The buffer is filled with a non-zero byte first, so a getter that wrote nothing or left out the
// terminator would not pass by luck on leftover zeros.
std::string name_of(SK_SKELETON_HNDL skeleton, int16_t joint) {
    char name[SKJ_JOINT_NAME_SIZE];
    std::memset(name, 0xde, sizeof name);
    skj_joint_name_get_e(skeleton, joint, name);
    return name;
}

TEST_F(JointDataTest, NameRules) {
    int16_t a = add(-1), b = add(a);
    const std::string n29(29, 'n'), n40 = std::string(29, 'x') + std::string(11, 'y');
    // The rows run in order on the same two joints and depend on each other: "Hip" clashes on b
    // only because the first row gave it to a. The answer is 0 for a plain store, 1 for a name
    // that fills the limit and 2 for a name already borne; the name is stored in all three cases.
    const struct {
        int16_t joint;
        std::string given, stored;
        int16_t answer;
    } cases[] = {
        {a, "Hip", "Hip", 0},
        {b, n29, n29, 1},                  // exactly 29 stays whole but answers 1
        {b, n40, std::string(29, 'x'), 1}, // cut to its first 29
        {b, "Hip", "Hip", 2},              // another joint bears it: stored anyway
        {a, "Hip", "Hip", 2},              // its own name again
        {b, "", "", 0},                    // empty names never clash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skj_joint_name_set_e(skeleton_, c.joint, c.given.c_str()), c.answer) << c.given;
        EXPECT_EQ(name_of(skeleton_, c.joint), c.stored);
    }
    // The last row left b with an empty name, so a alone still bears "Hip". The lookup minds upper
    // and lower case.
    EXPECT_EQ(skj_joint_id_get_by_name_f(skeleton_, "Hip"), a);
    EXPECT_EQ(skj_joint_id_get_by_name_f(skeleton_, "hip"), -1);

    char internal[SKJ_JOINT_NAME_SIZE];
    skj_joint_internal_name_get_e(skeleton_, a, internal);
    EXPECT_STREQ(internal, "Hip") << "the display name stands in";
    // Naming joint b, number 1, also makes an entry for joint 0. That entry is empty, and the next
    // read must treat it like a missing one.
    EXPECT_FALSE(skj_joint_internal_name_set_e(skeleton_, b, "pelvis_01"));
    skj_joint_internal_name_get_e(skeleton_, a, internal);
    EXPECT_STREQ(internal, "Hip") << "a grown entry without a name still falls back";
    EXPECT_EQ(skj_joint_id_get_by_internal_name_f(skeleton_, "pelvis_01"), b);
}

TEST_F(JointDataTest, UniqueNamesAndDisplayLookups) {
    int16_t root = add(-1, {}, "Arm");
    add(root, {}, "Arm_1");
    int16_t spaced = add(root, {}, "Left Arm");
    int16_t joined = add(root, {}, "LeftArm");
    char out[SKJ_JOINT_NAME_SIZE];
    // Joint 1 already bears "Arm_1" itself, but its own name counts as taken too, so the first
    // free name is "Arm_2". "Leg" is free and comes back without a number.
    EXPECT_EQ(skj_joint_name_unique_get_e(skeleton_, 1, "Arm", out, sizeof out), 0);
    EXPECT_STREQ(out, "Arm_2");
    EXPECT_EQ(skj_joint_name_unique_get_e(skeleton_, 1, "Leg", out, sizeof out), 0);
    EXPECT_STREQ(out, "Leg");
    // The leading blanks of an indented display name are ignored. Blanks inside the name do not
    // matter either: once "Left Arm" has been renamed, the same text finds "LeftArm".
    EXPECT_EQ(skj_joint_id_get_by_display_name_f(skeleton_, "    Left Arm"), spaced);
    skj_joint_name_set_e(skeleton_, spaced, "Other");
    EXPECT_EQ(skj_joint_id_get_by_display_name_f(skeleton_, "    Left Arm"), joined);
}

TEST_F(JointDataTest, DepthDisplayNamesAndDeformJoints) {
    int16_t root = add(-1, {}, "Root");
    int16_t skin = add(root, {}, "Skin");
    int16_t arm = add(skin, {}, "Arm");
    int16_t base = root;
    // A base joint entry makes "Skin" a deform joint. Counting all ancestors, "Arm" lies at depth
    // 2; with deform joints passed over it lies at depth 1. The display name is indented by two
    // blanks a level, which gives four blanks and then two.
    skj_skeleton_joint_data_set_e(skeleton_, skin, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, sizeof base, &base);
    EXPECT_EQ(skj_joint_depth_get_f(skeleton_, arm, false), 2);
    EXPECT_EQ(skj_joint_depth_get_f(skeleton_, arm, true), 1);
    char out[256];
    EXPECT_TRUE(skj_joint_display_name_get_f(skeleton_, arm, out, false, true));
    EXPECT_STREQ(out, "    Arm");
    EXPECT_TRUE(skj_joint_display_name_get_f(skeleton_, arm, out, true, true));
    EXPECT_STREQ(out, "  Arm");
    // With deform joints left out, such a joint has no display name of its own: the answer is
    // false and the buffer is emptied, not left with the previous name.
    EXPECT_FALSE(skj_joint_display_name_get_f(skeleton_, skin, out, true, false));
    EXPECT_STREQ(out, "");
    // Starting from 0 shows that the -1 comes from the list. The root's entry came into being when
    // the entry of "Skin", the next joint, was written.
    int16_t read = 0;
    EXPECT_TRUE(skj_skeleton_joint_data_get_f(skeleton_, root, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &read, 2));
    EXPECT_EQ(read, -1) << "entries grown below the one written read none";
    // The entries are two bytes long, so a request for four bytes is turned down on reading as
    // well as on writing.
    EXPECT_FALSE(skj_skeleton_joint_data_get_f(skeleton_, root, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &read, 4));
    EXPECT_FALSE(skj_skeleton_joint_data_set_e(skeleton_, root, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, 4, &read))
        << "another entry size is refused";
}

TEST_F(JointDataTest, DisplayOrderSortsSiblingsByName) {
    int16_t root = add(-1, {}, "root");
    int16_t b = add(root, {}, "b");
    int16_t a = add(root, {}, "a");
    int16_t c = add(root, {}, "c");
    int16_t a1 = add(a, {}, "a1");
    // Each joint is followed by its whole subtree before its next sibling, so a1 comes between a
    // and b although it was created last. Position 5 lies past the five joints and gives -1.
    const int16_t expected[] = {root, a, a1, b, c, -1};
    for (int16_t p = 0; p < 6; ++p) EXPECT_EQ(skj_joint_get_by_display_order_f(skeleton_, p), expected[p]) << p;
    // Sorted afresh, "0" would come before "a" and take position 1, yet the joint is still found
    // at position 4.
    skj_joint_name_set_e(skeleton_, c, "0");
    EXPECT_EQ(skj_joint_get_by_display_order_f(skeleton_, 4), c) << "the stored order is not renewed";
}

TEST_F(JointDataTest, Limits) {
    int16_t j = add(-1);
    float first = 1, second = 1;
    // A joint without limits set reads 180 and -180, the first value being the larger. The outputs
    // start at 1 so that untouched values would show.
    EXPECT_TRUE(skj_joint_limits_get_f(skeleton_, j, 1, &first, &second));
    EXPECT_EQ(first, 180.0f);
    EXPECT_EQ(second, -180.0f);

    skj_joint_limits_set(skeleton_, j, 4, -30, 90); // code 4 names the y axis
    skj_joint_limits_get_f(skeleton_, j, 1, &first, &second);
    EXPECT_EQ(first, -30.0f) << "stored without reordering";
    EXPECT_EQ(second, 90.0f);

    // A record not yet normalised (id 0) is reset on the first read.
    DT_DATA_HNDL limits = skj_joint_limits_hndl_get_f(skeleton_);
    dt_data_id_set(limits, 0);
    skj_joint_limits_get_f(skeleton_, j, 1, &first, &second);
    EXPECT_EQ(first, 180.0f);
    EXPECT_EQ(dt_data_id_get_f(limits), 1);

    // Axis code 5 names the same axis as 2, just as 4 names the same as 1 above. A lock set
    // through one code can be read and cleared through the other.
    skj_joint_angle_axis_lock_set(skeleton_, j, 5, true);
    EXPECT_TRUE(skj_joint_angle_axis_lock_get_f(skeleton_, j, 2));
    EXPECT_FALSE(skj_joint_angle_axis_lock_get_f(skeleton_, j, 0));
    skj_joint_angle_axis_lock_set(skeleton_, j, 2, false);
    EXPECT_FALSE(skj_joint_angle_axis_lock_get_f(skeleton_, j, 2));

    EXPECT_FALSE(skj_joint_limits_get_f(skeleton_, 9, 0, &first, &second));

    // A damaged file's limits of another size are left unread, and a joint added after them
    // copies nothing from a smaller default into them.
    dt_data_element_size_set(limits, static_cast<int32_t>(sizeof(SJK_JOINT_LIMITS_TYPE)) + 64);
    const int16_t later = add(j);
    EXPECT_FALSE(skj_joint_limits_get_f(skeleton_, later, 0, &first, &second));
    // The true size is put back before the list is deleted, so that the list again agrees with the
    // data it holds.
    dt_data_element_size_set(limits, static_cast<int32_t>(sizeof(SJK_JOINT_LIMITS_TYPE)));

    dt_data_element_data_hndl_delete(skeleton_, limits);
    // With the list gone, the outputs must be set to 0 rather than keep the 7 they started with.
    first = second = 7;
    EXPECT_FALSE(skj_joint_limits_get_f(skeleton_, j, 0, &first, &second));
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(second, 0.0f);
    EXPECT_FALSE(skj_joint_angle_axis_lock_get_f(skeleton_, j, 0));
}

TEST_F(JointDataTest, ScalesAndColours) {
    for (int i = 0; i < 5; ++i) add(i == 0 ? -1 : 0);
    float u = 0;
    // The answer is false because no scale is stored yet, but the output still receives the
    // neutral factor 1, so a caller may use it either way.
    EXPECT_FALSE(skj_joint_uniform_scale_get_f(skeleton_, 4, &u));
    EXPECT_EQ(u, 1.0f);
    // This setter answers true on success, unlike the joint edits further down, which answer zero
    // when all went well.
    EXPECT_TRUE(skj_joint_uniform_scale_set_e(skeleton_, 4, 2.5f));
    for (int16_t j = 0; j < 4; ++j) {
        EXPECT_TRUE(skj_joint_uniform_scale_get_f(skeleton_, j, &u));
        EXPECT_EQ(u, 1.0f) << "lower joints get the default";
    }
    skj_joint_uniform_scale_get_f(skeleton_, 4, &u);
    EXPECT_EQ(u, 2.5f);

    const coord3 half{0.5f, 2, 1};
    skj_skeleton_joint_data_set_e(skeleton_, 0, SKJ_DATA_KIND_OBJECT_SCALE, sizeof half, &half);
    coord3 absolute;
    // The scale stored at joint 0 reaches its child 3 as 0.5, 2, 1, whereas joint 0 itself still
    // reads 1, 1, 1: a joint's own object scale is not part of its absolute scale.
    skj_joint_absolute_scale_get(skeleton_, 3, &absolute);
    expect_coord(absolute, 0.5f, 2, 1);
    skj_joint_absolute_scale_get(skeleton_, 0, &absolute);
    expect_coord(absolute, 1, 1, 1);

    EXPECT_EQ(skj_joint_color_index_get_f(skeleton_, 19), 205);
    const gm_color_type red{65535, 0, 0, 0}, blue{0, 0, 65535, 0};
    skl_skeleton_joint_color_set(skeleton_, 0, &red);
    DT_DATA_HNDL table = skj_skeleton_joints_color_table_get_f(skeleton_);
    ASSERT_TRUE(table);
    // The table ends at joint 0 here, so writing joint 3 lengthens it to four entries. Entries 1
    // and 2 are filled with blue, entry 0 stays red, and joint 4 remains outside and cannot be
    // read.
    skj_joint_color_table_entry_set(skeleton_, 3, table, &blue);
    gm_color_type got{};
    ASSERT_TRUE(skj_joint_color_table_entry_get(skeleton_, 2, table, &got));
    EXPECT_EQ(got.blue, 65535) << "new entries take the same colour";
    ASSERT_TRUE(skj_joint_color_table_entry_get(skeleton_, 0, table, &got));
    EXPECT_EQ(got.red, 65535);
    EXPECT_FALSE(skj_joint_color_table_entry_get(skeleton_, 4, table, &got));

    JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(skeleton_);
    jts_joint_selection_set(selection, 1, true);
    skj_joint_color_table_selected_set(skeleton_, selection, table, &red);
    skj_joint_color_table_entry_get(skeleton_, 1, table, &got);
    EXPECT_EQ(got.red, 65535);
    skj_joint_color_table_entry_get(skeleton_, 2, table, &got);
    EXPECT_EQ(got.blue, 65535);
    jts_joint_selection_dispose(selection);
}

TEST_F(JointDataTest, ScalingRebuildsThePartFromThePreEditCopy) {
    int16_t j = add(-1);
    int16_t child = add(j, {0, 0.25f, 0});
    part(j, {0, 0, 0}, {0.25f, 0.5f, 0.25f});
    const coord3 ones{1, 1, 1};
    // The second factor replaces the first instead of multiplying it. The part's height of 0.5
    // becomes 1.0 and then 1.5, where compounding would give 3.0; the child's offset of 0.25 goes
    // to 0.5 and then 0.75.
    for (float uniform : {2.0f, 3.0f}) {
        EXPECT_FALSE(skj_joint_scale_e(skeleton_, j, uniform, &ones, true));
        coord3 b[2];
        o3_object_bounds_get(skj_joint_object_3d_get_f(skeleton_, j), b);
        expect_coord(b[0], 0, 0, 0);
        expect_coord(b[1], 0.25f * uniform, 0.5f * uniform, 0.25f * uniform); // not compounded
        coord3 o;
        skj_joint_offset_get_e(skeleton_, child, &o);
        expect_coord(o, 0, 0.25f * uniform, 0);
    }
    float stored;
    EXPECT_TRUE(skj_joint_uniform_scale_get_f(skeleton_, j, &stored));
    EXPECT_EQ(stored, 3.0f);
    // A zero on one axis would flatten the part. The call reports no error, but the stored factor
    // stays 3 and does not become 5.
    const coord3 flat{1, 0, 1};
    EXPECT_FALSE(skj_joint_scale_e(skeleton_, j, 5, &flat, true));
    skj_joint_uniform_scale_get_f(skeleton_, j, &stored);
    EXPECT_EQ(stored, 3.0f) << "a zero factor changes nothing";
}

TEST_F(JointDataTest, ZeroOrientationTurnsPartAndChildren) {
    int16_t j = add(-1);
    int16_t child = add(j, {0.5f, 0, 0});
    part(j, {0, 0, 0}, {0.5f, 0.25f, 0.25f});
    quaternion quarter;
    // A quarter turn about z carries the x axis onto the y axis, so the child's offset of 0.5
    // along x must end up as 0.5 along y.
    qt_rotatez(&quarter, static_cast<float>(M_PI / 2));
    EXPECT_FALSE(skj_joint_zero_orientation_change_e(skeleton_, j, &quarter, true));
    quaternion stored;
    EXPECT_TRUE(skj_joint_zero_orientation_get_f(skeleton_, j, &stored));
    EXPECT_NEAR(stored.w, quarter.w, 1e-6);
    coord3 o;
    skj_joint_offset_get_e(skeleton_, child, &o);
    expect_coord(o, 0, 0.5f, 0, 1e-5f);
    UN_COORD3 u;
    skj_joint_offset_units_get_e(skeleton_, child, &u);
    // The offset in units has to follow the turn too: 0.5 corresponds to 8192 units, and one unit
    // of rounding is allowed.
    EXPECT_NEAR(u.y, 8192, 1);
}

} // namespace
