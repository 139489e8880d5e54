// The integer perspective projection of the software-drawn views. Parameters are global:
// one view is drawn at a time and sets them first.
#include <algorithm>

#include "core/error_manager.h"
#include "platform/graphics_manager.h"

// Projects points by scaling x and y with a depth factor k = (z >> shift) + origin z, dividing by
// GM_PROJECTION_DENOMINATOR and adding the screen origin; the inverse functions solve the same
// equation for a known depth or for the plane y = 0. The origin and scales are shared globals, so
// they must be set before a projection and left alone until its inverse is done. Long point lists
// are handled in batches that fit a 16-bit count.
int32_t gm_3d_origin_x = 0;
int32_t gm_3d_origin_y = 0;
int32_t gm_3d_origin_z = 0;
// Only stored by its setter; the projections below do not read it.
int16_t gm_3d_scale_divisor_x_y = 4;
int16_t gm_3d_scale_divisor_z = 8;
// Must stay the whole base-2 logarithm of the z divisor, here 3 for 8; gm_3d_scale_z_set keeps the
// two in step.
int16_t gm_3d_scale_shift_z = 3;

namespace {

constexpr int32_t BATCH = 32000;
constexpr int16_t PROJECTION_PARAM_ERR = -50;

// With shift 3 and origin z 500, z = 100 gives 12 + 500 = 512. The shift rounds down, so z = -1
// adds -1, not 0.
int32_t depth_factor(int32_t z) { return (z >> gm_3d_scale_shift_z) + gm_3d_origin_z; }

// The projection's products are 32-bit: they wrap as the original arithmetic did.
int32_t product(int32_t a, int32_t b) { return static_cast<int32_t>(int64_t(a) * int64_t(b)); }

} // namespace

void gm_3d_view_origin_set(int32_t x, int32_t y, int32_t z) {
    gm_3d_origin_x = x;
    gm_3d_origin_y = y;
    gm_3d_origin_z = z;
}

void gm_3d_view_origin_point_get(gm_3d_point_type* point) { *point = {gm_3d_origin_x, gm_3d_origin_y, gm_3d_origin_z}; }

void gm_3d_view_origin_point_set(const gm_3d_point_type* point) { gm_3d_view_origin_set(point->x, point->y, point->z); }

void gm_3d_scale_x_y_set(int16_t divisor) { gm_3d_scale_divisor_x_y = divisor; }

void gm_3d_scale_z_set(int16_t divisor) {
    gm_3d_scale_divisor_z = divisor;
    int16_t shift = 0;
    // Counts the halvings: 8 gives 3. Other divisors act as the next lower power of two, so 6
    // gives 2 and divides by 4; 1 and below give 0.
    for (int32_t d = divisor >> 1; d > 0; d >>= 1) ++shift;
    gm_3d_scale_shift_z = shift;
}

void gm_3d_project_one(gm_2d_point_type* out, const gm_3d_point_type* point) {
    const int32_t k = depth_factor(point->z);
    // The division drops the fraction towards zero, and the cast keeps only the low 16 bits of a
    // result far off the screen.
    out->h = static_cast<int16_t>(product(point->x, k) / GM_PROJECTION_DENOMINATOR + gm_3d_origin_x);
    out->v = static_cast<int16_t>(product(point->y, k) / GM_PROJECTION_DENOMINATOR + gm_3d_origin_y);
}

void gm_3d_to_2d_project_short(gm_2d_point_type* out, const gm_3d_point_type* points, int16_t count) {
    for (int16_t i = 0; i < count; ++i) gm_3d_project_one(&out[i], &points[i]);
}

void gm_3d_to_2d_project(gm_2d_point_type* out, const gm_3d_point_type* points, int32_t count) {
    // 70000 points go as 32000, 32000 and 6000.
    for (int32_t done = 0; done < count; done += BATCH)
        gm_3d_to_2d_project_short(out + done, points + done, static_cast<int16_t>(std::min(BATCH, count - done)));
}

// The caller fills in point->z beforehand; only x and y are written. If the depth factor is 0 the
// error is reported and they keep their values.
void gm_3d_inverse_project_one(gm_3d_point_type* point, const gm_2d_point_type* screen) {
    const int32_t k = depth_factor(point->z);
    if (k == 0) {
        em_error_report(PROJECTION_PARAM_ERR, EM_MANAGER_PLATFORM);
        return;
    }
    point->x = product(screen->h - gm_3d_origin_x, GM_PROJECTION_DENOMINATOR) / k;
    point->y = product(screen->v - gm_3d_origin_y, GM_PROJECTION_DENOMINATOR) / k;
}

void gm_3d_screen_to_point_project(gm_3d_point_type* out, const gm_3d_point_type* screen, int32_t) {
    if (gm_3d_origin_z == 0) {
        em_error_report(PROJECTION_PARAM_ERR, EM_MANAGER_PLATFORM);
        return;
    }
    // On the plane y = 0 the screen's vertical offset stands for depth, so it becomes z. The
    // divisor is the origin z alone, without a depth shift.
    const int32_t x = product(screen->x - gm_3d_origin_x, GM_PROJECTION_DENOMINATOR) / gm_3d_origin_z;
    const int32_t z = product(screen->y - gm_3d_origin_y, GM_PROJECTION_DENOMINATOR) / gm_3d_origin_z;
    *out = {x, 0, z};
}

int32_t gm_3d_min_y_find_short(const gm_3d_point_type* points, int16_t count) {
    // Also the answer for an empty list, and a ceiling: points all above 16384 still give 16384.
    int32_t m = 16384;
    for (int16_t i = 0; i < count; ++i) m = std::min(m, points[i].y);
    return m;
}

int32_t gm_3d_min_y_find(const gm_3d_point_type* points, int32_t count) {
    int32_t m = 16384;
    for (int32_t done = 0; done < count; done += BATCH)
        m = std::min(m, gm_3d_min_y_find_short(points + done, static_cast<int16_t>(std::min(BATCH, count - done))));
    return m;
}

int32_t gm_3d_max_y_find(const gm_3d_point_type* points, int32_t count) {
    int32_t m = -16384;
    for (int32_t i = 0; i < count; ++i) m = std::max(m, points[i].y);
    return m;
}

void gm_3d_y_subtract_short(gm_3d_point_type* points, int16_t count, int32_t dy) {
    for (int16_t i = 0; i < count; ++i) points[i].y -= dy;
}

int32_t gm_3d_floor_y_short(gm_3d_point_type* points, int16_t count) {
    const int32_t m = gm_3d_min_y_find_short(points, count);
    if (m != 0) gm_3d_y_subtract_short(points, count, m);
    // Returns what was subtracted so that a caller can add it back: heights 5 and 8 become 0 and
    // 3, and 5 is returned.
    return m;
}

int32_t gm_3d_floor_y(gm_3d_point_type* points, int32_t count) {
    if (count <= BATCH) return gm_3d_floor_y_short(points, static_cast<int16_t>(std::max(count, 0)));
    // The minimum of the whole list is needed before any point is moved; flooring batch by batch
    // would shift each by a different amount.
    const int32_t m = gm_3d_min_y_find(points, count);
    for (int32_t done = 0; done < count; done += BATCH)
        gm_3d_y_subtract_short(points + done, static_cast<int16_t>(std::min(BATCH, count - done)), m);
    return m;
}

int16_t gm_3d_index_min_z_get_f(const gm_3d_point_type* points, int16_t count) {
    // Only depths below 32000 are considered. The first of equal depths wins, and 0 is returned
    // when none qualifies.
    int32_t smallest = 32000;
    int16_t index = 0;
    for (int16_t i = 0; i < count; ++i) {
        if (points[i].z < smallest) {
            smallest = points[i].z;
            index = i;
        }
    }
    return index;
}
