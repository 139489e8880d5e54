/*
 * Defines the hook table, constant-initialized so its harmless defaults are in place before any
 * dynamic initializer runs.
 */
#include "skeleton/skeleton_services.h"

namespace {

bool editor_default(DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) { return false; }
void color_default(int16_t, gm_color_type*) {}

constexpr SK_SKELETON_SERVICES_TYPE skeleton_defaults = {editor_default, color_default};

} // namespace

constinit hk_hook_table<SK_SKELETON_SERVICES_TYPE> sk_skeleton_services{skeleton_defaults};
