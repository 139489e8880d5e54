/*
 * Checks float matrices that keep every entry in a dense row-major array and carry beside it a
 * list of rectangular blocks telling the operations where to look. The tests fill entries and
 * register blocks separately, so the two agree only as far as a test makes them agree, and results
 * are judged on both. Products are compared with a plain triple loop that ignores blocks, and an
 * identity flag, which has to be dropped when the contents change, allows a shortcut. Matrices
 * made through the fixture are freed in teardown.
 */
#include "gen/sparse_matrix.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "host/memory/memory.h"

// Blocks compare field by field.
bool operator==(const sblk& a, const sblk& b) {
    // The operator stands outside the unnamed namespace, beside sblk, so that std::vector's
    // comparison finds it by argument-dependent lookup.
    return a.row == b.row && a.col == b.col && a.nrows == b.nrows && a.ncols == b.ncols;
}

namespace {

class SparseMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        hm_allocation_fail_after(0);
        for (smx* m : made_) sparse_free(m);
        em_error_reset();
    }
    // The fixture frees what is made here, so a test must not free it as well.
    smx* make(int16_t rows, int16_t cols) {
        smx* m = sparse_create(rows, cols);
        EXPECT_NE(m, nullptr);
        made_.push_back(m);
        return m;
    }
    // A matrix with the given entries (row-major) and blocks (row, col, nrows, ncols).
    smx* make(int16_t rows, int16_t cols, std::initializer_list<float> entries, std::initializer_list<sblk> blocks) {
        smx* m = make(rows, cols);
        // Nothing checks the length: more entries than rows times columns would write past the
        // data. An empty list leaves the zeros from creation.
        std::copy(entries.begin(), entries.end(), m->data);
        for (const sblk& b : blocks) sparse_add_block(m, &b);
        return m;
    }
    static std::vector<float> data(const smx* m) { return {m->data, m->data + m->rows * m->cols}; }
    // Needs a->cols equal to b->rows. For the first product tested below, entry (0, 0) is 1*1 +
    // 2*3 + 3*5 + 4*7 = 50.
    static std::vector<float> dense_product(const smx* a, const smx* b) {
        std::vector<float> out(a->rows * b->cols, 0.0f);
        for (int r = 0; r < a->rows; ++r)
            for (int c = 0; c < b->cols; ++c)
                for (int k = 0; k < a->cols; ++k)
                    out[r * b->cols + c] += a->data[r * a->cols + k] * b->data[k * b->cols + c];
        return out;
    }
    std::vector<smx*> made_;
};

std::vector<sblk> blocks(const smx* m) { return {m->blocks, m->blocks + m->block_count}; }

TEST_F(SparseMatrixTest, CreateAndFailure) {
    smx* m = make(2, 3);
    EXPECT_EQ(data(m), std::vector<float>(6, 0.0f));
    EXPECT_EQ(m->block_count, 0);
    EXPECT_EQ(m->is_identity, 0);
    hm_allocation_fail_after(2); // the header, then the data
    EXPECT_EQ(sparse_create(2, 3), nullptr);
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(SparseMatrixTest, MakeBlockTakesColumnsFirst) {
    sblk b;
    // First and last column, then first and last row, both ends included: columns 2 to 4 give col
    // 2 and ncols 3, and row 1 to 1 gives nrows 1.
    sparse_make_block(&b, 2, 4, 1, 1);
    EXPECT_TRUE((b == sblk{1, 2, 1, 3}));
}

TEST_F(SparseMatrixTest, IdentityOfWideMatrix) {
    smx* m = make(3, 5);
    // A leftover off the diagonal, which sparse_identity has to clear.
    m->data[4] = 9.0f;
    sparse_identity(m);
    EXPECT_EQ(data(m), (std::vector<float>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}));
    // One 1x1 block for each diagonal entry; a 3x5 matrix has three.
    EXPECT_EQ(blocks(m), (std::vector<sblk>{{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}}));
    EXPECT_EQ(m->is_identity, 1);
}

TEST_F(SparseMatrixTest, MergeBlock) {
    struct Case {
        const char* name;
        std::vector<sblk> before;
        sblk merged;
        std::vector<sblk> after;
    };
    // Merging keeps blocks from containing one another but lets them overlap partly. When two are
    // covered, the new block takes the place of the first and the second is removed. Clipping
    // works on the far edges: {4, 5, 4, 4} in a 6x6 matrix keeps rows 4 to 5 and column 5, which
    // gives {4, 5, 2, 1}.
    const std::vector<Case> cases = {
        {"disjoint is appended", {{0, 0, 2, 2}}, {2, 2, 2, 2}, {{0, 0, 2, 2}, {2, 2, 2, 2}}},
        {"inside an existing block", {{0, 0, 3, 3}}, {1, 1, 1, 2}, {{0, 0, 3, 3}}},
        {"equal to an existing block", {{1, 0, 2, 2}}, {1, 0, 2, 2}, {{1, 0, 2, 2}}},
        {"covering a block replaces it", {{4, 4, 1, 1}, {1, 1, 1, 1}}, {0, 0, 3, 3}, {{4, 4, 1, 1}, {0, 0, 3, 3}}},
        {"covering two leaves one",
         {{0, 0, 1, 1}, {5, 5, 1, 1}, {2, 2, 1, 1}},
         {0, 0, 3, 3},
         {{0, 0, 3, 3}, {5, 5, 1, 1}}},
        {"partial overlap is appended", {{0, 0, 2, 2}}, {1, 1, 2, 2}, {{0, 0, 2, 2}, {1, 1, 2, 2}}},
        {"clipped to the matrix", {}, {4, 5, 4, 4}, {{4, 5, 2, 1}}},
        {"wholly outside is ignored", {}, {6, 0, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        smx* m = make(6, 6);
        // Seeded with sparse_add_block, so that the merging under test happens in the one call
        // that follows.
        for (const sblk& b : c.before) sparse_add_block(m, &b);
        merge_block(m, &c.merged);
        EXPECT_EQ(blocks(m), c.after) << c.name;
    }
}

TEST_F(SparseMatrixTest, FullBlockListBecomesOneWholeBlock) {
    smx* m = make(12, 12);
    // These are 108 separate 1x1 blocks, more than the list keeps apart. Once it has collapsed
    // into one block, the later additions must not bring back a second.
    for (int16_t i = 0; i < 12; ++i)
        for (int16_t j = 0; j < 9; ++j) {
            m->data[i * 12 + j] = static_cast<float>(i + j);
            const sblk b{i, j, 1, 1};
            sparse_add_block(m, &b);
        }
    EXPECT_EQ(blocks(m), (std::vector<sblk>{{0, 0, 12, 12}}));
    // The initializer zeroes expected alone, which is summed into below; out is written by the
    // product.
    float v[12], out[12], expected[12] = {};
    for (int c = 0; c < 12; ++c) v[c] = 1.0f;
    // Row r sums to 9r + 36, so row 0 gives 36. Columns 9 to 11 stay zero although the whole block
    // now covers them.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 9; ++c) expected[r] += static_cast<float>(r + c);
    sparse_x_column(out, m, v, 12);
    for (int r = 0; r < 12; ++r) EXPECT_FLOAT_EQ(out[r], expected[r]) << "row " << r;
}

TEST_F(SparseMatrixTest, ProductOfBlocks) {
    // b holds two blocks stacked in the same columns, both inside a's block's columns.
    smx* a = make(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {{0, 0, 2, 4}});
    smx* b = make(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {{0, 0, 2, 2}, {2, 0, 2, 2}});
    smx* out = make(2, 2);
    // The product must replace what the output held and not add to it.
    out->data[0] = 99.0f;
    sparse_x_sparse(out, a, b);
    EXPECT_EQ(data(out), dense_product(a, b));
    // Both blocks of b contribute to the same rectangle of the output, so a single block is left.
    EXPECT_EQ(blocks(out), (std::vector<sblk>{{0, 0, 2, 2}}));

    // Block-diagonal a against a full b.
    smx* d = make(3, 3, {2, 0, 0, 0, 3, 4, 0, 5, 6}, {{0, 0, 1, 1}, {1, 1, 2, 2}});
    smx* f = make(3, 2, {1, 2, 3, 4, 5, 6}, {{0, 0, 3, 2}});
    smx* g = make(3, 2);
    sparse_x_sparse(g, d, f);
    EXPECT_EQ(data(g), dense_product(d, f));
    // Each block of d yields its own rows across the columns of f: {1, 1, 2, 2} gives rows 1 to 2
    // and columns 0 to 1.
    EXPECT_EQ(blocks(g), (std::vector<sblk>{{0, 0, 1, 2}, {1, 0, 2, 2}}));
}

TEST_F(SparseMatrixTest, ProductSkipsSquareIdentity) {
    smx* id = make(2, 2);
    sparse_identity(id);
    // The block leaves out column 0, where b holds 1 and 4. The output must still equal b there,
    // which works only if b is copied whole and not multiplied block by block.
    smx* b = make(2, 3, {1, 2, 3, 4, 5, 6}, {{0, 1, 2, 2}});
    smx* out = make(2, 3);
    sparse_x_sparse(out, id, b);
    EXPECT_EQ(data(out), data(b));
    EXPECT_EQ(blocks(out), blocks(b));
    // An operand was an identity, but the result is not, so the flag must not carry over.
    EXPECT_EQ(out->is_identity, 0);

    // A wide identity is no shortcut: multiplied out, it still gives the right product.
    smx* wide = make(2, 3);
    sparse_identity(wide);
    smx* c = make(3, 1, {7, 8, 9}, {{0, 0, 3, 1}});
    smx* out2 = make(2, 1);
    sparse_x_sparse(out2, wide, c);
    // The 2x3 identity picks the first two entries of c and drops the 9; copying c would need
    // three rows where the output has two.
    EXPECT_EQ(data(out2), (std::vector<float>{7, 8}));
}

TEST_F(SparseMatrixTest, MismatchedDimensionsLeaveOutputUntouched) {
    smx* a = make(2, 3, {1, 2, 3, 4, 5, 6}, {{0, 0, 2, 3}});
    smx* b = make(2, 3, {1, 1, 1, 1, 1, 1}, {{0, 0, 2, 3}});
    // The nines show any write. The inner dimensions differ for the product, and a 2x2 output fits
    // neither the sum, the copy nor the 3x2 transpose.
    smx* out = make(2, 2, {9, 9, 9, 9}, {});
    sparse_x_sparse(out, a, b);
    sparse_add(out, a, b);
    sparse_copy(out, a);
    sparse_transpose(out, a);
    EXPECT_EQ(data(out), (std::vector<float>{9, 9, 9, 9}));
    EXPECT_EQ(out->block_count, 0);
}

TEST_F(SparseMatrixTest, AddMergesBlocksAndClearsIdentity) {
    smx* a = make(3, 3);
    sparse_identity(a);
    smx* b = make(3, 3, {0, 0, 0, 0, 2, 3, 0, 4, 5}, {{1, 1, 2, 2}});
    smx* out = make(3, 3);
    sparse_add(out, a, b);
    EXPECT_EQ(data(out), (std::vector<float>{1, 0, 0, 0, 3, 3, 0, 4, 6}));
    // The identity's blocks at (1, 1) and (2, 2) lie inside b's block and are absorbed, leaving
    // only the one at (0, 0) beside it.
    EXPECT_EQ(blocks(out), (std::vector<sblk>{{0, 0, 1, 1}, {1, 1, 2, 2}}));
    EXPECT_EQ(out->is_identity, 0);
    // Into the second operand: the same sum.
    sparse_add(b, a, b);
    EXPECT_EQ(data(b), data(out));
    // Into the first operand.
    sparse_add(a, a, out);
    // The first operand is also the output and still carries its identity flag, which has to go:
    // the last entry is 1 + 6 = 7.
    EXPECT_EQ(data(a), (std::vector<float>{2, 0, 0, 0, 4, 3, 0, 4, 7}));
    EXPECT_EQ(a->is_identity, 0);
}

TEST_F(SparseMatrixTest, TransposeCopyAndEntryOperations) {
    smx* m = make(2, 3, {1, 0, 2, 0, -3, 4}, {{0, 0, 1, 1}, {0, 2, 2, 1}, {1, 1, 1, 1}});
    // The sevens must all be overwritten, also where the transpose holds zeros.
    smx* t = make(3, 2, {7, 7, 7, 7, 7, 7}, {});
    sparse_transpose(t, m);
    EXPECT_EQ(t->rows, 3);
    EXPECT_EQ(t->cols, 2);
    EXPECT_EQ(data(t), (std::vector<float>{1, 0, 0, -3, 2, 4}));
    // Each block swaps row with col and nrows with ncols and keeps its place in the list: {0, 2,
    // 2, 1} becomes {2, 0, 1, 2}.
    EXPECT_EQ(blocks(t), (std::vector<sblk>{{0, 0, 1, 1}, {2, 0, 1, 2}, {1, 1, 1, 1}}));

    smx* c = make(3, 2);
    sparse_copy(c, t);
    EXPECT_EQ(data(c), data(t));
    EXPECT_EQ(blocks(c), blocks(t));

    m->data[1] = 5.0f; // outside every block: never visited
    sparse_negate(m);
    EXPECT_EQ(data(m), (std::vector<float>{-1, 5, -2, 0, 3, -4}));
    // One factor for each row: row 0 is doubled and row 1 multiplied by 10, so 3 becomes 30. The 5
    // outside the blocks is left alone again.
    const float d[] = {2, 10};
    sparse_x_diag(m, d);
    EXPECT_EQ(data(m), (std::vector<float>{-2, 5, -4, 0, 30, -40}));

    smx* id = make(2, 2);
    sparse_identity(id);
    sparse_negate(id);
    // A flag left standing would let a later product skip the matrix as if it were still the
    // identity.
    EXPECT_EQ(id->is_identity, 0);
}

TEST_F(SparseMatrixTest, VectorProductsAndColumnNorms) {
    smx* m = make(2, 3, {1, 0, 2, 0, -3, 4}, {{0, 0, 1, 1}, {0, 2, 2, 1}, {1, 1, 1, 1}});
    float column[2], row[3], norms[3];
    // Nonzero leftovers show whether the product sets its output or merely adds to it.
    std::fill(column, column + 2, 0xde);
    const float v3[] = {1, 2, 3}, v2[] = {1, 2};
    sparse_x_column(column, m, v3, 0);
    // Row 0 gives 1*1 + 2*3 = 7 and row 1 gives -3*2 + 4*3 = 6.
    EXPECT_EQ(std::vector<float>(column, column + 2), (std::vector<float>{7, 6}));
    sparse_x_row(row, m, v2, 0);
    // Here the vector multiplies from the left, with one entry for each row: column 2 gives 1*2 +
    // 2*4 = 10.
    EXPECT_EQ(std::vector<float>(row, row + 3), (std::vector<float>{1, -6, 10}));
    sparse_col_norms(norms, m);
    // The norms are sums of squares with no root taken: column 2 gives 4 + 16 = 20.
    EXPECT_EQ(std::vector<float>(norms, norms + 3), (std::vector<float>{1, 9, 20}));

    smx* id = make(3, 3);
    sparse_identity(id);
    float out[3];
    sparse_x_column(out, id, v3, 0);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 3}));
    sparse_x_row(out, id, v3, 0);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 3}));
}

TEST_F(SparseMatrixTest, Dumps) {
    // The last entry is tiny but not zero: the value dump shows it as 1e-05, while the pattern
    // leaves it blank like a zero.
    smx* m = make(2, 2, {1.5f, 0, -2, 0.00001f}, {{0, 0, 2, 2}});
    testing::internal::CaptureStderr();
    sparse_print(m, "J");
    // A null name leaves out the heading line.
    sparse_print_pattern(m, nullptr);
    sparse_identity(m);
    sparse_print(m, "I");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "J:\n\t|  1.5  0  |\n\t|  -2  1e-05  |\n"
              "\t| +  |\n\t| -  |\n"
              "I:\n\tIDENTITY\n");
}

} // namespace
