/*
 * Checks fixed-point fractions in 16 bits, where 16384 stands for 1, with their sine and arccosine
 * tables and the function pointers for arithmetic. The tables hang on global pointers, are built
 * once for the suite and are shared by its tests. Functions ending in _e answer true on error. A
 * test that clears a table pointer must therefore put it back, or the following tests would read
 * through null.
 */
#include "gen/fraction.h"

#include <gtest/gtest.h>

#include "core/error_manager.h"
#include "host/memory/memory.h"

namespace {

class FractionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_FALSE(fr_fraction_math_init_e()); }
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        // Ends the allocation failure that some tests ask for, so it cannot strike in a later one.
        hm_allocation_fail_after(0);
        em_error_reset();
    }
};

TEST_F(FractionTest, SineTableReferenceEntries) {
    struct Case {
        int index;
        int16_t value;
    };
    // A turn takes 4096 entries, with its peak at 1024. The table runs on for a second turn, so
    // entry 8191 equals entry 4095.
    const Case cases[] = {{0, 0},        {1, 25},   {2, 50},        {1023, 16383}, {1024, 16384},
                          {1025, 16383}, {2048, 0}, {3072, -16384}, {4096, 0},     {8191, -25}};
    for (const Case& c : cases) EXPECT_EQ(fr_sin_table_ptr[c.index], c.value) << "entry " << c.index;
}

TEST_F(FractionTest, ArccosTableReferenceEntries) {
    struct Case {
        int index;
        int16_t value;
    };
    // The entries run from cosine -1 to 1, so the angles fall from half a turn, 32767, to 0.
    const Case cases[] = {{0, 32767}, {1, 32306}, {2, 32115}, {1024, 16383}, {2047, 460}, {2048, 0}};
    for (const Case& c : cases) EXPECT_EQ(fr_arccos_table_ptr[c.index], c.value) << "entry " << c.index;
}

TEST_F(FractionTest, SineLookupReadsTheAngleAsOneTurn) {
    struct Case {
        uint16_t angle;
        int16_t sine;
    };
    // The top 12 bits of the angle choose the entry: 0xFFFF gives 4095, whose sine is -25.
    const Case cases[] = {{0x0000, 0}, {0x4000, 16384}, {0x8000, 0}, {0xC000, -16384}, {0xFFFF, -25}};
    for (const Case& c : cases)
        EXPECT_EQ(fr_sin_lookup_f(static_cast<fr_angle_type>(c.angle)), c.sine) << "angle " << c.angle;
}

TEST_F(FractionTest, ArccosLookupStaysInsideTheTable) {
    struct Case {
        int16_t cosine;
        int16_t angle;
    };
    // Cosines at and past both ends, as rounding in a dot product of unit quaternions makes them.
    const Case cases[] = {{-32768, 32767}, {-16385, 32767}, {-16384, 32767}, {0, 16383}, {16368, 460},
                          {16383, 460},    {16384, 0},      {16399, 0},      {16400, 0}, {32767, 0}};
    for (const Case& c : cases) EXPECT_EQ(fr_arccos_lookup_f(c.cosine), c.angle) << "cosine " << c.cosine;
}

TEST_F(FractionTest, RebuildingKeepsTheSameTables) {
    int16_t* sine = fr_sin_table_ptr;
    int16_t* arccos = fr_arccos_table_ptr;
    // Tables that exist are kept, so pointers taken earlier stay valid.
    EXPECT_FALSE(fr_fraction_math_init_e());
    EXPECT_EQ(fr_sin_table_ptr, sine);
    EXPECT_EQ(fr_arccos_table_ptr, arccos);
    EXPECT_EQ(sine[1024], 16384);
}

TEST_F(FractionTest, AnEarlierErrorStaysOnTheStack) {
    em_error_report(-108, 0);
    // The result speaks only for the building itself: an error already waiting neither makes it
    // fail nor gets cleared.
    EXPECT_FALSE(fr_fraction_math_init_e());
    EXPECT_EQ(em_error_count_get_f(), 1);
    em_error_reset();
}

TEST_F(FractionTest, FailedArccosTableStaysReported) {
    int16_t* sine = fr_sin_table_ptr;
    int16_t* arccos = fr_arccos_table_ptr;
    // With both pointers null the tables have to be allocated again. The arccosine table comes
    // first, so failing the first allocation stops the work before the sine table.
    fr_sin_table_ptr = nullptr;
    fr_arccos_table_ptr = nullptr;
    hm_allocation_fail_after(1);
    EXPECT_TRUE(fr_fraction_math_init_e());
    EXPECT_TRUE(fr_arccos_table_test_e());
    EXPECT_EQ(fr_arccos_table_ptr, nullptr);
    EXPECT_EQ(fr_sin_table_ptr, nullptr); // not built after the failure, which stays on the stack
    // Gives the suite its tables back.
    fr_sin_table_ptr = sine;
    fr_arccos_table_ptr = arccos;
}

TEST_F(FractionTest, FailedSineTableLeavesNullAndError) {
    int16_t* sine = fr_sin_table_ptr;
    fr_sin_table_ptr = nullptr;
    hm_allocation_fail_after(1);
    EXPECT_TRUE(fr_sin_table_init_e());
    EXPECT_TRUE(fr_sin_table_test_e());
    EXPECT_EQ(fr_sin_table_ptr, nullptr);
    fr_sin_table_ptr = sine;
}

TEST(FractionArithmetic, ProductsAndQuotients) {
    struct Case {
        const char* name;
        fr_binary_function_type f;
        int16_t a, b, result;
    };
    // Products are divided by 16384 and rounded down, so -1 * 1 gives -1. -32768 squared gives
    // 65536, which wraps to 0 in 16 bits. The short product takes 8192 as 1. Dividing by zero
    // answers the limit with the sign of the dividend, or 0 for 0.
    const Case cases[] = {
        {"mult 1*1", fr_mult_init, 16384, 16384, 16384},
        {"mult rounds toward minus infinity", fr_mult_init, -1, 1, -1},
        {"mult -2 * -2 wraps", fr_mult_init, -32768, -32768, 0},
        {"angle mult half of pi", fr_angle_mult, 16384, 8192, 8192},
        {"angle mult negative turn", fr_angle_mult, -32768, 8192, -16384},
        {"mult short", fr_mult_short_init, 8192, 8192, 8192},
        {"divide", fr_divide_init, 8192, 16384, 4096},
        {"divide truncates toward zero", fr_divide_init, -1, 16384, 0},
        {"divide keeps low bits", fr_divide_init, 16384, 1, 0},
        {"divide by zero, positive", fr_divide_init, 5, 0, 32767},
        {"divide by zero, negative", fr_divide_init, -5, 0, -32768},
        {"divide zero by zero", fr_divide_init, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(c.a, c.b), c.result) << c.name;
    // The pointers start out at the functions tested above, so calls through them give the same
    // results.
    EXPECT_EQ(fr_mult_function_ptr, &fr_mult_init);
    EXPECT_EQ(fr_mult_short_function_ptr, &fr_mult_short_init);
    EXPECT_EQ(fr_divide_function_ptr, &fr_divide_init);
}

TEST(FractionConstants, ConvertPiBothWays) {
    // The factor is 32768 / pi: half a turn is 32768 angle units.
    EXPECT_EQ(fr_FR_PI_FLOAT_divided_by_PI, 10430.3779296875f);
    EXPECT_NEAR(fr_PI_divided_by_FR_PI_FLOAT * fr_pi_float, 3.14159265f, 1e-5f);
}

} // namespace
