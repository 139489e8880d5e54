/*
 * Checks the per-joint drawing cache of a skeleton: when it is rebuilt, which points it yields for
 * a style and pose, and what the floor search and the style fallback make of the figure. Tests
 * grow a small figure joint by joint, gather the cache where they need it, then read its entries
 * or ask for points. Gathering has to follow the last change to joints or parts, because the
 * entries are computed from the figure as it stands then. Coordinates are 2.14 fixed point, so
 * 16384 is 1.0.
 */
#include "skeleton/skeleton_quick_draw.h"

#include <vector>

#include "skeleton/skeleton_fixture.h"
#include "skeleton/skeleton_floor.h"
#include "skeleton/skeleton_internal.h"

namespace {

// Extends the skeleton fixture with a part given directly in unit points, a look into the cached
// entries, and a pose in which no joint is turned.
class QuickDrawTest : public SkeletonFixture {
protected:
    // A part whose unit points are `points` (2.14), its bounds around them.
    O3_OBJECT_3D_HNDL part_with_points(int16_t joint, std::vector<UN_COORD3> points) {
        O3_OBJECT_3D_HNDL p = o3_object_create_f();
        // The count is set before the points are copied, so that the array behind the pointer
        // fetched next has room for them. The bounds come last, since they are computed from the
        // copied points.
        EXPECT_FALSE(o3_object_points_count_set_e(p, static_cast<int32_t>(points.size())));
        std::copy(points.begin(), points.end(), o3_object_unit_points_get_f(p));
        o3_object_bounds_calc(p);
        skj_joint_object_3d_set_e(skeleton_, joint, p);
        return p;
    }
    // Reads the cache without creating one, so the info must have been gathered first. The
    // reference points into the cache's own array; do not hold it across a rebuild.
    const SKQ_JOINT_INFO_TYPE& entry(int32_t index) {
        return skq_joint_info_array_get_f(skq_skeleton_quick_draw_hndl_get_f(skeleton_))[index];
    }
    // One quaternion per joint with w at 1.0 and no axis, so positions come from the joint offsets
    // alone. Add the joints before calling it, as the length is the joint count at that moment.
    std::vector<uq_quaternion> rest() {
        return std::vector<uq_quaternion>(static_cast<size_t>(skj_joint_count_get_f(skeleton_)),
                                          uq_quaternion{16384, {}});
    }
};

TEST_F(QuickDrawTest, AnOlderCacheIsRebuiltAndNeverSaved) {
    build_figure();
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton_);
    ASSERT_TRUE(cache);
    EXPECT_TRUE(dt_data_memory_only_get_f(cache));
    EXPECT_EQ(skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton_), cache) << "a current cache is kept";
    // Writes an outdated version straight into the record, so the next request has to replace the
    // cache instead of returning it.
    reinterpret_cast<SKQ_SKELETON_QUICK_DRAW_TYPE*>(*cache)->version = 6;
    SKQ_QUICK_DRAW_HNDL rebuilt = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton_);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(reinterpret_cast<SKQ_SKELETON_QUICK_DRAW_TYPE*>(*rebuilt)->version, 7);
    EXPECT_EQ(skq_skeleton_quick_draw_count_get_f(skeleton_), 15);
    // Counts the records of the cache's kind among the skeleton's elements: a rebuild that added a
    // new cache beside the old one would give 2.
    int32_t caches = 0;
    for (int32_t i = 0; i < dt_data_element_count_get_f(skeleton_); ++i)
        caches += dt_data_kind_get_f(dt_data_element_hndl_get_f(skeleton_, i)) == SKQ_DATA_KIND_QUICK_DRAW;
    EXPECT_EQ(caches, 1) << "the old cache is gone";
}

TEST_F(QuickDrawTest, FortyJointsCountTheirPointsAndTheirStackSteps) {
    // A root with two branches of 19 and 20 joints; every third joint has a part of 5 points.
    add(-1);
    // The last joint of each branch so far. Odd ids extend branch 1 (1, 3 to 39, 20 joints) and
    // even ids branch 0 (2, 4 to 38, 19 joints).
    int16_t tip[2] = {0, 0};
    for (int16_t j = 1; j < 40; ++j) {
        const int16_t branch = j % 2;
        tip[branch] = add(tip[branch], {0, branch ? 0.01f : -0.01f, 0});
        if (j % 3 == 0) part_with_points(j, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {50, 50, 50}});
    }
    ASSERT_TRUE(skq_skeleton_info_gather_f(skeleton_));
    ASSERT_EQ(skq_skeleton_quick_draw_count_get_f(skeleton_), 40);
    // Sticks take 2 points a joint, extents 8 and pivots 1, whether or not the joint has a part.
    // Geometry counts part points: ids 3, 6 to 39 make 13 parts of 5.
    EXPECT_EQ(skq_skeleton_number_of_points_get_f(skeleton_, SKQ_STYLE_STICKS), 80);
    EXPECT_EQ(skq_skeleton_number_of_points_get_f(skeleton_, SKQ_STYLE_EXTENTS), 320);
    EXPECT_EQ(skq_skeleton_number_of_points_get_f(skeleton_, SKQ_STYLE_PIVOT), 40);
    EXPECT_EQ(skq_skeleton_number_of_points_get_f(skeleton_, SKQ_STYLE_GEOMETRY), 13 * 5);
    EXPECT_EQ(skq_skeleton_number_of_points_get_f(skeleton_, SKQ_STYLE_OUTLINE), 0);
    EXPECT_EQ(skq_skeleton_number_of_points_get_f(skeleton_, 6), 0);
    // Walk order: the root, then each branch pushed, its last joint popping it.
    EXPECT_EQ(entry(0).id, 0);
    const int16_t first_child = skj_first_child_get_f(skeleton_, 0);
    EXPECT_EQ(entry(1).id, first_child);
    EXPECT_TRUE(entry(1).push);
    EXPECT_FALSE(entry(2).push);
    // Looks for the next pushing entry from entry 2 on, which is where the second branch starts.
    // The loop has no other end, so it relies on that push being present.
    int32_t second = 1;
    while (!entry(++second).push) {}
    EXPECT_GE(entry(second - 1).pop_count, 1) << "the first branch's last joint";
    EXPECT_GE(entry(39).pop_count, 2) << "the second branch's, and the root's";
    // Start indices are running totals of the counts before them: entry 3 begins its box at point
    // 24, and an entry without a part leaves the geometry total unchanged.
    for (int32_t i = 0, geometry = 0; i < 40; ++i) {
        EXPECT_EQ(int32_t{entry(i).start_point_index[SKQ_STYLE_EXTENTS]}, 8 * i);
        EXPECT_EQ(int32_t{entry(i).start_point_index[SKQ_STYLE_GEOMETRY]}, geometry);
        geometry += entry(i).number_of_points[SKQ_STYLE_GEOMETRY];
    }
}

TEST_F(QuickDrawTest, JointsWithoutAPartGetASticksAndBoxAlongTheirOnlyChild) {
    add(-1);
    add(0, {0, 0.5f, 0.25f});
    add(1, {0, 0.5f, 0});
    add(1, {0.5f, 0, 0});
    ASSERT_TRUE(skq_skeleton_info_gather_f(skeleton_));
    // The only child sits at (0, 0.5, 0.25), so the stick ends at y 8192 and z 4096, and the box
    // spans from the joint to that same point.
    const SKQ_JOINT_INFO_TYPE& one_child = entry(0);
    EXPECT_EQ(one_child.sticks[1].y, 8192);
    EXPECT_EQ(one_child.sticks[1].z, 4096);
    EXPECT_EQ(one_child.extents[0].y, 0);
    EXPECT_EQ(one_child.extents[7].y, 8192);
    EXPECT_EQ(one_child.extents[7].z, 4096);
    // With two children there is no single direction to draw along, so stick and box collapse onto
    // the joint.
    const SKQ_JOINT_INFO_TYPE& branching = entry(1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(branching.extents[i].y, 0) << "a point at the joint";
    EXPECT_EQ(branching.sticks[1].x, 0);
}

TEST_F(QuickDrawTest, PointsFollowThePoseAndTheTurn) {
    add(-1);
    add(0, {0, 0.5f, 0});
    part_with_points(1, {{0, 4096, 0}});
    ASSERT_TRUE(skq_skeleton_info_gather_f(skeleton_));
    std::vector<uq_quaternion> pose = rest();
    // The child is 8192 up from the root and its point another 4096 up. The quarter turn about z
    // carries +y to -x, giving x = -12288 and y = 0.
    uq_rotatez(&pose[0], 3.14159265f / 2); // the root turns the chain onto -x
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_f(skeleton_);
    gm_3d_point_type points[4];
    // Starts from an identity matrix, so the expected values contain no transform left by earlier
    // code.
    um_identity();
    ASSERT_EQ(skq_skeleton_quick_points_calc_f(skeleton_, skq_joint_info_array_get_f(cache), 2, SKQ_STYLE_GEOMETRY,
                                               pose.data(), points, 0.0f, nullptr),
              1);
    EXPECT_NEAR(points[0].x, -(8192 + 4096), 4);
    EXPECT_NEAR(points[0].y, 0, 4);
    // A quarter turn about y carries -x onto +z; only selected joints are written.
    JTS_SELECTION_HNDL only_root = jts_joint_selection_create_f(skeleton_);
    jts_joint_selection_set(only_root, 0, true);
    ASSERT_EQ(skq_skeleton_quick_points_calc_f(skeleton_, skq_joint_info_array_get_f(cache), 2, SKQ_STYLE_PIVOT,
                                               pose.data(), points, 16384.0f, only_root),
              1);
    EXPECT_EQ(points[0].x, 0);
    // A null selection means no filter. The child's pivot, at x = -8192 after the root's turn,
    // ends at z = 8192.
    ASSERT_EQ(skq_skeleton_quick_points_calc_f(skeleton_, skq_joint_info_array_get_f(cache), 2, SKQ_STYLE_PIVOT,
                                               pose.data(), points, 16384.0f, nullptr),
              2);
    EXPECT_NEAR(points[1].z, 8192, 4);
    EXPECT_NEAR(points[1].x, 0, 4);
    EXPECT_EQ(um_top_of_stack_get_f(), 0) << "the stack is left as it was";
    jts_joint_selection_dispose(only_root);
}

TEST_F(QuickDrawTest, TheFloorSearchPrunesPartsByTheirBoxes) {
    // The pelvis with two legs: a long one reaching -0.75 and a short one whose box stops at
    // -0.0625, above the long leg's top; the short leg holds a stray point far below its box.
    add(-1);
    add(0, {0.1f, 0, 0});
    add(0, {-0.1f, 0, 0});
    part_with_points(1, {{0, -12288, 0}, {0, -2048, 0}});
    O3_OBJECT_3D_HNDL short_leg = part_with_points(2, {{0, -1024, 0}, {0, -20000, 0}});
    // Both corners are the same point, so the box deliberately leaves out the point at -20000. It
    // is set after the part is built, because building computes bounds from the points.
    const UN_COORD3 box[2] = {{0, -1024, 0}, {0, -1024, 0}};
    o3_object_unit_bounds_set(short_leg, box);
    std::vector<uq_quaternion> pose = rest();
    // 99 is no joint of this figure, so a result the search failed to write would show. Had the
    // short leg's points been read, the answer would be -20000 at joint 2.
    int16_t joint = 99;
    EXPECT_EQ(skq_skeleton_pin_to_floor_y_get_f(skeleton_, pose.data(), SKQ_STYLE_GEOMETRY, &joint), -12288);
    EXPECT_EQ(joint, 1) << "the short leg's mesh is never looked at";

    struct Case {
        int16_t style;
        int32_t lowest;
        int16_t joint;
    };
    // These styles name no joint, even extents, although the long leg's box reaches down to
    // -12288. Outline has no points here and yields 16384.
    for (const Case& c : {Case{SKQ_STYLE_STICKS, 0, -1}, Case{SKQ_STYLE_EXTENTS, 0, -1}, Case{SKQ_STYLE_PIVOT, 0, -1},
                          Case{SKQ_STYLE_OUTLINE, 16384, -1}}) {
        joint = 99;
        EXPECT_EQ(skq_skeleton_pin_to_floor_y_get_f(skeleton_, pose.data(), c.style, &joint), c.lowest) << c.style;
        EXPECT_EQ(joint, c.joint) << c.style;
    }
    EXPECT_EQ(skd_skeleton_floor_y_get_f(skeleton_, pose.data(), nullptr, 0, 1.0f, SKD_STYLE_STICKS), 0);
}

TEST_F(QuickDrawTest, StylesFallBackToWhatTheFigureHas) {
    add(-1);
    add(0, {0, 0.5f, 0});
    // Expected -1 means nothing can be drawn; 1 is geometry and 2 is boxes.
    struct Case {
        int16_t style, expected;
    };
    // No part on the root and no points: nothing for the surface styles.
    for (const Case& c : {Case{SKD_STYLE_OUTLINE, -1}, Case{SKD_STYLE_GEOMETRY, -1}, Case{SKD_STYLE_STICKS, 8},
                          Case{SKD_STYLE_EXTENTS, 2}, Case{SKD_STYLE_PIVOT_POINTS, 32}})
        EXPECT_EQ(skd_skeleton_drawing_style_available_f(skeleton_, c.style), c.expected) << c.style;
    part(0, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    skq_skeleton_info_gather_f(skeleton_);
    // A root part without outline or contours falls to geometry; combinations draw boxes.
    for (const Case& c : {Case{SKD_STYLE_OUTLINE, 1}, Case{SKD_STYLE_CONTOURS, 1}, Case{SKD_STYLE_GEOMETRY, 1},
                          Case{SKD_STYLE_GEOMETRY | SKD_STYLE_STICKS, 2}, Case{0, 2}})
        EXPECT_EQ(skd_skeleton_drawing_style_available_f(skeleton_, c.style), c.expected) << c.style;
    // Outline points anywhere keep the outline style.
    O3_OBJECT_3D_HNDL other = o3_object_create_f();
    // The outline sits on joint 1 and the root still has none, so the check has to look beyond the
    // root. Gathering again is what brings the new part into the cache.
    ASSERT_FALSE(o3_object_outline_points_count_set_e(other, 3));
    skj_joint_object_3d_set_e(skeleton_, 1, other);
    skq_skeleton_info_gather_f(skeleton_);
    EXPECT_EQ(skd_skeleton_drawing_style_available_f(skeleton_, SKD_STYLE_OUTLINE), SKD_STYLE_OUTLINE);
}

TEST_F(QuickDrawTest, TheFloorOfAFigureWithBoxesOnlyIsItsLowestCorner) {
    add(-1);
    add(0, {0, -0.5f, 0});
    part(0, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    part(1, {-0.1f, -0.25f, -0.1f}, {0.1f, 0, 0.1f});
    // The child lies at -0.5 and its box reaches 0.25 lower, so the lowest corner is -0.75, or
    // -12288. The root's own box ends at -0.1.
    std::vector<uq_quaternion> pose = rest();
    // Measured only when pinning: the lowest corner, 0.75 below the root.
    EXPECT_EQ(skd_skeleton_floor_y_get_f(skeleton_, pose.data(), nullptr, 0, 1.0f, SKD_STYLE_FLOOR_MEASURE), -12288);
    // The same figure in a plain drawing style is not measured and gives 0.
    EXPECT_EQ(skd_skeleton_floor_y_get_f(skeleton_, pose.data(), nullptr, 0, 1.0f, SKD_STYLE_GEOMETRY), 0);
    sk_info_get_f(skeleton_)->reset_height = 2.0f;
    EXPECT_NEAR(skd_skeleton_floor_y_meters_get_f(skeleton_, pose.data(), 1.0f), 0.375f, 1e-4f)
        << "positive: the distance down to the floor, for a figure half the default height";
    // Without a pose there is nothing to measure, and the distance is 0.
    EXPECT_EQ(skd_skeleton_floor_y_meters_get_f(skeleton_, nullptr, 1.0f), 0.0f);
}

} // namespace
