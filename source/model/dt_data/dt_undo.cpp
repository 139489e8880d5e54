#include "dt_data/dt_undo.h"

#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_ordered_array_internal.h"

namespace {

// The stamp under which undo information is being saved; 0 when none.
dt_stamp_type dtu_current_stamp = 0;

bool valid_directory(DT_DATA_HNDL record) {
    return dt_data_hndl_validate_f(record, nullptr) &&
           dt_data_element_kind_get_f(record) == DT_ELEMENT_KIND_DATA_HNDL && dt_data_element_size_get_f(record) == 4;
}

void slot_store(DT_DATA_HNDL record, int32_t n, DT_DATA_HNDL child) {
    uint32_t number = child.number();
    dt_data_elements_set(record, &number, n, 1);
}

// Where each record the undo directory keeps stood in the parent, so that one taken out and
// put back returns to its own place (a figure a dancer keeps first stays first): a memory-only
// record of the directory's, of (handle number, index) pairs. Its id counts the trades made:
// an undo goes back over the command's changes last first, a redo goes over them again in the
// command's order, so each place is taken where it was noted.
constexpr int32_t DT_DATA_KIND_UNDO_PLACES = fourcc("DTUP");
struct undo_place {
    uint32_t number;
    int32_t index;
};

DT_DATA_HNDL places_of(DT_DATA_HNDL undo) { return dt_data_field_hndl_get_f(undo, DT_DATA_KIND_UNDO_PLACES); }

// Notes the kept record's place; false when the note cannot be made.
bool place_set(DT_DATA_HNDL undo, DT_DATA_HNDL kept, int32_t index) {
    DT_DATA_HNDL places = places_of(undo);
    if (!places) {
        places = dt_data_element_add_without_template_f(undo, -1, DT_DATA_KIND_UNDO_PLACES, DT_DATA_SMALL_HEADER_SIZE,
                                                        sizeof(undo_place), DT_ELEMENT_KIND_GENERIC);
        if (!places) return false;
        dt_data_memory_only_set(places, 1);
    }
    const undo_place place{kept.number(), index};
    for (int32_t i = 0; i < dt_data_element_count_get_f(places); ++i) {
        undo_place p{};
        dt_data_element_get_f(places, &p, i, sizeof p);
        if (p.number != place.number) continue;
        dt_data_elements_set(places, &place, i, 1);
        return true;
    }
    return !dt_data_elements_insert_e(places, &place, -1, 1);
}

// The kept record's place; -1 (the end) when none was noted.
int32_t place_get(DT_DATA_HNDL undo, DT_DATA_HNDL kept) {
    DT_DATA_HNDL places = places_of(undo);
    for (int32_t i = 0; i < dt_data_element_count_get_f(places); ++i) {
        undo_place p{};
        dt_data_element_get_f(places, &p, i, sizeof p);
        if (p.number == kept.number()) return p.index;
    }
    return -1;
}

// Records child in parent's undo directory, as a duplicate or as a shared reference.
bool undo_record(DT_DATA_HNDL parent, DT_DATA_HNDL child, bool shared) {
    if (!dtu_data_undo_save_active_f() || !child) return true;
    if (!valid_directory(parent)) return false;
    DT_DATA_HNDL undo = dtu_data_undo_directory_get_or_add_f(parent);
    if (!undo) return false;
    // The first record of a child within a command holds its state before the command.
    if (dt_data_element_hndl_find_f(undo, dt_data_kind_get_f(child), dt_data_id_get_f(child))) return true;
    const int32_t index = dt_data_element_data_hndl_index_get_f(parent, child);
    DT_DATA_HNDL kept = shared ? dtr_data_reference_element_insert_f(undo, child, -1)
                               : dt_data_element_insert_duplicate_e(undo, child, -1);
    if (!kept) return false;
    if (place_set(undo, kept, index)) return true;
    dt_data_element_data_hndl_delete(undo, kept);
    return false;
}

// An ordered record leaving the tree for the undo directory is kept exactly as it is: when it
// comes back, the pass over the tree's ordered records that follows (undoing what the stamp
// marked in records kept whole by no undo directory) must leave it alone. Flipping its marks
// here and again in that pass would not give it back where the command changed it twice under
// one stamp (a paste, then a snap into the keys the paste moved).
void set_aside(DT_DATA_HNDL record, dt_stamp_type stamp) {
    if (dt_data_ordered_undoable_check_f(record) && (**record).last_action_stamp == stamp) {
        (**record).last_action_stamp = 0;
        dt_ordered::order_forget(record);
    }
}

// Puts the saved children of record's undo directory back and sets the current ones aside.
void saved_children_swap(DT_DATA_HNDL record, DT_DATA_HNDL undo, dt_stamp_type stamp) {
    DT_DATA_HNDL places = places_of(undo);
    const int32_t trades = places ? dt_data_id_get_f(places) : 0;
    if (places) dt_data_id_set(places, trades + 1);
    const int32_t count = dt_data_element_count_get_f(undo);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t i = trades % 2 == 0 ? count - 1 - n : n;
        DT_DATA_HNDL saved = dt_data_element_hndl_get_f(undo, i);
        if (!saved || dt_data_kind_get_f(saved) == DT_DATA_KIND_UNDO_PLACES) continue;
        if (const int32_t at = dt_data_element_data_hndl_index_get_f(record, saved); at >= 0) {
            // The command inserted it: take it out again; the undo directory keeps its reference
            // and where it stood.
            set_aside(saved, stamp);
            place_set(undo, saved, at);
            dt_data_element_data_hndl_delete(record, saved);
            continue;
        }
        DT_DATA_HNDL current = dt_data_element_hndl_find_f(record, dt_data_kind_get_f(saved), dt_data_id_get_f(saved));
        if (!current) {
            // The command removed it: put it back in its place, shared with the undo directory.
            const int32_t at = place_get(undo, saved);
            dtr_data_reference_element_insert_f(record, saved, at <= dt_data_element_count_get_f(record) ? at : -1);
            continue;
        }
        slot_store(record, dt_data_element_data_hndl_index_get_f(record, current), saved);
        slot_store(undo, i, current);
        set_aside(current, stamp);
    }
}

void undo_step(DT_DATA_HNDL record, dt_stamp_type stamp) {
    if (!valid_directory(record)) return;
    DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(record);
    if (undo && (**undo).last_action_stamp != stamp) {
        // Left by an older command.
        dt_data_element_data_hndl_delete(record, undo);
        undo = nullptr;
    }
    // A copy of an undo directory, made when its parent was recorded in turn, lost the mark
    // with the rest of its memory-only header; it must not reach a file either.
    if (undo) dt_data_memory_only_set(undo, 1);
    if (undo && dtm_data_memory_only_field_long_get_f(undo) == 0) {
        dtm_data_memory_only_field_long_set_f(undo, 1);
        saved_children_swap(record, undo, stamp);
    }
    for (int32_t i = dt_data_element_count_get_f(record) - 1; i >= 0; --i)
        undo_step(dt_data_element_hndl_get_f(record, i), stamp);
}

} // namespace

bool dtu_data_undo_save_begin_f(dt_stamp_type stamp) {
    if (dtu_data_undo_save_active_f()) return false;
    dtu_current_stamp = stamp;
    return true;
}

bool dtu_data_undo_save_end_f() {
    dtu_current_stamp = 0;
    return true;
}

bool dtu_data_undo_save_active_f() { return dtu_current_stamp != 0; }

bool dtu_data_undo_add_f(DT_DATA_HNDL parent, DT_DATA_HNDL child) { return undo_record(parent, child, false); }

bool dtu_data_undo_insert_f(DT_DATA_HNDL parent, DT_DATA_HNDL child) { return undo_record(parent, child, true); }

bool dtu_data_undo_insert_or_remove_f(DT_DATA_HNDL parent, DT_DATA_HNDL child) {
    if (undo_record(parent, child, true)) return true;
    dt_data_element_data_hndl_delete(parent, child);
    return false;
}

DT_DATA_HNDL dtu_data_undo_directory_get_f(DT_DATA_HNDL record) {
    if (!valid_directory(record)) return nullptr;
    return dt_data_field_hndl_get_f(record, DT_DATA_KIND_UNDO_DIRECTORY);
}

DT_DATA_HNDL dtu_data_undo_directory_get_or_add_f(DT_DATA_HNDL record) {
    if (!valid_directory(record)) return nullptr;
    if (DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(record)) return undo;
    DT_DATA_HNDL undo = dt_data_element_add_without_template_f(record, -1, DT_DATA_KIND_UNDO_DIRECTORY,
                                                               DT_DATA_HEADER_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
    if (!undo) return nullptr;
    dt_data_memory_only_set(undo, 1);
    (**undo).last_action_stamp = dtu_current_stamp;
    return undo;
}

bool dtu_data_undo_f(DT_DATA_HNDL tree, dt_stamp_type stamp) {
    undo_step(tree, stamp);
    dtu_memory_only_field_clear(tree);
    return true;
}

void dtu_memory_only_field_clear(DT_DATA_HNDL tree) {
    if (!valid_directory(tree)) return;
    if (DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(tree)) dtm_data_memory_only_field_long_set_f(undo, 0);
    for (int32_t i = 0; i < dt_data_element_count_get_f(tree); ++i)
        dtu_memory_only_field_clear(dt_data_element_hndl_get_f(tree, i));
}

bool dtu_data_undo_remove_f(DT_DATA_HNDL tree) {
    if (!valid_directory(tree)) return true;
    if (DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(tree)) dt_data_element_data_hndl_delete(tree, undo);
    for (int32_t i = 0; i < dt_data_element_count_get_f(tree); ++i)
        dtu_data_undo_remove_f(dt_data_element_hndl_get_f(tree, i));
    return true;
}

void dtu_data_undo_remove_older(DT_DATA_HNDL tree, dt_stamp_type stamp) {
    if (!valid_directory(tree)) return;
    DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(tree);
    if (undo && (**undo).last_action_stamp != stamp) dt_data_element_data_hndl_delete(tree, undo);
    for (int32_t i = 0; i < dt_data_element_count_get_f(tree); ++i)
        dtu_data_undo_remove_older(dt_data_element_hndl_get_f(tree, i), stamp);
}

bool dtu_data_changes_commit_f(DT_DATA_HNDL tree) { return dtu_data_undo_remove_f(tree); }

bool dtu_data_changes_rollback_f(DT_DATA_HNDL tree) {
    dtu_data_undo_f(tree, dtu_current_stamp);
    return dtu_data_undo_remove_f(tree);
}
