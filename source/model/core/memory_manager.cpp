/*
 * Hands out handles and pointer blocks over the hm_ layer and turns its failures into records on
 * the error stack under manager 0. New blocks and growing handles first pass mm_memory_check_f,
 * which demands a full-size reserve. mm_memory_mgr_initialize therefore has to run first: without
 * a reserve, those requests fail as out of memory. The rest are byte and word helpers and the
 * parsing, comparing and printing of four-part versions.
 */
#include "core/memory_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"

int16_t mm_in_allocate = 0;

namespace {

constexpr int32_t kReserveSize = 20000;
constexpr int32_t kClearFailure = -41;

struct Reserve {
    Handle reserve;
    Handle safety;
    // Stays 0 until the reserve is known to be whole; mm_memory_check_f passes at once when it
    // equals kReserveSize.
    int32_t size = 0;
};

Reserve& reserve() {
    static Reserve r;
    return r;
}

void report(int32_t code) { em_error_report(code, 0); }

// A null result always leaves an error on the stack, from the reserve check or from here. A
// failure_code of 0 records the hm_ layer's own error; any other value replaces it.
Handle allocate(int32_t size, bool clear, int32_t failure_code) {
    if (!mm_memory_check_f()) return nullptr;
    uint32_t number = hm_handle_new(size, clear);
    if (!number) {
        report(failure_code ? failure_code : hm_error_get_f());
        return nullptr;
    }
    return Handle(number);
}

} // namespace

Handle mm_handle_create_f(int32_t size) { return allocate(size, false, 0); }

Handle mm_handle_create_clear_f(int32_t size) { return allocate(size, true, kClearFailure); }

void mm_handle_dispose(Handle handle) { hm_handle_free(handle.number()); }

int32_t mm_handle_size_get_f(Handle handle) {
    int32_t size = hm_handle_size(handle.number());
    // An invalid handle has a negative size and reads as 0, the same as an empty one.
    return size < 0 ? 0 : size;
}

// True means failure, and it reflects the whole error stack: an error recorded earlier gives true
// even when this resize worked.
bool mm_handle_size_set_e(Handle handle, int32_t size) {
    mm_handle_resize_f(handle, size);
    return em_error_occurred_f();
}

bool mm_handle_resize_f(Handle handle, int32_t size) {
    int32_t old = hm_handle_size(handle.number());
    if (old < 0) {
        report(HM_NIL_HANDLE_ERR);
        return false;
    }
    // Only growth needs the reserve, so shrinking still works when memory is short.
    if (size > old && !mm_memory_check_f()) return false;
    if (int16_t err = hm_handle_resize(handle.number(), size)) {
        report(err);
        return false;
    }
    return true;
}

void mm_handle_lock(Handle handle) {
    // The lock is one bit, not a count: a single unlock undoes any number of locks. The other
    // state bits are kept.
    hm_handle_state_set(handle.number(), hm_handle_state(handle.number()) | HM_STATE_LOCKED);
}

void mm_handle_unlock(Handle handle) {
    hm_handle_state_set(handle.number(), hm_handle_state(handle.number()) & ~HM_STATE_LOCKED);
}

void mm_handle_lock_permenent(Handle handle) { mm_handle_lock(handle); }

void mm_handle_state_get(Handle handle, int16_t* state) { *state = hm_handle_state(handle.number()); }

void mm_handle_state_set(Handle handle, int16_t state) {
    hm_handle_state_set(handle.number(), static_cast<uint8_t>(state));
}

void mm_handle_purge_set(Handle handle, boolean purgeable) {
    uint8_t state = hm_handle_state(handle.number());
    hm_handle_state_set(handle.number(), purgeable ? state | HM_STATE_PURGEABLE : state & ~HM_STATE_PURGEABLE);
}

// Copies the contents only; the source's lock and purge bits are not carried over.
Handle mm_handle_duplicate_f(Handle handle) {
    int32_t size = hm_handle_size(handle.number());
    if (size < 0) {
        report(HM_NIL_HANDLE_ERR);
        return nullptr;
    }
    Handle copy = allocate(size, false, 0);
    if (copy && size) std::memcpy(*copy, *handle, static_cast<size_t>(size));
    return copy;
}

Handle mm_handle_from_ptr_f(const char* bytes, int32_t length) {
    Handle h = allocate(length, false, kClearFailure);
    if (h && length > 0) std::memcpy(*h, bytes, static_cast<size_t>(length));
    return h;
}

bool mm_handle_copy_e(Handle source, Handle destination) {
    if (!mm_memory_check_f()) {
        // The failed check has already recorded its own error, so this adds a second record.
        report(kClearFailure);
        return true;
    }
    int32_t size = hm_handle_size(source.number());
    if (size < 0 || !hm_handle_valid(destination.number())) {
        report(HM_NIL_HANDLE_ERR);
        return em_error_occurred_f();
    }
    // Copying a handle onto itself must stop here, as emptying the destination would lose the
    // source's bytes.
    if (source == destination) return em_error_occurred_f();
    int16_t state = 0;
    mm_handle_state_get(source, &state);
    mm_handle_lock(source);
    // Emptied first, then the source's bytes appended: on failure the destination stays empty.
    hm_handle_resize(destination.number(), 0);
    if (int16_t err = hm_handle_resize(destination.number(), size))
        report(err);
    else if (size)
        std::memcpy(*destination, *source, static_cast<size_t>(size));
    // Restores the saved state instead of unlocking, so a source that came in locked stays locked.
    mm_handle_state_set(source, state);
    return em_error_occurred_f();
}

bool mm_handle_ptr_concat_e(Handle handle, const char* bytes, int32_t length) {
    int32_t old = hm_handle_size(handle.number());
    if (old < 0) {
        report(HM_NIL_HANDLE_ERR);
        return em_error_occurred_f();
    }
    if (length <= 0) return em_error_occurred_f();
    // Appending 20 bytes to a 100-byte handle resizes it to 120 and writes from offset 100. On
    // failure the resize has already recorded the error.
    if (!mm_handle_resize_f(handle, old + length)) return true;
    std::memcpy(*handle + old, bytes, static_cast<size_t>(length));
    return em_error_occurred_f();
}

// Never grows the handle: the caller makes sure that offset + count fits its size.
int32_t mm_handle_copy_to(Handle handle, const char* bytes, int32_t offset, int32_t count) {
    if (count > 0) std::memcpy(*handle + offset, bytes, static_cast<size_t>(count));
    return count;
}

char* mm_pointer_create(int32_t size) {
    if (!mm_memory_check_f()) return nullptr;
    char* block = static_cast<char*>(hm_pointer_new(size, false));
    if (!block) report(hm_error_get_f());
    return block;
}

char* mm_pointer_create_clear_f(int32_t size) {
    if (!mm_memory_check_f()) return nullptr;
    char* block = static_cast<char*>(hm_pointer_new(size, true));
    if (!block) report(kClearFailure);
    return block;
}

// Always moves to a new block. On failure the old block is untouched and still the caller's; on
// success it is freed and its pointer is dead. Going from 40 to 100 bytes copies 40 and leaves the
// other 60 uncleared.
char* mm_pointer_realloc(char* block, int32_t size) {
    char* fresh = mm_pointer_create(size);
    if (!fresh) {
        report(HM_MEM_FULL_ERR); // the classic layer reports a failed reallocation twice
        return nullptr;
    }
    if (block) {
        int32_t keep = hm_pointer_size(block);
        if (keep > size) keep = size;
        if (keep > 0) std::memcpy(fresh, block, static_cast<size_t>(keep));
        hm_pointer_free(block);
    }
    return fresh;
}

void mm_pointer_dispose(char* block) { hm_pointer_free(block); }

bool mm_memory_mgr_initialize() {
    Reserve& r = reserve();
    if (!r.reserve) {
        // Calls hm_handle_new directly because allocate would run the reserve check, which cannot
        // pass before this handle exists.
        uint32_t number = hm_handle_new(kReserveSize, false);
        if (!number) report(hm_error_get_f());
        r.reserve = Handle(number);
    }
    if (r.reserve && !r.safety) {
        uint32_t number = hm_handle_new(kReserveSize, false);
        if (!number) report(hm_error_get_f());
        r.safety = Handle(number);
    }
    // Any error already on the stack also skips this step; size then stays 0 and the next
    // mm_memory_check_f tries to complete the reserve.
    if (!em_error_occurred_f()) {
        for (int16_t alert : {351, 350, 606}) dm_alert_template_center_f(alert);
        r.size = kReserveSize;
    }
    return em_error_occurred_f();
}

namespace {

bool memory_error(int32_t code, int16_t manager) {
    return manager == 0 && (code == HM_MEM_FULL_ERR || code == kClearFailure);
}

} // namespace

bool mm_memory_error_first_f() {
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    return em_error_first_get(&code, &manager, &level) && memory_error(code, manager);
}

bool mm_memory_errors_since_f(int16_t from) {
    const int16_t count = em_error_count_get_f();
    // With nothing recorded since `from` the answer is false, not vacuously true. If the count
    // went from 2 to 4, records 2 and 3 must both be memory errors.
    if (from < 0 || from >= count) return false;
    for (int16_t i = from; i < count && i < EM_STACK_SIZE; ++i)
        if (!memory_error(em_error_stack[i].code, em_error_stack[i].manager)) return false;
    return true;
}

bool mm_memory_check_f() {
    Reserve& r = reserve();
    if (r.size == kReserveSize) return true;
    // On failure size is left alone, so every later call tries again.
    int16_t err = r.reserve ? hm_handle_resize(r.reserve.number(), kReserveSize) : HM_MEM_FULL_ERR;
    if (err) {
        report(err);
        return false;
    }
    r.size = kReserveSize;
    return true;
}

int32_t mm_memory_free_get_f() {
    int64_t free = hm_memory_free_get();
    return free > INT32_MAX ? INT32_MAX : static_cast<int32_t>(free);
}

int32_t mm_stack_space_get_f() {
    int64_t space = hm_stack_space_get();
    return space > INT32_MAX ? INT32_MAX : static_cast<int32_t>(space);
}

void mm_memory_move(const void* source, void* destination, int32_t length) {
    if (length > 0) std::memmove(destination, source, static_cast<size_t>(length));
}

void bzero(char* bytes, int16_t n) {
    if (n > 0) std::memset(bytes, 0, static_cast<size_t>(n));
}

void gen_bzero(char* bytes, int16_t n) { bzero(bytes, n); }

// Copies upwards one byte at a time, so a destination overlapping just above the source repeats
// bytes; mm_memory_move handles overlap.
void bcopy(const char* source, char* destination, int16_t n) {
    for (int16_t i = 0; i < n; ++i) destination[i] = source[i];
}

// Here and in lcopy, n counts 32-bit words, not bytes.
void lzero(int32_t* words, int16_t n) {
    for (int16_t i = 0; i < n; ++i) words[i] = 0;
}

void lcopy(const int32_t* source, int32_t* destination, int16_t n) {
    for (int16_t i = 0; i < n; ++i) destination[i] = source[i];
}

char* rindex(const char* text, char c) { return const_cast<char*>(std::strrchr(text, c)); }

void vr_version_parse(const char* text, VR_VERSION_TYPE_STRUCT* out) {
    int16_t parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && text && *text; ++i) {
        // strtol stops at the dot, so "2.1.3" gives 2, 1, 3, 0. Missing parts stay 0, and parts
        // after the fourth are ignored.
        parts[i] = static_cast<int16_t>(std::strtol(text, nullptr, 10));
        text = std::strchr(text, '.');
        if (text) ++text;
    }
    *out = {parts[0], parts[1], parts[2], parts[3]};
}

bool vr_version_get_f(VR_VERSION_TYPE_STRUCT* out) {
    vr_version_parse(ZV_VERSION_TEXT, out);
    return true;
}

bool vr_version_os_get_f(VR_VERSION_TYPE_STRUCT* out) {
    // The high byte is the major number and the next two hex digits are minor and revision: 0x0761
    // gives 7.6.1.
    uint16_t v = static_cast<uint16_t>(en_mac_system_version);
    *out = {static_cast<int16_t>(v >> 8), static_cast<int16_t>((v >> 4) & 0xf), static_cast<int16_t>(v & 0xf), 0};
    return true;
}

bool vr_version_compare_f(const VR_VERSION_TYPE_STRUCT* lhs, VR_OPERATOR_TYPE op, const VR_VERSION_TYPE_STRUCT* rhs) {
    const int16_t a[4] = {lhs->major, lhs->minor, lhs->revision, lhs->build};
    const int16_t b[4] = {rhs->major, rhs->minor, rhs->revision, rhs->build};
    int outcome = VR_EQUAL;
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) {
            outcome = a[i] < b[i] ? VR_LESS : VR_GREATER;
            break;
        }
    switch (op) {
    case VR_LESS:
    case VR_EQUAL:
    case VR_GREATER: return outcome == op;
    case VR_LESS_OR_EQUAL: return outcome == VR_LESS || outcome == VR_EQUAL;
    case VR_GREATER_OR_EQUAL: return outcome == VR_GREATER || outcome == VR_EQUAL;
    }
    return false;
}

bool vr_version_string_get_f(const VR_VERSION_TYPE_STRUCT* version, char* out, int16_t length) {
    // A zero revision is left out, so 2.1.0 prints as "2.1"; the build number is never printed.
    if (version->revision != 0)
        st_nprintf_f(out, length, "%hd.%hd.%hd", version->major, version->minor, version->revision);
    else
        st_nprintf_f(out, length, "%hd.%hd", version->major, version->minor);
    return true;
}
