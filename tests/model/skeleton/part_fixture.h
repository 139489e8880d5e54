// Parts built from unit points for the geometry tests: polygons, boxes and meshes appended to
// a part, its contour or outline polylines read back, and a fixture holding one part.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "skeleton/object_3d.h"

using Polyline = std::vector<UN_COORD3>;

inline bool operator==(const UN_COORD3& a, const UN_COORD3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline std::ostream& operator<<(std::ostream& out, const UN_COORD3& p) {
    return out << '(' << p.x << ", " << p.y << ", " << p.z << ')';
}

// Appends the points as one geom of the kind (float points mirror them in 2.14) and refreshes
// the geoms' point counts and the bounds.
inline void part_geom_add(O3_OBJECT_3D_HNDL part, const Polyline& points, O3_OBJECT_GEOM_KIND_TYPE kind,
                          const GEOM_INFO_TYPE* mesh = nullptr) {
    const int32_t first = o3_object_points_count_get_f(part);
    ASSERT_FALSE(o3_object_points_count_set_e(part, first + static_cast<int32_t>(points.size())));
    for (size_t i = 0; i < points.size(); ++i) {
        o3_object_unit_points_get_f(part)[first + i] = points[i];
        o3_object_points_get_f(part)[first + i] = {points[i].x / 16384.0f, points[i].y / 16384.0f,
                                                   points[i].z / 16384.0f};
    }
    ASSERT_FALSE(o3_object_geom_add_e(part, first, kind));
    if (mesh) o3_object_geom_info_set(part, o3_object_geom_count_get_f(part) - 1, mesh);
    o3_object_geom_point_count_set(part);
    o3_object_bounds_calc(part);
}

// Six four-cornered polygons around the box lo..hi, all wound the same way round seen from
// outside: counter-clockwise as the program's left-handed model space has them (clockwise seen
// from outside in a right-handed frame), so renderers see their outsides.
inline void part_box_add(O3_OBJECT_3D_HNDL part, UN_COORD3 lo, UN_COORD3 hi) {
    static constexpr int8_t faces[6][4][3] = {
        {{0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}},
        {{1, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}}, {{1, 1, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}}};
    for (const auto& face : faces) {
        Polyline corners;
        for (const auto& c : face) corners.push_back({c[0] ? hi.x : lo.x, c[1] ? hi.y : lo.y, c[2] ? hi.z : lo.z});
        part_geom_add(part, corners, O3_GEOM_KIND_POLYGON);
    }
}

// The polylines of a geom list over its points (children at the two positions).
inline std::vector<Polyline> part_polylines(O3_OBJECT_3D_HNDL part, int32_t points_position, int32_t geoms_position) {
    DT_DATA_HNDL record = part.as<DT_DATA_HEADER_TYPE_STRUCT>();
    DT_DATA_HNDL points = dt_data_element_hndl_get_f(record, points_position);
    DT_DATA_HNDL geoms = dt_data_element_hndl_get_f(record, geoms_position);
    std::vector<Polyline> lines;
    for (int32_t n = 0; n < dt_data_element_count_get_f(geoms); ++n) {
        const auto* g = reinterpret_cast<const O3_OBJECT_GEOM_TYPE*>(dt_data_element_index_ptr_get_f(geoms, n));
        const auto* p = reinterpret_cast<const UN_COORD3*>(dt_data_element_index_ptr_get_f(points, g->point_index));
        lines.emplace_back(p, p + g->point_count);
    }
    return lines;
}
inline std::vector<Polyline> part_contours(O3_OBJECT_3D_HNDL part) {
    return part_polylines(part, O3_POSITION_CONTOUR_POINTS, O3_POSITION_CONTOUR_GEOMS);
}
inline std::vector<Polyline> part_outline(O3_OBJECT_3D_HNDL part) {
    return part_polylines(part, O3_POSITION_OUTLINE_POINTS, O3_POSITION_OUTLINE_GEOMS);
}

// Replaces the outline lists by the polylines, each geom with its start and count.
inline void part_outline_set(O3_OBJECT_3D_HNDL part, const std::vector<Polyline>& lines) {
    DT_DATA_HNDL record = part.as<DT_DATA_HEADER_TYPE_STRUCT>();
    DT_DATA_HNDL points = dt_data_element_hndl_get_f(record, O3_POSITION_OUTLINE_POINTS);
    DT_DATA_HNDL geoms = dt_data_element_hndl_get_f(record, O3_POSITION_OUTLINE_GEOMS);
    dt_data_element_count_set_e(points, 0);
    dt_data_element_count_set_e(geoms, 0);
    for (const Polyline& line : lines) {
        O3_OBJECT_GEOM_TYPE g{};
        g.point_index = dt_data_element_count_get_f(points);
        g.point_count = static_cast<int32_t>(line.size());
        dt_data_elements_insert_e(geoms, &g, -1, 1);
        dt_data_elements_insert_e(points, line.data(), -1, static_cast<int32_t>(line.size()));
    }
}

// One empty part per test, with leak and error-stack checks around it.
class PartTest : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
        part_ = o3_object_create_f();
        ASSERT_TRUE(part_);
    }
    void TearDown() override {
        dt_data_dispose(part_.as<DT_DATA_HEADER_TYPE_STRUCT>());
        hm_allocation_fail_after(0);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }
    O3_OBJECT_3D_HNDL part_;
    int32_t live_before_ = 0;
};
