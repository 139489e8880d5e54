/*
 * Builds the geometry of 3D part objects, from boxes, cylinders, cones, spheres and bones to free
 * polygons, and moves, scales or remaps points already there. Every shape ends in
 * builder_faces_append, which puts new points behind the existing ones and adds one polygon geom
 * per face, so neighbouring faces hold their own copies of shared corners. Vertex numbers in the
 * face lists here count from 1, those of an indexed face set from 0. Edits of existing points go
 * through builder_points_change, and both routes bring the bounds up to date.
 */
#include "skeleton/part_object_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "quaternion/matrix_stack.h"

const coord3 pob_scale_default = {1.0f, 1.0f, 1.0f};

namespace {

using BuilderFace = std::vector<int32_t>; // vertex numbers

// Appends one polygon geom per face over new float points: face f's k-th point is
// point_of(f, k). False on a record failure.
template <class PointOf>
bool builder_faces_append(O3_OBJECT_3D_HNDL object, const std::vector<int32_t>& counts, PointOf point_of) {
    if (!object) return false;
    // Comparing the error count before and after also catches errors reported by calls whose
    // result is not looked at, such as the last one in this function.
    const int16_t errors = em_error_count_get_f();
    int32_t a = o3_object_points_count_get_f(object);
    int64_t total = a;
    // With 10 points present and counts of 4 and 3, the total is 17 and the new geoms start at
    // points 10 and 14. A negative count is treated as 0 here, in the copy and in the geom starts.
    for (int32_t c : counts) total += std::max(c, 0);
    if (total > INT32_MAX || o3_object_points_count_set_e(object, static_cast<int32_t>(total)) ||
        em_error_count_get_f() != errors)
        return false;
    o3_object_points_lock(object);
    // Fetched only after the array has grown, because growing may move it.
    coord3* points = o3_object_points_get_f(object);
    int32_t next = a;
    for (size_t f = 0; f < counts.size(); ++f)
        for (int32_t k = 0; k < counts[f]; ++k) points[next++] = point_of(f, k);
    o3_object_points_unlock(object);
    if (next > a) pob_part_object_bounds_calc(object);
    // Walks the counts in the same order as the copy above, so a is again the first point of each
    // face. If a geom cannot be added, the points already copied stay in the object.
    for (int32_t c : counts) {
        if (o3_object_geom_add_e(object, a, O3_GEOM_KIND_POLYGON)) return false;
        a += std::max(c, 0);
    }
    o3_object_geom_point_count_set(object);
    return em_error_count_get_f() == errors;
}

// Faces by 1-based vertex numbers into `vertices`, each point scaled per axis.
bool builder_numbered_faces_add(O3_OBJECT_3D_HNDL object, const std::vector<coord3>& vertices,
                                const std::vector<BuilderFace>& faces, const coord3& scale) {
    std::vector<int32_t> counts;
    for (const BuilderFace& f : faces) counts.push_back(static_cast<int32_t>(f.size()));
    return builder_faces_append(object, counts, [&](size_t f, int32_t k) {
        // Numbers start at 1, hence the subtraction. The lookup is not range-checked: each number
        // must lie between 1 and the size of the vertex list.
        const coord3& v = vertices[static_cast<size_t>(faces[f][static_cast<size_t>(k)] - 1)];
        return coord3{v.x * scale.x, v.y * scale.y, v.z * scale.z};
    });
}

// Applies `change` to every float point, then recomputes the bounds; false without points.
template <class Change>
bool builder_points_change(O3_OBJECT_3D_HNDL object, Change change) {
    const int32_t n = o3_object_points_count_get_f(object);
    // This first fetch only shows whether there are float points to edit; the pointer used for the
    // edit is taken again under the lock.
    coord3* points = object ? o3_object_points_get_f(object) : nullptr;
    if (!points || n <= 0) return false;
    o3_object_points_lock(object);
    points = o3_object_points_get_f(object);
    for (int32_t i = 0; i < n; ++i) change(points[i]);
    o3_object_points_unlock(object);
    pob_part_object_bounds_calc(object);
    return true;
}

// Works on its own copy. Reversing the order of the points makes a face look the other way.
BuilderFace builder_face_reversed(BuilderFace f) {
    std::reverse(f.begin(), f.end());
    return f;
}

// The caller owns the returned block, and null means the allocation failed. pob_free_face_type
// releases such lists along with their face array.
int32_t* builder_number_list(std::initializer_list<int32_t> numbers) {
    auto* list = reinterpret_cast<int32_t*>(mm_pointer_create(static_cast<int32_t>(numbers.size() * sizeof(int32_t))));
    if (list) std::copy(numbers.begin(), numbers.end(), list);
    return list;
}

} // namespace

O3_OBJECT_3D_HNDL pob_part_object_obj_create_f(int32_t) { return o3_object_create_f(); }

void pob_part_object_obj_free(O3_OBJECT_3D_HNDL object) { dt_data_dispose(object.as<DT_DATA_HEADER_TYPE_STRUCT>()); }

bool pob_part_object_vertices_faces_add_f(O3_OBJECT_3D_HNDL object, const coord3* vertices, int32_t,
                                          const pob_part_face_type* faces, int32_t face_count) {
    // A null face array is accepted only when there are no faces to read from it.
    if (!object || !vertices || (!faces && face_count > 0)) return false;
    std::vector<int32_t> counts;
    for (int32_t f = 0; f < face_count; ++f) counts.push_back(faces[f].point_count);
    return builder_faces_append(object, counts, [&](size_t f, int32_t k) {
        // The vertex count parameter is not consulted, so the caller must keep every number
        // between 1 and the number of vertices.
        const coord3& v = vertices[faces[f].vertices[k] - 1];
        return coord3{v.x * pob_scale_default.x, v.y * pob_scale_default.y, v.z * pob_scale_default.z};
    });
}

bool pob_part_object_indexed_face_set_add_f(O3_OBJECT_3D_HNDL object, const pob_indexed_face_set_type* set) {
    if (!object || !set) return false;
    std::vector<int32_t> counts;
    for (int32_t f = 0; f < set->face_count; ++f) counts.push_back(set->faces[f].point_count);
    // These indices count from 0 and are used as they stand. The set is only read and remains the
    // caller's.
    return builder_faces_append(object, counts,
                                [&](size_t f, int32_t k) { return set->vertices[set->faces[f].indices[k]]; });
}

bool pob_part_object_polygon_add(O3_OBJECT_3D_HNDL object, const coord3* points, int32_t n) {
    if (!points || n < 0) return false;
    BuilderFace face(static_cast<size_t>(n));
    // The polygon takes its points in the given order, so three points become the face 1, 2, 3.
    for (int32_t i = 0; i < n; ++i) face[static_cast<size_t>(i)] = i + 1;
    return builder_numbered_faces_add(object, std::vector<coord3>(points, points + n), {face}, pob_scale_default);
}

// The numbers pick the order in which the three points are stored, each from 1 to 3: {3, 2, 1}
// stores them backwards.
bool pob_part_object_triangle_add(O3_OBJECT_3D_HNDL object, const coord3 points[3], const int32_t vertices[3]) {
    if (!points || !vertices) return false;
    return builder_numbered_faces_add(object, std::vector<coord3>(points, points + 3),
                                      {{vertices[0], vertices[1], vertices[2]}}, pob_scale_default);
}

bool pob_part_object_cube_add(O3_OBJECT_3D_HNDL object, float x, float y, float z, int32_t) {
    if (!object) return false;
    // The sizes are half extents: x = 1 spans -1 to 1, an edge of 2. A size of zero or less
    // becomes 1.
    if (x <= 0) x = 1;
    if (y <= 0) y = 1;
    if (z <= 0) z = 1;
    const std::vector<coord3> v = {{-x, y, z}, {-x, y, -z}, {-x, -y, -z}, {-x, -y, z},
                                   {x, y, z},  {x, -y, z},  {x, -y, -z},  {x, y, -z}};
    // The faces lie at +z, -z, -x, +x, +y and -y in this order. The 8 corners become 24 stored
    // points, 4 for each face.
    const std::vector<BuilderFace> faces = {{6, 4, 1, 5}, {2, 3, 7, 8}, {4, 3, 2, 1},
                                            {8, 7, 6, 5}, {8, 5, 1, 2}, {4, 6, 7, 3}};
    return builder_numbered_faces_add(object, v, faces, pob_scale_default);
}

bool pob_part_object_cylinder_add_f(O3_OBJECT_3D_HNDL object, float radius, float height, bool bottom_cap, bool top_cap,
                                    int32_t sides, bool reverse) {
    const int32_t n = sides < 1 ? 8 : sides;
    std::vector<coord3> v(static_cast<size_t>(2 * n));
    for (int32_t j = 0; j < n; ++j) {
        const float a = (POB_FULL_TURN / n) * j;
        // Vertices 1 to n form the bottom ring and n + 1 to 2n the top ring, with the same angle
        // at the same place in both. The axis is y and the middle of the height lies at the
        // origin.
        v[static_cast<size_t>(j)] = {std::cos(a) * radius, -height / 2, std::sin(a) * radius};
        v[static_cast<size_t>(n + j)] = {std::cos(a) * radius, height / 2, std::sin(a) * radius};
    }
    std::vector<BuilderFace> faces;
    // Each side runs along the top and back along the bottom: with n = 8 the first is 9, 10, 2, 1.
    // The loop stops one side short because j + 2 would step out of the bottom ring.
    for (int32_t j = 0; j + 2 <= n; ++j) faces.push_back({n + j + 1, n + j + 2, j + 2, j + 1});
    // Closes the ring from the last edge back to the first: 16, 9, 1, 8 for n = 8.
    faces.push_back({2 * n, n + 1, 1, n});
    if (bottom_cap) {
        BuilderFace cap;
        for (int32_t j = 1; j <= n; ++j) cap.push_back(j);
        faces.push_back(cap);
    }
    if (top_cap) {
        BuilderFace cap;
        // Listed backwards so that the top cap faces up while the bottom cap, listed forwards,
        // faces down; both then look outwards like the sides.
        for (int32_t j = 2 * n; j >= n + 1; --j) cap.push_back(j);
        faces.push_back(cap);
    }
    if (reverse)
        for (BuilderFace& f : faces) f = builder_face_reversed(f);
    return builder_numbered_faces_add(object, v, faces, pob_scale_default);
}

bool pob_part_object_cylinder_add(O3_OBJECT_3D_HNDL object, float radius, float height, int32_t sides) {
    return pob_part_object_cylinder_add_f(object, radius, height, true, true, sides, false);
}

bool pob_part_object_cone_add_f(O3_OBJECT_3D_HNDL object, float radius, float height, bool base_cap, int32_t sides) {
    const int32_t n = sides <= 0 ? 8 : sides;
    std::vector<coord3> v(static_cast<size_t>(n + 1));
    for (int32_t j = 0; j < n; ++j) {
        const float a = (POB_FULL_TURN / n) * j;
        v[static_cast<size_t>(j)] = {std::cos(a) * radius, -height / 2, std::sin(a) * radius};
    }
    // The apex takes number n + 1, right after the base ring, and every side starts from it.
    v[static_cast<size_t>(n)] = {0, height / 2, 0};
    std::vector<BuilderFace> faces;
    for (int32_t j = 0; j + 2 <= n; ++j) faces.push_back({n + 1, j + 2, j + 1});
    // The side that wraps round: with n = 8 the loop ends at 9, 8, 7 and this adds 9, 1, 8.
    faces.push_back({n + 1, 1, n});
    if (base_cap) {
        BuilderFace cap;
        for (int32_t j = 1; j <= n; ++j) cap.push_back(j);
        faces.push_back(cap);
    }
    return builder_numbered_faces_add(object, v, faces, pob_scale_default);
}

bool pob_part_object_cone_add(O3_OBJECT_3D_HNDL object, float radius, float height, int32_t sides) {
    return pob_part_object_cone_add_f(object, radius, height, true, sides);
}

// Splits a triangle into four, depth times over, and stores the final ones. The corners must have
// unit length, since only the new midpoints are normalised here. The first failure stops the
// recursion, and triangles stored before it remain.
bool subdivide(O3_OBJECT_3D_HNDL object, const coord3 points[3], int32_t depth, bool reverse) {
    const coord3 &a = points[0], &b = points[1], &c = points[2];
    if (depth <= 0) {
        // The corners are stored as c, b, a by default and as a, b, c when reversed.
        const coord3 triangle[3] = {reverse ? a : c, b, reverse ? c : a};
        static constexpr int32_t numbers[3] = {1, 2, 3};
        return pob_part_object_triangle_add(object, triangle, numbers);
    }
    // The plain sum is enough for a midpoint: halving would change only its length, which
    // normalising replaces anyway, moving the point out onto the unit sphere.
    coord3 ab{a.x + b.x, a.y + b.y, a.z + b.z}, bc{b.x + c.x, b.y + c.y, b.z + c.z},
        ca{c.x + a.x, c.y + a.y, c.z + a.z};
    vector_normalize(&ab);
    vector_normalize(&bc);
    vector_normalize(&ca);
    // Three corner triangles and the middle one, all listed in the same turning direction as a, b,
    // c, so the winding holds at every depth.
    const coord3 parts[4][3] = {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}};
    for (const auto& part : parts)
        if (!subdivide(object, part, depth - 1, reverse)) return false;
    return true;
}

bool pob_part_object_sphere_add_f(O3_OBJECT_3D_HNDL object, float radius, int32_t depth, bool reverse) {
    if (!object) return false;
    // The icosahedron with a vertex at each pole, stored at radius 2 and normalised.
    coord3 v[12];
    // Heights of about 0.894 and ring radii of about 1.789 give 0.8 + 3.2 = 4, so the ring
    // vertices also lie at radius 2.
    const double ring = 2.0 / std::sqrt(5.0), across = 2.0 * std::sqrt(1.0 - 0.2);
    v[0] = {0, 0, 2};
    v[11] = {0, 0, -2};
    for (int i = 0; i < 5; ++i) {
        // The lower ring is turned by 36 degrees, so each of its vertices sits between two upper
        // ones: vertex 6 at 36 degrees lies between 1 at 0 and 2 at 72.
        const double upper = (72.0 * i) * 3.141592653589793 / 180.0,
                     lower = (36.0 + 72.0 * i) * 3.141592653589793 / 180.0;
        v[1 + i] = {float(across * std::cos(upper)), float(across * std::sin(upper)), float(ring)};
        v[6 + i] = {float(across * std::cos(lower)), float(across * std::sin(lower)), float(-ring)};
    }
    for (coord3& p : v) vector_normalize(&p);
    // Here the numbers index v directly, from 0. Five triangles meet at pole 0, ten form the belt
    // and five meet at pole 11.
    static constexpr int8_t triangles[20][3] = {{2, 0, 1},  {3, 0, 2},  {4, 0, 3},  {5, 0, 4},   {1, 0, 5},
                                                {2, 1, 6},  {7, 2, 6},  {3, 2, 7},  {8, 3, 7},   {4, 3, 8},
                                                {9, 4, 8},  {5, 4, 9},  {10, 5, 9}, {6, 1, 10},  {1, 5, 10},
                                                {6, 11, 7}, {7, 11, 8}, {8, 11, 9}, {9, 11, 10}, {10, 11, 6}};
    // Each triangle becomes 4 to the power of depth: a depth of 2 gives 20 * 16 = 320 triangles,
    // or 960 stored points.
    for (const auto& t : triangles) {
        const coord3 corners[3] = {v[t[0]], v[t[1]], v[t[2]]};
        if (!subdivide(object, corners, depth < 1 ? 0 : depth, reverse)) return false;
    }
    const coord3 scale{radius, radius, radius};
    pob_part_object_scale(object, &scale);
    return true;
}

bool pob_part_object_sphere_add(O3_OBJECT_3D_HNDL object, float radius, int32_t depth) {
    return pob_part_object_sphere_add_f(object, radius, depth, false);
}

bool pob_part_object_bone_add(O3_OBJECT_3D_HNDL object, float length, const coord3* direction) {
    if (!object || !direction) return false;
    // A spike along z: the start, a square of four corners at a tenth of the length, and the tip
    // at the full length.
    coord3 p[6] = {{0, 0, 0},           {0.1f, -0.1f, 0.1f},  {0.1f, 0.1f, 0.1f},
                   {-0.1f, 0.1f, 0.1f}, {-0.1f, -0.1f, 0.1f}, {0, 0, 1}};
    for (coord3& q : p) q = {q.x * length, q.y * length, q.z * length};
    coord3 d = *direction;
    vector_normalize(&d);
    // The spike already points along z, so the turn is skipped when the direction matches that
    // axis within 1e-4.
    if (std::fabs(d.x) > 1e-4f || std::fabs(d.y) > 1e-4f || std::fabs(d.z - 1.0f) > 1e-4f) {
        const coord3 z_axis{0, 0, 1};
        quaternion turn{};
        qt_align(&turn, &z_axis, &d);
        qt_xform(&turn, p, 6, p);
    }
    pob_indexed_face_type faces[8];
    // Four triangles join the square to the start, point 0, and four join it to the tip, point 5.
    int32_t corners[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {5, 1, 4}, {5, 4, 3}, {5, 3, 2}, {5, 2, 1}};
    for (int f = 0; f < 8; ++f) faces[f] = {3, corners[f]};
    // The set borrows arrays on the stack, which works because the call only reads it. It must
    // never reach pob_delete_indexed_face_set.
    const pob_indexed_face_set_type set{8, faces, 6, p};
    return pob_part_object_indexed_face_set_add_f(object, &set);
}

bool pob_part_object_offset(O3_OBJECT_3D_HNDL object, float x, float y, float z) {
    return builder_points_change(object, [&](coord3& p) { p = {p.x + x, p.y + y, p.z + z}; });
}

bool pob_part_object_scale(O3_OBJECT_3D_HNDL object, const coord3* scale) {
    if (!scale) return false;
    return builder_points_change(object, [&](coord3& p) { p = {p.x * scale->x, p.y * scale->y, p.z * scale->z}; });
}

void pob_part_object_axis_map(O3_OBJECT_3D_HNDL object, int16_t x_source, int16_t y_source, int16_t z_source,
                              int16_t x_sign, int16_t y_sign, int16_t z_sign) {
    const int16_t sources[3] = {x_source, y_source, z_source}, signs[3] = {x_sign, y_sign, z_sign};
    builder_points_change(object, [&](coord3& p) {
        // The old values are copied first, so axes can be swapped without reading one already
        // overwritten. Sources 0, 2, 1 with signs 1, 1, -1 turn (1, 2, 3) into (1, 3, -2).
        const float old[3] = {p.x, p.y, p.z};
        float out[3];
        for (int k = 0; k < 3; ++k) {
            // A source outside 0 to 2 falls back to x. Below, only a negative sign flips the
            // value; a sign of 0 keeps it.
            const float v = old[sources[k] >= 0 && sources[k] <= 2 ? sources[k] : 0];
            out[k] = signs[k] < 0 ? -v : v;
        }
        p = {out[0], out[1], out[2]};
    });
}

bool pob_part_object_scale_center_orientation(O3_OBJECT_3D_HNDL object, const coord3* scale, const coord3* center,
                                              const quaternion* orientation) {
    if (!scale || !center || !orientation || o3_object_points_count_get_f(object) <= 0) return false;
    // The transform given last acts on points first: scale, turn, move by c; then move back
    // and turn back, which leaves the scale about the origin.
    mx_push();
    mx_identity();
    mx_translate(center->x, center->y, center->z);
    qt_multmatrix(orientation);
    mx_scale(scale->x, scale->y, scale->z);
    builder_points_change(object, [](coord3& p) { mx_xform(&p, 1, &p); });
    quaternion back = *orientation;
    // Negating w alone gives the inverse turn: the result is the conjugate with all signs flipped,
    // and a quaternion and its negative describe the same rotation. The orientation must have unit
    // length for this.
    back.w = -back.w;
    mx_identity();
    qt_multmatrix(&back);
    mx_translate(-center->x, -center->y, -center->z);
    builder_points_change(object, [](coord3& p) { mx_xform(&p, 1, &p); });
    mx_pop();
    return true;
}

void pob_part_object_bounds_calc(O3_OBJECT_3D_HNDL object) {
    const int32_t n = o3_object_points_count_get_f(object);
    const coord3* points = object ? o3_object_points_get_f(object) : nullptr;
    if (!points || n <= 0) return;
    // Starting from the first point instead of zero keeps the origin out of the box: x values 5
    // and 7 give 5 to 7, not 0 to 7. An object without points keeps its former bounds.
    coord3 corners[2] = {points[0], points[0]};
    for (int32_t i = 1; i < n; ++i) {
        corners[0] = {std::min(corners[0].x, points[i].x), std::min(corners[0].y, points[i].y),
                      std::min(corners[0].z, points[i].z)};
        corners[1] = {std::max(corners[1].x, points[i].x), std::max(corners[1].y, points[i].y),
                      std::max(corners[1].z, points[i].z)};
    }
    o3_object_bounds_set(object, corners);
}

coord3 set_vertex(float x, float y, float z) { return {x, y, z}; }
int32_t* set_face3(int32_t a, int32_t b, int32_t c) { return builder_number_list({a, b, c}); }
int32_t* set_face4(int32_t a, int32_t b, int32_t c, int32_t d) { return builder_number_list({a, b, c, d}); }
// Same corners as set_face3 in the opposite order, for a face that looks the other way. Each call
// makes a new list.
int32_t* set_face3_reverse(int32_t a, int32_t b, int32_t c) { return builder_number_list({c, b, a}); }
int32_t* set_face4_reverse(int32_t a, int32_t b, int32_t c, int32_t d) { return builder_number_list({d, c, b, a}); }

// Each vertex list and the array itself must be separate memory-layer blocks, so lists on the
// stack must not be passed here.
void pob_free_face_type(pob_part_face_type* faces, int32_t count) {
    if (!faces) return;
    for (int32_t i = 0; i < count; ++i) mm_pointer_dispose(reinterpret_cast<char*>(faces[i].vertices));
    mm_pointer_dispose(reinterpret_cast<char*>(faces));
}
