/*
 * Turns the polygon and mesh geoms of 3D objects into vertex and face arrays, splits faces into
 * triangles, and evaluates cubic curves. A full build checks that the geoms stay within the
 * object's points, copies the points at a scale, welds equal ones and notes which vertex each
 * point became; the face builder then translates the geoms' point numbers through those notes.
 * Index lists, face array and vertices are separate blocks, and the face count must stay in step
 * with them because disposal walks it. The two curve functions at the end share no state with the
 * rest.
 */
#include "skeleton/part_face_set.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/memory_manager.h"
#include "dance/dancer.h"
#include "skeleton/skeleton.h"

// The cleared block is what makes a new set valid: its counts start at 0, so appending can count
// up from nothing and deletion has no faces to walk.
pob_indexed_face_set_type* pob_indexed_face_set_create_f() {
    return reinterpret_cast<pob_indexed_face_set_type*>(mm_pointer_create_clear_f(sizeof(pob_indexed_face_set_type)));
}

void pob_indexed_faces_dispose(pob_indexed_face_type* faces, int32_t count) {
    if (!faces) return;
    // The lists go first, because they can be reached only through the array that is freed after
    // the loop. The count must not exceed the filled records, or stray pointers would be disposed.
    for (int32_t i = 0; i < count; ++i) mm_pointer_dispose(reinterpret_cast<char*>(faces[i].indices));
    mm_pointer_dispose(reinterpret_cast<char*>(faces));
}

// Frees the struct as well, so the set must itself be a memory-layer block and the pointer is dead
// afterwards. face_set_clear is the variant that keeps the struct.
void pob_delete_indexed_face_set(pob_indexed_face_set_type* set) {
    if (!set) return;
    pob_indexed_faces_dispose(set->faces, set->face_count);
    mm_pointer_dispose(reinterpret_cast<char*>(set->vertices));
    mm_pointer_dispose(reinterpret_cast<char*>(set));
}

// Part objects as indexed face sets ----------------------------------------------------------

namespace {

// Orders by x, then y, then z, so the welding map takes two points as one only when all three
// coordinates compare equal. There is no tolerance: (1, 2, 3) and (1, 2, 3.001) stay separate
// vertices.
struct CCoord3Less {
    bool operator()(const coord3& p, const coord3& q) const {
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        return p.z < q.z;
    }
};

template <class T>
T* face_set_block(int64_t count) {
    // The size is worked out in 64 bits because the allocator takes a 32-bit one. Null can
    // therefore mean a count of 0 or less, a block too large, or a failed allocation; callers for
    // whom 0 is legal must tell these apart.
    if (count <= 0 || count * int64_t{sizeof(T)} > INT32_MAX) return nullptr;
    return reinterpret_cast<T*>(mm_pointer_create(static_cast<int32_t>(count * int64_t{sizeof(T)})));
}

// Shrinks the block to `count` items. Shrinking only saves room: when it fails the larger block
// serves as well, so the block is kept.
template <class T>
void face_set_block_fit(T*& block, int32_t count) {
    // The count must not exceed the one the block was made with; that also keeps this 32-bit
    // product from overflowing.
    if (char* fitted = mm_pointer_realloc(reinterpret_cast<char*>(block), count * int32_t{sizeof(T)}))
        block = reinterpret_cast<T*>(fitted);
}

// A face of the listed indices (reversed when asked) appended; false when its list cannot be
// made (a face of 0 points stands in).
bool face_set_face_add(pob_indexed_face_set_type* set, std::initializer_list<int32_t> indices, const int32_t* index,
                       bool keep_winding) {
    // The slot is claimed before its list is allocated, so a failed face is still counted and
    // disposed with the others. Room is not checked here: the caller must have sized the face
    // array.
    pob_indexed_face_type& face = set->faces[set->face_count++];
    face = {0, face_set_block<int32_t>(static_cast<int64_t>(indices.size()))};
    if (!face.indices) return false;
    face.point_count = static_cast<int32_t>(indices.size());
    int32_t k = 0;
    // The index array translates an object point number into a welded vertex number. Reversed, the
    // four entries of a quad land in places 3, 2, 1, 0.
    for (int32_t i : indices) face.indices[keep_winding ? k : face.point_count - 1 - k] = index[i], ++k;
    return true;
}

// The faces of one geom appended (room was made for them).
bool face_set_geom_faces_add(O3_OBJECT_3D_HNDL object, int32_t g, pob_indexed_face_set_type* set, const int32_t* index,
                             bool keep_winding) {
    O3_OBJECT_GEOM_TYPE geom{};
    std::memcpy(&geom, dt_data_element_index_ptr_get_f((*object)->data[O3_POSITION_GEOMS], g), sizeof geom);
    if (geom.kind == O3_GEOM_KIND_POLYGON) {
        pob_indexed_face_type& face = set->faces[set->face_count++];
        face = {0, face_set_block<int32_t>(geom.point_count)};
        // A polygon of no points gets no list either, but that counts as success. Only a missing
        // list for a positive count is a failure.
        if (!face.indices) return geom.point_count <= 0;
        face.point_count = geom.point_count;
        for (int32_t k = 0; k < geom.point_count; ++k)
            face.indices[keep_winding ? k : geom.point_count - 1 - k] = index[geom.point_index + k];
        return true;
    }
    // Other kinds add no face, and that is not an error.
    if (geom.kind != O3_GEOM_KIND_MESH && geom.kind != O3_GEOM_KIND_MESH_2) return true;
    const POLY_MESH_GEOM_INFO_TYPE& m = geom.geom_info.mesh_info;
    const int32_t rows = m.nu, columns = m.nv, at = geom.point_index;
    // Mesh points lie row by row: with at = 10 and 4 columns, row 2, column 1 is point 10 + 2 * 4
    // + 1 = 19.
    auto p = [&](int32_t r, int32_t c) { return at + r * columns + c; };
    bool ok = true;
    // Joins the first row to the last, one quad per pair of neighbouring columns. A failure is
    // gathered in ok instead of returned, so the remaining quads are still built.
    if (m.vclosed)
        for (int32_t c = 0; c + 1 < columns; ++c)
            ok &=
                face_set_face_add(set, {p(0, c), p(0, c + 1), p(rows - 1, c + 1), p(rows - 1, c)}, index, keep_winding);
    for (int32_t r = 0; r + 1 < rows; ++r) {
        for (int32_t c = 0; c + 1 < columns; ++c)
            ok &= face_set_face_add(set, {p(r, c), p(r, c + 1), p(r + 1, c + 1), p(r + 1, c)}, index, keep_winding);
        // Joins the last column back to the first between rows r and r + 1; with 4 columns this
        // quad uses columns 3 and 0.
        if (m.uclosed)
            ok &= face_set_face_add(set, {p(r, columns - 1), p(r, 0), p(r + 1, 0), p(r + 1, columns - 1)}, index,
                                    keep_winding);
    }
    return ok;
}

// The faces a geom yields at most: its points (a polygon one, a mesh fewer quads than points).
int64_t face_set_faces_room(O3_OBJECT_3D_HNDL object) {
    int64_t room = 0;
    const int32_t geoms = o3_object_geom_count_get_f(object);
    for (int32_t g = 0; g < geoms; ++g) {
        O3_OBJECT_GEOM_TYPE geom{};
        std::memcpy(&geom, dt_data_element_index_ptr_get_f((*object)->data[O3_POSITION_GEOMS], g), sizeof geom);
        const int32_t rows = geom.geom_info.mesh_info.nu, columns = geom.geom_info.mesh_info.nv; // packed: copied
        // The estimate is generous: a 3 by 4 mesh closed both ways makes 6 + 3 + 2 = 11 quads and
        // gets room for 12 + 4 = 16. Kinds that yield no faces are counted like meshes too; the
        // surplus is trimmed after the build.
        room += geom.kind == O3_GEOM_KIND_POLYGON
                    ? 1
                    : int64_t{std::max(rows, 0)} * std::max(columns, 0) + std::max(columns, 0);
    }
    return room;
}

// Whether every geom's points (and every mesh's rows and columns) lie within the point count:
// part objects come from files and plug-ins.
bool face_set_geoms_within(O3_OBJECT_3D_HNDL object, int32_t points) {
    const int32_t geoms = o3_object_geom_count_get_f(object);
    for (int32_t g = 0; g < geoms; ++g) {
        O3_OBJECT_GEOM_TYPE geom{};
        std::memcpy(&geom, dt_data_element_index_ptr_get_f((*object)->data[O3_POSITION_GEOMS], g), sizeof geom);
        const int32_t rows = geom.geom_info.mesh_info.nu, columns = geom.geom_info.mesh_info.nv;
        int64_t used = geom.point_count;
        if (geom.kind == O3_GEOM_KIND_MESH || geom.kind == O3_GEOM_KIND_MESH_2) {
            // Each size is tested alone, since two negative ones would multiply to a plausible
            // positive count.
            if (rows < 0 || columns < 0) return false;
            used = int64_t{rows} * columns;
        } else if (geom.kind != O3_GEOM_KIND_POLYGON) {
            continue;
        }
        // face_set_geom_faces_add indexes without checks and relies on this test. A 3 by 4 mesh
        // starting at point 10 needs 22 points and is refused with 21. The sum is 64-bit, so a
        // huge start cannot wrap round.
        if (geom.point_index < 0 || used < 0 || geom.point_index + used > points) return false;
    }
    return true;
}

// Empties the set but keeps the struct, so the caller's pointer stays good. The reset at the end
// matters because a set may be cleared twice in one build, and the second pass must not see freed
// arrays.
void face_set_clear(pob_indexed_face_set_type* set) {
    pob_indexed_faces_dispose(set->faces, set->face_count);
    mm_pointer_dispose(reinterpret_cast<char*>(set->vertices));
    *set = {};
}

// Welds the points into the set and builds its faces; what the set held is released first.
bool face_set_fill(O3_OBJECT_3D_HNDL object, coord3* points, int32_t n, pob_indexed_face_set_type* set,
                   bool keep_winding) {
    face_set_clear(set);
    std::vector<int32_t> index(static_cast<size_t>(n));
    // Sized for the case that no two points are equal; the real count is known only after welding,
    // when the spare room is given back.
    set->vertices = face_set_block<coord3>(n);
    if (!set->vertices) return false;
    pob_create_indexed_list(points, set->vertices, n, &set->vertex_count, index.data());
    if (set->vertex_count < n) face_set_block_fit(set->vertices, set->vertex_count);
    // A failure here leaves the set partly filled; the callers decide whether to keep or delete
    // it.
    return pob_part_object_faces_get_f(object, set, points, index.data(), keep_winding);
}

coord3* face_set_unit_points_scaled(O3_OBJECT_3D_HNDL object, float factor) {
    const int32_t n = o3_object_points_count_get_f(object);
    const UN_COORD3* units = o3_object_unit_points_get_f(object);
    coord3* out = units ? face_set_block<coord3>(n) : nullptr;
    if (!out) return nullptr;
    for (int32_t i = 0; i < n; ++i) out[i] = {units[i].x * factor, units[i].y * factor, units[i].z * factor};
    return out;
}

// The points of an object in the face-set builders' checked form, or null.
bool face_set_object_usable(O3_OBJECT_3D_HNDL object) {
    return object && o3_object_geom_count_get_f(object) > 0 &&
           face_set_geoms_within(object, o3_object_points_count_get_f(object));
}

} // namespace

bool pob_create_indexed_list(const coord3* points, coord3* unique, int32_t n, int32_t* unique_count, int32_t* index) {
    std::map<coord3, int32_t, CCoord3Less> seen;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        // emplace leaves an existing entry alone, so a repeated point gets the number of its first
        // occurrence. Points A, B, A, C give the vertices A, B, C and the index 0, 1, 0, 2.
        auto [it, added] = seen.emplace(points[i], count);
        if (added) unique[count++] = points[i];
        index[i] = it->second;
    }
    *unique_count = count;
    return true;
}

bool pob_part_object_faces_get_f(O3_OBJECT_3D_HNDL object, pob_indexed_face_set_type* set, const coord3*,
                                 const int32_t* index, bool keep_winding) {
    if (!object || !set || !index || !face_set_geoms_within(object, o3_object_points_count_get_f(object))) return false;
    const int64_t room = face_set_faces_room(object) + set->face_count;
    auto* faces = face_set_block<pob_indexed_face_type>(room);
    // Without a new block the call still succeeds when the object has no faces to add, and the old
    // array stands as it was.
    if (!faces) return room == set->face_count;
    // Copying the records hands their index lists to the new array. Only the old array itself may
    // be freed next; pob_indexed_faces_dispose would also free lists still in use.
    if (set->face_count > 0) std::memcpy(faces, set->faces, sizeof(pob_indexed_face_type) * size_t(set->face_count));
    mm_pointer_dispose(reinterpret_cast<char*>(set->faces));
    set->faces = faces;
    bool ok = true;
    dt_data_lock((*object)->data[O3_POSITION_GEOMS]);
    const int32_t geoms = o3_object_geom_count_get_f(object);
    // A failed geom does not end the loop, so the unlock below is reached in either case.
    for (int32_t g = 0; g < geoms; ++g) ok &= face_set_geom_faces_add(object, g, set, index, keep_winding);
    dt_data_unlock((*object)->data[O3_POSITION_GEOMS]);
    if (set->face_count > 0) face_set_block_fit(set->faces, set->face_count);
    return ok;
}

bool pob_indexed_faces_with_scale_get_f(O3_OBJECT_3D_HNDL object, float scale, pob_indexed_face_set_type* set,
                                        bool keep_winding) {
    if (!set) return false;
    // Cleared before the object is looked at, so no earlier contents survive, whatever the result.
    // Unlike the two builders below, this one never deletes the set itself.
    face_set_clear(set);
    if (!object || o3_object_geom_count_get_f(object) == 0) return true;
    if (!face_set_object_usable(object)) return false;
    coord3* points = pob_float_points_with_scale_get_f(object, scale);
    if (!points) return false;
    const bool ok = face_set_fill(object, points, o3_object_points_count_get_f(object), set, keep_winding);
    mm_pointer_dispose(reinterpret_cast<char*>(points));
    return ok;
}

bool pob_indexed_faces_not_scaled_get_f(O3_OBJECT_3D_HNDL object, pob_indexed_face_set_type* set) {
    if (!set || !face_set_object_usable(object) || o3_object_points_count_get_f(object) <= 0) return false;
    // In 2.14 form 16384 stands for 1.0, so a stored 8192 becomes 0.5.
    coord3* points = face_set_unit_points_scaled(object, 1.0f / 16384.0f);
    bool ok = points && face_set_fill(object, points, o3_object_points_count_get_f(object), set, true);
    mm_pointer_dispose(reinterpret_cast<char*>(points));
    if (!ok) pob_delete_indexed_face_set(set);
    return ok;
}

bool pob_part_object_indexed_faces_get_f(O3_OBJECT_3D_HNDL object, DT_DATA_HNDL figure,
                                         pob_indexed_face_set_type* set) {
    if (!set) return false;
    // Null points stand for an unusable object as well as a failed conversion, so both end in the
    // same deletion below.
    coord3* points = face_set_object_usable(object) ? pob_part_object_float_points_get_f(object, figure) : nullptr;
    const bool ok = points && face_set_fill(object, points, o3_object_points_count_get_f(object), set, true);
    mm_pointer_dispose(reinterpret_cast<char*>(points));
    if (!ok) pob_delete_indexed_face_set(set);
    return ok;
}

coord3* pob_part_object_float_points_get_f(O3_OBJECT_3D_HNDL object, DT_DATA_HNDL figure) {
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(figure);
    if (!object || !skeleton || o3_object_points_count_get_f(object) <= 0) return nullptr;
    const float m = sk_skeleton_units_per_meter_get_f(skeleton);
    // With a unitize factor of 2 and 100 units per metre, a unit value of 8192 becomes 8192 * 2 /
    // 16384 / 100 = 0.01. Zero units per metre count as 1 to avoid dividing by zero.
    const float factor = sk_skeleton_unitize_scale_factor_get_f(skeleton) * (1.0f / 16384.0f) / (m != 0 ? m : 1.0f);
    o3_object_unit_points_lock(object);
    coord3* points = face_set_unit_points_scaled(object, factor);
    o3_object_unit_points_unlock(object);
    return points;
}

coord3* pob_float_points_with_scale_get_f(O3_OBJECT_3D_HNDL object, float scale) {
    const int32_t n = o3_object_points_count_get_f(object);
    if (!object || n <= 0) return nullptr;
    // Float points are in the object's own units already: the scale multiplies them as it does
    // the unit points.
    const coord3* floats = o3_object_points_get_f(object);
    // The float points serve only if their array really holds n elements; otherwise the unit
    // points are used. A failed allocation returns null without trying the unit points.
    if (floats && dt_data_element_count_get_f((*object)->data[O3_POSITION_POINTS]) >= n) {
        coord3* out = face_set_block<coord3>(n);
        if (out)
            for (int32_t i = 0; i < n; ++i) out[i] = {floats[i].x * scale, floats[i].y * scale, floats[i].z * scale};
        return out;
    }
    return face_set_unit_points_scaled(object, scale);
}

bool pob_face_set_triangulate_f(pob_indexed_face_set_type* set, pob_indexed_face_set_type** out) {
    if (!set || !out) return false;
    int64_t triangles = 0;
    for (int32_t f = 0; f < set->face_count; ++f) {
        if (set->faces[f].point_count < 3) return false;
        triangles += set->faces[f].point_count - 2;
    }
    // Each face adds at least 1, so the sums match only when every face has exactly 3 points. A
    // quad and a triangle give 3 against 2 faces. An empty set matches too and is handed back as
    // it is.
    if (triangles == set->face_count) {
        *out = set;
        return true;
    }
    pob_indexed_face_set_type* made = pob_indexed_face_set_create_f();
    if (!made) return false;
    made->vertices = face_set_block<coord3>(set->vertex_count);
    made->faces = face_set_block<pob_indexed_face_type>(triangles);
    if ((!made->vertices && set->vertex_count > 0) || !made->faces) {
        pob_delete_indexed_face_set(made);
        return false;
    }
    made->vertex_count = set->vertex_count;
    if (set->vertex_count > 0) std::memcpy(made->vertices, set->vertices, sizeof(coord3) * size_t(set->vertex_count));
    for (int32_t f = 0; f < set->face_count; ++f) {
        const pob_indexed_face_type& face = set->faces[f];
        // The fan starts at the face's first point: five points give (0, 1, 2), (0, 2, 3), (0, 3,
        // 4), which keeps the winding.
        for (int32_t k = 0; k + 2 < face.point_count; ++k)
            if (!face_set_face_add(made, {0, k + 1, k + 2}, face.indices, true)) {
                pob_delete_indexed_face_set(made);
                return false;
            }
    }
    // The old set goes only once the new one is complete, so every failure above leaves it intact.
    // After success the caller must continue with *out.
    pob_delete_indexed_face_set(set);
    *out = made;
    return true;
}

pob_path pob_set_curve_path_f(const coord3 points[4], const int16_t basis[4][4]) {
    pob_path path{};
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 4; ++k) {
            float sum = 0;
            for (int j = 0; j < 4; ++j) {
                const float c = axis == 0 ? points[j].x : axis == 1 ? points[j].y : points[j].z;
                sum += basis[k][j] * c;
            }
            // Row k of the basis yields one power of t, so y's t^2 term lands in slot 1 * 4 + 1 =
            // 5. For x values 0, 1, 2, 3 and a row -1, 3, -3, 1 the sum is 0 + 3 - 6 + 3 = 0.
            path.coefficients[axis * 4 + k] = sum;
        }
    return path;
}

int32_t pob_get_curve_points(const pob_path* path, int32_t n, coord3* out) {
    if (!path || !out || n <= 0) return 0;
    float t = 0;
    const float step = 1.0f / n;
    // For n = 4 the samples lie at 0, 0.25, 0.5 and 0.75. A caller that needs the end of the curve
    // must add it separately.
    for (int32_t i = 0; i < n; ++i, t += step) {
        float v[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float* c = path->coefficients + axis * 4;
            // Nested evaluation of the cubic without computing powers: coefficients 1, 0, 0, 2 at
            // t = 0.5 give 0.125 + 2 = 2.125.
            v[axis] = ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
        }
        out[i] = {v[0], v[1], v[2]};
    }
    return n;
}
