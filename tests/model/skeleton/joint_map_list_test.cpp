/*
 * Checks how joint maps are kept inside skeletons, looked up from either side, guessed when none
 * is stored, and copied from one skeleton to another. The fixture pairs the figure with a changed
 * duplicate, and the tests store a guessed map under a source or destination id, then compare
 * handles to tell a stored copy from the caller's own map. Calls ending in _e return an error, so
 * EXPECT_FALSE on them means success. Saved joint selections, which a skeleton also holds as
 * copies, are tried at the end.
 */
#include "skeleton/joint_map_list.h"

#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_fixture.h"

namespace {

class JointMapList : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        build_figure();
        other_ = dt_data_duplicate_f(skeleton_);
        UN_COORD3 u;
        skj_joint_offset_units_get_e(other_, HEAD, &u);
        u.y = static_cast<int16_t>(u.y + 100); // same hierarchy, not equal
        skj_joint_offset_units_set_e(other_, HEAD, &u);
        // The new name differs in spelling from the figure's, so a complete guess between the two
        // skeletons needs more than a plain string comparison.
        skj_joint_name_set_e(other_, R_HIP, "rThigh");
    }
    void TearDown() override {
        sk_skeleton_hndl_dispose(other_);
        SkeletonFixture::TearDown();
    }
    // Counts the maps a skeleton keeps under one side's id. A skeleton without a list gives 0,
    // which the tests use to show that nothing was stored.
    int32_t maps_in(SK_SKELETON_HNDL s, int32_t id) {
        return dt_data_element_count_get_f(dt_data_element_hndl_find_f(s, SJM_DATA_KIND_JOINTS_MAPS_LIST, id));
    }
    // Initializing comes first because it makes the entries whose sources the guess then fills in.
    // The caller owns the result and must dispose it, even after storing it.
    JTM_JOINTS_MAPS_TYPE guessed() {
        JTM_JOINTS_MAPS_TYPE map = jtm_joints_maps_create_f();
        jtm_joints_maps_initialize_f(map, skeleton_, other_);
        jtm_joints_maps_guess_by_name(skeleton_, other_, map);
        return map;
    }
    SK_SKELETON_HNDL other_;
};

TEST_F(JointMapList, StoringTwiceKeepsOneMapOnEachSide) {
    JTM_JOINTS_MAPS_TYPE map = guessed();
    EXPECT_FALSE(sjm_skeletons_joint_map_store_e(skeleton_, other_, map));
    // The second store has to replace the first map: an append would leave 2 where the counts
    // below want 1.
    EXPECT_FALSE(sjm_skeletons_joint_map_store_e(skeleton_, other_, map));
    EXPECT_EQ(maps_in(skeleton_, JTM_SKELETON_ID_SOURCE), 1);
    EXPECT_EQ(maps_in(other_, JTM_SKELETON_ID_DEST), 1);
    EXPECT_EQ(maps_in(skeleton_, JTM_SKELETON_ID_DEST), 0);

    // Each stored copy carries the other skeleton's hierarchy under the other side's id.
    JTM_JOINTS_MAPS_TYPE stored = sjm_joint_map_find_f(skeleton_, other_, JTM_SKELETON_ID_SOURCE, 1);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored, map);
    EXPECT_TRUE(jtm_joint_map_dest_skeleton_get_f(stored));
    EXPECT_FALSE(jtm_joint_map_source_skeleton_get_f(stored));
    // Tolerance 0 asks for an equal other skeleton; the figure itself only shares the hierarchy.
    EXPECT_TRUE(sjm_joint_map_find_f(skeleton_, other_, JTM_SKELETON_ID_SOURCE, 0));
    EXPECT_FALSE(sjm_joint_map_find_f(skeleton_, skeleton_, JTM_SKELETON_ID_SOURCE, 0));
    EXPECT_TRUE(jtm_joint_map_source_skeleton_get_f(sjm_joint_map_find_f(other_, skeleton_, JTM_SKELETON_ID_DEST, 1)));
    dt_data_dispose(map);
}

TEST_F(JointMapList, AMapStoredOnlyOnTheDestinationSideIsFoundAndWinsATie) {
    JTM_JOINTS_MAPS_TYPE map = guessed();
    // Just other_ receives the map here, so the search from skeleton_ below can succeed only by
    // looking in the destination's list as well.
    ASSERT_FALSE(sjm_skeleton_joint_map_replace_e(other_, skeleton_, map, JTM_SKELETON_ID_DEST));
    JTM_JOINTS_MAPS_TYPE in_destination = sjm_joint_map_find_f(other_, skeleton_, JTM_SKELETON_ID_DEST, 1);
    ASSERT_TRUE(in_destination);
    EXPECT_EQ(sjm_skeleton_joint_map_find_f(skeleton_, other_, 1), in_destination);
    ASSERT_FALSE(sjm_skeleton_joint_map_replace_e(skeleton_, other_, map, JTM_SKELETON_ID_SOURCE));
    EXPECT_EQ(sjm_skeleton_joint_map_find_f(skeleton_, other_, 1), in_destination);

    // The best map is a copy of the stored one; a joint goes where it says.
    JTM_JOINTS_MAPS_TYPE best = sjm_skeleton_joint_map_best_duplicate_get_f(skeleton_, other_);
    ASSERT_TRUE(best);
    EXPECT_NE(best, in_destination);
    EXPECT_EQ(jtm_entries_mapped_get_f(best), jtm_entries_mapped_get_f(in_destination));
    EXPECT_EQ(sjm_skeleton_joint_map_f(skeleton_, L_KNEE, other_), L_KNEE);
    dt_data_dispose(best);

    // A skeleton list holding the destination finds the map there.
    DT_DATA_HNDL list = sk_skeleton_list_create_f();
    sk_skeleton_list_add_e(list, dt_data_reference_add_f(other_, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK));
    JTM_JOINTS_MAPS_TYPE found = sjm_skeleton_list_joint_map_search_f(list, skeleton_, other_);
    EXPECT_TRUE(found);
    dt_data_dispose(found);
    // With the skeletons swapped, a map leading out of other_ is wanted, but the one it holds
    // leads into it, so the result is null.
    EXPECT_FALSE(sjm_skeleton_list_joint_map_search_f(list, other_, skeleton_));
    dt_data_dispose(list);
    dt_data_dispose(map);
}

TEST_F(JointMapList, WithoutStoredMapsTheNameGuessServesAndNothingIsStored) {
    EXPECT_EQ(sjm_skeleton_joint_map_f(skeleton_, R_KNEE, skeleton_), R_KNEE);
    SK_SKELETON_HNDL equal = dt_data_duplicate_f(skeleton_);
    EXPECT_EQ(sjm_skeleton_joint_map_f(skeleton_, R_KNEE, equal), R_KNEE);
    EXPECT_FALSE(dt_data_field_hndl_get_f(skeleton_, SJM_DATA_KIND_JOINTS_MAPS_LIST));
    sk_skeleton_hndl_dispose(equal);

    JTM_JOINTS_MAPS_TYPE best = sjm_skeleton_joint_map_best_duplicate_get_f(skeleton_, other_);
    ASSERT_TRUE(best);
    EXPECT_EQ(jtm_entries_mapped_get_f(best), 15);
    // The find returns a position in the table, not a joint number, so the entry is fetched by n.
    int32_t n = jtm_joint_map_dest_joint_find_f(best, other_, R_HIP);
    JTM_JOINT_MAP_TYPE e;
    jtm_joint_map_entry_get(best, n, &e);
    EXPECT_EQ(e.source.start_joint, R_HIP); // "rThigh" guessed from "Right Hip"
    EXPECT_EQ(maps_in(skeleton_, JTM_SKELETON_ID_SOURCE), 0);
    EXPECT_EQ(maps_in(other_, JTM_SKELETON_ID_DEST), 0);
    dt_data_dispose(best);
}

TEST_F(JointMapList, ListsAreCopiedOnlyBetweenDifferentSkeletonsOfOneSize) {
    JTM_JOINTS_MAPS_TYPE map = guessed();
    sjm_skeletons_joint_map_store_e(skeleton_, other_, map);
    dt_data_dispose(map);
    // This skeleton's size must differ from the figure's 15 joints, since joint numbers in a
    // copied map would not fit it.
    SK_SKELETON_HNDL smaller = sk_skeleton_hndl_create_f();
    skj_joint_create_f(smaller);
    EXPECT_FALSE(sjm_skeleton_joints_maps_copy_f(skeleton_, smaller));
    EXPECT_FALSE(dt_data_field_hndl_get_f(smaller, SJM_DATA_KIND_JOINTS_MAPS_LIST));
    EXPECT_FALSE(sjm_skeleton_joints_maps_copy_f(skeleton_, skeleton_));
    EXPECT_TRUE(sjm_skeleton_joints_maps_copy_f(skeleton_, other_));
    EXPECT_EQ(maps_in(other_, JTM_SKELETON_ID_SOURCE), 1);
    EXPECT_EQ(maps_in(other_, JTM_SKELETON_ID_DEST), 1); // the source has none to copy: kept
    sk_skeleton_hndl_dispose(smaller);

    // Saved selections are copies kept in order.
    JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(skeleton_);
    jts_joint_selection_set(selection, HEAD, true);
    EXPECT_FALSE(ssl_skeleton_selection_list_get_f(skeleton_));
    // Each add returns the handle of the new copy inside the list. The copies stay with the
    // skeleton, so the test disposes just its own selection.
    JTS_SELECTION_HNDL first = ssl_skeleton_selection_add_duplicate_f(skeleton_, selection);
    JTS_SELECTION_HNDL second = ssl_skeleton_selection_add_duplicate_f(skeleton_, selection);
    DT_DATA_HNDL saved = ssl_skeleton_selection_list_get_f(skeleton_);
    ASSERT_EQ(dt_data_element_count_get_f(saved), 2);
    EXPECT_EQ(dt_data_element_hndl_get_f(saved, 0), first);
    EXPECT_EQ(dt_data_element_hndl_get_f(saved, 1), second);
    EXPECT_NE(first, selection);
    EXPECT_TRUE(jts_joint_selections_equal_f(first, selection));
    jts_joint_selection_dispose(selection);
}

} // namespace
