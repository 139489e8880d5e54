#include "edit_motion/time_scaling.h"

#include <cfloat>

#include "edit_fixture.h"

namespace {

using TimeScalingTest = EditFixture;

TEST_F(TimeScalingTest, FactorOfTwoRanges) {
    struct Case {
        int32_t old_start, old_end, new_start, new_end;
        double factor;
    };
    const Case cases[] = {{0, 10, 0, 5, 0.5}, {3, 3, 7, 7, 1.0}, {3, 3, 0, 3, DBL_MAX}, {10, 20, 10, 40, 3.0}};
    for (const Case& c : cases)
        EXPECT_EQ(kye_key_frame_compress_expand_factor_get_f(c.old_start, c.old_end, c.new_start, c.new_end), c.factor);
}

TEST_F(TimeScalingTest, FloorPathAngleAndDistance) {
    DT_DATA_HNDL dancer = add_dancer();
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 0, 0, 0, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 10, 3, -4, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 20, 3, -4, 1));
    EXPECT_FLOAT_EQ(kye_key_frame_distance_get_f(dancer, 0, 10), 5.0f);
    EXPECT_EQ(kye_key_frame_line_angle_get_f(dancer, 10, 20), 9999.0f);
    const float angle = kye_key_frame_line_angle_get_f(dancer, 0, 10);
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 360.0f);
    EXPECT_NEAR(angle, 360.0f - 36.8699f, 1e-3f); // -atan2(3, 4), brought into [0, 360)
}

TEST_F(TimeScalingTest, DestructiveCompressDropsKeysThatMeet) {
    DT_DATA_HNDL dancer = dancer_with_keys({0, 1, 2, 3, 12});
    const DT_SELECTION_TYPE range = {0, 10, 0, 0};
    EXPECT_TRUE(kye_key_frame_selection_compress_f(dancer, 5, &range, nullptr, 0.5, true));
    ASSERT_FALSE(kye_key_frame_selection_compress_destructive_e(dancer, 5, &range, nullptr, 0.5));
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 1, 7}));
}

// Keys that fit the compressed range keep their order there, whatever truncation does near its
// end: a walk's fifteen frames at 1800 a minute into 1438 (11 frames) keep all seven keys, the
// next-to-last no longer on the last one's frame. More keys than frames are refused.
TEST_F(TimeScalingTest, KeepingCompressFitsEveryKeyThatHasAFrame) {
    const struct {
        const char* name;
        std::vector<int32_t> before;
        double x;
        bool fits;
        std::vector<int32_t> after;
    } cases[] = {
        {"a walk's keys", {0, 2, 3, 7, 11, 13, 14}, 1438.0 / 1800.0, true, {0, 1, 2, 5, 8, 9, 10}},
        {"two last keys, one after", {0, 13, 14, 20}, 0.8, true, {0, 10, 11, 17}},
        {"a key every frame", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0.8, false, {}},
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL dancer = dancer_with_keys(c.before);
        const DT_SELECTION_TYPE range = {0, 15, 0, 0};
        EXPECT_EQ(kye_key_frame_selection_compress_f(dancer, 5, &range, nullptr, c.x, true), c.fits) << c.name;
        EXPECT_EQ(keys(dancer), c.before) << c.name << ": the check changes nothing";
        if (!c.fits) continue;
        EXPECT_TRUE(kye_key_frame_selection_compress_f(dancer, 5, &range, nullptr, c.x, false)) << c.name;
        EXPECT_EQ(keys(dancer), c.after) << c.name;
    }
}

// A key dropped below the last one kept does not let the next key land on a kept one.
TEST_F(TimeScalingTest, DestructiveCompressKeepsTheKeptKeysApart) {
    DT_DATA_HNDL dancer = dancer_with_keys({0, 1, 9, 16});
    const DT_SELECTION_TYPE range = {0, 40, 0, 0};
    ASSERT_FALSE(kye_key_frame_selection_compress_destructive_e(dancer, 5, &range, nullptr, 1.0 / 6));
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 1}));
    // A one-frame range squeezed to nothing: its key goes, the next key takes its frame.
    DT_DATA_HNDL squeezed = dancer_with_keys({1, 2, 3});
    const DT_SELECTION_TYPE one = {2, 3, 0, 0};
    ASSERT_FALSE(kye_key_frame_selection_compress_destructive_e(squeezed, 5, &one, nullptr, 0.25));
    EXPECT_EQ(keys(squeezed), (std::vector<int32_t>{1, 2}));
}

// A timeline makes the keys undoable under the step's stamp, then compresses them under it: the
// stamp's undo gives back every key, dropped ones included, and undoing again compresses.
TEST_F(TimeScalingTest, ADestructiveCompressOfKeysMadeUndoableIsUndoneByTheStamp) {
    DT_DATA_HNDL dancer = dancer_with_keys({0, 1, 2, 3, 12});
    DT_SELECTION_TYPE moved = {0, 13, 0, 0};
    ASSERT_FALSE(kye_key_frame_selection_undoable_make_e(dancer, 5, &moved, nullptr));
    const DT_SELECTION_TYPE range = {0, 10, 0, 0};
    ASSERT_FALSE(kye_key_frame_selection_compress_destructive_e(dancer, 5, &range, nullptr, 0.5));
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 1, 7}));
    for (int round = 0; round < 2; ++round) {
        ky_key_frame_undo(dancer, 5);
        EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 1, 2, 3, 12})) << "undo " << round;
        ky_key_frame_undo(dancer, 5);
        EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 1, 7})) << "redo " << round;
    }
}

// A change of frame rate keeps each key's time as closely as whole frames allow, where the
// range expand puts a key at the last frame of its old frame's span (three keys at 180 a minute
// raised to 1440 would land at 0, 15, 23). At a lower rate a key meeting another goes a frame
// later while the range's keys fit its new length; when they do not, the key nearest a frame's
// time keeps it. The range ends past its last key. Asked before, it says how many keys it drops.
TEST_F(TimeScalingTest, ARateConversionKeepsEachKeysTime) {
    const struct {
        const char* name;
        DT_SELECTION_TYPE range;
        std::vector<int32_t> before;
        double x;
        std::vector<int32_t> after;
        int32_t end;
    } cases[] = {
        {"180 to 1440 a minute", {0, 5, 0, 0}, {0, 1, 2, 3, 4}, 8.0, {0, 8, 16, 24, 32}, 40},
        {"a later start, a key after", {10, 20, 0, 0}, {10, 11, 15, 19, 25}, 2.0, {10, 12, 20, 28, 40}, 30},
        {"half as fast again, rounded", {0, 4, 0, 0}, {0, 1, 3}, 1.5, {0, 2, 5}, 6},
        {"halved, a key meeting another a frame later", {0, 11, 0, 0}, {0, 1, 2, 10}, 0.5, {0, 1, 2, 5}, 6},
        {"an eighth of a key a frame",
         {0, 17, 0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         0.125,
         {0, 1, 2},
         3},
        {"the last key landing on the range's end", {0, 5, 0, 0}, {0, 4}, 0.125, {0, 1}, 2},
        {"61 frames at 3600 a minute to 1440: the last key at its time, past the rounded length",
         {0, 61, 0, 0},
         {0, 30, 60},
         0.4,
         {0, 12, 24},
         25},
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL dancer = dancer_with_keys(c.before);
        DT_SELECTION_TYPE range = c.range;
        // Asked first, the keys it would drop: those that meet another's frame, nothing changed.
        int32_t retimed = -1;
        EXPECT_EQ(kye_key_frame_selection_rate_convert_drops_get_f(dancer, &range, nullptr, c.x, &retimed),
                  int32_t(c.before.size() - c.after.size()))
            << c.name;
        EXPECT_EQ(retimed, int32_t(c.before.size())) << c.name;
        EXPECT_EQ(keys(dancer), c.before) << c.name;
        ASSERT_FALSE(kye_key_frame_selection_rate_convert_e(dancer, 5, &range, nullptr, c.x)) << c.name;
        EXPECT_EQ(keys(dancer), c.after) << c.name;
        EXPECT_EQ(range.selection_start, c.range.selection_start) << c.name;
        EXPECT_EQ(range.selection_end, c.end) << c.name;
    }
    // The key kept on a frame is the one at its time: frames 8 and 16 of a key a frame at 1440.
    DT_DATA_HNDL dense = dancer_with_keys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    DT_SELECTION_TYPE all = {0, 17, 0, 0};
    ASSERT_FALSE(kye_key_frame_selection_rate_convert_e(dense, 5, &all, nullptr, 0.125));
    EXPECT_NEAR(body_angle(dense, 1), 8.0f, 0.01f);
    EXPECT_NEAR(body_angle(dense, 2), 16.0f, 0.01f);
}

TEST_F(TimeScalingTest, DestructiveMarkingIsOnlyMadeOnce) {
    DT_DATA_HNDL dancer = dancer_with_keys({4});
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 2, 1, 1, 1));
    kye_key_frame_kind_destructive_compressable_set(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    kye_key_frame_kind_destructive_compressable_set(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    EXPECT_EQ(kye_key_frame_compress_next_key_id_get_f(dancer, 0, nullptr), 4); // the location key is skipped
    EXPECT_EQ(ky_key_frame_next_key_id_get_f(dancer, 0, nullptr), 2);
}

} // namespace
