/*
 * Checks the operations that address a record's elements by id: set, read, neighbour lookup, range
 * copy, id shifting, sorting and repair. A test lays out a record from a list of El values, calls
 * one operation and compares the elements read back from memory with the list it expects. Ids may
 * leave gaps, and an element with a non-zero deleted stamp keeps its slot in the array while the
 * lookups pass over it. The records are handed to the fixture, which disposes of them after the
 * test, so a test body must not dispose of them itself.
 */
#include "dt_data/dt_sparse_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "dt_data/ordered_fixture.h"

using ordered_fixture::El;
using ordered_fixture::elements;
using ordered_fixture::live_ids;

namespace {

class SparseArray : public ordered_fixture::OrderedTest {
protected:
    // Writes the elements as raw bytes into slots that already exist, so no ordering is applied.
    // That is what lets a test build a record whose ids fall, repeat or lie out of range.
    DT_DATA_HNDL make_from(const std::vector<El>& in) {
        DT_DATA_HNDL r = own(dt_data_create_f(ordered_fixture::KIND, 0, static_cast<int32_t>(in.size())));
        for (size_t i = 0; i < in.size(); ++i)
            ordered_fixture::element_put(dt_data_element_index_ptr_get_f(r, static_cast<int32_t>(i)), in[i]);
        return r;
    }
};

TEST_F(SparseArray, SetMakesTheElementInIdOrderOrOverwritesIt) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {20, 0, 0, 200}});
    const int32_t first[2] = {100, 0};
    const int32_t second[2] = {101, 0};
    // The answer is the slot used. Id 10 belongs between 5 and 20, so it lands in slot 1; the
    // second call finds it there and replaces the data, so the record still has three elements.
    EXPECT_EQ(sdt_sparse_data_element_set_f(r, 10, first), 1);
    EXPECT_EQ(sdt_sparse_data_element_set_f(r, 10, second), 1);
    EXPECT_EQ(elements(r), (std::vector<El>{{5, 0, 0, 50}, {10, 0, 0, 101}, {20, 0, 0, 200}}));
    DT_ELEMENT_HEADER_TYPE h;
    std::memcpy(&h, dt_data_element_index_ptr_get_f(r, 1), sizeof h);
    EXPECT_EQ(h.user_data, 0);

    // New ids at either end: 1 goes before 5 into slot 0, and 30 follows 20 into slot 4.
    EXPECT_EQ(sdt_sparse_data_element_set_f(r, 1, first), 0);
    EXPECT_EQ(sdt_sparse_data_element_set_f(r, 30, first), 4);
    EXPECT_EQ(live_ids(r), (std::vector<int32_t>{1, 5, 10, 20, 30}));
    // Null data is refused with -1 before a slot is made for id 40, so the count stays at 5.
    EXPECT_EQ(sdt_sparse_data_element_set_f(r, 40, nullptr), -1);
    EXPECT_EQ(dt_data_element_count_get_f(r), 5);
}

TEST_F(SparseArray, SetOverADeletedElementMakesANewOne) {
    DT_DATA_HNDL r = make({{5}, {10, 3, 0, 100}, {20}});
    const int32_t data[2] = {7, 0};
    // The deleted 10 is not brought back to life. A new live element takes slot 1, and the deleted
    // one moves to slot 2 with its stamp 3 and value 100 intact, as undo may still need it.
    EXPECT_EQ(sdt_sparse_data_element_set_f(r, 10, data), 1);
    EXPECT_EQ(elements(r), (std::vector<El>{{5}, {10, 0, 0, 7}, {10, 3, 0, 100}, {20}}));
}

TEST_F(SparseArray, DataGetNeedsALiveElementAndAFittingLength) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {10, 3, 0, 100}});
    int32_t out[3] = {-1, -1, -1};
    // The data part is 8 bytes long. Lengths 0 to 8 fit, while 9 and -1 are refused; id 10 is
    // refused because it is deleted, and id 6 because no element has it.
    EXPECT_TRUE(sdt_sparse_data_element_data_get_f(r, 5, out, 8));
    EXPECT_EQ(out[0], 50);
    EXPECT_TRUE(sdt_sparse_data_element_data_get_f(r, 5, out, 0));
    EXPECT_FALSE(sdt_sparse_data_element_data_get_f(r, 5, out, 9));
    EXPECT_FALSE(sdt_sparse_data_element_data_get_f(r, 5, out, -1));
    EXPECT_FALSE(sdt_sparse_data_element_data_get_f(r, 10, out, 8));
    EXPECT_FALSE(sdt_sparse_data_element_data_get_f(r, 6, out, 8));
}

TEST_F(SparseArray, NeighbourIdsSkipDeletedElements) {
    // The id 20 is held twice, so the lookups must compare ids and not step by one slot: next
    // after 20 is -1, not the second 20.
    DT_DATA_HNDL r = make({{5}, {10, 2}, {20}, {20}});
    struct Case {
        const char* name;
        int32_t (*f)(DT_DATA_HNDL, int32_t);
        int32_t id;
        int32_t answer;
    };
    // An answer of -1 means there is no such element. Previous and next are strict, while "at or
    // above" accepts the id itself; the id asked for need not exist, as with 100 and -3.
    const Case cases[] = {
        {"previous of 20", sdt_sparse_data_previous_real_element_id_get_f, 20, 5},
        {"previous of 5", sdt_sparse_data_previous_real_element_id_get_f, 5, -1},
        {"previous of 100", sdt_sparse_data_previous_real_element_id_get_f, 100, 20},
        {"next after 5", sdt_sparse_data_next_real_element_id_get_f, 5, 20},
        {"next after 20", sdt_sparse_data_next_real_element_id_get_f, 20, -1},
        {"next after -3", sdt_sparse_data_next_real_element_id_get_f, -3, 5},
        {"at or above 6", sdt_sparse_data_equal_or_greater_real_element_id_get_f, 6, 20},
        {"at or above 5", sdt_sparse_data_equal_or_greater_real_element_id_get_f, 5, 5},
        {"at or above 21", sdt_sparse_data_equal_or_greater_real_element_id_get_f, 21, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(r, c.id), c.answer) << c.name;
}

TEST_F(SparseArray, SelectionDuplicateCopiesLiveElementsOfTheRange) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {7, 3}, {10, 0, 0, 100}, {20, 0, 0, 200}});
    (*r)->last_action_stamp = 3;
    struct Case {
        DT_SELECTION_TYPE selection;
        std::vector<El> copied;
    };
    // The start of a range is included and its end is not: 5 to 20 takes 5 and 10 but leaves 20. A
    // range that holds nothing, or runs backwards, gives an empty record and not a null handle.
    const Case cases[] = {
        {{5, 20, 0, 0}, {{5, 0, 0, 50}, {10, 0, 0, 100}}},
        {{6, 25, 0, 0}, {{10, 0, 0, 100}, {20, 0, 0, 200}}},
        {{21, 30, 0, 0}, {}},
        {{20, 5, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL copy = own(sdt_sparse_data_selection_duplicate_f(r, &c.selection));
        ASSERT_TRUE(copy);
        EXPECT_EQ(elements(copy), c.copied) << c.selection.selection_start;
        EXPECT_EQ(dt_data_kind_get_f(copy), ordered_fixture::KIND);
        EXPECT_EQ((*copy)->last_action_stamp, 3);
        EXPECT_TRUE(dt_data_hndl_validate_f(copy, nullptr));
    }
    EXPECT_EQ(elements(r).size(), 4u);
}

TEST_F(SparseArray, IdsAdjustMovesLiveIdsOfTheRangeOnly) {
    DT_DATA_HNDL r = make({{5}, {10}, {12, 4}, {15}, {20}});
    // From 10 up to but not including 20, so 10 becomes 13 and 15 becomes 18. The deleted 12 keeps
    // its id although it now follows 13, which is allowed because order is asked of live ids only.
    const DT_SELECTION_TYPE selection = {10, 20, 0, 0};
    EXPECT_TRUE(sdt_sparse_data_element_ids_adjust_f(r, 0, &selection, 3));
    EXPECT_EQ(elements(r), (std::vector<El>{{5}, {13}, {12, 4}, {18}, {20}}));
}

TEST_F(SparseArray, OrderCheckLooksAtLiveIdsOnly) {
    struct Case {
        std::vector<El> in;
        bool valid;
    };
    // Equal neighbours count as ordered. A deleted 3 or an empty element after 5 is ignored, but a
    // live 4 after 5 breaks the order.
    const Case cases[] = {
        {{}, true}, {{{1}, {1}, {2}}, true}, {{{5}, {3, 2}, {6}}, true}, {{{5}, {-1}, {6}}, true}, {{{5}, {4}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sdt_sparse_data_order_valid_f(make_from(c.in)), c.valid) << c.in.size();
}

TEST_F(SparseArray, SortOrdersLiveElementsStablyAroundDeletedAndEmptyOnes) {
    // Slots 1 and 3 hold a deleted and an empty element and must stay put; the live ones are
    // sorted into slots 0, 2, 4 and 5. The two elements with id 4 keep their order, value 2 before
    // value 4.
    DT_DATA_HNDL r = make({{9, 0, 0, 1}, {3, 2}, {4, 0, 0, 2}, {-1}, {1, 0, 0, 3}, {4, 0, 0, 4}});
    EXPECT_TRUE(sdt_sparse_data_sort_f(r));
    EXPECT_EQ(elements(r), (std::vector<El>{{1, 0, 0, 3}, {3, 2}, {4, 0, 0, 2}, {-1}, {4, 0, 0, 4}, {9, 0, 0, 1}}));
    EXPECT_TRUE(sdt_sparse_data_order_valid_f(r));
}

TEST_F(SparseArray, SortComparisonIsAStrictWeakOrdering) {
    // Were deleted or empty elements equal to everything, 3 ~ deleted ~ 5 would make 3 ~ 5.
    const El samples[] = {{3}, {5}, {5, 0, 0, 1}, {4, 2}, {-1}, {9, 7}};
    std::vector<char> bytes[6];
    for (int i = 0; i < 6; ++i) {
        bytes[i].resize(24);
        ordered_fixture::element_put(bytes[i].data(), samples[i]);
    }
    auto cmp = [&](int a, int b) { return sdt_sparse_data_sort_compare_function_f(bytes[a].data(), bytes[b].data()); };
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(cmp(a, a), 0);
        for (int b = 0; b < 6; ++b) {
            // Swapping the arguments must give the exact negative, not just the opposite sign.
            EXPECT_EQ(cmp(a, b), -cmp(b, a)) << a << " " << b;
            for (int c = 0; c < 6; ++c) {
                if (cmp(a, b) < 0 && cmp(b, c) < 0) {
                    EXPECT_LT(cmp(a, c), 0) << a << b << c;
                }
                // Equivalence has to carry over too, or a sort could give a different result for a
                // different starting order.
                if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                    EXPECT_EQ(cmp(a, c), 0) << a << b << c;
                }
            }
        }
    }
    EXPECT_LT(cmp(0, 1), 0);
    // Both have id 5 and differ only in value, so the data takes no part in the comparison.
    EXPECT_EQ(cmp(1, 2), 0);
    // The deleted element has the smaller id, 4 against 5, and still comes after the live one.
    EXPECT_LT(cmp(1, 3), 0) << "live before deleted";
}

TEST_F(SparseArray, WrongElementsAreFoundAndRemoved) {
    struct Case {
        const char* name;
        std::vector<El> in;
        bool answer;
        std::vector<int32_t> repaired; // live ids after the repair
    };
    // When an id is followed by a smaller one, the large id is the one dropped: 1, 7, 3 becomes 1,
    // 3. A step of exactly 1000000 is accepted and a longer one is not, even when the far id
    // occurs twice. SDT_ID_LIMIT itself is already too large.
    const Case cases[] = {
        {"in order", {{1}, {2}, {3}}, true, {1, 2, 3}},
        {"one id too large", {{1}, {7}, {3}}, false, {1, 3}},
        {"a run of ids too large", {{1}, {7}, {8}, {3}}, false, {1, 3}},
        {"deleted elements do not count", {{5}, {3, 2}, {6}}, true, {5, 6}},
        {"jump of more than 1000000", {{0}, {2000000}}, false, {0}},
        {"jump of 1000000", {{0}, {1000000}}, true, {0, 1000000}},
        {"jump to an id held twice", {{0}, {2000000}, {2000000}}, false, {0}},
        {"negative id", {{2}, {-5}, {3}}, false, {2, 3}},
        {"empty element", {{2}, {-1}, {3}}, true, {2, 3}},
        {"the last frame a dance holds", {{SDT_ID_LIMIT - 1}}, true, {SDT_ID_LIMIT - 1}},
        {"past the frames a dance holds", {{SDT_ID_LIMIT}}, false, {}},
        {"the largest id", {{1}, {INT32_MAX}}, false, {1}},
        {"the smallest id", {{INT32_MIN}, {4}}, false, {4}},
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL r = make_from(c.in);
        const std::vector<El> before = elements(r);
        // With 1 the call only reports, so the elements must be unchanged. With 0 it also removes,
        // yet its answer still describes the record as it was before the repair, which is why both
        // calls expect the same value.
        EXPECT_EQ(sdt_sparse_data_wacko_elements_delete_f(r, 1), c.answer) << c.name;
        EXPECT_EQ(elements(r), before) << c.name;
        EXPECT_EQ(sdt_sparse_data_wacko_elements_delete_f(r, 0), c.answer) << c.name;
        EXPECT_EQ(live_ids(r), c.repaired) << c.name;
        EXPECT_TRUE(sdt_sparse_data_wacko_elements_delete_f(r, 1)) << c.name << ": repaired";
    }
}

TEST_F(SparseArray, OtherRecordsGetTheStatedAnswers) {
    DT_DATA_HNDL generic = own(dt_data_create_f(DT_DATA_KIND_DANCE_SELECTION, 0, 2));
    const int32_t data[2] = {1, 2};
    const DT_SELECTION_TYPE selection = {0, 10, 0, 0};
    // A record of another kind and a null handle must be treated alike: lookups find nothing, and
    // the checks answer true because there is nothing to put right.
    for (DT_DATA_HNDL r : {generic, DT_DATA_HNDL()}) {
        EXPECT_EQ(sdt_sparse_data_element_set_f(r, 1, data), -1);
        EXPECT_EQ(sdt_sparse_data_previous_real_element_id_get_f(r, 5), -1);
        EXPECT_EQ(sdt_sparse_data_selection_duplicate_f(r, &selection), nullptr);
        EXPECT_TRUE(sdt_sparse_data_order_valid_f(r));
        EXPECT_TRUE(sdt_sparse_data_sort_f(r));
        EXPECT_TRUE(sdt_sparse_data_wacko_elements_delete_f(r, 0));
    }
    EXPECT_EQ(dt_data_element_count_get_f(generic), 2);
}

} // namespace
