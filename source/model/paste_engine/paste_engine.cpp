#include "paste_engine/paste_engine.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/channels.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "documents/document.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/edit_step.h"
#include "edit_motion/geometry_edits.h"
#include "edit_motion/range_edits.h"
#include "edit_motion/time_scaling.h"
#include "skeleton/joint.h"
#include "skeleton/joint_groups.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "quaternion/quaternion.h"
#include "snap/snap.h"

namespace {

constexpr int32_t NOTES_KIND = 33;

// Rewrites every live key of [start, end) of a float record undoably; `change` edits the
// key's values (count floats) in place.
template <typename Change>
bool keys_rewrite_e(DT_DATA_HNDL record, dt_stamp_type stamp, int32_t start, int32_t end, int32_t count,
                    Change change) {
    if (!record) return false;
    std::vector<int32_t> frames;
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(record, start); i >= 0;
         i = dt_data_element_next_get_f(record, i)) {
        DT_ELEMENT_HEADER_TYPE header{};
        dt_data_element_get_partial_f(record, &header, i, sizeof header, 0);
        if (header.id >= end) break;
        frames.push_back(header.id);
    }
    for (int32_t frame : frames) {
        const int32_t index = dt_data_element_index_equal_get_f(record, frame);
        float values[2] = {0.0f, 0.0f};
        dt_data_element_get_partial_f(record, values, index, static_cast<int16_t>(count * sizeof(float)),
                                      KY_ELEMENT_HEADER_SIZE);
        change(values);
        if (dt_data_undoable_element_replace_data_e(record, stamp, values, frame)) return true;
    }
    return em_error_occurred_f();
}

// Body keys of the source's range carried through the map into a new dancer on the target's
// skeleton, with the other channels of the range copied; frames unchanged. Null on failure.
DT_DATA_HNDL retargeted_copy_f(dt_stamp_type stamp, DT_DATA_HNDL target, DT_DATA_HNDL source,
                               const DT_SELECTION_TYPE* range, DT_DATA_HNDL map) {
    const DT_SELECTION_TYPE empty = {range->selection_start, range->selection_start, 0, 0};
    DT_DATA_HNDL copy = ky_key_frame_selection_duplicate_f(target, stamp, &empty);
    if (!copy) return nullptr;
    for (int32_t kind : {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, int32_t(DT_DATA_KIND_KEY_TURNS),
                         NOTES_KIND, SNP_DATA_KIND_SNAP}) {
        DT_DATA_HNDL from = dt_data_field_hndl_get_f(source, kind);
        if (!from || em_error_occurred_f()) continue;
        if (!dt_data_field_hndl_get_f(copy, kind)) {
            DT_DATA_HNDL record = dt_data_duplicate_without_elements_f(from);
            if (!record || dt_data_element_hndl_insert_e(copy, record, -1)) {
                if (record) dt_data_dispose(record);
                break;
            }
        }
        ky_key_frame_selection_set_e(copy, stamp, source, kind, range, range);
    }
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(source, DT_DATA_KIND_KEY_BODY_ANGLES);
    std::vector<int32_t> frames;
    for (int32_t i = body ? dt_data_element_index_equal_or_greater_get_f(body, range->selection_start) : -1; i >= 0;
         i = dt_data_element_next_get_f(body, i)) {
        DT_ELEMENT_HEADER_TYPE header{};
        dt_data_element_get_partial_f(body, &header, i, sizeof header, 0);
        if (header.id >= range->selection_end) break;
        frames.push_back(header.id);
    }
    for (int32_t frame : frames) {
        if (em_error_occurred_f()) break;
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(source, frame);
        SJV_VALUES_HNDL carried = pose ? ky_key_frame_joints_values_get_f(copy, frame) : nullptr;
        if (carried) {
            jtm_joints_values_map(map, pose, carried, nullptr);
            ky_key_frame_angles_assume_e(copy, frame, stamp, carried, nullptr);
        }
        if (carried) sjv_joints_values_dispose(carried);
        if (pose) sjv_joints_values_dispose(pose);
    }
    if (em_error_occurred_f()) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy;
}

float factor_for(int16_t kind, float given, float match) {
    if (kind == 0) return match;
    if (kind == 1) return given;
    return 1.0f;
}

} // namespace

void dep_frames_pasted_selection_get(DT_DATA_HNDL target, DT_DATA_HNDL source, DT_DATA_HNDL out) {
    if (!target || !source || !out) return;
    dn_dance_selection_clear(out);
    const int32_t shift = dn_dance_selection_start_get_f(target) - dn_dance_selection_start_get_f(source);
    const int32_t source_count = dn_dance_selection_count_get_f(source);
    const int32_t target_count = dn_dance_selection_count_get_f(target);
    const int32_t count = source_count < target_count ? source_count : target_count;
    // Entries are added at the front: walk backwards to keep the source order.
    for (int32_t n = count - 1; n >= 0; --n) {
        int32_t start = 0;
        int32_t end = 0;
        dn_dance_selection_get_f(source, dn_dance_selection_dancer_id_get_f(source, n), &start, &end);
        if (dn_dance_selection_insert_e(out, dn_dance_selection_dancer_id_get_f(target, n), start + shift, end + shift))
            return;
    }
}

bool dep_paste_undo_setup_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL) {
    const int32_t dancers = dn_dancer_count_get_f(document);
    for (int32_t index = 0; index < dancers && !em_error_occurred_f(); ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, index);
        if (!dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), nullptr, nullptr)) continue;
        for (int32_t kind :
             {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, int32_t(DT_DATA_KIND_KEY_BODY_ANGLES),
              int32_t(DT_DATA_KIND_KEY_TURNS), NOTES_KIND, SNP_DATA_KIND_SNAP})
            if (DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind)) dtu_data_undo_add_f(dancer, record);
        kye_key_frame_kind_destructive_compressable_set(dancer, SNP_DATA_KIND_SNAP);
    }
    return !em_error_occurred_f();
}

bool selection_scale_to_match_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, DT_DATA_HNDL target,
                                int32_t, DT_DATA_HNDL source, int32_t source_start, int32_t source_end) {
    if (!params) return false;
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(source, DT_DATA_KIND_KEY_LOCATIONS);
    const int16_t kinds[3] = {params->scale_x_kind, params->scale_y_kind, params->scale_z_kind};
    const bool wanted =
        kinds[0] == 0 || kinds[0] == 1 || kinds[1] == 0 || kinds[1] == 1 || kinds[2] == 0 || kinds[2] == 1;
    if (!locations || !dt_data_field_hndl_get_f(target, DT_DATA_KIND_KEY_LOCATIONS) || !wanted) return true;
    const float target_height = dr_dancer_height_get_f(target);
    const float source_height = dr_dancer_height_get_f(source);
    if (target_height == 0.0f || source_height == 0.0f) return false;
    const DT_SELECTION_TYPE range = {source_start, source_end, 0, 0};
    SK_SKELETON_HNDL from = ky_key_frame_skeleton_get_f(source);
    SK_SKELETON_HNDL to = ky_key_frame_skeleton_get_f(target);
    const float match = from && to && jtm_joint_mapping_needed_f(from, to)
                            ? kys_key_frame_scale_get_f(source, target, &range, nullptr, source_height, target_height)
                            : target_height / source_height;
    const float fx = factor_for(kinds[0], params->scale_x, match);
    const float fy = factor_for(kinds[1], params->scale_y, match);
    const float fz = factor_for(kinds[2], params->scale_z, match);
    if (fx == 1.0f && fy == 1.0f && fz == 1.0f) return true;
    // Centre 0: the path scales about the stage centre and heights about the floor.
    return !kys_key_frame_selection_scale_e(source, stamp, &range, fx, fy, fz, 0.0f, 0.0f, 0.0f);
}

bool selection_translate_to_match_f(dt_stamp_type stamp, DT_DATA_HNDL reference, int32_t reference_frame,
                                    DT_DATA_HNDL moved, int32_t start, int32_t end) {
    float rx = 0.0f, rz = 0.0f, mx = 0.0f, mz = 0.0f;
    drf_dancer_frame_location_get(reference, static_cast<float>(reference_frame), &rx, &rz);
    drf_dancer_frame_location_get(moved, static_cast<float>(start), &mx, &mz);
    const float dx = rx - mx;
    const float dz = rz - mz;
    if (dx == 0.0f && dz == 0.0f) return true;
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(moved, DT_DATA_KIND_KEY_LOCATIONS);
    if (!locations) return true;
    if (DT_DATA_HNDL own = dt_data_field_hndl_get_f(reference, DT_DATA_KIND_KEY_LOCATIONS))
        if (!dtu_data_undo_add_f(reference, own)) return false;
    return !keys_rewrite_e(locations, stamp, start, end, 2, [&](float* v) {
        v[0] += dx;
        v[1] += dz;
    });
}

float dep_root_facing_get_f(DT_DATA_HNDL dancer, float frame) {
    quaternion root{};
    drf_dancer_frame_joint_orientation_get(dancer, frame, 0, &root, 1);
    const coord3 forward{0.0f, 0.0f, 1.0f};
    coord3 facing{};
    qt_xform(&root, &facing, 1, &forward);
    return std::atan2(facing.x, facing.z) * 57.29578f;
}

namespace {

constexpr float NO_DIRECTION = 9999.0f;

// The facing (degrees, as dep_root_facing_get_f measures it) of the floor path from frame a to
// frame b; NO_DIRECTION when either is missing or the places coincide.
float path_facing_get_f(DT_DATA_HNDL dancer, int32_t a, int32_t b) {
    if (a < 0 || b < 0) return NO_DIRECTION;
    const float angle = kye_key_frame_line_angle_get_f(dancer, static_cast<float>(a), static_cast<float>(b));
    // The line angle is 0 towards -z; a facing of 0 looks towards +z.
    return angle == NO_DIRECTION ? NO_DIRECTION : angle - 180.0f;
}

// The direction the reference moves in at frame r: forward to the next location key while the
// reference range goes on, else the way it arrived (or, at its first key, the way it leaves).
float reference_path_facing_get_f(DT_DATA_HNDL dancer, DT_DATA_HNDL locations, int32_t r, int32_t end) {
    auto after = [&](int32_t frame) { return sdt_sparse_data_next_real_element_id_get_f(locations, frame); };
    auto before = [&](int32_t frame) { return sdt_sparse_data_previous_real_element_id_get_f(locations, frame); };
    const int32_t n = after(r);
    const int32_t p = before(r);
    const bool k = dt_data_element_index_equal_get_f(locations, r) >= 0;
    if (end - r > 1 && n >= 0 && (k || p >= 0)) return path_facing_get_f(dancer, k ? r : p, n);
    if (p < 0) return k ? path_facing_get_f(dancer, r, n) : path_facing_get_f(dancer, n, after(n));
    return k ? path_facing_get_f(dancer, p, r) : path_facing_get_f(dancer, before(p), p);
}

// Keys turn and location at the reference's last body key before r when their own last key lies
// before it, so that turning what follows r leaves the reference's earlier motion as it was.
bool earlier_motion_hold_e(dt_stamp_type stamp, DT_DATA_HNDL reference, int32_t r) {
    if (r <= 0) return false;
    const int32_t body = sdt_sparse_data_previous_real_element_id_get_f(
        dt_data_field_hndl_get_f(reference, DT_DATA_KIND_KEY_BODY_ANGLES), r);
    if (body < 0) return false;
    for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_TURNS), DT_DATA_KIND_KEY_LOCATIONS}) {
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(reference, kind);
        if (record && sdt_sparse_data_previous_real_element_id_get_f(record, r) < body &&
            ky_key_frame_key_frame_e(reference, body, kind, stamp))
            return true;
    }
    return em_error_occurred_f();
}

} // namespace

bool selection_rotate_to_match_f(dt_stamp_type stamp, DT_DATA_HNDL reference, int32_t reference_frame,
                                 int32_t reference_end, DT_DATA_HNDL turned, int32_t start, int32_t end, char mode) {
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(turned, DT_DATA_KIND_KEY_LOCATIONS);
    DT_DATA_HNDL reference_locations = dt_data_field_hndl_get_f(reference, DT_DATA_KIND_KEY_LOCATIONS);
    if (!locations || !reference_locations) return true;
    float a = NO_DIRECTION;
    float b = NO_DIRECTION;
    if (mode == PSP_FACING_MODE_USE_PATH_DIRECTION) {
        a = reference_path_facing_get_f(reference, reference_locations, reference_frame, reference_end);
        const int32_t first = sdt_sparse_data_equal_or_greater_real_element_id_get_f(locations, start);
        b = path_facing_get_f(turned, first, sdt_sparse_data_next_real_element_id_get_f(locations, first));
    }
    if (a == NO_DIRECTION) a = dep_root_facing_get_f(reference, static_cast<float>(reference_frame));
    if (b == NO_DIRECTION) b = dep_root_facing_get_f(turned, static_cast<float>(start));
    const float degrees = a - b;
    if (degrees == 0.0f) return true;
    for (int32_t kind : {DT_DATA_KIND_KEY_LOCATIONS, int32_t(DT_DATA_KIND_KEY_TURNS)})
        if (DT_DATA_HNDL own = dt_data_field_hndl_get_f(reference, kind))
            if (!dtu_data_undo_add_f(reference, own)) return false;
    if (earlier_motion_hold_e(stamp, reference, reference_frame)) return false;
    float px = 0.0f, pz = 0.0f;
    drf_dancer_frame_location_get(reference, static_cast<float>(reference_frame), &px, &pz);
    quaternion rotation{};
    qt_rotatey(&rotation, degrees * 0.017453292f);
    // Turn keys first: they are read from the turn record, not from the moved path.
    std::vector<int32_t> frames;
    for (int32_t frame = start; frame < end; ++frame)
        if (drf_dancer_frame_is_key_f(turned, frame, DT_DATA_KIND_KEY_TURNS)) frames.push_back(frame);
    for (int32_t frame : frames) {
        float turn = 0.0f;
        drf_dancer_frame_turn_get(turned, static_cast<float>(frame), &turn);
        if (!drf_dancer_frame_turn_set(turned, frame, turn + degrees, stamp)) return false;
    }
    // The path turns about the reference's location at the paste point.
    return !keys_rewrite_e(locations, stamp, start, end, 2, [&](float* v) {
        const coord3 offset{v[0] - px, 0.0f, v[1] - pz};
        coord3 moved{};
        qt_xform(&rotation, &moved, 1, &offset);
        v[0] = px + moved.x;
        v[1] = pz + moved.z;
    });
}

bool adjust_timing_f(const PSP_PASTE_PARAM_TYPE_STRUCT* params, int32_t target_document, DT_DATA_HNDL target_selection,
                     int32_t source_document, DT_DATA_HNDL source_selection, bool joint_paste) {
    if (!params) return false;
    const int32_t rt = dn_dance_frame_rate_get_f(target_document);
    const int32_t rs = dn_dance_frame_rate_get_f(source_document);
    if (rs < 0) return false;
    if (rt != 1 && rs != 1 && rt != rs) {
        // The clipboard holds only its selected frames: they are retimed over their own range, so
        // that the last of them stays inside the selection the conversion gives (over the whole
        // dance they came from, a slower rate put it past the end, and it was not pasted).
        bool failed = false;
        if (!params->adjust_clipboard)
            failed = de_dance_edit_frame_rate_change_e(target_document, target_selection, rs);
        else if (!(failed = de_dance_edit_rate_convert_e(source_document, source_selection,
                                                         static_cast<double>(rt) / rs, nullptr)))
            dn_dance_frame_rate_set(source_document, rt);
        if (failed || em_error_occurred_f()) return false;
    }
    // A target of at most one frame is stretched to the source's length instead.
    if (!joint_paste || dn_dance_selection_count_get_f(target_selection) == 0 ||
        dn_dance_selection_count_get_f(source_selection) == 0 || dn_dance_selection_size_get_f(target_selection) <= 1)
        return true;
    const int32_t source_length = dn_dance_selection_size_get_f(source_selection);
    if (source_length <= 0) return false;
    const double factor = static_cast<double>(dn_dance_selection_size_get_f(target_selection)) / source_length;
    if (factor == 1.0) return true;
    return !de_dance_edit_compress_expand_e(source_document, source_selection, factor, nullptr);
}

namespace {

// Copies every key-frame record of `from` into the dancer's record of its kind in place (so
// the dancer keeps its record handles and ids, by which undo finds them), adding the kinds it
// lacks. The error state.
bool key_records_take_e(DT_DATA_HNDL dancer, DT_DATA_HNDL from) {
    return !de_edit::key_records_walk(from, nullptr, [&](DT_DATA_HNDL record) {
        DT_DATA_HNDL own = dt_data_field_hndl_get_f(dancer, dt_data_kind_get_f(record));
        if (own) {
            const int32_t id = dt_data_id_get_f(own);
            if (dt_data_copy_e(record, own)) return false;
            dt_data_id_set(own, id);
            return true;
        }
        // A kind the dancer lacked goes with the step's undo.
        DT_DATA_HNDL added = dt_data_element_insert_duplicate_e(dancer, record, -1);
        return added && dtu_data_undo_insert_or_remove_f(dancer, added);
    }) || em_error_occurred_f();
}

// The rest of the target after the pasted frames, from rest_start to its last key: moved to
// start where the source ends and turned to continue its facing or path there.
bool rest_continue_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, bool translate, bool rotate,
                     DT_DATA_HNDL target, int32_t rest_start, DT_DATA_HNDL source, int32_t source_end) {
    const int32_t rest_end = ky_key_frame_last_key_get_f(target) + 1;
    if (rest_end <= rest_start) return true;
    if (translate && !selection_translate_to_match_f(stamp, source, source_end, target, rest_start, rest_end))
        return false;
    return !rotate || selection_rotate_to_match_f(stamp, source, source_end, source_end, target, rest_start, rest_end,
                                                  params->facing_mode);
}

} // namespace

bool keyframes_paste_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, DT_DATA_HNDL active,
                       DT_DATA_HNDL target, DT_SELECTION_TYPE target_range, DT_DATA_HNDL source,
                       DT_SELECTION_TYPE source_range, DT_DATA_HNDL joint_map) {
    if (!params || !target || !source) return false;
    const int32_t ts = target_range.selection_start;
    const int32_t ss = source_range.selection_start;
    const int32_t se = source_range.selection_end;
    const bool turning = params->facing_mode != PSP_FACING_MODE_ABSOLUTE;
    if (!selection_scale_to_match_f(stamp, params, target, ts, source, ss, se)) return false;
    if (!params->location_absolute && !selection_translate_to_match_f(stamp, target, ts, source, ss, se)) return false;
    if (turning && !selection_rotate_to_match_f(stamp, target, ts, target_range.selection_end, source, ss, se,
                                                params->facing_mode))
        return false;
    DT_DATA_HNDL from = source;
    if (joint_map) {
        from = retargeted_copy_f(stamp, target, source, &source_range, joint_map);
        if (!from) return false;
    }
    ky_key_frame_selection_paste_e(target, stamp, &target_range, from, &source_range, active, nullptr);
    if (from != source) dt_data_dispose(from);
    if (em_error_occurred_f()) return false;
    return rest_continue_f(stamp, params, turning, turning, target, ts + (se - ss), source, se);
}

bool selected_joints_paste_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, DT_DATA_HNDL active,
                             JTS_SELECTION_HNDL joints, DT_DATA_HNDL target, DT_SELECTION_TYPE target_range,
                             DT_DATA_HNDL source, DT_SELECTION_TYPE source_range, DT_DATA_HNDL joint_map) {
    if (!params || !joints || !target || !source) return false;
    const int32_t ts = target_range.selection_start;
    const int32_t ss = source_range.selection_start;
    const int32_t se = source_range.selection_end;
    const bool translating = params->location && !params->location_absolute;
    const bool turning = params->location && params->facing_mode != PSP_FACING_MODE_ABSOLUTE;
    if ((params->location || params->altitude) &&
        !selection_scale_to_match_f(stamp, params, target, ts, source, ss, se))
        return false;
    if (translating && !selection_translate_to_match_f(stamp, target, ts, source, ss, se)) return false;
    if (turning && !selection_rotate_to_match_f(stamp, target, ts, target_range.selection_end, source, ss, se,
                                                params->facing_mode))
        return false;
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(target, DT_DATA_KIND_KEY_BODY_ANGLES);
    if (body && !dtu_data_undo_add_f(target, body)) return false;
    DT_DATA_HNDL channels = active ? dt_data_duplicate_f(active) : ac_data_active_create_f();
    if (!channels) return false;
    // On another skeleton the joints and the keys are carried over first; the copy is the source.
    DT_DATA_HNDL from = source;
    JTS_SELECTION_HNDL chosen = joints;
    if (joint_map) {
        chosen = jts_joint_selection_create_f(ky_key_frame_skeleton_get_f(target));
        if (chosen)
            jtm_joints_selection_map_f(joint_map, ky_key_frame_skeleton_get_f(source), joints,
                                       ky_key_frame_skeleton_get_f(target), chosen);
        if (chosen && jts_joint_selected_any_get_f(joints) && !jts_joint_selected_any_get_f(chosen))
            de_edit::de_error_text_report("selected_joints_paste_f - no joint map reaches the selected joints");
        from = chosen && !em_error_occurred_f() ? retargeted_copy_f(stamp, target, source, &source_range, joint_map)
                                                : nullptr;
    }
    // Splitting a dancer into channels replaces its body record, which a failed step could not put
    // back: the split, paste and union run on a copy of the target whose records are then copied
    // into the target's own in place.
    DT_DATA_HNDL work = from && !em_error_occurred_f() ? dt_data_duplicate_f(target) : nullptr;
    if (work) {
        jts_joint_selection_to_data_active_array(chosen, ky_key_frame_skeleton_get_f(target), channels);
        const bool from_split = !em_error_occurred_f() && !chn_channels_orientation_separate_e(from, from);
        if (from_split && !chn_channels_orientation_separate_e(work, work)) {
            DT_SELECTION_TYPE pasted = source_range;
            const int32_t last = ky_key_frame_last_key_get_f(from);
            if (last + 1 > pasted.selection_end) pasted.selection_end = last + 1;
            if (!ky_key_frame_selection_paste_e(work, stamp, &target_range, from, &pasted, channels, nullptr) &&
                !chn_channels_orientation_unite_e(work, work))
                key_records_take_e(target, work);
        }
        if (from_split && from == source) chn_channels_orientation_unite_e(source, source);
        dt_data_dispose(work);
    }
    if (from && from != source) dt_data_dispose(from);
    if (chosen && chosen != joints) jts_joint_selection_dispose(chosen);
    dt_data_dispose(channels);
    if (!work || em_error_occurred_f()) return false;
    return rest_continue_f(stamp, params, translating, turning, target, ts + (se - ss), source, se);
}

namespace {

// The joints a joint paste takes from the source skeleton: the stored selection, or the chosen
// group. *own when the caller disposes the answer. Null, with an error reported, when there is
// none or it does not fit the skeleton.
JTS_SELECTION_HNDL paste_joints_get_f(DT_DATA_HNDL directory, const PSP_PASTE_PARAM_TYPE_STRUCT& params,
                                      SK_SKELETON_HNDL skeleton, bool* own) {
    *own = false;
    if (params.group_selection == PSP_GROUP_NONE) {
        JTS_SELECTION_HNDL stored = psp_joints_selection_get_f(directory);
        if (!stored) {
            de_edit::de_error_text_report("dep_dance_edit_paste_f - no joints are selected for the paste");
            return nullptr;
        }
        if (dt_data_element_count_get_f(stored) != skj_joint_count_get_f(skeleton)) {
            de_edit::de_error_text_report("dep_dance_edit_paste_f - the joint selection belongs to another figure");
            return nullptr;
        }
        return stored;
    }
    JTS_SELECTION_HNDL group = jts_joint_selection_create_f(skeleton);
    if (!group) return nullptr;
    if (!grs_group_selection_get_f(params.group_selection, skeleton, group)) {
        jts_joint_selection_dispose(group);
        de_edit::de_error_text_report("dep_dance_edit_paste_f - the joint group cannot be found on the figure");
        return nullptr;
    }
    *own = true;
    return group;
}

// Carries the pasted frames' snap records over to the target's skeleton and dancers, then snaps
// them again.
void snaps_carry_e(dt_stamp_type stamp, int32_t source_document, DT_DATA_HNDL source, DT_DATA_HNDL source_selection,
                   int32_t target_document, DT_DATA_HNDL target, DT_DATA_HNDL target_selection, int32_t start,
                   int32_t end) {
    snp_figure_snaps_map_e(source_document, source, target_document, target, start, end, stamp, source_selection,
                           target_selection);
    if (!em_error_occurred_f()) snp_snap_figure_snap_e(target_document, target, start, end, stamp);
}

} // namespace

bool dep_dance_edit_paste_f(int32_t target_document, DT_DATA_HNDL target_selection, int32_t source_document,
                            DT_DATA_HNDL source_selection, DT_DATA_HNDL directory) {
    PSP_PASTE_PARAM_TYPE_STRUCT params{};
    DT_DATA_HNDL stored_active = psp_data_active_array_get_f(directory);
    if (!directory || !target_selection || !source_selection || !stored_active ||
        !psp_paste_params_read_f(directory, &params))
        return false;
    de_dance_edit_undo_data_set(target_document, target_selection, nullptr);
    if (em_error_occurred_f()) return false;
    if (dn_dance_selection_count_get_f(target_selection) == 0) {
        if (!adjust_timing_f(&params, target_document, target_selection, source_document, source_selection, false))
            return false;
        return !de_dance_edit_dances_merge_e(target_document, dc_document_data_hndl_get_f(source_document));
    }
    const bool joint_paste = params.selected_joints_only || params.group_selection != PSP_GROUP_NONE;
    if (params.adjust_timing &&
        !adjust_timing_f(&params, target_document, target_selection, source_document, source_selection, joint_paste))
        return false;
    const int32_t source_dancers = dn_dancer_count_get_f(source_document);
    if (source_dancers <= 0) return false;
    // Snapping the pasted frames and fitting the rest of a target change keys in place: inside an
    // edit the targets' records are kept whole for its undo.
    if (!dep_paste_undo_setup_f(target_document, target_selection, directory)) return false;
    // A joint paste onto a caret or a single frame fills as many frames as the clipboard holds.
    const int32_t source_size = dn_dance_selection_size_get_f(source_selection);
    const int32_t target_size = dn_dance_selection_size_get_f(target_selection);
    const int32_t stretch =
        joint_paste && target_size <= 1 && target_size < source_size ? source_size - target_size : 0;
    // The channels are this paste's own: a joint paste turns some off without touching the
    // directory.
    DT_DATA_HNDL active = dt_data_duplicate_f(stored_active);
    if (!active) return false;
    if (joint_paste) ac_data_active_set_e(active, SNP_DATA_KIND_SNAP, 0);
    // A failed paste leaves every target dancer as it was: the step puts them back unless ended.
    de_edit::edit_step_class step(target_document);
    const dt_stamp_type stamp = step.stamp();
    int32_t paired = 0;
    int32_t longest = 0;
    bool pasted = !em_error_occurred_f();
    const int32_t dancers = dn_dancer_count_get_f(target_document);
    for (int32_t index = 0; index < dancers && pasted; ++index) {
        DT_DATA_HNDL target = dn_dancer_hndl_indexed_get_f(target_document, index);
        DT_SELECTION_TYPE target_range{};
        if (!dn_dance_selection_get_f(target_selection, dr_dancer_id_get_f(target), &target_range.selection_start,
                                      &target_range.selection_end))
            continue;
        target_range.selection_end += stretch;
        DT_DATA_HNDL original = dn_dancer_hndl_indexed_get_f(source_document, paired++ % source_dancers);
        DT_SELECTION_TYPE source_range{};
        if (!dn_dance_selection_get_f(source_selection, dr_dancer_id_get_f(original), &source_range.selection_start,
                                      &source_range.selection_end)) {
            source_range.selection_start = dn_dance_selection_start_get_f(source_selection);
            source_range.selection_end = dn_dance_selection_end_get_f(source_selection);
        }
        const int32_t span = source_range.selection_end - source_range.selection_start;
        if (span > longest) longest = span;
        SK_SKELETON_HNDL from = ky_key_frame_skeleton_get_f(original);
        SK_SKELETON_HNDL to = ky_key_frame_skeleton_get_f(target);
        bool own_joints = false;
        JTS_SELECTION_HNDL joints = joint_paste ? paste_joints_get_f(directory, params, from, &own_joints) : nullptr;
        if (joint_paste && !joints) {
            pasted = false;
            break;
        }
        if (own_joints && !jts_joint_selection_get_f(joints, sk_skeleton_root_joint_get_f(from))) {
            // A group without the root moves only its joints: the figure stays where it is.
            for (int32_t kind : {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, int32_t(DT_DATA_KIND_KEY_TURNS)})
                ac_data_active_set_e(active, kind, 0);
            params.location = params.facing = params.altitude = 0;
        }
        DT_DATA_HNDL map = nullptr;
        if (from && to && jtm_joint_mapping_needed_f(from, to)) {
            map = sjm_skeleton_joint_map_best_duplicate_get_f(from, to);
            // A guess that pairs no joints is no map.
            if (map && jtm_entries_mapped_get_f(map) == 0) {
                dt_data_dispose(map);
                map = nullptr;
            }
            if (!map && !em_error_occurred_f())
                de_edit::de_error_text_report("dep_dance_edit_paste_f - no joint map between the figures");
        }
        // Each target is fitted from its own copy, so the clipboard stays as it was.
        DT_DATA_HNDL source = !em_error_occurred_f() && step.dancer_save_f(target)
                                  ? ky_key_frame_selection_duplicate_f(original, stamp, &source_range)
                                  : nullptr;
        if (!source || em_error_occurred_f())
            pasted = false;
        else if (joint_paste)
            pasted = selected_joints_paste_f(stamp, &params, active, joints, target, target_range, source, source_range,
                                             map);
        else
            pasted = keyframes_paste_f(stamp, &params, active, target, target_range, source, source_range, map);
        if (pasted && !joint_paste && ac_data_active_get_f(active, SNP_DATA_KIND_SNAP))
            snaps_carry_e(stamp, source_document, original, source_selection, target_document, target, target_selection,
                          target_range.selection_start, target_range.selection_start + span);
        if (source) dt_data_dispose(source);
        if (map) dt_data_dispose(map);
        if (own_joints) jts_joint_selection_dispose(joints);
        if (em_error_occurred_f()) pasted = false;
    }
    dt_data_dispose(active);
    if (!pasted || !step.end_f(false)) return false;
    dn_dance_selection_size_set(target_selection, 0);
    dn_dance_selection_move(target_selection, longest);
    return true;
}
