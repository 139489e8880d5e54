/*
 * Tests a doubly linked list whose nodes carry the links themselves and which has no separate list
 * object. Inserting and removing answer the head of the resulting list, and callers must keep that
 * answer because the head can change.
 */
#include "core/linked_list_class.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class LinkedList : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto*& n : nodes) {
            n = new llc_linked_list_class;
            n->list_init();
        }
    }
    // The fixture owns the four nodes, linked or not, so a test may unlink them but must not
    // dispose of them.
    void TearDown() override {
        for (auto* n : nodes) n->dispose();
    }
    // The nodes from head on, as indexes into `nodes`.
    std::vector<int> order(llc_linked_list_class* head) {
        std::vector<int> out;
        for (llc_linked_list_class* n = head; n; n = n->next_get_f()) {
            for (int i = 0; i < 4; ++i)
                if (nodes[i] == n) out.push_back(i);
            // Each forward link is checked against its back link, so every order comparison also
            // verifies the previous pointers.
            if (n->next_get_f()) {
                EXPECT_EQ(n->next_get_f()->previous_get_f(), n);
            }
        }
        return out;
    }
    llc_linked_list_class* nodes[4]{};
};

TEST_F(LinkedList, InsertsByPredecessorAndPosition) {
    llc_linked_list_class* head = nodes[0];
    head = nodes[1]->insert_after_element_f(head, nodes[0]);
    EXPECT_EQ(order(head), (std::vector<int>{0, 1}));
    EXPECT_EQ(nodes[1]->insert_after_element_f(head, nodes[1]), head) << "after itself: nothing";
    head = nodes[2]->insert_at_position_f(head, 5);
    EXPECT_EQ(order(head), (std::vector<int>{0, 1, 2})) << "past the end appends";
    // Position 0 puts the node before the old head, so the answer is now node 3.
    head = nodes[3]->insert_at_position_f(head, 0);
    EXPECT_EQ(order(head), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(nodes[2]->head_get_f(), nodes[3]);
    EXPECT_EQ(nodes[3]->end_get_f(), nodes[2]);
    EXPECT_EQ(head->indexed_element_get_f(0), head);
    // A negative index is treated as 0, while an index equal to the length, 4 here, answers null.
    EXPECT_EQ(head->indexed_element_get_f(-2), head);
    EXPECT_EQ(head->indexed_element_get_f(2), nodes[1]);
    EXPECT_EQ(head->indexed_element_get_f(4), nullptr);
}

TEST_F(LinkedList, RemovingAnswersTheHeadOfWhatRemains) {
    llc_linked_list_class* head = nodes[0];
    head = nodes[1]->insert_at_position_f(head, 1);
    head = nodes[2]->insert_at_position_f(head, 2);
    EXPECT_EQ(nodes[1]->remove_f(), nodes[0]);
    // A removed node must lose both links, or it would still lead into the list it left.
    EXPECT_EQ(nodes[1]->next_get_f(), nullptr);
    EXPECT_EQ(nodes[1]->previous_get_f(), nullptr);
    EXPECT_EQ(order(head), (std::vector<int>{0, 2}));
    EXPECT_EQ(nodes[0]->remove_f(), nodes[2]) << "removing the head answers the second node";
    EXPECT_EQ(nodes[2]->remove_f(), nullptr) << "a one-node list leaves nothing";
}

} // namespace
