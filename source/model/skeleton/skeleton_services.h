// The services the skeleton model calls but does not own: comparison, the
// human skeleton and joint maps (the rest of the figure model), the joint-map editor and the
// colour map of the platform layer. Their owners install them at start; until then each entry
// has a harmless default, so the model works on its own.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "skeleton/object_3d.h"

struct SK_SKELETON_SERVICES_TYPE {
    // Whether two skeletons are equal. Default: the same record.
    bool (*skeletons_equal)(DT_DATA_HNDL a, DT_DATA_HNDL b);
    // The built-in human skeleton, or null. Default: null.
    DT_DATA_HNDL (*human_skeleton_get)();
    // Whether poses must be mapped between the skeletons. Default: when they are not the same record.
    bool (*joint_mapping_needed)(DT_DATA_HNDL a, DT_DATA_HNDL b);
    // The destination joint the best map sends a source joint to, or -1. Default: the joint
    // itself for the same skeleton, else -1.
    int16_t (*skeleton_joint_map)(DT_DATA_HNDL source, int16_t joint, DT_DATA_HNDL destination);
    // A copy of the best joint map for the pair, or null (the caller disposes it). Default: null.
    DT_DATA_HNDL (*joint_map_best_duplicate_get)(DT_DATA_HNDL source, DT_DATA_HNDL destination);
    // Stores the map for the pair; returns the error state. Default: nothing, false.
    bool (*joint_map_store_e)(DT_DATA_HNDL source, DT_DATA_HNDL destination, DT_DATA_HNDL map);
    // Runs the joint-map editor; true when the user accepts the map. Default: false.
    bool (*joint_map_editor_do)(DT_DATA_HNDL source, DT_DATA_HNDL destination, DT_DATA_HNDL map);
    // Copies colour-map entry `index` into out; leaves it untouched for an unknown index. Default: nothing.
    void (*color_map_get)(int16_t index, gm_color_type* out);
};
extern hk_hook_table<SK_SKELETON_SERVICES_TYPE> sk_skeleton_services;
