#include "host/memory/memory.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

hm_slot* hm_slot_pages[HM_PAGE_COUNT] = {};
uint32_t hm_slot_next_unused = 1;

namespace {

using Slot = hm_slot;
constexpr uint32_t kGenerationMask = (1u << (32 - HM_INDEX_BITS)) - 1;

// The rest of the table; the slots themselves are in hm_slot_pages, whose pages are made on
// first need and never freed, so that blocks stay reachable until the process ends.
// A big block given back and kept for the next block of its size (see raw_free).
struct KeptBlock {
    char* block;
    size_t size;
};

struct Table {
    std::vector<uint32_t> free_indices;
    std::vector<KeptBlock> kept;
    size_t kept_bytes = 0;
    int32_t live = 0;
    int64_t bytes_moved = 0;
    int32_t fail_countdown = 0;
    int16_t last_error = 0;
};

Table& table() {
    static Table& t = *new Table;
    return t;
}

Slot* slot_at(uint32_t index) {
    Slot*& page = hm_slot_pages[index / HM_PAGE_SLOTS];
    if (!page) page = new Slot[HM_PAGE_SLOTS];
    return &page[index % HM_PAGE_SLOTS];
}

Slot* slot_of(uint32_t number) { return hm_slot_of(number); }

// Counts down the injected failure; true when this allocation must fail.
bool injected_failure() {
    Table& t = table();
    if (t.fail_countdown <= 0) return false;
    return --t.fail_countdown == 0;
}

// Blocks of at least a huge page are laid on huge-page bounds and offered to the kernel's
// transparent huge pages: a record of a big dance is met a few faults at a time rather than
// one per small page, which is most of the cost of opening it.
constexpr size_t kHugePage = size_t{2} << 20;

// Big blocks given back are kept, up to this many bytes, for the next block of the same size:
// a dance opened after one of its size was closed (or opened again) is read into pages already
// met rather than into fresh ones the kernel must find, gather into huge pages and clear. Their
// pages are offered back meanwhile (MADV_FREE): the kernel takes them only when short of memory.
constexpr size_t kKeptBytes = size_t{128} << 20;

size_t big_size(size_t n) { return (n + kHugePage - 1) / kHugePage * kHugePage; }

char* kept_take(size_t n) {
    Table& t = table();
    for (size_t i = t.kept.size(); i-- > 0;) {
        if (t.kept[i].size != n) continue;
        char* block = t.kept[i].block;
        t.kept.erase(t.kept.begin() + static_cast<std::ptrdiff_t>(i));
        t.kept_bytes -= n;
        return block;
    }
    return nullptr;
}

// Makes the pages of a big block's first `used` bytes present (all of them when cleared) in
// one call rather than a fault at a time as they are first written: the kernel finds and clears
// them in one sweep, and in a virtual machine no fault goes through the host. The room beyond
// stays untouched, so it costs no memory until used. Advice only: a kernel without it faults
// the pages in as they are written.
void big_pages_populate(char* block, size_t n, size_t used) {
#ifdef MADV_POPULATE_WRITE
    const size_t length = std::min(n, big_size(used));
    if (length > 0) madvise(block, length, MADV_POPULATE_WRITE);
#else
    (void)block, (void)n, (void)used;
#endif
}

// A block of `capacity` bytes whose first `used` bytes (a handle's size) are about to be written.
char* raw_alloc(int32_t capacity, int32_t used, bool clear) {
    size_t n = capacity > 0 ? static_cast<size_t>(capacity) : 1;
    if (n < kHugePage) return static_cast<char*>(clear ? std::calloc(n, 1) : std::malloc(n));
    n = big_size(n);
    const size_t written = clear ? n : static_cast<size_t>(used > 0 ? used : 0);
    char* block = kept_take(n);
    if (!block) {
        block = static_cast<char*>(std::aligned_alloc(kHugePage, n));
        if (!block) return nullptr;
        madvise(block, n, MADV_HUGEPAGE); // advice only: without huge pages the block works the same
    }
    big_pages_populate(block, n, written);
    if (clear) std::memset(block, 0, n);
    return block;
}

// Gives back a block raw_alloc made for `capacity` bytes: a big one is kept while the kept
// blocks stay within kKeptBytes (the oldest make room), any other freed.
void raw_free(char* block, int32_t capacity) {
    const size_t n = big_size(capacity > 0 ? static_cast<size_t>(capacity) : 1);
    Table& t = table();
    if (capacity < static_cast<int32_t>(kHugePage) || n > kKeptBytes) {
        std::free(block);
        return;
    }
    while (t.kept_bytes + n > kKeptBytes) {
        std::free(t.kept.front().block);
        t.kept_bytes -= t.kept.front().size;
        t.kept.erase(t.kept.begin());
    }
    madvise(block, n, MADV_FREE); // advice only: the block's bytes are not needed
    t.kept.push_back({block, n});
    t.kept_bytes += n;
}

// Room a block gets beyond its size so a locked block can grow a little in place.
int32_t capacity_for(int32_t size) {
    int64_t c = static_cast<int64_t>(size) + size / 4 + 32;
    return c > INT32_MAX ? INT32_MAX : static_cast<int32_t>(c);
}

uint32_t slot_take(Slot** out) {
    Table& t = table();
    uint32_t index;
    if (!t.free_indices.empty()) {
        index = t.free_indices.back();
        t.free_indices.pop_back();
    } else {
        if (hm_slot_next_unused > HM_INDEX_MASK) return 0;
        index = hm_slot_next_unused;
        slot_at(index); // the page exists before the index counts as handed out
        ++hm_slot_next_unused;
    }
    Slot* s = slot_at(index);
    s->in_use = true;
    s->state = 0;
    s->foreign = false;
    ++t.live;
    *out = s;
    return (static_cast<uint32_t>(s->generation) << HM_INDEX_BITS) | index;
}

void slot_release(uint32_t number, Slot* s) {
    Table& t = table();
    s->in_use = false;
    s->block = nullptr;
    s->size = s->capacity = 0;
    s->generation = static_cast<uint16_t>((s->generation % kGenerationMask) + 1);
    t.free_indices.push_back(number & HM_INDEX_MASK);
    --t.live;
}

int16_t fail(int16_t err) {
    table().last_error = err;
    return err;
}

} // namespace

uint32_t hm_handle_new(int32_t size, bool clear) {
    if (size < 0 || injected_failure()) return fail(HM_MEM_FULL_ERR), 0;
    int32_t capacity = capacity_for(size);
    char* block = raw_alloc(capacity, size, clear);
    if (!block) return fail(HM_MEM_FULL_ERR), 0;
    Slot* s = nullptr;
    uint32_t number = slot_take(&s);
    if (!number) {
        std::free(block);
        return fail(HM_MEM_FULL_ERR), 0;
    }
    s->block = block;
    s->size = size;
    s->capacity = capacity;
    table().last_error = 0;
    return number;
}

void hm_handle_free(uint32_t handle) {
    Slot* s = slot_of(handle);
    if (!s) return;
    if (!s->foreign) raw_free(s->block, s->capacity);
    slot_release(handle, s);
}

int16_t hm_handle_resize(uint32_t handle, int32_t size) {
    Slot* s = slot_of(handle);
    if (!s || s->foreign) return fail(HM_NIL_HANDLE_ERR);
    if (size < 0) return fail(HM_MEM_FULL_ERR);
    if (size <= s->size) {
        s->size = size;
        return table().last_error = 0;
    }
    if (s->state & HM_STATE_LOCKED) {
        if (size > s->capacity) return fail(HM_MEM_LOCKED_ERR);
        s->size = size;
        return table().last_error = 0;
    }
    // An injected failure meets every growth, whether or not the block moves, so that a test
    // fails the same allocation in every build type.
    if (injected_failure()) return fail(HM_MEM_FULL_ERR);
#ifdef NDEBUG
    // Growing within the block's room keeps appending one element at a time linear. Checked
    // builds move an unlocked block on every growth, so that an address kept across a resize
    // shows up as a fault at once rather than some day.
    if (size <= s->capacity) {
        s->size = size;
        return table().last_error = 0;
    }
#endif
    int32_t capacity = capacity_for(size);
    char* block = raw_alloc(capacity, size, false);
    if (!block) return fail(HM_MEM_FULL_ERR);
    std::memcpy(block, s->block, static_cast<size_t>(s->size));
    table().bytes_moved += s->size;
    raw_free(s->block, s->capacity);
    s->block = block;
    s->size = size;
    s->capacity = capacity;
    return table().last_error = 0;
}

namespace {
// A pointer block keeps its size in a header in front of the bytes it hands out.
constexpr size_t kPointerHeader = 16;
} // namespace

void* hm_pointer_new(int32_t size, bool clear) {
    if (size < 0) return fail(HM_MEM_FULL_ERR), nullptr;
    if (injected_failure()) return fail(HM_MEM_FULL_ERR), nullptr;
    size_t total = kPointerHeader + static_cast<size_t>(size);
    char* raw = static_cast<char*>(clear ? std::calloc(total, 1) : std::malloc(total));
    if (!raw) return fail(HM_MEM_FULL_ERR), nullptr;
    std::memcpy(raw, &size, sizeof size);
    table().last_error = 0;
    return raw + kPointerHeader;
}

void hm_pointer_free(void* block) {
    if (block) std::free(static_cast<char*>(block) - kPointerHeader);
}

int32_t hm_pointer_size(const void* block) {
    if (!block) return 0;
    int32_t size;
    std::memcpy(&size, static_cast<const char*>(block) - kPointerHeader, sizeof size);
    return size;
}

uint32_t hm_pointer_register(void* pointer) {
    Slot* s = nullptr;
    uint32_t number = slot_take(&s);
    if (!number) return fail(HM_MEM_FULL_ERR), 0;
    s->block = static_cast<char*>(pointer);
    s->foreign = true;
    return number;
}

void* hm_pointer_registered_get(uint32_t handle) {
    Slot* s = slot_of(handle);
    return s && s->foreign ? s->block : nullptr;
}

int16_t hm_error_get_f() { return table().last_error; }

void hm_allocation_fail_after(int32_t n) { table().fail_countdown = n > 0 ? n : 0; }

int32_t hm_live_handle_count() { return table().live; }
int64_t hm_bytes_moved_f() { return table().bytes_moved; }

namespace {
int64_t free_memory_reported = -1;
} // namespace

void hm_memory_free_report_set(int64_t bytes) { free_memory_reported = bytes < 0 ? -1 : bytes; }

int64_t hm_memory_free_get() {
    if (free_memory_reported >= 0) return free_memory_reported;
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
    std::fclose(f);
    return static_cast<int64_t>(kb) * 1024;
}

int64_t hm_stack_space_get() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return here - static_cast<const char*>(low);
}

uint32_t hm_handle_at_master_pointer_f(uintptr_t address) {
    for (uint32_t page = 0; page < HM_PAGE_COUNT; ++page) {
        const hm_slot* first = hm_slot_pages[page];
        const uintptr_t begin = reinterpret_cast<uintptr_t>(first);
        if (!first || address < begin || address - begin >= HM_PAGE_SLOTS * sizeof(hm_slot)) continue;
        const uintptr_t offset = address - begin;
        if (offset % sizeof(hm_slot) != 0) return 0;
        const uint32_t index = page * HM_PAGE_SLOTS + static_cast<uint32_t>(offset / sizeof(hm_slot));
        const uint32_t number =
            (static_cast<uint32_t>(first[index % HM_PAGE_SLOTS].generation) << HM_INDEX_BITS) | index;
        return hm_slot_of(number) ? number : 0;
    }
    return 0;
}

void hm_heap_prepare() {
    // glibc's own limits for big blocks, which it reaches anyway once the first ones are given
    // back: blocks below 32 MB come from the heap, and the heap keeps up to 64 MB of free room.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // The heap grows once by a room that holds what the start makes, laid on huge pages from
    // the first huge-page bound of the fresh room on (what is below is in use already).
    constexpr size_t kRoom = size_t{40} << 20;
    mallopt(M_TOP_PAD, static_cast<int>(kRoom));
    auto* const before = static_cast<char*>(sbrk(0));
    // Larger than the room left, so the heap grows; volatile, or the pair would be left out.
    void* volatile grown = std::malloc(kHugePage * 4);
    std::free(grown);
    auto* const after = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, 128 << 10); // its usual pad from now on
    auto* const first = reinterpret_cast<char*>(big_size(reinterpret_cast<uintptr_t>(before)));
    // Advice only: without huge pages the heap works the same. A heap not grown by sbrk (under
    // a sanitizer's allocator) leaves the bounds equal, and nothing is advised.
    if (before == reinterpret_cast<char*>(-1) || after <= first) return;
    const size_t room = static_cast<size_t>(after - first) / kHugePage * kHugePage;
    madvise(first, room, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // The huge pages the start fills (about 10 MB) are found and cleared on a thread of their
    // own meanwhile. Populating leaves the bytes of a page already there as they are, so the
    // heap may be used at the same time; a kernel without it leaves the faults to the start.
    constexpr size_t kStartHeap = size_t{10} << 20;
    try {
        std::thread([first, length = std::min(room, kStartHeap)] {
            madvise(first, length, MADV_POPULATE_WRITE);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the start meets the pages itself.
    }
#endif
}
