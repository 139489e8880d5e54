// Skeleton geometry: skinned meshes kept in the skeleton's geometry directory 'SKGD' (each
// mesh's record id the joint it was added for), one matrix per joint for a pose, a mesh's points
// moved rigidly with the joints they are linked to, meshes cut into per-joint part objects, and
// the simplified hierarchy in which every named joint range collapses into its start joint.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quaternion/matrix_stack.h"
#include "skeleton/geometry_mesh.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"

constexpr int32_t SKG_DATA_KIND_GEOMETRY_DIRECTORY = fourcc("SKGD");

// One joint's placement in model space for a pose; the three floats are not used.
struct skg_skeleton_joint_transform_type {
    matrix transform;
    float unused[3];
};
static_assert(sizeof(skg_skeleton_joint_transform_type) == 76);

// The skeleton's 'SKGD' directory, or null / made when missing (null when it cannot be made).
DT_DATA_HNDL skg_skeleton_geometry_directory_get_f(SK_SKELETON_HNDL skeleton);
DT_DATA_HNDL skg_skeleton_geometry_directory_get_or_add_f(SK_SKELETON_HNDL skeleton);
// Appends the mesh (taken over), its id set to the joint; false (mesh disposed) on failure.
bool skg_skeleton_geometry_add_f(SK_SKELETON_HNDL skeleton, int16_t joint, gmt_geometry_hndl_type mesh);
// The number of meshes (0 without directory); mesh n, or null.
int32_t skg_skeleton_geometry_count_get_f(SK_SKELETON_HNDL skeleton);
gmt_geometry_hndl_type skg_skeleton_geometry_get_by_index_f(SK_SKELETON_HNDL skeleton, int32_t index);
// A new array (mm_pointer_dispose), one entry per joint: each joint's placement for the pose
// (rest orientations without pose), its offsets times the unitize factor, through the
// skeleton's quick-draw walk. Joints the walk does not reach keep the identity. Null on
// failure. The scale has no effect; the float matrix stack is left as found.
skg_skeleton_joint_transform_type* skg_skeleton_geometry_joint_transforms_create_f(SK_SKELETON_HNDL skeleton,
                                                                                   SJV_VALUES_HNDL pose, float scale);
// Moves the mesh's linked control points from in_points to out_points (may be the same): each
// back from its binding into its joint's frame, then out through the joint's placement in
// transforms (one entry per joint of the skeleton). Points of no link keep what out_points holds;
// links naming no joint of the skeleton or no point of the mesh are skipped. True; the scale
// has no effect. Logs the mesh's link count once per skeleton.
bool skg_skeleton_geometry_deform__points_f(gmt_geometry_hndl_type mesh, SK_SKELETON_HNDL skeleton,
                                            const coord3* in_points, coord3* out_points,
                                            const skg_skeleton_joint_transform_type* transforms, float scale);
// Cuts the mesh into part objects: per link, the faces touching its points, moved into the
// joint's frame, become that joint's part; a mesh without links becomes one part on the joint
// its id names. False when the mesh's face set cannot be made.
bool skg_seleton_geometry_part_objects_add_f(SK_SKELETON_HNDL skeleton, gmt_geometry_hndl_type mesh);
// Cuts every mesh in order; false as soon as an error is pending after one.
bool skg_seleton_geometry_list_part_objects_add_f(SK_SKELETON_HNDL skeleton);
// Removes from the tree every joint of a named range but the range's start joint, in id order:
// its children pass to its parent keeping their rest positions.
void sks_skeleton_hierarchy_simplify(SK_SKELETON_HNDL skeleton);
// A simplified copy of the hierarchy (the caller owns it), or null.
SK_SKELETON_HNDL sks_skeleton_hierarchy_simplified_duplicate_f(SK_SKELETON_HNDL skeleton);
