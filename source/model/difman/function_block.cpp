/*
 * Runs a graph of lazily evaluated blocks. Each connection is recorded at both ends, as the
 * feeder's output and as the source of the fed slot: touching walks the outputs downstream to set
 * the dirty flags, and evaluation walks the sources upstream and clears them. Value and Jacobian
 * have separate flags, and the Jacobian pass moves no values, so dfm_fb_eval has to run before
 * dfm_fb_eval_jac. A block owns its slots and Jacobian, while its data pointer stays the caller's
 * to free.
 */
#include "difman/function_block.h"

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

void fb_slots_free(fbinput* slots) { mm_pointer_dispose(reinterpret_cast<char*>(slots)); }

// Whether `to` is `from` or is fed, directly or further down, by `from`.
bool fb_reaches(const fblock* from, const fblock* to) {
    // Equality also catches a block connected to itself. The recursion ends because the graph
    // holds no loops.
    if (from == to) return true;
    for (int16_t i = 0; i < from->output_count; ++i)
        if (fb_reaches(from->outputs[i], to)) return true;
    return false;
}

void fb_output_remove(fblock* feeder, const fblock* fed) {
    fblock** end = feeder->outputs + feeder->output_count;
    fblock** kept = std::remove(feeder->outputs, end, fed);
    std::fill(kept, end, nullptr);
    feeder->output_count = static_cast<int16_t>(kept - feeder->outputs);
}

void fb_sources_clear(fblock* fed, const fblock* feeder) {
    for (int16_t i = 0; i < fed->input_count; ++i)
        if (fed->inputs[i].source == feeder) fed->inputs[i].source = nullptr;
}

} // namespace

fblock* dfm_fb_create(int16_t inputs, int16_t dimension) {
    if (inputs < 0 || dimension < 1 || dimension > DFM_FB_MAX_DIMENSION) {
        em_error_report_with_string(
            "A function block has 1 to %d values and no negative count of inputs (asked: %d "
            "values, %d inputs)",
            DFM_FB_MAX_DIMENSION, dimension, inputs);
        return nullptr;
    }
    auto* block = reinterpret_cast<fblock*>(mm_pointer_create_clear_f(sizeof(fblock)));
    if (!block) return nullptr;
    if (inputs > 0) {
        block->inputs = reinterpret_cast<fbinput*>(mm_pointer_create_clear_f(inputs * int32_t{sizeof(fbinput)}));
        if (!block->inputs) {
            // input_count is still 0 here and is set once all memory is there, so dfm_fb_free
            // walks no slots of a half-made block.
            dfm_fb_free(block);
            return nullptr;
        }
    }
    block->jacobian = sparse_create(dimension, inputs);
    if (!block->jacobian) {
        dfm_fb_free(block);
        return nullptr;
    }
    block->input_count = inputs;
    block->value.count = dimension;
    block->value_dirty = 1;
    block->jacobian_dirty = 1;
    return block;
}

void dfm_fb_set_eval(fblock* block, dfm_fb_eval_function eval, dfm_fb_jacobian_function jacobian_fn) {
    if (eval) block->eval = eval;
    if (jacobian_fn) block->jacobian_fn = jacobian_fn;
}

bool dfm_fb_connect(fblock* source, fblock* target, int16_t slot) {
    if (slot < 0 || slot >= target->input_count) {
        em_error_report_with_string("A function block has no input %d (it has %d)", slot, target->input_count);
        return false;
    }
    // The new link would close a loop exactly when target already feeds source, directly or
    // through others.
    if (fb_reaches(target, source)) {
        em_error_report_with_string("Connecting these function blocks would make a loop");
        return false;
    }
    fblock** end = source->outputs + source->output_count;
    // A target fed through two slots is listed once, so it uses one of the four outputs and is
    // touched once.
    if (std::find(source->outputs, end, target) == end) {
        if (source->output_count >= DFM_FB_MAX_OUTPUTS) {
            em_error_report_with_string("A function block feeds at most %d blocks", DFM_FB_MAX_OUTPUTS);
            return false;
        }
        source->outputs[source->output_count++] = target;
    }
    target->inputs[slot].source = source;
    return true;
}

void dfm_fb_disconnect(fblock* a, fblock* b) {
    fb_output_remove(a, b);
    fb_output_remove(b, a);
    fb_sources_clear(a, b);
    fb_sources_clear(b, a);
}

const fbvector* dfm_fb_get_input(const fblock* block, int16_t slot) {
    return slot >= 0 && slot < block->input_count ? &block->inputs[slot].value : nullptr;
}

// In a slot with a source the value lasts until the block is next evaluated, when the source's
// value replaces it.
void dfm_fb_set_input(fblock* block, int16_t slot, const fbvector* value) {
    if (slot < 0 || slot >= block->input_count) return;
    block->inputs[slot].value = *value;
    dfm_fb_touch(block);
}

// Goes on past blocks that are already dirty, since dfm_fb_add_inputs marks its own block alone
// and the blocks below it may still be clean.
void dfm_fb_touch(fblock* block) {
    block->value_dirty = 1;
    block->jacobian_dirty = 1;
    for (int16_t i = 0; i < block->output_count; ++i) dfm_fb_touch(block->outputs[i]);
}

// A source shared by several blocks is computed once and then answered from its stored value.
void dfm_fb_eval(fblock* block, fbvector* out) {
    if (block->value_dirty) {
        block->value_dirty = 0;
        for (int16_t i = 0; i < block->input_count; ++i)
            if (fblock* source = block->inputs[i].source) dfm_fb_eval(source, &block->inputs[i].value);
        if (block->eval) block->eval(block, &block->value, block->data);
    }
    if (out) *out = block->value;
}

// Refreshes each block's own Jacobian without multiplying them together; dfm_constraint_jacobian
// does the chaining.
void dfm_fb_eval_jac(fblock* block) {
    if (!block->jacobian_dirty) return;
    block->jacobian_dirty = 0;
    for (int16_t i = 0; i < block->input_count; ++i)
        if (fblock* source = block->inputs[i].source) dfm_fb_eval_jac(source);
    sparse_zero(block->jacobian);
    if (block->jacobian_fn) block->jacobian_fn(block, block->jacobian, block->data);
}

int16_t dfm_fb_dim(const fblock* block) { return block->value.count; }

void dfm_fb_setdata(fblock* block, void* data) { block->data = data; }

// Both allocations come before any change, so a failure leaves the block intact. Old slots are
// copied with their sources, which keeps the connections, but pointers from dfm_fb_get_input no
// longer hold afterwards.
bool dfm_fb_add_inputs(fblock* block, int16_t k) {
    if (k <= 0) return true;
    // The sum is taken in 32 bits: 32760 + 10 gives 32770 and is refused instead of wrapping.
    const int32_t count = int32_t{block->input_count} + k;
    if (count > INT16_MAX) {
        em_error_report_with_string("A function block has at most %d inputs", INT16_MAX);
        return false;
    }
    smx* jacobian = sparse_create(block->jacobian->rows, static_cast<int16_t>(count));
    if (!jacobian) return false;
    auto* slots = reinterpret_cast<fbinput*>(mm_pointer_create_clear_f(count * int32_t{sizeof(fbinput)}));
    if (!slots) {
        sparse_free(jacobian);
        return false;
    }
    if (block->input_count > 0) std::memcpy(slots, block->inputs, block->input_count * sizeof(fbinput));
    fb_slots_free(block->inputs);
    block->inputs = slots;
    block->input_count = static_cast<int16_t>(count);
    sparse_free(block->jacobian);
    block->jacobian = jacobian;
    block->value_dirty = 1;
    block->jacobian_dirty = 1;
    return true;
}

void dfm_fb_free(fblock* block) {
    if (!block) return;
    while (block->output_count > 0) dfm_fb_disconnect(block, block->outputs[0]);
    // Disconnecting clears every slot the source fills, so a source in two slots is handled once.
    for (int16_t i = 0; i < block->input_count; ++i)
        if (fblock* source = block->inputs[i].source) dfm_fb_disconnect(source, block);
    fb_slots_free(block->inputs);
    sparse_free(block->jacobian);
    mm_pointer_dispose(reinterpret_cast<char*>(block));
}
