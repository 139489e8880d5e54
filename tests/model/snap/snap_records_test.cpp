/*
 * Checks how snap records are written, copied and switched over a range of frames, and which
 * location and altitude keys survive. The test dancer has those keys on each frame from 0 to 10
 * but body keys only at 0, 4 and 10, which separates key frames from the frames between them. Each
 * test changes a range, lists the frames that hold a record, and reads single records back to
 * check their options. Ranges leave out their end frame.
 */
#include "snap/snap_records.h"

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"

namespace {

class SnapRecordsTest : public DanceFixture {
protected:
    static SNP_SNAP_INFO_TYPE record_on(int16_t joint) {
        SNP_SNAP_INFO_TYPE record;
        snp_snap_info_initialize(&record);
        record.joint_id = joint;
        return record;
    }
    // Body keys at 0, 4 and 10; location and altitude keys on every frame 0..10.
    DT_DATA_HNDL keyed_dancer() {
        DT_DATA_HNDL dancer = add_dancer();
        for (int32_t frame : {0, 4, 10}) body_key(dancer, frame, 0, 0, 0);
        for (int32_t frame = 0; frame <= 10; ++frame) {
            EXPECT_TRUE(drf_dancer_frame_location_set(dancer, frame, 0.1f * frame, 0.0f, 1));
            EXPECT_TRUE(drf_dancer_frame_altitude_set(dancer, frame, 0.0f, 1));
        }
        return dancer;
    }
    std::vector<int32_t> snapped(DT_DATA_HNDL dancer) {
        std::vector<int32_t> frames;
        // The scan runs past the last key at 10, so a record written beyond the range would show
        // up in the list.
        for (int32_t frame = 0; frame <= 12; ++frame)
            if (snp_snap_info_get_f(dancer, frame, nullptr)) frames.push_back(frame);
        return frames;
    }
};

// The range 2 to 8 covers frames 2 through 7. Frame 2 is written as its start, 4 as a key frame
// and 7 as its last frame; 3, 5 and 6 get no record and lose their location and altitude keys.
TEST_F(SnapRecordsTest, KeysOnlyWritesEndsAndKeyFramesAndClearsTheRest) {
    DT_DATA_HNDL dancer = keyed_dancer();
    SNP_SNAP_INFO_TYPE record = record_on(0);
    record.keyframes_only = 1;
    record.snap_location_y = 1;
    EXPECT_TRUE(snp_snap_figure_snap_keys_set_f(dancer, 2, 8, &record, 2));
    EXPECT_EQ(snapped(dancer), (std::vector<int32_t>{2, 4, 7}));
    for (int32_t frame : {3, 5, 6}) {
        EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_LOCATIONS)) << frame;
        EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_HEIGHTS)) << frame;
    }
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 8, DT_DATA_KIND_KEY_LOCATIONS)) << "outside the range";

    // With the option off, each frame of the range is written, and the records of the earlier call
    // stay.
    record.keyframes_only = 0;
    EXPECT_TRUE(snp_snap_figure_snap_keys_set_f(dancer, 8, 11, &record, 2));
    EXPECT_EQ(snapped(dancer), (std::vector<int32_t>{2, 4, 7, 8, 9, 10}));
}

TEST_F(SnapRecordsTest, SameAsNextAndPreviousNeedANeighbour) {
    DT_DATA_HNDL dancer = keyed_dancer();
    EXPECT_FALSE(snp_snap_figure_same_as_next_set_f(document_, dancer, 2, 5, 2));
    EXPECT_FALSE(snp_snap_figure_same_as_previous_set_f(document_, dancer, 2, 5, 2));
    EXPECT_TRUE(snapped(dancer).empty());
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 3, DRF_VALUE_X), 0.3f);
}

// The nearest later record is at 8, so the copies run from 2 up to 7, past the requested end of 5,
// and leave no gap before it. The copies drop the x and z carry-on flags that the source has by
// default.
TEST_F(SnapRecordsTest, SameAsNextKeepsTheRecordAtTheRangeStart) {
    DT_DATA_HNDL dancer = keyed_dancer();
    SNP_SNAP_INFO_TYPE record = record_on(2);
    record.anchor_joint_id = 9; // marks the copy
    ASSERT_TRUE(snp_snap_info_set_f(dancer, 8, &record, 2));
    EXPECT_TRUE(snp_snap_figure_same_as_next_set_f(document_, dancer, 2, 5, 2));
    EXPECT_EQ(snapped(dancer), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8}));
    SNP_SNAP_INFO_TYPE copied{};
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 2, &copied));
    EXPECT_EQ(copied.anchor_joint_id, 9);
    EXPECT_EQ(copied.adjust_following_location_x | copied.adjust_following_location_z, 0);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 2, DT_DATA_KIND_KEY_LOCATIONS));
}

// The mirror case: the record at 1 is copied onto 2 through 5, so the gap before the requested
// start at 4 is filled too.
TEST_F(SnapRecordsTest, SameAsPreviousFillsFromTheFrameAfterTheRecord) {
    DT_DATA_HNDL dancer = keyed_dancer();
    const SNP_SNAP_INFO_TYPE record = record_on(2);
    ASSERT_TRUE(snp_snap_info_set_f(dancer, 1, &record, 2));
    EXPECT_TRUE(snp_snap_figure_same_as_previous_set_f(document_, dancer, 4, 6, 2));
    EXPECT_EQ(snapped(dancer), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// The y carry-on flag is set in the given options but must come back as 0 in the stored record,
// while the y snapping flag is kept.
TEST_F(SnapRecordsTest, AutomaticSnappingMarksKeyFramesAndFailsOnAnError) {
    DT_DATA_HNDL dancer = keyed_dancer();
    SNP_SNAP_INFO_TYPE given = record_on(-1);
    given.snap_location_y = 1;
    given.adjust_following_location_y = 1;
    given.keyframes_only = 1;
    EXPECT_TRUE(snp_snap_figure_automatic_snap_keys_set_f(dancer, 0, 11, 2, &given));
    EXPECT_EQ(snapped(dancer), (std::vector<int32_t>{0, 4, 10}));
    SNP_SNAP_INFO_TYPE stored{};
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 4, &stored));
    EXPECT_EQ(stored.joint_id, -1) << "a figure without parts has no surface to plant";
    EXPECT_EQ(stored.automatic, 1);
    EXPECT_EQ(stored.snap_location_y, 1);
    EXPECT_EQ(stored.adjust_following_location_y, 0);

    DT_DATA_HNDL other = keyed_dancer();
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(other), 0, 11));
    hm_allocation_fail_after(1); // the pose buffer cannot be made
    EXPECT_FALSE(snp_snap_animation_auto_snap_f(document_, selection, &given, 2));
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    dn_dance_selection_dispose(selection);
}

// The steps build on each other: every change works on the records the one before it left.
TEST_F(SnapRecordsTest, OptionSwitchesOverARange) {
    DT_DATA_HNDL dancer = keyed_dancer();
    SNP_SNAP_INFO_TYPE record = record_on(2);
    record.adjust_following_location_y = 1;
    ASSERT_TRUE(snp_snap_figure_snap_keys_set_f(dancer, 0, 11, &record, 2));

    EXPECT_TRUE(snp_snap_figure_adjust_following_set_f(document_, dancer, 2, 4, false, 2));
    SNP_SNAP_INFO_TYPE out{};
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 3, &out));
    EXPECT_EQ(out.adjust_following_location_x | out.adjust_following_location_z, 0);
    EXPECT_EQ(out.adjust_following_location_y, 1) << "y kept";
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 4, &out));
    EXPECT_EQ(out.adjust_following_location_x, 1) << "outside the range";

    // Snapping in y was never on, so switching off x and z leaves the record with nothing to snap,
    // and the frame's location key is removed.
    EXPECT_TRUE(snp_snap_figure_location_set_f(document_, dancer, 5, 7, false, 2));
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 5, &out));
    EXPECT_EQ(out.snap_location_x | out.snap_location_z, 0);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 5, DT_DATA_KIND_KEY_LOCATIONS)) << "unsnapped frames cleared";

    // Keys only on, then off: the in-between frames get the record of the next key frame back.
    EXPECT_TRUE(snp_snap_figure_keyframes_only_set_f(document_, dancer, 0, 11, true, 2));
    EXPECT_EQ(snapped(dancer), (std::vector<int32_t>{0, 4, 10}));
    // Frames 1 to 3 are filled from the record at 4, and frames 5 to 9 from the one at 10. The
    // option is off in the copies as well.
    EXPECT_TRUE(snp_snap_figure_keyframes_only_set_f(document_, dancer, 0, 11, false, 2));
    EXPECT_EQ(snapped(dancer), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 2, &out));
    EXPECT_EQ(out.keyframes_only, 0);
}

} // namespace
