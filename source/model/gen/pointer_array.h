// Growable, null-terminated arrays of pointers (eptr). The elements are blocks the array may
// own: eptrndel frees them through the memory manager. A failed allocation reports the memory
// manager's error and leaves the array as it was.
#pragma once

#include <cstdint>

#include "core/types.h"

struct eptr {
    void** items; // capacity + 1 slots: count elements, then a null
    int32_t count;
    int32_t capacity;
};

// Orders key against element: < 0, 0 or > 0.
using eptr_compare_function = int (*)(void* key, void* element);

// Gives a room for capacity elements (negative counts as 0) and no elements; false when memory fails.
boolean eptr_alloc(eptr* a, int32_t capacity);
// A new array of that capacity; null when memory fails.
eptr* eptr_create(int32_t capacity);
// Appends src[0..n); when full, grows to count + n + grow (grow below 0 counts as 0). True for
// n <= 0; false when memory fails.
boolean eptrnapp_p(eptr* a, void** src, int32_t n, int32_t grow);
// Inserts p at index 0..count (count appends); when full, grows by grow (at least 1). False, with
// nothing changed, for an index outside 0..count or when memory fails.
boolean eptr_insert(eptr* a, int32_t index, void* p, int32_t grow);
// Removes the first element equal to p; nothing when p is absent.
void eptrdel(eptr* a, void* p);
// Frees the n elements from 1-based position first and closes the gap; returns the new count.
// n = 0 does nothing and returns 0; a range not inside the array does nothing and returns count.
int32_t eptrndel(eptr* a, int32_t first, int32_t n);
// Makes to hold from's pointers (count and capacity = from's count); false when memory fails.
boolean eptr_copy(eptr* to, const eptr* from);
// In an array sorted ascending under compare: the slot of an element equal to key, else of the
// last element below it; null when empty or when key is below the first element.
void** eptr_search(const eptr* a, void* key, eptr_compare_function compare);
