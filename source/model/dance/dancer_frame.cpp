/*
 * Reads and writes a dancer's motion at a frame by joining separate key records: floor location,
 * altitude, turn and body pose. The scalar getters interpolate inside one record. The geometry
 * functions build a temporary pose with the turn folded into its root, map points through it, then
 * scale and move them by location and altitude. Poses made here belong to whoever asked for them
 * and must be disposed once. Functions ending in _e return the error state, so true means failure,
 * while the plain bool setters return true on success.
 */
#include "dance/dancer_frame.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "dance/channels.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance/interp_modes.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "skeleton/joint.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton.h"

namespace {

// 65536 / 360 units per degree; the next constant is the inverse, 360 / 65536, rounded.
constexpr float degrees_to_turn = 182.04443f;
constexpr float turn_to_degrees = 0.00549316f;
constexpr float degrees_to_radians = 0.01745329252f;

// The comparison is exact, so only -1 itself selects the default pose; -1.5 would go on to
// interpolation.
bool no_motion(double time) { return time == -1.0; }

// Drops the fraction toward zero, so 12.7 becomes 12. Casting a double outside the int32 range is
// undefined in C++, so such times, and NaN, which fails both comparisons, become INT32_MIN
// instead.
int32_t whole(double time) {
    return time > -2147483648.0 && time < 2147483648.0 ? static_cast<int32_t>(time) : INT32_MIN;
}

// The record of the kind when its keys have the expected size.
DT_DATA_HNDL keys_of(DT_DATA_HNDL dancer, int32_t kind, int32_t element_size) {
    // The size test ties a record to the local buffers its callers use. Locations are 24 bytes
    // with two floats of data, heights 20 with one float and turns 18 with one 16-bit angle, which
    // leaves 16 bytes beside the data in each. A change to a key's data has to change the size in
    // both its getter and its setter.
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    return ky_key_frame_record_check_f(record) && dt_data_element_size_get_f(record) == element_size ? record : nullptr;
}

// Writes one key's data under the stamp; false without a fitting record.
bool key_write(DT_DATA_HNDL dancer, int32_t kind, int32_t element_size, int32_t frame, const void* data,
               dt_stamp_type stamp) {
    // The replace call reports an error as true, so its result is inverted to give this function's
    // true for success.
    DT_DATA_HNDL record = keys_of(dancer, kind, element_size);
    if (!record) return false;
    return !dt_data_undoable_element_replace_data_e(record, stamp, data, frame);
}

// Gives the caller a new pose to dispose, or null.
SJV_VALUES_HNDL values_with_facing(DT_DATA_HNDL dancer, double time) {
    return drf_dance_frame_joints_values_get_include_facing_f(dancer, time);
}

} // namespace

// The narrowing to 16 bits does the wrapping, so negative and large angles need no branch: -90
// gives -16384, which is kept as 49152 and reads back as about 270, and 360 gives 65536, which is
// kept as 0. Infinities and NaN become 0.
uint16_t drf_degrees_to_turn_f(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    // Keeps the product inside 32 bits for the casts below: under a million degrees it stays near
    // 182 million, while a larger angle is first reduced to less than one turn.
    if (std::fabs(degrees) >= 1.0e6f) degrees = std::fmod(degrees, 360.0f);
    // The nearest unit, not truncated: 90 typed is kept as a quarter turn and reads back as 90.00.
    return static_cast<uint16_t>(static_cast<int32_t>(std::lround(degrees * degrees_to_turn)));
}

// A unit survives the trip to degrees and back because the other direction rounds: 65535 reads as
// about 359.9942, which multiplies to about 65534.95 and returns to 65535. Truncation there would
// lose a unit.
float drf_turn_to_degrees_f(uint16_t turn) { return static_cast<float>(turn) * turn_to_degrees; }

// Getters ---------------------------------------------------------------------------------------

void drf_dancer_frame_location_get(DT_DATA_HNDL dancer, float time, float* x, float* z) {
    // The zeros are the answer for a missing or unfitting record and for no motion. Both outputs
    // are written whenever their pointers are given, so callers need not preset them.
    float value[2] = {0.0f, 0.0f};
    DT_DATA_HNDL record = keys_of(dancer, DT_DATA_KIND_KEY_LOCATIONS, 24);
    if (record && !no_motion(time))
        ky_key_frame_interp_between_key_get_f(record, time, value, ky_key_frame_interp_between_function_location_f,
                                              nullptr, 0);
    if (x) *x = value[0];
    if (z) *z = value[1];
}

// Gives the keyed altitude alone; the lift of a pinned dancer is added by the value getter.
void drf_dancer_frame_altitude_get(DT_DATA_HNDL dancer, float time, float* altitude) {
    float value = 0.0f;
    DT_DATA_HNDL record = keys_of(dancer, DT_DATA_KIND_KEY_HEIGHTS, 20);
    if (record && !no_motion(time))
        ky_key_frame_interp_between_key_get_f(record, time, &value, ky_key_frame_interp_between_function_height_f,
                                              nullptr, 0);
    if (altitude) *altitude = value;
}

// Interpolation runs on the 16-bit angle and the conversion to degrees comes last, so the result
// has the angle's resolution of about 0.0055 degrees.
void drf_dancer_frame_turn_get(DT_DATA_HNDL dancer, float time, float* degrees) {
    uint16_t turn = 0;
    DT_DATA_HNDL record = keys_of(dancer, DT_DATA_KIND_KEY_TURNS, 18);
    if (record && !no_motion(time))
        ky_key_frame_interp_between_key_get_f(record, time, &turn, ky_key_frame_interp_between_function_turn_f, nullptr,
                                              0);
    if (degrees) *degrees = drf_turn_to_degrees_f(turn);
}

float drf_dancer_frame_value_get_f(DT_DATA_HNDL dancer, float time, int32_t kind) {
    float x = 0.0f, z = 0.0f, v = 0.0f;
    switch (kind) {
    case DRF_VALUE_X:
    case DRF_VALUE_Z: drf_dancer_frame_location_get(dancer, time, &x, &z); return kind == DRF_VALUE_X ? x : z;
    case DRF_VALUE_ALTITUDE: drf_dancer_frame_altitude_get(dancer, time, &v); return v;
    // This kind costs more than the others, since a pinned dancer's floor offset needs a whole
    // pose built at the time.
    case DRF_VALUE_ALTITUDE_ON_FLOOR:
        drf_dancer_frame_altitude_get(dancer, time, &v);
        return v + drf_dancer_frame_floor_y_get_f(dancer, time);
    case DRF_VALUE_TURN: drf_dancer_frame_turn_get(dancer, time, &v); return v;
    default: return 0.0f;
    }
}

// Picks one source for the joint: the default pose for no motion, the joint's channel if the
// dancer keeps separate channels, or else the body keys. The facing step follows all three; with
// no motion the turn is 0, so it adds no rotation.
void drf_dancer_frame_joint_orientation_get(DT_DATA_HNDL dancer, float time, int16_t joint, quaternion* out,
                                            boolean include_facing) {
    if (!out) return;
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (no_motion(time)) {
        // Given a value before the lookup, so that the conversion below has something defined to
        // read whatever the lookup does.
        uq_quaternion rest{16384, {0, 0, 0}};
        skj_joint_orientation_default_get_e(skeleton, joint, &rest);
        uq_convert_unit_to_float(out, &rest);
    } else if (chn_channels_orientation_separate_check_f(dancer)) {
        chn_channel_joint_orientation_get(dancer, time, joint, out);
    } else {
        itm_frame_joint_orientation_get(dancer, time, joint, out);
    }
    if (include_facing && joint == sk_skeleton_root_joint_get_f(skeleton)) {
        float degrees = 0.0f;
        drf_dancer_frame_turn_get(dancer, time, &degrees);
        quaternion turn;
        qt_rotatey(&turn, degrees * degrees_to_radians);
        // Quaternion products depend on order, so the turn must stay the left factor. The output
        // is also the right factor here, which qt_multiply has to allow.
        qt_multiply(out, &turn, out);
    }
}

// Fills a pose the caller owns and hands the same handle back. Null passes straight through, which
// lets the function below feed it a freshly created pose without a test of its own.
SJV_VALUES_HNDL drf_dance_frame_joints_values_retrieve_f(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL values) {
    if (!values) return nullptr;
    // Body keys answer first (a dancer with channels has none: the question answers 0 at once).
    if (no_motion(time))
        sjv_joints_values_default_set(values, nullptr);
    else if (ky_key_frame_interp_angles_get_f(dancer, time, values) == 0 &&
             chn_channels_orientation_separate_check_f(dancer))
        chn_channel_joint_values_get(dancer, time, values);
    return values;
}

SJV_VALUES_HNDL drf_dance_frame_joints_values_get_f(DT_DATA_HNDL dancer, double time) {
    return drf_dance_frame_joints_values_retrieve_f(dancer, time, ky_key_frame_joints_values_create_f(dancer));
}

// Builds the plain pose, then replaces its root orientation with one turned by the dancer's turn
// at the same time. The pose is new, so the change touches no key. It must not be used as the
// source for writing body keys, since the turn has its own record and would then count twice.
SJV_VALUES_HNDL drf_dance_frame_joints_values_get_include_facing_f(DT_DATA_HNDL dancer, double time) {
    SJV_VALUES_HNDL values = drf_dance_frame_joints_values_get_f(dancer, time);
    if (!values) return nullptr;
    DT_DATA_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    float degrees = 0.0f;
    drf_dancer_frame_turn_get(dancer, static_cast<float>(time), &degrees);
    uq_quaternion orientation, turned;
    sjv_joint_orientation_get(values, root, &orientation);
    sk_skeleton_root_orientation_calc(skeleton, &orientation, degrees, &turned);
    sjv_joint_orientation_set(values, root, &turned);
    return values;
}

// Input and output may be the same array, as both callers in this file pass it. When no pose can
// be made the output is left alone, so such a caller goes on with its untransformed points.
void drf_dancer_frame_joint_coord_transform(DT_DATA_HNDL dancer, double time, int16_t joint, const coord3* in,
                                            coord3* out, int32_t mode) {
    // The mode and pointers are tested before the pose is made, so this early return has nothing
    // to dispose.
    if (!in || !out || (mode != 1 && mode != 2)) return;
    SJV_VALUES_HNDL values = values_with_facing(dancer, time);
    if (!values) return;
    sjv_joint_coord_transform(values, joint, in, out, mode);
    sjv_joints_values_dispose(values);
}

bool drf_dancer_frame_joint_total_xfms_get_f(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out) {
    SJV_VALUES_HNDL values = values_with_facing(dancer, time);
    // Reached with a live pose when only the output pointer is null, hence the dispose before
    // returning.
    if (!values || !out) {
        sjv_joints_values_dispose(values);
        return false;
    }
    sjv_joint_total_xfms_get(values, joint, out);
    sjv_joints_values_dispose(values);
    return true;
}

namespace {
// The factor between the unit space in which poses are transformed and the dancer's size in the
// world. It can be 0, which a caller must test before dividing by it.
float figure_scale(DT_DATA_HNDL dancer) {
    return dr_dancer_scale_get_f(dancer) * sk_skeleton_unitize_scale_factor_get_f(ky_key_frame_skeleton_get_f(dancer));
}
} // namespace

// Brings the point into unit space, transforms it by the pose, then scales it back and adds the
// dancer's place. With a scale of 2, a pose that leaves points where they are and the dancer at
// (10, 0, 5), the local point (4, 0, 0) becomes (2, 0, 0) and then (14, 0, 5).
void drf_dancer_frame_joint_position_get(DT_DATA_HNDL dancer, double time, int16_t joint, const coord3* local,
                                         coord3* out) {
    if (!local || !out) return;
    // Location and altitude are taken at the whole frame while the pose uses the time as given. A
    // time of -1 stays -1 here, so the no-motion answers still apply.
    const auto frame = static_cast<float>(whole(time));
    coord3 position{};
    drf_dancer_frame_location_get(dancer, frame, &position.x, &position.z);
    drf_dancer_frame_altitude_get(dancer, frame, &position.y);
    const float s = figure_scale(dancer);
    // A figure without size has all its points at the dancer's own position; returning here also
    // avoids the division by zero below.
    if (s == 0.0f) {
        *out = position;
        return;
    }
    coord3 point{local->x / s, local->y / s, local->z / s};
    drf_dancer_frame_joint_coord_transform(dancer, time, joint, &point, &point, 1);
    *out = {point.x * s + position.x, point.y * s + position.y, point.z * s + position.z};
}

// Takes the part's bounds in unit space through the pose, then scales and moves them. Unlike a
// point in joint_position_get, the corners need no division by the scale first.
bool drf_dancer_frame_joint_bounding_box_get_f(DT_DATA_HNDL dancer, double time, int16_t joint, float box[6]) {
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(ky_key_frame_skeleton_get_f(dancer), joint);
    if (!part || !box) return false;
    const auto frame = static_cast<float>(whole(time));
    const coord3 offset{drf_dancer_frame_value_get_f(dancer, frame, DRF_VALUE_X),
                        drf_dancer_frame_value_get_f(dancer, frame, DRF_VALUE_ALTITUDE_ON_FLOOR),
                        drf_dancer_frame_value_get_f(dancer, frame, DRF_VALUE_Z)};
    UN_COORD3 units[2];
    o3_object_unit_bounds_get(part, units);
    coord3 corners[2];
    // Bounds are fixed-point with 16384 as 1.0, so 8192 becomes 0.5; with a scale of 40 and an
    // offset of 100, and no rotation, that ends at 120.
    for (int i = 0; i < 2; ++i) corners[i] = {units[i].x / 16384.0f, units[i].y / 16384.0f, units[i].z / 16384.0f};
    drf_dancer_frame_joint_coord_transform(dancer, time, joint, corners, corners, 2);
    const float s = figure_scale(dancer);
    for (int i = 0; i < 2; ++i) {
        box[3 * i] = corners[i].x * s + offset.x;
        box[3 * i + 1] = corners[i].y * s + offset.y;
        box[3 * i + 2] = corners[i].z * s + offset.z;
    }
    return true;
}

// Merges the joint boxes one by one. Each joint with a part builds its own pose, and a second one
// for the floor lift if the dancer is pinned, so the cost grows with the joint count times the
// cost of a pose.
bool drf_dancer_frame_bounding_box_get_f(DT_DATA_HNDL dancer, double time, float box[6]) {
    if (!box) return false;
    // Starts inside out, minima at the largest float and maxima at its negative, so the first
    // corner replaces every limit. With no boxes this start value is what the caller receives.
    float result[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool any = false;
    const int16_t joints = skj_joint_count_get_f(ky_key_frame_skeleton_get_f(dancer));
    for (int16_t j = 0; j < joints; ++j) {
        float joint_box[6];
        if (!drf_dancer_frame_joint_bounding_box_get_f(dancer, time, j, joint_box)) continue;
        any = true;
        for (int corner = 0; corner < 2; ++corner)
            for (int axis = 0; axis < 3; ++axis) {
                // Each corner is tried against both limits, so the union does not depend on which
                // corner of a joint box is the smaller.
                const float v = joint_box[3 * corner + axis];
                if (v < result[axis]) result[axis] = v;
                if (v > result[3 + axis]) result[3 + axis] = v;
            }
    }
    std::memcpy(box, result, sizeof result);
    return any;
}

// Uses the pose without facing, because a turn about the vertical axis does not change how low the
// figure reaches. The pose is made only for a pinned dancer, and a pose that cannot be made gives
// no lift.
float drf_dancer_frame_floor_y_get_f(DT_DATA_HNDL dancer, double time) {
    if (!dr_dancer_pin_to_floor_get_f(dancer)) return 0.0f;
    SJV_VALUES_HNDL values = drf_dance_frame_joints_values_get_f(dancer, time);
    if (!values) return 0.0f;
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    const float metres = skd_skeleton_pose_floor_y_meters_get_f(skeleton, values, dr_dancer_height_get_f(dancer));
    sjv_joints_values_dispose(values);
    return metres / sk_skeleton_units_per_meter_get_f(skeleton);
}

// Key tests -------------------------------------------------------------------------------------

bool drf_dancer_frame_is_key_f(DT_DATA_HNDL dancer, int32_t frame, int32_t kind) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    return ky_key_frame_record_check_f(record) && dt_data_element_index_equal_get_f(record, frame) >= 0;
}

bool drf_dancer_frame_value_is_key_f(DT_DATA_HNDL dancer, int32_t frame, int32_t value_kind) {
    switch (value_kind) {
    case DRF_VALUE_X:
    case DRF_VALUE_Z: return drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_LOCATIONS);
    case DRF_VALUE_ALTITUDE: return drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_HEIGHTS);
    case DRF_VALUE_TURN: return drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_TURNS);
    case DRF_VALUE_ALTITUDE_ON_FLOOR:
        // The floor offset follows from the pose, so a body key shapes this value as much as a
        // height key does.
        return drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_HEIGHTS) ||
               drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_BODY_ANGLES);
    default: return false;
    }
}

// Searches from the following frame, so a key at the frame itself is passed over: with keys at 0,
// 10 and 20, frame 10 searches from 11 and gives index 2. Since 0 is also the index of the first
// key, callers that must tell it from a missing record have to test the record themselves. The
// frame must be below the largest int32, or the addition overflows.
int32_t drf_dancer_frame_next_key_get_f(DT_DATA_HNDL dancer, int32_t frame, int32_t kind) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    if (!ky_key_frame_record_check_f(record)) return 0;
    return dt_data_element_index_equal_or_greater_get_f(record, frame + 1);
}

// Setters with undo -----------------------------------------------------------------------------

bool drf_dancer_frame_location_set(DT_DATA_HNDL dancer, int32_t frame, float x, float z, dt_stamp_type stamp) {
    const float value[2] = {x, z};
    return key_write(dancer, DT_DATA_KIND_KEY_LOCATIONS, 24, frame, value, stamp);
}

bool drf_dancer_frame_altitude_set(DT_DATA_HNDL dancer, int32_t frame, float altitude, dt_stamp_type stamp) {
    return key_write(dancer, DT_DATA_KIND_KEY_HEIGHTS, 20, frame, &altitude, stamp);
}

// The key holds the rounded 16-bit angle, so a negative or over-full turn reads back as its equal
// within one turn.
bool drf_dancer_frame_turn_set(DT_DATA_HNDL dancer, int32_t frame, float degrees, dt_stamp_type stamp) {
    const uint16_t turn = drf_degrees_to_turn_f(degrees);
    return key_write(dancer, DT_DATA_KIND_KEY_TURNS, 18, frame, &turn, stamp);
}

void drf_dancer_frame_value_set(DT_DATA_HNDL dancer, int32_t frame, int32_t kind, float value, dt_stamp_type stamp) {
    float x = 0.0f, z = 0.0f;
    switch (kind) {
    case DRF_VALUE_X:
    case DRF_VALUE_Z:
        // One key holds both x and z, so the other coordinate is read at the frame and written
        // back with the new one. If z is 3 between keys and x is set to 7, the key becomes (7, 3);
        // without the read z would jump to 0.
        drf_dancer_frame_location_get(dancer, static_cast<float>(frame), &x, &z);
        (kind == DRF_VALUE_X ? x : z) = value;
        drf_dancer_frame_location_set(dancer, frame, x, z, stamp);
        break;
    // Both altitude kinds store the number as given; no floor offset is subtracted first.
    case DRF_VALUE_ALTITUDE_ON_FLOOR:
    case DRF_VALUE_ALTITUDE: drf_dancer_frame_altitude_set(dancer, frame, value, stamp); break;
    case DRF_VALUE_TURN: drf_dancer_frame_turn_set(dancer, frame, value, stamp); break;
    default: break;
    }
}

// With separate channels a single channel key is enough. Otherwise a body key holds a whole pose,
// so the pose at the frame is taken, one joint is replaced in it, and the selection tells the
// keying call which joint was meant.
bool drf_dancer_frame_joint_orientation_set_e(DT_DATA_HNDL dancer, float frame, int16_t joint, const quaternion* q,
                                              dt_stamp_type stamp) {
    if (!q) return em_error_occurred_f();
    if (chn_channels_orientation_separate_check_f(dancer)) {
        chn_channel_joint_orientation_set(dancer, stamp, whole(frame), joint, q);
        return em_error_occurred_f();
    }
    // The pose must be the one without facing: the turn lives in its own record and would
    // otherwise be baked into the root joint of the body key.
    SJV_VALUES_HNDL values = drf_dance_frame_joints_values_get_f(dancer, frame);
    if (!values) return em_error_occurred_f();
    uq_quaternion unit;
    uq_convert_float_to_unit(&unit, q);
    sjv_joint_orientation_set(values, joint, &unit);
    JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(sjv_skeleton_hndl_get_f(values));
    if (selection) {
        // Cleared first, so that the joint marked next is the only one selected.
        jts_joints_selection_set_all(selection, false);
        jts_joint_selection_set(selection, joint, true);
        dr_dancer_key_body_angles_assume_e(dancer, whole(frame), stamp, values, selection);
    }
    // Both disposals run whether or not the selection could be made, so the pose is released on
    // either path.
    jts_joint_selection_dispose(selection);
    sjv_joints_values_dispose(values);
    return em_error_occurred_f();
}

bool drf_dancer_frame_note_set_e(DT_DATA_HNDL dancer, int32_t frame, const char* text, int32_t user_value,
                                 dt_stamp_type stamp) {
    char note[DRF_NOTE_SIZE] = {};
    // Copies at most 255 bytes into a zeroed buffer, so the last byte stays 0 and a longer text is
    // cut. A null text leaves the buffer empty and writes an empty note.
    if (text) std::strncpy(note, text, DRF_NOTE_SIZE - 1);
    if (kfd_key_frame_data_set_f(dancer, DT_DATA_KIND_DANCER_NOTES, frame, note, 0, DRF_NOTE_SIZE, stamp) != KFD_OK)
        return em_error_occurred_f();
    DT_DATA_HNDL notes = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_DANCER_NOTES);
    // Looked up only after the write, which may have added the element. The user value goes
    // straight into the element's header and is not passed through the stamp, unlike the text.
    const int32_t index = dt_data_element_index_equal_get_f(notes, frame);
    if (index >= 0)
        reinterpret_cast<DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(notes, index))->user_data =
            user_value;
    return em_error_occurred_f();
}

// Setters without undo --------------------------------------------------------------------------

bool drf_dancer_frame_value_set_without_undo_e(DT_DATA_HNDL dancer, int32_t frame, int32_t kind, float value) {
    float location[2] = {0.0f, 0.0f};
    switch (kind) {
    case DRF_VALUE_TURN: {
        const uint16_t turn = drf_degrees_to_turn_f(value);
        // The last two arguments describe the data as a size and a count: one 2-byte angle here,
        // one 4-byte float for altitude and two for location.
        kfd_key_frame_data_set_without_undo_f(dancer, DT_DATA_KIND_KEY_TURNS, frame, &turn, 2, 1);
        break;
    }
    case DRF_VALUE_ALTITUDE_ON_FLOOR:
    case DRF_VALUE_ALTITUDE:
        kfd_key_frame_data_set_without_undo_f(dancer, DT_DATA_KIND_KEY_HEIGHTS, frame, &value, 4, 1);
        break;
    case DRF_VALUE_X:
    case DRF_VALUE_Z:
        // Fetches the pair first for the same reason as in the undoable setter: the untouched
        // coordinate must keep its value.
        drf_dancer_frame_location_get(dancer, static_cast<float>(frame), &location[0], &location[1]);
        location[kind == DRF_VALUE_X ? 0 : 1] = value;
        kfd_key_frame_data_set_without_undo_f(dancer, DT_DATA_KIND_KEY_LOCATIONS, frame, location, 4, 2);
        break;
    default: break;
    }
    return em_error_occurred_f();
}

// Patches one joint inside an existing body key. The stamp is used only when the work is handed to
// the undoable setter: for separate channels, for a frame without a body key and for a joint
// outside the dancer's range.
bool drf_dancer_frame_joint_orientation_set_without_undo_e(DT_DATA_HNDL dancer, float frame, int16_t joint,
                                                           const quaternion* q, dt_stamp_type stamp) {
    if (!q) return em_error_occurred_f();
    if (chn_channels_orientation_separate_check_f(dancer))
        return drf_dancer_frame_joint_orientation_set_e(dancer, frame, joint, q, stamp);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int32_t index = dt_data_element_index_equal_get_f(body, whole(frame));
    // The joint test also guards the offset below, which would otherwise point outside the key's
    // joint data.
    if (index < 0 || joint < 0 || joint >= ky_key_frame_joint_count_get_f(dancer))
        return drf_dancer_frame_joint_orientation_set_e(dancer, frame, joint, q, stamp);
    uq_quaternion unit;
    uq_convert_float_to_unit(&unit, q);
    // Joints lie one after another behind the element header at 8 bytes each, so joint 3 starts 24
    // bytes past the header. The other joints in the key are not touched.
    dt_data_element_set_partial_f(body, &unit, index, sizeof unit,
                                  static_cast<int16_t>(KY_ELEMENT_HEADER_SIZE + 8 * joint));
    return em_error_occurred_f();
}

void drf_dancer_frame_key_frame(DT_DATA_HNDL dancer, int32_t frame, int32_t kind) {
    // Returning early keeps an existing key exactly as it is. For x and z the test is on the
    // shared location key, so keying x at a frame also settles z there.
    if (drf_dancer_frame_value_is_key_f(dancer, frame, kind)) return;
    drf_dancer_frame_value_set_without_undo_e(dancer, frame, kind,
                                              drf_dancer_frame_value_get_f(dancer, static_cast<float>(frame), kind));
}

// Notes -----------------------------------------------------------------------------------------

bool drf_dancer_frame_note_get_f(DT_DATA_HNDL dancer, int32_t frame, char* text, int32_t* user_value) {
    DT_DATA_HNDL notes = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_DANCER_NOTES);
    // The text buffer is required even by a caller that wants only the user value.
    if (!ky_key_frame_record_check_f(notes) || !text) return false;
    if (!sdt_sparse_data_element_data_get_f(notes, frame, text, DRF_NOTE_SIZE)) return false;
    // Ends the text even if the stored bytes fill the whole buffer.
    text[DRF_NOTE_SIZE - 1] = 0;
    if (user_value) {
        // The index needs no test, because the read above has just found a note at this frame. On
        // the false returns the user value is left as it was.
        const int32_t index = dt_data_element_index_equal_get_f(notes, frame);
        *user_value =
            reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(notes, index))->user_data;
    }
    return true;
}
