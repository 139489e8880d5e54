// An intrusive doubly linked list node. A list is known by its head (the node whose previous
// is null); it is started by list_init on its first node, and the insertions are given the
// head of a non-empty list.
#pragma once

#include <cstdint>

#include "core/object_class.h"

class llc_linked_list_class : public obc_object_class {
public:
    // Next and previous null: a one-node list.
    void list_init();
    llc_linked_list_class* next_get_f() const { return next_; }
    llc_linked_list_class* previous_get_f() const { return previous_; }
    // Follows previous links to the head, next links to the last node.
    llc_linked_list_class* head_get_f();
    llc_linked_list_class* end_get_f();
    // From this node, n next links on; null when the list ends first; n <= 0 gives this node.
    llc_linked_list_class* indexed_element_get_f(int16_t n);
    // Links this node directly after `predecessor`, or in front of `head` when predecessor is
    // null; answers the head of the resulting list. After itself changes nothing.
    llc_linked_list_class* insert_after_element_f(llc_linked_list_class* head, llc_linked_list_class* predecessor);
    // Position 0 links it in front of head, else after node position - 1 from head (after the
    // last node when the list is shorter); answers the new head.
    llc_linked_list_class* insert_at_position_f(llc_linked_list_class* head, int16_t position);
    // Unlinks this node (its neighbours joined) and clears its links; answers the head of what
    // remains (null when this was the only node).
    llc_linked_list_class* remove_f();

private:
    llc_linked_list_class* next_{};
    llc_linked_list_class* previous_{};
};
