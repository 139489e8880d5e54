/*
 * Builds polygon meshes for drawing and export and gives them normals, texture coordinates and
 * triangles. A set is filled polygon by polygon or by a builder that takes over finished arrays;
 * the creation functions then compute normals, split polygons into triangles and, for textured
 * parts, work out texture coordinates, in that order. Positions, vertex normals and texture
 * coordinates are parallel arrays reached through the face indices, so a vertex split along a
 * texture seam is added to each array in use. The last functions cache a set on model data, export
 * one as a plain struct, or build one for each geometry of a skeleton.
 */
#include "render/indexed_face_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dancer.h"
#include "render/pixmap.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton.h"

namespace {

constexpr double IFS_PI = 3.141592653589793;
constexpr double IFS_TWO_PI = 6.283185307169586;

// Grows a memory-layer array to `count` entries of T (new entries cleared); false, array kept,
// when out of memory.
template <class T>
bool ifs_array_grow(T*& array, int32_t old_count, int64_t count) {
    // A count of 0 also answers true and leaves a null array null, so success alone does not mean
    // there is memory behind the pointer.
    if (count <= old_count) return true;
    // The size is worked out in 64 bits because the memory layer takes a 32-bit byte count. For
    // 12-byte entries the limit is 178956970 of them.
    if (count * int64_t{sizeof(T)} > INT32_MAX) return false;
    char* block = array ? mm_pointer_realloc(reinterpret_cast<char*>(array), static_cast<int32_t>(count * sizeof(T)))
                        : mm_pointer_create_clear_f(static_cast<int32_t>(count * sizeof(T)));
    if (!block) return false;
    // Clearing matters most for faces: allocate_indices_f releases whatever index pointer a slot
    // holds, so a new slot has to start out null.
    std::memset(block + int64_t{old_count} * sizeof(T), 0, static_cast<size_t>(count - old_count) * sizeof(T));
    array = reinterpret_cast<T*>(block);
    return true;
}

template <class T>
void ifs_array_release(T*& array) {
    mm_pointer_dispose(reinterpret_cast<char*>(array));
    array = nullptr;
}

template <class T>
T* ifs_array_copy(const T* from, int32_t count) {
    // Null stands both for nothing to copy and for out of memory. A caller that must tell them
    // apart checks the count as well, as indexed_face_set_get_f does.
    if (!from || count <= 0) return nullptr;
    T* to = nullptr;
    if (!ifs_array_grow(to, 0, count)) return nullptr;
    std::memcpy(to, from, sizeof(T) * static_cast<size_t>(count));
    return to;
}

coord3 ifs_vector_minus(const coord3& a, const coord3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// (B - C) x (A - B), normalised; a very short one is enlarged and normalised again.
coord3 ifs_triangle_normal(const coord3& a, const coord3& b, const coord3& c) {
    // The result points to the side from which a, b, c run clockwise: (0,0,0), (1,0,0), (0,1,0)
    // gives (0,0,-1).
    const coord3 bc = ifs_vector_minus(b, c), ab = ifs_vector_minus(a, b);
    coord3 n{};
    vector_cross(&n, &bc, &ab);
    // The cross product shrinks with the square of the edges: a right triangle with two sides of
    // 0.005 gives a length of only 0.000025, below this limit although the triangle is a proper
    // one.
    if (vector_normalize(&n) < 1e-4f) {
        n = {n.x * 100, n.y * 100, n.z * 100};
        vector_normalize(&n);
    }
    return n;
}

// Meshes whose material face sets were logged: the lines go to the log for a mesh's first set
// only, not for every frame drawn.
std::unordered_set<uint32_t> ifs_material_logged;

// Only asks, without recording. ifs_indexed_face_set_create_for_material_f enters the mesh number
// after its build, so the lines of both functions appear for the first set.
bool ifs_material_log_first(gmt_geometry_hndl_type mesh) { return !ifs_material_logged.count(mesh.number()); }

} // namespace

// Faces ---------------------------------------------------------------------------------------

fac_face_class* fac_face_create_f() { return new fac_face_class; }

void fac_face_class::dispose() {
    ifs_array_release(points_);
    obc_object_class::dispose();
}

// n is the number of entries to add, not the new total. count_ stays as it is, since only the room
// grows.
bool fac_face_class::allocate_f(int32_t n) {
    if (n <= 0) return true;
    if (!ifs_array_grow(points_, room_, int64_t{room_} + n)) return false;
    room_ += n;
    return true;
}

bool fac_face_class::vertex_add_f(const coord3* point) {
    // Full room is doubled, starting at 4 (4, 8, 16), which keeps reallocations few when points
    // arrive one at a time.
    if (!point || (count_ == room_ && !allocate_f(std::max(4, room_)))) return false;
    points_[count_++] = *point;
    return true;
}

bool fac_face_class::face_add_f(const coord3* points, int32_t count) {
    // Comparing with the free room avoids the sum count_ + count, which could overflow. Only the
    // shortfall is allocated: with room 8, 6 points held and 5 to add, the room grows by 3.
    if (!points || count < 0 || (count > room_ - count_ && !allocate_f(count - (room_ - count_)))) return false;
    std::copy(points, points + count, points_ + count_);
    count_ += count;
    return true;
}

bool fac_face_class::face_add_f(const fac_face_class* face) { return face && face_add_f(face->points_, face->count_); }

// The face stays usable afterwards: with room_ back at 0, the next added point allocates a new
// array.
void fac_face_class::face_delete() {
    ifs_array_release(points_);
    count_ = room_ = 0;
}

// The pointer leads into the face's own array, so it holds only until that array grows or is
// released.
const coord3* fac_face_class::vertex_get_f(int32_t i) const { return i >= 0 && i < count_ ? &points_[i] : nullptr; }

// This is the mean of the corner points, not the centre of the area, so closely spaced corners
// pull it towards them. A face without points leaves out unchanged.
void fac_face_class::center_get_f(coord3* out) const {
    if (!out || count_ == 0) return;
    coord3 sum{};
    for (int32_t i = 0; i < count_; ++i) sum = {sum.x + points_[i].x, sum.y + points_[i].y, sum.z + points_[i].z};
    *out = {sum.x / count_, sum.y / count_, sum.z / count_};
}

bool fac_face_class::reverse_orientation_f() {
    // The whole list is turned round, so the former last point becomes vertex 0 and normal_get_f
    // then reads a different set of three points.
    std::reverse(points_, points_ + count_);
    return true;
}

// The first three points alone decide the normal; later ones have no influence. A very short
// product gets no second attempt here, unlike in ifs_triangle_normal.
bool fac_face_class::normal_get_f(coord3* out) const {
    if (!out || count_ < 3) return false;
    const coord3 bc = ifs_vector_minus(points_[1], points_[2]), ab = ifs_vector_minus(points_[0], points_[1]);
    vector_cross(out, &bc, &ab);
    vector_normalize(out);
    return true;
}

namespace {
// The sum of P x Q over the face's edges, closing from the last point to the first.
coord3 ifs_edge_cross_sum(const coord3* points, int32_t count) {
    // For a flat closed polygon the parts that depend on the origin cancel out, leaving a vector
    // at right angles to the plane with twice the area as its length. The unit square (0,0),
    // (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2 along z, hence an area of 1.
    coord3 s{};
    for (int32_t i = 0; i < count; ++i) {
        coord3 c{};
        vector_cross(&c, &points[i], &points[(i + 1) % count]);
        s = {s.x + c.x, s.y + c.y, s.z + c.z};
    }
    return s;
}
} // namespace

bool fac_face_class::orientation_get_f() const {
    coord3 n{};
    if (!normal_get_f(&n)) return false;
    const coord3 s = ifs_edge_cross_sum(points_, count_);
    return n.x * s.x + n.y * s.y + n.z * s.z >= 0;
}

float fac_face_class::area_get_f() const {
    // -1 marks too few points. Two points are let through and give 0, because P x Q and Q x P
    // cancel.
    if (count_ < 2) return -1;
    const coord3 s = ifs_edge_cross_sum(points_, count_);
    return vector_length(&s) / 2;
}

// Twice the signed area of the triangle seen in the xy plane; z is ignored. It is positive when a,
// b, c run counterclockwise with x to the right and y up: (0,0), (1,0), (0,1) gives 1. Points in
// one line give 0.
float determinant(const coord3* a, const coord3* b, const coord3* c) {
    return (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
}

// Face sets: storage -----------------------------------------------------------------------

ifs_indexed_face_set_class* ifs_indexed_face_set_new_f() { return new ifs_indexed_face_set_class; }

void ifs_indexed_face_set_class::dispose() {
    delete_indexed_face_set_f();
    obc_object_class::dispose();
}

bool ifs_indexed_face_set_class::delete_indexed_face_set_f() {
    // The faces go first, while face_count_ still tells how many index lists there are to free.
    pob_indexed_faces_dispose(faces_, face_count_);
    faces_ = nullptr;
    ifs_array_release(vertices_);
    ifs_array_release(undeformed_);
    ifs_array_release(vertex_normals_);
    ifs_array_release(face_normals_);
    ifs_array_release(uv_);
    vertex_count_ = vertex_room_ = face_count_ = face_room_ = uv_count_ = 0;
    triangulated_ = false;
    // The answer reflects the error stack, so an error raised before this call also gives false,
    // although the arrays are gone by then.
    return !em_error_occurred_f();
}

// Adds room for n more vertices. Only the positions grow; normals and texture coordinates have
// arrays of their own, sized when they are calculated.
bool ifs_indexed_face_set_class::allocate_vertices_f(int32_t n) {
    if (n <= 0) return true;
    if (!ifs_array_grow(vertices_, vertex_room_, int64_t{vertex_room_} + n)) return false;
    vertex_room_ += n;
    return true;
}

bool ifs_indexed_face_set_class::allocate_faces_f(int32_t n) {
    if (n <= 0) return true;
    if (!ifs_array_grow(faces_, face_room_, int64_t{face_room_} + n)) return false;
    face_room_ += n;
    return true;
}

bool ifs_indexed_face_set_class::allocate_indices_f(int32_t n) {
    // Works on the slot just past the counted faces, so that slot must already have room. The face
    // is not part of the set until polygon_add_f raises face_count_.
    if (face_count_ >= face_room_ || n < 0) return false;
    ifs_face_type& face = faces_[face_count_];
    ifs_array_release(face.indices);
    // Zeroed before the allocation, so a failure leaves an empty slot and not a count without
    // indices.
    face.point_count = 0;
    if (n > 0 && !ifs_array_grow(face.indices, 0, n)) return false;
    face.point_count = n;
    return true;
}

bool ifs_indexed_face_set_class::initialize_f() {
    // Arrays that exist are kept, whatever their size; a missing one gets room for a single entry.
    return (faces_ || allocate_faces_f(1)) && (vertices_ || allocate_vertices_f(1));
}

// Takes over the set's arrays (the set itself is freed).
bool ifs_indexed_face_set_class::adopt(pob_indexed_face_set_type* set) {
    if (!set) return false;
    vertices_ = set->vertices;
    // The arrays arrive exactly full, so room equals count and the next added vertex or face has
    // to allocate.
    vertex_count_ = vertex_room_ = set->vertex_count;
    faces_ = set->faces;
    face_count_ = face_room_ = set->face_count;
    // Detached before the delete below, which would otherwise take the arrays this object has just
    // taken over.
    set->vertices = nullptr;
    set->faces = nullptr;
    set->face_count = set->vertex_count = 0;
    pob_delete_indexed_face_set(set);
    // The texture mappings read their extent and centre from the bounds, so these have to match
    // the new vertices.
    bounds_calc();
    return true;
}

// Answers the index of an equal vertex if there is one, so neighbouring polygons share corners:
// the 24 corners of a cube's six quads end up as 8 vertices. The comparison is exact, with no
// tolerance, and the search runs through all vertices, so the cost of building a set grows with
// the square of its size. -1 means null or out of memory.
int32_t ifs_indexed_face_set_class::vertex_add_f(const coord3* point) {
    if (!point) return -1;
    for (int32_t i = 0; i < vertex_count_; ++i)
        if (vertices_[i].x == point->x && vertices_[i].y == point->y && vertices_[i].z == point->z) return i;
    if (vertex_count_ == vertex_room_ && !allocate_vertices_f(std::max(16, vertex_room_))) return -1;
    vertices_[vertex_count_] = *point;
    return vertex_count_++;
}

bool ifs_indexed_face_set_class::polygon_add_f(const coord3* points, int32_t count) {
    // The order of the tests matters: a free face slot has to exist before allocate_indices_f can
    // fill it.
    if (!points || count < 0 || (face_count_ == face_room_ && !allocate_faces_f(std::max(16, face_room_))) ||
        !allocate_indices_f(count))
        return false;
    ifs_face_type& face = faces_[face_count_];
    for (int32_t k = 0; k < count; ++k)
        if ((face.indices[k] = vertex_add_f(&points[k])) < 0) return false;
    ++face_count_;
    // A new polygon may have more than three corners, so the cached answer of is_triangulated_f is
    // dropped. The bounds are not updated here; bounds_calc has to run before a texture mapping
    // uses them.
    triangulated_ = false;
    return true;
}

bool ifs_indexed_face_set_class::polygon_add_f(const fac_face_class* face) {
    if (!face) return false;
    // Points and lines are left out and count as success, because a single such face would make
    // fan_triangulate_f refuse the whole set.
    if (face->num_vertices_get_f() < 3) return true;
    return polygon_add_f(face->vertex_get_f(0), face->num_vertices_get_f());
}

bool ifs_indexed_face_set_class::triangle_add_f(const coord3 points[3]) { return polygon_add_f(points, 3); }

bool ifs_indexed_face_set_class::triangle_add_f(const coord3* a, const coord3* b, const coord3* c) {
    if (!a || !b || !c) return false;
    const coord3 points[3] = {*a, *b, *c};
    return polygon_add_f(points, 3);
}

// Stops at the first polygon that fails, a null entry included, and keeps those added before it. A
// count of 0 or less adds nothing and answers true.
bool ifs_indexed_face_set_class::polygons_add_f(fac_face_class* const* faces, int32_t count) {
    if (!faces) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!polygon_add_f(faces[i])) return false;
    return true;
}

// Builders ------------------------------------------------------------------------------------

bool ifs_indexed_face_set_class::build_indexed_face_set_f(O3_OBJECT_3D_HNDL part, float scale) {
    // adopt overwrites the array pointers, so a set that already has faces or vertices is refused,
    // here and in the other builders.
    if (face_count_ > 0 || vertex_count_ > 0) return false;
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    if (!set || !pob_indexed_faces_with_scale_get_f(part, scale, set, counter_clockwise_)) {
        pob_delete_indexed_face_set(set);
        return false;
    }
    return adopt(set);
}

// Keeps each point of the part as a vertex of its own, without merging equal ones, so vertex i
// stays point i. Custom texture coordinates depend on this, since they are matched to vertices by
// position in the list.
bool ifs_indexed_face_set_class::build_unindexed_face_set_f(O3_OBJECT_3D_HNDL part, float scale) {
    if (face_count_ > 0 || vertex_count_ > 0) return false;
    // A part without geometry is a success with an empty set; ifs_indexed_face_set_create_f drops
    // the set afterwards because it is empty.
    if (o3_object_geom_count_get_f(part) == 0) return true;
    const int32_t n = o3_object_points_count_get_f(part);
    coord3* points = pob_float_points_with_scale_get_f(part, scale);
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    std::vector<int32_t> identity(static_cast<size_t>(std::max(n, 0)));
    // The face reader takes a table from point number to vertex number; with no merging, each
    // point maps to itself.
    for (int32_t i = 0; i < n; ++i) identity[static_cast<size_t>(i)] = i;
    if (!points || !set || !pob_part_object_faces_get_f(part, set, points, identity.data(), counter_clockwise_)) {
        mm_pointer_dispose(reinterpret_cast<char*>(points));
        pob_delete_indexed_face_set(set);
        return false;
    }
    set->vertices = points;
    set->vertex_count = n;
    return adopt(set);
}

// The scale is not used for a mesh. A null set from the mesh layer comes back as false through
// adopt.
bool ifs_indexed_face_set_class::build_indexed_face_set_f(gmt_geometry_hndl_type mesh, float) {
    if (face_count_ > 0 || vertex_count_ > 0) return false;
    return adopt(gmt_geometry_mesh_index_face_set_create_f(mesh));
}

bool ifs_indexed_face_set_class::build_material_indexed_face_set_f(gmt_geometry_hndl_type mesh,
                                                                   gmt_geometry_layer_hndl_type layer, int32_t material,
                                                                   const ifs_indexed_face_set_class* source) {
    if (face_count_ > 0 || vertex_count_ > 0 || !source) return false;
    pob_indexed_face_type* faces = nullptr;
    int32_t count = 0;
    if (!gmt_geometry_mesh_material_faces_create_f(mesh, layer, material, &faces, &count)) return false;
    // All the source's vertices are copied, not only those the material uses, so the face indices
    // fit without renumbering. The positions are the ones the source holds at this moment.
    coord3* vertices = ifs_array_copy(source->vertices_, source->vertex_count_);
    // Faces naming vertices the source does not have are refused: the meshes may differ.
    bool inside = vertices != nullptr;
    for (int32_t f = 0; f < count && inside; ++f)
        for (int32_t k = 0; k < faces[f].point_count && inside; ++k)
            inside = faces[f].indices[k] >= 0 && faces[f].indices[k] < source->vertex_count_;
    // Neither array belongs to the object yet, so both are freed here. An empty source ends up
    // here as well, because its copy is null.
    if (!inside) {
        pob_indexed_faces_dispose(faces, count);
        mm_pointer_dispose(reinterpret_cast<char*>(vertices));
        return false;
    }
    vertices_ = vertices;
    vertex_count_ = vertex_room_ = source->vertex_count_;
    faces_ = faces;
    face_count_ = face_room_ = count;
    if (ifs_material_log_first(mesh))
        em_log_printf(" build_material_indexed_face_set_f m_num_faces %ld m_face_set %ld ",
                      static_cast<long>(face_count_), static_cast<long>(reinterpret_cast<intptr_t>(faces_)));
    // The bounds cover all copied vertices, including those no face of this material uses.
    bounds_calc();
    return true;
}

// Normals -------------------------------------------------------------------------------------

void ifs_indexed_face_set_class::face_normals_calc() {
    if (!face_normals_) return;
    for (int32_t f = 0; f < face_count_; ++f) {
        const ifs_face_type& face = faces_[f];
        // Faces with fewer than three points have no plane; they keep the zero normal from the
        // cleared array.
        if (face.point_count < 3) continue;
        face_normals_[f] =
            ifs_triangle_normal(vertices_[face.indices[0]], vertices_[face.indices[1]], vertices_[face.indices[2]]);
    }
}

void ifs_indexed_face_set_class::vertex_normals_calc() {
    if (!vertex_normals_) return;
    // Each vertex sums the unit normals of the faces that use it and is then normalised, so small
    // faces weigh as much as large ones. At the corner of a cube with shared vertices, three
    // normals at right angles give components of about 0.577 in size. The face normals must be
    // ready before this runs.
    std::fill(vertex_normals_, vertex_normals_ + vertex_count_, coord3{0, 0, 0});
    for (int32_t f = 0; f < face_count_ && face_normals_; ++f)
        for (int32_t k = 0; k < faces_[f].point_count; ++k) {
            coord3& n = vertex_normals_[faces_[f].indices[k]];
            n = {n.x + face_normals_[f].x, n.y + face_normals_[f].y, n.z + face_normals_[f].z};
        }
    for (int32_t i = 0; i < vertex_count_; ++i) vector_normalize(&vertex_normals_[i]);
}

bool ifs_indexed_face_set_class::normals_calc_f() {
    ifs_array_release(face_normals_);
    ifs_array_release(vertex_normals_);
    // Both arrays are sized to the present counts, so this belongs after the last vertex and face
    // have been added.
    if (!ifs_array_grow(face_normals_, 0, face_count_) || !ifs_array_grow(vertex_normals_, 0, vertex_count_))
        return false;
    face_normals_calc();
    vertex_normals_calc();
    return true;
}

// Takes ownership of normals in each case: the array is either kept or disposed of, and the caller
// must not use it again. A missing array or a count that does not fit the binding falls back to
// calculated normals.
bool ifs_indexed_face_set_class::normals_set_f(int32_t count, coord3* normals, int8_t binding) {
    ifs_array_release(face_normals_);
    ifs_array_release(vertex_normals_);
    auto calculated = [&] {
        mm_pointer_dispose(reinterpret_cast<char*>(normals));
        return normals_calc_f();
    };
    switch (binding) {
    case JON_BINDING_TYPE_FACE:
        if (count != face_count_ || !normals) return calculated();
        // The face normals are kept as given, and the vertex normals are averaged from them.
        face_normals_ = normals;
        if (!ifs_array_grow(vertex_normals_, 0, vertex_count_)) return false;
        vertex_normals_calc();
        return true;
    case JON_BINDING_TYPE_VERTEX:
        if (count != vertex_count_ || !normals) return calculated();
        vertex_normals_ = normals;
        return true;
    // One normal serves the whole object, so it is copied to each vertex and the single-entry
    // array is freed.
    case JON_BINDING_TYPE_OBJECT: {
        if (count != 1 || !normals) return calculated();
        const coord3 n = normals[0];
        mm_pointer_dispose(reinterpret_cast<char*>(normals));
        if (!ifs_array_grow(vertex_normals_, 0, vertex_count_)) return false;
        std::fill(vertex_normals_, vertex_normals_ + vertex_count_, n);
        return true;
    }
    // An unknown binding still counts as success, but leaves the set without normals.
    default: mm_pointer_dispose(reinterpret_cast<char*>(normals)); return true;
    }
}

// Texture coordinates -------------------------------------------------------------------------

bool ifs_indexed_face_set_class::allocate_texture_indices_f() {
    // Leaves uv_count_ at 0 until the coordinates are filled in, so a half-made mapping is not
    // taken for a complete one.
    ifs_array_release(uv_);
    uv_count_ = 0;
    return ifs_array_grow(uv_, 0, vertex_count_);
}

// Takes over the array, which must come from the memory layer because ifs_array_release frees it
// later. Null removes the mapping.
void ifs_indexed_face_set_class::uv_mapping_set_f(int32_t count, coord2* coordinates) {
    ifs_array_release(uv_);
    uv_ = coordinates;
    uv_count_ = coordinates ? count : 0;
}

template <class F>
bool ifs_indexed_face_set_class::uv_each(F uv) {
    // Calls uv with each vertex and the centre of the bounds, so bounds_calc must have run on the
    // present vertices.
    if (!allocate_texture_indices_f()) return false;
    coord3 c{};
    object_center_get(&c);
    for (int32_t i = 0; i < vertex_count_; ++i) uv_[i] = uv(vertices_[i], c);
    uv_count_ = vertex_count_;
    return true;
}

bool ifs_indexed_face_set_class::cylindrical_yaxis_uv_calc_f() {
    // A flat object has no height; 1 stands in to avoid a division by zero, and v is then 0
    // throughout.
    const float h = bounds_[1].y - bounds_[0].y == 0 ? 1 : bounds_[1].y - bounds_[0].y;
    const float low = bounds_[0].y;
    // u is the angle round the y axis as a fraction of a turn: 0.25 towards -z, 0.5 towards +x,
    // 0.75 towards +z, with the jump from 1 to 0 at -x. v rises from 0 at the lowest point to 1 at
    // the highest.
    return uv_each([&](const coord3& p, const coord3& c) {
               return coord2{float((std::atan2(double(p.z - c.z), double(p.x - c.x)) + IFS_PI) / IFS_TWO_PI),
                             (p.y - low) / h};
           }) &&
           eliminate_texture_wrap_f();
}

bool ifs_indexed_face_set_class::spherical_uv_calc_f() {
    // u runs round the y axis as in the cylindrical mapping. v comes from the elevation: 0
    // straight below the centre, 0.5 level with it and 1 straight above.
    return uv_each([](const coord3& p, const coord3& c) {
               const coord3 d = ifs_vector_minus(p, c);
               float r = vector_length(&d);
               // A vertex exactly at the centre has no direction; a radius of 1 avoids dividing 0
               // by 0 and gives it the coordinates (0.5, 0.5).
               if (r == 0) r = 1;
               return coord2{float((std::atan2(double(d.z), double(d.x)) + IFS_PI) / IFS_TWO_PI),
                             float(std::asin(double(d.y / r)) / IFS_PI + 0.5)};
           }) &&
           eliminate_texture_wrap_f();
}

bool ifs_indexed_face_set_class::decal_yaxis_uv_calc_f() {
    const float w = bounds_[1].x - bounds_[0].x == 0 ? 1 : bounds_[1].x - bounds_[0].x;
    const float d = bounds_[1].z - bounds_[0].z == 0 ? 1 : bounds_[1].z - bounds_[0].z;
    const coord3 low = bounds_[0];
    return uv_each([&](const coord3& p, const coord3& c) {
        const coord2 uv{(p.x - low.x) / w, (p.z - low.z) / d};
        // Vertices above the centre get both coordinates negated. At a quarter of the width and
        // depth that is (-0.25, -0.25), which a repeating texture reads as (0.75, 0.75). A flat
        // projection has no angular seam, so no wrap step follows.
        return p.y - c.y > 0 ? coord2{-uv.x, -uv.y} : uv;
    });
}

// The same projection along z, with x and y spanning the texture and the half in front of the
// centre, towards +z, negated.
bool ifs_indexed_face_set_class::decal_zaxis_uv_calc_f() {
    const float w = bounds_[1].x - bounds_[0].x == 0 ? 1 : bounds_[1].x - bounds_[0].x;
    const float h = bounds_[1].y - bounds_[0].y == 0 ? 1 : bounds_[1].y - bounds_[0].y;
    const coord3 low = bounds_[0];
    return uv_each([&](const coord3& p, const coord3& c) {
        const coord2 uv{(p.x - low.x) / w, (p.y - low.y) / h};
        return p.z - c.z > 0 ? coord2{-uv.x, -uv.y} : uv;
    });
}

bool ifs_indexed_face_set_class::eliminate_texture_wrap_f() {
    // Without a coordinate for each vertex there is nothing to split, and that counts as success.
    if (!uv_ || uv_count_ < vertex_count_) return true;
    coord3 c{};
    object_center_get(&c);
    const coord3 origin{0, 0, 0}, normal{0, 0, 1};
    // A face crosses the seam when one of its edges meets the plane z = 0 between its ends on
    // the negative x side, where the angle jumps from pi to -pi.
    auto crosses = [&](const ifs_face_type& face) {
        for (int32_t k = 0; k < face.point_count; ++k) {
            const coord3 p = ifs_vector_minus(vertices_[face.indices[k]], c);
            const coord3 q = ifs_vector_minus(vertices_[face.indices[(k + 1) % face.point_count]], c);
            coord3 x{};
            if (!ray_intersect_plane(&x, &p, &q, &origin, &normal)) continue;
            // The limits include the ends, so an edge that just touches the plane counts. Edges
            // that meet it on the positive x side are left alone, since u passes smoothly through
            // 0.5 there.
            if (x.z >= std::min(p.z, q.z) && x.z <= std::max(p.z, q.z) && x.x < 0) return true;
        }
        return false;
    };
    std::vector<int32_t> crossing;
    int64_t extra = 0;
    for (int32_t f = 0; f < face_count_; ++f)
        if (crosses(faces_[f])) {
            crossing.push_back(f);
            // Adds all corners of the face, though some may not need a copy. This upper limit lets
            // the arrays grow once, before any index changes.
            extra += faces_[f].point_count;
        }
    if (crossing.empty()) return true;
    const int32_t old = vertex_count_;
    // The positions grow from their room, the other two from the vertex count, because those are
    // allocated without spare room. A failure here leaves faces and vertex count as they were.
    if (!ifs_array_grow(vertices_, vertex_room_, old + extra) || !ifs_array_grow(uv_, old, old + extra) ||
        (vertex_normals_ && !ifs_array_grow(vertex_normals_, old, old + extra)))
        return false;
    vertex_room_ = std::max<int32_t>(vertex_room_, static_cast<int32_t>(old + extra));
    int32_t next = old;
    for (int32_t f : crossing) {
        ifs_face_type& face = faces_[f];
        for (int32_t k = 0; k < face.point_count; ++k) {
            const int32_t v = face.indices[k];
            // Corners in the upper half of the range stay shared; only those past the jump get a
            // copy. The original vertex remains for faces that do not cross.
            if (uv_[v].x >= 0.5f) continue;
            vertices_[next] = vertices_[v];
            if (vertex_normals_) vertex_normals_[next] = vertex_normals_[v];
            // With corners at u 0.95 and 0.05 the texture would run backwards across almost its
            // full width. The copy at 1.05 makes it run the short way, from 0.95 to 1.05.
            uv_[next] = {uv_[v].x + 1, uv_[v].y};
            face.indices[k] = next++;
        }
    }
    vertex_count_ = uv_count_ = next;
    return true;
}

// Shape ---------------------------------------------------------------------------------------

bool ifs_indexed_face_set_class::fan_triangulate_f() {
    int64_t target = 0;
    for (int32_t f = 0; f < face_count_; ++f) {
        // One face with fewer than three points fails the whole set, before anything has been
        // changed.
        if (faces_[f].point_count <= 2) {
            triangulated_ = false;
            return false;
        }
        target += faces_[f].point_count - 2;
    }
    // Each face counts for at least one triangle here, so the totals match only when all faces are
    // triangles already. An empty set also passes.
    if (target == face_count_) {
        triangulated_ = true;
        return true;
    }
    ifs_face_type* fans = nullptr;
    if (!ifs_array_grow(fans, 0, target)) return false;
    int32_t n = 0;
    bool ok = true;
    for (int32_t f = 0; f < face_count_ && ok; ++f) {
        const ifs_face_type& face = faces_[f];
        for (int32_t k = 0; k + 2 < face.point_count && ok; ++k) {
            // Counted before its indices are allocated, so the clean-up after a failure covers
            // this entry too.
            ifs_face_type& t = fans[n++];
            ok = ifs_array_grow(t.indices, 0, 3);
            if (ok) {
                t.point_count = 3;
                // Each triangle starts at the polygon's first corner: 0, 1, 2, 3 becomes (0, 1, 2)
                // and (0, 2, 3). The winding is kept, and the fan fills the polygon exactly when
                // it is convex.
                t.indices[0] = face.indices[0];
                t.indices[1] = face.indices[k + 1];
                t.indices[2] = face.indices[k + 2];
            }
        }
    }
    if (!ok) {
        pob_indexed_faces_dispose(fans, n);
        return false;
    }
    // The old faces go only once all triangles exist. Vertices are untouched, so vertex normals
    // and texture coordinates stay valid.
    pob_indexed_faces_dispose(faces_, face_count_);
    faces_ = fans;
    face_count_ = face_room_ = n;
    triangulated_ = true;
    return true;
}

bool ifs_indexed_face_set_class::is_triangulated_f() {
    if (triangulated_) return true;
    for (int32_t f = 0; f < face_count_; ++f)
        if (faces_[f].point_count > 3) return false;
    // A positive answer is stored, so later calls skip the loop until polygon_add_f or a deletion
    // resets the flag.
    return triangulated_ = true;
}

void ifs_indexed_face_set_class::bounds_calc() {
    // Without vertices the old bounds stay in place.
    if (vertex_count_ <= 0) return;
    bounds_[0] = bounds_[1] = vertices_[0];
    for (int32_t i = 1; i < vertex_count_; ++i) {
        const coord3& p = vertices_[i];
        bounds_[0] = {std::min(bounds_[0].x, p.x), std::min(bounds_[0].y, p.y), std::min(bounds_[0].z, p.z)};
        bounds_[1] = {std::max(bounds_[1].x, p.x), std::max(bounds_[1].y, p.y), std::max(bounds_[1].z, p.z)};
    }
}

// The middle of the bounding box, not the mean of the vertices: x values 0, 0 and 4 give 2. Dense
// areas of the mesh therefore do not shift the mapping.
void ifs_indexed_face_set_class::object_center_get(coord3* out) const {
    if (out)
        *out = {(bounds_[0].x + bounds_[1].x) / 2, (bounds_[0].y + bounds_[1].y) / 2,
                (bounds_[0].z + bounds_[1].z) / 2};
}

const coord3* ifs_indexed_face_set_class::vertices_virgin_get_f() {
    // The copy is made at the first call and not refreshed, so that call has to come before the
    // vertices are deformed. The set owns the array.
    if (!undeformed_) undeformed_ = ifs_array_copy(vertices_, vertex_count_);
    return undeformed_;
}

// Makes a deep copy that belongs to the caller and shares no memory with this object.
pob_indexed_face_set_type* ifs_indexed_face_set_class::indexed_face_set_get_f() const {
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    if (!set) return nullptr;
    set->vertices = ifs_array_copy(vertices_, vertex_count_);
    set->vertex_count = set->vertices ? vertex_count_ : 0;
    // A null copy is a failure only when there was something to copy.
    bool ok = set->vertices || vertex_count_ == 0;
    if (ok && face_count_ > 0 && ifs_array_grow(set->faces, 0, face_count_)) {
        for (int32_t f = 0; f < face_count_ && ok; ++f) {
            set->faces[f].indices = ifs_array_copy(faces_[f].indices, faces_[f].point_count);
            set->faces[f].point_count = set->faces[f].indices ? faces_[f].point_count : 0;
            ok = set->faces[f].indices || faces_[f].point_count == 0;
            // Raised face by face, so deleting a half-finished set covers the entries filled so
            // far, including the one that failed.
            set->face_count = f + 1;
        }
    } else if (face_count_ > 0) {
        ok = false;
    }
    if (!ok) {
        pob_delete_indexed_face_set(set);
        return nullptr;
    }
    return set;
}

// Building from the model ---------------------------------------------------------------------

namespace {

// Disposes a set that could not be finished; null.
ifs_indexed_face_set_class* ifs_set_dropped(ifs_indexed_face_set_class* set) {
    if (set) set->dispose();
    return nullptr;
}

bool ifs_set_empty(ifs_indexed_face_set_class* set) {
    return set->num_faces_get_f() == 0 || set->num_vertices_get_f() == 0;
}

// The scale of a figure's parts in metres: 1/16384 per unit of its units per metre (1 without),
// times its unitize factor.
float ifs_figure_scale(SK_SKELETON_HNDL skeleton) {
    const float m = sk_skeleton_units_per_meter_get_f(skeleton);
    // The test for 0 avoids a division by zero. With 0.5 and a unitize factor of 1 the scale is
    // 1/8192, so a coordinate of 16384 becomes 2.0.
    return (m == 0 ? 1.0f : (1.0f / 16384.0f) / m) * sk_skeleton_unitize_scale_factor_get_f(skeleton);
}

} // namespace

ifs_indexed_face_set_class* ifs_indexed_face_set_create_f(O3_OBJECT_3D_HNDL part,
                                                          jat_joint_attrib_group_array_hndl_type group, float scale,
                                                          bool uv, bool normals) {
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_new_f();
    if (!set) return nullptr;
    // A texture without a pixmap is treated as none, so no coordinates are worked out for it.
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_pixmap_get_f(group) ? jot_joint_texture_get_f(group) : nullptr;
    JON_JOINT_NORMALS_HNDL explicit_normals = jon_joint_normals_get_f(group);
    const bool custom = texture && static_cast<uint8_t>((*texture)->mapping_type) == JOT_MAPPING_TYPE_CUSTOM;
    const bool built =
        custom ? set->build_unindexed_face_set_f(part, scale) : set->build_indexed_face_set_f(part, scale);
    if (!built || ifs_set_empty(set)) return ifs_set_dropped(set);
    // Normals come before triangulation, because explicit face normals are matched against the
    // polygon count and each polygon should weigh once at a vertex, however many triangles it
    // becomes. They also come before the mapping: copies made at the texture seam then inherit the
    // full normal and show no crease.
    if (normals) {
        if (explicit_normals) {
            DT_DATA_HNDL record = explicit_normals.as<DT_DATA_HEADER_TYPE_STRUCT>();
            const int32_t count = dt_data_element_count_get_f(record);
            // An element size other than that of coord3 means the data cannot be read as normals;
            // the null copy then goes in with a count of 0.
            coord3* copy =
                dt_data_element_size_get_f(record) == sizeof(coord3)
                    ? ifs_array_copy(reinterpret_cast<const coord3*>(dt_data_element_index_ptr_get_f(record, 0)), count)
                    : nullptr;
            if (!set->normals_set_f(copy ? count : 0, copy, (*explicit_normals)->binding_type))
                return ifs_set_dropped(set);
        } else if (!set->normals_calc_f()) {
            return ifs_set_dropped(set);
        }
    }
    if (!set->fan_triangulate_f()) return ifs_set_dropped(set);
    // The result of the mapping is not tested, so a set whose coordinates could not be made is
    // still returned for drawing.
    if (texture && uv) {
        switch (static_cast<uint8_t>((*texture)->mapping_type)) {
        case JOT_MAPPING_TYPE_CYLINDRICAL: set->cylindrical_yaxis_uv_calc_f(); break;
        case JOT_MAPPING_TYPE_SPHERICAL: set->spherical_uv_calc_f(); break;
        case JOT_MAPPING_TYPE_FLAT_Y: set->decal_yaxis_uv_calc_f(); break;
        case JOT_MAPPING_TYPE_FLAT_Z: set->decal_zaxis_uv_calc_f(); break;
        case JOT_MAPPING_TYPE_CUSTOM: {
            DT_DATA_HNDL record = jtc_joint_texture_coordinates_get_f(group).as<DT_DATA_HEADER_TYPE_STRUCT>();
            // Custom mapping without coordinates is switched off in the texture record itself, so
            // later calls take the indexed path, where equal points may be merged.
            if (!record) {
                (*texture)->mapping_type = JOT_MAPPING_TYPE_NULL;
                break;
            }
            const int32_t count = dt_data_element_count_get_f(record);
            if (dt_data_element_size_get_f(record) == sizeof(coord2))
                if (coord2* copy = ifs_array_copy(
                        reinterpret_cast<const coord2*>(dt_data_element_index_ptr_get_f(record, 0)), count))
                    set->uv_mapping_set_f(count, copy);
            break;
        }
        default: break;
        }
    }
    return set;
}

// The attribute group and the uv flag are unnamed and have no effect, so the set comes without
// texture coordinates. The positions are unscaled too, as the mesh builder leaves scale unused.
ifs_indexed_face_set_class* ifs_indexed_face_set_create_from_geometry_f(gmt_geometry_hndl_type mesh,
                                                                        jat_joint_attrib_group_array_hndl_type,
                                                                        float scale, bool, bool normals) {
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_new_f();
    if (!set) return nullptr;
    if (!set->build_indexed_face_set_f(mesh, scale) || ifs_set_empty(set)) return ifs_set_dropped(set);
    if (normals && !set->normals_calc_f()) return ifs_set_dropped(set);
    if (!set->fan_triangulate_f()) return ifs_set_dropped(set);
    return set;
}

ifs_indexed_face_set_class* ifs_indexed_face_set_create_for_material_f(gmt_geometry_hndl_type mesh,
                                                                       gmt_geometry_layer_hndl_type layer,
                                                                       int32_t material,
                                                                       const ifs_indexed_face_set_class* source, float,
                                                                       bool, bool normals) {
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_new_f();
    if (!set) return nullptr;
    // Read before the mesh is recorded below, so all the log lines of this call follow the same
    // answer.
    const bool log = ifs_material_log_first(mesh);
    const bool built = set->build_material_indexed_face_set_f(mesh, layer, material, source);
    if (log)
        em_log_printf("build_material_indexed_face_set_f - after num_faces_get_f %ld num_vertices_get_f %ld ",
                      static_cast<long>(set->num_faces_get_f()), static_cast<long>(set->num_vertices_get_f()));
    // Recorded even when the build failed, so a mesh that fails again does not repeat these lines
    // at each redraw.
    ifs_material_logged.insert(mesh.number());
    if (!built || ifs_set_empty(set)) return ifs_set_dropped(set);
    if (normals && !set->normals_calc_f()) return ifs_set_dropped(set);
    if (!set->fan_triangulate_f()) {
        em_log_printf("fan_triangulate_f  failed");
        return ifs_set_dropped(set);
    }
    if (log) em_log_printf("indexed_face_set_ptr return %ld ", static_cast<long>(reinterpret_cast<intptr_t>(set)));
    return set;
}

// Keeps the finished set as a memory-only record under the joint's texture or, without one, under
// the part. The record is found by the part's number, and the set remains the property of the
// cache.
ifs_indexed_face_set_class* ifs_object_indexed_face_cache_get_f(O3_OBJECT_3D_HNDL part,
                                                                jat_joint_attrib_group_array_hndl_type group,
                                                                float scale) {
    if (!part) return nullptr;
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(group);
    DT_DATA_HNDL container = texture ? texture.as<DT_DATA_HEADER_TYPE_STRUCT>() : part.as<DT_DATA_HEADER_TYPE_STRUCT>();
    // The texture's change stamp decides whether a cached set is still good. Without a texture it
    // is 0, so the set stays until its record is removed.
    const int32_t stamp = texture ? (*texture)->changed_stamp : 0;
    const int32_t key = static_cast<int32_t>(part.number());
    if (DT_DATA_HNDL cached = dt_data_element_hndl_find_f(container, IFS_DATA_KIND_CACHE, key)) {
        auto* held = static_cast<obc_object_class*>(dtm_data_memory_only_field_obj_get_f(cached));
        // Only the stamp is compared, not the scale. A record with an old stamp or without an
        // object is deleted and built again.
        if ((*cached)->stamp == stamp && held) return static_cast<ifs_indexed_face_set_class*>(held);
        dt_data_element_data_hndl_delete(container, cached);
    }
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_create_f(part, group, scale, true, true);
    if (!set) return nullptr;
    DT_DATA_HNDL record = dt_data_create_without_template_f(IFS_DATA_KIND_CACHE, DT_DATA_HEADER_SIZE, 0, 0);
    const int32_t count = dt_data_element_count_get_f(container);
    // The result of the insertion is judged by the element count, which must have risen by exactly
    // one.
    if (record) dt_data_element_hndl_insert_e(container, record, -1);
    // Callers never dispose what this answers, so a set the cache cannot hold goes now.
    if (!record || dt_data_element_count_get_f(container) != count + 1) {
        dt_data_dispose(record);
        set->dispose();
        return nullptr;
    }
    dt_data_memory_only_set(record, 1);
    (*record)->stamp = stamp;
    dt_data_id_set(record, key);
    // A record without its object would be useless, so both are discarded if the two cannot be
    // joined.
    if (!dtm_data_memory_only_field_obj_set_f(record, static_cast<obc_object_class*>(set))) {
        dt_data_element_data_hndl_delete(container, record);
        set->dispose();
        return nullptr;
    }
    return set;
}

// Fills out from a newly built set that stays alive as the struct's owner; ifs_deallocate_struct
// disposes of it. On failure out is not written.
bool ifs_indexed_face_set_export_build_f(DT_DATA_HNDL figure, int16_t joint, ifs_indexed_face_set_struct* out, bool uv,
                                         bool normals) {
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(figure);
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (!part || !out) return false;
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_create_f(
        part, jat_attrib_group_get_from_dancer_f(figure, joint), ifs_figure_scale(skeleton), uv, normals);
    if (!set) return false;
    *out = {set,
            set->num_vertices_get_f(),
            set->vertices_get_f(),
            set->num_uv_coords_get_f(),
            const_cast<coord2*>(set->uv_mapping_get_f()),
            set->num_vertices_get_f(),
            const_cast<coord3*>(set->normals_get_f()),
            set->num_faces_get_f(),
            const_cast<ifs_face_type*>(set->faces_get_f())};
    return true;
}

void ifs_deallocate_struct(ifs_indexed_face_set_struct* set) {
    if (!set) return;
    // Clearing the struct afterwards removes the owner, so a second call finds nothing to dispose
    // of.
    if (set->owner) set->owner->dispose();
    *set = {};
}

// Answers one set for each geometry of the skeleton, in index order, with its vertices deformed by
// the joint transforms. The caller frees the array with skg_indexed_face_set_array_dispose. Null
// means no geometry or a failure.
ifs_indexed_face_set_class** skg_skeleton_geometry_list_transform_indexed_face_sets_get_f(
    SK_SKELETON_HNDL skeleton, const skg_skeleton_joint_transform_type* transforms, DT_DATA_HNDL layers, bool uv,
    bool normals, float scale) {
    const int32_t count = skg_skeleton_geometry_count_get_f(skeleton);
    if (count <= 0) return nullptr;
    auto** sets = reinterpret_cast<ifs_indexed_face_set_class**>(
        mm_pointer_create_clear_f(count * int32_t{sizeof(ifs_indexed_face_set_class*)}));
    if (!sets) return nullptr;
    for (int32_t j = 0; j < count; ++j) {
        gmt_geometry_hndl_type mesh = skg_skeleton_geometry_get_by_index_f(skeleton, j);
        DT_DATA_HNDL layer = layers ? dt_data_element_hndl_find_f(layers, GMT_DATA_KIND_LAYER_DIRECTORY, j) : nullptr;
        sets[j] = ifs_indexed_face_set_create_from_geometry_f(mesh, layer, scale, uv, normals);
        // One failure gives up the whole list. The array was created cleared, so the entries not
        // reached yet are null and are skipped when it is disposed of.
        if (!sets[j]) {
            skg_indexed_face_set_array_dispose(skeleton, sets);
            return nullptr;
        }
        // Source and target are the same array, so the points are deformed in place. The scale
        // takes effect here, since the build did not apply it.
        skg_skeleton_geometry_deform__points_f(mesh, skeleton, sets[j]->vertices_get_f(), sets[j]->vertices_get_f(),
                                               transforms, scale);
    }
    return sets;
}

void skg_indexed_face_set_array_dispose(SK_SKELETON_HNDL skeleton, ifs_indexed_face_set_class** sets) {
    if (!sets) return;
    // The length is not stored with the array but read from the skeleton again, so this must be
    // the same skeleton with the same number of geometries as when the array was made.
    const int32_t count = skg_skeleton_geometry_count_get_f(skeleton);
    for (int32_t j = 0; j < count; ++j)
        if (sets[j]) sets[j]->dispose();
    mm_pointer_dispose(reinterpret_cast<char*>(sets));
}
