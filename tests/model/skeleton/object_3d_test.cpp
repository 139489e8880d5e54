/*
 * Checks a part record from creation to unitizing, through its own calls and, for damaged records,
 * by writing straight into its child arrays. A part holds its points twice, as floats in model
 * units and as 16-bit units of which 16384 make 1.0, and a geom marks its run in both by the index
 * of its first point. PartTest supplies part_ as a new, empty part, and fill_points gives it both
 * arrays. The _e calls used here return true on failure, hence ASSERT_FALSE around the setup
 * steps. The failure tests make a chosen allocation fail, then look for leaks or half-made
 * changes.
 */
#include "skeleton/object_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "part_fixture.h"

namespace {

class Object3dTest : public PartTest {
protected:
    // Float and unit points 0..n-1 at (i, 2i, -i) model units.
    void fill_points(int32_t n) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(o3_object_points_count_set_e(part_, n));
        for (int32_t i = 0; i < n; ++i) {
            o3_object_points_get_f(part_)[i] = {float(i), float(2 * i), float(-i)};
            // The units step by 100 rather than 16384, so they are not the floats converted, and a
            // test can tell which array a call changed. The y value fits 16 bits up to i = 163
            // (32600).
            o3_object_unit_points_get_f(part_)[i] = {int16_t(i * 100), int16_t(i * 200), int16_t(-i * 100)};
        }
    }
};

TEST_F(Object3dTest, NewPartIsEmptyWithSevenChildren) {
    EXPECT_EQ(dt_data_kind_get_f(part_.as<DT_DATA_HEADER_TYPE_STRUCT>()), fourcc("O3NL"));
    EXPECT_EQ(dt_data_element_count_get_f(part_.as<DT_DATA_HEADER_TYPE_STRUCT>()), 7);
    EXPECT_TRUE(o3_object_geom_exists_f(part_));
    EXPECT_FALSE(o3_object_contours_exists_f(part_));
    EXPECT_FALSE(o3_object_outline_exists_f(part_));
    EXPECT_EQ(o3_object_geom_count_get_f(part_), 0);
    EXPECT_EQ(o3_object_points_count_get_f(part_), 0);
    EXPECT_EQ(o3_object_contour_points_count_get_f(part_), 0);
    EXPECT_EQ(o3_object_outline_geom_count_get_f(part_), 0);
    coord3 b[2];
    o3_object_bounds_get(part_, b);
    EXPECT_EQ(b[0].x, 0.0f);
    EXPECT_EQ(b[1].z, 0.0f);
}

// A creation makes at least eight allocations, and each is made to fail in turn. Whatever was
// allocated before the failure must be released again, which the count of live handles shows.
TEST_F(Object3dTest, CreationFailureLeavesNothing) {
    int32_t live = hm_live_handle_count();
    for (int32_t n = 1; n <= 8; ++n) {
        em_error_reset();
        hm_allocation_fail_after(n);
        EXPECT_FALSE(o3_object_create_f()) << "failing allocation " << n;
        EXPECT_TRUE(em_error_occurred_f());
        EXPECT_EQ(hm_live_handle_count(), live);
    }
}

// A geom's count is the next geom's start less its own; the last geom runs to the end of the
// points. With 12 points, a lone geom at 0 has 12; adding one at 5 leaves 5 and 7.
TEST_F(Object3dTest, GeomPointCountsComeFromStartIndices) {
    fill_points(12);
    ASSERT_FALSE(o3_object_geom_add_e(part_, 0, O3_GEOM_KIND_POLYGON));
    EXPECT_EQ(o3_object_geom_points_count_get_f(part_, 0), 12);
    ASSERT_FALSE(o3_object_geom_add_e(part_, 5, O3_GEOM_KIND_MESH));
    EXPECT_EQ(o3_object_geom_points_count_get_f(part_, 0), 5);
    EXPECT_EQ(o3_object_geom_points_count_get_f(part_, 1), 7);
    EXPECT_EQ(o3_object_geom_point_count_set(part_), 2);
    EXPECT_EQ(o3_object_geom_points_get_f(part_, 1)->x, 5.0f);
    // Point 5 is the first of geom 1, so its unit y is 5 x 200 = 1000.
    EXPECT_EQ(o3_object_geom_unit_points_get_f(part_, 1)->y, 1000);
    EXPECT_EQ(o3_object_geom_kind_get_f(part_, 0), O3_GEOM_KIND_POLYGON);

    GEOM_INFO_TYPE info{{3, 4, 1, 0}};
    o3_object_geom_info_set(part_, 1, &info);
    GEOM_INFO_TYPE back{};
    o3_object_geom_info_get(part_, 1, &back);
    EXPECT_EQ(back.mesh_info.nv, 4);
    EXPECT_EQ(back.mesh_info.uclosed, 1);

    // Without float points the unit count still answers; the last geom's count goes negative.
    o3_object_floating_point_geometry_remove(part_);
    EXPECT_EQ(o3_object_points_count_get_f(part_), 12);
    // The total for the last geom comes from the float array, now without points: 0 - 5 = -5.
    // Callers must therefore expect negative counts.
    EXPECT_EQ(o3_object_geom_points_count_get_f(part_, 1), -5);

    // The result is the index of the first new geom: two existed, so the three added are 2 to 4.
    EXPECT_EQ(o3_object_geom_allocate_f(part_, 3), 2);
    EXPECT_EQ(o3_object_geom_count_get_f(part_), 5);
    // A contour geom is enough for contours to exist, even with no contour points.
    EXPECT_FALSE(o3_object_contour_geom_add_e(part_, 0));
    EXPECT_TRUE(o3_object_contours_exists_f(part_));
}

TEST_F(Object3dTest, GeomsOutsideTheirPointsAreFoundAndTheirCountsNeverOverflow) {
    // Twelve points under two geoms, four contour and four outline points under one geom each.
    fill_points(12);
    ASSERT_FALSE(o3_object_geom_add_e(part_, 0, O3_GEOM_KIND_POLYGON));
    ASSERT_FALSE(o3_object_geom_add_e(part_, 5, O3_GEOM_KIND_POLYGON));
    ASSERT_FALSE(o3_object_contour_points_count_set_e(part_, 4));
    ASSERT_FALSE(o3_object_contour_geom_add_e(part_, 0));
    ASSERT_FALSE(o3_object_outline_points_count_set_e(part_, 4));
    ASSERT_FALSE(o3_object_outline_geom_add_e(part_, 0));
    EXPECT_TRUE(o3_object_geoms_valid_f(part_));
    // A geom's first point, in place (the field lies at an odd 2-byte place of its packed record).
    auto start_at = [&](int32_t position, int32_t n) {
        DT_DATA_HNDL geoms = dt_data_element_hndl_get_f(part_.as<DT_DATA_HEADER_TYPE_STRUCT>(), position);
        return dt_data_element_index_ptr_get_f(geoms, n) + offsetof(O3_OBJECT_GEOM_TYPE, point_index);
    };
    // Copied bytewise, because the field may not be aligned for a direct int32_t access.
    auto start_set = [&](int32_t position, int32_t n, int32_t start) { std::memcpy(start_at(position, n), &start, 4); };
    struct Case {
        int32_t position, geom, start;
        bool valid;
    };
    // A start is valid from 0 up to the next geom's start, or up to the number of points for the
    // last geom. Equal values are allowed and mean an empty geom: start 0 for geom 1 empties geom
    // 0, while start 6 for geom 0 passes geom 1's start of 5. Contour and outline geoms are held
    // to their own four points.
    const Case cases[] = {
        {O3_POSITION_GEOMS, 0, -1, false},         {O3_POSITION_GEOMS, 1, 0, true},
        {O3_POSITION_GEOMS, 0, 6, false},          {O3_POSITION_GEOMS, 1, 12, true}, // an empty last geom
        {O3_POSITION_GEOMS, 1, 13, false},         {O3_POSITION_GEOMS, 1, INT32_MIN, false},
        {O3_POSITION_CONTOUR_GEOMS, 0, 5, false},  {O3_POSITION_OUTLINE_GEOMS, 0, 4, true},
        {O3_POSITION_OUTLINE_GEOMS, 0, -4, false},
    };
    for (const Case& c : cases) {
        // The old start is put back after each case, so that only one field is wrong at a time.
        int32_t kept = 0;
        std::memcpy(&kept, start_at(c.position, c.geom), 4);
        start_set(c.position, c.geom, c.start);
        EXPECT_EQ(o3_object_geoms_valid_f(part_), c.valid) << c.position << " " << c.geom << " " << c.start;
        start_set(c.position, c.geom, kept);
    }
    // Starts at the ends of the range: the count is taken without overflow and kept in range.
    start_set(O3_POSITION_GEOMS, 0, INT32_MAX);
    start_set(O3_POSITION_GEOMS, 1, INT32_MIN);
    // INT32_MIN - INT32_MAX lies below the 32-bit range and is held at INT32_MIN. For the last
    // geom, 12 - INT32_MIN = 2147483660 lies above it and is held at INT32_MAX.
    EXPECT_EQ(o3_object_geom_points_count_get_f(part_, 0), INT32_MIN);
    EXPECT_EQ(o3_object_geom_points_count_get_f(part_, 1), INT32_MAX);
    EXPECT_EQ(o3_object_geom_point_count_set(part_), 2);
    EXPECT_FALSE(o3_object_geoms_valid_f(part_));
}

TEST_F(Object3dTest, PointCountSetRestoresFloatsWhenUnitsFail) {
    fill_points(4);
    hm_allocation_fail_after(2); // the float array grows, the unit array cannot
    EXPECT_TRUE(o3_object_points_count_set_e(part_, 5000));
    // Child 1, the float array, is read directly, since the part's own point count can be answered
    // from the unit array and would hide floats left at 5000. Both arrays must keep the same
    // length.
    EXPECT_EQ(dt_data_element_count_get_f(dt_data_element_hndl_get_f(part_.as<DT_DATA_HEADER_TYPE_STRUCT>(), 1)), 4);
    EXPECT_EQ(o3_object_points_count_get_f(part_), 4);
}

TEST_F(Object3dTest, BoundsAndExtents) {
    // The corners are mixed on purpose: the setter sorts each axis by itself, so x and y arrive
    // high first and z low first.
    const coord3 corners[2] = {{1, 5, -2}, {-1, 2, 3}};
    o3_object_bounds_set(part_, corners);
    coord3 b[2];
    o3_object_bounds_get(part_, b);
    EXPECT_EQ(b[0].x, -1.0f);
    EXPECT_EQ(b[0].y, 2.0f);
    EXPECT_EQ(b[0].z, -2.0f);
    EXPECT_EQ(b[1].x, 1.0f);
    EXPECT_EQ(b[1].y, 5.0f);
    EXPECT_EQ(b[1].z, 3.0f);

    coord3 f[8];
    o3_object_float_extents_get(part_, f);
    // Float corners go round the rectangle at low z, then at high z: corner 2 is high x, high y
    // and corner 3 is low x, high y.
    const float fx[8] = {-1, 1, 1, -1, -1, 1, 1, -1}, fy[8] = {2, 2, 5, 5, 2, 2, 5, 5},
                fz[8] = {-2, -2, -2, -2, 3, 3, 3, 3};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f[i].x, fx[i]) << i;
        EXPECT_EQ(f[i].y, fy[i]) << i;
        EXPECT_EQ(f[i].z, fz[i]) << i;
    }

    const UN_COORD3 units[2] = {{-1, -2, -3}, {1, 2, 3}};
    o3_object_unit_bounds_set(part_, units);
    UN_COORD3 u[8];
    o3_object_extents_get(part_, u);
    // Unit corners are numbered by bits instead: bit 0 picks high x, bit 1 high y, bit 2 high z.
    // Corners 2 and 3 thus change places against the float order, as do 6 and 7, so an index must
    // not be carried from one to the other.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(u[i].x, (i & 1) ? 1 : -1) << i;
        EXPECT_EQ(u[i].y, (i & 2) ? 2 : -2) << i;
        EXPECT_EQ(u[i].z, (i & 4) ? 3 : -3) << i;
    }
}

TEST_F(Object3dTest, TranslateAndScaleTouchUnitsAndBoundsOnly) {
    fill_points(3);
    ASSERT_FALSE(o3_object_contour_points_count_set_e(part_, 1));
    o3_object_contour_points_get_f(part_)[0] = {10000, 20000, 0};
    const coord3 corners[2] = {{0, 0, 0}, {1, 1, 1}};
    o3_object_bounds_set(part_, corners);
    const UN_COORD3 units[2] = {{0, 0, 0}, {100, 100, 100}};
    o3_object_unit_bounds_set(part_, units);

    const coord3 offset{0.5f, 0, 0};
    o3_part_object_translate(part_, &offset);
    // The offset is in model units: 0.5 x 16384 = 8192.
    EXPECT_EQ(o3_object_unit_points_get_f(part_)[1].x, 100 + 8192);
    EXPECT_EQ(o3_object_contour_points_get_f(part_)[0].x, 10000 + 8192);
    EXPECT_EQ(o3_object_points_get_f(part_)[1].x, 1.0f) << "float points stay";
    UN_COORD3 ub[2];
    o3_object_unit_bounds_get(part_, ub);
    EXPECT_EQ(ub[0].x, 8192);
    EXPECT_EQ(ub[1].x, 8292);
    coord3 b[2];
    o3_object_bounds_get(part_, b);
    EXPECT_EQ(b[0].x, 0.5f);
    EXPECT_EQ(b[1].x, 1.5f);

    const coord3 twice{2, 2, 2};
    o3_part_object_scale(part_, &twice);
    // 2 x 20000 = 40000 does not fit in 16 bits and becomes 40000 - 65536 = -25536; scaling does
    // not clamp.
    EXPECT_EQ(o3_object_contour_points_get_f(part_)[0].y, static_cast<int16_t>(40000)) << "wraps in 16 bits";
    EXPECT_EQ(o3_object_unit_points_get_f(part_)[1].y, 400);
    o3_object_bounds_get(part_, b);
    // Scaling acts on the translated bounds: (1 + 0.5) x 2 = 3.
    EXPECT_EQ(b[1].x, 3.0f);
}

TEST_F(Object3dTest, RotateRecomputesBounds) {
    fill_points(3); // unit points (0,0,0) (100,200,-100) (200,400,-200)
    quaternion q;
    qt_rotatez(&q, static_cast<float>(M_PI / 2));
    o3_part_object_rotate(part_, &q);
    UN_COORD3 ub[2];
    o3_object_unit_bounds_get(part_, ub);
    // A quarter turn about z carries (x, y) to (-y, x).
    EXPECT_NEAR(ub[0].x, -400, 2);
    EXPECT_NEAR(ub[1].y, 200, 2);
    EXPECT_NEAR(ub[0].z, -200, 2);
    coord3 b[2];
    o3_object_bounds_get(part_, b);
    // No bounds were set before, so both pairs come from the rotated points, the float pair being
    // the unit pair divided by 16384.
    EXPECT_FLOAT_EQ(b[0].x, ub[0].x / 16384.0f);
}

TEST_F(Object3dTest, CompareAllowsAFifthOfTheSmallerSize) {
    O3_OBJECT_3D_HNDL other = o3_object_create_f();
    const coord3 ten[2] = {{0, 0, 0}, {10, 10, 10}};
    o3_object_bounds_set(part_, ten);
    const struct {
        float size;
        bool alike;
    } cases[] = {{12.0f, true}, {12.5f, false}, {8.0f, false}, {8.5f, true}, {10.0f, true}};
    // The limit is inclusive: 12 differs from 10 by 2, a fifth of 10. The smaller size sets it, so
    // 8 fails (2 against 1.6) while 8.5 passes (1.5 against 1.7).
    for (const auto& c : cases) {
        // The box starts at 1 rather than 0, which shows that only sizes are compared, not
        // positions.
        const coord3 box[2] = {{1, 1, 1}, {1 + c.size, 1 + c.size, 1 + c.size}};
        o3_object_bounds_set(other, box);
        EXPECT_EQ(o3_object_compare(part_, other), c.alike) << c.size;
    }
    // The fixture does not know this second part, so the test disposes of it.
    dt_data_dispose(other.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

TEST_F(Object3dTest, UnitizeDividesByScale) {
    fill_points(3);
    const coord3 corners[2] = {{-1, 0, 0}, {2, 4, 1}};
    o3_object_bounds_set(part_, corners);
    o3_object_unitize(part_, 4.0);
    EXPECT_FALSE(em_error_occurred_f());
    UN_COORD3 ub[2];
    o3_object_unit_bounds_get(part_, ub);
    // Bounds and points follow value / scale x 16384: -1 / 4 gives -4096 and 4 / 4 gives 16384.
    // The unit points are rebuilt from the floats, replacing what fill_points stored.
    EXPECT_EQ(ub[0].x, -4096);
    EXPECT_EQ(ub[1].y, 16384);
    const UN_COORD3* u = o3_object_unit_points_get_f(part_);
    EXPECT_EQ(u[2].x, 8192);
    EXPECT_EQ(u[2].y, 16384);
    EXPECT_EQ(u[2].z, -8192);
}

TEST_F(Object3dTest, PointsOfAnotherElementSizeCountAsMissing) {
    fill_points(3);
    // The same bytes read as nine 4-byte points beside nine unit points, as a damaged file could
    // declare them: nine float points would run past the record.
    DT_DATA_HNDL record = part_.as<DT_DATA_HEADER_TYPE_STRUCT>();
    DT_DATA_HNDL floats = dt_data_element_hndl_get_f(record, O3_POSITION_POINTS);
    (*floats)->element_size = 4;
    (*floats)->element_count = 9;
    // Both arrays now claim nine points, so comparing counts finds nothing wrong and only the
    // element size gives the damage away.
    ASSERT_FALSE(dt_data_element_count_set_e(dt_data_element_hndl_get_f(record, O3_POSITION_UNIT_POINTS), 9));
    EXPECT_EQ(o3_object_points_get_f(part_), nullptr);
    o3_object_unitize(part_, 1.0);
    EXPECT_TRUE(em_error_occurred_f()) << "unitizing needs both point arrays";
    EXPECT_EQ(o3_object_unit_points_get_f(part_)[2].x, 200) << "nothing changed";
}

TEST_F(Object3dTest, UnitizeWithoutPointArraysIsAnInternalError) {
    DT_DATA_HNDL record = part_.as<DT_DATA_HEADER_TYPE_STRUCT>();
    // Children are deleted from the back, so the positions of those still to go do not shift.
    while (dt_data_element_count_get_f(record) > 2) // positions 2.. gone: no unit points
        dt_data_element_data_hndl_delete(record,
                                         dt_data_element_hndl_get_f(record, dt_data_element_count_get_f(record) - 1));
    // These bounds would unitize to 16384, so the zero read below proves that the call stopped
    // before writing any.
    const coord3 corners[2] = {{0, 0, 0}, {1, 1, 1}};
    o3_object_bounds_set(part_, corners);
    o3_object_unitize(part_, 1.0);
    int32_t code;
    int16_t manager, level;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(manager, 1);
    UN_COORD3 ub[2];
    o3_object_unit_bounds_get(part_, ub);
    EXPECT_EQ(ub[1].x, 0) << "nothing changed";
}

} // namespace
