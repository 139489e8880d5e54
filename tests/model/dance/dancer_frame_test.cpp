/*
 * Checks what a dancer holds at a given time: place, turn, altitude, joint orientations, notes and
 * the box around its parts. Most tests write keys at whole frames, read at times on, between or
 * outside them, and compare with values worked out by hand. The setters take an undo stamp, which
 * ky_key_frame_undo uses to reverse a change. A time of -1 asks for the dancer without motion, so
 * its keys do not count. The last test compares whole key records instead of single readings.
 */
#include "dance/dancer_frame.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "dance/channels.h"
#include "dance/key_frame_data.h"
#include "dance_fixture.h"
#include "dt_data/ordered_fixture.h"
#include "skeleton/joint_values.h"
#include "snap/snap_records.h"

namespace {

class DancerFrames : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dancer_ = add_dancer();
    }
    DT_DATA_HNDL dancer_;
};

// Distance between two angles in degrees, 0..180.
float angle_apart(float a, float b) {
    // fmod drops whole turns, and a remainder over 180 is measured the other way round: 350 and 10
    // differ by 340, which gives 20.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// The short way from 350 to 10 is 20 degrees through 0, so frame 5 lies at 0 and frame 2.5 at 355;
// the long way would pass 180 at frame 5. angle_apart lets a reading just under 360 count as close
// to 0.
TEST_F(DancerFrames, TurnsTakeTheShorterWay) {
    ASSERT_TRUE(drf_dancer_frame_turn_set(dancer_, 0, 350.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_turn_set(dancer_, 10, 10.0f, 1));
    float degrees = -1;
    drf_dancer_frame_turn_get(dancer_, 5.0f, &degrees);
    EXPECT_LT(angle_apart(degrees, 0.0f), 0.1f) << degrees;
    drf_dancer_frame_turn_get(dancer_, 2.5f, &degrees);
    EXPECT_LT(angle_apart(degrees, 355.0f), 0.1f) << degrees;
}

TEST_F(DancerFrames, TurnConversions) {
    struct Case {
        float degrees;
        uint16_t turn;
    };
    // Whole turns and their quarters land on their exact units, small angles on the nearest.
    for (const Case c : {Case{0, 0}, Case{45, 8192}, Case{90, 16384}, Case{-90, 49152}, Case{360, 0}, Case{450, 16384},
                         Case{0.004f, 1}, Case{-0.004f, 65535}, Case{0.002f, 0}}) {
        // A circle is 65536 units, so 45 degrees are 45 * 65536 / 360 = 8192. Negative angles wrap
        // from the top: -0.004 degrees is -0.73 units, nearest -1, stored as 65535. 0.002 degrees
        // is 0.36 units and rounds to 0.
        EXPECT_EQ(drf_degrees_to_turn_f(c.degrees), c.turn) << c.degrees;
    }
    // A typed turn reads back as typed, to the two decimals the fields show.
    for (const auto& [typed, shown] :
         {std::pair{45.0f, "45.00"}, {90.0f, "90.00"}, {12.5f, "12.50"}, {-30.0f, "330.00"}}) {
        char text[16];
        // One unit is about 0.0055 degrees, so rounding costs less than 0.003 and the two decimals
        // survive: 12.5 becomes 2276 units, which read back as 12.5024. A negative angle reads
        // back as its positive equal.
        std::snprintf(text, sizeof text, "%.2f", drf_turn_to_degrees_f(drf_degrees_to_turn_f(typed)));
        EXPECT_STREQ(text, shown) << typed;
    }
    ASSERT_TRUE(drf_dancer_frame_turn_set(dancer_, 3, -90.0f, 1));
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer_, 3, DRF_VALUE_TURN), 270.0f, 0.02f);
    // C++ leaves the conversion of NaN to an integer undefined, so the result is pinned to 0 here.
    EXPECT_EQ(drf_degrees_to_turn_f(NAN), 0);
}

TEST_F(DancerFrames, LocationsHoldTheirKeysAndNoMotionIsTheOrigin) {
    DT_DATA_HNDL bare = dt_data_create_f(DT_DATA_KIND_DANCER, 9, 0);
    float x = -1, z = -1;
    drf_dancer_frame_location_get(bare, 5, &x, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    dt_data_dispose(bare);
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer_, 10, 2.0f, -3.0f, 1));
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_LOCATIONS);
    // Clears the key the dancer was given at frame 0, leaving frame 10 as the only one. Its place
    // then holds in both directions, at frame 0 as well as at 20.
    DT_SELECTION_TYPE first{0, 1, 0, 0};
    dt_data_undoable_clear_e(locations, 2, &first);
    for (float time : {0.0f, 10.0f, 20.0f}) {
        drf_dancer_frame_location_get(dancer_, time, &x, &z);
        EXPECT_EQ(x, 2.0f) << time;
        EXPECT_EQ(z, -3.0f) << time;
    }
    drf_dancer_frame_location_get(dancer_, -1, &x, &z);
    EXPECT_EQ(x, 0.0f) << "no motion";
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer_, 20, 4.0f, -1.0f, 1));
    // The path between two keys is linear: halfway from 2 to 4 x is 3, and a quarter of the way z
    // is -3 + 0.25 * 2 = -2.5.
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer_, 15.0f, DRF_VALUE_X), 3.0f, 1e-5f);
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer_, 12.5f, DRF_VALUE_Z), -2.5f, 1e-5f);
    EXPECT_EQ(drf_dancer_frame_value_get_f(dancer_, 12.5f, 9), 0.0f);
}

TEST_F(DancerFrames, NoMotionGivesTheDefaultPoseEvenWithKeys) {
    body_key(dancer_, 0, 45, 45, 45);
    quaternion q;
    drf_dancer_frame_joint_orientation_get(dancer_, -1, 1, &q, false);
    EXPECT_NEAR(q.w, 1.0f, 1e-4f);
    drf_dancer_frame_joint_orientation_get(dancer_, 3, 1, &q, false);
    // For a rotation about y, w is the cosine and axis.y the sine of half the angle, so twice
    // their atan2 is the angle, here turned into degrees. Frame 3 still holds the key of frame 0.
    EXPECT_NEAR(2.0f * std::atan2(q.axis.y, q.w) * 57.29578f, 45.0f, 0.1f);
    drf_dancer_frame_turn_set(dancer_, 3, 90.0f, 1);
    // With true as the last argument the facing is added to the root joint: 45 from the body key
    // plus 90 from the turn.
    drf_dancer_frame_joint_orientation_get(dancer_, 3, 0, &q, true);
    EXPECT_NEAR(2.0f * std::atan2(q.axis.y, q.w) * 57.29578f, 135.0f, 0.2f) << "facing folded into the root";
}

TEST_F(DancerFrames, AltitudeOnTheFloorEqualsAltitudeUnpinned) {
    drf_dancer_frame_altitude_set(dancer_, 0, 1.5f, 1);
    dr_dancer_pin_to_floor_set(dancer_, 0);
    EXPECT_EQ(drf_dancer_frame_value_get_f(dancer_, 0, DRF_VALUE_ALTITUDE_ON_FLOOR),
              drf_dancer_frame_value_get_f(dancer_, 0, DRF_VALUE_ALTITUDE));
}

TEST_F(DancerFrames, KeyingAValueThatIsAlreadyAKeyChangesNothing) {
    drf_dancer_frame_altitude_set(dancer_, 0, 1.0f, 1);
    drf_dancer_frame_altitude_set(dancer_, 10, 3.0f, 1);
    DT_DATA_HNDL heights = dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_HEIGHTS);
    // Keying between two keys stores the value already read there, halfway from 1 to 3, so the
    // altitude at this frame does not jump.
    drf_dancer_frame_key_frame(dancer_, 5, DRF_VALUE_ALTITUDE);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer_, 5, DT_DATA_KIND_KEY_HEIGHTS));
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer_, 5, DRF_VALUE_ALTITUDE), 2.0f, 1e-5f);
    const int32_t count = dt_data_element_count_get_f(heights);
    drf_dancer_frame_key_frame(dancer_, 5, DRF_VALUE_ALTITUDE);
    EXPECT_EQ(dt_data_element_count_get_f(heights), count);
    body_key(dancer_, 7, 0, 0, 0);
    EXPECT_TRUE(drf_dancer_frame_value_is_key_f(dancer_, 7, DRF_VALUE_ALTITUDE_ON_FLOOR)) << "a body key counts";
    // The body key already makes frame 7 a key for this value, so the call must not add a height
    // key of its own.
    drf_dancer_frame_key_frame(dancer_, 7, DRF_VALUE_ALTITUDE_ON_FLOOR);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer_, 7, DT_DATA_KIND_KEY_HEIGHTS));
    // The answer is an index into the height keys, not a frame: with keys at 0, 5 and 10, the one
    // after frame 5 has index 2.
    EXPECT_EQ(drf_dancer_frame_next_key_get_f(dancer_, 5, DT_DATA_KIND_KEY_HEIGHTS), 2);
}

TEST_F(DancerFrames, SettingAJointWithoutUndoWhereThereIsNoKeyMakesAnUndoableKey) {
    body_key(dancer_, 0, 0, 0, 0);
    quaternion q;
    const uq_quaternion thirty = turn_y(30);
    uq_convert_unit_to_float(&q, &thirty);
    // Frame 4 has no key yet, so the call has to make one. That new key is recorded under stamp 5,
    // which is why the undo below can remove it.
    ASSERT_FALSE(drf_dancer_frame_joint_orientation_set_without_undo_e(dancer_, 4, 2, &q, 5));
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_BODY_ANGLES);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer_, 4, DT_DATA_KIND_KEY_BODY_ANGLES));
    ky_key_frame_undo(dancer_, 5);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer_, 4, DT_DATA_KIND_KEY_BODY_ANGLES));
    // Undoing the same stamp again puts the key back, so the next set finds one to overwrite.
    ky_key_frame_undo(dancer_, 5);
    const int32_t count = dt_data_element_count_get_f(body);
    ASSERT_FALSE(drf_dancer_frame_joint_orientation_set_without_undo_e(dancer_, 4, 1, &q, 6));
    EXPECT_EQ(dt_data_element_count_get_f(body), count) << "an existing key is overwritten in place";
    SJV_VALUES_HNDL pose = drf_dance_frame_joints_values_get_f(dancer_, 4);
    uq_quaternion j1, j2;
    // Joint 1 was written by the second set and joint 2 by the first, so overwriting one joint
    // must leave the other as it was.
    sjv_joint_orientation_get(pose, 1, &j1);
    sjv_joint_orientation_get(pose, 2, &j2);
    EXPECT_NEAR(y_degrees(j1), 30.0f, 0.1f);
    EXPECT_NEAR(y_degrees(j2), 30.0f, 0.1f);
    sjv_joints_values_dispose(pose);
}

TEST_F(DancerFrames, WithoutPartsTheBoxIsInsideOut) {
    float box[6];
    std::memset(box, 0xde, sizeof box);
    EXPECT_FALSE(drf_dancer_frame_bounding_box_get_f(dancer_, 0, box));
    // The low limit is the largest float and the high limit the most negative one, so a box grown
    // by minima and maxima takes over the first point it meets.
    EXPECT_EQ(box[0], FLT_MAX);
    EXPECT_EQ(box[5], -FLT_MAX);
}

TEST_F(DancerFrames, NotesKeepTheirTextAndUserValue) {
    char text[DRF_NOTE_SIZE];
    int32_t user = 0;
    EXPECT_FALSE(drf_dancer_frame_note_get_f(dancer_, 4, text, &user));
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancer_, 4, "Step left", 77, 2));
    EXPECT_TRUE(drf_dancer_frame_note_get_f(dancer_, 4, text, &user));
    EXPECT_STREQ(text, "Step left");
    EXPECT_EQ(user, 77);
    EXPECT_FALSE(drf_dancer_frame_note_get_f(dancer_, 5, text, nullptr));
}

TEST_F(DancerFrames, PositionsFollowThePlaceAndTheFacing) {
    drf_dancer_frame_location_set(dancer_, 0, 1.0f, 2.0f, 1);
    drf_dancer_frame_altitude_set(dancer_, 0, 0.5f, 1);
    const coord3 local{0, 0, 0};
    coord3 out{};
    drf_dancer_frame_joint_position_get(dancer_, 0, 0, &local, &out);
    EXPECT_NEAR(out.x, 1.0f, 1e-4f);
    EXPECT_NEAR(out.y, 0.5f, 1e-4f);
    EXPECT_NEAR(out.z, 2.0f, 1e-4f);
}

// Keys of every kind a dancer keeps, made frame by frame under one stamp forwards, backwards and
// at random, leave every key record the same, byte for byte as a file holds it.
TEST_F(DancerFrames, KeysOfEveryKindMadeInAnyOrderAreTheSame) {
    constexpr int32_t kFrames = 400; // enough keys of every kind for room to be made between them
    const auto frames = ordered_fixture::three_orders(kFrames, 3);
    std::vector<std::vector<std::vector<char>>> streams(3);
    for (int order = 0; order < 3; ++order) {
        DT_DATA_HNDL dancer = add_dancer();
        chn_channel_joint_orientation_create_f(dancer, 1);
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
        auto key = [&](int32_t frame) {
            // The value depends on the frame number alone, so a frame gets the same keys whichever
            // order reaches it.
            const float v = std::sin(0.1f * static_cast<float>(frame));
            EXPECT_TRUE(drf_dancer_frame_location_set(dancer, frame, v, -v, 2));
            EXPECT_TRUE(drf_dancer_frame_altitude_set(dancer, frame, v, 2));
            EXPECT_TRUE(drf_dancer_frame_turn_set(dancer, frame, 90 * v, 2));
            EXPECT_FALSE(drf_dancer_frame_note_set_e(dancer, frame, "a note", frame, 2));
            kfd_key_frame_float_set_f(dancer, fourcc("bnch"), frame, 2, v);
            const quaternion q{std::cos(v), {std::sin(v), 0, 0}};
            chn_channel_joint_orientation_set(dancer, 2, frame, 1, &q);
            SNP_SNAP_INFO_TYPE snap{};
            snap.joint_id = 1;
            snap.anchor_figure_id = -1;
            EXPECT_TRUE(snp_snap_figure_snap_keys_set_f(dancer, frame, frame + 1, &snap, 2));
            const uq_quaternion body[3] = {turn_y(30 * v), turn_y(60 * v), turn_y(90 * v)};
            sjv_joints_values_orientation_set(pose, body);
            EXPECT_FALSE(ky_key_frame_angles_assume_e(dancer, frame, 2, pose, nullptr));
        };
        for (int32_t frame : frames[order]) key(frame);
        key(kFrames); // the last change the same in every order
        sjv_joints_values_dispose(pose);
        for (int32_t i = 0; i < dt_data_element_count_get_f(dancer); ++i) {
            DT_DATA_HNDL record = dt_data_element_hndl_get_f(dancer, i);
            // The dancer also holds records that are not keys, such as its info record; those are
            // left out of the comparison.
            if (!ky_key_frame_record_check_f(record)) continue;
            std::vector<char> stream = record_image(record);
            std::fill(stream.begin() + 16, stream.begin() + 20, 0); // the record's id: the dancer's
            streams[order].push_back(stream);
        }
    }
    // Asserted before the comparisons, because three empty lists would be equal too.
    ASSERT_EQ(streams[0].size(), 8u); // body, location, height, turn, notes, data, channel, snap
    EXPECT_EQ(streams[1], streams[0]) << "backwards";
    EXPECT_EQ(streams[2], streams[0]) << "at random";
}

} // namespace
