/*
 * Builds, edits and evaluates poses, where element 0 of a pose record is an array of 2.14 unit
 * quaternions indexed by joint. The bare-array functions do the work on orientations, while most
 * of their pose-handle counterparts resolve the skeleton, compare its joint count with the pose,
 * lock the array and pass it on. Evaluation climbs from a joint through its parents and combines
 * the local rotations, either on the matrix stack or as a float quaternion product. Range
 * functions divide one rotation among a run of joints and multiply it back together, and swing and
 * twist are split from that gathered rotation or from a single joint's value.
 */
#include "skeleton/joint_values.h"

#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/skeleton_extents.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

// In 2.14 fixed point 16384 is 1.0, so this is the same rotation as JV_IDENTITY.
constexpr uq_quaternion UQ_IDENTITY{16384, {0, 0, 0}};
constexpr quaternion JV_IDENTITY{1, {0, 0, 0}};

// Dereferences the handle without a null test, so callers establish that the pose exists first.
SJV_JOINTS_VALUES_TYPE_STRUCT* values_record_of(SJV_VALUES_HNDL values) {
    return reinterpret_cast<SJV_JOINTS_VALUES_TYPE_STRUCT*>(*values);
}

uq_quaternion* array_of(SJV_VALUES_HNDL values) { return sjv_joints_values_orientation_ptr_get_f(values); }

// Runs f(array, count) with the pose's orientations locked.
template <class F>
void with_array(SJV_VALUES_HNDL values, F f) {
    // This first pointer serves just as the test for an orientation array. The one given to f is
    // fetched again after the lock, because a pointer is valid only while the array is locked.
    uq_quaternion* array = array_of(values);
    if (!array) return;
    sjv_joints_values_lock(values);
    f(array_of(values), sjv_joints_values_orientation_count_get_f(values));
    sjv_joints_values_unlock(values);
}

quaternion float_of(const uq_quaternion& q) {
    quaternion f;
    uq_convert_unit_to_float(&f, &q);
    return f;
}

// The pose's orientation of a joint as a float quaternion, identity outside the pose.
quaternion value_of(SJV_VALUES_HNDL values, int16_t joint) {
    uq_quaternion q;
    sjv_joint_orientation_get(values, joint, &q);
    return float_of(q);
}

// Calls f(k) for the joint and each ancestor up to the root, the joint first; the climb is cut
// at the joint count so a damaged parent chain ends. Allocates nothing: poses are evaluated per frame.
template <class F>
void climb(SK_SKELETON_HNDL skeleton, int16_t joint, F f) {
    // A sound chain visits a joint once, so it can't take more steps than there are joints;
    // reaching the count means the parents form a loop.
    int16_t count = skj_joint_count_get_f(skeleton);
    int16_t k = joint;
    for (int16_t steps = 0; skj_joint_valid_f(skeleton, k) && steps < count;
         ++steps, k = sk_joint_parent_f(skeleton, k))
        f(k);
}

// Applies the transforms of the joint's ancestors, root first, then the joint's own.
void transform_apply(SJV_VALUES_HNDL values, SK_SKELETON_HNDL skeleton, int16_t joint, int16_t root, int16_t depth) {
    // The recursion goes to the parent before touching the matrix, so the root's transform is
    // applied first although the walk starts at the joint. The depth limit ends the recursion when
    // the parents form a loop.
    if (!skj_joint_valid_f(skeleton, joint) || depth >= skj_joint_count_get_f(skeleton)) return;
    transform_apply(values, skeleton, sk_joint_parent_f(skeleton, joint), root, static_cast<int16_t>(depth + 1));
    // Leaving out the root's offset keeps the root at the origin of the skeleton frame.
    if (joint != root) {
        coord3 o;
        skj_joint_offset_get_e(skeleton, joint, &o);
        mx_translate(o.x, o.y, o.z);
    }
    // The rotation comes after the translation because the offset is measured in the parent's
    // frame: the joint's own rotation turns what hangs from the joint, not the joint's position.
    const quaternion q = value_of(values, joint);
    qt_multmatrix(&q);
}

bool in_pose(int16_t count, int16_t joint) { return joint >= 0 && joint < count; }

void twist_clean(quaternion* twist) {
    // Replaces a negligible twist by the exact identity, so callers don't see a noisy axis. A w of
    // 0.99999 is a turn of about half a degree, so smaller turns with positive w are dropped by
    // the first test. The axis test also catches w near -1, which is the same rotation as no turn,
    // and gives it w = 1.
    if (twist->w >= 0.99999f || twist->w <= -1.00001f ||
        (std::fabs(twist->axis.x) <= 0.0001f && std::fabs(twist->axis.y) <= 0.0001f &&
         std::fabs(twist->axis.z) <= 0.0001f))
        *twist = JV_IDENTITY;
}

// Splits q into a twist about the axis the code names and the remaining swing. Just the twist is
// cleaned; the swing stays as qt_twist returned it.
void decompose(const quaternion& q, char axis, quaternion* twist, quaternion* swing) {
    coord3 reference;
    skj_reference_axis_get(axis, &reference);
    qt_twist(twist, swing, &q, &reference);
    twist_clean(twist);
}

// Walks the range from its end up through parents to its start (inclusive); f(joint).
template <class F>
void range_walk(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, F f) {
    const sk_joint_records records(skeleton);
    int16_t k = range->end_joint;
    // f runs before the comparison with the start joint, so both ends are included: for joints 2,
    // 3, 4 in a chain, a range from 2 to 4 visits 4, 3, 2. If the start is not an ancestor of the
    // end, the walk goes on to the root, and the step limit stops it on a looped chain.
    for (int16_t steps = 0; records.valid(k) && steps < records.count(); ++steps) {
        f(k);
        if (k == range->start_joint) break;
        k = records.parent(k);
    }
}

} // namespace

// Records -------------------------------------------------------------------------------------

SJV_VALUES_HNDL sjv_joints_values_create_f(SK_SKELETON_HNDL skeleton) {
    // The error count is remembered because setting the element count returns no result that is
    // tested here; a rise in the count is how a failure there is noticed, and the partly built
    // pose is then disposed of.
    int16_t before = em_error_count_get_f();
    SJV_VALUES_HNDL values =
        dt_data_create_without_template_f(SJV_DATA_KIND_JOINTS_VALUES, SJV_FIXED_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
    if (!values) return nullptr;
    values_record_of(values)->skeleton = skeleton;
    DT_DATA_HNDL orientations = dt_data_element_add_without_template_f(
        values, 0, SJV_DATA_KIND_ORIENTATIONS, DT_DATA_HEADER_SIZE, sizeof(uq_quaternion), DT_ELEMENT_KIND_GENERIC);
    int16_t count = skj_joint_count_get_f(skeleton);
    if (orientations) dt_data_element_count_set_e(orientations, count);
    if (!orientations || em_error_count_get_f() != before) {
        dt_data_dispose(values);
        return nullptr;
    }
    // New poses start at identity, not at the skeleton's rest orientations;
    // sjv_joints_values_default_set writes those.
    for (int16_t j = 0; j < count; ++j) dt_data_elements_set(orientations, &UQ_IDENTITY, j, 1);
    return values;
}

void sjv_joints_values_dispose(SJV_VALUES_HNDL values) { dt_data_dispose(values); }

SJV_VALUES_HNDL sjv_joints_values_duplicate_f(SJV_VALUES_HNDL values) { return dt_data_duplicate_f(values); }

SK_SKELETON_HNDL sjv_skeleton_hndl_get_f(SJV_VALUES_HNDL values) {
    if (!values) return nullptr;
    SK_SKELETON_HNDL skeleton = dtr_data_reference_resolve_f(values_record_of(values)->skeleton);
    // The handle number is tested before the validator runs, so a stale or empty reference is
    // turned away before the skeleton is examined.
    if (!hm_handle_valid(skeleton.number()) || !sk_skeleton_validate_f(skeleton)) return nullptr;
    return skeleton;
}

SK_SKELETON_HNDL sjv_skeleton_copy_insert_f(SJV_VALUES_HNDL values) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    if (!skeleton) return nullptr;
    // The copy goes at the end because the orientations are looked up as element 0 and must keep
    // that index.
    SK_SKELETON_HNDL copy = dt_data_element_insert_duplicate_e(values, skeleton, -1);
    // The record pointer is taken after the insertion, so none is held across a call that grows
    // the record. When the insertion fails the pose keeps referring to its former skeleton.
    if (copy) values_record_of(values)->skeleton = copy;
    return copy;
}

DT_DATA_HNDL sjv_joints_values_orientation_hndl_get_f(SJV_VALUES_HNDL values) {
    // Kind and element size must both match before the element is accepted, since
    // sjv_joints_values_orientation_ptr_get_f casts its data to uq_quaternion. Anything else
    // counts as a pose without orientations.
    DT_DATA_HNDL orientations = dt_data_element_hndl_get_f(values, 0);
    return dt_data_kind_get_f(orientations) == SJV_DATA_KIND_ORIENTATIONS &&
                   dt_data_element_size_get_f(orientations) == static_cast<int32_t>(sizeof(uq_quaternion))
               ? orientations
               : DT_DATA_HNDL();
}

int16_t sjv_joints_values_orientation_count_get_f(SJV_VALUES_HNDL values) {
    // Joint indices are 16-bit, so the count is capped. Without the cap 40000 elements would wrap
    // to -25536, and loops over the pose would do nothing.
    int32_t n = dt_data_element_count_get_f(sjv_joints_values_orientation_hndl_get_f(values));
    return static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
}

uq_quaternion* sjv_joints_values_orientation_ptr_get_f(SJV_VALUES_HNDL values) {
    DT_DATA_HNDL orientations = sjv_joints_values_orientation_hndl_get_f(values);
    return orientations ? reinterpret_cast<uq_quaternion*>(dt_data_element_index_ptr_get_f(orientations, 0)) : nullptr;
}

void sjv_joints_values_lock(SJV_VALUES_HNDL values) { dt_data_lock(sjv_joints_values_orientation_hndl_get_f(values)); }
void sjv_joints_values_unlock(SJV_VALUES_HNDL values) {
    dt_data_unlock(sjv_joints_values_orientation_hndl_get_f(values));
}

void sjv_joints_values_orientation_set(SJV_VALUES_HNDL values, const uq_quaternion* array) {
    // The number copied comes from the pose, so the caller's array must hold at least that many
    // orientations.
    with_array(values, [&](uq_quaternion* a, int16_t n) { std::memcpy(a, array, sizeof *a * static_cast<size_t>(n)); });
}

void sjv_joint_orientation_set(SJV_VALUES_HNDL values, int16_t joint, const uq_quaternion* q) {
    // A joint outside the pose is ignored. The pointer is used at once, with no other call in
    // between, and the array is not locked for it.
    if (in_pose(sjv_joints_values_orientation_count_get_f(values), joint)) array_of(values)[joint] = *q;
}

// Giving identity for an absent joint lets the evaluation code multiply the result in without a
// test of its own, as identity leaves a product unchanged.
void sjv_joint_orientation_get(SJV_VALUES_HNDL values, int16_t joint, uq_quaternion* out) {
    *out = in_pose(sjv_joints_values_orientation_count_get_f(values), joint) ? array_of(values)[joint] : UQ_IDENTITY;
}

void sjv_joint_orientation_float_set(SJV_VALUES_HNDL values, int16_t joint, const quaternion* q) {
    // The stored value has steps of 1/16384, so reading it back as float gives a close value, not
    // necessarily the same one.
    uq_quaternion u;
    uq_convert_float_to_unit(&u, q);
    sjv_joint_orientation_set(values, joint, &u);
}

void sjv_joint_orientation_float_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out) {
    *out = value_of(values, joint);
}

// Arrays --------------------------------------------------------------------------------------

void skv_joints_orientation_copy(SK_SKELETON_HNDL skeleton, const uq_quaternion* source,
                                 JTS_SELECTION_HNDL source_selection, uq_quaternion* destination,
                                 JTS_SELECTION_HNDL destination_selection) {
    if (!skeleton || !source || !destination) return;
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j)
        if (jts_joint_selection_get_f(source_selection, j) && jts_joint_selection_get_f(destination_selection, j))
            destination[j] = source[j];
}

void sjv_joints_values_orientation_get(SJV_VALUES_HNDL values, uq_quaternion* out, JTS_SELECTION_HNDL selection) {
    // out is indexed by joint, not packed: with joints 1 and 4 selected, out[1] and out[4] are
    // written and the other entries keep what they held.
    with_array(values, [&](uq_quaternion* a, int16_t n) {
        for (int16_t j = 0; j < n; ++j)
            if (jts_joint_selection_get_f(selection, j)) out[j] = a[j];
    });
}

void sjv_joints_orientation_default_get(SK_SKELETON_HNDL skeleton, uq_quaternion* out, JTS_SELECTION_HNDL selection) {
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j)
        if (jts_joint_selection_get_f(selection, j)) skj_joint_orientation_default_get_e(skeleton, j, &out[j]);
}

void sjv_joints_values_default_set(SJV_VALUES_HNDL values, JTS_SELECTION_HNDL selection) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    if (!skeleton) return;
    with_array(values, [&](uq_quaternion* a, int16_t n) {
        // The pose and the skeleton it refers to may differ in length, so the loop stops at the
        // shorter. A pose of 20 joints on a skeleton of 24 gets the first 20 rest orientations.
        for (int16_t j = 0; j < n && j < skj_joint_count_get_f(skeleton); ++j)
            if (jts_joint_selection_get_f(selection, j)) skj_joint_orientation_default_get_e(skeleton, j, &a[j]);
    });
}

void sjv_skeleton_orientation_default_set(SK_SKELETON_HNDL skeleton, const uq_quaternion* array,
                                          JTS_SELECTION_HNDL selection) {
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j)
        if (jts_joint_selection_get_f(selection, j)) skj_joint_orientation_default_set_e(skeleton, j, &array[j]);
    // The height is recalculated once, after the loop, so that it sees all the new rest
    // orientations.
    sk_skeleton_height_calculate(skeleton);
}

void sjv_skeleton_joints_values_default_set(SJV_VALUES_HNDL values, JTS_SELECTION_HNDL selection) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    // The array function below indexes up to the skeleton's joint count and can't see how long the
    // array is, so a shorter pose is refused here. The mirror and range functions that take a pose
    // make the same test.
    if (!skeleton || sjv_joints_values_orientation_count_get_f(values) < skj_joint_count_get_f(skeleton)) return;
    sjv_joints_values_lock(values);
    sjv_skeleton_orientation_default_set(skeleton, array_of(values), selection);
    sjv_joints_values_unlock(values);
}

bool sjv_joints_values_equal_f(SJV_VALUES_HNDL a, SJV_VALUES_HNDL b, JTS_SELECTION_HNDL selection) {
    int16_t n = sjv_joints_values_orientation_count_get_f(a);
    // Both poses need an orientation array, so two poses that lack one compare as unequal.
    if (n != sjv_joints_values_orientation_count_get_f(b) || !array_of(a) || !array_of(b)) return false;
    const uq_quaternion* x = array_of(a);
    const uq_quaternion* y = array_of(b);
    // The comparison is of raw bytes, with no tolerance. A quaternion and its negation are the
    // same rotation but count as different here.
    for (int16_t j = 0; j < n; ++j)
        if (jts_joint_selection_get_f(selection, j) && std::memcmp(&x[j], &y[j], sizeof x[j]) != 0) return false;
    return true;
}

void sjv_joints_orientation_normalize(uq_quaternion* array, int16_t count) {
    for (int16_t j = 0; j < count; ++j) uq_normalize(&array[j]);
}

void sjv_joints_values_orientation_normalize(SJV_VALUES_HNDL values) {
    with_array(values, [](uq_quaternion* a, int16_t n) { sjv_joints_orientation_normalize(a, n); });
}

void sjv_joints_orientation_mirror(SK_SKELETON_HNDL skeleton, uq_quaternion* array, JTS_SELECTION_HNDL selection) {
    if (!skeleton || !array) return;
    // Reflection across x = 0 keeps a turn about x and reverses turns about y and z, so an axis
    // part of (1, 2, 3) becomes (1, -2, -3) and w stays.
    auto reflected = [](const uq_quaternion& q) {
        return uq_quaternion{q.w, {q.axis.x, static_cast<int16_t>(-q.axis.y), static_cast<int16_t>(-q.axis.z)}};
    };
    int16_t count = skj_joint_count_get_f(skeleton);
    for (int16_t j = 0; j < count; ++j) {
        // A joint that is its own mirror is reflected in place. A pair is handled at its lower
        // index: joints 3 and 7 are exchanged at j = 3 and skipped at j = 7, where a second
        // exchange would undo the first. A joint with no valid mirror is left as it is.
        int16_t m = skj_joint_mirror_get_f(skeleton, j);
        if (m == j) {
            if (jts_joint_selection_get_f(selection, j)) array[j] = reflected(array[j]);
        } else if (m >= 0 && m < count && j < m) {
            // array[j] may be overwritten before its twin reads it, so the old value is saved.
            // Each half obeys its own flag: with just j selected, j takes the reflected value of m
            // while m stays unchanged.
            const uq_quaternion kept = array[j];
            if (jts_joint_selection_get_f(selection, j)) array[j] = reflected(array[m]);
            if (jts_joint_selection_get_f(selection, m)) array[m] = reflected(kept);
        }
    }
}

void sjv_joints_values_mirror(SJV_VALUES_HNDL values, JTS_SELECTION_HNDL selection) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    if (!skeleton || sjv_joints_values_orientation_count_get_f(values) < skj_joint_count_get_f(skeleton)) return;
    with_array(values, [&](uq_quaternion* a, int16_t) { sjv_joints_orientation_mirror(skeleton, a, selection); });
}

// Pose evaluation -----------------------------------------------------------------------------

void sjv_joint_transform_matrix_setup(SJV_VALUES_HNDL values, int16_t joint) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    if (!skeleton) return;
    transform_apply(values, skeleton, joint, sk_skeleton_root_joint_get_f(skeleton), 0);
}

void sjv_joint_coord_transform(SJV_VALUES_HNDL values, int16_t joint, const coord3* in, coord3* out, int32_t count) {
    // The push and pop leave the caller's matrix as it was, and starting from identity keeps that
    // matrix out of the result. Without a valid skeleton the matrix stays identity and the points
    // come out untransformed.
    mx_push();
    mx_identity();
    sjv_joint_transform_matrix_setup(values, joint);
    mx_xform(out, count, in);
    mx_pop();
}

void sjv_joint_total_xfms_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out) {
    quaternion total = JV_IDENTITY;
    // The climb meets the joint first and puts each ancestor on the left. For a chain 0, 2, 5 the
    // total grows from q5 to q2 x q5 to q0 x q2 x q5.
    climb(sjv_skeleton_hndl_get_f(values), joint, [&](int16_t k) {
        const quaternion q = value_of(values, k);
        qt_multiply(&total, &q, &total);
    });
    *out = total;
}

void sjv_joint_orientation_xfms_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out) {
    sjv_joint_total_xfms_get(values, joint, out);
}

void sjv_joint_orientation_parent_xfms_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    quaternion total = JV_IDENTITY;
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    // True while the climb is still below the root. climb can't be stopped from inside f, so once
    // the root is met the flag turns the remaining steps into no-ops. For joint 6 in a chain 0, 2,
    // 5, 6 with root 0 the result is q2 x q5.
    bool above_root = joint != root;
    if (above_root)
        climb(skeleton, sk_joint_parent_f(skeleton, joint), [&](int16_t k) {
            if (k == root) above_root = false;
            if (!above_root) return;
            const quaternion q = value_of(values, k);
            qt_multiply(&total, &q, &total);
        });
    *out = total;
}

namespace {
// q_root x (the joint's ancestors below the root).
quaternion parent_turn(SJV_VALUES_HNDL values, int16_t joint) {
    quaternion above, turn;
    sjv_joint_orientation_parent_xfms_get(values, joint, &above);
    // The product above leaves out the root's rotation, so it is put on the left here. For the
    // root itself that product is identity and the result is the root's own rotation.
    const quaternion root = value_of(values, sk_skeleton_root_joint_get_f(sjv_skeleton_hndl_get_f(values)));
    qt_multiply(&turn, &root, &above);
    return turn;
}
} // namespace

void sjv_joint_transformed_offset_get(SJV_VALUES_HNDL values, int16_t joint, coord3* out) {
    // The joint's own rotation takes no part, since its offset lies in the parent's frame. The
    // result is a turned vector from the parent, not a position added up along the chain.
    const quaternion turn = parent_turn(values, joint);
    coord3 o;
    skj_joint_offset_get_e(sjv_skeleton_hndl_get_f(values), joint, &o);
    qt_xform(&turn, out, 1, &o);
}

void sjv_joint_transformed_bounds_get(SJV_VALUES_HNDL values, int16_t joint, coord3 out[2]) {
    // Zeroed first so that a joint without a part yields two zero corners.
    out[0] = out[1] = {0, 0, 0};
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(sjv_skeleton_hndl_get_f(values), joint);
    if (!part) return;
    const quaternion turn = parent_turn(values, joint);
    coord3 bounds[2];
    o3_object_bounds_get(part, bounds);
    // The two corners are turned as plain points and not sorted again into minimum and maximum:
    // half a turn about z takes (1, 2, 3) to (-1, -2, 3). The joint's offset is not added.
    qt_xform(&turn, out, 2, bounds);
}

// Ranges --------------------------------------------------------------------------------------

void sjv_orientation_spread(uq_quaternion* out, uq_quaternion* q, int16_t n) {
    // The vector part of a quaternion is the axis scaled by the sine of half the angle, so it is
    // normalised in float and then scaled back to 2.14 to get a unit axis.
    coord3 axis{q->axis.x / 16384.0f, q->axis.y / 16384.0f, q->axis.z / 16384.0f};
    vector_normalize(&axis);
    const UN_COORD3 unit_axis{static_cast<int16_t>(axis.x * 16384.0f), static_cast<int16_t>(axis.y * 16384.0f),
                              static_cast<int16_t>(axis.z * 16384.0f)};
    // Rounding can carry w just past 1.0, and acos of a value outside -1 to 1 is not a number.
    if (q->w > 16384) q->w = 16384;
    if (q->w < -16384) q->w = -16384;
    // w is the cosine of half the angle. For w = 8192 the cosine is 0.5, the half angle 60 degrees
    // and the whole 120, so n = 3 gives parts of 40 degrees. An n of zero or less divides by 1.
    float angle = static_cast<float>(2.0 * std::acos(q->w / 16384.0));
    angle /= n > 0 ? n : 1;
    uq_rotate(out, angle, &unit_axis);
}

void sjv_joint_range_orientation_spread(SK_SKELETON_HNDL skeleton, uq_quaternion* array,
                                        const JTR_JOINT_RANGE_TYPE* range, uq_quaternion* q) {
    if (range->start_joint < 0 && range->end_joint < 0) return;
    // Equal ends or a missing end joint mean the start joint alone, which takes q whole and
    // without the clamp. The gather functions sort out the cases in the same way, so a spread
    // value is read back from the same joints.
    if (range->end_joint == range->start_joint || range->end_joint < 0) {
        if (skj_joint_valid_f(skeleton, range->start_joint)) array[range->start_joint] = *q;
        return;
    }
    uq_quaternion part;
    // The divisor has to equal the number of joints the walk visits for the parts to add up to q.
    // Over three joints 90 degrees becomes 30 each, and as the parts share an axis, gathering them
    // gives 90 again, within 2.14 rounding.
    sjv_orientation_spread(&part, q, jtr_joint_range_joint_count_get_f(skeleton, range));
    range_walk(skeleton, range, [&](int16_t k) { array[k] = part; });
}

void sjv_joint_range_float_orientation_spread(SK_SKELETON_HNDL skeleton, uq_quaternion* array,
                                              const JTR_JOINT_RANGE_TYPE* range, quaternion* q) {
    // q and -q are the same rotation, but a negative w would be spread the long way round: w =
    // -0.5 means 240 degrees, while its negation means 120 about the opposite axis. The caller's q
    // is changed.
    if (q->w < 0) *q = {-q->w, {-q->axis.x, -q->axis.y, -q->axis.z}};
    uq_quaternion u;
    uq_convert_float_to_unit(&u, q);
    sjv_joint_range_orientation_spread(skeleton, array, range, &u);
}

void sjv_joint_range_orientations_gather(SK_SKELETON_HNDL skeleton, const uq_quaternion* array,
                                         const JTR_JOINT_RANGE_TYPE* range, uq_quaternion* out) {
    if (range->start_joint < 0 && range->end_joint < 0) return;
    if (range->end_joint == range->start_joint || range->end_joint < 0) {
        if (skj_joint_valid_f(skeleton, range->start_joint)) *out = array[range->start_joint];
        return;
    }
    uq_quaternion product = UQ_IDENTITY;
    // Each value goes on the right, so the end joint stands leftmost: a range from 2 to 4 gives
    // a[4] x a[3] x a[2]. The order matters once the joints hold different axes.
    range_walk(skeleton, range, [&](int16_t k) { uq_multiply(&product, &product, &array[k]); });
    *out = product;
}

void sjv_joint_range_float_orientations_gather(SK_SKELETON_HNDL skeleton, const uq_quaternion* array,
                                               const JTR_JOINT_RANGE_TYPE* range, quaternion* out) {
    if (range->start_joint < 0 && range->end_joint < 0) return;
    // The gather leaves u alone when a single start joint is not valid, so identity is the result
    // then. An empty range has already returned with out untouched.
    uq_quaternion u = UQ_IDENTITY;
    sjv_joint_range_orientations_gather(skeleton, array, range, &u);
    uq_convert_unit_to_float(out, &u);
}

void sjv_joint_range_float_orientations_gather_pair(SK_SKELETON_HNDL skeleton, const uq_quaternion* a,
                                                    const uq_quaternion* b, const JTR_JOINT_RANGE_TYPE* range,
                                                    quaternion* out_a, quaternion* out_b) {
    if (range->start_joint < 0 && range->end_joint < 0) return;
    uq_quaternion product_a = UQ_IDENTITY, product_b = UQ_IDENTITY;
    // The cases must stay in step with sjv_joint_range_orientations_gather, so that a pair gives
    // the same results as two separate gathers.
    if (range->end_joint == range->start_joint || range->end_joint < 0) {
        if (skj_joint_valid_f(skeleton, range->start_joint)) {
            product_a = a[range->start_joint];
            product_b = b[range->start_joint];
        }
    } else {
        range_walk(skeleton, range, [&](int16_t k) { uq_multiply_pair(&product_a, &a[k], &product_b, &b[k]); });
    }
    uq_convert_unit_to_float(out_a, &product_a);
    uq_convert_unit_to_float(out_b, &product_b);
}

int16_t sjv_joint_range_walk_get(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, int16_t* joints,
                                 int16_t capacity) {
    // A single joint gives 0 here, although the gather and spread functions do handle it, so
    // callers have to treat that case themselves.
    if (range->start_joint < 0 || range->end_joint < 0 || range->end_joint == range->start_joint) return 0;
    int16_t n = 0;
    bool room = true;
    range_walk(skeleton, range, [&](int16_t k) {
        // When the room runs out the walk goes on without storing. A range of three joints with a
        // capacity of 2 fills both entries and returns -1, so the contents count only when the
        // result isn't negative.
        if (n < capacity)
            joints[n++] = k;
        else
            room = false;
    });
    return room ? n : int16_t{-1};
}

void sjv_skeleton_joints_values_range_orientation_spread(SJV_VALUES_HNDL values, const JTR_JOINT_RANGE_TYPE* range,
                                                         uq_quaternion* q) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    if (!skeleton || sjv_joints_values_orientation_count_get_f(values) < skj_joint_count_get_f(skeleton)) return;
    with_array(values, [&](uq_quaternion* a, int16_t) { sjv_joint_range_orientation_spread(skeleton, a, range, q); });
}

void sjv_skeleton_joints_values_range_orientations_gather(SJV_VALUES_HNDL values, const JTR_JOINT_RANGE_TYPE* range,
                                                          uq_quaternion* out) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    if (!skeleton || sjv_joints_values_orientation_count_get_f(values) < skj_joint_count_get_f(skeleton)) return;
    with_array(values,
               [&](uq_quaternion* a, int16_t) { sjv_joint_range_orientations_gather(skeleton, a, range, out); });
}

namespace {
JTR_JOINT_RANGE_TYPE named_range_of(SJV_VALUES_HNDL values, int16_t joint) {
    // The search result is not tested: the range starts as the joint alone, which the range
    // functions treat as a single joint.
    JTR_JOINT_RANGE_TYPE range{joint, joint};
    sjr_skeleton_joint_range_find_f(sjv_skeleton_hndl_get_f(values), joint, &range);
    return range;
}
} // namespace

void sjv_skeleton_joints_values_orientation_spread(SJV_VALUES_HNDL values, int16_t joint, uq_quaternion* q) {
    const JTR_JOINT_RANGE_TYPE range = named_range_of(values, joint);
    sjv_skeleton_joints_values_range_orientation_spread(values, &range, q);
}

void sjv_skeleton_joints_values_orientations_gather(SJV_VALUES_HNDL values, int16_t joint, uq_quaternion* out) {
    const JTR_JOINT_RANGE_TYPE range = named_range_of(values, joint);
    sjv_skeleton_joints_values_range_orientations_gather(values, &range, out);
}

void sjv_skeleton_joints_values_range_xfms_get(SJV_VALUES_HNDL values, const JTR_JOINT_RANGE_TYPE* range,
                                               quaternion* out) {
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(values);
    // Starts as identity because the gather returns without writing for an empty range or a pose
    // shorter than its skeleton.
    uq_quaternion gathered = UQ_IDENTITY;
    sjv_skeleton_joints_values_range_orientations_gather(values, range, &gathered);
    quaternion total = float_of(gathered);
    // The climb begins above the start joint, since the range already includes it, and goes on
    // through the root. With a chain 0 to 4 and a range from 2 to 4 the result is q0 x q1 x (a[4]
    // x a[3] x a[2]).
    climb(skeleton, sk_joint_parent_f(skeleton, range->start_joint), [&](int16_t k) {
        const quaternion q = value_of(values, k);
        qt_multiply(&total, &q, &total);
    });
    *out = total;
}

// Swing and twist -----------------------------------------------------------------------------

void sjv_joint_orientation_decompose(SJV_VALUES_HNDL values, int16_t joint, quaternion* twist, quaternion* swing) {
    sjv_joint_range_orientation_gather_decompose_axis(values, joint, twist, swing,
                                                      skj_joint_axis_get_f(sjv_skeleton_hndl_get_f(values), joint));
}

void sjv_joint_orientation_decompose_axis(SJV_VALUES_HNDL values, int16_t joint, quaternion* twist, quaternion* swing,
                                          char axis) {
    // Reads this one joint even when it belongs to a named range, so it sees just that joint's
    // share of a spread rotation.
    decompose(value_of(values, joint), axis, twist, swing);
}

void sjv_joint_range_orientation_gather_decompose_axis(SJV_VALUES_HNDL values, int16_t joint, quaternion* twist,
                                                       quaternion* swing, char axis) {
    uq_quaternion gathered;
    // The joint's own value is read first as a fallback, because the gather leaves it untouched
    // when the skeleton can't be resolved or the pose is too short for it.
    sjv_joint_orientation_get(values, joint, &gathered);
    sjv_skeleton_joints_values_orientations_gather(values, joint, &gathered);
    decompose(float_of(gathered), axis, twist, swing);
}
