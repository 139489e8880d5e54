/*
 * The numerical routines are checked against results that can be worked out by hand: a singular
 * value decomposition, the solution built from it, one Runge-Kutta step and the allocation of
 * vectors. Their arrays count from 1, so the tests leave index 0 as padding and make each array
 * one element longer. Failures are reported through the error manager, which the fixture clears
 * before and after each test.
 */
#include "difman/numerical_recipes_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/error_manager.h"

namespace {

// A 1-based m x n matrix with its row pointers.
struct Matrix {
    // One spare row and column make room for counting from 1. A 4 x 3 matrix gets 5 * 4 = 20
    // cells, and its last element [4][3] is cell 4 * 4 + 3 = 19. The row pointers refer to this
    // object's own cells, so a copy would still point into the original.
    Matrix(int32_t m, int32_t n) : cells((m + 1) * (n + 1)), rows(m + 1), cols(n + 1) {
        for (int32_t r = 0; r <= m; ++r) rows[r] = cells.data() + r * (n + 1);
    }
    std::vector<float> cells;
    std::vector<float*> rows;
    int32_t cols;
    float** a() { return rows.data(); }
};

class NumericalRecipes : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override { em_error_reset(); }
};

TEST_F(NumericalRecipes, DecompositionRebuildsTheMatrixFromOrthogonalFactors) {
    const float given[4][3] = {{2, 0, 1}, {1, 3, -1}, {0, 1, 4}, {1, 1, 1}};
    Matrix a(4, 3), v(3, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) a.a()[r + 1][c + 1] = given[r][c];
    float w[4] = {};
    // The call overwrites a with the left factor, so the checks compare with given.
    dfm_nr::svdcmp(a.a(), 4, 3, w, v.a());
    EXPECT_FALSE(em_error_occurred_f());
    for (int j = 1; j <= 3; ++j) EXPECT_GE(w[j], 0.0f);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) {
            float sum = 0;
            // The product is U * W * V transposed, which is why v is indexed by column first and
            // by k second.
            for (int k = 1; k <= 3; ++k) sum += a.a()[r][k] * w[k] * v.a()[c][k];
            EXPECT_NEAR(sum, given[r - 1][c - 1], 1e-4f) << r << ", " << c;
        }
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            float uu = 0, vv = 0;
            // Columns are compared with each other, over four rows for the left factor and three
            // for v; each has length 1 and is perpendicular to the others.
            for (int k = 1; k <= 4; ++k) uu += a.a()[k][i] * a.a()[k][j];
            for (int k = 1; k <= 3; ++k) vv += v.a()[k][i] * v.a()[k][j];
            EXPECT_NEAR(uu, i == j ? 1.0f : 0.0f, 1e-5f);
            EXPECT_NEAR(vv, i == j ? 1.0f : 0.0f, 1e-5f);
        }
}

TEST_F(NumericalRecipes, BackSubstitutionSkipsZeroedSingularValues) {
    // Rank one: [[1, 1], [1, 1]] x = (2, 2) has the least-norm answer (1, 1).
    Matrix a(2, 2), v(2, 2);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) a.a()[r][c] = 1.0f;
    float w[3] = {};
    dfm_nr::svdcmp(a.a(), 2, 2, w, v.a());
    // The exact singular values are 2 and 0, but rounding can leave the second slightly above
    // zero. Cutting it relative to the largest keeps the back substitution from dividing by it and
    // blowing up the answer.
    const float wmax = std::max(w[1], w[2]);
    for (int j = 1; j <= 2; ++j)
        if (w[j] < 1e-4f * wmax) w[j] = 0.0f;
    EXPECT_EQ(std::min(w[1], w[2]), 0.0f);
    const float b[3] = {0, 2, 2};
    float x[3] = {};
    dfm_nr::svbksb(a.a(), w, v.a(), 2, 2, b, x);
    // All pairs with x1 + x2 = 2 solve the system; (1, 1) is the shortest of them.
    EXPECT_NEAR(x[1], 1.0f, 1e-5f);
    EXPECT_NEAR(x[2], 1.0f, 1e-5f);
}

TEST_F(NumericalRecipes, AWideMatrixIsReportedAndNotRead) {
    Matrix a(1, 2), v(2, 2);
    // The nines show that the zeros checked below were written by the call.
    float w[3] = {0, 9, 9};
    dfm_nr::svdcmp(a.a(), 1, 2, w, v.a());
    ASSERT_TRUE(em_error_occurred_f());
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    EXPECT_STREQ(message, "Numerical Recipes run-time error...\nSVDCMP: You must augment A with extra zero rows\n");
    EXPECT_EQ(w[1], 0.0f);
    EXPECT_EQ(w[2], 0.0f);
}

TEST_F(NumericalRecipes, OneRungeKuttaStepMatchesTheFourthOrderSeries) {
    // dy/dt = -y from y = 1: y(h) = 1 - h + h^2/2 - h^3/6 + h^4/24.
    const dfm_nr::derivs_function decay = [](float, float* y, float* dydt) { dydt[1] = -y[1]; };
    // The caller supplies the slope at the start, which is -1 for y = 1.
    const float y[2] = {0, 1}, dydx[2] = {0, -1};
    float out[2] = {};
    const float h = 0.5f;
    dfm_nr::rk4(y, dydx, 1, 0.0f, h, out, decay);
    // For h = 0.5 the series gives about 0.60677.
    EXPECT_NEAR(out[1], 1 - h + h * h / 2 - h * h * h / 6 + h * h * h * h / 24, 1e-6f);
}

TEST_F(NumericalRecipes, VectorsAreZeroedAndBadRangesAreReported) {
    float* v = dfm_nr::vector(1, 4);
    ASSERT_NE(v, nullptr);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(v[i], 0.0f);
    // The vector is released with the same bounds it was allocated with.
    dfm_nr::free_vector(v, 1, 4);
    // A lower bound of -1 is refused with a null result and a message.
    EXPECT_EQ(dfm_nr::vector(-1, 4), nullptr);
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::strstr(message, "allocation failure in vector()"), nullptr) << message;
}

} // namespace
