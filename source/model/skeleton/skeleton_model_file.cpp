/*
 * Stores the path of a model file inside a skeleton as a child record with its own id, and finds
 * it again by kind and id.
 */
#include "skeleton/skeleton_model_file.h"

#include "core/error_manager.h"

namespace {

constexpr int32_t kModelFilePathId = fourcc("MODL");

} // namespace

bool sk_skeleton_model_file_set_e(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!skeleton || !file) return em_error_occurred_f();
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return true;
    dt_data_id_set(path, kModelFilePathId);
    // True means failure in both calls. Until the insert succeeds the path still belongs to this
    // function, which must dispose of it.
    if (fp_file_path_set_e(path, file) || dt_data_element_hndl_insert_e(skeleton, path, -1)) {
        dt_data_dispose(path);
        return true;
    }
    return em_error_occurred_f();
}

FP_FILE_PATH_TYPE sk_skeleton_model_file_path_get_f(SK_SKELETON_HNDL skeleton) {
    return skeleton ? dt_data_element_hndl_find_f(skeleton, DT_DATA_KIND_FILE_PATH, kModelFilePathId)
                    : FP_FILE_PATH_TYPE();
}
