/*
 * Builds, measures and transforms a 3D part, a record with float and 16-bit fixed-point bounds
 * whose child arrays sit at fixed positions. Each geom list holds first-point indices into its
 * points array, and a geom runs up to the start of the next one, so the order of the geoms
 * matters. The main geoms serve both the float points and the unit points, which are meant to run
 * in parallel. Usually the float points and bounds are filled first, o3_object_unitize derives the
 * fixed-point values from them, and the float points can then be emptied. The functions ending in
 * _e return true on error.
 */
#include "skeleton/object_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/error_manager.h"
#include "skeleton/skeleton_internal.h"

namespace {

struct ChildSpec {
    int32_t kind;
    int32_t element_size;
};
// Indexed by child position, both when a part is created and when a child is looked up, so the
// order of the rows must match the O3_POSITION constants.
constexpr ChildSpec child_specs[O3_CHILD_COUNT] = {
    {O3_DATA_KIND_GEOM_INFO, sizeof(O3_OBJECT_GEOM_TYPE)},
    {O3_DATA_KIND_POINTS, sizeof(coord3)},
    {O3_DATA_KIND_UNIT_POINTS, sizeof(UN_COORD3)},
    {O3_DATA_KIND_CONTOUR_POINTS, sizeof(UN_COORD3)},
    {O3_DATA_KIND_CONTOUR_GEOM_INFO, sizeof(O3_OBJECT_GEOM_TYPE)},
    {O3_DATA_KIND_OUTLINE_POINTS, sizeof(UN_COORD3)},
    {O3_DATA_KIND_OUTLINE_GEOM_INFO, sizeof(O3_OBJECT_GEOM_TYPE)},
};

// The same handle seen as a general data record, which is what the dt_data calls take; nothing is
// copied.
DT_DATA_HNDL part_record_of(O3_OBJECT_3D_HNDL part) { return part.as<DT_DATA_HEADER_TYPE_STRUCT>(); }

// The child at the position; one of another element size (a damaged file) counts as missing,
// so no point or geom is read past its record.
DT_DATA_HNDL child(O3_OBJECT_3D_HNDL part, int32_t position) {
    DT_DATA_HNDL record = part ? dt_data_element_hndl_get_f(part_record_of(part), position) : DT_DATA_HNDL();
    // The position test guards the table read; a child beyond the table is returned without a size
    // check.
    if (record && position < O3_CHILD_COUNT && dt_data_element_size_get_f(record) != child_specs[position].element_size)
        return DT_DATA_HNDL();
    return record;
}

int32_t part_count_of(O3_OBJECT_3D_HNDL part, int32_t position) {
    return dt_data_element_count_get_f(child(part, position));
}

// Does not check n: callers keep it from 0 to the list's count less one.
O3_OBJECT_GEOM_TYPE* geom(O3_OBJECT_3D_HNDL part, int32_t position, int32_t n) {
    return reinterpret_cast<O3_OBJECT_GEOM_TYPE*>(dt_data_element_index_ptr_get_f(child(part, position), n));
}

template <class T>
T* elements(O3_OBJECT_3D_HNDL part, int32_t position) {
    DT_DATA_HNDL record = child(part, position);
    return record ? reinterpret_cast<T*>(dt_data_element_index_ptr_get_f(record, 0)) : nullptr;
}

// Point count of geom n of a geom list whose points lie in `points_position`: up to the next
// geom's first point, the last geom to the end of the points. Taken in 64 bits and kept in the
// 32-bit range, so indices far apart never overflow; readers skip a count that does not fit.
int32_t geom_points_count(O3_OBJECT_3D_HNDL part, int32_t geoms_position, int32_t points_position, int32_t n) {
    const int64_t start = geom(part, geoms_position, n)->point_index;
    // Geoms starting at 0, 4 and 10 over 15 points get 4, 6 and 5 points. Only the last one looks
    // at the size of the points array.
    const int64_t end = n < part_count_of(part, geoms_position) - 1 ? geom(part, geoms_position, n + 1)->point_index
                                                                    : part_count_of(part, points_position);
    return static_cast<int32_t>(std::clamp<int64_t>(end - start, INT32_MIN, INT32_MAX));
}

// Whether the geoms' first points are 0 or more, never decrease and stay within `points`.
bool geom_list_valid(O3_OBJECT_3D_HNDL part, int32_t geoms_position, int32_t points) {
    // Starting from 0 lets the one comparison below also refuse a negative first index.
    int32_t previous = 0;
    for (int32_t n = 0; n < part_count_of(part, geoms_position); ++n) {
        const int32_t start = geom(part, geoms_position, n)->point_index;
        // Equal starts pass, as does a start equal to the point count, since both just mean an
        // empty geom. With 4 points, starts 0, 4, 4 are valid and 0, 5 are not.
        if (start < previous || start > points) return false;
        previous = start;
    }
    return true;
}

// Stores the derived counts in the geoms and returns how many geoms there are. Adding or moving
// geoms or resizing the points does not refresh them, so call this again after such a change.
int32_t point_count_set(O3_OBJECT_3D_HNDL part, int32_t geoms_position, int32_t points_position) {
    int32_t n = part_count_of(part, geoms_position);
    for (int32_t i = 0; i < n; ++i)
        geom(part, geoms_position, i)->point_count = geom_points_count(part, geoms_position, points_position, i);
    return n;
}

bool geom_append_e(O3_OBJECT_3D_HNDL part, int32_t position, int32_t point_index, O3_OBJECT_GEOM_KIND_TYPE kind) {
    // Clearing the whole geom leaves its point count and geom info at zero until they are set.
    O3_OBJECT_GEOM_TYPE g{};
    g.kind = kind;
    g.point_index = point_index;
    return dt_data_elements_insert_e(child(part, position), &g, -1, 1);
}

// In fixed point 1.0 is 16384, so 0.5 becomes 8192.
int16_t fixed_of(float value) { return sk_fixed_truncate_f(static_cast<double>(value * 16384.0f)); }

// The sums are narrowed to 16 bits without clamping, so moved coordinates have to stay between
// -32768 and 32767.
void translate_units(UN_COORD3* points, int32_t n, const int16_t delta[3]) {
    for (int32_t i = 0; i < n; ++i) {
        points[i].x = static_cast<int16_t>(points[i].x + delta[0]);
        points[i].y = static_cast<int16_t>(points[i].y + delta[1]);
        points[i].z = static_cast<int16_t>(points[i].z + delta[2]);
    }
}

int16_t scale_unit(int16_t u, float s) {
    // Goes through the real value and back: 8192 scaled by 0.5 is 0.5 * 0.5 * 16384 = 4096.
    return sk_fixed_truncate_f(static_cast<double>(static_cast<float>(u) / 16384.0f * s * 16384.0f));
}

void scale_units(UN_COORD3* points, int32_t n, const coord3* f) {
    for (int32_t i = 0; i < n; ++i) {
        points[i].x = scale_unit(points[i].x, f->x);
        points[i].y = scale_unit(points[i].y, f->y);
        points[i].z = scale_unit(points[i].z, f->z);
    }
}

void rotate_units(UN_COORD3* points, int32_t n, const uq_quaternion* q) {
    // uq_xform takes a 16-bit count, so long arrays are turned in place in runs: 70000 points go
    // as 32767, 32767 and 4466.
    for (int32_t done = 0; done < n; done += INT16_MAX) {
        int16_t run = static_cast<int16_t>(std::min<int32_t>(n - done, INT16_MAX));
        uq_xform(q, points + done, run, points + done);
    }
}

// The arrays changed by translating, scaling or rotating a part. The float points are not among
// them.
constexpr int32_t unit_positions[] = {O3_POSITION_OUTLINE_POINTS, O3_POSITION_CONTOUR_POINTS, O3_POSITION_UNIT_POINTS};

} // namespace

O3_OBJECT_3D_HNDL o3_object_create_f() {
    // The elements of the part record are 4-byte handles, one for each child.
    DT_DATA_HNDL record =
        dt_data_create_without_template_f(O3_DATA_KIND_OBJECT, O3_OBJECT_FIXED_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
    if (!record) return nullptr;
    for (int32_t i = 0; i < O3_CHILD_COUNT; ++i) {
        if (!dt_data_element_add_without_template_f(record, i, child_specs[i].kind, DT_DATA_SMALL_HEADER_SIZE,
                                                    child_specs[i].element_size, DT_ELEMENT_KIND_GENERIC)) {
            // One failed child gives up the whole part, so callers get either every child or null.
            dt_data_dispose(record);
            return nullptr;
        }
    }
    return record.as<O3_OBJECT_3D_TYPE_STRUCT>();
}

// Counts children, not geoms, so a newly created part passes although its geom list is still
// empty.
bool o3_object_geom_exists_f(O3_OBJECT_3D_HNDL part) { return dt_data_element_count_get_f(part_record_of(part)) > 2; }

bool o3_object_contours_exists_f(O3_OBJECT_3D_HNDL part) {
    // Older or shorter records may lack these children, so the child count is tested before the
    // contour geoms are counted. A new part has the list but no geoms in it, and so has no
    // contours.
    return dt_data_element_count_get_f(part_record_of(part)) > 4 && o3_object_contour_geom_count_get_f(part) > 0;
}

bool o3_object_outline_exists_f(O3_OBJECT_3D_HNDL part) {
    return dt_data_element_count_get_f(part_record_of(part)) > 6 && o3_object_outline_geom_count_get_f(part) > 0;
}

int32_t o3_object_geom_count_get_f(O3_OBJECT_3D_HNDL part) { return part_count_of(part, O3_POSITION_GEOMS); }
int32_t o3_object_contour_geom_count_get_f(O3_OBJECT_3D_HNDL part) {
    return part_count_of(part, O3_POSITION_CONTOUR_GEOMS);
}
int32_t o3_object_outline_geom_count_get_f(O3_OBJECT_3D_HNDL part) {
    return part_count_of(part, O3_POSITION_OUTLINE_GEOMS);
}

int32_t o3_object_points_count_get_f(O3_OBJECT_3D_HNDL part) {
    // Looked up by kind, without the element size check of child(). When a unit points record is
    // present its count is the answer even if it is 0; the float points count only in its absence.
    if (DT_DATA_HNDL units = dt_data_field_hndl_get_f(part_record_of(part), O3_DATA_KIND_UNIT_POINTS))
        return dt_data_element_count_get_f(units);
    return part_count_of(part, O3_POSITION_POINTS);
}

int32_t o3_object_contour_points_count_get_f(O3_OBJECT_3D_HNDL part) {
    return part_count_of(part, O3_POSITION_CONTOUR_POINTS);
}
int32_t o3_object_outline_points_count_get_f(O3_OBJECT_3D_HNDL part) {
    return part_count_of(part, O3_POSITION_OUTLINE_POINTS);
}

// Each list is checked against its own points. For the main list the larger count is the limit:
// with no float points and 120 unit points, geoms may start anywhere from 0 to 120.
bool o3_object_geoms_valid_f(O3_OBJECT_3D_HNDL part) {
    // The main geoms index the float and the unit points alike; either may have been dropped.
    const int32_t points =
        std::max(part_count_of(part, O3_POSITION_POINTS), part_count_of(part, O3_POSITION_UNIT_POINTS));
    return geom_list_valid(part, O3_POSITION_GEOMS, points) &&
           geom_list_valid(part, O3_POSITION_CONTOUR_GEOMS, part_count_of(part, O3_POSITION_CONTOUR_POINTS)) &&
           geom_list_valid(part, O3_POSITION_OUTLINE_GEOMS, part_count_of(part, O3_POSITION_OUTLINE_POINTS));
}

// The last geom ends at the float point count, so this is for parts that still hold their float
// points. o3_object_geom_point_count_set chooses whichever array is filled.
int32_t o3_object_geom_points_count_get_f(O3_OBJECT_3D_HNDL part, int32_t n) {
    return geom_points_count(part, O3_POSITION_GEOMS, O3_POSITION_POINTS, n);
}
int32_t o3_object_contour_geom_points_count_get_f(O3_OBJECT_3D_HNDL part, int32_t n) {
    return geom_points_count(part, O3_POSITION_CONTOUR_GEOMS, O3_POSITION_CONTOUR_POINTS, n);
}
int32_t o3_object_outline_geom_points_count_get_f(O3_OBJECT_3D_HNDL part, int32_t n) {
    return geom_points_count(part, O3_POSITION_OUTLINE_GEOMS, O3_POSITION_OUTLINE_POINTS, n);
}

bool o3_object_points_count_set_e(O3_OBJECT_3D_HNDL part, int32_t count) {
    DT_DATA_HNDL floats = child(part, O3_POSITION_POINTS);
    int32_t old = dt_data_element_count_get_f(floats);
    // Failure is recognised by a change in the error count, which is compared after each resize.
    int16_t before = em_error_count_get_f();
    dt_data_element_count_set_e(floats, count);
    if (em_error_count_get_f() != before) return true;
    dt_data_element_count_set_e(child(part, O3_POSITION_UNIT_POINTS), count);
    if (em_error_count_get_f() != before) {
        int16_t reported = em_error_count_get_f();
        // Puts the float points back to their old length so that the two arrays stay parallel. The
        // error count is then reset to its value at the failure, so the rollback itself does not
        // alter what was reported.
        dt_data_element_count_set_e(floats, old);
        em_error_count_set(reported);
    }
    return em_error_occurred_f();
}

bool o3_object_contour_points_count_set_e(O3_OBJECT_3D_HNDL part, int32_t count) {
    return dt_data_element_count_set_e(child(part, O3_POSITION_CONTOUR_POINTS), count);
}
bool o3_object_outline_points_count_set_e(O3_OBJECT_3D_HNDL part, int32_t count) {
    return dt_data_element_count_set_e(child(part, O3_POSITION_OUTLINE_POINTS), count);
}

void o3_object_floating_point_geometry_remove(O3_OBJECT_3D_HNDL part) {
    // Empties the array but keeps the child in place, because removing it would shift the
    // positions of the children after it.
    dt_data_element_count_set_e(child(part, O3_POSITION_POINTS), 0);
}

int32_t o3_object_geom_point_count_set(O3_OBJECT_3D_HNDL part) {
    // A built part keeps its unit points only: its geoms count those.
    const bool floats = part_count_of(part, O3_POSITION_POINTS) > 0;
    return point_count_set(part, O3_POSITION_GEOMS, floats ? O3_POSITION_POINTS : O3_POSITION_UNIT_POINTS);
}
int32_t o3_object_contour_point_count_set(O3_OBJECT_3D_HNDL part) {
    return point_count_set(part, O3_POSITION_CONTOUR_GEOMS, O3_POSITION_CONTOUR_POINTS);
}
int32_t o3_object_outline_point_count_set(O3_OBJECT_3D_HNDL part) {
    return point_count_set(part, O3_POSITION_OUTLINE_GEOMS, O3_POSITION_OUTLINE_POINTS);
}

// The geom goes to the end of the list, so its point index should not be below that of the geom
// before it, or o3_object_geoms_valid_f will fail.
bool o3_object_geom_add_e(O3_OBJECT_3D_HNDL part, int32_t point_index, O3_OBJECT_GEOM_KIND_TYPE kind) {
    return geom_append_e(part, O3_POSITION_GEOMS, point_index, kind);
}

// Changes an existing geom; its geom info and stored point count stay as they were.
void o3_object_geom_set(O3_OBJECT_3D_HNDL part, int32_t n, int32_t point_index, O3_OBJECT_GEOM_KIND_TYPE kind) {
    O3_OBJECT_GEOM_TYPE* g = geom(part, O3_POSITION_GEOMS, n);
    g->kind = kind;
    g->point_index = point_index;
}

int32_t o3_object_geom_allocate_f(O3_OBJECT_3D_HNDL part, int32_t count) {
    DT_DATA_HNDL geoms = child(part, O3_POSITION_GEOMS);
    int32_t first = dt_data_element_count_get_f(geoms);
    int16_t before = em_error_count_get_f();
    dt_data_elements_insert_e(geoms, nullptr, -1, count);
    // A missing list fails too, whether or not the insert reported an error.
    if (em_error_count_get_f() != before || !geoms) return -1;
    // The new geoms are cleared, so a caller may fill in only some fields. With 3 geoms and a
    // count of 2, geoms 3 and 4 are cleared and 3 is returned; a count of 0 clears nothing and
    // returns the current count.
    if (count > 0) std::memset(geom(part, O3_POSITION_GEOMS, first), 0, sizeof(O3_OBJECT_GEOM_TYPE) * count);
    return first;
}

O3_OBJECT_GEOM_KIND_TYPE o3_object_geom_kind_get_f(O3_OBJECT_3D_HNDL part, int32_t n) {
    return geom(part, O3_POSITION_GEOMS, n)->kind;
}

void o3_object_geom_info_get(O3_OBJECT_3D_HNDL part, int32_t n, GEOM_INFO_TYPE* info) {
    *info = geom(part, O3_POSITION_GEOMS, n)->geom_info;
}

void o3_object_geom_info_set(O3_OBJECT_3D_HNDL part, int32_t n, const GEOM_INFO_TYPE* info) {
    geom(part, O3_POSITION_GEOMS, n)->geom_info = *info;
}

// Contour and outline geoms are always stored as meshes, so callers give only the first point.
bool o3_object_contour_geom_add_e(O3_OBJECT_3D_HNDL part, int32_t point_index) {
    return geom_append_e(part, O3_POSITION_CONTOUR_GEOMS, point_index, O3_GEOM_KIND_MESH);
}
bool o3_object_outline_geom_add_e(O3_OBJECT_3D_HNDL part, int32_t point_index) {
    return geom_append_e(part, O3_POSITION_OUTLINE_GEOMS, point_index, O3_GEOM_KIND_MESH);
}

// These getters return null when the child is missing and take no lock themselves. Use the
// matching lock and unlock calls around work on the pointer.
coord3* o3_object_points_get_f(O3_OBJECT_3D_HNDL part) { return elements<coord3>(part, O3_POSITION_POINTS); }
UN_COORD3* o3_object_unit_points_get_f(O3_OBJECT_3D_HNDL part) {
    return elements<UN_COORD3>(part, O3_POSITION_UNIT_POINTS);
}
UN_COORD3* o3_object_contour_points_get_f(O3_OBJECT_3D_HNDL part) {
    return elements<UN_COORD3>(part, O3_POSITION_CONTOUR_POINTS);
}
UN_COORD3* o3_object_outline_points_get_f(O3_OBJECT_3D_HNDL part) {
    return elements<UN_COORD3>(part, O3_POSITION_OUTLINE_POINTS);
}

// A geom that starts at 4 gets the address of the fifth point. The points array has to be present,
// as the index is added without a null check.
coord3* o3_object_geom_points_get_f(O3_OBJECT_3D_HNDL part, int32_t n) {
    return o3_object_points_get_f(part) + geom(part, O3_POSITION_GEOMS, n)->point_index;
}
UN_COORD3* o3_object_geom_unit_points_get_f(O3_OBJECT_3D_HNDL part, int32_t n) {
    return o3_object_unit_points_get_f(part) + geom(part, O3_POSITION_GEOMS, n)->point_index;
}

void o3_object_points_lock(O3_OBJECT_3D_HNDL part) { dt_data_lock(child(part, O3_POSITION_POINTS)); }
void o3_object_points_unlock(O3_OBJECT_3D_HNDL part) { dt_data_unlock(child(part, O3_POSITION_POINTS)); }
void o3_object_unit_points_lock(O3_OBJECT_3D_HNDL part) { dt_data_lock(child(part, O3_POSITION_UNIT_POINTS)); }
void o3_object_unit_points_unlock(O3_OBJECT_3D_HNDL part) { dt_data_unlock(child(part, O3_POSITION_UNIT_POINTS)); }
void o3_object_contour_points_lock(O3_OBJECT_3D_HNDL part) { dt_data_lock(child(part, O3_POSITION_CONTOUR_POINTS)); }
void o3_object_contour_points_unlock(O3_OBJECT_3D_HNDL part) {
    dt_data_unlock(child(part, O3_POSITION_CONTOUR_POINTS));
}
void o3_object_outline_points_lock(O3_OBJECT_3D_HNDL part) { dt_data_lock(child(part, O3_POSITION_OUTLINE_POINTS)); }
void o3_object_outline_points_unlock(O3_OBJECT_3D_HNDL part) {
    dt_data_unlock(child(part, O3_POSITION_OUTLINE_POINTS));
}

void o3_object_bounds_set(O3_OBJECT_3D_HNDL part, const coord3 corners[2]) {
    coord3* b = (*part)->bounds;
    // Sorted axis by axis, so any two opposite corners will do: (3, 0, 5) and (1, 2, 4) are stored
    // as (1, 0, 4) and (3, 2, 5).
    b[0] = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::min(corners[0].z, corners[1].z)};
    b[1] = {std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y),
            std::max(corners[0].z, corners[1].z)};
}

void o3_object_bounds_get(O3_OBJECT_3D_HNDL part, coord3 corners[2]) {
    corners[0] = (*part)->bounds[0];
    corners[1] = (*part)->bounds[1];
}

// Stored as given, without the sorting done for the float bounds, so the low corner has to come
// first.
void o3_object_unit_bounds_set(O3_OBJECT_3D_HNDL part, const UN_COORD3 corners[2]) {
    (*part)->unit_bounds[0] = corners[0];
    (*part)->unit_bounds[1] = corners[1];
}

void o3_object_unit_bounds_get(O3_OBJECT_3D_HNDL part, UN_COORD3 corners[2]) {
    corners[0] = (*part)->unit_bounds[0];
    corners[1] = (*part)->unit_bounds[1];
}

void o3_object_extents_get(O3_OBJECT_3D_HNDL part, UN_COORD3 corners[8]) {
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(part, b);
    // The bits of i choose low or high for x, y and z in turn: corner 5, binary 101, has high x,
    // low y and high z.
    for (int i = 0; i < 8; ++i) corners[i] = {b[i & 1].x, b[(i >> 1) & 1].y, b[(i >> 2) & 1].z};
}

void o3_object_float_extents_get(O3_OBJECT_3D_HNDL part, coord3 corners[8]) {
    coord3 b[2];
    o3_object_bounds_get(part, b);
    // Around the lower face, then around the upper face.
    constexpr int xs[4] = {0, 1, 1, 0};
    constexpr int ys[4] = {0, 0, 1, 1};
    // The low two bits walk around a face and the next one picks the face. Corner 2 is high x,
    // high y here but low x, high y in o3_object_extents_get, so the two corner orders cannot be
    // mixed.
    for (int i = 0; i < 8; ++i) corners[i] = {b[xs[i & 3]].x, b[ys[i & 3]].y, b[i >> 2].z};
}

void o3_object_bounds_calc(O3_OBJECT_3D_HNDL part) {
    const UN_COORD3* p = o3_object_unit_points_get_f(part);
    // The general count skips the element size check, so it is capped by the checked count of the
    // array being read.
    int32_t n = std::min(o3_object_points_count_get_f(part), part_count_of(part, O3_POSITION_UNIT_POINTS));
    // Without unit points the previous bounds are kept.
    if (!p || n <= 0) return;
    // Starting from the first point, not from zero, keeps the origin out of the box unless the
    // points reach it.
    UN_COORD3 lo = p[0], hi = p[0];
    for (int32_t i = 1; i < n; ++i) {
        lo = {std::min(lo.x, p[i].x), std::min(lo.y, p[i].y), std::min(lo.z, p[i].z)};
        hi = {std::max(hi.x, p[i].x), std::max(hi.y, p[i].y), std::max(hi.z, p[i].z)};
    }
    O3_OBJECT_3D_TYPE_STRUCT& o = **part;
    o.unit_bounds[0] = lo;
    o.unit_bounds[1] = hi;
    // The float bounds are replaced as well, at 16384 to 1.0 and with no other scale: 8192 gives
    // 0.5.
    o.bounds[0] = {lo.x / 16384.0f, lo.y / 16384.0f, lo.z / 16384.0f};
    o.bounds[1] = {hi.x / 16384.0f, hi.y / 16384.0f, hi.z / 16384.0f};
}

void o3_object_float_bounds_calc(O3_OBJECT_3D_HNDL part) {
    const coord3* p = o3_object_points_get_f(part);
    const int32_t n = o3_object_points_count_get_f(part);
    if (!p || n <= 0) return;
    coord3 corners[2] = {p[0], p[0]};
    for (int32_t i = 1; i < n; ++i) {
        corners[0] = {std::min(corners[0].x, p[i].x), std::min(corners[0].y, p[i].y), std::min(corners[0].z, p[i].z)};
        corners[1] = {std::max(corners[1].x, p[i].x), std::max(corners[1].y, p[i].y), std::max(corners[1].z, p[i].z)};
    }
    // Sets only the float bounds; o3_object_unitize derives the unit bounds from them.
    o3_object_bounds_set(part, corners);
}

// Compares the sizes of the boxes, not where they lie. Each side may differ by up to a fifth of
// the smaller one: 10 against 12 matches (2 is allowed), 10 against 12.5 does not. A side of size
// 0 matches only another of size 0.
bool o3_object_compare(O3_OBJECT_3D_HNDL lhs, O3_OBJECT_3D_HNDL rhs) {
    coord3 a[2], b[2];
    o3_object_bounds_get(lhs, a);
    o3_object_bounds_get(rhs, b);
    const float sa[3] = {a[1].x - a[0].x, a[1].y - a[0].y, a[1].z - a[0].z};
    const float sb[3] = {b[1].x - b[0].x, b[1].y - b[0].y, b[1].z - b[0].z};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(sa[i] - sb[i]) > std::min(sa[i], sb[i]) / 5.0f) return false;
    return true;
}

void o3_part_object_translate(O3_OBJECT_3D_HNDL part, const coord3* offset) {
    for (int32_t position : unit_positions) o3_object_points_translate(child(part, position), offset);
    O3_OBJECT_3D_TYPE_STRUCT& o = **part;
    // Converted just as o3_object_points_translate does it, so the unit bounds move by exactly the
    // same steps as the points and need no new scan.
    const int16_t delta[3] = {fixed_of(offset->x), fixed_of(offset->y), fixed_of(offset->z)};
    for (int i = 0; i < 2; ++i) {
        o.bounds[i] = {o.bounds[i].x + offset->x, o.bounds[i].y + offset->y, o.bounds[i].z + offset->z};
        translate_units(&o.unit_bounds[i], 1, delta);
    }
}

void o3_part_object_scale(O3_OBJECT_3D_HNDL part, const coord3* factors) {
    for (int32_t position : unit_positions) o3_object_points_scale(child(part, position), factors);
    O3_OBJECT_3D_TYPE_STRUCT& o = **part;
    for (int i = 0; i < 2; ++i) {
        // The corners are scaled about the origin and not sorted again, so factors must be 0 or
        // more for corner 0 to stay the low one: -1 would turn 2 to 5 into -2 to -5.
        o.bounds[i] = {o.bounds[i].x * factors->x, o.bounds[i].y * factors->y, o.bounds[i].z * factors->z};
        scale_units(&o.unit_bounds[i], 1, factors);
    }
}

void o3_part_object_rotate(O3_OBJECT_3D_HNDL part, const quaternion* rotation) {
    uq_quaternion q;
    uq_convert_float_to_unit(&q, rotation);
    for (int32_t position : unit_positions) o3_object_points_rotate(child(part, position), &q);
    // Turning the two old corners would not give the new axis-aligned box, so it is measured
    // again, and only after the unit points have been turned. Contour and outline points do not
    // count towards it.
    o3_object_bounds_calc(part);
}

// Works on a single unit points record and returns the number of points moved. An empty one
// returns 0 before the address of its first point is requested.
int32_t o3_object_points_translate(O3_OBJECT_UNIT_POINTS_HNDL points, const coord3* offset) {
    int32_t n = dt_data_element_count_get_f(points);
    if (n <= 0) return 0;
    const int16_t delta[3] = {fixed_of(offset->x), fixed_of(offset->y), fixed_of(offset->z)};
    translate_units(reinterpret_cast<UN_COORD3*>(dt_data_element_index_ptr_get_f(points, 0)), n, delta);
    return n;
}

int32_t o3_object_points_scale(O3_OBJECT_UNIT_POINTS_HNDL points, const coord3* factors) {
    int32_t n = dt_data_element_count_get_f(points);
    if (n <= 0) return 0;
    scale_units(reinterpret_cast<UN_COORD3*>(dt_data_element_index_ptr_get_f(points, 0)), n, factors);
    return n;
}

// Takes a rotation already in unit form, so a caller with several arrays converts it only once, as
// o3_part_object_rotate does.
void o3_object_points_rotate(O3_OBJECT_UNIT_POINTS_HNDL points, const uq_quaternion* rotation) {
    int32_t n = dt_data_element_count_get_f(points);
    if (n <= 0) return;
    rotate_units(reinterpret_cast<UN_COORD3*>(dt_data_element_index_ptr_get_f(points, 0)), n, rotation);
}

void o3_object_unitize(O3_OBJECT_3D_HNDL part, double scale) {
    DT_DATA_HNDL floats = child(part, O3_POSITION_POINTS);
    DT_DATA_HNDL units = child(part, O3_POSITION_UNIT_POINTS);
    // Both arrays are needed; otherwise an error is reported and the bounds are left untouched.
    if (!floats || !units) {
        em_error_report(1, EM_MANAGER_UNIX);
        return;
    }
    // The scale is the length that becomes 1.0, and it must not be 0: with a scale of 6, the value
    // 3 becomes 0.5 * 16384 = 8192.
    auto unit = [scale](float v) { return sk_fixed_truncate_f(static_cast<double>(v) / scale * 16384.0); };
    O3_OBJECT_3D_TYPE_STRUCT& o = **part;
    // Uses the stored float bounds, so they have to be set or calculated before this call.
    for (int i = 0; i < 2; ++i) o.unit_bounds[i] = {unit(o.bounds[i].x), unit(o.bounds[i].y), unit(o.bounds[i].z)};
    // A unit array shorter than the float points is never written past its end.
    int32_t n = std::min(dt_data_element_count_get_f(floats), dt_data_element_count_get_f(units));
    const coord3* f = o3_object_points_get_f(part);
    UN_COORD3* u = o3_object_unit_points_get_f(part);
    // The float points are only read; they stay until o3_object_floating_point_geometry_remove
    // empties them.
    for (int32_t i = 0; i < n; ++i) u[i] = {unit(f[i].x), unit(f[i].y), unit(f[i].z)};
}
