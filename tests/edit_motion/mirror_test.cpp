/*
 * Mirrors dancers with two body keys and checks the resulting path, turn, spine, height and snap
 * values. Each test starts from a fresh default settings record, changes a few fields through
 * info(), runs the mirror over a frame range and reads the values back at the key frames. The
 * mirror functions return false on success. Expected positions follow from reflecting p about c,
 * which gives 2c - p.
 */
#include "edit_motion/mirror.h"

#include <cstring>

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"
#include "snap/snap.h"

namespace {

class MirrorTest : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        settings_ = mir_mirror_directory_create_f();
        ASSERT_TRUE(settings_);
    }
    // The settings belong to the test, so they are disposed of here, before the base fixture takes
    // down its own state.
    void TearDown() override {
        dt_data_dispose(settings_);
        DanceFixture::TearDown();
    }
    // Looks the record up through its handle on every use; writing to the result changes settings_
    // itself.
    MIR_MIRROW_INFO_ARRAY_TYPE& info() {
        return *reinterpret_cast<MIR_MIRROW_INFO_ARRAY_TYPE*>(*mir_mirror_info_hndl_get_f(settings_));
    }
    // Body keys at 0 and 10 (spine turned 30 degrees at 0), path (1, 2) -> (3, 5), turns 20 and 40.
    DT_DATA_HNDL moving_dancer() {
        DT_DATA_HNDL dancer = add_dancer();
        body_key(dancer, 0, 0, 30, 0);
        body_key(dancer, 10, 0, -10, 0);
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 0, 1.0f, 2.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 10, 3.0f, 5.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_turn_set(dancer, 0, 20.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_turn_set(dancer, 10, 40.0f, 1));
        return dancer;
    }
    // The turn of joint 1 about y, in degrees. The pose handle is the caller's to dispose of, so
    // the orientation is copied out first.
    float spine(DT_DATA_HNDL dancer, int32_t frame) {
        SJV_VALUES_HNDL pose = dr_dancer_frame_joints_values_get_f(dancer, frame);
        uq_quaternion q{};
        sjv_joint_orientation_get(pose, 1, &q);
        sjv_joints_values_dispose(pose);
        return y_degrees(q);
    }
    float value(DT_DATA_HNDL dancer, int32_t frame, int32_t kind) {
        return drf_dancer_frame_value_get_f(dancer, static_cast<float>(frame), kind);
    }
    DT_DATA_HNDL settings_ = nullptr;
};

// Compares raw bytes, so it holds the record's layout as well as its defaults: of the 28 bytes
// from offset 84, those at 106 to 108 are 1, the one at 111 is 255 and the rest are 0.
TEST_F(MirrorTest, DefaultSettingsRecord) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(*mir_mirror_info_hndl_get_f(settings_));
    const uint8_t expected[28] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 255};
    EXPECT_EQ(std::memcmp(bytes + 84, expected, sizeof expected), 0);
    EXPECT_FALSE(mir_mirror_joints_selected_get_f(settings_));
}

TEST_F(MirrorTest, MirrorsPoseFacingAndPathAndTwiceIsTheIdentity) {
    struct Case {
        const char* name;
        boolean x, z;
        char kind;
        float around;
        float x0, z0, turn0, spine0;
    };
    // The dancer starts at x 1, z 2, turn 20, spine 30. One reflection makes the turn 360 - 20 =
    // 340 and negates the spine; about the number 4, x becomes 2 * 4 - 1 = 7. Two reflections make
    // a half turn: both coordinates change sign, the turn is 20 + 180 = 200 and the spine keeps
    // its sign.
    const Case cases[] = {
        {"defaults: shape and facing once for x, path kept", 0, 0, 0, 0, 1, 2, 340, -30},
        {"x about the range start", 1, 0, MIR_AROUND_RANGE_START, 0, 1, 2, 340, -30},
        {"x about a number", 1, 0, MIR_AROUND_NUMBER, 4, 7, 2, 340, -30},
        {"x and z about 0: a half turn", 1, 1, 0, 0, -1, -2, 200, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_DATA_HNDL dancer = moving_dancer();
        info().mirror_location[0] = c.x;
        info().mirror_location[2] = c.z;
        info().around_kind[0] = c.kind;
        info().around[0] = c.around;
        ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 11, 0, settings_, false, 2));
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_X), c.x0, 1e-4f);
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_Z), c.z0, 1e-4f);
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_TURN), c.turn0, 0.05f);
        EXPECT_NEAR(spine(dancer, 0), c.spine0, 0.1f);
        // The path's x at the range start is 1, so frame 0 cannot move and only frame 10 shows the
        // reflection: 2 * 1 - 3 = -1.
        if (c.x && c.kind == MIR_AROUND_RANGE_START) {
            EXPECT_NEAR(value(dancer, 10, DRF_VALUE_X), -1.0f, 1e-4f);
        }

        // The same settings again must restore every value. This works about the range start too,
        // since its x is still 1 after the first pass: 2 * 1 - (-1) = 3.
        ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 11, 0, settings_, false, 2));
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_X), 1.0f, 1e-4f);
        EXPECT_NEAR(value(dancer, 10, DRF_VALUE_X), 3.0f, 1e-4f);
        EXPECT_NEAR(value(dancer, 10, DRF_VALUE_Z), 5.0f, 1e-4f);
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_TURN), 20.0f, 0.05f);
        EXPECT_NEAR(value(dancer, 10, DRF_VALUE_TURN), 40.0f, 0.05f);
        EXPECT_NEAR(spine(dancer, 0), 30.0f, 0.1f);
        EXPECT_NEAR(spine(dancer, 10), -10.0f, 0.1f);
    }
}

TEST_F(MirrorTest, HeightsGetKeysAtBodyKeysAndAreReflected) {
    DT_DATA_HNDL dancer = moving_dancer();
    dr_dancer_pin_to_floor_set(dancer, 0);
    // The height is set at frame 0 only. Frame 10 has a body key but no height set there, and the
    // mirror must make one.
    ASSERT_TRUE(drf_dancer_frame_altitude_set(dancer, 0, 0.5f, 1));
    info().mirror_location[1] = 1;
    info().around_kind[1] = MIR_AROUND_NUMBER;
    info().around[1] = 1.0f;
    ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 11, 0, settings_, false, 2));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_HEIGHTS)) << "key made at the body key";
    // 0.5 reflected about 1 is 2 * 1 - 0.5 = 1.5, and frame 10 holds the same height.
    EXPECT_NEAR(value(dancer, 0, DRF_VALUE_ALTITUDE), 1.5f, 1e-4f);
    EXPECT_NEAR(value(dancer, 10, DRF_VALUE_ALTITUDE), 1.5f, 1e-4f);
}

TEST_F(MirrorTest, SnapJointsWithoutPartnersStayAndOnlyTheRangeChanges) {
    DT_DATA_HNDL dancer = moving_dancer();
    SNP_SNAP_INFO_TYPE record;
    snp_snap_info_initialize(&record);
    record.joint_id = 2;
    ASSERT_TRUE(snp_snap_info_set_f(dancer, 0, &record, 1));
    info().mirror_location[0] = 1;
    // The range ends at 5, so the key at 10 must keep x 3 and spine -10; reflected about 0, that x
    // would be -3.
    ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 5, 0, settings_, false, 2));
    SNP_SNAP_INFO_TYPE out{};
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 0, &out));
    EXPECT_EQ(out.joint_id, 2);
    EXPECT_NEAR(value(dancer, 10, DRF_VALUE_X), 3.0f, 1e-4f) << "outside the range";
    EXPECT_NEAR(spine(dancer, 10), -10.0f, 0.1f);
}

TEST_F(MirrorTest, WholeDanceAndMissingRoot) {
    DT_DATA_HNDL a = moving_dancer();
    DT_DATA_HNDL b = moving_dancer();
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    // Only b is selected, so a, with the same motion, shows that dancers outside the selection are
    // left alone.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(b), 0, 11));
    info().mirror_location[0] = 1;
    EXPECT_FALSE(mir_mirror_dance_e(document_, selection, 0, settings_, false));
    EXPECT_NEAR(value(a, 10, DRF_VALUE_X), 3.0f, 1e-4f);
    EXPECT_NEAR(value(b, 10, DRF_VALUE_X), -3.0f, 1e-4f) << "about 0 by default";

    ASSERT_FALSE(dn_dance_selection_insert_e(selection, 9, 0, 11)); // names no dancer
    // A selected id without a dancer makes the whole call fail, even though b is still selected.
    // The error is reset so that it does not carry over into the next check.
    EXPECT_TRUE(mir_mirror_dance_e(document_, selection, 0, settings_, false));
    em_error_reset();
    EXPECT_TRUE(mir_mirror_dance_e(-5, selection, 0, settings_, false));
    em_error_reset();
    dc_document_undo_data_set(document_, nullptr);
    dn_dance_selection_dispose(selection);
}

} // namespace
