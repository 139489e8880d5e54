/*
 * Exercises undo data that is stored inside the tree it protects. While a save is open under a
 * stamp, a directory keeps copies of children about to change and references to children just
 * inserted, all in an undo directory appended to that same directory. Undoing with the same stamp
 * exchanges kept and live children, so calling it again redoes the step; another stamp, a commit
 * or a rollback drops the undo directories. A child must be recorded before it is changed or
 * removed, but after it is inserted. The trees are built from leaves holding one number, and the
 * tests compare those numbers in slot order.
 */
#include "dt_data/dt_undo.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/ordered_fixture.h"

namespace {

constexpr int32_t LEAF = DT_DATA_KIND_DANCE_INFO; // fields only

int32_t value_of(DT_DATA_HNDL record) {
    int32_t value = 0;
    dt_data_fixed_size_data_get_f(record, &value, sizeof value);
    return value;
}

void value_set(DT_DATA_HNDL record, int32_t value) { dt_data_fixed_size_data_set_f(record, &value, sizeof value); }

// Index -1 appends the leaf after the existing children. The tree then holds the leaf and it is
// disposed of along with the tree, so the returned handle is only for looking at it.
DT_DATA_HNDL leaf_add(DT_DATA_HNDL parent, int32_t id, int32_t value) {
    DT_DATA_HNDL leaf = dt_data_create_f(LEAF, id, 0);
    value_set(leaf, value);
    dt_data_element_hndl_insert_e(parent, leaf, -1);
    return leaf;
}

// The values of the parent's children of kind LEAF, in slot order.
std::vector<int32_t> leaf_values(DT_DATA_HNDL parent) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < dt_data_element_count_get_f(parent); ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(parent, i);
        // An undo directory sits among the parent's children, so without this test of the kind it
        // would be read as if it held a value.
        if (dt_data_kind_get_f(child) == LEAF) out.push_back(value_of(child));
    }
    return out;
}

// The tree after a trip through its file image, or null.
DT_DATA_HNDL written_and_read(DT_DATA_HNDL tree) {
    Handle image = mm_handle_create_f(0);
    DT_DATA_HNDL read = nullptr;
    // A non-zero result is an error and leaves the answer null. The image is disposed of on both
    // paths, and the tree that was read belongs to the caller.
    if (!dt_data_handle_write_e(tree, image)) {
        int32_t position = 0;
        read = dt_data_handle_read_f(image, &position);
    }
    mm_handle_dispose(image);
    return read;
}

// Each test starts with a root directory holding leaf a, value 100, in slot 0 and leaf b, value
// 200, in slot 1.
class Undo : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        tree = dt_data_directory_create_f(DT_DATA_KIND_NULL);
        a = leaf_add(tree, 1, 100);
        b = leaf_add(tree, 2, 200);
    }
    void TearDown() override {
        // Some tests finish with a save still open. That state is not kept in the tree, so it has
        // to be closed here or the next test could not begin one of its own.
        dtu_data_undo_save_end_f();
        dt_data_dispose(tree);
        em_error_reset();
    }
    DT_DATA_HNDL tree, a, b;
};

TEST_F(Undo, SavingIsBracketedByOneStampAtATime) {
    EXPECT_FALSE(dtu_data_undo_save_active_f());
    EXPECT_TRUE(dtu_data_undo_save_begin_f(5));
    // The refused call must not replace the open stamp, which the undo directory made below shows
    // by carrying 5 and not 6.
    EXPECT_FALSE(dtu_data_undo_save_begin_f(6));
    EXPECT_TRUE(dtu_data_undo_add_f(tree, a));
    EXPECT_EQ((*dtu_data_undo_directory_get_f(tree))->last_action_stamp, 5);
    EXPECT_TRUE(dtu_data_undo_save_end_f());
    EXPECT_FALSE(dtu_data_undo_save_active_f());
    EXPECT_TRUE(dtu_data_undo_save_begin_f(6));
}

TEST_F(Undo, NothingIsRecordedWhileNotSavingOrForANullChild) {
    // Having nothing to record is not a failure, so the answer is true although no save is open.
    // The checks at the end show that no undo directory was made by this call or by the null
    // child.
    EXPECT_TRUE(dtu_data_undo_add_f(tree, a));
    dtu_data_undo_save_begin_f(3);
    EXPECT_TRUE(dtu_data_undo_insert_f(tree, DT_DATA_HNDL()));
    EXPECT_EQ(dtu_data_undo_directory_get_f(tree), nullptr);
    EXPECT_EQ(dt_data_element_count_get_f(tree), 2);
}

TEST_F(Undo, AChangedChildIsSwappedBackAndForth) {
    dtu_data_undo_save_begin_f(4);
    // Takes the copy while a still holds 100, so the call has to come before the change.
    ASSERT_TRUE(dtu_data_undo_add_f(tree, a));
    value_set(a, 101);
    ASSERT_TRUE(dtu_data_undo_add_f(tree, a)); // the first copy wins
    value_set(a, 102);
    dtu_data_undo_save_end_f();

    DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(tree);
    ASSERT_TRUE(undo);
    EXPECT_EQ(dt_data_element_hndl_get_f(tree, 2), undo) << "appended last";
    EXPECT_TRUE(dt_data_memory_only_get_f(undo));
    // The second add left no entry of its own. Had it replaced the copy, undo would bring back
    // 101, a state in the middle of the command, and not 100.
    EXPECT_EQ(dt_data_element_count_get_f(undo), 2) << "the first copy and where it stood";

    EXPECT_TRUE(dtu_data_undo_f(tree, 4));
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{100, 200}));
    EXPECT_EQ(dtm_data_memory_only_field_get_f(undo), 0) << "visited mark cleared";
    // The same stamp again means redo: the kept 102 returns, and by way of the original handle a,
    // not a copy of it.
    dtu_data_undo_f(tree, 4);
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{102, 200}));
    EXPECT_EQ(dt_data_element_hndl_get_f(tree, 0), a);
    EXPECT_TRUE(dt_data_verify_f(tree, nullptr));
}

TEST_F(Undo, AnInsertedChildLeavesAndReturns) {
    dtu_data_undo_save_begin_f(5);
    DT_DATA_HNDL added = leaf_add(tree, 3, 300);
    ASSERT_TRUE(dtu_data_undo_insert_f(tree, added));
    dtu_data_undo_save_end_f();
    // One reference is held by the tree and one by the undo directory. Undo drops the tree's, and
    // the remaining one keeps the leaf alive so that redo can put the same handle back.
    EXPECT_EQ(dt_data_reference_count_get_f(added), 2);

    dtu_data_undo_f(tree, 5);
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{100, 200}));
    EXPECT_EQ(dt_data_reference_count_get_f(added), 1);
    dtu_data_undo_f(tree, 5);
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{100, 200, 300}));
    EXPECT_NE(dt_data_element_data_hndl_index_get_f(tree, added), -1);
}

TEST_F(Undo, ARemovedChildComesBackAndGoesAgain) {
    dtu_data_undo_save_begin_f(6);
    // Recorded while b is still a child, since both its contents and its place must be known
    // before the delete.
    ASSERT_TRUE(dtu_data_undo_add_f(tree, b));
    dt_data_element_data_hndl_delete(tree, b);
    dtu_data_undo_save_end_f();
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{100}));

    dtu_data_undo_f(tree, 6);
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{100, 200}));
    dtu_data_undo_f(tree, 6);
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{100}));
}

// A child inserted at the front, and one removed from the middle, come back to their own
// places through undo and redo (a dancer's own figure, kept first, once came back last).
TEST_F(Undo, ChildrenComeBackToTheirOwnPlaces) {
    // Gives b a follower, so that bringing b back at the end of the list would show up as a wrong
    // order.
    leaf_add(tree, 4, 400);
    dtu_data_undo_save_begin_f(7);
    DT_DATA_HNDL first = dt_data_create_f(LEAF, 3, 0);
    value_set(first, 300);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(tree, first, 0));
    ASSERT_TRUE(dtu_data_undo_insert_f(tree, first));
    ASSERT_TRUE(dtu_data_undo_add_f(tree, b));
    dt_data_element_data_hndl_delete(tree, b);
    dtu_data_undo_save_end_f();
    const std::vector<int32_t> after = {300, 100, 400};
    EXPECT_EQ(leaf_values(tree), after);
    // The leaves go from 100, 200, 400 to 300, 100, 400 and back. A second trip shows that the
    // places kept are still right after being used for both an undo and a redo.
    for (int trip = 0; trip < 2; ++trip) {
        dtu_data_undo_f(tree, 7);
        EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{100, 200, 400}));
        dtu_data_undo_f(tree, 7);
        EXPECT_EQ(leaf_values(tree), after);
    }
    EXPECT_TRUE(dt_data_verify_f(tree, nullptr));
}

TEST_F(Undo, NestedDirectoriesStayConsistentThroughUndoAndRedo) {
    // The command records a branch in the root, then a leaf in that branch, then changes it.
    DT_DATA_HNDL branch = dt_data_directory_create_f(DT_DATA_KIND_DANCERS_ARRAY);
    dt_data_element_hndl_insert_e(tree, branch, -1);
    DT_DATA_HNDL leaf = leaf_add(branch, 7, 700);
    dtu_data_undo_save_begin_f(8);
    // The copy of the branch is taken before the branch has an undo directory of its own. From
    // then on the leaf is covered twice, by the branch's copy and by its own, and the two must not
    // cancel each other out.
    ASSERT_TRUE(dtu_data_undo_add_f(tree, branch));
    ASSERT_TRUE(dtu_data_undo_add_f(branch, leaf));
    value_set(leaf, 701);
    dtu_data_undo_save_end_f();

    // Looks the branch up by kind every time, because undo puts another handle in its place and
    // the variable branch may then be outside the tree.
    auto shown = [&] { return leaf_values(dt_data_field_hndl_get_f(tree, DT_DATA_KIND_DANCERS_ARRAY)); };
    dtu_data_undo_f(tree, 8);
    EXPECT_EQ(shown(), (std::vector<int32_t>{700}));
    dtu_data_undo_f(tree, 8);
    EXPECT_EQ(shown(), (std::vector<int32_t>{701}));
    EXPECT_EQ(dt_data_field_hndl_get_f(tree, DT_DATA_KIND_DANCERS_ARRAY), branch);
    dtu_data_undo_f(tree, 8);
    EXPECT_EQ(shown(), (std::vector<int32_t>{700}));
}

TEST_F(Undo, AnotherStampDiscardsTheUndoDirectoriesOnly) {
    dtu_data_undo_save_begin_f(4);
    dtu_data_undo_add_f(tree, a);
    value_set(a, 101);
    dtu_data_undo_save_end_f();

    // The tree was saved under 4, so 9 matches nothing. The answer is still true, the changed 101
    // stays, and the undo directory is gone, so the step under 4 can no longer be undone.
    EXPECT_TRUE(dtu_data_undo_f(tree, 9));
    EXPECT_EQ(dtu_data_undo_directory_get_f(tree), nullptr);
    EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{101, 200}));
    EXPECT_EQ(dt_data_element_count_get_f(tree), 2);
}

TEST_F(Undo, CommitKeepsTheChangesAndRollbackUndoesThem) {
    DT_DATA_HNDL branch = dt_data_directory_create_f(DT_DATA_KIND_DANCERS_ARRAY);
    dt_data_element_hndl_insert_e(tree, branch, -1);
    DT_DATA_HNDL leaf = leaf_add(branch, 7, 700);
    // The first round commits 101 and 701. The second raises them to 102 and 702 and rolls back,
    // so both rounds end on the same numbers.
    for (int rollback = 0; rollback < 2; ++rollback) {
        dtu_data_undo_save_begin_f(10 + rollback);
        dtu_data_undo_add_f(tree, a);
        dtu_data_undo_add_f(branch, leaf);
        value_set(a, value_of(a) + 1);
        value_set(leaf, value_of(leaf) + 1);
        // Called on the root while the save is still open; the branch's undo directory must be
        // cleared as well, which shows that the call reaches nested directories.
        EXPECT_TRUE(rollback ? dtu_data_changes_rollback_f(tree) : dtu_data_changes_commit_f(tree));
        dtu_data_undo_save_end_f();
        EXPECT_EQ(dtu_data_undo_directory_get_f(tree), nullptr);
        EXPECT_EQ(dtu_data_undo_directory_get_f(branch), nullptr);
        EXPECT_EQ(leaf_values(tree), (std::vector<int32_t>{101, 200})) << rollback;
        EXPECT_EQ(leaf_values(branch), (std::vector<int32_t>{701})) << rollback;
        // A rollback can leave a kept copy where the old leaf was, so the handles are fetched
        // again and not reused.
        a = dt_data_element_hndl_get_f(tree, 0);
        leaf = dt_data_element_hndl_get_f(branch, 0);
    }
}

// A record kept whole comes back exactly as it was, however many actions of the stamp changed
// it: the pass over ordered records that follows an undo or a redo leaves it alone.
TEST_F(Undo, AnOrderedChildKeptWholeTradesPlacesExactly) {
    DT_DATA_HNDL keys = ordered_fixture::make({{5}, {10}, {20}, {30}});
    dt_data_element_hndl_insert_e(tree, keys, -1);
    dtu_data_undo_save_begin_f(12);
    dtu_data_undo_add_f(tree, keys);
    // A gap under the stamp moves the later keys; a key is then written among them without undo.
    DT_SELECTION_TYPE gap = {10, 10, 0, 0};
    const DT_SELECTION_TYPE gap_length = {0, 4, 0, 0};
    dt_data_undoable_insert_e(keys, 12, &gap, nullptr, &gap_length, 0);
    const int32_t data[2] = {7, 0};
    sdt_sparse_data_element_set_f(keys, 12, data);
    dtu_data_undo_save_end_f();
    const std::vector<int32_t> after = ordered_fixture::live_ids(keys);
    ASSERT_EQ(after, (std::vector<int32_t>{5, 12, 14, 24, 34}));

    // Runs both stages with the same stamp: the exchange in the tree, then the undo of the ordered
    // record itself. The record is looked up between them because the exchange may have put a
    // different handle there.
    auto pass = [&] {
        dtu_data_undo_f(tree, 12);
        DT_DATA_HNDL live = dt_data_field_hndl_get_f(tree, ordered_fixture::KIND);
        dt_data_undo(live, 12);
        return ordered_fixture::live_ids(live);
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(pass(), (std::vector<int32_t>{5, 10, 20, 30})) << "undo " << round;
        EXPECT_EQ(pass(), after) << "redo " << round;
    }
}

TEST_F(Undo, FailuresToRecordAnswerFalseAndLeaveTheParentSound) {
    dtu_data_undo_save_begin_f(3);
    // Forces an allocation inside the next call to fail; setting 0 afterwards ends this, so the
    // checks and later calls can allocate again.
    hm_allocation_fail_after(1);
    EXPECT_FALSE(dtu_data_undo_add_f(tree, a));
    hm_allocation_fail_after(0);
    EXPECT_EQ(dtu_data_undo_directory_get_f(tree), nullptr);
    EXPECT_EQ(dt_data_element_count_get_f(tree), 2);
    em_error_reset();

    // With the undo directory already in place, the forced failure now strikes while the child is
    // being recorded. The directory stays but must be left empty, with no half-made entry.
    ASSERT_TRUE(dtu_data_undo_directory_get_or_add_f(tree));
    hm_allocation_fail_after(1);
    EXPECT_FALSE(dtu_data_undo_add_f(tree, b));
    hm_allocation_fail_after(0);
    EXPECT_EQ(dt_data_element_count_get_f(dtu_data_undo_directory_get_f(tree)), 0);
    EXPECT_TRUE(dt_data_verify_f(tree, nullptr));
    em_error_reset();

    // A record that is not a directory cannot hold an undo directory.
    EXPECT_FALSE(dtu_data_undo_add_f(a, b));
    EXPECT_EQ(dtu_data_undo_directory_get_or_add_f(a), nullptr);
    EXPECT_TRUE(dt_data_hndl_validate_f(a, nullptr));
}

TEST_F(Undo, UndoDirectoriesNeverReachAFile) {
    dtu_data_undo_save_begin_f(4);
    dtu_data_undo_add_f(tree, a);
    dtu_data_undo_insert_f(tree, leaf_add(tree, 3, 300));
    dtu_data_undo_save_end_f();
    ASSERT_TRUE(dtu_data_undo_directory_get_f(tree));

    DT_DATA_HNDL read = written_and_read(tree);
    ASSERT_TRUE(read);
    // Two original leaves and the inserted one; the undo directory, a fourth child in memory, is
    // not written.
    EXPECT_EQ(dt_data_element_count_get_f(read), 3);
    EXPECT_EQ(dtu_data_undo_directory_get_f(read), nullptr);
    EXPECT_EQ(leaf_values(read), (std::vector<int32_t>{100, 200, 300}));
    dt_data_dispose(read);
}

TEST_F(Undo, ACopiedUndoDirectoryBroughtBackByUndoStaysOutOfFiles) {
    // The leaf is recorded in its branch, then the branch in the root: the branch's copy
    // carries a copy of the branch's undo directory, which undo puts into the tree.
    DT_DATA_HNDL branch = dt_data_directory_create_f(DT_DATA_KIND_DANCERS_ARRAY);
    dt_data_element_hndl_insert_e(tree, branch, -1);
    DT_DATA_HNDL leaf = leaf_add(branch, 7, 700);
    dtu_data_undo_save_begin_f(8);
    // Recording the leaf first gives the branch an undo directory before the branch is copied, the
    // reverse of the order in the nested test above.
    dtu_data_undo_add_f(branch, leaf);
    dtu_data_undo_add_f(tree, branch);
    value_set(leaf, 701);
    dtu_data_undo_save_end_f();
    dtu_data_undo_f(tree, 8);

    DT_DATA_HNDL shown = dt_data_field_hndl_get_f(tree, DT_DATA_KIND_DANCERS_ARRAY);
    // After the undo the tree shows the copy, with its own undo directory inside. The copied
    // directory must still count as memory only, so the branch read back has just the leaf.
    ASSERT_NE(shown, branch);
    ASSERT_TRUE(dtu_data_undo_directory_get_f(shown));
    EXPECT_EQ(leaf_values(shown), (std::vector<int32_t>{700}));
    DT_DATA_HNDL read = written_and_read(tree);
    ASSERT_TRUE(read);
    EXPECT_EQ(dt_data_element_count_get_f(dt_data_field_hndl_get_f(read, DT_DATA_KIND_DANCERS_ARRAY)), 1);
    dt_data_dispose(read);
}

} // namespace
