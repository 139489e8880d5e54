/*
 * Creates, resizes, copies and disposes typed-data records, each one memory block made of a
 * header, a fixed part and an array of equal-sized elements. A record whose elements are 4-byte
 * child handles is a directory, and copying, disposal, verification and dumping recurse through it
 * as a tree. Insertion and deletion both go through dt_data_element_count_set_e, which keeps the
 * block's length and the header's count and size in step. Children can be shared by reference
 * count, and each dispose call gives back one reference. Many results are the shared error state,
 * so an error pending from before also shows as true.
 */
#include "dt_data/dt_data.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/object_class.h"
#include "dt_data/dt_data_internal.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "host/files/files.h"

namespace {

// A record whose header can be trusted: a live handle of at least the small header's size
// whose stored size matches it.
bool sound(DT_DATA_HNDL record) {
    int32_t size = hm_handle_size(record.number());
    // The length is tested first because a shorter block has no full header to read. A stored size
    // that differs from the block's marks a record not yet filled in or only partly copied, whose
    // children must not be followed.
    return size > 43 && hdr(record).size == size;
}

// A child slot. With 2-byte packing a slot may sit at any even position, so it is read and
// written bytewise rather than through an aligned reference.
class Slot {
public:
    // Keeps a raw address into the record, so a Slot must be used up before anything resizes the
    // block.
    explicit Slot(char* at) : at_(at) {}
    operator DT_DATA_HNDL() const {
        DT_DATA_HNDL child;
        std::memcpy(&child, at_, sizeof child);
        return child;
    }
    Slot& operator=(DT_DATA_HNDL child) {
        std::memcpy(at_, &child, sizeof child);
        return *this;
    }

private:
    char* at_;
};

// The child slot n of a record. Always inlined: the element getters are among the program's
// hottest paths, and a call here costs as much as the slot's read.
[[gnu::always_inline]] inline Slot slot(DT_DATA_HNDL record, int32_t n) {
    // Slots lie 4 bytes apart whatever element_size says, so this holds for directories only: with
    // fixed_size 84, slot 3 starts at byte 96. The index is not checked.
    return Slot(*record.as<char>() + hdr(record).fixed_size + 4 * n);
}

void memory_only_header_reset(DT_DATA_HNDL record) {
    DT_DATA_MEMORY_ONLY_HEADER_TYPE& m = hdr(record).memory_only_header;
    // An attached field is dropped here without being disposed. The header must therefore be new,
    // or a bytewise copy whose field still belongs to the original.
    m = {1, 0, DT_MEMORY_ONLY_FIELD_KIND_NULL, 0, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK, 0};
}

const DT_DATA_TEMPLATE_TYPE* template_of(int32_t kind) {
    int32_t index = dtt_data_template_index_get(kind);
    return index < 0 ? nullptr : dtt_data_template_directory[index];
}

bool no_error() { return !em_error_occurred_f(); }

// Hands a new child to parent at `at`; a child the parent cannot take is disposed.
DT_DATA_HNDL adopt(DT_DATA_HNDL parent, DT_DATA_HNDL child, int32_t at) {
    if (!child) return nullptr;
    // With an error pending the insert does nothing and answers true, so the child is disposed
    // then as well. Either way the caller has nothing left to clean up.
    if (dt_data_element_hndl_insert_e(parent, child, at)) {
        dt_data_dispose(child);
        return nullptr;
    }
    return child;
}

} // namespace

int32_t dtt_data_template_index_get(int32_t kind) {
    // The directory ends with a null entry, which stops the search; of two templates with the same
    // kind the first wins.
    for (int32_t i = 0; dtt_data_template_directory[i]; ++i)
        if (dtt_data_template_directory[i]->kind == kind) return i;
    return -1;
}

// Builds a record from its kind's template and fills it with default children, one per element of
// a directory kind and one per handle field. The children come from this same function with the
// parent's id, so one call can make a whole tree. A kind without a template gives null and reports
// no error.
DT_DATA_HNDL dt_data_create_f(int32_t kind, int32_t id, int32_t count) {
    const DT_DATA_TEMPLATE_TYPE* t = template_of(kind);
    if (!t) return nullptr;
    // Here each template field takes one element, so the field count replaces the caller's count.
    if (t->element_kind == DT_FIELD_KIND_FIELDS_IN_VARIABLE_PART) count = t->field_count;
    if (count < 0) count = 0;
    // Worked out in 64 bits so that a large count cannot wrap: 600,000,000 elements of 4 bytes
    // make 2,400,000,000 bytes, which is above INT32_MAX and refused below as out of memory.
    int64_t size = static_cast<int64_t>(t->fixed_size) + static_cast<int64_t>(count) * t->element_size;
    if (size > INT32_MAX) {
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    DT_DATA_HNDL record = mm_handle_create_clear_f(static_cast<int32_t>(size)).as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!record) return nullptr;
    memory_only_header_reset(record);
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    h.size = static_cast<int32_t>(size);
    h.version = 1;
    h.data_header_size = DT_DATA_HEADER_SIZE;
    h.element_kind = t->element_kind;
    h.kind = kind;
    h.id = id;
    h.fixed_size = t->fixed_size;
    h.element_size = t->element_size;
    h.element_count = count;

    if (t->element_kind == DT_ELEMENT_KIND_DATA_HNDL) {
        // A child that cannot be made ends the loop, not the function. The remaining slots are
        // still zero from the cleared block, and if an error was set the whole record is disposed
        // further down; a child kind without a template sets none, and the record is kept with
        // null slots.
        for (int32_t i = 0; i < count; ++i) {
            DT_DATA_HNDL child = dt_data_create_f(t->element_data_kind, id, 0);
            if (!child) break;
            slot(record, i) = child;
        }
        hdr(record).element_kind = DT_ELEMENT_KIND_DATA_HNDL;
    }
    for (int16_t j = 0; j < t->field_count; ++j) {
        const DT_FIELD_TEMPLATE_TYPE& f = t->field_template_array[j];
        if (f.field_kind != DT_FIELD_KIND_DATA_HNDL) continue;
        DT_DATA_HNDL child = dt_data_create_f(f.data_kind, id, 0);
        if (!child) break;
        // Fields in the variable part are addressed by field number as element slots; otherwise
        // the handle goes into the fixed part at the field's own position.
        if (t->element_kind == DT_FIELD_KIND_FIELDS_IN_VARIABLE_PART)
            slot(record, j) = child;
        else
            std::memcpy(*record.as<char>() + f.position, &child, sizeof child);
        hdr(record).element_kind = DT_ELEMENT_KIND_DATA_HNDL;
    }
    // This value describes a template's layout and must not stay in a record's header, even when
    // no field held a handle.
    if (hdr(record).element_kind == DT_FIELD_KIND_FIELDS_IN_VARIABLE_PART)
        hdr(record).element_kind = DT_ELEMENT_KIND_DATA_HNDL;
    // The error state alone decides, so an error pending before the call also costs the new
    // record.
    if (em_error_occurred_f()) {
        dt_data_dispose(record);
        return nullptr;
    }
    return record;
}

DT_DATA_HNDL dt_data_create_without_template_f(int32_t kind, int32_t size, int32_t element_size, int16_t element_kind) {
    // Raising the size guarantees room for the header fields written below.
    if (size < DT_DATA_SMALL_HEADER_SIZE) size = DT_DATA_SMALL_HEADER_SIZE;
    DT_DATA_HNDL record = mm_handle_create_clear_f(size).as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!record) return nullptr;
    memory_only_header_reset(record);
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    h.size = size;
    h.version = 1;
    // Own data begins at data_header_size, so a block too short for the full header has to be
    // marked as having the small one.
    h.data_header_size = size >= DT_DATA_HEADER_SIZE ? DT_DATA_HEADER_SIZE : DT_DATA_SMALL_HEADER_SIZE;
    h.element_kind = element_kind;
    h.kind = kind;
    h.element_size = element_size;
    // The whole block counts as fixed part and the count stays 0 from the cleared block; elements
    // added later start right behind it.
    h.fixed_size = size;
    return record;
}

DT_DATA_HNDL dt_data_directory_create_f(int32_t kind) {
    // 4 is the size of a child handle, and dt_data_directory_validate_f demands it of a directory.
    return dt_data_create_without_template_f(kind, DT_DATA_HEADER_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
}

DT_DATA_HNDL dt_data_element_add_without_template_f(DT_DATA_HNDL parent, int32_t index, int32_t kind, int32_t size,
                                                    int32_t element_size, int16_t element_kind) {
    return adopt(parent, dt_data_create_without_template_f(kind, size, element_size, element_kind), index);
}

DT_DATA_HNDL dt_data_element_add_if_not_found_f(DT_DATA_HNDL parent, int32_t kind) {
    // Only direct children are searched. A new child is appended with id 0.
    if (DT_DATA_HNDL found = dt_data_field_hndl_get_f(parent, kind)) return found;
    return adopt(parent, dt_data_create_f(kind, 0, 0), -1);
}

// The getters in this group answer 0 for a null record; the setters write straight through the
// handle and need a live one.
int32_t dt_data_kind_get_f(DT_DATA_HNDL record) { return record ? hdr(record).kind : 0; }
void dt_data_kind_set(DT_DATA_HNDL record, int32_t kind) { hdr(record).kind = kind; }
int32_t dt_data_id_get_f(DT_DATA_HNDL record) { return record ? hdr(record).id : 0; }
void dt_data_id_set(DT_DATA_HNDL record, int32_t id) { hdr(record).id = id; }
int16_t dt_data_element_kind_get_f(DT_DATA_HNDL record) { return record ? hdr(record).element_kind : 0; }
int32_t dt_data_element_size_get_f(DT_DATA_HNDL record) { return record ? hdr(record).element_size : 0; }
void dt_data_element_size_set(DT_DATA_HNDL record, int32_t size) {
    // Only the header changes: the elements are not moved and the block is not resized, so this
    // belongs before elements are added.
    hdr(record).element_size = size;
    dt_ordered::order_forget(record);
}
int32_t dt_data_element_count_get_f(DT_DATA_HNDL record) { return record ? hdr(record).element_count : 0; }
boolean dt_data_memory_only_get_f(DT_DATA_HNDL record) {
    return record ? hdr(record).memory_only_header.memory_only : 0;
}
void dt_data_memory_only_set(DT_DATA_HNDL record, boolean memory_only) {
    hdr(record).memory_only_header.memory_only = memory_only;
}
int32_t dt_data_reference_count_get_f(DT_DATA_HNDL record) {
    return record ? hdr(record).memory_only_header.reference_count : 0;
}
uint8_t dt_data_store_references_on_disk_get_f(DT_DATA_HNDL record) {
    return record ? hdr(record).memory_only_header.store_references_on_disk : 0;
}
void dt_data_memory_only_header_initialize(DT_DATA_HNDL record) { memory_only_header_reset(record); }

char* dt_data_element_index_ptr_get_f(DT_DATA_HNDL record, int32_t n) {
    // Neither the record nor n is checked: with fixed_size 84 and element_size 8, element 2 lies
    // at byte 100. The address holds only until the block is resized.
    return *record.as<char>() + hdr(record).fixed_size + n * hdr(record).element_size;
}

char* dt_debug_get_ptr_f(DT_DATA_HNDL record, int32_t n) { return dt_data_element_index_ptr_get_f(record, n); }

bool dt_data_element_valid_f(DT_DATA_HNDL record, int32_t n, const char*) {
    return record && n >= 0 && n < hdr(record).element_count;
}

bool dt_data_element_get_f(DT_DATA_HNDL record, void* out, int32_t n, int16_t length) {
    // The length must equal the element size exactly; otherwise out is left untouched.
    if (!dt_data_element_valid_f(record, n, nullptr) || length != hdr(record).element_size) return false;
    std::memcpy(out, dt_data_element_index_ptr_get_f(record, n), static_cast<size_t>(length));
    return true;
}

bool dt_data_element_get_partial_f(DT_DATA_HNDL record, void* out, int32_t n, int16_t length, int16_t offset) {
    // The 16-bit offset and length are added as int, so the sum cannot wrap: 30000 and 10000
    // compare as 40000.
    if (!dt_data_element_valid_f(record, n, nullptr) || offset < 0 || length < 0 ||
        offset + length > hdr(record).element_size)
        return false;
    std::memcpy(out, dt_data_element_index_ptr_get_f(record, n) + offset, static_cast<size_t>(length));
    return true;
}

bool dt_data_element_set_partial_f(DT_DATA_HNDL record, const void* in, int32_t n, int16_t length, int16_t offset) {
    if (!dt_data_element_valid_f(record, n, nullptr) || offset < 0 || length < 0 ||
        offset + length > hdr(record).element_size)
        return false;
    std::memcpy(dt_data_element_index_ptr_get_f(record, n) + offset, in, static_cast<size_t>(length));
    // The bytes written may include those the elements are ordered by, so a remembered order no
    // longer holds.
    dt_ordered::order_forget(record);
    return true;
}

bool dt_data_elements_get_f(DT_DATA_HNDL record, void* out, int32_t first, int32_t n, int32_t length) {
    // length is the caller's total in bytes and must fit exactly: 3 elements of 8 bytes need 24.
    // Zero elements with length 0 succeed and copy nothing.
    if (!record || first < 0 || n < 0 || first + n > hdr(record).element_count ||
        length != n * hdr(record).element_size)
        return false;
    if (length) std::memcpy(out, dt_data_element_index_ptr_get_f(record, first), static_cast<size_t>(length));
    return true;
}

void dt_data_element_set(DT_DATA_HNDL record, const char* in, int32_t n) { dt_data_elements_set(record, in, n, 1); }

void dt_data_elements_set(DT_DATA_HNDL record, const void* in, int32_t first, int32_t n) {
    // A range reaching past the count is ignored as a whole, not cut short, and the caller is not
    // told.
    if (!record || first < 0 || n <= 0 || first + n > hdr(record).element_count) return;
    std::memcpy(dt_data_element_index_ptr_get_f(record, first), in,
                static_cast<size_t>(n) * static_cast<size_t>(hdr(record).element_size));
    dt_ordered::order_forget(record);
}

void dt_data_set(DT_DATA_HNDL record, const char* in, int32_t first, int32_t n) {
    if (first < hdr(record).element_count && n > 0) {
        std::memcpy(dt_data_element_index_ptr_get_f(record, first), in,
                    static_cast<size_t>(n) * static_cast<size_t>(hdr(record).element_size));
        dt_ordered::order_forget(record);
    }
}

// Grows or shrinks the array at its end. Shrinking a directory disposes none of the children cut
// off, so they must have been dealt with before.
bool dt_data_element_count_set_e(DT_DATA_HNDL record, int32_t count) {
    if (count < 0 || !record) return em_error_occurred_f();
    dt_ordered::order_forget(record);
    int64_t size =
        static_cast<int64_t>(hdr(record).fixed_size) + static_cast<int64_t>(count) * hdr(record).element_size;
    if (size > INT32_MAX) {
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    // Count and size change only once the block has its new length, so after a failed resize the
    // header still fits the block.
    if (mm_handle_resize_f(record, static_cast<int32_t>(size))) {
        hdr(record).element_count = count;
        hdr(record).size = static_cast<int32_t>(size);
    }
    return em_error_occurred_f();
}

bool dt_data_element_allocate_e(DT_DATA_HNDL record, int32_t at, int32_t n) {
    if (!record || n < 0) return em_error_occurred_f();
    int32_t old = hdr(record).element_count;
    // Nothing may be inserted while an error is pending: callers take the error state as failure,
    // and adopt would dispose a child the parent already held.
    if (at < 0 || at > old || !no_error()) return em_error_occurred_f();
    if (dt_data_element_count_set_e(record, old + n)) return true;
    if (old != 0 && n > 0) {
        int32_t es = hdr(record).element_size;
        // The address is taken after the resize, which may move the block. With 5 elements, at 2
        // and n 3, elements 2 to 4 move to 5 to 7; the gap keeps its old bytes until the caller
        // fills it.
        char* base = dt_data_element_index_ptr_get_f(record, 0);
        std::memmove(base + static_cast<size_t>(at + n) * es, base + static_cast<size_t>(at) * es,
                     static_cast<size_t>(old - at) * es);
    }
    return em_error_occurred_f();
}

bool dt_data_element_deallocate_e(DT_DATA_HNDL record, int32_t at, int32_t n) {
    if (!record) return em_error_occurred_f();
    int32_t count = hdr(record).element_count;
    if (at < 0 || n < 0 || at + n > count) return em_error_occurred_f();
    // The tail moves down before the block shrinks, or it would be cut off: with 5 elements, at 1
    // and n 2, elements 3 and 4 move to 1 and 2 and the count becomes 3. When all elements go
    // there is no tail. Children in the removed slots are not disposed.
    if (n != count) {
        int32_t es = hdr(record).element_size;
        char* base = dt_data_element_index_ptr_get_f(record, 0);
        std::memmove(base + static_cast<size_t>(at) * es, base + static_cast<size_t>(at + n) * es,
                     static_cast<size_t>(count - at - n) * es);
    }
    return dt_data_element_count_set_e(record, count - n);
}

bool dt_data_elements_insert_e(DT_DATA_HNDL record, const void* in, int32_t at, int32_t n) {
    if (!record) return em_error_occurred_f();
    if (at == -1) at = hdr(record).element_count;
    if (dt_data_element_allocate_e(record, at, n)) return true;
    // The allocation answers false for a position it turned down, so the position is checked
    // again. Inserting 1 element at 7 into 5 leaves the count at 5, and 7 is above 5 - 1, so
    // nothing is written.
    if (at < 0 || at > hdr(record).element_count - n) return em_error_occurred_f();
    // With a null source the gap is still made, for the caller to fill.
    if (in && n > 0)
        std::memcpy(dt_data_element_index_ptr_get_f(record, at), in,
                    static_cast<size_t>(n) * static_cast<size_t>(hdr(record).element_size));
    return em_error_occurred_f();
}

bool dt_data_element_insert_e(DT_DATA_HNDL record, const char* in, int32_t at) {
    return dt_data_elements_insert_e(record, in, at, 1);
}

bool dt_data_element_delete_e(DT_DATA_HNDL record, int32_t at) {
    if (!record) return em_error_occurred_f();
    // On an empty record this gives -1 again, which dt_data_element_deallocate_e turns down.
    if (at == -1) at = hdr(record).element_count - 1;
    return dt_data_element_deallocate_e(record, at, 1);
}

bool dt_data_elements_merge_e(DT_DATA_HNDL source, int32_t first, DT_DATA_HNDL destination, int32_t at, int32_t n) {
    if (!source || !destination || first < 0 || n < 0 || first + n > hdr(source).element_count)
        return em_error_occurred_f();
    if (at == -1) at = hdr(destination).element_count;
    if (dt_data_element_allocate_e(destination, at, n)) return true;
    if (at < 0 || at > hdr(destination).element_count - n) return em_error_occurred_f();
    // Elements are copied as plain bytes. For directories this copies handle numbers without
    // adding references, so the caller must settle which record owns the children.
    size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(hdr(destination).element_size);
    if (bytes && hdr(source).element_size == hdr(destination).element_size)
        std::memmove(dt_data_element_index_ptr_get_f(destination, at), dt_data_element_index_ptr_get_f(source, first),
                     bytes);
    return em_error_occurred_f();
}

bool dt_data_size_change_e(DT_DATA_HNDL record, int32_t size) {
    // fixed_size and the element count stay as they were, so the caller has to bring them into
    // line before the record passes dt_data_hndl_validate_f again.
    if (mm_handle_resize_f(record, size)) hdr(record).size = size;
    return em_error_occurred_f();
}

bool dt_data_fixed_size_change_e(DT_DATA_HNDL record, int32_t size) {
    // Elements begin at fixed_size, so changing it in a record that has them would shift where
    // they are read without moving their bytes. Hence only records with element size 0 are
    // accepted.
    if (!record || hdr(record).element_size != 0) return em_error_occurred_f();
    if (mm_handle_resize_f(record, size)) {
        hdr(record).size = size;
        hdr(record).fixed_size = size;
    }
    return em_error_occurred_f();
}

bool dt_data_fixed_size_expand_if_needed_f(DT_DATA_HNDL record, int32_t size) {
    // True is kept for a record that really grew; one that is already long enough answers false,
    // as a failed resize does.
    if (!record || hdr(record).element_size != 0 || hdr(record).size >= size) return false;
    int32_t old = hdr(record).size;
    if (!mm_handle_resize_f(record, size)) return false;
    // Only the added bytes are zeroed: the existing fields keep their values and the new ones read
    // as 0.
    std::memset(*record.as<char>() + old, 0, static_cast<size_t>(size - old));
    hdr(record).size = size;
    hdr(record).fixed_size = size;
    return true;
}

int32_t dt_data_fixed_size_data_get_f(DT_DATA_HNDL record, void* out, int32_t length) {
    // The result is the number of own bytes the record has, not the number copied: with 20 of
    // them, length 32 copies 20 and length 8 copies 8, and both return 20.
    int32_t own = hdr(record).fixed_size - hdr(record).data_header_size;
    if (length > own) length = own;
    if (length > 0) std::memcpy(out, *record.as<char>() + hdr(record).data_header_size, static_cast<size_t>(length));
    return own;
}

int32_t dt_data_fixed_size_data_set_f(DT_DATA_HNDL record, const void* in, int32_t length) {
    if (!record || hdr(record).element_size != 0 || length < 0) return 0;
    // Taken before the record grows and returned at the end: growing from 8 own bytes to 20
    // returns 8. A result of 0 can mean a refusal or a record that had no own bytes.
    int32_t own = hdr(record).fixed_size - hdr(record).data_header_size;
    if (own < length && dt_data_fixed_size_change_e(record, hdr(record).data_header_size + length)) return 0;
    // The room is measured again because the resize reports only the error state, and the copy
    // below must not run past the block.
    if (hdr(record).fixed_size - hdr(record).data_header_size < length) return 0;
    std::memcpy(*record.as<char>() + hdr(record).data_header_size, in, static_cast<size_t>(length));
    return own;
}

DT_DATA_HNDL dt_data_element_hndl_get_f(DT_DATA_HNDL record, int32_t n) {
    // Null means a bad index or an empty slot. The element kind is not checked, so the caller must
    // know that the elements are handles.
    if (!record || n < 0 || n >= hdr(record).element_count) return nullptr;
    return slot(record, n);
}

DT_DATA_HNDL dt_data_field_hndl_get_f(DT_DATA_HNDL record, int32_t kind) {
    if (!is_directory(record)) return nullptr;
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = slot(record, i);
        // The handle is tested before its header is read, so empty and stale slots are passed
        // over. The first match wins.
        if (child && hm_handle_valid(child.number()) && hdr(child).kind == kind) return child;
    }
    return nullptr;
}

DT_DATA_HNDL dt_data_field_hndl_get_q_f(DT_DATA_HNDL record, int32_t kind) {
    // Unlike dt_data_field_hndl_get_f this reads headers without testing the handles, so the
    // record and its children up to the match must be live.
    for (int32_t i = 0; i < hdr(record).element_count; ++i)
        if (hdr(slot(record, i)).kind == kind) return slot(record, i);
    return nullptr;
}

DT_DATA_HNDL dt_data_element_hndl_find_f(DT_DATA_HNDL record, int32_t kind, int32_t id) {
    if (!is_directory(record)) return nullptr;
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = slot(record, i);
        if (child && hm_handle_valid(child.number()) && hdr(child).kind == kind && hdr(child).id == id) return child;
    }
    return nullptr;
}

int32_t dt_data_element_data_hndl_index_get_f(DT_DATA_HNDL record, DT_DATA_HNDL child) {
    if (!is_directory(record)) return -1;
    // Handles are compared, not contents, so a duplicate of the child is not found.
    for (int32_t i = 0; i < hdr(record).element_count; ++i)
        if (slot(record, i) == child) return i;
    return -1;
}

bool dt_data_element_hndl_insert_e(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at) {
    // Only a directory owns its children: one in any other record (a damaged file's, whose
    // element kind was changed) would be disposed with nothing, or outlive its handle.
    if (record && !dt_data_directory_validate_f(record, nullptr)) {
        em_error_report(HF_PARAM_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    // The handle's 4-byte number is what a slot holds. The reference count stays as it is: the
    // record takes over the caller's reference, and after a failure the caller still has it.
    uint32_t number = child.number();
    return dt_data_elements_insert_e(record, &number, at, 1);
}

DT_DATA_HNDL dt_data_element_reference_insert_f(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at,
                                                dt_ref_kind_type how) {
    // The reference is added before the insert, so disposing the child after a failure only takes
    // that reference back and leaves the other holders theirs.
    dt_data_reference_add_f(child, how);
    if (dt_data_element_hndl_insert_e(record, child, at)) {
        dt_data_dispose(child);
        return nullptr;
    }
    return child;
}

DT_DATA_HNDL dt_data_element_insert_duplicate_e(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at) {
    if (!record || !child || em_error_occurred_f()) return nullptr;
    return adopt(record, dt_data_duplicate_f(child), at);
}

void dt_data_element_data_hndl_delete(DT_DATA_HNDL record, DT_DATA_HNDL child) {
    int32_t index = dt_data_element_data_hndl_index_get_f(record, child);
    // A child that is not in this record is left alone, not disposed. Otherwise its slot goes
    // first, so that the record does not hold a handle already given up.
    if (index < 0) return;
    dt_data_element_deallocate_e(record, index, 1);
    dt_data_dispose(child);
}

DT_DATA_HNDL dt_data_reference_add_f(DT_DATA_HNDL record, dt_ref_kind_type how) {
    if (!record) return record;
    DT_DATA_MEMORY_ONLY_HEADER_TYPE& m = hdr(record).memory_only_header;
    // Only the step from one holder to two settles how the shared record is stored; later
    // references leave that choice alone.
    if (m.reference_count == 1) m.store_references_on_disk = how;
    ++m.reference_count;
    return record;
}

// Replaces the destination's contents with a deep copy while its handle stays the same for whoever
// holds it. The old children and attached field go first, then the block is copied over, and last
// the child slots, which at that point still name the source's children, are replaced one by one.
bool dt_data_copy_e(DT_DATA_HNDL source, DT_DATA_HNDL destination) {
    if (!source || !destination || source == destination) return em_error_occurred_f();
    if (sound(destination)) {
        if (is_directory(destination))
            for (int32_t i = 0; i < hdr(destination).element_count; ++i) dt_data_dispose(slot(destination, i));
        dtm_data_memory_only_field_dispose(destination);
    }
    // The references belong to the destination's holders and not to its contents, so their number
    // is carried across the copy. A block under 12 bytes has no count to read and is taken to have
    // one holder.
    int32_t references =
        hm_handle_size(destination.number()) > 11 ? hdr(destination).memory_only_header.reference_count : 1;
    mm_handle_unlock(destination);
    // Judged by the bytes that arrived, not the error state: with an error pending from before,
    // a copy that arrived whole would keep the source's header and reference count, and so
    // could never be disposed of.
    mm_handle_copy_e(source, destination);
    if (hm_handle_size(destination.number()) != hm_handle_size(source.number())) return true;
    // The copied header brings the source's lock count, but the destination was unlocked just
    // before.
    hdr(destination).locked_count = 0;
    if (is_directory(source)) {
        for (int32_t i = 0; i < hdr(destination).element_count; ++i) {
            DT_DATA_HNDL child = slot(source, i);
            DT_DATA_HNDL copy = nullptr;
            if (child && !em_error_occurred_f()) {
                // A child with one holder is duplicated; a child already shared gains a reference,
                // so it is shared with the copy too.
                if (hdr(child).memory_only_header.reference_count < 2)
                    copy = dt_data_duplicate_f(child);
                else
                    copy = dt_data_reference_add_f(
                        child, static_cast<dt_ref_kind_type>(hdr(child).memory_only_header.store_references_on_disk));
            }
            // This runs after an error as well and then writes null. A slot still naming the
            // source's child would let a later dispose of the destination give back a reference it
            // never had.
            slot(destination, i) = copy;
        }
    }
    memory_only_header_reset(destination);
    hdr(destination).memory_only_header.reference_count = references;
    return em_error_occurred_f();
}

DT_DATA_HNDL dt_data_duplicate_f(DT_DATA_HNDL record) {
    if (!record) return nullptr;
    // The cleared block stores a size of 0, so dt_data_copy_e finds it unsound and looks for no
    // old children in it; what it carries over is the reference count of 1.
    DT_DATA_HNDL copy = mm_handle_create_clear_f(DT_DATA_SMALL_HEADER_SIZE).as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!copy) return nullptr;
    memory_only_header_reset(copy);
    dt_data_copy_e(record, copy);
    if (em_error_occurred_f()) {
        // A block that arrived whole owns the children put into it, and they are disposed along
        // with it. Otherwise its header cannot be relied on and only the block is freed.
        if (hm_handle_size(copy.number()) == hm_handle_size(record.number()) && sound(copy))
            dt_data_dispose(copy);
        else
            mm_handle_dispose(copy);
        return nullptr;
    }
    return copy;
}

DT_DATA_HNDL dt_data_duplicate_even_if_reference_f(DT_DATA_HNDL record) { return dt_data_duplicate_f(record); }

namespace {

// Marks memory-only the children of `copy` whose counterparts in `original` are; shared children
// (the same record on both sides) keep their own header. With `left_out`, the copy is a partial
// one: it holds, in order, the original's children that are neither empty nor of those kinds.
void memory_only_marks_copy(DT_DATA_HNDL original, DT_DATA_HNDL copy, int16_t n = 0,
                            const int32_t* left_out = nullptr) {
    if (!is_directory(original) || !is_directory(copy)) return;
    for (int32_t i = 0, j = 0; i < hdr(original).element_count && j < hdr(copy).element_count; ++i) {
        DT_DATA_HNDL from = slot(original, i);
        // Skipping advances i but not j: with children A, B and C and B left out, C is compared
        // with slot 1 of the copy.
        if (left_out && (!from || dt_kind_look_up(hdr(from).kind, n, left_out))) continue;
        DT_DATA_HNDL to = slot(copy, j++);
        if (!from || !to || from == to) continue;
        hdr(to).memory_only_header.memory_only = hdr(from).memory_only_header.memory_only;
        memory_only_marks_copy(from, to, n, left_out);
    }
}

} // namespace

DT_DATA_HNDL dt_data_duplicate_keeping_memory_only_f(DT_DATA_HNDL record) {
    DT_DATA_HNDL copy = dt_data_duplicate_f(record);
    // Duplicating resets these marks, so a second pass over both trees restores them. It starts at
    // the children; the top record's own mark is not carried over.
    if (copy) memory_only_marks_copy(record, copy);
    return copy;
}

bool dt_data_copy_keeping_memory_only_e(DT_DATA_HNDL source, DT_DATA_HNDL destination) {
    if (dt_data_copy_e(source, destination)) return true;
    memory_only_marks_copy(source, destination);
    return false;
}

DT_DATA_HNDL dt_data_duplicate_partial_keeping_memory_only_f(DT_DATA_HNDL record, int16_t n, const int32_t* kinds) {
    DT_DATA_HNDL copy = dt_data_duplicate_partial_f(record, n, kinds);
    if (copy) memory_only_marks_copy(record, copy, n, kinds);
    return copy;
}

DT_DATA_HNDL dt_data_duplicate_without_elements_f(DT_DATA_HNDL record) {
    if (!record) return nullptr;
    // Locked so that the address handed over below holds while the new block is made from it.
    dt_data_lock(record);
    int32_t fixed = hdr(record).fixed_size;
    DT_DATA_HNDL copy = mm_handle_from_ptr_f(*record.as<char>(), fixed).as<DT_DATA_HEADER_TYPE_STRUCT>();
    dt_data_unlock(record);
    if (!copy) return nullptr;
    // The copied header still describes the original with its elements and locks, so those fields
    // are rewritten for an empty, unlocked record.
    hdr(copy).size = fixed;
    hdr(copy).fixed_size = fixed;
    hdr(copy).element_count = 0;
    hdr(copy).locked_count = 0;
    memory_only_header_reset(copy);
    return copy;
}

DT_DATA_HNDL dt_data_elements_duplicate_f(DT_DATA_HNDL record, int32_t first, int32_t n) {
    if (!record || first < 0 || n < 0 || first + n > hdr(record).element_count) return nullptr;
    DT_DATA_HNDL copy = dt_data_duplicate_without_elements_f(record);
    if (!copy) return nullptr;
    if (dt_data_elements_insert_e(copy, dt_data_element_index_ptr_get_f(record, first), 0, n)) {
        // Freed as a bare block, because its bytes were copied from the original without taking
        // any reference.
        mm_handle_dispose(copy);
        return nullptr;
    }
    return copy;
}

bool dt_kind_look_up(int32_t kind, int16_t n, const int32_t* kinds) {
    for (int16_t i = 0; i < n; ++i)
        if (kinds[i] == kind) return true;
    return false;
}

// Children of the listed kinds are left out at every depth with all that lies below them; the
// record passed in is copied whatever its kind. Shared children are duplicated here, where
// dt_data_copy_e would add a reference.
DT_DATA_HNDL dt_data_duplicate_partial_f(DT_DATA_HNDL record, int16_t n, const int32_t* kinds) {
    if (!record) return nullptr;
    if (!is_directory(record)) return dt_data_duplicate_f(record);
    if (em_error_occurred_f()) return nullptr;
    DT_DATA_HNDL copy = dt_data_duplicate_without_elements_f(record);
    if (!copy) return nullptr;
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = slot(record, i);
        if (!child || dt_kind_look_up(hdr(child).kind, n, kinds)) continue;
        DT_DATA_HNDL part = dt_data_duplicate_partial_f(child, n, kinds);
        // The check after the loop sees the error behind a failed part and disposes what was
        // copied so far.
        if (!part) break;
        if (dt_data_element_hndl_insert_e(copy, part, -1)) {
            dt_data_dispose(part);
            break;
        }
    }
    if (em_error_occurred_f()) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy;
}

void dt_data_dispose(DT_DATA_HNDL record) {
    if (!record || !hm_handle_valid(record.number())) return;
    int32_t size = hm_handle_size(record.number());
    // Each call gives back one reference and only the last goes further: with 3 holders, two calls
    // bring the count to 1 and the third disposes the record. A block too short to hold the count
    // is freed at once.
    if (size >= static_cast<int32_t>(sizeof(int32_t)) && --hdr(record).memory_only_header.reference_count > 0) return;
    if (sound(record)) {
        dtm_data_memory_only_field_dispose(record);
        // The slots are followed only if they all lie inside the block: fixed_size 84 with 3
        // children needs 96 bytes. The 64-bit product keeps a damaged count from wrapping into
        // range.
        if (is_directory(record) &&
            hdr(record).fixed_size + static_cast<int64_t>(hdr(record).element_count) * 4 <= size)
            for (int32_t i = 0; i < hdr(record).element_count; ++i) dt_data_dispose(slot(record, i));
        // dt_data_hndl_validate_f turns this kind down, so leftover bytes do not pass for a live
        // record.
        hdr(record).kind = DT_DATA_KIND_DEAD;
    }
    mm_handle_dispose(record);
}

bool dtr_data_reference_f(DT_DATA_HNDL) { return false; }
// A reference is the shared handle itself with a higher count, so there is nothing to resolve.
DT_DATA_HNDL dtr_data_reference_resolve_f(DT_DATA_HNDL record) { return record; }
DT_DATA_HNDL dtr_data_reference_duplicate_f(DT_DATA_HNDL record) {
    return dt_data_reference_add_f(record, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
}
DT_DATA_HNDL dtr_data_reference_element_insert_f(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at) {
    return dt_data_element_reference_insert_f(record, child, at, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
}

void dt_data_lock(DT_DATA_HNDL record) {
    if (!record) return;
    mm_handle_lock(record);
    ++hdr(record).locked_count;
}

void dt_data_unlock(DT_DATA_HNDL record) {
    // An unlock without a matching lock is ignored, so the count does not fall below 0. Nested
    // locks are counted: after two locks the first unlock leaves the block locked.
    if (!record || hdr(record).locked_count <= 0) return;
    if (--hdr(record).locked_count == 0) mm_handle_unlock(record);
}

int32_t dtm_data_memory_only_field_get_f(DT_DATA_HNDL record) {
    return record ? hdr(record).memory_only_header.memory_only_field : 0;
}

uint8_t dtm_data_memory_only_field_kind_get_f(DT_DATA_HNDL record) {
    return record ? hdr(record).memory_only_header.memory_only_field_kind : 0;
}

bool dtm_data_memory_only_field_get_valid_f(DT_DATA_HNDL record, uint8_t kind) {
    // A value of 0 counts as unset whatever the kind, so a stored long of 0 cannot be told from no
    // field at all.
    return record && hdr(record).memory_only_header.memory_only_field != 0 &&
           hdr(record).memory_only_header.memory_only_field_kind == kind;
}

int32_t dtm_data_memory_only_field_long_get_f(DT_DATA_HNDL record) {
    return dtm_data_memory_only_field_get_valid_f(record, DT_MEMORY_ONLY_FIELD_KIND_LONG)
               ? hdr(record).memory_only_header.memory_only_field
               : 0;
}

DT_DATA_HNDL dtm_data_memory_only_field_data_hndl_get_f(DT_DATA_HNDL record) {
    if (!dtm_data_memory_only_field_get_valid_f(record, DT_MEMORY_ONLY_FIELD_KIND_DATA_HNDL)) return nullptr;
    return DT_DATA_HNDL(static_cast<uint32_t>(hdr(record).memory_only_header.memory_only_field));
}

Handle dtm_data_memory_only_field_hndl_get_f(DT_DATA_HNDL record) {
    if (!dtm_data_memory_only_field_get_valid_f(record, DT_MEMORY_ONLY_FIELD_KIND_HNDL)) return nullptr;
    return Handle(static_cast<uint32_t>(hdr(record).memory_only_header.memory_only_field));
}

char* dtm_data_memory_only_field_ptr_get_f(DT_DATA_HNDL record) {
    if (!dtm_data_memory_only_field_get_valid_f(record, DT_MEMORY_ONLY_FIELD_KIND_PTR)) return nullptr;
    // The field has 32 bits, too few for a 64-bit address, so it holds the number under which the
    // pointer was registered.
    return static_cast<char*>(
        hm_pointer_registered_get(static_cast<uint32_t>(hdr(record).memory_only_header.memory_only_field)));
}

obc_object_class* dtm_data_memory_only_field_obj_get_f(DT_DATA_HNDL record) {
    if (!dtm_data_memory_only_field_get_valid_f(record, DT_MEMORY_ONLY_FIELD_KIND_OBJ)) return nullptr;
    return static_cast<obc_object_class*>(
        hm_pointer_registered_get(static_cast<uint32_t>(hdr(record).memory_only_header.memory_only_field)));
}

bool dtm_data_memory_only_field_set_f(DT_DATA_HNDL record, int32_t value, uint8_t kind) {
    if (!record) return false;
    // The old value is disposed by its own kind before the new one is written, so the caller must
    // not pass the value already attached, whose reference would be given back first.
    dtm_data_memory_only_field_dispose(record);
    hdr(record).memory_only_header.memory_only_field = value;
    hdr(record).memory_only_header.memory_only_field_kind = kind;
    return true;
}

bool dtm_data_memory_only_field_long_set_f(DT_DATA_HNDL record, int32_t value) {
    return dtm_data_memory_only_field_set_f(record, value, DT_MEMORY_ONLY_FIELD_KIND_LONG);
}

bool dtm_data_memory_only_field_data_hndl_set_f(DT_DATA_HNDL record, DT_DATA_HNDL value) {
    // The field takes over the caller's reference; it is given back when the field is replaced or
    // the record is disposed.
    return dtm_data_memory_only_field_set_f(record, static_cast<int32_t>(value.number()),
                                            DT_MEMORY_ONLY_FIELD_KIND_DATA_HNDL);
}

bool dtm_data_memory_only_field_hndl_set_f(DT_DATA_HNDL record, Handle value) {
    return dtm_data_memory_only_field_set_f(record, static_cast<int32_t>(value.number()),
                                            DT_MEMORY_ONLY_FIELD_KIND_HNDL);
}

namespace {
bool set_registered(DT_DATA_HNDL record, void* pointer, uint8_t kind) {
    // Null is not registered; the old value is still disposed, and the getters then see an unset
    // field.
    if (!pointer) return dtm_data_memory_only_field_set_f(record, 0, kind);
    // Registering comes before the old value is touched, so when no number is to be had the record
    // keeps the field it had.
    uint32_t number = hm_pointer_register(pointer);
    if (!number) {
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    return dtm_data_memory_only_field_set_f(record, static_cast<int32_t>(number), kind);
}
} // namespace

bool dtm_data_memory_only_field_ptr_set_f(DT_DATA_HNDL record, char* value) {
    return set_registered(record, value, DT_MEMORY_ONLY_FIELD_KIND_PTR);
}

bool dtm_data_memory_only_field_obj_set_f(DT_DATA_HNDL record, obc_object_class* object) {
    return set_registered(record, object, DT_MEMORY_ONLY_FIELD_KIND_OBJ);
}

void dtm_data_memory_only_field_dispose(DT_DATA_HNDL record) {
    if (!record) return;
    DT_DATA_MEMORY_ONLY_HEADER_TYPE& m = hdr(record).memory_only_header;
    uint32_t number = static_cast<uint32_t>(m.memory_only_field);
    uint8_t kind = m.memory_only_field_kind;
    // The field is emptied before its value is disposed, so a disposal that comes back to this
    // record finds nothing to dispose twice.
    m.memory_only_field = 0;
    m.memory_only_field_kind = DT_MEMORY_ONLY_FIELD_KIND_NULL;
    if (!number) return;
    switch (kind) {
    case DT_MEMORY_ONLY_FIELD_KIND_DATA_HNDL: dt_data_dispose(DT_DATA_HNDL(number)); break;
    case DT_MEMORY_ONLY_FIELD_KIND_HNDL: mm_handle_dispose(Handle(number)); break;
    case DT_MEMORY_ONLY_FIELD_KIND_PTR:
        // The pointer is looked up before its number is freed, as the record holds no other way to
        // reach it.
        mm_pointer_dispose(static_cast<char*>(hm_pointer_registered_get(number)));
        hm_handle_free(number);
        break;
    case DT_MEMORY_ONLY_FIELD_KIND_OBJ:
        if (auto* object = static_cast<obc_object_class*>(hm_pointer_registered_get(number))) object->dispose();
        hm_handle_free(number);
        break;
    // A long owns nothing, so clearing the field was enough.
    default: break;
    }
}

bool dt_data_hndl_validate_f(DT_DATA_HNDL record, const char*) {
    if (!record || !hm_handle_valid(record.number())) return false;
    int32_t size = hm_handle_size(record.number());
    if (size < DT_DATA_SMALL_HEADER_SIZE) return false;
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    // The parts must add up exactly: fixed_size 84 with 5 elements of 8 bytes needs a size of 124.
    // The sum is taken in 64 bits so that a damaged count cannot wrap into a match.
    return h.kind != DT_DATA_KIND_DEAD && h.size == size && h.size > 43 && h.fixed_size >= 0 && h.element_size >= 0 &&
           h.element_count >= 0 &&
           static_cast<int64_t>(h.size) == h.fixed_size + static_cast<int64_t>(h.element_count) * h.element_size;
}

bool dt_data_validate(DT_DATA_HNDL record, const char* name) {
    if (!dt_data_hndl_validate_f(record, name)) return false;
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    // Each element is read below as starting with an element header, so smaller elements cannot be
    // checked.
    if (h.element_size < static_cast<int32_t>(sizeof(DT_ELEMENT_HEADER_TYPE)) && h.element_count > 0) return false;
    // Stamps may run up to 1000 past the last action: with a last stamp of 50, 1050 passes and
    // 1051 fails. In 64 bits the sum cannot overflow.
    int64_t stamp_limit = static_cast<int64_t>(h.last_action_stamp) + 1000;
    bool have_live = false;
    int32_t last_live = 0;
    for (int32_t i = 0; i < h.element_count; ++i) {
        DT_ELEMENT_HEADER_TYPE e;
        std::memcpy(&e, dt_data_element_index_ptr_get_f(record, i), sizeof e);
        if (e.deleted_stamp < 0 || e.inserted_stamp < 0 || e.deleted_stamp > stamp_limit ||
            e.inserted_stamp > stamp_limit)
            return false;
        if (e.id < -1 || e.id > 100000) return false;
        // Ids may repeat but not fall: 3, 3, 7 passes and 3, 7, 5 fails. Deleted elements and
        // those with id -1 take no part in the comparison.
        if (e.deleted_stamp == 0 && e.id != -1) {
            if (have_live && e.id < last_live) return false;
            have_live = true;
            last_live = e.id;
        }
    }
    return true;
}

bool dt_data_verify_f(DT_DATA_HNDL record, const char* name) {
    if (!record || !hm_handle_valid(record.number())) return false;
    if (hm_handle_size(record.number()) < DT_DATA_SMALL_HEADER_SIZE) return false;
    // Elements of this kind carry stamps and ids, so they get the stricter check. The children are
    // then verified the same way; an empty slot is accepted, and one bad child fails the whole
    // tree.
    bool ok = hdr(record).element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE ? dt_data_validate(record, name)
                                                                           : dt_data_hndl_validate_f(record, name);
    if (!ok) return false;
    if (is_directory(record))
        for (int32_t i = 0; i < hdr(record).element_count; ++i) {
            DT_DATA_HNDL child = slot(record, i);
            if (child && !dt_data_verify_f(child, name)) return false;
        }
    return true;
}

bool dt_data_directory_validate_f(DT_DATA_HNDL record, const char* name) {
    return dt_data_hndl_validate_f(record, name) && hdr(record).element_size == 4 &&
           hdr(record).element_kind == DT_ELEMENT_KIND_DATA_HNDL;
}

bool dt_data_dump_data(DT_DATA_HNDL record) {
    // A record that does not validate is passed over without a log line. The result is the error
    // state and does not say whether anything was logged.
    if (!dt_data_hndl_validate_f(record, nullptr)) return em_error_occurred_f();
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    char kind_text[5];
    fourcc_text(h.kind, kind_text);
    em_log_printf("id %ld count %ld kind %ld %s", h.id, h.element_count, h.kind, kind_text);
    if (h.element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE) {
        em_log_printf("s before %ld %ld s after %ld %ld", h.selection_before.selection_start,
                      h.selection_before.selection_end, h.selection_after.selection_start,
                      h.selection_after.selection_end);
        // The validation above accepts elements of any size, so their room for an element header
        // is checked before one is read.
        if (h.element_size >= static_cast<int32_t>(sizeof(DT_ELEMENT_HEADER_TYPE)))
            for (int32_t i = 0; i < h.element_count; ++i) {
                DT_ELEMENT_HEADER_TYPE e;
                std::memcpy(&e, dt_data_element_index_ptr_get_f(record, i), sizeof e);
                em_log_printf("index %ld id %ld deleted stamp %ld inserted_stamp %ld", i, e.id, e.deleted_stamp,
                              e.inserted_stamp);
            }
    }
    if (is_directory(record))
        for (int32_t i = 0; i < hdr(record).element_count; ++i)
            if (DT_DATA_HNDL child = slot(record, i)) dt_data_dump_data(child);
    return em_error_occurred_f();
}
