/*
 * Works out joint rotations of a dancer between its body-angle keys. The whole-pose function picks
 * the interpolation by the dancer's mode, the single-joint one is linear in any mode, and the last
 * creates the working data that suits the mode. The results are computed as unit quaternions in
 * integer form; the single-joint function converts its result to float.
 */
#include "dance/interp_modes.h"

#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/laban_linear.h"
#include "quaternion/key_frame_interpolation.h"
#include "skeleton/joint.h"

// Returns 0 without touching the values when the dancer has no valid key record or skeleton, or
// when the joint counts disagree; otherwise returns the result of the interpolation chosen.
int16_t ky_key_frame_interp_angles_get_f(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL values) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!ky_key_frame_record_check_f(body) || !skeleton) return 0;
    const int16_t joints = ky_key_frame_joint_count_get_f(dancer);
    // The record, the skeleton and the output must agree on the joint count, because the
    // interpolators get only a bare pointer to the output and no size for it.
    if (sjv_joints_values_orientation_count_get_f(values) != joints ||
        skj_joints_orientation_active_count_get_f(skeleton) != joints)
        return 0;
    // Spline and hold work on whole frames, cut towards zero: 12.7 gives 12. The range test guards
    // the cast, which is undefined for values that do not fit; NaN fails both comparisons and so
    // gives INT32_MIN too.
    const int32_t whole = time > -2147483648.0 && time < 2147483648.0 ? static_cast<int32_t>(time) : INT32_MIN;
    // The pointer taken next is used only between this lock and the unlock below, which is why the
    // cases break rather than return.
    sjv_joints_values_lock(values);
    uq_quaternion* out = sjv_joints_values_orientation_ptr_get_f(values);
    int16_t result = 0;
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    case ITM_MODE_SPLINE:
        result = ky_key_frame_interp_spline_get_f(body, whole, out, ky_key_frame_interp_function_angles_spline_f, skeleton);
        break;
    case ITM_MODE_HOLD:
        result = ky_key_frame_interp_get_f(body, whole, out, ky_key_frame_interp_function_angles_none_f, skeleton);
        break;
    case ITM_MODE_LABAN_LINEAR:
        // The linear modes take the uncut time, so they can give poses between two whole frames.
        result = ky_key_frame_interp_between_key_get_f(body, time, out,
                                                       lli_laban_linear_interp_between_key_function_angles_f, skeleton, 0);
        break;
    default:
        result = ky_key_frame_interp_between_key_get_f(body, time, out,
                                                       ky_key_frame_interp_between_key_function_angles_f, skeleton, 0);
        break;
    }
    sjv_joints_values_unlock(values);
    return result;
}

void itm_frame_joint_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out) {
    if (!out) return;
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    uq_quaternion unit{16384, {0, 0, 0}};
    // The joint is checked against the record's count before the keys are read; a joint out of
    // range, or a dancer without a valid record, takes the skeleton's default rotation instead.
    if (ky_key_frame_record_check_f(body) && joint >= 0 && joint < ky_key_frame_joint_count_get_f(dancer))
        ky_key_frame_interp_between_key_get_f(body, time, &unit, ky_key_frame_interp_between_key_function_single_angle_f,
                                              skeleton, joint);
    else
        skj_joint_orientation_default_get_e(skeleton, joint, &unit);
    uq_convert_unit_to_float(out, &unit);
}

// The joint count comes from the skeleton, so the data can be made before the dancer has keys.
DT_DATA_HNDL itm_dancer_interpolation_data_create_f(DT_DATA_HNDL dancer) {
    const int16_t joints = skj_joints_orientation_active_count_get_f(ky_key_frame_skeleton_get_f(dancer));
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    case ITM_MODE_HOLD: return nullptr;
    case ITM_MODE_SPLINE: return uq_spline_interp_data_create_f(joints).as<DT_DATA_HEADER_TYPE_STRUCT>();
    case ITM_MODE_LABAN_LINEAR: return lli_laban_linear_interp_data_create_f(joints);
    default: return uq_linear_interp_data_create_f(joints).as<DT_DATA_HEADER_TYPE_STRUCT>();
    }
}
