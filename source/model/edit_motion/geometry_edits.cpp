/*
 * Turns, scales and moves the location, height and turn keys of a dancer's selected range, and
 * puts a given pose on selected dancers at their range start. The value edits go through
 * range_values_change, which registers a record for undo and then rewrites its keys in place. The
 * two functions that take a document open an edit step, save the selected dancers, work on each
 * and end the step, which rolls everything back if an error is pending. Functions answering bool
 * through em_error_occurred_f return true for an error, so callers stop on true.
 */
#include "edit_motion/geometry_edits.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/dt_undo.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_step.h"
#include "edit_motion/range_edits.h"
#include "skeleton/joint_map_list.h"
#include "edit_motion/time_scaling.h"

namespace {

// Hands the value part of every live key of [start, end) of the dancer's record of `kind`
// to f as a T, after registering the record for undo; false without the record.
template <class T, class F>
bool range_values_change(DT_DATA_HNDL dancer, int32_t kind, const DT_SELECTION_TYPE& range, F&& f) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    // Elements may be larger than T; only their first sizeof(T) bytes are read and written back,
    // so any bytes after those stay as they are.
    if (!ky_key_frame_record_check_f(record) || dt_data_element_size_get_f(record) < static_cast<int32_t>(sizeof(T)))
        return false;
    if (!dtu_data_undo_add_f(dancer, record) || em_error_occurred_f()) return false;
    for (int32_t i = dt_data_element_next_get_f(record, -1); i >= 0; i = dt_data_element_next_get_f(record, i)) {
        char* at = dt_data_element_index_ptr_get_f(record, i);
        T key;
        std::memcpy(&key, at, sizeof key);
        // The end is exclusive: with a range of 10 to 20, a key on frame 19 is changed and one on
        // frame 20 is not.
        if (key.header.id < range.selection_start || key.header.id >= range.selection_end) continue;
        f(key);
        std::memcpy(at, &key, sizeof key);
    }
    return true;
}

} // namespace

// Turns the range about the point (cx, cz). Turn keys are first made at the first and last frames,
// so the added angle has keys to act on even where the range lies between keys. Locations get no
// such keys: only those already in the range are moved. True means an error is pending.
bool kyr_key_frame_selection_rotate_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                      float angle, float cx, float, float cz) {
    if (!dancer || !range || angle == 0.0f) return em_error_occurred_f();
    // Registered before the turn keys are made, so undo in a bracket removes them too.
    DT_DATA_HNDL turns = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_TURNS);
    if (turns && (!dtu_data_undo_add_f(dancer, turns) || em_error_occurred_f())) return true;
    if (ky_key_frame_key_frame_e(dancer, range->selection_start, DT_DATA_KIND_KEY_TURNS, stamp)) return true;
    // A one-frame range such as 10 to 11 has its last frame equal to its first, so the key made
    // above is enough.
    if (range->selection_end - 1 > range->selection_start &&
        ky_key_frame_key_frame_e(dancer, range->selection_end - 1, DT_DATA_KIND_KEY_TURNS, stamp))
        return true;
    const uint16_t added = drf_degrees_to_turn_f(angle);
    range_values_change<KY_KEY_TURN_TYPE>(dancer, DT_DATA_KIND_KEY_TURNS, *range, [&](KY_KEY_TURN_TYPE& key) {
        // The sum wraps at 65536, so 65000 plus 1000 gives 464 instead of overflowing.
        key.angle = static_cast<uint16_t>(key.angle + added);
    });
    if (em_error_occurred_f()) return true;
    const double radians = angle * 0.017453292519943295;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    range_values_change<KY_KEY_LOCATION_TYPE>(dancer, DT_DATA_KIND_KEY_LOCATIONS, *range,
                                              [&](KY_KEY_LOCATION_TYPE& key) {
                                                  // Both offsets are taken before either coordinate is
                                                  // written, since each new coordinate needs both old
                                                  // ones. At 90 degrees a key at (cx + 1, cz) goes to
                                                  // (cx, cz - 1).
                                                  const float dx = key.x - cx;
                                                  const float dz = key.z - cz;
                                                  key.x = cx + dx * c + dz * s;
                                                  key.z = cz - dx * s + dz * c;
                                              });
    return em_error_occurred_f();
}

// Each selected dancer turns about its own location at the given frame, so a group does not swing
// round a common centre. When one dancer fails the loop stops, and ending the step also puts back
// those already turned.
bool der_dance_edit_rotate_e(int32_t document, DT_DATA_HNDL selection, float angle, int32_t frame) {
    de_edit::edit_step_class step(document);
    std::vector<DT_DATA_HNDL> dancers;
    if (step.selected_dancers_save_f(selection, &dancers, nullptr)) {
        for (DT_DATA_HNDL dancer : dancers) {
            int32_t start = 0, end = 0;
            dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end);
            DT_SELECTION_TYPE range = {start, end, 0, 0};
            float x = 0, z = 0;
            // Read before the turn moves any location key of this dancer; afterwards the centre
            // itself could have shifted.
            drf_dancer_frame_location_get(dancer, static_cast<float>(frame), &x, &z);
            // In-place changes are undone by the step's stamp only when the range's keys are
            // new under it.
            if (kye_key_frame_selection_undoable_make_e(dancer, step.stamp(), &range, nullptr) ||
                kyr_key_frame_selection_rotate_e(dancer, step.stamp(), &range, angle, x, 0, z))
                break;
        }
    }
    step.end_f();
    return em_error_occurred_f();
}

// Scales floor positions by sx and sz about (cx, cz), and heights by sy about cy. Factors of
// exactly 1 for both sx and sz leave the location record untouched and unregistered for undo. An
// error there returns before the heights are reached.
bool kys_key_frame_selection_scale_e(DT_DATA_HNDL dancer, dt_stamp_type, const DT_SELECTION_TYPE* range, float sx,
                                     float sy, float sz, float cx, float cy, float cz) {
    if (!dancer || !range) return em_error_occurred_f();
    if ((sx != 1.0f || sz != 1.0f) && kys_key_frame_selection_locations_scale_e(dancer, range, sx, sz, cx, cz))
        return true;
    // A factor at or near zero leaves the heights as they are instead of flattening them all onto
    // cy.
    if (std::fabs(sy) > 0.0001f) kys_key_frame_selection_altitude_scale_e(dancer, range, sy, cy);
    return em_error_occurred_f();
}

bool kys_key_frame_selection_locations_scale_e(DT_DATA_HNDL dancer, const DT_SELECTION_TYPE* range, float sx, float sz,
                                               float cx, float cz) {
    if (!dancer || !range) return em_error_occurred_f();
    range_values_change<KY_KEY_LOCATION_TYPE>(dancer, DT_DATA_KIND_KEY_LOCATIONS, *range,
                                              [&](KY_KEY_LOCATION_TYPE& key) {
                                                  // The distance from the centre is what scales: with
                                                  // cx 2 and sx 2, a key at x 5 goes to 2 + 3 * 2 = 8.
                                                  key.x = cx + (key.x - cx) * sx;
                                                  key.z = cz + (key.z - cz) * sz;
                                              });
    return em_error_occurred_f();
}

// Moves each height key towards or away from cy: with cy 1 and sy 0.5, a height of 3 becomes 2. A
// dancer without a height record is left alone, and that is not reported as an error.
bool kys_key_frame_selection_altitude_scale_e(DT_DATA_HNDL dancer, const DT_SELECTION_TYPE* range, float sy, float cy) {
    if (!dancer || !range) return em_error_occurred_f();
    range_values_change<KY_KEY_HEIGHT_TYPE>(dancer, DT_DATA_KIND_KEY_HEIGHTS, *range,
                                            [&](KY_KEY_HEIGHT_TYPE& key) { key.y = cy + (key.y - cy) * sy; });
    return em_error_occurred_f();
}

// Measures the pose the dancer shows at the frame. Without a pose it answers 1, a neutral value
// for a caller that divides or multiplies by the result. The pose is owned here and disposed
// before returning.
float kys_key_frame_floor_y_get_f(DT_DATA_HNDL dancer, int32_t frame, float height) {
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(dancer, frame);
    if (!pose) return 1.0f;
    const float offset = skd_skeleton_pose_floor_y_meters_get_f(ky_key_frame_skeleton_get_f(dancer), pose, height);
    sjv_joints_values_dispose(pose);
    return offset;
}

// Finds how much to scale a source dancer's movement for the target by comparing the floor measure
// of one pose on both skeletons. The pose comes from the source's first body key at or after the
// range start; the range end is not consulted, so that key may lie beyond it. Without source,
// target, range, key or pose the answer is 1.
float kys_key_frame_scale_get_f(DT_DATA_HNDL source, DT_DATA_HNDL target, const DT_SELECTION_TYPE* source_range,
                                const DT_SELECTION_TYPE*, float source_height, float target_height) {
    // The fallback ratio: heights of 1.6 and 2.0 give 1.25, and a zero height on either side gives
    // 1.
    const float heights = source_height != 0.0f && target_height != 0.0f ? target_height / source_height : 1.0f;
    if (!source || !target || !source_range) return 1.0f;
    const int32_t frame = sdt_sparse_data_equal_or_greater_real_element_id_get_f(
        dt_data_field_hndl_get_f(source, DT_DATA_KIND_KEY_BODY_ANGLES), source_range->selection_start);
    if (frame < 0) return 1.0f;
    SJV_VALUES_HNDL source_pose = ky_key_frame_joints_values_get_f(source, frame);
    if (!source_pose) return 1.0f;
    SK_SKELETON_HNDL from = ky_key_frame_skeleton_get_f(source);
    SK_SKELETON_HNDL to = ky_key_frame_skeleton_get_f(target);
    const float source_offset = skd_skeleton_pose_floor_y_meters_get_f(from, source_pose, source_height);
    float target_offset = 1.0f;
    SJV_VALUES_HNDL target_pose = sjv_joints_values_create_f(to);
    JTM_JOINTS_MAPS_TYPE map = target_pose ? sjm_skeleton_joint_map_best_duplicate_get_f(from, to) : nullptr;
    if (map) {
        // Joints the map does not reach must hold defined values before the pose is measured, so
        // the defaults go in before the mapping.
        sjv_joints_values_default_set(target_pose, nullptr);
        jtm_joints_values_map(map, source_pose, target_pose, nullptr);
        target_offset = skd_skeleton_pose_floor_y_meters_get_f(to, target_pose, target_height);
        dt_data_dispose(map);
    }
    if (target_pose) sjv_joints_values_dispose(target_pose);
    sjv_joints_values_dispose(source_pose);
    // Without a floor measure for either figure the ratio means nothing: the heights match instead.
    const float factor = target_offset / source_offset;
    // The division above comes before the checks, so a zero source measure can give an infinite or
    // undefined factor, which is refused here. Measures of 0.9 and 1.08 give a factor of 1.2.
    return source_offset > 0.0f && target_offset > 0.0f && std::isfinite(factor) ? factor : heights;
}

// Adds the offsets to the location and height keys in the range. A dancer without a location
// record is left wholly unmoved, heights included, and a zero move returns before anything is
// registered for undo.
bool kyt_key_frame_selection_translate_e(DT_DATA_HNDL dancer, dt_stamp_type, const DT_SELECTION_TYPE* range, float dx,
                                         float dy, float dz) {
    if (!dancer || !range || (dx == 0 && dy == 0 && dz == 0) ||
        !dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS))
        return em_error_occurred_f();
    range_values_change<KY_KEY_LOCATION_TYPE>(dancer, DT_DATA_KIND_KEY_LOCATIONS, *range,
                                              [&](KY_KEY_LOCATION_TYPE& key) {
                                                  key.x += dx;
                                                  key.z += dz;
                                              });
    if (!em_error_occurred_f())
        range_values_change<KY_KEY_HEIGHT_TYPE>(dancer, DT_DATA_KIND_KEY_HEIGHTS, *range,
                                                [&](KY_KEY_HEIGHT_TYPE& key) { key.y += dy; });
    return em_error_occurred_f();
}

// Pose assume ----------------------------------------------------------------------------------

namespace {

// With no editor installed in the hook, the answer is neither cancelled nor confirmed: the map is
// used as it stands and is not stored.
int16_t joint_map_edit_default(JTM_JOINTS_MAPS_TYPE, SK_SKELETON_HNDL, SK_SKELETON_HNDL) {
    return DE_JOINT_MAP_EDIT_NONE;
}

} // namespace

// constinit guarantees initialization at compile time, so the table is usable even from code that
// runs during static initialization.
constinit hk_hook_table<DE_ASSUME_HOOKS_TYPE> de_assume_hooks{{joint_map_edit_default}};

// Writes the pose as a key at the frame, mapping it first when it belongs to a different skeleton.
// The map is a duplicate owned here, so each way out after it is fetched disposes it.
bool dr_dancer_key_frame_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                                  JTS_SELECTION_HNDL joints, const coord3* point) {
    if (!dancer || !pose) return em_error_occurred_f();
    SK_SKELETON_HNDL from = sjv_skeleton_hndl_get_f(pose);
    SK_SKELETON_HNDL to = ky_key_frame_skeleton_get_f(dancer);
    if (!from || !to || !jtm_joint_mapping_needed_f(from, to))
        return ky_key_frame_assume_e(dancer, frame, stamp, pose, joints, point);
    JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(from, to);
    // The user gets to edit the map when Shift is held or when the map itself asks for the editor.
    if (map && (ut_shift_key_down_f() || jtm_joint_map_show_editor_get_f(map))) {
        const int16_t answer = de_assume_hooks.get().joint_map_edit(map, from, to);
        // Cancelling writes no key and is not an error: the caller sees false unless an error was
        // already pending, and carries on with its next dancer.
        if (answer == DE_JOINT_MAP_EDIT_CANCELLED) {
            dt_data_dispose(map);
            return em_error_occurred_f();
        }
        // Only a confirmed map is stored for this pair of skeletons; otherwise it serves this one
        // call.
        if (answer == DE_JOINT_MAP_EDIT_CONFIRMED) sjm_skeletons_joint_map_store_e(from, to, map);
    }
    // Joints the map does not reach keep what the dancer shows at the frame.
    SJV_VALUES_HNDL carried = ky_key_frame_joints_values_get_f(dancer, frame);
    if (carried && map) jtm_joints_values_map(map, pose, carried, joints);
    if (carried && !em_error_occurred_f()) ky_key_frame_assume_e(dancer, frame, stamp, carried, joints, point);
    if (carried) sjv_joints_values_dispose(carried);
    if (map) dt_data_dispose(map);
    return em_error_occurred_f();
}

// Puts the pose on every selected dancer at the start of its range. A caret first opens a new
// frame for the pose, while a range of frames takes it on its first frame without shifting any
// keys.
bool dn_dance_frame_assume_e(int32_t document, int32_t, DT_DATA_HNDL selection, bool, SJV_VALUES_HNDL pose,
                             JTS_SELECTION_HNDL joints, const coord3* point) {
    // The undo data goes first, so a failure to store it leaves nothing half done.
    de_dance_edit_undo_data_set(document, selection, nullptr);
    if (em_error_occurred_f()) {
        dc_document_undo_clear(document);
        return true;
    }
    de_edit::edit_step_class step(document);
    std::vector<DT_DATA_HNDL> dancers;
    bool caret = false;
    if (step.selected_dancers_save_f(selection, &dancers, nullptr)) {
        for (DT_DATA_HNDL dancer : dancers) {
            int32_t start = 0, end = 0;
            dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end);
            caret = start == end;
            if (caret) {
                DT_SELECTION_TYPE at = {start, start, 0, 0};
                // One frame is opened at the caret so that the pose gets a frame of its own
                // instead of replacing a key already there.
                if (ky_key_frame_selection_insert_e(dancer, step.stamp(), &at, 1, nullptr)) break;
            }
            if (dr_dancer_key_frame_assume_e(dancer, start, step.stamp(), pose, joints, point)) break;
            // Sets the end of the selection recorded in the body record to the caret's frame, so
            // that what is kept for undo does not take in the frame just opened.
            if (caret)
                if (DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES))
                    (*body)->selection_before.selection_end = start;
        }
    }
    // With no dancer to work on, the step ends without advancing the stamp, so no empty step
    // becomes the last one.
    if (dancers.empty()) {
        step.end_f(false);
        return em_error_occurred_f();
    }
    // The caret moves past the new frame: a pose assumed at 12 leaves it at 13, so assuming again
    // adds the next pose after the first. A step that was rolled back leaves the selection where
    // it was.
    if (step.end_f() && caret) {
        dn_dance_selection_size_set(selection, 0);
        dn_dance_selection_move(selection, 1);
    }
    // Comes last because an inserted frame can push keys past the dance's current end.
    if (!em_error_occurred_f()) dn_dance_number_of_frames_update_f(document);
    return em_error_occurred_f();
}
