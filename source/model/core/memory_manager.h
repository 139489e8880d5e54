// The document model's memory: handles, pointer blocks, the reserve, byte helpers and the
// program's version numbers. Every failure becomes an error of manager 0 with the platform's
// memory error number (-108 memory full, -41 for the cleared and copying variants).
#pragma once

#include <cstdint>

#include "core/types.h"

// A new handle of `size` bytes (contents undefined), or null.
Handle mm_handle_create_f(int32_t size);
// A new handle of `size` zero bytes, or null (reported as -41).
Handle mm_handle_create_clear_f(int32_t size);
// Releases the handle; null is ignored.
void mm_handle_dispose(Handle handle);
// The handle's size in bytes (0 for null).
int32_t mm_handle_size_get_f(Handle handle);
// Resizes keeping the contents up to the smaller size; shrinking never fails. Returns the error state.
bool mm_handle_size_set_e(Handle handle, int32_t size);
// The same resize, answering whether it worked: true when the block now holds `size` bytes. A
// caller that goes on to fill the block asks this, since an error pending from before makes the
// error state true even when the resize worked.
bool mm_handle_resize_f(Handle handle, int32_t size);
// Fixes the block in place / lets it move again (not nested here); null is ignored.
void mm_handle_lock(Handle handle);
void mm_handle_unlock(Handle handle);
// Locks a block meant to stay locked for long.
void mm_handle_lock_permenent(Handle handle);
// Reads and restores the state byte (locked 0x80, purgeable 0x40).
void mm_handle_state_get(Handle handle, int16_t* state);
void mm_handle_state_set(Handle handle, int16_t state);
void mm_handle_purge_set(Handle handle, boolean purgeable);
// A new handle with a copy of the contents, or null.
Handle mm_handle_duplicate_f(Handle handle);
// A new handle holding a copy of `length` bytes, or null.
Handle mm_handle_from_ptr_f(const char* bytes, int32_t length);
// Makes destination's contents a copy of source's; returns the error state.
bool mm_handle_copy_e(Handle source, Handle destination);
// Appends `length` bytes; returns the error state.
bool mm_handle_ptr_concat_e(Handle handle, const char* bytes, int32_t length);
// Copies `count` bytes into the block at `offset` (the caller keeps them inside); returns count.
int32_t mm_handle_copy_to(Handle handle, const char* bytes, int32_t offset, int32_t count);

// Plain blocks: new (null on failure), cleared (failure reported as -41), resized copy, release.
char* mm_pointer_create(int32_t size);
char* mm_pointer_create_clear_f(int32_t size);
char* mm_pointer_realloc(char* block, int32_t size);
void mm_pointer_dispose(char* block);

// Platform calls under way that may allocate memory for the program: raised before such a call
// and lowered after it (nesting allowed). Nothing here runs short of memory in between, so only
// the count is kept.
extern int16_t mm_in_allocate;

// Keeps mm_in_allocate raised by one from its construction to its destruction. The value is the
// caller's, stored and not read here.
class mms_safe_allocate_class {
public:
    explicit mms_safe_allocate_class(int32_t value) : value_(value) { ++mm_in_allocate; }
    ~mms_safe_allocate_class() { --mm_in_allocate; }
    mms_safe_allocate_class(const mms_safe_allocate_class&) = delete;
    mms_safe_allocate_class& operator=(const mms_safe_allocate_class&) = delete;
    // Stores another value.
    void foo(int32_t value) { value_ = value; }

private:
    int32_t value_;
};

// Sets up the reserve; returns the error state. Before it succeeds every allocation fails.
bool mm_memory_mgr_initialize();
// The reserve check run before each allocation: true when allocations may go ahead.
bool mm_memory_check_f();
// True when the error stack's first record is a memory error (-108, or -41, of manager 0).
bool mm_memory_error_first_f();
// True when records were added to the error stack from position `from` on and all of them are
// memory errors.
bool mm_memory_errors_since_f(int16_t from);
int32_t mm_memory_free_get_f();
int32_t mm_stack_space_get_f();
// Copies `length` bytes, overlapping areas allowed; nothing for length <= 0.
void mm_memory_move(const void* source, void* destination, int32_t length);

// Byte and word helpers; a count of 0 or below does nothing.
void bzero(char* bytes, int16_t n);
void gen_bzero(char* bytes, int16_t n);
void bcopy(const char* source, char* destination, int16_t n);
void lzero(int32_t* words, int16_t n);
void lcopy(const int32_t* source, int32_t* destination, int16_t n);
// The last position of c in text, or null.
char* rindex(const char* text, char c);

#pragma pack(push, 2)
struct VR_VERSION_TYPE_STRUCT {
    int16_t major;
    int16_t minor;
    int16_t revision;
    int16_t build;
};
#pragma pack(pop)
static_assert(sizeof(VR_VERSION_TYPE_STRUCT) == 8);

enum VR_OPERATOR_TYPE : int16_t {
    VR_LESS = 0,
    VR_LESS_OR_EQUAL = 1,
    VR_EQUAL = 2,
    VR_GREATER = 3,
    VR_GREATER_OR_EQUAL = 4,
};

// The program's own version from its version text; false (out untouched) without one.
bool vr_version_get_f(VR_VERSION_TYPE_STRUCT* out);
// Splits a dotted version text into the four numbers (missing parts 0).
void vr_version_parse(const char* text, VR_VERSION_TYPE_STRUCT* out);
// The system version from en_mac_system_version (0x1045 is 16.4.5). Returns true.
bool vr_version_os_get_f(VR_VERSION_TYPE_STRUCT* out);
// True when `lhs op rhs` holds.
bool vr_version_compare_f(const VR_VERSION_TYPE_STRUCT* lhs, VR_OPERATOR_TYPE op, const VR_VERSION_TYPE_STRUCT* rhs);
// "major.minor.revision", or "major.minor" when revision is 0, cut to length. Returns true.
bool vr_version_string_get_f(const VR_VERSION_TYPE_STRUCT* version, char* out, int16_t length);
