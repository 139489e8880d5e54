/*
 * Checks the named joint ranges stored with a skeleton: lookup, selection, counting, names and
 * lengths. A range runs along one branch from its start down to its end, and a lookup takes the
 * most recently added range that holds the joint, so the order of the adds matters. The start
 * joint table is separate: it is built by the first lookup that finds ranges and does not follow
 * later adds.
 */
#include "skeleton/skeleton_joint_ranges.h"

#include "skeleton_fixture.h"

namespace {

class NamedRangesTest : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        // The figure has to be complete before the selection is created from the skeleton.
        build_figure();
        selection_ = jts_joint_selection_create_f(skeleton_);
    }
    void TearDown() override {
        // Must go before the base TearDown, which counts the handles still live.
        jts_joint_selection_dispose(selection_);
        SkeletonFixture::TearDown();
    }
    JTS_SELECTION_HNDL selection_;
};

TEST_F(NamedRangesTest, AddFindDeleteAndSelect) {
    JTR_JOINT_RANGE_TYPE r;
    EXPECT_FALSE(sjr_skeleton_joint_range_find_f(skeleton_, CHEST, &r));
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, NECK, SPINE));   // either order
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, PELVIS, CHEST)); // overlaps, goes first
    // The chest lies in both ranges, the neck in spine..neck alone, so the two lookups tell the
    // ranges apart.
    ASSERT_TRUE(sjr_skeleton_joint_range_find_f(skeleton_, CHEST, &r));
    EXPECT_EQ(r.start_joint, PELVIS) << "the most recent range wins";
    ASSERT_TRUE(sjr_skeleton_joint_range_find_f(skeleton_, NECK, &r));
    // Added as neck to spine, but stored with the joint nearer the root as the start.
    EXPECT_EQ(r.start_joint, SPINE);
    EXPECT_EQ(r.end_joint, NECK);

    // Selects spine, chest and neck, 3 joints, and returns the start. The head below is in no
    // range, so it comes back itself.
    EXPECT_EQ(sjr_skeleton_joint_range_select_f(skeleton_, NECK, selection_, true), SPINE);
    EXPECT_EQ(jts_joints_selected_count_get_f(selection_), 3);
    EXPECT_EQ(sjr_joint_selected_get_f(skeleton_, selection_), PELVIS) << "the spine's first range is pelvis..chest";
    EXPECT_EQ(sjr_skeleton_joint_range_select_f(skeleton_, HEAD, selection_, true), HEAD);

    EXPECT_TRUE(sjr_skeleton_joint_range_delete_f(skeleton_, CHEST));
    ASSERT_TRUE(sjr_skeleton_joint_range_find_f(skeleton_, CHEST, &r));
    EXPECT_EQ(r.start_joint, SPINE) << "only the first holding range went";
    EXPECT_FALSE(sjr_skeleton_joint_range_delete_f(skeleton_, L_KNEE));

    // The wrists sit on different arms; the add reports no error and yet stores nothing.
    EXPECT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, R_WRIST, L_WRIST));
    EXPECT_FALSE(sjr_skeleton_joint_range_find_f(skeleton_, R_WRIST, &r)) << "joints off one branch are not stored";
}

TEST_F(NamedRangesTest, RangeAwareCountsAndGather) {
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, R_SHOULDER, R_WRIST));
    for (int16_t j : {R_SHOULDER, R_ELBOW, R_WRIST}) jts_joint_selection_set(selection_, j, true);
    EXPECT_EQ(sjr_skeleton_joint_ranges_selected_count_get_f(skeleton_, selection_), 1);
    jts_joint_selection_set(selection_, HEAD, true);
    // The head belongs to no range, and then the joints are counted singly: 3 + 1 = 4, not one
    // range plus one joint.
    EXPECT_EQ(sjr_skeleton_joint_ranges_selected_count_get_f(skeleton_, selection_), 4);

    jts_joints_selection_set_all(selection_, false);
    jts_joint_selection_set(selection_, R_ELBOW, true);
    jts_joint_selection_set(selection_, L_KNEE, true);
    sjr_skeleton_joint_ranges_selection_gather(skeleton_, selection_);
    // The elbow grows to the whole arm, 3 joints, and the knee, in no range, stays alone: 3 + 1 =
    // 4.
    EXPECT_EQ(jts_joints_selected_count_get_f(selection_), 4);
    EXPECT_TRUE(jts_joint_selection_get_f(selection_, R_WRIST));
}

TEST_F(NamedRangesTest, StartJointTableIsBuiltOnce) {
    // This lookup must not store a table, or the range added next would be missed.
    EXPECT_EQ(sjr_joint_range_start_joint_get_f(skeleton_, R_ELBOW), R_ELBOW) << "no ranges, no table";
    EXPECT_FALSE(dt_data_field_hndl_get_f(skeleton_, SJR_DATA_KIND_START_JOINT_TABLE));
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, R_SHOULDER, R_WRIST));
    EXPECT_EQ(sjr_joint_range_start_joint_get_f(skeleton_, R_ELBOW), R_SHOULDER);
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, L_SHOULDER, L_WRIST));
    EXPECT_EQ(sjr_joint_range_start_joint_get_f(skeleton_, L_ELBOW), L_ELBOW) << "the table keeps the old ranges";
}

TEST_F(NamedRangesTest, NamesAndLengths) {
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, R_SHOULDER, R_WRIST));
    char first[SKJ_JOINT_NAME_SIZE], second[SKJ_JOINT_NAME_SIZE];
    const struct {
        JTR_JOINT_RANGE_TYPE range;
        const char *first, *second;
    } cases[] = {
        {{CHEST, CHEST}, "Chest", ""},
        {{CHEST, HEAD}, "Chest", "Head"},
        {{R_SHOULDER, R_WRIST}, "Right Shoulder", ""},
        {{CHEST, R_ELBOW}, "Chest", "Right Shoulder"},
    };
    // A range inside one joint or one named range needs a single name, so the second is empty. An
    // end inside a named range is called after that range's start: the right elbow gives "Right
    // Shoulder".
    for (const auto& c : cases) {
        sjr_skeleton_joint_range_name_get_f(skeleton_, &c.range, first, second);
        EXPECT_STREQ(first, c.first);
        EXPECT_STREQ(second, c.second);
    }
    // Along the named arm: wrist (0.25) and elbow (0.25) up to the shoulder.
    EXPECT_NEAR(sjr_joint_length_get_f(skeleton_, R_ELBOW), 0.5f, 1e-6f);
    // The pelvis: its longest child offset (the spine 0.125, the hips 0.125).
    EXPECT_NEAR(sjr_joint_length_get_f(skeleton_, PELVIS), 0.125f, 1e-6f);
    // The head has no child offset to measure. Its box is 0.2 by 0.25 by 0.2, and the length is
    // the 0.25 along y.
    part(HEAD, {-0.1f, 0, -0.1f}, {0.1f, 0.25f, 0.1f});
    EXPECT_NEAR(sjr_joint_length_get_f(skeleton_, HEAD), 0.25f, 1e-4f) << "a leaf measures its part";
}

} // namespace
