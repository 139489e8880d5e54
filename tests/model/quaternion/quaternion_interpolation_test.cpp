/*
 * Checks the ways of moving between rotations: slerps, squad curves through several keys, spline
 * elements prepared once and then sampled, and blends that treat swing and twist apart. Many cases
 * use turns about Z, where the expected value at a fraction follows from plain arithmetic on
 * angles. Prepared and batched forms are compared byte for byte with the plain or in-order ones.
 * The error flag, the forced allocation failure and the squad workspace are global, so the fixture
 * resets the first two around each case.
 */
#include "quaternion/quaternion_interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

// Compares components, so q and -q count as different although they are the same rotation. A
// tolerance of 0 asks for equal numbers but still accepts -0.0 for 0.0; cases that care about the
// sign of zero use memcmp.
void expect_interpolated_near(const quaternion& actual, const quaternion& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.axis.x, expected.axis.x, tolerance);
    EXPECT_NEAR(actual.axis.y, expected.axis.y, tolerance);
    EXPECT_NEAR(actual.axis.z, expected.axis.z, tolerance);
}

// The norm over all four components. For a logarithm, whose w is 0, it is the length of the vector
// part, which is half the rotation angle.
float length(const quaternion& q) {
    return std::sqrt(q.w * q.w + q.axis.x * q.axis.x + q.axis.y * q.axis.y + q.axis.z * q.axis.z);
}

quaternion interpolation_about_z(float degrees) {
    quaternion q;
    // qt_rotatez returns the address of its output; the value is copied into the result before the
    // local q goes out of scope.
    return *qt_rotatez(&q, degrees * static_cast<float>(M_PI / 180));
}

// Fields of the 2-byte packed element are read by value, never bound to references.
template <class T>
T copy(T value) {
    // EXPECT_EQ takes its arguments by reference, and a packed field may not be aligned for one.
    // The returned temporary is.
    return value;
}

// No component of a unit quaternion can be -7, so a slot that still holds this was not written.
const quaternion kInterpolationPoison = {-7, {-7, -7, -7}};

class QuaternionInterpolationTest : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    // A case that stops at a failed assertion may leave the allocation failure armed, which would
    // then hit later tests.
    void TearDown() override {
        hm_allocation_fail_after(0);
        em_error_reset();
    }
    // Hands out a zeroed element owned by the fixture. The reference holds until the next call,
    // because growing the vector can move the elements.
    QTS_INTERP_DATA_TYPE& element() {
        elements_.push_back({});
        return elements_.back();
    }

private:
    std::vector<QTS_INTERP_DATA_TYPE> elements_;
};

TEST_F(QuaternionInterpolationTest, SlerpRunStartsWithTheFirstKeyWhenStartingAtZero) {
    const quaternion p = interpolation_about_z(0), q = interpolation_about_z(120);
    quaternion out[5];
    std::fill(std::begin(out), std::end(out), kInterpolationPoison);
    // Starting at 0, the first of the four slots takes p itself and the return value counts the
    // other three. Slot j then lies at j * 0.25 of 120 degrees, that is 30, 60 and 90. The slot
    // after the run stays untouched.
    EXPECT_EQ(qt_slerp(out, &p, &q, 0, 0.25f, 4), 3);
    expect_interpolated_near(out[0], p, 0);
    for (int j = 1; j < 4; ++j) expect_interpolated_near(out[j], interpolation_about_z(30.0f * j));
    expect_interpolated_near(out[4], kInterpolationPoison, 0);

    quaternion one;
    // With a start other than 0 no key is copied, so the one value written is also the one
    // counted.
    EXPECT_EQ(qt_slerp(&one, &p, &q, 0.5f, 0.5f, 1), 1);
    expect_interpolated_near(one, interpolation_about_z(60));
    quaternion single;
    qt_slerp1(&p, &q, 0.5f, &single);
    expect_interpolated_near(single, interpolation_about_z(60));
}

TEST_F(QuaternionInterpolationTest, NearlyEqualKeysBlendLinearlyWithoutNormalising) {
    // p . q = 0.9995
    const float s = std::sqrt(1 - 0.9995f * 0.9995f);
    const quaternion p = {1, {0, 0, 0}}, q = {0.9995f, {s, 0, 0}};
    quaternion out;
    qt_slerp(&out, &p, &q, 0.5f, 0, 1);
    // The midpoint is the plain average of the keys, whose length is about 0.999875. Normalising
    // would shift w by about 1e-4, far beyond the tolerance of 1e-7.
    expect_interpolated_near(out, {(1 + 0.9995f) / 2, {s / 2, 0, 0}}, 1e-7f);
    EXPECT_LT(length(out), 1.0f);
}

TEST_F(QuaternionInterpolationTest, OppositeKeysTurnThroughThePerpendicularBlendingEveryComponent) {
    const quaternion p = {0.8f, {0, 0, 0.6f}}, q = {-0.8f, {0, 0, -0.6f}};
    // The dot product with p is 0.48 - 0.48 = 0. Between opposite quaternions no arc is singled
    // out, so the run heads for this one and ends there, not on q.
    const quaternion perpendicular = {0.6f, {0, 0, -0.8f}};
    quaternion out[5];
    qt_slerp(out, &p, &q, 0, 0.25f, 5);
    expect_interpolated_near(out[0], p, 0);
    expect_interpolated_near(out[4], perpendicular);
    // Halfway along a quarter circle both weights are sin 45 degrees, the square root of 0.5.
    const float h = std::sqrt(0.5f);
    expect_interpolated_near(out[2], {0.8f * h + 0.6f * h, {0, 0, 0.6f * h - 0.8f * h}});
    for (const quaternion& value : out) EXPECT_NEAR(length(value), 1.0f, 1e-6f);
}

TEST_F(QuaternionInterpolationTest, LogarithmExponentialAndNeighbour) {
    const quaternion identity = {1, {0, 0, 0}}, zero = {0, {0, 0, 0}};
    quaternion out;
    expect_interpolated_near(*qt_log(&out, &identity), zero, 0);
    expect_interpolated_near(*qt_exp(&out, &zero), identity, 0);
    const quaternion q = {0.5f, {0.5f, -0.5f, 0.5f}};
    quaternion v;
    qt_log(&v, &q);
    // With w = 0.5 the half angle is acos(0.5), or 60 degrees, and the logarithm's vector part has
    // that length. The exponential must then lead back to q.
    EXPECT_NEAR(length(v), M_PI / 3, 1e-6);
    expect_interpolated_near(*qt_exp(&out, &v), q);

    const quaternion from = interpolation_about_z(10), to = interpolation_about_z(50);
    quaternion t;
    qt_tangent(&t, &from, &to);
    // The turn from 10 to 50 degrees is 40, and the logarithm holds half of it: 20 degrees in
    // radians along Z.
    expect_interpolated_near(t, {0, {0, 0, static_cast<float>(20 * M_PI / 180)}});

    quaternion b = {0, {1, 0, 0}};
    // A dot product of exactly 0 counts as the near side, so b is kept and 1 returned. With -0.5
    // below, b is negated in place and the result is 0.
    EXPECT_EQ(qt_neighbour(&identity, &b), 1);
    expect_interpolated_near(b, {0, {1, 0, 0}}, 0);
    b = {-0.5f, {0.1f, 0, 0}};
    EXPECT_EQ(qt_neighbour(&identity, &b), 0);
    expect_interpolated_near(b, {0.5f, {-0.1f, 0, 0}}, 0);
}

TEST_F(QuaternionInterpolationTest, SquadRunsFromFirstToLastKey) {
    const quaternion p = interpolation_about_z(0), q = interpolation_about_z(90);
    std::vector<quaternion> out(7, kInterpolationPoison);
    // Control points on the arc itself make squad the plain slerp.
    EXPECT_EQ(qt_squad(out.data(), &p, &p, &q, &q, 0.2f, 5), out.data() + 5);
    expect_interpolated_near(out[0], p, 0);
    expect_interpolated_near(out[5], q, 0);
    // Each step covers a fifth of 90 degrees, hence 18.
    for (int j = 1; j < 5; ++j) expect_interpolated_near(out[j], interpolation_about_z(18.0f * j), 1e-4f);
    expect_interpolated_near(out[6], kInterpolationPoison, 0);
}

TEST_F(QuaternionInterpolationTest, InterpolatingARunOfKeysWritesEachInnerSegment) {
    // Keys 30 degrees apart about Z with equal step counts: squad turns at an even rate.
    std::vector<quaternion> keys = {interpolation_about_z(0), interpolation_about_z(30), interpolation_about_z(60),
                                    interpolation_about_z(90), interpolation_about_z(120)};
    // Keys given on the far side (-q) shape the curve as q does.
    for (int i : {0, 2, 4}) keys[i] = {-keys[i].w, {-keys[i].axis.x, -keys[i].axis.y, -keys[i].axis.z}};
    // A step count is the number of values between two keys, so 2 splits each segment of 30
    // degrees into three parts of 10.
    const int32_t steps[] = {2, 2, 2, 2};
    // Of the four segments the two inner ones are written, from 30 to 90 degrees: three values
    // each, the final key, and one spare slot to catch an overrun. The outer keys just shape the
    // curve.
    std::vector<quaternion> out(3 + 3 + 1 + 1, kInterpolationPoison);
    qt_interpolate(out.data(), keys.data(), 5, steps);
    for (int j = 0; j <= 6; ++j) expect_interpolated_near(out[j], interpolation_about_z(30 + 10.0f * j), 1e-4f);
    expect_interpolated_near(out[7], kInterpolationPoison, 0);

    // A held segment repeats its start key, then gives its end key.
    std::vector<quaternion> held_keys = {interpolation_about_z(0), interpolation_about_z(40), interpolation_about_z(40),
                                         interpolation_about_z(80)};
    // The inner segment has two values in between, so it fills four slots: the start key three
    // times and then the equal end key.
    std::vector<quaternion> held(4, kInterpolationPoison);
    const int32_t held_steps[] = {1, 2, 1};
    qt_interpolate(held.data(), held_keys.data(), 4, held_steps);
    for (const quaternion& value : held) expect_interpolated_near(value, interpolation_about_z(40), 0);

    // Too few keys or a segment without steps writes nothing.
    std::vector<quaternion> untouched(4, kInterpolationPoison);
    // Three keys leave no segment with a neighbour on both sides. The second call has enough keys,
    // but its inner segment has a step count of 0.
    qt_interpolate(untouched.data(), keys.data(), 3, steps);
    const int32_t empty_segment[] = {1, 0, 1};
    qt_interpolate(untouched.data(), keys.data(), 4, empty_segment);
    for (const quaternion& value : untouched) expect_interpolated_near(value, kInterpolationPoison, 0);
}

TEST_F(QuaternionInterpolationTest, SplineElementGivesTheKeysAtItsEndsAndAnEvenCurveBetween) {
    QTS_INTERP_DATA_TYPE& e = element();
    const int32_t steps[] = {4, 4, 4};
    // The same rotation as 60 degrees with every sign turned. The element must store it on the
    // side of its start key, as the check of e.end shows.
    const quaternion q2_far = {-interpolation_about_z(60).w, {0, 0, -interpolation_about_z(60).axis.z}};
    ASSERT_EQ(qts_interp_init(&e, interpolation_about_z(0), interpolation_about_z(30), q2_far,
                              interpolation_about_z(90), steps, 4),
              1);
    EXPECT_EQ(copy(e.hold), 0);
    EXPECT_EQ(copy(e.steps), 4);
    // The blend for the first step is 2t(1 - t), here with t = 1/4, which gives 0.375.
    EXPECT_FLOAT_EQ(copy(e.blend), 2 * (0.25f - 0.0625f));
    expect_interpolated_near(e.end, interpolation_about_z(60), 0);
    quaternion out;
    qts_interpolate(&e, &out, 0);
    expect_interpolated_near(out, interpolation_about_z(30), 0);
    qts_interpolate(&e, &out, 4);
    expect_interpolated_near(out, interpolation_about_z(60), 0);
    for (int k = 1; k < 4; ++k) {
        qts_interpolate(&e, &out, k);
        // Keys 30 degrees apart over 4 steps advance by 7.5 degrees each. Steps 0 and 4 above
        // return the stored keys exactly, while these go through the curve.
        expect_interpolated_near(out, interpolation_about_z(30 + 7.5f * k), 1e-4f);
    }

    // Adding this element can move the first one, so e must not be used from here on.
    QTS_INTERP_DATA_TYPE& single = element();
    const int32_t one_step[] = {1, 1, 1};
    ASSERT_EQ(qts_interp_init(&single, interpolation_about_z(0), interpolation_about_z(30), interpolation_about_z(60),
                              interpolation_about_z(90), one_step, 4),
              1);
    // With a single step t is 1, and 2t(1 - t) is 0.
    EXPECT_EQ(copy(single.blend), 0);
}

TEST_F(QuaternionInterpolationTest, SplineElementHoldsWhenTheKeysAreTheSameRotation) {
    QTS_INTERP_DATA_TYPE& e = element();
    const int32_t steps[] = {3, 3, 3};
    const quaternion key = interpolation_about_z(45);
    const quaternion negated = {-key.w, {0, 0, -key.axis.z}};
    // The two middle keys are q and -q, which differ in every nonzero component yet need no
    // movement. The element then holds, and each step returns the start key unchanged.
    ASSERT_EQ(qts_interp_init(&e, interpolation_about_z(0), key, negated, interpolation_about_z(90), steps, 4), 1);
    EXPECT_EQ(copy(e.hold), 1);
    for (int k : {0, 1, 3}) {
        quaternion out;
        qts_interpolate(&e, &out, k);
        expect_interpolated_near(out, key, 0);
    }
}

TEST_F(QuaternionInterpolationTest, SplineElementThatCannotBePreparedIsLeftAsItWas) {
    QTS_INTERP_DATA_TYPE& e = element();
    // Recognisable values in an element that otherwise starts as zeros; a refused preparation must
    // leave them in place.
    e.blend = 3;
    e.steps = 77;
    e.start = kInterpolationPoison;
    const int32_t steps[] = {2, 6, 2};
    // Refused for having three keys instead of four. The two calls below have four, but one has a
    // negative step count and the other a middle segment with no steps. None of them raises an
    // error.
    EXPECT_EQ(qts_interp_init(&e, interpolation_about_z(0), interpolation_about_z(10), interpolation_about_z(20),
                              interpolation_about_z(30), steps, 3),
              0);
    const int32_t bad[] = {-1, 4, 2};
    EXPECT_EQ(qts_interp_init(&e, interpolation_about_z(0), interpolation_about_z(10), interpolation_about_z(20),
                              interpolation_about_z(30), bad, 4),
              0);
    const int32_t no_steps[] = {2, 0, 2};
    EXPECT_EQ(qts_interp_init(&e, interpolation_about_z(0), interpolation_about_z(10), interpolation_about_z(20),
                              interpolation_about_z(30), no_steps, 4),
              0);
    EXPECT_EQ(copy(e.blend), 3);
    EXPECT_EQ(copy(e.steps), 77);
    expect_interpolated_near(e.start, kInterpolationPoison, 0);
    EXPECT_FALSE(em_error_occurred_f());
}

// Values of a run and steps of a spline asked in any order are those asked in order, bit for
// bit; a run's values are those of the slerp run qt_slerp writes, for each kind of run.
TEST_F(QuaternionInterpolationTest, ValuesAskedInAnyOrderAreThoseOfTheRun) {
    const quaternion ends[][2] = {{interpolation_about_z(10), interpolation_about_z(130)},    // general
                                  {interpolation_about_z(10), interpolation_about_z(10.05f)}, // nearly equal
                                  {interpolation_about_z(0), {-1, {0, 0, 0}}}};               // opposite (-q)
    // In the order of the rows of ends: 120 degrees apart, 0.05 degrees apart, and exactly
    // opposite.
    const uint8_t kinds[] = {QT_RUN_GENERAL, QT_RUN_NEAR, QT_RUN_OPPOSITE};
    for (int i = 0; i < 3; ++i) {
        quaternion table[24];
        // The run starts at fraction 0, so slot 0 is the start key and the remaining 23 are
        // interpolated.
        ASSERT_EQ(qt_slerp(table, &ends[i][0], &ends[i][1], 0, 1.0f / 24, 24), 23);
        QT_SLERP_RUN_TYPE run;
        // The prepared run begins one step in, at 1/24, so its value j belongs in table[j + 1].
        qt_slerp_run_prepare(&run, &ends[i][0], &ends[i][1], 1.0f / 24, 1.0f / 24);
        EXPECT_EQ(run.kind, kinds[i]);
        // The order jumps forward and back and asks for 13 twice, so a value that depended on the
        // previous request would differ.
        for (int j : {5, 22, 0, 13, 13, 14, 3}) {
            quaternion value;
            qt_slerp_run_value(&run, j, &value);
            EXPECT_EQ(std::memcmp(&value, &table[j + 1], sizeof value), 0) << i << " value " << j;
        }
    }

    QTS_INTERP_DATA_TYPE in_order{}, any_order{};
    const int32_t steps[] = {30, 40, 20};
    // Both elements get the same uneven keys and steps, so the order of the requests is the one
    // difference between them.
    for (QTS_INTERP_DATA_TYPE* e : {&in_order, &any_order})
        ASSERT_EQ(qts_interp_init(e, interpolation_about_z(-20), interpolation_about_z(10), interpolation_about_z(70),
                                  interpolation_about_z(75), steps, 4),
                  1);
    quaternion ordered[41];
    for (int k = 0; k <= 40; ++k) qts_interpolate(&in_order, &ordered[k], k);
    // A fixed seed keeps the sequence of steps the same in every run.
    std::mt19937 random(3);
    for (int i = 0; i < 100; ++i) {
        const int k = static_cast<int>(random() % 41);
        quaternion value;
        qts_interpolate(&any_order, &value, k);
        EXPECT_EQ(std::memcmp(&value, &ordered[k], sizeof value), 0) << "step " << k;
    }
}

TEST_F(QuaternionInterpolationTest, SquadWorkspaceGrowsAndReportsFailure) {
    EXPECT_EQ(qt_interp_init(8), 1);
    // Asking for less than the workspace already holds succeeds as well, whereas a size of 0 is
    // refused.
    EXPECT_EQ(qt_interp_init(4), 1);
    EXPECT_EQ(qt_interp_init(0), 0);
    hm_allocation_fail_after(1);
    // The request is far above the 8 asked for before, so it needs memory, and the armed failure
    // makes it return 0 and report an error.
    EXPECT_EQ(qt_interp_init(1 << 20), 0);
    EXPECT_TRUE(em_error_occurred_f());
    hm_allocation_fail_after(0);
    em_error_reset();
    // Squad grows the workspace itself again.
    const quaternion p = interpolation_about_z(0), q = interpolation_about_z(90);
    std::vector<quaternion> out(11);
    EXPECT_EQ(qt_squad(out.data(), &p, &p, &q, &q, 0.1f, 10), out.data() + 10);
    expect_interpolated_near(out[5], interpolation_about_z(45), 1e-4f);
}

TEST_F(QuaternionInterpolationTest, TwistIndependentInterpolationMovesSwingAndTwistSeparately) {
    const coord3 bone = {0, 1, 0};
    quaternion q1, q2;
    qt_rotatex(&q1, 0.3f);
    // A pure twist about the bone axis on top of q1: the bone keeps its direction throughout.
    quaternion twist;
    qt_rotatey(&twist, 1.2f);
    // The right factor acts first, so the bone is turned about itself, which leaves it in place,
    // and then moved by q1. Its direction is therefore the same under q1 and q2.
    qt_multiply(&q2, &q1, &twist);
    coord3 expected_direction;
    qt_xform(&q1, &expected_direction, 1, &bone);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        quaternion out;
        qt_twist_independant_interp(&q1, &q2, &bone, t, &out);
        coord3 direction;
        qt_xform(&out, &direction, 1, &bone);
        EXPECT_NEAR(direction.x, expected_direction.x, 1e-5f) << t;
        EXPECT_NEAR(direction.y, expected_direction.y, 1e-5f) << t;
        EXPECT_NEAR(direction.z, expected_direction.z, 1e-5f) << t;
    }
    quaternion half, expected;
    qt_twist_independant_interp(&q1, &q2, &bone, 0.5f, &half);
    quaternion half_twist;
    // Half of the 1.2 radian twist, applied before the unchanged swing.
    qt_rotatey(&half_twist, 0.6f);
    qt_multiply(&expected, &q1, &half_twist);
    expect_interpolated_near(half, expected, 1e-5f);

    quaternion end;
    qt_twist_independant_interp(&q1, &q2, &bone, 1.0f, &end);
    // At fraction 1 the result is q2 as given, not a recomputed product, hence the tolerance of 0.
    expect_interpolated_near(end, q2, 0);
}

TEST_F(QuaternionInterpolationTest, TwistIndependentPairsTogetherAreEachAloneBitForBit) {
    // Random pairs, some equal (both parts blended), at fractions inside and at the ends; a
    // count that leaves a remainder.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    // An odd count, so that groups of two, four or eight leave some pairs over.
    constexpr int32_t kCount = 23;
    std::vector<quaternion> q1(kCount), q2(kCount);
    std::vector<coord3> axes(kCount);
    std::vector<QT_TWIST_INTERP_TYPE> prepared(kCount);
    std::vector<const QT_TWIST_INTERP_TYPE*> parts(kCount);
    std::vector<const quaternion*> p1(kCount), p2(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        q1[i] = {any(random), {any(random), any(random), any(random)}};
        // Pairs 4, 13 and 22 are equal.
        q2[i] = i % 9 == 4 ? q1[i] : quaternion{any(random), {any(random), any(random), any(random)}};
        qt_normalize(&q1[i]);
        qt_normalize(&q2[i]);
        axes[i] = {any(random), any(random), any(random)};
        vector_normalize(&axes[i]);
        qt_twist_independant_interp_prepare(&prepared[i], &q1[i], &q2[i], &axes[i]);
        // The vectors were created at their full size and don't grow, so these addresses stay
        // valid for the calls below.
        parts[i] = &prepared[i], p1[i] = &q1[i], p2[i] = &q2[i];
    }
    for (float t : {0.0f, 0.3f, 0.71f, 1.0f}) {
        std::vector<quaternion> together(kCount);
        qt_twist_independant_interps_get(parts.data(), p1.data(), p2.data(), t, together.data(), kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            quaternion alone;
            qt_twist_independant_interp_get(&prepared[i], &q1[i], &q2[i], t, &alone);
            // Compared bytewise, so the batched form may not reorder or fuse float operations in a
            // way that changes the last bit.
            EXPECT_EQ(std::memcmp(&together[i], &alone, sizeof alone), 0) << i << " at " << t;
        }
    }
}

// Slerps from the identity in single precision lie, for rotations of every angle (near none,
// near half a turn and given on the far side) at fractions across 0 .. 1, within 1e-6 of the
// slerp in double precision with the C library's functions: a sixtieth of a 2.14 unit, so a
// component rounded to 2.14 moves by one unit at most.
TEST_F(QuaternionInterpolationTest, IdentitySlerpsStayFarWithinOneUnitOfTheDoubleSlerp) {
    std::mt19937 random(41);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f), fraction(0.0f, 1.0f);
    double worst = 0;
    for (int i = 0; i < 200000; ++i) {
        // The angles take turns among three bands: up to 0.001, up to just below pi, and up to
        // just below two pi. Beyond pi the cosine of the half angle is negative, which puts q on
        // the far side of the identity.
        const float angle = i % 3 == 0 ? 1e-3f * fraction(random) : (i % 3 == 1 ? 3.1415f : 6.2831f) * fraction(random);
        coord3 axis{any(random), any(random), any(random)};
        vector_normalize(&axis);
        const float sine = std::sin(angle / 2);
        const quaternion q = {std::cos(angle / 2), {axis.x * sine, axis.y * sine, axis.z * sine}};
        const float t = fraction(random);
        QT_IDENTITY_SLERP_TYPE prepared;
        qt_identity_slerp_prepare(&prepared, &q);
        quaternion out;
        qt_identity_slerp_get(&prepared, t, &out);
        // Leaves out fractions next to the ends and rotations for which the preparation chose
        // blending, because the sine formula below doesn't describe those results. For tiny angles
        // it would also divide by a sine close to 0.
        if (std::fabs(t) <= 1e-4f || std::fabs(t - 1.0f) <= 1e-4f || prepared.blend) continue;
        const double side = q.w < 0 ? -1.0 : 1.0, c = side * q.w, theta = std::acos(c);
        // The reference slerps to q or -q, whichever has w >= 0. The sign is folded into wb, so q
        // can be used as it stands; the identity adds wa to w alone.
        const double wa = std::sin((1 - t) * theta) / std::sin(theta),
                     wb = side * std::sin(t * theta) / std::sin(theta);
        const double expected[4] = {wa + wb * q.w, wb * q.axis.x, wb * q.axis.y, wb * q.axis.z};
        const float got[4] = {out.w, out.axis.x, out.axis.y, out.axis.z};
        // One maximum over all samples is checked after the loop, so a failure gives a single
        // message with the largest error.
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(got[k] - expected[k]));
    }
    EXPECT_LT(worst, 1e-6);
}

// At its end a slerp from the identity gives the rotation it was prepared for, bit for bit,
// whichever side of the identity that lies on, signed zeros included (only its neighbour on the
// identity's side is kept).
TEST_F(QuaternionInterpolationTest, IdentitySlerpEndsOnTheRotationAsGiven) {
    const quaternion cases[] = {{0.6f, {0.8f, 0.0f, -0.0f}},  {-0.6f, {0.0f, -0.8f, -0.0f}},
                                {-1.0f, {-0.0f, 0.0f, 0.0f}}, {0.0f, {-0.0f, 1.0f, 0.0f}},
                                {-0.0f, {0.0f, 0.0f, -1.0f}}, {1.0f, {0.0f, 0.0f, 0.0f}}};
    for (const quaternion& q : cases) {
        QT_IDENTITY_SLERP_TYPE prepared;
        qt_identity_slerp_prepare(&prepared, &q);
        // 0.99995 lies within 1e-4 of 1 and is treated as the end too.
        for (const float t : {1.0f, 0.99995f}) {
            quaternion out;
            std::memset(&out, 0xde, sizeof out);
            qt_identity_slerp_get(&prepared, t, &out);
            // memcmp tells 0.0 from -0.0, which a comparison of floats would accept as equal.
            EXPECT_EQ(std::memcmp(&out, &q, sizeof q), 0) << q.w << " " << q.axis.x << " at " << t;
        }
    }
}

} // namespace
