/*
 * Checks mirroring of a dancer's pose, facing, path, heights and snap data, steered by a settings
 * record that the tests write through its handle. Most tests build a dancer with known keys,
 * mirror it over a half-open frame range and read the values back, and some mirror again to get
 * the start values back. Reflecting a value v about c gives 2c - v, from which the expected places
 * and heights follow. The later tests turn to the settings themselves: how they are kept in a
 * preferences document, repaired when damaged and written to a file image.
 */
#include "edit_motion/mirror.h"

#include <cstring>
#include <vector>

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_file.h"
#include "snap/snap.h"

namespace {

// Owns one settings record per test. It is made after the base fixture is set up and disposed
// before that is torn down. Tests that loop over cases share it, so a field set in one case stays
// set in the next unless it is written again.
class MirrorTest : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        settings_ = mir_mirror_directory_create_f();
        ASSERT_TRUE(settings_);
    }
    void TearDown() override {
        dt_data_dispose(settings_);
        DanceFixture::TearDown();
    }
    // Follows the handle afresh on every call instead of keeping a pointer to the record. The
    // result refers to the live settings, so an assignment through it takes effect at the next
    // mirror call.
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
    // Gives the turn of joint 1 in the dancer's pose at the frame. The pose handed out belongs to
    // the caller, so it is disposed once the orientation has been copied to q.
    float spine(DT_DATA_HNDL dancer, int32_t frame) {
        SJV_VALUES_HNDL pose = dr_dancer_frame_joints_values_get_f(dancer, frame);
        uq_quaternion q{};
        sjv_joint_orientation_get(pose, 1, &q);
        sjv_joints_values_dispose(pose);
        return y_degrees(q);
    }
    // Reads the dancer's value at a frame whether or not a key stands there, so it also shows what
    // lies between keys: halfway between turns of 20 and 100 it gives 60.
    float value(DT_DATA_HNDL dancer, int32_t frame, int32_t kind) {
        return drf_dancer_frame_value_get_f(dancer, static_cast<float>(frame), kind);
    }
    DT_DATA_HNDL settings_ = nullptr;
};

TEST_F(MirrorTest, DefaultSettingsRecord) {
    // The comparison covers 28 bytes from offset 84, which ends at 112, the full size of the
    // record.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*mir_mirror_info_hndl_get_f(settings_));
    const uint8_t expected[28] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 255};
    EXPECT_EQ(std::memcmp(bytes + 84, expected, sizeof expected), 0);
    EXPECT_FALSE(mir_mirror_joints_selected_get_f(settings_));
}

TEST_F(MirrorTest, MirrorsPoseFacingAndPathAndTwiceIsTheIdentity) {
    // The kind and around fields apply to the x axis. The last four fields are the values expected
    // at frame 0 after one mirroring, from a start of place (1, 2), turn 20 and spine 30.
    struct Case {
        const char* name;
        boolean x, z;
        char kind;
        float around;
        float x0, z0, turn0, spine0;
    };
    // A single mirror takes the turn from 20 to 360 - 20 = 340 and the spine from 30 to -30, even
    // when no location flag is set. About the number 4, x becomes 2 x 4 - 1 = 7. With x and z
    // together the two reflections of the pose cancel, so the spine stays at 30 and the turn
    // becomes 180 + 20 = 200.
    const Case cases[] = {
        {"defaults: shape and facing once for x, path kept", 0, 0, 0, 0, 1, 2, 340, -30},
        {"x about the range start", 1, 0, MIR_AROUND_RANGE_START, 0, 1, 2, 340, -30},
        {"x about a number", 1, 0, MIR_AROUND_NUMBER, 4, 7, 2, 340, -30},
        {"x and z about 0: a half turn", 1, 1, 0, 0, -1, -2, 200, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_DATA_HNDL dancer = moving_dancer();
        // All four fields that vary between the cases are written each time, because the settings
        // outlive the case while the dancer is new.
        info().mirror_location[0] = c.x;
        info().mirror_location[2] = c.z;
        info().around_kind[0] = c.kind;
        info().around[0] = c.around;
        // The end is exclusive, so 11 is needed to take in the keys at 10.
        ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 11, 0, settings_, false, 2));
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_X), c.x0, 1e-4f);
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_Z), c.z0, 1e-4f);
        EXPECT_NEAR(value(dancer, 0, DRF_VALUE_TURN), c.turn0, 0.05f);
        EXPECT_NEAR(spine(dancer, 0), c.spine0, 0.1f);
        // The centre is the x at the start of the range, 1. Frame 0 therefore stays put, and only
        // the key at 10 shows the reflection: 2 x 1 - 3 = -1.
        if (c.x && c.kind == MIR_AROUND_RANGE_START) {
            EXPECT_NEAR(value(dancer, 10, DRF_VALUE_X), -1.0f, 1e-4f);
        }

        // The same call with the same settings must bring back the start values. This holds for
        // the range-start centre too, since the x at frame 0 has not moved: 2 x 1 - (-1) = 3.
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

TEST_F(MirrorTest, PosesWithoutTurnKeysMirrorTheirOwnTurn) {
    // Turn keys at 0 and 10 only: the pose at 5 shows 60 degrees between them.
    DT_DATA_HNDL dancer = moving_dancer();
    body_key(dancer, 5, 0, 10, 0);
    // Replaces the turn of 40 at frame 10, so that the facing passes through 60 at frame 5,
    // halfway from 20 to 100.
    ASSERT_TRUE(drf_dancer_frame_turn_set(dancer, 10, 100.0f, 1));
    const float before[] = {20, 60, 100};
    for (boolean z : {0, 1}) {
        SCOPED_TRACE(z ? "x and z" : "x");
        info().mirror_location[0] = 1;
        info().mirror_location[2] = z;
        ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 11, 0, settings_, false, 2));
        EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 5, DT_DATA_KIND_KEY_TURNS));
        for (int32_t k = 0; k < 3; ++k) {
            // Across x alone the turns 20, 60 and 100 become 340, 300 and 260. Across x and z they
            // become 200, 240 and 280.
            const float once = z ? 180.0f + before[k] : 360.0f - before[k];
            EXPECT_NEAR(value(dancer, 5 * k, DRF_VALUE_TURN), once, 0.05f) << "frame " << 5 * k;
        }
        // Besides checking the way back, this returns the shared dancer to its start turns, on
        // which the next pass relies.
        ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 11, 0, settings_, false, 2));
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(value(dancer, 5 * k, DRF_VALUE_TURN), before[k], 0.05f) << "frame " << 5 * k;
    }
}

// The per-frame steps change their one frame: the other key keeps its turn and place.
TEST_F(MirrorTest, OneFrameStepsChangeOnlyTheirFrame) {
    struct Case {
        const char* name;
        int32_t axis;    // the facing's axis; -1 for a place reflected about 4
        int32_t kind;    // the value changed
        float expected;  // at frame 10 (turn 40, place (3, 5))
        float untouched; // the same value at frame 0
    };
    // The turn of 40 becomes 360 - 40 = 320 across x and 180 - 40 = 140 across z. About 4, the x
    // of 3 becomes 8 - 3 = 5 and the z of 5 becomes 8 - 5 = 3.
    const Case cases[] = {
        {"facing across x", 0, DRF_VALUE_TURN, 320, 20},
        {"facing across z", 2, DRF_VALUE_TURN, 140, 20},
        {"x about 4", -1, DRF_VALUE_X, 5, 1},
        {"z about 4", -1, DRF_VALUE_Z, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_DATA_HNDL dancer = moving_dancer();
        // A negative axis marks the cases that reflect a place, so the sign picks which of the two
        // functions is called.
        if (c.axis >= 0)
            ASSERT_FALSE(mir_mirror_frame_facing_e(dancer, 10, c.axis, 2));
        else
            ASSERT_FALSE(mir_mirror_frame_value_e(dancer, 10, c.kind, 4.0f, false));
        EXPECT_NEAR(value(dancer, 10, c.kind), c.expected, 0.05f);
        EXPECT_NEAR(value(dancer, 0, c.kind), c.untouched, 0.05f);
    }
}

TEST_F(MirrorTest, HeightsGetKeysAtBodyKeysAndAreReflected) {
    DT_DATA_HNDL dancer = moving_dancer();
    dr_dancer_pin_to_floor_set(dancer, 0);
    // This is the one height key set here. Frame 10 has a body key but no height key, so mirroring
    // has to make one there.
    ASSERT_TRUE(drf_dancer_frame_altitude_set(dancer, 0, 0.5f, 1));
    info().mirror_location[1] = 1;
    info().around_kind[1] = MIR_AROUND_NUMBER;
    info().around[1] = 1.0f;
    ASSERT_FALSE(mir_mirror_dancer_e(dancer, 0, 11, 0, settings_, false, 2));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_HEIGHTS)) << "key made at the body key";
    // The height of 0.5 reflected about 1 is 2 x 1 - 0.5 = 1.5, at the key and at frame 10, where
    // the same height held.
    EXPECT_NEAR(value(dancer, 0, DRF_VALUE_ALTITUDE), 1.5f, 1e-4f);
    EXPECT_NEAR(value(dancer, 10, DRF_VALUE_ALTITUDE), 1.5f, 1e-4f);
}

TEST_F(MirrorTest, SnapJointsWithoutPartnersStayAndOnlyTheRangeChanges) {
    DT_DATA_HNDL dancer = moving_dancer();
    SNP_SNAP_INFO_TYPE record;
    snp_snap_info_initialize(&record);
    // Joint 2 has no partner on the other side, so the mirrored record must still name it.
    record.joint_id = 2;
    ASSERT_TRUE(snp_snap_info_set_f(dancer, 0, &record, 1));
    info().mirror_location[0] = 1;
    // The range [0, 5) takes in the snap record and the keys at 0, and leaves the keys at 10
    // outside.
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
    // Dancer a gets no entry, which lets the test tell a mirror of the selected dancers from a
    // mirror of everyone.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(b), 0, 11));
    info().mirror_location[0] = 1;
    EXPECT_FALSE(mir_mirror_dance_e(document_, selection, 0, settings_, false));
    EXPECT_NEAR(value(a, 10, DRF_VALUE_X), 3.0f, 1e-4f);
    EXPECT_NEAR(value(b, 10, DRF_VALUE_X), -3.0f, 1e-4f) << "about 0 by default";

    ASSERT_FALSE(dn_dance_selection_insert_e(selection, 9, 0, 11)); // names no dancer
    // For this function true means failure. The error is reset after each expected failure, so
    // that it does not carry over into the next check.
    EXPECT_TRUE(mir_mirror_dance_e(document_, selection, 0, settings_, false));
    em_error_reset();
    EXPECT_TRUE(mir_mirror_dance_e(-5, selection, 0, settings_, false));
    em_error_reset();
    // The undo data holds a copy of the selection, left to this generic document to dispose.
    EXPECT_NE(dc_document_undo_data_get_f(document_), selection);
    dt_data_dispose(dc_document_undo_data_get_f(document_));
    // The handle was disposed just above, so the document must not go on pointing to it.
    dc_document_undo_data_set(document_, nullptr);
    dn_dance_selection_dispose(selection);
}

// The settings kept in an open preferences document (in memory).
class MirrorPreferencesTest : public MirrorTest {
protected:
    void SetUp() override {
        MirrorTest::SetUp();
        // The document kind has to be installed before a document of that kind is created.
        pf_preferences_document_kind_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
    }
    void TearDown() override {
        dc_document_dispose_f(preferences_, false);
        MirrorTest::TearDown();
    }
    // Copies the settings without the data header, so that two separate records can be compared by
    // their settings alone.
    static std::vector<uint8_t> fields(DT_DATA_HNDL settings) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*mir_mirror_info_hndl_get_f(settings));
        return {bytes + DT_DATA_HEADER_SIZE, bytes + sizeof(MIR_MIRROW_INFO_ARRAY_TYPE)};
    }
    int32_t preferences_ = -1;
};

TEST_F(MirrorPreferencesTest, SettingsAreKeptInThePreferencesAndRepairedWhenDamaged) {
    const std::vector<uint8_t> defaults = fields(settings_);
    DT_DATA_HNDL kept = mir_mirror_default_get_f();
    ASSERT_TRUE(kept);
    // The settings handed out are the very ones the preferences hold, not a copy, so the test must
    // not dispose them.
    EXPECT_EQ(kept, pf_preferences_hndl_get_f(MIR_DATA_KIND_DIRECTORY));
    EXPECT_EQ(fields(kept), defaults);

    auto* info = reinterpret_cast<MIR_MIRROW_INFO_ARRAY_TYPE*>(*mir_mirror_info_hndl_get_f(kept));
    info->mirror_location[0] = 1;
    info->group_selection = 3;
    EXPECT_EQ(mir_mirror_default_get_f(), kept);
    // The pointer is taken from the handle again after the call, rather than trusting the one from
    // before it.
    info = reinterpret_cast<MIR_MIRROW_INFO_ARRAY_TYPE*>(*mir_mirror_info_hndl_get_f(kept));
    EXPECT_EQ(info->mirror_location[0], 1) << "the user's settings stay";
    EXPECT_EQ(info->group_selection, 3);

    // Two kinds of damage are tried: the info record is deleted, or it is cut to 100 bytes from
    // its full 112. Either way the next request must give a usable record with the default
    // settings, so the values set above are lost.
    for (bool removed : {true, false}) {
        DT_DATA_HNDL record = mir_mirror_info_hndl_get_f(mir_mirror_default_get_f());
        ASSERT_TRUE(record);
        if (removed)
            dt_data_element_data_hndl_delete(mir_mirror_default_get_f(), record);
        else
            ASSERT_FALSE(dt_data_fixed_size_change_e(record, 100));
        DT_DATA_HNDL repaired = mir_mirror_default_get_f();
        ASSERT_TRUE(repaired) << removed;
        EXPECT_EQ(fields(repaired), defaults) << removed;
    }
}

// The plain fixture opens no preferences document, so there is nowhere to keep settings and the
// result is null.
TEST_F(MirrorTest, WithoutPreferencesThereAreNoSettings) { EXPECT_FALSE(mir_mirror_default_get_f()); }

TEST_F(MirrorTest, SettingsImageIsBigEndianAndReadsBackEqual) {
    MIR_MIRROW_INFO_ARRAY_TYPE& i = info();
    i.mirror_location[1] = 1;
    i.around[0] = 1.5f;
    i.around[2] = -2.0f;
    i.around_kind[0] = MIR_AROUND_NUMBER;
    i.around_kind[2] = MIR_AROUND_RANGE_END;
    i.adjust_following_location[1] = 1;
    i.selected_joints_only = 1;
    i.snap_rotate_z = 1;
    i.group_selection = 9;
    DT_DATA_HNDL record = mir_mirror_info_hndl_get_f(settings_);

    Handle image = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(record, image));
    // The file image leaves out the 12 memory-only bytes of the header.
    ASSERT_EQ(mm_handle_size_get_f(image), 112 - 12);
    // Stepping the pointer back by the 12 bytes left out lets the image be addressed with the
    // offsets of the record in memory. Offset 84 of the record is byte 72 of the image, so nothing
    // before offset 12 may be read through this pointer.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*image) - 12;
    // The high byte comes first: 1.5 is stored as 3f c0 00 00 and -2 as c0 00 00 00.
    const uint8_t expected[] = {
        0, 1, 0, 0, 0x3f, 0xc0, 0, 0, 0, 0, 0, 0, 0xc0, 0, 0, 0, MIR_AROUND_NUMBER, 0, MIR_AROUND_RANGE_END,
        0, 1, 0, 1, 1,    1,    1, 1, 9};
    EXPECT_EQ(std::memcmp(bytes + 84, expected, sizeof expected), 0);

    int32_t position = 0;
    DT_DATA_HNDL back = dt_data_handle_read_f(image, &position);
    ASSERT_TRUE(back);
    EXPECT_EQ(dt_data_kind_get_f(back), MIR_DATA_KIND_INFO);
    // The header is left out of the comparison, and the settings after it must match byte for
    // byte, so the numbers are back in the machine's own order.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(*back) + DT_DATA_HEADER_SIZE,
                          reinterpret_cast<const char*>(*record) + DT_DATA_HEADER_SIZE,
                          sizeof(MIR_MIRROW_INFO_ARRAY_TYPE) - DT_DATA_HEADER_SIZE),
              0);
    dt_data_dispose(back);
    mm_handle_dispose(image);
}

} // namespace
