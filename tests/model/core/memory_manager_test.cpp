/*
 * Tests handles, plain pointers, byte helpers, version records and the allocation guard of the
 * memory layer. Failures are provoked with hm_allocation_fail_after, which makes the nth
 * allocation from then on fail, and are then read from the error stack. Calls ending in _e answer
 * true for an error, while most of those ending in _f answer the result itself or true for
 * success. The failure countdown and the stack are global, so both are cleared after each test.
 */
#include "core/memory_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"

namespace {

class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        // Switches off a countdown that a test left running, which would otherwise strike an
        // allocation in a later test.
        hm_allocation_fail_after(0);
        em_error_reset();
    }
};

TEST_F(MemoryManagerTest, UnlockedBlocksMoveWhenTheyGrowLockedOnesStay) {
    Handle h = mm_handle_create_clear_f(16);
    ASSERT_TRUE(h);
    std::memcpy(*h, "abcdefghijklmnop", 16);
    // Remembers the block's address, which may change on growth: a pointer taken from an unlocked
    // handle is stale after a resize.
    char* before = *h;
    ASSERT_FALSE(mm_handle_size_set_e(h, 64));
    EXPECT_NE(*h, before);
    EXPECT_EQ(std::string(*h, 16), "abcdefghijklmnop");
    EXPECT_EQ(mm_handle_size_get_f(h), 64);

    mm_handle_lock(h);
    int16_t state = 0;
    mm_handle_state_get(h, &state);
    EXPECT_TRUE(state & HM_STATE_LOCKED);
    char* locked = *h;
    // Growing from 64 to 70 bytes must succeed in place, because code holding a locked handle may
    // keep raw pointers into the block.
    ASSERT_FALSE(mm_handle_size_set_e(h, 70));
    EXPECT_EQ(*h, locked);
    ASSERT_FALSE(mm_handle_size_set_e(h, 8)); // shrinking never moves or fails
    EXPECT_EQ(*h, locked);
    // Writing state 0 clears the lock.
    mm_handle_state_set(h, 0);
    mm_handle_dispose(h);
}

TEST_F(MemoryManagerTest, StaleHandlesAreCaught) {
    Handle h = mm_handle_create_f(10);
    ASSERT_TRUE(h);
    mm_handle_dispose(h);
    Handle reused = mm_handle_create_f(10); // may take the same slot
    // Even if the new handle sits in the same slot, the old number must not pass as valid. The
    // stale handle then reads as null with size 0, and resizing it is an error.
    EXPECT_FALSE(hm_handle_valid(h.number()));
    EXPECT_EQ(*h, nullptr);
    EXPECT_EQ(mm_handle_size_get_f(h), 0);
    EXPECT_TRUE(mm_handle_size_set_e(h, 20));
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(manager, 0);
    EXPECT_EQ(code, HM_NIL_HANDLE_ERR);
    EXPECT_EQ(mm_handle_size_get_f(reused), 10);
    mm_handle_dispose(h); // ignored
    mm_handle_dispose(reused);
}

TEST_F(MemoryManagerTest, AnInjectedFailureLeavesTheStateAndOneError) {
    struct Case {
        const char* name;
        // Answers true when the operation failed. The calls that return a handle are therefore
        // negated in the table, and those returning an error flag are not.
        bool (*run)(Handle);
    };
    const Case cases[] = {
        {"grow", [](Handle h) { return mm_handle_size_set_e(h, 4000); }},
        {"concat", [](Handle h) { return mm_handle_ptr_concat_e(h, "12345678", 8); }},
        {"duplicate", [](Handle h) { return !mm_handle_duplicate_f(h); }},
        {"create", [](Handle) { return !mm_handle_create_clear_f(10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle h = mm_handle_from_ptr_f("0123456789", 10);
        ASSERT_TRUE(h);
        // Counted after h exists and before the failure, so an equal count afterwards means the
        // failed call left no handle behind.
        int32_t live = hm_live_handle_count();
        // Armed only now, so that the allocation that fails belongs to the operation and not to
        // the setup. The injection strikes once, and the next round can allocate again.
        hm_allocation_fail_after(1);
        EXPECT_TRUE(c.run(h));
        EXPECT_EQ(em_error_count_get_f(), 1);
        EXPECT_EQ(+em_error_stack[0].manager, 0);
        EXPECT_EQ(mm_handle_size_get_f(h), 10);
        EXPECT_EQ(std::string(*h, 10), "0123456789");
        EXPECT_EQ(hm_live_handle_count(), live);
        mm_handle_dispose(h);
        em_error_reset();
    }
}

// A resize answers for itself: errors left from before neither fail it nor, when the stack is
// full and a new report leaves the count as it was, hide its own failure.
TEST_F(MemoryManagerTest, AResizeAnswersForItselfWhateverErrorsArePending) {
    for (int16_t pending : {int16_t{1}, EM_STACK_SIZE}) {
        SCOPED_TRACE(pending);
        for (int16_t i = 0; i < pending; ++i) em_error_report_with_string("older %d", i);
        Handle h = mm_handle_from_ptr_f("abc", 3);
        ASSERT_TRUE(h);
        // Answers true although the bytes were appended: an _e call answers the error state, which
        // still holds the older errors. mm_handle_resize_f below answers only for its own outcome.
        EXPECT_TRUE(mm_handle_ptr_concat_e(h, "def", 3)) << "the error state";
        EXPECT_EQ(std::string(*h, size_t(mm_handle_size_get_f(h))), "abcdef");
        EXPECT_TRUE(mm_handle_resize_f(h, 2));
        EXPECT_EQ(mm_handle_size_get_f(h), 2);
        hm_allocation_fail_after(1);
        EXPECT_FALSE(mm_handle_resize_f(h, 4000));
        hm_allocation_fail_after(0);
        // The block holds no terminator, so the string is built with its length. The failed growth
        // must leave the two bytes alone.
        EXPECT_EQ(std::string(*h, size_t(mm_handle_size_get_f(h))), "ab");
        mm_handle_dispose(h);
        em_error_reset();
    }
}

TEST_F(MemoryManagerTest, TheNthAllocationFails) {
    hm_allocation_fail_after(3);
    // The declarators are initialised from left to right, so c is the third allocation and the one
    // that fails.
    Handle a = mm_handle_create_f(4), b = mm_handle_create_f(4), c = mm_handle_create_f(4);
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_FALSE(c);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, HM_MEM_FULL_ERR);
    mm_handle_dispose(a);
    mm_handle_dispose(b);
}

TEST_F(MemoryManagerTest, ClearedAndCopyingVariantsReportMinus41) {
    hm_allocation_fail_after(1);
    EXPECT_EQ(mm_pointer_create_clear_f(10), nullptr);
    EXPECT_EQ(+em_error_stack[0].code, -41);
}

TEST_F(MemoryManagerTest, PointerReallocKeepsThePrefixAndReportsTwiceOnFailure) {
    char* block = mm_pointer_create(100);
    ASSERT_NE(block, nullptr);
    // Byte i holds the value i, so any byte that was moved or lost shows up by its position.
    for (int i = 0; i < 100; ++i) block[i] = static_cast<char>(i);
    block = mm_pointer_realloc(block, 10);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], i);
    hm_allocation_fail_after(1);
    // The result is compared and not assigned to block. On failure the call answers null and the
    // old block still belongs to the caller, who would lose it by overwriting the pointer.
    EXPECT_EQ(mm_pointer_realloc(block, 20), nullptr);
    EXPECT_EQ(em_error_count_get_f(), 2);
    EXPECT_EQ(block[9], 9); // the old block stays
    mm_pointer_dispose(block);
}

TEST_F(MemoryManagerTest, CopyReplacesTheDestination) {
    // The count of 6 takes in the terminator, which lets the copies be compared as C strings.
    Handle source = mm_handle_from_ptr_f("hello", 6);
    Handle destination = mm_handle_create_clear_f(100);
    EXPECT_FALSE(mm_handle_copy_e(source, destination));
    EXPECT_EQ(mm_handle_size_get_f(destination), 6);
    EXPECT_STREQ(*destination, "hello");
    EXPECT_EQ(mm_handle_copy_to(destination, "J", 0, 1), 1);
    EXPECT_STREQ(*destination, "Jello");
    mm_handle_dispose(source);
    mm_handle_dispose(destination);
}

TEST_F(MemoryManagerTest, ByteHelpersIgnoreCountsOfZeroAndBelow) {
    char bytes[6] = {1, 2, 3, 4, 5, 6};
    // A negative count turned into an unsigned size would become enormous, so it has to be stopped
    // before any byte is touched.
    for (int16_t n : {0, -3}) {
        bzero(bytes, n);
        mm_memory_move("zzzzzz", bytes, n);
        bcopy("zzzzzz", bytes, n);
    }
    mm_memory_move("zzzzzz", bytes, -5);
    // The length is given because the expected bytes later include zeros, which would end a plain
    // C string early.
    EXPECT_EQ(std::string(bytes, 6), std::string("\1\2\3\4\5\6", 6));
    bcopy("ab", bytes, 2);
    gen_bzero(bytes + 2, 2);
    EXPECT_EQ(std::string(bytes, 6), std::string("ab\0\0\5\6", 6));
    // Moves a, b, 0, 0 one place up and gives a, a, b, 0, 0, 6. A simple forward copy would read
    // bytes it had just written and spread the first a over all four places.
    mm_memory_move(bytes, bytes + 1, 4); // overlapping
    EXPECT_EQ(std::string(bytes, 6), std::string("aab\0\0\6", 6));
    int32_t words[3] = {7, 8, 9};
    int32_t copy[3] = {0, 0, 0};
    // Counts 32-bit words and not bytes, so 3 reaches copy[2].
    lcopy(words, copy, 3);
    EXPECT_EQ(copy[2], 9);
    lzero(copy, 2);
    EXPECT_EQ(copy[0] + copy[1], 0);
    EXPECT_EQ(std::string(rindex("a/b/c", '/')), "/c");
    EXPECT_EQ(rindex("abc", '/'), nullptr);
}

TEST_F(MemoryManagerTest, VersionTextsAndComparisons) {
    struct Text {
        VR_VERSION_TYPE_STRUCT version;
        const char* text;
    };
    // A revision of 0 is left out of the text, and the build number 7 never appears in it.
    for (const Text& t : {Text{{2, 0, 0, 7}, "2.0"}, Text{{2, 0, 3, 7}, "2.0.3"}}) {
        char out[16];
        EXPECT_TRUE(vr_version_string_get_f(&t.version, out, sizeof out));
        EXPECT_STREQ(out, t.text);
    }
    struct Parse {
        const char* text;
        VR_VERSION_TYPE_STRUCT want;
    };
    // Parts missing from the text become 0, and a fifth part is ignored.
    for (const Parse& p : {Parse{"3.1", {3, 1, 0, 0}}, Parse{"3.1.2.9.5", {3, 1, 2, 9}}}) {
        VR_VERSION_TYPE_STRUCT v{};
        vr_version_parse(p.text, &v);
        EXPECT_EQ(std::memcmp(&v, &p.want, sizeof v), 0) << p.text;
    }
    VR_VERSION_TYPE_STRUCT a{1, 2, 3, 4}, b{1, 2, 3, 4};
    // Indexed by the operator's number, for two equal versions: true marks the operators that
    // equality satisfies.
    const bool same[] = {false, true, true, false, true};
    for (int op = 0; op <= 4; ++op)
        EXPECT_EQ(vr_version_compare_f(&a, static_cast<VR_OPERATOR_TYPE>(op), &b), same[op]) << op;
    EXPECT_FALSE(vr_version_compare_f(&a, static_cast<VR_OPERATOR_TYPE>(7), &b));
    VR_VERSION_TYPE_STRUCT newer{1, 10, 0, 0}, older{1, 9, 9, 9};
    EXPECT_TRUE(vr_version_compare_f(&newer, VR_GREATER, &older));
    EXPECT_TRUE(vr_version_compare_f(&older, VR_LESS, &newer));

    int16_t saved = en_mac_system_version;
    // The high byte is taken as a plain number, so 0x10 gives major 16 and not 10. The two low hex
    // digits give minor 4 and revision 5.
    en_mac_system_version = 0x1045;
    VR_VERSION_TYPE_STRUCT os{};
    EXPECT_TRUE(vr_version_os_get_f(&os));
    EXPECT_EQ(os.major, 16);
    EXPECT_EQ(os.minor, 4);
    EXPECT_EQ(os.revision, 5);
    EXPECT_EQ(os.build, 0);
    en_mac_system_version = saved;

    VR_VERSION_TYPE_STRUCT own{};
    EXPECT_TRUE(vr_version_get_f(&own));
    EXPECT_GE(own.major, 1);
}

TEST_F(MemoryManagerTest, TheAllocationGuardRaisesTheCountWhileItLivesNested) {
    // The checks are relative to this value. Each guard adds one when constructed and takes it
    // back at the end of its block, the inner one first.
    const int16_t before = mm_in_allocate;
    {
        mms_safe_allocate_class outer(1);
        EXPECT_EQ(mm_in_allocate, before + 1);
        {
            mms_safe_allocate_class inner(1);
            inner.foo(7);
            EXPECT_EQ(mm_in_allocate, before + 2);
        }
        EXPECT_EQ(mm_in_allocate, before + 1);
    }
    EXPECT_EQ(mm_in_allocate, before);
}

} // namespace
