/*
 * Exercises snap records where they meet joint maps, pose transforms and edit undo. One group
 * swaps in a larger human skeleton, stores hand-made maps for small dancers and asks where a human
 * joint lands on each; the same lookup then decides which selected dancers receive a record.
 * Another group measures the offset between two dancers as seen from a parent joint. The undo
 * group opens an edit, saves the affected keys and only then writes records and runs the pass,
 * since the saved copies must show the state before the step.
 */
#include <cstring>

#include "../edit_motion/edit_fixture.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/time_scaling.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "snap/snap_records.h"

namespace {

// Human joints planted on other figures: a 44-joint stand-in for the human skeleton and
// dancers on figures of a few joints (joint 0 with the others as its children; a different
// count for every dancer, as maps are kept per distinct figure).
class SnapRecordsHumanTest : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        // Joint ids count from 0, so 44 joints are the fewest that make id 43 valid, the highest
        // one the tests ask for.
        big_human_ = sk_skeleton_unlinked_create_f(44);
        ASSERT_TRUE(big_human_);
        ASSERT_GE(skj_joint_count_get_f(big_human_), 44);
        human_stand_in_.remove();
        human_stand_in_.install(big_human_);
        human_ = big_human_;
    }
    void TearDown() override {
        // The pointer is static and outlives the fixture object, so it is cleared here instead of
        // being left for the next test.
        big_human_ = nullptr;
        DanceFixture::TearDown();
    }
    // A dancer on a figure of `joints` joints with a stored map sending each human joint of
    // `pairs` to a joint.
    DT_DATA_HNDL mapped_dancer(int16_t joints, std::initializer_list<std::pair<int16_t, int16_t>> pairs) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, sk_skeleton_unlinked_create_f(joints));
        EXPECT_TRUE(dancer);
        SK_SKELETON_HNDL figure = dr_dancer_skeleton_get_f(dancer);
        JTM_JOINTS_MAPS_TYPE map = jtm_joints_maps_create_f();
        EXPECT_TRUE(jtm_joints_maps_initialize_f(map, big_human_, figure));
        // Clearing leaves the given pairs as the only entries, so a human joint not listed in them
        // counts as unmapped.
        jtm_joints_maps_clear(map);
        int32_t n = 0;
        for (auto [human, joint] : pairs) {
            const JTM_JOINT_MAP_TYPE entry{{human, human}, {joint, joint}, 0, 0, {1, {0, 0, 0}}, {1, {0, 0, 0}}};
            EXPECT_FALSE(jtm_joint_map_entry_insert_e(map, n++, &entry));
        }
        EXPECT_FALSE(sjm_skeletons_joint_map_store_e(big_human_, figure, map));
        // The stored map serves the later lookups; this working copy is no longer needed once it
        // has been stored.
        dt_data_dispose(map);
        return dancer;
    }
    inline static SK_SKELETON_HNDL big_human_;
};

// The lookup tries the human joint's own entry first. Failing that, 43 falls back to 42, 13 to 12
// and 18 to 17, and the neighbour's target is accepted only if it has no children. The three
// figures have 3, 4 and 5 joints, so their maps are kept apart.
TEST_F(SnapRecordsHumanTest, HumanJointsMapDirectlyOrThroughAnEndJointNeighbour) {
    DT_DATA_HNDL to_end = mapped_dancer(3, {{42, 2}, {12, 1}});
    DT_DATA_HNDL to_parent = mapped_dancer(4, {{42, 0}});
    DT_DATA_HNDL direct = mapped_dancer(5, {{43, 1}, {42, 2}});
    // The cases below rest on these two facts: joint 2 is an end joint on the first figure, and
    // joint 0 has children on the second.
    ASSERT_EQ(skj_first_child_get_f(dr_dancer_skeleton_get_f(to_end), 2), -1);
    ASSERT_GE(skj_first_child_get_f(dr_dancer_skeleton_get_f(to_parent), 0), 0);
    struct Case {
        DT_DATA_HNDL dancer;
        int16_t human, expected;
    };
    // The last two rows mark the limits of the fallback. Joint 42 may land on joint 0 although
    // that has children, because its entry is direct; and where 43 and 42 are both mapped, 43
    // takes its own joint 1, not its neighbour's 2.
    const Case cases[] = {
        {to_end, 43, 2},     // 43 unmapped, its neighbour 42 on an end joint
        {to_end, 42, 2},     // mapped itself
        {to_end, 13, 1},     // neighbour 12 mapped, and 1 is an end joint
        {to_end, 18, -1},    // neither 18 nor 17 mapped
        {to_end, 41, -1},    // no neighbour for other joints
        {to_parent, 43, -1}, // the neighbour lands on a joint with children
        {to_parent, 42, 0},  {direct, 43, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snp_snap_human_joint_map_f(dr_dancer_skeleton_get_f(c.dancer), c.human), c.expected) << c.human;
    EXPECT_EQ(snp_snap_human_joint_map_f(nullptr, 42), -1);

    human_stand_in_.remove();
    EXPECT_EQ(snp_snap_human_joint_map_f(dr_dancer_skeleton_get_f(to_end), 42), -1) << "without the human skeleton";
    EXPECT_TRUE(em_error_occurred_f()) << "the missing human figure is reported";
    em_error_reset();
}

// Human joint 43 has no entry on either figure, so both fall back to 42. On the first that gives
// end joint 2, which is planted on frames 3, 4 and 5, the selection's end 6 being excluded. On the
// second it gives joint 0, which has children, so that dancer gets no record and the pass over the
// selection goes on.
TEST_F(SnapRecordsHumanTest, SelectedDancersThatCannotTakeTheJointAreSkipped) {
    DT_DATA_HNDL to_end = mapped_dancer(3, {{42, 2}});
    DT_DATA_HNDL to_parent = mapped_dancer(4, {{42, 0}});
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(to_end), 3, 6));
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(to_parent), 3, 6));
    SNP_SNAP_INFO_TYPE record;
    snp_snap_info_initialize(&record);
    record.position_on_joint_axis = 0.5f;
    snp_snap_animation_snap_to_human_joint_e(document_, selection, &record, 43, 2);
    for (int32_t frame = 2; frame <= 6; ++frame) {
        SNP_SNAP_INFO_TYPE out{};
        const bool inside = frame >= 3 && frame < 6;
        EXPECT_EQ(snp_snap_info_get_f(to_end, frame, &out), inside) << frame;
        if (inside) {
            EXPECT_EQ(out.joint_id, 2);
            EXPECT_EQ(float{out.position_on_joint_axis}, 0.5f);
        }
        EXPECT_FALSE(snp_snap_info_get_f(to_parent, frame, nullptr)) << frame;
    }
    EXPECT_EQ(record.joint_id, -1) << "the caller's record is left alone";
    dn_dance_selection_dispose(selection);
}

class SnapRecordsOffsetTest : public DanceFixture {};

// Both dancers hold the same pose and use the same point, so the 0.1 cancels and only the distance
// of 2 between their locations remains. Joint 0 has no parent and sees it in world axes; joints 1
// and 2 see it through the turned pelvis.
TEST_F(SnapRecordsOffsetTest, LocalOffsetIsTheTargetSeenFromTheParentJoint) {
    // Two dancers in the same pose (pelvis turned 90 degrees about y), the anchor 2 units
    // further along x: every target is (2, 0, 0) in the world.
    DT_DATA_HNDL dancer = add_dancer();
    DT_DATA_HNDL anchor = add_dancer();
    for (DT_DATA_HNDL d : {dancer, anchor}) body_key(d, 0, 90, 0, 0);
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 0, 0.0f, 0.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(anchor, 0, 2.0f, 0.0f, 1));
    const coord3 point{0.1f, 0.0f, 0.0f};
    struct Case {
        int16_t joint;
        coord3 expected;
    };
    // A quarter turn about y carries x onto -z, so its inverse carries (2, 0, 0) onto (0, 0, 2).
    for (const Case& c : {Case{0, {2, 0, 0}}, Case{1, {0, 0, 2}}, Case{2, {0, 0, 2}}}) {
        coord3 out{-9, -9, -9};
        ASSERT_TRUE(snp_snap_figure_frame_local_offset_get(document_, dancer, 0, c.joint, &point, anchor, 0, c.joint,
                                                           &point, &out))
            << c.joint;
        EXPECT_NEAR(out.x, c.expected.x, 1e-3f) << c.joint;
        EXPECT_NEAR(out.y, c.expected.y, 1e-3f) << c.joint;
        EXPECT_NEAR(out.z, c.expected.z, 1e-3f) << c.joint;
    }
    // The -9 values show whether a refused request still writes to its output; it must not.
    coord3 untouched{-9, -9, -9};
    EXPECT_FALSE(
        snp_snap_figure_frame_local_offset_get(document_, dancer, 0, 3, &point, anchor, 0, 0, &point, &untouched));
    EXPECT_EQ(untouched.x, -9.0f);
}

class SnapRecordsUndoTest : public EditFixture {
protected:
    // Body keys at 0 and 10 with the pelvis turning a quarter, location keys there, so that a
    // point off the pelvis planted at 10 moves the dancer.
    DT_DATA_HNDL turning_dancer() {
        DT_DATA_HNDL dancer = add_dancer();
        body_key(dancer, 0, 0, 0, 0);
        body_key(dancer, 10, 90, 0, 0);
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 0, 0.0f, 0.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 10, 1.0f, 0.0f, 1));
        ky_key_frame_deletion_commit(dancer, 0x7fffffff);
        return dancer;
    }
    // The point lies 0.3 along x from the pelvis. By frame 10 the quarter turn has carried that
    // offset onto z and the location has gone from x = 0 to 1, so the point would stand near x = 1
    // instead of 0.3. Holding it still pulls the dancer back to about x = 0.3.
    static SNP_SNAP_INFO_TYPE planted() {
        SNP_SNAP_INFO_TYPE record;
        snp_snap_info_initialize(&record);
        record.joint_id = 0;
        record.offset = {0.3f, 0.0f, 0.0f};
        return record;
    }
    static bool any_snap(DT_DATA_HNDL dancer) {
        for (int32_t frame = 0; frame <= 12; ++frame)
            if (snp_snap_info_get_f(dancer, frame, nullptr)) return true;
        return false;
    }
};

TEST_F(SnapRecordsUndoTest, UndoAfterASnapPassRestoresTheKeys) {
    DT_DATA_HNDL dancer = turning_dancer();
    const float x_before = drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_X);
    const float z_before = drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_Z);
    select(dancer, 0, 11);
    const SNP_SNAP_INFO_TYPE record = planted();
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    // This has to come before the two writing calls: what it keeps is what undo puts back.
    ASSERT_TRUE(snp_snap_undo_setup_f(document_, selection_, &record));
    ASSERT_TRUE(snp_snap_figure_snap_keys_set_f(dancer, 0, 11, &record, stamp));
    snp_snap_figure_snap_e(document_, dancer, 0, 11, stamp);
    ASSERT_TRUE(de_dance_edit_end_f(document_, 230));
    const float x_snapped = drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_X);
    // Without a real move the comparisons after undo would hold even if undo did nothing.
    ASSERT_GT(std::fabs(x_snapped - x_before), 0.05f) << "the pass moved the dancer";

    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_X), x_before);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_Z), z_before);
    // The location keys the pass added between the two original ones must go as well, not just the
    // changed values.
    EXPECT_EQ(keys(dancer, DT_DATA_KIND_KEY_LOCATIONS), (std::vector<int32_t>{0, 10}));
    EXPECT_FALSE(any_snap(dancer)) << "the records the step stored are gone";

    ASSERT_FALSE(de_dance_edit_undo(document_)); // redo
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_X), x_snapped);
    EXPECT_TRUE(any_snap(dancer));
}

// Locations, heights and snap records are kept in each case. Body angles and turns are kept when
// the record rotates, here about y alone, and also when no record is given to tell whether it
// will.
TEST_F(SnapRecordsUndoTest, BodyAnglesAndTurnsAreKeptOnlyForRotationOrWithoutARecord) {
    struct Case {
        bool given, rotate, body_kept;
    };
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        DT_DATA_HNDL dancer = turning_dancer();
        // The dancer needs a turn key of its own, or the check that turns are kept would have
        // nothing to find.
        EXPECT_TRUE(drf_dancer_frame_turn_set(dancer, 0, 10.0f, 1));
        DT_DATA_HNDL one = dn_dance_selection_create_f();
        ASSERT_FALSE(dn_dance_selection_insert_e(one, dr_dancer_id_get_f(dancer), 0, 5));
        SNP_SNAP_INFO_TYPE record = planted();
        record.snap_rotate_y = c.rotate;
        ASSERT_TRUE(de_dance_edit_begin_f(document_));
        ASSERT_TRUE(snp_snap_undo_setup_f(document_, one, c.given ? &record : nullptr));
        DT_DATA_HNDL kept = dtu_data_undo_directory_get_f(dancer);
        ASSERT_TRUE(kept);
        for (int32_t kind : {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, SNP_DATA_KIND_SNAP})
            EXPECT_TRUE(dt_data_field_hndl_get_f(kept, kind)) << kind;
        EXPECT_EQ(dt_data_field_hndl_get_f(kept, DT_DATA_KIND_KEY_BODY_ANGLES) != nullptr, c.body_kept);
        EXPECT_EQ(dt_data_field_hndl_get_f(kept, DT_DATA_KIND_KEY_TURNS) != nullptr, c.body_kept);
        EXPECT_TRUE(dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_SNAP)) << "made for the step";
        DT_DATA_HNDL marking = dt_data_element_hndl_find_f(dancer, DT_DATA_KIND_DATA_ACTIVE, KYE_MARKING_ID);
        ASSERT_TRUE(marking);
        EXPECT_FALSE(ac_data_active_get_f(marking, SNP_DATA_KIND_SNAP)) << "snap keys compress destructively";
        ASSERT_TRUE(de_dance_edit_end_f(document_, 230));
        dn_dance_selection_dispose(one);
    }
}

TEST_F(SnapRecordsUndoTest, UndoSetupReportsARecordItCannotKeep) {
    DT_DATA_HNDL dancer = turning_dancer();
    select(dancer, 0, 5);
    const SNP_SNAP_INFO_TYPE record = planted();
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    // The forced failure strikes while the setup is allocating. It is switched off with 0 straight
    // after, so that the calls that follow run normally.
    hm_allocation_fail_after(3);
    EXPECT_FALSE(snp_snap_undo_setup_f(document_, selection_, &record));
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
    // The error is still set at this point, and ending the edit reports failure too; it is reset
    // only after both have been checked.
    EXPECT_FALSE(de_dance_edit_end_f(document_, 230));
    em_error_reset();
}

} // namespace
