/*
 * Lets plug-ins build and read skeletons: joints and their hierarchy, rest pose, limits, part
 * objects, per-joint data and surface attributes. The functions check handles, joint indices and
 * pointers first, then pass the work to the skeleton, joint and surface modules, so a rejected
 * argument leaves the skeleton unchanged. Building runs from creating a skeleton, through adding
 * joints and setting their data, to the completion call, which ends the edit and derives contours
 * and outlines. Surface setters make a joint's texture or material when it is missing. Several
 * results also depend on the shared error state, so an error already pending can turn them to 0.
 */
#include "api/skeleton_functions.h"

#include <cmath>
#include <cstring>

#include "api/api_internal.h"
#include "core/error_manager.h"
#include "quaternion/matrix_stack.h"
#include "quaternion/unit_quaternion.h"
#include "graphics_filters/image_file_read.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"

namespace {

constexpr float SKL_UNIT_SCALE = 1.0f / 16384.0f;

// The joint's texture, made when missing; null (reported) when it cannot be had.
JOT_JOINT_TEXTURE_HNDL skl_texture(DT_DATA_HNDL skeleton, int16_t joint) {
    // The joint is checked before get-or-create runs, so a bad index cannot make a texture.
    return api_joint_check_f(skeleton, joint) ? jot_skeleton_joint_texture_get_or_create_f(skeleton, joint) : nullptr;
}

// The pixmap of joint 0's texture when its stored path names the file; null otherwise.
PIX_PIXMAP_HNDL skl_shared_pixmap(DT_DATA_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file) {
    const PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(jot_joint_texture_get_from_skeleton_f(skeleton, 0));
    FM_FILE_IDENTIFIER_TYPE stored;
    // Failing to resolve the stored path is an ordinary answer here, so the error count is put
    // back afterwards. Otherwise a mere comparison would make later em_error_occurred_f tests
    // fail.
    const int16_t errors = em_error_count_get_f();
    const bool named = pixmap && pix_pixmap_identifier_set_from_path_f(pixmap, &stored);
    em_error_count_set(errors);
    // stored is filled only when the path was resolved, so named must be tested before the
    // comparison reads it.
    return named && fm_file_identifiers_equal(&stored, file) ? pixmap : nullptr;
}

} // namespace

// ---- Skeleton and joints ----

DT_DATA_HNDL skl_skeleton_skel_create_f(const char*) { return sk_skeleton_hndl_create_f(); }

void skl_skeleton_dispose(DT_DATA_HNDL skeleton) {
    if (api_skeleton_check_f(skeleton)) sk_skeleton_hndl_dispose(skeleton);
}

unsigned char skl_skeleton_list_add_f(DT_DATA_HNDL list, DT_DATA_HNDL skeleton) {
    if (!api_record_check_f(list, SK_DATA_KIND_SKELETON_LIST) || !api_skeleton_check_f(skeleton)) return 0;
    sk_skeleton_list_add_e(list, skeleton);
    // The add's outcome is taken from the error state and not from a return value.
    return !em_error_occurred_f();
}

// Completes a skeleton in a fixed order: end the edit, add contours, add outlines, then remove the
// floating point objects. Both add calls return nonzero on failure, and the || chain stops at the
// first one. The removal comes last, so after a failed step the floating point objects are still
// there.
unsigned char skl_skeleton_skel_completed_f(DT_DATA_HNDL skeleton, const char*) {
    if (em_error_occurred_f() || !api_skeleton_check_f(skeleton)) return 0;
    sk_skeleton_hndl_edit_end_f(skeleton);
    if (em_error_occurred_f() || sk_skeleton_contours_add_e(skeleton) || sk_skeleton_outlines_add_e(skeleton)) return 0;
    sk_skeleton_floating_point_objects_remove(skeleton);
    return !em_error_occurred_f();
}

int16_t skl_skeleton_joint_create_f(DT_DATA_HNDL skeleton, const char* name) {
    if (!api_skeleton_check_f(skeleton)) return SKJ_NONE;
    const int16_t joint = skj_joint_create_f(skeleton);
    // The name is set only on a joint that was really made. A failure to set it does not change
    // the returned index.
    if (joint != SKJ_NONE) skj_joint_name_set_e(skeleton, joint, name);
    return joint;
}

int16_t skl_skeleton_joint_count_get_f(DT_DATA_HNDL skeleton) {
    return api_skeleton_check_f(skeleton) ? skj_joint_count_get_f(skeleton) : 0;
}

void skl_skeleton_root_set(DT_DATA_HNDL skeleton, int16_t joint) {
    if (api_joint_check_f(skeleton, joint)) sk_skeleton_root_joint_set(skeleton, joint);
}

int16_t skl_skeleton_root_id_get_f(DT_DATA_HNDL skeleton) {
    return api_skeleton_check_f(skeleton) ? sk_skeleton_root_joint_get_f(skeleton) : SKJ_NONE;
}

void skl_skeleton_parent_set(DT_DATA_HNDL skeleton, int16_t joint, int16_t parent) {
    // SKJ_NONE is let through without the joint check, which would reject it, so that a joint can
    // be left without a parent.
    if (api_joint_check_f(skeleton, joint) && (parent == SKJ_NONE || api_joint_check_f(skeleton, parent)))
        skj_joint_parent_set_e(skeleton, joint, parent);
}

int16_t skl_skeleton_joint_parent_get_e(DT_DATA_HNDL skeleton, int16_t joint) {
    // Starts at SKJ_NONE so that a rejected joint reads as having no parent.
    int16_t parent = SKJ_NONE;
    if (api_joint_check_f(skeleton, joint)) skj_joint_parent_get_e(skeleton, joint, &parent);
    return parent;
}

int16_t skl_skeleton_joint_first_child_get_f(DT_DATA_HNDL skeleton, int16_t joint) {
    return api_joint_check_f(skeleton, joint) ? skj_first_child_get_f(skeleton, joint) : SKJ_NONE;
}

int16_t skl_skeleton_joint_next_sibling_get_f(DT_DATA_HNDL skeleton, int16_t joint) {
    return api_joint_check_f(skeleton, joint) ? skj_next_sibling_get_f(skeleton, joint) : SKJ_NONE;
}

void skl_skeleton_joint_name_get(DT_DATA_HNDL skeleton, int16_t joint, char* out) {
    if (!api_pointer_check_f(out) || !api_joint_check_f(skeleton, joint)) return;
    // Skeletons of the human model answer with the internal name, which is also the name
    // skl_skeleton_joint_id_get_f searches by. Others answer with the joint's ordinary name. No
    // length is passed, so out must have room for a whole joint name.
    if (sk_skeleton_model_creator_get_f(skeleton) == SK_MODEL_CREATOR_HUMAN)
        skj_joint_internal_name_get_e(skeleton, joint, out);
    else
        skj_joint_name_get_e(skeleton, joint, out);
}

int16_t skl_skeleton_joint_id_get_f(DT_DATA_HNDL skeleton, const char* name) {
    if (!api_skeleton_check_f(skeleton) || !api_pointer_check_f(name)) return SKJ_NONE;
    return skj_joint_id_get_by_internal_name_f(skeleton, name);
}

unsigned char skl_skeleton_traverse_f(DT_DATA_HNDL skeleton, int16_t joint, skl_traverse_function_type callback,
                                      void* data) {
    // The callback is cast to a plain pointer only to share the null check; it is never called
    // through that type.
    if (!api_joint_check_f(skeleton, joint) || !api_pointer_check_f(reinterpret_cast<const void*>(callback))) return 0;
    return sk_skeleton_joint_traverse_f(skeleton, joint, callback, data);
}

float skl_skeleton_scale_factor_get_f(DT_DATA_HNDL skeleton) {
    if (!api_skeleton_check_f(skeleton)) return 1.0f;
    const float units = sk_skeleton_units_per_meter_get_f(skeleton);
    // Zero units would divide by zero, so they give 1, the same neutral factor as a rejected
    // skeleton. With 0.5 units per metre the result is (1 / 16384) / 0.5 = 1 / 8192.
    return units == 0.0f ? 1.0f : SKL_UNIT_SCALE / units;
}

// ---- Rest pose, limits and locks ----

void skl_skeleton_joint_orientation_set(DT_DATA_HNDL skeleton, int16_t joint, const quaternion* orientation) {
    if (!api_pointer_check_f(orientation) || !api_joint_check_f(skeleton, joint)) return;
    // The rest orientation is stored in packed unit form, so the float quaternion is converted on
    // the way in, and skl_skeleton_joint_orientation_get converts it back.
    uq_quaternion unit;
    skj_joint_orientation_default_set_e(skeleton, joint, uq_convert_float_to_unit(&unit, orientation));
}

void skl_skeleton_joint_orientation_get(DT_DATA_HNDL skeleton, int16_t joint, quaternion* out) {
    if (!api_pointer_check_f(out) || !api_joint_check_f(skeleton, joint)) return;
    uq_quaternion unit;
    skj_joint_orientation_default_get_e(skeleton, joint, &unit);
    uq_convert_unit_to_float(out, &unit);
}

void skl_skeleton_offset_set(DT_DATA_HNDL skeleton, int16_t joint, coord3 offset) {
    if (api_joint_check_f(skeleton, joint)) skj_joint_offset_set_e(skeleton, joint, &offset);
}

void skl_skeleton_joint_offset_get(DT_DATA_HNDL skeleton, int16_t joint, coord3* out) {
    if (api_pointer_check_f(out) && api_joint_check_f(skeleton, joint)) skj_joint_offset_get_e(skeleton, joint, out);
}

// Splits a matrix with its translation in the last row into a rest orientation and an offset. The
// orientation comes from the upper 3 x 3 and the offset from the translation times scale; scale
// has no effect on the rotation.
unsigned char skl_skeleton_joint_transforms_set(DT_DATA_HNDL skeleton, int16_t joint, float matrix[4][4],
                                                coord3 scale) {
    if (!api_pointer_check_f(matrix) || !api_joint_check_f(skeleton, joint)) return 0;
    const coord3 translation{matrix[3][0], matrix[3][1], matrix[3][2]};
    // The array is the caller's own, so its translation row is zero after the call, even when a
    // later step fails. The copy above has to come first, since the offset is worked out from it
    // at the end.
    matrix[3][0] = matrix[3][1] = matrix[3][2] = 0.0f;
    // The rotation is the 3 x 3 with each column brought to unit length, which takes out a
    // scale along each axis.
    float rotation[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    // With rows (0, 3, 0), (-2, 0, 0), (0, 0, 1) the column lengths are 2, 3 and 1. Dividing
    // leaves (0, 1, 0), (-1, 0, 0), (0, 0, 1), a plain quarter turn.
    for (int column = 0; column < 3; ++column) {
        const float length = std::sqrt(matrix[0][column] * matrix[0][column] + matrix[1][column] * matrix[1][column] +
                                       matrix[2][column] * matrix[2][column]);
        // The negated test catches NaN as well as a zero column, and isfinite catches an
        // overflowed length. The return comes before the joint is written, so its orientation and
        // offset stay as they were.
        if (!(length > 0.0f) || !std::isfinite(length)) {
            em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
            return 0;
        }
        for (int row = 0; row < 3; ++row) rotation[row][column] = matrix[row][column] / length;
    }
    quaternion orientation;
    mx_to_qt(&orientation, rotation);
    // Rounding in the matrix can leave the quaternion slightly off unit length, so it is
    // normalized before being packed.
    qt_normalize(&orientation);
    uq_quaternion unit;
    // The setter returns nonzero on failure. The offset is then not written.
    if (skj_joint_orientation_default_set_e(skeleton, joint, uq_convert_float_to_unit(&unit, &orientation)) ||
        em_error_occurred_f())
        return 0;
    // The scale works per component: translation (1, 2, 3) with scale (2, 2, 0.5) stores the
    // offset (2, 4, 1.5).
    const coord3 offset{translation.x * scale.x, translation.y * scale.y, translation.z * scale.z};
    return !skj_joint_offset_set_e(skeleton, joint, &offset) && !em_error_occurred_f();
}

void skl_skeleton_joint_axis_reference_float_get(DT_DATA_HNDL skeleton, int16_t joint, coord3* out) {
    if (api_pointer_check_f(out) && api_joint_check_f(skeleton, joint))
        skj_joint_axis_reference_float_get(skeleton, joint, out);
}

void skl_skeleton_joint_limits_set(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis, float first,
                                   float second) {
    if (api_joint_check_f(skeleton, joint))
        skj_joint_limits_set(skeleton, joint, static_cast<char>(axis), first, second);
}

void skl_skeleton_joint_limits_get(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis, float* first,
                                   float* second) {
    // Both outputs are checked before the read, so a null in either leaves the other untouched.
    if (!api_pointer_check_f(first) || !api_pointer_check_f(second) || !api_joint_check_f(skeleton, joint)) return;
    skj_joint_limits_get_f(skeleton, joint, static_cast<char>(axis), first, second);
}

void skl_skeleton_joint_angle_axis_lock_set(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis,
                                            unsigned char locked) {
    if (api_joint_check_f(skeleton, joint))
        skj_joint_angle_axis_lock_set(skeleton, joint, static_cast<char>(axis), locked);
}

unsigned char skj_skeleton_joint_angle_axis_lock_get_f(DT_DATA_HNDL skeleton, int16_t joint, skl_joint_axis_type axis) {
    return api_joint_check_f(skeleton, joint) &&
           skj_joint_angle_axis_lock_get_f(skeleton, joint, static_cast<char>(axis));
}

// ---- Part objects and per-joint data ----

unsigned char skl_skeleton_part_object_attach_f(DT_DATA_HNDL skeleton, int16_t joint, O3_OBJECT_3D_HNDL part) {
    // The part handle is viewed as a plain data record so that the common check can confirm its
    // kind before it is attached.
    if (!api_joint_check_f(skeleton, joint) ||
        !api_record_check_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>(), O3_DATA_KIND_OBJECT))
        return 0;
    return !skj_joint_object_3d_set_e(skeleton, joint, part) && !em_error_occurred_f();
}

void skl_skeleton_joint_data_set_e(DT_DATA_HNDL skeleton, int16_t joint, int32_t key, const void* data, int16_t size) {
    if (api_pointer_check_f(data) && api_joint_check_f(skeleton, joint))
        skj_skeleton_joint_data_set_e(skeleton, joint, key, size, data);
}

unsigned char skl_skeleton_joint_data_get_f(DT_DATA_HNDL skeleton, int16_t joint, int32_t key, void* out,
                                            int16_t size) {
    if (!api_pointer_check_f(out) || !api_joint_check_f(skeleton, joint)) return 0;
    return skj_skeleton_joint_data_get_f(skeleton, joint, key, out, size);
}

int16_t skl_skeleton_joint_mesh_joint_get_f(DT_DATA_HNDL skeleton, int16_t joint) {
    // The result of the read is not tested. SKJ_NONE is what the caller gets when the joint is
    // rejected or no value is written.
    int16_t mesh = SKJ_NONE;
    if (api_joint_check_f(skeleton, joint))
        skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &mesh, sizeof mesh);
    return mesh;
}

// ---- Surfaces ----

unsigned char skl_skeleton_joint_texture_set_f(DT_DATA_HNDL skeleton, int16_t joint, DT_DATA_HNDL pixmap) {
    // The pixmap is checked before skl_texture is called, so a wrong record does not leave a new,
    // empty texture on the joint.
    if (!api_record_check_f(pixmap, PIX_DATA_KIND_PIXMAP)) return 0;
    const JOT_JOINT_TEXTURE_HNDL texture = skl_texture(skeleton, joint);
    return texture && jot_joint_texture_set_pixmap(texture, pixmap);
}

// Points a joint's texture at an image file. When joint 0 already uses that file its pixmap is
// shared, and locate and read play no part. Otherwise the path is stored on the joint's own
// pixmap; locate then asks that the file be found, and read that it be loaded. Without locate,
// read has no effect.
unsigned char skl_skeleton_joint_texture_path_set_f(DT_DATA_HNDL skeleton, int16_t joint,
                                                    const FM_FILE_IDENTIFIER_TYPE* file, unsigned char locate,
                                                    unsigned char read) {
    if (!api_pointer_check_f(file)) return 0;
    const JOT_JOINT_TEXTURE_HNDL texture = skl_texture(skeleton, joint);
    if (!texture) return 0;
    if (const PIX_PIXMAP_HNDL shared = skl_shared_pixmap(skeleton, file)) {
        // This holds for joint 0 itself and for a joint that already shares the pixmap. Returning
        // here keeps repeated calls from adding a reference each time.
        if (shared == pix_pixmap_get_f(texture)) return 1;
        // One more texture is about to hold the same pixmap, so it gets its own reference before
        // it is set.
        dt_data_reference_add_f(shared, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
        return jot_joint_texture_set_pixmap(texture, shared);
    }
    const PIX_PIXMAP_HNDL pixmap = jot_joint_texture_pixmap_hndl_get_or_create_f(texture);
    if (!pixmap || !pix_pixmap_file_path_set_f(pixmap, file)) return 0;
    // Storing the path is enough here; the file need not exist yet.
    if (!locate) return 1;
    FM_FILE_IDENTIFIER_TYPE found;
    // The search runs only when the stored path does not resolve. Either call fills found, which
    // the read below depends on.
    if (!pix_pixmap_identifier_set_from_path_f(pixmap, &found) && !pix_pixmap_locate_f(pixmap, &found)) return 0;
    if (!read) {
        // The file was found but is not loaded, so the pixmap's image record is marked as memory
        // only.
        dt_data_memory_only_set(pix_pixmap_image_hndl_get_f(pixmap), 1);
        return 1;
    }
    const PIX_PIXMAP_HNDL image = iif_image_file_read_f(&found);
    // Reading yields a separate pixmap, which replaces the one that carried the path until now.
    return image && jot_joint_texture_set_pixmap(texture, image);
}

unsigned char skl_skeleton_joint_texture_mapping_set_f(DT_DATA_HNDL skeleton, int16_t joint, int8_t mapping) {
    const JOT_JOINT_TEXTURE_HNDL texture = skl_texture(skeleton, joint);
    if (!texture) return 0;
    (*texture)->mapping_type = mapping;
    return 1;
}

unsigned char skl_skeleton_joint_texture_wrap_set_f(DT_DATA_HNDL skeleton, int16_t joint, unsigned char wrap_u,
                                                    unsigned char wrap_v) {
    const JOT_JOINT_TEXTURE_HNDL texture = skl_texture(skeleton, joint);
    if (!texture) return 0;
    (*texture)->map_style_x = wrap_u;
    (*texture)->map_style_y = wrap_v;
    // Either wrap turns tiling on. With both off the style is left as it was, but both stored
    // wraps are then 0.
    if (wrap_u || wrap_v) (*texture)->mapping_style = JOT_MAPPING_STYLE_TILE;
    return 1;
}

unsigned char skl_skeleton_joint_texture_transforms_set_f(DT_DATA_HNDL skeleton, int16_t joint, coord2 scale,
                                                          coord2 translation, float rotation, coord2 center) {
    const JOT_JOINT_TEXTURE_HNDL texture = skl_texture(skeleton, joint);
    if (!texture) return 0;
    (*texture)->scale = scale;
    (*texture)->translation = translation;
    (*texture)->rotation = rotation;
    (*texture)->center = center;
    // The values are stored as given, without a range check or a replacement for a zero scale.
    return 1;
}

// Stores a new coordinate record on the joint, then switches the joint's texture to custom
// mapping, making the texture if needed. This overwrites an earlier
// skl_skeleton_joint_texture_mapping_set_f, so another mapping has to be set after this call.
unsigned char skl_skeleton_joint_texture_coordinates_set_f(DT_DATA_HNDL skeleton, int16_t joint, int32_t count,
                                                           const coord2* coordinates) {
    if (count < 0 || (count > 0 && !api_pointer_check_f(coordinates)) || !api_joint_check_f(skeleton, joint)) {
        // A negative count ends the condition above before the pointer and joint checks can
        // report, so it is reported here. Those checks report their own failures, which keeps it
        // to one report for each bad call. A count of 0 may come with a null array.
        if (count < 0) em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
        return 0;
    }
    const JTC_JOINT_TEXTURE_COORDINATES_HNDL record = jtc_joint_texture_coordinates_create_f();
    if (!record) return 0;
    const DT_DATA_HNDL data = record.as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (dt_data_elements_insert_e(data, coordinates, 0, count)) {
        // The record is not yet part of the skeleton, so it has to be disposed of here when the
        // elements cannot be added.
        dt_data_dispose(data);
        return 0;
    }
    (*record)->num_coords = count;
    if (!jtc_skeleton_texture_coordinates_hndl_insert_f(record, skeleton, joint)) return 0;
    const JOT_JOINT_TEXTURE_HNDL texture = skl_texture(skeleton, joint);
    if (!texture) return 0;
    (*texture)->mapping_type = JOT_MAPPING_TYPE_CUSTOM;
    return !em_error_occurred_f();
}

// Follows the same steps as the texture coordinates, with a binding stored beside the count. The
// binding is cast without a range check, and the joint's texture and mapping are not touched.
unsigned char skl_skeleton_joint_normals_set_f(DT_DATA_HNDL skeleton, int16_t joint, int32_t binding, int32_t count,
                                               const coord3* normals) {
    if (count < 0 || (count > 0 && !api_pointer_check_f(normals)) || !api_joint_check_f(skeleton, joint)) {
        if (count < 0) em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
        return 0;
    }
    const JON_JOINT_NORMALS_HNDL record = jon_joint_normals_create_f();
    if (!record) return 0;
    const DT_DATA_HNDL data = record.as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (dt_data_elements_insert_e(data, normals, 0, count)) {
        // Nothing else holds the record before it is inserted into the skeleton, so a failed fill
        // disposes of it here.
        dt_data_dispose(data);
        return 0;
    }
    (*record)->num_coords = count;
    (*record)->binding_type = static_cast<jon_normals_binding_type>(binding);
    return jon_skeleton_normals_hndl_insert_f(record, skeleton, joint) && !em_error_occurred_f();
}

unsigned char skl_skeleton_joint_transparency_set_f(DT_DATA_HNDL skeleton, int16_t joint, float transparency) {
    if (!api_joint_check_f(skeleton, joint)) return 0;
    // The joint check comes first because this call makes a material for a joint that has none.
    // Shininess shares the same material record, so setting one value keeps the other.
    const JOM_JOINT_MATERIAL_HNDL material = jom_skeleton_material_hndl_get_or_create_f(skeleton, joint);
    if (!material) return 0;
    (*material)->transparency = transparency;
    return 1;
}

unsigned char skl_skeleton_joint_shininess_set_f(DT_DATA_HNDL skeleton, int16_t joint, float shininess) {
    if (!api_joint_check_f(skeleton, joint)) return 0;
    // This reaches the material that the transparency setter uses, or makes it. The value is
    // stored without clamping.
    const JOM_JOINT_MATERIAL_HNDL material = jom_skeleton_material_hndl_get_or_create_f(skeleton, joint);
    if (!material) return 0;
    (*material)->shininess = shininess;
    return 1;
}
