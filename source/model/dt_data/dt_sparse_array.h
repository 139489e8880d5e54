// An ordered undoable record read as a sparse array indexed by element id: only ids with a
// live element are present. These operations change the record directly, outside undo, and
// stamp nothing; on any other record they change nothing and give the answer stated.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

// Stores element size - 16 bytes of `data` as the data of the live element `id`, making it
// (stamps 0, user_data 0) in id order when missing; its index, or -1 (null data, failure).
int32_t sdt_sparse_data_element_set_f(DT_DATA_HNDL record, int32_t id, const void* data);
// Copies `length` bytes of the data of live element `id`; false when there is none or when
// 16 + length exceeds the element size (or length is negative).
bool sdt_sparse_data_element_data_get_f(DT_DATA_HNDL record, int32_t id, void* out, int32_t length);
// The largest live id below `id`, or -1.
int32_t sdt_sparse_data_previous_real_element_id_get_f(DT_DATA_HNDL record, int32_t id);
// The smallest live id at or above `id`, or -1.
int32_t sdt_sparse_data_equal_or_greater_real_element_id_get_f(DT_DATA_HNDL record, int32_t id);
// The smallest live id above `id`, or -1.
int32_t sdt_sparse_data_next_real_element_id_get_f(DT_DATA_HNDL record, int32_t id);
// A new record (same kind, id and fixed part) with copies of the live elements whose ids lie
// from the first live id >= selection_start up to the first live id >= selection_end,
// exclusive; null for a null selection, another record or on failure.
DT_DATA_HNDL sdt_sparse_data_selection_duplicate_f(DT_DATA_HNDL record, const DT_SELECTION_TYPE* selection);
// Adds delta to the id of every live element with id in [selection_start, selection_end);
// returns true.
bool sdt_sparse_data_element_ids_adjust_f(DT_DATA_HNDL record, int32_t ignored, const DT_SELECTION_TYPE* selection,
                                          int32_t delta);
// Whether live ids never decrease in array order (true for another record).
bool sdt_sparse_data_order_valid_f(DT_DATA_HNDL record);
// Sorts the live elements by id, stably, in the slots they hold; deleted and empty elements
// keep theirs. True (also for another record); false when scratch memory ran out (reported).
bool sdt_sparse_data_sort_f(DT_DATA_HNDL record);
// Three-way comparison of two elements (each at least a DT_ELEMENT_HEADER_TYPE): live ones by
// id, every deleted or empty one after every live one and equal to each other; -1, 0 or 1.
int32_t sdt_sparse_data_sort_compare_function_f(const void* a, const void* b);
// Ids of key frames are frames: 0 up to, not including, SDT_ID_LIMIT, the frames a dance can
// hold, so that the sum or the difference of two stays inside 32 bits.
constexpr int32_t SDT_ID_LIMIT = 0x40000000;
// Finds elements whose ids cannot be right (a live id below -1 or from SDT_ID_LIMIT on, a live id
// below an earlier one, a last id more than 1000000 past the one before) and, unless
// check_only, removes them; true when none were found.
bool sdt_sparse_data_wacko_elements_delete_f(DT_DATA_HNDL record, boolean check_only);
