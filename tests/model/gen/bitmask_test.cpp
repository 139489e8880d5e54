/*
 * Checks a mask of 21 words of 32 bits: filling ranges, ranking, counting, word operations and the
 * printed list. Storage covers bits 0 to 671, but counting, ranking and listing stop after bit
 * 639.
 */
#include "gen/bitmask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A mask with guard words on both sides, to see that nothing is written outside it.
struct Guarded {
    uint32_t before = 0xdededede;
    bitmask_type m{};
    uint32_t after = 0xdededede;
};

TEST(Bitmask, SetRangeAcrossWordsAndRank) {
    Guarded g;
    // Bits 30 to 33 cross a word border: the top two bits of word 0 and the low two of word 1.
    bitmask_setrange(g.m, 30, 4);
    EXPECT_EQ(g.m[0], 0xC0000000u);
    EXPECT_EQ(g.m[1], 0x3u);
    struct Case {
        int16_t j, rank;
    };
    // The rank is the number of set bits up to and including the given one, so bit 32 gives 3, and
    // -1 gives 0.
    const Case cases[] = {{-1, 0}, {0, 0}, {29, 0}, {30, 1}, {31, 2}, {32, 3}, {33, 4}, {639, 4}, {671, 4}};
    for (const Case& c : cases) EXPECT_EQ(bitmask_nth(g.m, c.j), c.rank) << "bit " << c.j;
    EXPECT_EQ(bitmask_count(g.m), 4);
}

TEST(Bitmask, LastWordIsNotCountedAndRangesStayInside) {
    Guarded g;
    // Bit 639 ends word 19 and the other 32 fill word 20, so the count is 1.
    bitmask_setrange(g.m, 639, 33); // 639 .. 671
    EXPECT_EQ(g.m[19], 0x80000000u);
    EXPECT_EQ(g.m[20], 0xFFFFFFFFu);
    EXPECT_EQ(bitmask_count(g.m), 1);
    // Would run to bit 689 and is cut at 671, short of the guard.
    bitmask_setrange(g.m, 670, 20);
    bitmask_setrange(g.m, -5, 6); // only bit 0
    EXPECT_EQ(g.m[0], 0x1u);
    EXPECT_EQ(g.before, 0xdedededeu);
    EXPECT_EQ(g.after, 0xdedededeu);
}

TEST(Bitmask, WordOperations) {
    Guarded a, b;
    EXPECT_TRUE(BM_NULL(a.m));
    a.m[20] = 1;
    EXPECT_FALSE(BM_NULL(a.m));
    bitmask_setrange(b.m, 0, 3); // bits 0, 1, 2
    a.m[0] = 0x6;                // bits 1, 2
    // 6 xor 7 leaves 1.
    bitmask_xor(a.m, b.m);
    EXPECT_EQ(a.m[0], 0x1u);
    bitmask_or(a.m, b.m);
    EXPECT_EQ(a.m[0], 0x7u);
    bitmask_not(b.m);
    EXPECT_EQ(b.m[0], ~0x7u);
    EXPECT_EQ(b.m[20], 0xFFFFFFFFu);
    bitmask_and(a.m, b.m);
    EXPECT_EQ(a.m[0], 0u);
    EXPECT_EQ(a.m[20], 1u); // and with the inverted empty word keeps it
    BM_ALL(a.m);
    EXPECT_EQ(bitmask_count(a.m), 640);
    bitmask_copy(b.m, a.m);
    EXPECT_EQ(b.m[20], 0xFFFFFFFFu);
    EXPECT_EQ(a.after, 0xdedededeu);
    EXPECT_EQ(b.after, 0xdedededeu);
}

TEST(Bitmask, DumpListsSetBits) {
    bitmask_type m{};
    bitmask_setrange(m, 31, 2);
    bitmask_setrange(m, 639, 2); // 640 is not listed
    testing::internal::CaptureStdout();
    bitmask_dump(m, "drag");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "drag - bitmask has these bits set: 31 32 639 \n");
}

} // namespace
