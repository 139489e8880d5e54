/*
 * Tests interpolation between two key poses held as arrays of sixteen-bit quaternions, where 16384
 * stands for one. Both the linear and the spline form follow the same path: create a record for a
 * number of joints, initialise it from key arrays, evaluate it as often as needed, then dispose of
 * it. Linear evaluation takes a fraction from 0 to 16384, spline evaluation a step number within
 * the interval. Outputs start out as a poison value, so a slot that was not written is noticed.
 * The fixture compares live handle counts, so a record that is not released fails its test.
 */
#include "quaternion/key_frame_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/error_manager.h"

namespace {

constexpr uq_quaternion kKeyIdentity = {16384, {0, 0, 0}};
// A quarter turn about Z has a half angle of 45 degrees, and 16384 * cos(45) is about 11585, as is
// the sine.
constexpr uq_quaternion kKeyQuarterZ = {11585, {0, 0, 11585}};
// The length of this value is 2 * 8531 = 17062 instead of 16384, so it cannot be mistaken for a
// rotation.
constexpr uq_quaternion kKeyPoison = {-8531, {-8531, -8531, -8531}};

// Compares exactly, sign included: q and -q count as different here although they are the same
// rotation.
void expect_key_uq_eq(const uq_quaternion& actual, const uq_quaternion& expected) {
    EXPECT_EQ(actual.w, expected.w);
    EXPECT_EQ(actual.axis.x, expected.axis.x);
    EXPECT_EQ(actual.axis.y, expected.axis.y);
    EXPECT_EQ(actual.axis.z, expected.axis.z);
}

void expect_uq_near(const uq_quaternion& actual, const uq_quaternion& expected, int units) {
    EXPECT_LE(std::abs(actual.w - expected.w), units);
    EXPECT_LE(std::abs(actual.axis.x - expected.axis.x), units);
    EXPECT_LE(std::abs(actual.axis.y - expected.axis.y), units);
    EXPECT_LE(std::abs(actual.axis.z - expected.axis.z), units);
}

// Uses the half angle, and the casts cut towards zero. For 10 degrees this gives 16321 and 1427,
// numbers that the expected values below depend on.
uq_quaternion about_z(double degrees) {
    const double h = degrees * M_PI / 360;
    return {static_cast<int16_t>(std::cos(h) * 16384), {0, 0, static_cast<int16_t>(std::sin(h) * 16384)}};
}

UQ_INTERP_DATA_TYPE linear_element(UQ_INTERP_DATA_ARRAY_HNDL data, int32_t j) {
    UQ_INTERP_DATA_TYPE e;
    // Copies the element out, so it can still be examined after the record has been disposed of.
    std::memcpy(&e, dt_data_element_index_ptr_get_f(data.as<DT_DATA_HEADER_TYPE_STRUCT>(), j), sizeof e);
    return e;
}

class KeyFrameInterpolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        fr_fraction_math_init_e();
        em_error_reset();
        live_handles_ = hm_live_handle_count();
    }
    void TearDown() override {
        hm_allocation_fail_after(0);
        // Errors are cleared here and not checked, because the test of creation failures ends with
        // one raised on purpose.
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_handles_);
    }

private:
    int32_t live_handles_ = 0;
};

// One pair of keys through a one-joint linear record: prepared, then evaluated at t.
struct LinearRun {
    UQ_INTERP_DATA_TYPE element;
    uq_quaternion out;
};

// The element is copied between preparation and evaluation, so it shows what preparation alone
// stored. A failed creation is reported with EXPECT_TRUE because ASSERT macros work only in
// functions that return void.
LinearRun linear_run(const uq_quaternion& q0, const uq_quaternion& q1, int16_t t) {
    UQ_INTERP_DATA_ARRAY_HNDL data = uq_linear_interp_data_create_f(1);
    EXPECT_TRUE(data);
    uq_linear_interp_initialize(data, &q0, &q1);
    LinearRun run{linear_element(data, 0), kKeyPoison};
    uq_linear_interp(data, &run.out, t);
    dt_data_dispose(data.as<DT_DATA_HEADER_TYPE_STRUCT>());
    return run;
}

TEST_F(KeyFrameInterpolationTest, RecordsHaveTheirKindsHeadersAndElements) {
    UQ_INTERP_DATA_ARRAY_HNDL linear = uq_linear_interp_data_create_f(44);
    ASSERT_TRUE(linear);
    const DT_DATA_HEADER_TYPE_STRUCT& h = **linear.as<DT_DATA_HEADER_TYPE_STRUCT>();
    EXPECT_EQ(h.kind, UQ_INTERP_DATA_KIND);
    EXPECT_EQ(h.data_header_size, DT_DATA_HEADER_SIZE);
    EXPECT_EQ(h.element_kind, DT_ELEMENT_KIND_GENERIC);
    EXPECT_EQ(h.element_size, 24);
    EXPECT_EQ(h.element_count, 44);
    EXPECT_EQ(h.size, DT_DATA_HEADER_SIZE + 44 * 24);
    dt_data_dispose(linear.as<DT_DATA_HEADER_TYPE_STRUCT>());

    UQ_SPLINE_INTERP_DATA_ARRAY_HNDL spline = uq_spline_interp_data_create_f(3);
    ASSERT_TRUE(spline);
    const DT_DATA_HEADER_TYPE_STRUCT& s = **spline.as<DT_DATA_HEADER_TYPE_STRUCT>();
    EXPECT_EQ(s.kind, fourcc("uqsd"));
    EXPECT_EQ(s.data_header_size, DT_DATA_SMALL_HEADER_SIZE);
    EXPECT_EQ(s.element_size, static_cast<int32_t>(sizeof(QTS_INTERP_DATA_TYPE)));
    EXPECT_EQ(s.element_count, 3);
    uq_spline_interp_data_dispose(spline.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

TEST_F(KeyFrameInterpolationTest, CreationFailuresReturnNullWithAnError) {
    EXPECT_FALSE(uq_linear_interp_data_create_f(-1));
    EXPECT_TRUE(em_error_occurred_f());
    // Cleared after each failure, so that the next check sees only the error of its own call.
    em_error_reset();
    EXPECT_FALSE(uq_spline_interp_data_create_f(-1));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    // The record is made but cannot be sized: it is disposed again.
    hm_allocation_fail_after(2);
    // That the partly made record really is released shows in TearDown, where the handle count has
    // to match.
    EXPECT_FALSE(uq_linear_interp_data_create_f(10));
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(KeyFrameInterpolationTest, LinearPairsArePreparedAndEvaluated) {
    struct Case {
        const char* name;
        uq_quaternion q0, q1;
        int16_t t;
        uint8_t hold, linear;
        int16_t cosine;
        uq_quaternion out;
        int units; // tolerance per component of out
    };
    // Four components of one half make a unit quaternion; the second is its negative, so both are
    // the same rotation and the cosine comes out as 16384, not -16384.
    const uq_quaternion mixed = {8192, {8192, 8192, 8192}};
    const uq_quaternion minus_mixed = {-8192, {-8192, -8192, -8192}};
    // Close pairs hold, moderately close ones blend component by component, and wider ones use the
    // slerp. For ten degrees the blend is halfway between 16384 and 16321, cut to 16352, and half
    // of 1427, cut to 713. The cosine 16382 of equal quarter turns fits products cut one by one:
    // 11585 * 11585 / 16384 gives 8191, twice.
    const Case cases[] = {
        {"equal keys hold", kKeyQuarterZ, kKeyQuarterZ, 8192, 1, 0, 16382, kKeyQuarterZ, 0},
        {"one unit apart holds", kKeyQuarterZ, {11586, {1, -1, 11584}}, 16384, 1, 0, 16382, kKeyQuarterZ, 0},
        {"q and -q blend equal values", mixed, minus_mixed, 8192, 0, 1, 16384, mixed, 0},
        {"q and -q at the end", mixed, minus_mixed, 16384, 0, 1, 16384, mixed, 1},
        {"ten degrees blend unnormalised", kKeyIdentity, about_z(10), 8192, 0, 1, 16321, {16352, {0, 0, 713}}, 0},
        {"dot 16384 of non-unit keys blends",
         kKeyIdentity,
         {16384, {200, 0, 0}},
         8192,
         0,
         1,
         16384,
         {16384, {100, 0, 0}},
         0},
        {"quarter turn halfway", kKeyIdentity, kKeyQuarterZ, 8192, 0, 0, 11585, {15138, {0, 0, 6269}}, 0},
        {"quarter turn at the start", kKeyIdentity, kKeyQuarterZ, 0, 0, 0, 11585, kKeyIdentity, 0},
        {"quarter turn at the end", kKeyIdentity, kKeyQuarterZ, 16384, 0, 0, 11585, kKeyQuarterZ, 1},
        {"far-side end key takes the short way",
         kKeyIdentity,
         {-11585, {0, 0, -11585}},
         8192,
         0,
         0,
         11585,
         {15138, {0, 0, 6269}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinearRun run = linear_run(c.q0, c.q1, c.t);
        EXPECT_EQ(run.element.hold, c.hold);
        // The linear flag is compared only for pairs that do not hold; the 0 in the table for held
        // pairs is just a filler.
        if (!c.hold) {
            EXPECT_EQ(run.element.linear, c.linear);
        }
        EXPECT_EQ(run.element.cosine, c.cosine);
        // The start key is stored exactly as given. When the end key lies on the far side, the
        // result still stays on the side of the start key.
        expect_key_uq_eq(run.element.start, c.q0);
        expect_uq_near(run.out, c.out, c.units);
    }
    // The quarter turn: the angle between the keys is 8193 (pi = 32768) with sine 11585; halfway
    // the slerp gives (15133, 0, 0, 6267), renormalised to the output above.
    const LinearRun quarter = linear_run(kKeyIdentity, kKeyQuarterZ, 8192);
    EXPECT_EQ(quarter.element.angle, 8193);
    EXPECT_EQ(quarter.element.sine, 11585);
    // This raw result is about 16379 long, slightly short of 16384; normalising lifts it to
    // (15138, 0, 0, 6269).
    uq_quaternion raw = {15133, {0, 0, 6267}};
    uq_normalize_quick(&raw);
    expect_key_uq_eq(raw, quarter.out);
}

// One record mixes a slerp, a held and a blended joint, so each must be treated by its own flags
// and not by those of its neighbour.
TEST_F(KeyFrameInterpolationTest, LinearEvaluationCoversEveryJoint) {
    const uq_quaternion starts[3] = {kKeyIdentity, kKeyQuarterZ, kKeyIdentity};
    const uq_quaternion ends[3] = {kKeyQuarterZ, kKeyQuarterZ, about_z(10)};
    UQ_INTERP_DATA_ARRAY_HNDL data = uq_linear_interp_data_create_f(3);
    ASSERT_TRUE(data);
    uq_linear_interp_initialize(data, starts, ends);
    // The fourth slot lies past the three joints and must keep the poison, which shows that
    // evaluation does not write beyond the joint count.
    uq_quaternion out[4] = {kKeyPoison, kKeyPoison, kKeyPoison, kKeyPoison};
    uq_linear_interp(data, out, 8192);
    expect_key_uq_eq(out[0], {15138, {0, 0, 6269}});
    expect_key_uq_eq(out[1], kKeyQuarterZ);
    expect_key_uq_eq(out[2], {16352, {0, 0, 713}});
    expect_key_uq_eq(out[3], kKeyPoison);
    dt_data_dispose(data.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

// Pairs whose slerp quotients lie just short of a whole number, as the record's lanes take
// them, stay within one unit of the plain path joint by joint (a quotient one past its value
// becomes two units once the rotation is normalised).
TEST_F(KeyFrameInterpolationTest, LinearLanesStayWithinAUnitOfThePlainPath) {
    struct Case {
        uq_quaternion q0, q1;
        int16_t t;
    };
    const Case cases[] = {
        {{-3244, {-8513, 5819, 12311}}, {-2303, {-7323, 5819, 12311}}, 14326},
        {{552, {-8357, -2763, -13807}}, {656, {-7579, -2763, -13807}}, 15517},
        {{-10249, {-11725, 399, 5073}}, {-10303, {-9739, 399, 5073}}, 15424},
    };
    for (const Case& c : cases) {
        UQ_INTERP_DATA_ARRAY_HNDL data = uq_linear_interp_data_create_f(1);
        ASSERT_TRUE(data);
        uq_linear_interp_initialize(data, &c.q0, &c.q1);
        uq_quaternion lanes = kKeyPoison, plain = kKeyPoison;
        uq_linear_interp(data, &lanes, c.t);
        dt_data_dispose(data.as<DT_DATA_HEADER_TYPE_STRUCT>());
        UQ_INTERP_DATA_TYPE element;
        // The plain path prepares and evaluates an element array owned by the caller, with no
        // record involved; its result is the reference for the lanes.
        uq_linear_interp_joints_prepare(&element, 1, &c.q0, &c.q1);
        uq_linear_interp_joints_get(&element, 1, &plain, c.t);
        SCOPED_TRACE(c.t);
        expect_uq_near(lanes, plain, 1);
    }
}

// A spline record of `joints` joints prepared from the four key arrays with step counts.
class SplineRun {
public:
    explicit SplineRun(int32_t joints) : data_(uq_spline_interp_data_create_f(joints)), joints_(joints) {}
    ~SplineRun() { uq_spline_interp_data_dispose(data_.as<DT_DATA_HEADER_TYPE_STRUCT>()); }
    // A copy would hold the same handle and dispose of it a second time.
    SplineRun(const SplineRun&) = delete;
    SplineRun& operator=(const SplineRun&) = delete;

    // Each vector needs one key per joint. The middle count is the length of the interval being
    // evaluated: with 40, step 0 gives the start key and step 40 the end key.
    void prepare(const std::vector<uq_quaternion>& previous, const std::vector<uq_quaternion>& start,
                 const std::vector<uq_quaternion>& end, const std::vector<uq_quaternion>& next, int32_t p, int32_t n,
                 int32_t x) {
        const int32_t counts[3] = {p, n, x};
        uq_spline_interp_initialize(data_, previous.data(), start.data(), end.data(), next.data(), counts);
    }
    std::vector<uq_quaternion> at(int16_t step) {
        // One extra poisoned slot is passed along, checked after the call for a write past the
        // last joint, and removed before the result is returned.
        std::vector<uq_quaternion> out(joints_ + 1, kKeyPoison);
        uq_spline_interp(data_, out.data(), step);
        expect_key_uq_eq(out[joints_], kKeyPoison);
        out.pop_back();
        return out;
    }

private:
    UQ_SPLINE_INTERP_DATA_ARRAY_HNDL data_;
    int32_t joints_;
};

TEST_F(KeyFrameInterpolationTest, SplineGivesTheKeysAtItsEndsAndHoldsEqualKeys) {
    SplineRun run(2);
    // The same rotation as kKeyQuarterZ with all signs reversed. The result at step 40 is
    // nevertheless expected as kKeyQuarterZ, on the side of the start key.
    const uq_quaternion far_end = {static_cast<int16_t>(-kKeyQuarterZ.w),
                                   {0, 0, static_cast<int16_t>(-kKeyQuarterZ.axis.z)}};
    // Joint 0 turns from 10 to 90 degrees (its end key given as -q); joint 1 stays put.
    run.prepare({about_z(-10), kKeyQuarterZ}, {about_z(10), kKeyQuarterZ}, {far_end, kKeyQuarterZ},
                {about_z(120), kKeyQuarterZ}, 30, 40, 30);
    expect_key_uq_eq(run.at(0)[0], about_z(10));
    expect_key_uq_eq(run.at(40)[0], kKeyQuarterZ);
    for (int16_t step : {0, 1, 20, 39, 40}) expect_key_uq_eq(run.at(step)[1], kKeyQuarterZ);
    // In between, the rotation stays about Z, of unit length, and turns the short way.
    int16_t previous_z = about_z(10).axis.z;
    for (int16_t step = 1; step < 40; ++step) {
        const uq_quaternion q = run.at(step)[0];
        EXPECT_EQ(q.axis.x, 0);
        EXPECT_EQ(q.axis.y, 0);
        EXPECT_GT(q.w, 0);
        // The half angle only grows from 5 to 45 degrees, so Z must not fall from one step to the
        // next; a overshoot or a turn the long way round would break this.
        EXPECT_GE(q.axis.z, previous_z);
        EXPECT_NEAR(std::hypot(q.w, q.axis.z), 16384, 3);
        previous_z = q.axis.z;
    }
}

TEST_F(KeyFrameInterpolationTest, SplineThroughEvenlySpacedKeysTurnsEvenlyForEveryIntervalLength) {
    SplineRun run(1);
    // The same record is prepared again for each length, going up from 4 to 20 and then down to
    // 10, so nothing left from a longer interval may affect a shorter one.
    for (int32_t n : {4, 20, 10}) {
        SCOPED_TRACE(n);
        run.prepare({about_z(0)}, {about_z(30)}, {about_z(60)}, {about_z(90)}, n, n, n);
        expect_uq_near(run.at(0)[0], about_z(30), 1);
        expect_uq_near(run.at(static_cast<int16_t>(n))[0], about_z(60), 1);
        // With even spacing the angle grows by 30 / n degrees a step: for n = 4 the first step is
        // expected at 37.5 degrees.
        for (int32_t k = 1; k < n; ++k)
            expect_uq_near(run.at(static_cast<int16_t>(k))[0], about_z(30 + 30.0 * k / n), 2);
    }
}

TEST_F(KeyFrameInterpolationTest, SplineJointsThatCannotBePreparedHoldTheirStartKey) {
    SplineRun run(2);
    // An interval without steps cannot be prepared.
    run.prepare({about_z(0), about_z(0)}, {about_z(10), kKeyIdentity}, {kKeyQuarterZ, kKeyQuarterZ},
                {about_z(120), about_z(120)}, 5, 0, 5);
    // Step 1 lies outside an interval of zero steps, yet each joint must return its start key, and
    // no error may be raised.
    const std::vector<uq_quaternion> out = run.at(1);
    expect_key_uq_eq(out[0], about_z(10));
    expect_key_uq_eq(out[1], kKeyIdentity);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(KeyFrameInterpolationTest, SplineDisposalOfAnotherRecordOnlyDisposesIt) {
    UQ_INTERP_DATA_ARRAY_HNDL linear = uq_linear_interp_data_create_f(2);
    ASSERT_TRUE(linear);
    // Fills both elements of 24 bytes with junk. Spline disposal must not treat them as spline
    // elements, or it would act on the 0x5a bytes; it has to release the record and leave the
    // contents alone.
    std::memset(dt_data_element_index_ptr_get_f(linear.as<DT_DATA_HEADER_TYPE_STRUCT>(), 0), 0x5a, 48);
    uq_spline_interp_data_dispose(linear.as<DT_DATA_HEADER_TYPE_STRUCT>());
    uq_spline_interp_data_dispose(nullptr);
}

} // namespace
