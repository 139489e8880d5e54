/*
 * Builds and edits dancer records and draws or picks one dancer at a frame. Creation attaches the
 * skeleton first and then fills the settings, because the name, height, colours and first location
 * are all read from that skeleton. Settings accessors go through one size-checked lookup whose
 * pointer goes stale at the next allocation, so code that allocates either fetches it afterwards
 * or stops using it. Drawing copies the dancer's settings into the shared parameters, hands them
 * to the dance service and merges the bounds that come back. Picking keeps its best level in a
 * file-wide variable that carries over from dancer to dancer. Failures are mostly read from the
 * global error state.
 */
#include "dance/dancer.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance_selection.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/range_edits.h"
#include "file/file_paths.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_extents.h"
#include "skeleton/skeleton_model_file.h"

namespace {

// The picking level of the pass in progress; reset when the selection it feeds is empty.
int16_t highest_select_level = 0;

// The settings record's fields, or null when it is missing or too short; valid until the next
// allocation.
DR_DANCER_INFO_TYPE* dancer_info(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL record = dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO);
    // The size test lets callers reach any field through the returned pointer; a shorter record is
    // treated like a missing one, so getters fall back to their defaults and setters do nothing.
    if (!record || hm_handle_size(record.number()) < static_cast<int32_t>(sizeof(DR_DANCER_INFO_TYPE))) return nullptr;
    return *record.as<DR_DANCER_INFO_TYPE>();
}

// A field of the settings record, or zero without a record. Only fields of one or two bytes:
// the packed record leaves wider ones unaligned, which a member pointer may not reach.
template <typename T, T DR_DANCER_INFO_TYPE::*field>
T info_field_get(DT_DATA_HNDL dancer) {
    static_assert(alignof(T) <= 2);
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    return p ? p->*field : T{0};
}

// Sets a field of one or two bytes of the settings record; nothing without a record.
template <typename T, T DR_DANCER_INFO_TYPE::*field>
void info_field_set(DT_DATA_HNDL dancer, T value) {
    static_assert(alignof(T) <= 2);
    if (DR_DANCER_INFO_TYPE* p = dancer_info(dancer)) p->*field = value;
}

// The header information of the location and height records.
void header_info_set(DT_DATA_HNDL record, int32_t count) {
    // The record needs to reach only as far as saved_change_stamp, because nothing from there on
    // is written. The height record is addressed through the location layout too, which works
    // because just the leading header information is touched.
    if (!record ||
        hm_handle_size(record.number()) < static_cast<int32_t>(offsetof(KY_KEY_LOCATIONS_TYPE, saved_change_stamp)))
        return;
    KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE& h = (*record.as<KY_KEY_LOCATIONS_TYPE>())->header_info;
    // The last value is the number of floats in a key: 2 for locations (x and z) and 1 for
    // heights.
    h = {20, KFD_SIGNATURE, 1, 4, count};
}

// Scales the live keys of frames 0..last by factor, undoably.
void keys_scale(DT_DATA_HNDL record, int32_t floats, float factor, int32_t last, dt_stamp_type stamp) {
    // Room for two floats, so `floats` must be 1 or 2; a larger count would overrun the buffer.
    float value[2];
    const int32_t bytes = floats * static_cast<int32_t>(sizeof(float));
    // Element ids are frame numbers, so the walk visits keys in frame order, steps over gaps and
    // ends at a negative id (no further key) or past `last`.
    for (int32_t id = sdt_sparse_data_equal_or_greater_real_element_id_get_f(record, 0); id >= 0 && id <= last;
         id = sdt_sparse_data_next_real_element_id_get_f(record, id)) {
        if (!sdt_sparse_data_element_data_get_f(record, id, value, bytes)) break;
        for (int32_t i = 0; i < floats; ++i) value[i] *= factor;
        // A true result means failure and ends the walk. Nothing is returned from here, so the
        // caller has to look at the error state to learn that the scaling stopped early.
        if (dt_data_undoable_element_replace_data_e(record, stamp, value, id)) break;
    }
}

// The palette colour of an index.
gm_color_type palette_color(int16_t index) {
    // Starts zeroed, so that a service which leaves the colour untouched yields zeros and not
    // stack contents.
    gm_color_type colour{};
    sk_skeleton_services.get().color_map_get(index, &colour);
    return colour;
}

// The palette index of a dancer of the id: the dancer colours in turn.
int16_t dancer_color_index(int32_t id) {
    // Six palette entries are not counted as dancer colours. With a palette of 16 there are 10, so
    // id 12 gives 12 % 10 + 5 = 7 and id 22 gives 7 again. With 6 entries or fewer every dancer
    // gets 5. The unsigned cast keeps the remainder from going negative for a negative id.
    const int32_t colours = dsv_dance_services.get().palette_size_get() - 6;
    const auto index =
        static_cast<int16_t>(colours > 0 ? static_cast<uint32_t>(id) % static_cast<uint32_t>(colours) + 5 : 5);
    // A remainder too large for 16 bits can turn negative in the cast; the first dancer index
    // stands in for it.
    return index < 0 ? DR_COLOR_INDEX_FIRST : index;
}

// Fills the settings of a new dancer whose skeleton is already attached. A skeleton with a model
// file names the dancer after it, so file text "Walker" and letter B give "Walker, B"; otherwise
// the name comes from the string list, and stays empty when that has no entry.
bool dancer_settings_fill(DT_DATA_HNDL dancer, char letter) {
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    char name[256] = {};
    if (DT_DATA_HNDL model = sk_skeleton_model_file_path_get_f(skeleton)) {
        char file[256], text[256];
        fp_file_path_file_name_get(model, file, sizeof file);
        st_nprintf_f(name, sizeof name, "%s, %c", fm_file_name_text_get_f(file, text, sizeof text), letter);
    } else {
        char format[256];
        if (st_indexed_str_get_f(DR_STRING_LIST_DANCER_NAME, 0, format))
            st_nprintf_f(name, sizeof name, format, letter);
    }
    // Fetched after the name has been worked out, since allocations made by those lookups could
    // leave an earlier pointer stale. For the same reason p is not used again once the colour
    // table below is inserted.
    DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    if (!p) return false;
    p->line_width_x = 1;
    p->line_width_y = 1;
    st_str_copy_f(p->dancer_name, name, DR_DANCER_NAME_SIZE);
    st_nprintf_f(p->dancer_short_name, DR_DANCER_SHORT_NAME_SIZE, "%c", letter);
    p->dancer_height = sk_skeleton_default_height_get_f(skeleton);
    p->color_scheme = 1;
    if (DT_DATA_HNDL table = skj_skeleton_joints_color_table_get_f(skeleton))
        dt_data_element_insert_duplicate_e(dancer, table, -1);
    // Comes after the skeleton's colour table has been duplicated into the dancer, so the shirt
    // colour set by this call lands in the dancer's own copy. Done earlier, it could make a plain
    // table first for a human figure.
    dr_dancer_place_color_set(dancer);
    coord3 root{};
    skj_joint_offset_get_e(skeleton, sk_skeleton_root_joint_get_f(skeleton), &root);
    // The first location key offsets the root joint's own position, scaled to unit size. With a
    // root at x 2, z 3 and a scale of 0.5 the key gets x -1 and z 1.5; z keeps its sign because
    // stored z runs the opposite way, as in dr_dancer_move.
    const float scale = sk_skeleton_unitize_scale_factor_get_f(skeleton);
    drf_dancer_frame_location_set(dancer, 0, -root.x * scale, root.z * scale, 0);
    // Unlike the colour table, the attributes are inserted as a reference and not duplicated, and
    // only when the dancer has none yet.
    DT_DATA_HNDL attributes = dt_data_field_hndl_get_f(skeleton, DR_DATA_KIND_JOINT_ATTRIBUTES);
    if (attributes && !dr_dancer_joints_attributes_hndl_get_f(dancer))
        dt_data_element_reference_insert_f(dancer, attributes, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    // The steps above are not checked one by one; a failure in any of them shows up here through
    // the error state.
    return !em_error_occurred_f();
}

} // namespace

// Records -------------------------------------------------------------------------------------

DT_DATA_HNDL dr_dancer_info_get_f(DT_DATA_HNDL dancer, int32_t kind) { return dt_data_field_hndl_get_f(dancer, kind); }

int32_t dr_dancer_id_get_f(DT_DATA_HNDL dancer) { return dt_data_id_get_f(dancer); }

// Takes ownership of the skeleton at the call: on success it belongs to the dancer, and each
// failing path disposes it, so the caller must not use or dispose it after a null result.
DT_DATA_HNDL dr_dancer_create_f(int32_t id, char letter, DT_DATA_HNDL skeleton) {
    DT_DATA_HNDL dancer = dt_data_create_f(DT_DATA_KIND_DANCER, id, 0);
    if (!dancer) {
        dt_data_dispose(skeleton);
        return nullptr;
    }
    header_info_set(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS), 2);
    header_info_set(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_HEIGHTS), 1);
    if (ky_key_frame_skeleton_set_e(dancer, skeleton)) {
        // A failed attach can leave the skeleton either inside or outside the dancer. This has to
        // be found out before the dancer is disposed, because a skeleton inside it goes with it
        // and a second dispose would release it twice.
        const bool owned = skeleton && dt_data_element_data_hndl_index_get_f(dancer, skeleton) >= 0;
        dt_data_dispose(dancer);
        if (!owned) dt_data_dispose(skeleton);
        return nullptr;
    }
    if (!dancer_settings_fill(dancer, letter)) {
        // The skeleton is part of the dancer by now, so one dispose covers both.
        dt_data_dispose(dancer);
        return nullptr;
    }
    return dancer;
}

DT_DATA_HNDL dr_dancer_skeleton_get_f(DT_DATA_HNDL dancer) {
    return dancer ? ky_key_frame_skeleton_get_f(dancer) : nullptr;
}

bool dr_dancer_skeleton_file_set_f(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file) {
    return ky_keyframe_skeleton_file_set_f(dancer, file);
}

int16_t dr_dancer_orientations_count_get_f(DT_DATA_HNDL dancer) {
    return skj_joints_orientation_active_count_get_f(dr_dancer_skeleton_get_f(dancer));
}

// Settings ------------------------------------------------------------------------------------

boolean dr_dancer_lock_get_f(DT_DATA_HNDL dancer) {
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    return p ? static_cast<boolean>(p->locked) : boolean{0};
}
void dr_dancer_lock_set(DT_DATA_HNDL dancer, boolean locked) {
    if (DR_DANCER_INFO_TYPE* p = dancer_info(dancer)) p->locked = static_cast<char>(locked);
}
boolean dr_dancer_pin_to_floor_get_f(DT_DATA_HNDL dancer) {
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    // The stored flag has the opposite sense, so a zeroed record means pinned, the same answer as
    // for a missing record.
    return p ? boolean{p->dont_pin_to_floor == 0} : boolean{1};
}
void dr_dancer_pin_to_floor_set(DT_DATA_HNDL dancer, boolean pinned) {
    if (DR_DANCER_INFO_TYPE* p = dancer_info(dancer)) p->dont_pin_to_floor = boolean{pinned == 0};
}
int16_t dr_dancer_transfer_mode_get_f(DT_DATA_HNDL dancer) {
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    return p && p->transfer_mode != 0 ? p->transfer_mode : int16_t{8};
}
void dr_dancer_transfer_mode_set(DT_DATA_HNDL dancer, int16_t mode) {
    info_field_set<int16_t, &DR_DANCER_INFO_TYPE::transfer_mode>(dancer, mode);
}
void dr_dancer_line_width_get(DT_DATA_HNDL dancer, int16_t* x, int16_t* y) {
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    // Either pointer may be null when the caller wants just one of the widths.
    if (x) *x = p ? p->line_width_x : int16_t{1};
    if (y) *y = p ? p->line_width_y : int16_t{1};
}
void dr_dancer_line_width_set(DT_DATA_HNDL dancer, int16_t x, int16_t y) {
    if (DR_DANCER_INFO_TYPE* p = dancer_info(dancer)) {
        p->line_width_x = x;
        p->line_width_y = y;
    }
}
void dr_dancer_color_get(DT_DATA_HNDL dancer, gm_color_type* out) {
    if (!out) return;
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    *out = p ? p->normal_color : gm_color_type{};
}
void dr_dancer_color_set(DT_DATA_HNDL dancer, const gm_color_type* colour) {
    DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    if (!p || !colour) return;
    p->normal_color = *colour;
    // The new colour must be stored before this call: if the dancer has no joint colour table yet,
    // one is made here and filled from the stored colour.
    dr_dancer_color_shirt_set(dancer, colour);
}
void dr_dancer_place_color_set(DT_DATA_HNDL dancer, int32_t later) {
    DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    if (!p) return;
    const int32_t id = dr_dancer_id_get_f(dancer);
    p->normal_color_index = dancer_color_index(id);
    // The colour is read two entries above the colour index, the same offset dr_dancer_frame_do
    // uses when it sets the foreground colour. With a palette of 16, id 3 and `later` 2, the
    // stored index is 8 while the colour comes from entry 5 + 5 + 2 = 12.
    const gm_color_type colour = palette_color(static_cast<int16_t>(dancer_color_index(id + later) + 2));
    dr_dancer_color_set(dancer, &colour);
}
// The same count as in dancer_color_index; the lower limit of 1 matches its fallback, where all
// dancers share one index, and lets callers divide by the result.
int32_t dr_dancer_place_colors_count_get_f() { return std::max(dsv_dance_services.get().palette_size_get() - 6, 1); }
void dr_dancer_color_shirt_set(DT_DATA_HNDL dancer, const gm_color_type* colour) {
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    // Tested before the table is asked for, because asking creates a missing table, and a figure
    // that is not human should not gain one from a shirt colour.
    if (!colour || !hms_human_skeleton_is_f(skeleton)) return;
    if (DT_DATA_HNDL table = dr_dancer_joints_color_table_get_f(dancer))
        hms_human_skeleton_color_shirt_set(skeleton, table, colour);
}
int16_t dr_dancer_color_scheme_get_f(DT_DATA_HNDL dancer) {
    return info_field_get<int16_t, &DR_DANCER_INFO_TYPE::color_scheme>(dancer);
}
void dr_dancer_color_scheme_set(DT_DATA_HNDL dancer, int16_t scheme) {
    info_field_set<int16_t, &DR_DANCER_INFO_TYPE::color_scheme>(dancer, scheme);
}
char dr_dancer_joint_angles_interp_mode_get_f(DT_DATA_HNDL dancer) {
    return info_field_get<char, &DR_DANCER_INFO_TYPE::joint_angles_interp_mode>(dancer);
}
void dr_dancer_joint_angles_interp_mode_set(DT_DATA_HNDL dancer, char mode) {
    info_field_set<char, &DR_DANCER_INFO_TYPE::joint_angles_interp_mode>(dancer, mode);
}
char dr_dancer_altitude_interp_mode_get_f(DT_DATA_HNDL dancer) {
    return info_field_get<char, &DR_DANCER_INFO_TYPE::altitude_interp_mode>(dancer);
}
void dr_dancer_altitude_interp_mode_set(DT_DATA_HNDL dancer, char mode) {
    info_field_set<char, &DR_DANCER_INFO_TYPE::altitude_interp_mode>(dancer, mode);
}
char dr_dancer_path_interp_mode_get_f(DT_DATA_HNDL dancer) {
    return info_field_get<char, &DR_DANCER_INFO_TYPE::path_interp_mode>(dancer);
}
void dr_dancer_path_interp_mode_set(DT_DATA_HNDL dancer, char mode) {
    info_field_set<char, &DR_DANCER_INFO_TYPE::path_interp_mode>(dancer, mode);
}
void dr_dancer_name_get(DT_DATA_HNDL dancer, char* out) {
    if (!out) return;
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    if (p)
        st_str_copy_f(out, p->dancer_name, DR_DANCER_NAME_SIZE);
    else
        st_string_empty(out);
}
void dr_dancer_name_set(DT_DATA_HNDL dancer, const char* text) {
    DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    if (p && text) st_str_copy_f(p->dancer_name, text, DR_DANCER_NAME_SIZE);
}
void dr_dancer_short_name_set(DT_DATA_HNDL dancer, const char* text) {
    DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    if (p && text) st_str_copy_f(p->dancer_short_name, text, DR_DANCER_SHORT_NAME_SIZE);
}
void dr_dancer_short_name_get(DT_DATA_HNDL dancer, char* out) {
    if (!out) return;
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    if (p)
        st_str_copy_f(out, p->dancer_short_name, DR_DANCER_SHORT_NAME_SIZE);
    else
        st_string_empty(out);
}

// Height --------------------------------------------------------------------------------------

float dr_dancer_height_get_f(DT_DATA_HNDL dancer) {
    const DR_DANCER_INFO_TYPE* p = dancer_info(dancer);
    // Compared with a small tolerance and not with exact zero, so a height that was never set or
    // is nearly zero cannot collapse the figure or its scale.
    if (p && std::fabs(p->dancer_height) > 0.0001f) return p->dancer_height;
    return sk_skeleton_default_height_get_f(dr_dancer_skeleton_get_f(dancer));
}

float dr_dancer_scale_get_f(DT_DATA_HNDL dancer) {
    const float standard = sk_skeleton_default_height_get_f(dr_dancer_skeleton_get_f(dancer));
    // A dancer 1.8 high on a skeleton of default height 1.5 has scale 1.2. Without a usable
    // default height the scale is 1, which avoids dividing by zero.
    return standard != 0.0f ? dr_dancer_height_get_f(dancer) / standard : 1.0f;
}

void dr_dancer_height_set(DT_DATA_HNDL dancer, float height) {
    // Inside an edit, a height whose settings cannot be kept for undo is not changed.
    if (!dtu_data_undo_add_f(dancer, dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO))) return;
    // The settings pointer is taken after the undo call, since an allocation there would
    // invalidate one taken earlier.
    if (DR_DANCER_INFO_TYPE* p = dancer_info(dancer)) p->dancer_height = height;
}

void dr_dancer_height_recalculate(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    if (!skeleton) return;
    // Must be read before the skeleton is recalculated, because it is measured against the old
    // default height. A dancer of 2.0 on a default of 1.6 has scale 1.25; if the default becomes
    // 1.8, the dancer is set to 2.25.
    const float scale = dr_dancer_scale_get_f(dancer);
    sk_skeleton_height_calculate(skeleton);
    dr_dancer_height_set(dancer, sk_skeleton_default_height_get_f(skeleton) * scale);
}

bool dr_dancer_height_set_and_positions_scale_f(DT_DATA_HNDL dancer, float height, dt_stamp_type stamp) {
    const float current = dr_dancer_height_get_f(dancer);
    if (!dancer_info(dancer) || current == 0.0f) return false;
    // Going from 1.5 to 1.8 gives 1.2, so a location key at (2, -1) moves to (2.4, -1.2) and a
    // height key of 0.5 becomes 0.6. The zero test above protects this division.
    const float factor = height / current;
    if (factor == 1.0f) return true;
    DT_DATA_HNDL heights = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_HEIGHTS);
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    // Both records are kept for undo before either is changed, so a refusal here leaves all keys
    // as they were.
    if (!dtu_data_undo_add_f(dancer, heights) || !dtu_data_undo_add_f(dancer, locations)) return false;
    const int32_t last = ky_key_frame_last_get_f(dancer);
    // An element of 20 bytes is the 16-byte element header plus one float; a location element of
    // 24 bytes holds two. A record with another element size is left unscaled, as its keys would
    // not fit the buffer layout keys_scale reads and writes.
    if (ky_key_frame_record_check_f(heights) && dt_data_element_size_get_f(heights) == 20)
        keys_scale(heights, 1, factor, last, stamp);
    if (ky_key_frame_record_check_f(locations) && dt_data_element_size_get_f(locations) == 24)
        keys_scale(locations, 2, factor, last, stamp);
    // keys_scale reports nothing itself, so its failures are caught here, before the new height is
    // stored.
    if (em_error_occurred_f()) return false;
    dr_dancer_height_set(dancer, height);
    return true;
}

// Joint colours -------------------------------------------------------------------------------

DT_DATA_HNDL dr_dancer_joints_color_table_get_f(DT_DATA_HNDL dancer) {
    if (!dancer) return nullptr;
    // A table found here is returned as it stands; the creation below runs just for a dancer
    // without one, so a plain read through this function can allocate.
    if (DT_DATA_HNDL table = dt_data_field_hndl_get_f(dancer, DR_DATA_KIND_JOINT_COLORS)) return table;
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    DT_DATA_HNDL table = dt_data_element_add_without_template_f(dancer, -1, DR_DATA_KIND_JOINT_COLORS,
                                                                DT_DATA_SMALL_HEADER_SIZE, 8, DT_ELEMENT_KIND_GENERIC);
    if (!table) return nullptr;
    gm_color_type colour{};
    dr_dancer_color_get(dancer, &colour);
    skj_joint_color_table_selected_set(skeleton, nullptr, table, &colour);
    // Fewer entries than joints means the fill did not finish. The partial table is removed, so a
    // later call starts again instead of finding it and returning it as complete.
    if (dt_data_element_count_get_f(table) < skj_joint_count_get_f(skeleton)) {
        dt_data_element_data_hndl_delete(dancer, table);
        return nullptr;
    }
    return table;
}

bool dr_dancer_joint_color_get_f(DT_DATA_HNDL dancer, int16_t joint, gm_color_type* out) {
    if (!out) return false;
    // Looks the table up directly and not through dr_dancer_joints_color_table_get_f, so asking
    // for a colour does not create a table.
    DT_DATA_HNDL table = dt_data_field_hndl_get_f(dancer, DR_DATA_KIND_JOINT_COLORS);
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    int16_t j = joint;
    // Climbs from the joint towards the root until an entry is found. If joint 7 has none and its
    // parent 4 has one, `out` receives the colour of 4 and the result is false. The step limit
    // ends the climb even if damaged parent links form a loop.
    for (int16_t steps = 0; table && j >= 0 && steps <= skj_joint_count_get_f(skeleton); ++steps) {
        if (skj_joint_color_table_entry_get(skeleton, j, table, out)) return j == joint;
        // Preset to -1, so a parent lookup that fails without writing ends the climb at the
        // dancer's colour.
        int16_t parent = -1;
        skj_joint_parent_get_e(skeleton, j, &parent);
        j = parent;
    }
    dr_dancer_color_get(dancer, out);
    return false;
}

bool dr_dancer_joint_color_set_f(DT_DATA_HNDL dancer, int16_t joint, const gm_color_type* colour) {
    // Does not create a table either; a caller that wants one made has to call
    // dr_dancer_joints_color_table_get_f first.
    DT_DATA_HNDL table = dt_data_field_hndl_get_f(dancer, DR_DATA_KIND_JOINT_COLORS);
    if (!table || !colour || joint < 0) return false;
    skj_joint_color_table_entry_set(dr_dancer_skeleton_get_f(dancer), joint, table, colour);
    return true;
}

DT_DATA_HNDL dr_dancer_joints_attributes_hndl_get_f(DT_DATA_HNDL dancer) {
    return dt_data_field_hndl_get_f(dancer, DR_DATA_KIND_JOINT_ATTRIBUTES);
}

// Voice ---------------------------------------------------------------------------------------

namespace {
// The voice record's fields, or null when the record is missing or shorter than its full 148
// bytes. Like the settings pointer, the result should not be kept across an allocation.
DR_DANCER_VOICE_DESCRIPTION_TYPE* voice_record(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, DR_DATA_KIND_VOICE);
    if (!record || hm_handle_size(record.number()) < DR_VOICE_RECORD_SIZE) return nullptr;
    return *record.as<DR_DANCER_VOICE_DESCRIPTION_TYPE>();
}
} // namespace

bool dr_dancer_voice_descrition_get_f(DT_DATA_HNDL dancer, TTS_VOICE_DESCRIPTION_TYPE* out) {
    const DR_DANCER_VOICE_DESCRIPTION_TYPE* v = voice_record(dancer);
    if (!v || !out) return false;
    *out = v->voice_descrition;
    return true;
}

DT_DATA_HNDL dr_dancer_voice_descrition_set_e(DT_DATA_HNDL dancer, const TTS_VOICE_DESCRIPTION_TYPE* voice) {
    if (!dancer || !voice) return nullptr;
    // The whole record is header: the full size is given as the header size and the element size
    // is 0, so it holds no elements.
    if (!voice_record(dancer) && !dt_data_element_add_without_template_f(dancer, -1, DR_DATA_KIND_VOICE,
                                                                         DR_VOICE_RECORD_SIZE, 0, DT_ELEMENT_KIND_NULL))
        return nullptr;
    // Looked up again because the record may have been created just above.
    DR_DANCER_VOICE_DESCRIPTION_TYPE* v = voice_record(dancer);
    if (!v) return nullptr;
    v->voice_descrition = *voice;
    return dt_data_field_hndl_get_f(dancer, DR_DATA_KIND_VOICE);
}

// Motion --------------------------------------------------------------------------------------

bool dr_dancer_selection_get_f(DT_DATA_HNDL selection, int32_t dancer_id) {
    return dn_dance_selection_index_get_f(selection, dancer_id) >= 0;
}

SJV_VALUES_HNDL dr_dancer_frame_joints_values_get_f(DT_DATA_HNDL dancer, int32_t frame) {
    return ky_key_frame_joints_values_get_f(dancer, frame);
}

bool dr_dancer_key_body_angles_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                                        JTS_SELECTION_HNDL selection) {
    return ky_key_frame_angles_assume_e(dancer, frame, stamp, pose, selection);
}

void dr_dancer_reverse(DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    if (!dancer || end <= start) return;
    const DT_SELECTION_TYPE range{start, end, start, end};
    ky_key_frame_selection_retrograde_e(dancer, 0, &range, DT_DATA_HNDL());
}

int32_t dr_dancer_move(DT_DATA_HNDL dancer, int32_t from, int32_t to, float dx, float dz) {
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    // The element size is checked because the loop below casts each element to the location key
    // layout. The -1 returned here is the same answer as for no key at or after `to`.
    if (!ky_key_frame_record_check_f(locations) || dt_data_element_size_get_f(locations) != 24) return -1;
    // Runs over storage positions and not frame ids, so unused slots (id -1) and keys marked
    // deleted turn up and have to be skipped.
    for (int32_t i = 0; i < dt_data_element_count_get_f(locations); ++i) {
        auto* key = reinterpret_cast<KY_KEY_LOCATION_TYPE*>(dt_data_element_index_ptr_get_f(locations, i));
        if (key->header.id == -1 || key->header.deleted_stamp != 0 || key->header.id < from || key->header.id >= to)
            continue;
        key->x += dx;
        // Stored z runs opposite to the caller's z: with dx 2 and dz 3 a key at (1, 4) becomes (3,
        // 1). The keys are changed in place, which is why nothing is recorded for undo.
        key->z -= dz;
    }
    const int32_t next = dt_data_element_index_equal_or_greater_get_f(locations, to);
    return next < 0 ? -1
                    : reinterpret_cast<DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(locations, next))->id;
}

bool dr_dancer_copy_e(DT_DATA_HNDL source, DT_DATA_HNDL destination) {
    constexpr int32_t kinds[] = {DT_DATA_KIND_KEY_BODY_ANGLES, DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS,
                                 DT_DATA_KIND_KEY_TURNS};
    // A kind missing on either side is skipped and the destination keeps what it had. The first
    // failing copy ends the loop, with the kinds before it already replaced.
    for (int32_t kind : kinds) {
        DT_DATA_HNDL from = dt_data_field_hndl_get_f(source, kind);
        DT_DATA_HNDL to = dt_data_field_hndl_get_f(destination, kind);
        if (from && to && dt_data_copy_e(from, to)) return true;
    }
    return em_error_occurred_f();
}

// Drawing -------------------------------------------------------------------------------------

void dr_dancer_drawing_parameters_setup(DT_DATA_HNDL dancer, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    if (!params) return;
    // Cleared before it is set, and the table and scheme below are reset too, so that parameters
    // reused from one dancer to the next carry nothing over.
    params->style &= ~SKD_STYLE_PIN_TO_FLOOR;
    if (dr_dancer_pin_to_floor_get_f(dancer)) params->style |= SKD_STYLE_PIN_TO_FLOOR;
    params->joint_color_table = nullptr;
    params->color_scheme = 0;
    if (params->use_dancer_attributes) {
        dr_dancer_line_width_get(dancer, &params->line_width_x, &params->line_width_y);
        params->transfer_mode = dr_dancer_transfer_mode_get_f(dancer);
        params->color_scheme = dr_dancer_color_scheme_get_f(dancer);
        // The table is fetched for scheme 1 alone; for other schemes it stays null. This can
        // create the table, so drawing a dancer may change its record.
        if (params->color_scheme == 1) params->joint_color_table = dr_dancer_joints_color_table_get_f(dancer);
    } else {
        params->transfer_mode = 8;
        params->line_width_x = 1;
        params->line_width_y = 1;
    }
    params->figure_height = dr_dancer_height_get_f(dancer);
}

namespace {

bool rect_empty(const gm_2d_rect_type& r) { return r.bottom <= r.top || r.right <= r.left; }

// Widens the figure's bounds to take in those gathered before it. A figure without width or height
// first gets one unit, since an empty rectangle would be taken for "nothing yet" at the next merge
// and lost. With saved 0 to 10 across and a figure at left = right = 12, the result spans 0 to 13.
void bounds_merge(gm_2d_rect_type* bounds, const gm_2d_rect_type& saved) {
    gm_2d_rect_type figure = *bounds;
    if (figure.right <= figure.left) figure.right = static_cast<int16_t>(figure.left + 1);
    if (figure.bottom <= figure.top) figure.bottom = static_cast<int16_t>(figure.top + 1);
    if (rect_empty(saved)) {
        *bounds = figure;
        return;
    }
    bounds->top = std::min(saved.top, figure.top);
    bounds->left = std::min(saved.left, figure.left);
    bounds->bottom = std::max(saved.bottom, figure.bottom);
    bounds->right = std::max(saved.right, figure.right);
}

// The frame of the next (ghost 1) or previous location key around the frame; -1 when none.
int32_t ghost_frame(DT_DATA_HNDL dancer, int32_t frame, int16_t ghost) {
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    if (!ky_key_frame_record_check_f(locations)) return -1;
    // Ghost 1 asks for the following key; any other value gives the preceding one.
    return ghost == 1 ? sdt_sparse_data_next_real_element_id_get_f(locations, frame)
                      : sdt_sparse_data_previous_real_element_id_get_f(locations, frame);
}

} // namespace

bool dr_dancer_frame_do(DT_DATA_HNDL dancer, int32_t frame, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params,
                        DT_DATA_HNDL selection) {
    if (!dancer || !params) return em_error_occurred_f();
    const DSV_DANCE_SERVICES_TYPE& s = dsv_dance_services.get();
    const int32_t id = dr_dancer_id_get_f(dancer);
    // A locked dancer cannot be picked but is still drawn.
    if (params->mode == SKD_MODE_PICK && dr_dancer_lock_get_f(dancer)) return false;
    if (params->mode == SKD_MODE_DRAW) {
        if (params->ghost != 0) {
            // The neighbouring location key's frame replaces the requested one for the rest of the
            // call; without such a key there is no ghost to draw, which is not an error.
            frame = ghost_frame(dancer, frame, params->ghost);
            if (frame < 0) return false;
        }
        if (!s.two_colour_screen()) {
            if (const DR_DANCER_INFO_TYPE* p = dancer_info(dancer)) {
                // Copied out of the record first, so the service gets a pointer that stays valid
                // if the record moves during the call.
                const gm_color_type colour = p->normal_color;
                s.foreground_color_set(static_cast<int16_t>(p->normal_color_index + 2), &colour);
            }
        }
        // `selected` works in two directions: when drawing it tells the service whether to show
        // the dancer as selected, and ghosts are not; when picking it is read back after the call
        // as the hit level.
        params->selected = selection && params->ghost == 0 && dr_dancer_selection_get_f(selection, id);
    }
    dr_dancer_drawing_parameters_setup(dancer, params);
    // The bounds gathered so far are set aside and cleared, so that the service reports this
    // figure alone. The name is placed by those bounds before the two are merged; the pick branch
    // returns without merging.
    const gm_2d_rect_type saved = params->bounds;
    params->bounds = {};
    s.key_frame_do(dancer, frame, params);
    if (em_error_occurred_f()) return true;
    if (params->mode == SKD_MODE_PICK) {
        // An empty selection marks the start of a pick, so the level left from the previous one is
        // dropped.
        if (dn_dance_selection_count_get_f(selection) == 0) highest_select_level = 0;
        const int16_t level = params->selected;
        // An equal level adds the dancer, a higher one replaces the selection, and a lower one or
        // 0 is ignored. Dancers A, B, C and D hit at levels 1, 1, 2 and 1 leave first A, then A
        // and B, then C, and D changes nothing.
        if (level != 0 && level == highest_select_level) {
            dn_dance_selection_insert_e(selection, id, frame, frame + 1);
        } else if (level > highest_select_level) {
            dn_dance_selection_set_e(selection, id, frame, frame + 1);
            highest_select_level = level;
        }
        return em_error_occurred_f();
    }
    if (params->show_names) {
        char name[DR_DANCER_SHORT_NAME_SIZE];
        dr_dancer_short_name_get(dancer, name);
        s.dancer_name_draw(name, &params->bounds, params->selected != 0);
    }
    // Comes after the name is drawn, because the name call is given the bounds by pointer and any
    // change it makes to them is then part of the merged result.
    bounds_merge(&params->bounds, saved);
    if (params->paths && params->mode == SKD_MODE_DRAW) s.dancer_path_do(dancer, selection, params);
    return em_error_occurred_f();
}
