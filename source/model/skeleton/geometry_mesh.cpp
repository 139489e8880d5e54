/*
 * Builds, checks and takes apart polygon meshes stored as trees of records. Face j is a run of
 * counts[j] entries in the index array, beginning at starts[j], and each entry is the position of
 * a control point. The functions that copy faces out run gmt_geometry_mesh_valid_f before they
 * follow a run, while the small accessors hand out records and addresses without checking what is
 * in them. Face sets go both ways: one is copied out of a mesh, or checked whole and then written
 * into it. Blocks handed out are copies, so they do not depend on the mesh afterwards.
 */
#include "skeleton/geometry_mesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_variables.h"
#include "skeleton/mapped_array.h"
#include "skeleton/skeleton_internal.h"

namespace {

// A child array when its mesh_elements have the size its kind needs, else null.
DT_DATA_HNDL sized(DT_DATA_HNDL array, int32_t element_size) {
    // A wrong element size is treated like a missing child, so callers need one null test before
    // they cast the elements to a C++ type. A null array gives null on either branch.
    return dt_data_element_size_get_f(array) == element_size ? array : DT_DATA_HNDL();
}

template <class T>
T* mesh_elements(DT_DATA_HNDL array) {
    // The address of element 0, cast without a check. The caller must know the element type,
    // usually from sized(), and must fetch the address again after the array is resized.
    return reinterpret_cast<T*>(dt_data_element_index_ptr_get_f(array, 0));
}

// A memory block for count mesh_elements of T; null (reported) when it cannot be had or its size
// does not fit the memory layer's 32-bit sizes.
template <class T>
T* block_create(int64_t count) {
    // The product is formed in 64 bits so that it cannot wrap before the test. With 12-byte coord3
    // elements, 178956970 points need 2147483640 bytes and pass; one more needs 2147483652 and is
    // refused. A negative count takes the same path.
    if (count < 0 || count * int64_t{sizeof(T)} > INT32_MAX) {
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    // A count of zero still asks for a block, because callers read null as failure even for an
    // empty array or face.
    return reinterpret_cast<T*>(mm_pointer_create(static_cast<int32_t>(count * sizeof(T))));
}

template <class T>
T* block_copy(const T* from, int32_t count) {
    T* to = block_create<T>(count);
    // The count test keeps memcpy away from a null source, which is allowed when there is nothing
    // to copy, as with an empty face that has no indices.
    if (to && count > 0) std::memcpy(to, from, sizeof(T) * static_cast<size_t>(count));
    return to;
}

// The four face arrays of a mesh, present with their element sizes.
struct Faces {
    // Only handles are kept here. The counts below are read from the records at each call, so they
    // change as soon as an array is resized.
    DT_DATA_HNDL points, starts, counts, indices;
    int32_t point_count() const { return dt_data_element_count_get_f(points); }
    int32_t face_count() const { return dt_data_element_count_get_f(counts); }
    int32_t index_count() const { return dt_data_element_count_get_f(indices); }
};

// Fills all four handles even when the answer is false, so f may be used only after true. It
// checks that the arrays are there and fit together, not the values in them;
// gmt_geometry_mesh_valid_f does that.
bool faces_get(gmt_geometry_hndl_type mesh, Faces* f) {
    f->points = sized(gmt_geometry_control_points_hndl_get_f(mesh), sizeof(coord3));
    f->starts = sized(gmt_geometry_mesh_face_start_index_array_hndl_get_f(mesh), sizeof(gmt_index_type));
    f->counts = sized(gmt_geometry_mesh_face_point_count_array_hndl_get_f(mesh), sizeof(gmt_count_type));
    f->indices = sized(gmt_geometry_mesh_faces_control_point_index_hndl_get_f(mesh), sizeof(gmt_index_type));
    // Starts and counts are parallel arrays read with the same j, so unequal lengths would let a
    // loop over one run past the end of the other.
    return f->points && f->starts && f->counts && f->indices &&
           dt_data_element_count_get_f(f->starts) == dt_data_element_count_get_f(f->counts);
}

// An empty list passes whatever the limit, and with a limit of 0 every index fails. The count must
// not be negative, since it forms the end pointer.
bool indices_within(const int32_t* indices, int32_t count, int32_t limit) {
    return std::all_of(indices, indices + count, [limit](int32_t i) { return i >= 0 && i < limit; });
}

// Goes through every joint link directory of the mesh, not just the first one that the lookups by
// joint use. Children of other kinds are passed over.
bool links_valid(gmt_geometry_hndl_type mesh, int32_t points) {
    for (int32_t d = 0; d < dt_data_element_count_get_f(mesh); ++d) {
        DT_DATA_HNDL links = dt_data_element_hndl_get_f(mesh, d);
        if (dt_data_kind_get_f(links) != GMT_DATA_KIND_JOINT_LINKS) continue;
        for (int32_t g = 0; g < dt_data_element_count_get_f(links); ++g) {
            DT_DATA_HNDL group = dt_data_element_hndl_get_f(links, g);
            DT_DATA_HNDL info = gmt_geometry_joint_link_group_info_get_f(group);
            // The binding record is optional, but one that exists must be at least as large as the
            // struct its fields are read through, or a read would run past its end.
            if (info && mm_handle_size_get_f(info) < int32_t{sizeof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE)}) return false;
            for (int32_t a = 0; a < dt_data_element_count_get_f(group); ++a) {
                DT_DATA_HNDL array = dt_data_element_hndl_get_f(group, a);
                // Both kind and id must match, so weights and other children are not looked at.
                // The loop does not stop at the first match, because a group can hold several
                // linked-point arrays.
                if (dt_data_kind_get_f(array) != GMT_DATA_KIND_INDEX_ARRAY ||
                    dt_data_id_get_f(array) != GMT_ID_JOINT_LINK_INDICES)
                    continue;
                if (!sized(array, sizeof(gmt_index_type)) ||
                    !indices_within(mesh_elements<int32_t>(array), dt_data_element_count_get_f(array), points))
                    return false;
            }
        }
    }
    return true;
}

// Appends a face with a copy of the indices; false (reported) when the copy cannot be made.
bool face_copy(pob_indexed_face_type* face, const int32_t* indices, int32_t count) {
    // The count is set from the outcome of the copy, so a face whose copy failed is left with null
    // indices and 0 points and never claims entries it does not have.
    face->indices = block_copy(indices, count);
    face->point_count = face->indices ? count : 0;
    return face->indices != nullptr;
}

// Shared by groups, joint link directories, the layer directory and layers. The elements of such a
// record are its child records, and the id is set after the add because the add call does not take
// one.
DT_DATA_HNDL directory_add(DT_DATA_HNDL directory, int32_t kind, int32_t id) {
    DT_DATA_HNDL added =
        dt_data_element_add_without_template_f(directory, -1, kind, DT_DATA_HEADER_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
    if (added) dt_data_id_set(added, id);
    return added;
}

} // namespace

// The mesh ----------------------------------------------------------------------------------

gmt_geometry_hndl_type gmt_geometry_mesh_create_f(const char* name) {
    DT_DATA_HNDL mesh = dt_data_directory_create_f(GMT_DATA_KIND_GEOMETRY);
    if (!mesh) return nullptr;
    // The error count is compared before and after because the naming call's result is not used.
    // One comparison then covers the adds and the name, and a half-built mesh is disposed of
    // instead of returned.
    const int16_t before = em_error_count_get_f();
    if (gmt_geometry_array_hndl_add_f(mesh, GMT_DATA_KIND_COORD3_ARRAY, GMT_ID_CONTROL_POINTS, sizeof(coord3)) &&
        gmt_geometry_array_hndl_add_f(mesh, GMT_DATA_KIND_INDEX_ARRAY, GMT_ID_FACE_STARTS, sizeof(gmt_index_type)) &&
        gmt_geometry_array_hndl_add_f(mesh, GMT_DATA_KIND_COUNT_ARRAY, GMT_ID_FACE_POINT_COUNTS,
                                      sizeof(gmt_count_type)) &&
        gmt_geometry_array_hndl_add_f(mesh, GMT_DATA_KIND_INDEX_ARRAY, GMT_ID_FACE_INDICES, sizeof(gmt_index_type)) &&
        name)
        dtp_data_name_set_f(mesh, name);
    if (em_error_count_get_f() != before) {
        dt_data_dispose(mesh);
        return nullptr;
    }
    return mesh;
}

void gmt_geometry_dispose(gmt_geometry_hndl_type mesh) { dt_data_dispose(mesh); }

// Checks from the outside in: arrays first, then each face's run, then the indices, then the joint
// links. Each step relies on the one before, so the first failure ends the work, and the damage is
// reported once here for all of them.
bool gmt_geometry_mesh_valid_f(gmt_geometry_hndl_type mesh) {
    Faces f;
    bool valid = faces_get(mesh, &f);
    for (int32_t j = 0; valid && j < f.face_count(); ++j) {
        // 64-bit values keep start + count from wrapping when a damaged mesh holds huge numbers.
        // With 7 indices, start 4 and count 3 end at 7 and pass, while count 4 ends at 8 and
        // fails. An empty face may start at 7.
        const int64_t start = mesh_elements<gmt_index_type>(f.starts)[j],
                      count = mesh_elements<gmt_count_type>(f.counts)[j];
        valid = start >= 0 && count >= 0 && start + count <= f.index_count();
    }
    // The whole index array is checked, including entries that no face's run covers.
    valid = valid && indices_within(mesh_elements<int32_t>(f.indices), f.index_count(), f.point_count()) &&
            links_valid(mesh, f.point_count());
    if (!valid) sk_skeleton_damaged_report();
    return valid;
}

DT_DATA_HNDL gmt_geometry_control_points_hndl_get_f(gmt_geometry_hndl_type mesh) {
    return dt_data_element_hndl_find_f(mesh, GMT_DATA_KIND_COORD3_ARRAY, GMT_ID_CONTROL_POINTS);
}
// The id is needed here: face starts and face indices are both index arrays and differ only by id.
DT_DATA_HNDL gmt_geometry_mesh_face_start_index_array_hndl_get_f(gmt_geometry_hndl_type mesh) {
    return dt_data_element_hndl_find_f(mesh, GMT_DATA_KIND_INDEX_ARRAY, GMT_ID_FACE_STARTS);
}
DT_DATA_HNDL gmt_geometry_mesh_face_point_count_array_hndl_get_f(gmt_geometry_hndl_type mesh) {
    return dt_data_element_hndl_find_f(mesh, GMT_DATA_KIND_COUNT_ARRAY, GMT_ID_FACE_POINT_COUNTS);
}
DT_DATA_HNDL gmt_geometry_mesh_faces_control_point_index_hndl_get_f(gmt_geometry_hndl_type mesh) {
    return dt_data_element_hndl_find_f(mesh, GMT_DATA_KIND_INDEX_ARRAY, GMT_ID_FACE_INDICES);
}
DT_DATA_HNDL gmt_geometry_joint_link_index_array_get_f(DT_DATA_HNDL group) {
    return dt_data_element_hndl_find_f(group, GMT_DATA_KIND_INDEX_ARRAY, GMT_ID_JOINT_LINK_INDICES);
}
DT_DATA_HNDL gmt_geometry_joint_link_weight_array_get_f(DT_DATA_HNDL group) {
    return dt_data_element_hndl_find_f(group, GMT_DATA_KIND_FLOAT_ARRAY, GMT_ID_JOINT_LINK_WEIGHTS);
}
DT_DATA_HNDL gmt_geometry_element_hndl_get_f(DT_DATA_HNDL directory, int32_t kind, int32_t id) {
    return dt_data_element_hndl_find_f(directory, kind, id);
}

// Arrays ------------------------------------------------------------------------------------

bool gmt_geometry_control_points_set_f(gmt_geometry_hndl_type mesh, const coord3* points, int32_t count) {
    DT_DATA_HNDL array = sized(gmt_geometry_control_points_hndl_get_f(mesh), sizeof(coord3));
    // The points go in at position 0 and nothing is removed, so a second call adds to the first: 4
    // points and then 3 leave 7, with the later 3 in front. The insert call answers nonzero on
    // error, hence the negation.
    return array && count >= 0 && !dt_data_elements_insert_e(array, points, 0, count);
}

int32_t gmt_geometry_control_points_count_get_f(gmt_geometry_hndl_type mesh) {
    return dt_data_element_count_get_f(gmt_geometry_control_points_hndl_get_f(mesh));
}

coord3* gmt_geometry_control_points_array_create_f(gmt_geometry_hndl_type mesh) {
    DT_DATA_HNDL array = sized(gmt_geometry_control_points_hndl_get_f(mesh), sizeof(coord3));
    if (!array) return nullptr;
    return block_copy(mesh_elements<coord3>(array), dt_data_element_count_get_f(array));
}

char* gmt_geometry_array_create_from_hndl_f(DT_DATA_HNDL array) {
    if (!array) return nullptr;
    // Count times element size is worked out in 64 bits, as the product of two 32-bit values may
    // not fit in 32.
    const int64_t bytes = int64_t{dt_data_element_count_get_f(array)} * dt_data_element_size_get_f(array);
    return block_copy(mesh_elements<char>(array), static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX)));
}

bool gmt_array_size_set_f(DT_DATA_HNDL array, int32_t count) {
    return array && count >= 0 && !dt_data_element_count_set_e(array, count);
}

float* gmt_geometry_float_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n) {
    return reinterpret_cast<float*>(dt_data_element_index_ptr_get_f(array, n));
}
coord3* gmt_geometry_coord3_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n) {
    return reinterpret_cast<coord3*>(dt_data_element_index_ptr_get_f(array, n));
}
gmt_count_type* gmt_geometry_count_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n) {
    return reinterpret_cast<gmt_count_type*>(dt_data_element_index_ptr_get_f(array, n));
}
gmt_index_type* gmt_geometry_index_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n) {
    return reinterpret_cast<gmt_index_type*>(dt_data_element_index_ptr_get_f(array, n));
}

DT_DATA_HNDL gmt_geometry_array_hndl_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, int32_t element_size) {
    // Position -1 appends. The elements are plain data of the given size, unlike those of
    // directory_add, which are child records.
    DT_DATA_HNDL added = dt_data_element_add_without_template_f(directory, -1, kind, DT_DATA_SMALL_HEADER_SIZE,
                                                                element_size, DT_ELEMENT_KIND_GENERIC);
    if (added) dt_data_id_set(added, id);
    return added;
}

DT_DATA_HNDL gmt_geometry_group_hndl_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, const char*) {
    return directory_add(directory, kind, id);
}

DT_DATA_HNDL gmt_geometry_hndl_array_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, const char*) {
    return directory_add(directory, kind, id);
}

// Layers ------------------------------------------------------------------------------------

gmt_geometry_layer_directory_hndl_type gmt_geometry_layer_directory_get_f(gmt_geometry_hndl_type mesh) {
    return dt_data_field_hndl_get_f(mesh, GMT_DATA_KIND_LAYER_DIRECTORY);
}

gmt_geometry_layer_directory_hndl_type gmt_geometry_layer_directory_get_or_add_f(gmt_geometry_hndl_type mesh) {
    if (DT_DATA_HNDL layers = gmt_geometry_layer_directory_get_f(mesh)) return layers;
    // The id 0 plays no part in finding the directory again, since the lookup above goes by kind
    // alone.
    return directory_add(mesh, GMT_DATA_KIND_LAYER_DIRECTORY, 0);
}

gmt_geometry_layer_hndl_type gmt_layer_directory_layer_get_f(gmt_geometry_layer_directory_hndl_type layers, int32_t n) {
    return dt_data_element_hndl_get_f(layers, n);
}

gmt_geometry_layer_hndl_type gmt_geometry_layer_get_f(gmt_geometry_hndl_type mesh, int32_t n) {
    return gmt_layer_directory_layer_get_f(gmt_geometry_layer_directory_get_f(mesh), n);
}

gmt_geometry_layer_hndl_type gmt_geometry_layer_get_or_add_f(gmt_geometry_hndl_type mesh, int32_t number) {
    DT_DATA_HNDL layers = gmt_geometry_layer_directory_get_or_add_f(mesh);
    if (DT_DATA_HNDL layer = gmt_layer_directory_layer_get_f(layers, number)) return layer;
    // The null test is needed because adding the layer directory may itself have failed.
    return layers ? directory_add(layers, GMT_DATA_KIND_LAYER, number) : DT_DATA_HNDL();
}

DT_DATA_HNDL gmt_geometry_layer_data_find_f(gmt_geometry_hndl_type mesh, int32_t number, int32_t kind) {
    // This lookup can change the mesh: a missing layer, and a missing layer directory, are created
    // before the search, which then finds nothing in the new layer.
    return dt_data_field_hndl_get_f(gmt_geometry_layer_get_or_add_f(mesh, number), kind);
}

bool gmt_geometry_data_add_to_layer_f(gmt_geometry_hndl_type mesh, int32_t number, DT_DATA_HNDL data) {
    DT_DATA_HNDL layer = gmt_geometry_layer_get_or_add_f(mesh, number);
    return layer && data && !dt_data_element_hndl_insert_e(layer, data, -1);
}

DT_DATA_HNDL gmt_layer_material_directory_get_f(gmt_geometry_layer_hndl_type layer) {
    return dt_data_field_hndl_get_f(layer, GMT_DATA_KIND_MATERIAL_ARRAY);
}

// Joint links -------------------------------------------------------------------------------

DT_DATA_HNDL gmt_geometry_joint_link_group_get_or_add_f(gmt_geometry_hndl_type mesh, int32_t link_id, int16_t joint_id,
                                                        const char* name) {
    // Two levels are found or made in turn, the directory by link_id and then the group by
    // joint_id. If the group cannot be added, a directory made just before stays in the mesh,
    // empty.
    DT_DATA_HNDL links = dt_data_element_hndl_find_f(mesh, GMT_DATA_KIND_JOINT_LINKS, link_id);
    if (!links) links = gmt_geometry_hndl_array_add_f(mesh, GMT_DATA_KIND_JOINT_LINKS, link_id, name);
    if (!links) return nullptr;
    if (DT_DATA_HNDL group = dt_data_element_hndl_find_f(links, GMT_DATA_KIND_JOINT_LINK_GROUP, joint_id)) return group;
    return gmt_geometry_group_hndl_add_f(links, GMT_DATA_KIND_JOINT_LINK_GROUP, joint_id, name);
}

DT_DATA_HNDL gmt_geometry_joint_link_control_point_index_array_add_f(gmt_geometry_hndl_type mesh, int32_t link_id,
                                                                     int16_t joint_id, const char* name) {
    DT_DATA_HNDL group = gmt_geometry_joint_link_group_get_or_add_f(mesh, link_id, joint_id, name);
    if (!group) return nullptr;
    return gmt_geometry_array_hndl_add_f(group, GMT_DATA_KIND_INDEX_ARRAY, GMT_ID_JOINT_LINK_INDICES,
                                         sizeof(gmt_index_type));
}

int32_t gmt_geometry_joint_link_count_get_f(gmt_geometry_hndl_type mesh) {
    return dt_data_element_count_get_f(dt_data_field_hndl_get_f(mesh, GMT_DATA_KIND_JOINT_LINKS));
}

DT_DATA_HNDL gmt_geometry_joint_link_group_get_by_index_f(gmt_geometry_hndl_type mesh, int32_t n) {
    return dt_data_element_hndl_get_f(dt_data_field_hndl_get_f(mesh, GMT_DATA_KIND_JOINT_LINKS), n);
}

DT_DATA_HNDL gmt_geometry_joint_link_group_get_by_joint_id_f(gmt_geometry_hndl_type mesh, int16_t joint_id) {
    return dt_data_element_hndl_find_f(dt_data_field_hndl_get_f(mesh, GMT_DATA_KIND_JOINT_LINKS),
                                       GMT_DATA_KIND_JOINT_LINK_GROUP, joint_id);
}

int16_t gmt_geometry_joint_link_group_joint_id_get_f(DT_DATA_HNDL group) {
    // Record ids are 32 bits wide. Groups added here get their id from an int16_t joint id, so
    // narrowing it back loses nothing.
    return static_cast<int16_t>(dt_data_id_get_f(group));
}

DT_DATA_HNDL gmt_geometry_joint_link_group_info_get_f(DT_DATA_HNDL group) {
    return dt_data_field_hndl_get_f(group, GMT_DATA_KIND_JOINT_LINK_INFO);
}

DT_DATA_HNDL gmt_geometry_joint_link_group_info_get_or_add_f(DT_DATA_HNDL group) {
    if (DT_DATA_HNDL info = gmt_geometry_joint_link_group_info_get_f(group)) return info;
    // The record has no elements: the whole struct is reserved as its header, which gives the
    // binding fields their room.
    DT_DATA_HNDL info = dt_data_element_add_without_template_f(
        group, -1, GMT_DATA_KIND_JOINT_LINK_INFO, sizeof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE), 0, DT_ELEMENT_KIND_NULL);
    // Its fields follow the small header.
    if (info) (*info)->data_header_size = DT_DATA_SMALL_HEADER_SIZE;
    return info;
}

// Face sets ---------------------------------------------------------------------------------

pob_indexed_face_set_type* gmt_geometry_mesh_index_face_set_create_f(gmt_geometry_hndl_type mesh) {
    Faces f;
    // The validity check keeps its own handles, so faces_get runs again to fill f. From here on
    // runs and indices can be followed without further tests.
    if (!gmt_geometry_mesh_valid_f(mesh) || !faces_get(mesh, &f)) return nullptr;
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    if (!set) return nullptr;
    set->vertex_count = f.point_count();
    set->vertices = block_copy(mesh_elements<coord3>(f.points), f.point_count());
    set->faces = block_create<pob_indexed_face_type>(f.face_count());
    bool made = set->vertices && set->faces;
    // Done even when the vertex copy failed. The new block is uninitialised, and zeroing it lets a
    // set abandoned halfway be deleted: if face 2 of 5 cannot be copied, faces 2 to 4 hold null
    // indices and 0 points.
    if (set->faces) {
        set->face_count = f.face_count();
        std::memset(set->faces, 0, sizeof(pob_indexed_face_type) * static_cast<size_t>(set->face_count));
    }
    const int32_t* indices = mesh_elements<int32_t>(f.indices);
    for (int32_t j = 0; made && j < set->face_count; ++j)
        made = face_copy(&set->faces[j], indices + mesh_elements<gmt_index_type>(f.starts)[j],
                         mesh_elements<gmt_count_type>(f.counts)[j]);
    if (!made) {
        pob_delete_indexed_face_set(set);
        return nullptr;
    }
    return set;
}

bool gmt_geometry_mesh_index_face_set_add_f(gmt_geometry_hndl_type mesh, const pob_indexed_face_set_type* set) {
    Faces f;
    if (!faces_get(mesh, &f)) {
        sk_skeleton_damaged_report();
        return false;
    }
    if (!set) return false;
    // The set is checked whole before the mesh changes: its indices name the control points as
    // they will stand, its vertices first.
    const int64_t points = int64_t{f.point_count()} + set->vertex_count;
    int64_t total = 0;
    bool sound = set->face_count >= 0 && set->vertex_count >= 0 && points <= INT32_MAX &&
                 (set->face_count == 0 || set->faces) && (set->vertex_count == 0 || set->vertices);
    for (int32_t j = 0; sound && j < set->face_count; ++j) {
        const pob_indexed_face_type& face = set->faces[j];
        // The order matters: the count is known not to be negative and the pointer known to be
        // present before the indices are read. An empty face may have null indices.
        sound = face.point_count >= 0 && (face.point_count == 0 || face.indices) &&
                indices_within(face.indices, face.point_count, static_cast<int32_t>(points));
        // Each addition is at most INT32_MAX and the loop ends once the total passes that limit,
        // so the 64-bit sum cannot overflow.
        total += face.point_count;
        sound = sound && total <= INT32_MAX;
    }
    if (!sound) {
        sk_skeleton_damaged_report();
        return false;
    }
    // Taken now because the resizes below change what f reports.
    const int32_t old_faces = f.face_count(), old_indices = f.index_count();
    if (dt_data_elements_insert_e(f.points, set->vertices, 0, set->vertex_count)) return false;
    if (dt_data_element_count_set_e(f.starts, set->face_count) ||
        dt_data_element_count_set_e(f.counts, set->face_count) ||
        dt_data_element_count_set_e(f.indices, static_cast<int32_t>(total))) {
        // Shrinking never fails: the mesh goes back to what it was.
        const int16_t reported = em_error_count_get_f();
        dt_data_element_count_set_e(f.starts, old_faces);
        dt_data_element_count_set_e(f.counts, old_faces);
        dt_data_element_count_set_e(f.indices, old_indices);
        // The new vertices are the first vertex_count points, so removing that many from the front
        // moves the old points back to their former positions.
        dt_data_element_deallocate_e(f.points, 0, set->vertex_count);
        // Puts the count back to its value before the undo steps, so the failed resize stays
        // counted and the undo adds nothing to it.
        em_error_count_set(reported);
        return false;
    }
    // The faces are packed without gaps: point counts 3, 4 and 3 give starts 0, 3 and 7, and
    // running ends at 10, the total the index array was sized for.
    int32_t running = 0;
    for (int32_t j = 0; j < set->face_count; ++j) {
        const pob_indexed_face_type& face = set->faces[j];
        mesh_elements<gmt_count_type>(f.counts)[j] = face.point_count;
        mesh_elements<gmt_index_type>(f.starts)[j] = running;
        if (face.point_count > 0)
            std::memcpy(mesh_elements<int32_t>(f.indices) + running, face.indices,
                        sizeof(int32_t) * static_cast<size_t>(face.point_count));
        running += face.point_count;
    }
    return true;
}

bool gmt_geometry_mesh_material_faces_create_f(gmt_geometry_hndl_type mesh, gmt_geometry_layer_hndl_type layer,
                                               int32_t material_id, pob_indexed_face_type** faces, int32_t* count) {
    Faces f;
    // This early look only supplies the face count for the log line. When it fails, the validity
    // check below fails too and reports the damage.
    const bool sound = faces_get(mesh, &f);
    const int32_t face_count = sound ? f.face_count() : 0;
    em_log_printf("gmt_geometry_mesh_material_faces_create_f num_faces %ld material_id  %ld", face_count, material_id);
    DT_DATA_HNDL materials = gmt_layer_material_directory_get_f(layer);
    // The material array is tested first, so a layer without one gives false with no damage
    // report.
    if (!materials || !gmt_geometry_mesh_valid_f(mesh)) return false;
    // Sized for the case that every face has the material; only the first k entries get filled.
    pob_indexed_face_type* found = block_create<pob_indexed_face_type>(face_count);
    if (!found) return false;
    dt_data_lock(f.starts);
    dt_data_lock(f.counts);
    const int32_t assigned = map_mapped_array_index_count_get_f(materials);
    const int32_t* ids = map_mapped_array_index_lock_f(materials);
    em_log_printf("gmt_geometry_mesh_material_faces_create_f face_material_count %ld face_material_indexes  %ld",
                  assigned, static_cast<int32_t>(map_mapped_array_index_array_get_f(materials).number()));
    int32_t k = 0;
    const int32_t* indices = mesh_elements<int32_t>(f.indices);
    // Both limits are needed, as the material array may be shorter or longer than the face list.
    // With 6 faces and ids 0, 2, 2, 0, material 2 yields faces 1 and 2, and faces 4 and 5 count as
    // having no material.
    for (int32_t j = 0; j < face_count && j < assigned; ++j) {
        if (ids[j] != material_id) continue;
        if (!face_copy(&found[k], indices + mesh_elements<gmt_index_type>(f.starts)[j],
                       mesh_elements<gmt_count_type>(f.counts)[j]))
            break;
        ++k;
    }
    em_log_printf("gmt_geometry_mesh_material_faces_create_f number_of_material_faces %ld ", k);
    // The locks are released before the test for an empty result, so both ways out leave the
    // arrays unlocked.
    map_mapped_array_index_unlock_f(materials);
    dt_data_unlock(f.counts);
    dt_data_unlock(f.starts);
    if (k == 0) {
        // The 0 says that no entry owns an index block, so only the array itself is to be freed.
        // *faces and *count stay untouched.
        pob_indexed_faces_dispose(found, 0);
        return false;
    }
    *faces = found;
    *count = k;
    return true;
}

bool gmt_index_array_intersection_get_f(const int32_t* source, int32_t source_count, const int32_t* values,
                                        int32_t values_count, int32_t** result, int32_t* result_count) {
    // A sorted copy allows a binary search for each source entry and leaves the caller's values in
    // their order. A negative count is taken as 0.
    std::vector<int32_t> sorted(values, values + std::max(values_count, 0));
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> kept;
    // Walking the source keeps its order and repeats: source 5, 2, 5, 9 with values 9, 5 gives 5,
    // 5, 9.
    for (int32_t i = 0; i < source_count; ++i)
        if (std::binary_search(sorted.begin(), sorted.end(), source[i])) kept.push_back(source[i]);
    // Also the way out for an empty source or no values. The outputs are written only on success.
    if (kept.empty()) return false;
    int32_t* block = block_copy(kept.data(), static_cast<int32_t>(kept.size()));
    if (!block) return false;
    *result = block;
    *result_count = static_cast<int32_t>(kept.size());
    return true;
}

pob_indexed_face_set_type* gmt_index_face_set_intersection_f(const pob_indexed_face_set_type* set,
                                                             const int32_t* indices, int32_t count, bool touching) {
    if (!set || set->face_count < 0 || set->vertex_count < 0) return nullptr;
    // One flag per vertex makes the test for each face corner a single lookup, however long the
    // list is. Repeated entries do no harm, and entries outside the vertex range are skipped.
    std::vector<bool> listed(static_cast<size_t>(set->vertex_count), false);
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < set->vertex_count) listed[static_cast<size_t>(indices[i])] = true;
    pob_indexed_face_set_type* out = pob_indexed_face_set_create_f();
    if (!out) return nullptr;
    // All vertices are copied, used or not, so the kept faces' indices stay right without
    // renumbering.
    out->vertices = block_copy(set->vertices, set->vertex_count);
    out->vertex_count = out->vertices ? set->vertex_count : 0;
    out->faces = block_create<pob_indexed_face_type>(set->face_count);
    bool made = out->vertices && out->faces;
    for (int32_t j = 0; made && j < set->face_count; ++j) {
        const pob_indexed_face_type& face = set->faces[j];
        // Counts corners, not distinct vertices, so it can be compared with point_count. A corner
        // index outside the vertex range is never a hit.
        const int32_t hits = static_cast<int32_t>(std::count_if(
            face.indices, face.indices + std::max(face.point_count, 0),
            [&](int32_t v) { return v >= 0 && v < set->vertex_count && listed[static_cast<size_t>(v)]; }));
        // With 0, 1 and 2 listed, face 0, 1, 2 has 3 hits and is always kept, while face 2, 3, 4
        // has 1 hit and is kept only with touching set. An empty face has no hits and is dropped.
        if (hits == 0 || (hits < face.point_count && !touching)) continue;
        made = face_copy(&out->faces[out->face_count], face.indices, face.point_count);
        // The count rises only after a good copy. The faces block is not zeroed here, so the count
        // must cover just the filled entries when the set is deleted below.
        if (made) ++out->face_count;
    }
    if (!made || out->face_count == 0) {
        pob_delete_indexed_face_set(out);
        return nullptr;
    }
    return out;
}
