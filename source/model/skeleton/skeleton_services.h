// What the skeleton model asks of the layers above it: the joint-map editor of the windows and
// the colour map of the platform layer. Their owners install them at start; until then each
// entry has a harmless default, so the model works on its own.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "skeleton/object_3d.h"

struct SK_SKELETON_SERVICES_TYPE {
    // Runs the joint-map editor; true when the user accepts the map. Default: false.
    bool (*joint_map_editor_do)(DT_DATA_HNDL source, DT_DATA_HNDL destination, DT_DATA_HNDL map);
    // Copies colour-map entry `index` into out; leaves it untouched for an unknown index. Default: nothing.
    void (*color_map_get)(int16_t index, gm_color_type* out);
};
extern hk_hook_table<SK_SKELETON_SERVICES_TYPE> sk_skeleton_services;
