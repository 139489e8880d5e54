#include "edit_motion/edit_bracket.h"

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "skeleton/skeleton_quick_draw.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/edit_step.h"
#include "edit_motion/time_scaling.h"

namespace {

void windows_update_attributes_default(int32_t) {}

// Undoes the key records of the dancer whose last action carries the stamp (others keep
// their recorded selections), then drops the elements deleted under stamps up to it. The stamp
// leaves no mark: the next step works under the same one, and its undo must not take the keys
// the roll-back brought back for its own.
void dancer_rollback(DT_DATA_HNDL dancer, dt_stamp_type stamp) {
    const int32_t n = dt_data_element_count_get_f(dancer);
    std::vector<DT_DATA_HNDL> undone;
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL record = dt_data_element_hndl_get_f(dancer, i);
        if (!ky_key_frame_record_check_f(record) || (*record)->last_action_stamp != stamp) continue;
        dt_data_undo(record, stamp);
        undone.push_back(record);
    }
    ky_key_frame_deletion_commit(dancer, stamp + 1);
    for (DT_DATA_HNDL record : undone) {
        (*record)->last_action_stamp = 0;
        dt_ordered::order_forget(record);
        for (int32_t e = 0; e < dt_ordered::count_of(record); ++e) {
            DT_ELEMENT_HEADER_TYPE header = dt_ordered::header_get(record, e);
            if (header.inserted_stamp != stamp) continue;
            header.inserted_stamp = 0;
            dt_ordered::header_set(record, e, header);
        }
    }
}

// The dancers of the document in order; a missing one ends the walk.
template <class F>
void for_each_dancer_edit(int32_t document, F&& f) {
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!dancer) return;
        f(dancer);
    }
}

// Swaps the contents of two records of the same kind without allocating: their handle
// numbers stay, their blocks are exchanged.
void record_contents_swap(DT_DATA_HNDL a, DT_DATA_HNDL b) {
    if (!a || !b) return;
    DT_DATA_HNDL copy = dt_data_duplicate_f(a);
    if (!copy) return;
    dt_data_copy_e(b, a);
    dt_data_copy_e(copy, b);
    dt_data_dispose(copy);
}

void attributes_swap(int32_t document, DT_DATA_HNDL undo_data, DT_DATA_HNDL selection) {
    int32_t next = 1;
    for_each_dancer_edit(document, [&](DT_DATA_HNDL dancer) {
        if (!dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer))) return;
        DT_DATA_HNDL info = dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO);
        if (!info) return;
        DT_DATA_HNDL saved = dt_data_element_hndl_get_f(undo_data, next++);
        if (dt_data_kind_get_f(saved) == DT_DATA_KIND_DANCER_INFO) record_contents_swap(saved, info);
    });
    de_edit_hooks.get().dance_windows_update_attributes(document);
}

// Trades everything but the memory-only headers of two records: a directory's children change
// places with their slots, never copied, so shared children stay shared. False, nothing
// changed, when a block cannot take the other's size.
bool record_contents_trade(DT_DATA_HNDL a, DT_DATA_HNDL b) {
    constexpr int32_t kKept = int32_t(sizeof(DT_DATA_MEMORY_ONLY_HEADER_TYPE));
    const int32_t size_a = mm_handle_size_get_f(a), size_b = mm_handle_size_get_f(b);
    if (size_a < kKept || size_b < kKept) return false;
    const auto bytes = [](DT_DATA_HNDL h) { return reinterpret_cast<char*>(*h); };
    const std::vector<char> from_a(bytes(a) + kKept, bytes(a) + size_a), from_b(bytes(b) + kKept, bytes(b) + size_b);
    if (!mm_handle_resize_f(a, size_b)) return false;
    if (!mm_handle_resize_f(b, size_a)) {
        mm_handle_resize_f(a, size_a);
        return false;
    }
    std::memcpy(bytes(a) + kKept, from_b.data(), from_b.size());
    std::memcpy(bytes(b) + kKept, from_a.data(), from_a.size());
    return true;
}

// The skeleton's contents the step of the stamp kept in the undo data; null when it kept none
// (the undo data of an earlier step may still be there: it is stamped with its step).
DT_DATA_HNDL kept_skeleton_get_f(int32_t document, dt_stamp_type stamp) {
    DT_DATA_HNDL undo_data = dc_document_undo_data_get_f(document);
    if (!undo_data || (*undo_data)->last_action_stamp != stamp) return nullptr;
    return dt_data_field_hndl_get_f(undo_data, DT_DATA_KIND_SKELETON);
}

// The dancer of the saved selection's first entry trades its skeleton's contents with the
// copy the step kept; the skeleton trades in place, so whoever holds it keeps a valid handle.
void skeleton_trade(int32_t document, DT_DATA_HNDL selection, dt_stamp_type stamp) {
    DT_DATA_HNDL kept = kept_skeleton_get_f(document, stamp);
    if (!kept || !selection) return;
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    if (skeleton && record_contents_trade(kept, skeleton)) skq_skeleton_info_gather_f(skeleton);
    de_edit_hooks.get().dance_windows_update_attributes(document);
}

// Commands 122 and 123 keep the first selected dancer's joint colour table.
void joint_colors_swap(int32_t document, DT_DATA_HNDL undo_data, DT_DATA_HNDL selection) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    DT_DATA_HNDL kept = dt_data_field_hndl_get_f(undo_data, DR_DATA_KIND_JOINT_COLORS);
    if (!kept) return;
    record_contents_swap(kept, dr_dancer_info_get_f(dancer, DR_DATA_KIND_JOINT_COLORS));
    de_edit_hooks.get().dance_windows_update_attributes(document);
}

// Record-level undo of the whole document under the last stamp, and every dancer's keys.
void records_undo(int32_t document, DT_DATA_HNDL root) {
    const dt_stamp_type stamp = dc_document_command_stamp_last_get_f(document);
    dtu_data_undo_f(root, stamp);
    for_each_dancer_edit(document, [&](DT_DATA_HNDL dancer) {
        ky_key_frame_undo(dancer, stamp);
        // The step may have given the dancer a figure of its own or taken it back: the
        // figure it uses is looked up again, not taken from the cache.
        dtm_data_memory_only_field_dispose(dancer);
    });
}

// The dancer's own skeleton as its first element; a shared one (a file's figure, or a figure
// another record holds) is copied, the file link cleared, both recorded in the open edit.
// Null (the error pending) when the copy cannot be made or recorded.
DT_DATA_HNDL own_skeleton_get_or_make_f(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL used = dr_dancer_skeleton_get_f(dancer);
    if (!used) return nullptr;
    DT_DATA_HNDL stored = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON);
    if (stored && dtr_data_reference_resolve_f(stored) == used) return used;
    // The figure's working records (its IK settings) stay out of files in the copy too.
    DT_DATA_HNDL copy = dt_data_duplicate_keeping_memory_only_f(used);
    if (!copy) return nullptr;
    if (DT_DATA_HNDL link = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_FILE_PATH))
        if (!dtu_data_undo_add_f(dancer, link)) {
            dt_data_dispose(copy);
            return nullptr;
        }
    ky_keyframe_skeleton_file_set_f(dancer, nullptr);
    if (dt_data_element_hndl_insert_e(dancer, copy, 0)) {
        dt_data_dispose(copy);
        return nullptr;
    }
    if (!dtu_data_undo_insert_or_remove_f(dancer, copy) || em_error_occurred_f()) return nullptr;
    dtm_data_memory_only_field_dispose(dancer);
    return dr_dancer_skeleton_get_f(dancer) == copy ? copy : nullptr;
}

} // namespace

constinit hk_hook_table<DE_EDIT_HOOKS_TYPE> de_edit_hooks{{windows_update_attributes_default}};

bool de_dance_edit_begin_f(int32_t document) {
    DT_DATA_HNDL root = de_edit::de_dance_root_get_f(document);
    if (!root) return false;
    if (!dtu_data_undo_save_begin_f(dc_document_command_stamp_next_get_f(document))) return false;
    dtu_data_changes_commit_f(root);
    return true;
}

void de_dance_edit_cancel(int32_t document) {
    const int16_t errors = em_error_count_get_f();
    em_error_count_set(0);
    if (DT_DATA_HNDL root = de_edit::de_dance_root_get_f(document)) dtu_data_changes_rollback_f(root);
    de_dance_edit_rollback(document);
    dc_document_undo_clear(document);
    dtu_data_undo_save_end_f();
    em_error_count_set(errors);
}

bool de_dance_edit_end_f(int32_t document, int16_t command) {
    if (em_error_occurred_f()) {
        de_dance_edit_cancel(document);
        return false;
    }
    dc_document_undo_set(document, dc_document_command_stamp_next_get_f(document));
    dc_document_changed_set(document);
    dc_document_command_set(document, command);
    dtu_data_undo_save_end_f();
    return true;
}

void de_dance_edit_rollback(int32_t document) {
    if (!de_edit::de_dance_root_get_f(document)) return;
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    for_each_dancer_edit(document, [&](DT_DATA_HNDL dancer) { dancer_rollback(dancer, stamp); });
}

void de_dance_deletion_commit(int32_t document) {
    if (!de_edit::de_dance_root_get_f(document)) return;
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    for_each_dancer_edit(document, [&](DT_DATA_HNDL dancer) { ky_key_frame_deletion_commit(dancer, stamp + 1); });
}

bool de_dance_selection_undoable_make_e(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active) {
    if (!de_edit::de_dance_root_get_f(document)) {
        de_edit::de_error_text_report("de_dance_selection_undoable_make_e - dance_hndl == NULL");
        return true;
    }
    de_edit::edit_step_class step(document);
    std::vector<DT_DATA_HNDL> dancers;
    if (step.selected_dancers_save_f(selection, &dancers, "de_dance_selection_undoable_make_e - dancer_hndl == NULL")) {
        for (DT_DATA_HNDL dancer : dancers) {
            int32_t start = 0, end = 0;
            dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end);
            DT_SELECTION_TYPE range = {start, end, 0, 0};
            if (kye_key_frame_selection_undoable_make_e(dancer, step.stamp(), &range, active)) break;
        }
    }
    return !step.end_f();
}

void de_dance_edit_undo_data_set(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL extra) {
    DT_DATA_HNDL previous = dc_document_undo_data_get_f(document);
    DT_DATA_HNDL data = dt_data_directory_create_f(DT_DATA_KIND_DANCE_UNDO_DATA);
    dc_document_undo_data_set(document, data);
    if (data && selection) {
        if (dt_data_element_insert_duplicate_e(data, selection, -1) && extra)
            dt_data_element_insert_duplicate_e(data, extra, -1);
    }
    if (previous) dt_data_dispose(previous);
}

DT_DATA_HNDL de_dance_edit_skeleton_edit_begin_f(int32_t document, DT_DATA_HNDL selection) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    if (!dancer || !dr_dancer_skeleton_get_f(dancer) || !de_dance_edit_begin_f(document)) return nullptr;
    DT_DATA_HNDL skeleton = own_skeleton_get_or_make_f(dancer);
    if (!skeleton && !em_error_occurred_f()) em_error_report(1, EM_MANAGER_UNIX);
    if (skeleton && !de_dance_edit_skeleton_undo_set_e(document, selection, skeleton)) return skeleton;
    de_dance_edit_cancel(document);
    dtm_data_memory_only_field_dispose(dancer);
    return nullptr;
}

bool de_dance_edit_skeleton_edit_end_f(int32_t document, int16_t command, bool keep) {
    if (keep && !em_error_occurred_f()) return de_dance_edit_end_f(document, command);
    // The kept contents go back, then the records the step made.
    const int16_t errors = em_error_count_get_f();
    em_error_count_set(0);
    skeleton_trade(document, de_dance_edit_undo_selection_get_f(document),
                   dc_document_command_stamp_next_get_f(document));
    // The stamp goes to the next step: the kept contents are no longer its.
    if (DT_DATA_HNDL undo_data = dc_document_undo_data_get_f(document)) (*undo_data)->last_action_stamp = 0;
    em_error_count_set(errors);
    de_dance_edit_cancel(document);
    for_each_dancer_edit(document, [](DT_DATA_HNDL dancer) { dtm_data_memory_only_field_dispose(dancer); });
    return false;
}

bool de_dance_edit_undo_selection_kept_f(int32_t document) {
    switch (dc_document_command_get_f(document)) {
    case DE_COMMAND_DANCER_ATTRIBUTES:
    case DE_COMMAND_DANCER_ATTRIBUTES_2:
    case DE_COMMAND_DANCER_ATTRIBUTES_3:
    case DE_COMMAND_RETROGRADE:
    case DE_COMMAND_JOINT_COLORS:
    case DE_COMMAND_JOINT_COLORS_2: return true;
    default: return static_cast<bool>(kept_skeleton_get_f(document, dc_document_command_stamp_last_get_f(document)));
    }
}

bool de_dance_edit_skeleton_undo_set_e(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL skeleton) {
    // The skeleton goes on with the copy's children: what it keeps out of files, they keep out too.
    DT_DATA_HNDL copy = dt_data_duplicate_keeping_memory_only_f(skeleton);
    if (!copy) return true;
    if (!record_contents_trade(skeleton, copy)) {
        dt_data_dispose(copy);
        return true;
    }
    // From here the copy holds the skeleton's own children and the skeleton goes on with copies.
    de_dance_edit_undo_data_set(document, selection, nullptr);
    DT_DATA_HNDL undo_data = dc_document_undo_data_get_f(document);
    if (!undo_data || dt_data_element_hndl_insert_e(undo_data, copy, -1)) {
        record_contents_trade(skeleton, copy);
        dt_data_dispose(copy);
        return true;
    }
    (*undo_data)->last_action_stamp = dc_document_command_stamp_next_get_f(document);
    skq_skeleton_info_gather_f(skeleton);
    return false;
}

DT_DATA_HNDL de_dance_edit_undo_selection_get_f(int32_t document) {
    return dt_data_field_hndl_get_f(dc_document_undo_data_get_f(document), DT_DATA_KIND_DANCE_SELECTION);
}

DT_DATA_HNDL de_dance_edit_undo_data_active_array_get_f(int32_t document) {
    return dt_data_field_hndl_get_f(dc_document_undo_data_get_f(document), DT_DATA_KIND_DATA_ACTIVE);
}

bool de_dance_edit_undo(int32_t document) {
    const int16_t state = dc_document_undo_state_get_f(document);
    DT_DATA_HNDL root = de_edit::de_dance_root_get_f(document);
    if (state == DC_UNDO_NOTHING || !root) return em_error_occurred_f();
    DT_DATA_HNDL undo_data = dc_document_undo_data_get_f(document);
    DT_DATA_HNDL selection = de_dance_edit_undo_selection_get_f(document);
    const dt_stamp_type last = dc_document_command_stamp_last_get_f(document);
    switch (dc_document_command_get_f(document)) {
    case DE_COMMAND_DANCER_ATTRIBUTES:
    case DE_COMMAND_DANCER_ATTRIBUTES_2:
    case DE_COMMAND_DANCER_ATTRIBUTES_3:
        if (selection) attributes_swap(document, undo_data, selection);
        break;
    case DE_COMMAND_RETROGRADE:
        if (selection)
            de_dance_edit_retrograde_e(document, selection, de_dance_edit_undo_data_active_array_get_f(document));
        break;
    case DE_COMMAND_JOINT_COLORS:
    case DE_COMMAND_JOINT_COLORS_2:
        if (selection) joint_colors_swap(document, undo_data, selection);
        [[fallthrough]];
    default:
        // A skeleton's kept contents trade back on the figure the step edited: before the
        // record-level undo takes a figure the step gave the dancer away, after the redo puts it back.
        if (state == DC_UNDO_CAN_UNDO) skeleton_trade(document, selection, last);
        records_undo(document, root);
        if (state == DC_UNDO_CAN_REDO) skeleton_trade(document, selection, last);
        break;
    }
    dc_document_undo_state_set(document, state == DC_UNDO_CAN_UNDO ? DC_UNDO_CAN_REDO : DC_UNDO_CAN_UNDO);
    return em_error_occurred_f();
}
