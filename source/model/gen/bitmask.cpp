/*
 * Set operations on fixed-size joint masks, done a word at a time. Filling, combining and the
 * empty test cover all 672 bits, while counting and dumping stop at bit 639, so a mask holding
 * only bit 650 is not null yet counts 0.
 */
#include "gen/bitmask.h"

#include <algorithm>
#include <bit>
#include <cstdio>

boolean BM_NULL(const uint32_t* m) {
    return std::all_of(m, m + BM_WORD_COUNT, [](uint32_t w) { return w == 0; });
}

void BM_ALL(uint32_t* m) { std::fill(m, m + BM_WORD_COUNT, ~uint32_t{0}); }

void bitmask_copy(uint32_t* dst, const uint32_t* src) { std::copy(src, src + BM_WORD_COUNT, dst); }

void bitmask_or(uint32_t* m, const uint32_t* n) {
    for (int16_t i = 0; i < BM_WORD_COUNT; ++i) m[i] |= n[i];
}

void bitmask_and(uint32_t* m, const uint32_t* n) {
    for (int16_t i = 0; i < BM_WORD_COUNT; ++i) m[i] &= n[i];
}

void bitmask_xor(uint32_t* m, const uint32_t* n) {
    for (int16_t i = 0; i < BM_WORD_COUNT; ++i) m[i] ^= n[i];
}

void bitmask_not(uint32_t* m) {
    for (int16_t i = 0; i < BM_WORD_COUNT; ++i) m[i] = ~m[i];
}

void bitmask_setrange(uint32_t* m, int16_t first, int16_t n) {
    const int32_t begin = std::max<int32_t>(first, 0);
    // The sum is made in 32 bits before clipping: first 670 with n 5 gives 675, cut to 672, so
    // bits 670 and 671 are set. A zero or negative n sets nothing.
    const int32_t end = std::min<int32_t>(int32_t{first} + n, BM_BIT_COUNT);
    for (int32_t j = begin; j < end; ++j) m[j / 32] |= uint32_t{1} << (j % 32);
}

int16_t bitmask_nth(const uint32_t* m, int16_t j) {
    if (j < 0) return 0;
    const int32_t last = std::min<int32_t>(j, BM_COUNTED_BITS - 1);
    int32_t total = 0;
    for (int32_t w = 0; w < last / 32; ++w) total += std::popcount(m[w]);
    const int32_t bits = last % 32 + 1;
    // Shifting a 32-bit value by 32 is undefined, hence the separate full-word case. For j = 37,
    // word 0 is counted whole and bits is 6, so low is 0x3F.
    const uint32_t low = bits == 32 ? ~uint32_t{0} : (uint32_t{1} << bits) - 1;
    total += std::popcount(m[last / 32] & low);
    return static_cast<int16_t>(total);
}

int16_t bitmask_count(const uint32_t* m) { return bitmask_nth(m, BM_COUNTED_BITS - 1); }

void bitmask_dump(const uint32_t* m, const char* title) {
    std::printf("%s - bitmask has these bits set: ", title ? title : "");
    for (int32_t j = 0; j < BM_COUNTED_BITS; ++j)
        if (m[j / 32] & (uint32_t{1} << (j % 32))) std::printf("%d ", static_cast<int>(j));
    std::printf("\n");
}
