/*
 * Draws a posed skeleton by walking its meshes and handing each material of each layer to the
 * renderer as its own face set. submit_f opens a group, builds the joint transforms and the
 * transformed face sets, runs the walk, then frees both and closes the group. The walk goes from
 * geometry_list_submit_f down to geometry_submit_with_material_f, which reads the face sets that
 * submit_f left in face_sets_. Its steps poll for a waiting user and for recorded errors, so a
 * long drawing can stop between materials.
 */
#include "render/submitter.h"

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance_services.h"
#include "render/indexed_face_set.h"
#include "render/surface_attributes.h"
#include "skeleton/mapped_array.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_floor.h"

bool sub_redraw_interrupted_f() { return dsv_dance_services.get().redraw_interrupt(); }

// Overwrites the diffuse alpha and the three specular channels, so it has to run after the group's
// own colours have been fetched. The specular alpha and the diffuse red, green and blue keep their
// values.
void sub_material_apply(jat_joint_attrib_group_array_hndl_type group, colour4f* diffuse, colour4f* specular) {
    JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_f(group);
    if (!material) return;
    diffuse->alpha = (*material)->transparency;
    specular->red = specular->green = specular->blue = (*material)->shininess;
}

float sub_figure_scale_f(SK_SKELETON_HNDL skeleton, float height) {
    return sk_skeleton_unitize_scale_factor_get_f(skeleton) * height / sk_skeleton_default_height_get_f(skeleton);
}

const uq_quaternion* sub_figure_group_begin_f(llri_low_level_renderer_intf* renderer, SK_SKELETON_HNDL skeleton,
                                              SJV_VALUES_HNDL pose, const coord3& position, bool pin_to_floor,
                                              float height, const quaternion& rotation) {
    renderer->group_begin_f();
    const uq_quaternion* orientations = nullptr;
    if (pose) {
        // The lock comes before the pointer is fetched and stays on after the return, because the
        // caller goes on using the orientations. submit_f releases it once drawing is over.
        sjv_joints_values_lock(pose);
        orientations = sjv_joints_values_orientation_ptr_get_f(pose);
    }
    coord3 place = position;
    // The floor offset is the distance from the root down to the lowest point: lift by it.
    if (pin_to_floor) place.y += skd_skeleton_floor_y_meters_get_f(skeleton, orientations, height);
    // Translation, turn and scale do not commute, so keep this order: the position is in metres
    // and is issued before the figure's scale.
    renderer->translate_f(&place);
    renderer->quaternion_transform_f(&rotation);
    const float s = sub_figure_scale_f(skeleton, height);
    const coord3 scale{s, s, s};
    renderer->scale_f(&scale);
    return orientations;
}

unsigned char sgsb_skeleton_geometry_submit_class::submit_f() {
    if (!renderer_ || skg_skeleton_geometry_count_get_f(skeleton_) == 0) return false;
    quaternion turn;
    qt_rotatey(&turn, static_cast<float>(turn_angle_ * SUB_DEGREES_TO_RADIANS));
    sub_figure_group_begin_f(renderer_, skeleton_, joint_values_, position_, pin_to_floor_, height_, turn);
    const float s = sub_figure_scale_f(skeleton_, height_);
    // Built while the pose is still locked by sub_figure_group_begin_f. The same scale that went
    // to the renderer is passed here and to the face sets.
    joint_transforms_ = skg_skeleton_geometry_joint_transforms_create_f(skeleton_, joint_values_, s);
    if (joint_transforms_) {
        face_sets_ = skg_skeleton_geometry_list_transform_indexed_face_sets_get_f(skeleton_, joint_transforms_,
                                                                                  layer_attributes_, true, true, s);
        if (face_sets_) {
            geometry_list_submit_f();
            // Released in the reverse order of creation: the face sets were made from the joint
            // transforms. Both members go back to null so that no later call sees a stale pointer.
            skg_indexed_face_set_array_dispose(skeleton_, face_sets_);
            face_sets_ = nullptr;
        }
        mm_pointer_dispose(reinterpret_cast<char*>(joint_transforms_));
        joint_transforms_ = nullptr;
    }
    // Balances the lock taken in sub_figure_group_begin_f, under the same condition. It runs even
    // when the transforms or face sets could not be made.
    if (joint_values_) sjv_joints_values_unlock(joint_values_);
    renderer_->group_end_f();
    return true;
}

unsigned char sgsb_skeleton_geometry_submit_class::geometry_list_submit_f() {
    const int32_t count = skg_skeleton_geometry_count_get_f(skeleton_);
    for (int32_t j = 0; j < count; ++j) {
        // The answer is ignored: after an interruption the next geometry polls again before its
        // first layer, while a recorded error ends the loop here.
        geometry_submit_f(j);
        if (em_error_occurred_f()) return false;
    }
    return true;
}

unsigned char sgsb_skeleton_geometry_submit_class::geometry_submit_f(int32_t geometry) {
    gmt_geometry_layer_directory_hndl_type layers =
        layer_directory_get_f(skg_skeleton_geometry_get_by_index_f(skeleton_, geometry));
    // A geometry without a layer directory counts as having no layers and is passed over as a
    // success.
    const int32_t count = layers ? dt_data_element_count_get_f(layers) : 0;
    for (int32_t k = 0; k < count; ++k) {
        if (sub_redraw_interrupted_f()) return false;
        layer_submit_f(geometry, gmt_layer_directory_layer_get_f(layers, k));
        if (em_error_occurred_f()) return false;
    }
    return true;
}

unsigned char sgsb_skeleton_geometry_submit_class::layer_submit_f(int32_t geometry,
                                                                  gmt_geometry_layer_hndl_type layer) {
    const int32_t materials = map_mapped_array_data_count_get_f(gmt_layer_material_directory_get_f(layer));
    for (int32_t m = 0; m < materials; ++m) {
        if (sub_redraw_interrupted_f()) return false;
        geometry_submit_with_material_f(geometry, m, layer);
        if (em_error_occurred_f()) return false;
    }
    return true;
}

gmt_geometry_layer_directory_hndl_type sgsb_skeleton_geometry_submit_class::layer_directory_get_f(
    gmt_geometry_hndl_type geometry) {
    return gmt_geometry_layer_directory_get_f(geometry);
}

unsigned char sgsb_skeleton_geometry_submit_class::geometry_submit_with_material_f(int32_t geometry, int32_t material,
                                                                                   gmt_geometry_layer_hndl_type layer) {
    gmt_geometry_hndl_type mesh = skg_skeleton_geometry_get_by_index_f(skeleton_, geometry);
    ifs_indexed_face_set_class* source = face_sets_ ? face_sets_[geometry] : nullptr;
    // A geometry without a transformed face set is skipped, and true lets the walk go on to the
    // next material.
    if (!source) return true;
    DT_DATA_HNDL directory = gmt_layer_material_directory_get_f(layer);
    jat_joint_attrib_array_hndl_type attributes = map_mapped_array_data_array_get_f(directory);
    if (!renderer_ || !directory || map_mapped_array_index_count_get_f(directory) == 0) return false;
    if (!map_mapped_array_index_lock_f(directory)) return false;
    colour4f diffuse = gen_default_diffuse_color;
    colour4f specular = gen_default_specular_color;
    jat_joint_attrib_group_array_hndl_type group = nullptr;
    if (attributes) {
        group = jat_attrib_group_get_f(attributes, material);
        if (group) {
            jom_joint_material_colors_get_f(group, &diffuse, nullptr, nullptr, nullptr);
            // The order matters: the colour record is copied first, then the material's
            // transparency replaces its alpha. A group without a colour record keeps the default
            // diffuse colour set above.
            sub_material_apply(group, &diffuse, &specular);
        }
        renderer_->color_specular_set(specular);
        renderer_->color_diffuse_set(diffuse);
    }
    // No log line per material: this runs for every frame drawn.
    ifs_indexed_face_set_class* set =
        ifs_indexed_face_set_create_for_material_f(mesh, layer, material, source, 1.0f, true, true);
    if (set) {
        renderer_->indexed_face_set_submit_f(set, mesh.as<O3_OBJECT_3D_TYPE_STRUCT>(), group);
        // The set lives for one material only. The transformed source stays in face_sets_ for the
        // geometry's other materials.
        set->dispose();
    }
    map_mapped_array_index_unlock_f(directory);
    return true;
}
