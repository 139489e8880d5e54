/*
 * Checks edits that rotate, scale and move a dancer's location, height and turn keys within a
 * frame range, and one that puts a pose at a caret. The dancers get keys whose values follow from
 * their frame numbers, so results can be worked out by hand and read back from the key records.
 * Direct calls pass a stamp later than the setup's, while the undo tests use the document's next
 * stamp or a document-level edit. The edit calls return false on success, hence ASSERT_FALSE
 * around them. Comparing images catches changes that a look at single values would miss.
 */
#include "edit_motion/geometry_edits.h"

#include "edit_fixture.h"

namespace {

class GeometryEditsTest : public EditFixture {
protected:
    // A dancer with location, height and turn keys at the frames: x = frame, z = 0,
    // height = frame / 10, turn 90 degrees.
    DT_DATA_HNDL placed_dancer(std::vector<int32_t> frames) {
        DT_DATA_HNDL dancer = add_dancer();
        for (int32_t f : frames) {
            EXPECT_TRUE(drf_dancer_frame_location_set(dancer, f, static_cast<float>(f), 0, 1));
            EXPECT_TRUE(drf_dancer_frame_altitude_set(dancer, f, f / 10.0f, 1));
            EXPECT_TRUE(drf_dancer_frame_turn_set(dancer, f, 90.0f, 1));
        }
        // Settles the history of the keys just made, up to the largest stamp an int32_t can hold,
        // so that a test's own edits start from a committed state.
        ky_key_frame_deletion_commit(dancer, 0x7fffffff);
        return dancer;
    }
    // Looks for a key exactly at the frame. Without one the index is negative and the zeroed key
    // comes back, so a result of (0, 0) does not prove that a key exists.
    static KY_KEY_LOCATION_TYPE location(DT_DATA_HNDL dancer, int32_t frame) {
        KY_KEY_LOCATION_TYPE key{};
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
        const int32_t i = dt_data_element_index_equal_get_f(record, frame);
        if (i >= 0) std::memcpy(&key, dt_data_element_index_ptr_get_f(record, i), sizeof key);
        return key;
    }
    // Returns the stored 16-bit angle, in which a full circle is 65536: 90 degrees is 16384 and
    // 180 degrees is 32768. A frame without a key gives 0.
    static uint16_t turn(DT_DATA_HNDL dancer, int32_t frame) {
        KY_KEY_TURN_TYPE key{};
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_TURNS);
        const int32_t i = dt_data_element_index_equal_get_f(record, frame);
        if (i >= 0) std::memcpy(&key, dt_data_element_index_ptr_get_f(record, i), sizeof key);
        return key.angle;
    }
};

TEST_F(GeometryEditsTest, RotatePathAndFacing) {
    DT_DATA_HNDL dancer = placed_dancer({1, 8});
    const std::vector<char> before = image();
    // The first two fields are the start and the exclusive end, so this range takes in frame 1 and
    // stops before 2.
    DT_SELECTION_TYPE one = {1, 2, 0, 0};
    ASSERT_FALSE(kyr_key_frame_selection_rotate_e(dancer, 2, &one, 0.0f, 0, 0, 0));
    EXPECT_EQ(image(), before); // no angle, no change, no turn keys made
    // A quarter turn about the origin takes (1, 0) to (0, -1), and the facing gains the same 90
    // degrees.
    ASSERT_FALSE(kyr_key_frame_selection_rotate_e(dancer, 2, &one, 90.0f, 0, 0, 0));
    EXPECT_NEAR(location(dancer, 1).x, 0.0f, 1e-5f);
    EXPECT_NEAR(location(dancer, 1).z, -1.0f, 1e-5f);
    EXPECT_EQ(turn(dancer, 1), 16384 + 16384);
    EXPECT_EQ(turn(dancer, 8), 16384); // outside the range
    EXPECT_EQ(keys(dancer, DT_DATA_KIND_KEY_TURNS), (std::vector<int32_t>{1, 8}));
    // A range between keys gets turn keys at both ends.
    DT_SELECTION_TYPE between = {3, 6, 0, 0};
    ASSERT_FALSE(kyr_key_frame_selection_rotate_e(dancer, 2, &between, 10.0f, 0, 0, 0));
    EXPECT_EQ(keys(dancer, DT_DATA_KIND_KEY_TURNS), (std::vector<int32_t>{1, 3, 5, 8}));
}

TEST_F(GeometryEditsTest, ScaleAddsTheCentreBackAndTranslateAdds) {
    DT_DATA_HNDL dancer = placed_dancer({3, 8});
    DT_SELECTION_TYPE range = {0, 5, 0, 0};
    // The factors are 2, 0 and 1 for x, y and z, and the centre is at x = 1. The key at 8 lies
    // past the end of the range, 5, and keeps its place.
    ASSERT_FALSE(kys_key_frame_selection_scale_e(dancer, 2, &range, 2.0f, 0.0f, 1.0f, 1.0f, 0, 0));
    EXPECT_FLOAT_EQ(location(dancer, 3).x, 5.0f); // 1 + (3 - 1) x 2
    EXPECT_FLOAT_EQ(location(dancer, 3).z, 0.0f);
    EXPECT_FLOAT_EQ(location(dancer, 8).x, 8.0f);
    float altitude = 0;
    drf_dancer_frame_altitude_get(dancer, 3, &altitude);
    EXPECT_FLOAT_EQ(altitude, 0.3f); // sy = 0 leaves heights alone
    const std::vector<char> before = image();
    ASSERT_FALSE(kyt_key_frame_selection_translate_e(dancer, 2, &range, 0, 0, 0));
    EXPECT_EQ(image(), before);
    // The offsets add to the scaled values: x is 5 + 1 = 6, z is 0 - 1 = -1 and the height is 0.3
    // + 2 = 2.3.
    ASSERT_FALSE(kyt_key_frame_selection_translate_e(dancer, 2, &range, 1.0f, 2.0f, -1.0f));
    EXPECT_FLOAT_EQ(location(dancer, 3).x, 6.0f);
    EXPECT_FLOAT_EQ(location(dancer, 3).z, -1.0f);
    drf_dancer_frame_altitude_get(dancer, 3, &altitude);
    EXPECT_FLOAT_EQ(altitude, 2.3f);
}

TEST_F(GeometryEditsTest, UndoRestoresGeometryEditsInABracket) {
    DT_DATA_HNDL dancer = placed_dancer({1, 4, 9});
    const std::vector<char> before = image();
    DT_SELECTION_TYPE range = {2, 8, 0, 0};
    // The three edits share this one stamp between begin and end, so that a single undo takes them
    // back together.
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    kyr_key_frame_selection_rotate_e(dancer, stamp, &range, 45.0f, 1, 0, 1);
    kys_key_frame_selection_scale_e(dancer, stamp, &range, 2.0f, 3.0f, 2.0f, 0, 0, 0);
    kyt_key_frame_selection_translate_e(dancer, stamp, &range, 1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(de_dance_edit_end_f(document_, 60));
    const std::vector<char> after = image();
    // The edits must have changed something first, or the undo below would prove nothing.
    ASSERT_NE(after, before);
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(keys(dancer, DT_DATA_KIND_KEY_TURNS), (std::vector<int32_t>{1, 4, 9}));
    EXPECT_FLOAT_EQ(location(dancer, 4).x, 4.0f);
    EXPECT_FLOAT_EQ(location(dancer, 4).z, 0.0f);
    EXPECT_EQ(turn(dancer, 4), 16384);
    // A second undo acts as a redo: the turn keys made at the ends of [2, 8), frames 2 and 7, are
    // back.
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(keys(dancer, DT_DATA_KIND_KEY_TURNS), (std::vector<int32_t>{1, 2, 4, 7, 9}));
}

TEST_F(GeometryEditsTest, DanceRotateIsOneUndoableStep) {
    DT_DATA_HNDL dancer = placed_dancer({1, 4, 9});
    select(dancer, 2, 8);
    // This call brackets its own step, so no begin and end stand around it. The centre is the
    // place of the key at 4, so that key keeps its x while its turn goes from 90 to 180 degrees.
    ASSERT_FALSE(der_dance_edit_rotate_e(document_, selection_, 90.0f, 4));
    EXPECT_NEAR(location(dancer, 4).x, 4.0f, 1e-5f); // the centre itself stays
    EXPECT_EQ(turn(dancer, 4), 32768);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_CAN_UNDO);
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(keys(dancer, DT_DATA_KIND_KEY_TURNS), (std::vector<int32_t>{1, 4, 9}));
    EXPECT_EQ(turn(dancer, 4), 16384);
    EXPECT_FLOAT_EQ(location(dancer, 4).x, 4.0f);
}

} // namespace

namespace {

TEST_F(GeometryEditsTest, AssumeAtACaretOpensAFrameAndIsUndone) {
    DT_DATA_HNDL dancer = dancer_with_keys({10, 30});
    const std::vector<int32_t> before = keys(dancer);
    select(dancer, 20, 20);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
    ASSERT_TRUE(pose);
    ASSERT_FALSE(dn_dance_frame_assume_e(document_, 0, selection_, true, pose, nullptr, nullptr));
    // A frame is opened at the caret: the pose is keyed at 20, the key at 30 moves on to 31, and
    // the selection becomes an empty one at 21.
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{10, 20, 31}));
    EXPECT_EQ(dn_dance_selection_start_get_f(selection_), 21);
    EXPECT_EQ(dn_dance_selection_size_get_f(selection_), 0);
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(keys(dancer), before);
    // A failure anywhere puts the dance back as it was.
    for (int32_t n = 1; n < 500; ++n) {
        const std::vector<char> image_before = image();
        // Each pass moves the failure to a later allocation. The call with 0 switches it off again
        // before the checks run.
        hm_allocation_fail_after(n);
        dn_dance_frame_assume_e(document_, 0, selection_, true, pose, nullptr, nullptr);
        hm_allocation_fail_after(0);
        // No error means that n has gone past the allocations the call makes, so the earlier
        // failure points have all been tried.
        if (!em_error_occurred_f()) break;
        em_error_reset();
        ASSERT_EQ(image(), image_before) << "allocation " << n;
    }
    sjv_joints_values_dispose(pose);
}

} // namespace
