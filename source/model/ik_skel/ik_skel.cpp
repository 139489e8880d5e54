#include "ik_skel/ik_skel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "ik_skel/ik_skel_internal.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr quaternion IK_IDENTITY{1, {0, 0, 0}};

struct IK_SKEL_MODULE {
    boolean limited = 1;
    skj_joint_name_type name{};
};
IK_SKEL_MODULE ik_skel_module;

// The subtree below joint j; budget bounds the visits so that no walk runs on forever.
void ik_walk(IK_SKEL* skel, skel_traverse_function callback, int16_t post_order, void* args, int16_t j,
             int32_t& budget) {
    if (--budget < 0) return;
    if (!post_order) callback(IK_EVENT_JOINT, skel, j, args);
    const int16_t first = skj_first_child_get_f(skel->skeleton, j);
    if (ik_joint_valid(skel, first)) {
        if (skj_next_sibling_get_f(skel->skeleton, first) < 0) {
            ik_walk(skel, callback, post_order, args, first, budget);
        } else {
            for (int16_t c = first; ik_joint_valid(skel, c) && budget > 0;
                 c = skj_next_sibling_get_f(skel->skeleton, c)) {
                callback(IK_EVENT_PUSH, skel, -1, args);
                ik_walk(skel, callback, post_order, args, c, budget);
                callback(IK_EVENT_POP, skel, -1, args);
            }
        }
    }
    if (post_order) callback(IK_EVENT_JOINT, skel, j, args);
}

// The joint's own value (no range gathering) as a float quaternion.
quaternion ik_own_value(const IK_SKEL* skel, int16_t joint) {
    quaternion q;
    sjv_joint_orientation_float_get(skel->joints_values, joint, &q);
    return q;
}

// The joint's matrix relative to its parent: its own rotation, then its offset.
void ik_local_matrix(const IK_SKEL* skel, int16_t joint, matrix out) {
    const quaternion q = ik_own_value(skel, joint);
    qt_to_mx(out, &q);
    coord3 offset;
    skj_joint_offset_get_e(skel->skeleton, joint, &offset);
    out[3][0] = offset.x;
    out[3][1] = offset.y;
    out[3][2] = offset.z;
}

void ik_xform_refresh(int16_t event, IK_SKEL* skel, int16_t joint, void*) {
    if (event != IK_EVENT_JOINT) return;
    const int16_t parent = skel_get_parent(skel, joint);
    if (ik_joint_valid(skel, parent))
        mx_load(skel->xforms[parent]);
    else
        mx_identity();
    matrix local;
    ik_local_matrix(skel, joint, local);
    mx_multiply(local);
    mx_get(skel->xforms[joint]);
}

SKELPIVOT* ik_pivot_at(const IK_SKEL* skel, int16_t index) {
    if (!skel->pivots || index < 0 || index >= skel->pivots->count) return nullptr;
    return static_cast<SKELPIVOT*>(skel->pivots->items[index]);
}

int16_t ik_pivot_index(const IK_SKEL* skel, int16_t joint) {
    for (int16_t i = 0; const SKELPIVOT* p = ik_pivot_at(skel, i); ++i)
        if (p->joint == joint) return i;
    return -1;
}

void ik_pivot_store(IK_SKEL* skel, SKELPIVOT* pivot) {
    pivot->position = {0, 0, 0};
    skel_locate(skel, pivot->joint, &pivot->position);
    skel_orientation(skel, pivot->joint, &pivot->orientation);
}

} // namespace

// Shared -------------------------------------------------------------------------------------

bool ik_joint_valid(const IK_SKEL* skel, int16_t joint) {
    return skel->skeleton && joint >= 0 && joint < skj_joint_count_get_f(skel->skeleton);
}

bool ik_bit_get(const uint32_t* mask, int16_t joint) {
    return joint >= 0 && joint < BM_BIT_COUNT && (mask[joint / 32] >> (joint % 32) & 1u) != 0;
}

void ik_bit_set(uint32_t* mask, int16_t joint, bool on) {
    if (joint < 0 || joint >= BM_BIT_COUNT) return;
    const uint32_t bit = uint32_t{1} << (joint % 32);
    mask[joint / 32] = on ? mask[joint / 32] | bit : mask[joint / 32] & ~bit;
}

IK_JOINT_INFO ik_settings_default() {
    IK_JOINT_INFO info{};
    info.weight = 1.0f;
    return info;
}

IK_JOINT_INFO ik_settings_get(const IK_SKEL* skel, int16_t joint) {
    IK_JOINT_INFO info;
    return skel_get_joint(skel, joint, &info) ? info : ik_settings_default();
}

bool ik_ui_flag(const IK_SKEL* skel, int16_t joint, int16_t flag) {
    bitmask_type mask;
    skel_get_ui(skel, joint, mask);
    return ik_bit_get(mask, flag);
}

// Filling ------------------------------------------------------------------------------------

bool skel_fill(IK_SKEL* skel, SK_SKELETON_HNDL skeleton, SJV_VALUES_HNDL values, boolean limits) {
    skel_empty(skel);
    if (!skeleton || !values) return false;
    const int16_t count = skj_joint_count_get_f(skeleton);
    if (count > IK_MAX_JOINTS) {
        em_error_report_with_string("The figure has %d joints; posing by dragging takes figures of at most %d", count,
                                    IK_MAX_JOINTS);
        return false;
    }
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    if (count > 0 && (root < 0 || root >= count || !sk_skeleton_tree_check_f(skeleton))) {
        em_error_report(1, EM_MANAGER_SKELETON); // the skeleton is damaged
        return false;
    }
    skel->skeleton = skeleton;
    skel->joints_values = values;
    BM_ALL(skel->drag_mask);
    std::fill(skel->var_index, skel->var_index + IK_SLOTS, int16_t{-1});
    for (int16_t j = 0; j < count; ++j) {
        IK_JOINT_INFO info = ik_settings_default();
        JTR_JOINT_RANGE_TYPE range;
        if (sjr_skeleton_joint_range_find_f(skeleton, j, &range) && range.start_joint != j) {
            bitmask_type ui{};
            ik_bit_set(ui, IK_UI_RANGE_INTERIOR, true);
            std::memcpy(info.ui_mask, ui, sizeof ui);
            ik_bit_set(skel->drag_mask, j, false);
        }
        if (!skel_set_joint(skel, j, &info)) {
            skel_empty(skel);
            return false;
        }
    }
    skel_limits(skel, limits);
    if (!skel_init_pivots(skel)) {
        skel_empty(skel);
        return false;
    }
    return true;
}

void skel_empty(IK_SKEL* skel) {
    ik_handles_release(skel);
    skel_free_pivots(skel);
    *skel = IK_SKEL{};
}

// Walk -----------------------------------------------------------------------------------------

void skel_traverse(IK_SKEL* skel, skel_traverse_function callback, int16_t post_order, void* args) {
    if (!skel->skeleton) return;
    callback(IK_EVENT_PUSH, skel, -1, args);
    const int16_t root = skel_get_root(skel);
    int32_t budget = skel_get_num_joints(skel);
    if (ik_joint_valid(skel, root)) ik_walk(skel, callback, post_order, args, root, budget);
    callback(IK_EVENT_POP, skel, -1, args);
}

// Joints and values ------------------------------------------------------------------------------

int16_t skel_get_phantom(const IK_SKEL*) { return IK_PHANTOM; }

int16_t skel_get_root(const IK_SKEL* skel) {
    return skel->skeleton ? sk_skeleton_root_joint_get_f(skel->skeleton) : -1;
}

int16_t skel_get_parent(const IK_SKEL* skel, int16_t joint) {
    if (!ik_joint_valid(skel, joint)) return -1;
    if (joint == skel_get_root(skel)) return IK_PHANTOM;
    int16_t parent = -1;
    skj_joint_parent_get_e(skel->skeleton, joint, &parent);
    return parent;
}

int16_t skel_get_num_joints(const IK_SKEL* skel) { return skel->skeleton ? skj_joint_count_get_f(skel->skeleton) : 0; }

const char* skel_joint_name(const IK_SKEL* skel, int16_t joint) {
    ik_skel_module.name[0] = 0;
    if (ik_joint_valid(skel, joint)) skj_joint_internal_name_get_e(skel->skeleton, joint, ik_skel_module.name);
    return ik_skel_module.name;
}

void skel_get_offset(const IK_SKEL* skel, int16_t joint, coord3* out) {
    *out = {0, 0, 0};
    if (ik_joint_valid(skel, joint)) skj_joint_offset_get_e(skel->skeleton, joint, out);
}

void skel_set_offset(IK_SKEL* skel, int16_t joint, const coord3* offset) {
    if (!ik_joint_valid(skel, joint)) return;
    skj_joint_offset_set_e(skel->skeleton, joint, offset);
    skel->xforms_valid = 0;
}

void skel_get_location(const IK_SKEL* skel, coord3* out) { skel_get_offset(skel, skel_get_root(skel), out); }

void skel_set_location(IK_SKEL* skel, const coord3* location) { skel_set_offset(skel, skel_get_root(skel), location); }

float skel_get_length(const IK_SKEL* skel, int16_t joint) {
    return ik_joint_valid(skel, joint) ? sjr_joint_length_get_f(skel->skeleton, joint) : 0.0f;
}

int16_t skel_get_twist_axis(const IK_SKEL* skel, int16_t joint, coord3* out) {
    const sk_joint_axis_type code = ik_joint_valid(skel, joint) ? skj_joint_axis_get_f(skel->skeleton, joint) : -1;
    skj_reference_axis_get(code, out);
    return code;
}

void skel_get_value(const IK_SKEL* skel, int16_t joint, quaternion* out) {
    *out = IK_IDENTITY;
    if (!ik_joint_valid(skel, joint) || joint >= sjv_joints_values_orientation_count_get_f(skel->joints_values)) return;
    uq_quaternion gathered{16384, {0, 0, 0}};
    sjv_skeleton_joints_values_orientations_gather(skel->joints_values, joint, &gathered);
    uq_convert_unit_to_float(out, &gathered);
}

void skel_set_value(IK_SKEL* skel, int16_t joint, quaternion* value) {
    if (!ik_joint_valid(skel, joint)) return;
    qt_normalize(value);
    uq_quaternion unit;
    uq_convert_float_to_unit(&unit, value);
    sjv_skeleton_joints_values_orientation_spread(skel->joints_values, joint, &unit);
    skel->xforms_valid = 0;
}

void skel_orientation(const IK_SKEL* skel, int16_t joint, quaternion* out) {
    *out = IK_IDENTITY;
    // The joints' own values: a named range's rotation is counted once, not once per joint.
    if (ik_joint_valid(skel, joint)) sjv_joint_total_xfms_get(skel->joints_values, joint, out);
}

void skel_accumulate_rots(const IK_SKEL* skel, int16_t joint, quaternion* out) {
    *out = IK_IDENTITY;
    for (int16_t k = joint, steps = 0; ik_joint_valid(skel, k) && steps < IK_SLOTS;
         k = skel_get_parent(skel, k), ++steps) {
        const quaternion q = ik_own_value(skel, k);
        qt_multiply(out, &q, out);
        qt_normalize(out);
    }
}

// World matrices --------------------------------------------------------------------------------

matrix* skel_dof_xforms(IK_SKEL* skel, boolean) {
    if (!skel->xforms_valid && skel->skeleton) {
        const int16_t level = mx_top_of_stack_get_f();
        mx_push();
        skel_traverse(skel, ik_xform_refresh, 0, nullptr);
        mx_top_of_stack_set(level);
        skel->xforms_valid = 1;
    }
    return skel->xforms;
}

void skel_locate(IK_SKEL* skel, int16_t joint, coord3* point) {
    if (!ik_joint_valid(skel, joint)) return;
    skel_dof_xforms(skel, 0);
    const int16_t level = mx_top_of_stack_get_f();
    mx_push();
    mx_load(skel->xforms[joint]);
    mx_xform(point, 1, point);
    mx_top_of_stack_set(level);
}

void skel_accumulate_xforms(const IK_SKEL* skel, int16_t joint, matrix out) {
    int16_t path[IK_SLOTS];
    int16_t depth = 0;
    for (int16_t k = joint; ik_joint_valid(skel, k) && depth < IK_SLOTS; k = skel_get_parent(skel, k))
        path[depth++] = k;
    const int16_t level = mx_top_of_stack_get_f();
    mx_push();
    mx_identity();
    while (depth > 0) {
        matrix local;
        ik_local_matrix(skel, path[--depth], local);
        mx_multiply(local);
    }
    mx_get(out);
    mx_top_of_stack_set(level);
}

// Degrees of freedom and masks -----------------------------------------------------------------

int16_t skel_get_dofs(const IK_SKEL* skel, int16_t joint, int16_t axes[3], float mins[3], float maxs[3]) {
    if (!ik_joint_valid(skel, joint)) return 0;
    int16_t count = 0;
    for (char axis = 0; axis < 3; ++axis) {
        if (skj_joint_angle_axis_lock_get_f(skel->skeleton, joint, axis)) continue;
        skj_joint_limits_get_f(skel->skeleton, joint, axis, &maxs[count], &mins[count]);
        axes[count++] = axis;
    }
    if (count == 3) {
        // The twist axis turns last.
        const int16_t twist = skj_joint_axis_get_f(skel->skeleton, joint);
        if (twist >= 0 && twist < 6) {
            const int16_t t = twist % 3;
            for (int16_t i = 0; i < 2; ++i)
                if (axes[i] == t) {
                    std::swap(axes[i], axes[2]);
                    std::swap(mins[i], mins[2]);
                    std::swap(maxs[i], maxs[2]);
                    break;
                }
        }
    }
    return count;
}

void skel_get_ancestors(const IK_SKEL* skel, int16_t joint, uint32_t* mask, int16_t flag) {
    std::fill(mask, mask + BM_WORD_COUNT, 0u);
    for (int16_t k = joint, steps = 0; ik_joint_valid(skel, k) && steps < IK_SLOTS;
         k = skel_get_parent(skel, k), ++steps)
        if (flag == 0 || !ik_ui_flag(skel, k, flag)) ik_bit_set(mask, k, true);
}

void skel_limits(IK_SKEL*, boolean on) { ik_skel_module.limited = on ? 1 : 0; }

boolean skel_is_limited() { return ik_skel_module.limited; }

// Settings --------------------------------------------------------------------------------------

bool skel_get_joint(const IK_SKEL* skel, int16_t joint, IK_JOINT_INFO* out) {
    return ik_joint_valid(skel, joint) &&
           skj_skeleton_joint_data_get_f(skel->skeleton, joint, IK_DATA_KIND_JOINT_INFO, out, sizeof *out);
}

bool skel_set_joint(IK_SKEL* skel, int16_t joint, const IK_JOINT_INFO* info) {
    if (!ik_joint_valid(skel, joint)) return false;
    const bool set = skj_skeleton_joint_data_set_e(skel->skeleton, joint, IK_DATA_KIND_JOINT_INFO, sizeof *info, info);
    // IK settings live with the figure in memory and are never written to a file, nor is the
    // record made for them when memory ran short before it could hold them.
    if (DT_DATA_HNDL settings = skj_skeleton_joint_data_hndl_get_f(skel->skeleton, IK_DATA_KIND_JOINT_INFO))
        dt_data_memory_only_set(settings, 1);
    return set;
}

void skel_get_ui(const IK_SKEL* skel, int16_t joint, uint32_t* mask) {
    const IK_JOINT_INFO info = ik_settings_get(skel, joint);
    std::memcpy(mask, info.ui_mask, sizeof info.ui_mask);
}

void skel_set_ui(IK_SKEL* skel, int16_t joint, const uint32_t* mask) {
    IK_JOINT_INFO info = ik_settings_get(skel, joint);
    std::memcpy(info.ui_mask, mask, sizeof info.ui_mask);
    skel_set_joint(skel, joint, &info);
}

bool skel_is_constrained(const IK_SKEL* skel, int16_t joint) {
    IK_JOINT_INFO info;
    if (!skel_get_joint(skel, joint, &info)) return false;
    if (info.constraint_count > 0) return true;
    for (int16_t c = skj_first_child_get_f(skel->skeleton, joint), steps = 0; steps < IK_SLOTS;
         c = skj_next_sibling_get_f(skel->skeleton, c), ++steps) {
        if (!skel_get_joint(skel, c, &info)) return false;
        if (info.constraint_count > 0) return true;
    }
    return false;
}

// Pivots ----------------------------------------------------------------------------------------

bool skel_init_pivots(IK_SKEL* skel) {
    skel_free_pivots(skel);
    skel->pivots = eptr_create(4);
    return skel->pivots != nullptr;
}

void skel_free_pivots(IK_SKEL* skel) {
    if (!skel->pivots) return;
    eptrndel(skel->pivots, 1, skel->pivots->count);
    mm_pointer_dispose(reinterpret_cast<char*>(skel->pivots->items));
    mm_pointer_dispose(reinterpret_cast<char*>(skel->pivots));
    skel->pivots = nullptr;
}

bool skel_toggle_pivot(IK_SKEL* skel, int16_t joint) {
    if (!skel->pivots || !ik_joint_valid(skel, joint)) return false;
    const int16_t index = ik_pivot_index(skel, joint);
    if (index >= 0) {
        eptrndel(skel->pivots, index + 1, 1);
        return true;
    }
    auto* pivot = reinterpret_cast<SKELPIVOT*>(mm_pointer_create_clear_f(sizeof(SKELPIVOT)));
    if (!pivot) return false;
    pivot->joint = joint;
    ik_pivot_store(skel, pivot);
    void* item = pivot;
    if (!eptrnapp_p(skel->pivots, &item, 1, 4)) {
        mm_pointer_dispose(reinterpret_cast<char*>(pivot));
        return false;
    }
    return true;
}

int16_t skel_num_pivots(const IK_SKEL* skel) { return skel->pivots ? static_cast<int16_t>(skel->pivots->count) : 0; }

int16_t skel_pivot_joint(const IK_SKEL* skel, int16_t index) {
    const SKELPIVOT* p = ik_pivot_at(skel, index);
    return p ? p->joint : -1;
}

bool skel_get_pivot_data(const IK_SKEL* skel, int16_t index, SKELPIVOT* out) {
    const SKELPIVOT* p = ik_pivot_at(skel, index);
    if (p) *out = *p;
    return p != nullptr;
}

bool skel_joint_is_pivot(const IK_SKEL* skel, int16_t joint) { return ik_pivot_index(skel, joint) >= 0; }

void skel_update_pivots(IK_SKEL* skel) {
    for (int16_t i = 0; SKELPIVOT* p = ik_pivot_at(skel, i); ++i) ik_pivot_store(skel, p);
}

void skel_align_pivots(IK_SKEL* skel, boolean rotate) {
    const int16_t root = skel_get_root(skel);
    for (int16_t i = 0; const SKELPIVOT* p = ik_pivot_at(skel, i); ++i) {
        if (!ik_joint_valid(skel, p->joint)) continue;
        if (rotate) {
            quaternion now, turn, value;
            skel_orientation(skel, p->joint, &now);
            qt_invert(&now, &now);
            qt_multiply(&turn, &p->orientation, &now);
            skel_get_value(skel, root, &value);
            qt_multiply(&value, &turn, &value);
            skel_set_value(skel, root, &value);
        }
        coord3 place{0, 0, 0}, location;
        skel_locate(skel, p->joint, &place);
        skel_get_location(skel, &location);
        location = {location.x + p->position.x - place.x, location.y + p->position.y - place.y,
                    location.z + p->position.z - place.z};
        skel_set_location(skel, &location);
    }
}
