/*
 * Wraps a typed-data record in layered container objects: the base object holds the record's
 * handle, the array layer turns index calls into element operations on that record, and the object
 * array stores object pointers as its elements. The tree layer adds a parent pointer and keeps it
 * in step with the child slots as children are added and detached. Disposal runs from the most
 * derived class down: a node leaves its parent, its children go one by one, then the record and
 * the object. An init call has to make the record first, since without one the count is 0 and
 * nothing can be added.
 */
#include "dt_data/container_classes.h"

#include <cstring>

#include "core/error_manager.h"

// ---- dtc_data_class ----

bool dtc_data_class::init_data_e(int32_t kind, int32_t size) {
    // The header is added here, so size counts only the caller's own bytes: with the 84-byte
    // header, 16 gives a fixed part of 100 bytes.
    data_hndl_ = dt_data_create_without_template_f(kind, size + DT_DATA_HEADER_SIZE, 0, DT_ELEMENT_KIND_GENERIC);
    return em_error_occurred_f();
}

int32_t dtc_data_class::size_get_f() const { return data_hndl_ ? (*data_hndl_)->size : 0; }

void dtc_data_class::id_set(int32_t id) {
    if (data_hndl_) dt_data_id_set(data_hndl_, id);
}

void dtc_data_class::dispose() {
    // dt_data_dispose ignores a null handle, so an object that was never initialised passes
    // through here too.
    dt_data_dispose(data_hndl_);
    data_hndl_ = DT_DATA_HNDL();
    obc_object_class::dispose();
}

dtc_data_class* dtc_data_class::lock() {
    dt_data_lock(data_hndl_);
    return this;
}

dtc_data_class* dtc_data_class::unlock() {
    dt_data_unlock(data_hndl_);
    return this;
}

// ---- arc_array_class ----

bool arc_array_class::init_array_e(int32_t kind, int32_t id, int32_t element_size) {
    DT_DATA_HNDL record =
        dt_data_create_without_template_f(kind, DT_DATA_HEADER_SIZE, element_size, DT_ELEMENT_KIND_GENERIC);
    if (record) {
        dt_data_id_set(record, id);
        data_hndl_set(record);
    }
    return em_error_occurred_f();
}

bool arc_array_class::index_valid_f(int32_t index) { return index >= 0 && index < element_count_get_f(); }

void* arc_array_class::element_ptr_get_f(int32_t index) {
    // dt_data_element_index_ptr_get_f is plain arithmetic without a range check, so the index must
    // be tested first. Without a record the count is 0 and no index passes.
    if (!index_valid_f(index)) return nullptr;
    return dt_data_element_index_ptr_get_f(data_hndl_get_f(), index);
}

bool arc_array_class::element_count_set_e(int32_t count) {
    if (!data_hndl_get_f() || count < 0) return em_error_occurred_f();
    return dt_data_element_count_set_e(data_hndl_get_f(), count);
}

void arc_array_class::element_set(const void* element, int32_t index) {
    if (void* slot = element_ptr_get_f(index)) std::memcpy(slot, element, size_t(element_size_get_f()));
}

bool arc_array_class::element_add(const void* element, int32_t index) {
    if (!data_hndl_get_f()) return em_error_occurred_f();
    // index_valid_f is not asked here because the count itself is a legal position and -1 means
    // the end; dt_data_element_allocate_e turns down other positions.
    return dt_data_elements_insert_e(data_hndl_get_f(), element, index, 1);
}

bool arc_array_class::element_delete(int32_t index) {
    // dt_data_element_delete_e reads -1 as the last element, so this check keeps the -1 of a
    // failed search from deleting it.
    if (!index_valid_f(index)) return em_error_occurred_f();
    return dt_data_element_delete_e(data_hndl_get_f(), index);
}

arc_array_class* arc_array_class::new_array_f(int32_t kind, int32_t id, int32_t element_size, int32_t count) {
    arc_array_class* array = new arc_array_class;
    if (!array) return nullptr;
    // Both steps answer the error state, so an error pending from before the call also ends in
    // null.
    if (array->init_array_e(kind, id, element_size) || array->element_count_set_e(count)) {
        array->dispose();
        return nullptr;
    }
    return array;
}

// ---- oac_object_array_class ----

bool oac_object_array_class::init_object_array_e() {
    return init_array_e(kKind, 0, int32_t(sizeof(obc_object_class*)));
}

obc_object_class* oac_object_array_class::element_get_f(int32_t index) {
    void* slot = element_ptr_get_f(index);
    if (!slot) return nullptr;
    obc_object_class* object = nullptr;
    // The slots start 84 bytes into the record, which is no multiple of 8, so the pointer is
    // copied out bytewise.
    std::memcpy(&object, slot, sizeof object);
    return object;
}

int32_t oac_object_array_class::element_index_get_f(const obc_object_class* object) {
    const int32_t count = element_count_get_f();
    for (int32_t i = 0; i < count; ++i)
        if (element_get_f(i) == object) return i;
    return -1;
}

bool oac_object_array_class::element_add(obc_object_class* object, int32_t index) {
    return arc_array_class::element_add(&object, index);
}

int32_t oac_object_array_class::element_detach(const obc_object_class* object) {
    const int32_t index = element_index_get_f(object);
    if (index >= 0) element_delete(index);
    return index;
}

void oac_object_array_class::element_dispose(int32_t index) {
    // The pointer must be read before its slot is deleted, as the slot is the only place here that
    // names the object.
    obc_object_class* object = element_get_f(index);
    element_delete(index);
    if (object) object->dispose();
}

void oac_object_array_class::dispose() {
    // Slot 0 each time: an object being disposed no longer finds itself in the array.
    const int32_t count = element_count_get_f();
    // The count is taken once because each pass shortens the array. element_dispose is virtual, so
    // a derived list decides what becomes of its objects.
    for (int32_t i = 0; i < count; ++i) element_dispose(0);
    arc_array_class::dispose();
}

// ---- trc_tree_class ----

trc_tree_class* trc_tree_class::root_get_f() {
    trc_tree_class* node = this;
    while (node->parent_) node = node->parent_;
    return node;
}

bool trc_tree_class::child_add_e(trc_tree_class* child) {
    // With an error pending nothing is inserted and true comes back. The child must have left any
    // former parent beforehand, as its old slot is not touched here.
    if (element_append(child)) return true;
    child->parent_ = this;
    return false;
}

trc_tree_class* trc_tree_class::child_get_f(int32_t index) {
    return static_cast<trc_tree_class*>(element_get_f(index));
}

void trc_tree_class::child_detach(trc_tree_class* child) {
    if (!child) return;
    element_detach(child);
    // A child whose parent was meanwhile set to another node keeps that parent.
    if (child->parent_ == this) child->parent_ = nullptr;
}

void trc_tree_class::detach() {
    if (parent_) parent_->child_detach(this);
}

int32_t trc_tree_class::index_get_f() { return parent_ ? parent_->element_index_get_f(this) : -1; }

bool trc_tree_class::descendent_check_f(const trc_tree_class* node) {
    const int32_t count = child_count_get_f();
    for (int32_t i = 0; i < count; ++i) {
        trc_tree_class* child = child_get_f(i);
        if (child == node || (child && child->descendent_check_f(node))) return true;
    }
    return false;
}

trc_tree_class* trc_tree_class::child_find_by_id_f(int32_t id) {
    const int32_t count = child_count_get_f();
    for (int32_t i = 0; i < count; ++i) {
        trc_tree_class* child = child_get_f(i);
        if (child && child->id_get_f() == id) return child;
    }
    return nullptr;
}

void trc_tree_class::dispose() {
    // Leaving the parent's array first means the parent cannot dispose this node a second time.
    detach();
    oac_object_array_class::dispose();
}

// ---- clc_control_list_class ----

clc_control_list_class* clc_control_list_class::control_list_create_f() {
    clc_control_list_class* list = new clc_control_list_class;
    if (list) list->init_control_list_e();
    return list;
}

// The inherited dispose calls this for each slot, which is why the objects outlive the list.
void clc_control_list_class::element_dispose(int32_t index) { element_delete(index); }

// ---- rac_rect_array_class ----

arc_array_class* rac_rect_array_class::rect_array_create_f(int32_t count) {
    return arc_array_class::new_array_f(0, 0, int32_t(sizeof(gm_2d_rect_type)), count);
}
