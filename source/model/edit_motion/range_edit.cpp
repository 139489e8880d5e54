/*
 * Brings chosen joints of a dancer towards a given pose over a selected range, as one undoable
 * step. Both public edits pass a callback to range_edit_step_run_f, which lets it change a
 * duplicate of the range and pastes that back if it succeeds. The absolute edit clears the joints'
 * keys inside the range and sets the pose at the fade frames. The relative edit measures how far
 * the pose is from the current frame and turns the existing keys by that much, weighted by the
 * fades. Both separate the orientation channels before touching single joints and unite them
 * afterwards.
 */
#include "edit_motion/range_edit.h"

#include <set>

#include "core/error_manager.h"
#include "dance/channels.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_step.h"
#include "edit_motion/range_edits.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"

namespace {

// One range edit of a dancer as a directly stamped step under the next stamp: `edit`(dancer,
// copy, stamp, range) changes a copy of the dancer's range, which is then pasted back. A
// dancer without an entry gets no edit, but the step is still recorded. False, with nothing
// changed or recorded, when `edit` fails; a pending error at the end rolls the step back.
template <class F>
bool range_edit_step_run_f(int32_t document, int32_t window, DT_DATA_HNDL selection, int32_t dancer_id, int16_t command,
                           const char* missing_text, F&& edit) {
    int32_t start = 0;
    int32_t end = 0;
    const bool selected = dn_dance_selection_get_f(selection, dancer_id, &start, &end);
    DT_DATA_HNDL dancer = selected ? dn_dancer_hndl_get_f(document, dancer_id) : nullptr;
    if (selected && !dancer) de_edit::de_error_text_report(missing_text);
    // Tested before the step object exists, so an empty range or a missing dancer opens no step.
    if (selected && (!dancer || start == end)) return false;
    de_edit::edit_step_class step(document);
    DT_DATA_HNDL copy = nullptr;
    const DT_SELECTION_TYPE range = {start, end, 0, 0};
    if (selected) {
        // The edit works on this duplicate, so when it fails halfway the dancer itself is still as
        // it was. The duplicate belongs to this function and is disposed on both ways out.
        copy = ky_key_frame_selection_duplicate_f(dancer, step.stamp(), &range);
        // An edit may answer true and still leave an error pending, so both are asked.
        const bool edited = copy && edit(dancer, copy, step.stamp(), range) && !em_error_occurred_f();
        if (!edited) {
            if (copy) dt_data_dispose(copy);
            return false;
        }
    }
    // Stored before the keys change, so a failure to store it leaves nothing half done; the
    // caller's selection may be the undo data replaced here, so only its copy is read later.
    de_dance_edit_undo_data_set(document, selection, nullptr);
    if (copy) {
        // The dancer is saved before the paste because undo needs its state from before the
        // change. If storing the selection or saving the dancer failed, the paste is left out.
        if (!em_error_occurred_f() && step.dancer_save_f(dancer)) {
            DT_SELECTION_TYPE target = range;
            ky_key_frame_selection_paste_e(dancer, step.stamp(), &target, copy, &range, nullptr, nullptr);
        }
        dt_data_dispose(copy);
    }
    // Settled before the command is set and the windows are updated, so a step that did not hold
    // reaches neither.
    if (!step.end_f()) return false;
    dc_document_command_set(document, command);
    DT_DATA_HNDL saved = de_dance_edit_undo_selection_get_f(document);
    dsv_dance_services.get().dance_windows_update_minimal(document, window, saved, saved, -1, nullptr);
    return true;
}

// The frames in [start, end) keyed in any selected joint's channel.
std::set<int32_t> selected_keys_get(DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints, int16_t count, int32_t start,
                                    int32_t end) {
    // A set, so a frame keyed in several joints counts once: keys at 3 and 7 in one joint and at 7
    // and 9 in another give 3, 7, 9.
    std::set<int32_t> frames;
    for (int16_t joint = 0; joint < count; ++joint) {
        if (!jts_joint_selection_get_f(joints, joint)) continue;
        DT_DATA_HNDL channel = chn_channel_orientation_hndl_get_f(dancer, joint);
        // Elements are ordered by frame, so the walk begins at the first one at or after start and
        // can stop at the first one at or past end. A joint without a channel begins at -1 and
        // adds nothing.
        for (int32_t i = channel ? dt_data_element_index_equal_or_greater_get_f(channel, start) : -1; i >= 0;
             i = dt_data_element_next_get_f(channel, i)) {
            DT_ELEMENT_HEADER_TYPE header{};
            // The header is enough, as its id is the frame number; the orientation is not read.
            dt_data_element_get_partial_f(channel, &header, i, sizeof header, 0);
            if (header.id >= end) break;
            frames.insert(header.id);
        }
    }
    return frames;
}

} // namespace

// With start 10, fade_in 14, fade_out 20 and end 24, frame 10 gets 0, frame 12 gets 0.5, frames 14
// to 20 get 1 and frame 22 gets 0.5. Frames outside the range get 1, so callers pass frames of the
// range.
float rer_range_edit_weight_get_f(int32_t frame, int32_t start, int32_t end, int32_t fade_in, int32_t fade_out) {
    // Comparing fade_in with start keeps the divisor from being zero; without a fade-in the first
    // frame gets the full weight.
    if (start <= frame && frame <= fade_in && fade_in != start)
        return static_cast<float>(frame - start) / static_cast<float>(fade_in - start);
    // The weight reaches 0 at end, one past the range: with fade_out 20 and end 24 the last frame,
    // 23, still gets 0.25.
    if (fade_out <= frame && frame <= end && fade_out != end)
        return 1.0f - static_cast<float>(frame - fade_out) / static_cast<float>(end - fade_out);
    return 1.0f;
}

void calculateCurrentFrameOrientation(quaternion* key, const quaternion* change, int32_t frame, DT_DATA_HNDL selection,
                                      DT_DATA_HNDL dancer) {
    if (!key || !change) return;
    const int32_t id = dr_dancer_id_get_f(dancer);
    // The fade frames are the dancer's own, so its own range goes with them.
    int32_t start = dn_dance_selection_start_get_f(selection);
    // These bounds of the whole selection are starting values, replaced by the dancer's own when
    // it has an entry.
    int32_t end = dn_dance_selection_end_get_f(selection);
    dn_dance_selection_get_f(selection, id, &start, &end);
    const float weight = rer_range_edit_weight_get_f(frame, start, end, dn_dance_selection_fade_in_get_f(selection, id),
                                                     dn_dance_selection_fade_out_get_f(selection, id));
    quaternion normalised = *change;
    qt_normalize(&normalised);
    coord3 axis{};
    double radians = 0.0;
    qta_quat_to_angle_axis(&axis, &radians, &normalised);
    quaternion weighted{};
    // The weight scales the angle and leaves the axis alone: a change of 90 degrees at weight 0.5
    // is 45 degrees about the same axis, and weight 0 leaves the key as it was.
    qta_angle_axis_to_quat(&weighted, &axis, radians * weight);
    quaternion turned{};
    // The change goes on the left, the side on which addRelativeOffsetsToKeyframes worked it out;
    // on the right it would not carry the current orientation to the wanted one.
    qt_multiply(&turned, &weighted, key);
    qt_normalize(&turned);
    *key = turned;
}

bool addRelativeOffsetsToKeyframes(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t current_frame,
                                   DT_DATA_HNDL selection, JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose) {
    int32_t start = 0;
    int32_t end = 0;
    if (!dancer || !pose || !dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end) ||
        start == end)
        return false;
    // The range and the fades are looked up by the id of the dancer passed in, which is the
    // duplicate here, so the duplicate must carry the dancer's id.
    const int32_t id = dr_dancer_id_get_f(dancer);
    if (dn_dance_selection_fade_in_get_f(selection, id) < 0 || dn_dance_selection_fade_out_get_f(selection, id) < 0)
        return false;
    const int16_t count = skj_joint_count_get_f(dr_dancer_skeleton_get_f(dancer));
    // From here on the channels are separate, so failures are noted in ok instead of returning:
    // the unite at the end has to run on each way out.
    if (chn_channels_orientation_separate_e(dancer, dancer)) return false;
    // Gathered before any key is written. Each selected joint is then keyed at all these frames,
    // also where it had no key of its own.
    const std::set<int32_t> keys = selected_keys_get(dancer, joints, count, start, end);
    bool ok = !keys.empty();
    for (int16_t joint = 0; ok && joint < count; ++joint) {
        if (!jts_joint_selection_get_f(joints, joint)) continue;
        uq_quaternion wanted_unit{};
        sjv_joint_orientation_get(pose, joint, &wanted_unit);
        quaternion wanted{};
        uq_convert_unit_to_float(&wanted, &wanted_unit);
        quaternion now{};
        // Read before this joint's keys are changed, since a key at or near the current frame
        // would otherwise shift the reference.
        chn_channel_joint_orientation_get(dancer, current_frame, joint, &now);
        quaternion now_inverse{};
        qt_invert(&now_inverse, &now);
        quaternion change{};
        // For turns about one axis, with 30 degrees now and 50 wanted, the change is 20; a key of
        // 10 at weight 0.5 then becomes 20.
        qt_multiply(&change, &wanted, &now_inverse); // change x now = wanted
        for (int32_t frame : keys) {
            quaternion key{};
            chn_channel_joint_orientation_get(dancer, frame, joint, &key);
            calculateCurrentFrameOrientation(&key, &change, frame, selection, dancer);
            if (!chn_channel_joint_orientation_set(dancer, stamp, frame, joint, &key)) {
                ok = false;
                break;
            }
        }
    }
    chn_channels_orientation_unite_e(dancer, dancer);
    return ok && !em_error_occurred_f();
}

bool setJointChannelsForDancer(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_DATA_HNDL selection,
                               JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose) {
    if (!dancer || !pose) return false;
    const int32_t id = dr_dancer_id_get_f(dancer);
    int32_t start = 0;
    int32_t end = 0;
    if (!dn_dance_selection_get_f(selection, id, &start, &end) || start == end) return false;
    const int32_t fade_in = dn_dance_selection_fade_in_get_f(selection, id);
    const int32_t fade_out = dn_dance_selection_fade_out_get_f(selection, id);
    if (fade_in < 0 || fade_out < 0) return false;
    if (chn_channels_orientation_separate_e(dancer, dancer)) return false;
    DT_DATA_HNDL active = ac_data_active_create_f();
    bool ok = active != nullptr;
    if (ok) {
        // Starts with all channels at 0 and then enters the chosen joints, so that the clearing
        // below leaves the other joints' keys alone.
        chn_channel_data_active_set_all_e(dancer, active, 0);
        jts_joint_selection_to_data_active_array(joints, ky_key_frame_skeleton_get_f(dancer), active);
        // Keeps the first and the last frame: for start 10 and end 20 the keys of 11 to 18 go, and
        // 10 and 19 stay. A range of one or two frames has nothing inside.
        if (start + 1 < end - 1) {
            DT_SELECTION_TYPE inside = {start + 1, end - 1, 0, 0};
            ky_key_frame_selection_clear(dancer, stamp, &inside, active);
        }
        dt_data_dispose(active);
    }
    // With a fade-in the pose is first reached here and the key at start still holds the old
    // motion; when fade_in equals start, the pose takes the place of that key.
    if (ok && !em_error_occurred_f() && fade_in >= start)
        ok = chn_channel_joint_values_set(dancer, stamp, fade_in, pose, joints);
    // fade_out is exclusive, so the last frame with the full pose is the one before it: a fade_out
    // of 17 puts the pose at 16.
    if (ok && !em_error_occurred_f() && fade_out <= end)
        ok = chn_channel_joint_values_set(dancer, stamp, fade_out - 1, pose, joints);
    chn_channels_orientation_unite_e(dancer, dancer);
    return ok && !em_error_occurred_f();
}

bool rea_range_edit_absolute_joint_values(int32_t window, DT_DATA_HNDL selection, int32_t dancer_id,
                                          JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose) {
    const int32_t document = dc_document_hooks.get().window_document_id_get_f(window);
    if (!selection || !pose || document == DC_NO_DOCUMENT) return false;
    // A caret would be refused by range_edit_step_run_f as an empty range, so the caller's
    // selection is widened to one frame. The relative edit does no such thing and returns false
    // for a caret.
    if (dn_dance_selection_size_get_f(selection) == 0) dn_dance_selection_size_set(selection, 1);
    return range_edit_step_run_f(
        document, window, selection, dancer_id, REA_COMMAND_ABSOLUTE,
        "rea_range_edit_absolute_joint_values - dancer_hndl == NULL",
        [&](DT_DATA_HNDL dancer, DT_DATA_HNDL copy, dt_stamp_type stamp, const DT_SELECTION_TYPE& range) {
            // The ends of the range become keys of the motion shown there, so the motion outside
            // the range stays as it was.
            for (int32_t frame : {range.selection_start, range.selection_end - 1}) {
                // Taken from the dancer and not from the copy, so it is the motion as shown before
                // the edit.
                SJV_VALUES_HNDL shown = ky_key_frame_joints_values_get_f(dancer, frame);
                if (!shown) return false;
                const bool failed = ky_key_frame_angles_assume_e(copy, frame, stamp, shown, nullptr);
                // Released before the result is looked at, so that a failure does not leave it
                // behind.
                sjv_joints_values_dispose(shown);
                if (failed) return false;
            }
            // Must follow the loop above: it clears the keys inside the range, and the end keys
            // just made are what holds the old motion there.
            return setJointChannelsForDancer(copy, stamp, selection, joints, pose);
        });
}

bool rer_range_edit_relative_joint_values(int32_t window, DT_DATA_HNDL selection, int32_t current_frame,
                                          int32_t dancer_id, JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose) {
    const int32_t document = dc_document_hooks.get().window_document_id_get_f(window);
    if (!selection || !pose || document == DC_NO_DOCUMENT) return false;
    return range_edit_step_run_f(document, window, selection, dancer_id, RER_COMMAND_RELATIVE,
                                 "rer_range_edit_relative_joint_values - dancer_hndl == NULL",
                                 [&](DT_DATA_HNDL, DT_DATA_HNDL copy, dt_stamp_type stamp, const DT_SELECTION_TYPE&) {
                                     // The current frame is read from the copy too, so the change
                                     // is measured on the same keys that it is applied to.
                                     return addRelativeOffsetsToKeyframes(copy, stamp, current_frame, selection, joints,
                                                                          pose);
                                 });
}
