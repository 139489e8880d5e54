/*
 * Checks quaternion arithmetic on 16-bit components, where 16384 stands for 1.0. Most expectations
 * are exact integers, because truncation and wraparound belong to the results being pinned down.
 * Where rounding may differ by a few units, or q and -q are equally good answers, a tolerant
 * comparison is used instead. The fixture prepares the matrix module before each test and cleans
 * it up afterwards, since some tests read the matrix stack. A few shared constants feed most
 * tests, so changing one invalidates integers worked out by hand elsewhere.
 */
#include "quaternion/unit_quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "core/error_manager.h"

namespace {

// Compares the stored integers exactly, so q and -q count as different here even though they are
// the same rotation.
void expect_uq_eq(const uq_quaternion& actual, const uq_quaternion& expected) {
    EXPECT_EQ(actual.w, expected.w);
    EXPECT_EQ(actual.axis.x, expected.axis.x);
    EXPECT_EQ(actual.axis.y, expected.axis.y);
    EXPECT_EQ(actual.axis.z, expected.axis.z);
}

// The same rotation within `units` per component, q and -q alike.
void expect_same_rotation(const uq_quaternion& actual, const uq_quaternion& expected, int units) {
    // A negative dot product means the two lie on opposite sides of the sphere, so one is flipped
    // before comparing. For near-unit values the sum stays around 2^28 at most, well inside int.
    int sign = actual.w * expected.w + actual.axis.x * expected.axis.x + actual.axis.y * expected.axis.y +
                           actual.axis.z * expected.axis.z <
                       0
                   ? -1
                   : 1;
    // The multiplication happens in int, so flipping a component of -32768 gives 32768 without
    // wrapping.
    EXPECT_LE(std::abs(sign * actual.w - expected.w), units);
    EXPECT_LE(std::abs(sign * actual.axis.x - expected.axis.x), units);
    EXPECT_LE(std::abs(sign * actual.axis.y - expected.axis.y), units);
    EXPECT_LE(std::abs(sign * actual.axis.z - expected.axis.z), units);
}

// Components are multiples of 1/16384, so 16384 is exactly 1.0.
constexpr uq_quaternion kIdentity = {16384, {0, 0, 0}};
// The cosine of 45 degrees times 16384 is 11585.24, cut to 11585. The constant is therefore
// slightly shorter than 1, which explains the small shortfalls in results built from it.
constexpr uq_quaternion kQuarterZ = {11585, {0, 0, 11585}};  // 90 degrees about Z
constexpr uq_quaternion kMixed = {8192, {8192, 8192, 8192}}; // 120 degrees about (1, 1, 1)
// The components differ in size and sign, so a swapped axis or a lost sign shows up. The squares
// sum to 266000000 against 2^28 = 268435456, so this is not quite a unit quaternion.
constexpr uq_quaternion kOdd = {3000, {-14000, 5000, 6000}};

// Gives every test a cleared error state and a newly initialized matrix module. The stack test
// depends on this: it translates without first loading an identity and expects exactly that
// translation back.
class UnitQuaternionTest : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        um_initialize();
    }
    void TearDown() override { um_cleanup(); }
};

// The float is multiplied by 16384, cut toward zero and reduced to 16 bits. 3.0 becomes 49152,
// which reads as -16384 in a signed 16-bit field, while -1e-5 becomes -0.16 and then 0.
// Not-a-number and infinity are expected to give 0.
TEST_F(UnitQuaternionTest, FloatsBecomeFixedByTruncationKeepingTheLowSixteenBits) {
    struct Case {
        float value;
        int16_t raw;
    };
    const Case cases[] = {
        {1.0f, 16384},
        {0.5f, 8192},
        {2.0f, -32768},
        {-0.99999f, -16383},
        {0.99999f, 16383},
        {-2.0f, -32768},
        {3.0f, -16384},
        {-1e-5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const quaternion f = {c.value, {c.value, 0, -c.value}};
        uq_quaternion u;
        EXPECT_EQ(uq_convert_float_to_unit(&u, &f), &u);
        EXPECT_EQ(u.w, c.raw);
        EXPECT_EQ(u.axis.x, c.raw);
        EXPECT_EQ(u.axis.y, 0);
    }
    // -32768 is included because it stands for -2.0, the one end of the range that has no positive
    // counterpart.
    const uq_quaternion units[2] = {{16384, {-8192, 1, -32768}}, kOdd};
    quaternion floats[2];
    EXPECT_EQ(uq_convert_unit_to_float_array(floats, units, 2), 2);
    EXPECT_EQ(floats[0].w, 1.0f);
    EXPECT_EQ(floats[0].axis.x, -0.5f);
    EXPECT_EQ(floats[0].axis.y, 1 / 16384.0f);
    EXPECT_EQ(floats[0].axis.z, -2.0f);
    // A 16-bit integer divided by a power of two is exact in a float, so the way back must restore
    // every component without tolerance.
    uq_quaternion back[2];
    EXPECT_EQ(uq_convert_float_to_unit_array(back, floats, 2), 2);
    expect_uq_eq(back[0], units[0]);
    expect_uq_eq(back[1], units[1]);
    // An empty array is valid and reports zero elements converted.
    EXPECT_EQ(uq_convert_float_to_unit_array(back, floats, 0), 0);
}

// Each of the component products is shifted down before they are summed, which is why the expected
// values can be a unit or two low. For a quarter turn times itself, 11585 * 11585 / 16384 is
// 8191.66, cut to 8191, and two of those make 16382 rather than 16384.
TEST_F(UnitQuaternionTest, ProductIsBitExactAndMayAliasEitherFactor) {
    struct Case {
        uq_quaternion a, b, product;
    };
    const Case cases[] = {
        {kIdentity, kOdd, kOdd},
        {kOdd, kIdentity, kOdd},
        {kQuarterZ, kQuarterZ, {0, {0, 0, 16382}}},         // 180 degrees, each product truncated
        {{-1, {0, 0, 0}}, {1, {0, 0, 0}}, {-1, {0, 0, 0}}}, // the shift rounds toward minus infinity
        {kMixed, kQuarterZ, {0, {11584, 0, 11584}}},
    };
    for (const Case& c : cases) {
        uq_quaternion out;
        EXPECT_EQ(uq_multiply(&out, &c.a, &c.b), &out);
        expect_uq_eq(out, c.product);
        uq_quaternion a = c.a, b = c.b;
        // The output overwrites the first factor here and the second on the next line, so all
        // components must be read before any is stored.
        uq_multiply(&a, &a, &c.b);
        uq_multiply(&b, &c.a, &b);
        expect_uq_eq(a, c.product);
        expect_uq_eq(b, c.product);
        // Two products at once, either order, are each the one alone.
        uq_quaternion pa = c.a, pb = c.b;
        // The second product has its factors exchanged. Quaternion products depend on order, so a
        // pair routine that mixed up its operands would be caught by the last case, whose factors
        // do not commute.
        uq_multiply_pair(&pa, &c.b, &pb, &c.a);
        expect_uq_eq(pa, c.product);
        expect_uq_eq(pb, *uq_multiply(&out, &c.b, &c.a));
    }
    // And so for values of every size and sign, extremes included.
    std::mt19937 random(9);
    auto any = [&random] { return static_cast<int16_t>(random() & 0xffff); };
    for (int i = 0; i < 20000; ++i) {
        const uq_quaternion p{any(), {any(), any(), any()}}, q{any(), {any(), any(), any()}};
        // Every seventh round forces w to -32768, the value whose negation does not fit in 16
        // bits, because random draws alone would seldom hit it.
        const uq_quaternion k{i % 7 == 0 ? int16_t{-32768} : any(), {any(), any(), any()}},
            m{any(), {any(), any(), any()}};
        uq_quaternion pa = p, pb = q, alone_a, alone_b;
        uq_multiply_pair(&pa, &k, &pb, &m);
        expect_uq_eq(pa, *uq_multiply(&alone_a, &p, &k));
        expect_uq_eq(pb, *uq_multiply(&alone_b, &q, &m));
    }
}

TEST_F(UnitQuaternionTest, QuickNormalizationLeavesUnitAndNullAndScalesTheRest) {
    struct Case {
        uq_quaternion in, out;
    };
    // Here s is the sum of squares divided by 16384 and held in 16 bits. A lone 8192 gives s =
    // 4096, a length of one half, so it is doubled to 16384. Four times 23170 gives about 131066,
    // which wraps to just below zero.
    const Case cases[] = {
        {kIdentity, kIdentity},
        {{8192, {8192, 8192, 8192}}, {8192, {8192, 8192, 8192}}}, // s = 16384
        {{100, {0, 0, 0}}, {100, {0, 0, 0}}},                     // s = 0: null
        {{16383, {0, 0, 0}}, {16385, {0, 0, 0}}},                 // s = 16382, L = 16382
        {{11585, {0, 0, 11585}}, {11586, {0, 0, 11586}}},
        {{8192, {0, 0, 0}}, {16384, {0, 0, 0}}},
        {{23170, {23170, 23170, 23170}}, {23170, {23170, 23170, 23170}}}, // s wraps negative: left as is
    };
    for (const Case& c : cases) {
        uq_quaternion q = c.in;
        uq_normalize_quick(&q);
        expect_uq_eq(q, c.out);
    }
}

TEST_F(UnitQuaternionTest, FloatNormalizationAndInverse) {
    uq_quaternion half = {8192, {0, 0, 0}};
    uq_normalize(&half);
    expect_uq_eq(half, kIdentity);
    // A null quaternion has no length to divide by and must come back unchanged.
    uq_quaternion null = {0, {0, 0, 0}};
    uq_normalize(&null);
    expect_uq_eq(null, {0, {0, 0, 0}});
    // kOdd has length 0.9955; each component is divided by it and truncated.
    uq_quaternion unit = kOdd;
    // For w, 3000 / 0.99545 is 3013.7, stored as 3013.
    uq_normalize(&unit);
    expect_uq_eq(unit, {3013, {-14063, 5022, 6027}});

    // Truncated unit inputs fall a little short of length 1, so their inverse may grow a unit.
    for (const uq_quaternion& q : {kIdentity, kQuarterZ, kMixed, unit}) {
        uq_quaternion inverse;
        EXPECT_EQ(uq_invert(&inverse, &q), &inverse);
        expect_same_rotation(
            inverse,
            {q.w, {static_cast<int16_t>(-q.axis.x), static_cast<int16_t>(-q.axis.y), static_cast<int16_t>(-q.axis.z)}},
            2);
    }
    // The output starts with nonzero contents, so the zeros checked below must have been written
    // by the call.
    uq_quaternion inverse = kOdd;
    uq_invert(&inverse, &null);
    expect_uq_eq(inverse, {0, {0, 0, 0}});
}

TEST_F(UnitQuaternionTest, RotationMatrixIsBitExactAndConvertsBack) {
    int16_t m[4][4];
    // The filler makes any element the conversion fails to write differ from the expected matrix.
    std::memset(m, 0xde, sizeof m);
    EXPECT_EQ(uq_to_mx(m, &kIdentity), m);
    EXPECT_EQ(std::memcmp(m, um_id_matrix, sizeof m), 0);

    std::memset(m, 0xde, sizeof m);
    uq_to_mx(m, &kQuarterZ);
    // The diagonal is 16384 - 2 * 8191 = 2 and the off-diagonal is 2 * 8191 = 16382, both from the
    // truncated square of 11585. The positive sine sits in the first row, as for points written as
    // row vectors.
    const int16_t quarter[4][4] = {{2, 16382, 0, 0}, {-16382, 2, 0, 0}, {0, 0, 16384, 0}, {0, 0, 0, 16384}};
    EXPECT_EQ(std::memcmp(m, quarter, sizeof m), 0);

    for (const uq_quaternion& q : {kIdentity, kQuarterZ, kMixed}) {
        uq_to_mx(m, &q);
        uq_quaternion back;
        EXPECT_EQ(um_to_qt(&back, m), &back);
        expect_same_rotation(back, q, 2);
    }
    // Half turns reach the later branches.
    struct Case {
        int16_t m00, m11, m22;
        uq_quaternion q;
    };
    // In a half turn w is 0, so the axis cannot be recovered by dividing by w. Each case has its
    // largest diagonal element in a different place, so each axis is extracted in turn.
    const Case half_turns[] = {
        {16384, -16384, -16384, {0, {16384, 0, 0}}},
        {-16384, 16384, -16384, {0, {0, 16384, 0}}},
        {-16384, -16384, 16384, {0, {0, 0, 16384}}},
    };
    for (const Case& c : half_turns) {
        int16_t h[4][4] = {{c.m00, 0, 0, 0}, {0, c.m11, 0, 0}, {0, 0, c.m22, 0}, {0, 0, 0, 16384}};
        uq_quaternion q;
        um_to_qt(&q, h);
        expect_uq_eq(q, c.q);
    }
}

TEST_F(UnitQuaternionTest, ConstructionFromAnglesAndRotatingPoints) {
    const UN_COORD3 z = {0, 0, 16384};
    uq_quaternion q;
    // Half the angle goes into the quaternion: 90 degrees gives the sine and cosine of 45 degrees.
    EXPECT_EQ(uq_rotate(&q, static_cast<float>(M_PI / 2), &z), &q);
    expect_uq_eq(q, kQuarterZ);
    uq_quaternion rz;
    uq_rotatez(&rz, static_cast<float>(M_PI / 2));
    expect_uq_eq(rz, kQuarterZ);
    uq_quaternion rx;
    uq_rotatex(&rx, static_cast<float>(M_PI));
    expect_uq_eq(rx, {0, {16383, 0, 0}}); // the sine of the float half angle truncates below 1
    uq_quaternion ry;
    uq_rotatey(&ry, static_cast<float>(-M_PI / 3));
    expect_uq_eq(ry, {14188, {0, -8192, 0}});
    uq_quaternion quick;
    // The sine and cosine of the half angle are passed ready-made in 1/16384 units, sine first;
    // the cosine lands in w.
    uq_quickrot(&quick, 8192, 14189, &z);
    expect_uq_eq(quick, {14189, {0, 0, 8192}});

    UN_COORD3 points[2] = {{16384, 0, 0}, {0, 1000, -2000}};
    // Source and destination are the same array, so each point must be read whole before it is
    // written.
    uq_xform(&kQuarterZ, points, 2, points);
    EXPECT_NEAR(points[0].x, 0, 2);
    EXPECT_NEAR(points[0].y, 16384, 2);
    EXPECT_NEAR(points[1].x, -1000, 2);
    EXPECT_NEAR(points[1].y, 0, 2);
    EXPECT_NEAR(points[1].z, -2000, 2);
}

TEST_F(UnitQuaternionTest, TwistAndAlign) {
    const UN_COORD3 y = {0, 16384, 0};
    uq_quaternion odd = kOdd;
    uq_normalize(&odd);
    uq_quaternion twist, swing, product;
    // The split is checked by multiplying back, swing on the left and twist on the right; the
    // other order would be a different rotation. The twist must also stay on the Y axis, so its x
    // and z are near zero.
    uq_twist(&twist, &swing, &odd, &y);
    uq_multiply(&product, &swing, &twist);
    expect_same_rotation(product, odd, 4);
    EXPECT_LE(std::abs(twist.axis.x), 2);
    EXPECT_LE(std::abs(twist.axis.z), 2);

    const UN_COORD3 x = {16384, 0, 0};
    uq_quaternion align;
    // The shortest turn taking X to Y is 90 degrees about Z.
    uq_align(&align, &x, &y);
    expect_same_rotation(align, kQuarterZ, 1);
}

TEST_F(UnitQuaternionTest, StackMultiplicationRotatesTheTopAndKeepsTheTranslation) {
    um_translate(100, 200, 300);
    uq_multmatrix(&kQuarterZ);
    int16_t m[4][4];
    um_get(m);
    // The rotation fills the upper three rows while the last row keeps 100, 200, 300, so points
    // are rotated first and translated afterwards.
    const int16_t expected[4][4] = {{2, 16382, 0, 0}, {-16382, 2, 0, 0}, {0, 0, 16384, 0}, {100, 200, 300, 16384}};
    EXPECT_EQ(std::memcmp(m, expected, sizeof m), 0);

    // The cached matrix follows each new quaternion and is reused for a repeated one.
    for (const uq_quaternion& q : {kMixed, kMixed, kQuarterZ, kIdentity}) {
        // Starting from identity makes the stack top equal the quaternion's own matrix. The
        // doubled entry in the list exercises reuse, and the ones after it would expose a stale
        // cache.
        um_identity();
        uq_multmatrix(&q);
        int16_t direct[4][4];
        uq_to_mx(direct, &q);
        um_get(m);
        EXPECT_EQ(std::memcmp(m, direct, sizeof m), 0);
    }
}

TEST_F(UnitQuaternionTest, PrintReturnsItsArgument) {
    uq_quaternion q = kOdd;
    EXPECT_EQ(uq_print(&q), &q);
}

} // namespace
