/*
 * Keeps one table of skeleton functions, filled with built-in defaults that a caller can replace
 * one by one. The getter gives the address of the live table, so a pointer fetched earlier also
 * sees later replacements.
 */
#include "skeleton/skeleton_services.h"

namespace {

bool equal_default(DT_DATA_HNDL a, DT_DATA_HNDL b) { return a == b; }
DT_DATA_HNDL human_default() { return nullptr; }
bool mapping_needed_default(DT_DATA_HNDL a, DT_DATA_HNDL b) { return a != b; }
// With the default, joint 5 maps to 5 when both handles are the same and to -1, no joint,
// otherwise.
int16_t joint_map_default(DT_DATA_HNDL source, int16_t joint, DT_DATA_HNDL destination) {
    return source == destination ? joint : static_cast<int16_t>(-1);
}
DT_DATA_HNDL best_map_default(DT_DATA_HNDL, DT_DATA_HNDL) { return nullptr; }
bool store_default(DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) { return false; }
bool editor_default(DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) { return false; }
void color_default(int16_t, skj_joint_color_type*) {}

constexpr SK_SKELETON_SERVICES_TYPE defaults = {
    equal_default,  human_default,  mapping_needed_default, joint_map_default,
    best_map_default, store_default, editor_default, color_default,
};

SK_SKELETON_SERVICES_TYPE services_in_force = defaults;

// A null entry leaves its slot alone, so successive calls add up: a function set earlier stays
// until it is replaced or a null table restores the defaults.
template <class F> void take(F& slot, F given) {
    if (given) slot = given;
}

} // namespace

const SK_SKELETON_SERVICES_TYPE* sk_skeleton_services_get_f() { return &services_in_force; }

void sk_skeleton_services_set(const SK_SKELETON_SERVICES_TYPE* s) {
    if (!s) {
        services_in_force = defaults;
        return;
    }
    SK_SKELETON_SERVICES_TYPE& t = services_in_force;
    take(t.skeletons_equal, s->skeletons_equal);
    take(t.human_skeleton_get, s->human_skeleton_get);
    take(t.joint_mapping_needed, s->joint_mapping_needed);
    take(t.skeleton_joint_map, s->skeleton_joint_map);
    take(t.joint_map_best_duplicate_get, s->joint_map_best_duplicate_get);
    take(t.joint_map_store_e, s->joint_map_store_e);
    take(t.joint_map_editor_do, s->joint_map_editor_do);
    take(t.color_map_get, s->color_map_get);
}
