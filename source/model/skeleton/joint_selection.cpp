/*
 * Keeps a selection of joints as one flag byte per joint and does set operations and skeleton
 * walks on it. After creation, flags are read and written through the single-joint get and set,
 * which check bounds; a null selection reads as every joint selected and ignores writes. The
 * functions that extend a selection to relatives first list the selected joints, then mark
 * relatives in an output that may be the same selection and is not cleared beforehand. Ranges
 * convert both ways, from flags to a run of joints and back.
 */
#include "skeleton/joint_selection.h"

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "dt_data/dt_data_variables.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_internal.h"

namespace {

// Joint numbers are 16-bit, so a larger element count is capped: 40000 becomes 32767. The 16-bit
// loop counters can then reach it without overflowing.
int16_t selection_count_of(JTS_SELECTION_HNDL selection) {
    int32_t n = dt_data_element_count_get_f(selection);
    return static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
}

uint8_t* flags_of(JTS_SELECTION_HNDL selection) {
    return reinterpret_cast<uint8_t*>(dt_data_element_index_ptr_get_f(selection, 0));
}

// Marks `relative` in out for a selected joint; true when there is a relative.
bool relative_add(JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out, int16_t relative) {
    if (relative < 0) return false;
    // An already selected relative is not written to out, yet still counts as found: the result
    // tells that a relative exists, not that a flag changed.
    if (!jts_joint_selection_get_f(selection, relative)) jts_joint_selection_set(out, relative, true);
    return true;
}

template <class F>
bool extend(JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out, F relatives_of) {
    bool any = false;
    const int16_t n = selection_count_of(out);
    // Decide from the selection as it stands, not from flags this pass adds to it.
    std::vector<int16_t> chosen;
    for (int16_t j = 0; j < n; ++j)
        if (jts_joint_selection_get_f(selection, j)) chosen.push_back(j);
    // The call stands before `any` so that it runs for each joint even once `any` is true.
    for (int16_t j : chosen) any = relatives_of(j) || any;
    return any;
}

struct FlagWalk {
    JTS_SELECTION_HNDL selection;
    bool flag;
};

boolean flag_visit(int16_t phase, SK_SKELETON_HNDL, int16_t joint, void* data) {
    if (phase == SK_PHASE_VISIT) {
        auto* w = static_cast<FlagWalk*>(data);
        jts_joint_selection_set(w->selection, joint, w->flag);
    }
    return false;
}

// The result may go into a or b, as both flags of a joint are read before it is written. a sets
// the length; joints past the end of b read as unselected, while a null b reads as all selected,
// so xor with it inverts a.
template <class Op>
void combine(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b, JTS_SELECTION_HNDL out, Op op) {
    for (int16_t j = 0; j < selection_count_of(a); ++j)
        jts_joint_selection_set(out, j, op(jts_joint_selection_get_f(a, j), jts_joint_selection_get_f(b, j)));
}

} // namespace

JTS_SELECTION_HNDL jts_joint_selection_create_f(SK_SKELETON_HNDL skeleton) {
    int16_t before = em_error_count_get_f();
    JTS_SELECTION_HNDL selection =
        dt_data_create_without_template_f(JTS_DATA_KIND_JOINTS_SELECTION, JTS_FIXED_SIZE, 1, DT_ELEMENT_KIND_GENERIC);
    if (!selection) return nullptr;
    int16_t count = skj_joint_count_get_f(skeleton);
    dt_data_element_count_set_e(selection, count);
    // Comparing counts catches an error raised during this call and ignores ones already recorded;
    // a selection that could not be sized is disposed of.
    if (em_error_count_get_f() != before) {
        dt_data_dispose(selection);
        return nullptr;
    }
    if (count > 0) std::memset(flags_of(selection), 0, static_cast<size_t>(count));
    return selection;
}

JTS_SELECTION_HNDL jts_joint_selection_duplicate_f(JTS_SELECTION_HNDL selection) {
    return dt_data_duplicate_f(selection);
}

void jts_joint_selection_dispose(JTS_SELECTION_HNDL selection) { dt_data_dispose(selection); }

bool jts_joint_selection_get_f(JTS_SELECTION_HNDL selection, int16_t joint) {
    if (!selection) return true;
    return joint >= 0 && joint < selection_count_of(selection) && flags_of(selection)[joint] != 0;
}

void jts_joint_selection_set(JTS_SELECTION_HNDL selection, int16_t joint, bool flag) {
    if (selection && joint >= 0 && joint < selection_count_of(selection)) flags_of(selection)[joint] = flag ? 1 : 0;
}

void jts_joints_selection_set_all(JTS_SELECTION_HNDL selection, bool flag) {
    for (int16_t j = 0; j < selection_count_of(selection); ++j) jts_joint_selection_set(selection, j, flag);
}

void jts_joints_selection_invert(JTS_SELECTION_HNDL selection) {
    for (int16_t j = 0; j < selection_count_of(selection); ++j)
        jts_joint_selection_set(selection, j, !jts_joint_selection_get_f(selection, j));
}

int16_t jts_joints_selected_count_get_f(JTS_SELECTION_HNDL selection) {
    int16_t n = 0;
    for (int16_t j = 0; j < selection_count_of(selection); ++j) n += jts_joint_selection_get_f(selection, j) ? 1 : 0;
    return n;
}

int16_t jts_joint_selected_get_f(JTS_SELECTION_HNDL selection) {
    return jts_joint_selected_next_get_f(selection, SKJ_NONE);
}

int16_t jts_joint_selected_next_get_f(JTS_SELECTION_HNDL selection, int16_t joint) {
    // The wider counter keeps joint + 1 from wrapping when joint is 32767.
    for (int32_t j = joint + 1; j < selection_count_of(selection); ++j)
        if (jts_joint_selection_get_f(selection, static_cast<int16_t>(j))) return static_cast<int16_t>(j);
    return SKJ_NONE;
}

bool jts_joint_selected_all_get_f(JTS_SELECTION_HNDL selection) {
    // For a selection of no joints this is true, 0 of 0, while the "any" test is false.
    return jts_joints_selected_count_get_f(selection) == selection_count_of(selection);
}

bool jts_joint_selected_any_get_f(JTS_SELECTION_HNDL selection) {
    return jts_joint_selected_get_f(selection) != SKJ_NONE;
}

bool jts_joint_selections_equal_f(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b) {
    // Two null selections are not equal here, although both read as fully selected.
    if (!a || !b || selection_count_of(a) != selection_count_of(b)) return false;
    for (int16_t j = 0; j < selection_count_of(a); ++j)
        if (jts_joint_selection_get_f(a, j) != jts_joint_selection_get_f(b, j)) return false;
    return true;
}

bool jts_joint_selection_subset_f(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b) {
    if (!a || !b || selection_count_of(a) != selection_count_of(b)) return false;
    // The second selection is tested for lying within the first: a = {1, 2, 3} and b = {2} give
    // true, swapped they give false.
    for (int16_t j = 0; j < selection_count_of(a); ++j)
        if (jts_joint_selection_get_f(b, j) && !jts_joint_selection_get_f(a, j)) return false;
    return true;
}

void jts_joints_selections_xor(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b, JTS_SELECTION_HNDL out) {
    combine(a, b, out, [](bool x, bool y) { return x != y; });
}
void jts_joints_selections_or(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b, JTS_SELECTION_HNDL out) {
    combine(a, b, out, [](bool x, bool y) { return x || y; });
}
void jts_joints_selections_and(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b, JTS_SELECTION_HNDL out) {
    combine(a, b, out, [](bool x, bool y) { return x && y; });
}

void jts_joint_selection_name_set(JTS_SELECTION_HNDL selection, const char* text) {
    if (!selection) return;
    st_str_copy_f((*selection.as<JTS_JOINTS_SELECTION_TYPE_STRUCT>())->name, text, JTS_NAME_SIZE);
}

void jts_joint_selection_name_get(JTS_SELECTION_HNDL selection, char* out) {
    out[0] = 0;
    if (!selection) return;
    char name[JTS_NAME_SIZE];
    // The local copy is terminated by force, so a stored name that fills its whole field still
    // ends. out needs room for 256 bytes.
    std::memcpy(name, (*selection.as<JTS_JOINTS_SELECTION_TYPE_STRUCT>())->name, sizeof name);
    name[JTS_NAME_SIZE - 1] = 0;
    st_str_copy_f(out, name, 256);
}

void jts_joint_selection_to_data_active_array(JTS_SELECTION_HNDL selection, SK_SKELETON_HNDL skeleton,
                                              DT_DATA_HNDL active) {
    // The two letters fill the upper half and the joint number the lower 16 bits, so joint 5
    // becomes 0x43480005. A null selection turns the channels of all joints active.
    constexpr int32_t channel = ('C' << 24) | ('H' << 16);
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j)
        ac_data_active_set_e(active, channel + j, jts_joint_selection_get_f(selection, j));
}

void jts_joint_selection_deformed_gather(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection) {
    int16_t joint = jts_joint_selected_get_f(selection);
    if (joint == SKJ_NONE) return;
    int16_t base = SKJ_NONE;
    if (!skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &base, sizeof base) ||
        base == SKJ_NONE)
        return;
    // Only the first selected joint decides: its base joint replaces the whole selection, other
    // selected joints included.
    jts_joints_selection_set_all(selection, false);
    jts_joint_selection_set(selection, base, true);
}

bool jts_joints_selections_range_get_f(SK_SKELETON_HNDL skeleton, JTR_JOINT_RANGE_TYPE* range,
                                       JTS_SELECTION_HNDL selection) {
    int16_t first = jts_joint_selected_get_f(selection);
    *range = {first, first};
    if (first == SKJ_NONE) return false;
    bool failed = false;
    // The range starts as one joint and grows at either end. On a chain 0-1-2-3 with 1 and 3
    // selected, {1, 1} becomes {1, 3}, and unselected joint 2 falls inside too. A joint on another
    // branch makes the result false, but the loop goes on and the range still grows with later
    // joints that fit.
    for (int16_t j = first; j != SKJ_NONE; j = jts_joint_selected_next_get_f(selection, j)) {
        if (jtr_joint_range_contains_joint_f(skeleton, range, j)) continue;
        if (skj_joint_ancestor_check_f(skeleton, j, range->end_joint) > 0)
            range->end_joint = j;
        else if (skj_joint_ancestor_check_f(skeleton, range->start_joint, j) > 0)
            range->start_joint = j;
        else
            failed = true;
    }
    return !failed;
}

bool jts_joint_range_select_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range,
                              JTS_SELECTION_HNDL selection, bool flag) {
    if (range->start_joint < 0 && range->end_joint < 0) return false;
    if (range->end_joint == range->start_joint || range->end_joint < 0) {
        jts_joint_selection_set(selection, range->start_joint, flag);
        return true;
    }
    int16_t count = skj_joint_count_get_f(skeleton);
    // The walk goes from the end upwards, since a joint has one parent but may have many children.
    // The start must lie above the end, or the walk flags joints all the way to the root. The step
    // limit ends it if parent links form a loop.
    int16_t k = range->end_joint;
    for (int16_t steps = 0; skj_joint_valid_f(skeleton, k) && steps <= count; ++steps) {
        jts_joint_selection_set(selection, k, flag);
        if (k == range->start_joint) break;
        k = sk_joint_parent_f(skeleton, k);
    }
    return true;
}

bool jts_joints_parents_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out) {
    return extend(selection, out,
                  [&](int16_t j) { return relative_add(selection, out, sk_joint_parent_f(skeleton, j)); });
}

bool jts_joints_ancestors_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out) {
    return extend(selection, out, [&](int16_t j) {
        bool any = false;
        int16_t count = skj_joint_count_get_f(skeleton);
        int16_t p = sk_joint_parent_f(skeleton, j);
        for (int16_t steps = 0; p >= 0 && steps < count; ++steps, p = sk_joint_parent_f(skeleton, p))
            any = relative_add(selection, out, p) || any;
        return any;
    });
}

bool jts_joints_next_sibling_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out) {
    return extend(selection, out, [&](int16_t j) {
        int16_t s = skj_next_sibling_get_f(skeleton, j);
        int16_t p = sk_joint_parent_f(skeleton, j);
        // The last sibling wraps to the first: among children 4, 5 and 6, joint 6 leads to 4. An
        // only child leads to itself, which is already selected and so marks nothing, yet gives
        // true.
        if (s < 0 && p >= 0) s = skj_first_child_get_f(skeleton, p);
        return relative_add(selection, out, skj_joint_valid_f(skeleton, s) ? s : SKJ_NONE);
    });
}

bool jts_joints_first_child_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out) {
    return extend(selection, out, [&](int16_t j) {
        int16_t c = skj_first_child_get_f(skeleton, j);
        return relative_add(selection, out, skj_joint_valid_f(skeleton, c) ? c : SKJ_NONE);
    });
}

bool jts_joints_mirror_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out) {
    return extend(selection, out, [&](int16_t j) {
        int16_t m = skj_joint_mirror_get_f(skeleton, j);
        return relative_add(selection, out, skj_joint_valid_f(skeleton, m) ? m : SKJ_NONE);
    });
}

bool jts_joint_decendents_selection_set_f(SK_SKELETON_HNDL skeleton, int16_t joint, JTS_SELECTION_HNDL selection,
                                          bool flag) {
    FlagWalk w{selection, flag};
    sk_skeleton_joint_traverse_f(skeleton, joint, flag_visit, &w);
    // The result says whether the joint has a child, not whether a flag changed.
    return skj_joint_valid_f(skeleton, skj_first_child_get_f(skeleton, joint));
}

bool jts_selection_decendents_set_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out,
                                    bool flag) {
    // The walk writes to out directly, so with flag false it can clear joints there. When out is
    // the selection itself, a selected joint cleared by the walk from one above it still gets its
    // own walk, because extend listed the joints first.
    return extend(selection, out,
                  [&](int16_t j) { return jts_joint_decendents_selection_set_f(skeleton, j, out, flag); });
}
