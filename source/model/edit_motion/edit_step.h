// A directly stamped step of the dance edits: the key-frame records of the dancers an edit
// touches are copied before it changes them, so a step that fails is put back exactly as it
// was (every byte of the records, their stamps and recorded selections included) and leaves
// Undo disabled; a step that succeeds makes its stamp the last one.
#pragma once

#include <cstdint>
#include <vector>

#include "dance/key_frame.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_variables.h"

namespace de_edit {

class edit_step_class {
public:
    // Opens a step on the document's next stamp, or on the stamp given.
    explicit edit_step_class(int32_t document);
    edit_step_class(int32_t document, dt_stamp_type stamp);
    edit_step_class(const edit_step_class&) = delete;
    edit_step_class& operator=(const edit_step_class&) = delete;
    // A step left without end_f is put back.
    ~edit_step_class();

    int32_t document() const { return document_; }
    dt_stamp_type stamp() const { return stamp_; }
    // Copies the dancer's key-frame records (once per dancer); false, with the error pending,
    // when the copies cannot be made (nothing was changed then).
    bool dancer_save_f(DT_DATA_HNDL dancer);
    // The dancers selected in the selection, in document order, each saved first; false at
    // the first that cannot be saved. A missing dancer is skipped, or, with a text, reported
    // and the walk stopped.
    bool selected_dancers_save_f(DT_DATA_HNDL selection, std::vector<DT_DATA_HNDL>* dancers, const char* missing_text);
    // Ends the step: with an error pending every saved dancer is put back and Undo disabled
    // (false); otherwise the document is marked changed and, with `advance`, the stamp
    // becomes the last one (true).
    bool end_f(bool advance = true);

private:
    struct saved_record {
        DT_DATA_HNDL dancer;
        DT_DATA_HNDL original; // the live record when the copy was made
        DT_DATA_HNDL copy;
    };
    struct saved_dancer {
        DT_DATA_HNDL dancer;
        std::vector<DT_DATA_HNDL> children; // the child handles as they were
    };
    void restore();
    void dispose_copies();

    int32_t document_;
    dt_stamp_type stamp_;
    bool open_ = true;
    std::vector<saved_dancer> dancers_;
    std::vector<saved_record> records_;
};

// Calls f(record) for each key-frame record of the dancer whose kind is active (null: all),
// in child order, while f answers true; the answer of the last call (true when none).
template <class F>
bool key_records_walk(DT_DATA_HNDL dancer, DT_DATA_HNDL active, F&& f) {
    const int32_t n =
        dt_data_element_kind_get_f(dancer) == DT_ELEMENT_KIND_DATA_HNDL ? dt_data_element_count_get_f(dancer) : 0;
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL record = dt_data_element_hndl_get_f(dancer, i);
        if (!ky_key_frame_record_check_f(record) || !ac_data_active_get_f(active, dt_data_kind_get_f(record))) continue;
        if (!f(record)) return false;
    }
    return true;
}

// Reports a formatted error text of the dance edits on the error stack.
void de_error_text_report(const char* text);
// The root record of a dance document, or null.
DT_DATA_HNDL de_dance_root_get_f(int32_t document);

} // namespace de_edit
