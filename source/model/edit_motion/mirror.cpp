/*
 * Reflects dancers' key frames across world planes by rewriting their records in place.
 * mir_mirror_dance_e walks the document's dancers and hands each selected range to
 * mir_mirror_dancer_e. That keys the heights if they are to be mirrored, then mirrors shape and
 * facing once per chosen axis, then paths and heights, and last the snap joints. The choices come
 * from a settings directory through info_read. Values are written without undo of their own, so
 * the range functions register their record first and give up if that fails; no undo bracket is
 * opened here. A true result means that an error stopped the work or is pending.
 */
#include "edit_motion/mirror.h"

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/range_edits.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"
#include "skeleton/joint_groups.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"
#include "snap/snap.h"

namespace {

// Radians, as qt_rotatez takes them; the turn values handled in this code are in degrees.
constexpr float MIR_PI = 3.1415927f;

// Gives a zeroed record when the settings hold none or one that is too short, which reads as no
// axis, no shape, no facing and no snap.
MIR_MIRROW_INFO_ARRAY_TYPE info_read(DT_DATA_HNDL settings) {
    MIR_MIRROW_INFO_ARRAY_TYPE info{};
    if (DT_DATA_HNDL record = mir_mirror_info_hndl_get_f(settings)) std::memcpy(&info, *record, sizeof info);
    return info;
}

// Registers the dancer's record of the kind for record-level undo (no-op when not saving);
// false, with the error pending, when its copy cannot be kept: the record must not change then.
bool undo_register(DT_DATA_HNDL dancer, int32_t kind) {
    // A dancer without a record of this kind counts as success, since there is nothing to keep a
    // copy of.
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    return !record || (dtu_data_undo_add_f(dancer, record) && !em_error_occurred_f());
}

// The old child goes first, so a null source simply removes it. kind picks the child to delete and
// is not passed to the insert, so source has to be of that kind already.
void child_replace(DT_DATA_HNDL settings, int32_t kind, DT_DATA_HNDL source) {
    if (!settings) return;
    if (DT_DATA_HNDL old = dt_data_field_hndl_get_f(settings, kind)) dt_data_element_data_hndl_delete(settings, old);
    if (source) dt_data_element_insert_duplicate_e(settings, source, -1);
}

// The joints whose shape is mirrored: null for all; *skip when the shape is left alone.
JTS_SELECTION_HNDL joints_chosen_f(DT_DATA_HNDL dancer, DT_DATA_HNDL settings, const MIR_MIRROW_INFO_ARRAY_TYPE& info,
                                   bool* skip) {
    *skip = false;
    // Null stands for all joints, which is why leaving the shape alone needs the separate skip
    // flag.
    if (!info.selected_joints_only) return nullptr;
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    if (info.group_selection != MIR_GROUP_NONE) {
        JTS_SELECTION_HNDL group = jts_joint_selection_create_f(skeleton);
        // When the group gives no selection for this skeleton, all joints are switched on and the
        // mirror covers the whole body.
        if (group && !grs_group_selection_get_f(static_cast<int16_t>(info.group_selection), skeleton, group))
            jts_joints_selection_set_all(group, true);
        return group;
    }
    JTS_SELECTION_HNDL stored = mir_mirror_joints_selected_get_f(settings);
    // A stored joint selection counts only with a skeleton stored beside it. Without either one
    // the shape is left as it is, rather than mirrored for all joints.
    if (!stored || !mir_mirror_joints_selected_skeleton_get_f(settings)) {
        *skip = true;
        return nullptr;
    }
    // A duplicate, so that the caller can dispose of the result just as it does a group selection,
    // while the settings keep theirs.
    return jts_joint_selection_duplicate_f(stored);
}

} // namespace

DT_DATA_HNDL mir_mirror_directory_create_f() {
    DT_DATA_HNDL settings = dt_data_directory_create_f(MIR_DATA_KIND_DIRECTORY);
    if (!settings) return nullptr;
    DT_DATA_HNDL record = dt_data_element_add_without_template_f(
        settings, -1, MIR_DATA_KIND_INFO, sizeof(MIR_MIRROW_INFO_ARRAY_TYPE), 0, DT_ELEMENT_KIND_NULL);
    // A directory without its settings record is of no use to the readers below, so it is disposed
    // rather than returned half made.
    if (!record) {
        dt_data_dispose(settings);
        return nullptr;
    }
    auto* info = reinterpret_cast<MIR_MIRROW_INFO_ARRAY_TYPE*>(*record);
    info->mirror_snap = 1;
    info->mirror_facing = 1;
    info->mirror_joints = 1;
    info->group_selection = MIR_GROUP_NONE;
    return settings;
}

DT_DATA_HNDL mir_mirror_default_get_f() {
    DT_DATA_HNDL stored = pf_preferences_hndl_get_f(MIR_DATA_KIND_DIRECTORY);
    if (mir_mirror_info_hndl_get_f(stored)) return stored;
    DT_DATA_HNDL fresh = mir_mirror_directory_create_f();
    if (!fresh) return nullptr;
    // The handle returned is the one the preferences answer with, so the fresh directory can be
    // disposed of whether or not storing it worked.
    stored = pf_preferences_hndl_set_e(fresh);
    dt_data_dispose(fresh);
    return stored;
}

DT_DATA_HNDL mir_mirror_info_hndl_get_f(DT_DATA_HNDL settings) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(settings, MIR_DATA_KIND_INFO);
    // info_read copies the full 112 bytes and would run past the end of a shorter record. A longer
    // one passes, and its extra bytes are ignored.
    return record && (*record)->fixed_size >= int32_t(sizeof(MIR_MIRROW_INFO_ARRAY_TYPE)) ? record : nullptr;
}

DT_DATA_HNDL mir_mirror_joints_selected_get_f(DT_DATA_HNDL settings) {
    return dt_data_field_hndl_get_f(settings, JTS_DATA_KIND_JOINTS_SELECTION);
}

DT_DATA_HNDL mir_mirror_joints_selected_skeleton_get_f(DT_DATA_HNDL settings) {
    return dt_data_field_hndl_get_f(settings, MIR_DATA_KIND_SKELETON);
}

void mir_mirror_joints_selected_set_e(DT_DATA_HNDL settings, DT_DATA_HNDL selection) {
    child_replace(settings, JTS_DATA_KIND_JOINTS_SELECTION, selection);
}

// Needed along with the joint selection: joints_chosen_f passes over a stored selection that has
// no skeleton beside it.
void mir_mirror_joints_selected_skeleton_set_e(DT_DATA_HNDL settings, DT_DATA_HNDL skeleton) {
    child_replace(settings, MIR_DATA_KIND_SKELETON, skeleton);
}

// Reads the dancer as it stands at the call, so the answer can change once values of the range
// have been rewritten; take it before writing.
float mir_mirror_dancer_around_value_get_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t current_frame,
                                           int32_t value_kind, char around_kind, float around) {
    auto at = [&](int32_t frame) {
        return drf_dancer_frame_value_get_f(dancer, static_cast<float>(frame), value_kind);
    };
    switch (around_kind) {
    case MIR_AROUND_RANGE_START: return at(start);
    // Half way between the two end values, not an average over the frames: 2 at start and 6 at end
    // give 4, whatever lies between.
    case MIR_AROUND_RANGE_MEAN: return (at(start) + at(end)) / 2.0f;
    case MIR_AROUND_RANGE_END: return at(end);
    case MIR_AROUND_CURRENT_FRAME: return at(current_frame);
    case MIR_AROUND_NUMBER: return around;
    // A kind outside the list reflects about zero, so a value of 3 becomes -3.
    default: return 0.0f;
    }
}

void mir_mirror_dancer_keyframe_y(DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    if (!undo_register(dancer, DT_DATA_KIND_KEY_HEIGHTS)) return;
    for (int32_t frame = start; frame < end; ++frame) {
        if (!drf_dancer_frame_value_is_key_f(dancer, frame, DRF_VALUE_ALTITUDE_ON_FLOOR)) continue;
        // Read as DRF_VALUE_ALTITUDE but stored as DRF_VALUE_ALTITUDE_ON_FLOOR, the same pair that
        // mir_mirror_frame_value_e uses when it reflects a height.
        const float height = drf_dancer_frame_value_get_f(dancer, static_cast<float>(frame), DRF_VALUE_ALTITUDE);
        drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_ALTITUDE_ON_FLOOR, height);
    }
}

bool mir_mirror_dancer_shape_mirror_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, DT_DATA_HNDL settings,
                                      bool all_frames, dt_stamp_type stamp) {
    if (!undo_register(dancer, DT_DATA_KIND_KEY_BODY_ANGLES)) return true;
    const MIR_MIRROW_INFO_ARRAY_TYPE info = info_read(settings);
    bool skip = false;
    JTS_SELECTION_HNDL joints = joints_chosen_f(dancer, settings, info, &skip);
    // Not a failure: with no error pending this gives false, and mir_mirror_dancer_e goes on with
    // facing and paths.
    if (skip) return em_error_occurred_f();
    const DT_SELECTION_TYPE range{start, end, start, end};
    ky_key_frame_selection_mirror_e(dancer, stamp, &range, all_frames, joints);
    // joints is either null or a selection made for this call, not the one held in the settings.
    jts_joint_selection_dispose(joints);
    return em_error_occurred_f();
}

bool mir_mirror_dancer_facing_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t axis, dt_stamp_type stamp) {
    if (!undo_register(dancer, DT_DATA_KIND_KEY_TURNS)) return true;
    // The y axis is mirrored by turning the root joint, which changes the body angles, so that
    // record must be kept for undo as well.
    if (axis == 1 && !undo_register(dancer, DT_DATA_KIND_KEY_BODY_ANGLES)) return true;
    // Every pose without a turn key first keeps the turn it shows, so that the negation below
    // reads each frame's own turn and not one interpolated from frames already mirrored.
    if (axis != 1) {
        // Take turn keys of 20 at frame 0 and 90 at frame 10, with a body key alone at frame 5.
        // Without this pass frame 0 would become -20 first, and frame 5 would then be read between
        // -20 and 90 instead of between 20 and 90. Axis 1 writes no turns and needs no such pass.
        for (int32_t frame = start; frame < end; ++frame) {
            if (!drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_BODY_ANGLES) ||
                drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_TURNS))
                continue;
            const float turn = drf_dancer_frame_value_get_f(dancer, static_cast<float>(frame), DRF_VALUE_TURN);
            if (drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_TURN, turn)) return true;
        }
    }
    // Frames with neither key are left out, since what they show follows from the keys around
    // them.
    for (int32_t frame = start; frame < end; ++frame) {
        if (!drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_BODY_ANGLES) &&
            !drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_TURNS))
            continue;
        if (mir_mirror_frame_facing_e(dancer, frame, axis, stamp)) return true;
    }
    return em_error_occurred_f();
}

// Registers nothing for undo, so the caller must have done it. A second call with the same axis
// takes the first one back: for x a turn of 30 becomes -30 and then 30, for z it becomes 150 and
// then 30.
bool mir_mirror_frame_facing_e(DT_DATA_HNDL dancer, int32_t frame, int32_t axis, dt_stamp_type stamp) {
    const auto time = static_cast<float>(frame);
    const float b = drf_dancer_frame_value_get_f(dancer, time, DRF_VALUE_TURN);
    if (axis == 0) {
        drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_TURN, -b);
    } else if (axis == 2) {
        drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_TURN, 180.0f - b);
    } else {
        quaternion root{};
        quaternion half{};
        quaternion turned{};
        drf_dancer_frame_joint_orientation_get(dancer, time, 0, &root, 0);
        qt_rotatez(&half, MIR_PI);
        // Quaternion products do not commute: the half turn is the right-hand factor, and swapping
        // the two would in general give another pose.
        qt_multiply(&turned, &root, &half);
        qt_normalize(&turned);
        drf_dancer_frame_joint_orientation_set_without_undo_e(dancer, time, 0, &turned, stamp);
    }
    return em_error_occurred_f();
}

bool mir_mirror_dancer_location_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t current_frame,
                                  DT_DATA_HNDL settings, bool all_frames) {
    const MIR_MIRROW_INFO_ARRAY_TYPE info = info_read(settings);
    // The settings arrays run x, height, z while the value kinds have an order of their own, so
    // each axis carries both numbers: value_kind for the dancer calls, index for the settings.
    struct Axis {
        bool on;
        int32_t value_kind;
        int32_t index;
    };
    const Axis axes[] = {{info.mirror_location[0] != 0, DRF_VALUE_X, 0},
                         {info.mirror_location[1] != 0, DRF_VALUE_ALTITUDE_ON_FLOOR, 1},
                         {info.mirror_location[2] != 0, DRF_VALUE_Z, 2}};
    // x and z share the location record and heights have their own. What is needed is registered
    // before the first value is written.
    if ((axes[0].on || axes[2].on) && !undo_register(dancer, DT_DATA_KIND_KEY_LOCATIONS)) return true;
    if (axes[1].on && !undo_register(dancer, DT_DATA_KIND_KEY_HEIGHTS)) return true;
    const bool pinned = dr_dancer_pin_to_floor_get_f(dancer) != 0;
    for (const Axis& a : axes) {
        if (!a.on) continue;
        const float around = info.around[a.index];
        // Fixed once per axis, before the loop writes. With 2 at start and 6 at end the mean is 4
        // and the first frame becomes 6; taken again after that write, the mean would be 6 and the
        // later frames would be reflected about the wrong place.
        const float centre = mir_mirror_dancer_around_value_get_f(dancer, start, end, current_frame, a.value_kind,
                                                                  info.around_kind[a.index], around);
        for (int32_t frame = start; frame < end; ++frame) {
            // Without all_frames just the existing keys of this value are reflected; with it each
            // frame of the range gets a value written.
            if (!all_frames && !drf_dancer_frame_value_is_key_f(dancer, frame, a.value_kind)) continue;
            if (mir_mirror_frame_value_e(dancer, frame, a.value_kind, centre, pinned)) return true;
        }
    }
    return em_error_occurred_f();
}

bool mir_mirror_frame_value_e(DT_DATA_HNDL dancer, int32_t frame, int32_t value_kind, float centre, bool pinned) {
    const auto time = static_cast<float>(frame);
    float value = 0.0f;
    if (value_kind == DRF_VALUE_ALTITUDE_ON_FLOOR) {
        // The stored height is reflected; pinned to the floor, the floor offset is taken off.
        const float height = drf_dancer_frame_value_get_f(dancer, time, DRF_VALUE_ALTITUDE);
        // This is twice the centre less the height: 1.5 about a centre of 1 gives 0.5, and a
        // pinned dancer with a floor offset of 0.2 then stores 0.3.
        value = centre - (height - centre);
        if (pinned) value -= drf_dancer_frame_floor_y_get_f(dancer, time);
    } else {
        value = centre - (drf_dancer_frame_value_get_f(dancer, time, value_kind) - centre);
    }
    drf_dancer_frame_value_set_without_undo_e(dancer, frame, value_kind, value);
    return em_error_occurred_f();
}

bool mir_mirror_dancer_snap_e(DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    if (!undo_register(dancer, SNP_DATA_KIND_SNAP)) return true;
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    for (int32_t frame = start; frame < end; ++frame) {
        SNP_SNAP_INFO_TYPE record{};
        // A joint of -1 names no joint, so such a record has nothing to swap.
        if (!snp_snap_info_get_f(dancer, frame, &record) || record.joint_id == -1) continue;
        const int16_t partner = skj_joint_mirror_get_f(skeleton, record.joint_id);
        if (partner >= 0) record.joint_id = partner;
        if (!snp_snap_info_set_f(dancer, frame, &record, 0)) return true;
    }
    return em_error_occurred_f();
}

bool mir_mirror_dancer_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t current_frame, DT_DATA_HNDL settings,
                         bool all_frames, dt_stamp_type stamp) {
    if (!dancer || !mir_mirror_info_hndl_get_f(settings)) return em_error_occurred_f();
    const MIR_MIRROW_INFO_ARRAY_TYPE info = info_read(settings);
    // Done before shape and facing change, so the heights are keyed as the unmirrored pose shows
    // them.
    if (info.mirror_location[1]) mir_mirror_dancer_keyframe_y(dancer, start, end);
    // mir_mirror_dancer_keyframe_y has no result, so its failure has to be picked up from the
    // error state.
    if (em_error_occurred_f()) return true;
    // Axes in the order x, z, y; x once when none is chosen.
    const bool none = !info.mirror_location[0] && !info.mirror_location[1] && !info.mirror_location[2];
    // Each chosen axis is one reflection, and two of them make a half turn: with x and z a turn of
    // 30 goes to -30 and then to 210, and the shape is mirrored twice.
    for (int32_t axis : {0, 2, 1}) {
        // With no axis chosen the dancer is mirrored where it stands: shape and facing go as for
        // x, while mir_mirror_dancer_location_e reads the flags itself and moves nothing.
        if (!(info.mirror_location[axis] || (none && axis == 0))) continue;
        if (info.mirror_joints && mir_mirror_dancer_shape_mirror_e(dancer, start, end, settings, all_frames, stamp))
            return true;
        if (info.mirror_facing && mir_mirror_dancer_facing_e(dancer, start, end, axis, stamp)) return true;
    }
    // Comes after the pose edits because a pinned height has the floor offset at its frame taken
    // off, and that offset is then read from the mirrored pose.
    if (mir_mirror_dancer_location_e(dancer, start, end, current_frame, settings, all_frames)) return true;
    if (info.mirror_snap && mir_mirror_dancer_snap_e(dancer, start, end)) return true;
    return em_error_occurred_f();
}

bool mir_mirror_dance_e(int32_t document, DT_DATA_HNDL selection, int32_t current_frame, DT_DATA_HNDL settings,
                        bool all_frames) {
    if (!dc_document_data_hndl_get_f(document)) {
        em_error_report_with_string("de_dance_edit_mirror_e - dance_hndl == NULL");
        return true;
    }
    // One stamp serves the whole command, shared by the edits of all its dancers.
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    const int32_t entries = dn_dance_selection_count_get_f(selection);
    const int32_t dancers = dn_dancer_count_get_f(document);
    // Counts the entries that met a dancer. With three entries and two dancers found, the check
    // after the loop reports a missing dancer; the two found have been mirrored by then.
    int32_t visited = 0;
    for (int32_t index = 0; index < dancers; ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, index);
        if (!dancer) {
            em_error_report_with_string("de_dance_edit_mirror_e - dancer_hndl == NULL");
            return true;
        }
        int32_t start = 0;
        int32_t end = 0;
        if (!dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end)) continue;
        ++visited;
        if (mir_mirror_dancer_e(dancer, start, end, current_frame, settings, all_frames, stamp)) return true;
    }
    // A selection entry naming no dancer of the document is a missing dancer.
    if (visited < entries) {
        em_error_report_with_string("de_dance_edit_mirror_e - dancer_hndl == NULL");
        return true;
    }
    // Reached only when all selected dancers went through, so a failed mirror neither marks the
    // document changed here nor replaces its undo data.
    dc_document_changed_set(document);
    // A copy: the caller's selection stays the caller's, the replaced undo data is disposed.
    de_dance_edit_undo_data_set(document, selection, nullptr);
    return em_error_occurred_f();
}
