/*
 * Checks the basic quaternion operations: normalising, products, conversion to and from matrices,
 * construction from angles, alignment, and the split into swing and twist. Results are judged
 * mainly by what they do to points, with the float matrix stack as a second way to reach the same
 * transform, so that stack must start clean. The right factor of a product acts first, and the
 * difference and swing-twist checks depend on this. Batched functions are compared byte for byte
 * with the single ones.
 */
#include "quaternion/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/error_manager.h"

namespace {

constexpr float kTolerance = 1e-5f;

// Components are compared as they are, so q and -q differ here. Where either sign is a right
// answer, the caller turns the result to the expected side first.
void expect_quaternion_near(const quaternion& actual, const quaternion& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.axis.x, expected.axis.x, tolerance);
    EXPECT_NEAR(actual.axis.y, expected.axis.y, tolerance);
    EXPECT_NEAR(actual.axis.z, expected.axis.z, tolerance);
}

void expect_quaternion_point_near(const coord3& actual, const coord3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// p is a copy, so it can serve as both input and output of the transform without touching the
// caller's point.
coord3 rotated(const quaternion& q, coord3 p) {
    qt_xform(&q, &p, 1, &p);
    return p;
}

class QuaternionTest : public ::testing::Test {
protected:
    // The matrix stack is global and some cases multiply onto its top, so each starts at level 0
    // with the identity.
    void SetUp() override {
        em_error_reset();
        mx_top_of_stack_set(0);
        mx_identity();
    }
};

// Some unit rotations, one for each branch of the matrix-to-quaternion conversion.
const quaternion kRotations[] = {
    {1, {0, 0, 0}},
    {0.5f, {0.5f, 0.5f, 0.5f}},
    {0.1f, {0.9f, 0.3f, -0.3f}},  // |x| largest, trace negative
    {-0.1f, {0.3f, -0.9f, 0.3f}}, // |y| largest
    {0.1f, {-0.3f, 0.3f, 0.9f}},  // |z| largest
};

// Works on a copy. The table entries are unit length up to rounding, and this removes what error
// normalising can.
quaternion unit(quaternion q) {
    qt_normalize(&q);
    return q;
}

TEST_F(QuaternionTest, NormalizeScalesExceptNearZeroOrOneAndMapsWBeyondOneToIdentity) {
    struct Case {
        quaternion in, out;
    };
    // (1, 1, 1, 1) has length 2, so each component becomes 0.5, and (0, 3, 4) is divided by 5. The
    // null quaternion stays null instead of being divided by 0, and 0.99999 is close enough to one
    // to be left alone.
    const Case cases[] = {
        {{2, {0, 0, 0}}, {1, {0, 0, 0}}},
        {{-1, {0, 0, 0}}, {1, {0, 0, 0}}},
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}},
        {{0.99999f, {0, 0, 0}}, {0.99999f, {0, 0, 0}}},
        {{1, {1, 1, 1}}, {0.5f, {0.5f, 0.5f, 0.5f}}},
        {{0, {0, 3, 4}}, {0, {0, 0.6f, 0.8f}}},
    };
    for (const Case& c : cases) {
        quaternion q = c.in;
        qt_normalize(&q);
        // The tolerance is tight enough to notice 0.99999 being scaled up to 1, a change of 1e-5.
        expect_quaternion_near(q, c.out, 1e-7f);
    }
}

TEST_F(QuaternionTest, ProductsInvertAndComposeInOrder) {
    quaternion inverse;
    qt_invert(&inverse, &kRotations[1]);
    // For a unit quaternion the inverse keeps w and negates the axis.
    expect_quaternion_near(inverse, {0.5f, {-0.5f, -0.5f, -0.5f}});

    for (const quaternion& q : kRotations) {
        const quaternion u = unit(q);
        quaternion product;
        qt_invert(&inverse, &u);
        qt_multiply(&product, &u, &inverse);
        // A rotation followed by its inverse is no rotation; with unit input w comes out as +1, so
        // no sign has to be adjusted.
        expect_quaternion_near(product, {1, {0, 0, 0}});
    }

    // b acts first: rotating by (a x b) is rotating by b and then by a.
    const quaternion a = unit(kRotations[2]), b = unit(kRotations[4]);
    quaternion ab;
    qt_multiply(&ab, &a, &b);
    const coord3 p = {0.3f, -1, 2};
    expect_quaternion_point_near(rotated(ab, p), rotated(a, rotated(b, p)));

    // The output may be either factor.
    quaternion left = a, right = b;
    // The product must read all the components it needs before storing any, or the output would
    // spoil the factor it overlaps.
    qt_multiply(&left, &left, &b);
    qt_multiply(&right, &a, &right);
    expect_quaternion_near(left, ab, 0);
    expect_quaternion_near(right, ab, 0);

    quaternion diff;
    // The difference is the turn that, acting before a, leads from a to ab. Since ab is a x b,
    // that is b.
    qt_diff(&diff, &a, &ab);
    expect_quaternion_near(diff, b);
}

TEST_F(QuaternionTest, MatrixConversionsRoundTripInEveryBranch) {
    for (const quaternion& q : kRotations) {
        const quaternion u = unit(q);
        matrix m;
        qt_to_mx(m, &u);
        quaternion back;
        mx_to_qt(&back, m);
        // q and -q are the same rotation.
        if (back.w * u.w + back.axis.x * u.axis.x + back.axis.y * u.axis.y + back.axis.z * u.axis.z < 0)
            back = {-back.w, {-back.axis.x, -back.axis.y, -back.axis.z}};
        // Several entries have a small w, from which the axis can't be derived accurately; the
        // conversion then has to start from the largest axis component.
        expect_quaternion_near(back, u);

        // The row-vector matrix transforms points as the quaternion does.
        const coord3 p = {1, 2, 3};
        mx_load(m);
        coord3 by_matrix;
        mx_xform(&by_matrix, 1, &p);
        // The tolerance is wider because the point is about 3.7 units long and rounding errors
        // grow with it.
        expect_quaternion_point_near(by_matrix, rotated(u, p), 1e-4f);
    }
    // The 3x3 part has trace 1 - 1 - 1 = -1, so w is exactly 0 and dividing by it is impossible.
    // The result must come from the x component, without rounding.
    const matrix half_turn_x = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    quaternion q;
    mx_to_qt(&q, half_turn_x);
    expect_quaternion_near(q, {0, {1, 0, 0}}, 0);

    // Any non-null quaternion gives a pure rotation.
    const quaternion doubled = {2 * kRotations[1].w, {1, 1, 1}};
    matrix a, b;
    qt_to_mx(a, &doubled);
    qt_to_mx(b, &kRotations[1]);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-6f);
}

TEST_F(QuaternionTest, StackMultiplicationMatchesTheMatrixScaledByTheSquaredLength) {
    for (float scale : {1.0f, 2.0f}) {
        for (const quaternion& r : kRotations) {
            const quaternion u = unit(r);
            // Multiplying each component by the square root of scale makes the squared length
            // equal to scale.
            const quaternion q = {
                u.w * std::sqrt(scale),
                {u.axis.x * std::sqrt(scale), u.axis.y * std::sqrt(scale), u.axis.z * std::sqrt(scale)}};
            mx_identity();
            // A translation already on the top shows whether the rotation is multiplied in on the
            // right side; with an identity top both orders would look the same.
            mx_translate(1, 2, 3);
            qt_multmatrix(&q);
            matrix top, expected;
            mx_get(top);
            mx_identity();
            mx_translate(1, 2, 3);
            qt_to_mx(expected, &u);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) expected[i][j] *= scale;
            // qt_multmatrix doesn't normalise, so the squared length appears in the 3x3 part and
            // in this corner alike. Dividing by the corner would cancel it again.
            expected[3][3] = scale;
            mx_multiply(expected);
            // The expected product is also formed on the stack and read back over the factor,
            // which is no longer needed.
            mx_get(expected);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(top[i][j], expected[i][j], 1e-5f) << scale << ":" << i << "," << j;
        }
    }
}

TEST_F(QuaternionTest, AngleAndAxisConstructionsAndExtraction) {
    const coord3 z = {0, 0, 1};
    quaternion q;
    qt_rotate(&q, static_cast<float>(M_PI / 2), &z);
    expect_quaternion_near(q, {std::sqrt(0.5f), {0, 0, std::sqrt(0.5f)}});
    quaternion rz;
    qt_rotatez(&rz, static_cast<float>(M_PI / 2));
    // A tolerance of 0: the turn about Z must give the same numbers as the general construction
    // with the Z axis.
    expect_quaternion_near(rz, q, 0);
    quaternion rd;
    qta_angle_axis_to_quat(&rd, &z, M_PI / 2);
    expect_quaternion_near(rd, q);
    quaternion quick;
    // The arguments are the sine and then the cosine of the half angle, so 0.8 ends up in w and
    // 0.6 scales the axis.
    qt_quickrot(&quick, 0.6f, 0.8f, &z);
    expect_quaternion_near(quick, {0.8f, {0, 0, 0.6f}}, 0);
    quaternion rx, ry;
    qt_rotatex(&rx, static_cast<float>(M_PI / 2));
    qt_rotatey(&ry, static_cast<float>(M_PI / 2));
    expect_quaternion_point_near(rotated(rx, {0, 1, 0}), {0, 0, 1});
    expect_quaternion_point_near(rotated(ry, {0, 0, 1}), {1, 0, 0});

    struct Case {
        quaternion q;
        coord3 axis;
        double radians;
    };
    const float h = std::sqrt(0.5f);
    // A turn about an axis equals the turn about the opposite axis by the negated angle, so
    // extraction has to settle on one of the two. The quarter turn about +Y, for example, is
    // reported as -90 degrees about -Y. With no turn at all, X serves as the axis.
    const Case cases[] = {
        {{h, {-h, 0, 0}}, {1, 0, 0}, -M_PI / 2}, // about -X: axis +X, negative angle
        {{h, {0, h, 0}}, {0, -1, 0}, -M_PI / 2}, // x = 0 counts as negative
        {{h, {h, 0, 0}}, {1, 0, 0}, M_PI / 2},
        {{1, {0, 0, 0}}, {1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        coord3 axis;
        double radians = 0;
        EXPECT_EQ(qta_quat_to_angle_axis(&axis, &radians, &c.q), &axis);
        expect_quaternion_point_near(axis, c.axis);
        EXPECT_NEAR(radians, c.radians, 1e-6);
    }

    // Scales the angle and not the components: q is still the quarter turn about Z from the start,
    // and half of it is 45 degrees.
    qt_scalar_multiply(&q, 0.5f);
    quaternion eighth;
    qt_rotatez(&eighth, static_cast<float>(M_PI / 4));
    expect_quaternion_near(q, eighth);
}

TEST_F(QuaternionTest, PointsRotateInPlace) {
    quaternion q;
    qt_rotatez(&q, static_cast<float>(M_PI / 2));
    coord3 points[2] = {{1, 0, 0}, {0, 2, 5}};
    EXPECT_EQ(qt_xform(&q, points, 2, points), 2);
    expect_quaternion_point_near(points[0], {0, 1, 0});
    // (0, 2, 5) turns to (-2, 0, 5): the part along the axis stays. A count of 0 below returns 0.
    expect_quaternion_point_near(points[1], {-2, 0, 5});
    EXPECT_EQ(qt_xform(&q, points, 0, points), 0);
}

TEST_F(QuaternionTest, AlignCarriesOneDirectionOntoAnother) {
    const coord3 x = {1, 0, 0}, minus_x = {-1, 0, 0};
    quaternion q;
    // For opposite directions the cross product is null and any perpendicular axis would do. The
    // expected choice is a half turn about -Z, exact because nothing has to be rounded.
    qt_align(&q, &x, &minus_x);
    expect_quaternion_near(q, {0, {0, 0, -1}}, 0);

    const float r = std::sqrt(1.0f / 3.0f);
    const coord3 from = {0, 1, 0}, to = {r, r, -r};
    qt_align(&q, &from, &to);
    expect_quaternion_point_near(rotated(q, from), to);
    // The shortest arc: its axis is perpendicular to both directions.
    EXPECT_NEAR(q.axis.y * from.y, 0, kTolerance);
}

TEST_F(QuaternionTest, AlignFramesCarriesEachAxisOrRefusesBadFrames) {
    const coord3 standard[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The axes are moved round cyclically, X to Y, Y to Z and Z to X, which keeps the frame
    // right-handed, so a rotation can reach it.
    const coord3 turned[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    quaternion q;
    ASSERT_TRUE(qt_align2(&q, standard, turned));
    for (int i = 0; i < 3; ++i) expect_quaternion_point_near(rotated(q, standard[i]), turned[i]);

    // This frame is a mirror image of the standard one, and no rotation connects the two.
    const coord3 left_handed[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    const coord3 null_axis[3] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
    for (const coord3* bad : {left_handed, null_axis}) {
        // A bad frame is refused as source and as target, and the output must keep these values in
        // both cases.
        quaternion untouched = {9, {9, 9, 9}};
        EXPECT_FALSE(qt_align2(&untouched, standard, bad));
        EXPECT_FALSE(qt_align2(&untouched, bad, standard));
        expect_quaternion_near(untouched, {9, {9, 9, 9}}, 0);
    }
}

TEST_F(QuaternionTest, TwistIsAboutTheAxisAndSwingTimesTwistGivesTheRotation) {
    const coord3 axis = {0, 1, 0};
    for (const quaternion& r : kRotations) {
        const quaternion q = unit(r);
        quaternion twist, swing, product;
        qt_twist(&twist, &swing, &q, &axis);
        // The twist is the right factor and acts first, about the axis; the swing then moves the
        // axis itself.
        qt_multiply(&product, &swing, &twist);
        // The product may come out as -q, the same rotation, so it is turned to the side of q
        // before the components are compared.
        if (product.w * q.w < 0) product = {-product.w, {-product.axis.x, -product.axis.y, -product.axis.z}};
        expect_quaternion_near(product, q, 1e-4f);
        // The axis is Y, so a pure twist about it has no x or z part.
        EXPECT_NEAR(twist.axis.x, 0, 1e-4f);
        EXPECT_NEAR(twist.axis.z, 0, 1e-4f);
        // The swing carries the axis where q does.
        expect_quaternion_point_near(rotated(swing, axis), rotated(q, axis), 1e-4f);
    }
}

TEST_F(QuaternionTest, NormalisingManyIsEachAloneBitForBit) {
    // Long, near unit, null, with w beyond one, and a count that leaves a remainder.
    std::vector<quaternion> many = {{3, {1, 2, 2}},         {0.99995f, {0.001f, 0, 0}},   {0, {0, 0, 0}},
                                    {2, {0, 0, 0}},         {-0.2f, {0.5f, -0.3f, 0.1f}}, {0.5f, {0.5f, 0.5f, 0.5f}},
                                    {1e-3f, {0, 1e-3f, 0}}, {0.6f, {0.8f, 0.1f, 0}},      {-4, {0, 0, 0}}};
    // Copied before the batched call changes the originals in place.
    std::vector<quaternion> alone = many;
    std::vector<quaternion*> pointers;
    // The vector doesn't grow after this, so the addresses stay valid.
    for (quaternion& q : many) pointers.push_back(&q);
    qt_normalize_each(pointers.data(), static_cast<int32_t>(pointers.size()));
    for (size_t i = 0; i < many.size(); ++i) {
        qt_normalize(&alone[i]);
        EXPECT_EQ(std::memcmp(&many[i], &alone[i], sizeof alone[i]), 0) << i;
    }
}

TEST_F(QuaternionTest, TwistsBetweenPairsAreBitForBitThePlainFunctions) {
    // Random pairs and axes, with half turns (the swing meets the opposite direction), equal
    // pairs, unnormalised and null rotations among them; a count that leaves a remainder.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    // Three more than a multiple of four.
    constexpr int32_t kCount = 403;
    std::vector<quaternion> q1(kCount), q2(kCount);
    std::vector<coord3> axes(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        q1[i] = {any(random), {any(random), any(random), any(random)}};
        q2[i] = {any(random), {any(random), any(random), any(random)}};
        axes[i] = {any(random), any(random), any(random)};
        vector_normalize(&axes[i]);
        if (i % 3 == 0) qt_normalize(&q1[i]);
        if (i % 5 == 0) qt_normalize(&q2[i]);
        // The later lines override this one: at 0 and 77, which are also multiples of 11, q2 ends
        // up as a half turn away and not equal to q1.
        if (i % 7 == 0) q2[i] = q1[i];
        if (i % 11 == 0) { // a half turn about an axis across the twist axis
            // The dot product with the twist axis is xy - yx = 0, so a half turn about this vector
            // sends the twist axis to its opposite.
            coord3 across = {axes[i].y, -axes[i].x, 0};
            vector_normalize(&across);
            quaternion half_turn;
            qt_rotate(&half_turn, 3.14159265f, &across);
            // As the right factor, the half turn becomes the difference between q1 and q2, which
            // is what gets split.
            qt_multiply(&q2[i], &q1[i], &half_turn);
        }
        // Neither 13 nor 17 is a multiple of 3, 5, 7 or 11, so these entries replace plain random
        // pairs and the other special cases stay in place.
        if (i == 13) q1[i] = {0, {0, 0, 0}};
        if (i == 17) q1[i] = {1, {0, 0, 0}}, q2[i] = {0, {1, 0, 0}}, axes[i] = {0, 1, 0}; // exactly opposite
    }
    std::vector<const quaternion*> p1(kCount), p2(kCount);
    std::vector<const coord3*> pa(kCount);
    for (int32_t i = 0; i < kCount; ++i) p1[i] = &q1[i], p2[i] = &q2[i], pa[i] = &axes[i];
    std::vector<quaternion> twist(kCount), swing(kCount);
    qt_twists_between(twist.data(), swing.data(), p1.data(), p2.data(), pa.data(), kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        quaternion difference, plain_twist, plain_swing;
        // The reference takes the difference, splits it, then normalises both parts. The batched
        // function must reach the same bits, including for null and unnormalised input.
        qt_diff(&difference, &q1[i], &q2[i]);
        qt_twist(&plain_twist, &plain_swing, &difference, &axes[i]);
        qt_normalize(&plain_twist);
        qt_normalize(&plain_swing);
        EXPECT_EQ(std::memcmp(&twist[i], &plain_twist, sizeof plain_twist), 0) << i;
        EXPECT_EQ(std::memcmp(&swing[i], &plain_swing, sizeof plain_swing), 0) << i;
    }
}

TEST_F(QuaternionTest, EulerZYXConstructionActsAboutXFirstAndLeavesTheStack) {
    mx_translate(4, 5, 6);
    matrix before;
    mx_get(before);
    const coord3 degrees = {90, 90, 0};
    quaternion q;
    angles_to_qt(&q, &degrees);
    // Turning about X first takes (0, 1, 0) to (0, 0, 1), and turning about Y then gives (1, 0,
    // 0). In the opposite order the point would end at (0, 0, 1).
    expect_quaternion_point_near(rotated(q, {0, 1, 0}), {1, 0, 0});
    matrix after;
    mx_get(after);
    // The top was given a translation beforehand, so a construction that used the stack and left
    // an identity or its own matrix there would be noticed. The level must be unchanged as well.
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    EXPECT_EQ(mx_top_of_stack_get_f(), 0);
}

TEST_F(QuaternionTest, GuardedSquareRoot) {
    // Rounding can push a value that should be 0 slightly below it, where std::sqrt would return
    // NaN.
    EXPECT_EQ(qta_sqrt_f(-1e-9), 0);
    EXPECT_EQ(qta_sqrt_f(4), 2);
}

} // namespace
