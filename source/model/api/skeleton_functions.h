// Skeleton functions offered to plug-ins: model importers build skeletons joint by joint
// (names, links, rest orientation and offset, limits and locks, part objects, colours,
// textures, texture coordinates, normals and material values) and finish them; exporters and
// renderers read them back. Skeletons are skeleton directory handles, joints 16-bit ids;
// a null, stale or foreign handle or a joint outside the skeleton is reported (api_internal.h)
// and changes nothing.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "skeleton/object_3d.h"

constexpr int32_t SKL_JOINT_NAME_SIZE = 30;

// Axis codes: 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z (limits and locks take the code modulo 3).
using skl_joint_axis_type = int32_t;
// The walk's callback: (reason 0 visit / 1 before / 2 after a child's subtree, skeleton,
// joint, data); true stops the walk.
using skl_traverse_function_type = unsigned char (*)(int16_t reason, DT_DATA_HNDL skeleton, int16_t joint, void* data);

// ---- Skeleton and joints ----
// A new empty skeleton, the caller's; null when it cannot be made. The name is not used.
DT_DATA_HNDL skl_skeleton_skel_create_f(const char* name);
void skl_skeleton_dispose(DT_DATA_HNDL skeleton);
// Adds the skeleton to the skeleton list; true when no error is pending.
unsigned char skl_skeleton_list_add_f(DT_DATA_HNDL list, DT_DATA_HNDL skeleton);
// Ends the edit, adds contours and outlines, drops the floating-point part copies, stopping at
// the first pending error (one pending on entry included); true when none is pending at the end.
unsigned char skl_skeleton_skel_completed_f(DT_DATA_HNDL skeleton, const char* name);
// A new unlinked joint named so; its id, -1 when it cannot be made.
int16_t skl_skeleton_joint_create_f(DT_DATA_HNDL skeleton, const char* name);
int16_t skl_skeleton_joint_count_get_f(DT_DATA_HNDL skeleton);
void skl_skeleton_root_set(DT_DATA_HNDL skeleton, int16_t joint);
int16_t skl_skeleton_root_id_get_f(DT_DATA_HNDL skeleton);
// Links the joint under the parent (-1: none).
void skl_skeleton_parent_set(DT_DATA_HNDL skeleton, int16_t joint, int16_t parent);
// The parent / first child / next sibling; -1 for none.
int16_t skl_skeleton_joint_parent_get_e(DT_DATA_HNDL skeleton, int16_t joint);
int16_t skl_skeleton_joint_first_child_get_f(DT_DATA_HNDL skeleton, int16_t joint);
int16_t skl_skeleton_joint_next_sibling_get_f(DT_DATA_HNDL skeleton, int16_t joint);
// The internal name on the built-in human skeleton (creator 'MALE'), else the display name,
// into out (30 bytes).
void skl_skeleton_joint_name_get(DT_DATA_HNDL skeleton, int16_t joint, char* out);
// The lowest joint of that internal name; -1 when none.
int16_t skl_skeleton_joint_id_get_f(DT_DATA_HNDL skeleton, const char* name);
// Walks the tree below the joint, the callback handed `data` (the argument after it); true
// when the walk was stopped.
unsigned char skl_skeleton_traverse_f(DT_DATA_HNDL skeleton, int16_t joint, skl_traverse_function_type callback,
                                      void* data);
// 1/16384 / units per metre; 1 when units per metre is 0.
float skl_skeleton_scale_factor_get_f(DT_DATA_HNDL skeleton);

// ---- Rest pose, limits and locks ----
// The default orientation from / as a float quaternion (stored in 2.14).
void skl_skeleton_joint_orientation_set(DT_DATA_HNDL skeleton, int16_t joint, const quaternion* orientation);
void skl_skeleton_joint_orientation_get(DT_DATA_HNDL skeleton, int16_t joint, quaternion* out);
// The joint's float offset.
void skl_skeleton_offset_set(DT_DATA_HNDL skeleton, int16_t joint, coord3 offset);
void skl_skeleton_joint_offset_get(DT_DATA_HNDL skeleton, int16_t joint, coord3* out);
// The rest transform: the rotation of the matrix's 3 x 3 (columns normalised) becomes the
// default orientation, its translation row times the scale the offset; the caller's
// translation row is zeroed. True when both were stored.
unsigned char skl_skeleton_joint_transforms_set(DT_DATA_HNDL skeleton, int16_t joint, float matrix[4][4], coord3 scale);
// The unit vector of the joint's axis code.
void skl_skeleton_joint_axis_reference_float_get(DT_DATA_HNDL skeleton, int16_t joint, coord3* out);
// first becomes the maximum, second the minimum about the axis (not reordered); read back in
// the same order (0, 0 without limits). Degrees.
void skl_skeleton_joint_limits_set(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis, float first,
                                   float second);
void skl_skeleton_joint_limits_get(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis, float* first,
                                   float* second);
void skl_skeleton_joint_angle_axis_lock_set(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis,
                                            unsigned char locked);
unsigned char skj_skeleton_joint_angle_axis_lock_get_f(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis);

// ---- Part objects and per-joint data ----
// The joint's part object (the skeleton takes it over); true on success.
unsigned char skl_skeleton_part_object_attach_f(DT_DATA_HNDL skeleton, int16_t joint, O3_OBJECT_3D_HNDL part);
// size bytes as the joint's entry under the key / true and the entry copied when it has one of
// exactly that size.
void skl_skeleton_joint_data_set_e(DT_DATA_HNDL skeleton, int16_t joint, int32_t key, const void* data, int16_t size);
unsigned char skl_skeleton_joint_data_get_f(DT_DATA_HNDL skeleton, int16_t joint, int32_t key, void* out, int16_t size);
// The joint's mesh joint ('SKDO' entry); -1 when it has none.
int16_t skl_skeleton_joint_mesh_joint_get_f(DT_DATA_HNDL skeleton, int16_t joint);

// ---- Surfaces (the joint's record made when missing; false when it cannot be) ----
// The pixmap (taken over) becomes the texture's image.
unsigned char skl_skeleton_joint_texture_set_f(DT_DATA_HNDL skeleton, int16_t joint, DT_DATA_HNDL pixmap);
// The texture's image from a file: joint 0's pixmap of the same file is shared; else the path
// is stored and, with locate, the file found (and with read, read as the image; without, the
// image is left out of saved files).
unsigned char skl_skeleton_joint_texture_path_set_f(DT_DATA_HNDL skeleton, int16_t joint,
                                                    const FM_FILE_IDENTIFIER_TYPE* file, unsigned char locate,
                                                    unsigned char read);
unsigned char skl_skeleton_joint_texture_mapping_set_f(DT_DATA_HNDL skeleton, int16_t joint, int8_t mapping);
// Repeat across u / v; either set makes the mapping style tile.
unsigned char skl_skeleton_joint_texture_wrap_set_f(DT_DATA_HNDL skeleton, int16_t joint, unsigned char wrap_u,
                                                    unsigned char wrap_v);
unsigned char skl_skeleton_joint_texture_transforms_set_f(DT_DATA_HNDL skeleton, int16_t joint, coord2 scale,
                                                          coord2 translation, float rotation, coord2 center);
// Exactly these coordinates (count of them); the mapping becomes 4 (custom).
unsigned char skl_skeleton_joint_texture_coordinates_set_f(DT_DATA_HNDL skeleton, int16_t joint, int32_t count,
                                                           const coord2* coordinates);
// Exactly these normals with the binding.
unsigned char skl_skeleton_joint_normals_set_f(DT_DATA_HNDL skeleton, int16_t joint, int32_t binding, int32_t count,
                                               const coord3* normals);
unsigned char skl_skeleton_joint_transparency_set_f(DT_DATA_HNDL skeleton, int16_t joint, float transparency);
unsigned char skl_skeleton_joint_shininess_set_f(DT_DATA_HNDL skeleton, int16_t joint, float shininess);
