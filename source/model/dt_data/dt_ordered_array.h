// Ordered undoable records: element kind 3, every element opening with DT_ELEMENT_HEADER_TYPE.
// Elements are kept in id order and never removed by a command at once: a deletion stamps an
// element deleted, an insertion stamps it inserted, and dt_data_undo flips the stamps and shifts
// the ids back, so undoing twice with one stamp redoes. An element is live when its
// deleted_stamp is 0 and its id is not -1. Every function here leaves any other record alone,
// answering -1, 0, null or the error state; none reports an error of its own (allocation
// failures come from the memory layer). `_e` functions return whether any error is pending.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

// Element kind 3, element size at least 16 and the full 84-byte header (stamps and selections).
bool dt_data_ordered_undoable_check_f(DT_DATA_HNDL record);
bool dt_data_ordered_undoable_valid_f(DT_DATA_HNDL record);

// Lookups -----------------------------------------------------------------------------------
// Number of live elements (0 for another record).
int32_t dt_data_element_count_real_get_f(DT_DATA_HNDL record);
// Index of the last live element with id <= `id`; else the first live one; else 0.
int32_t dt_data_element_index_get_f(DT_DATA_HNDL record, int32_t id);
// Index of the first live element with exactly `id`, or -1.
int32_t dt_data_element_index_equal_get_f(DT_DATA_HNDL record, int32_t id);
// Index of the last live element with id <= `id`, or -1.
int32_t dt_data_element_index_equal_or_less_get_f(DT_DATA_HNDL record, int32_t id);
// Index of the first live element with id >= `id`, or -1.
int32_t dt_data_element_index_equal_or_greater_get_f(DT_DATA_HNDL record, int32_t id);
// Index of the n-th live element (from 0), or -1.
int32_t dt_data_element_indexed_index_get_f(DT_DATA_HNDL record, int32_t n);
// Index of the first live element after / the last before array index `index`, or -1.
int32_t dt_data_element_next_get_f(DT_DATA_HNDL record, int32_t index);
int32_t dt_data_element_previous_get_f(DT_DATA_HNDL record, int32_t index);
// Address of the first live element after `index`, or null; valid until the record is resized.
char* dt_data_element_next_ptr_get_f(DT_DATA_HNDL record, int32_t index);
// Address of the last element with deleted_stamp 0 and id <= `id` (id -1 always counts as
// not above); element 0 when none qualifies; null for a record without elements.
char* dt_data_element_ptr_get_by_id_f(DT_DATA_HNDL record, int32_t id);
// Copies the data part (after the 16-byte element header) of the n-th live element into
// buffer; returns its index, or -1 when length is not element size - 16 or there are fewer.
int32_t dt_data_undoable_element_data_get_e(DT_DATA_HNDL record, int32_t n, void* buffer, int32_t length);
// Fills selection's real start and end: the live ids at or before its start and end (0 and
// 0 for a record without elements). A null selection is ignored.
void dt_data_real_selection_get(DT_DATA_HNDL record, DT_SELECTION_TYPE* selection);

// Changes under a stamp (a null selection or range changes nothing) ----------------------
// Drops elements deleted under stamps below `stamp`, elements with negative ids and live
// duplicates of an id, then sorts when the live ids are out of order.
bool dt_data_deletion_commit_e(DT_DATA_HNDL record, dt_stamp_type stamp);
// Deletes ids [start, end): their live elements are stamped deleted and later live ids move
// down by end - start. Fills selection's real start and end.
bool dt_data_undoable_delete_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection);
// Deletes [id, id + 1).
bool dt_data_undoable_element_delete_e(DT_DATA_HNDL record, dt_stamp_type stamp, int32_t id);
// Stamps the live elements of [start, end) deleted; no id moves. Fills the real start and end.
bool dt_data_undoable_clear_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection);
// Opens `count` (>= 0) elements at selection's start, copied from `elements` (ids relative to
// source_range's start; copies that arrive deleted become empty) or, when null, zeroed with
// consecutive ids; later live ids move up by the source range's width. Stops after the
// deletion commit when the room cannot be opened.
bool dt_data_undoable_insert_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection,
                               const void* elements, const DT_SELECTION_TYPE* source_range, int32_t count);
// Inserts one element (a copy of `element` given id `id`; zeroed when null) at `id`.
bool dt_data_undoable_element_insert_e(DT_DATA_HNDL record, dt_stamp_type stamp, const void* element, int32_t id);
// Replaces the element at `id` by a new one holding element size - 16 bytes of `data` (zero
// when null); other ids keep their values; undo brings the old element back.
bool dt_data_undoable_element_replace_data_e(DT_DATA_HNDL record, dt_stamp_type stamp, const void* data, int32_t id);
// Replaces the element at `id` by a copy of `element` given that id.
bool dt_data_undoable_element_replace_e(DT_DATA_HNDL record, dt_stamp_type stamp, const void* element, int32_t id);
// Undoes the record's last change when `stamp` is its last_action_stamp, and always swaps
// selection_before and selection_after; a second call with the same stamp redoes.
void dt_data_undo(DT_DATA_HNDL record, dt_stamp_type stamp);

// Copies ---------------------------------------------------------------------------------
// Appends to `handle` a record image of the selection's elements (deleted ones included):
// the fixed part with both selections, size and count set, then the elements; a record with
// element size 0 gives its fixed part with count 0. Fills selection's real start and end.
bool dt_data_selection_to_hndl_copy_e(DT_DATA_HNDL record, DT_SELECTION_TYPE* selection, Handle handle);
// A new record of the same kind and id (from its template) holding the elements from the
// one at real_selection_start to the one at real_selection_end, inclusive; null on failure,
// for a kind without template or another record.
DT_DATA_HNDL dt_data_selection_duplicate(DT_DATA_HNDL record, const DT_SELECTION_TYPE* selection);
