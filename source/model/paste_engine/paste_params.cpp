/*
 * Builds, keeps and edits paste parameter directories, each holding a flags-and-scales record
 * beside an array of active channels. Reads and writes go through one size-checked lookup, so a
 * directory without a full-length record reads as having none. Callers copy the record out, change
 * fields and write it back, which leaves the stored header alone. Two long-lived sets exist, one
 * in the preferences and one in a static handle, and both are handed out with the joint group
 * cleared.
 */
#include "paste_engine/paste_params.h"

#include <cstring>

#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "snap/snap.h"

namespace {

constexpr int32_t PARAMS_NOTES_KIND = 33;

// Owned here and handed out without copying, so edits a caller makes persist until disposal,
// except the joint group.
DT_DATA_HNDL previous_params = nullptr;

// The bytes after the header: 122 - 44 = 78.
constexpr int32_t PARAMS_BODY = sizeof(PSP_PASTE_PARAM_TYPE_STRUCT) - DT_DATA_SMALL_HEADER_SIZE;

// The channels of the data-active array and the record fields that choose them.
bool default_active_fill_e(DT_DATA_HNDL active, const PSP_PASTE_PARAM_TYPE_STRUCT& p) {
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_BODY_ANGLES, p.shape);
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_LOCATIONS, p.location);
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_HEIGHTS, p.altitude);
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_TURNS, p.facing);
    ac_data_active_set_e(active, PARAMS_NOTES_KIND, p.notes);
    // The record has no field for snap records, so this channel is switched on regardless of the
    // flags.
    return ac_data_active_set_e(active, SNP_DATA_KIND_SNAP, 1);
}

// A set always opens with no joint group chosen.
DT_DATA_HNDL group_reset_f(DT_DATA_HNDL directory) {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    if (psp_paste_params_read_f(directory, &p)) {
        p.group_selection = PSP_GROUP_NONE;
        psp_paste_params_write_f(directory, &p);
    }
    return directory;
}

} // namespace

PSP_PASTE_PARAM_TYPE_STRUCT psp_paste_params_default_get_f() {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    p.shape = p.location = p.altitude = p.facing = p.notes = 1;
    p.facing_mode = PSP_FACING_MODE_ABSOLUTE;
    p.adjust_timing = 1;
    p.adjust_clipboard = 1;
    // The scale kinds stay 0 from the zero initialisation (match the target figure), so these
    // factors count only once a kind is set to 1.
    p.scale_x = p.scale_y = p.scale_z = 1.0f;
    p.scale_min = 0.01f;
    p.scale_max = 50.0f;
    // Must be set explicitly, because the zeroed value would name joint group 0.
    p.group_selection = PSP_GROUP_NONE;
    return p;
}

DT_DATA_HNDL create_paste_params_dir() {
    DT_DATA_HNDL directory = dt_data_directory_create_f(PSP_DATA_KIND_DIRECTORY);
    if (!directory) return nullptr;
    const PSP_PASTE_PARAM_TYPE_STRUCT defaults = psp_paste_params_default_get_f();
    DT_DATA_HNDL record = dt_data_element_add_without_template_f(
        directory, -1, PSP_DATA_KIND_PARAMS, sizeof(PSP_PASTE_PARAM_TYPE_STRUCT), 0, DT_ELEMENT_KIND_NULL);
    // A failed record also leaves this null, so the one check below covers both failures.
    DT_DATA_HNDL active = record ? ac_data_active_create_f() : nullptr;
    if (!active) {
        dt_data_dispose(directory);
        return nullptr;
    }
    if (dt_data_element_hndl_insert_e(directory, active, -1)) {
        // Not yet part of the directory, so it is disposed separately; after a successful insert,
        // disposing the directory is enough.
        dt_data_dispose(active);
        dt_data_dispose(directory);
        return nullptr;
    }
    // A small-header record: its fields follow the 44-byte header.
    (*record)->data_header_size = DT_DATA_SMALL_HEADER_SIZE;
    psp_paste_params_write_f(directory, &defaults);
    if (default_active_fill_e(active, defaults)) {
        dt_data_dispose(directory);
        return nullptr;
    }
    return directory;
}

DT_DATA_HNDL psp_default_params_get_f() {
    DT_DATA_HNDL stored = pf_preferences_hndl_get_f(PSP_DATA_KIND_DIRECTORY);
    if (!psp_paste_params_get_f(stored) || !psp_data_active_array_get_f(stored)) {
        DT_DATA_HNDL fresh = create_paste_params_dir();
        if (!fresh) return nullptr;
        // From here on the handle returned by the preferences is used, since the fresh directory
        // is disposed next.
        stored = pf_preferences_hndl_set_e(fresh);
        dt_data_dispose(fresh);
    }
    return group_reset_f(stored);
}

DT_DATA_HNDL psp_previous_params_get_f() {
    // After a failed creation the handle stays null, so the next call tries again.
    if (!previous_params) previous_params = create_paste_params_dir();
    return group_reset_f(previous_params);
}

void psp_previous_params_dispose() {
    // Handles obtained earlier from psp_previous_params_get_f are invalid after this.
    dt_data_dispose(previous_params);
    previous_params = nullptr;
}

DT_DATA_HNDL psp_paste_params_get_f(DT_DATA_HNDL directory) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(directory, PSP_DATA_KIND_PARAMS);
    // A damaged record shorter than the layout is treated as missing.
    return record && (*record)->fixed_size >= int32_t(sizeof(PSP_PASTE_PARAM_TYPE_STRUCT)) ? record : nullptr;
}

DT_DATA_HNDL psp_data_active_array_get_f(DT_DATA_HNDL directory) {
    return dt_data_field_hndl_get_f(directory, DT_DATA_KIND_DATA_ACTIVE);
}

DT_DATA_HNDL psp_joints_selection_get_f(DT_DATA_HNDL directory) {
    return dt_data_field_hndl_get_f(directory, PSP_DATA_KIND_JOINT_SELECTION);
}

bool psp_paste_params_read_f(DT_DATA_HNDL directory, PSP_PASTE_PARAM_TYPE_STRUCT* out) {
    DT_DATA_HNDL record = psp_paste_params_get_f(directory);
    if (!record || !out) return false;
    std::memcpy(out, *record, sizeof *out);
    return true;
}

bool psp_paste_params_write_f(DT_DATA_HNDL directory, const PSP_PASTE_PARAM_TYPE_STRUCT* in) {
    DT_DATA_HNDL record = psp_paste_params_get_f(directory);
    if (!record || !in) return false;
    // The header is skipped because the caller's may be all zero, as in the defaults; copying it
    // would wipe the record's own size fields, which the lookup depends on.
    std::memcpy(reinterpret_cast<char*>(*record) + DT_DATA_SMALL_HEADER_SIZE,
                reinterpret_cast<const char*>(in) + DT_DATA_SMALL_HEADER_SIZE, PARAMS_BODY);
    return true;
}

void dep_paste_params_fix(DT_DATA_HNDL directory) {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    if (!psp_paste_params_read_f(directory, &p)) return;
    // For example, shape 0 with group 4 and selected_joints_only 1 becomes group 255 and 0. Only
    // the record changes; the active-channel array keeps its settings.
    if (!p.shape) {
        p.group_selection = PSP_GROUP_NONE;
        p.selected_joints_only = 0;
    }
    if (!p.location) p.location_absolute = 1;
    if (!p.facing) p.facing_mode = PSP_FACING_MODE_ABSOLUTE;
    psp_paste_params_write_f(directory, &p);
}
