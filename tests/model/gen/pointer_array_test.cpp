/*
 * Exercises a growable, null-terminated array of untyped pointers through its C-style functions.
 * The tests store addresses of entries in one shared int table, so contents can turn the stored
 * pointers back into indexes and compare order as plain numbers. Arrays made through the fixture
 * are recorded and released in teardown. Allocation failures are provoked by a countdown in the
 * host memory layer, and the error state is reset around each test so that a provoked failure does
 * not leak into the next one.
 */
#include "gen/pointer_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/memory/memory.h"

namespace {

// Each entry is ten times its own index, and the ascending order is what the search test needs.
int values[8] = {0, 10, 20, 30, 40, 50, 60, 70};

class PointerArrayTest : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        // Disarmed first, so a countdown left over from a test cannot reach later allocations.
        hm_allocation_fail_after(0);
        for (eptr* a : made_) {
            // The items go before the structure, because their address is read out of it.
            mm_pointer_dispose(reinterpret_cast<char*>(a->items));
            mm_pointer_dispose(reinterpret_cast<char*>(a));
        }
        em_error_reset();
    }
    // Appends with a growth step of 1, so the capacity stays as asked while the indexes fit:
    // make(4, {1, 2, 3}) leaves one free slot.
    eptr* make(int32_t capacity, std::initializer_list<int> indexes = {}) {
        eptr* a = eptr_create(capacity);
        EXPECT_NE(a, nullptr);
        made_.push_back(a);
        for (int i : indexes) EXPECT_TRUE(eptr_insert(a, a->count, &values[i], 1));
        return a;
    }
    // The elements as indexes into values; checks the terminating null too.
    static std::vector<int> contents(const eptr* a) {
        std::vector<int> out;
        // The subtraction is valid only for pointers into values, so a test that stores other
        // blocks has to look at items directly.
        for (int32_t i = 0; i < a->count; ++i) out.push_back(static_cast<int>(static_cast<int*>(a->items[i]) - values));
        // Reads one slot past the last element even when count equals capacity, so the items block
        // must hold one slot more than its capacity.
        EXPECT_EQ(a->items[a->count], nullptr);
        return out;
    }
    std::vector<eptr*> made_;
};

TEST_F(PointerArrayTest, InsertGrowsByTheGivenStep) {
    eptr* a = make(4, {1, 2, 3});
    // Fills the fourth and last slot, so the step of 8 is not used yet.
    EXPECT_TRUE(eptr_insert(a, 0, &values[0], 8));
    EXPECT_EQ(a->capacity, 4);
    EXPECT_TRUE(eptr_insert(a, 2, &values[7], 8)); // full: grows by 8
    EXPECT_EQ(a->capacity, 12);
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 7, 2, 3}));
    EXPECT_TRUE(eptr_insert(a, a->count, &values[5], 8)); // at count appends
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 7, 2, 3, 5}));
}

TEST_F(PointerArrayTest, InsertRefusesBadIndexAndZeroGrowStillFits) {
    eptr* a = make(1, {1});
    // With one element, index 1 would append while 2 would leave a gap. The refusals raise no
    // error, as the last check of the test shows.
    EXPECT_FALSE(eptr_insert(a, 2, &values[2], 1));
    EXPECT_FALSE(eptr_insert(a, -1, &values[2], 1));
    EXPECT_EQ(contents(a), (std::vector<int>{1}));
    EXPECT_TRUE(eptr_insert(a, 0, &values[2], 0)); // full with grow 0: grows by one
    EXPECT_EQ(a->capacity, 2);
    EXPECT_EQ(contents(a), (std::vector<int>{2, 1}));
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PointerArrayTest, FailedGrowthKeepsTheElements) {
    eptr* a = make(2, {1, 2});
    hm_allocation_fail_after(1);
    EXPECT_FALSE(eptr_insert(a, 0, &values[3], 4));
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(a->capacity, 2);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    void* more[] = {&values[4]};
    // Two elements plus one exceed the capacity of 2, so the append has to allocate even with a
    // growth of 0.
    hm_allocation_fail_after(1);
    EXPECT_FALSE(eptrnapp_p(a, more, 1, 0));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
}

TEST_F(PointerArrayTest, CreateFailsCleanly) {
    hm_allocation_fail_after(2); // the structure, then its items
    EXPECT_EQ(eptr_create(4), nullptr);
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(PointerArrayTest, AppendGrowsToCountPlusNPlusGrow) {
    eptr* a = make(2, {0});
    void* src[] = {&values[1], &values[2], &values[3]};
    EXPECT_TRUE(eptrnapp_p(a, src, 1, 10)); // fits
    EXPECT_EQ(a->capacity, 2);
    // Two elements, two more and a growth of 10 make 14; adding the growth to the old capacity
    // would give only 12.
    EXPECT_TRUE(eptrnapp_p(a, src + 1, 2, 10));
    EXPECT_EQ(a->capacity, 14);
    EXPECT_TRUE(eptrnapp_p(a, src, 0, 10));
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PointerArrayTest, DeleteByValue) {
    eptr* a = make(4, {1, 2, 1, 3});
    // The value is stored at positions 0 and 2, and only the first match goes.
    eptrdel(a, &values[1]);
    EXPECT_EQ(contents(a), (std::vector<int>{2, 1, 3}));
    eptrdel(a, &values[6]);
    EXPECT_EQ(contents(a), (std::vector<int>{2, 1, 3}));
    eptrdel(a, &values[3]);
    EXPECT_EQ(contents(a), (std::vector<int>{2, 1}));
}

TEST_F(PointerArrayTest, DeleteRangeFreesOwnedBlocks) {
    eptr* a = make(4);
    for (int i = 0; i < 4; ++i) {
        // The test never disposes of these blocks, and teardown releases just the items and the
        // structure, so eptrndel is relied on to free them.
        char* block = mm_pointer_create(8);
        block[0] = static_cast<char>('a' + i);
        EXPECT_TRUE(eptr_insert(a, a->count, block, 1));
    }
    EXPECT_EQ(eptrndel(a, 2, 2), 2); // 1-based: the second and third
    EXPECT_EQ(static_cast<char*>(a->items[0])[0], 'a');
    EXPECT_EQ(static_cast<char*>(a->items[1])[0], 'd');
    EXPECT_EQ(a->items[2], nullptr);
    // A length of 0 returns 0 although two elements remain; the other calls here return the number
    // left.
    EXPECT_EQ(eptrndel(a, 1, 0), 0);
    // Starting at the second of two elements, a length of 2 overruns, and the request is refused
    // whole instead of being trimmed.
    EXPECT_EQ(eptrndel(a, 2, 2), 2); // past the end: nothing
    EXPECT_EQ(eptrndel(a, 0, 1), 2);
    EXPECT_EQ(eptrndel(a, 1, 2), 0);
    EXPECT_EQ(a->items[0], nullptr);
}

TEST_F(PointerArrayTest, CopyMatchesSourceCount) {
    eptr* from = make(8, {3, 4, 5});
    eptr* to = make(1, {7});
    // The target has room for one element, so it is enlarged to exactly the three it receives, and
    // its old element is dropped.
    EXPECT_TRUE(eptr_copy(to, from));
    EXPECT_EQ(contents(to), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(to->capacity, 3);
    eptr* empty = make(0);
    EXPECT_TRUE(eptr_copy(to, empty));
    EXPECT_EQ(to->count, 0);
    EXPECT_EQ(to->items[0], nullptr);
}

// The key comes first: a negative result means that it sorts before the element. Plain subtraction
// suffices because the numbers here are small.
int compare_ints(void* key, void* element) { return *static_cast<int*>(key) - *static_cast<int*>(element); }

TEST_F(PointerArrayTest, SearchFindsEqualOrFloor) {
    eptr* a = make(8, {1, 2, 3, 4, 5, 6}); // 10 .. 60
    struct Case {
        int key;
        int slot; // -1: null
    };
    // A key between two elements yields the lower one: 35 lies between 30 and 40 and gives slot 2.
    // Below the first element there is no floor, hence null.
    const Case cases[] = {{5, -1}, {10, 0}, {15, 0}, {20, 1}, {35, 2}, {40, 3}, {55, 4}, {60, 5}, {99, 5}};
    for (const Case& c : cases) {
        int key = c.key;
        void** slot = eptr_search(a, &key, compare_ints);
        if (c.slot < 0)
            EXPECT_EQ(slot, nullptr) << "key " << c.key;
        else
            EXPECT_EQ(slot, a->items + c.slot) << "key " << c.key;
    }
    int key = 10;
    EXPECT_EQ(eptr_search(make(2), &key, compare_ints), nullptr);
    eptr* one = make(2, {1});
    EXPECT_EQ(eptr_search(one, &key, compare_ints), one->items);
}

} // namespace
