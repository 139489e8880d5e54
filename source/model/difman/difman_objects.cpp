// Objects, connectors and constraints of the constraint solver; the world and the solving
// steps are in difman.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "difman/difman.h"

namespace {

void dfm_block_free(void* block) { mm_pointer_dispose(static_cast<char*>(block)); }

// A copy of length bytes in *copy (null for none); false when memory fails.
bool dfm_data_copy(const void* data, int32_t length, void** copy) {
    *copy = nullptr;
    // Having nothing to copy counts as success, so passing null data or a length of 0 to
    // dfm_connector_data clears the data it held.
    if (!data || length <= 0) return true;
    *copy = mm_pointer_create(length);
    if (!*copy) return false;
    std::memcpy(*copy, data, static_cast<size_t>(length));
    return true;
}

int16_t dfm_connector_dimension(CONN_TYPE type) { return type == CONN_SCALAR ? 1 : 3; }

// The block's Jacobian at its current inputs.
const smx* dfm_block_jacobian(fblock* block) {
    // The value comes first because it pulls the sources' values into the input slots;
    // dfm_fb_eval_jac does not, so the Jacobian function would otherwise read stale inputs.
    dfm_fb_eval(block, nullptr);
    dfm_fb_eval_jac(block);
    return block->jacobian;
}

} // namespace

// Objects --------------------------------------------------------------------------------------

dfm_physobj* dfm_create_obj(dfm_state_len_function state_len, dfm_get_state_function get_state,
                            dfm_set_state_function set_state, dfm_get_imass_function get_imass,
                            dfm_get_limits_function get_limits) {
    if (!state_len || !get_state || !set_state || !get_imass) {
        em_error_report_with_string(
            "A constraint-solver object needs its state length, state and inverse-mass "
            "functions");
        return nullptr;
    }
    auto* object = reinterpret_cast<dfm_physobj*>(mm_pointer_create_clear_f(sizeof(dfm_physobj)));
    if (!object) return nullptr;
    object->state_len = state_len;
    object->get_state = get_state;
    object->set_state = set_state;
    object->get_imass = get_imass;
    object->get_limits = get_limits;
    return object;
}

int16_t dfm_obj_state_len(dfm_physobj* object) { return object->state_len(object); }

void dfm_obj_getstate(dfm_physobj* object, float* out) { object->get_state(object, out); }

void dfm_obj_getimass(dfm_physobj* object, float* out) { object->get_imass(object, out); }

// Without a limits function both arrays stay as the caller filled them, so they need default
// bounds beforehand.
void dfm_obj_getlimits(dfm_physobj* object, float* lower, float* upper) {
    if (object->get_limits) object->get_limits(object, lower, upper);
}

// Turns the object's own variable number into one counted from the object's index: with index 6,
// variable 2 becomes 8. dfm_connector_jacobian shifts its columns by the same index.
int16_t dfm_obj_index(const dfm_physobj* object, int16_t i) { return static_cast<int16_t>(i + object->index); }

void dfm_obj_setdata(dfm_physobj* object, void* data) { object->data = data; }

void* dfm_obj_getdata(const dfm_physobj* object) { return object->data; }

// Gives each connector's block k more input slots, since a connector has one slot per state
// variable of its object. dfm_update runs once all connectors have their new width.
bool dfm_obj_addvars(dfm_physobj* object, int16_t k) {
    for (int16_t i = 0; i < object->connector_count; ++i)
        if (!dfm_connector_addvars(object->connectors[i], k)) return false;
    dfm_update();
    return true;
}

// dfm_rem_obj runs while the object is still whole. Each dfm_free_connector call then lowers
// connector_count, which ends the loop; going from the last connector saves moving the others
// down.
void dfm_free_obj(dfm_physobj* object) {
    if (!object) return;
    dfm_rem_obj(object);
    while (object->connector_count > 0) dfm_free_connector(object->connectors[object->connector_count - 1]);
    dfm_block_free(object->connectors);
    dfm_block_free(object);
}

// Connectors -----------------------------------------------------------------------------------

dfm_connector* dfm_create_connector(dfm_physobj* object, CONN_TYPE type, dfm_fb_eval_function eval,
                                    dfm_fb_jacobian_function jacobian_fn) {
    if (type != CONN_SCALAR && type != CONN_POINT && type != CONN_FRAME_POINT) {
        em_error_report_with_string("A connector is of type 1, 2 or 3, not %d", type);
        return nullptr;
    }
    if (object->connector_count == INT16_MAX) {
        em_error_report_with_string("An object has at most %d connectors", INT16_MAX);
        return nullptr;
    }
    const int16_t length = std::max<int16_t>(dfm_obj_state_len(object), 0);
    auto* connector = reinterpret_cast<dfm_connector*>(mm_pointer_create_clear_f(sizeof(dfm_connector)));
    if (!connector) return nullptr;
    connector->block = dfm_fb_create(length, dfm_connector_dimension(type));
    // When the block could not be made the list isn't touched, so a null list stands for either
    // failure. The object's own fields change after the check below.
    auto* list = connector->block ? reinterpret_cast<dfm_connector**>(mm_pointer_realloc(
                                        reinterpret_cast<char*>(object->connectors),
                                        (object->connector_count + 1) * int32_t{sizeof(dfm_connector*)}))
                                  : nullptr;
    if (!list) {
        dfm_fb_free(connector->block);
        dfm_block_free(connector);
        return nullptr;
    }
    object->connectors = list;
    list[object->connector_count++] = connector;
    connector->type = type;
    connector->object = object;
    dfm_fb_set_eval(connector->block, eval, jacobian_fn);
    return connector;
}

bool dfm_connector_addvars(dfm_connector* connector, int16_t k) { return dfm_fb_add_inputs(connector->block, k); }

// The copy is made before the old data is freed, so a failed allocation keeps the old data. The
// block must then get the new pointer, and the touch makes it and the constraints it feeds
// evaluate again.
bool dfm_connector_data(dfm_connector* connector, int32_t length, const void* data) {
    void* copy;
    if (!dfm_data_copy(data, length, &copy)) return false;
    dfm_block_free(connector->data);
    connector->data = copy;
    dfm_fb_setdata(connector->block, copy);
    dfm_fb_touch(connector->block);
    return true;
}

// Moves the block's Jacobian from the object's own columns to the matrix's: with index 6, local
// column 2 goes to column 8. Values are copied for the listed blocks alone, so a Jacobian function
// has to add a block for what it writes.
void dfm_connector_jacobian(dfm_connector* connector, smx* matrix) {
    sparse_zero(matrix);
    const smx* g = dfm_block_jacobian(connector->block);
    const int32_t shift = connector->object->index;
    for (int16_t i = 0; i < g->block_count; ++i) {
        const sblk& b = g->blocks[i];
        for (int32_t r = b.row; r < b.row + b.nrows && r < matrix->rows; ++r)
            for (int32_t c = b.col; c < b.col + b.ncols && c + shift < matrix->cols; ++c)
                matrix->data[r * matrix->cols + c + shift] = g->data[r * g->cols + c];
        const sblk moved{b.row, static_cast<int16_t>(b.col + shift), b.nrows, b.ncols};
        sparse_add_block(matrix, &moved);
    }
}

// Removing the pointer moves later connectors down in their order. The list keeps its memory, and
// the next dfm_create_connector resizes it from the new count. Freeing the block also cuts its
// links to the constraint blocks it feeds.
void dfm_free_connector(dfm_connector* connector) {
    if (!connector) return;
    dfm_physobj* object = connector->object;
    dfm_connector** end = object->connectors + object->connector_count;
    object->connector_count =
        static_cast<int16_t>(std::remove(object->connectors, end, connector) - object->connectors);
    dfm_fb_free(connector->block);
    dfm_block_free(connector->data);
    dfm_block_free(connector);
}

// Constraints ----------------------------------------------------------------------------------

dfm_constraint* dfm_create_constraint(int16_t count, dfm_connector* const* connectors, int16_t dimension,
                                      const void* data, int32_t length, dfm_fb_eval_function eval,
                                      dfm_fb_jacobian_function jacobian_fn) {
    const bool connected = count >= 1 && count <= 2 && connectors && connectors[0] && (count == 1 || connectors[1]);
    if (!connected || dimension < 1 || dimension > DFM_FB_MAX_DIMENSION) {
        em_error_report_with_string("A constraint joins one or two connectors in 1 to %d values", DFM_FB_MAX_DIMENSION);
        return nullptr;
    }
    auto* constraint = reinterpret_cast<dfm_constraint*>(mm_pointer_create_clear_f(sizeof(dfm_constraint)));
    if (!constraint) return nullptr;
    int16_t width = 0;
    for (int16_t j = 0; j < count; ++j)
        width = static_cast<int16_t>(width + dfm_connector_dimension(connectors[j]->type));
    bool made = (constraint->block = dfm_fb_create(count, dimension)) != nullptr;
    if (made) {
        // One Jacobian column per connector value, not per slot.
        sparse_free(constraint->block->jacobian);
        made = (constraint->block->jacobian = sparse_create(dimension, width)) != nullptr;
    }
    made = made && dfm_data_copy(data, length, &constraint->data);
    for (int16_t j = 0; made && j < count; ++j) {
        // Connecting fails once the connector's block feeds four other blocks, which limits how
        // many constraints can share a connector. Both slots may use the same connector, which
        // takes up one output.
        made = dfm_fb_connect(connectors[j]->block, constraint->block, j);
        constraint->connectors[j] = connectors[j];
    }
    if (!made) {
        // The cleared fields let a half-made constraint go through the normal free function, which
        // undoes the connections already made.
        dfm_free_constraint(constraint);
        return nullptr;
    }
    constraint->connector_count = count;
    constraint->on = 1;
    dfm_fb_set_eval(constraint->block, eval, jacobian_fn);
    dfm_fb_setdata(constraint->block, constraint->data);
    return constraint;
}

int16_t dfm_constraint_dimension(const dfm_constraint* constraint) { return dfm_fb_dim(constraint->block); }

// Applies the chain rule: the constraint's derivatives by each connector's values are multiplied
// by that connector's derivatives by the state, and the products are summed. With 3 values on two
// points the block's Jacobian is 3 x 6; columns 0 to 2 go with the first connector, 3 to 5 with
// the second.
void dfm_constraint_jacobian(dfm_constraint* constraint, smx* matrix) {
    sparse_zero(matrix);
    const smx* k = dfm_block_jacobian(constraint->block);
    const int16_t rows = k->rows, n = matrix->cols;
    smx product;
    if (!dfm_matrix_get(&product, rows, n)) return;
    int16_t first = 0;
    for (int16_t i = 0; i < constraint->connector_count; ++i) {
        dfm_connector* connector = constraint->connectors[i];
        const int16_t d = dfm_connector_dimension(connector->type);
        smx part, points;
        if (!dfm_matrix_get(&part, rows, d)) break;
        if (!dfm_matrix_get(&points, d, n)) {
            dfm_matrix_unget(&part);
            break;
        }
        // The constraint's columns that belong to this connector.
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < d; ++c)
                part.data[r * d + c] = first + c < k->cols ? k->data[r * k->cols + first + c] : 0.0f;
        const sblk all{0, 0, rows, d};
        sparse_add_block(&part, &all);
        dfm_connector_jacobian(connector, &points);
        sparse_x_sparse(&product, &part, &points);
        // Summing matters when both connectors belong to one object, as their products then fall
        // in the same columns.
        sparse_add(matrix, matrix, &product);
        dfm_matrix_unget(&points);
        dfm_matrix_unget(&part);
        first = static_cast<int16_t>(first + d);
    }
    dfm_matrix_unget(&product);
}

// Goes through every value even after one has failed, because out receives them all, unscaled; it
// needs room for the constraint's dimension. A NaN fails the comparison and so counts as not
// satisfied.
bool dfm_constraint_satisfied(dfm_constraint* constraint, float* out) {
    fbvector value;
    dfm_fb_eval(constraint->block, &value);
    // The tolerance grows with the square of the scale: at scale 2 a value of 0.0003 is divided by
    // 4 to 0.000075 and passes, while at scale 1 it does not.
    const float scale2 = dfm_get_scale() * dfm_get_scale();
    bool satisfied = true;
    for (int16_t i = 0; i < value.count; ++i) {
        if (out) out[i] = value.values[i];
        satisfied = satisfied && std::fabs(value.values[i] / scale2) <= 1e-4f;
    }
    return satisfied;
}

// dfm_rem_constraint comes first, while the block and data still exist. The data is freed here
// because dfm_fb_free leaves the block's data pointer alone.
void dfm_free_constraint(dfm_constraint* constraint) {
    if (!constraint) return;
    dfm_rem_constraint(constraint);
    dfm_fb_free(constraint->block); // disconnects the connectors' blocks
    dfm_block_free(constraint->data);
    dfm_block_free(constraint);
}
