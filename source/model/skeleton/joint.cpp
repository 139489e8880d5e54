/*
 * Builds, relinks and measures the tree of joints that a skeleton keeps as records in one array.
 * Joints name each other by array index: a parent id upward, a first child id downward and a next
 * sibling id along each child list, so an edit has to leave all three agreeing. New joints start
 * unlinked and are then hung under a parent; moving one means unlinking it first, since linking
 * alone leaves the old list as it was. Each joint also holds an offset from its parent, from which
 * positions are summed, and an index into the skeleton's object directory for its part, from whose
 * bounds axes, lengths and pivots are derived.
 */
#include "skeleton/joint.h"

#include <cmath>
#include <cstdlib>

#include "core/error_manager.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_internal.h"

namespace {

// A joint that is not there counts as a zero offset, so sums and differences of offsets need no
// check of their own.
coord3 offset_of(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r ? r->offset_float : coord3{0, 0, 0};
}

// The next joint of a child list, or -1 at its end and for an id outside the array.
int16_t next_of(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r && skj_joint_valid_f(skeleton, r->next_sibling_id) ? r->next_sibling_id : SKJ_NONE;
}

// Checked like next_of, so walks can trust the id; skj_first_child_get_f hands out the stored id
// unchecked.
int16_t first_of(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r && skj_joint_valid_f(skeleton, r->first_child_id) ? r->first_child_id : SKJ_NONE;
}

coord3 add(coord3 a, coord3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
coord3 sub(coord3 a, coord3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Runs f(child) over a joint's children; the list is cut at the joint count so a damaged
// chain that runs back on itself ends.
template <class F>
void for_each_child_joint(SK_SKELETON_HNDL skeleton, int16_t joint, F f) {
    int16_t count = skj_joint_count_get_f(skeleton);
    int16_t steps = 0;
    // The next sibling is read after f(c) has run, so f may change a child's parent or offset but
    // must not touch its next sibling id.
    for (int16_t c = first_of(skeleton, joint); c != SKJ_NONE && steps < count; c = next_of(skeleton, c), ++steps) f(c);
}

// Takes a joint out of its parent's child list.
void unlink(SK_SKELETON_HNDL skeleton, int16_t joint) {
    // The joint's own parent and sibling ids stay as they were; callers reset them. Does nothing
    // when the joint has no parent record.
    int16_t parent = sk_joint_parent_f(skeleton, joint);
    SK_JOINT_TYPE* p = sk_joint_get_f(skeleton, parent);
    if (!p) return;
    int16_t after = next_of(skeleton, joint);
    if (p->first_child_id == joint) {
        p->first_child_id = after;
        return;
    }
    int16_t count = skj_joint_count_get_f(skeleton);
    // Lists are linked one way only, so the sibling before the joint has to be searched for. With
    // children 4, 5, 6 and joint 5, the walk stops at 4 and points it to 6.
    for (int16_t k = first_of(skeleton, parent), steps = 0; k != SKJ_NONE && steps < count;
         k = next_of(skeleton, k), ++steps) {
        if (sk_joint_get_f(skeleton, k)->next_sibling_id == joint) {
            sk_joint_get_f(skeleton, k)->next_sibling_id = after;
            return;
        }
    }
}

O3_OBJECT_3D_HNDL part_of(SK_SKELETON_HNDL skeleton, int16_t joint) {
    return skj_joint_object_3d_get_f(skeleton, joint);
}

} // namespace

bool skj_skeleton_joint_valid_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    return joint >= 0 && joint < skj_joint_count_get_f(skeleton);
}
bool skj_joint_valid_f(SK_SKELETON_HNDL skeleton, int16_t joint) { return skj_skeleton_joint_valid_f(skeleton, joint); }

int16_t skj_joint_count_get_f(SK_SKELETON_HNDL skeleton) {
    // Joint ids are 16 bits wide, so the count is capped at the largest id type value instead of
    // wrapping to a negative number.
    int32_t n = dt_data_element_count_get_f(sk_joint_array_get_f(skeleton));
    return static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
}

int16_t skj_joints_orientation_active_count_get_f(SK_SKELETON_HNDL skeleton) { return skj_joint_count_get_f(skeleton); }

int16_t skj_joint_parent_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t* parent) {
    DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
    dt_data_lock(joints);
    *parent = sk_joint_parent_f(skeleton, joint);
    dt_data_unlock(joints);
    return 0;
}

int16_t skj_first_child_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r ? r->first_child_id : SKJ_NONE;
}

// Writes the head of the list only; the child's parent id and sibling link are the caller's to
// set. skj_joint_parent_set_e does all three.
void skj_first_child_set(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t child) {
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint)) r->first_child_id = child;
}

int16_t skj_next_sibling_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r ? r->next_sibling_id : SKJ_NONE;
}

// A missing joint answers the identity rotation, 16384 being one in these fixed-point values.
int16_t skj_joint_orientation_default_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, uq_quaternion* out) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    *out = r ? r->default_orientation : uq_quaternion{16384, {0, 0, 0}};
    return 0;
}

// Like the other setters here, ignores a joint that is not there and still returns 0, so the
// result does not tell whether anything was stored.
int16_t skj_joint_orientation_default_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const uq_quaternion* q) {
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint)) r->default_orientation = *q;
    return 0;
}

int16_t skj_joint_offset_units_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3* out) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    *out = r ? r->offset_units : UN_COORD3{0, 0, 0};
    return 0;
}

// The unit offset and the float offset are separate fields. This writes the first and
// skj_joint_offset_set_e the second, neither converting to the other, so a caller that changes one
// has to keep the other in step.
int16_t skj_joint_offset_units_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const UN_COORD3* offset) {
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint)) r->offset_units = *offset;
    return 0;
}

int16_t skj_joint_offset_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    *out = offset_of(skeleton, joint);
    return 0;
}

int16_t skj_joint_offset_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3* offset) {
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint)) r->offset_float = *offset;
    return 0;
}

int16_t skj_joint_mirror_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r ? r->mirror : SKJ_NONE;
}

// A missing joint answers the same axis that skj_joints_create_f gives a new one.
sk_joint_axis_type skj_joint_axis_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r ? r->axis : static_cast<sk_joint_axis_type>(SK_JOINT_AXIS_POS_Y);
}

int16_t skj_joint_axis_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, sk_joint_axis_type axis) {
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint)) r->axis = axis;
    return 0;
}

// The joint stores an index into the skeleton's object directory, not a handle; a negative index
// means it has no part, and null is returned.
O3_OBJECT_3D_HNDL skj_joint_object_3d_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    if (!r || r->object_id < 0) return nullptr;
    DT_DATA_HNDL part = dt_data_element_hndl_get_f(sk_object_directory_get_f(skeleton), r->object_id);
    // A part of another layout (a damaged file) is not followed: no bounds are read past its end.
    if (!dt_data_directory_validate_f(part, nullptr) || (*part)->fixed_size < O3_OBJECT_FIXED_SIZE) return nullptr;
    return part.as<O3_OBJECT_3D_TYPE_STRUCT>();
}

// Appends n unlinked joints with consecutive ids and returns the first: with 10 joints and n = 3
// it returns 10, and the new ones are 10, 11 and 12. Callers hang them in the tree with
// skj_joint_parent_set_e.
int16_t skj_joints_create_f(SK_SKELETON_HNDL skeleton, int16_t n) {
    DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
    // An error already pending stops the work here, because the result at the end is judged by
    // whether any error has occurred and an old one would read as a failure of this call.
    if (em_error_occurred_f() || n < 1) return SKJ_NONE;
    if (!joints) {
        sk_skeleton_damaged_report();
        return SKJ_NONE;
    }
    // Held in 32 bits so that adding n cannot overflow before the limit is tested.
    const int32_t count = dt_data_element_count_get_f(joints);
    if (count + n > SKJ_JOINT_COUNT_MAX) {
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return SKJ_NONE;
    }
    // Sized once: appended one at a time, each growth moves the whole array.
    if (dt_data_element_count_set_e(joints, count + n)) return SKJ_NONE;
    // Taken after the resize, which may move the array, and used only in the loop below, before
    // anything else is added to the skeleton.
    auto* records = reinterpret_cast<SK_JOINT_TYPE*>(dt_data_element_index_ptr_get_f(joints, count));
    for (int32_t i = 0; i < n; ++i) {
        SK_JOINT_TYPE r{};
        r.id = static_cast<int16_t>(count + i);
        r.parent_id = r.first_child_id = r.next_sibling_id = SKJ_NONE;
        r.default_orientation = {16384, {0, 0, 0}};
        r.object_id = SKJ_NONE;
        // A joint that is its own mirror has no twin; skj_joint_start_of_main_branch_get_f relies
        // on this to tell the middle of the body from a side.
        r.mirror = r.id;
        r.axis = SK_JOINT_AXIS_POS_Y;
        records[i] = r;
    }
    skj_joint_limits_append_e(skeleton, n);
    // The last first, so that the names grow once.
    const char empty[SKJ_JOINT_NAME_SIZE] = {};
    // With ids 10 to 12 new, 12 is written first, then 11 and 10.
    for (int32_t id = count + n - 1; id >= count && !em_error_occurred_f(); --id)
        skj_skeleton_joint_data_set_e(skeleton, static_cast<int16_t>(id), SKJ_DATA_KIND_JOINT_NAME, sizeof empty,
                                      empty);
    return em_error_occurred_f() ? SKJ_NONE : static_cast<int16_t>(count);
}

int16_t skj_joint_create_f(SK_SKELETON_HNDL skeleton) { return skj_joints_create_f(skeleton, 1); }

// Puts a new joint between the joint and all its children. If 3 has children 4 and 5 and the new
// joint is 9, then 3 has the one child 9, and 9 has 4 and 5.
int16_t skj_joint_insert_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    // Tested before the creation, or a bad id would leave a new joint in the array with nothing to
    // hang it on.
    if (!skj_joint_valid_f(skeleton, joint)) return SKJ_NONE;
    int16_t added = skj_joint_create_f(skeleton);
    if (added == SKJ_NONE) return SKJ_NONE;
    DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
    dt_data_lock(joints);
    int16_t children = sk_joint_get_f(skeleton, joint)->first_child_id;
    // Emptied before the new joint is linked; skj_joint_parent_set_e would otherwise make the old
    // children its siblings.
    sk_joint_get_f(skeleton, joint)->first_child_id = SKJ_NONE;
    skj_joint_parent_set_e(skeleton, added, joint);
    sk_joint_get_f(skeleton, added)->first_child_id = children;
    // The children's sibling links are still right, as the whole list moved at once; only their
    // parent ids need changing.
    for_each_child_joint(skeleton, added, [&](int16_t c) { sk_joint_get_f(skeleton, c)->parent_id = added; });
    dt_data_unlock(joints);
    return added;
}

// Puts the joint at the head of the parent's child list, so children added as 4 and then 5 are
// listed 5, 4. The joint must not be in a list already: nothing is unlinked here, and its sibling
// link is overwritten. With a parent that does not exist only the parent id is stored.
int16_t skj_joint_parent_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t parent) {
    SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    if (!r) return 0;
    DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
    dt_data_lock(joints);
    r->parent_id = parent;
    if (SK_JOINT_TYPE* p = sk_joint_get_f(skeleton, parent)) {
        r->next_sibling_id = p->first_child_id;
        p->first_child_id = joint;
    }
    dt_data_unlock(joints);
    return 0;
}

// Moves a joint with everything below it under another parent and keeps its total offset. If that
// total is (0, 10, 0) and the new parent's is (0, 4, 0), the joint's own offset becomes (0, 6, 0).
// The new parent must not be the joint or lie below it, or the links would form a loop.
int16_t skj_joint_parent_change_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t parent) {
    if (!skj_joint_valid_f(skeleton, joint)) return 0;
    coord3 total;
    // Summed while the old parent chain still stands; after the relinking it could no longer be
    // had.
    skj_joint_total_offset_get(skeleton, joint, &total);
    DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
    dt_data_lock(joints);
    if (sk_joint_parent_f(skeleton, joint) != SKJ_NONE) unlink(skeleton, joint);
    // Neither call around this clears the link when the new parent is none, and the joint would go
    // on pointing at its former siblings.
    sk_joint_get_f(skeleton, joint)->next_sibling_id = SKJ_NONE;
    skj_joint_parent_set_e(skeleton, joint, parent);
    dt_data_unlock(joints);
    // Stays zero when there is no new parent, so the joint's offset becomes its whole total.
    coord3 above{0, 0, 0};
    if (skj_joint_valid_f(skeleton, parent)) skj_joint_total_offset_get(skeleton, parent, &above);
    sk_joint_offset_both_set(skeleton, joint, sub(total, above));
    return 0;
}

// Takes one joint out of the tree and gives its children to its parent, in the same place in the
// list and with the same total offsets. A joint without a valid parent, such as the root, is left
// alone.
int16_t skj_joint_remove_from_hierarchy_e(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int16_t parent = sk_joint_parent_f(skeleton, joint);
    if (!skj_joint_valid_f(skeleton, parent)) return 0;
    DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
    dt_data_lock(joints);
    const SK_JOINT_TYPE removed = *sk_joint_get_f(skeleton, joint);
    int16_t last_child = SKJ_NONE;
    for_each_child_joint(skeleton, joint, [&](int16_t c) {
        SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, c);
        r->parent_id = parent;
        // The removed joint no longer adds its offset to the sum on the way to the root, so each
        // child takes it over, in both the float and the unit form.
        r->offset_float = add(r->offset_float, removed.offset_float);
        r->offset_units = {static_cast<int16_t>(r->offset_units.x + removed.offset_units.x),
                           static_cast<int16_t>(r->offset_units.y + removed.offset_units.y),
                           static_cast<int16_t>(r->offset_units.z + removed.offset_units.z)};
        last_child = c;
    });
    int16_t first_child = first_of(skeleton, joint);
    // Splices the children in by way of unlink. With siblings 2, 5, 8 and joint 5 having children
    // 6 and 7, 7 is pointed to 8 and 5 to 6; unlink then points 2 to what follows 5, giving 2, 6,
    // 7, 8. The joint's sibling must be read before it is overwritten.
    if (last_child != SKJ_NONE) {
        // The children take the joint's place in the parent's list.
        sk_joint_get_f(skeleton, last_child)->next_sibling_id = next_of(skeleton, joint);
        sk_joint_get_f(skeleton, joint)->next_sibling_id = first_child;
    }
    unlink(skeleton, joint);
    SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    // The record stays in the array, so no other joint's id shifts; its parent id still names the
    // former parent.
    r->first_child_id = SKJ_NONE;
    r->next_sibling_id = SKJ_NONE;
    dt_data_unlock(joints);
    return 0;
}

// Writes both directions so that twins name each other. Passing the same id twice makes the joint
// its own mirror, the state of a joint without a twin.
int16_t skj_joint_mirror_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t twin) {
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint)) r->mirror = twin;
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, twin)) r->mirror = joint;
    return 0;
}

int16_t skj_joint_object_3d_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, O3_OBJECT_3D_HNDL part) {
    DT_DATA_HNDL objects = sk_object_directory_get_f(skeleton);
    SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    if (!r || !objects) return 0;
    int16_t object_id = r->object_id;
    if (object_id >= dt_data_element_count_get_f(objects)) object_id = SKJ_NONE; // a damaged index is not followed
    DT_DATA_HNDL record = part.as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (object_id == SKJ_NONE) {
        // Errors are counted before and after because an earlier one may still be pending; only a
        // new one means the insertion failed, and the joint then keeps no part. On success the new
        // part is the last in the directory.
        int16_t before = em_error_count_get_f();
        dt_data_element_hndl_insert_e(objects, record, -1);
        if (em_error_count_get_f() == before)
            sk_joint_get_f(skeleton, joint)->object_id = static_cast<int16_t>(dt_data_element_count_get_f(objects) - 1);
        return 0;
    }
    DT_DATA_HNDL old = dt_data_element_hndl_get_f(objects, object_id);
    // Must come before the disposal below, which would otherwise give up the very part about to be
    // stored.
    if (old == record) return 0;
    dt_data_dispose(old);
    // The new part takes the old one's slot, so the joint's index stays right.
    dt_data_elements_set(objects, &record, object_id, 1);
    return 0;
}

int16_t skj_joint_num_children_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int16_t n = 0;
    for_each_child_joint(skeleton, joint, [&](int16_t) { ++n; });
    return n;
}

// Returns how many steps up the ancestor lies: 1 for the parent, 2 for the grandparent. 0 means it
// is not an ancestor, and a joint is not its own.
int16_t skj_joint_ancestor_check_f(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t ancestor) {
    if (joint == ancestor) return 0;
    const sk_joint_records records(skeleton);
    int16_t k = joint;
    // No chain can be longer than the number of joints, so a damaged one that loops ends here.
    for (int16_t steps = 1; steps <= records.count(); ++steps) {
        k = records.parent(k);
        if (k < 0) return 0;
        if (k == ancestor) return steps;
    }
    return 0;
}

// Sums the offsets from the joint up to and including the root's; rotations play no part. An
// invalid joint gives zero, and the step limit ends a looping parent chain.
void skj_joint_total_offset_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    coord3 total{0, 0, 0};
    int16_t count = skj_joint_count_get_f(skeleton);
    for (int16_t k = joint, steps = 0; skj_joint_valid_f(skeleton, k) && steps < count;
         k = sk_joint_parent_f(skeleton, k), ++steps)
        total = add(total, offset_of(skeleton, k));
    *out = total;
}

// The vector leads from the first joint to the second; an invalid joint counts as lying at the
// origin.
void skj_total_offset_between_joints_get(SK_SKELETON_HNDL skeleton, int16_t from, int16_t to, coord3* out) {
    coord3 a, b;
    skj_joint_total_offset_get(skeleton, from, &a);
    skj_joint_total_offset_get(skeleton, to, &b);
    *out = sub(b, a);
}

float skj_joint_offset_length_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    coord3 o = offset_of(skeleton, joint);
    return vector_length(&o);
}

int16_t skj_joint_offset_model_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    coord3 o = offset_of(skeleton, joint);
    float f = sk_skeleton_unitize_scale_factor_get_f(skeleton);
    *out = {o.x * f, o.y * f, o.z * f};
    return 0;
}

bool skj_joint_axis_equal_f(int16_t joint_a, int16_t joint_b, SK_SKELETON_HNDL skeleton_a,
                            SK_SKELETON_HNDL skeleton_b) {
    return skj_joint_axis_get_f(skeleton_a, joint_a) == skj_joint_axis_get_f(skeleton_b, joint_b);
}

void skj_reference_axis_get(sk_joint_axis_type axis, coord3* out) {
    float v[3] = {0, 0, 0};
    // Axes 0 to 2 are positive x, y and z, and 3 to 5 their negatives, so the remainder by 3 gives
    // the component: axis 4 becomes (0, -1, 0). A value out of range gives the zero vector.
    if (axis >= 0 && axis < SK_JOINT_AXIS_COUNT) v[axis % 3] = axis < 3 ? 1.0f : -1.0f;
    *out = {v[0], v[1], v[2]};
}

void skj_joint_axis_reference_float_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    skj_reference_axis_get(skj_joint_axis_get_f(skeleton, joint), out);
}

void skj_joint_axis_reference_get(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3* out) {
    coord3 v;
    skj_joint_axis_reference_float_get(skeleton, joint, &v);
    *out = {static_cast<int16_t>(v.x * 16384), static_cast<int16_t>(v.y * 16384), static_cast<int16_t>(v.z * 16384)};
}

void skj_axis_twist_get(sk_joint_axis_type axis, coord3* out) {
    // Each entry is perpendicular to its axis: z for x, x for y, y for z. The second row is the
    // first one negated, for the negative axes.
    static constexpr coord3 twists[SK_JOINT_AXIS_COUNT] = {{0, 0, 1},  {1, 0, 0},  {0, 1, 0},
                                                           {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}};
    *out = axis >= 0 && axis < SK_JOINT_AXIS_COUNT ? twists[static_cast<int>(axis)] : coord3{0, 0, 0};
}

void skj_joint_axes_h_and_v_get(SK_SKELETON_HNDL skeleton, int16_t joint, sk_joint_axis_type* h,
                                sk_joint_axis_type* v) {
    // Each pair holds the two axes other than the joint's own; for positive y they are x and z.
    // The negative axes use the same pairs with 3 added.
    static constexpr sk_joint_axis_type hv[SK_JOINT_AXIS_COUNT][2] = {{2, 1}, {0, 2}, {0, 1}, {5, 4}, {3, 5}, {3, 4}};
    sk_joint_axis_type axis = skj_joint_axis_get_f(skeleton, joint);
    // Leaves both results unwritten, so the caller has to give them a value beforehand.
    if (axis < 0 || axis >= SK_JOINT_AXIS_COUNT) return;
    *h = hv[static_cast<int>(axis)][0];
    *v = hv[static_cast<int>(axis)][1];
}

void skj_joint_twist_axis_float_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    skj_joint_axis_reference_float_get(skeleton, joint, out);
    int16_t child = first_of(skeleton, joint);
    if (child == SKJ_NONE) return;
    coord3 o = offset_of(skeleton, child);
    // An offset this close to zero has no usable direction to normalize, so the reference axis set
    // above stands, as it does for a joint without children. Where there are several children,
    // only the first counts.
    if (std::fabs(o.x) > 1e-4f || std::fabs(o.y) > 1e-4f || std::fabs(o.z) > 1e-4f) {
        vector_normalize(&o);
        *out = o;
    }
}

void skj_joint_twist_axis_get(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3* out) {
    coord3 v;
    skj_joint_twist_axis_float_get(skeleton, joint, &v);
    *out = sk_units_from_float_f(v);
}

sk_joint_axis_type skj_joint_axis_guess_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    O3_OBJECT_3D_HNDL part = part_of(skeleton, joint);
    if (!part) return skj_joint_axis_get_f(skeleton, joint);
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(part, b);
    // The two bounds added give twice the distance of the part's centre from the joint's origin,
    // so the axis chosen is the one along which the part reaches furthest to one side. With x from
    // -2000 to 2000, y from -1000 to 9000 and z from -1500 to 1500 the sums are 0, 8000 and 0, and
    // the guess is positive y.
    int32_t sx = std::abs(b[1].x + b[0].x), sy = std::abs(b[1].y + b[0].y), sz = std::abs(b[1].z + b[0].z);
    int axis = sx > sy ? (sx > sz ? 0 : 2) : (sy > sz ? 1 : 2);
    const int16_t maxima[3] = {b[1].x, b[1].y, b[1].z};
    return static_cast<sk_joint_axis_type>(maxima[axis] > 0 ? axis : axis + 3);
}

// Gives the two ends of a line that stands for the joint. With exactly one child it runs from the
// joint to that child; otherwise it runs through the middle of the part's bounds along the joint's
// axis.
void skj_joint_sticks_get(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3 out[2]) {
    if (skj_joint_num_children_get_f(skeleton, joint) == 1) {
        out[0] = {0, 0, 0};
        skj_joint_offset_units_get_e(skeleton, first_of(skeleton, joint), &out[1]);
        return;
    }
    O3_OBJECT_3D_HNDL part = part_of(skeleton, joint);
    sk_joint_axis_type axis = skj_joint_axis_get_f(skeleton, joint);
    // The ends are left unwritten here, so callers have to fill them beforehand.
    if (!part || axis < 0 || axis >= SK_JOINT_AXIS_COUNT) return;
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(part, b);
    const int16_t mid[3] = {static_cast<int16_t>((b[0].x + b[1].x) / 2), static_cast<int16_t>((b[0].y + b[1].y) / 2),
                            static_cast<int16_t>((b[0].z + b[1].z) / 2)};
    for (int end = 0; end < 2; ++end) {
        int16_t v[3] = {mid[0], mid[1], mid[2]};
        const int16_t bound[3] = {b[end].x, b[end].y, b[end].z};
        // Only the component along the axis goes to the bound. With x from -100 to 300, y from 0
        // to 800, z from -50 to 50 and a y axis, the ends are (100, 0, 0) and (100, 800, 0).
        v[axis % 3] = bound[axis % 3];
        out[end] = {v[0], v[1], v[2]};
    }
}

void skj_joint_offset_from_geometry_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    float v[3] = {0, 0, 0};
    O3_OBJECT_3D_HNDL part = part_of(skeleton, joint);
    sk_joint_axis_type axis = skj_joint_axis_get_f(skeleton, joint);
    if (part && axis >= 0 && axis < SK_JOINT_AXIS_COUNT) {
        UN_COORD3 b[2];
        o3_object_unit_bounds_get(part, b);
        const float lo[3] = {b[0].x / 16384.0f, b[0].y / 16384.0f, b[0].z / 16384.0f};
        const float hi[3] = {b[1].x / 16384.0f, b[1].y / 16384.0f, b[1].z / 16384.0f};
        int a = axis % 3;
        // A positive axis takes the far end of the part and a negative one the near end. With y
        // bounds of -2048 and 8192, positive y gives 0.5 and negative y gives -0.125; the other
        // components stay zero, as does the whole result without a part.
        v[a] = axis < 3 ? std::max(lo[a], hi[a]) : std::min(lo[a], hi[a]);
    }
    *out = {v[0], v[1], v[2]};
}

float skj_joint_length_from_geometry_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    coord3 v;
    skj_joint_offset_from_geometry_get(skeleton, joint, &v);
    return vector_length(&v);
}

// The pivot is the centre of the part's bounds. A joint without a part gives the origin and still
// returns true.
bool skj_pivot_point_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    *out = {0, 0, 0};
    if (O3_OBJECT_3D_HNDL part = part_of(skeleton, joint)) {
        coord3 b[2];
        o3_object_bounds_get(part, b);
        *out = {(b[0].x + b[1].x) / 2, (b[0].y + b[1].y) / 2, (b[0].z + b[1].z) / 2};
    }
    return true;
}

// Shifts the part so that the centre of its bounds falls on the pivot. When the joint moves too,
// it goes the opposite way by the same amount, so the part keeps its place in the whole figure.
void skj_joint_pivot_point_set(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3* pivot, bool move_joint) {
    O3_OBJECT_3D_HNDL part = part_of(skeleton, joint);
    if (!part) return;
    coord3 current;
    skj_pivot_point_get_f(skeleton, joint, &current);
    const coord3 d = sub(*pivot, current);
    o3_part_object_translate(part, &d);
    if (!move_joint) return;
    sk_joint_offset_both_set(skeleton, joint, sub(offset_of(skeleton, joint), d));
    // The children make up for the joint's move and keep their total offsets. For a shift of (0,
    // -2, 0), a joint at (0, 5, 0) goes to (0, 7, 0) and its child from (0, 4, 0) to (0, 2, 0):
    // the sum is 9 before and after.
    for_each_child_joint(skeleton, joint,
                         [&](int16_t c) { sk_joint_offset_both_set(skeleton, c, add(offset_of(skeleton, c), d)); });
}

// Returns -1 or 1 when the joint's offset and its twin's have opposite signs on some axis, else 0.
// A joint that is its own mirror gives 0, as a square is not negative. Where several axes differ,
// z wins over y and y over x. A skeleton turned about y has its x and z signs reversed, while y is
// unaffected.
int16_t joint_side_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const coord3 o = offset_of(skeleton, joint);
    const coord3 m = offset_of(skeleton, skj_joint_mirror_get_f(skeleton, joint));
    const bool flip = sk_skeleton_rotate_y_get_f(skeleton) != 0.0f;
    int16_t side = 0;
    if (o.x * m.x < 0) side = static_cast<int16_t>((o.x < 0 ? -1 : 1) * (flip ? -1 : 1));
    if (o.y * m.y < 0) side = o.y < 0 ? -1 : 1;
    if (o.z * m.z < 0) side = static_cast<int16_t>((o.z < 0 ? -1 : 1) * (flip ? -1 : 1));
    return side;
}

// Walks down from the root towards the joint and returns the first joint on the way that has a
// twin. If 0 and 1 are their own mirrors, 4 is paired with 7, and 5 lies below 4, then 5 gives 4.
// A joint without a twin, or one not below the root, gives none.
int16_t skj_joint_start_of_main_branch_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    if (joint == SKJ_NONE) return SKJ_NONE;
    int16_t twin = skj_joint_mirror_get_f(skeleton, joint);
    if (twin == joint || twin == SKJ_NONE) return SKJ_NONE;
    int16_t count = skj_joint_count_get_f(skeleton);
    int16_t current = sk_skeleton_root_joint_get_f(skeleton);
    for (int16_t steps = 0; steps <= count; ++steps) {
        if (!skj_joint_valid_f(skeleton, current)) return SKJ_NONE;
        if (skj_joint_mirror_get_f(skeleton, current) != current) return current;
        int16_t next = SKJ_NONE;
        // Picks the one child that is the joint or lies above it; finding none ends the walk on
        // the next round.
        for_each_child_joint(skeleton, current, [&](int16_t c) {
            if (next == SKJ_NONE && (c == joint || skj_joint_ancestor_check_f(skeleton, joint, c) > 0)) next = c;
        });
        current = next;
    }
    return SKJ_NONE;
}

int16_t skj_joint_side_guess_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int16_t start = skj_joint_start_of_main_branch_get_f(skeleton, joint);
    if (start == SKJ_NONE) return 0;
    int16_t side = joint_side_get_f(skeleton, start);
    if (side != 0) return side;
    // The start of the branch may have no axis on which it and its twin differ in sign, so its
    // first child is tried before the answer is left at 0.
    int16_t child = first_of(skeleton, start);
    return child == SKJ_NONE ? 0 : joint_side_get_f(skeleton, child);
}
