// Relocatable blocks behind 32-bit handle numbers, plain pointer blocks, and the
// allocation-failure switch tests use. A handle number names a slot of one master-pointer
// table; its high bits carry the slot's generation so a number kept after its block was
// released is recognised as stale instead of reaching another block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Platform memory error numbers the layer answers with (the classic numbers that the
// platform error table is keyed by).
constexpr int16_t HM_MEM_FULL_ERR = -108;   // not enough memory
constexpr int16_t HM_NIL_HANDLE_ERR = -109; // null or stale handle
constexpr int16_t HM_MEM_LOCKED_ERR = -117; // a locked block cannot grow where it stands

// Handle state byte bits, as the platform's state byte reads them.
constexpr uint8_t HM_STATE_LOCKED = 0x80;
constexpr uint8_t HM_STATE_PURGEABLE = 0x40;

// Allocates a handle of `size` bytes (cleared when `clear`); 0 on failure (size < 0,
// out of memory or an injected failure) with hm_error_get_f() set.
uint32_t hm_handle_new(int32_t size, bool clear);
// Releases the block and its slot; 0 and stale numbers are ignored.
void hm_handle_free(uint32_t handle);
// The master-pointer table as the inline dereference reads it: pages of slots that never move
// once made, and the number of slot indices handed out so far (index 0 is never handed out).
struct hm_slot {
    char* block = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
    uint16_t generation = 1;
    uint8_t state = 0;
    bool in_use = false;
    bool foreign = false; // holds a registered pointer it does not own
};
constexpr int HM_INDEX_BITS = 22;
constexpr uint32_t HM_INDEX_MASK = (1u << HM_INDEX_BITS) - 1;
constexpr uint32_t HM_PAGE_SLOTS = 4096;
constexpr uint32_t HM_PAGE_COUNT = (HM_INDEX_MASK + 1) / HM_PAGE_SLOTS;
extern hm_slot* hm_slot_pages[HM_PAGE_COUNT];
extern uint32_t hm_slot_next_unused;

// The live slot a number names, or null (0, stale or never handed out). Always inlined, as are
// the block's address and a typed handle's dereference below: every handle dereference of the
// program goes through them, and GCC's growth limits for a large unit otherwise leave calls to
// them on the hottest paths (the records' element getters).
[[gnu::always_inline]] inline hm_slot* hm_slot_of(uint32_t number) {
    const uint32_t index = number & HM_INDEX_MASK;
    if (index == 0 || index >= hm_slot_next_unused) return nullptr;
    hm_slot* s = &hm_slot_pages[index / HM_PAGE_SLOTS][index % HM_PAGE_SLOTS];
    return s->in_use && (number >> HM_INDEX_BITS) == s->generation ? s : nullptr;
}

// The block's current address; nullptr for 0 or a stale number. Moves on resize unless locked.
[[gnu::always_inline]] inline char* hm_handle_block(uint32_t handle) {
    const hm_slot* s = hm_slot_of(handle);
    return s ? s->block : nullptr;
}
// True for a live handle number.
inline bool hm_handle_valid(uint32_t handle) { return hm_slot_of(handle) != nullptr; }
// The address of the handle's master pointer (its slot, whose first word is the block's address),
// as the classic handle value reads; null for 0 or a stale number.
inline const void* hm_handle_master_pointer_get_f(uint32_t handle) { return hm_slot_of(handle); }
// The live handle whose master pointer lies at `address`, found by comparing it with the table's
// pages (nothing is read at the address itself); 0 when no live slot starts there.
uint32_t hm_handle_at_master_pointer_f(uintptr_t address);
// The block's size in bytes; -1 for 0 or a stale number.
inline int32_t hm_handle_size(uint32_t handle) {
    const hm_slot* s = hm_slot_of(handle);
    return s && !s->foreign ? s->size : -1;
}
// The state byte (HM_STATE_*) and its restore; stale numbers read 0 and are ignored.
inline uint8_t hm_handle_state(uint32_t handle) {
    const hm_slot* s = hm_slot_of(handle);
    return s ? s->state : 0;
}
inline void hm_handle_state_set(uint32_t handle, uint8_t state) {
    if (hm_slot* s = hm_slot_of(handle)) s->state = state & (HM_STATE_LOCKED | HM_STATE_PURGEABLE);
}

// Resizes keeping min(old, new) bytes. A locked block grows only within the room it has; an
// unlocked one moves when it outgrows that room, and in checked (non-NDEBUG) builds on every
// growth. Returns 0 or an error number; on failure nothing changed.
int16_t hm_handle_resize(uint32_t handle, int32_t size);

// Plain blocks that never move. hm_pointer_new returns nullptr on failure.
void* hm_pointer_new(int32_t size, bool clear);
void hm_pointer_free(void* block);
int32_t hm_pointer_size(const void* block);

// A foreign pointer (an object, a plain block) given a handle number so a 32-bit record
// field can hold it. The table does not own it: hm_handle_free only drops the number.
uint32_t hm_pointer_register(void* pointer);
void* hm_pointer_registered_get(uint32_t handle);

// The last error number of this layer (0 after a success).
int16_t hm_error_get_f();

// Tests: the n-th allocation from now fails (1 = the next one); 0 switches failures off.
// Every growth of an unlocked handle counts as one, whether it moves or grows in place.
void hm_allocation_fail_after(int32_t n);
// Number of live handle slots (for leak checks in tests).
int32_t hm_live_handle_count();
// Tests: bytes copied so far as handles moved to grow. A record grown one element at a time
// copies a number that rises as the square of its size; checked builds move on every growth.
int64_t hm_bytes_moved_f();

// At the program's start, before its windows are made: big blocks (window pixels, off-screen
// drawing) come from the heap, which keeps what is given back for the next ones, and the heap's
// room is offered to the kernel's transparent huge pages. A fresh small page costs a fault when
// first written, which in a virtual machine is most of the cost of starting.
void hm_heap_prepare();

// Free memory in bytes the system reports, and free stack space of this thread.
int64_t hm_memory_free_get();
// Tests: the free memory reported from now on; a negative figure gives the system's again.
void hm_memory_free_report_set(int64_t bytes);
int64_t hm_stack_space_get();

// A typed handle: a 4-byte handle number that dereferences like the classic T**:
// *h is the block's current address as T*, **h the block itself.
template <class T>
class zv_handle {
public:
    constexpr zv_handle() = default;
    constexpr zv_handle(std::nullptr_t) {}
    constexpr explicit zv_handle(uint32_t number) : number_(number) {}

    constexpr uint32_t number() const { return number_; }
    [[gnu::always_inline]] T* operator*() const { return reinterpret_cast<T*>(hm_handle_block(number_)); }
    constexpr explicit operator bool() const { return number_ != 0; }
    constexpr bool operator==(const zv_handle&) const = default;
    constexpr bool operator==(std::nullptr_t) const { return number_ == 0; }
    template <class U>
    constexpr zv_handle<U> as() const {
        return zv_handle<U>(number_);
    }
    // Every typed handle is also a plain byte handle, as T** converts to char** in the memory calls.
    constexpr operator zv_handle<char>() const requires(!std::is_same_v<T, char>) { return zv_handle<char>(number_); }

private:
    uint32_t number_ = 0;
};
static_assert(sizeof(zv_handle<char>) == 4);

using Handle = zv_handle<char>;
