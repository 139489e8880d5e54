/*
 * Checks a cache that keeps the dots computed for recent poses. A lookup fills in the caller's
 * dots either way and returns true only when they came from the cache. The tests control the tick
 * counter, which decides when a slot may be replaced, and the reported free memory, which decides
 * how many slots are made. Both are therefore set before the cache is initialized.
 */
#include "ub_unit_body/point_cache.h"

#include <cstring>

#include "body_fixture.h"
#include "core/utilities.h"

namespace {

uint32_t point_cache_now_ticks = 0;

class PointCache : public BodyFixture {
protected:
    void SetUp() override {
        BodyFixture::SetUp();
        UT_UTILITY_HOOKS hooks{};
        hooks.ticks_get = [] { return point_cache_now_ticks; };
        ut_utility_hooks.install(hooks);
        point_cache_now_ticks = 0;
        hm_memory_free_report_set(1000000);
        ASSERT_FALSE(pc_point_cache_initialize_e());
    }
    void TearDown() override {
        pc_point_cache_free();
        hm_memory_free_report_set(-1);
        ut_utility_hooks.reset();
        // The base class comes last, so its check for a raised error also covers freeing the
        // cache.
        BodyFixture::TearDown();
    }
    // A pose with one joint turned by `radians` about x.
    static std::vector<uq_quaternion> bent(int16_t joint, float radians) {
        std::vector<uq_quaternion> pose = rest();
        uq_rotatex(&pose[joint], radians);
        return pose;
    }
    static void expect_dots_of(const std::vector<uq_quaternion>& pose, const gm_3d_point_type* got) {
        gm_3d_point_type want[UB_POINT_COUNT];
        bd_body_dot_points_get(pose.data(), want);
        EXPECT_EQ(std::memcmp(want, got, sizeof want), 0);
    }
};

TEST_F(PointCache, SlotsFollowTheFreeMemory) {
    // One slot is made for 15820 bytes of free memory, held between 20 and 100: 332220 / 15820 is
    // 21, 1000000 gives 63, and 100000 would give 6 but is raised to 20.
    const struct {
        int64_t free;
        int32_t slots;
    } cases[] = {{100000, 20}, {316400, 20}, {332220, 21}, {1000000, 63}, {1582000, 100}, {10000000, 100}, {0, 20}};
    for (const auto& c : cases) EXPECT_EQ(pc_point_cache_slot_count_f(c.free), c.slots) << c.free;
    EXPECT_EQ(pc_point_cache_slot_count_get_f(), 63);
    pc_point_cache_free();
    hm_memory_free_report_set(10000000);
    ASSERT_FALSE(pc_point_cache_initialize_e());
    EXPECT_EQ(pc_point_cache_slot_count_get_f(), 100);
}

TEST_F(PointCache, TheRestPoseHitsAtOnce) {
    gm_3d_point_type dots[UB_POINT_COUNT];
    // Initialization has already stored the rest pose, so the first lookup is a hit.
    EXPECT_TRUE(pc_point_cache_body_points_get_f(rest().data(), dots, true));
    expect_dots_of(rest(), dots);
    EXPECT_EQ(pc_point_cache_counters_get_f().hits, 1);
    EXPECT_EQ(pc_point_cache_counters_get_f().misses, 0);
}

TEST_F(PointCache, NewPosesReplaceOnlySlotsIdleFor600Ticks) {
    const std::vector<uq_quaternion> pose = bent(11, 0.8f);
    gm_3d_point_type dots[UB_POINT_COUNT];
    // The slots carry tick 0 from initialization. At 599 they are one tick too young to be
    // replaced, so the dots are computed but the pose is refused; at 600 it is stored.
    point_cache_now_ticks = 599;
    EXPECT_FALSE(pc_point_cache_body_points_get_f(pose.data(), dots, false));
    expect_dots_of(pose, dots);
    EXPECT_FALSE(pc_point_cache_body_points_get_f(pose.data(), dots, false)) << "not stored: every slot was used at 0";
    EXPECT_EQ(pc_point_cache_counters_get_f().refused, 2);

    point_cache_now_ticks = 600;
    EXPECT_FALSE(pc_point_cache_body_points_get_f(pose.data(), dots, false));
    EXPECT_EQ(pc_point_cache_counters_get_f().refused, 2);
    point_cache_now_ticks = 601;
    // Overwritten so that correct dots afterwards can only have come from this lookup.
    std::memset(dots, 0xde, sizeof dots);
    EXPECT_TRUE(pc_point_cache_body_points_get_f(pose.data(), dots, true));
    expect_dots_of(pose, dots);
    EXPECT_EQ(pc_point_cache_counters_get_f().hits, 1);
    EXPECT_EQ(pc_point_cache_counters_get_f().misses, 3);
    // The replaced slot was the first of the least recently used: the rest pose still hits.
    EXPECT_TRUE(pc_point_cache_body_points_get_f(rest().data(), dots, true));
}

TEST_F(PointCache, EqualCheckSumsAreNotEqualPoses) {
    // Two words moved from one joint to another: the same 16-bit sum, another pose.
    std::vector<uq_quaternion> a = rest(), b = rest();
    a[3].axis.x = 100;
    a[4].axis.x = -100;
    b[3].axis.x = -100;
    b[4].axis.x = 100;
    ASSERT_EQ(pc_point_cache_check_sum_calc_f(a.data(), PC_POSE_BYTES),
              pc_point_cache_check_sum_calc_f(b.data(), PC_POSE_BYTES));
    EXPECT_FALSE(pc_point_cache_compare_f(a.data(), b.data(), PC_POSE_BYTES));
    gm_3d_point_type dots[UB_POINT_COUNT];
    // Late enough for idle slots to be replaced, so both poses get stored. The second has the
    // first one's sum and must still miss, and the first must still hit afterwards.
    point_cache_now_ticks = 1000;
    EXPECT_FALSE(pc_point_cache_body_points_get_f(a.data(), dots, true));
    EXPECT_FALSE(pc_point_cache_body_points_get_f(b.data(), dots, true));
    expect_dots_of(b, dots);
    EXPECT_TRUE(pc_point_cache_body_points_get_f(a.data(), dots, true));
    expect_dots_of(a, dots);
    // Sums wrap in 16 bits; an odd last byte is not counted.
    const int16_t words[3] = {32767, 2, 5};
    // Five bytes hold two whole words: 32767 + 2 = 32769, which wraps to -32767. The 5 in the
    // third word is left out.
    EXPECT_EQ(pc_point_cache_check_sum_calc_f(words, 5), int16_t(-32767));
}

TEST_F(PointCache, WithoutCacheEveryLookupComputes) {
    // TearDown frees the cache once more, so freeing has to accept that there is none.
    pc_point_cache_free();
    gm_3d_point_type dots[UB_POINT_COUNT];
    EXPECT_FALSE(pc_point_cache_body_points_get_f(rest().data(), dots, true));
    expect_dots_of(rest(), dots);
    EXPECT_EQ(pc_point_cache_slot_count_get_f(), 0);
    // A failed initialization must leave no slots behind, and lookups go on computing as they do
    // without a cache.
    hm_allocation_fail_after(2);
    EXPECT_TRUE(pc_point_cache_initialize_e()) << "the points record cannot be made";
    hm_allocation_fail_after(0);
    em_error_reset();
    EXPECT_EQ(pc_point_cache_slot_count_get_f(), 0);
    EXPECT_FALSE(pc_point_cache_body_points_get_f(rest().data(), dots, true));
}

} // namespace
