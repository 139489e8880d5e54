/*
 * Each edit relinks a node's own pointers and its neighbours', then answers the list's head, which
 * the caller must store because no separate list object holds it. A node has to be out of any list
 * before insertion, since its old neighbours are not updated.
 */
#include "core/linked_list_class.h"

void llc_linked_list_class::list_init() {
    next_ = nullptr;
    previous_ = nullptr;
}

llc_linked_list_class* llc_linked_list_class::head_get_f() {
    llc_linked_list_class* node = this;
    while (node->previous_) node = node->previous_;
    return node;
}

llc_linked_list_class* llc_linked_list_class::end_get_f() {
    llc_linked_list_class* node = this;
    while (node->next_) node = node->next_;
    return node;
}

llc_linked_list_class* llc_linked_list_class::indexed_element_get_f(int16_t n) {
    llc_linked_list_class* node = this;
    for (int16_t i = 0; i < n && node; ++i) node = node->next_;
    return node;
}

llc_linked_list_class* llc_linked_list_class::insert_after_element_f(llc_linked_list_class* head,
                                                                     llc_linked_list_class* predecessor) {
    if (predecessor == this) return head;
    if (!predecessor) {
        previous_ = nullptr;
        next_ = head;
        if (head) head->previous_ = this;
        return this;
    }
    next_ = predecessor->next_;
    previous_ = predecessor;
    if (next_) next_->previous_ = this;
    predecessor->next_ = this;
    return head;
}

llc_linked_list_class* llc_linked_list_class::insert_at_position_f(llc_linked_list_class* head, int16_t position) {
    if (position <= 0 || !head) return insert_after_element_f(head, nullptr);
    llc_linked_list_class* predecessor = head;
    // Stops at the last node when the list is too short: with three nodes, positions 3 and 9 both
    // append.
    for (int16_t i = 1; i < position && predecessor->next_; ++i) predecessor = predecessor->next_;
    return insert_after_element_f(head, predecessor);
}

llc_linked_list_class* llc_linked_list_class::remove_f() {
    // The head is worked out before the links change; removing the first node makes its successor
    // the head.
    llc_linked_list_class* head = previous_ ? head_get_f() : next_;
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    list_init();
    return head;
}
