#include "skeleton/object_3d_deform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "part_fixture.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"

namespace {

constexpr double HALF_TURN = 3.14159265358979;

std::vector<int32_t> indices_of(DT_DATA_HNDL list) {
    const auto* p = reinterpret_cast<const int32_t*>(dt_data_element_index_ptr_get_f(list, 0));
    return std::vector<int32_t>(p, p + dt_data_element_count_get_f(list));
}

class PartDeform : public PartTest {
protected:
    static void SetUpTestSuite() { um_initialize(); }
    static void TearDownTestSuite() { um_cleanup(); }
    // Unit points at the given heights, x = 100.
    void column(const std::vector<int16_t>& heights) {
        Polyline points;
        for (int16_t y : heights) points.push_back({100, y, 0});
        part_geom_add(part_, points, O3_GEOM_KIND_POLYGON);
    }
};

TEST_F(PartDeform, BandsHoldThePointsFromTheirLowEndToBeforeTheirHighEnd) {
    // -0.5, 0, 0.39, 0.4, 0.9 and +1.0.
    column({-8192, 0, 6389, 6554, 14746, 16384});
    const UN_COORD3 bottom{0, -16384, 0}, zero{0, 0, 0}, split{0, 6554, 0}, top{0, 16384, 0};
    DT_DATA_HNDL low = odf_object_deform_index_list_build_f(part_, &bottom, &zero);
    DT_DATA_HNDL middle = odf_object_deform_index_list_build_f(part_, &split, &zero); // given high end first
    DT_DATA_HNDL high = odf_object_deform_index_list_build_f(part_, &split, &top);
    ASSERT_TRUE(low && middle && high);
    EXPECT_EQ(indices_of(low), (std::vector<int32_t>{0}));
    EXPECT_EQ(indices_of(middle), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(indices_of(high), (std::vector<int32_t>{3, 4})); // +1.0 is in no band

    // The part keeps them in its 'odfd', its eighth child.
    DT_DATA_HNDL directory = odf_object_deform_directory_get_f(part_);
    EXPECT_EQ(dt_data_element_hndl_get_f(part_.as<DT_DATA_HEADER_TYPE_STRUCT>(), 7), directory);
    EXPECT_EQ(dt_data_id_get_f(directory), ODF_DIRECTORY_ID_UNITS);
    EXPECT_EQ(odf_object_deform_joint_count_get_f(part_), 3);
    EXPECT_EQ(odf_object_deform_hndl_get_f(part_, 1), middle);
    dt_data_id_set(high, 12);
    EXPECT_EQ(odf_object_deform_hndl_get_by_id_f(part_, 12), high);
    EXPECT_FALSE(odf_object_deform_hndl_get_by_id_f(part_, 13));

    // The float twin draws the same bands and is not attached.
    const std::vector<coord3> floats = {{0, -0.5f, 0}, {0, 0, 0}, {0, 0.39f, 0}, {0, 0.4f, 0}, {0, 0.9f, 0}, {0, 1, 0}};
    const coord3 f_zero{0, 0, 0}, f_split{0, 0.4f, 0}, f_top{0, 1, 0};
    DT_DATA_HNDL f_middle = odf_object_deform_index_list_build_float_f(floats.data(), 6, &f_split, &f_zero);
    DT_DATA_HNDL f_high = odf_object_deform_index_list_build_float_f(floats.data(), 6, &f_split, &f_top);
    EXPECT_EQ(indices_of(f_middle), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(indices_of(f_high), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(odf_object_deform_joint_count_get_f(part_), 3);
    dt_data_dispose(f_middle);
    dt_data_dispose(f_high);
}

TEST_F(PartDeform, BandOffsetsAvoidTheOuterEnds) {
    column({0});
    const struct {
        UN_COORD3 a, b, offset_1, offset_2;
    } cases[] = {
        {{0, 16384, 0}, {0, 4000, 0}, {0, 4000, 0}, {0, 16384, 0}}, // low = b, b not an end
        {{0, 4000, 0}, {0, 16384, 0}, {0, 4000, 0}, {0, 4000, 0}},  // b an end: offset_2 = low
        {{0, -16384, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},          // low an end: offset_1 = high
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL list = odf_object_deform_index_list_build_f(part_, &c.a, &c.b);
        ASSERT_TRUE(list);
        const ODF_OBJECT_3D_DEFORM_TYPE* fields = *list.as<ODF_OBJECT_3D_DEFORM_TYPE>();
        EXPECT_EQ(fields->offset_1, c.offset_1) << c.a << c.b;
        EXPECT_EQ(fields->offset_2, c.offset_2) << c.a << c.b;
        EXPECT_EQ(fields->float_offset_1.y, 0.0f);
    }
}

TEST_F(PartDeform, AFailedListLeavesThePartAsItWas) {
    column({0, 10});
    const UN_COORD3 a{0, -100, 0}, b{0, 100, 0};
    for (int32_t fail = 1; fail <= 5; ++fail) {
        hm_allocation_fail_after(fail);
        EXPECT_FALSE(odf_object_deform_index_list_build_f(part_, &a, &b)) << fail;
        hm_allocation_fail_after(0);
        EXPECT_TRUE(em_error_occurred_f());
        em_error_reset();
        EXPECT_FALSE(odf_object_deform_directory_get_f(part_)) << fail;
        EXPECT_EQ(dt_data_element_count_get_f(part_.as<DT_DATA_HEADER_TYPE_STRUCT>()), 7);
    }
}

// A chain of three joints up y, 8000 apart: the base, a middle joint turned a quarter about z and
// an end joint turned another quarter. Each band is carried by its joint, the stretch between two
// joints by the lower one.
TEST_F(PartDeform, APartSpanningABentChainFollowsIt) {
    column({-2000, 4000, 12000, 16200, 16384});
    const UN_COORD3 bottom{0, -16384, 0}, first{0, 8000, 0}, second{0, 16000, 0}, top{0, 16384, 0};
    for (auto [from, to, joint] : {std::tuple{bottom, first, 0}, {first, second, 1}, {second, top, 2}})
        dt_data_id_set(odf_object_deform_index_list_build_f(part_, &from, &to), joint);

    SKQ_JOINT_INFO_TYPE entries[3] = {};
    for (int16_t j = 0; j < 3; ++j) {
        entries[j].id = j;
        entries[j].transforms_index = j;
        entries[j].surfaces_base_joint_id = 0;
        if (j > 0) entries[j].unit_offset = {0, 8000, 0};
    }
    entries[0].push = 1;
    entries[2].pop_count = 1;
    uq_quaternion pose[3] = {{16384, {0, 0, 0}}};
    uq_rotatez(&pose[1], static_cast<float>(HALF_TURN / 2));
    uq_rotatez(&pose[2], static_cast<float>(HALF_TURN / 2));

    std::vector<gm_3d_point_type> out(6, gm_3d_point_type{-7, -7, -7});
    const SKQ_JOINT_INFO_TYPE* cursor = entries;
    gm_3d_point_type* output = out.data();
    const int16_t depth = um_top_of_stack_get_f();
    um_identity();
    EXPECT_EQ(odf_object_deform_range_deform_f(part_, &cursor, &output, pose), 4);
    EXPECT_EQ(cursor, entries + 3);
    EXPECT_EQ(output, out.data() + 5);
    EXPECT_EQ(um_top_of_stack_get_f(), depth);
    // By hand: a quarter turn about z takes (x, y) to (-y, x).
    //  -2000 and 4000 lie below the middle joint: they stay.
    //  12000, from the middle joint (0, 8000): (100, 4000) turns to (-4000, 100), + (0, 8000).
    //  16200, from the end joint (0, 16000): (100, 200) turns to (-200, 100), + (0, 8000) in the
    //  middle joint's frame, which turns it to (-8100, -200), + (0, 8000).
    //  +1.0 lies in no band and stays with the base joint.
    const gm_3d_point_type expected[5] = {
        {100, -2000, 0}, {100, 4000, 0}, {-4000, 8100, 0}, {-8100, 7800, 0}, {100, 16384, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[i].x, expected[i].x, 3) << i;
        EXPECT_NEAR(out[i].y, expected[i].y, 3) << i;
        EXPECT_EQ(out[i].z, 0) << i;
    }
    EXPECT_EQ(out[5].x, -7) << "nothing past the part's points";

    // A list naming points the part does not have (a damaged file) moves nothing: its points
    // stay with the base joint.
    *reinterpret_cast<int32_t*>(dt_data_element_index_ptr_get_f(odf_object_deform_hndl_get_f(part_, 2), 0)) = 40;
    cursor = entries;
    output = out.data();
    um_identity();
    EXPECT_EQ(odf_object_deform_range_deform_f(part_, &cursor, &output, pose), 3);
    EXPECT_EQ(out[3].x, 100);
    EXPECT_EQ(out[3].y, 16200);
    EXPECT_EQ(out[5].x, -7);
}

TEST_F(PartDeform, APartWithoutBandsMovesNothing) {
    column({0, 100});
    SKQ_JOINT_INFO_TYPE entry{};
    const SKQ_JOINT_INFO_TYPE* cursor = &entry;
    gm_3d_point_type out[2] = {{-7, -7, -7}, {-7, -7, -7}};
    gm_3d_point_type* output = out;
    const uq_quaternion pose[1] = {{16384, {0, 0, 0}}};
    EXPECT_EQ(odf_object_deform_range_deform_f(part_, &cursor, &output, pose), 0);
    EXPECT_EQ(cursor, &entry);
    EXPECT_EQ(output, out);
    EXPECT_EQ(out[0].x, -7);
}

TEST_F(PartDeform, TheFloatTwinBendsTheSameWay) {
    const std::vector<coord3> points = {{0.1f, -0.2f, 0}, {0.1f, 0.7f, 0}, {0.1f, 1.2f, 0}};
    // Entries as the cache holds them: base, member 0.5 up.
    SKQ_JOINT_INFO_TYPE entries[2] = {};
    entries[0].id = 0;
    entries[1].id = 1;
    entries[1].unit_offset = {0, 8192, 0};
    entries[0].surfaces_base_joint_id = entries[1].surfaces_base_joint_id = 0;
    DT_DATA_HNDL directory = dt_data_directory_create_f(ODF_DATA_KIND_DIRECTORY_FLOAT);
    const coord3 bottom{0, -2, 0}, middle{0, 1, 0}, top{0, 2, 0}; // scale 2: the member sits at 1
    dt_data_element_hndl_insert_e(directory,
                                  odf_object_deform_index_list_build_float_f(points.data(), 3, &bottom, &middle), -1);
    dt_data_element_hndl_insert_e(directory,
                                  odf_object_deform_index_list_build_float_f(points.data(), 3, &middle, &top), -1);
    uq_quaternion pose[2] = {{16384, {0, 0, 0}}};
    uq_rotatez(&pose[1], static_cast<float>(HALF_TURN / 2));
    std::vector<coord3> out(3, coord3{-7, -7, -7});
    const SKQ_JOINT_INFO_TYPE* cursor = entries;
    coord3* output = out.data();
    const int16_t depth = mx_top_of_stack_get_f();
    mx_push();
    mx_identity();
    EXPECT_EQ(odf_object_deform_range_deform_float_f(directory, points.data(), &cursor, &output, pose, 2.0f), 3);
    mx_pop();
    EXPECT_EQ(mx_top_of_stack_get_f(), depth);
    EXPECT_EQ(cursor, entries + 2);
    EXPECT_NEAR(out[0].x, 0.1f, 1e-3);
    EXPECT_NEAR(out[1].y, 0.7f, 1e-3);
    // 1.2 from the member at 1: (0.1, 0.2) turns to (-0.2, 0.1), + (0, 1).
    EXPECT_NEAR(out[2].x, -0.2f, 2e-3);
    EXPECT_NEAR(out[2].y, 1.1f, 2e-3);
    dt_data_dispose(directory);
}

} // namespace
