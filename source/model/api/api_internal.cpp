/*
 * Tests plug-in arguments before they are acted on. The record check is the base of the figure and
 * skeleton checks, and the joint check builds on the skeleton one. A failed test puts an error on
 * the stack and answers false, so a caller only has to return.
 */
#include "api/api_internal.h"

#include "core/error_manager.h"
#include "documents/document.h"
#include "skeleton/joint.h"

bool api_record_check_f(DT_DATA_HNDL record, int32_t kind) {
    // The block must at least hold the small header before its kind can be read.
    if (hm_handle_size(record.number()) >= DT_DATA_SMALL_HEADER_SIZE && dt_data_kind_get_f(record) == kind) return true;
    em_error_report(HM_NIL_HANDLE_ERR, EM_MANAGER_PLATFORM);
    return false;
}

bool api_figure_check_f(DT_DATA_HNDL figure) { return api_record_check_f(figure, DT_DATA_KIND_DANCER); }

bool api_skeleton_check_f(DT_DATA_HNDL skeleton) { return api_record_check_f(skeleton, DT_DATA_KIND_SKELETON); }

bool api_joint_check_f(DT_DATA_HNDL skeleton, int16_t joint) {
    // The skeleton comes first because the joint count is read from it; its refusal is already
    // reported, so no second error is added.
    if (!api_skeleton_check_f(skeleton)) return false;
    if (joint >= 0 && joint < skj_joint_count_get_f(skeleton)) return true;
    em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
    return false;
}

bool api_animation_check_f(int32_t animation) {
    if (dc_document_kind_get_f(animation) == DC_KIND_DANCE) return true;
    em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
    return false;
}

bool api_pointer_check_f(const void* pointer) {
    if (pointer) return true;
    em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
    return false;
}
