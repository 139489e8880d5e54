// Surface attribute records: how a body part looks. Per joint an attribute group 'JATG'
// (element n of a 'JATA' array on the dancer or on the skeleton directory, n the joint id)
// holds at most one texture 'JOTT' (with its pixmap 'PIXM'), material 'JOMM', material colours
// 'JOMC', normals 'JONS' and texture coordinates 'JOTC'. Mesh layers keep the same kind of
// array, one group per material. Nothing here reports on its own: a record that cannot be made
// leaves the record layer's error on the stack and the call answers null or false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "gen/colour.h"
#include "gen/geometry.h"

constexpr int32_t JAT_DATA_KIND_ARRAY = fourcc("JATA");
constexpr int32_t JAT_DATA_KIND_GROUP = fourcc("JATG");
constexpr int32_t JOT_DATA_KIND_TEXTURE = fourcc("JOTT");
constexpr int32_t JOM_DATA_KIND_MATERIAL = fourcc("JOMM");
constexpr int32_t JOM_DATA_KIND_MATERIAL_COLOR = fourcc("JOMC");
constexpr int32_t JON_DATA_KIND_NORMALS = fourcc("JONS");
constexpr int32_t JTC_DATA_KIND_TEXTURE_COORDINATES = fourcc("JOTC");
constexpr int32_t ILL_DATA_KIND_ILLUMINATION = fourcc("ILLL");

using jot_joint_mapping_type = int8_t;
enum : int8_t {
    JOT_MAPPING_TYPE_NULL = -1,
    JOT_MAPPING_TYPE_CYLINDRICAL = 0,
    JOT_MAPPING_TYPE_SPHERICAL = 1,
    JOT_MAPPING_TYPE_FLAT_Y = 2,
    JOT_MAPPING_TYPE_FLAT_Z = 3,
    JOT_MAPPING_TYPE_CUSTOM = 4, // coordinates from 'JOTC'
    JOT_MAPPING_TYPE_FLAT_X = 5,
    JOT_MAPPING_TYPE_BOX = 6,
    JOT_MAPPING_TYPE_FACE = 7,
    JOT_MAPPING_TYPE_ENVIRONMENT = 8,
};
using jot_joint_mapping_style = int8_t;
enum : int8_t { JOT_MAPPING_STYLE_CLAMP = 0, JOT_MAPPING_STYLE_TILE = 1 };
using jot_blend_mode = int8_t;
enum : int8_t {
    JOT_BLEND_MODE_TRANSLUCENT = 0,
    JOT_BLEND_MODE_ADDITIVE = 1,
    JOT_BLEND_MODE_MODULATE = 2,
    JOT_BLEND_MODE_MODULATE2 = 3,
};
using jon_normals_binding_type = int8_t;
enum : int8_t {
    JON_BINDING_TYPE_FACE = 0,   // one per face
    JON_BINDING_TYPE_VERTEX = 1, // one per vertex
    JON_BINDING_TYPE_OBJECT = 2, // one for all
    JON_BINDING_TYPE_OTHER = 3,
};

#pragma pack(push, 2)
struct JOT_JOINT_TEXTURE_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    coord2 scale;
    coord2 translation;
    float rotation; // radians
    boolean mirror;
    boolean flip;
    boolean map_style_x;   // repeat across u
    boolean map_style_y;   // repeat across v
    int32_t changed_stamp; // raised whenever the image or the settings change; caches compare it
    jot_joint_mapping_type mapping_type;
    jot_joint_mapping_style mapping_style;
    coord2 center; // of rotation and scaling
    char fixed;    // 1 once the record follows the current conventions
    jot_blend_mode blend_mode;
    char unused[4];
    DT_DATA_HNDL pixmap_hndl[1]; // the elements: the pixmap first
};
struct JOM_JOINT_MATERIAL_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    float shininess;    // the red, green and blue of the specular colour
    float transparency; // the alpha of the diffuse colour (1 opaque)
    int16_t surface_type;
    char unused[18];
};
struct JOM_JOINT_MATERIAL_COLOR_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    colour4f diffuse;
    colour4f ambient;
    colour4f specular;
    colour4f emission;
    colour4f unused_1;
    colour4f unused_2;
    colour4f unused_3;
    colour4f unused_4;
};
struct JON_JOINT_NORMALS_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    int32_t num_coords;
    jon_normals_binding_type binding_type;
    char unused[20];
    char pad;
    coord3 coords[1]; // the elements
};
struct JTC_JOINT_TEXTURE_COORDINATES_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    int32_t num_coords; // readers take the element count
    char unused[20];
    coord2 coords[1]; // the elements: (u, v) per point of the part object, in point order
};
struct ILL_ILLUMINATION_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    float values[3];
};
#pragma pack(pop)
constexpr int32_t JOT_TEXTURE_SIZE = 88;
constexpr int32_t JON_NORMALS_SIZE = 70;
constexpr int32_t JTC_TEXTURE_COORDINATES_SIZE = 68;
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, scale) == 44);
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, rotation) == 60);
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, mirror) == 64);
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, changed_stamp) == 68);
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, mapping_type) == 72);
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, center) == 74);
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, fixed) == 82);
static_assert(offsetof(JOT_JOINT_TEXTURE_TYPE_STRUCT, pixmap_hndl) == JOT_TEXTURE_SIZE);
static_assert(sizeof(JOM_JOINT_MATERIAL_TYPE_STRUCT) == 72);
static_assert(offsetof(JOM_JOINT_MATERIAL_TYPE_STRUCT, surface_type) == 52);
static_assert(sizeof(JOM_JOINT_MATERIAL_COLOR_TYPE) == 212);
static_assert(offsetof(JOM_JOINT_MATERIAL_COLOR_TYPE, diffuse) == 84);
static_assert(offsetof(JOM_JOINT_MATERIAL_COLOR_TYPE, emission) == 132);
static_assert(offsetof(JON_JOINT_NORMALS_TYPE_STRUCT, binding_type) == 48);
static_assert(offsetof(JON_JOINT_NORMALS_TYPE_STRUCT, coords) == JON_NORMALS_SIZE);
static_assert(offsetof(JTC_JOINT_TEXTURE_COORDINATES_TYPE_STRUCT, coords) == JTC_TEXTURE_COORDINATES_SIZE);
static_assert(sizeof(ILL_ILLUMINATION_TYPE_STRUCT) == 56);

using jat_joint_attrib_array_hndl_type = DT_DATA_HNDL;
using jat_joint_attrib_group_array_hndl_type = DT_DATA_HNDL;
using JOT_JOINT_TEXTURE_HNDL = zv_handle<JOT_JOINT_TEXTURE_TYPE_STRUCT>;
using JOM_JOINT_MATERIAL_HNDL = zv_handle<JOM_JOINT_MATERIAL_TYPE_STRUCT>;
using JON_JOINT_NORMALS_HNDL = zv_handle<JON_JOINT_NORMALS_TYPE_STRUCT>;
using JTC_JOINT_TEXTURE_COORDINATES_HNDL = zv_handle<JTC_JOINT_TEXTURE_COORDINATES_TYPE_STRUCT>;
using ILL_ILLUMINATION_HNDL = zv_handle<ILL_ILLUMINATION_TYPE_STRUCT>;
using PIX_PIXMAP_HNDL = DT_DATA_HNDL; // a 'PIXM' record (pixmap.h)

// Arrays and groups ---------------------------------------------------------------------------
// The owner's 'JATA' child, or null.
jat_joint_attrib_array_hndl_type jat_attributes_array_get_f(DT_DATA_HNDL dancer);
jat_joint_attrib_array_hndl_type jat_skeleton_attributes_array_get_f(DT_DATA_HNDL skeleton);
// A new empty 'JATA' appended to the owner; null on failure.
jat_joint_attrib_array_hndl_type jat_attributes_array_create_f(DT_DATA_HNDL dancer);
jat_joint_attrib_array_hndl_type jat_skeleton_attributes_array_create_f(DT_DATA_HNDL skeleton);
// The owner's array, made when missing.
jat_joint_attrib_array_hndl_type jat_attributes_array_get_or_create_f(DT_DATA_HNDL dancer);
jat_joint_attrib_array_hndl_type jat_skeleton_attributes_array_get_or_create_f(DT_DATA_HNDL skeleton);
// Removes and disposes the skeleton's array; true unless an error is pending.
bool jat_skeleton_attrib_array_delete_f(DT_DATA_HNDL skeleton);
// Group n, or null (also for a null array or a pending error).
jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_f(jat_joint_attrib_array_hndl_type array, int32_t n);
jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n);
jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n);
// The attribute array of a mesh layer: the data array of the material mapped array of layer
// `layer` of mesh `geometry` of the dancer's skeleton; null when a link is missing.
jat_joint_attrib_array_hndl_type jat_geometry_attributes_array_get_f(DT_DATA_HNDL dancer, int32_t geometry,
                                                                     int32_t layer);
// Group `material` of it.
jat_joint_attrib_group_array_hndl_type jat_geometry_attrib_group_get_from_dancer_f(DT_DATA_HNDL dancer,
                                                                                   int32_t material, int32_t geometry,
                                                                                   int32_t layer);
// A new empty 'JATG'; null on failure.
jat_joint_attrib_group_array_hndl_type jat_attrib_group_create_f();
// Inserts the group at index n (taking it over); true unless an error is pending.
bool jat_attrib_group_add_f(jat_joint_attrib_array_hndl_type array, jat_joint_attrib_group_array_hndl_type group,
                            int32_t n);
// Appends the texture to the group (taking it over); true unless an error is pending.
bool jat_attrib_group_add_texture_f(jat_joint_attrib_group_array_hndl_type group, JOT_JOINT_TEXTURE_HNDL texture);
// Group n when the array has more than n groups; else empty groups are appended up to n and
// group n answered. Null for a null array, n < 0 or a failure.
jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_or_create_f(jat_joint_attrib_array_hndl_type array,
                                                                        int32_t n);

// Textures ------------------------------------------------------------------------------------
// A new texture with the defaults (fixed 1) and no pixmap; null on failure.
JOT_JOINT_TEXTURE_HNDL jot_joint_texture_create_f();
// Scale (1, 1), no translation or rotation, not mirrored or flipped, repeating both ways,
// cylindrical tiled mapping about (0.5, 0.5), fixed 1, translucent blending. The stamp stays.
void jot_joint_texture_initialize(JOT_JOINT_TEXTURE_HNDL texture);
// Drops the record; true unless an error is pending.
bool jot_joint_texture_dispose_f(JOT_JOINT_TEXTURE_HNDL texture);
// The group's texture (fixed up, below); null for a null group or a pending error.
JOT_JOINT_TEXTURE_HNDL jot_joint_texture_get_f(jat_joint_attrib_group_array_hndl_type group);
// Owner -> array -> group n -> texture; null when a link is missing.
JOT_JOINT_TEXTURE_HNDL jot_joint_texture_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n);
JOT_JOINT_TEXTURE_HNDL jot_joint_texture_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n);
// The texture of material `material` of the layer of the skeleton mesh of the dancer.
JOT_JOINT_TEXTURE_HNDL jot_geometry_texture_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t material, int32_t geometry,
                                                              int32_t layer);
// Puts the texture into group n of the owner (array and group made as needed), replacing the
// group's texture; nothing changes when it already is that texture. The record is taken over
// (disposed when refused). True unless an error is pending.
bool jot_texture_hndl_insert_f(JOT_JOINT_TEXTURE_HNDL texture, DT_DATA_HNDL dancer, int32_t n);
bool jot_skeleton_texture_hndl_insert_f(JOT_JOINT_TEXTURE_HNDL texture, DT_DATA_HNDL skeleton, int32_t n);
// The skeleton joint's texture, a new default one put in when missing; null on failure.
JOT_JOINT_TEXTURE_HNDL jot_skeleton_joint_texture_get_or_create_f(DT_DATA_HNDL skeleton, int32_t n);
// Once per record: a texture from an older file whose pixmap's stored path was written on a
// drive-letter system gets the centre (0, 0) and translation x negated; fixed becomes 1.
void jot_joint_texture_fix(JOT_JOINT_TEXTURE_HNDL texture);
// Stores those fields (map_style_x and map_style_y stay).
void jot_joint_texture_set_elements(JOT_JOINT_TEXTURE_HNDL texture, const coord2* scale, const coord2* translation,
                                    float rotation, const coord2* center, boolean mirror, boolean flip,
                                    jot_joint_mapping_type mapping_type, jot_joint_mapping_style mapping_style);
// The pixmap of the group's texture, or null.
PIX_PIXMAP_HNDL jot_joint_texture_pixmap_get_f(jat_joint_attrib_group_array_hndl_type group);
// Replaces the texture's pixmap with `pixmap` (taken over) as element 0; true unless an error
// is pending.
bool jot_joint_texture_set_pixmap(JOT_JOINT_TEXTURE_HNDL texture, PIX_PIXMAP_HNDL pixmap);
// The texture's pixmap, or a new empty one put in; null on failure.
PIX_PIXMAP_HNDL jot_joint_texture_pixmap_hndl_get_or_create_f(JOT_JOINT_TEXTURE_HNDL texture);
// A copy of the record tree; null on failure.
JOT_JOINT_TEXTURE_HNDL jot_joint_texture_hndl_duplicate(JOT_JOINT_TEXTURE_HNDL texture);
// True for two nulls, or two textures with the same pixmap record and equal placement, mirror,
// flip, repeats and mapping (stamp, fixed and blending not compared).
bool jot_textures_compare(JOT_JOINT_TEXTURE_HNDL a, JOT_JOINT_TEXTURE_HNDL b);
// Deletes the texture from group n of the dancer (array and group made as needed); true
// unless an error is pending.
bool jot_texture_hndl_delete_f(JOT_JOINT_TEXTURE_HNDL texture, DT_DATA_HNDL dancer, int32_t n);
// Deletes the texture from the group; false for a null argument.
bool jot_joint_texture_dispose_from_group_f(jat_joint_attrib_group_array_hndl_type group,
                                            JOT_JOINT_TEXTURE_HNDL texture);
// A new texture holding the pixmap (taken over) replaces the texture of group n (made as
// needed); true on success.
bool jot_texture_create_and_add_f(jat_joint_attrib_array_hndl_type array, PIX_PIXMAP_HNDL pixmap, int32_t n);
// Reads the image file into a new pixmap that becomes the dancer joint's texture image (array,
// group, texture and a default material made as needed; the pixmap recorded for undo); raises
// the texture's stamp. The pixmap, or null (also when an error is already pending).
PIX_PIXMAP_HNDL jot_joint_texture_set_from_file_f(DT_DATA_HNDL dancer, int32_t joint,
                                                  const FM_FILE_IDENTIFIER_TYPE* file);

// Materials -----------------------------------------------------------------------------------
// A new material: shininess 0, opaque, surface type 0; null on failure.
JOM_JOINT_MATERIAL_HNDL jom_joint_material_create_f();
void jom_joint_material_initialize(JOM_JOINT_MATERIAL_HNDL material);
bool jom_joint_material_dispose_f(JOM_JOINT_MATERIAL_HNDL material);
JOM_JOINT_MATERIAL_HNDL jom_joint_material_get_f(jat_joint_attrib_group_array_hndl_type group);
// Null also for a null owner or joint -1.
JOM_JOINT_MATERIAL_HNDL jom_joint_material_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n);
JOM_JOINT_MATERIAL_HNDL jom_joint_material_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n);
JOM_JOINT_MATERIAL_HNDL jom_geometry_material_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t material, int32_t geometry,
                                                                int32_t layer);
// As the texture inserts; false also for a null record, a null owner or joint -1.
bool jom_material_hndl_insert_f(JOM_JOINT_MATERIAL_HNDL material, DT_DATA_HNDL dancer, int32_t n);
bool jom_skeleton_material_hndl_insert_f(JOM_JOINT_MATERIAL_HNDL material, DT_DATA_HNDL skeleton, int32_t n);
JOM_JOINT_MATERIAL_HNDL jom_skeleton_material_hndl_get_or_create_f(DT_DATA_HNDL skeleton, int32_t n);
void jom_joint_material_hndl_lock(JOM_JOINT_MATERIAL_HNDL material);
void jom_joint_material_hndl_unlock(JOM_JOINT_MATERIAL_HNDL material);
// Copies the group's 'JOMC' colours into the non-null destinations; false without 'JOMC'.
bool jom_joint_material_colors_get_f(jat_joint_attrib_group_array_hndl_type group, colour4f* diffuse, colour4f* ambient,
                                     colour4f* specular, colour4f* emission);
// Stores the non-null colours into the group's 'JOMC', appended with the default diffuse and
// specular colours (the rest 0) when missing; false when it cannot be made.
bool jom_joint_material_colors_set_f(jat_joint_attrib_group_array_hndl_type group, const colour4f* diffuse,
                                     const colour4f* ambient, const colour4f* specular, const colour4f* emission);

// Normals -------------------------------------------------------------------------------------
// A new empty normals record (no coordinates, face binding); null on failure.
JON_JOINT_NORMALS_HNDL jon_joint_normals_create_f();
void jon_joint_normals_initialize(JON_JOINT_NORMALS_HNDL normals);
bool jon_joint_normals_dispose_f(JON_JOINT_NORMALS_HNDL normals);
JON_JOINT_NORMALS_HNDL jon_joint_normals_get_f(jat_joint_attrib_group_array_hndl_type group);
JON_JOINT_NORMALS_HNDL jon_joint_normals_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n);
JON_JOINT_NORMALS_HNDL jon_joint_normals_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n);
bool jon_normals_hndl_insert_f(JON_JOINT_NORMALS_HNDL normals, DT_DATA_HNDL dancer, int32_t n);
bool jon_skeleton_normals_hndl_insert_f(JON_JOINT_NORMALS_HNDL normals, DT_DATA_HNDL skeleton, int32_t n);

// Texture coordinates -------------------------------------------------------------------------
// A new empty coordinates record; null on failure.
JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_create_f();
// Nothing to set.
void jtc_joint_texture_coordinates_initialize(JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates);
bool jtc_joint_texture_coordinates_dispose_f(JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates);
JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_get_f(jat_joint_attrib_group_array_hndl_type group);
JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n);
JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n);
bool jtc_texture_coordinates_hndl_insert_f(JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates, DT_DATA_HNDL dancer,
                                           int32_t n);
bool jtc_skeleton_texture_coordinates_hndl_insert_f(JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates,
                                                    DT_DATA_HNDL skeleton, int32_t n);

// Illumination --------------------------------------------------------------------------------
// A new record of three zero values; null on failure.
ILL_ILLUMINATION_HNDL ill_illumination_create_f();
void ill_illumination_initialize(ILL_ILLUMINATION_HNDL illumination);
void ill_illumination_set(ILL_ILLUMINATION_HNDL illumination, float first, float second, float third);
