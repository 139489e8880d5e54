// Contours and outlines of a part: its geoms cut by axis-aligned planes in unit coordinates,
// the cut segments chained into polylines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "skeleton/object_3d.h"
#include "skeleton/object_3d_internal.h"
#include "skeleton/outline_simplify.h"

namespace {

constexpr int32_t MAX_POLYGON_CORNERS = 98;
// A polygon that reaches this many hits with edges still to test is dropped whole, so it yields no
// segment.
constexpr int32_t MAX_POLYGON_HITS = 50;
constexpr char AXIS_CODES = 6; // +X, +Y, +Z, -X, -Y, -Z: the axis is the code mod 3

// The segment buffer and the lists the polylines go to. The buffers grow and are kept.
struct SliceState {
    UN_COORD3* o3_contour_points = nullptr;
    // Counts points, not segments, and moves in steps of two: segment j occupies points 2j and 2j
    // + 1.
    int32_t o3_num_contour_points = 0;
    // One flag per point, parallel to o3_contour_points. A set flag on either end means that a
    // polyline has taken the segment.
    uint8_t* o3_contour_points_used = nullptr;
    int32_t o3_contour_points_size = 0; // bytes of o3_contour_points
    // Child positions in the part rather than pointers, so each use looks the lists up again.
    int32_t target_points = O3_POSITION_CONTOUR_POINTS;
    int32_t target_geoms = O3_POSITION_CONTOUR_GEOMS;
};
SliceState slice;

// Must run before target_empty and before any slicing, because target_empty and
// target_polyline_add both work on the pair bound last.
void target_bind(int32_t points_position, int32_t geoms_position) {
    slice.target_points = points_position;
    slice.target_geoms = geoms_position;
}

// A child of the part when it has the element size its position needs, else null.
DT_DATA_HNDL list_get(O3_OBJECT_3D_HNDL part, int32_t position, int32_t element_size) {
    DT_DATA_HNDL list = dt_data_element_hndl_get_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>(), position);
    return dt_data_element_size_get_f(list) == element_size ? list : DT_DATA_HNDL();
}
DT_DATA_HNDL unit_list(O3_OBJECT_3D_HNDL part, int32_t position) { return list_get(part, position, sizeof(UN_COORD3)); }
DT_DATA_HNDL geom_list(O3_OBJECT_3D_HNDL part, int32_t position) {
    return list_get(part, position, sizeof(O3_OBJECT_GEOM_TYPE));
}

// The two lists are emptied together because a geom's point_index refers into the point list.
// Slicing itself only appends, which lets one public call gather the polylines of several planes.
void target_empty(O3_OBJECT_3D_HNDL part) {
    dt_data_element_count_set_e(geom_list(part, slice.target_geoms), 0);
    dt_data_element_count_set_e(unit_list(part, slice.target_points), 0);
}

// Appends one polyline as a new geom of the bound lists; false when either list cannot take it.
bool target_polyline_add(O3_OBJECT_3D_HNDL part, const std::vector<UN_COORD3>& line) {
    DT_DATA_HNDL geoms = geom_list(part, slice.target_geoms);
    DT_DATA_HNDL points = unit_list(part, slice.target_points);
    if (!geoms || !points) return false;
    O3_OBJECT_GEOM_TYPE geom{};
    // Taken before the points go in, so the new run starts right after the existing ones.
    // point_count stays zero here; the public slicing functions call the matching point_count_set
    // function once the polylines are in place.
    geom.point_index = dt_data_element_count_get_f(points);
    return !dt_data_elements_insert_e(geoms, &geom, -1, 1) &&
           !dt_data_elements_insert_e(points, line.data(), -1, static_cast<int32_t>(line.size()));
}

bool same(const UN_COORD3& a, const UN_COORD3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

int16_t& coordinate(UN_COORD3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
int16_t coordinate(const UN_COORD3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Grows the buffer by 50 segments when the next one would not fit; false (memory error
// reported) when it cannot.
bool segment_room_make() {
    // A point takes 6 bytes and a segment 12. With 0 points, 12 bytes are needed and 600 are
    // allocated, enough for 100 points; at 100 points 612 are needed and the buffer grows to 1200.
    const int32_t needed = slice.o3_num_contour_points * 6 + 12;
    if (slice.o3_contour_points_size >= needed) return true;
    const int32_t bytes = slice.o3_num_contour_points * 6 + 600;
    char* points = mm_pointer_realloc(reinterpret_cast<char*>(slice.o3_contour_points), bytes);
    if (!points) return false;
    // Stored at once because the old block may be gone after the reallocation. The size is raised
    // only after the flag buffer has grown too, so if that second step fails, the next append
    // tries again instead of writing flags past their end.
    slice.o3_contour_points = reinterpret_cast<UN_COORD3*>(points);
    char* used =
        mm_pointer_realloc(reinterpret_cast<char*>(slice.o3_contour_points_used), slice.o3_num_contour_points + 100);
    if (!used) return false;
    slice.o3_contour_points_used = reinterpret_cast<uint8_t*>(used);
    slice.o3_contour_points_size = bytes;
    return true;
}

// Without room the segment is dropped silently here; callers notice through the error count. Both
// flags are cleared because the buffer is reused from plane to plane and may still hold marks of
// the previous chaining.
void segment_append(const UN_COORD3& start, const UN_COORD3& end) {
    if (!segment_room_make()) return;
    const int32_t n = slice.o3_num_contour_points;
    slice.o3_contour_points[n] = start;
    slice.o3_contour_points[n + 1] = end;
    slice.o3_contour_points_used[n] = slice.o3_contour_points_used[n + 1] = 0;
    slice.o3_num_contour_points = n + 2;
}

// The unit points of the part and the count of geom n over them (its start to the next geom's
// start, the last to the end of the unit points); false when the geom lies outside them.
bool geom_run_get(O3_OBJECT_3D_HNDL part, int32_t n, const O3_OBJECT_GEOM_TYPE** geom, const UN_COORD3** run,
                  int32_t* count) {
    DT_DATA_HNDL geoms = geom_list(part, O3_POSITION_GEOMS);
    DT_DATA_HNDL units = unit_list(part, O3_POSITION_UNIT_POINTS);
    const int32_t geom_count = dt_data_element_count_get_f(geoms);
    if (!units || n < 0 || n >= geom_count) return false;
    const auto* g = reinterpret_cast<const O3_OBJECT_GEOM_TYPE*>(dt_data_element_index_ptr_get_f(geoms, 0));
    // The length comes from the next geom's start, not from point_count. With starts 0 and 8 over
    // 20 unit points, geom 0 has 8 points and geom 1 has 12.
    const int32_t end = n + 1 < geom_count ? g[n + 1].point_index : dt_data_element_count_get_f(units);
    if (g[n].point_index < 0 || end > dt_data_element_count_get_f(units) || end < g[n].point_index) return false;
    *geom = &g[n];
    *run = reinterpret_cast<const UN_COORD3*>(dt_data_element_index_ptr_get_f(units, g[n].point_index));
    *count = end - g[n].point_index;
    return true;
}

// Cuts the closed polygon a, b, c(, d).
void triangle_cut(O3_OBJECT_3D_HNDL part, int16_t axis, int16_t value, const UN_COORD3& a, const UN_COORD3& b,
                  const UN_COORD3& c) {
    // The first corner is repeated at the end because the cutter reads points i and i + 1 for each
    // edge and so needs n + 1 points.
    const UN_COORD3 ring[4] = {a, b, c, a};
    o3_object_polygon_plane_intersects(part, axis, value, ring, 3);
}
void quad_cut(O3_OBJECT_3D_HNDL part, int16_t axis, int16_t value, const UN_COORD3& a, const UN_COORD3& b,
              const UN_COORD3& c, const UN_COORD3& d) {
    const UN_COORD3 ring[5] = {a, b, c, d, a};
    o3_object_polygon_plane_intersects(part, axis, value, ring, 4);
}

// The float average of a row, truncated to units.
UN_COORD3 row_centroid(const UN_COORD3* row, int32_t nv) {
    float sum[3] = {0, 0, 0};
    for (int32_t i = 0; i < nv; ++i) {
        sum[0] += row[i].x / 16384.0f;
        sum[1] += row[i].y / 16384.0f;
        sum[2] += row[i].z / 16384.0f;
    }
    // Dividing by nv requires a row of at least one point, which the mesh cutter checks first. The
    // cast drops the fraction toward zero: x values 100 and 101 average to 100.5 and give 100.
    auto unit = [nv](float s) { return static_cast<int16_t>(static_cast<int32_t>(s / nv * 16384.0f)); };
    return {unit(sum[0]), unit(sum[1]), unit(sum[2])};
}

// Whether the two lists hold the same elements, byte for byte.
bool same_list(DT_DATA_HNDL a, DT_DATA_HNDL b) {
    const int32_t size = dt_data_element_size_get_f(a), count = dt_data_element_count_get_f(a);
    // Size and count are compared before the bytes, so memcmp never reads past the shorter list.
    return a && b && size == dt_data_element_size_get_f(b) && count == dt_data_element_count_get_f(b) &&
           (count == 0 || std::memcmp(dt_data_element_index_ptr_get_f(a, 0), dt_data_element_index_ptr_get_f(b, 0),
                                      static_cast<size_t>(size) * static_cast<size_t>(count)) == 0);
}

// Makes `to` hold the elements of `from`; false (the error reported) when it cannot grow.
bool list_copy(DT_DATA_HNDL from, DT_DATA_HNDL to) {
    const int32_t count = dt_data_element_count_get_f(from);
    // The count is set before the element pointers are fetched, in case growing the list moves its
    // storage.
    if (dt_data_element_count_set_e(to, count)) return false;
    if (count > 0)
        std::memcpy(dt_data_element_index_ptr_get_f(to, 0), dt_data_element_index_ptr_get_f(from, 0),
                    static_cast<size_t>(count) * static_cast<size_t>(dt_data_element_size_get_f(from)));
    return true;
}

// Planes run from the minimum along the axis; a plane beyond the 16-bit range meets no point.
bool plane_in_range(int64_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

} // namespace

bool o3_intersect(UN_COORD3* result, int16_t axis, int16_t value, const UN_COORD3* p1, const UN_COORD3* p2) {
    // Widened to 32 bits so that differences across the full 16-bit range do not wrap.
    const int32_t a1 = coordinate(*p1, axis), a2 = coordinate(*p2, axis);
    // Rejects an edge only when both ends lie strictly on one side. An end exactly on the plane
    // counts as a hit, so a corner on the plane is reported by both edges that share it.
    if ((value < a1 && value < a2) || (value > a1 && value > a2)) return false;
    UN_COORD3 hit = *p1;
    // An edge lying in the plane has no single crossing and answers with its first point, p1.
    if (a1 != a2) {
        // The fraction along the edge, with 16384 standing for 1. From 0 to 100 with the plane at
        // 25, f is 4096; another coordinate running from 0 to 200 then becomes 200 * 4096 >> 14 =
        // 50. The plane lies between the ends here, so f stays within 0 to 16384 and both products
        // fit in 32 bits.
        const int16_t f = static_cast<int16_t>(((value - a1) * 16384) / (a2 - a1));
        for (int other = 0; other < 3; ++other) {
            if (other == axis) continue;
            const int32_t o1 = coordinate(*p1, other), o2 = coordinate(*p2, other);
            const int16_t o = static_cast<int16_t>(o1 + (((o2 - o1) * f) >> 14));
            if (o < std::min(o1, o2) || o > std::max(o1, o2)) return false;
            coordinate(hit, other) = o;
        }
    }
    // Set directly instead of interpolated, so all hits of one plane agree exactly on this axis,
    // as the exact matching of segment ends requires.
    coordinate(hit, axis) = value;
    *result = hit;
    return true;
}

void o3_object_polygon_plane_intersects(O3_OBJECT_3D_HNDL, int16_t axis, int16_t value, const UN_COORD3* points,
                                        int32_t n) {
    UN_COORD3 hits[MAX_POLYGON_HITS];
    int32_t found = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (found == MAX_POLYGON_HITS) return;
        if (o3_intersect(&hits[found], axis, value, &points[i], &points[i + 1])) ++found;
    }
    // Removes repeats in place; distinct never exceeds i, so no unread hit is overwritten. A plane
    // through a corner gives the same point from two edges, which must count once.
    int32_t distinct = 0;
    for (int32_t i = 0; i < found; ++i) {
        bool repeated = false;
        for (int32_t k = 0; k < distinct && !repeated; ++k) repeated = same(hits[k], hits[i]);
        if (!repeated) hits[distinct++] = hits[i];
    }
    // Touching a single corner leaves one point and adds nothing. A polygon edge lying in the
    // plane leaves its two ends and becomes a segment. A square lying wholly in the plane leaves
    // four points, and a concave shape crossed four times does too; both add nothing.
    if (distinct == 2) segment_append(hits[0], hits[1]);
}

void o3_geom_list_to_contour(O3_OBJECT_3D_HNDL part, int32_t n, int16_t axis, int16_t value) {
    const O3_OBJECT_GEOM_TYPE* geom;
    const UN_COORD3* run;
    int32_t count;
    // The upper limit keeps the copy, plus the repeated first corner, within the 99 points of
    // ring.
    if (!geom_run_get(part, n, &geom, &run, &count) || count < 3 || count > MAX_POLYGON_CORNERS) return;
    UN_COORD3 ring[MAX_POLYGON_CORNERS + 1];
    std::memcpy(ring, run, sizeof(UN_COORD3) * count);
    ring[count] = ring[0];
    o3_object_polygon_plane_intersects(part, axis, value, ring, count);
}

void o3_geom_mesh_to_contour(O3_OBJECT_3D_HNDL part, int32_t n, int16_t axis, int16_t value) {
    const O3_OBJECT_GEOM_TYPE* geom;
    const UN_COORD3* run;
    int32_t count;
    if (!geom_run_get(part, n, &geom, &run, &count)) return;
    // The run is read as nu rows of nv points each, row after row.
    const POLY_MESH_GEOM_INFO_TYPE mesh = geom->geom_info.mesh_info;
    // Rows read from a file must lie inside the unit points.
    if (mesh.nu < 1 || mesh.nv < 1 || int64_t{mesh.nu} * mesh.nv > count) return;
    // The segment buffer may move while growing, the unit points do not: copy nothing.
    const int32_t nu = mesh.nu, nv = mesh.nv;
    auto row = [&](int32_t r) { return run + static_cast<int64_t>(r) * nv; };
    // The cutters return nothing, so a failed buffer growth shows only as a changed error count.
    // It is compared with the count at entry, which keeps errors from before this call from
    // stopping the work.
    const int16_t before = em_error_count_get_f();
    auto failed = [before] { return em_error_count_get_f() != before; };
    // The first and last rows are each covered by a fan of triangles around their centroid, one
    // per pair of neighbouring points, so that the cut also crosses the ends of the mesh.
    for (const UN_COORD3* cap : {row(0), row(nu - 1)}) {
        const UN_COORD3 c = row_centroid(cap, nv);
        for (int32_t i = 0; i + 1 < nv; ++i) {
            triangle_cut(part, axis, value, c, cap[i], cap[i + 1]);
            if (failed()) return;
        }
    }
    // Joins the last row back to the first, adding nv - 1 quads.
    if (mesh.vclosed)
        for (int32_t i = 0; i + 1 < nv; ++i)
            quad_cut(part, axis, value, row(0)[i], row(0)[i + 1], row(nu - 1)[i + 1], row(nu - 1)[i]);
    // Neighbouring rows are joined by strips of quads. With nu = 3, nv = 4 and no closure that
    // makes 2 * 3 = 6 quads, besides 2 * 3 cap triangles.
    for (int32_t r = 0; r + 1 < nu; ++r) {
        const UN_COORD3 *a = row(r), *b = row(r + 1);
        for (int32_t i = 0; i + 1 < nv; ++i) {
            quad_cut(part, axis, value, a[i], a[i + 1], b[i + 1], b[i]);
            if (failed()) return;
        }
        // Joins the last point of both rows back to the first, one more quad per strip.
        if (mesh.uclosed) quad_cut(part, axis, value, a[nv - 1], a[0], b[0], b[nv - 1]);
        if (failed()) return;
    }
}

// Grows one polyline at a time from a seed segment, at its tail only. Segments (A,B), (C,A), (B,D)
// give A, B, D and then C, A as a second polyline, because nothing is attached in front of A. A
// closed loop ends with its first point repeated.
void o3_setup_contour(O3_OBJECT_3D_HNDL part) {
    const UN_COORD3* p = slice.o3_contour_points;
    uint8_t* used = slice.o3_contour_points_used;
    const int32_t segments = slice.o3_num_contour_points / 2;
    if (segments < 1) return;
    std::vector<UN_COORD3> line;
    for (int32_t seed = 0; seed >= 0;) {
        line.assign({p[2 * seed], p[2 * seed + 1]});
        used[2 * seed] = used[2 * seed + 1] = 1;
        int32_t last_unused;
        bool extended;
        do {
            // Each extension restarts the scan from segment 0, since an earlier segment that did
            // not fit may meet the new tail.
            extended = false;
            last_unused = -1;
            for (int32_t j = 0; j < segments && !extended; ++j) {
                if (used[2 * j] || used[2 * j + 1]) continue;
                last_unused = j;
                if (same(p[2 * j], line.back()))
                    line.push_back(p[2 * j + 1]);
                else if (same(p[2 * j + 1], line.back()))
                    line.push_back(p[2 * j]);
                else
                    continue;
                // One flag is enough, as the test above skips a segment with either flag set.
                used[2 * j] = 1;
                extended = true;
            }
        } while (extended);
        if (!target_polyline_add(part, line)) return;
        // The last pass ran through all segments without a match, so last_unused is a segment
        // still to be placed, or -1 when none is left, which ends the loop.
        seed = last_unused;
    }
}

const UN_COORD3* o3_contour_points_get_f(int32_t* count) {
    *count = slice.o3_num_contour_points;
    // Points into the live buffer: the next slicing call overwrites it, and growth may move it.
    return slice.o3_contour_points;
}

void o3_object_calculate_contour(int16_t axis, int16_t value, O3_OBJECT_3D_HNDL part) {
    // Drops the previous plane's segments but keeps the memory.
    slice.o3_num_contour_points = 0;
    const int16_t before = em_error_count_get_f();
    const int32_t geoms = dt_data_element_count_get_f(geom_list(part, O3_POSITION_GEOMS));
    for (int32_t n = 0; n < geoms; ++n) {
        switch (o3_object_geom_kind_get_f(part, n)) {
        case O3_GEOM_KIND_MESH:
        case O3_GEOM_KIND_MESH_2: o3_geom_mesh_to_contour(part, n, axis, value); break;
        case O3_GEOM_KIND_POLYGON: o3_geom_list_to_contour(part, n, axis, value); break;
        default: break;
        }
        // Leaves before chaining, so a plane that was cut incompletely adds no polylines.
        if (em_error_count_get_f() != before) return;
    }
    o3_setup_contour(part);
}

void o3_object_geom_to_contours(int16_t sx, int16_t sy, int16_t sz, char axis_code, O3_OBJECT_3D_HNDL part) {
    // A count of 0 asks for the number of cuts to be worked out from the box and the spacing.
    o3_object_geom_to_contours_given_count(sx, sy, sz, axis_code, part, 0);
}

void o3_object_geom_to_contours_given_count(int16_t sx, int16_t sy, int16_t sz, char axis_code, O3_OBJECT_3D_HNDL part,
                                            int32_t count) {
    target_bind(O3_POSITION_CONTOUR_POINTS, O3_POSITION_CONTOUR_GEOMS);
    target_empty(part);
    if (!part) return;
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(part, b);
    // Sizes in 32 bits: a box wider than half the 16-bit range must not wrap. A reversed box
    // (a damaged file) counts as flat.
    const int32_t size[3] = {int32_t{b[1].x} - b[0].x, int32_t{b[1].y} - b[0].y, int32_t{b[1].z} - b[0].z};
    if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0) return;
    if (axis_code < 0 || axis_code >= AXIS_CODES) return;
    // Codes 3 to 5 select the same axes as 0 to 2, and the planes are the same for both
    // directions.
    const int axis = axis_code % 3;
    const float d = static_cast<float>(size[axis]);
    const float e = static_cast<float>(std::max(size[(axis + 1) % 3], size[(axis + 2) % 3]));
    const float s = axis == 0 ? sx : axis == 1 ? sy : sz;
    int64_t n = count;
    if (n == 0) {
        // How elongated the box is along the cutting axis, measured against its larger other side
        // and never taken below 1.
        float r = (d / 16384.0f) / (e / 16384.0f);
        if (r < 1.0f) r = 1.0f;
        // With d = 16384, e = 8192 and s = 16384, q is 40 and r is 2, so u = sqrt(40 * 1.414) =
        // 7.52 and n becomes 7. A larger s means fewer cuts. Results from 1.5 up to 2 count as 2,
        // larger ones lose their fraction, and 10 is the limit.
        const float q = 40.0f / (s / d);
        const float u = static_cast<float>(std::sqrt(static_cast<double>(q) * std::sqrt(static_cast<double>(r))));
        // A spacing of 0 or below (a damaged skeleton) gives no number: one cut.
        n = std::isnan(u) || u < 1.5f ? 1 : u < 2.0f ? 2 : u > 10.0f ? 10 : static_cast<int64_t>(u);
    }
    // Truncated to whole units: 16384 over 7 cuts gives 2340. A box thinner than n units gives 0.
    const int32_t step = static_cast<int32_t>((d / 16384.0f) / static_cast<float>(n) * 16384.0f);
    // The first plane lies half a step inside the box: with a minimum of 0 and a step of 2340 it
    // is at 1170, the next at 3510.
    const int64_t first =
        coordinate(b[0], axis) + static_cast<int32_t>((static_cast<float>(step) / 16384.0f) / 2.0f * 16384.0f);
    const int16_t before = em_error_count_get_f();
    // Both ends of the range are included, so n + 1 planes are tried unless the loop breaks early.
    // Their polylines pile up in the lists emptied above.
    for (int64_t k = 0; k <= n; ++k) {
        const int64_t plane = first + k * step;
        // Planes only move upward, so once one is out of range the later ones are too.
        if (!plane_in_range(plane)) break;
        o3_object_calculate_contour(static_cast<int16_t>(axis), static_cast<int16_t>(plane), part);
        // Planes that do not advance would only repeat the first contour.
        if (em_error_count_get_f() != before || step <= 0) break;
    }
    o3_object_contour_point_count_set(part);
}

void o3_object_geom_to_one_contour_given_offset(int16_t, int16_t, int16_t, char axis_code, O3_OBJECT_3D_HNDL part,
                                                const UN_COORD3* offset) {
    target_bind(O3_POSITION_CONTOUR_POINTS, O3_POSITION_CONTOUR_GEOMS);
    target_empty(part);
    if (!part || axis_code < 0 || axis_code >= AXIS_CODES) return;
    const int axis = axis_code % 3;
    // Only the offset's coordinate on the cutting axis matters; it is the plane position itself,
    // not a distance from the box.
    o3_object_calculate_contour(static_cast<int16_t>(axis), coordinate(*offset, axis), part);
    o3_object_contour_point_count_set(part);
}

void o3_object_geom_to_outline(int16_t, int16_t, int16_t, O3_OBJECT_3D_HNDL part) {
    target_bind(O3_POSITION_OUTLINE_POINTS, O3_POSITION_OUTLINE_GEOMS);
    target_empty(part);
    if (!part) return;
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(part, b);
    const int16_t before = em_error_count_get_f();
    // The first outline geom of the current pass. Simplifying from here on keeps pieces of
    // different planes from being joined.
    int32_t first = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Each pass cuts through the middle of the box on its own axis.
        const double size = static_cast<double>(coordinate(b[1], axis)) - coordinate(b[0], axis);
        // Half the size, truncated, is added to the minimum: a box from -100 to 301 has size 401
        // and is cut at 100.
        const int64_t middle = coordinate(b[0], axis) + static_cast<int64_t>(size / 16384.0 / 2.0 * 16384.0);
        o3_object_calculate_contour(static_cast<int16_t>(axis), static_cast<int16_t>(middle), part);
        if (em_error_count_get_f() != before) return;
        // The counts must be set before simplifying, because those routines read point_count while
        // the slicer leaves it at zero.
        const int32_t last = o3_object_outline_point_count_set(part) - 1;
        o3s_object_outline_simplify_e(part, first, last);
        // Read again because joining pieces shortens the geom list.
        first = o3_object_outline_geom_count_get_f(part);
    }
    o3_object_outline_point_count_set(part);
}

// Lets a part take over finished cuts instead of slicing again. The comparison covers bounds,
// geoms and unit points but not the spacing, axis or count behind the model's cuts, so the caller
// must know that those agree.
bool o3_object_cuts_copy_f(O3_OBJECT_3D_HNDL model, O3_OBJECT_3D_HNDL part, bool contours) {
    if (!model || !part || model == part) return false;
    UN_COORD3 a[2], b[2];
    o3_object_unit_bounds_get(model, a);
    o3_object_unit_bounds_get(part, b);
    if (std::memcmp(a, b, sizeof a) != 0 ||
        !same_list(geom_list(model, O3_POSITION_GEOMS), geom_list(part, O3_POSITION_GEOMS)) ||
        !same_list(unit_list(model, O3_POSITION_UNIT_POINTS), unit_list(part, O3_POSITION_UNIT_POINTS)))
        return false;
    const int32_t points = contours ? O3_POSITION_CONTOUR_POINTS : O3_POSITION_OUTLINE_POINTS;
    const int32_t geoms = contours ? O3_POSITION_CONTOUR_GEOMS : O3_POSITION_OUTLINE_GEOMS;
    DT_DATA_HNDL from_points = unit_list(model, points), from_geoms = geom_list(model, geoms);
    DT_DATA_HNDL to_points = unit_list(part, points), to_geoms = geom_list(part, geoms);
    if (!from_points || !from_geoms || !to_points || !to_geoms) return false;
    // Points go first; if they cannot be copied, the geom list is left as it was.
    return list_copy(from_points, to_points) && list_copy(from_geoms, to_geoms);
}
