/*
 * Checks thinning, which keeps the keys on the first frame of each block of a range and removes
 * the others in it. One entry point works on a single dancer's range, the other on every dancer of
 * a selection, each with its own range. The tests compare keyed frames before and after, undo
 * under the command's stamp, and check that refused arguments change nothing.
 */
#include "edit_motion/thin.h"

#include <vector>

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"

namespace {

class ThinTest : public DanceFixture {
protected:
    // Looks at frames 0 to 39 only, so the test at the frame limit has to ask about its frames
    // directly.
    std::vector<int32_t> body_keys(DT_DATA_HNDL dancer) {
        std::vector<int32_t> keys;
        for (int32_t f = 0; f < 40; ++f)
            if (drf_dancer_frame_is_key_f(dancer, f, DT_DATA_KIND_KEY_BODY_ANGLES)) keys.push_back(f);
        return keys;
    }
    DT_DATA_HNDL dancer_with_keys(const std::vector<int32_t>& frames) {
        DT_DATA_HNDL dancer = add_dancer();
        for (int32_t f : frames) body_key(dancer, f, float(f), 0, 0);
        return dancer;
    }
};

TEST_F(ThinTest, KeepsTheFirstKeyOfEveryBlock) {
    struct Case {
        std::vector<int32_t> keys;
        int32_t block;
        std::vector<int32_t> kept;
    };
    std::vector<int32_t> dense;
    for (int32_t f = 8; f < 24; ++f) dense.push_back(f);
    // The range 10 to 20 excludes 20. With block 3 the starts are 10, 13, 16 and 19. A key
    // elsewhere in the range goes even when its block has no key on the start, as with 11 and 12.
    const Case cases[] = {
        {dense, 3, {8, 9, 10, 13, 16, 19, 20, 21, 22, 23}}, // 20 and later untouched
        {{11, 12}, 3, {}},                                  // neither on a block start
        {dense, 1, dense},                                  // nothing removed
        {dense, 100, {8, 9, 10, 20, 21, 22, 23}},           // one block past the end
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL dancer = dancer_with_keys(c.keys);
        EXPECT_FALSE(thinKeyframesForDancer(dancer, 10, 20, c.block, 2));
        EXPECT_EQ(body_keys(dancer), c.kept) << "block " << c.block;
    }
}

TEST_F(ThinTest, UndoRestoresEveryKeyOfEverySelectedDancer) {
    std::vector<int32_t> dense;
    for (int32_t f = 0; f < 30; ++f) dense.push_back(f);
    DT_DATA_HNDL a = dancer_with_keys(dense);
    DT_DATA_HNDL b = dancer_with_keys(dense);
    DT_DATA_HNDL unselected = dancer_with_keys(dense);
    ASSERT_TRUE(drf_dancer_frame_location_set(a, 12, 1.0f, 2.0f, 1));
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(a), 10, 20));
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(b), 0, 6));
    // Read before the thinning, because the undo below needs the stamp that the command runs
    // under.
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);

    EXPECT_FALSE(thinKeyframes(document_, selection, 3));
    // Frames 10 to 19 keep 10, 13, 16 and 19 and lose six keys; in b, frames 0 to 5 keep 0 and 3
    // and lose four.
    EXPECT_EQ(body_keys(a).size(), dense.size() - 6);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(a, 12, DT_DATA_KIND_KEY_LOCATIONS)) << "every channel is thinned";
    EXPECT_EQ(body_keys(b).size(), dense.size() - 4);
    EXPECT_EQ(body_keys(unselected), dense);

    ky_key_frame_undo(a, stamp);
    ky_key_frame_undo(b, stamp);
    EXPECT_EQ(body_keys(a), dense);
    EXPECT_EQ(body_keys(b), dense);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(a, 12, DT_DATA_KIND_KEY_LOCATIONS));
    dn_dance_selection_dispose(selection);
}

TEST_F(ThinTest, RefusesBlocksBelowOneAndRangesPastTheFrameLimit) {
    struct Case {
        int32_t start, end, block;
    };
    const Case cases[] = {{10, 20, 0}, {10, 20, -3}, {10, 32769, 3}, {-1, 5, 2}, {30, 20, 2}};
    for (const Case& c : cases) {
        DT_DATA_HNDL dancer = dancer_with_keys({10, 11, 12});
        EXPECT_TRUE(thinKeyframesForDancer(dancer, c.start, c.end, c.block, 2));
        EXPECT_TRUE(em_error_occurred_f());
        // Cleared for each row, so that one row's error cannot satisfy the next row's check.
        em_error_reset();
        EXPECT_EQ(body_keys(dancer), (std::vector<int32_t>{10, 11, 12})) << "nothing changed";
    }
    // An end of 32768 is accepted because it is exclusive: the last frame touched is 32767. The
    // block of two keeps 32766 and drops 32767.
    DT_DATA_HNDL dancer = dancer_with_keys({32766, 32767});
    EXPECT_FALSE(thinKeyframesForDancer(dancer, 32766, 32768, 2, 2));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 32766, DT_DATA_KIND_KEY_BODY_ANGLES));
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 32767, DT_DATA_KIND_KEY_BODY_ANGLES));
}

} // namespace
