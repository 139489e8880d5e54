/*
 * Checks the grading of how alike two skeletons are and the matching of joints between them. The
 * tests build a figure in skeleton_, alter duplicates taken with copy() and compare the two.
 * Grades run from equal through same hierarchy to different, with the comparison that includes
 * names adding grades for skeletons whose hierarchies differ.
 */
#include "skeleton/skeleton_compare.h"

#include <vector>

#include "skeleton/skeleton_fixture.h"

namespace {

// Owns the duplicates a test makes, so tests never dispose of them. The override of TearDown has
// to call the base's version itself, which it does once the duplicates are gone.
class SkeletonCompare : public SkeletonFixture {
protected:
    void TearDown() override {
        for (SK_SKELETON_HNDL s : others_) sk_skeleton_hndl_dispose(s);
        SkeletonFixture::TearDown();
    }
    SK_SKELETON_HNDL copy() {
        // Duplicates skeleton_ as it is at the time of the call, so changes made to it earlier are
        // included.
        others_.push_back(dt_data_duplicate_f(skeleton_));
        return others_.back();
    }
    std::vector<SK_SKELETON_HNDL> others_;
};

TEST_F(SkeletonCompare, ScaleFromEqualToDifferent) {
    build_figure();
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, skeleton_), SKC_EQUAL);
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, copy()), SKC_EQUAL);

    // One 2.14 unit of one offset.
    SK_SKELETON_HNDL nudged = copy();
    UN_COORD3 u;
    skj_joint_offset_units_get_e(nudged, R_KNEE, &u);
    // 2.14 has 16384 steps to 1.0, so the knee moves by only about 0.00006; that is enough to lose
    // SKC_EQUAL.
    ++u.y;
    skj_joint_offset_units_set_e(nudged, R_KNEE, &u);
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, nudged), SKC_SAME_HIERARCHY);

    // Another joint count: names cannot help.
    SK_SKELETON_HNDL longer = copy();
    skj_joint_parent_set_e(longer, skj_joint_create_f(longer), HEAD);
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, longer), SKC_DIFFERENT);

    // Same names joint for joint, the head moved under the chest.
    SK_SKELETON_HNDL moved = copy();
    skj_joint_remove_from_hierarchy_e(moved, HEAD);
    skj_joint_parent_set_e(moved, HEAD, CHEST);
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, moved), SKC_SAME_NAMES);
    EXPECT_EQ(skc_skeleton_compare_f(skeleton_, moved), SKC_DIFFERENT);

    // The same names on other joints, and one name changed.
    SK_SKELETON_HNDL swapped = copy();
    // The head is moved in this copy too, so the hierarchies differ and the grade rests on the
    // names.
    skj_joint_remove_from_hierarchy_e(swapped, HEAD);
    skj_joint_parent_set_e(swapped, HEAD, CHEST);
    skj_joint_name_set_e(swapped, R_KNEE, "Left Knee");
    skj_joint_name_set_e(swapped, L_KNEE, "Right Knee");
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, swapped), SKC_SAME_NAMES_OTHER_ORDER);
    skj_joint_name_set_e(swapped, L_KNEE, "Shin");
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, swapped), SKC_DIFFERENT);

    // Internal names stand in for display names.
    skj_joint_internal_name_set_e(swapped, L_KNEE, "Right Knee");
    // The display name is still "Shin"; the internal name takes precedence over it and restores
    // the match.
    EXPECT_EQ(skc_skeleton_compare_include_names_f(skeleton_, swapped), SKC_SAME_NAMES_OTHER_ORDER);
}

TEST_F(SkeletonCompare, TwoHumanSkeletonsAreEqualWhateverTheirOffsets) {
    build_figure();
    SK_SKELETON_HNDL other = copy();
    const UN_COORD3 far{100, 200, 300};
    skj_joint_offset_units_set_e(other, HEAD, &far);
    EXPECT_EQ(skc_skeleton_compare_f(skeleton_, other), SKC_SAME_HIERARCHY);
    sk_skeleton_model_creator_set(skeleton_, SK_MODEL_CREATOR_HUMAN);
    sk_skeleton_model_creator_set(other, SK_MODEL_CREATOR_HUMAN);
    // The head offsets still differ; marking both skeletons as human is what lifts the grade.
    EXPECT_EQ(skc_skeleton_compare_f(skeleton_, other), SKC_EQUAL);
    EXPECT_TRUE(skc_skeletons_equal_f(skeleton_, other));
}

TEST_F(SkeletonCompare, MatchingFromTheRoots) {
    build_figure();
    SK_SKELETON_HNDL other = copy();
    const int16_t n = skj_joint_count_get_f(skeleton_);
    // 99 is no joint of the figure, so an entry the mapping leaves unwritten would fail the
    // checks.
    std::vector<sk_joint_id_type> ab(n, 99), ba(n, 99);
    skc_skeletons_map(skeleton_, other, ab.data(), ba.data());
    for (int16_t j = 0; j < n; ++j) {
        EXPECT_EQ(ab[j], j);
        EXPECT_EQ(ba[j], j);
    }

    // A zero offset has no direction: no match; the rest is matched as before.
    const coord3 zero{0, 0, 0};
    skj_joint_offset_set_e(skeleton_, HEAD, &zero);
    // Cleared so that results of the first mapping cannot pass for those of the second.
    std::fill(ab.begin(), ab.end(), 99);
    skc_skeletons_map(skeleton_, other, ab.data(), ba.data());
    // Matching goes by offset direction, so the head is unmatched although only skeleton_ lost its
    // offset.
    EXPECT_EQ(ab[HEAD], -1);
    EXPECT_EQ(ab[NECK], NECK);
    EXPECT_EQ(ab[L_KNEE], L_KNEE);

    char text[] = "a-b-c";
    // The text is changed in place and the return value counts the replacements.
    EXPECT_EQ(st_str_replace_f(text, '-', '_'), 2);
    EXPECT_STREQ(text, "a_b_c");
}

} // namespace
