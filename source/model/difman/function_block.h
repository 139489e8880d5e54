// Function blocks: small nodes of a dataflow graph that evaluate a value of up to six floats
// and its Jacobian lazily. A block's input slots are fed by other blocks (or set directly);
// touching a block marks it and everything it feeds for re-evaluation. The graph is kept
// acyclic: a connection that would close a loop is refused. Failures are reported on the
// error stack (memory by the memory manager) and answered with null or false.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "gen/sparse_matrix.h"

constexpr int16_t DFM_FB_MAX_DIMENSION = 6;
constexpr int16_t DFM_FB_MAX_OUTPUTS = 4;

struct fbvector {
    int16_t count;
    float values[DFM_FB_MAX_DIMENSION];
};

struct fblock;
// Writes the block's value from its inputs; data is the block's data pointer.
using dfm_fb_eval_function = void (*)(fblock* block, fbvector* out, void* data);
// Fills the block's cleared Jacobian (dimension rows, one column per input value).
using dfm_fb_jacobian_function = void (*)(fblock* block, smx* out, void* data);

struct fbinput {
    fblock* source; // the block whose value feeds this slot, or null
    fbvector value;
};

struct fblock {
    int16_t input_count;
    fbinput* inputs;
    int16_t output_count;
    fblock* outputs[DFM_FB_MAX_OUTPUTS];
    fbvector value; // count = the block's dimension
    dfm_fb_eval_function eval;
    boolean value_dirty;
    dfm_fb_jacobian_function jacobian_fn;
    smx* jacobian;
    boolean jacobian_dirty;
    void* data;
};

// A zeroed block of `inputs` slots (0 or more) and `dimension` 1..6, both dirty, with an empty
// dimension x inputs Jacobian; null (reported) for other sizes or when memory fails.
fblock* dfm_fb_create(int16_t inputs, int16_t dimension);
// Sets the value and Jacobian functions; a null argument keeps the function it replaces.
void dfm_fb_set_eval(fblock* block, dfm_fb_eval_function eval, dfm_fb_jacobian_function jacobian_fn);
// Feeds target's slot (0..inputs-1) from source. False, nothing changed and reported, for a
// slot out of range, a source already feeding four blocks, or a loop in the graph.
bool dfm_fb_connect(fblock* source, fblock* target, int16_t slot);
// Undoes every connection between a and b in either direction: the feeder loses the other
// from its outputs (later outputs move down), the fed block's slots lose it as their source.
void dfm_fb_disconnect(fblock* a, fblock* b);
// The value held in a slot; null for a slot out of range.
const fbvector* dfm_fb_get_input(const fblock* block, int16_t slot);
// Stores a slot's value and touches the block; nothing for a slot out of range.
void dfm_fb_set_input(fblock* block, int16_t slot, const fbvector* value);
// Marks the block and, through its outputs, every block it feeds for re-evaluation.
void dfm_fb_touch(fblock* block);
// When dirty: evaluates the sources into their slots, then the block. Copies the value to out
// when out is given.
void dfm_fb_eval(fblock* block, fbvector* out);
// When dirty: evaluates the sources' Jacobians, clears the block's and calls its function.
void dfm_fb_eval_jac(fblock* block);
// The block's dimension.
int16_t dfm_fb_dim(const fblock* block);
// Sets the pointer handed to both functions.
void dfm_fb_setdata(fblock* block, void* data);
// Appends k zeroed slots, remakes the Jacobian for the new width and marks the block dirty.
// False (block as it was) when memory fails or the width would pass 32767.
bool dfm_fb_add_inputs(fblock* block, int16_t k);
// Disconnects the block from every block it feeds or is fed by, then frees it; null is ignored.
void dfm_fb_free(fblock* block);
