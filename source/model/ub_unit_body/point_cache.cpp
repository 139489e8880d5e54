/*
 * Remembers the body points of recent poses so that a repeated pose is copied instead of walked
 * again. Two parallel records share slot numbers: one holds poses with check sums and last-use
 * ticks, the other the matching points. A lookup scans the slots, and on a miss computes the
 * points and may replace the least recently used slot. If the records cannot be allocated, points
 * are computed directly.
 */
#include "ub_unit_body/point_cache.h"

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dt_data/dt_data.h"
#include "ub_unit_body/body.h"

namespace {

constexpr int32_t POINT_CACHE_ANGLES_KIND = 24;
constexpr int32_t POINT_CACHE_POINTS_KIND = 25;
constexpr int32_t POINT_CACHE_POINTS_BYTES = UB_POINT_COUNT * static_cast<int32_t>(sizeof(gm_3d_point_type));
// Poses are summed, compared and copied as raw bytes, so this size must match the quaternion array
// exactly.
static_assert(PC_POSE_BYTES == UB_POSE_JOINT_COUNT * sizeof(uq_quaternion));

DT_DATA_HNDL point_cache_angles;
DT_DATA_HNDL point_cache_points;
bool point_cache_initialised;

PC_ANGLES_COUNTERS_TYPE& point_cache_counters() {
    // The counters sit in the angles record just after its general header, so they exist only
    // while that record does.
    return *reinterpret_cast<PC_ANGLES_COUNTERS_TYPE*>(*point_cache_angles.as<char>() + DT_DATA_HEADER_SIZE);
}
PC_ANGLES_SLOT_TYPE& point_cache_slot(int32_t i) {
    return *reinterpret_cast<PC_ANGLES_SLOT_TYPE*>(dt_data_element_index_ptr_get_f(point_cache_angles, i));
}
gm_3d_point_type* point_cache_slot_points(int32_t i) {
    return reinterpret_cast<gm_3d_point_type*>(dt_data_element_index_ptr_get_f(point_cache_points, i));
}

void point_cache_compute(const uq_quaternion* pose, gm_3d_point_type* out, bool unit) {
    if (unit)
        bd_unit_body_dot_points_get(pose, out);
    else
        bd_body_dot_points_get(pose, out);
}

} // namespace

int32_t pc_point_cache_slot_count_f(int64_t free_bytes) {
    // Clamping happens in 64 bits before narrowing, so a huge free size cannot wrap to a small or
    // negative count.
    return static_cast<int32_t>(std::clamp<int64_t>(free_bytes / PC_SLOT_BYTES, PC_SLOTS_MIN, PC_SLOTS_MAX));
}

bool pc_point_cache_initialize_e() {
    // Set before anything can fail, so that a failed allocation is not retried on each lookup.
    point_cache_initialised = true;
    const int32_t n = pc_point_cache_slot_count_f(mm_memory_free_get_f());
    point_cache_angles = dt_data_create_f(POINT_CACHE_ANGLES_KIND, 0, n);
    if (!point_cache_angles) return em_error_occurred_f();
    point_cache_points = dt_data_create_f(POINT_CACHE_POINTS_KIND, 0, n);
    if (!point_cache_points) {
        // The records are useful only as a pair, so the first is given up when the second cannot
        // be made.
        dt_data_dispose(point_cache_angles);
        point_cache_angles = nullptr;
        return em_error_occurred_f();
    }
    dt_data_memory_only_set(point_cache_angles, 1);
    dt_data_memory_only_set(point_cache_points, 1);
    point_cache_counters() = {};
    PC_ANGLES_SLOT_TYPE rest{};
    for (uq_quaternion& q : rest.pose) q = {16384, {0, 0, 0}};
    rest.check_sum = pc_point_cache_check_sum_calc_f(rest.pose, PC_POSE_BYTES);
    gm_3d_point_type dots[UB_POINT_COUNT] = {};
    // The rest points are computed under an identity matrix, whatever the caller has on the stack.
    um_push();
    um_identity();
    bd_body_dot_points_get(rest.pose, dots);
    um_pop();
    // Every slot starts as a valid rest pose with last use 0, so the search needs no test for
    // empty slots.
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(&point_cache_slot(i), &rest, sizeof rest);
        std::memcpy(point_cache_slot_points(i), dots, POINT_CACHE_POINTS_BYTES);
    }
    return em_error_occurred_f();
}

void pc_point_cache_free() {
    dt_data_dispose(point_cache_angles);
    dt_data_dispose(point_cache_points);
    // The initialised flag stays set, so later lookups compute directly until
    // pc_point_cache_initialize_e is called again.
    point_cache_angles = nullptr;
    point_cache_points = nullptr;
}

// True means the points came from the cache. False covers both a null argument, where nothing is
// written, and points computed by the call.
bool pc_point_cache_body_points_get_f(const uq_quaternion* pose, gm_3d_point_type* out, bool unit) {
    if (!pose || !out) return false;
    if (!point_cache_initialised) pc_point_cache_initialize_e();
    if (!point_cache_angles || !point_cache_points) {
        point_cache_compute(pose, out, unit);
        return false;
    }
    const int32_t now = ut_ticks_get_f();
    const int16_t sum = pc_point_cache_check_sum_calc_f(pose, PC_POSE_BYTES);
    const int32_t n = dt_data_element_count_get_f(point_cache_angles);
    // Both records stay locked while pointers into their slots are in use.
    dt_data_lock(point_cache_angles);
    dt_data_lock(point_cache_points);
    int32_t oldest = -1;
    bool hit = false;
    for (int32_t i = 0; i < n && !hit; ++i) {
        PC_ANGLES_SLOT_TYPE& s = point_cache_slot(i);
        // The check sum is a quick filter; different poses can share one, so the byte comparison
        // decides.
        if (s.check_sum == sum && pc_point_cache_compare_f(s.pose, pose, PC_POSE_BYTES)) {
            std::memcpy(out, point_cache_slot_points(i), POINT_CACHE_POINTS_BYTES);
            s.last_use = now;
            ++point_cache_counters().hits;
            hit = true;
        } else if (s.last_use < int64_t{now} + 1 && (oldest < 0 || s.last_use < point_cache_slot(oldest).last_use)) {
            // Slots stamped later than now are passed over, and the 64-bit sum keeps now + 1 from
            // overflowing. Among equal stamps the first slot stays chosen.
            oldest = i;
        }
    }
    if (!hit) {
        ++point_cache_counters().misses;
        point_cache_compute(pose, out, unit);
        // A slot is replaced only after resting for PC_IDLE_TICKS, so a burst of new poses does
        // not push out recently used ones. Otherwise the miss is also counted as refused.
        if (oldest >= 0 && int64_t{now} - point_cache_slot(oldest).last_use >= PC_IDLE_TICKS) {
            PC_ANGLES_SLOT_TYPE& s = point_cache_slot(oldest);
            s.check_sum = sum;
            s.last_use = now;
            std::memcpy(s.pose, pose, PC_POSE_BYTES);
            std::memcpy(point_cache_slot_points(oldest), out, POINT_CACHE_POINTS_BYTES);
        } else {
            ++point_cache_counters().refused;
        }
    }
    dt_data_unlock(point_cache_points);
    dt_data_unlock(point_cache_angles);
    return hit;
}

PC_ANGLES_COUNTERS_TYPE pc_point_cache_counters_get_f() {
    return point_cache_angles ? point_cache_counters() : PC_ANGLES_COUNTERS_TYPE{};
}

int32_t pc_point_cache_slot_count_get_f() {
    return point_cache_angles ? dt_data_element_count_get_f(point_cache_angles) : 0;
}

int16_t pc_point_cache_check_sum_calc_f(const void* bytes, int32_t count) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    uint16_t sum = 0;
    for (int32_t i = 0; i + 1 < count; i += 2) {
        int16_t word;
        std::memcpy(&word, b + i, 2);
        // The sum wraps modulo 65536: four words of 16384 give 0. Word order does not affect it,
        // and an odd last byte is left out.
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(word));
    }
    return static_cast<int16_t>(sum);
}

bool pc_point_cache_compare_f(const void* a, const void* b, int32_t count) {
    // Rounding down to whole words matches the check sum: a count of 7 compares 6 bytes.
    return std::memcmp(a, b, static_cast<size_t>(count / 2) * 2) == 0;
}

void pc_point_cache_body_draw_simple(const uq_quaternion* pose, bool unit, int16_t, int16_t, int16_t, int16_t) {
    gm_3d_point_type dots[UB_POINT_COUNT];
    pc_point_cache_body_points_get_f(pose, dots, unit);
}

void pc_point_cache_stats_print() {}
