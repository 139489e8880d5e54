#include "skeleton/skeleton_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "part_fixture.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/joint_selection.h"
#include "skeleton/object_3d_deform.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton/skeleton_quick_draw.h"
#include "skeleton_fixture.h"

namespace {

class SkeletonConvert : public SkeletonFixture {
protected:
    // Model units per 1.0 unit: the skeleton is `scale` high; its spacings are half of that.
    void scale_set(float scale) {
        SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton_);
        info->unitize_scale_factor = info->max_height = scale;
        info->reset_width = info->reset_height = info->reset_depth = scale / 2;
    }
    // A joint under parent at a unit offset, its float offset in model units.
    int16_t joint_at(int16_t parent, UN_COORD3 units) {
        const float scale = sk_skeleton_unitize_scale_factor_get_f(skeleton_);
        const int16_t j =
            add(parent, {units.x / 16384.0f * scale, units.y / 16384.0f * scale, units.z / 16384.0f * scale});
        skj_joint_offset_units_set_e(skeleton_, j, &units);
        return j;
    }
    O3_OBJECT_3D_HNDL box_on(int16_t joint, UN_COORD3 lo, UN_COORD3 hi) {
        O3_OBJECT_3D_HNDL part = o3_object_create_f();
        part_box_add(part, lo, hi);
        skj_joint_object_3d_set_e(skeleton_, joint, part);
        return part;
    }
    O3_OBJECT_3D_HNDL part_of(int16_t joint) { return skj_joint_object_3d_get_f(skeleton_, joint); }
    UN_COORD3 units(int16_t joint) {
        UN_COORD3 u{};
        skj_joint_offset_units_get_e(skeleton_, joint, &u);
        return u;
    }
    coord3 model(int16_t joint) {
        coord3 f{};
        skj_joint_offset_get_e(skeleton_, joint, &f);
        return f;
    }
    static void expect_flat_ring(const std::vector<Polyline>& lines, int16_t y) {
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].size(), 5u);
        EXPECT_EQ(lines[0].front(), lines[0].back());
        for (const UN_COORD3& p : lines[0]) EXPECT_EQ(p.y, y);
    }
};

TEST_F(SkeletonConvert, RecontourizingReslicesOnePart) {
    scale_set(1.0f);
    const int16_t root = joint_at(-1, {0, 0, 0});
    const int16_t bare = joint_at(root, {0, 100, 0});
    box_on(root, {-2000, 0, -2000}, {2000, 16000, 2000});
    // Count 3 across y: four planes 5333 apart from 2666; the last is beyond the box.
    EXPECT_EQ(skc_joint_recontourize(skeleton_, root, 3, SK_JOINT_AXIS_POS_Y), 0);
    const std::vector<Polyline> contours = part_contours(part_of(root));
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_EQ(contours[0][0].y, 2666);
    EXPECT_EQ(contours[2][0].y, 2666 + 2 * 5333);
    EXPECT_TRUE(part_outline(part_of(root)).empty());
    skc_joint_outine_to_contour(skeleton_, root);
    EXPECT_EQ(part_outline(part_of(root)), contours);
    DT_DATA_HNDL outline =
        dt_data_element_hndl_get_f(part_of(root).as<DT_DATA_HEADER_TYPE_STRUCT>(), O3_POSITION_OUTLINE_POINTS);
    EXPECT_EQ(dt_data_kind_get_f(outline), O3_DATA_KIND_OUTLINE_POINTS);
    // Across x instead: the box's 4000 of width, cut by a count of 1 through its middle.
    skc_joint_recontourize(skeleton_, root, 1, SK_JOINT_AXIS_NEG_X);
    ASSERT_EQ(part_contours(part_of(root)).size(), 1u);
    EXPECT_EQ(part_contours(part_of(root))[0][0].x, 0);
    EXPECT_EQ(skc_joint_recontourize(skeleton_, bare, 3, SK_JOINT_AXIS_POS_Y), 0);
    skc_joint_outine_to_contour(skeleton_, bare);
    EXPECT_FALSE(part_of(bare));
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(SkeletonConvert, AChainGetsFlatCopiesOfThePartAtItsJoints) {
    // Two model units to the unit: the cut must fall at the joints' places in the part's units.
    scale_set(2.0f);
    const int16_t base = joint_at(-1, {0, 0, 0});
    const int16_t middle = joint_at(base, {0, 4000, 0});
    const int16_t top = joint_at(middle, {0, 6000, 0});
    box_on(base, {-2000, 0, -1000}, {2000, 16000, 1000});
    skc_skeleton_convert_mesh_to_contours(skeleton_, base, top);
    EXPECT_FALSE(em_error_occurred_f());

    // The source keeps its geometry, its contours and outline one cut at its own origin.
    EXPECT_EQ(o3_object_geom_count_get_f(part_of(base)), 6);
    expect_flat_ring(part_contours(part_of(base)), 0);
    EXPECT_EQ(part_outline(part_of(base)), part_contours(part_of(base)));
    // Every joint of the chain a flat cross-section at its height, moved into its own frame.
    for (int16_t j : {middle, top}) {
        const O3_OBJECT_3D_HNDL copy = part_of(j);
        ASSERT_TRUE(copy) << j;
        ASSERT_NE(copy, part_of(base));
        expect_flat_ring(part_contours(copy), 0);
        EXPECT_EQ(part_outline(copy), part_contours(copy));
        ASSERT_EQ(o3_object_geom_count_get_f(copy), 1) << j;
        ASSERT_EQ(o3_object_points_count_get_f(copy), 5) << j;
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(o3_object_unit_points_get_f(copy)[i].y, 0) << j;
            EXPECT_EQ(std::abs(o3_object_unit_points_get_f(copy)[i].x), 2000) << j;
        }
        EXPECT_EQ(dt_data_element_count_get_f(
                      dt_data_element_hndl_get_f(copy.as<DT_DATA_HEADER_TYPE_STRUCT>(), O3_POSITION_POINTS)),
                  0)
            << "no float points left that the copy's geoms do not describe";
    }
    // A joint outside the part gets an empty copy, not an error.
    const int16_t beyond = joint_at(top, {0, 9000, 0});
    EXPECT_FALSE(skc_skeleton_convert_mesh_to_contours_for_joint_e(skeleton_, base, beyond));
    EXPECT_EQ(o3_object_geom_count_get_f(part_of(beyond)), 0);
    const int16_t bare = joint_at(base, {0, 10, 0});
    EXPECT_FALSE(skc_skeleton_convert_mesh_to_contours_for_joint_e(skeleton_, bare, top));
}

class JointSplitting : public SkeletonConvert {
protected:
    // Root 0; joint 1 2000 up with axis +Y, a part 16384 high from just below it and a colour;
    // its children 2 and 3.
    void SetUp() override {
        SkeletonConvert::SetUp();
        scale_set(1.5f);
        joint_at(-1, {0, 0, 0});
        joint_at(0, {0, 2000, 0});
        joint_at(1, {0, 20000, 0});
        joint_at(1, {500, 16384, 0});
        skj_joint_axis_set_e(skeleton_, 1, SK_JOINT_AXIS_POS_Y);
        box_on(1, {-1000, -1, -1000}, {1000, 16383, 1000});
        skj_skeleton_joint_data_set_e(skeleton_, 1, SKJ_DATA_KIND_COLOR, sizeof colour_, colour_);
    }
    const char colour_[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

TEST_F(JointSplitting, SplittingMakesAChainAlongTheAxis) {
    const std::vector<int16_t> former = children(1);
    skc_skeleton_joint_deform(skeleton_, 1, 4);
    ASSERT_FALSE(em_error_occurred_f());
    ASSERT_EQ(skj_joint_count_get_f(skeleton_), 8);
    EXPECT_EQ(children(1), std::vector<int16_t>{4});
    for (int16_t j = 4; j < 8; ++j) {
        EXPECT_EQ(units(j), (UN_COORD3{0, 4096, 0})) << j;
        expect_coord(model(j), 0, 4096 / 16384.0f * 1.5f, 0);
        if (j < 7) {
            EXPECT_EQ(children(j), std::vector<int16_t>{int16_t(j + 1)});
        }
    }
    EXPECT_EQ(children(7), former);
    // The former children keep their places: 16384 lower in units, in model units alike.
    EXPECT_EQ(units(2), (UN_COORD3{0, 20000 - 16384, 0}));
    EXPECT_EQ(units(3), (UN_COORD3{500, 0, 0}));
    expect_coord(model(2), 0, 3616 / 16384.0f * 1.5f, 0);
    char colour[8] = {};
    EXPECT_TRUE(skj_skeleton_joint_data_get_f(skeleton_, 1, SKJ_DATA_KIND_COLOR, colour, sizeof colour));
    EXPECT_EQ(std::memcmp(colour, colour_, sizeof colour), 0);

    // The split joint's part is cut at its own level; each new joint gets a flat copy at its
    // height, the last one (at the part's top) an empty one.
    expect_flat_ring(part_contours(part_of(1)), 0);
    EXPECT_EQ(part_outline(part_of(1)), part_contours(part_of(1)));
    for (int16_t j = 4; j < 7; ++j) expect_flat_ring(part_contours(part_of(j)), 0);
    EXPECT_TRUE(part_contours(part_of(7)).empty());

    // The part bends along the chain: one band per joint, from the joint to the next one.
    ASSERT_EQ(odf_object_deform_joint_count_get_f(part_of(1)), 5);
    for (int16_t j : {1, 4, 5, 6, 7}) {
        int16_t base = -2;
        EXPECT_TRUE(skj_skeleton_joint_data_get_f(skeleton_, j, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &base, 2));
        EXPECT_EQ(base, 1) << j;
        EXPECT_TRUE(odf_object_deform_hndl_get_by_id_f(part_of(1), j)) << j;
    }
    int16_t none = 0;
    skj_skeleton_joint_data_get_f(skeleton_, 2, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &none, 2);
    EXPECT_EQ(none, -1);
    // Box corners lie at -1 (the split joint's band) and 16383 (the band of joint 6, 12288 up).
    EXPECT_EQ(dt_data_element_count_get_f(odf_object_deform_hndl_get_by_id_f(part_of(1), 1)), 12);
    EXPECT_EQ(dt_data_element_count_get_f(odf_object_deform_hndl_get_by_id_f(part_of(1), 6)), 12);

    // The rebuilt cache holds the whole part in the split joint's slots.
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_f(skeleton_);
    ASSERT_TRUE(cache);
    ASSERT_EQ(skq_skeleton_quick_draw_count_get_f(skeleton_), 8);
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    // Entry 1 is joint 1, entries 2 to 5 the new joints.
    for (int32_t e = 1; e < 6; ++e) {
        const int16_t id = entries[e].id, base = entries[e].surfaces_base_joint_id;
        const int32_t geometry = entries[e].number_of_points[SKQ_STYLE_GEOMETRY];
        EXPECT_EQ(id, e == 1 ? 1 : e + 2);
        EXPECT_EQ(base, 1);
        EXPECT_EQ(geometry, e == 1 ? 24 : 0);
    }
    EXPECT_EQ(skq_skeleton_number_of_points_get_f(skeleton_, SKQ_STYLE_GEOMETRY), 24);
}

TEST_F(JointSplitting, TheSplitPartBendsWithTheChain) {
    skc_skeleton_joint_deform(skeleton_, 1, 4);
    // Joint 6 (12288 above joint 1, 14288 above the root) turned a quarter about z.
    std::vector<uq_quaternion> pose(8, uq_quaternion{16384, {0, 0, 0}});
    uq_rotatez(&pose[6], 3.14159265f / 2);
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton_);
    ASSERT_TRUE(cache);
    std::vector<gm_3d_point_type> points(24, gm_3d_point_type{-7, -7, -7});
    um_push();
    um_identity();
    EXPECT_EQ(skq_skeleton_quick_points_calc_f(skeleton_, skq_joint_info_array_get_f(cache),
                                               dt_data_element_count_get_f(cache), SKQ_STYLE_GEOMETRY, pose.data(),
                                               points.data(), 0.0f, nullptr),
              24);
    um_pop();
    // Corner (-1000, -1, -1000) stays with joint 1: 2000 up. Corner (-1000, 16383, 1000) is
    // 4095 above joint 6: (-1000, 4095) turns to (-4095, -1000), + (0, 14288).
    const O3_OBJECT_3D_HNDL part = part_of(1);
    for (int32_t i = 0; i < 24; ++i) {
        const UN_COORD3 p = o3_object_unit_points_get_f(part)[i];
        const gm_3d_point_type expected =
            p.y < 0 ? gm_3d_point_type{p.x, p.y + 2000, p.z} : gm_3d_point_type{-4095, p.x + 14288, p.z};
        EXPECT_NEAR(points[i].x, expected.x, 3) << i;
        EXPECT_NEAR(points[i].y, expected.y, 3) << i;
        EXPECT_EQ(points[i].z, expected.z) << i;
    }
}

TEST_F(JointSplitting, SplittingIntoNoneOrOneJoint) {
    skc_skeleton_joint_deform(skeleton_, 1, 0);
    EXPECT_EQ(skj_joint_count_get_f(skeleton_), 4);
    EXPECT_EQ(units(2), (UN_COORD3{0, 20000, 0}));
    expect_flat_ring(part_contours(part_of(1)), 0);
    EXPECT_EQ(part_outline(part_of(1)), part_contours(part_of(1)));
    ASSERT_EQ(odf_object_deform_joint_count_get_f(part_of(1)), 1);
    EXPECT_EQ(dt_data_element_count_get_f(odf_object_deform_hndl_get_by_id_f(part_of(1), 1)), 24);

    skc_skeleton_joint_deform(skeleton_, 1, 1);
    ASSERT_EQ(skj_joint_count_get_f(skeleton_), 5);
    EXPECT_EQ(units(4), (UN_COORD3{0, 16384, 0}));
    EXPECT_EQ(units(2), (UN_COORD3{0, 20000 - 16384, 0}));
    EXPECT_TRUE(part_contours(part_of(4)).empty()) << "cut at the part's top";
    EXPECT_EQ(odf_object_deform_joint_count_get_f(part_of(1)), 2) << "the bands are replaced";
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(JointSplitting, AFailedInsertionStopsTheSplit) {
    hm_allocation_fail_after(1);
    skc_skeleton_joint_deform(skeleton_, 1, 3);
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(skj_joint_count_get_f(skeleton_), 4);
    EXPECT_EQ(units(2), (UN_COORD3{0, 20000, 0}));
    EXPECT_FALSE(odf_object_deform_directory_get_f(part_of(1)));
}

TEST_F(SkeletonConvert, DefaultSelectionsLeaveOutJointsTheSkeletonLacks) {
    build_figure(); // 15 joints: of the human numbers only 9, 10 and 14 exist
    skc_add_selections(skeleton_);
    EXPECT_FALSE(em_error_occurred_f());
    DT_DATA_HNDL list = ssl_skeleton_selection_list_get_f(skeleton_);
    ASSERT_EQ(dt_data_element_count_get_f(list), 8);
    const int16_t counts[8] = {0, 2, 1, 1, 0, 0, 0, 0};
    char first[256], name[256];
    jts_joint_selection_name_get(dt_data_element_hndl_get_f(list, 0), first);
    EXPECT_STREQ(first, "Upper Body");
    for (int32_t i = 0; i < 8; ++i) {
        JTS_SELECTION_HNDL selection = dt_data_element_hndl_get_f(list, i);
        EXPECT_EQ(jts_joints_selected_count_get_f(selection), counts[i]) << i;
        jts_joint_selection_name_get(selection, name);
        EXPECT_STRNE(name, "") << i;
    }
    EXPECT_TRUE(jts_joint_selection_get_f(dt_data_element_hndl_get_f(list, 1), L_WRIST));
    // Asked again, eight more are appended.
    skc_add_selections(skeleton_);
    EXPECT_EQ(dt_data_element_count_get_f(list), 16);
    jts_joint_selection_name_get(dt_data_element_hndl_get_f(list, 8), name);
    EXPECT_STREQ(name, first);
}

} // namespace
