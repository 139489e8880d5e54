#include "dt_data/dt_ordered_array.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_internal.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "dt_data/dt_sparse_array.h"

using dt_ordered::ELEMENT_HEADER_SIZE;
using dt_ordered::live;

namespace {

// Ids are 32-bit; shifts are worked out wide and wrap like the stored field.
int32_t shifted(int32_t id, int64_t by) { return static_cast<int32_t>(static_cast<int64_t>(id) + by); }

// The element array as it stands, reached once per operation; valid until the record is resized.
class Slots {
public:
    explicit Slots(DT_DATA_HNDL record)
        : base_(*record.as<char>() + hdr(record).fixed_size),
          size_(hdr(record).element_size),
          count_(hdr(record).element_count),
          order_(hdr(record).memory_only_header.unused),
          last_action_(hdr(record).last_action_stamp) {}
    int32_t count() const { return count_; }
    // ORDER_LIVE: every element live, no id negative, ids rising strictly with the slot.
    bool all_live() const { return order_ == dt_ordered::ORDER_LIVE; }
    // ORDER_LIVE or ORDER_SORTED: ids never fall from slot to slot, live ids rise strictly.
    bool sorted() const { return order_ == dt_ordered::ORDER_LIVE || order_ == dt_ordered::ORDER_SORTED; }
    // ORDER_GAPPED: as sorted but for empty slots anywhere.
    bool gapped() const { return order_ == dt_ordered::ORDER_GAPPED; }
    bool known() const { return order_ != dt_ordered::ORDER_UNKNOWN; }
    uint8_t order() const { return order_; }
    dt_stamp_type last_action() const { return last_action_; }
    char* at(int32_t n) const { return base_ + static_cast<ptrdiff_t>(n) * size_; }
    DT_ELEMENT_HEADER_TYPE header(int32_t n) const {
        DT_ELEMENT_HEADER_TYPE e;
        std::memcpy(&e, at(n), sizeof e);
        return e;
    }
    void put(int32_t n, const DT_ELEMENT_HEADER_TYPE& e) const { std::memcpy(at(n), &e, sizeof e); }
    int32_t id(int32_t n) const {
        int32_t value;
        std::memcpy(&value, at(n), sizeof value);
        return value;
    }
    bool is_live(int32_t n) const { return live(header(n)); }
    bool is_empty(int32_t n) const { return id(n) == -1; }
    // In a record in order (gaps or not): the number of slots up to and including the last
    // non-empty one whose id is below `id`, or at most `id`.
    int32_t count_below(int32_t id) const { return bound(id, false); }
    int32_t count_at_most(int32_t id) const { return bound(id, true); }

private:
    // Halves the slots; in a record with room a probe that lands on empty slots looks at the
    // first element after them.
    int32_t bound(int32_t id, bool at_most) const {
        int32_t low = 0, high = count_;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            int32_t slot = middle;
            if (gapped())
                while (slot < high && is_empty(slot)) ++slot;
            if (slot == high) {
                high = middle;
                continue;
            }
            const int32_t here = this->id(slot);
            if (here < id || (at_most && here == id))
                low = slot + 1;
            else
                high = middle;
        }
        return low;
    }
    char* base_;
    int32_t size_;
    int32_t count_;
    uint8_t order_;
    dt_stamp_type last_action_;
};

uint8_t order_of(DT_DATA_HNDL record) { return hdr(record).memory_only_header.unused; }

void order_note(DT_DATA_HNDL record, uint8_t order) { hdr(record).memory_only_header.unused = order; }

// The id of the last live slot before `first`, or -1 (ids of a sorted record are not negative).
int64_t live_id_before(const Slots& slots, int32_t first) {
    for (int32_t i = first - 1; i >= 0; --i)
        if (slots.is_live(i)) return slots.id(i);
    return -1;
}

// Whether the slots [first, last), just written, keep a sorted record sorted, the slots around
// them as they were: no id negative or below the slot before, live ids above the last live id
// before them and below the first live id after them, deleted ones deleted by the last action.
// With only live slots around and in them, a record all live stays all live.
bool keeps_sorted(const Slots& slots, int32_t first, int32_t last) {
    int64_t before = first > 0 ? slots.id(first - 1) : -1;
    int64_t live_before = live_id_before(slots, first);
    for (int32_t i = first; i < last; ++i) {
        const DT_ELEMENT_HEADER_TYPE e = slots.header(i);
        if (e.id < 0 || e.id < before) return false;
        if (live(e)) {
            if (e.id <= live_before) return false;
            live_before = e.id;
        } else if (e.deleted_stamp != slots.last_action()) {
            return false;
        }
        before = e.id;
    }
    if (last >= slots.count()) return true;
    if (slots.id(last) < before) return false;
    for (int32_t i = last; i < slots.count(); ++i)
        if (slots.is_live(i)) return slots.id(i) > live_before;
    return true;
}

// Whether a slot of [first, count) is deleted (a sorted record's, so no slot is empty).
bool dead_from(const Slots& slots, int32_t first) {
    for (int32_t i = first; i < slots.count(); ++i)
        if (!slots.is_live(i)) return true;
    return false;
}

// Moves the ids of every slot from `first` on by `by` in a sorted record whose slots from
// `first` on are all live; whether they kept their order (no id wrapped round or fell below 0).
bool tail_shift(const Slots& slots, int32_t first, int64_t by) {
    if (first >= slots.count()) return true;
    const bool kept = static_cast<int64_t>(slots.id(first)) + by >= 0 &&
                      static_cast<int64_t>(slots.id(slots.count() - 1)) + by <= INT32_MAX;
    for (int32_t i = first; i < slots.count(); ++i) {
        const int32_t id = shifted(slots.id(i), by);
        std::memcpy(slots.at(i), &id, sizeof id);
    }
    return kept;
}

// Moves the id of every live slot from `first` on by `by`: the general form.
void live_shift(const Slots& slots, int32_t first, int64_t by) {
    for (int32_t i = first; i < slots.count(); ++i) {
        DT_ELEMENT_HEADER_TYPE e = slots.header(i);
        if (!live(e)) continue;
        e.id = shifted(e.id, by);
        slots.put(i, e);
    }
}

// A sorted record's deleted elements were deleted under its last action: one under another
// stamp leaves it no longer known to be sorted.
void action_record(DT_DATA_HNDL record, dt_stamp_type stamp, const DT_SELECTION_TYPE& before,
                   const DT_SELECTION_TYPE& after) {
    const uint8_t order = order_of(record);
    if ((order == dt_ordered::ORDER_SORTED || order == dt_ordered::ORDER_GAPPED) &&
        hdr(record).last_action_stamp != stamp)
        order_note(record, dt_ordered::ORDER_UNKNOWN);
    hdr(record).last_action_stamp = stamp;
    hdr(record).selection_before = before;
    hdr(record).selection_after = after;
}

// The slot of the last live element whose id is at most `id`, -1 when none. Live ids rise
// with the slot while deleted and empty slots lie anywhere between them, so the search halves
// the slots and steps over dead ones from the middle: a key lookup in a long motion stays
// logarithmic.
int32_t last_live_at_most(const Slots& slots, int32_t id) {
    if (slots.all_live()) return slots.count_at_most(id) - 1;
    if (slots.sorted() || slots.gapped()) {
        int32_t i = slots.count_at_most(id) - 1;
        while (i >= 0 && !slots.is_live(i)) --i;
        return i;
    }
    int32_t found = -1;
    int32_t low = 0;
    int32_t high = slots.count();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        int32_t slot = middle;
        DT_ELEMENT_HEADER_TYPE e{};
        while (slot < high && !live(e = slots.header(slot))) ++slot;
        if (slot == high || e.id > id) {
            high = middle;
        } else {
            found = slot;
            low = slot + 1;
        }
    }
    return found;
}

// The slot of the first live element after `index` (from the start when negative), or -1.
int32_t next_live(const Slots& slots, int32_t index) {
    int32_t i = index < 0 ? 0 : index + 1;
    if (slots.all_live()) return i < slots.count() ? i : -1;
    for (; i < slots.count(); ++i)
        if (slots.is_live(i)) return i;
    return -1;
}

// Stamps live elements of [start, end) deleted; with `close`, later live ids move down by the
// width. The record's last action is already this stamp.
void range_delete(DT_DATA_HNDL record, dt_stamp_type stamp, const DT_SELECTION_TYPE& range, bool close) {
    int64_t width = static_cast<int64_t>(range.selection_end) - range.selection_start;
    if (width == 0) return;
    const Slots slots(record);
    if (slots.sorted()) {
        // The range's elements lie side by side, and every live element after them moves.
        const int32_t first = slots.count_below(range.selection_start);
        const int32_t later = slots.count_below(range.selection_end);
        for (int32_t i = first; i < later; ++i) {
            DT_ELEMENT_HEADER_TYPE e = slots.header(i);
            if (!live(e)) continue;
            e.deleted_stamp = stamp;
            slots.put(i, e);
        }
        uint8_t order = later > first || !slots.all_live() ? dt_ordered::ORDER_SORTED : dt_ordered::ORDER_LIVE;
        if (close) {
            if (order == dt_ordered::ORDER_SORTED && dead_from(slots, later)) {
                live_shift(slots, later, -width);
                order = dt_ordered::ORDER_UNKNOWN;
            } else if (!tail_shift(slots, later, -width) || (later > 0 && !keeps_sorted(slots, later - 1, later))) {
                order = dt_ordered::ORDER_UNKNOWN;
            }
        }
        order_note(record, order);
        return;
    }
    for (int32_t i = 0; i < slots.count(); ++i) {
        DT_ELEMENT_HEADER_TYPE e = slots.header(i);
        if (e.id == -1) continue;
        if (live(e) && e.id >= range.selection_start && e.id < range.selection_end) e.deleted_stamp = stamp;
        if (close && live(e) && e.id >= range.selection_end) e.id = shifted(e.id, -width);
        slots.put(i, e);
    }
}

// Steps 1 and 2 of delete and clear: commit, fill the real selection, record the action with
// selection_after ending at its start when `shorten`.
void range_action_begin(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection, bool shorten) {
    dt_data_deletion_commit_e(record, stamp);
    dt_ordered::gaps_close(record);
    dt_data_real_selection_get(record, selection);
    DT_SELECTION_TYPE after = *selection;
    if (shorten) after.selection_end = after.selection_start;
    dt_data_real_selection_get(record, &after);
    action_record(record, stamp, *selection, after);
}

// The insertion itself; the index of the first new element, or -1 when nothing was opened.
int32_t insert_at(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection, const void* elements,
                  const DT_SELECTION_TYPE* source_range, int32_t count) {
    if (!dt_data_ordered_undoable_check_f(record) || !selection || !source_range || count < 0) return -1;
    const int32_t element_size = hdr(record).element_size;
    // The source may lie inside this record, which the commit compacts and the growth moves.
    std::vector<char> source;
    if (elements) {
        if (!dt_ordered::scratch_resize(source, static_cast<size_t>(count) * element_size)) return -1;
        if (!source.empty()) std::memcpy(source.data(), elements, source.size());
    }
    dt_data_deletion_commit_e(record, stamp);
    dt_ordered::gaps_close(record);

    int32_t c = 0;
    if (hdr(record).element_count == 0) {
        selection->real_selection_start = 0;
        selection->real_selection_end = 0;
    } else {
        dt_data_real_selection_get(record, selection);
        c = dt_data_element_index_get_f(record, selection->real_selection_start);
        if (Slots(record).id(c) < selection->selection_start) {
            c = dt_data_element_next_get_f(record, c);
            if (c < 0) c = hdr(record).element_count;
        }
    }
    const uint8_t order = order_of(record);
    if (dt_data_element_allocate_e(record, c, count)) return -1;
    order_note(record, order); // as it was: action_record decides on it with its stamp

    const int64_t width = static_cast<int64_t>(source_range->selection_end) - source_range->selection_start;
    const int64_t offset = static_cast<int64_t>(selection->selection_start) - source_range->selection_start;
    DT_SELECTION_TYPE after = *selection;
    after.selection_end = shifted(selection->selection_start, width);
    action_record(record, stamp, *selection, after);

    const Slots slots(record);
    for (int32_t k = 0; k < count; ++k) {
        char* at = slots.at(c + k);
        DT_ELEMENT_HEADER_TYPE e;
        if (elements) {
            std::memcpy(at, source.data() + static_cast<size_t>(k) * element_size, static_cast<size_t>(element_size));
            e = slots.header(c + k);
            if (e.id != -1) {
                // A copy that arrives deleted would come back to life when the insertion is
                // undone and redone; it goes in empty instead.
                if (e.deleted_stamp != 0) {
                    e.id = -1;
                } else {
                    e.inserted_stamp = stamp;
                    e.id = shifted(e.id, offset);
                }
            }
        } else {
            std::memset(at, 0, static_cast<size_t>(element_size));
            e = {shifted(k, offset), 0, stamp, 0};
        }
        slots.put(c + k, e);
    }
    uint8_t after_order = slots.order();
    if (after_order == dt_ordered::ORDER_UNKNOWN ||
        (after_order == dt_ordered::ORDER_SORTED && dead_from(slots, c + count))) {
        live_shift(slots, c + count, width);
        after_order = dt_ordered::ORDER_UNKNOWN;
    } else if (!tail_shift(slots, c + count, width) || !keeps_sorted(slots, c, c + count)) {
        after_order = dt_ordered::ORDER_UNKNOWN;
    }
    order_note(record, after_order);
    return c;
}

// Inserts one element at id with the selection (id, id + 1) and the source range (0, 1).
int32_t single_insert(DT_DATA_HNDL record, dt_stamp_type stamp, const void* element, int32_t id) {
    if (!dt_data_ordered_undoable_check_f(record)) return -1;
    std::vector<char> copy;
    if (element) {
        if (!dt_ordered::scratch_resize(copy, static_cast<size_t>(hdr(record).element_size))) return -1;
        std::memcpy(copy.data(), element, copy.size());
        int32_t zero = 0;
        std::memcpy(copy.data(), &zero, sizeof zero);
    }
    DT_SELECTION_TYPE selection = {id, shifted(id, 1), id, shifted(id, 1)};
    const DT_SELECTION_TYPE source_range = {0, 1, 0, 1};
    return insert_at(record, stamp, &selection, element ? copy.data() : nullptr, &source_range, 1);
}

// Room kept in a record (a packed memory array): an empty slot near where a new element goes is
// taken, the elements between moving over by one; when there is none, the narrowest aligned
// stretch around the place that is not too full is spread over itself, a stretch of 64 slots
// allowed to be full, the whole record no more than half full, those between in proportion (so
// wide stretches, costly to spread, are spread seldom); when even the whole record is too full
// it grows to hold its elements at two fifths. A key put in among many then moves a few elements
// on average, whatever the order keys come in. A key put in before all the others (keys made
// backwards) takes no empty slot from among them, which would move every element between: room
// is made for it at the front.
constexpr int32_t ROOM_STRETCH = 64;      // the narrowest stretch; also how far an empty slot is looked for
constexpr int32_t ROOM_MOVE_BYTES = 4096; // a tail this short is moved rather than room made
constexpr int32_t ROOM_RUN = 256;         // the longest run of empty slots a spread leaves (lookups step over runs)

// An empty slot kept as room: its header alone says so (what lies after it means nothing).
void empty_put(const Slots& slots, int32_t n) { slots.put(n, {-1, 0, 0, dt_ordered::ROOM_STAMP}); }

// The non-empty slots of [first, last).
int32_t elements_within(const Slots& slots, int32_t first, int32_t last) {
    int32_t n = 0;
    for (int32_t i = first; i < last; ++i) n += !slots.is_empty(i);
    return n;
}

// Spreads the elements of [first, last) over it: half its empty slots (all of them for room at the
// `front`; up to ROOM_RUN) in one run where a new element goes (before slot `at`), so that keys
// made one after another, forwards or backwards, find room there, the rest evenly between all of
// them. False when the scratch copy cannot be made.
bool stretch_spread(DT_DATA_HNDL record, int32_t first, int32_t last, int32_t at, bool front) {
    const Slots slots(record);
    const auto element_size = static_cast<size_t>(hdr(record).element_size);
    const int32_t n = elements_within(slots, first, last);
    const int32_t before = elements_within(slots, first, std::clamp(at, first, last));
    if (n == 0) return true;
    // In place: the elements packed against the end, right to left; then each put at its slot,
    // left to right (no element's slot lies past where packing left it).
    int32_t packed = last;
    for (int32_t i = last - 1; i >= first; --i)
        if (!slots.is_empty(i) && --packed != i) std::memcpy(slots.at(packed), slots.at(i), element_size);
    const int64_t run = std::min<int64_t>((last - first - n) / (front ? 1 : 2), ROOM_RUN), width = last - first - run;
    int32_t next = first;
    for (int32_t k = 0; k < n; ++k) {
        const auto slot =
            static_cast<int32_t>(first + (2 * k + 1) * width / (2 * int64_t{n}) + (k >= before ? run : 0));
        for (; next < slot; ++next) empty_put(slots, next);
        if (slot != packed + k) std::memcpy(slots.at(slot), slots.at(packed + k), element_size);
        next = slot + 1;
    }
    for (; next < last; ++next) empty_put(slots, next);
    return true;
}

// Makes room around slot `at` (at the `front`: before every element): the narrowest aligned
// stretch holding it that one more element leaves within its limit is spread; when even the
// whole record is too full it first grows. False when memory runs out.
bool room_make(DT_DATA_HNDL record, int32_t at, bool front) {
    const int32_t count = hdr(record).element_count;
    int32_t levels = 1;
    for (int64_t w = ROOM_STRETCH; w < count; w *= 2) ++levels;
    for (int64_t width = ROOM_STRETCH, level = 0;; width *= 2, ++level) {
        const auto first = static_cast<int32_t>(std::min<int64_t>(at, count - 1) / width * width);
        const auto last = static_cast<int32_t>(std::min<int64_t>(first + width, count));
        const bool whole = first == 0 && last == count;
        const int32_t n = elements_within(Slots(record), first, last);
        const double limit = whole ? 0.5 : 1.0 - 0.5 * static_cast<double>(level) / levels;
        if (n + 1 <= limit * (last - first)) return stretch_spread(record, first, last, at, front);
        if (!whole) continue;
        const int32_t grown = std::max(count + ROOM_STRETCH, (n + 1) * 5 / 2);
        if (dt_data_element_allocate_e(record, count, grown - count)) return false;
        const Slots slots(record);
        for (int32_t i = count; i < grown; ++i) empty_put(slots, i);
        return stretch_spread(record, 0, grown, at, front);
    }
}

// The nearest empty slot within reach of the place between slots `before` and `after` (the
// last element that stays before the new one and the first that stays after it), or -1.
int32_t empty_near(const Slots& slots, int32_t before, int32_t after) {
    for (int32_t d = 1; d <= ROOM_STRETCH; ++d) {
        if (before - d >= 0 && slots.is_empty(before - d)) return before - d;
        if (after + d < slots.count() && slots.is_empty(after + d)) return after + d;
    }
    return -1;
}

} // namespace

int32_t dt_ordered::slot_open(DT_DATA_HNDL record, int32_t id) {
    const uint8_t order = order_of(record);
    const int32_t element_size = hdr(record).element_size;
    // A second look after spreading finds an empty slot within reach (a spread stretch has
    // room, its elements evenly apart).
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Slots slots(record);
        // The last non-empty slot that stays before the new element, and the first after it.
        int32_t before = slots.count_at_most(id) - 1;
        while (before >= 0 && slots.is_empty(before)) --before;
        int32_t after = before + 1;
        while (after < slots.count() && slots.is_empty(after)) ++after;
        if (after - before > 1) {
            // Empty slots between: the one whose place matches the id best. With no element on
            // one side, the one next to the element on the other: keys made backwards (or
            // forwards) then fill the room one slot after another instead of halving it.
            const int64_t span = after - before - 1;
            int64_t offset = span;
            if (before >= 0 && after < slots.count()) {
                const int64_t low = slots.id(before), high = slots.id(after);
                offset = high > low ? (id - low) * (span + 1) / (high - low) : 1;
            } else if (before >= 0) {
                offset = 1;
            }
            return before + static_cast<int32_t>(std::clamp<int64_t>(offset, 1, span));
        }
        const int32_t tail = slots.count() - after;
        if (tail == 0 || attempt == 1 || int64_t{tail} * element_size <= ROOM_MOVE_BYTES) {
            // At the end, before a short tail (or, should spreading have left no empty slot
            // within reach, anywhere): a slot of its own, the tail moved over.
            if (dt_data_element_allocate_e(record, after, 1)) return -1;
            order_note(record, order_of(record) == dt_ordered::ORDER_UNKNOWN ? order : order_of(record));
            empty_put(Slots(record), after);
            return after;
        }
        const bool front = before < 0;
        const int32_t empty = front ? -1 : empty_near(slots, before, after);
        if (empty >= 0) {
            // The elements between the empty slot and the place move over by one.
            const int32_t slot = empty < after ? before : after;
            const int32_t from = empty < after ? empty + 1 : after, to = empty < after ? empty : after + 1;
            const int32_t moved = empty < after ? before - empty : empty - after;
            std::memmove(slots.at(to), slots.at(from), static_cast<size_t>(moved) * element_size);
            empty_put(slots, slot);
            return slot;
        }
        if (!room_make(record, after, front)) return -1;
        order_note(record, dt_ordered::ORDER_GAPPED);
    }
    return -1;
}

void dt_ordered::order_learn(DT_DATA_HNDL record) {
    if (order_of(record) != dt_ordered::ORDER_UNKNOWN) return;
    const Slots slots(record);
    int64_t previous = -1, last_live = -1;
    bool dead = false, empties = false;
    for (int32_t i = 0; i < slots.count(); ++i) {
        const DT_ELEMENT_HEADER_TYPE e = slots.header(i);
        if (e.id == -1) {
            // An empty element found by id (its deleted_stamp 0) is no room.
            if (e.deleted_stamp == 0) return;
            empties = true;
            continue;
        }
        if (e.id < previous) return;
        previous = e.id;
        if (live(e)) {
            if (e.id <= last_live) return;
            last_live = e.id;
        } else if (e.deleted_stamp != slots.last_action()) {
            return;
        } else {
            dead = true;
        }
    }
    order_note(record, empties ? dt_ordered::ORDER_GAPPED : (dead ? dt_ordered::ORDER_SORTED : dt_ordered::ORDER_LIVE));
}

void dt_ordered::gaps_close(DT_DATA_HNDL record) {
    if (order_of(record) != dt_ordered::ORDER_GAPPED) return;
    const Slots slots(record);
    const int32_t element_size = hdr(record).element_size;
    int32_t kept = 0;
    bool dead = false;
    for (int32_t i = 0; i < slots.count(); ++i) {
        if (slots.is_empty(i)) continue;
        dead = dead || !slots.is_live(i);
        if (kept != i) std::memmove(slots.at(kept), slots.at(i), static_cast<size_t>(element_size));
        ++kept;
    }
    if (kept != slots.count()) dt_data_element_count_set_e(record, kept);
    order_note(record, dead ? dt_ordered::ORDER_SORTED : dt_ordered::ORDER_LIVE);
}

namespace {

// The real selection (id, id + 1) as a deletion of [id, id + 1) that closes the gap would leave
// it for the insertion after it, worked out before anything moves from the live elements around
// id: `at_most` is the last live slot with id at most `id` (-1 when none). After such a deletion
// the live element at id is gone and the later live ids stand one lower.
DT_SELECTION_TYPE replaced_real_selection_get(const Slots& slots, int32_t id, int32_t at_most) {
    DT_SELECTION_TYPE selection = {id, shifted(id, 1), 0, 0};
    if (slots.count() == 0) return selection;
    const bool old = at_most >= 0 && slots.id(at_most) == id;
    int32_t previous = at_most; // the last live slot below id
    if (old)
        for (previous = at_most - 1; previous >= 0 && !slots.is_live(previous);) --previous;
    const int32_t next = next_live(slots, at_most);
    const int64_t first_after = next >= 0 ? slots.id(next) : -1;
    const int32_t second = next >= 0 ? next_live(slots, next) : -1;
    const bool has1 = first_after == int64_t{id} + 1;
    const bool has2 = first_after == int64_t{id} + 2 || (has1 && second >= 0 && slots.id(second) == int64_t{id} + 2);
    int64_t start = id;
    if (!has1) {
        if (previous >= 0) {
            start = slots.id(previous);
        } else if (next >= 0) {
            start = first_after - 1;
        } else {
            // Nothing live would be left: the first element's id.
            int32_t first = 0;
            while (first < slots.count() - 1 && slots.is_empty(first)) ++first;
            start = slots.id(first);
        }
    }
    selection.real_selection_start = static_cast<int32_t>(start);
    selection.real_selection_end = static_cast<int32_t>(has2 ? int64_t{id} + 1 : start);
    return selection;
}

// Replaces the element at id under the stamp as a deletion of [id, id + 1) followed by an
// insertion at id would, in a record known to be in order, without moving any other id: the live
// element at id (if any) is stamped deleted, and the new element takes a slot right after it.
// `element` is a whole element (its id and stamps set here) or, with `data_only`, the data
// part after the header. False when the record's order is not known (the caller then goes the
// general way); an allocation failure leaves the error on the stack.
bool in_order_replace(DT_DATA_HNDL record, dt_stamp_type stamp, const void* element, bool data_only, int32_t id) {
    const uint8_t known = order_of(record);
    // Known order (which has no negative id), and deletions (if any) of this very stamp: this
    // step's record can be kept.
    if (id < 0 || known == dt_ordered::ORDER_UNKNOWN ||
        (known != dt_ordered::ORDER_LIVE && hdr(record).last_action_stamp != stamp))
        return false;
    const int32_t element_size = hdr(record).element_size;
    // A copy: the element may lie in this record, which moves.
    std::vector<char> copy;
    if (element) {
        if (!dt_ordered::scratch_resize(copy, static_cast<size_t>(element_size))) return true;
        std::memcpy(copy.data() + (data_only ? ELEMENT_HEADER_SIZE : 0), element,
                    static_cast<size_t>(data_only ? element_size - ELEMENT_HEADER_SIZE : element_size));
    }
    bool dead = order_of(record) != dt_ordered::ORDER_LIVE;
    DT_SELECTION_TYPE selection;
    {
        const Slots slots(record);
        const int32_t old = last_live_at_most(slots, id);
        selection = replaced_real_selection_get(slots, id, old);
        if (old >= 0 && slots.id(old) == id) {
            DT_ELEMENT_HEADER_TYPE e = slots.header(old);
            e.deleted_stamp = stamp;
            slots.put(old, e);
            dead = true;
        }
    }
    action_record(record, stamp, selection, selection);
    order_note(record,
               known == dt_ordered::ORDER_GAPPED ? known : (dead ? dt_ordered::ORDER_SORTED : dt_ordered::ORDER_LIVE));
    const int32_t slot = dt_ordered::slot_open(record, id);
    if (slot < 0) return true;
    const Slots slots(record);
    char* at = slots.at(slot);
    DT_ELEMENT_HEADER_TYPE e{id, 0, stamp, 0};
    if (!element) std::memset(at, 0, static_cast<size_t>(element_size)); // a new element opens cleared
    if (element) {
        std::memcpy(at, copy.data(), static_cast<size_t>(element_size));
        if (!data_only) {
            e = slots.header(slot);
            // A copy that arrives deleted would come back to life when the step is undone and
            // redone; it goes in empty instead.
            e = e.deleted_stamp != 0 ? DT_ELEMENT_HEADER_TYPE{-1, e.user_data, e.inserted_stamp, e.deleted_stamp}
                                     : DT_ELEMENT_HEADER_TYPE{id, e.user_data, stamp, 0};
            if (e.id == -1) order_note(record, dt_ordered::ORDER_GAPPED);
        }
    }
    slots.put(slot, e);
    return true;
}

} // namespace

bool dt_ordered::keeps_sorted(DT_DATA_HNDL record, int32_t first, int32_t last) {
    return keeps_sorted(Slots(record), first, last);
}

bool dt_data_ordered_undoable_check_f(DT_DATA_HNDL record) {
    return dt_data_hndl_validate_f(record, nullptr) && hdr(record).element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE &&
           hdr(record).element_size >= ELEMENT_HEADER_SIZE && hdr(record).fixed_size >= DT_DATA_HEADER_SIZE;
}

bool dt_data_ordered_undoable_valid_f(DT_DATA_HNDL record) { return dt_data_ordered_undoable_check_f(record); }

int32_t dt_data_element_count_real_get_f(DT_DATA_HNDL record) {
    if (!dt_data_ordered_undoable_check_f(record)) return 0;
    const Slots slots(record);
    if (slots.all_live()) return slots.count();
    int32_t n = 0;
    for (int32_t i = 0; i < slots.count(); ++i)
        if (live(slots.header(i))) ++n;
    return n;
}

int32_t dt_data_element_index_get_f(DT_DATA_HNDL record, int32_t id) {
    if (!dt_data_ordered_undoable_check_f(record)) return -1;
    int32_t index = dt_data_element_index_equal_or_less_get_f(record, id);
    if (index < 0) index = dt_data_element_next_get_f(record, -1);
    return index < 0 ? 0 : index;
}

int32_t dt_data_element_index_equal_get_f(DT_DATA_HNDL record, int32_t id) {
    const int32_t index = dt_data_element_index_equal_or_less_get_f(record, id);
    return index >= 0 && Slots(record).id(index) == id ? index : -1;
}

int32_t dt_data_element_index_equal_or_less_get_f(DT_DATA_HNDL record, int32_t id) {
    if (!dt_data_ordered_undoable_check_f(record)) return -1;
    return last_live_at_most(Slots(record), id);
}

int32_t dt_data_element_index_equal_or_greater_get_f(DT_DATA_HNDL record, int32_t id) {
    if (!dt_data_ordered_undoable_check_f(record)) return -1;
    const Slots slots(record);
    return next_live(slots, id == INT32_MIN ? -1 : last_live_at_most(slots, id - 1));
}

int32_t dt_data_element_indexed_index_get_f(DT_DATA_HNDL record, int32_t n) {
    if (!dt_data_ordered_undoable_check_f(record) || n < 0) return -1;
    const Slots slots(record);
    if (slots.all_live()) return n < slots.count() ? n : -1;
    for (int32_t i = 0; i < slots.count(); ++i)
        if (live(slots.header(i)) && n-- == 0) return i;
    return -1;
}

int32_t dt_data_element_next_get_f(DT_DATA_HNDL record, int32_t index) {
    if (!dt_data_ordered_undoable_check_f(record)) return -1;
    return next_live(Slots(record), index);
}

int32_t dt_data_element_previous_get_f(DT_DATA_HNDL record, int32_t index) {
    if (!dt_data_ordered_undoable_check_f(record)) return -1;
    const Slots slots(record);
    const int32_t from = (index > slots.count() ? slots.count() : index) - 1;
    if (slots.all_live()) return from >= 0 ? from : -1;
    for (int32_t i = from; i >= 0; --i)
        if (live(slots.header(i))) return i;
    return -1;
}

char* dt_data_element_next_ptr_get_f(DT_DATA_HNDL record, int32_t index) {
    int32_t next = dt_data_element_next_get_f(record, index);
    return next < 0 ? nullptr : dt_data_element_index_ptr_get_f(record, next);
}

char* dt_data_element_ptr_get_by_id_f(DT_DATA_HNDL record, int32_t id) {
    if (!dt_data_ordered_undoable_check_f(record) || hdr(record).element_count == 0) return nullptr;
    const Slots slots(record);
    int32_t found = 0;
    if (slots.sorted() || slots.gapped()) {
        found = last_live_at_most(slots, id);
        if (found < 0) found = 0;
    } else {
        for (int32_t i = 0; i < slots.count(); ++i) {
            DT_ELEMENT_HEADER_TYPE e = slots.header(i);
            if (e.deleted_stamp == 0 && (e.id == -1 || e.id <= id)) found = i;
        }
    }
    return slots.at(found);
}

int32_t dt_data_undoable_element_data_get_e(DT_DATA_HNDL record, int32_t n, void* buffer, int32_t length) {
    if (!dt_data_ordered_undoable_check_f(record) || !buffer ||
        length != hdr(record).element_size - ELEMENT_HEADER_SIZE)
        return -1;
    int32_t index = dt_data_element_indexed_index_get_f(record, n);
    if (index < 0) return -1;
    std::memcpy(buffer, dt_data_element_index_ptr_get_f(record, index) + ELEMENT_HEADER_SIZE,
                static_cast<size_t>(length));
    return index;
}

void dt_data_real_selection_get(DT_DATA_HNDL record, DT_SELECTION_TYPE* selection) {
    if (!dt_data_ordered_undoable_check_f(record) || !selection) return;
    if (hdr(record).element_count == 0) {
        selection->real_selection_start = 0;
        selection->real_selection_end = 0;
        return;
    }
    int32_t start = dt_data_element_index_get_f(record, selection->selection_start);
    int32_t end = dt_data_element_index_get_f(record, selection->selection_end);
    const Slots slots(record);
    selection->real_selection_start = slots.id(start);
    selection->real_selection_end = slots.id(end);
    if (start != end && selection->selection_end < selection->real_selection_end) {
        // Only a backward selection gets here; step to the live element before, if any.
        int32_t before = dt_data_element_previous_get_f(record, end);
        if (before >= 0) selection->real_selection_end = slots.id(before);
    }
}

bool dt_data_deletion_commit_e(DT_DATA_HNDL record, dt_stamp_type stamp) {
    if (!dt_data_ordered_undoable_check_f(record)) return em_error_occurred_f();
    const Slots slots(record);
    // A record all live holds nothing to drop and nothing to sort; a sorted one only its last
    // action's deletions, which a commit under that stamp or an earlier one keeps, and the
    // room kept between its elements while that action goes on.
    if (slots.all_live() || ((slots.sorted() || slots.gapped()) && stamp <= slots.last_action()))
        return em_error_occurred_f();
    const int32_t element_size = hdr(record).element_size;
    int32_t kept = 0;
    bool have_last = false;
    int32_t last_id = 0;
    int64_t previous = -1;
    bool ordered = true; // every element kept is live, with ids rising strictly
    bool sorted = true;  // as a sorted record keeps them
    for (int32_t i = 0; i < slots.count(); ++i) {
        DT_ELEMENT_HEADER_TYPE e = slots.header(i);
        bool keep = live(e) || e.deleted_stamp >= stamp;
        if (e.id < 0 || (live(e) && have_last && e.id == last_id)) keep = false;
        if (!keep) continue;
        if (!live(e) || (have_last && e.id < last_id)) ordered = false;
        if (e.id < previous || (!live(e) && e.deleted_stamp != slots.last_action()) ||
            (live(e) && have_last && e.id <= last_id))
            sorted = false;
        previous = e.id;
        if (live(e)) {
            have_last = true;
            last_id = e.id;
        }
        if (kept != i) std::memmove(slots.at(kept), slots.at(i), static_cast<size_t>(element_size));
        ++kept;
    }
    if (kept != slots.count()) dt_data_element_count_set_e(record, kept);
    if (hdr(record).element_count == kept && (ordered || sorted))
        order_note(record, ordered ? dt_ordered::ORDER_LIVE : dt_ordered::ORDER_SORTED);
    else if (!sdt_sparse_data_order_valid_f(record))
        sdt_sparse_data_sort_f(record);
    return em_error_occurred_f();
}

bool dt_data_undoable_delete_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection) {
    if (!dt_data_ordered_undoable_check_f(record) || !selection) return em_error_occurred_f();
    range_action_begin(record, stamp, selection, true);
    range_delete(record, stamp, *selection, true);
    return em_error_occurred_f();
}

bool dt_data_undoable_element_delete_e(DT_DATA_HNDL record, dt_stamp_type stamp, int32_t id) {
    DT_SELECTION_TYPE selection = {id, shifted(id, 1), 0, 0};
    return dt_data_undoable_delete_e(record, stamp, &selection);
}

bool dt_data_undoable_clear_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection) {
    if (!dt_data_ordered_undoable_check_f(record) || !selection) return em_error_occurred_f();
    range_action_begin(record, stamp, selection, false);
    range_delete(record, stamp, *selection, false);
    return em_error_occurred_f();
}

bool dt_data_undoable_insert_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* selection,
                               const void* elements, const DT_SELECTION_TYPE* source_range, int32_t count) {
    insert_at(record, stamp, selection, elements, source_range, count);
    return em_error_occurred_f();
}

bool dt_data_undoable_element_insert_e(DT_DATA_HNDL record, dt_stamp_type stamp, const void* element, int32_t id) {
    single_insert(record, stamp, element, id);
    return em_error_occurred_f();
}

bool dt_data_undoable_element_replace_data_e(DT_DATA_HNDL record, dt_stamp_type stamp, const void* data, int32_t id) {
    if (!dt_data_ordered_undoable_check_f(record)) return em_error_occurred_f();
    dt_data_deletion_commit_e(record, stamp);
    if (!em_error_occurred_f() && in_order_replace(record, stamp, data, true, id)) return em_error_occurred_f();
    if (dt_data_undoable_element_delete_e(record, stamp, id)) return true;
    int32_t index = single_insert(record, stamp, nullptr, id);
    if (index >= 0 && data)
        std::memcpy(dt_data_element_index_ptr_get_f(record, index) + ELEMENT_HEADER_SIZE, data,
                    static_cast<size_t>(hdr(record).element_size - ELEMENT_HEADER_SIZE));
    return em_error_occurred_f();
}

bool dt_data_undoable_element_replace_e(DT_DATA_HNDL record, dt_stamp_type stamp, const void* element, int32_t id) {
    if (!dt_data_ordered_undoable_check_f(record)) return em_error_occurred_f();
    dt_data_deletion_commit_e(record, stamp);
    if (!em_error_occurred_f() && in_order_replace(record, stamp, element, false, id)) return em_error_occurred_f();
    if (dt_data_undoable_element_delete_e(record, stamp, id)) return true;
    return dt_data_undoable_element_insert_e(record, stamp, element, id);
}

void dt_data_undo(DT_DATA_HNDL record, dt_stamp_type stamp) {
    if (!dt_data_ordered_undoable_check_f(record)) return;
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    if (stamp == h.last_action_stamp) {
        const int64_t shift = static_cast<int64_t>(h.selection_before.selection_end) - h.selection_after.selection_end;
        const int32_t after_end = h.selection_after.selection_end;
        const Slots slots(record);
        for (int32_t i = 0; i < slots.count(); ++i) {
            DT_ELEMENT_HEADER_TYPE e = slots.header(i);
            if (e.id == -1) continue;
            if (shift != 0 && e.deleted_stamp != stamp && e.id >= after_end) e.id = shifted(e.id, shift);
            if (e.deleted_stamp == stamp) {
                e.inserted_stamp = stamp;
                e.deleted_stamp = 0;
            } else if (e.inserted_stamp == stamp) {
                e.inserted_stamp = 0;
                e.deleted_stamp = stamp;
            }
            slots.put(i, e);
        }
        order_note(record, dt_ordered::ORDER_UNKNOWN);
    }
    std::swap(hdr(record).selection_before, hdr(record).selection_after);
}

bool dt_data_selection_to_hndl_copy_e(DT_DATA_HNDL record, DT_SELECTION_TYPE* selection, Handle handle) {
    if (!dt_data_hndl_validate_f(record, nullptr) || !selection || !handle) return em_error_occurred_f();
    const int32_t fixed = hdr(record).fixed_size;
    const int32_t element_size = hdr(record).element_size;
    std::vector<char> image;
    if (element_size == 0) {
        if (!dt_ordered::scratch_resize(image, static_cast<size_t>(fixed))) return true;
        std::memcpy(image.data(), *record.as<char>(), image.size());
        int32_t none = 0;
        std::memcpy(image.data() + offsetof(DT_DATA_HEADER_TYPE_STRUCT, element_count), &none, sizeof none);
        return mm_handle_ptr_concat_e(handle, image.data(), fixed);
    }
    if (!dt_data_ordered_undoable_check_f(record)) return em_error_occurred_f();
    dt_data_real_selection_get(record, selection);
    int32_t first = dt_data_element_index_equal_or_greater_get_f(record, selection->selection_start);
    int32_t last = dt_data_element_index_equal_or_greater_get_f(record, selection->selection_end);
    if (last < 0) last = hdr(record).element_count;
    int32_t n = first < 0 || last < first ? 0 : last - first;
    const int64_t size = fixed + static_cast<int64_t>(n) * element_size;
    if (!dt_ordered::scratch_resize(image, static_cast<size_t>(size))) return true;
    std::memcpy(image.data(), *record.as<char>(), static_cast<size_t>(fixed));
    if (n > 0)
        std::memcpy(image.data() + fixed, dt_data_element_index_ptr_get_f(record, first),
                    static_cast<size_t>(n) * element_size);
    DT_DATA_HEADER_TYPE_STRUCT h;
    std::memcpy(&h, image.data(), sizeof h);
    h.selection_before = *selection;
    h.selection_after = *selection;
    h.size = static_cast<int32_t>(size);
    h.element_count = n;
    std::memcpy(image.data(), &h, sizeof h);
    return mm_handle_ptr_concat_e(handle, image.data(), static_cast<int32_t>(size));
}

DT_DATA_HNDL dt_data_selection_duplicate(DT_DATA_HNDL record, const DT_SELECTION_TYPE* selection) {
    if (!dt_data_ordered_undoable_check_f(record) || !selection) return nullptr;
    DT_DATA_HNDL copy = dt_data_create_f(hdr(record).kind, hdr(record).id, 0);
    if (!copy) return nullptr;
    // The copy takes this record's element size, so a record of an older layout copies whole.
    if (hdr(copy).element_kind != DT_ELEMENT_KIND_ORDERED_UNDOABLE || hdr(copy).fixed_size < DT_DATA_HEADER_SIZE) {
        dt_data_dispose(copy);
        return nullptr;
    }
    dt_data_element_size_set(copy, hdr(record).element_size);
    int32_t n = 0, first = 0;
    if (hdr(record).element_count > 0) {
        first = dt_data_element_index_get_f(record, selection->real_selection_start);
        int32_t last = dt_data_element_index_get_f(record, selection->real_selection_end);
        n = last >= first ? last - first + 1 : 0;
    }
    if (dt_data_elements_insert_e(copy, n > 0 ? dt_data_element_index_ptr_get_f(record, first) : nullptr, 0, n)) {
        dt_data_dispose(copy);
        return nullptr;
    }
    hdr(copy).selection_before = *selection;
    hdr(copy).selection_after = *selection;
    return copy;
}
