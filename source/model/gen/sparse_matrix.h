// Block-sparse matrices (smx): dense row-major floats plus a list of rectangles (blocks)
// outside which every entry is zero; operations visit only the blocks. Operands whose
// dimensions do not agree leave the result untouched.
#pragma once

#include <cstdint>

#include "core/types.h"

constexpr int16_t SMX_MAX_BLOCKS = 100;

// A rectangle of possibly non-zero entries.
struct sblk {
    int16_t row;
    int16_t col;
    int16_t nrows;
    int16_t ncols;
};

struct smx {
    int16_t rows;
    int16_t cols;
    uint8_t is_identity; // the matrix is the identity: products may skip it
    int16_t block_count;
    sblk blocks[SMX_MAX_BLOCKS];
    float* data; // rows * cols, entry (r, c) at r * cols + c
};

// A zero matrix; null (the memory manager's error reported) when memory fails or a dimension is negative.
smx* sparse_create(int16_t rows, int16_t cols);
// Frees the data and the matrix; null is ignored.
void sparse_free(smx* m);
// No blocks, not the identity, every entry zero.
void sparse_zero(smx* m);
// b = the rectangle of rows first_row..last_row and columns first_col..last_col (both ends included).
void sparse_make_block(sblk* b, int16_t first_col, int16_t last_col, int16_t first_row, int16_t last_row);
// Appends b, clipped to the matrix (nothing when nothing is left of it). A full block list
// becomes one block over the whole matrix, which then takes in every later block.
void sparse_add_block(smx* m, const sblk* b);
// Adds b unless a block already covers it; blocks lying inside b are replaced by it.
void merge_block(smx* m, const sblk* b);
// The identity (ones on the diagonal of min(rows, cols) entries), flagged as such.
void sparse_identity(smx* m);
// to = from (dimensions, flag, blocks, data); to must hold as many entries as from.
void sparse_copy(smx* to, const smx* from);
// to = from transposed, flag included; to must hold as many entries and not be from.
void sparse_transpose(smx* to, const smx* from);
// Negates every entry inside a block.
void sparse_negate(smx* m);
// m = diag(d) m: every entry of row r inside a block times d[r] (d holds rows values).
void sparse_x_diag(smx* m, const float* d);
// out = a + b, all three of one size; out may be a.
void sparse_add(smx* out, const smx* a, const smx* b);
// out = a b; out has a's rows and b's cols, a's cols equal b's rows, and out is neither a nor b.
void sparse_x_sparse(smx* out, const smx* a, const smx* b);
// out (rows values) = m v (v holds cols values); n is not used.
void sparse_x_column(float* out, const smx* m, const float* v, int16_t n);
// out (cols values) = v^T m (v holds rows values); n is not used.
void sparse_x_row(float* out, const smx* m, const float* v, int16_t n);
// out[c] (cols values) = the sum of the squares of column c's entries inside blocks.
void sparse_col_norms(float* out, const smx* m);
// The entries, row by row, on standard error ("\tIDENTITY" for the identity); title may be null.
void sparse_print(const smx* m, const char* title);
// The sign pattern on standard error: ' ' for |x| <= 1e-4, '-' negative, '+' positive.
void sparse_print_pattern(const smx* m, const char* title);
