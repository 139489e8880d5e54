/*
 * Exercises undoable edits, lookups, commits and copies of records whose elements are kept by id
 * and carry stamps. An expected element reads id, deleted stamp, the stamp that undo exchanges
 * with it, then value, so one command's work shows as that command's stamp in one of the two
 * middle places. The early tests pin down single calls on records of a few elements, with whole
 * element lists as the expected result. The later ones drive larger or random records and compare
 * them with a plain walk, with another insertion order, or with a twin record whose order state is
 * wiped around each step.
 */
#include "dt_data/dt_ordered_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/memory_manager.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/ordered_fixture.h"

using ordered_fixture::El;
using ordered_fixture::element_at;
using ordered_fixture::elements;
using ordered_fixture::live_ids;

namespace {

class OrderedArray : public ordered_fixture::OrderedTest {};

// Compares raw bytes, so the real ends count as much as the requested ones: {10, 15, 10, 12} and
// {10, 15, 0, 0} are different selections.
bool same_selection(const DT_SELECTION_TYPE& a, const DT_SELECTION_TYPE& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Deleting [10, 15) stamps 10 and 12 with 3 but keeps them in their slots, and lowers later live
// ids by the length of the range, 5, so 20 becomes 15. Undo exchanges the two stamps of each
// element marked 3 and shifts the later ids back, which is why a second undo with the same stamp
// is a redo.
TEST_F(OrderedArray, DeleteClosesTheGapAndUndoTwiceRedoes) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {10, 0, 0, 100}, {12, 0, 0, 120}, {20, 0, 0, 200}});
    // The real ends start as -7, a value the call has to overwrite.
    DT_SELECTION_TYPE selection = {10, 15, -7, -7};
    EXPECT_FALSE(dt_data_undoable_delete_e(r, 3, &selection));

    // The real ends are the live ids at or before each requested end, taken before anything is
    // deleted: 10 is itself an id, and 15 falls back to 12.
    EXPECT_EQ(selection.real_selection_start, 10);
    EXPECT_EQ(selection.real_selection_end, 12);
    EXPECT_EQ((*r)->last_action_stamp, 3);
    EXPECT_TRUE(same_selection((*r)->selection_before, DT_SELECTION_TYPE{10, 15, 10, 12}));
    // After the delete the selection has collapsed to its start, in the requested and the real
    // ends alike.
    EXPECT_TRUE(same_selection((*r)->selection_after, DT_SELECTION_TYPE{10, 10, 10, 10}));
    const std::vector<El> deleted = {{5, 0, 0, 50}, {10, 3, 0, 100}, {12, 3, 0, 120}, {15, 0, 0, 200}};
    EXPECT_EQ(elements(r), deleted);

    dt_data_undo(r, 3);
    EXPECT_EQ(elements(r), (std::vector<El>{{5, 0, 0, 50}, {10, 0, 3, 100}, {12, 0, 3, 120}, {20, 0, 0, 200}}));
    // Undo exchanges the recorded selections as well: this end was 15 after the delete, and 10 is
    // the end that stood in selection_after.
    EXPECT_EQ((*r)->selection_before.selection_end, 10);

    dt_data_undo(r, 3);
    EXPECT_EQ(elements(r), deleted);
    EXPECT_TRUE(dt_data_validate(r, nullptr));
}

// Elements change only when the stamp passed to undo is the one they carry. With 2 instead of 3
// the deleted 10 stays deleted and 20 stays at 15, yet the two selections still trade places, so
// their ends read 10 and 15 instead of 15 and 10.
TEST_F(OrderedArray, UndoWithAnotherStampOnlySwapsTheSelections) {
    DT_DATA_HNDL r = make({{5}, {10}, {20}});
    DT_SELECTION_TYPE selection = {10, 15, 0, 0};
    dt_data_undoable_delete_e(r, 3, &selection);
    const std::vector<El> after = elements(r);
    dt_data_undo(r, 2);
    EXPECT_EQ(elements(r), after);
    EXPECT_EQ((*r)->selection_before.selection_end, 10);
    EXPECT_EQ((*r)->selection_after.selection_end, 15);
}

// A range whose start equals its end covers no id, not even the 10 it starts on. The command still
// counts as the last action, so its stamp and selections replace those of the one before.
TEST_F(OrderedArray, EmptyDeleteRecordsOnlyTheStampAndSelections) {
    DT_DATA_HNDL r = make({{5}, {10}, {20}});
    const std::vector<El> before = elements(r);
    DT_SELECTION_TYPE selection = {10, 10, 0, 0};
    dt_data_undoable_delete_e(r, 4, &selection);
    EXPECT_EQ(elements(r), before);
    EXPECT_EQ((*r)->last_action_stamp, 4);
    EXPECT_EQ((*r)->selection_before.selection_start, 10);
    EXPECT_EQ((*r)->selection_before.selection_end, 10);
}

// Unlike a delete, a clear leaves later ids where they are: 20 stays 20 while 10 and 12 take the
// stamp 6. With nothing moved, the selection after the command equals the one before it.
TEST_F(OrderedArray, ClearMarksWithoutMovingAndUndoRevives) {
    DT_DATA_HNDL r = make({{5}, {10}, {12}, {20}});
    DT_SELECTION_TYPE selection = {10, 15, 0, 0};
    dt_data_undoable_clear_e(r, 6, &selection);
    EXPECT_EQ(elements(r), (std::vector<El>{{5}, {10, 6}, {12, 6}, {20}}));
    EXPECT_TRUE(same_selection((*r)->selection_before, (*r)->selection_after));
    dt_data_undo(r, 6);
    EXPECT_EQ(elements(r), (std::vector<El>{{5}, {10, 0, 6}, {12, 0, 6}, {20}}));
}

// With no source elements, the count 3 makes blank elements with the ids 10, 11 and 12, and the
// length of the source range, 3 - 0, pushes 10 to 13 and 20 to 23.
TEST_F(OrderedArray, InsertOpensIdsAndUndoTakesThemBack) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {10, 0, 0, 100}, {20, 0, 0, 200}});
    DT_SELECTION_TYPE selection = {10, 10, 0, 0};
    const DT_SELECTION_TYPE source = {0, 3, 0, 0};
    EXPECT_FALSE(dt_data_undoable_insert_e(r, 7, &selection, nullptr, &source, 3));
    const std::vector<El> inserted = {{5, 0, 0, 50}, {10, 0, 7},      {11, 0, 7},
                                      {12, 0, 7},    {13, 0, 0, 100}, {23, 0, 0, 200}};
    EXPECT_EQ(elements(r), inserted);
    EXPECT_EQ((*r)->selection_after.selection_end, 13);

    // Undo keeps the three new elements in their slots, now deleted with stamp 7, and lowers the
    // later ids by 3 again. A deleted 12 therefore sits in front of the live 10: ascending order
    // holds for live ids only, and redo depends on these slots still being there.
    dt_data_undo(r, 7);
    EXPECT_EQ(elements(r),
              (std::vector<El>{{5, 0, 0, 50}, {10, 7}, {11, 7}, {12, 7}, {10, 0, 0, 100}, {20, 0, 0, 200}}));
    EXPECT_EQ(live_ids(r), (std::vector<int32_t>{5, 10, 20}));
    dt_data_undo(r, 7);
    EXPECT_EQ(elements(r), inserted);
}

// One element is inserted with a source range of length 1, so each live id at or above the
// insertion point rises by 1. At 7, for example, 5 stays, the new element takes 7, and 10 and 20
// become 11 and 21.
TEST_F(OrderedArray, InsertPlacesNewElementsByTheSelectionStart) {
    struct Case {
        int32_t at;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {0, {0, 6, 11, 21}},   // before every element
        {7, {5, 7, 11, 21}},   // between 5 and 10
        {10, {5, 10, 11, 21}}, // at an existing id: it moves up
        {25, {5, 10, 20, 25}}, // after every element
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL r = make({{5}, {10}, {20}});
        DT_SELECTION_TYPE selection = {c.at, c.at, 0, 0};
        const DT_SELECTION_TYPE source = {0, 1, 0, 0};
        dt_data_undoable_insert_e(r, 2, &selection, nullptr, &source, 1);
        EXPECT_EQ(live_ids(r), c.ids) << "at " << c.at;
        EXPECT_TRUE(dt_data_validate(r, nullptr)) << "at " << c.at;
    }
}

// With no live id to fall back on, both real ends come out as 0, not as the 9 they held before the
// call.
TEST_F(OrderedArray, InsertIntoAnEmptyRecord) {
    DT_DATA_HNDL r = make({});
    DT_SELECTION_TYPE selection = {4, 4, 9, 9};
    const DT_SELECTION_TYPE source = {0, 2, 0, 0};
    dt_data_undoable_insert_e(r, 1, &selection, nullptr, &source, 2);
    EXPECT_EQ(elements(r), (std::vector<El>{{4, 0, 1}, {5, 0, 1}}));
    EXPECT_EQ(selection.real_selection_start, 0);
    EXPECT_EQ(selection.real_selection_end, 0);
}

// Copied ids are moved by the difference of the two starts, 10 - 100 = -90, so 102 arrives as 12,
// and the existing 20 rises by the source length 103 - 100 = 3 to 23. Live copies take the stamp
// 9. The copy that was already deleted becomes an empty slot with its old stamp 4, and so is not
// touched when undo and redo exchange the stamps of command 9.
TEST_F(OrderedArray, InsertedCopiesTakeTheStampAndADeletedCopyStaysGoneThroughUndoAndRedo) {
    DT_DATA_HNDL clip = make({{100, 0, 0, 1}, {101, 4, 0, 2}, {102, 0, 0, 3}, {-1}});
    DT_DATA_HNDL r = make({{5}, {20}});
    DT_SELECTION_TYPE selection = {10, 10, 0, 0};
    const DT_SELECTION_TYPE source = {100, 103, 0, 0};
    dt_data_undoable_insert_e(r, 9, &selection, dt_data_element_index_ptr_get_f(clip, 0), &source, 4);
    EXPECT_EQ(elements(r), (std::vector<El>{{5}, {10, 0, 9, 1}, {-1, 4, 0, 2}, {12, 0, 9, 3}, {-1}, {23}}));
    dt_data_undo(r, 9);
    dt_data_undo(r, 9);
    EXPECT_EQ(live_ids(r), (std::vector<int32_t>{5, 10, 12, 23}));
}

// The source pointer points into the record being changed, and making room may resize or shift
// that same block. The copies must therefore be taken first. Ids 1 and 2 move by 3 - 1 = 2 and
// arrive as 3 and 4 with their values 10 and 20 intact.
TEST_F(OrderedArray, InsertFromItsOwnElementsCopiesBeforeTheRecordMoves) {
    DT_DATA_HNDL r = make({{1, 0, 0, 10}, {2, 0, 0, 20}});
    DT_SELECTION_TYPE selection = {3, 3, 0, 0};
    const DT_SELECTION_TYPE source = {1, 3, 0, 0};
    dt_data_undoable_insert_e(r, 2, &selection, dt_data_element_index_ptr_get_f(r, 0), &source, 2);
    EXPECT_EQ(elements(r), (std::vector<El>{{1, 0, 0, 10}, {2, 0, 0, 20}, {3, 0, 2, 10}, {4, 0, 2, 20}}));
}

// The id argument wins over the one in the element's own header: the new element gets 10, not 77,
// and the old 10 moves up to 11.
TEST_F(OrderedArray, ElementInsertUsesTheGivenIdAndLeavesTheCallersElementAlone) {
    DT_DATA_HNDL r = make({{5}, {10}});
    char element[24];
    ordered_fixture::element_put(element, {77, 0, 0, 42});
    dt_data_undoable_element_insert_e(r, 3, element, 10);
    EXPECT_EQ(elements(r), (std::vector<El>{{5}, {10, 0, 3, 42}, {11}}));
    // The header is copied out of the char buffer rather than read through a cast pointer, since
    // the buffer has neither the type nor the guaranteed alignment of a header.
    DT_ELEMENT_HEADER_TYPE h;
    std::memcpy(&h, element, sizeof h);
    EXPECT_EQ(h.id, 77);
}

// A replace deletes the old element and puts the new one right behind it under the same id, so 20
// is not shifted. Both carry stamp 4, one as deleted and one as made, and a single exchange of
// stamps swaps which of them is live.
TEST_F(OrderedArray, ReplaceKeepsOtherIdsAndUndoBringsTheOldElementBack) {
    const int32_t data[2] = {999, 0};
    char element[24];
    // The header id 0 must not show up in the result; the id passed to the replace, 12, is the one
    // used.
    ordered_fixture::element_put(element, {0, 0, 0, 999});
    // The two passes give the same value once as bare data and once as a whole element with
    // header, and expect identical records.
    for (int with_element = 0; with_element < 2; ++with_element) {
        DT_DATA_HNDL r = make({{5, 0, 0, 50}, {12, 0, 0, 120}, {20, 0, 0, 200}});
        if (with_element)
            dt_data_undoable_element_replace_e(r, 4, element, 12);
        else
            dt_data_undoable_element_replace_data_e(r, 4, data, 12);
        EXPECT_EQ(elements(r), (std::vector<El>{{5, 0, 0, 50}, {12, 4, 0, 120}, {12, 0, 4, 999}, {20, 0, 0, 200}}));
        dt_data_undo(r, 4);
        EXPECT_EQ(live_ids(r), (std::vector<int32_t>{5, 12, 20}));
        // The slots keep their places: the old value 120 is live again at index 1, and the
        // replacement 999 waits at index 2 as deleted, ready for a redo.
        EXPECT_EQ(ordered_fixture::element_at(r, 1), (El{12, 0, 4, 120}));
        EXPECT_EQ(ordered_fixture::element_at(r, 2), (El{12, 4, 0, 999}));
    }
}

// A commit with stamp 8 drops deletions stamped below 8, as nothing can undo them any more, and
// keeps those stamped 8 or higher. It also repairs the live elements: empty and negative ids go,
// duplicates shrink to one, and ids are sorted.
TEST_F(OrderedArray, DeletionCommitKeepsOnlyTheCurrentCommandsDeletions) {
    struct Case {
        const char* name;
        std::vector<El> in;
        std::vector<El> out;
    };
    // In the last case the live 9 and 4 change places while the deleted 3 keeps slot 1, so a kept
    // deletion does not take part in the sort. In the second, -4 goes although its stamp 9 is
    // recent: the negative id outweighs the stamp.
    const Case cases[] = {
        {"older deletions go, 8 and later stay", {{1, 3}, {2, 7}, {3, 8}, {4, 9}, {5}}, {{3, 8}, {4, 9}, {5}}},
        {"empty and negative ids go", {{-1}, {-3}, {-4, 9}, {6}}, {{6}}},
        {"a live duplicate of an id goes, a deleted one stays", {{5}, {5, 8}, {5}, {6}}, {{5}, {5, 8}, {6}}},
        {"live ids out of order are sorted around the deleted ones", {{9}, {3, 8}, {4}}, {{4}, {3, 8}, {9}}},
    };
    for (const Case& c : cases) {
        // The record is created at its final size and its slots are written directly, which allows
        // orders and duplicates that the commit has to put right.
        DT_DATA_HNDL r = own(dt_data_create_f(ordered_fixture::KIND, 0, static_cast<int32_t>(c.in.size())));
        for (size_t i = 0; i < c.in.size(); ++i)
            ordered_fixture::element_put(dt_data_element_index_ptr_get_f(r, static_cast<int32_t>(i)), c.in[i]);
        EXPECT_FALSE(dt_data_deletion_commit_e(r, 8)) << c.name;
        EXPECT_EQ(elements(r), c.out) << c.name;
        EXPECT_TRUE(dt_data_hndl_validate_f(r, nullptr)) << c.name;
    }
}

// Slot 1 is deleted and slot 3 is empty, so the live elements are at indexes 0, 2 and 4. The
// lookups return slot indexes, not live positions, and -1 where nothing fits.
TEST_F(OrderedArray, LookupsSkipDeletedAndEmptyElements) {
    // index:            0    1         2     3     4
    DT_DATA_HNDL r = make({{5}, {10, 2}, {12}, {-1}, {20}});
    EXPECT_EQ(dt_data_element_count_real_get_f(r), 3);
    struct Case {
        const char* name;
        int32_t (*f)(DT_DATA_HNDL, int32_t);
        int32_t argument;
        int32_t index;
    };
    // The plain index lookup differs from equal or less only below the first live id: for 4 it
    // falls back to index 0, where the other returns -1. Next takes -1 as a start before the first
    // slot, and previous takes 99, past the end, as a start behind the last, so a walk can begin
    // from either side.
    const Case cases[] = {
        {"index 4 (none at or below: first live)", dt_data_element_index_get_f, 4, 0},
        {"index 11", dt_data_element_index_get_f, 11, 0},
        {"index 12", dt_data_element_index_get_f, 12, 2},
        {"index 100", dt_data_element_index_get_f, 100, 4},
        {"equal 10 (deleted)", dt_data_element_index_equal_get_f, 10, -1},
        {"equal 12", dt_data_element_index_equal_get_f, 12, 2},
        {"equal 13", dt_data_element_index_equal_get_f, 13, -1},
        {"equal or less 4", dt_data_element_index_equal_or_less_get_f, 4, -1},
        {"equal or less 11", dt_data_element_index_equal_or_less_get_f, 11, 0},
        {"equal or less 20", dt_data_element_index_equal_or_less_get_f, 20, 4},
        {"equal or greater -5", dt_data_element_index_equal_or_greater_get_f, -5, 0},
        {"equal or greater 6", dt_data_element_index_equal_or_greater_get_f, 6, 2},
        {"equal or greater 21", dt_data_element_index_equal_or_greater_get_f, 21, -1},
        {"indexed -1", dt_data_element_indexed_index_get_f, -1, -1},
        {"indexed 1", dt_data_element_indexed_index_get_f, 1, 2},
        {"indexed 2", dt_data_element_indexed_index_get_f, 2, 4},
        {"indexed 3", dt_data_element_indexed_index_get_f, 3, -1},
        {"next -1", dt_data_element_next_get_f, -1, 0},
        {"next 0", dt_data_element_next_get_f, 0, 2},
        {"next 2", dt_data_element_next_get_f, 2, 4},
        {"next 4", dt_data_element_next_get_f, 4, -1},
        {"previous 0", dt_data_element_previous_get_f, 0, -1},
        {"previous 2", dt_data_element_previous_get_f, 2, 0},
        {"previous 4", dt_data_element_previous_get_f, 4, 2},
        {"previous 99", dt_data_element_previous_get_f, 99, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(r, c.argument), c.index) << c.name;

    EXPECT_EQ(dt_data_element_next_ptr_get_f(r, 2), dt_data_element_index_ptr_get_f(r, 4));
    EXPECT_EQ(dt_data_element_next_ptr_get_f(r, 4), nullptr);
    // By id: the last element not deleted whose id is not above, an empty one included.
    EXPECT_EQ(dt_data_element_ptr_get_by_id_f(r, 25), dt_data_element_index_ptr_get_f(r, 4));
    // The empty slot counts here because its id -1 is not above 4, and as the last such slot it
    // beats the fallback to the first element.
    EXPECT_EQ(dt_data_element_ptr_get_by_id_f(r, 4), dt_data_element_index_ptr_get_f(r, 3));
    DT_DATA_HNDL plain = make({{5}, {12}});
    // Nothing is at or below 4 in this record, so the first element is returned; with no elements
    // at all the result is null.
    EXPECT_EQ(dt_data_element_ptr_get_by_id_f(plain, 4), dt_data_element_index_ptr_get_f(plain, 0));
    EXPECT_EQ(dt_data_element_ptr_get_by_id_f(make({}), 4), nullptr);
}

TEST_F(OrderedArray, LookupsAgreeWithAWalkOverEveryElementAcrossRunsOfDeadSlots) {
    // Live ids rise by 2; between them lie runs of 0 to 4 dead slots: deleted elements with
    // ids out of order and empty ones. Dead runs also open and close the record.
    std::vector<El> slots = {{-1}, {900, 3}};
    // Live ids run from 0 to 238 in even steps, so each odd id searched for is a miss. The deleted
    // ids, 1000 - k, are far above their live neighbours and fall as k rises.
    for (int32_t k = 0; k < 120; ++k) {
        slots.push_back({2 * k});
        for (int32_t d = 0; d < k % 5; ++d) slots.push_back(d % 2 ? El{-1} : El{1000 - k, 4});
    }
    slots.push_back({-1});
    DT_DATA_HNDL r = make(slots);
    auto is_live = [&](size_t i) { return slots[i].deleted == 0 && slots[i].id != -1; };
    // The range starts below the first live id and ends above the last. Expected answers come from
    // a walk over all slots: the last live one not above the id, an exact match, and the first one
    // not below it. For 7 these are the slot of 6, none, and the slot of 8.
    for (int32_t id = -3; id <= 243; ++id) {
        int32_t less = -1, equal = -1, greater = -1;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!is_live(i)) continue;
            if (slots[i].id <= id) less = static_cast<int32_t>(i);
            if (slots[i].id == id) equal = static_cast<int32_t>(i);
            if (slots[i].id >= id && greater < 0) greater = static_cast<int32_t>(i);
        }
        EXPECT_EQ(dt_data_element_index_equal_or_less_get_f(r, id), less) << id;
        EXPECT_EQ(dt_data_element_index_equal_get_f(r, id), equal) << id;
        EXPECT_EQ(dt_data_element_index_equal_or_greater_get_f(r, id), greater) << id;
    }
}

// Position 1 means the second live element. As 10 is deleted, that is 12 at index 2, and the call
// returns the index while copying the 8 data bytes. A length of 7 is refused with -1, as is
// position 2, since only two elements are live.
TEST_F(OrderedArray, ElementDataByLivePosition) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {10, 2, 0, 100}, {12, 0, 0, 120}});
    int32_t data[2] = {-1, -1};
    EXPECT_EQ(dt_data_undoable_element_data_get_e(r, 1, data, 8), 2);
    EXPECT_EQ(data[0], 120);
    EXPECT_EQ(dt_data_undoable_element_data_get_e(r, 1, data, 7), -1);
    EXPECT_EQ(dt_data_undoable_element_data_get_e(r, 2, data, 8), -1);
}

// Each end is resolved by itself, so a backward selection stays backward: 35 gives 20 and 3 gives
// 5. An end below all live ids takes the first live one, and a deleted first element is passed
// over, so 1 gives 5 and not 3.
TEST_F(OrderedArray, RealSelectionIsTheLiveIdAtOrBeforeEachEnd) {
    struct Case {
        const char* name;
        std::vector<El> in;
        int32_t start, end;
        int32_t real_start, real_end;
    };
    const Case cases[] = {
        {"inside", {{5}, {10}, {20}}, 10, 15, 10, 10},
        {"end on an id", {{5}, {10}, {20}}, 10, 20, 10, 20},
        {"before every id", {{5}, {10}, {20}}, 0, 3, 5, 5},
        {"backward, end before every id", {{5}, {10}, {20}}, 35, 3, 20, 5},
        {"backward over a deleted first element", {{3, 2}, {5}, {10}}, 35, 1, 10, 5},
        {"no elements", {}, 4, 9, 0, 0},
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL r = own(dt_data_create_f(ordered_fixture::KIND, 0, static_cast<int32_t>(c.in.size())));
        for (size_t i = 0; i < c.in.size(); ++i)
            ordered_fixture::element_put(dt_data_element_index_ptr_get_f(r, static_cast<int32_t>(i)), c.in[i]);
        DT_SELECTION_TYPE selection = {c.start, c.end, -9, -9};
        dt_data_real_selection_get(r, &selection);
        EXPECT_EQ(selection.real_selection_start, c.real_start) << c.name;
        EXPECT_EQ(selection.real_selection_end, c.real_end) << c.name;
    }
}

TEST_F(OrderedArray, FailedInsertLeavesTheElementsAsTheyWere) {
    DT_DATA_HNDL r = make({{5}, {10}});
    const std::vector<El> before = elements(r);
    DT_SELECTION_TYPE selection = {7, 7, 0, 0};
    const DT_SELECTION_TYPE source = {0, 1, 0, 0};
    // Arms an allocation failure for the insert. It is switched off with 0 straight after the
    // call, before the checks, which may allocate on their own.
    hm_allocation_fail_after(1);
    // A true result reports an error in the functions that end in _e, which is why the successful
    // calls elsewhere are checked with EXPECT_FALSE.
    EXPECT_TRUE(dt_data_undoable_insert_e(r, 3, &selection, nullptr, &source, 1));
    hm_allocation_fail_after(0);
    EXPECT_EQ(elements(r), before);
    // The stamp must not be recorded for a failed command: an undo with 3 would otherwise look for
    // work that was never done.
    EXPECT_NE((*r)->last_action_stamp, 3);
    EXPECT_TRUE(dt_data_hndl_validate_f(r, nullptr));
}

// Four handles that are not ordered undoable records: another kind, elements of 8 bytes, a fixed
// part of 44 bytes, and null. Lookups find nothing, and the editing calls report no error and
// change no byte.
TEST_F(OrderedArray, OtherRecordsAreLeftAlone) {
    DT_DATA_HNDL generic = own(dt_data_create_f(DT_DATA_KIND_DANCE_SELECTION, 0, 2));
    DT_DATA_HNDL narrow =
        own(dt_data_create_without_template_f(fourcc("TEST"), 84, 8, DT_ELEMENT_KIND_ORDERED_UNDOABLE));
    dt_data_element_count_set_e(narrow, 3);
    DT_DATA_HNDL small_header =
        own(dt_data_create_without_template_f(fourcc("TEST"), 44, 24, DT_ELEMENT_KIND_ORDERED_UNDOABLE));
    dt_data_element_count_set_e(small_header, 2);
    for (DT_DATA_HNDL r : {generic, narrow, small_header, DT_DATA_HNDL()}) {
        std::vector<char> bytes;
        if (r) {
            // Fills everything after the first 44 bytes with a nonzero pattern, so a stray write
            // of zeros or stamps would show in the comparison at the end.
            std::memset(*r.as<char>() + 44, 0x5a, static_cast<size_t>((*r)->size - 44));
            bytes.assign(*r.as<char>(), *r.as<char>() + (*r)->size);
        }
        DT_SELECTION_TYPE selection = {0, 5, 0, 0};
        const DT_SELECTION_TYPE source = {0, 1, 0, 0};
        EXPECT_FALSE(dt_data_ordered_undoable_check_f(r));
        EXPECT_EQ(dt_data_element_count_real_get_f(r), 0);
        EXPECT_EQ(dt_data_element_index_get_f(r, 1), -1);
        EXPECT_EQ(dt_data_element_ptr_get_by_id_f(r, 1), nullptr);
        EXPECT_FALSE(dt_data_undoable_delete_e(r, 2, &selection));
        EXPECT_FALSE(dt_data_undoable_insert_e(r, 2, &selection, nullptr, &source, 1));
        EXPECT_FALSE(dt_data_deletion_commit_e(r, 2));
        dt_data_undo(r, 2);
        EXPECT_EQ(dt_data_selection_duplicate(r, &selection), nullptr);
        if (r) {
            EXPECT_EQ(std::vector<char>(*r.as<char>(), *r.as<char>() + (*r)->size), bytes);
        }
    }
}

// The image holds the 84-byte fixed part and then the elements of 24 bytes each whose ids lie in
// [6, 20), so 10 and 12 go in and 20 stays out. Its count and size describe the copy and not the
// record it came from.
TEST_F(OrderedArray, SelectionCopyToAHandleIsARecordImage) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {10, 0, 0, 100}, {12, 3, 0, 120}, {20, 0, 0, 200}});
    Handle clip = mm_handle_create_f(0);
    DT_SELECTION_TYPE selection = {6, 20, 0, 0};
    EXPECT_FALSE(dt_data_selection_to_hndl_copy_e(r, &selection, clip));
    ASSERT_EQ(mm_handle_size_get_f(clip), 84 + 2 * 24);
    DT_DATA_HEADER_TYPE_STRUCT h;
    std::memcpy(&h, *clip, sizeof h);
    EXPECT_EQ(h.size, 84 + 2 * 24);
    EXPECT_EQ(h.element_count, 2);
    EXPECT_EQ(h.kind, ordered_fixture::KIND);
    // The real ends are worked out from the record, not taken from the zeros passed in: 6 falls
    // back to the live 5, and 20 is an id itself.
    EXPECT_TRUE(same_selection(h.selection_before, DT_SELECTION_TYPE{6, 20, 5, 20}));
    EXPECT_TRUE(same_selection(h.selection_after, h.selection_before));
    DT_ELEMENT_HEADER_TYPE e[2];
    std::memcpy(e, *clip + 84, sizeof e[0]);
    std::memcpy(e + 1, *clip + 84 + 24, sizeof e[1]);
    EXPECT_EQ(e[0].id, 10);
    EXPECT_EQ(e[1].id, 12);
    EXPECT_EQ(e[1].deleted_stamp, 3) << "deleted elements are copied as they are";

    // A record without elements appends its fixed part with count 0.
    DT_DATA_HNDL fields = own(dt_data_create_f(DT_DATA_KIND_DANCE_INFO, 0, 0));
    // The handle still holds the first image. The second goes behind it, so the size grows by the
    // 114 bytes of this record's fixed part.
    EXPECT_FALSE(dt_data_selection_to_hndl_copy_e(fields, &selection, clip));
    EXPECT_EQ(mm_handle_size_get_f(clip), 84 + 2 * 24 + 114);
    // This handle was made directly by the memory manager and not passed to own, so the test
    // disposes of it.
    mm_handle_dispose(clip);
}

// The copy goes by the real ends as the caller gives them and does not work them out again: the
// start 6 would resolve to 5, yet the copy begins at 10. The real end is inclusive, so 20 is
// copied, unlike in the copy to a handle, where the end is left out.
TEST_F(OrderedArray, SelectionDuplicateCopiesFromRealStartToRealEndInclusive) {
    DT_DATA_HNDL r = make({{5, 0, 0, 50}, {10, 0, 0, 100}, {20, 0, 0, 200}});
    DT_SELECTION_TYPE selection = {6, 20, 10, 20};
    DT_DATA_HNDL copy = own(dt_data_selection_duplicate(r, &selection));
    ASSERT_TRUE(copy);
    EXPECT_EQ(elements(copy), (std::vector<El>{{10, 0, 0, 100}, {20, 0, 0, 200}}));
    EXPECT_TRUE(same_selection((*copy)->selection_before, selection));
    EXPECT_TRUE(same_selection((*copy)->selection_after, selection));
    EXPECT_TRUE(dt_data_hndl_validate_f(copy, nullptr));

    // An empty record still gives a record, with no elements, rather than null.
    DT_DATA_HNDL none = own(dt_data_selection_duplicate(make({}), &selection));
    ASSERT_TRUE(none);
    EXPECT_EQ(dt_data_element_count_get_f(none), 0);
}

// Records the ordered-array functions know to be in order, all live or sorted with the last
// command's deletions among the live elements, take short cuts (halved lookups, no commit
// walk, shifts from a found slot). Every operation is run on two equal records, one of
// which is made to forget its order each time, so it always takes the long way: both must stay
// byte for byte the same and answer every lookup alike.
TEST_F(OrderedArray, ShortCutsInOrderedRecordsChangeNothing) {
    DT_DATA_HNDL fast = make({});
    DT_DATA_HNDL slow = make({});
    // A fixed seed makes each run take the same steps, so the step number in a failure message is
    // enough to reach it again.
    std::mt19937 random(20);
    auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    // The first 12 bytes hold the order state, which differs between the two records on purpose,
    // so the comparison starts behind them.
    auto bytes = [](DT_DATA_HNDL r) {
        const char* at = *r.as<char>();
        return std::vector<char>(at + 12, at + (*r)->size); // past the memory-only header
    };
    auto same_lookups = [&](int32_t id, int32_t n) {
        EXPECT_EQ(dt_data_element_count_real_get_f(fast), dt_data_element_count_real_get_f(slow));
        EXPECT_EQ(dt_data_element_index_get_f(fast, id), dt_data_element_index_get_f(slow, id));
        EXPECT_EQ(dt_data_element_index_equal_get_f(fast, id), dt_data_element_index_equal_get_f(slow, id));
        EXPECT_EQ(dt_data_element_index_equal_or_less_get_f(fast, id),
                  dt_data_element_index_equal_or_less_get_f(slow, id));
        EXPECT_EQ(dt_data_element_index_equal_or_greater_get_f(fast, id),
                  dt_data_element_index_equal_or_greater_get_f(slow, id));
        EXPECT_EQ(dt_data_element_indexed_index_get_f(fast, n), dt_data_element_indexed_index_get_f(slow, n));
        EXPECT_EQ(dt_data_element_next_get_f(fast, n), dt_data_element_next_get_f(slow, n));
        EXPECT_EQ(dt_data_element_previous_get_f(fast, n), dt_data_element_previous_get_f(slow, n));
        const char* by_id_fast = dt_data_element_ptr_get_by_id_f(fast, id);
        const char* by_id_slow = dt_data_element_ptr_get_by_id_f(slow, id);
        // The records lie in different blocks, so the pointers are compared as offsets from the
        // start of each, with -1 standing for null.
        EXPECT_EQ(by_id_fast ? by_id_fast - *fast.as<char>() : -1, by_id_slow ? by_id_slow - *slow.as<char>() : -1);
    };
    int32_t stamp = 1, short_cuts = 0, sorted_with_deletions = 0;
    for (int32_t step = 0; step < 4000 && !HasFailure(); ++step) {
        // The stamp rises on about one step in four, so several edits in a row share a stamp and
        // one undo has to reverse them together.
        if (pick(0, 3) == 0) ++stamp;
        // The few possible ids, from -2 to 40, make hits on existing and deleted elements frequent
        // and include ids below zero.
        const int32_t id = pick(-2, 40);
        const int32_t op = pick(0, 9);
        // Counted before the operation, so it measures how often the fast record enters a step
        // with its order known.
        short_cuts += (*fast)->memory_only_header.unused != dt_ordered::ORDER_UNKNOWN;
        sorted_with_deletions += (*fast)->memory_only_header.unused == dt_ordered::ORDER_SORTED;
        for (DT_DATA_HNDL r : {fast, slow}) {
            std::mt19937 same(static_cast<uint32_t>(step)); // the same data for both records
            int32_t data[2] = {static_cast<int32_t>(same()), step};
            // The range is -1 to 4 ids long, so backward and empty ranges are tried as well as
            // normal ones.
            DT_SELECTION_TYPE range = {id, id + static_cast<int32_t>(same() % 6) - 1, 0, 0};
            switch (op) {
            case 0: dt_data_undoable_element_replace_data_e(r, stamp, data, id); break;
            case 1: dt_data_undoable_element_insert_e(r, stamp, nullptr, id); break;
            case 2: dt_data_undoable_element_delete_e(r, stamp, id); break;
            case 3: dt_data_undoable_delete_e(r, stamp, &range); break;
            case 4: dt_data_undoable_clear_e(r, stamp, &range); break;
            case 5: {
                // Copies with ids of a source range, some empty, some deleted, some out of order.
                const int32_t n = static_cast<int32_t>(same() % 4);
                std::vector<char> source(static_cast<size_t>(n) * 24, 0);
                for (int32_t k = 0; k < n; ++k) {
                    const uint32_t roll = same() % 8;
                    // One roll in eight gives an empty source element, one an id that falls as k
                    // rises, and one a deleted element; the others are live and in order.
                    DT_ELEMENT_HEADER_TYPE h = {roll == 0 ? -1 : static_cast<int32_t>(roll == 1 ? 2 - k : k), 0, 0,
                                                roll == 2 ? 3 : 0};
                    std::memcpy(source.data() + 24 * k, &h, sizeof h);
                }
                const DT_SELECTION_TYPE from = {0, static_cast<int32_t>(same() % 4), 0, 0};
                DT_SELECTION_TYPE at = {id, id, 0, 0};
                dt_data_undoable_insert_e(r, stamp, &at, source.data(), &from, n);
                break;
            }
            // Half the time this undoes or redoes the record's last action; otherwise it passes a
            // stamp no command has used yet, which leaves the elements alone and only swaps the
            // selections.
            case 6: dt_data_undo(r, same() % 2 ? (*r)->last_action_stamp : stamp + 1); break;
            case 7: dt_data_deletion_commit_e(r, stamp); break;
            case 8: sdt_sparse_data_element_set_f(r, id, data); break;
            default: dt_data_undoable_element_replace_e(r, stamp, nullptr, id); break;
            }
        }
        // Order is forgotten both before the lookups and after them, so neither they nor the next
        // operation start from something the slow record learned in between.
        dt_ordered::order_forget(slow);
        ASSERT_EQ(bytes(fast), bytes(slow)) << "step " << step << " operation " << op;
        same_lookups(id, pick(-1, dt_data_element_count_get_f(fast)));
        dt_ordered::order_forget(slow);
    }
    // Without these minimums the test could pass with the short cuts hardly ever taken, and would
    // then prove nothing about them.
    EXPECT_GT(short_cuts, 1000) << "the records were seldom known in order";
    EXPECT_GT(sorted_with_deletions, 500) << "the records seldom kept a command's deletions in order";
}

} // namespace

namespace {

// The elements but the room kept between them (empty slots whose deleted_stamp is not 0).
std::vector<El> kept_elements(DT_DATA_HNDL record) {
    std::vector<El> out;
    for (const El& e : elements(record))
        if (e.id != -1 || e.deleted == 0) out.push_back(e);
    return out;
}

// Many keys put in one at a time, under one stamp or without undo, give the same record
// whichever order they come in: the same file stream, every key found by its id. Put in
// backwards or at random they are given room between them, which goes at the next commit. The
// record starts with a key the new ones replace, or empty (every key made backwards then goes in
// before all the others).
TEST_F(OrderedArray, KeysPutInAnyOrderGiveTheSameRecord) {
    constexpr int32_t kKeys = 3000;
    const auto order = ordered_fixture::three_orders(kKeys, 9);
    for (bool undoable : {true, false})
        for (bool empty : {false, true}) {
            SCOPED_TRACE(undoable ? "undoable" : "without undo");
            SCOPED_TRACE(empty ? "from empty" : "from one key");
            std::vector<std::vector<char>> streams;
            for (int o = 0; o < 3; ++o) {
                SCOPED_TRACE(o);
                // The key at 6 is replaced by the keys' own.
                DT_DATA_HNDL r = empty ? make({}) : make({{6, 0, 0, 60}});
                auto put = [&](int32_t k) {
                    const int32_t data[2] = {7 * k + 1, 0};
                    if (undoable)
                        EXPECT_FALSE(dt_data_undoable_element_replace_data_e(r, 2, data, 3 * k));
                    else
                        EXPECT_GE(sdt_sparse_data_element_set_f(r, 3 * k, data), 0);
                };
                for (int32_t k : order[o]) put(k);
                // The stamp and selections of the last action are part of the record, so each
                // order has to end with the same key; 3 * 3000 = 9000 is also the highest id.
                put(kKeys); // the last action the same for every order
                if (o > 0) {
                    EXPECT_GT(dt_data_element_count_get_f(r), dt_data_element_count_real_get_f(r)) << "no room made";
                }
                EXPECT_TRUE(dt_data_validate(r, nullptr));
                for (int32_t k = 0; k <= kKeys; ++k) {
                    const int32_t at = dt_data_element_index_equal_get_f(r, 3 * k);
                    ASSERT_GE(at, 0) << k;
                    EXPECT_EQ(element_at(r, at).value, 7 * k + 1);
                    // Ids of the form 3 * k + 1 are never put in, so a hit here would mean that a
                    // neighbour or a room slot was taken for a match.
                    EXPECT_EQ(dt_data_element_index_equal_get_f(r, 3 * k + 1), -1);
                }
                streams.push_back(record_image(r));
                // Keys set without undo leave no command to take back, so the rest applies to the
                // undoable pass only.
                if (!undoable) continue;
                const std::vector<El> made = kept_elements(r);
                // All keys share the stamp 2, so one undo removes the lot and brings back the
                // replaced 6 if there was one. The second undo must restore the same elements,
                // compared without the room, whose amount is not part of the promise.
                dt_data_undo(r, 2);
                EXPECT_EQ(live_ids(r), empty ? std::vector<int32_t>{} : std::vector<int32_t>{6});
                dt_data_undo(r, 2);
                EXPECT_EQ(kept_elements(r), made);
                // Stamp 3 is newer than the deletions stamped 2, so they go together with the
                // room, and exactly the 3001 live keys are left.
                dt_data_deletion_commit_e(r, 3);
                EXPECT_EQ(dt_data_element_count_get_f(r), kKeys + 1);
            }
            EXPECT_EQ(streams[1], streams[0]);
            EXPECT_EQ(streams[2], streams[0]);
        }
}

// On a record of many keys with room between them, replacing, setting, deleting, undoing and
// committing give the live keys, selections and lookups that the general way gives a twin
// record whose order is forgotten before every step.
TEST_F(OrderedArray, RoomBetweenKeysChangesNoAnswer) {
    DT_DATA_HNDL fast = make({});
    DT_DATA_HNDL slow = make({});
    std::mt19937 random(4);
    auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    auto live_of = [](DT_DATA_HNDL r) {
        std::vector<El> out;
        for (const El& e : elements(r))
            if (e.id != -1 && e.deleted == 0) out.push_back(e);
        return out;
    };
    // A miss becomes an element with the id -9, which no key here uses, so a miss on one side
    // cannot equal a find on the other.
    auto found = [](DT_DATA_HNDL r, int32_t index) { return index < 0 ? El{-9} : element_at(r, index); };
    int32_t stamp = 1, gapped = 0;
    for (int32_t step = 0; step < 6000 && !HasFailure(); ++step) {
        if (pick(0, 200) == 0) ++stamp;
        // The first 1500 steps put in the ids 1500 down to 1, the backward order that makes the
        // fast record open room. After that, random ids up to 1600 hit existing keys, gaps and the
        // space past the end.
        const int32_t id = step < 1500 ? 1500 - step : pick(0, 1600);
        const int32_t op = step < 1500 ? 0 : pick(0, 9);
        // Commits are kept rare because each one removes the room this test is about. The value is
        // drawn on every step, whatever the operation, and outside the record loop, so both twins
        // act on the same one.
        const bool commit = pick(0, 20) == 0;
        for (DT_DATA_HNDL r : {fast, slow}) {
            const int32_t data[2] = {step, 0};
            switch (op) {
            case 0:
            case 1:
            case 2: dt_data_undoable_element_replace_data_e(r, stamp, data, id); break;
            case 3:
            case 4: sdt_sparse_data_element_set_f(r, id, data); break;
            case 5: dt_data_undoable_element_delete_e(r, stamp, id); break;
            case 6: dt_data_undo(r, stamp); break;
            case 7:
                // The next stamp is passed, so even the deletions of the current command are
                // dropped, and a following undo has to cope with elements that are gone.
                if (commit) dt_data_deletion_commit_e(r, stamp + 1);
                break;
            default: dt_data_undoable_element_replace_e(r, stamp, nullptr, id); break;
            }
        }
        gapped += (*fast)->memory_only_header.unused == dt_ordered::ORDER_GAPPED;
        dt_ordered::order_forget(slow);
        ASSERT_EQ(live_of(fast), live_of(slow)) << "step " << step << " operation " << op;
        ASSERT_EQ((*fast)->last_action_stamp, (*slow)->last_action_stamp);
        ASSERT_TRUE(same_selection((*fast)->selection_before, (*slow)->selection_before)) << "step " << step;
        ASSERT_TRUE(same_selection((*fast)->selection_after, (*slow)->selection_after)) << "step " << step;
        const int32_t probe = pick(-1, 1602);
        EXPECT_EQ(found(fast, dt_data_element_index_get_f(fast, probe)),
                  found(slow, dt_data_element_index_get_f(slow, probe)));
        EXPECT_EQ(found(fast, dt_data_element_index_equal_or_greater_get_f(fast, probe)),
                  found(slow, dt_data_element_index_equal_or_greater_get_f(slow, probe)));
        dt_ordered::order_forget(slow);
    }
    // Guards against a pass in which the fast record hardly ever held room and the comparison
    // covered only the general way.
    EXPECT_GT(gapped, 1000) << "the record seldom kept room";
}

} // namespace
