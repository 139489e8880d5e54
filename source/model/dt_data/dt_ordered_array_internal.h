// Element header access shared by the ordered-array and sparse-array modules. Headers are
// copied in and out: elements of odd sizes sit at addresses no wider than 2-byte aligned.
//
// The ordered-array functions remember, in the spare byte of a record's memory-only header,
// when they know its elements to be in order (ORDER_LIVE): every element live, no id negative,
// ids rising strictly with the slot; or sorted (ORDER_SORTED): no id negative, ids never falling
// from slot to slot, live ids rising strictly, and every deleted element deleted under the
// record's last action stamp (a command's own deletions, kept for its undo); or sorted with
// room (ORDER_GAPPED): sorted but for empty slots (id -1, deleted_stamp ROOM_STAMP) standing
// anywhere between the others.
// Lookups then halve the slots and the deletion commit has nothing to look at, so building
// motion key by key stays linear, also when a command replaces keys as it goes; a key put in
// among many takes an empty slot near its place, and where there is none the elements around it
// are spread over a wider stretch with empty slots between them (growing the record when it is
// full), so that keys made in any order cost no more than keys made one after another. The
// empty slots go with the next deletion commit under a later stamp, and never into a file.
// The byte is never written to files and is cleared whenever a record is made, read or copied;
// whatever else changes element headers, the element array or the last action stamp clears it
// through order_forget. Element data after the headers (and an element's user_data) may be
// written freely.
#pragma once

#include <cstring>
#include <exception>
#include <vector>

#include "core/error_manager.h"
#include "dt_data/dt_data.h"

namespace dt_ordered {

constexpr int32_t ELEMENT_HEADER_SIZE = sizeof(DT_ELEMENT_HEADER_TYPE);

inline int32_t count_of(DT_DATA_HNDL record) { return (*record)->element_count; }

constexpr uint8_t ORDER_UNKNOWN = 0;
constexpr uint8_t ORDER_LIVE = 1;
constexpr uint8_t ORDER_SORTED = 2;
constexpr uint8_t ORDER_GAPPED = 3;
// The deleted_stamp of the empty slots kept as room: not 0, so that no lookup by id takes them
// for an element (an empty element with deleted_stamp 0 counts as one), and within what any
// record's stamps allow.
constexpr dt_stamp_type ROOM_STAMP = 1;

// The record's elements may no longer be in order.
inline void order_forget(DT_DATA_HNDL record) { (*record)->memory_only_header.unused = ORDER_UNKNOWN; }

inline DT_ELEMENT_HEADER_TYPE header_get(DT_DATA_HNDL record, int32_t n) {
    DT_ELEMENT_HEADER_TYPE e;
    std::memcpy(&e, dt_data_element_index_ptr_get_f(record, n), sizeof e);
    return e;
}

inline void header_set(DT_DATA_HNDL record, int32_t n, const DT_ELEMENT_HEADER_TYPE& e) {
    std::memcpy(dt_data_element_index_ptr_get_f(record, n), &e, sizeof e);
    order_forget(record);
}

inline bool live(const DT_ELEMENT_HEADER_TYPE& e) { return e.deleted_stamp == 0 && e.id != -1; }

inline int32_t id_at(DT_DATA_HNDL record, int32_t n) { return header_get(record, n).id; }

// Whether the elements [first, last), just written into a record known to be in order, keep it
// so (ORDER_LIVE or ORDER_SORTED as it was), the elements around them as they were.
bool keeps_sorted(DT_DATA_HNDL record, int32_t first, int32_t last);

// In a record known to be in order (any state but ORDER_UNKNOWN): a slot for a new element
// with `id`, after every element whose id is at most `id` and before the others, taken from the
// empty slots near there, made by spreading the elements around it (ORDER_GAPPED), or opened at
// the end. Its header reads empty; the caller writes it. -1 with the record as it was when
// memory runs out.
int32_t slot_open(DT_DATA_HNDL record, int32_t id);
// Removes a record's empty slots when it has room kept (ORDER_GAPPED), leaving it sorted.
void gaps_close(DT_DATA_HNDL record);
// Looks, once, at the elements of a record whose order is not known and notes the order they
// are in, if any (a look that pays for itself when elements are then put in one at a time).
void order_learn(DT_DATA_HNDL record);

// Sizes a scratch buffer; running out of memory is reported like any allocation failure.
template <class T>
bool scratch_resize(std::vector<T>& buffer, size_t n) {
    try {
        buffer.resize(n);
    } catch (const std::exception&) { // out of memory, or a length no block can have
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    return true;
}

} // namespace dt_ordered
