#include "skeleton/skeleton_services.h"

namespace {

bool equal_default(DT_DATA_HNDL a, DT_DATA_HNDL b) { return a == b; }
DT_DATA_HNDL human_default() { return nullptr; }
bool mapping_needed_default(DT_DATA_HNDL a, DT_DATA_HNDL b) { return a != b; }
int16_t joint_map_default(DT_DATA_HNDL source, int16_t joint, DT_DATA_HNDL destination) {
    return source == destination ? joint : static_cast<int16_t>(-1);
}
DT_DATA_HNDL best_map_default(DT_DATA_HNDL, DT_DATA_HNDL) { return nullptr; }
bool store_default(DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) { return false; }
bool editor_default(DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) { return false; }
void color_default(int16_t, gm_color_type*) {}

constexpr SK_SKELETON_SERVICES_TYPE skeleton_defaults = {
    equal_default, human_default, mapping_needed_default, joint_map_default, best_map_default, store_default,
    editor_default, color_default,
};

} // namespace

constinit hk_hook_table<SK_SKELETON_SERVICES_TYPE> sk_skeleton_services{skeleton_defaults};
