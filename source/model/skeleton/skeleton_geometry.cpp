/*
 * Keeps skinned meshes with a skeleton and turns them into something drawable, either by moving
 * their points with a pose or by cutting them into rigid parts per joint. For a pose, the joint
 * transforms are made first and then handed to the deform function for each mesh; cutting needs no
 * pose and stores its parts in the joints. Both read the same link groups, which name a joint, its
 * points and its binding. The walk and the deformation work on the shared float matrix stack and
 * put its depth back when done. Collapsing joint ranges is separate and changes only the
 * hierarchy.
 */
#include "skeleton/skeleton_geometry.h"

#include <cstring>
#include <unordered_set>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "skeleton/joint.h"
#include "skeleton/part_object_builder.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "skeleton/skeleton_quick_draw.h"

namespace {

// Skeletons whose skinning was logged: the lines go to the log once per skeleton.
std::unordered_set<uint32_t> skeleton_geometry_skinning_logged;

// Gives a pointer into the group's own record, not a copy. A record shorter than the structure
// counts as missing, so callers never read past its end.
const GMT_GEOMETRY_JOINT_LINK_INFO_TYPE* skeleton_geometry_link_info(DT_DATA_HNDL group) {
    DT_DATA_HNDL info = gmt_geometry_joint_link_group_info_get_f(group);
    if (!info || (*info)->size < static_cast<int32_t>(sizeof(GMT_GEOMETRY_JOINT_LINK_INFO_TYPE))) return nullptr;
    return reinterpret_cast<const GMT_GEOMETRY_JOINT_LINK_INFO_TYPE*>(*info);
}

// The joints of named ranges other than their start joints, taken from `ranges`, leave `tree`.
void skeleton_geometry_ranges_collapse(SK_SKELETON_HNDL tree, SK_SKELETON_HNDL ranges) {
    // With a range starting at joint 3 and covering 3, 4 and 5, joints 4 and 5 leave and 3 stays.
    // Ids are looked up in `ranges` but removed from `tree`, so both must number their joints
    // alike.
    const int16_t joints = skj_joint_count_get_f(ranges);
    for (int16_t j = 0; j < joints; ++j) {
        JTR_JOINT_RANGE_TYPE range{};
        if (sjr_skeleton_joint_range_find_f(ranges, j, &range) && range.start_joint != j && skj_joint_valid_f(tree, j))
            skj_joint_remove_from_hierarchy_e(tree, j);
    }
}

// The joint's part becomes `part`; a joint the skeleton does not have leaves it disposed.
void skeleton_geometry_part_attach(SK_SKELETON_HNDL skeleton, int16_t joint, O3_OBJECT_3D_HNDL part) {
    if (skj_joint_valid_f(skeleton, joint)) skj_joint_object_3d_set_e(skeleton, joint, part);
    // Reading the part back covers a failed set as well as an unknown joint: unless the joint now
    // holds this very part, nobody owns it and it is freed here.
    if (skj_joint_object_3d_get_f(skeleton, joint) != part) pob_part_object_obj_free(part);
}

} // namespace

DT_DATA_HNDL skg_skeleton_geometry_directory_get_f(SK_SKELETON_HNDL skeleton) {
    return skeleton ? dt_data_field_hndl_get_f(skeleton, SKG_DATA_KIND_GEOMETRY_DIRECTORY) : nullptr;
}

DT_DATA_HNDL skg_skeleton_geometry_directory_get_or_add_f(SK_SKELETON_HNDL skeleton) {
    if (!skeleton) return nullptr;
    if (DT_DATA_HNDL directory = skg_skeleton_geometry_directory_get_f(skeleton)) return directory;
    DT_DATA_HNDL directory = dt_data_directory_create_f(SKG_DATA_KIND_GEOMETRY_DIRECTORY);
    if (!directory) return nullptr;
    const int32_t count = dt_data_element_count_get_f(skeleton);
    dt_data_element_hndl_insert_e(skeleton, directory, -1);
    // Success is judged by the element count having grown by one. Otherwise the new directory
    // belongs to nobody and must be disposed here.
    if (dt_data_element_count_get_f(skeleton) == count + 1) return directory;
    dt_data_dispose(directory);
    return nullptr;
}

// The mesh is taken over in every case, so the caller must not dispose it after a false answer.
// Its id is set before the insert, because a mesh without links is later placed on the joint that
// id names.
bool skg_skeleton_geometry_add_f(SK_SKELETON_HNDL skeleton, int16_t joint, gmt_geometry_hndl_type mesh) {
    DT_DATA_HNDL directory = skg_skeleton_geometry_directory_get_or_add_f(skeleton);
    if (!directory || !mesh) {
        dt_data_dispose(mesh);
        return false;
    }
    dt_data_id_set(mesh, joint);
    const int32_t count = dt_data_element_count_get_f(directory);
    dt_data_element_hndl_insert_e(directory, mesh, -1);
    if (dt_data_element_count_get_f(directory) == count + 1) return true;
    dt_data_dispose(mesh);
    return false;
}

int32_t skg_skeleton_geometry_count_get_f(SK_SKELETON_HNDL skeleton) {
    return dt_data_element_count_get_f(skg_skeleton_geometry_directory_get_f(skeleton));
}

gmt_geometry_hndl_type skg_skeleton_geometry_get_by_index_f(SK_SKELETON_HNDL skeleton, int32_t index) {
    return dt_data_element_hndl_get_f(skg_skeleton_geometry_directory_get_f(skeleton), index);
}

// Walks the quick-draw table, which lists joints so that a parent's matrix is on the stack when
// its child comes up. Each entry moves by its offset, turns by its orientation and then copies the
// top matrix, so a joint's transform holds its own turn and those of the joints above it.
skg_skeleton_joint_transform_type* skg_skeleton_geometry_joint_transforms_create_f(SK_SKELETON_HNDL skeleton,
                                                                                   SJV_VALUES_HNDL pose, float) {
    const int16_t joints = skj_joint_count_get_f(skeleton);
    if (joints <= 0) return nullptr;
    auto* transforms = reinterpret_cast<skg_skeleton_joint_transform_type*>(
        mm_pointer_create_clear_f(joints * int32_t{sizeof(skg_skeleton_joint_transform_type)}));
    SKQ_QUICK_DRAW_HNDL table = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton);
    if (!transforms || !table) {
        mm_pointer_dispose(reinterpret_cast<char*>(transforms));
        return nullptr;
    }
    // Starting from the identity gives joints the table does not list a usable matrix; cleared
    // memory alone would collapse their points to the origin.
    for (int16_t j = 0; j < joints; ++j)
        for (int k = 0; k < 4; ++k) transforms[j].transform[k][k] = 1.0f;
    float u = sk_skeleton_unitize_scale_factor_get_f(skeleton);
    // A factor of zero would put all joints at the root, so the offsets are then used unscaled.
    if (u == 0) u = 1;
    dt_data_lock(table);
    if (pose) sjv_joints_values_lock(pose);
    const uq_quaternion* orientations = pose ? sjv_joints_values_orientation_ptr_get_f(pose) : nullptr;
    const int16_t oriented = pose ? sjv_joints_values_orientation_count_get_f(pose) : 0;
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(table);
    const int32_t count = dt_data_element_count_get_f(table);
    const int16_t depth = mx_top_of_stack_get_f();
    mx_push();
    mx_identity();
    for (int32_t i = 0; i < count; ++i) {
        const SKQ_JOINT_INFO_TYPE& e = entries[i];
        if (e.push) mx_push();
        coord3 offset{};
        skj_joint_offset_get_e(skeleton, e.id, &offset);
        // Translation comes before rotation: the offset is measured in the parent's frame, and the
        // joint then turns about its own position.
        mx_translate(offset.x * u, offset.y * u, offset.z * u);
        // A pose may hold fewer orientations than the skeleton has joints; the joints beyond them
        // get only their offset.
        if (orientations && e.id >= 0 && e.id < oriented) {
            quaternion q{};
            uq_convert_unit_to_float(&q, &orientations[e.id]);
            qt_multmatrix(&q);
        }
        if (e.id >= 0 && e.id < joints) mx_get(transforms[e.id].transform);
        // Closes finished branches by dropping several levels at once. An entry that pushes from
        // depth 5 to 6 and has a pop count of 2 leaves the stack at 4.
        if (e.pop_count > 0) mx_top_of_stack_set(static_cast<int16_t>(mx_top_of_stack_get_f() - e.pop_count));
    }
    mx_top_of_stack_set(depth);
    if (pose) sjv_joints_values_unlock(pose);
    dt_data_unlock(table);
    return transforms;
}

// Each linked point follows one joint rigidly, without weights or blending. With separate arrays,
// a point listed in two links ends where the later link puts it, since each link starts again from
// in_points.
bool skg_skeleton_geometry_deform__points_f(gmt_geometry_hndl_type mesh, SK_SKELETON_HNDL skeleton,
                                            const coord3* in_points, coord3* out_points,
                                            const skg_skeleton_joint_transform_type* transforms, float) {
    const int32_t links = gmt_geometry_joint_link_count_get_f(mesh);
    if (skeleton_geometry_skinning_logged.insert(skeleton.number()).second) {
        em_log_printf("gmt_geometry_deform__points_f");
        em_log_printf("link_count %ld", static_cast<long>(links));
    }
    if (!mesh || !in_points || !out_points || !transforms) return true;
    const int32_t points = gmt_geometry_control_points_count_get_f(mesh);
    const int16_t joints = skj_joint_count_get_f(skeleton);
    const int16_t depth = mx_top_of_stack_get_f();
    mx_push();
    for (int32_t l = 0; l < links; ++l) {
        DT_DATA_HNDL group = gmt_geometry_joint_link_group_get_by_index_f(mesh, l);
        DT_DATA_HNDL indices = gmt_geometry_joint_link_index_array_get_f(group);
        const GMT_GEOMETRY_JOINT_LINK_INFO_TYPE* info = skeleton_geometry_link_info(group);
        const int16_t joint = gmt_geometry_joint_link_group_joint_id_get_f(group);
        if (!indices || !info || joint < 0 || joint >= joints) continue;
        matrix binding, back;
        std::memcpy(binding, info->transform_link_matrix, sizeof binding);
        // A binding that cannot be inverted offers no way into the joint's frame, so the link's
        // points are left as they are in out_points.
        if (!mx_invert(back, binding)) continue;
        dt_data_lock(indices);
        const int32_t n = dt_data_element_count_get_f(indices);
        const gmt_index_type* k = gmt_geometry_index_array_element_ptr_get_f(indices, 0);
        for (int32_t i = 0; i < n; ++i) {
            if (k[i] < 0 || k[i] >= points) continue;
            // With a binding that shifts by (0, 10, 0) and a placement that shifts by (0, 12, 0),
            // the point (1, 11, 0) goes back to (1, 1, 0) and out to (1, 13, 0).
            mx_load(back);
            mx_xform(&out_points[k[i]], 1, &in_points[k[i]]);
            mx_load(transforms[joint].transform);
            mx_xform(&out_points[k[i]], 1, &out_points[k[i]]);
        }
        dt_data_unlock(indices);
    }
    mx_top_of_stack_set(depth);
    return true;
}

// The face set of the whole mesh is made once, and each link cuts its own faces from it. Links
// without points, info or faces are skipped and do not turn the answer false.
bool skg_seleton_geometry_part_objects_add_f(SK_SKELETON_HNDL skeleton, gmt_geometry_hndl_type mesh) {
    pob_indexed_face_set_type* set = gmt_geometry_mesh_index_face_set_create_f(mesh);
    if (!set) return false;
    const int32_t links = gmt_geometry_joint_link_count_get_f(mesh);
    bool answer = true;
    for (int32_t l = 0; l < links; ++l) {
        DT_DATA_HNDL group = gmt_geometry_joint_link_group_get_by_index_f(mesh, l);
        DT_DATA_HNDL indices = gmt_geometry_joint_link_index_array_get_f(group);
        const GMT_GEOMETRY_JOINT_LINK_INFO_TYPE* info = skeleton_geometry_link_info(group);
        if (!indices || !info) continue;
        const coord3 at = info->transform_link_translation;
        dt_data_lock(indices);
        pob_indexed_face_set_type* faces = gmt_index_face_set_intersection_f(
            set, gmt_geometry_index_array_element_ptr_get_f(indices, 0), dt_data_element_count_get_f(indices), true);
        dt_data_unlock(indices);
        if (!faces) continue;
        O3_OBJECT_3D_HNDL part = pob_part_object_obj_create_f(0);
        if (part && pob_part_object_indexed_face_set_add_f(part, faces)) {
            // Only the binding's translation is taken off, not its rotation: for a joint bound at
            // (0, 10, 0), the vertex (1, 11, 0) becomes (1, 1, 0).
            pob_part_object_offset(part, -at.x, -at.y, -at.z);
            skeleton_geometry_part_attach(skeleton, gmt_geometry_joint_link_group_joint_id_get_f(group), part);
        } else {
            pob_part_object_obj_free(part);
        }
        // The cut faces are released whether or not the part could be built from them; the part
        // itself has gone to the skeleton or been freed by now.
        pob_delete_indexed_face_set(faces);
    }
    // Without links nothing tells where the joint was bound, so the whole set becomes one part
    // with its points unshifted.
    if (links == 0) {
        O3_OBJECT_3D_HNDL part = pob_part_object_obj_create_f(0);
        answer = static_cast<bool>(part);
        if (part && pob_part_object_indexed_face_set_add_f(part, set))
            skeleton_geometry_part_attach(skeleton, static_cast<int16_t>(dt_data_id_get_f(mesh)), part);
        else
            pob_part_object_obj_free(part);
    }
    pob_delete_indexed_face_set(set);
    return answer;
}

bool skg_seleton_geometry_list_part_objects_add_f(SK_SKELETON_HNDL skeleton) {
    const int32_t count = skg_skeleton_geometry_count_get_f(skeleton);
    for (int32_t i = 0; i < count; ++i) {
        // The answer is not used: a mesh that gives no parts does not stop the others unless it
        // leaves an error pending.
        skg_seleton_geometry_part_objects_add_f(skeleton, skg_skeleton_geometry_get_by_index_f(skeleton, i));
        if (em_error_occurred_f()) return false;
    }
    return true;
}

void sks_skeleton_hierarchy_simplify(SK_SKELETON_HNDL skeleton) {
    skeleton_geometry_ranges_collapse(skeleton, skeleton);
}

// The ranges are looked up in the untouched original while only the copy loses joints, so removals
// cannot disturb the lookup.
SK_SKELETON_HNDL sks_skeleton_hierarchy_simplified_duplicate_f(SK_SKELETON_HNDL skeleton) {
    SK_SKELETON_HNDL copy = sk_skeleton_hierarchy_duplicate_f(skeleton);
    if (copy) skeleton_geometry_ranges_collapse(copy, skeleton);
    return copy;
}
