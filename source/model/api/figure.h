// Figure functions offered to plug-ins: a figure is a dancer record, with a name, colours,
// scale, pin-to-floor switch and interpolation mode, joints measured in figure units
// (skeleton units x the dancer's scale x the skeleton's unit factor), and the surface
// attributes renderers and exporters need per joint, read from the dancer's own joint
// attributes. A null, stale or foreign figure or a joint outside its skeleton is reported
// (api_internal.h) and changes nothing.
#pragma once

#include <cstdint>

#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "gen/geometry.h"

struct ifs_indexed_face_set_struct; // a face set handed to plug-ins (render/indexed_face_set.h)

// Joint-angle interpolation: 0 linear, 1 none, 2 spline, 3 Laban linear.
using fig_interpolation_type = int32_t;
constexpr fig_interpolation_type FIG_INTERPOLATION_LAST = 3;

// ---- Settings ----
DT_DATA_HNDL fig_figure_get_skel(DT_DATA_HNDL figure);
// The dancer name into out (60 bytes) / set from name.
void fig_figure_name_get(DT_DATA_HNDL figure, char* out);
void fig_figure_name_set(DT_DATA_HNDL figure, const char* name);
float fig_figure_scale_get_f(DT_DATA_HNDL figure);
// The height becomes the skeleton's default height x scale.
void fig_figure_scale_set(DT_DATA_HNDL figure, float scale);
unsigned char fig_figure_pin_to_floor_get_f(DT_DATA_HNDL figure);
void fig_figure_pin_to_floor_set(DT_DATA_HNDL figure, unsigned char pinned);
void fig_figure_interpolation_set(DT_DATA_HNDL figure, fig_interpolation_type mode);
void fig_figure_color_get(DT_DATA_HNDL figure, gm_color_type* out);
// The joint's entry of the dancer's joint colour table, else the dancer's colour.
void fig_figure_joint_color_get(DT_DATA_HNDL figure, int16_t joint, gm_color_type* out);
// The last key frame.
int32_t fig_figure_max_frames_get(DT_DATA_HNDL figure);
// At every altitude key up to the last key frame: altitude a becomes a - (f - a), f being the
// altitude with the floor height, written without undo.
void fig_figure_altitude_fix(DT_DATA_HNDL figure);

// ---- Measuring joints (figure units) ----
void fig_figure_joint_offset_get(DT_DATA_HNDL figure, int16_t joint, coord3* out);
// The part object's bound along the joint's axis code (the larger for +, the smaller for -),
// other components 0; (0, 0, 0) without a part object.
void fig_figure_joint_length_offset_get(DT_DATA_HNDL figure, int16_t joint, coord3* out);
// The first child's offset length; an end joint's length offset length.
float fig_figure_joint_length_get(DT_DATA_HNDL figure, int16_t joint);
// 1 when the point (figure units) lies in the joint's slice of its mesh along the mesh joint's
// axis (the last joint takes all beyond, the mesh joint all before), else 0.
float fig_figure_joint_point_weight_get_f(DT_DATA_HNDL figure, int16_t joint, const coord3* point);
// The joint's mesh weight (0 or 1) at the structure's vertex `index` of the figure; 0 for a
// null structure or an index outside [0, vertex count).
float ifs_indexed_face_set_joint_point_weight_get_f(DT_DATA_HNDL figure, int16_t joint,
                                                    const ifs_indexed_face_set_struct* set, int32_t index);

// ---- Surfaces ----
// Whether the joint's texture has a pixmap / the pixmap (the program's), null without.
unsigned char fig_figure_joint_has_texture_f(DT_DATA_HNDL figure, int16_t joint);
DT_DATA_HNDL fig_figure_joint_texture_get_f(DT_DATA_HNDL figure, int16_t joint);
// True and the file name of the texture pixmap's stored path (256 bytes).
unsigned char fig_figure_joint_texture_name_get_f(DT_DATA_HNDL figure, int16_t joint, char* out);
// The texture's mapping type; -1 without a texture.
int32_t fig_figure_joint_texture_mapping_get_f(DT_DATA_HNDL figure, int16_t joint);
unsigned char fig_figure_joint_texture_center_get_f(DT_DATA_HNDL figure, int16_t joint, coord2* out);
// True and the texture's values: scale (a 0 component reads 1), translation, rotation
// (radians), and the wraps when the mapping style is tile (else 0). False (outputs untouched)
// without a texture.
unsigned char fig_figure_joint_texture_transforms_get_f(DT_DATA_HNDL figure, int16_t joint, coord2* scale,
                                                        coord2* translation, float* rotation, unsigned char* wrap_u,
                                                        unsigned char* wrap_v);
// The texture's 2D transform in pixels of its image: false with the identity when there is
// nothing to transform (or no texture), true otherwise. The matrix stack is left as found.
unsigned char fig_figure_joint_texture_transform_matrix_get_f(DT_DATA_HNDL figure, int16_t joint, float out[4][4]);
// A pixmap of which the caller holds one reference: the image transformed, else (power of two
// asked) a power-of-two copy, else the image itself; null without a texture image.
DT_DATA_HNDL fig_figure_joint_texture_transformed_duplicate_get_f(DT_DATA_HNDL figure, int16_t joint,
                                                                  unsigned char power_of_two);
// The texture coordinates / normals as a new array (the caller frees it with mm_pointer_dispose)
// and their count: true; without them count 0, null (binding 3), false.
unsigned char fig_figure_joint_texture_coordinates_get_f(DT_DATA_HNDL figure, int16_t joint, int32_t* count,
                                                         coord2** out);
unsigned char fig_figure_joint_normals_get_f(DT_DATA_HNDL figure, int16_t joint, int8_t* binding, int32_t* count,
                                             coord3** out);
// The normals' binding; 3 without normals.
int32_t fig_figure_joint_normals_binding_get_f(DT_DATA_HNDL figure, int16_t joint);
// True; 1 - the material's transparency / its shininess, 0 without a material.
unsigned char fig_figure_joint_transparency_get_f(DT_DATA_HNDL figure, int16_t joint, float* out);
unsigned char fig_figure_joint_shininess_get_f(DT_DATA_HNDL figure, int16_t joint, float* out);
