// The body points cache: the 102 body dots of recent poses of the unit body, so that playback
// and scrubbing do not walk the body again for a pose already seen. Sized once, at the first
// lookup, from the free memory (20 to 100 slots); a new pose replaces the least recently used
// slot only when that slot has been idle for 600 ticks or more. Memory-only records: the
// angles (kind 24: hit, miss and refused counters, then per slot a check sum, the last use and
// the pose) and the points (kind 25: per slot the dots).
#pragma once

#include <cstdint>

#include "quaternion/matrix_stack.h"
#include "quaternion/unit_quaternion.h"

constexpr int32_t PC_SLOT_BYTES = 15820; // free memory per slot
constexpr int32_t PC_SLOTS_MIN = 20;
constexpr int32_t PC_SLOTS_MAX = 100;
constexpr int32_t PC_IDLE_TICKS = 600; // a slot younger than this is not replaced
constexpr int32_t PC_POSE_BYTES = 352;

#pragma pack(push, 2)
struct PC_ANGLES_SLOT_TYPE {
    int16_t check_sum;
    int32_t last_use; // ticks
    uq_quaternion pose[44];
};
struct PC_ANGLES_COUNTERS_TYPE {
    int32_t hits;
    int32_t misses;
    int32_t refused; // misses that found no slot idle long enough
};
#pragma pack(pop)
static_assert(sizeof(PC_ANGLES_SLOT_TYPE) == 358);
static_assert(sizeof(PC_ANGLES_COUNTERS_TYPE) == 12);

// The number of slots for that much free memory: free / 15820 within 20..100.
int32_t pc_point_cache_slot_count_f(int64_t free_bytes);
// The dots of the pose (44 orientations) into points (102): from the cache when it holds the
// pose (true), else computed by the unit body's walk (unit set) or the body's walk (false) and
// kept when a slot may be replaced. Without cache every lookup computes.
bool pc_point_cache_body_points_get_f(const uq_quaternion* pose, gm_3d_point_type* points, bool unit);
// Makes the cache, every slot holding the rest pose and its dots; true when an error is pending.
// Runs on the first lookup.
bool pc_point_cache_initialize_e();
// Disposes the cache; later lookups compute without one.
void pc_point_cache_free();
// Hits, misses and refused replacements so far; all 0 without cache.
PC_ANGLES_COUNTERS_TYPE pc_point_cache_counters_get_f();
// The number of slots; 0 without cache.
int32_t pc_point_cache_slot_count_get_f();
// The 16-bit wrapping sum of the first count / 2 words.
int16_t pc_point_cache_check_sum_calc_f(const void* bytes, int32_t count);
// Whether the first count / 2 words are equal.
bool pc_point_cache_compare_f(const void* a, const void* b, int32_t count);
// Computes the pose's dots through the cache and draws nothing (the four values have no effect).
void pc_point_cache_body_draw_simple(const uq_quaternion* pose, bool unit, int16_t a, int16_t b, int16_t c, int16_t d);
// Has no effect.
void pc_point_cache_stats_print();
