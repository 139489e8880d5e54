/*
 * Guards an edit's dancers by copying their key-frame records before the edit changes them, then
 * either putting the copies back or freeing them. An edit constructs a step, saves each dancer,
 * changes the live records under the step's stamp and calls end_f. dancer_save_f fills the two
 * lists that restore and dispose_copies later empty. The error stack decides the outcome, so an
 * error still pending at end_f undoes the changes to every saved dancer, not just the one that
 * failed.
 */
#include "edit_motion/edit_step.h"

#include <algorithm>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dance_selection.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_undo.h"

namespace de_edit {

void de_error_text_report(const char* text) { em_error_report_with_string("%s", text); }

DT_DATA_HNDL de_dance_root_get_f(int32_t document) { return dc_document_data_hndl_get_f(document); }

edit_step_class::edit_step_class(int32_t document)
    : edit_step_class(document, dc_document_command_stamp_next_get_f(document)) {}

edit_step_class::edit_step_class(int32_t document, dt_stamp_type stamp) : document_(document), stamp_(stamp) {}

// Puts the records back but leaves the document's undo state alone, whereas a failing end_f also
// clears it.
edit_step_class::~edit_step_class() {
    if (open_) restore();
}

bool edit_step_class::dancer_save_f(DT_DATA_HNDL dancer) {
    if (!dancer || em_error_occurred_f()) return false;
    // A second copy would capture records the edit may already have changed, so the first one
    // stands.
    for (const saved_dancer& d : dancers_)
        if (d.dancer == dancer) return true;
    saved_dancer saved{dancer, {}};
    std::vector<saved_record> copies;
    const int32_t n = dt_data_element_count_get_f(dancer);
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancer, i);
        // Every child handle is listed, though only key-frame records are copied; restore uses the
        // list to tell which children the step added.
        saved.children.push_back(child);
        if (!ky_key_frame_record_check_f(child)) continue;
        DT_DATA_HNDL copy = dt_data_duplicate_f(child);
        // The copies stay in a local list until all are made, so a failure here frees them and
        // leaves the step's own lists untouched.
        if (!copy) {
            for (const saved_record& r : copies) dt_data_dispose(r.copy);
            return false;
        }
        copies.push_back({dancer, child, copy});
    }
    dancers_.push_back(std::move(saved));
    records_.insert(records_.end(), copies.begin(), copies.end());
    return true;
}

bool edit_step_class::selected_dancers_save_f(DT_DATA_HNDL selection, std::vector<DT_DATA_HNDL>* dancers,
                                              const char* missing_text) {
    const int32_t count = dn_dancer_count_get_f(document_);
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, i);
        if (!dancer) {
            if (!missing_text) continue;
            de_error_text_report(missing_text);
            return false;
        }
        if (!dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer))) continue;
        if (!dancer_save_f(dancer)) return false;
        dancers->push_back(dancer);
    }
    return true;
}

void edit_step_class::restore() {
    // Children the step added go first; then each changed record is replaced by its copy in
    // the slot it held. Nothing here allocates, so the restore cannot fail. Inside an edit, the
    // undo directory and the children it records as inserted are left to the edit's roll-back,
    // which takes them back (and would put back a child it recorded that had gone).
    for (const saved_dancer& d : dancers_) {
        DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(d.dancer);
        // Runs backwards so that deleting a child does not shift the ones still to be visited.
        for (int32_t i = dt_data_element_count_get_f(d.dancer) - 1; i >= 0; --i) {
            DT_DATA_HNDL child = dt_data_element_hndl_get_f(d.dancer, i);
            if (child == undo || (undo && dt_data_element_data_hndl_index_get_f(undo, child) >= 0)) continue;
            if (std::find(d.children.begin(), d.children.end(), child) == d.children.end())
                dt_data_element_data_hndl_delete(d.dancer, child);
        }
    }
    for (saved_record& r : records_) {
        const int32_t slot = dt_data_element_data_hndl_index_get_f(r.dancer, r.original);
        if (slot < 0) {
            dt_data_dispose(r.copy);
        } else {
            DT_DATA_DIRECTORY_TYPE_STRUCT* directory = *r.dancer.as<DT_DATA_DIRECTORY_TYPE_STRUCT>();
            // The copy takes over the original's slot, keeping the child order. The original is
            // then disposed, so a record handle the edit still holds is dead after a restore.
            directory->data_hndl_array[slot] = r.copy;
            dt_data_dispose(r.original);
        }
        r.copy = nullptr;
    }
    records_.clear();
    dancers_.clear();
}

void edit_step_class::dispose_copies() {
    for (const saved_record& r : records_) dt_data_dispose(r.copy);
    records_.clear();
    dancers_.clear();
}

bool edit_step_class::end_f(bool advance) {
    // Cleared first, so the destructor does not restore a second time.
    open_ = false;
    if (em_error_occurred_f()) {
        restore();
        dc_document_undo_clear(document_);
        return false;
    }
    dispose_copies();
    if (advance) dc_document_undo_set(document_, stamp_);
    dc_document_changed_set(document_);
    return true;
}

} // namespace de_edit
