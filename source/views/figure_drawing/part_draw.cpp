/*
 * Draws or hit-tests one body part in the style asked for: bounding box, stick, outline, contours
 * or full geometry. Callers hand in 3D points; each routine projects them, draws lines off screen,
 * widens the request's bounds and tests the hit point, as the mode bits ask. Outlines, contours
 * and polygon geometry meet in o3d_object_poly_do, while box faces and mesh cells go through
 * quad_do. The projection buffers are shared by all calls and refilled each time, so nothing in
 * them outlasts the next use.
 */
#include "figure_drawing/part_draw.h"

#include <algorithm>

#include "core/memory_manager.h"
#include "platform/off_screen.h"

namespace {

// A polygon's size field is 16 bits: 10 bytes and 4 per point.
constexpr int32_t POLYGON_POINTS_MAX = (32767 - 10) / 4;

gm_2d_polygon_hndl shared_polygon; // polygons of any length
gm_2d_polygon_hndl quad_polygon;   // mesh quads and box faces
// Kept apart from the polygon buffers because the mesh walk goes on reading these points while
// quad_do fills quad_polygon.
Handle mesh_points;                // a mesh projected

// The passes are separate bits, so one request may ask for both.
bool drawing(const SKD_PARAMS_TYPE_STRUCT* request) { return request->mode & SKD_PASS_DRAW; }
bool hit_testing(const SKD_PARAMS_TYPE_STRUCT* request) { return request->mode & SKD_PASS_HIT_TEST; }

// The polygon buffer with room for `points`, its size set to them; null when it cannot grow.
gm_2d_polygon_hndl polygon_room(gm_2d_polygon_hndl& buffer, int32_t points) {
    // The clamp keeps the byte size within 16 bits: 8189 points need 10 + 4 * 8189 = 32766 bytes.
    // Five points need 30, and zero points still get room for one.
    points = std::clamp(points, int32_t{0}, POLYGON_POINTS_MAX);
    const int32_t bytes = 10 + 4 * std::max(points, int32_t{1});
    // The buffer is made on first use and only grows; a shorter polygon reuses it with a smaller
    // size field.
    if (!buffer)
        buffer = gm_2d_polygon_create_f(static_cast<int16_t>(points));
    else if (mm_handle_size_get_f(buffer) < bytes && !mm_handle_resize_f(buffer, bytes))
        return nullptr;
    if (buffer) gm_2d_polygon_size_set(buffer, static_cast<int16_t>(points));
    return buffer;
}

gm_2d_point_type* mesh_room(int32_t points) {
    const int32_t bytes = 4 * points;
    if (!mesh_points)
        mesh_points = mm_handle_create_f(bytes);
    else if (mm_handle_size_get_f(mesh_points) < bytes && !mm_handle_resize_f(mesh_points, bytes))
        return nullptr;
    // The result points straight into the handle's block, so it must be fetched again after any
    // call that could resize it.
    return mesh_points ? reinterpret_cast<gm_2d_point_type*>(*mesh_points) : nullptr;
}

gm_2d_rect_type points_rect(const gm_2d_point_type* points, int16_t count) {
    gm_2d_rect_type r{};
    gm_2d_points_rect_calc(points, count, &r);
    return r;
}

// The closed quad a, b, c, d: its rectangle goes into the bounds in draw mode; tested in
// hit-test mode. Its edges are drawn by the caller.
bool quad_do(gm_2d_point_type a, gm_2d_point_type b, gm_2d_point_type c, gm_2d_point_type d,
             SKD_PARAMS_TYPE_STRUCT* request) {
    gm_2d_polygon_hndl quad = polygon_room(quad_polygon, 5);
    gm_2d_polygon_type* polygon = quad ? *quad : nullptr;
    if (!polygon) return false;
    // Repeating the first corner closes the quad, hence room for 5 points.
    const gm_2d_point_type corners[5] = {a, b, c, d, a};
    std::copy(corners, corners + 5, polygon->points);
    gm_2d_polygon_rect_calc(quad);
    if (drawing(request)) skd_bounds_add(request, (*quad)->bounds);
    // Without the hit-test bit the answer is false, which lets the callers' loops run on over the
    // remaining faces or cells when drawing.
    return hit_testing(request) && gm_2d_point_in_polygon_f(request->hit_point, quad);
}

// Walks polygons of a part: polygon n has count_of(n) points, one after the other.
template <class CountOf>
bool polygons_do(int32_t polygons, CountOf count_of, const gm_3d_point_type* points, int32_t count,
                 SKD_PARAMS_TYPE_STRUCT* request, bool close) {
    int32_t used = 0;
    for (int32_t n = 0; n < polygons; ++n) {
        const int32_t length = count_of(n);
        if (length <= 0) continue;
        // Stops when the part's counts ask for more points than were passed. With 10 points and
        // lengths 4, 5 and 3, the third polygon finds one point left and is not read.
        if (length > count - used) break;
        if (o3d_object_poly_do(points + used, length, request, close)) return true;
        used += length;
    }
    return false;
}

// Box edges as corner pairs; corners are numbered x fastest, then y, then z.
constexpr int8_t BOX_EDGES[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {2, 3},
                                     {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}};
// The corners of each face follow its edge round, each differing from the next along one axis, so
// the quad does not cross itself.
constexpr int8_t BOX_FACES[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {4, 5, 1, 0}, {6, 7, 3, 2}, {4, 6, 2, 0}, {5, 7, 3, 1}};

} // namespace

void skd_bounds_add(SKD_PARAMS_TYPE_STRUCT* request, const gm_2d_rect_type& rect) {
    // The request must start with SKD_BOUNDS_EMPTY in top: the first rectangle then replaces the
    // bounds, and later ones are joined to them.
    if (request->bounds.top == SKD_BOUNDS_EMPTY)
        request->bounds = rect;
    else
        gm_2d_rect_union(&request->bounds, &rect, &request->bounds);
}

// Returns how many lines were put into ends, two points each. Three of the 12 edges meet at the
// corner left out, so at most 9 lines, or 18 points, are written. Zero tells the caller to frame
// the rectangle instead.
int32_t o3d_extents_lines_get(const gm_3d_point_type* points, gm_2d_point_type ends[18], gm_2d_rect_type* rect) {
    gm_2d_point_type p[8];
    gm_3d_to_2d_project(p, points, 8);
    const gm_2d_rect_type r = points_rect(p, 8);
    *rect = r;
    const int32_t height = r.bottom - r.top, width = r.right - r.left;
    // A box seen this thin is a single line from one corner of its rectangle to the opposite one.
    if (height <= 1 || width <= 1) {
        ends[0] = {r.top, r.left};
        ends[1] = {r.bottom, r.right};
        return 1;
    }
    if (height <= 2 && width <= 2) return 0;
    // The corner with the smallest z is taken as the far one, and the edges that meet there are
    // left out, so the box looks solid.
    const int16_t back = gm_3d_index_min_z_get_f(points, 8);
    int32_t n = 0;
    for (const auto& e : BOX_EDGES)
        if (e[0] != back && e[1] != back) {
            ends[2 * n] = p[e[0]];
            ends[2 * n + 1] = p[e[1]];
            ++n;
        }
    return n;
}

bool o3d_object_extents_do(O3_OBJECT_3D_HNDL, const gm_3d_point_type* points, int32_t count,
                           SKD_PARAMS_TYPE_STRUCT* request) {
    if (count < 8) return false;
    gm_2d_point_type p[8];
    gm_3d_to_2d_project(p, points, 8);
    const gm_2d_rect_type r = points_rect(p, 8);
    if (drawing(request)) {
        gm_2d_point_type ends[18];
        gm_2d_rect_type box;
        const int32_t lines = o3d_extents_lines_get(points, ends, &box);
        if (lines > 0)
            od_off_screen_lines_draw(ends, lines);
        else
            od_off_screen_rect_frame(&r);
        skd_bounds_add(request, r);
    }
    if (!hit_testing(request)) return false;
    const gm_2d_point_type at = request->hit_point;
    // A quick test against the whole rectangle saves the six face tests for points well away from
    // the box.
    if (at.v < r.top || at.v > r.bottom || at.h < r.left || at.h > r.right) return false;
    // The box's rectangle also covers corners outside its outline, so the point must lie within a
    // projected face to count.
    for (const auto& f : BOX_FACES)
        if (quad_do(p[f[0]], p[f[1]], p[f[2]], p[f[3]], request)) return true;
    return false;
}

bool o3d_object_sticks_do(O3_OBJECT_3D_HNDL, const gm_3d_point_type* points, int32_t count,
                          SKD_PARAMS_TYPE_STRUCT* request) {
    if (count < 2) return false;
    gm_2d_point_type p[2];
    gm_3d_to_2d_project(p, points, 2);
    if (drawing(request)) {
        od_off_screen_line_draw(p[0], p[1]);
        skd_bounds_add(request, points_rect(p, 2));
        return true;
    }
    // A stick has no area to test, so the point is tested against the line itself, with a
    // tolerance of 3.
    return hit_testing(request) && gm_2d_point_on_line_f(p[0], p[1], request->hit_point, 3);
}

bool o3d_object_poly_do(const gm_3d_point_type* points, int32_t count, SKD_PARAMS_TYPE_STRUCT* request, bool close) {
    // One point is held back for the closing copy, so at most 8188 are used and any further ones
    // are dropped.
    count = std::min(count, POLYGON_POINTS_MAX - 1);
    if (count <= 0) return false;
    gm_2d_polygon_hndl polygon = polygon_room(shared_polygon, count + (close ? 1 : 0));
    if (!polygon) return false;
    gm_3d_to_2d_project((*polygon)->points, points, count);
    // The copy has to follow the projection, which fills in the first point, and come before the
    // rectangle is worked out.
    if (close) (*polygon)->points[count] = (*polygon)->points[0];
    gm_2d_polygon_rect_calc(polygon);
    if (drawing(request)) {
        od_off_screen_polygon_frame(polygon);
        skd_bounds_add(request, (*polygon)->bounds);
    }
    return hit_testing(request) && gm_2d_point_in_polygon_f(request->hit_point, polygon);
}

bool o3d_object_outline_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                           SKD_PARAMS_TYPE_STRUCT* request) {
    if (!part) return false;
    // An outline is left open when only drawn, but closed for a hit test so that the area tested
    // has all its sides.
    return polygons_do(
        o3_object_outline_geom_count_get_f(part),
        [&](int32_t n) { return o3_object_outline_geom_points_count_get_f(part, n); }, points, count, request,
        hit_testing(request));
}

bool o3d_object_contours_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                            SKD_PARAMS_TYPE_STRUCT* request) {
    if (!part) return false;
    return polygons_do(
        o3_object_contour_geom_count_get_f(part),
        [&](int32_t n) { return o3_object_contour_geom_points_count_get_f(part, n); }, points, count, request, true);
}

bool o3d_object_geom_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                        SKD_PARAMS_TYPE_STRUCT* request) {
    if (!part) return false;
    const int32_t geoms = o3_object_geom_count_get_f(part);
    int32_t used = 0;
    for (int32_t n = 0; n < geoms; ++n) {
        // The last geom runs to the end of the unit points drawn: its computed count ends at the
        // float points, which a part may have dropped.
        const int32_t length =
            n + 1 < geoms ? o3_object_geom_points_count_get_f(part, n) : o3_object_points_count_get_f(part) - used;
        // Counts that do not fit the points passed end the walk before anything is read past them.
        if (length < 0 || length > count - used) break;
        bool hit = false;
        switch (o3_object_geom_kind_get_f(part, n)) {
        case O3_GEOM_KIND_POLYGON: hit = o3d_object_poly_do(points + used, length, request, true); break;
        case O3_GEOM_KIND_MESH:
        case O3_GEOM_KIND_MESH_2: hit = o3d_object_geom_mesh_do(part, n, points + used, length, request); break;
        default: break;
        }
        if (hit) return true;
        // Moves past the points of geoms of other kinds too, so that the next geom starts at its
        // own points.
        used += length;
    }
    return false;
}

bool o3d_object_geom_mesh_do(O3_OBJECT_3D_HNDL part, int32_t geom, const gm_3d_point_type* points, int32_t count,
                             SKD_PARAMS_TYPE_STRUCT* request) {
    GEOM_INFO_TYPE info{};
    o3_object_geom_info_get(part, geom, &info);
    const int32_t nu = info.mesh_info.nu, nv = info.mesh_info.nv;
    // The product is taken in 64 bits so that large mesh sizes cannot overflow and slip past the
    // check against count.
    if (nu <= 0 || nv <= 0 || int64_t{nu} * nv > count) return false;
    // A single row has no cells, so it is handled as one polygon, closed when the mesh closes
    // along its rows.
    if (nu == 1) return o3d_object_poly_do(points, nv, request, info.mesh_info.uclosed);
    gm_2d_point_type* p = mesh_room(nu * nv);
    if (!p) return false;
    gm_3d_to_2d_project(p, points, nu * nv);
    // Points are stored row after row: with nv 5, row 1 column 2 is p[7].
    auto at = [&](int32_t row, int32_t column) { return p[row * nv + column]; };
    const bool uclosed = info.mesh_info.uclosed, vclosed = info.mesh_info.vclosed;
    // Every grid line once: each quad draws its bottom and right edges, the first row and column
    // their top and left ones, and the closing lines come once per column or row.
    if (drawing(request)) {
        for (int32_t j = 0; vclosed && j < nv; ++j) od_off_screen_line_draw(at(0, j), at(nu - 1, j));
        for (int32_t i = 0; uclosed && i < nu; ++i) od_off_screen_line_draw(at(i, nv - 1), at(i, 0));
    }
    // The cells between the last row and the first, which the main loop does not reach. Their
    // lines are already drawn above, so this adds bounds and tests hits.
    for (int32_t j = 0; vclosed && j + 1 < nv; ++j)
        if (quad_do(at(0, j), at(0, j + 1), at(nu - 1, j + 1), at(nu - 1, j), request)) return true;
    for (int32_t i = 0; i + 1 < nu; ++i) {
        for (int32_t j = 0; j + 1 < nv; ++j) {
            const gm_2d_point_type a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            if (drawing(request)) {
                od_off_screen_line_draw(d, c);
                od_off_screen_line_draw(b, c);
                if (i == 0) od_off_screen_line_draw(a, b);
                if (j == 0) od_off_screen_line_draw(a, d);
            }
            if (quad_do(a, b, c, d, request)) return true;
        }
        // The cell that joins the last column back to the first in this pair of rows.
        if (uclosed && quad_do(at(i, nv - 1), at(i, 0), at(i + 1, 0), at(i + 1, nv - 1), request)) return true;
    }
    return false;
}
