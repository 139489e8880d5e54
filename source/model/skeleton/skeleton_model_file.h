// Where a skeleton came from: the stored path of its model file, a file path record with id
// 'MODL' among the skeleton directory's children. Model reading sets it; dancer names, scripts
// and the file browser read it.
#pragma once

#include "file/file_manager.h"
#include "file/file_paths.h"
#include "skeleton/skeleton.h"

// Appends a 'MODL' path to the file; the error state.
bool sk_skeleton_model_file_set_e(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file);
// The first 'MODL' path record, or null.
FP_FILE_PATH_TYPE sk_skeleton_model_file_path_get_f(SK_SKELETON_HNDL skeleton);
