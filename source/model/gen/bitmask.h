// Joint bitmasks: 21 unsigned 32-bit words, bit j (0..671) being bit j % 32, least significant
// first, of word j / 32. Counting, rank and dump look only at bits 0..639.
#pragma once

#include <cstdint>

#include "core/types.h"

constexpr int16_t BM_WORD_COUNT = 21;
constexpr int16_t BM_BIT_COUNT = BM_WORD_COUNT * 32; // 672
constexpr int16_t BM_COUNTED_BITS = 640;

using bitmask_type = uint32_t[BM_WORD_COUNT];

// True when no bit is set.
boolean BM_NULL(const uint32_t* m);
// Sets every bit.
void BM_ALL(uint32_t* m);
// Word by word over all 21 words, the result in the first argument.
void bitmask_copy(uint32_t* dst, const uint32_t* src);
void bitmask_or(uint32_t* m, const uint32_t* n);
void bitmask_and(uint32_t* m, const uint32_t* n);
void bitmask_xor(uint32_t* m, const uint32_t* n);
void bitmask_not(uint32_t* m);
// Sets bits first .. first + n - 1; bits outside 0..671 are skipped.
void bitmask_setrange(uint32_t* m, int16_t first, int16_t n);
// Number of set bits among 0..639.
int16_t bitmask_count(const uint32_t* m);
// Number of set bits among 0..j (j itself counted, j above 639 taken as 639); 0 for j < 0.
int16_t bitmask_nth(const uint32_t* m, int16_t j);
// Prints "<title> - bitmask has these bits set: " and each set bit among 0..639 on standard output.
void bitmask_dump(const uint32_t* m, const char* title);
