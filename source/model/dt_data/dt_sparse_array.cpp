/*
 * Keeps elements in an ordered record findable by id, so an id with no live element simply reads
 * as absent. Lookups and neighbour queries start from the index searches of the ordered array and
 * turn the index found into data or an id. Those searches count on live ids being in ascending
 * order, which insertion keeps by choosing the slot. Shifting ids can break that order; one
 * function here tests it, another restores it by sorting, and the repair pass deletes elements
 * whose ids do not fit.
 */
#include "dt_data/dt_sparse_array.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_ordered_array_internal.h"

using dt_ordered::count_of;
using dt_ordered::ELEMENT_HEADER_SIZE;
using dt_ordered::header_get;
using dt_ordered::header_set;
using dt_ordered::id_at;
using dt_ordered::live;

namespace {

// Commits every deletion: no stamp reaches it.
constexpr dt_stamp_type ALL_DELETIONS_STAMP = 0xFFFFFFF;
// A last id further than this past the one before it cannot be a real position.
constexpr int64_t LARGEST_ID_JUMP = 1000000;

} // namespace

int32_t sdt_sparse_data_element_set_f(DT_DATA_HNDL record, int32_t id, const void* data) {
    if (!dt_data_ordered_undoable_check_f(record) || !data) return -1;
    int32_t index = dt_data_element_index_equal_get_f(record, id);
    // Learning the order comes before the byte is read, so a state found just now already picks
    // the faster path. Negative ids skip this and take the general insertion below.
    if (index < 0 && id >= 0) dt_ordered::order_learn(record);
    const uint8_t order = (*record)->memory_only_header.unused;
    if (index < 0 && id >= 0 && order != dt_ordered::ORDER_UNKNOWN) {
        // A record known to be in order takes the new key in a slot opened at its place.
        index = dt_ordered::slot_open(record, id);
        if (index < 0) return -1;
        // The state slot_open left is put back after the header write, so writing this one header
        // cannot change what is known about the record's order.
        const uint8_t opened = (*record)->memory_only_header.unused;
        header_set(record, index, {id, 0, 0, 0});
        (*record)->memory_only_header.unused = opened;
    } else if (index < 0) {
        // The new slot follows the last element at or below the id: with ids 10 and 20 in slots 0
        // and 1, id 15 goes to slot 1. An index of -1 gives slot 0.
        index = dt_data_element_index_equal_or_less_get_f(record, id) + 1;
        if (dt_data_element_allocate_e(record, index, 1)) return -1;
        header_set(record, index, {id, 0, 0, 0});
    }
    // The address is taken only now, after any insertion, and `data` must hold element_size less
    // the header in bytes.
    std::memcpy(dt_data_element_index_ptr_get_f(record, index) + ELEMENT_HEADER_SIZE, data,
                static_cast<size_t>((*record)->element_size - ELEMENT_HEADER_SIZE));
    return index;
}

bool sdt_sparse_data_element_data_get_f(DT_DATA_HNDL record, int32_t id, void* out, int32_t length) {
    // The sum is made in 64 bits, so a length near the 32-bit limit is refused instead of wrapping
    // to a small number.
    if (!dt_data_ordered_undoable_check_f(record) || !out || length < 0 ||
        ELEMENT_HEADER_SIZE + static_cast<int64_t>(length) > (*record)->element_size)
        return false;
    int32_t index = dt_data_element_index_equal_get_f(record, id);
    if (index < 0) return false;
    std::memcpy(out, dt_data_element_index_ptr_get_f(record, index) + ELEMENT_HEADER_SIZE, static_cast<size_t>(length));
    return true;
}

int32_t sdt_sparse_data_previous_real_element_id_get_f(DT_DATA_HNDL record, int32_t id) {
    // The search may land on the id itself, even one held twice, so the loop steps back past
    // equals: in 5, 9, 9, asking for 9 gives 5.
    int32_t index = dt_data_element_index_equal_or_less_get_f(record, id);
    while (index >= 0 && id_at(record, index) >= id) index = dt_data_element_previous_get_f(record, index);
    return index < 0 ? -1 : id_at(record, index);
}

int32_t sdt_sparse_data_equal_or_greater_real_element_id_get_f(DT_DATA_HNDL record, int32_t id) {
    int32_t index = dt_data_element_index_equal_or_greater_get_f(record, id);
    return index < 0 ? -1 : id_at(record, index);
}

int32_t sdt_sparse_data_next_real_element_id_get_f(DT_DATA_HNDL record, int32_t id) {
    int32_t index = dt_data_element_index_equal_or_greater_get_f(record, id);
    while (index >= 0 && id_at(record, index) <= id) index = dt_data_element_next_get_f(record, index);
    return index < 0 ? -1 : id_at(record, index);
}

DT_DATA_HNDL sdt_sparse_data_selection_duplicate_f(DT_DATA_HNDL record, const DT_SELECTION_TYPE* selection) {
    if (!dt_data_ordered_undoable_check_f(record) || !selection) return nullptr;
    int32_t first = dt_data_element_index_equal_or_greater_get_f(record, selection->selection_start);
    int32_t last = dt_data_element_index_equal_or_greater_get_f(record, selection->selection_end);
    // No live id at or past the end means the copy runs to the last slot. For ids 10, 20, 30 and a
    // selection of 15 to 30, first is 1, last is 2 and only 20 is copied. A reversed or empty
    // range gives an empty record, not null.
    if (last < 0) last = count_of(record);
    int32_t n = first < 0 || last < first ? 0 : last - first;
    DT_DATA_HNDL copy = dt_data_duplicate_without_elements_f(record);
    if (!copy) return nullptr;
    dt_data_elements_insert_e(copy, n > 0 ? dt_data_element_index_ptr_get_f(record, first) : nullptr, 0, n);
    // The slots were copied as one block, deleted elements among them; this drops those from the
    // copy.
    dt_data_deletion_commit_e(copy, ALL_DELETIONS_STAMP);
    if (em_error_occurred_f()) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy;
}

// Ids change where they stand and nothing moves, so shifted elements may pass unselected
// neighbours; sdt_sparse_data_sort_f puts them back in order.
bool sdt_sparse_data_element_ids_adjust_f(DT_DATA_HNDL record, int32_t, const DT_SELECTION_TYPE* selection,
                                          int32_t delta) {
    if (!dt_data_ordered_undoable_check_f(record) || !selection) return true;
    for (int32_t i = 0; i < count_of(record); ++i) {
        DT_ELEMENT_HEADER_TYPE e = header_get(record, i);
        if (!live(e) || e.id < selection->selection_start || e.id >= selection->selection_end) continue;
        e.id = static_cast<int32_t>(static_cast<int64_t>(e.id) + delta);
        header_set(record, i, e);
    }
    return true;
}

bool sdt_sparse_data_order_valid_f(DT_DATA_HNDL record) {
    if (!dt_data_ordered_undoable_check_f(record)) return true;
    // A flag, not a special id, marks the first live element, so a negative id is compared like
    // the rest. Equal ids pass.
    bool have_last = false;
    int32_t last = 0;
    for (int32_t i = 0; i < count_of(record); ++i) {
        DT_ELEMENT_HEADER_TYPE e = header_get(record, i);
        if (!live(e)) continue;
        if (have_last && e.id < last) return false;
        have_last = true;
        last = e.id;
    }
    return true;
}

int32_t sdt_sparse_data_sort_compare_function_f(const void* a, const void* b) {
    // The headers are copied out because the arguments may point into plain byte buffers, as they
    // do in the sort.
    DT_ELEMENT_HEADER_TYPE x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    if (live(x) != live(y)) return live(x) ? -1 : 1;
    if (!live(x) || x.id == y.id) return 0;
    return x.id > y.id ? 1 : -1;
}

bool sdt_sparse_data_sort_f(DT_DATA_HNDL record) {
    if (!dt_data_ordered_undoable_check_f(record)) return true;
    const int32_t element_size = (*record)->element_size;
    const size_t bytes = static_cast<size_t>(element_size);
    // Deleted elements stay in their slots: undo revives them where they stand, next to the
    // live elements they were deleted among.
    std::vector<int32_t> slots, order;
    std::vector<char> live_elements;
    const size_t n = static_cast<size_t>(dt_data_element_count_real_get_f(record));
    // All scratch memory is obtained before the record is touched, so running out leaves it
    // unchanged.
    if (!dt_ordered::scratch_resize(slots, n) || !dt_ordered::scratch_resize(order, n) ||
        !dt_ordered::scratch_resize(live_elements, n * bytes))
        return false;
    // The count n must match the slots live() accepts, since slots does not grow. For 30, a
    // deleted 20, then 10, slots becomes 0, 2 and the result is 10, the deleted 20, 30.
    for (int32_t i = 0, k = 0; i < count_of(record); ++i)
        if (live(header_get(record, i))) slots[k++] = i;
    dt_data_lock(record);
    dt_ordered::order_forget(record);
    for (size_t k = 0; k < n; ++k)
        std::memcpy(live_elements.data() + k * bytes, dt_data_element_index_ptr_get_f(record, slots[k]), bytes);
    for (size_t k = 0; k < n; ++k) order[k] = static_cast<int32_t>(k);
    // Indexes are sorted instead of elements, whose size is known only at run time. Writing back
    // from the copies means no element is overwritten before it is read.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return sdt_sparse_data_sort_compare_function_f(live_elements.data() + a * bytes,
                                                       live_elements.data() + b * bytes) < 0;
    });
    for (size_t k = 0; k < n; ++k)
        std::memcpy(dt_data_element_index_ptr_get_f(record, slots[k]), live_elements.data() + order[k] * bytes, bytes);
    dt_data_unlock(record);
    return true;
}

bool sdt_sparse_data_wacko_elements_delete_f(DT_DATA_HNDL record, boolean check_only) {
    if (!dt_data_ordered_undoable_check_f(record)) return true;
    bool result = true;
    int32_t last = -1; // index of the last live element seen
    int32_t i = 0;
    while (i < count_of(record)) {
        DT_ELEMENT_HEADER_TYPE e = header_get(record, i);
        if (!live(e)) {
            ++i;
            continue;
        }
        if (e.id < 0 || e.id >= SDT_ID_LIMIT) {
            result = false;
            if (check_only) {
                last = i++;
            } else {
                // i stays put, so the element that moves into this slot is examined next.
                dt_data_element_delete_e(record, i);
                last = dt_data_element_previous_get_f(record, i);
            }
            continue;
        }
        if (last >= 0 && e.id < id_at(record, last)) {
            result = false;
            if (!check_only) {
                // Drop the earlier element and look at this one again against the one before it,
                // so a run of too-large ids goes, not only its last.
                dt_data_element_delete_e(record, last);
                // The removal moved this element down one slot. In 5, 50, 60, 10, the 10 removes
                // 60, then 50, and stops at 5.
                --i;
                last = dt_data_element_previous_get_f(record, i);
                continue;
            }
        }
        last = i++;
    }
    // The last ids go while they lie too far past the one before: a jump to an id held twice goes
    // whole, so that a repaired record reads as sound.
    while (last >= 0 && count_of(record) > 0) {
        int32_t last_id = id_at(record, last);
        // The previous id is strictly smaller, so a duplicate cannot hide a jump: in 0, 100,
        // 5000000, 5000000 both last elements go. A lone id has nothing to be measured against and
        // stays.
        int32_t previous = sdt_sparse_data_previous_real_element_id_get_f(record, last_id);
        if (previous == -1 || static_cast<int64_t>(last_id) - previous <= LARGEST_ID_JUMP) break;
        result = false;
        // Without deletion the loop would test the same element forever.
        if (check_only) break;
        dt_data_element_delete_e(record, last);
        last = dt_data_element_previous_get_f(record, last);
    }
    return result;
}
