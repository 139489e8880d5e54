/*
 * Keeps growable pointer arrays in which a null follows the last element, so the block is one slot
 * larger than the capacity. Growth goes through resize_items, which replaces the block but leaves
 * capacity for its caller to set after success. Appending writes a new null, while inserting and
 * deleting shift the old one with the elements. Only eptrndel frees what the elements point to.
 */
#include "gen/pointer_array.h"

#include <algorithm>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

constexpr int32_t kMemoryFull = -108;

// Moves items into a block of `slots` pointers, keeping the leading ones; on failure the old
// block stays in place and false is returned.
bool resize_items(eptr* a, int64_t slots) {
    const int64_t bytes = slots * static_cast<int64_t>(sizeof(void*));
    if (bytes > INT32_MAX) {
        em_error_report(kMemoryFull, EM_MANAGER_PLATFORM);
        return false;
    }
    char* block = mm_pointer_realloc(reinterpret_cast<char*>(a->items), static_cast<int32_t>(bytes));
    if (!block) return false;
    a->items = reinterpret_cast<void**>(block);
    return true;
}

} // namespace

// Overwrites items without reading or freeing it, so a may be uninitialised but should not still
// own a block.
boolean eptr_alloc(eptr* a, int32_t capacity) {
    capacity = std::max(capacity, 0);
    const int64_t bytes = (int64_t{capacity} + 1) * static_cast<int64_t>(sizeof(void*));
    if (bytes > INT32_MAX) {
        em_error_report(kMemoryFull, EM_MANAGER_PLATFORM);
        return 0;
    }
    char* block = mm_pointer_create(static_cast<int32_t>(bytes));
    if (!block) return 0;
    a->items = reinterpret_cast<void**>(block);
    a->items[0] = nullptr;
    a->count = 0;
    a->capacity = capacity;
    return 1;
}

eptr* eptr_create(int32_t capacity) {
    eptr* a = reinterpret_cast<eptr*>(mm_pointer_create(sizeof(eptr)));
    if (!a) return nullptr;
    if (!eptr_alloc(a, capacity)) {
        mm_pointer_dispose(reinterpret_cast<char*>(a));
        return nullptr;
    }
    return a;
}

boolean eptrnapp_p(eptr* a, void** src, int32_t n, int32_t grow) {
    if (n <= 0) return 1;
    const int64_t needed = int64_t{a->count} + n;
    // With count 3, capacity 4, n 3 and grow 5, needed is 6, so the capacity becomes 11 and the
    // block 12 slots.
    if (needed > a->capacity) {
        const int64_t capacity = needed + std::max(grow, 0);
        if (capacity > INT32_MAX || !resize_items(a, capacity + 1)) return 0;
        a->capacity = static_cast<int32_t>(capacity);
    }
    std::copy(src, src + n, a->items + a->count);
    a->count += n;
    a->items[a->count] = nullptr;
    return 1;
}

boolean eptr_insert(eptr* a, int32_t index, void* p, int32_t grow) {
    if (index < 0 || index > a->count) return 0;
    if (a->count >= a->capacity) {
        const int64_t capacity = int64_t{a->capacity} + std::max(grow, 1);
        if (capacity > INT32_MAX || !resize_items(a, capacity + 1)) return 0;
        a->capacity = static_cast<int32_t>(capacity);
    }
    // The terminating null moves up with the elements.
    std::copy_backward(a->items + index, a->items + a->count + 1, a->items + a->count + 2);
    a->items[index] = p;
    ++a->count;
    return 1;
}

void eptrdel(eptr* a, void* p) {
    void** end = a->items + a->count;
    void** found = std::find(a->items, end, p);
    if (found == end) return;
    // The range ends one past the last element, so the null moves down too; what p points to is
    // not freed.
    std::copy(found + 1, end + 1, found);
    --a->count;
}

int32_t eptrndel(eptr* a, int32_t first, int32_t n) {
    if (n == 0) return 0;
    // first is 1-based: with count 5, first 2 and n 2 free indexes 1 and 2, then indexes 3 to 5,
    // the null included, move down to 1.
    if (n < 0 || first < 1 || int64_t{first} - 1 + n > a->count) return a->count;
    void** start = a->items + (first - 1);
    for (int32_t j = 0; j < n; ++j) mm_pointer_dispose(static_cast<char*>(start[j]));
    std::copy(start + n, a->items + a->count + 1, start);
    a->count -= n;
    return a->count;
}

boolean eptr_copy(eptr* to, const eptr* from) {
    // A block made for any other capacity is resized, shrinking included, because capacity becomes
    // from's count below.
    if (to->capacity != from->count || !to->items) {
        if (!resize_items(to, int64_t{from->count} + 1)) return 0;
    }
    std::copy(from->items, from->items + from->count + 1, to->items);
    to->count = from->count;
    to->capacity = from->count;
    return 1;
}

void** eptr_search(const eptr* a, void* key, eptr_compare_function compare) {
    if (a->count <= 0) return nullptr;
    void** lo = a->items;
    int c = compare(key, *lo);
    if (c < 0) return nullptr;
    if (c == 0) return lo;
    void** hi = a->items + a->count - 1;
    // A single element is settled here as well, so the loop starts with lo and hi apart.
    if (compare(key, *hi) >= 0) return hi;
    // Here key > *lo and key < *hi.
    for (;;) {
        // mid equals lo once the two are neighbours, which ends the search. For 10, 20, 30, 40 and
        // key 25, lo moves to 20, hi to 30, and the slot of 20 is returned.
        void** mid = lo + (hi - lo) / 2;
        if (mid == lo) return lo;
        c = compare(key, *mid);
        if (c < 0) {
            hi = mid;
        } else if (c == 0) {
            return mid;
        } else {
            lo = mid;
        }
    }
}
