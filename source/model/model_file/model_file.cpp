/*
 * Turns files into skeleton lists and dancers by trying one reader after another until one yields
 * skeletons. The general read tries a document, the model import filters, an animation and last a
 * Swivel model; building a dance document and checking a skeleton against its file both go through
 * it. A picture takes its own path and becomes a one-joint textured dancer. The steps share the
 * global error state: its count is saved and restored around optional work, so that a failure
 * there does not spoil the main result. Lists and handles pass from owner to owner, and each
 * failure path disposes what it still holds.
 */
#include "model_file/model_file.h"

#include <cstring>

#include "core/error_manager.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "documents/document.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "graphics_filters/image_file_read.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"
#include "skeleton/joint_data.h"
#include "skeleton/object_3d.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_info_file.h"
#include "swivel_import/swivel_import.h"

namespace {

constexpr float kPictureUnitsPerPixel = 0.01f;

// A new 'SKSL' list of copies of the skeletons the search list refers to; null when it has none.
DT_DATA_HNDL skeleton_list_from_search(DT_DATA_HNDL found) {
    // Takes ownership of the search list: it is disposed below whether or not a new list results,
    // so callers must not use it afterwards.
    if (!found) return nullptr;
    DT_DATA_HNDL list;
    for (int32_t i = 0; i < dt_data_element_count_get_f(found); ++i) {
        SK_SKELETON_HNDL skeleton = sk_skeleton_list_skeleton_get_f(found, i);
        // Duplicates are needed because a caller may dispose the document that holds the originals
        // as soon as this returns.
        SK_SKELETON_HNDL copy = skeleton ? dt_data_duplicate_f(skeleton) : SK_SKELETON_HNDL();
        if (!copy) continue;
        if (!list) list = sk_skeleton_list_create_f();
        if (!list || sk_skeleton_list_add_e(list, copy)) {
            // A copy that did not get into the list has no other owner, so it is disposed here.
            dt_data_dispose(copy);
            break;
        }
    }
    dt_data_dispose(found);
    // A partly filled list is not handed out: an error standing at this point drops the copies
    // already made.
    if (list && (em_error_occurred_f() || sk_skeleton_list_skeleton_count_get_f(list) == 0)) {
        dt_data_dispose(list);
        return nullptr;
    }
    return list;
}

// The skeleton information file beside a model: its name without extension, "." and the default
// extension of 'ZVI '.
bool info_file_beside(const FM_FILE_IDENTIFIER_TYPE* model, FM_FILE_IDENTIFIER_TYPE* out) {
    char base[256], extension[32] = "", name[300];
    fmi_file_identifier_name_get_f(model, base, sizeof base);
    fme_file_extension_remove(base, name, sizeof name);
    if (!ffr_file_format_extension_default_get_f(SKI_FILE_TYPE, extension) || !extension[0]) return false;
    // The dot is added only when the extension lacks one: "horse.abc" with a default extension of
    // "xyz" or ".xyz" gives "horse.xyz". The bound leaves room for the terminating zero, so a long
    // name is cut short, not overrun.
    std::strncat(name, extension[0] == '.' ? "" : ".", sizeof name - std::strlen(name) - 1);
    std::strncat(name, extension, sizeof name - std::strlen(name) - 1);
    *out = *model;
    // Only the name differs from the model's identifier. The output is overwritten even when the
    // answer is false, so it means something only on true.
    return fmi_file_identifier_name_set_f(out, name) == 0 && fm_file_exists_f(out);
}

} // namespace

DT_DATA_HNDL mdf_model_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file, bool with_geometry, const char* name) {
    DT_DATA_HNDL list = sk_skeleton_list_create_f();
    if (!list) return nullptr;
    int32_t format = ffr_file_format_get_f(file);
    // The list travels to the filter as a handle number and is filled there. The format goes by
    // address, so the value it holds after the call is the one recorded as model creator below.
    const int32_t answer = flt_filter_load_and_call_all_filters_with_probable_format_f(
        FLT_FILTER_KIND_MODEL_IMPORT, &format, ZV_SELECTOR_IMPORT_MODEL, static_cast<intptr_t>(list.number()),
        reinterpret_cast<intptr_t>(file), with_geometry, reinterpret_cast<intptr_t>(name), 0, 0, 0, 0);
    if (answer != EXC_ANSWER_DONE || em_error_occurred_f()) {
        dt_data_dispose(list);
        return nullptr;
    }
    for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list) && !em_error_occurred_f(); ++i) {
        SK_SKELETON_HNDL skeleton = sk_skeleton_list_skeleton_get_f(list, i);
        sk_skeleton_model_file_set_e(skeleton, file);
        sk_skeleton_model_creator_set(skeleton, format);
    }
    if (em_error_occurred_f()) {
        dt_data_dispose(list);
        return nullptr;
    }
    FM_FILE_IDENTIFIER_TYPE info{};
    // The information file is optional: restoring the count keeps errors from reading it from
    // making a good model look failed.
    const int16_t errors = em_error_count_get_f();
    if (info_file_beside(file, &info)) ski_skeleton_info_get_from_file_to_skeleton_list_f(list, &info, 0);
    em_error_count_set(errors);
    return list;
}

DT_DATA_HNDL mdf_model_file_read_e(const FM_FILE_IDENTIFIER_TYPE* given, bool with_geometry, const char* name,
                                   bool animations) {
    if (!given) return nullptr;
    // Works on a copy because retrieving the file kind writes into the identifier, and the
    // caller's is const. Failing to find the kind is not an error here, so the count is put back.
    FM_FILE_IDENTIFIER_TYPE file = *given;
    const int16_t before = em_error_count_get_f();
    fm_file_identifier_file_kind_retrieve_e(&file);
    em_error_count_set(before);
    if (ffr_file_format_get_f(&file) == SKI_FILE_TYPE) return nullptr;
    if (dc_file_document_kind_get_f(&file) != DC_KIND_NONE) {
        const int32_t document = dc_document_open_without_windows_f(&file, FM_READ_ONLY);
        if (document != DC_NO_DOCUMENT) {
            DT_DATA_HNDL list = skeleton_list_from_search(dsk_document_skeletons_get_f(document));
            // The document can go before the list is tested, since the list holds its own copies.
            // A document without skeletons falls through to the import filters.
            dc_document_dispose_f(document, false);
            if (list) return list;
        }
    }
    if (DT_DATA_HNDL list = mdf_model_file_read_f(&file, with_geometry, name)) return list;
    if (animations && !em_user_cancelled_f())
        if (DT_DATA_HNDL list = skeleton_list_from_search(amf_animation_file_skeletons_get_f(&file))) return list;
    // The error state is cleared so that the Swivel reader starts without the earlier attempts'
    // errors. For a Swivel file they are not put back, and that reader alone decides the outcome.
    const int16_t errors = em_error_count_get_f();
    em_error_reset();
    if (file.file_kind == MDF_FILE_KIND_SWIVEL) return sw_swivel_file_read_f(&file, with_geometry, name);
    // The attempts' own errors stay reported when the last step added none.
    if (!em_error_occurred_f()) em_error_count_set(errors);
    return nullptr;
}

int32_t mdf_model_file_document_read_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t dance = DC_NO_DOCUMENT;
    if (dc_document_create_e(DC_KIND_DANCE, &dance)) return DC_NO_DOCUMENT;
    DT_DATA_HNDL list = mdf_model_file_read_e(file, true, nullptr, true);
    if (list && !em_error_occurred_f() && !dn_dancers_add_e(dance, list)) return dance;
    if (list && em_error_occurred_f()) dt_data_dispose(list);
    // The read can give null without an error, as for a skeleton information file, so one is
    // reported here to let the caller tell why no document came.
    if (!list && !em_error_occurred_f()) em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
    dc_document_dispose_f(dance, false);
    return DC_NO_DOCUMENT;
}

DT_DATA_HNDL mdl_model_texture_figure_import_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t dance, int32_t frame) {
    // Refuses to start with an error pending: the later checks read the global error state and
    // would take an old error for their own.
    if (!file || em_error_occurred_f()) return nullptr;
    PIX_PIXMAP_HNDL pixmap = iif_image_file_read_f(file);
    if (!pixmap) return nullptr;
    pix_pixmap_animation_frame_start_set_e(pixmap, frame);
    const float w = float((*pixmap.as<PIX_PIXMAP_TYPE_STRUCT>())->width) * kPictureUnitsPerPixel;
    const float h = float((*pixmap.as<PIX_PIXMAP_TYPE_STRUCT>())->height) * kPictureUnitsPerPixel;
    SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
    O3_OBJECT_3D_HNDL part;
    // Captures by reference, so it disposes whatever the handles hold when it is called. A handle
    // must therefore be cleared once something else owns its data.
    const auto fail = [&]() -> DT_DATA_HNDL {
        pix_pixmap_dispose(pixmap);
        dt_data_dispose(part.as<DT_DATA_HEADER_TYPE_STRUCT>());
        dt_data_dispose(skeleton);
        return nullptr;
    };
    if (!skeleton || sk_skeleton_model_file_set_e(skeleton, file)) return fail();
    const int16_t joint = skj_joint_create_f(skeleton);
    if (joint < 0 || skj_joint_name_set_e(skeleton, joint, "Joint1") < 0 || em_error_occurred_f()) return fail();
    part = o3_object_create_f();
    if (!part || o3_object_geom_add_e(part, 0, O3_GEOM_KIND_POLYGON) || o3_object_points_count_set_e(part, 4))
        return fail();
    // w and h are half extents: a 200 by 100 pixel picture gives w = 2.0 and h = 1.0, so the
    // corners run from (-2, 1) round to (-2, -1), centred on the joint.
    const coord3 corners[4] = {{-w, h, 0}, {w, h, 0}, {w, -h, 0}, {-w, -h, 0}};
    std::memcpy(o3_object_points_get_f(part), corners, sizeof corners);
    o3_object_geom_point_count_set(part);
    o3_object_float_bounds_calc(part);
    if (skj_joint_object_3d_set_e(skeleton, joint, part) || em_error_occurred_f()) return fail();
    // The joint now holds the object, so disposing the skeleton covers it; clearing the handle
    // keeps fail() from disposing it twice.
    part = O3_OBJECT_3D_HNDL();
    const coord3 origin{0, 0, 0};
    const uint16_t black[4] = {0, 0, 0, 0};
    skj_joint_offset_set_e(skeleton, joint, &origin);
    skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_COLOR, sizeof black, black);
    sk_skeleton_hndl_edit_begin_f(skeleton);
    sk_skeleton_hndl_edit_end_f(skeleton);
    if (em_error_occurred_f()) return fail();
    DT_DATA_HNDL dancer = dn_dancer_add_f(dance, skeleton);
    if (!dancer) return fail();
    // From here the dancer holds the skeleton, and a failure is undone by deleting the dancer
    // instead of calling fail().
    skeleton = SK_SKELETON_HNDL();
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    if (!texture || !jot_joint_texture_set_pixmap(texture, pixmap)) {
        // The pixmap is disposed separately because the texture has not taken it on this path.
        pix_pixmap_dispose(pixmap);
        dt_data_dispose(texture.as<DT_DATA_HEADER_TYPE_STRUCT>());
        dr_dancer_delete_e(dance, dr_dancer_id_get_f(dancer));
        return nullptr;
    }
    (*texture)->mapping_type = JOT_MAPPING_TYPE_FLAT_Z;
    if (!jot_texture_hndl_insert_f(texture, dancer, joint)) {
        dr_dancer_delete_e(dance, dr_dancer_id_get_f(dancer));
        return nullptr;
    }
    return dancer;
}

bool sk_skeleton_in_model_file_f(SK_SKELETON_HNDL skeleton, int32_t) {
    FP_FILE_PATH_TYPE path = sk_skeleton_model_file_path_get_f(skeleton);
    if (!path) return false;
    FM_FILE_IDENTIFIER_TYPE file{};
    fp_file_path_indentifier_get_f(path, &file);
    char name[SKJ_JOINT_NAME_SIZE] = "";
    sk_skeleton_name_get(skeleton, name);
    // Reads without geometry, since only the skeletons are compared, and with animations allowed,
    // so a skeleton that came from an animation file can be checked too.
    DT_DATA_HNDL list = mdf_model_file_read_e(&file, false, name, true);
    // The comparison must finish before the list is disposed, as it looks at a skeleton inside it.
    // A null or empty list counts as not equal.
    const bool equal = list && sk_skeleton_list_skeleton_count_get_f(list) > 0 &&
                       skc_skeletons_equal_f(sk_skeleton_list_skeleton_get_f(list, 0), skeleton);
    dt_data_dispose(list);
    return equal;
}

bool sk_skeleton_model_file_locate_f(SK_SKELETON_HNDL skeleton, int32_t, int32_t) {
    FP_FILE_PATH_TYPE path = sk_skeleton_model_file_path_get_f(skeleton);
    if (!path) return false;
    // The order matters: the search, which may ask the user, runs only when updating the stored
    // path does not answer 1. Any answer other than 1 counts as not found.
    return fp_file_path_update_e(path) == 1 || fp_file_path_locate_file_f(path) == 1;
}
