/*
 * Checks how outline polylines are opened, joined and edited in place. Each test fills the outline
 * with part_outline_set, runs one or more operations on the two child arrays or on the part, and
 * reads the result back through lines(). The rule behind it all is that the geoms cover the points
 * consecutively, so an operation that adds or removes points must also move the starts of later
 * geoms. Geom ranges are given as first and last index, both included.
 */
#include "skeleton/outline_simplify.h"

#include <gtest/gtest.h>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "part_fixture.h"

namespace {

// Corners of a square, 100 apart along its sides and so well outside the joining tolerance of 20.
constexpr UN_COORD3 P{0, 0, 0}, Q{100, 0, 0}, R{100, 100, 0}, S{0, 100, 0};
constexpr UN_COORD3 FAR{9000, 9000, 9000}, FAR2{9100, 9000, 9000};

// Keeps handles to the outline's two child arrays. They are fetched once, after the base class has
// made part_, and used across later refills, so the refill must reuse these arrays and not replace
// them.
class OutlineSimplify : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        DT_DATA_HNDL record = part_.as<DT_DATA_HEADER_TYPE_STRUCT>();
        points_ = dt_data_element_hndl_get_f(record, O3_POSITION_OUTLINE_POINTS);
        geoms_ = dt_data_element_hndl_get_f(record, O3_POSITION_OUTLINE_GEOMS);
    }
    // The geoms as they stand, also checking that they cover the points in order.
    std::vector<Polyline> lines() {
        int32_t next = 0;
        for (int32_t n = 0; n < dt_data_element_count_get_f(geoms_); ++n) {
            const auto* g = reinterpret_cast<const O3_OBJECT_GEOM_TYPE*>(dt_data_element_index_ptr_get_f(geoms_, n));
            // Copied to locals because EXPECT_EQ takes references, which cannot bind to fields of
            // a packed record.
            const int32_t index = g->point_index, count = g->point_count;
            EXPECT_EQ(index, next) << "geom " << n;
            next += count;
        }
        EXPECT_EQ(next, dt_data_element_count_get_f(points_));
        return part_outline(part_);
    }
    DT_DATA_HNDL points_, geoms_;
};

TEST_F(OutlineSimplify, ClosedAndRetracingPolylinesAreOpened) {
    const struct {
        Polyline in, out;
    } cases[] = {
        {{P, Q, R, Q, P}, {R, Q, P}},    // runs out and back: the first half goes
        {{P, Q, R, S, P}, {Q, R, S, P}}, // a ring loses its repeated first point
        {{P, Q, P}, {Q, P}},             // halved, then first Q and last P differ
        {{P}, {}},                       // one point is its own closing point
        {{P, Q, R, S, R}, {P, Q, R, S}}, // last repeats the third last
        {{P, Q, P, R, S}, {Q, P, R, S}}, // first repeats the third
        {{P, Q, R, S}, {P, Q, R, S}},    // open: untouched
    };
    for (const auto& c : cases) {
        // The second polyline is open and far away; it must come through unchanged while its start
        // moves down by the points removed before it.
        part_outline_set(part_, {c.in, {FAR, FAR2}});
        o3s_geom_closed_polygons_open(geoms_, 0, 1, points_);
        const std::vector<Polyline> expected = {c.out, {FAR, FAR2}};
        EXPECT_EQ(lines(), expected) << "from " << c.in.size() << " points";
    }
}

TEST_F(OutlineSimplify, ARangeOfOneGeomIsLeftAlone) {
    part_outline_set(part_, {{P, Q, R, S, P}});
    // A lone geom is not even opened: the ring keeps its repeated P.
    EXPECT_FALSE(o3s_object_outline_simplify_e(part_, 0, 0));
    EXPECT_EQ(lines(), (std::vector<Polyline>{{P, Q, R, S, P}}));
}

TEST_F(OutlineSimplify, PiecesMeetingWithinTheToleranceAreJoined) {
    const UN_COORD3 A{0, 0, 0}, B{500, 500, 0}, C{1000, 0, 0};
    const UN_COORD3 B20{520, 480, 20}, B21{521, 500, 0};
    // These are 65526 apart, but a 16-bit difference would wrap to 10 and pass as near, so the
    // distance needs a wider type.
    const UN_COORD3 edge{32760, 0, 0}, wrapped{-32766, 0, 0};
    const struct {
        const char* name;
        std::vector<Polyline> in, out;
    } cases[] = {
        {"end meets start", {{A, B}, {B20, C}}, {{A, B, B20, C}}},
        {"end meets end: reversed", {{A, B}, {C, B20}}, {{A, B, B20, C}}},
        {"21 apart on one axis", {{A, B}, {B21, C}}, {{A, B}, {B21, C}}},
        {"opposite ends of the 16-bit range", {{A, edge}, {wrapped, C}}, {{A, edge}, {wrapped, C}}},
        {"first point of a is not compared", {{B, A}, {B20, C}}, {{B, A}, {B20, C}}},
        {"a ring in four pieces", {{P, Q}, {Q, R}, {R, S}, {S, P}}, {{P, Q, Q, R, R, S, S, P}}},
        {"a piece and its retrace: halved after the join", {{A, B, C}, {C, B, A}}, {{C, B, A}}},
    };
    for (const auto& c : cases) {
        part_outline_set(part_, c.in);
        // True does not mean that something was joined: the pairs left apart return it too. A join
        // keeps both meeting points, so the four-piece ring holds Q, R and S twice.
        EXPECT_TRUE(o3s_object_outline_simplify_e(part_, 0, static_cast<int32_t>(c.in.size()) - 1));
        EXPECT_EQ(lines(), c.out) << c.name;
    }
}

TEST_F(OutlineSimplify, GeomsOutsideTheRangeStay) {
    // The outer geoms are a ring and a retrace, shapes that opening would shorten, so any work
    // outside 1 to 2 would show.
    part_outline_set(part_, {{P, Q, R, S, P}, {S, P}, {Q, R}, {P, Q, P}});
    EXPECT_TRUE(o3s_object_outline_simplify_e(part_, 1, 2));
    EXPECT_EQ(lines(), (std::vector<Polyline>{{P, Q, R, S, P}, {S, P}, {Q, R}, {P, Q, P}}));
}

TEST_F(OutlineSimplify, AFailedJoinLosesNothing) {
    part_outline_set(part_, {{P, Q}, {Q, R}});
    hm_allocation_fail_after(1);
    // The failure must be met before the second run is given up, otherwise its points would be
    // lost.
    EXPECT_TRUE(o3s_geom_merge_e(geoms_, points_, 0, 1, false));
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(lines(), (std::vector<Polyline>{{P, Q}, {Q, R}}));
}

TEST_F(OutlineSimplify, PointListOperationsKeepTheRunsConsecutive) {
    part_outline_set(part_, {{P, Q}, {R}, {S, P}});
    const UN_COORD3 more[2] = {FAR, FAR2};
    EXPECT_FALSE(o3_geom_points_insert_e(geoms_, 0, points_, more, 2));
    EXPECT_EQ(lines(), (std::vector<Polyline>{{P, Q, FAR, FAR2}, {R}, {S, P}}));
    // Removes two points of geom 0 from its point 1 on, here Q and FAR.
    o3s_geom_points_remove(geoms_, 0, 1, 2, points_);
    EXPECT_EQ(lines(), (std::vector<Polyline>{{P, FAR2}, {R}, {S, P}}));
    o3s_geom_points_remove(geoms_, 0, 1, 2, points_); // past the geom's end: nothing
    o3s_geom_remove(geoms_, 1, points_);
    EXPECT_EQ(lines(), (std::vector<Polyline>{{P, FAR2}, {S, P}}));
    // Preset to a value that is neither S nor P, so a getter that writes nothing is noticed.
    UN_COORD3 start{1, 1, 1}, end{1, 1, 1};
    o3_geom_start_point_get(geoms_, 1, points_, &start);
    o3_geom_end_point_get(geoms_, 1, points_, &end);
    EXPECT_EQ(start, S);
    EXPECT_EQ(end, P);
}

TEST_F(OutlineSimplify, AGeomRunningPastItsPointsIsNotTouched) {
    part_outline_set(part_, {{P, Q, R, Q, P}, {S, P}});
    auto* g = reinterpret_cast<O3_OBJECT_GEOM_TYPE*>(dt_data_element_index_ptr_get_f(geoms_, 1));
    g->point_count = 40; // as a damaged file may hold it
    EXPECT_TRUE(o3s_object_outline_simplify_e(part_, 0, 1));
    // The pointer is still good because no geom was added or removed.
    const int32_t count = g->point_count;
    EXPECT_EQ(count, 40);
    // The intact geom was still halved, from five points to three, which takes the total from 7 to
    // 5.
    EXPECT_EQ(dt_data_element_count_get_f(points_), 5);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
