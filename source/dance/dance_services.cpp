/*
 * Keeps the table of functions through which dance code reaches services supplied from elsewhere,
 * such as drawing, skeleton files and window updates. The table starts with defaults that mostly
 * do nothing or answer none, and a caller may replace some entries while the rest stay as they
 * are. Readers get a pointer to the live table, so a replacement takes effect at their next call
 * through it. The defaults for new drawing parameters are set here as well.
 */
#include "dance/dance_services.h"

#include "skeleton/skeleton.h"

namespace {

void frames_default(int32_t, int32_t) {}
void key_frame_do_default(DT_DATA_HNDL, int32_t, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT*) {}
void path_default(DT_DATA_HNDL, DT_DATA_HNDL, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT*) {}
bool interrupt_default() { return false; }
int32_t frame_rate_default() { return 0; }
void floor_default(DT_DATA_HNDL) {}
int16_t palette_default() { return 256; }
bool two_colour_default() { return false; }
void foreground_default(int16_t, const skj_joint_color_type*) {}
void name_draw_default(const char*, const skd_rect_type*, bool) {}
// The null test comes first so that a null skeleton is not taken for the human one, even if the
// skeleton services have none to give.
bool human_check_default(DT_DATA_HNDL skeleton) {
    return skeleton && skeleton == sk_skeleton_services_get_f()->human_skeleton_get();
}
DT_DATA_HNDL file_load_default(const FM_FILE_IDENTIFIER_TYPE*) { return nullptr; }
bool search_default(DT_DATA_HNDL, FM_FILE_IDENTIFIER_TYPE*) { return false; }
bool match_default(DT_DATA_HNDL, const FM_FILE_IDENTIFIER_TYPE*) { return false; }
bool by_name_default(const char*, FM_FILE_IDENTIFIER_TYPE*) { return false; }
// Compares the handles only: two separate skeletons with the same joints count as different here,
// and two null handles as equal.
bool hierarchy_default(DT_DATA_HNDL a, DT_DATA_HNDL b) { return a == b; }
void unify_default(DT_DATA_HNDL) {}
void shirt_default(DT_DATA_HNDL, DT_DATA_HNDL, const skj_joint_color_type*) {}
DT_DATA_HNDL model_path_default(DT_DATA_HNDL) { return nullptr; }
void purge_default() {}
void update_minimal_default(int32_t, int32_t, DT_DATA_HNDL, DT_DATA_HNDL, int16_t, DT_DATA_HNDL) {}

// Filled by position, so the order must follow the members of the struct. A swap of two entries
// with the same signature, such as interrupt_default and two_colour_default, would still compile.
constexpr DSV_DANCE_SERVICES_TYPE defaults = {
    frames_default,      key_frame_do_default, path_default,       interrupt_default, frame_rate_default, floor_default,
    palette_default,     two_colour_default,   foreground_default, name_draw_default, human_check_default,
    file_load_default,   file_load_default,    search_default,     match_default,     by_name_default,
    hierarchy_default,   unify_default,        shirt_default,      model_path_default, purge_default,
    update_minimal_default,
};

DSV_DANCE_SERVICES_TYPE services_in_force = defaults;

// A null function leaves the slot as it was, so a slot that starts with a default cannot become
// null.
template <class F> void take(F& slot, F given) {
    if (given) slot = given;
}

} // namespace

// Writes just the members named here; whatever else the caller's struct holds keeps its value. A
// null pointer is ignored.
void skd_body_draw_params_default_set(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    if (!params) return;
    params->selected = 0;
    params->show_names = 0;
    params->ghost = 0;
    params->use_dancer_attributes = 0;
    params->bounds = {};
}

const DSV_DANCE_SERVICES_TYPE* dsv_dance_services_get_f() { return &services_in_force; }

// Merges the given table into the one in force: setting one that has only key_frame_do and then
// one that has only palette_size_get leaves both in force. Null is the way back to the defaults,
// since a null member means no change.
void dsv_dance_services_set(const DSV_DANCE_SERVICES_TYPE* s) {
    if (!s) {
        services_in_force = defaults;
        return;
    }
    DSV_DANCE_SERVICES_TYPE& t = services_in_force;
    take(t.number_of_frames_changed, s->number_of_frames_changed);
    take(t.key_frame_do, s->key_frame_do);
    take(t.dancer_path_do, s->dancer_path_do);
    take(t.redraw_interrupt, s->redraw_interrupt);
    take(t.preferred_frame_rate_get, s->preferred_frame_rate_get);
    take(t.stage_floor_initialize, s->stage_floor_initialize);
    take(t.palette_size_get, s->palette_size_get);
    take(t.two_colour_screen, s->two_colour_screen);
    take(t.foreground_color_set, s->foreground_color_set);
    take(t.dancer_name_draw, s->dancer_name_draw);
    take(t.human_skeleton_check, s->human_skeleton_check);
    take(t.human_skeleton_file_load, s->human_skeleton_file_load);
    take(t.skeleton_file_load, s->skeleton_file_load);
    take(t.human_skeleton_file_search, s->human_skeleton_file_search);
    take(t.human_skeleton_file_match, s->human_skeleton_file_match);
    take(t.human_skeleton_file_by_name, s->human_skeleton_file_by_name);
    take(t.skeletons_hierarchy_equal, s->skeletons_hierarchy_equal);
    take(t.human_skeleton_joint_maps_unify, s->human_skeleton_joint_maps_unify);
    take(t.human_skeleton_color_shirt_set, s->human_skeleton_color_shirt_set);
    take(t.skeleton_model_file_path_get, s->skeleton_model_file_path_get);
    take(t.skeleton_documents_unused_purge, s->skeleton_documents_unused_purge);
    take(t.dance_windows_update_minimal, s->dance_windows_update_minimal);
}
