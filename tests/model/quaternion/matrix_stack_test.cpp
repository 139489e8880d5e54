/*
 * Runs a float matrix stack and a 16-bit integer one through their limits, their composition order
 * and their point transforms, then checks inversion, axis alignment and 3x3 plane transforms. The
 * fixture gives each case both stacks at a known level with a neutral top, because the stacks and
 * the error flag are global and outlive a test. Cases build a transform on the top, then read it
 * back as a matrix or send points through it. Integer and copied results are compared exactly,
 * rounded ones within a tolerance.
 */
#include "quaternion/matrix_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_manager.h"

namespace {

class MatrixStackTest : public ::testing::Test {
protected:
    // The float stack persists between tests, so its level and top are put back by hand, while the
    // 16-bit stack is set up by um_initialize. Cases rely on an identity top: um_translate(5, -3,
    // 7) must give exactly those offsets.
    void SetUp() override {
        em_error_reset();
        mx_top_of_stack_set(0);
        mx_identity();
        um_initialize();
    }
    // um_cleanup also runs after the case that has already called it, so a second call in a row
    // has to be harmless.
    void TearDown() override {
        um_cleanup();
        mx_top_of_stack_set(0);
        mx_identity();
        em_error_reset();
    }
};

// The buffer has one char more than EM_MESSAGE_LENGTH to leave room for the terminator, at which
// the conversion to std::string stops.
std::string first_error_message() {
    char text[EM_MESSAGE_LENGTH + 1];
    em_error_message_get(text, sizeof text);
    return text;
}

// The tolerance is absolute, which suits the coordinates used here, none larger than about 10;
// much larger ones would need a wider one.
void expect_point_near(coord3 actual, coord3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Both stacks behave alike at their ends; each case marks the top through its own stack.
struct StackOps {
    // Printed by SCOPED_TRACE, so that a failure inside the shared loops tells which stack it came
    // from.
    const char* name;
    void (*push)();
    void (*pop)();
    int16_t (*level)();
    void (*mark)(int16_t value); // stores value in the top's [3][0]
    int16_t (*read)();           // reads it back
};

// The lambdas capture nothing, so they convert to plain function pointers. Marking goes through a
// translation and therefore adds to what the top holds: mark(7) on an identity top reads 7, but
// mark(20) after mark(5) reads 25.
const StackOps kStacks[] = {
    {"float", mx_push, mx_pop, mx_top_of_stack_get_f, [](int16_t v) { mx_translate(v, 0, 0); },
     [] {
         matrix m;
         mx_get(m);
         // Marks are small whole numbers, which a float holds exactly, so the cast loses nothing.
         return static_cast<int16_t>(m[3][0]);
     }},
    {"16-bit", um_push, um_pop, um_top_of_stack_get_f, [](int16_t v) { um_translate(v, 0, 0); },
     [] {
         int16_t m[4][4];
         um_get(m);
         return m[3][0];
     }},
};

// Levels run from 0 to 99: 99 pushes from level 0 reach the last one without an error, and the
// next push has to be refused.
TEST_F(MatrixStackTest, PushPastTheTopReportsOverflowAndKeepsTheTop) {
    for (const StackOps& s : kStacks) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < 99; ++i) s.push();
        EXPECT_EQ(s.level(), 99);
        EXPECT_FALSE(em_error_occurred_f());
        // The mark is made on the last level, so a refused push that still overwrote the top would
        // show in the read below.
        s.mark(7);
        s.push();
        EXPECT_EQ(s.level(), 99);
        EXPECT_EQ(s.read(), 7);
        ASSERT_TRUE(em_error_occurred_f());
        EXPECT_EQ(first_error_message(), "Matrix stack overflow");
        // Both rows of the table report through the same error flag; left set, it would fail the
        // no-error check of the next row.
        em_error_reset();
        for (int i = 0; i < 99; ++i) s.pop();
        EXPECT_EQ(s.level(), 0);
    }
}

TEST_F(MatrixStackTest, PopAtTheBottomReportsUnderflowAndStaysAtZero) {
    for (const StackOps& s : kStacks) {
        SCOPED_TRACE(s.name);
        s.mark(3);
        s.pop();
        EXPECT_EQ(s.level(), 0);
        EXPECT_EQ(s.read(), 3);
        ASSERT_TRUE(em_error_occurred_f());
        EXPECT_EQ(first_error_message(), "Matrix stack underflow");
        em_error_reset();
    }
}

// The trace is 5 at level 0, 5 again in the copy at level 1, 25 after the second mark, and 5 once
// popped. Reading 25 at the end would mean that the two levels share storage.
TEST_F(MatrixStackTest, PushCopiesTheTopAndPopReturnsToTheUntouchedLevelBelow) {
    for (const StackOps& s : kStacks) {
        SCOPED_TRACE(s.name);
        s.mark(5);
        s.push();
        EXPECT_EQ(s.read(), 5);
        s.mark(20);
        EXPECT_EQ(s.read(), 25);
        s.pop();
        EXPECT_EQ(s.read(), 5);
        EXPECT_FALSE(em_error_occurred_f());
    }
}

TEST_F(MatrixStackTest, LevelSetOutsideTheStackIsRefused) {
    // A level other than 0 tells a refused call from one that falls back to the bottom.
    mx_top_of_stack_set(4);
    um_top_of_stack_set(4);
    // The first level past the end, the first below zero and the largest int16_t.
    const int16_t bad[] = {100, -1, 32767};
    for (int16_t level : bad) {
        SCOPED_TRACE(level);
        mx_top_of_stack_set(level);
        um_top_of_stack_set(level);
        EXPECT_EQ(mx_top_of_stack_get_f(), 4);
        EXPECT_EQ(um_top_of_stack_get_f(), 4);
        EXPECT_TRUE(em_error_occurred_f());
        em_error_reset();
    }
}

TEST_F(MatrixStackTest, RotationsTurnRightHanded) {
    struct Case {
        int16_t axis;
        coord3 in, out;
    };
    const Case cases[] = {
        {2, {1, 0, 0}, {0, 1, 0}}, // Z: X toward Y
        {0, {0, 1, 0}, {0, 0, 1}}, // X: Y toward Z
        {1, {0, 0, 1}, {1, 0, 0}}, // Y: Z toward X
        {5, {1, 2, 3}, {1, 2, 3}}, // any other axis: identity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        // mx_rotate multiplies onto the top, so without this each case would add its turn to the
        // previous one.
        mx_identity();
        mx_rotate(90, c.axis);
        coord3 p;
        EXPECT_EQ(mx_xform(&p, 1, &c.in), 1);
        expect_point_near(p, c.out);
    }
    // In 16-bit matrices 16384 stands for 1.0. Row 0 is the image of X, here (0, 16384, 0), and
    // row 1 that of Y, (-16384, 0, 0), the same turn as the float case about axis 2.
    um_rotate(90, 2);
    int16_t m[4][4];
    um_get(m);
    EXPECT_EQ(m[0][0], 0);
    EXPECT_EQ(m[0][1], 16384);
    EXPECT_EQ(m[1][0], -16384);
    EXPECT_EQ(m[2][2], 16384);
}

TEST_F(MatrixStackTest, TransformGivenLastActsOnPointsFirst) {
    mx_translate(10, 0, 0);
    mx_rotate(90, 2);
    coord3 p = {1, 0, 0};
    // The point (1, 0, 0) is first turned to (0, 1, 0) and then moved to (10, 1, 0). Source and
    // destination are the same point, so this also checks transforming in place.
    mx_xform(&p, 1, &p);
    expect_point_near(p, {10, 1, 0});

    // 16-bit: the translation is taken in the rotated frame when given after the rotation.
    um_rotate(90, 2);
    um_translate(100, 0, 0);
    UN_COORD3 origin = {0, 0, 0}, q;
    um_xform_one(&q, &origin);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 100);
    EXPECT_EQ(q.z, 0);
}

TEST_F(MatrixStackTest, ArbitraryRotationAndTripleMatchSingleRotations) {
    // The angle arrives here in radians, rounded to float, so the two matrices are compared within
    // a tolerance and not bit for bit.
    mx_arbitrary_rotate(static_cast<float>(M_PI / 2), {0, 0, 1});
    matrix a, b;
    mx_get(a);
    mx_identity();
    mx_rotate(90, 2);
    mx_get(b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-6f) << i << "," << j;

    // Code 21 rotates about X, then Z, then Y: the Y turn acts on points first.
    mx_identity();
    mx_rotate_triple({10, 20, 30}, 21);
    mx_get(a);
    mx_identity();
    mx_rotate(10, 0);
    mx_rotate(30, 2);
    mx_rotate(20, 1);
    mx_get(b);
    // A bytewise match requires the triple to do the same float operations in the same order as
    // the three single calls.
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);

    // Order code 7 leaves the top alone. The top still holds the product of the three single
    // turns, which is why it is compared with b again.
    mx_rotate_triple({10, 20, 30}, 7);
    mx_get(a);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

TEST_F(MatrixStackTest, LongPointRunsAreTransformedWholeAndInPlace) {
    um_translate(5, -3, 7);
    std::vector<UN_COORD3> points(70000);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<int16_t>(i % 1000), static_cast<int16_t>(i % 777), static_cast<int16_t>(i % 555)};
    const std::vector<UN_COORD3> original = points;
    EXPECT_EQ(um_xform(points.data(), 70000, points.data()), 70000);
    // Besides both ends, the indices lie on each side of 32000 and 64000, where a run handled in
    // pieces would show a point skipped or transformed twice.
    for (size_t i : {0ul, 31999ul, 32000ul, 63999ul, 64000ul, 69999ul}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].x, original[i].x + 5);
        EXPECT_EQ(points[i].y, original[i].y - 3);
        EXPECT_EQ(points[i].z, original[i].z + 7);
    }
}

TEST_F(MatrixStackTest, PointVariantsAgreeAndYOnlyWritesY) {
    um_rotate(90, 0);
    um_translate(10, 20, 30);
    const UN_COORD3 in[2] = {{100, 200, 300}, {-50, 0, 16384}};
    UN_COORD3 short_out[2];
    um_xform(short_out, 2, in);
    gm_3d_point_type wide_out[2];
    um_xform(wide_out, 2, in);
    const gm_3d_point_type wide_in[2] = {{100, 200, 300}, {-50, 0, 16384}};
    gm_3d_point_type wide_wide_out[2];
    um_xform(wide_wide_out, 2, wide_in);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(wide_out[i].x, short_out[i].x);
        EXPECT_EQ(wide_out[i].y, short_out[i].y);
        EXPECT_EQ(wide_out[i].z, short_out[i].z);
        EXPECT_EQ(wide_wide_out[i].x, short_out[i].x);
        EXPECT_EQ(wide_wide_out[i].y, short_out[i].y);
        EXPECT_EQ(wide_wide_out[i].z, short_out[i].z);
    }
    // A quarter turn about X, then the translation (10, 20, 30) taken in the turned frame.
    EXPECT_EQ(short_out[0].x, 110);
    // The translation is added first: (100, 200, 300) becomes (110, 220, 330). The quarter turn
    // then sends Y to Z and Z to -Y, which gives (110, -330, 220).
    EXPECT_EQ(short_out[0].y, -300 + 0 - 30);
    EXPECT_EQ(short_out[0].z, 200 + 20);

    UN_COORD3 y_only[2];
    // The fill makes an unwanted write to x or z visible, since the checks below look for the same
    // bytes again.
    std::memset(y_only, 0xde, sizeof y_only);
    um_xform_y(y_only, 2, in);
    gm_3d_point_type y_only_wide[2];
    std::memset(y_only_wide, 0xde, sizeof y_only_wide);
    um_xform_y(y_only_wide, 2, in);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(y_only[i].y, short_out[i].y);
        EXPECT_EQ(y_only_wide[i].y, short_out[i].y);
        // The casts keep the comparison unsigned; as an int16_t the pattern 0xdede is negative and
        // would not equal the constant.
        EXPECT_EQ(static_cast<uint16_t>(y_only[i].x), 0xdede);
        EXPECT_EQ(static_cast<uint16_t>(y_only[i].z), 0xdede);
        EXPECT_EQ(static_cast<uint32_t>(y_only_wide[i].x), 0xdededede);
    }

    const coord3 one = {1, 0.5f, 0};
    coord3 f;
    // Float points are in units of 1.0 while the matrix holds its translation in units of 1/16384,
    // so an offset of 10 adds 10 / 16384.
    um_xform_one_float(&f, &one);
    expect_point_near(f, {1 + 10 / 16384.0f, -30 / 16384.0f, 0.5f + 20 / 16384.0f});
}

// The search for a minimum starts from 16384 and that for a maximum from -16384. Points at 20000
// and 17000 therefore give 16384, as does an empty run. With the translation of 100, the lowest
// point, -7, comes out at 93.
TEST_F(MatrixStackTest, MinimumAndMaximumYStartFromTheirBounds) {
    const UN_COORD3 high[2] = {{0, 20000, 0}, {0, 17000, 0}};
    const UN_COORD3 low[2] = {{0, -20000, 0}, {0, -17000, 0}};
    const UN_COORD3 mixed[3] = {{0, 5, 0}, {0, -7, 0}, {0, 3, 0}};
    EXPECT_EQ(um_xform_find_min_y(high, 2), 16384);
    EXPECT_EQ(um_xform_find_min_y(high, 0), 16384);
    EXPECT_EQ(um_xform_find_max_y(low, 2), -16384);
    EXPECT_EQ(um_xform_find_min_y(mixed, 3), -7);
    EXPECT_EQ(um_xform_find_max_y(mixed, 3), 5);
    um_translate(0, 100, 0);
    EXPECT_EQ(um_xform_find_min_y(mixed, 3), 93);
}

// Once the stack is released, changes are ignored, um_xform returns 0 and leaves the output alone,
// and um_get delivers the identity. None of this raises an error.
TEST_F(MatrixStackTest, SixteenBitOperationsWithoutAStackDoNothing) {
    um_cleanup();
    um_push();
    um_rotate(45, 1);
    UN_COORD3 p = {1, 2, 3}, out = {9, 9, 9};
    EXPECT_EQ(um_xform(&out, 1, &p), 0);
    EXPECT_EQ(out.x, 9);
    int16_t m[4][4];
    um_get(m);
    EXPECT_EQ(std::memcmp(m, um_id_matrix, sizeof m), 0);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(MatrixStackTest, InversionRefusesNearlySingularMatrices) {
    // The determinant is 5e-5, small enough to be refused although the matrix does have an
    // inverse. The output must then keep its old bytes.
    matrix tiny = {{5e-5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    matrix out;
    std::memset(out, 0xde, sizeof out);
    matrix poison;
    std::memcpy(poison, out, sizeof out);
    EXPECT_FALSE(mx_invert(out, tiny));
    EXPECT_EQ(std::memcmp(out, poison, sizeof out), 0);

    mx_rotate(30, 1);
    mx_translate(1, 2, 3);
    mx_scale(2, 3, 4);
    matrix m;
    mx_get(m);
    ASSERT_TRUE(mx_invert(out, m));
    // The top still holds the matrix that was inverted, because mx_get copied it out, so
    // multiplying by the inverse must bring the top back to the identity.
    mx_multiply(out);
    mx_get(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
}

TEST_F(MatrixStackTest, AlignCarriesTheVectorOntoTheAxis) {
    const float r = std::sqrt(1.0f / 3.0f);
    struct Case {
        coord3 v;
        int axis;
        coord3 target;
    };
    // Axes 0, 1 and 2 are +X, +Y and +Z, and -1, -2 and -3 their opposites, so -3 aims at (0, 0,
    // -1). The shift by one gives X, whose number is 0, a negative counterpart.
    const Case cases[] = {
        {{0, 1, 0}, 2, {0, 0, 1}}, {{r, r, r}, 2, {0, 0, 1}},       {{r, -r, r}, -3, {0, 0, -1}},
        {{1, 0, 0}, 1, {0, 1, 0}}, {{0.6f, 0, 0.8f}, 1, {0, 1, 0}}, {{r, r, -r}, -2, {0, -1, 0}},
        {{0, 0, 1}, 0, {1, 0, 0}}, {{0, 0.6f, 0.8f}, 0, {1, 0, 0}}, {{r, r, r}, -1, {-1, 0, 0}},
        {{0, 1, 0}, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis << " (" << c.v.x << "," << c.v.y << "," << c.v.z << ")");
        matrix m;
        mx_align(m, c.v, c.axis);
        mx_load(m);
        coord3 p;
        mx_xform(&p, 1, &c.v);
        expect_point_near(p, c.target);
        // A rotation: the rows are orthonormal and right-handed.
        float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        // A mirror image could carry the vector to the target too, but its determinant would be
        // -1.
        EXPECT_NEAR(det, 1.0f, 1e-5f);
    }
    matrix quarter;
    mx_align(quarter, {0, 1, 0}, 2);
    const matrix expected = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    // The bytewise comparison also demands positive zeros, since 0.0 and -0.0 differ in their sign
    // bit.
    EXPECT_EQ(std::memcmp(quarter, expected, sizeof quarter), 0);
    matrix other;
    // An axis number outside -3 to 2 gives the identity.
    mx_align(other, {0, 1, 0}, 3);
    const matrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(std::memcmp(other, identity, sizeof other), 0);
}

TEST_F(MatrixStackTest, PlaneTransformsKeepTheirFixedPoint) {
    // Treats the point as the row vector (x, y, 1), so the translation sits in row 2 of the
    // matrix.
    auto apply = [](const float m[3][3], float x, float y) {
        return coord2{x * m[0][0] + y * m[1][0] + m[2][0], x * m[0][1] + y * m[1][1] + m[2][1]};
    };
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mx3_scale_about_point(m, 2, 3, 10, 20);
    coord2 p = apply(m, 10, 20);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);
    // One unit from the centre on each axis becomes 2 and 3 units: 10 + 2 = 12 and 20 + 3 = 23.
    p = apply(m, 11, 21);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);

    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mx3_rotate_about_point(r, static_cast<float>(M_PI / 2), 5, 5);
    p = apply(r, 5, 5);
    EXPECT_NEAR(p.x, 5, 1e-5f);
    EXPECT_NEAR(p.y, 5, 1e-5f);
    p = apply(r, 6, 5);
    EXPECT_NEAR(p.x, 5, 1e-5f);
    EXPECT_NEAR(p.y, 6, 1e-5f);

    // N is applied after m: translating then scaling scales the translation too.
    float t[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mx3_translate(t, 1, 2);
    mx3_scale(t, 10, 10);
    p = apply(t, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);
    mx3_rotate(t, 0);
    // The output is also both factors, so the product must not read entries it has already
    // replaced. The map is 10x + 10 and 10y + 20; applied twice to the origin it gives 110 and
    // 220. The zero turn before it changes nothing.
    mx3_multiply(t, t, t);
    p = apply(t, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 110);
    EXPECT_FLOAT_EQ(p.y, 220);
}

} // namespace
