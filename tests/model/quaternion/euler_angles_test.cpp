/*
 * Checks conversions between Euler angles in degrees and quaternions, in float and in sixteen-bit
 * form. An order code lists the axes as digits, 0 for X, 1 for Y and 2 for Z, and extracting with
 * one code undoes building with its digits reversed. Most tests build a quaternion, extract or
 * rebuild, and compare within a tolerance that suits the number format. Two matrix stacks are
 * shared state, so the fixture resets the one and starts and cleans up the other around each test.
 */
#include "quaternion/euler_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/error_manager.h"

namespace {

// One axis order with its reverse and the axis of its middle digit. Code 12 stands for the digits
// 0, 1, 2, so its reverse is 210 and its middle axis is Y. It is written without the leading zero
// because 012 would be an octal number.
struct Order {
    int16_t code;
    int16_t reversed;
    int middle_axis;
};
const Order kOrders[] = {{12, 210, 1}, {21, 120, 2}, {102, 201, 0}, {120, 21, 2}, {201, 102, 0}, {210, 12, 1}};

float component(const coord3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

void set_component(coord3* v, int axis, float value) {
    if (axis == 0) v->x = value;
    if (axis == 1) v->y = value;
    if (axis == 2) v->z = value;
}

// The rotation angle between two quaternions, in degrees.
double rotation_gap_degrees(quaternion a, quaternion b) {
    // The arguments are copies, so normalising them leaves the caller's quaternions alone.
    qt_normalize(&a);
    qt_normalize(&b);
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    double dot = std::fabs(a.w * b.w + a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z);
    // Rounding can push the dot product just above 1, where acos gives NaN; fmin prevents that.
    return 2 * std::acos(std::fmin(1.0, dot)) * 180 / M_PI;
}

class EulerAnglesTest : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        mx_top_of_stack_set(0);
        mx_identity();
        um_initialize();
    }
    void TearDown() override { um_cleanup(); }
};

TEST_F(EulerAnglesTest, ExtractingInvertsBuildingWithTheReversedCode) {
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.code);
        coord3 angles = {-150, 100, 35};
        // A rotation has more than one set of angles; the outer ones may span a full turn, but the
        // middle one must lie within 90 degrees of zero for the same set to come back. For code 12
        // the input becomes (-150, -40, 35).
        set_component(&angles, order.middle_axis, -40);
        quaternion q;
        qt_angles_to_quat(&q, &angles, order.reversed);
        coord3 back = {0, 0, 0};
        qta_quat_to_angles(&back, &q, order.code);
        EXPECT_NEAR(back.x, angles.x, 1e-3);
        EXPECT_NEAR(back.y, angles.y, 1e-3);
        EXPECT_NEAR(back.z, angles.z, 1e-3);

        uq_quaternion u;
        uq_angles_to_quat(&u, &angles, order.reversed);
        // Extraction from the sixteen-bit form must leave its input untouched, unlike the float
        // version, which normalises the quaternion it is given.
        const uq_quaternion kept = u;
        coord3 from_unit = {0, 0, 0};
        uq_to_angles(&from_unit, &u, order.code);
        // The components are sixteen-bit integers here, so the tolerance is fifty times wider than
        // for floats.
        EXPECT_NEAR(from_unit.x, angles.x, 0.05);
        EXPECT_NEAR(from_unit.y, angles.y, 0.05);
        EXPECT_NEAR(from_unit.z, angles.z, 0.05);
        EXPECT_EQ(std::memcmp(&u, &kept, sizeof u), 0);
    }
}

// With the middle angle at 90 or -90 degrees the two outer axes coincide and only their combined
// turn is defined. The input angles cannot be expected back, so the test rebuilds the quaternion
// and compares rotations.
TEST_F(EulerAnglesTest, GimbalLockZeroesOneOuterAngleAndKeepsTheRotation) {
    for (const Order& order : kOrders) {
        for (float middle : {90.0f, -90.0f}) {
            SCOPED_TRACE(testing::Message() << order.code << " middle " << middle);
            coord3 angles = {25, 60, -70};
            set_component(&angles, order.middle_axis, middle);
            quaternion q;
            qt_angles_to_quat(&q, &angles, order.reversed);
            coord3 back;
            qta_quat_to_angles(&back, &q, order.code);
            // The sine is almost flat here: 89.74 degrees is only about 0.00001 short of a sine of
            // one, so a tiny rounding error becomes a visible angle.
            EXPECT_NEAR(component(back, order.middle_axis), middle, 0.5);
            int zeros = (back.x == 0) + (back.y == 0) + (back.z == 0);
            EXPECT_GE(zeros, 1);
            quaternion rebuilt;
            qt_angles_to_quat(&rebuilt, &back, order.reversed);
            EXPECT_LT(rotation_gap_degrees(rebuilt, q), 0.05);
        }
    }
}

TEST_F(EulerAnglesTest, BuildingAppliesTheLastDigitFirst) {
    const coord3 angles = {90, 90, 0};
    quaternion xyz, zyx;
    qt_angles_to_quat(&xyz, &angles, 12);  // Y turn, then X turn
    qt_angles_to_quat(&zyx, &angles, 210); // X turn, then Y turn
    coord3 p = {1, 0, 0};
    // Transforms in place. The Y turn takes X to -Z, then the X turn takes -Z to +Y.
    qt_xform(&xyz, &p, 1, &p);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    p = {1, 0, 0};
    // The X turn leaves the point on X, then the Y turn takes it to -Z.
    qt_xform(&zyx, &p, 1, &p);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, -1, 1e-5);

    // Starts from sevens to show that an unknown code writes the identity instead of leaving the
    // output alone.
    quaternion none = {7, {7, 7, 7}};
    qt_angles_to_quat(&none, &angles, 7);
    EXPECT_EQ(none.w, 1);
    EXPECT_EQ(none.axis.x, 0);
}

TEST_F(EulerAnglesTest, UnknownCodeLeavesTheAnglesButStillNormalises) {
    quaternion q = {2, {0, 0, 0}};
    coord3 angles = {1, 2, 3};
    qta_quat_to_angles(&angles, &q, 7);
    EXPECT_EQ(angles.x, 1);
    EXPECT_EQ(angles.y, 2);
    EXPECT_EQ(angles.z, 3);
    EXPECT_EQ(q.w, 1);
}

TEST_F(EulerAnglesTest, FixedOrderVariantMatchesCodeTwelveForUnitQuaternions) {
    const coord3 angles = {10, 20, 30};
    quaternion q;
    // 210 is the reverse of 12, so an extraction in the order of code 12 gets the input angles
    // back. The two variants are checked against each other.
    qt_angles_to_quat(&q, &angles, 210);
    coord3 a, b;
    qt_to_angles(&a, &q);
    qt_to_angles_xyz(&b, &q);
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(EulerAnglesTest, MenuIndexesAndOrderCodes) {
    const int16_t codes[] = {12, 21, 102, 120, 201, 210};
    for (int16_t i = 0; i < 6; ++i) {
        EXPECT_EQ(uq_axis_index_to_order_f(i), codes[i]);
        EXPECT_EQ(uq_axis_order_to_index_f(codes[i]), i);
    }
    EXPECT_EQ(uq_axis_index_to_order_f(6), 0);
    EXPECT_EQ(uq_axis_index_to_order_f(-1), 0);
    // An unknown code gives index 0, which is also the index of code 12, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(uq_axis_order_to_index_f(99), 0);
}

TEST_F(EulerAnglesTest, WholeDegreeConstructionReplacesTheSixteenBitTop) {
    // Puts a recognisable translation on top of the sixteen-bit stack, so that it shows whether a
    // later call kept or replaced it.
    um_translate(10, 20, 30);
    int16_t caller[4][4];
    um_get(caller);

    const UN_COORD3 whole = {30, 45, 60};
    uq_quaternion pushed;
    // The conversion overwrites the top matrix, so a caller who needs the top has to push before
    // and pop after.
    um_push();
    uq_angles_to_qt(&pushed, &whole);
    um_pop();
    int16_t after[4][4];
    um_get(after);
    EXPECT_EQ(std::memcmp(after, caller, sizeof after), 0);

    const coord3 degrees = {30, 45, 60};
    uq_quaternion by_floats;
    uq_angles_to_quat(&by_floats, &degrees, 210);
    // The two routes may arrive at q and -q, which are the same rotation; the sign brings them to
    // the same side before the components are compared.
    int sign = pushed.w * by_floats.w < 0 ? -1 : 1;
    EXPECT_LE(std::abs(sign * pushed.w - by_floats.w), 3);
    EXPECT_LE(std::abs(sign * pushed.axis.x - by_floats.axis.x), 3);
    EXPECT_LE(std::abs(sign * pushed.axis.y - by_floats.axis.y), 3);
    EXPECT_LE(std::abs(sign * pushed.axis.z - by_floats.axis.z), 3);

    uq_quaternion unpushed;
    uq_angles_to_qt(&unpushed, &whole);
    um_get(after);
    // The translation of 10 is gone: the call replaced the top and did not multiply onto it.
    EXPECT_EQ(after[3][0], 0);
    int16_t rotation[4][4];
    uq_to_mx(rotation, &unpushed);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(after[i][j], rotation[i][j], 8) << i << "," << j;
}

// The quick conversion against the plain one: every order, an unknown code, edges where the
// plain one changes which component it keeps positive (w^2 = 1/8 near 138.59 degrees), whole
// and half turns, large and non-finite angles, turns so small that the plain one makes them
// none (its float w rounds to 1), alone or after a whole turn, and turns just past those, then
// angles spread at random, wide and within a tenth of a degree.
TEST_F(EulerAnglesTest, QuickConversionIsWithinAUnitOfThePlainOne) {
    const float nan = std::nanf(""), inf = INFINITY;
    std::vector<coord3> angles = {{0, 0, 0},
                                  {138.59f, 0, 0},
                                  {0, -138.5904f, 0},
                                  {0, 0, 221.41f},
                                  {180, 0, 0},
                                  {-180, 180, 90},
                                  {90, 90, 90},
                                  {360, -720, 45},
                                  {1e6f, -3e5f, 7},
                                  {nan, 0, 0},
                                  {0, inf, 0},
                                  {-90, 0.001f, -0.001f},
                                  {100, 138.59f, 5},
                                  {45, 45, 138.6f},
                                  {-40, 100, -150},
                                  {719.9f, -719.9f, 540},
                                  {-270, 630, 720.5f},
                                  {0, -0.0200171359f, 0},
                                  {0.03f, 0, 0},
                                  {0, 0, -0.06f},
                                  {0.01f, -0.02f, 0.015f},
                                  {360.02f, 0, 0},
                                  {0, 0.2f, 0},
                                  {360, 0.0077f, -0.03f}};
    uint32_t seed = 12345;
    // Repeatable numbers from -800 up to 800: the seed wraps at 32 bits, and its upper 24 bits fit
    // a float exactly. An upper part of 8388608 gives 0.5 and so 0 degrees.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 1600 - 800;
    };
    for (int i = 0; i < 20000; ++i) angles.push_back({next(), next(), next()});
    for (int i = 0; i < 20000; ++i) angles.push_back({next() / 8000, next() / 8000, next() / 8000});
    for (const int16_t code : {12, 21, 102, 120, 201, 210, 7}) {
        SCOPED_TRACE(code);
        for (const coord3& a : angles) {
            uq_quaternion plain, quick;
            uq_angles_to_quat(&plain, &a, code);
            uq_angles_to_quat_quick(&quick, &a, code);
            // The components are compared without a sign correction, so the quick version must
            // also choose the same one of q and -q as the plain version.
            const int gaps[4] = {plain.w - quick.w, plain.axis.x - quick.axis.x, plain.axis.y - quick.axis.y,
                                 plain.axis.z - quick.axis.z};
            for (const int gap : gaps) ASSERT_LE(std::abs(gap), 1) << a.x << " " << a.y << " " << a.z;
        }
    }
}

} // namespace
