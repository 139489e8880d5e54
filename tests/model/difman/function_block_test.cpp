/*
 * Small graphs of function blocks are built and the tests check when a block is computed, how
 * blocks are joined and what remains after they are separated. A block caches its value and its
 * Jacobian, and asking for either first brings its sources up to date. The two counters are shared
 * by all blocks and show how often the callbacks ran, so SetUp clears them for each test. Blocks
 * from make are released in TearDown, and a test that frees one itself must take it off the list
 * first.
 */
#include "difman/function_block.h"

#include <gtest/gtest.h>

#include "core/error_manager.h"
#include "host/memory/memory.h"

namespace {

// Each block's value is 1 + the sum of its inputs' first values; evaluations are counted.
int evaluations = 0;
void sum_eval(fblock* block, fbvector* out, void*) {
    ++evaluations;
    // Starting at 1 gives a block without inputs a value that differs from an empty slot's 0.
    float sum = 1.0f;
    for (int16_t i = 0; i < block->input_count; ++i) sum += dfm_fb_get_input(block, i)->values[0];
    out->values[0] = sum;
}

int jacobians = 0;
void ones_jacobian(fblock* block, smx* out, void*) {
    ++jacobians;
    // Only the first row is written, which is enough because make gives each block a single output
    // value.
    for (int16_t c = 0; c < out->cols; ++c) out->data[c] = 1.0f;
    const sblk row{0, 0, 1, out->cols};
    sparse_add_block(out, &row);
    (void)block;
}

class FunctionBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        evaluations = jacobians = 0;
    }
    void TearDown() override {
        hm_allocation_fail_after(0);
        for (fblock* b : made_) dfm_fb_free(b);
        em_error_reset();
    }
    fblock* make(int16_t inputs) {
        fblock* b = dfm_fb_create(inputs, 1);
        EXPECT_NE(b, nullptr);
        dfm_fb_set_eval(b, sum_eval, ones_jacobian);
        made_.push_back(b);
        return b;
    }
    static float value(fblock* b) {
        fbvector v{};
        dfm_fb_eval(b, &v);
        return v.values[0];
    }
    // A two-slot block fed by a and b.
    fblock* fed_by(fblock* a, fblock* b) {
        fblock* c = make(2);
        EXPECT_TRUE(dfm_fb_connect(a, c, 0));
        EXPECT_TRUE(dfm_fb_connect(b, c, 1));
        return c;
    }
    std::vector<fblock*> made_;
};

TEST_F(FunctionBlocks, EvaluateLazilyThroughTheirSourcesAndAgainOnlyWhenTouched) {
    fblock* a = make(0);
    fblock* b = make(1);
    fblock* c = fed_by(a, b);
    const fbvector five{1, {5}};
    dfm_fb_set_input(b, 0, &five);
    EXPECT_FLOAT_EQ(value(c), 1 + 1 + 6); // a = 1, b = 6
    // One evaluation each for a, b and c.
    EXPECT_EQ(evaluations, 3);
    EXPECT_FLOAT_EQ(value(c), 8);
    EXPECT_EQ(evaluations, 3) << "a clean block is not evaluated again";

    // Setting an input touches everything downstream, and only that.
    dfm_fb_set_input(b, 0, &five);
    EXPECT_FALSE(a->value_dirty);
    EXPECT_TRUE(b->value_dirty && c->value_dirty && c->jacobian_dirty);
    EXPECT_FLOAT_EQ(value(c), 8);
    // Only b and c run again, so the count goes from 3 to 5.
    EXPECT_EQ(evaluations, 5);

    dfm_fb_eval_jac(c);
    dfm_fb_eval_jac(c);
    // The count includes a, although it has no inputs; the second request adds nothing.
    EXPECT_EQ(jacobians, 3) << "each Jacobian once, sources first";
    EXPECT_EQ(c->jacobian->rows, 1);
    EXPECT_EQ(c->jacobian->cols, 2);
}

TEST_F(FunctionBlocks, RefuseLoopsFullOutputsAndSlotsOutOfRange) {
    fblock* a = make(1);
    fblock* b = make(1);
    ASSERT_TRUE(dfm_fb_connect(a, b, 0));
    // This would close the loop a, b, a; the next line tries the shortest loop, a block feeding
    // itself.
    EXPECT_FALSE(dfm_fb_connect(b, a, 0));
    EXPECT_FALSE(dfm_fb_connect(a, a, 0));
    // The only slot of b is 0, so both 1 and -1 are out of range.
    EXPECT_FALSE(dfm_fb_connect(a, b, 1));
    EXPECT_FALSE(dfm_fb_connect(a, b, -1));
    EXPECT_EQ(em_error_count_get_f(), 4);
    EXPECT_EQ(a->input_count, 1);
    // A refused connection must not leave a source behind in the slot.
    EXPECT_EQ(a->inputs[0].source, nullptr);

    em_error_reset();
    // Block b already uses one output of a, so three more fill all four.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(dfm_fb_connect(a, make(1), 0));
    EXPECT_EQ(a->output_count, DFM_FB_MAX_OUTPUTS);
    EXPECT_FALSE(dfm_fb_connect(a, make(1), 0));
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(a->output_count, DFM_FB_MAX_OUTPUTS);

    // Dimensions run from 1 to 6; these are the nearest values outside.
    for (int16_t dimension : {0, 7}) EXPECT_EQ(dfm_fb_create(1, dimension), nullptr);
    EXPECT_EQ(dfm_fb_create(-1, 1), nullptr);
}

TEST_F(FunctionBlocks, DisconnectingAndFreeingLeaveNoBlockPointingAtAnother) {
    fblock* a = make(0);
    fblock* b = make(0);
    fblock* c = fed_by(a, b);
    EXPECT_FLOAT_EQ(value(c), 3);
    dfm_fb_disconnect(c, a); // either order
    EXPECT_EQ(a->output_count, 0);
    EXPECT_EQ(c->inputs[0].source, nullptr);
    EXPECT_EQ(c->inputs[1].source, b);

    // Taken off the list before it is freed, so that TearDown does not free it a second time.
    made_.erase(std::find(made_.begin(), made_.end(), b));
    dfm_fb_free(b);
    EXPECT_EQ(c->inputs[1].source, nullptr);
    // Without the touch the cached 3 would be returned and prove nothing. Now c adds up its slots
    // again: 1 + 1 + 1.
    dfm_fb_touch(c);
    EXPECT_FLOAT_EQ(value(c), 3) << "the slots keep the last values their sources gave";
}

TEST_F(FunctionBlocks, AddedInputsKeepTheOldOnesAndWidenTheJacobian) {
    fblock* a = make(0);
    fblock* b = make(1);
    ASSERT_TRUE(dfm_fb_connect(a, b, 0));
    EXPECT_FLOAT_EQ(value(b), 2);
    ASSERT_TRUE(dfm_fb_add_inputs(b, 2));
    EXPECT_EQ(b->input_count, 3);
    EXPECT_EQ(b->inputs[0].source, a);
    EXPECT_EQ(b->jacobian->cols, 3);
    EXPECT_TRUE(b->value_dirty && b->jacobian_dirty);
    const fbvector two{1, {2}};
    dfm_fb_set_input(b, 2, &two);
    // Slot 0 still holds the 1 from a, the new slot 1 was never set and counts as 0, and slot 2
    // holds 2, which makes 4.
    EXPECT_FLOAT_EQ(value(b), 1 + 1 + 0 + 2);

    // The next allocation fails, and the block must keep its three inputs and its Jacobian's
    // width.
    hm_allocation_fail_after(1);
    EXPECT_FALSE(dfm_fb_add_inputs(b, 1));
    hm_allocation_fail_after(0);
    EXPECT_EQ(b->input_count, 3);
    EXPECT_EQ(b->jacobian->cols, 3);
}

} // namespace
