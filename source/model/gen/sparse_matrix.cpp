/*
 * Does arithmetic on matrices stored as full arrays plus a list of rectangles that mark where
 * non-zero entries may lie. Operations walk those rectangles, so code that makes an entry non-zero
 * must also list a block over it, through sparse_add_block or merge_block. The identity flag is a
 * shortcut on top: sparse_identity still stores the ones and their blocks, so code that ignores
 * the flag gets the same values. Whatever changes entries has to drop the flag, or products would
 * copy the other operand instead of multiplying.
 */
#include "gen/sparse_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

constexpr int32_t kMatrixMemoryFull = -108;

int32_t entry_count(const smx* m) { return int32_t{m->rows} * m->cols; }

float& at(smx* m, int32_t r, int32_t c) { return m->data[r * m->cols + c]; }
float at(const smx* m, int32_t r, int32_t c) { return m->data[r * m->cols + c]; }

// A non-square matrix can carry the flag too, but multiplying by it changes the number of rows or
// columns, so only a square one lets a product become a copy.
bool square_identity(const smx* m) { return m->is_identity && m->rows == m->cols; }

int32_t row_end(const sblk& b) { return int32_t{b.row} + b.nrows; }
int32_t col_end(const sblk& b) { return int32_t{b.col} + b.ncols; }

bool disjoint(const sblk& a, const sblk& b) {
    return row_end(a) <= b.row || row_end(b) <= a.row || col_end(a) <= b.col || col_end(b) <= a.col;
}

// Whether inner lies inside outer.
bool contains(const sblk& outer, const sblk& inner) {
    return inner.row >= outer.row && row_end(inner) <= row_end(outer) && inner.col >= outer.col &&
           col_end(inner) <= col_end(outer);
}

sblk whole_block(const smx* m) { return {0, 0, m->rows, m->cols}; }

// b cut to the matrix; false when nothing of it is left.
bool clip(const smx* m, const sblk& b, sblk* out) {
    // The end is computed before cutting: a block at row -1 with 3 rows ends at row 2, so in a
    // 4-row matrix r0 is 0, r1 is 2 and 2 rows remain.
    const int32_t r0 = std::max<int32_t>(b.row, 0), r1 = std::min<int32_t>(row_end(b), m->rows);
    const int32_t c0 = std::max<int32_t>(b.col, 0), c1 = std::min<int32_t>(col_end(b), m->cols);
    if (r0 >= r1 || c0 >= c1) return false;
    *out = {static_cast<int16_t>(r0), static_cast<int16_t>(c0), static_cast<int16_t>(r1 - r0),
            static_cast<int16_t>(c1 - c0)};
    return true;
}

// Calls f(r, c) for every entry inside a block of m.
template <typename F>
void for_each_block_entry(const smx* m, F f) {
    // An entry lying in two blocks is visited twice, which matters to callbacks that negate, scale
    // or accumulate.
    for (int16_t i = 0; i < m->block_count; ++i) {
        const sblk& b = m->blocks[i];
        for (int32_t r = b.row; r < row_end(b); ++r)
            for (int32_t c = b.col; c < col_end(b); ++c) f(r, c);
    }
}

void print_rows(const smx* m, const char* title, const char* open, const char* close, bool pattern) {
    if (title) std::fprintf(stderr, "%s:\n", title);
    if (m->is_identity) {
        std::fprintf(stderr, "\tIDENTITY\n");
        return;
    }
    for (int32_t r = 0; r < m->rows; ++r) {
        std::fprintf(stderr, "%s", open);
        for (int32_t c = 0; c < m->cols; ++c) {
            const float x = at(m, r, c);
            if (pattern)
                std::fputc(std::fabs(x) <= 1e-4f ? ' ' : (x < 0.0f ? '-' : '+'), stderr);
            else
                std::fprintf(stderr, "%g  ", static_cast<double>(x));
        }
        std::fprintf(stderr, "%s", close);
    }
}

} // namespace

smx* sparse_create(int16_t rows, int16_t cols) {
    if (rows < 0 || cols < 0) {
        em_error_report(kMatrixMemoryFull, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    smx* m = reinterpret_cast<smx*>(mm_pointer_create_clear_f(sizeof(smx)));
    if (!m) return nullptr;
    // At least one float is requested, so a matrix without rows or columns still gets a data
    // block. The cleared memory already means no blocks, no flag and zero entries.
    m->data = reinterpret_cast<float*>(
        mm_pointer_create_clear_f(std::max<int32_t>(int32_t{rows} * cols, 1) * static_cast<int32_t>(sizeof(float))));
    if (!m->data) {
        mm_pointer_dispose(reinterpret_cast<char*>(m));
        return nullptr;
    }
    m->rows = rows;
    m->cols = cols;
    return m;
}

void sparse_free(smx* m) {
    if (!m) return;
    mm_pointer_dispose(reinterpret_cast<char*>(m->data));
    mm_pointer_dispose(reinterpret_cast<char*>(m));
}

void sparse_zero(smx* m) {
    m->block_count = 0;
    m->is_identity = 0;
    std::fill(m->data, m->data + entry_count(m), 0.0f);
}

// Arguments come columns first while the block stores rows first: columns 2 to 4 and rows 1 to 1
// give row 1, column 2, 1 row and 3 columns.
void sparse_make_block(sblk* b, int16_t first_col, int16_t last_col, int16_t first_row, int16_t last_row) {
    *b = {first_row, first_col, static_cast<int16_t>(last_row - first_row + 1),
          static_cast<int16_t>(last_col - first_col + 1)};
}

void sparse_add_block(smx* m, const sblk* b) {
    sblk clipped;
    if (!clip(m, *b, &clipped)) return;
    const sblk all = whole_block(m);
    // A single block over the whole matrix already covers anything added, which also ends
    // appending after the list has collapsed below.
    if (m->block_count == 1 && contains(m->blocks[0], all)) return;
    if (m->block_count >= SMX_MAX_BLOCKS) {
        // Entries outside blocks are zero, so one block over everything stays exact.
        m->blocks[0] = all;
        m->block_count = 1;
        return;
    }
    m->blocks[m->block_count++] = clipped;
}

void merge_block(smx* m, const sblk* b) {
    sblk merged;
    if (!clip(m, *b, &merged)) return;
    bool covered = false;
    bool replaced = false;
    for (int16_t i = 0; i < m->block_count; ++i) {
        sblk& scanned = m->blocks[i];
        if (disjoint(scanned, merged)) continue;
        // An equal block lands in this branch, so merging the same block twice changes nothing.
        if (contains(scanned, merged)) {
            covered = true;
        } else if (contains(merged, scanned)) {
            if (!replaced) {
                scanned = merged;
                replaced = true;
            } else {
                // A second block inside b would cover its entries twice: drop it.
                std::copy(m->blocks + i + 1, m->blocks + m->block_count, m->blocks + i);
                --m->block_count;
                // The following block has moved into slot i and must still be examined. Merging
                // rows and columns 0 to 3 into 1 by 1 blocks at (0, 0) and (1, 1) turns the first
                // into the merged block and removes the second.
                --i;
            }
        }
    }
    if (!covered && !replaced) sparse_add_block(m, &merged);
}

void sparse_identity(smx* m) {
    sparse_zero(m);
    const int16_t n = std::min(m->rows, m->cols);
    // Each diagonal entry gets its own 1 by 1 block, so up to 100 stay separate; the 101st makes
    // sparse_add_block fall back to one block over the whole matrix.
    for (int16_t i = 0; i < n; ++i) {
        at(m, i, i) = 1.0f;
        const sblk b{i, i, 1, 1};
        sparse_add_block(m, &b);
    }
    // Set last, because sparse_zero clears the flag.
    m->is_identity = 1;
}

void sparse_copy(smx* to, const smx* from) {
    // Only the number of entries must agree: a 2 by 6 matrix may go into a 3 by 4 one, which takes
    // over the dimensions but keeps its own data block.
    if (to == from || entry_count(to) != entry_count(from)) return;
    to->rows = from->rows;
    to->cols = from->cols;
    to->is_identity = from->is_identity;
    to->block_count = from->block_count;
    std::copy(from->blocks, from->blocks + from->block_count, to->blocks);
    std::copy(from->data, from->data + entry_count(from), to->data);
}

void sparse_transpose(smx* to, const smx* from) {
    if (to == from || entry_count(to) != entry_count(from)) return;
    to->rows = from->cols;
    to->cols = from->rows;
    // Only entries inside blocks are written below, so old contents must go first. The dimensions
    // are set before that because at() uses cols as its stride.
    std::fill(to->data, to->data + entry_count(to), 0.0f);
    to->block_count = from->block_count;
    for (int16_t i = 0; i < from->block_count; ++i) {
        const sblk& b = from->blocks[i];
        to->blocks[i] = {b.col, b.row, b.ncols, b.nrows};
    }
    for_each_block_entry(from, [&](int32_t r, int32_t c) { at(to, c, r) = at(from, r, c); });
    to->is_identity = from->is_identity;
}

void sparse_negate(smx* m) {
    for_each_block_entry(m, [&](int32_t r, int32_t c) { at(m, r, c) = -at(m, r, c); });
    // The stored ones are now -1, so a product must no longer skip this matrix. Without blocks
    // nothing was changed and the flag can stay.
    if (m->block_count > 0) m->is_identity = 0;
}

void sparse_x_diag(smx* m, const float* d) {
    for_each_block_entry(m, [&](int32_t r, int32_t c) { at(m, r, c) *= d[r]; });
    if (m->block_count > 0) m->is_identity = 0;
}

void sparse_add(smx* out, const smx* a, const smx* b) {
    if (a->rows != b->rows || a->cols != b->cols || out->rows != a->rows || out->cols != a->cols) return;
    if (out == b && out != a) std::swap(a, b); // the sum is the same; b's entries must not be overwritten
    if (out != a) {
        std::copy(a->data, a->data + entry_count(a), out->data);
        out->block_count = a->block_count;
        std::copy(a->blocks, a->blocks + a->block_count, out->blocks);
    }
    for (int16_t i = 0; i < b->block_count; ++i) {
        const sblk& block = b->blocks[i];
        for (int32_t r = block.row; r < row_end(block); ++r)
            for (int32_t c = block.col; c < col_end(block); ++c) at(out, r, c) += at(b, r, c);
        // Listing the block makes entries that were zero in a visible to later operations.
        merge_block(out, &block);
    }
    out->is_identity = 0;
}

void sparse_x_sparse(smx* out, const smx* a, const smx* b) {
    if (a->cols != b->rows || out->rows != a->rows || out->cols != b->cols || out == a || out == b) return;
    if (square_identity(a)) {
        sparse_copy(out, b);
        return;
    }
    if (square_identity(b)) {
        sparse_copy(out, a);
        return;
    }
    sparse_zero(out);
    for (int16_t i = 0; i < a->block_count; ++i) {
        const sblk& A = a->blocks[i];
        for (int16_t j = 0; j < b->block_count; ++j) {
            const sblk& B = b->blocks[j];
            // Only the inner indexes inside both blocks: b may hold other blocks in A's columns.
            const int32_t k0 = std::max<int32_t>(A.col, B.row);
            const int32_t k1 = std::min(col_end(A), row_end(B));
            // With A over columns 0 to 2 and B over rows 2 to 5, k0 is 2 and k1 is 3, so only k =
            // 2 contributes. Pairs that do not meet add neither values nor a block.
            if (k0 >= k1) continue;
            bool held = false;
            for (int16_t o = 0; o < out->block_count && !held; ++o)
                held = out->blocks[o].row == A.row && out->blocks[o].col == B.col;
            if (!held) {
                const sblk product{A.row, B.col, A.nrows, B.ncols};
                sparse_add_block(out, &product);
            }
            for (int32_t r = A.row; r < row_end(A); ++r)
                for (int32_t c = B.col; c < col_end(B); ++c) {
                    // Starting from the value already in out sums the contributions of several
                    // block pairs to one entry, as when two blocks of a lie side by side.
                    float sum = at(out, r, c);
                    for (int32_t k = k0; k < k1; ++k) sum += at(a, r, k) * at(b, k, c);
                    at(out, r, c) = sum;
                }
        }
    }
}

void sparse_x_column(float* out, const smx* m, const float* v, int16_t) {
    if (square_identity(m)) {
        std::copy(v, v + m->rows, out);
        return;
    }
    // out is cleared before v is read, so the two must not share memory.
    std::fill(out, out + m->rows, 0.0f);
    for_each_block_entry(m, [&](int32_t r, int32_t c) { out[r] += v[c] * at(m, r, c); });
}

void sparse_x_row(float* out, const smx* m, const float* v, int16_t) {
    if (square_identity(m)) {
        std::copy(v, v + m->cols, out);
        return;
    }
    std::fill(out, out + m->cols, 0.0f);
    // Each entry is added to the sum of its own column, so the product needs no transposed copy of
    // m.
    for_each_block_entry(m, [&](int32_t r, int32_t c) { out[c] += v[r] * at(m, r, c); });
}

void sparse_col_norms(float* out, const smx* m) {
    std::fill(out, out + m->cols, 0.0f);
    // A flagged identity needs no special case, since its ones are stored: each diagonal column
    // gets 1.
    for_each_block_entry(m, [&](int32_t r, int32_t c) { out[c] += at(m, r, c) * at(m, r, c); });
}

void sparse_print(const smx* m, const char* title) { print_rows(m, title, "\t|  ", "|\n", false); }

void sparse_print_pattern(const smx* m, const char* title) { print_rows(m, title, "\t| ", " |\n", true); }
