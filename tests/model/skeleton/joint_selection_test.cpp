/*
 * Tests joint selections, which hold one flag per joint, and the joint ranges built from them.
 * Most tests fill a_ and b_, run an operation that writes to out_, and list the result in joint
 * order. Operations that follow the skeleton's tree add to whatever out_ holds, so it is cleared
 * between them. Later tests turn selections into ranges and back, write them to an array of active
 * channels, and move them to the joints that deformed joints are based on.
 */
#include "skeleton/joint_selection.h"

#include <cstring>
#include <vector>

#include "dt_data/dt_data_variables.h"
#include "skeleton/joint_range.h"
#include "skeleton_fixture.h"

namespace {

class JointSelectionTest : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        build_figure();
        a_ = jts_joint_selection_create_f(skeleton_);
        b_ = jts_joint_selection_create_f(skeleton_);
        out_ = jts_joint_selection_create_f(skeleton_);
        ASSERT_TRUE(a_ && b_ && out_);
    }
    void TearDown() override {
        for (JTS_SELECTION_HNDL s : {a_, b_, out_}) jts_joint_selection_dispose(s);
        SkeletonFixture::TearDown();
    }
    // Walks from the first selected joint to the next until -1, so joints come out in rising
    // order. Expected lists have to be written in that order too.
    static std::vector<int16_t> selected(JTS_SELECTION_HNDL s) {
        std::vector<int16_t> joints;
        for (int16_t j = jts_joint_selected_get_f(s); j >= 0; j = jts_joint_selected_next_get_f(s, j))
            joints.push_back(j);
        return joints;
    }
    // Clears the selection before setting the joints, so the list is the complete new content. An
    // empty list serves to reset it.
    void select(JTS_SELECTION_HNDL s, std::initializer_list<int16_t> joints) {
        jts_joints_selection_set_all(s, false);
        for (int16_t j : joints) jts_joint_selection_set(s, j, true);
    }
    JTS_SELECTION_HNDL a_, b_, out_;
};
using SelectionV = std::vector<int16_t>;

TEST_F(JointSelectionTest, FlagsCountsAndSetOperations) {
    EXPECT_EQ(dt_data_kind_get_f(a_), fourcc("JTS "));
    EXPECT_EQ(dt_data_element_count_get_f(a_), 15);
    EXPECT_FALSE(jts_joint_selected_any_get_f(a_));
    EXPECT_EQ(jts_joint_selected_get_f(a_), -1);
    EXPECT_TRUE(jts_joint_selection_get_f(nullptr, 3)) << "null selects every joint";
    // Joint 15 is one past the last and -1 lies before the first; both read as not selected.
    EXPECT_FALSE(jts_joint_selection_get_f(a_, 15));
    EXPECT_FALSE(jts_joint_selection_get_f(a_, -1));

    select(a_, {1, 2, 3});
    select(b_, {3, 4});
    jts_joints_selections_xor(a_, b_, out_);
    // Joint 3 is in both inputs, so it drops out of the exclusive result and is the only one left
    // by the intersection further down.
    EXPECT_EQ(selected(out_), (SelectionV{1, 2, 4}));
    jts_joints_selections_or(a_, b_, out_);
    EXPECT_EQ(selected(out_), (SelectionV{1, 2, 3, 4}));
    jts_joints_selections_and(a_, b_, out_);
    EXPECT_EQ(selected(out_), (SelectionV{3}));
    jts_joints_selections_and(a_, nullptr, out_);
    EXPECT_EQ(selected(out_), (SelectionV{1, 2, 3})) << "a null second selection counts as all";
    EXPECT_EQ(jts_joints_selected_count_get_f(a_), 3);
    EXPECT_EQ(jts_joint_selected_next_get_f(a_, 1), 2);
    EXPECT_EQ(jts_joint_selected_next_get_f(a_, 3), -1);
    EXPECT_TRUE(jts_joint_selection_subset_f(a_, out_));
    EXPECT_FALSE(jts_joint_selection_subset_f(b_, a_));
    EXPECT_TRUE(jts_joint_selections_equal_f(a_, out_));
    EXPECT_FALSE(jts_joint_selections_equal_f(a_, nullptr));
    jts_joints_selection_invert(a_);
    // Inverting 3 selected joints out of 15 leaves 12.
    EXPECT_EQ(jts_joints_selected_count_get_f(a_), 12);
    jts_joints_selection_set_all(a_, true);
    EXPECT_TRUE(jts_joint_selected_all_get_f(a_));

    JTS_SELECTION_HNDL copy = jts_joint_selection_duplicate_f(b_);
    EXPECT_TRUE(jts_joint_selections_equal_f(copy, b_));
    jts_joint_selection_dispose(copy);

    const std::string long_name(60, 'n');
    jts_joint_selection_name_set(a_, long_name.c_str());
    char name[256];
    jts_joint_selection_name_get(a_, name);
    // The 60 characters are cut to 39, and the call gives no sign of it.
    EXPECT_EQ(std::strlen(name), 39u);
}

TEST_F(JointSelectionTest, TreeExtensions) {
    select(a_, {R_ELBOW, HEAD});
    EXPECT_TRUE(jts_joints_parents_select_f(skeleton_, a_, out_));
    // Only the parents are added: neither R_ELBOW nor HEAD appears in the result.
    EXPECT_EQ(selected(out_), (SelectionV{NECK, R_SHOULDER}));

    select(out_, {});
    EXPECT_TRUE(jts_joints_ancestors_select_f(skeleton_, a_, out_));
    EXPECT_EQ(selected(out_), (SelectionV{PELVIS, SPINE, CHEST, NECK, R_SHOULDER}));

    // The chest's children are listed left shoulder, right shoulder, neck: the neck is last
    // and wraps round to the first.
    select(a_, {NECK});
    select(out_, {});
    EXPECT_TRUE(jts_joints_next_sibling_select_f(skeleton_, a_, out_));
    EXPECT_EQ(selected(out_), (SelectionV{L_SHOULDER}));

    select(a_, {R_WRIST, CHEST});
    select(out_, {});
    EXPECT_TRUE(jts_joints_first_child_select_f(skeleton_, a_, out_));
    // R_WRIST has no child and adds nothing. The first child of CHEST is enough for the call to
    // return true.
    EXPECT_EQ(selected(out_), (SelectionV{L_SHOULDER}));

    select(a_, {SPINE});
    select(out_, {});
    EXPECT_TRUE(jts_joints_mirror_select_f(skeleton_, a_, out_)) << "a centre joint is its own twin";
    // The call returns true but adds no joint, so the return value alone does not tell whether the
    // selection changed.
    EXPECT_EQ(selected(out_), SelectionV{});
    select(a_, {R_KNEE});
    EXPECT_TRUE(jts_joints_mirror_select_f(skeleton_, a_, out_));
    EXPECT_EQ(selected(out_), (SelectionV{L_KNEE}));

    select(a_, {PELVIS});
    select(out_, {});
    EXPECT_FALSE(jts_joints_parents_select_f(skeleton_, a_, out_)) << "the root has no parent";

    select(out_, {});
    EXPECT_TRUE(jts_joint_decendents_selection_set_f(skeleton_, R_SHOULDER, out_, true));
    EXPECT_EQ(selected(out_), (SelectionV{R_SHOULDER, R_ELBOW, R_WRIST}));
    // HEAD has nothing below it, which this call reports as false. The version for whole
    // selections further down still includes HEAD when it is selected together with L_HIP.
    EXPECT_FALSE(jts_joint_decendents_selection_set_f(skeleton_, HEAD, out_, true));
    select(a_, {L_HIP, HEAD});
    select(out_, {});
    EXPECT_TRUE(jts_selection_decendents_set_f(skeleton_, a_, out_, true));
    EXPECT_EQ(selected(out_), (SelectionV{HEAD, L_HIP, L_KNEE}));
}

TEST_F(JointSelectionTest, SelectionsToRanges) {
    // Starts with a valid joint number so that the change to -1 at both ends can be seen when
    // nothing is selected.
    JTR_JOINT_RANGE_TYPE range{5, 5};
    EXPECT_FALSE(jts_joints_selections_range_get_f(skeleton_, &range, a_));
    EXPECT_EQ(range.start_joint, -1);
    EXPECT_EQ(range.end_joint, -1);

    select(a_, {R_SHOULDER, R_WRIST});
    // Two selected joints on one chain are enough: the range runs from the upper to the lower and
    // takes in R_ELBOW, which is not selected, for a count of 3.
    EXPECT_TRUE(jts_joints_selections_range_get_f(skeleton_, &range, a_));
    EXPECT_EQ(range.start_joint, R_SHOULDER);
    EXPECT_EQ(range.end_joint, R_WRIST);
    EXPECT_EQ(jtr_joint_range_joint_count_get_f(skeleton_, &range), 3);
    EXPECT_TRUE(jtr_joint_range_contains_joint_f(skeleton_, &range, R_ELBOW)) << "the elbow lies between";
    EXPECT_FALSE(jtr_joint_range_contains_joint_f(skeleton_, &range, CHEST));

    // L_ELBOW lies on the other arm, so no single chain can hold all three joints.
    jts_joint_selection_set(a_, L_ELBOW, true);
    EXPECT_FALSE(jts_joints_selections_range_get_f(skeleton_, &range, a_));

    select(out_, {});
    const JTR_JOINT_RANGE_TYPE spine_to_neck{SPINE, NECK};
    EXPECT_TRUE(jts_joint_range_select_f(skeleton_, &spine_to_neck, out_, true));
    EXPECT_EQ(selected(out_), (SelectionV{SPINE, CHEST, NECK}));
    const JTR_JOINT_RANGE_TYPE empty{-1, -1};
    EXPECT_FALSE(jts_joint_range_select_f(skeleton_, &empty, out_, true));
}

TEST_F(JointSelectionTest, RangesOfTwoJoints) {
    const struct {
        JTR_JOINT_RANGE_TYPE range;
        int16_t count;
    } counts[] = {{{4, 4}, 1}, {{4, -1}, 1}, {{-1, -1}, 0}, {{PELVIS, HEAD}, 5}, {{CHEST, R_WRIST}, 4}};
    for (const auto& c : counts)
        EXPECT_EQ(jtr_joint_range_joint_count_get_f(skeleton_, &c.range), c.count)
            << c.range.start_joint << ".." << c.range.end_joint;
    JTR_JOINT_RANGE_TYPE range{9, 9};
    // The joints may be given in either order; the one nearer the root becomes the start.
    EXPECT_TRUE(jtr_joint_range_set_f(skeleton_, &range, R_WRIST, CHEST));
    EXPECT_EQ(range.start_joint, CHEST);
    EXPECT_EQ(range.end_joint, R_WRIST);
    // Neither wrist is an ancestor of the other, so no range exists and the old one has to
    // survive.
    EXPECT_FALSE(jtr_joint_range_set_f(skeleton_, &range, R_WRIST, L_WRIST));
    EXPECT_EQ(range.start_joint, CHEST) << "unchanged";
}

TEST_F(JointSelectionTest, ChannelsAndDeformedGather) {
    DT_DATA_HNDL active = ac_data_active_create_f();
    ASSERT_TRUE(active);
    ASSERT_FALSE(ac_data_active_set_e(active, fourcc("KYLf"), 0)); // another channel stays as it is
    select(a_, {HEAD});
    jts_joint_selection_to_data_active_array(a_, skeleton_, active);
    // One key for each of the 15 joints joins the channel set above, which makes 16.
    EXPECT_EQ(dt_data_element_count_get_f(active), 16);
    // The two letters fill the upper 16 bits and leave the lower 16 for the joint number, so
    // adding a joint gives its key.
    const int32_t channel = (int32_t{'C'} << 24) | ('H' << 16);
    EXPECT_TRUE(ac_data_active_get_f(active, channel + HEAD));
    EXPECT_FALSE(ac_data_active_get_f(active, channel + NECK));
    EXPECT_FALSE(ac_data_active_get_f(active, fourcc("KYLf")));
    select(a_, {NECK});
    // Joints no longer selected must be switched off, not just skipped, or HEAD would stay active
    // from the first call.
    jts_joint_selection_to_data_active_array(a_, skeleton_, active);
    EXPECT_EQ(dt_data_element_count_get_f(active), 16) << "keys are reused";
    EXPECT_FALSE(ac_data_active_get_f(active, channel + HEAD));
    EXPECT_TRUE(ac_data_active_get_f(active, channel + NECK));
    dt_data_dispose(active);

    const int16_t base = NECK;
    skj_skeleton_joint_data_set_e(skeleton_, HEAD, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, sizeof base, &base);
    select(a_, {HEAD, L_KNEE});
    // The selection is changed in place. HEAD gives way to NECK, its base joint, and L_KNEE, which
    // was given no base joint here, drops out.
    jts_joint_selection_deformed_gather(skeleton_, a_);
    EXPECT_EQ(selected(a_), (SelectionV{NECK}));
}

} // namespace
