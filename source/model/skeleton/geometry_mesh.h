// Skinned meshes as import filters deliver them: a 'GEOM' directory holding the control points
// ('GEOC'/'geoc'), per face its first entry in ('GEOI'/'geos') and its length of ('GEO#'/'geo#')
// the face index array ('GEOI'/'geof'), an optional layer directory ('GMLD') of per-face data
// layers ('GMLY', id = layer number, the material mapped array 'MATM' among them) and optional
// joint links ('gela' directories of 'gelg' groups, id = joint, each with its 'gegi' binding
// information, the linked control points 'GEOI'/'gefi' and their weights 'GEOF'/'gefw').
// Children are found by kind and id. Meshes come from files and plug-ins: whatever reads face
// and link indices checks the mesh first, and a damaged one is refused with "The skeleton is
// damaged" and nothing changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/part_face_set.h"

constexpr int32_t GMT_DATA_KIND_GEOMETRY = fourcc("GEOM");
constexpr int32_t GMT_DATA_KIND_COORD3_ARRAY = fourcc("GEOC");
constexpr int32_t GMT_DATA_KIND_INDEX_ARRAY = fourcc("GEOI");
constexpr int32_t GMT_DATA_KIND_COUNT_ARRAY = fourcc("GEO#");
constexpr int32_t GMT_DATA_KIND_FLOAT_ARRAY = fourcc("GEOF");
constexpr int32_t GMT_DATA_KIND_LAYER_DIRECTORY = fourcc("GMLD");
constexpr int32_t GMT_DATA_KIND_LAYER = fourcc("GMLY");
constexpr int32_t GMT_DATA_KIND_MATERIAL_ARRAY = fourcc("MATM");
constexpr int32_t GMT_DATA_KIND_JOINT_LINKS = fourcc("gela");
constexpr int32_t GMT_DATA_KIND_JOINT_LINK_GROUP = fourcc("gelg");
constexpr int32_t GMT_DATA_KIND_JOINT_LINK_INFO = fourcc("gegi");
constexpr int32_t GMT_ID_CONTROL_POINTS = fourcc("geoc");
constexpr int32_t GMT_ID_FACE_STARTS = fourcc("geos");
constexpr int32_t GMT_ID_FACE_POINT_COUNTS = fourcc("geo#");
constexpr int32_t GMT_ID_FACE_INDICES = fourcc("geof");
constexpr int32_t GMT_ID_JOINT_LINK_INDICES = fourcc("gefi");
constexpr int32_t GMT_ID_JOINT_LINK_WEIGHTS = fourcc("gefw");

using gmt_index_type = int32_t;
using gmt_count_type = int32_t;
using gmt_geometry_hndl_type = DT_DATA_HNDL;
using gmt_geometry_layer_directory_hndl_type = DT_DATA_HNDL;
using gmt_geometry_layer_hndl_type = DT_DATA_HNDL;

#pragma pack(push, 2)
struct GMT_COORD3_ARRAY_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    coord3 coords[1];
};
struct GMT_INDEX_ARRAY_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    gmt_index_type indices[1];
};
struct GMT_COUNT_ARRAY_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    gmt_count_type counts[1];
};
struct GMT_FLOAT_ARRAY_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    float values[1];
};
// A joint link's binding: of these the system reads transform_link_matrix (its inverse takes
// linked points into the joint's frame) and transform_link_translation (the joint's binding
// position); the rest is kept for plug-ins.
struct GMT_GEOMETRY_JOINT_LINK_INFO_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    int32_t mode;
    char name[256];
    matrix transform_matrix;
    coord3 transform_translation;
    coord3 transform_rotation;
    coord3 transform_scaling;
    matrix transform_link_matrix;
    coord3 transform_link_translation;
    coord3 transform_link_rotation;
    coord3 transform_link_scaling;
    char associate_model_name[256];
    matrix associate_model_matrix;
    coord3 associate_model_translation;
    coord3 associate_model_rotation;
    coord3 associate_model_scaling;
};
#pragma pack(pop)
static_assert(offsetof(GMT_COORD3_ARRAY_TYPE, coords) == 44);
static_assert(offsetof(GMT_INDEX_ARRAY_TYPE, indices) == 44);
static_assert(offsetof(GMT_COUNT_ARRAY_TYPE, counts) == 44);
static_assert(offsetof(GMT_FLOAT_ARRAY_TYPE, values) == 44);
static_assert(sizeof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE) == 860);
static_assert(offsetof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, name) == 48);
static_assert(offsetof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, transform_matrix) == 304);
static_assert(offsetof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, transform_link_matrix) == 404);
static_assert(offsetof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, transform_link_translation) == 468);
static_assert(offsetof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, associate_model_name) == 504);
static_assert(offsetof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, associate_model_matrix) == 760);
static_assert(offsetof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, associate_model_scaling) == 848);

// The mesh -----------------------------------------------------------------------------------
// A new mesh named `name` (null: unnamed) with its four empty arrays; null (nothing left) on failure.
gmt_geometry_hndl_type gmt_geometry_mesh_create_f(const char* name);
void gmt_geometry_dispose(gmt_geometry_hndl_type mesh);
// True when every array the mesh's faces and links are read from has its element size, every
// face's run lies inside the face index array and every face and link index names a control
// point; otherwise "The skeleton is damaged" is reported and the answer is false.
bool gmt_geometry_mesh_valid_f(gmt_geometry_hndl_type mesh);

// Children by kind and id (null when missing) ------------------------------------------------
DT_DATA_HNDL gmt_geometry_control_points_hndl_get_f(gmt_geometry_hndl_type mesh);
DT_DATA_HNDL gmt_geometry_mesh_face_start_index_array_hndl_get_f(gmt_geometry_hndl_type mesh);
DT_DATA_HNDL gmt_geometry_mesh_face_point_count_array_hndl_get_f(gmt_geometry_hndl_type mesh);
DT_DATA_HNDL gmt_geometry_mesh_faces_control_point_index_hndl_get_f(gmt_geometry_hndl_type mesh);
DT_DATA_HNDL gmt_geometry_joint_link_index_array_get_f(DT_DATA_HNDL group);
DT_DATA_HNDL gmt_geometry_joint_link_weight_array_get_f(DT_DATA_HNDL group);
DT_DATA_HNDL gmt_geometry_element_hndl_get_f(DT_DATA_HNDL directory, int32_t kind, int32_t id);

// Arrays -------------------------------------------------------------------------------------
// Inserts count points at the front of the control points; false when there is no control
// point array or the insert fails.
bool gmt_geometry_control_points_set_f(gmt_geometry_hndl_type mesh, const coord3* points, int32_t count);
int32_t gmt_geometry_control_points_count_get_f(gmt_geometry_hndl_type mesh);
// A new memory block with a copy of the control points (the caller frees it with
// mm_pointer_dispose), or null.
coord3* gmt_geometry_control_points_array_create_f(gmt_geometry_hndl_type mesh);
// A new memory block with a copy of all elements of any array record; null for null.
char* gmt_geometry_array_create_from_hndl_f(DT_DATA_HNDL array);
// Sets the element count; false for a null record or an error.
bool gmt_array_size_set_f(DT_DATA_HNDL array, int32_t count);
// Address of element n, unchecked (valid until the array is resized).
float* gmt_geometry_float_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n);
coord3* gmt_geometry_coord3_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n);
gmt_count_type* gmt_geometry_count_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n);
gmt_index_type* gmt_geometry_index_array_element_ptr_get_f(DT_DATA_HNDL array, int32_t n);
// Append an empty array record (small header, plain elements of the size) / an empty directory
// (full header, child records) with the id to the directory; the new record, or null. Names
// are not used.
DT_DATA_HNDL gmt_geometry_array_hndl_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, int32_t element_size);
DT_DATA_HNDL gmt_geometry_group_hndl_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, const char* name);
DT_DATA_HNDL gmt_geometry_hndl_array_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, const char* name);

// Layers -------------------------------------------------------------------------------------
// The first 'GMLD' child, or null / appended empty when missing (null on failure).
gmt_geometry_layer_directory_hndl_type gmt_geometry_layer_directory_get_f(gmt_geometry_hndl_type mesh);
gmt_geometry_layer_directory_hndl_type gmt_geometry_layer_directory_get_or_add_f(gmt_geometry_hndl_type mesh);
// Child n of the layer directory (null for a null directory or no such child).
gmt_geometry_layer_hndl_type gmt_layer_directory_layer_get_f(gmt_geometry_layer_directory_hndl_type layers, int32_t n);
gmt_geometry_layer_hndl_type gmt_geometry_layer_get_f(gmt_geometry_hndl_type mesh, int32_t n);
// The layer at position `number`; without one, a new empty layer with id `number` appended.
gmt_geometry_layer_hndl_type gmt_geometry_layer_get_or_add_f(gmt_geometry_hndl_type mesh, int32_t number);
// The first child of the kind in that layer (the layer added when missing), or null.
DT_DATA_HNDL gmt_geometry_layer_data_find_f(gmt_geometry_hndl_type mesh, int32_t number, int32_t kind);
// Appends the record to that layer (which takes it over); true on success.
bool gmt_geometry_data_add_to_layer_f(gmt_geometry_hndl_type mesh, int32_t number, DT_DATA_HNDL data);
// The layer's first 'MATM' child (its material mapped array), or null.
DT_DATA_HNDL gmt_layer_material_directory_get_f(gmt_geometry_layer_hndl_type layer);

// Joint links --------------------------------------------------------------------------------
// The 'gelg' group joint_id of the 'gela' directory link_id, each appended when missing; null
// on failure. The name is not used.
DT_DATA_HNDL gmt_geometry_joint_link_group_get_or_add_f(gmt_geometry_hndl_type mesh, int32_t link_id, int16_t joint_id,
                                                        const char* name);
// Appends a new linked-point index array to that group (also when it has one); the array or null.
DT_DATA_HNDL gmt_geometry_joint_link_control_point_index_array_add_f(gmt_geometry_hndl_type mesh, int32_t link_id,
                                                                     int16_t joint_id, const char* name);
// Groups of the mesh's first 'gela' directory, whatever its id: their number (0 without one),
// group n, the group of a joint (null when missing).
int32_t gmt_geometry_joint_link_count_get_f(gmt_geometry_hndl_type mesh);
DT_DATA_HNDL gmt_geometry_joint_link_group_get_by_index_f(gmt_geometry_hndl_type mesh, int32_t n);
DT_DATA_HNDL gmt_geometry_joint_link_group_get_by_joint_id_f(gmt_geometry_hndl_type mesh, int16_t joint_id);
int16_t gmt_geometry_joint_link_group_joint_id_get_f(DT_DATA_HNDL group);
// The group's 'gegi' record, or null / appended zeroed when missing (null on failure).
DT_DATA_HNDL gmt_geometry_joint_link_group_info_get_f(DT_DATA_HNDL group);
DT_DATA_HNDL gmt_geometry_joint_link_group_info_get_or_add_f(DT_DATA_HNDL group);

// Face sets ----------------------------------------------------------------------------------
// A new set of the mesh's control points and faces (the caller deletes it), or null: damaged
// mesh reported, memory failures reported, nothing left behind.
pob_indexed_face_set_type* gmt_geometry_mesh_index_face_set_create_f(gmt_geometry_hndl_type mesh);
// Puts the set's vertices in front of the control points and makes its faces the mesh's faces.
// False, mesh unchanged, when a face index names no control point (reported as damage) or
// memory runs out.
bool gmt_geometry_mesh_index_face_set_add_f(gmt_geometry_hndl_type mesh, const pob_indexed_face_set_type* set);
// The faces whose entry in the layer's material array equals material_id, handed out in
// *faces (free with pob_indexed_faces_dispose) and *count; false and no block when none, when
// the layer has no material array or the mesh is damaged.
bool gmt_geometry_mesh_material_faces_create_f(gmt_geometry_hndl_type mesh, gmt_geometry_layer_hndl_type layer,
                                               int32_t material_id, pob_indexed_face_type** faces, int32_t* count);
// A new set with all the set's vertices and, whole, the faces that use any listed vertex (with
// touching clear: only faces whose every vertex is listed); null when none or on failure.
pob_indexed_face_set_type* gmt_index_face_set_intersection_f(const pob_indexed_face_set_type* set,
                                                             const int32_t* indices, int32_t count, bool touching);
// The source entries, in order and with repeats, that occur among the values, handed out as a
// new block in *result and *result_count; false and no block when none is kept.
bool gmt_index_array_intersection_get_f(const int32_t* source, int32_t source_count, const int32_t* values,
                                        int32_t values_count, int32_t** result, int32_t* result_count);
