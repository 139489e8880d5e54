/*
 * Joins and tidies polylines stored as two parallel lists: geoms holding a start and a count, and
 * the points they refer to. Edits to the points go through one insert and one remove routine,
 * which then adjust the geom's count and the starts of all later geoms, so the runs stay
 * consecutive. Simplifying a range first opens closed or retraced pieces, then joins pieces whose
 * ends lie close together. Each operation checks the run again before using it, because earlier
 * edits may have moved it. point_count must already be filled in when these routines are called.
 */
#include "skeleton/outline_simplify.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/error_manager.h"

namespace {

O3_OBJECT_GEOM_TYPE* geom_at(DT_DATA_HNDL geoms, int32_t n) {
    if (dt_data_element_size_get_f(geoms) != sizeof(O3_OBJECT_GEOM_TYPE) || n < 0 ||
        n >= dt_data_element_count_get_f(geoms))
        return nullptr;
    // The pointer goes straight into the list, so use it before the list is changed.
    return reinterpret_cast<O3_OBJECT_GEOM_TYPE*>(dt_data_element_index_ptr_get_f(geoms, n));
}

// Geom n's run of points: its first point and count, when the run lies inside the points.
bool run_get(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points, int32_t* start, int32_t* count) {
    const O3_OBJECT_GEOM_TYPE* g = geom_at(geoms, n);
    if (!g || dt_data_element_size_get_f(points) != sizeof(UN_COORD3)) return false;
    *start = g->point_index;
    *count = g->point_count;
    // Summed in 64 bits so that a huge start and count cannot wrap past the check.
    return *start >= 0 && *count >= 0 && int64_t{*start} + *count <= int64_t{dt_data_element_count_get_f(points)};
}

const UN_COORD3* point_at(DT_DATA_HNDL points, int32_t index) {
    return reinterpret_cast<const UN_COORD3*>(dt_data_element_index_ptr_get_f(points, index));
}

bool same_point(const UN_COORD3& a, const UN_COORD3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Within the tolerance on every axis; differences are taken in 32 bits so that points at
// opposite ends of the 16-bit range never wrap into neighbours.
bool near(const UN_COORD3& a, const UN_COORD3& b, int16_t tolerance) {
    return std::abs(int32_t{a.x} - b.x) <= tolerance && std::abs(int32_t{a.y} - b.y) <= tolerance &&
           std::abs(int32_t{a.z} - b.z) <= tolerance;
}

// Geom n's count and every later geom's start move by delta.
void runs_shift(DT_DATA_HNDL geoms, int32_t n, int32_t delta) {
    geom_at(geoms, n)->point_count += delta;
    for (int32_t i = n + 1; i < dt_data_element_count_get_f(geoms); ++i) geom_at(geoms, i)->point_index += delta;
}

} // namespace

void o3_geom_start_point_get(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points, UN_COORD3* point) {
    int32_t start, count;
    if (run_get(geoms, n, points, &start, &count) && count > 0) *point = *point_at(points, start);
}

void o3_geom_end_point_get(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points, UN_COORD3* point) {
    int32_t start, count;
    if (run_get(geoms, n, points, &start, &count) && count > 0) *point = *point_at(points, start + count - 1);
}

bool o3_geom_points_insert_e(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points, const UN_COORD3* source,
                             int32_t count) {
    int32_t start, length;
    if (!run_get(geoms, n, points, &start, &length) || count <= 0) return em_error_occurred_f();
    // The points go in before any geom is touched, so a failed insertion leaves the runs as they
    // were. The source should not lie inside the same point list, which this call changes.
    if (dt_data_elements_insert_e(points, source, start + length, count)) return true;
    runs_shift(geoms, n, count);
    return false;
}

void o3s_geom_points_remove(DT_DATA_HNDL geoms, int32_t n, int32_t offset, int32_t count, DT_DATA_HNDL points) {
    int32_t start, length;
    // Written as length - count because offset + count could overflow.
    if (!run_get(geoms, n, points, &start, &length) || offset < 0 || count <= 0 || offset > length - count) return;
    dt_data_element_deallocate_e(points, start + offset, count);
    runs_shift(geoms, n, -count);
}

void o3s_geom_remove(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points) {
    int32_t start, length;
    if (!run_get(geoms, n, points, &start, &length)) return;
    // The points must go while the geom still describes them. An empty geom removes no points here
    // but is still deleted below, and later geoms then move down one number.
    o3s_geom_points_remove(geoms, n, 0, length, points);
    dt_data_element_delete_e(geoms, n);
}

bool o3s_geom_backtracking_remove_f(DT_DATA_HNDL geoms, DT_DATA_HNDL points, int32_t n) {
    int32_t start, count;
    if (!run_get(geoms, n, points, &start, &count) || count <= 2) return false;
    const UN_COORD3* p = point_at(points, start);
    // Compares mirrored pairs; a middle point needs no partner. A B C B A matches and, with its
    // first two points removed, becomes C B A.
    for (int32_t i = 0; i < count / 2; ++i)
        if (!same_point(p[i], p[count - 1 - i])) return false;
    o3s_geom_points_remove(geoms, n, 0, count / 2, points);
    return true;
}

void o3s_geom_closed_polygon_open(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points) {
    int32_t start, count;
    if (!run_get(geoms, n, points, &start, &count)) return;
    // Drops a short step back at the tail: A B C D C becomes A B C D. The decrement inside the
    // call makes count both the new length and the offset of the last point.
    if (count > 3 && same_point(*point_at(points, start + count - 1), *point_at(points, start + count - 3)))
        o3s_geom_points_remove(geoms, n, --count, 1, points);
    if (count > 3 && same_point(*point_at(points, start), *point_at(points, start + 2))) {
        o3s_geom_points_remove(geoms, n, 0, 1, points);
        --count;
    }
    // A B C A becomes B C A, so the shared corner is kept once, at the end.
    if (count > 0 && same_point(*point_at(points, start), *point_at(points, start + count - 1)))
        o3s_geom_points_remove(geoms, n, 0, 1, points);
}

void o3s_geom_closed_polygons_open(DT_DATA_HNDL geoms, int32_t first, int32_t last, DT_DATA_HNDL points) {
    if (first == last) return;
    for (int32_t n = std::max(first, 0); n <= last && n < dt_data_element_count_get_f(geoms); ++n) {
        // Has to come before the opening: A B C B A would lose its first A there and no longer
        // read the same from both ends. Neither step deletes a geom, so the numbers stay valid
        // through the loop.
        o3s_geom_backtracking_remove_f(geoms, points, n);
        o3s_geom_closed_polygon_open(geoms, n, points);
    }
}

bool o3s_geom_merge_e(DT_DATA_HNDL geoms, DT_DATA_HNDL points, int32_t a, int32_t b, bool reverse) {
    int32_t start, count, a_start, a_count;
    if (a == b || !run_get(geoms, b, points, &start, &count) || !run_get(geoms, a, points, &a_start, &a_count))
        return em_error_occurred_f();
    // Copied out because the points are inserted into the very list they come from, and may need
    // reversing first.
    std::vector<UN_COORD3> copy(point_at(points, start), point_at(points, start) + count);
    if (reverse) std::reverse(copy.begin(), copy.end());
    if (o3_geom_points_insert_e(geoms, a, points, copy.data(), count)) return true;
    o3s_geom_backtracking_remove_f(geoms, points, a);
    // b keeps its number until here, and its shifted start is read again inside. If b comes before
    // a, geom a moves down one number. The meeting point is not merged: A B and B C give A B B C.
    o3s_geom_remove(geoms, b, points);
    return em_error_occurred_f();
}

bool o3s_geom_connect_f(DT_DATA_HNDL geoms, int32_t a, int32_t b, DT_DATA_HNDL points, int16_t tolerance) {
    int32_t a_start, a_count, b_start, b_count;
    if (a == b || !run_get(geoms, a, points, &a_start, &a_count) || !run_get(geoms, b, points, &b_start, &b_count) ||
        a_count == 0 || b_count == 0)
        return false;
    const UN_COORD3 end = *point_at(points, a_start + a_count - 1);
    bool reverse;
    if (near(end, *point_at(points, b_start), tolerance))
        reverse = false;
    else if (near(end, *point_at(points, b_start + b_count - 1), tolerance))
        reverse = true;
    else
        return false;
    // The merge answers the overall error state, which may stem from earlier work; comparing
    // counts tells whether this merge failed.
    int16_t before = em_error_count_get_f();
    o3s_geom_merge_e(geoms, points, a, b, reverse);
    return em_error_count_get_f() == before;
}

bool o3s_object_polygon_simplify_f(DT_DATA_HNDL points, DT_DATA_HNDL geoms, int32_t first, int32_t last,
                                   int16_t tolerance) {
    if (first == last) return false;
    o3s_geom_closed_polygons_open(geoms, first, last, points);
    // Indices stand as they are after each removal: a joined geom's place is taken by the next.
    for (int32_t j = first; j <= last && j < dt_data_element_count_get_f(geoms); ++j) {
        int32_t k = first;
        for (;;) {
            if (k == j) ++k;
            if (k > last || j >= dt_data_element_count_get_f(geoms) || k >= dt_data_element_count_get_f(geoms)) break;
            // After a join k stays put, since the next geom now has that number, and the range
            // shrinks by one. If k was below j, the joined geom moves to j - 1 and j now names the
            // geom after it.
            if (o3s_geom_connect_f(geoms, j, k, points, tolerance))
                --last;
            else
                ++k;
        }
    }
    return true;
}

bool o3s_object_outline_simplify_e(O3_OBJECT_3D_HNDL part, int32_t first, int32_t last) {
    DT_DATA_HNDL record = part.as<DT_DATA_HEADER_TYPE_STRUCT>();
    // Points come before geoms in this call, unlike in the other routines; both have the same
    // type, so the compiler does not catch a swap.
    return o3s_object_polygon_simplify_f(dt_data_element_hndl_get_f(record, O3_POSITION_OUTLINE_POINTS),
                                         dt_data_element_hndl_get_f(record, O3_POSITION_OUTLINE_GEOMS), first, last,
                                         O3S_OUTLINE_TOLERANCE);
}
