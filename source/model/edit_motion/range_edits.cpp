/*
 * Applies frame-range edits to a dancer's key-frame records, mostly by handing key_records_walk a
 * callback that edits one record. The undoable calls return true on an error, so the callbacks
 * negate that result, and a false answer ends the walk. Replacing a range takes two steps in a
 * fixed order, deleting the target range and then inserting at its start, and the ranges involved
 * are stored in the record for undo. Reversing and mirroring instead rewrite the element bytes
 * directly, so the stamp plays no part in those rewrites.
 */
#include "edit_motion/range_edits.h"

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_undo.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "dt_data/dt_sparse_array.h"
#include "edit_motion/edit_step.h"
#include "skeleton/joint.h"

namespace {

using de_edit::key_records_walk;

void selection_before_set(DT_DATA_HNDL record, const DT_SELECTION_TYPE& range) { (*record)->selection_before = range; }

// Deletes the target range of one record undoably (later keys move back).
bool record_range_delete_e(DT_DATA_HNDL record, dt_stamp_type stamp, const DT_SELECTION_TYPE& range) {
    // The delete takes a mutable range, and callers read theirs again afterwards to find the
    // insertion point, so it works on a copy.
    DT_SELECTION_TYPE r = range;
    return dt_data_undoable_delete_e(record, stamp, &r);
}

} // namespace

// Each visited record gets a fresh copy of the range, so nothing written into it can reach the
// next record or the caller. A null range does nothing, and with no return value an error is only
// left pending.
void ky_key_frame_selection_delete(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                   DT_DATA_HNDL active) {
    if (!range) return;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        DT_SELECTION_TYPE r = *range;
        return !dt_data_undoable_delete_e(record, stamp, &r);
    });
}

// Walks like the delete above, but the range keeps its length: after clearing [10, 15) a key at 20
// stays at 20, where the delete would bring it to 15.
void ky_key_frame_selection_clear(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                  DT_DATA_HNDL active) {
    if (!range) return;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        DT_SELECTION_TYPE r = *range;
        return !dt_data_undoable_clear_e(record, stamp, &r);
    });
}

bool ky_key_frame_selection_insert_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range, int32_t length,
                                     DT_DATA_HNDL active) {
    // A refusal changes nothing and only passes on an error that was already pending, so a false
    // result does not prove that a gap was opened.
    if (!range || length < 0) return em_error_occurred_f();
    const bool done = key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        // The insertion point is an empty range and the gap carries the length: start 10 and
        // length 5 give [10, 10) and [10, 15), so a key at 12 ends at 17. No elements go in, hence
        // the null pointer and the count of 0.
        DT_SELECTION_TYPE at = {range->selection_start, range->selection_start, 0, 0};
        const DT_SELECTION_TYPE gap = {range->selection_start, range->selection_start + length, 0, 0};
        return !dt_data_undoable_insert_e(record, stamp, &at, nullptr, &gap, 0);
    });
    if (!done) return true;
    // Null in place of active makes this second walk include the records that were not shifted. It
    // is reached only when the first walk ran to its end.
    key_records_walk(dancer, nullptr, [&](DT_DATA_HNDL record) {
        selection_before_set(record, *range);
        return true;
    });
    return em_error_occurred_f();
}

bool ky_key_frame_undoable_insert_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* target,
                                    DT_DATA_HNDL source, const DT_SELECTION_TYPE* source_range, DT_DATA_HNDL,
                                    DT_DATA_HNDL, DT_DATA_HNDL) {
    if (!dt_data_ordered_undoable_check_f(record) || !target || !source_range) return em_error_occurred_f();
    if (!source) return dt_data_undoable_insert_e(record, stamp, target, nullptr, source_range, 0);
    if (dt_data_element_size_get_f(source) != dt_data_element_size_get_f(record)) {
        // Keys of another layout (a figure with other joints) cannot be copied byte for byte.
        de_edit::de_error_text_report("ky_key_frame_undoable_insert_e - element sizes differ");
        return true;
    }
    const int32_t count = dt_data_element_count_get_f(source);
    // An empty source has no element 0 to point at. With null and a count of 0 the insert just
    // opens the gap, as it does without a source.
    const char* elements = count > 0 ? dt_data_element_index_ptr_get_f(source, 0) : nullptr;
    return dt_data_undoable_insert_e(record, stamp, target, elements, source_range, count);
}

bool ky_key_frame_selection_paste_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* target,
                                    DT_DATA_HNDL source, const DT_SELECTION_TYPE* source_range, DT_DATA_HNDL active,
                                    DT_DATA_HNDL joint_maps) {
    if (!dancer || !target || !source_range) return em_error_occurred_f();
    DT_DATA_HNDL source_skeleton = ky_key_frame_skeleton_get_f(source);
    DT_DATA_HNDL target_skeleton = ky_key_frame_skeleton_get_f(dancer);
    // First pass, over the source: kinds the dancer lacks get an empty record, because the second
    // pass walks the dancer's own records and would otherwise miss those keys. Until the insert
    // succeeds the new record still belongs to this function, so a failure must dispose of it.
    bool ok = key_records_walk(source, nullptr, [&](DT_DATA_HNDL from) {
        if (dt_data_field_hndl_get_f(dancer, dt_data_kind_get_f(from))) return true;
        DT_DATA_HNDL empty = dt_data_duplicate_without_elements_f(from);
        if (!empty) return false;
        if (dt_data_element_hndl_insert_e(dancer, empty, -1)) {
            dt_data_dispose(empty);
            return false;
        }
        // Inside an edit the new record goes with the step's undo.
        return dtu_data_undo_insert_or_remove_f(dancer, empty);
    });
    if (!ok || em_error_occurred_f()) return true;
    const int32_t lt = target->selection_end - target->selection_start;
    const int32_t ls = source_range->selection_end - source_range->selection_start;
    key_records_walk(dancer, nullptr, [&](DT_DATA_HNDL record) {
        const int32_t kind = dt_data_kind_get_f(record);
        DT_DATA_HNDL from = dt_data_field_hndl_get_f(source, kind);
        DT_SELECTION_TYPE before = *target;
        // An inactive record keeps its keys, but a longer source still has to push its later ones
        // along. With target [10, 14) and a source of 10 frames, a gap of 6 opens at 14, matching
        // the active records, which lose 4 frames and gain 10.
        if (active && !ac_data_active_get_f(active, kind)) {
            if (lt < ls) {
                DT_SELECTION_TYPE at = {target->selection_start + lt, target->selection_start + lt, 0, 0};
                const DT_SELECTION_TYPE gap = {0, ls - lt, 0, 0};
                if (ky_key_frame_undoable_insert_e(record, stamp, &at, nullptr, &gap, nullptr, nullptr, nullptr))
                    return false;
            }
        } else {
            // Deleting first closes the target range, so the insert can open exactly the source's
            // length: in the same example a key at 14 moves to 10 and then to 20. A kind the
            // source lacks has a null from and receives only the gap, which keeps its later keys
            // in step.
            if (record_range_delete_e(record, stamp, *target)) return false;
            DT_SELECTION_TYPE at = {target->selection_start, target->selection_start, 0, 0};
            if (ky_key_frame_undoable_insert_e(record, stamp, &at, from, source_range, joint_maps, source_skeleton,
                                               target_skeleton))
                return false;
            // The whole target range is recorded whatever the lengths: undo moves the later
            // keys back by the difference of the recorded ends.
        }
        selection_before_set(record, before);
        return true;
    });
    return em_error_occurred_f();
}

bool ky_key_frame_selection_set_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_DATA_HNDL source, int32_t kind,
                                  const DT_SELECTION_TYPE* source_range, const DT_SELECTION_TYPE* target) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    DT_DATA_HNDL from = dt_data_field_hndl_get_f(source, kind);
    if (!ky_key_frame_record_check_f(record) || !source_range || !target) return em_error_occurred_f();
    if (record_range_delete_e(record, stamp, *target)) return true;
    // The partial copy is a temporary owned here, so it is disposed of before the insert's result
    // is examined, on success and failure alike. Without a source record it stays null, and the
    // deleted range is replaced by a gap as long as the source range.
    DT_DATA_HNDL part = from ? sdt_sparse_data_selection_duplicate_f(from, source_range) : nullptr;
    if (from && !part) return true;
    DT_SELECTION_TYPE at = {target->selection_start, target->selection_start, 0, 0};
    const bool failed =
        ky_key_frame_undoable_insert_e(record, stamp, &at, part, source_range, nullptr, nullptr, nullptr);
    if (part) dt_data_dispose(part);
    if (failed) return true;
    (*record)->selection_before = *source_range;
    (*record)->selection_after = *target;
    return em_error_occurred_f();
}

bool ky_key_frame_set_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t frame, DT_DATA_HNDL source, int32_t kind) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    DT_DATA_HNDL from = dt_data_field_hndl_get_f(source, kind);
    // The replacement hands over the source's first element as raw bytes, so an empty source or a
    // different element size has to be turned away before that point.
    if (!ky_key_frame_record_check_f(record) || !ky_key_frame_record_check_f(from) ||
        dt_data_element_count_get_f(from) == 0 ||
        dt_data_element_size_get_f(from) != dt_data_element_size_get_f(record))
        return em_error_occurred_f();
    if (dt_data_undoable_element_replace_e(record, stamp, dt_data_element_index_ptr_get_f(from, 0), frame)) return true;
    // Replacing a key shifts no others, so the ranges before and after are the same single frame,
    // such as [30, 31) for frame 30.
    const DT_SELECTION_TYPE one = {frame, frame + 1, 0, 0};
    (*record)->selection_before = one;
    (*record)->selection_after = one;
    return false;
}

// Works inward from both ends of the range in each record, reflecting the frame numbers of a pair
// and then swapping the whole elements. The swap carries the new numbers along and keeps the
// record in ascending frame order, which the lookups by frame depend on.
bool ky_key_frame_selection_retrograde_e(DT_DATA_HNDL dancer, dt_stamp_type, const DT_SELECTION_TYPE* range,
                                         DT_DATA_HNDL active) {
    if (!range) return em_error_occurred_f();
    const int32_t start = range->selection_start;
    const int32_t end = range->selection_end;
    std::vector<char> scratch;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        const int32_t size = dt_data_element_size_get_f(record);
        if (!dt_ordered::scratch_resize(scratch, static_cast<size_t>(size))) return false;
        auto reflect = [&](int32_t index) {
            DT_ELEMENT_HEADER_TYPE e = dt_ordered::header_get(record, index);
            // The last frame of the range is end - 1, hence the - 1: in [10, 20) frame 12 becomes
            // 17, and 10 and 19 trade places.
            e.id = start + end - 1 - e.id;
            dt_ordered::header_set(record, index, e);
        };
        int32_t i = dt_data_element_index_equal_or_greater_get_f(record, start);
        int32_t j = dt_data_element_index_equal_or_less_get_f(record, end - 1);
        // The two searches can land outside the range when it holds no key. Such a record is left
        // as it is, and true lets the walk go on to the next one.
        if (i < 0 || j < 0 || dt_ordered::id_at(record, i) >= end || dt_ordered::id_at(record, j) < start) return true;
        while (i < j) {
            reflect(i);
            reflect(j);
            char* a = dt_data_element_index_ptr_get_f(record, i);
            char* b = dt_data_element_index_ptr_get_f(record, j);
            std::memcpy(scratch.data(), a, static_cast<size_t>(size));
            std::memcpy(a, b, static_cast<size_t>(size));
            std::memcpy(b, scratch.data(), static_cast<size_t>(size));
            i = dt_data_element_next_get_f(record, i);
            j = dt_data_element_previous_get_f(record, j);
            if (i < 0 || j < 0) break;
        }
        // An odd number of keys leaves one in the middle without a partner. It needs only its new
        // frame number: keys at 10, 12 and 19 in [10, 20) end as 10, 17 and 19.
        if (i >= 0 && i == j) reflect(i);
        return true;
    });
    return em_error_occurred_f();
}

bool ky_key_frame_selection_mirror_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                     bool key_first, JTS_SELECTION_HNDL joints) {
    if (!dancer || !range) return em_error_occurred_f();
    const int32_t start = range->selection_start;
    const int32_t end = range->selection_end;
    // The pose has to be read before the loop below changes the keys it is interpolated from. The
    // new key lies at start, inside the range, so the loop mirrors it too.
    if (key_first && !drf_dancer_frame_is_key_f(dancer, start, DT_DATA_KIND_KEY_BODY_ANGLES)) {
        if (SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer)) {
            ky_key_frame_interp_angles_get_f(dancer, start, pose);
            ky_key_frame_angles_assume_e(dancer, start, stamp, pose, joints);
            sjv_joints_values_dispose(pose);
        }
    }
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int16_t count = skj_joint_count_get_f(skeleton);
    // A record too short for the skeleton's joints is left alone rather than read past.
    if (!body || dt_data_element_size_get_f(body) < KY_ELEMENT_HEADER_SIZE + count * int32_t(sizeof(uq_quaternion)))
        return em_error_occurred_f();
    const auto length = static_cast<int16_t>(count * sizeof(uq_quaternion));
    std::vector<uq_quaternion> angles(static_cast<size_t>(count));
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(body, start); i >= 0;
         i = dt_data_element_next_get_f(body, i)) {
        if (dt_ordered::id_at(body, i) >= end) break;
        // The offset skips the element header, so the key's frame number is neither read nor
        // written. All joints are loaded even for a partial selection, which is applied inside the
        // mirror call.
        dt_data_element_get_partial_f(body, angles.data(), i, length, KY_ELEMENT_HEADER_SIZE);
        sjv_joints_orientation_mirror(skeleton, angles.data(), joints);
        dt_data_element_set_partial_f(body, angles.data(), i, length, KY_ELEMENT_HEADER_SIZE);
    }
    return em_error_occurred_f();
}

DT_DATA_HNDL ky_key_frame_selection_duplicate_f(DT_DATA_HNDL dancer, dt_stamp_type, const DT_SELECTION_TYPE* range) {
    if (!dancer || !range) return nullptr;
    return ky_key_frame_dancer_copy_f(dancer, [range](DT_DATA_HNDL keys, DT_DATA_HNDL copy) {
        DT_DATA_HNDL part = sdt_sparse_data_selection_duplicate_f(keys, range);
        // Once inserted, the part belongs to the copy; if the insert fails it is still owned here
        // and must be freed.
        if (part && dt_data_element_hndl_insert_e(copy, part, -1)) dt_data_dispose(part);
        return true;
    });
}

bool ky_key_frame_selection_copy_e(DT_DATA_HNDL dancer, dt_stamp_type, DT_SELECTION_TYPE* range, Handle handle,
                                   DT_DATA_HNDL) {
    if (!dancer || !range || !handle) return em_error_occurred_f();
    if (mm_handle_ptr_concat_e(handle, *dancer.as<char>(), (*dancer)->fixed_size)) return true;
    const int32_t n = dt_data_element_count_get_f(dancer);
    // Goes over the dancer's children directly, not through key_records_walk, so the images follow
    // the dancer's bytes in child order.
    for (int32_t i = 0; i < n; ++i) {
        DT_SELECTION_TYPE r = *range;
        if (dt_data_selection_to_hndl_copy_e(dt_data_element_hndl_get_f(dancer, i), &r, handle)) return true;
    }
    return em_error_occurred_f();
}
