/*
 * Tests the handle and pointer allocator: stale handle numbers, locked and growing blocks,
 * injected failures, and large blocks that get huge-page treatment. A handle is a number through
 * which the block's address is looked up, so tests fetch the address again after a resize that may
 * move it. The injected failure is a counter shared by the whole allocator, so each test that arms
 * it sets it back to 0 before it ends. The large-block tests also ask the kernel which pages are
 * present.
 */
#include "host/memory/memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TEST(HostMemory, HandleNumbersCarryAGenerationSoReusedSlotsAreNotConfused) {
    uint32_t first = hm_handle_new(8, true);
    ASSERT_NE(first, 0u);
    hm_handle_free(first);
    uint32_t second = hm_handle_new(8, true);
    ASSERT_NE(second, 0u);
    // The numbers must differ even if the new handle takes over the freed slot; otherwise the old
    // number would reach the new block.
    EXPECT_NE(first, second);
    EXPECT_FALSE(hm_handle_valid(first));
    EXPECT_EQ(hm_handle_block(first), nullptr);
    // A stale handle reports size -1, because 0 could be a real size.
    EXPECT_EQ(hm_handle_size(first), -1);
    EXPECT_EQ(hm_handle_resize(first, 16), HM_NIL_HANDLE_ERR);
    EXPECT_EQ(hm_handle_block(0), nullptr);
    hm_handle_free(second);
    hm_handle_free(second); // a second release is ignored
}

TEST(HostMemory, LockedBlocksGrowOnlyInTheirRoom) {
    uint32_t h = hm_handle_new(100, false);
    hm_handle_state_set(h, HM_STATE_LOCKED);
    char* at = hm_handle_block(h);
    // 110 bytes fit the room set aside for a 100-byte block, so it grows without moving. 100000 do
    // not fit, and a locked block may not move, so that request fails and the size stays 110.
    EXPECT_EQ(hm_handle_resize(h, 110), 0);
    EXPECT_EQ(hm_handle_block(h), at);
    EXPECT_EQ(hm_handle_resize(h, 100000), HM_MEM_LOCKED_ERR);
    EXPECT_EQ(hm_handle_size(h), 110);
    hm_handle_free(h);
}

TEST(HostMemory, AnInjectedFailureMeetsEveryGrowthInEveryBuildType) {
    uint32_t h = hm_handle_new(10, false);
    ASSERT_NE(h, 0u);
    std::memcpy(hm_handle_block(h), "0123456789", 10);
    // 11 bytes fit the block's room: some builds grow it in place, others move it.
    hm_allocation_fail_after(1);
    // With the counter at 1 the very next allocation fails. The old size and bytes must survive.
    EXPECT_EQ(hm_handle_resize(h, 11), HM_MEM_FULL_ERR);
    EXPECT_EQ(hm_handle_size(h), 10);
    EXPECT_EQ(std::memcmp(hm_handle_block(h), "0123456789", 10), 0);
    // The growth is the first to be counted and passes; the new handle is the second and fails.
    // Were the growth counted twice, it would fail itself.
    hm_allocation_fail_after(2);
    EXPECT_EQ(hm_handle_resize(h, 11), 0) << "the growth counts once";
    EXPECT_EQ(hm_handle_new(4, false), 0u);
    hm_allocation_fail_after(0);
    hm_handle_state_set(h, HM_STATE_LOCKED);
    // The locked growth from 11 to 12 bytes does not use up the armed failure, so it is still
    // pending and has to be switched off below.
    hm_allocation_fail_after(1);
    EXPECT_EQ(hm_handle_resize(h, 12), 0) << "a locked block only takes its own room";
    hm_allocation_fail_after(0);
    hm_handle_free(h);
}

TEST(HostMemory, RegisteredPointersAreHeldButNotOwned) {
    int object = 5;
    uint32_t h = hm_pointer_register(&object);
    EXPECT_EQ(hm_pointer_registered_get(h), &object);
    // The allocator did not make this object and so has no size to report for it.
    EXPECT_EQ(hm_handle_size(h), -1);
    hm_handle_free(h);
    EXPECT_EQ(hm_pointer_registered_get(h), nullptr);
    EXPECT_EQ(object, 5);
}

TEST(HostMemory, PointerBlocksKnowTheirSize) {
    void* p = hm_pointer_new(33, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hm_pointer_size(p), 33);
    // Index 32 is the last of the 33 bytes, so clearing must reach the end.
    EXPECT_EQ(static_cast<char*>(p)[32], 0);
    hm_pointer_free(p);
    hm_allocation_fail_after(1);
    EXPECT_EQ(hm_pointer_new(4, false), nullptr);
    EXPECT_EQ(hm_error_get_f(), HM_MEM_FULL_ERR);
    hm_allocation_fail_after(0);
}

TEST(HostMemory, BigBlocksAreClearedKeptAndMovedLikeSmallOnes) {
    // 3 MB is more than one 2 MB huge page.
    constexpr int32_t kBig = 3 << 20;
    uint32_t h = hm_handle_new(kBig, true);
    ASSERT_NE(h, 0u);
    const char* block = hm_handle_block(h);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 << 20), 0u); // on a huge-page bound
    EXPECT_TRUE(std::all_of(block, block + kBig, [](char c) { return c == 0; }));
    std::memset(hm_handle_block(h), 7, kBig);
    ASSERT_EQ(hm_handle_resize(h, 2 * kBig), 0);
    // The block may have moved, so the earlier pointer must not be used. The added half was not
    // asked to be cleared, and just the old bytes are compared.
    const char* grown = hm_handle_block(h);
    EXPECT_TRUE(std::all_of(grown, grown + kBig, [](char c) { return c == 7; }));
    // Shrinking from 6 MB to 100 bytes must keep the first 100.
    ASSERT_EQ(hm_handle_resize(h, 100), 0);
    EXPECT_EQ(hm_handle_block(h)[99], 7);
    hm_handle_free(h);
}

TEST(HostMemory, AMasterPointerAddressLeadsBackToItsLiveHandleOnly) {
    const uint32_t h = hm_handle_new(8, true);
    ASSERT_NE(h, 0u);
    // Kept as an integer so that it can still be looked up after the handle is freed.
    const auto at = reinterpret_cast<uintptr_t>(hm_handle_master_pointer_get_f(h));
    ASSERT_NE(at, 0u);
    EXPECT_EQ(*reinterpret_cast<char* const*>(at), hm_handle_block(h)) << "its first word is the block";
    EXPECT_EQ(hm_handle_at_master_pointer_f(at), h);
    int on_stack = 0;
    // Near misses: null, an address inside the slot's word, the word after it, a stack address,
    // and the block instead of the slot.
    for (uintptr_t other : {uintptr_t{0}, at + 1, at + sizeof(char*), reinterpret_cast<uintptr_t>(&on_stack),
                            reinterpret_cast<uintptr_t>(hm_handle_block(h))})
        EXPECT_EQ(hm_handle_at_master_pointer_f(other), 0u) << other - at;
    hm_handle_free(h);
    EXPECT_EQ(hm_handle_at_master_pointer_f(at), 0u) << "a released slot is dead";
    EXPECT_EQ(hm_handle_master_pointer_get_f(h), nullptr);
}

// A big block given back serves the next block of its size, cleared when asked; a block of
// another size is not it.
TEST(HostMemory, AFreedBigBlockServesTheNextOfItsSize) {
    constexpr int32_t kBig = 5 << 20;
    uint32_t first = hm_handle_new(kBig, false);
    ASSERT_NE(first, 0u);
    char* block = hm_handle_block(first);
    // Leaves non-zero bytes behind, so the later check proves that a reused block really is
    // cleared.
    std::memset(block, 9, kBig);
    hm_handle_free(first);
    // 15 MB, requested while the freed 5 MB block is waiting to be reused.
    uint32_t other = hm_handle_new(3 * kBig, false);
    ASSERT_NE(other, 0u);
    EXPECT_NE(hm_handle_block(other), block);
    uint32_t again = hm_handle_new(kBig, true);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(hm_handle_block(again), block);
    EXPECT_TRUE(std::all_of(block, block + kBig, [](char c) { return c == 0; }));
    hm_handle_free(again);
    hm_handle_free(other);
}

// A new big block's bytes are present at once, before anything writes them (on a kernel that
// can make them so); the room it has to grow in stays untouched.
TEST(HostMemory, ANewBigBlocksBytesArePresentButNotItsRoom) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    // Tries the request on one spare page, since a kernel without it returns an error.
    const bool can_populate = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    if (!can_populate) GTEST_SKIP() << "the kernel cannot make pages present on request";
    constexpr size_t kBig = 9 << 20, kPresent = 10 << 20, kRoom = 12 << 20; // bytes, rounded to huge pages, room
    const uint32_t h = hm_handle_new(static_cast<int32_t>(kBig), false);
    ASSERT_NE(h, 0u);
    std::vector<unsigned char> pages(kRoom / page);
    // One byte per page, whose lowest bit says whether the page is present. The call fails if part
    // of the range is not mapped, so it also shows that the whole room is reserved.
    ASSERT_EQ(mincore(hm_handle_block(h), kRoom, pages.data()), 0);
    size_t present = 0, beyond = 0;
    // With 4096-byte pages the 12 MB make 3072 entries: the first 2560 must be present and the
    // last 512 absent.
    for (size_t i = 0; i < pages.size(); ++i) (i * page < kPresent ? present : beyond) += pages[i] & 1;
    EXPECT_EQ(present, kPresent / page);
    EXPECT_EQ(beyond, 0u);
    hm_handle_free(h);
}

TEST(HostMemory, FreeMemoryAndStackSpaceAreReported) {
    // The amounts depend on the machine, so being positive is all that can be checked.
    EXPECT_GT(hm_memory_free_get(), 0);
    EXPECT_GT(hm_stack_space_get(), 0);
}

} // namespace
