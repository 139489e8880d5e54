/*
 * Supplies the defaults of the services table, so that a call made before an owner installs its
 * own does nothing or answers a fixed value, and resets part of the figure drawing parameters.
 */
#include "dance/dance_services.h"

namespace {

void frames_default(int32_t, int32_t) {}
void key_frame_do_default(DT_DATA_HNDL, int32_t, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT*) {}
void path_default(DT_DATA_HNDL, DT_DATA_HNDL, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT*) {}
bool interrupt_default() { return false; }
int16_t palette_default() { return 256; }
bool two_colour_default() { return false; }
void foreground_default(int16_t, const gm_color_type*) {}
void name_draw_default(const char*, const gm_2d_rect_type*, bool) {}
void update_minimal_default(int32_t, int32_t, DT_DATA_HNDL, DT_DATA_HNDL, int16_t, DT_DATA_HNDL) {}
void update_data_kind_default(int32_t, int32_t, DT_DATA_HNDL, DT_DATA_HNDL, int16_t, int32_t) {}

// Filled by position, so the order must stay that of the struct's members.
constexpr DSV_DANCE_SERVICES_TYPE dance_defaults = {
    frames_default,     key_frame_do_default, path_default,      interrupt_default,      palette_default,
    two_colour_default, foreground_default,   name_draw_default, update_minimal_default, update_data_kind_default,
};

} // namespace

// constinit has the table filled before any dynamic initialiser runs, so start-up code elsewhere
// can already install or call entries.
constinit hk_hook_table<DSV_DANCE_SERVICES_TYPE> dsv_dance_services{dance_defaults};

void skd_body_draw_params_default_set(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    if (!params) return;
    params->selected = 0;
    params->show_names = 0;
    params->ghost = 0;
    params->use_dancer_attributes = 0;
    params->bounds = {};
}
