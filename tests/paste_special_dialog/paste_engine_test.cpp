/*
 * Checks how pasted keys are fitted to the dancer that receives them: scaled, moved and turned,
 * and given a frame range. In the first three tests the target supplies the size, place or facing,
 * and the source dancer is changed in place and read back at single frames. The last test works on
 * selections alone, with no dancers.
 */
#include "paste_special_dialog/paste_engine.h"

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"

namespace {

class PasteEngineTest : public DanceFixture {
protected:
    // Location keys (1, 2) at 0 and (3, 4) at 10, height 0.5 at 10.
    DT_DATA_HNDL source_dancer() {
        // These keys are set with 1 as the last argument, while the calls tested pass 2, so
        // ky_key_frame_undo(source, 2) takes back their change and leaves these keys.
        DT_DATA_HNDL dancer = add_dancer();
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 0, 1.0f, 2.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 10, 3.0f, 4.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_altitude_set(dancer, 10, 0.5f, 1));
        return dancer;
    }
    float x(DT_DATA_HNDL d, int32_t f) { return drf_dancer_frame_value_get_f(d, static_cast<float>(f), DRF_VALUE_X); }
    float z(DT_DATA_HNDL d, int32_t f) { return drf_dancer_frame_value_get_f(d, static_cast<float>(f), DRF_VALUE_Z); }
};

TEST_F(PasteEngineTest, ScalesThePastedPathToTheTargetsSize) {
    // Kind 0 matches the two heights, 1 uses the given factor and 2 leaves the size alone. x10 and
    // height10 are what the source should have at frame 10 afterwards.
    struct Case {
        int16_t x_kind, y_kind;
        float given;
        float x10, height10;
        bool ok;
        float target_height;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 6.0f, 1.0f, true, 4.0f},   // match: target twice the source's height
        {1, 2, 3.0f, 9.0f, 0.5f, true, 4.0f},   // given factor in x, heights unscaled
        {2, 2, 3.0f, 3.0f, 0.5f, true, 4.0f},   // no scaling at all
        {0, 0, 1.0f, 3.0f, 0.5f, false, 0.0f},  // a zero height: refused, nothing changes
    };
    // The call changes the source itself, so each case builds a fresh pair. In the first case the
    // factor is 4 / 2 = 2: x goes from 3 to 6 and the height from 0.5 to 1. Positions scale about
    // the origin; about the first key at x = 1 the result would be 1 + 2 * 2 = 5.
    for (const Case& c : cases) {
        DT_DATA_HNDL source = source_dancer();
        dr_dancer_height_set(source, 2.0f);
        DT_DATA_HNDL target = add_dancer();
        ASSERT_TRUE(drf_dancer_frame_location_set(target, 0, 0.0f, 0.0f, 1));
        dr_dancer_height_set(target, c.target_height);
        PSP_PASTE_PARAM_TYPE_STRUCT p = psp_paste_params_default_get_f();
        p.scale_x_kind = p.scale_z_kind = c.x_kind;
        p.scale_y_kind = c.y_kind;
        p.scale_x = p.scale_z = c.given;
        EXPECT_EQ(selection_scale_to_match_f(2, &p, target, 0, source, 0, 20), c.ok);
        EXPECT_NEAR(x(source, 10), c.x10, 1e-4f);
        EXPECT_NEAR(drf_dancer_frame_value_get_f(source, 10, DRF_VALUE_ALTITUDE), c.height10, 1e-4f);
        EXPECT_FALSE(em_error_occurred_f()) << "a zero height is not reported";
    }
}

TEST_F(PasteEngineTest, PathStartsWhereTheTargetStandsAndUndoPutsItBack) {
    DT_DATA_HNDL source = source_dancer();
    ASSERT_TRUE(drf_dancer_frame_location_set(source, 30, 9.0f, 9.0f, 1));
    DT_DATA_HNDL target = add_dancer();
    ASSERT_TRUE(drf_dancer_frame_location_set(target, 5, -1.0f, 0.5f, 1));
    // The shift is the target's place at 5 less the source's at 0: (-1, 0.5) - (1, 2) = (-2,
    // -1.5), so the key at 10 goes from (3, 4) to (1, 2.5).
    EXPECT_TRUE(selection_translate_to_match_f(2, target, 5, source, 0, 20));
    EXPECT_NEAR(x(source, 0), -1.0f, 1e-5f);
    EXPECT_NEAR(z(source, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(x(source, 10), 1.0f, 1e-5f);
    EXPECT_NEAR(z(source, 10), 2.5f, 1e-5f);
    EXPECT_NEAR(x(source, 30), 9.0f, 1e-5f) << "keys after the range stay";
    ky_key_frame_undo(source, 2);
    EXPECT_NEAR(x(source, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(x(source, 10), 3.0f, 1e-5f);
}

TEST_F(PasteEngineTest, PastedRangeTurnsToTheTargetsFacing) {
    DT_DATA_HNDL target = add_dancer();
    body_key(target, 5, 0, 0, 0);
    // The target stands where the source starts, at (1, 1) and off the origin, so a turn about the
    // origin would move the start and fail the last two checks.
    ASSERT_TRUE(drf_dancer_frame_location_set(target, 5, 1.0f, 1.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_turn_set(target, 5, 90.0f, 1));
    // The pasted dancer walks 2 units straight ahead (+z) facing 0.
    DT_DATA_HNDL source = add_dancer();
    body_key(source, 0, 0, 0, 0);
    body_key(source, 10, 0, 0, 0);
    ASSERT_TRUE(drf_dancer_frame_location_set(source, 0, 1.0f, 1.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(source, 10, 1.0f, 3.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_turn_set(source, 0, 0.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_turn_set(source, 10, 0.0f, 1));

    EXPECT_TRUE(selection_rotate_to_match_f(2, target, 5, source, 0, 11, PSP_FACING_MODE_RELATIVE));
    EXPECT_NEAR(dep_root_facing_get_f(source, 0), dep_root_facing_get_f(target, 5), 0.1f);
    EXPECT_NEAR(dep_root_facing_get_f(source, 10), dep_root_facing_get_f(target, 5), 0.1f);
    // The walk still goes straight ahead of the turned body, from the same place.
    const float dx = x(source, 10) - x(source, 0);
    const float dz = z(source, 10) - z(source, 0);
    EXPECT_NEAR(std::hypot(dx, dz), 2.0f, 1e-4f);
    // atan2(dx, dz) measures from +z towards +x, so an unturned walk gives 0. It stays within -180
    // to 180, so a target turn near 180 could make equal directions differ by 360 here.
    EXPECT_NEAR(std::atan2(dx, dz) * 57.29578f, dep_root_facing_get_f(source, 0), 0.1f);
    EXPECT_NEAR(x(source, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(z(source, 0), 1.0f, 1e-4f);
}

TEST_F(PasteEngineTest, PastedFramesFollowTheTargetSelection) {
    DT_DATA_HNDL target = dn_dance_selection_create_f();
    DT_DATA_HNDL source = dn_dance_selection_create_f();
    DT_DATA_HNDL out = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_insert_e(target, 4, 50, 60));
    ASSERT_FALSE(dn_dance_selection_insert_e(source, 0, 10, 30));
    ASSERT_FALSE(dn_dance_selection_insert_e(source, 1, 10, 30));
    ASSERT_FALSE(dn_dance_selection_insert_e(out, 7, 0, 1));
    // The one entry is the target's 4, starting at 50; the source's 30 - 10 = 20 frames put its
    // end at 70, not at the target's own 60. The source's second entry has no partner and is
    // dropped, and the 7 already in the output is cleared.
    dep_frames_pasted_selection_get(target, source, out);
    EXPECT_EQ(dn_dance_selection_count_get_f(out), 1) << "as many entries as the shorter selection";
    int32_t start = 0;
    int32_t end = 0;
    EXPECT_TRUE(dn_dance_selection_get_f(out, 4, &start, &end));
    EXPECT_EQ(start, 50);
    EXPECT_EQ(end, 70) << "the source's length, moved to the target start";
    for (DT_DATA_HNDL s : {target, source, out}) dn_dance_selection_dispose(s);
}

} // namespace
