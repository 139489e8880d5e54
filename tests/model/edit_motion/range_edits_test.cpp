/*
 * Checks paste, gap insertion, retrograde and duplicate on ranges of a dancer's key frames. Each
 * test puts body keys on known frames, runs an edit and compares the frames that hold keys
 * afterwards. Ranges are half-open: the end frame lies outside. The paste and gap tests then undo
 * under the stamp they gave the edit and expect the old frames back.
 */
#include "edit_motion/range_edits.h"

#include "edit_fixture.h"

namespace {

using RangeFrames = std::vector<int32_t>;
using RangeEditsTest = EditFixture;

// Pasting a source range over a target range of another length: active records take the
// source's keys and move later keys by the difference; an inactive record moves its later keys
// only when the source is the longer. Undo under the stamp restores both records.
TEST_F(RangeEditsTest, PasteKeepsInactiveRecordsInStep) {
    struct Case {
        DT_SELECTION_TYPE target, source;
        RangeFrames body, locations;
    };
    // Row one changes the length by 4 - 10 = -6: source keys 1 and 3 land on 11 and 13, 30 moves
    // to 24, and the inactive locations stay. Row two changes it by +6, so 30 goes to 36 in both
    // records; the inactive key on 12, inside the target range, stays.
    const Case cases[] = {
        {{10, 20, 0, 0}, {0, 4, 0, 0}, {11, 13, 24}, {0, 12, 30}},
        {{10, 14, 0, 0}, {0, 10, 0, 0}, {11, 13, 36}, {0, 12, 36}},
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL source = dancer_with_keys({1, 3});
        DT_DATA_HNDL target = dancer_with_keys({12, 30});
        for (int32_t f : {12, 30}) ASSERT_TRUE(drf_dancer_frame_location_set(target, f, 1, 1, 1));
        ky_key_frame_deletion_commit(target, 0x7fffffff);
        DT_DATA_HNDL active = ac_data_active_create_f();
        ASSERT_FALSE(ac_data_active_set_e(active, DT_DATA_KIND_KEY_LOCATIONS, 0));
        DT_SELECTION_TYPE at = c.target;
        ASSERT_FALSE(ky_key_frame_selection_paste_e(target, 7, &at, source, &c.source, active, nullptr));
        EXPECT_EQ(keys(target), c.body);
        EXPECT_EQ(keys(target, DT_DATA_KIND_KEY_LOCATIONS), c.locations);
        ky_key_frame_undo(target, 7);
        EXPECT_EQ(keys(target), (RangeFrames{12, 30}));
        EXPECT_EQ(keys(target, DT_DATA_KIND_KEY_LOCATIONS), (RangeFrames{0, 12, 30})); // 0: where a dancer starts
        dt_data_dispose(active);
        dr_dancer_delete_e(document_, dr_dancer_id_get_f(target));
        dr_dancer_delete_e(document_, dr_dancer_id_get_f(source));
    }
}

TEST_F(RangeEditsTest, GapAndRetrograde) {
    DT_DATA_HNDL dancer = dancer_with_keys({9, 10, 25});
    DT_SELECTION_TYPE at = {10, 10, 0, 0};
    ASSERT_FALSE(ky_key_frame_selection_insert_e(dancer, 3, &at, 5, nullptr));
    EXPECT_EQ(keys(dancer), (RangeFrames{9, 15, 30}));
    ky_key_frame_undo(dancer, 3);
    EXPECT_EQ(keys(dancer), (RangeFrames{9, 10, 25}));
    // Retrograde mirrors frame f to 9 + 11 - 1 - f, so 9 and 10 swap. The set of keyed frames is
    // the same afterwards, so only the angles show the change.
    const DT_SELECTION_TYPE range = {9, 11, 0, 0};
    ASSERT_FALSE(ky_key_frame_selection_retrograde_e(dancer, 4, &range, nullptr));
    EXPECT_EQ(keys(dancer), (RangeFrames{9, 10, 25}));
    EXPECT_NEAR(body_angle(dancer, 9), 10.0f, 0.1f);
    EXPECT_NEAR(body_angle(dancer, 10), 9.0f, 0.1f);
}

TEST_F(RangeEditsTest, DuplicateHoldsOnlyTheRange) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 10, 19, 20});
    const DT_SELECTION_TYPE range = {10, 20, 0, 0};
    DT_DATA_HNDL copy = ky_key_frame_selection_duplicate_f(dancer, 0, &range);
    ASSERT_TRUE(copy);
    // Key 20 sits on the excluded end, and the copied keys keep their frame numbers instead of
    // starting at 0.
    EXPECT_EQ(keys(copy), (RangeFrames{10, 19}));
    EXPECT_EQ(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_SKELETON) != nullptr,
              dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON) != nullptr);
    dt_data_dispose(copy);
}

} // namespace
