// The small containers the view tree is built on, all objects of the class tree: an object
// owning one typed-data record (dtc), an array of fixed-size elements kept in the element
// area of that record (arc), an array of owned objects (oac), a tree node whose children are
// that array (trc), an array of borrowed objects (clc) and an array of rectangles (rac).
// Indexes run from 0 to count - 1; an index outside gives null. Failures are the memory
// manager's, on the error stack; nothing is thrown.
#pragma once

#include <cstdint>

#include "core/object_class.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"

// An object that owns one typed-data record (null until initialised). Its id is the record's.
class dtc_data_class : public obc_object_class {
public:
    // Creates the record of `kind` with `size` bytes of own fields after the 84-byte header, no
    // elements (element kind generic); returns the error state (no record after a failure).
    bool init_data_e(int32_t kind, int32_t size);
    DT_DATA_HNDL data_hndl_get_f() const { return data_hndl_; }
    // Replaces the handle; an earlier one is not disposed.
    void data_hndl_set(DT_DATA_HNDL record) { data_hndl_ = record; }
    // The record's size field; 0 without a record.
    int32_t size_get_f() const;
    // The record header's id (0 without a record); setting it needs the record.
    int32_t id_get_f() const { return dt_data_id_get_f(data_hndl_); }
    void id_set(int32_t id);

    // Disposes the record, then the object.
    void dispose() override;
    // Lock and unlock the record (counted); answer the object.
    dtc_data_class* lock() override;
    dtc_data_class* unlock() override;

private:
    DT_DATA_HNDL data_hndl_{};
};

// Fixed-size elements in the element area of the object's own record; element i lies at
// fixed_size + i x element_size.
class arc_array_class : public dtc_data_class {
public:
    // A header-only record of `kind` and `id` for elements of `element_size` bytes, none yet;
    // returns the error state (nothing stored after a failure).
    bool init_array_e(int32_t kind, int32_t id, int32_t element_size);
    // 0 <= index < count.
    virtual bool index_valid_f(int32_t index);
    // The element's address (valid until the record is resized); null for an invalid index.
    void* element_ptr_get_f(int32_t index);
    int32_t element_size_get_f() const { return dt_data_element_size_get_f(data_hndl_get_f()); }
    // 0 without a record.
    int32_t element_count_get_f() const { return dt_data_element_count_get_f(data_hndl_get_f()); }
    // Resizes to `count` elements (new ones hold stale bytes); negative changes nothing.
    // Returns the error state.
    bool element_count_set_e(int32_t count);
    // Copies one element over element `index`; nothing for an invalid index.
    void element_set(const void* element, int32_t index);
    // Inserts one element before `index` (-1 appends), copied from `element` when not null.
    // Returns the error state.
    bool element_add(const void* element, int32_t index);
    bool element_append(const void* element) { return element_add(element, -1); }
    // Removes element `index`, closing the gap; returns the error state.
    bool element_delete(int32_t index);

    // A new array of `count` elements; null (nothing left behind) after an error.
    static arc_array_class* new_array_f(int32_t kind, int32_t id, int32_t element_size, int32_t count);
};

// An array of objects it owns, in a record of kind 'ARC ' and id 0 whose elements are the
// object pointers (memory only, never written to a file, so a pointer is held whole).
class oac_object_array_class : public arc_array_class {
public:
    static constexpr int32_t kKind = fourcc("ARC ");

    // Returns the error state.
    bool init_object_array_e();
    // The object at index; null for an invalid index.
    obc_object_class* element_get_f(int32_t index);
    // The first index holding the object; -1 when absent.
    int32_t element_index_get_f(const obc_object_class* object);
    // Stores the object (the array owns it from then on) before index (-1 appends); returns
    // the error state.
    bool element_add(obc_object_class* object, int32_t index);
    bool element_append(obc_object_class* object) { return element_add(object, -1); }
    // Removes the object's first slot without disposing it; its former index, -1 when absent.
    int32_t element_detach(const obc_object_class* object);
    // Takes the object out of its slot, then disposes it (when not null).
    virtual void element_dispose(int32_t index);

    // Disposes the objects first to last (each out of the array before it goes), then the
    // record and the object.
    void dispose() override;
};

// A tree node: its children are its object array (owned); its parent is a plain pointer.
class trc_tree_class : public oac_object_array_class {
public:
    // Returns the error state.
    bool init_tree_e() { return init_object_array_e(); }
    trc_tree_class* parent_get_f() const { return parent_; }
    void parent_set(trc_tree_class* node) { parent_ = node; }
    // The node without a parent above this one (this node for a root).
    trc_tree_class* root_get_f();
    // Appends the child; after an error the child's parent is left as it was. Returns the
    // error state.
    virtual bool child_add_e(trc_tree_class* child);
    int32_t child_count_get_f() const { return element_count_get_f(); }
    // Null for an invalid index.
    trc_tree_class* child_get_f(int32_t index);
    // Removes the child's slot (not disposing it) and clears its parent.
    void child_detach(trc_tree_class* child);
    // Leaves the parent's array; nothing for a root.
    void detach();
    // Index among the parent's children; -1 for a root.
    int32_t index_get_f();
    // Whether node lies below this node (depth first in child order).
    bool descendent_check_f(const trc_tree_class* node);
    // The first child (in child order) whose record id is `id`; null when none.
    trc_tree_class* child_find_by_id_f(int32_t id);

    // Detaches from the parent, then disposes the subtree and the node.
    void dispose() override;

private:
    trc_tree_class* parent_{};
};

// An object array whose objects are borrowed: the list never disposes them.
class clc_control_list_class : public oac_object_array_class {
public:
    // A new list; returned even when its record could not be made (the error stays on the
    // stack); null only when the object itself could not be allocated.
    static clc_control_list_class* control_list_create_f();
    // An empty list record (kind 'ARC ', id 0, 4-byte elements). Returns the error state.
    bool init_control_list_e() { return init_object_array_e(); }
    // Only removes the slot.
    void element_dispose(int32_t index) override;
};

// Arrays of rectangles: plain arrays of 8-byte gm_2d_rect_type elements (no class of their own
// at run time).
struct rac_rect_array_class {
    // An array of `count` rectangles in a record of kind 0 and id 0; null after an error.
    static arc_array_class* rect_array_create_f(int32_t count);
};
