/*
 * Exercises the container objects built over data records: plain data, arrays, object arrays,
 * control lists and trees. The helper objects write their names into a log owned by the fixture,
 * so a test can compare who was disposed, and in what order, with the expected list. Objects are
 * made with new or a factory and end through dispose(), and calls that can fail return true on
 * error. Some tests arm an allocation failure; the fixture disarms it and clears the error state
 * afterwards.
 */
#include "dt_data/container_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_manager.h"
#include "host/memory/memory.h"

namespace {

// An object that writes its name into a log when disposed.
class logged : public obc_object_class {
public:
    static logged* make(std::vector<std::string>* log, std::string name) {
        logged* o = new logged;
        o->log_ = log;
        o->name_ = std::move(name);
        return o;
    }
    void dispose() override {
        log_->push_back(name_);
        obc_object_class::dispose();
    }

private:
    std::vector<std::string>* log_{};
    std::string name_;
};

// A tree node that logs its disposal and whether it still stood in its parent's array then.
class node : public trc_tree_class {
public:
    static node* make(std::vector<std::string>* log, std::string name, int32_t id = 0) {
        node* n = new node;
        EXPECT_FALSE(n->init_tree_e());
        n->id_set(id);
        n->log_ = log;
        n->name_ = std::move(name);
        return n;
    }
    void dispose() override {
        // A root has no parent, so the parent is tested before its array is searched. The expected
        // logs carry no "(still listed)", which requires a child to be out of its parent's array
        // before its own dispose runs.
        const bool listed = parent_get_f() && parent_get_f()->element_index_get_f(this) >= 0;
        // Logged before the base dispose goes on to the children, so a parent's name comes ahead
        // of theirs.
        log_->push_back(name_ + (listed ? " (still listed)" : ""));
        trc_tree_class::dispose();
    }

private:
    std::vector<std::string>* log_{};
    std::string name_;
};

class Containers : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        // Zero disarms the failure even when an ASSERT left the test early; otherwise it could hit
        // an allocation of the next test.
        hm_allocation_fail_after(0);
        em_error_reset();
    }
    // Helper objects keep a pointer to this log. GoogleTest builds a new fixture for each test, so
    // it starts empty.
    std::vector<std::string> log;
};

TEST_F(Containers, ObjectsStartZeroFilledAndAFailedAllocationGivesNull) {
    arc_array_class* array = new arc_array_class;
    ASSERT_NE(array, nullptr);
    EXPECT_FALSE(array->data_hndl_get_f());
    EXPECT_EQ(array->element_count_get_f(), 0) << "no record yet";
    EXPECT_EQ(array->element_ptr_get_f(0), nullptr);
    EXPECT_EQ(array->lock(), array);
    array->dispose(); // a never-initialised object disposes too

    // With 1 the very next allocation fails, here the object itself: new yields null instead of
    // throwing, and the error is recorded.
    hm_allocation_fail_after(1);
    EXPECT_EQ(new trc_tree_class, nullptr);
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(Containers, DataObjectsOwnARecordOfTheirKindAndSize) {
    dtc_data_class* data = new dtc_data_class;
    ASSERT_FALSE(data->init_data_e(fourcc("TEST"), 16));
    EXPECT_EQ(dt_data_kind_get_f(data->data_hndl_get_f()), fourcc("TEST"));
    // The size given to init_data_e leaves out the header, which size_get_f includes.
    EXPECT_EQ(data->size_get_f(), 16 + DT_DATA_HEADER_SIZE);
    data->id_set(7);
    EXPECT_EQ(data->id_get_f(), 7);
    data->lock();
    EXPECT_EQ((*data->data_hndl_get_f())->locked_count, 1);
    data->unlock();
    EXPECT_EQ((*data->data_hndl_get_f())->locked_count, 0);
    data->dispose();
}

TEST_F(Containers, ArraysAddDeleteAndRefuseIndexesOutside) {
    arc_array_class* array = arc_array_class::new_array_f(fourcc("ARRY"), 3, 4, 0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->id_get_f(), 3);
    for (int32_t v : {10, 30}) EXPECT_FALSE(array->element_append(&v));
    int32_t twenty = 20;
    // Inserting at index 1 shifts 30 up, giving 10, 20, 30, which the loop checks as 10 * (i + 1).
    EXPECT_FALSE(array->element_add(&twenty, 1));
    ASSERT_EQ(array->element_count_get_f(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(*static_cast<int32_t*>(array->element_ptr_get_f(i)), 10 * (i + 1));
    EXPECT_EQ(array->element_ptr_get_f(-1), nullptr);
    EXPECT_EQ(array->element_ptr_get_f(3), nullptr);

    int32_t forty = 40;
    array->element_set(&forty, 0);
    array->element_set(&forty, 3); // outside: nothing
    // Removes the 20 and closes the gap: 40, 20, 30 becomes 40, 30.
    EXPECT_FALSE(array->element_delete(1));
    EXPECT_EQ(array->element_count_get_f(), 2);
    EXPECT_EQ(*static_cast<int32_t*>(array->element_ptr_get_f(0)), 40);
    EXPECT_EQ(*static_cast<int32_t*>(array->element_ptr_get_f(1)), 30);
    EXPECT_FALSE(array->element_count_set_e(-1));
    EXPECT_EQ(array->element_count_get_f(), 2) << "a negative count changes nothing";
    array->dispose();

    arc_array_class* rects = rac_rect_array_class::rect_array_create_f(5);
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(rects->element_count_get_f(), 5);
    EXPECT_EQ(rects->element_size_get_f(), 8);
    rects->dispose();

    hm_allocation_fail_after(1);
    EXPECT_EQ(arc_array_class::new_array_f(0, 0, 8, 5), nullptr);
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(Containers, ObjectArraysOwnTheirObjectsAndDisposeThemFirstToLast) {
    oac_object_array_class* array = new oac_object_array_class;
    ASSERT_FALSE(array->init_object_array_e());
    EXPECT_EQ(dt_data_kind_get_f(array->data_hndl_get_f()), fourcc("ARC "));
    logged* a = logged::make(&log, "a");
    for (logged* o : {a, logged::make(&log, "b"), logged::make(&log, "c")}) EXPECT_FALSE(array->element_append(o));
    EXPECT_FALSE(array->element_add(a, 3)); // held twice
    EXPECT_EQ(array->element_index_get_f(a), 0) << "the lower index";
    EXPECT_EQ(array->element_get_f(4), nullptr);
    // Detaching takes out the lowest occurrence and returns its index: a, b, c, a becomes b, c, a
    // (0), then b, c (2), then nothing is found (-1).
    EXPECT_EQ(array->element_detach(a), 0);
    EXPECT_EQ(array->element_count_get_f(), 3);
    EXPECT_EQ(array->element_detach(a), 2);
    EXPECT_EQ(array->element_detach(a), -1);
    EXPECT_TRUE(log.empty()) << "detaching disposes nothing";
    // Held once again, now at the end, so the array disposes it exactly once and last.
    EXPECT_FALSE(array->element_append(a));
    array->dispose();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(Containers, ControlListsNeverDisposeTheirObjects) {
    clc_control_list_class* list = clc_control_list_class::control_list_create_f();
    ASSERT_NE(list, nullptr);
    logged* a = logged::make(&log, "a");
    list->element_append(a);
    // Only the list's entry goes; the object stays alive and can be appended again.
    list->element_dispose(0);
    EXPECT_EQ(list->element_count_get_f(), 0);
    list->element_append(a);
    list->dispose();
    EXPECT_TRUE(log.empty());
    // The list never owned the object, so the test must dispose it.
    a->dispose();
}

TEST_F(Containers, TreesKnowTheirParentsAndDisposeDepthFirstOutOfTheirParents) {
    node* root = node::make(&log, "root");
    node* a = node::make(&log, "a", 1);
    node* b = node::make(&log, "b", 2);
    // Shares id 2 with b on purpose, to show that the search by id looks at direct children only.
    node* a1 = node::make(&log, "a1", 2);
    ASSERT_FALSE(root->child_add_e(a));
    ASSERT_FALSE(root->child_add_e(b));
    ASSERT_FALSE(a->child_add_e(a1));
    EXPECT_EQ(a1->root_get_f(), root);
    EXPECT_EQ(b->index_get_f(), 1);
    EXPECT_EQ(root->index_get_f(), -1);
    EXPECT_TRUE(root->descendent_check_f(a1));
    EXPECT_FALSE(a->descendent_check_f(b));
    EXPECT_EQ(root->child_find_by_id_f(2), b) << "a grandchild with the id is not a child";
    EXPECT_EQ(root->child_find_by_id_f(9), nullptr);
    EXPECT_EQ(root->child_get_f(2), nullptr);

    b->detach();
    EXPECT_EQ(b->parent_get_f(), nullptr);
    EXPECT_EQ(root->child_count_get_f(), 1);
    root->detach(); // a root: nothing
    // Back in the tree, b is disposed with the root, after a and its subtree.
    ASSERT_FALSE(root->child_add_e(b));

    // A child that cannot be added keeps its parent unset.
    node* c = node::make(&log, "c");
    hm_allocation_fail_after(1);
    EXPECT_TRUE(root->child_add_e(c));
    EXPECT_EQ(c->parent_get_f(), nullptr);
    hm_allocation_fail_after(0);
    em_error_reset();

    root->dispose();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "a", "a1", "b"}));
    // The failed add left c outside the tree, so root's dispose did not reach it.
    c->dispose();
}

} // namespace
