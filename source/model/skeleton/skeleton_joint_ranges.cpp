/*
 * Keeps a skeleton's list of joint ranges and lets one joint stand for the whole range holding it
 * when joints are selected, named or measured. The list lives in the skeleton as an element of
 * fixed-size records. A lookup starts at the front and stops at the first record containing the
 * joint, and new ranges go in at the front, so list order decides between overlapping ranges. The
 * start-joint table is a separate answer, filled from the list on first use and then read without
 * searching.
 */
#include "skeleton/skeleton_joint_ranges.h"

#include <algorithm>
#include <vector>

#include "core/error_manager.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_internal.h"

namespace {

DT_DATA_HNDL ranges_of(SK_SKELETON_HNDL skeleton) {
    DT_DATA_HNDL ranges = dt_data_field_hndl_get_f(skeleton, SJR_DATA_KIND_SKELETON_JOINT_RANGES);
    // An element whose records have another size counts as no list, because the callers copy each
    // record straight into a JTR_JOINT_RANGE_TYPE.
    return dt_data_element_size_get_f(ranges) == static_cast<int32_t>(sizeof(JTR_JOINT_RANGE_TYPE)) ? ranges
                                                                                                    : DT_DATA_HNDL();
}

// The position of the first range holding the joint, or -1.
int32_t range_index(SK_SKELETON_HNDL skeleton, int16_t joint, JTR_JOINT_RANGE_TYPE* found) {
    DT_DATA_HNDL ranges = ranges_of(skeleton);
    for (int32_t i = 0; i < dt_data_element_count_get_f(ranges); ++i) {
        JTR_JOINT_RANGE_TYPE r;
        dt_data_element_get_f(ranges, &r, i, sizeof r);
        if (jtr_joint_range_contains_joint_f(skeleton, &r, joint)) {
            if (found) *found = r;
            return i;
        }
    }
    return SKJ_NONE;
}

// Copies the selected joints out, so that a caller can change the selection while going through
// them. On a straight chain with range 4 to 7 listed ahead of 2 to 5, gathering a selection of
// joint 2 adds 3, 4 and 5; a live walk could then reach 4 and add 6 and 7 too.
std::vector<int16_t> selected_joints(JTS_SELECTION_HNDL selection) {
    std::vector<int16_t> joints;
    for (int16_t j = jts_joint_selected_get_f(selection); j != SKJ_NONE;
         j = jts_joint_selected_next_get_f(selection, j))
        joints.push_back(j);
    return joints;
}

} // namespace

bool sjr_skeleton_joint_range_add_e(SK_SKELETON_HNDL skeleton, int16_t a, int16_t b) {
    JTR_JOINT_RANGE_TYPE range;
    // An unusable pair with no error recorded also returns false, so false does not prove that a
    // range was stored.
    if (!jtr_joint_range_set_f(skeleton, &range, a, b)) return em_error_occurred_f();
    DT_DATA_HNDL ranges = ranges_of(skeleton);
    if (!ranges)
        ranges =
            dt_data_element_add_without_template_f(skeleton, -1, SJR_DATA_KIND_SKELETON_JOINT_RANGES,
                                                   DT_DATA_SMALL_HEADER_SIZE, sizeof range, DT_ELEMENT_KIND_GENERIC);
    if (!ranges) return em_error_occurred_f();
    // Position 0 makes the newest range win. With 2 to 5 added first and 4 to 7 second on one
    // chain, joint 4 starts at 4; deleting by joint 4 removes the second range, and a search then
    // gives 2.
    return dt_data_elements_insert_e(ranges, &range, 0, 1);
}

bool sjr_skeleton_joint_range_delete_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int32_t index = range_index(skeleton, joint, nullptr);
    if (index == SKJ_NONE) return false;
    dt_data_element_delete_e(ranges_of(skeleton), index);
    return true;
}

void sjr_skeleton_joint_ranges_visit(SK_SKELETON_HNDL skeleton,
                                     void (*visit)(int16_t joint, const JTR_JOINT_RANGE_TYPE* range, void* user),
                                     void* user) {
    DT_DATA_HNDL ranges = ranges_of(skeleton);
    // Holds a direct pointer to the joint records, so the callback must not add or remove joints.
    // The range it receives is a local copy, good only during the call.
    const sk_joint_records records(skeleton);
    std::vector<int16_t> between;
    for (int32_t i = 0; i < dt_data_element_count_get_f(ranges); ++i) {
        JTR_JOINT_RANGE_TYPE r;
        dt_data_element_get_f(ranges, &r, i, sizeof r);
        if (r.start_joint < 0 && r.end_joint < 0) continue;
        if (r.start_joint >= 0) visit(r.start_joint, &r, user);
        if (r.end_joint < 0 || r.end_joint == r.start_joint) continue;
        visit(r.end_joint, &r, user);
        // The joints strictly between: ancestors of the end that the start is an ancestor of.
        between.clear();
        int16_t k = r.end_joint;
        // The step limit ends the climb when damaged parent links form a loop.
        for (int16_t steps = 1; steps <= records.count(); ++steps) {
            k = records.parent(k);
            if (k < 0 || k == r.start_joint) break;
            between.push_back(k);
        }
        // The gathered joints count only if the climb reached the start. Testing k as well keeps a
        // start of -1 from matching the -1 that ends a climb past the top.
        if (k == r.start_joint && k >= 0)
            for (int16_t joint : between) visit(joint, &r, user);
    }
}

bool sjr_skeleton_joint_range_find_f(SK_SKELETON_HNDL skeleton, int16_t joint, JTR_JOINT_RANGE_TYPE* range) {
    return range_index(skeleton, joint, range) != SKJ_NONE;
}

int16_t sjr_joint_range_start_joint_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    DT_DATA_HNDL table = dt_data_field_hndl_get_f(skeleton, SJR_DATA_KIND_START_JOINT_TABLE);
    if (!table) {
        // Without a range list no table is made, so ranges added before a later call can still
        // enter it.
        if (!ranges_of(skeleton)) return joint;
        int16_t count = skj_joint_count_get_f(skeleton);
        int16_t before = em_error_count_get_f();
        table =
            dt_data_element_add_without_template_f(skeleton, -1, SJR_DATA_KIND_START_JOINT_TABLE,
                                                   DT_DATA_SMALL_HEADER_SIZE, sizeof(int16_t), DT_ELEMENT_KIND_GENERIC);
        if (!table) return joint;
        dt_data_element_count_set_e(table, count);
        // Error counts are compared because older errors may already be on the stack. A table that
        // could not be sized is removed, or later calls would read it as complete.
        if (em_error_count_get_f() != before) {
            dt_data_element_data_hndl_delete(skeleton, table);
            return joint;
        }
        for (int16_t j = 0; j < count; ++j) {
            JTR_JOINT_RANGE_TYPE r;
            const int16_t start = range_index(skeleton, j, &r) != SKJ_NONE ? r.start_joint : j;
            dt_data_elements_set(table, &start, j, 1);
        }
    }
    int16_t start = joint;
    if (!dt_data_element_get_f(table, &start, joint, sizeof start)) return joint;
    return start;
}

int16_t sjr_joint_selected_get_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection) {
    int16_t joint = jts_joint_selected_get_f(selection);
    JTR_JOINT_RANGE_TYPE r;
    if (joint != SKJ_NONE && sjr_skeleton_joint_range_find_f(skeleton, joint, &r)) return r.start_joint;
    return joint;
}

int16_t sjr_skeleton_joint_range_select_f(SK_SKELETON_HNDL skeleton, int16_t joint, JTS_SELECTION_HNDL selection,
                                          bool flag) {
    JTR_JOINT_RANGE_TYPE r;
    if (sjr_skeleton_joint_range_find_f(skeleton, joint, &r)) {
        jts_joint_range_select_f(skeleton, &r, selection, flag);
        return r.start_joint;
    }
    jts_joint_selection_set(selection, joint, flag);
    return joint;
}

void sjr_skeleton_joint_ranges_selection_gather(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection) {
    for (int16_t j : selected_joints(selection)) sjr_skeleton_joint_range_select_f(skeleton, j, selection, true);
}

int16_t sjr_skeleton_joint_ranges_selected_count_get_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection) {
    int16_t n = jts_joints_selected_count_get_f(selection);
    DT_DATA_HNDL ranges = ranges_of(skeleton);
    // The loop below needs n above 1: it stops as soon as answer differs from n.
    if (!ranges || n <= 1) return n;
    JTS_SELECTION_HNDL scratch = jts_joint_selection_create_f(skeleton);
    if (!scratch) return n;
    const std::vector<int16_t> chosen = selected_joints(selection);
    int16_t answer = n;
    for (int32_t i = 0; i < dt_data_element_count_get_f(ranges) && answer == n; ++i) {
        JTR_JOINT_RANGE_TYPE r;
        dt_data_element_get_f(ranges, &r, i, sizeof r);
        // The scratch selection is reused, so it is cleared for each range; otherwise joints
        // spread over two ranges would pass as lying in one.
        jts_joints_selection_set_all(scratch, false);
        jts_joint_range_select_f(skeleton, &r, scratch, true);
        if (std::all_of(chosen.begin(), chosen.end(), [&](int16_t j) { return jts_joint_selection_get_f(scratch, j); }))
            answer = 1;
    }
    jts_joint_selection_dispose(scratch);
    return answer;
}

bool sjr_skeleton_joint_range_name_get_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, char* first,
                                         char* second) {
    second[0] = 0;
    skj_joint_name_get_e(skeleton, range->start_joint, first);
    if (range->end_joint == range->start_joint || range->end_joint < 0) return false;
    JTR_JOINT_RANGE_TYPE holding;
    if (sjr_skeleton_joint_range_find_f(skeleton, range->end_joint, &holding)) {
        // When the end's named range begins at this range's own start, second stays empty, since
        // it would only repeat the first name.
        if (holding.start_joint != range->start_joint) skj_joint_name_get_e(skeleton, holding.start_joint, second);
    } else {
        skj_joint_name_get_e(skeleton, range->end_joint, second);
    }
    return second[0] != 0;
}

float sjr_joint_length_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int16_t child = skj_first_child_get_f(skeleton, joint);
    // Tested before the named range, so a childless joint is measured by its geometry even inside
    // a range.
    if (!skj_joint_valid_f(skeleton, child)) return skj_joint_length_from_geometry_get_f(skeleton, joint);
    JTR_JOINT_RANGE_TYPE r;
    if (sjr_skeleton_joint_range_find_f(skeleton, joint, &r)) {
        // From the end's first child (or the end itself when it has none) up to the start, start excluded.
        int16_t k = skj_first_child_get_f(skeleton, r.end_joint);
        if (!skj_joint_valid_f(skeleton, k)) k = r.end_joint;
        coord3 sum{0, 0, 0};
        int16_t count = skj_joint_count_get_f(skeleton);
        for (int16_t steps = 0; skj_joint_valid_f(skeleton, k) && k != r.start_joint && steps < count; ++steps) {
            coord3 o;
            skj_joint_offset_get_e(skeleton, k, &o);
            sum = {sum.x + o.x, sum.y + o.y, sum.z + o.z};
            skj_joint_parent_get_e(skeleton, k, &k);
        }
        // This is the straight distance between the two ends, not the sum of the bone lengths:
        // offsets (0, 3, 0) and (0, 0, 4) give 5, not 7.
        return vector_length(&sum);
    }
    float longest = 0;
    int16_t count = skj_joint_count_get_f(skeleton);
    // The step count bounds the walk if the sibling links loop.
    for (int16_t c = child, steps = 0; skj_joint_valid_f(skeleton, c) && steps < count;
         c = skj_next_sibling_get_f(skeleton, c), ++steps)
        longest = std::max(longest, skj_joint_offset_length_get_f(skeleton, c));
    return longest;
}
