/*
 * Exercises the stage floor record and the four-joint figure that draws it: default values, file
 * bytes, geometry, colours, textures and the grid of cells. A fixture makes a floor of its own
 * beside the dance document's, with a numbered colour map installed beforehand so that expected
 * colours can be worked out by hand. Tests write the record's fields directly and then ask for the
 * figure, which is built from the fields as they are at that moment. Later field changes reach the
 * geometry through a rebuild call, and the record's stamp counts such changes.
 */
#include "dance/stage_floor.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/memory_manager.h"
#include "dance_fixture.h"
#include "dt_data/dt_data_file.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "support/record_image.h"

namespace {

// A colour as comparable words.
std::array<uint16_t, 4> rgbm(const gm_color_type& c) { return {c.red, c.green, c.blue, c.matte}; }

// Colour-map entry n is (1000 n, 2000 n, 3000 n) with a matte that must not survive.
void numbered_colour(int16_t index, gm_color_type* out) {
    *out = {uint16_t(1000 * index), uint16_t(2000 * index), uint16_t(3000 * index), 77};
}

// Holds one floor that belongs to the test and not to the document, so the fixture must dispose of
// it. The helpers read through the floor on every call and keep nothing between calls.
class StageFloor : public DanceFixture {
protected:
    // The colour map has to be installed before the floor is created, because creation already
    // copies its default colours out of the map: entry 3 for the stage and entry 2 for the
    // background.
    void SetUp() override {
        DanceFixture::SetUp();
        SK_SKELETON_SERVICES_TYPE services{};
        services.color_map_get = numbered_colour;
        sk_skeleton_services.install(services);
        floor_ = sf_stage_floor_create_f();
        ASSERT_TRUE(floor_);
    }
    // The floor goes first, while the services and document set up by the base fixture still
    // exist; the base is torn down last, the reverse of SetUp.
    void TearDown() override {
        dt_data_dispose(floor_);
        DanceFixture::TearDown();
    }
    // Follows the handle afresh on each call, so the reference is to the record where the handle
    // points now. Do not hold it across a call that may resize the floor.
    SF_STAGE_FLOOR_TYPE_STRUCT& f() { return **floor_.as<SF_STAGE_FLOOR_TYPE_STRUCT>(); }
    gm_color_type table_colour(int16_t joint) {
        // Asking for a colour makes the figure if the floor has none, so this helper can change
        // the record. A failed lookup fails the test and returns all zeros.
        DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor_);
        gm_color_type c{};
        EXPECT_TRUE(skj_joint_color_table_entry_get(nullptr, joint, dr_dancer_joints_color_table_get_f(figure), &c));
        return c;
    }
    // The largest distance of the part's points from the origin, in metres.
    float radius(DT_DATA_HNDL skeleton, int16_t joint) {
        // Unit points are integers in which 16384 stands for the skeleton's scale factor in
        // metres, hence the final division. A part without points skips the loop and measures 0.
        // Converting to float before multiplying keeps the squares out of integer arithmetic.
        O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
        const UN_COORD3* p = o3_object_unit_points_get_f(part);
        float r = 0;
        for (int32_t i = 0; p && i < o3_object_points_count_get_f(part); ++i)
            r = std::max(r, std::sqrt(float(p[i].x) * p[i].x + float(p[i].y) * p[i].y + float(p[i].z) * p[i].z));
        return r * sk_skeleton_unitize_scale_factor_get_f(skeleton) / 16384.0f;
    }
    SF_STAGE_FLOOR_HNDL floor_;
};

TEST_F(StageFloor, DefaultsAreBitExact) {
    // Comparing bit patterns catches a difference in the last place of the float. The values are
    // 35 / 3.3, about 10.606, and 27 / 3.3, about 8.182, with 3.3 being the units field checked
    // below.
    EXPECT_EQ(std::bit_cast<uint32_t>(f().stage_width), 0x4129B26Du);
    EXPECT_EQ(std::bit_cast<uint32_t>(f().stage_depth), 0x4102E8BAu);
    EXPECT_EQ(f().visable, 1);
    EXPECT_EQ(f().pattern, SF_PATTERN_CHECKERBOARD);
    EXPECT_EQ(f().border, 1);
    EXPECT_EQ(f().patterns_across, 8);
    EXPECT_EQ(f().patterns_back, 8);
    EXPECT_EQ(f().units, 3.3);
    EXPECT_EQ(f().color_index, 3);
    // Entry 3 of the numbered map is (3000, 6000, 9000); its matte of 77 has to be replaced by 0
    // on the way into the record.
    EXPECT_EQ(rgbm(f().stage_color), rgbm({3000, 6000, 9000, 0}));
    EXPECT_EQ(rgbm(f().background_color), rgbm({2000, 4000, 6000, 0}));
    const char zeros[10] = {};
    EXPECT_EQ(std::memcmp(f().old_units, zeros, sizeof zeros), 0);
    EXPECT_EQ((*floor_)->fixed_size, SF_STAGE_FLOOR_SIZE);
    // A new dance's floor is made the same way.
    EXPECT_EQ(
        std::bit_cast<uint32_t>((*dn_dance_stage_floor_get_f(document_).as<SF_STAGE_FLOOR_TYPE_STRUCT>())->stage_width),
        0x4129B26Du);
}

TEST_F(StageFloor, TheRecordRoundTripsBigEndian) {
    // Two different bytes make the byte order visible: 01 then 02 in the file, whatever the order
    // in memory.
    f().patterns_across = 0x0102;
    Handle stream = mm_handle_create_f(0);
    // Functions ending in _e return an error, which is zero on success, so ASSERT_FALSE means that
    // the write worked.
    ASSERT_FALSE(dt_data_handle_write_e(floor_, stream));
    const auto* bytes = reinterpret_cast<const uint8_t*>(*stream);
    const int32_t size = mm_handle_size_get_f(stream);
    const uint8_t width_depth[] = {0x41, 0x29, 0xB2, 0x6D, 0x41, 0x02, 0xE8, 0xBA, 0x00, 0x01, 0x02, 0x01};
    // The record is located by its own first fields instead of by a fixed offset, so the test does
    // not depend on how many header bytes the stream puts before them. The offsets below count
    // from the first byte of the width.
    const uint8_t* found = std::search(bytes, bytes + size, std::begin(width_depth), std::end(width_depth));
    ASSERT_NE(found, bytes + size) << "width, depth, visible, pattern and border in file order";
    const int32_t at = int32_t(found - bytes);
    EXPECT_EQ(found[22], 0x01);
    EXPECT_EQ(found[23], 0x02) << "cells across, high byte first";
    // 3000 is 0x0BB8, so the high byte expected here is 0x0B.
    EXPECT_EQ(found[26], 3000 >> 8) << "stage colour red, high byte first";
    const uint8_t units[] = {0x40, 0x0A, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}; // 3.3
    EXPECT_EQ(std::memcmp(found + 44, units, 8), 0);
    ASSERT_LE(at + 52, size);

    int32_t position = 0;
    DT_DATA_HNDL copy = dt_data_handle_read_f(stream, &position);
    // The stream is released before the copy is looked at, so the comparison below also needs the
    // copy to hold its own data.
    mm_handle_dispose(stream);
    ASSERT_TRUE(copy);
    EXPECT_EQ((*copy)->size, SF_STAGE_FLOOR_SIZE);
    // The first 84 bytes are left out of the comparison; everything from there to the end of the
    // record must match.
    EXPECT_EQ(std::memcmp(*copy.as<char>() + 84, *floor_.as<char>() + 84, SF_STAGE_FLOOR_SIZE - 84), 0);
    dt_data_dispose(copy);
}

TEST_F(StageFloor, TheFigureCarriesTheFloorAsFourJoints) {
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor_);
    ASSERT_TRUE(figure);
    EXPECT_EQ(dt_data_id_get_f(figure), SF_FLOOR_FIGURE_ID);
    // Making the figure turns the floor into a directory whose element 0 is the figure, which is
    // how the second request finds it again.
    EXPECT_EQ(dt_data_element_kind_get_f(floor_), DT_ELEMENT_KIND_DATA_HNDL);
    EXPECT_EQ(dt_data_element_hndl_get_f(floor_, 0), figure);
    EXPECT_EQ(sf_stage_floor_figure_get_or_create_f(floor_), figure) << "made once";
    DT_DATA_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor_);
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(dt_data_id_get_f(skeleton), SF_FLOOR_SKELETON_ID);
    EXPECT_TRUE(dt_data_memory_only_get_f(skeleton));
    ASSERT_EQ(skj_joint_count_get_f(skeleton), 4);
    EXPECT_EQ(sk_skeleton_root_joint_get_f(skeleton), 0);
    // The default 8 by 8 checkerboard has 64 cells, 32 of each colour. Joint 1 carries its 32
    // cells and 4 further faces, joint 2 just its 32.
    const int32_t faces[] = {5, 36, 32, 80};
    for (int16_t j = 0; j < 4; ++j) {
        EXPECT_EQ(o3_object_geom_count_get_f(sf_stage_floor_get_geometry_f(floor_, j)), faces[j]) << "joint " << j;
        int16_t parent = 0;
        skj_joint_parent_get_e(skeleton, j, &parent);
        EXPECT_EQ(parent, j == 0 ? SKJ_NONE : 0);
    }
    // One unit step is about 1.2 cm at this scale, so the 5 cm tolerance allows for roughly four
    // steps of rounding.
    EXPECT_NEAR(radius(skeleton, SF_JOINT_BACKDROP), 100.0f, 0.05f);
    // Missing normals give -1 and a failed comparison here, where following a null handle would
    // crash the test.
    EXPECT_EQ(jon_joint_normals_get_from_skeleton_f(skeleton, 1)
                  ? (*jon_joint_normals_get_from_skeleton_f(skeleton, 1))->binding_type
                  : -1,
              JON_BINDING_TYPE_OBJECT);
    EXPECT_EQ((*jot_joint_texture_get_from_skeleton_f(skeleton, 0))->mapping_type, JOT_MAPPING_TYPE_FLAT_Y);
    EXPECT_EQ((*jot_joint_texture_get_from_skeleton_f(skeleton, 3))->mapping_type, JOT_MAPPING_TYPE_SPHERICAL);
    EXPECT_EQ(rgbm(table_colour(1)), rgbm(f().stage_color));
    EXPECT_EQ(rgbm(table_colour(2)), rgbm(f().background_color));
}

TEST_F(StageFloor, CellsOfEvenIndexSumGoToTheFirstColour) {
    // The fields are set before the first request for the figure, since that request builds the
    // geometry. Three cells over 3 m make each cell 1 m wide, and with one row the index sums are
    // simply 0, 1 and 2.
    f().patterns_across = 3;
    f().patterns_back = 1;
    f().stage_width = 3;
    ASSERT_TRUE(sf_stage_floor_figure_get_or_create_f(floor_));
    EXPECT_EQ(o3_object_geom_count_get_f(sf_stage_floor_get_geometry_f(floor_, 1)), 2 + 4) << "cells (0, 0) and (2, 0)";
    EXPECT_EQ(o3_object_geom_count_get_f(sf_stage_floor_get_geometry_f(floor_, 2)), 1) << "cell (1, 0)";
    DT_DATA_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor_);
    UN_COORD3 bounds[2];
    o3_object_unit_bounds_get(sf_stage_floor_get_geometry_f(floor_, 2), bounds);
    const float metres =
        sk_skeleton_unitize_scale_factor_get_f(skeleton) / 16384.0f; // 1.2 cm: the backdrop is 200 m across
    // The middle cell of three spans -0.5 m to 0.5 m. The tolerance of 2 cm is a little more than
    // one 1.2 cm step.
    EXPECT_NEAR(bounds[0].x * metres, -0.5f, 0.02f);
    EXPECT_NEAR(bounds[1].x * metres, 0.5f, 0.02f);
}

TEST_F(StageFloor, OnlyAnEmptyFloorBecomesTheFiguresDirectory) {
    // Elements of another size are left alone: never read as handles.
    (*floor_)->element_kind = DT_ELEMENT_KIND_GENERIC;
    dt_data_element_size_set(floor_, 2);
    ASSERT_FALSE(dt_data_element_count_set_e(floor_, 3));
    // Three elements of 2 bytes are 6 bytes; the filler is no valid handle, so treating the
    // elements as handles would show up.
    std::memset(dt_data_element_index_ptr_get_f(floor_, 0), 0x5a, 6);
    EXPECT_FALSE(sf_stage_floor_figure_get_or_create_f(floor_));
    EXPECT_EQ((*floor_)->element_kind, DT_ELEMENT_KIND_GENERIC);
    EXPECT_EQ((*floor_)->element_size, 2);
    EXPECT_EQ((*floor_)->element_count, 3);
    // With the count back at zero there is nothing to lose, so the floor may become a directory
    // and its element size goes from 2 to the 4 of a handle.
    ASSERT_FALSE(dt_data_element_count_set_e(floor_, 0));
    EXPECT_TRUE(sf_stage_floor_figure_get_or_create_f(floor_));
    EXPECT_EQ((*floor_)->element_size, 4);
}

// Drawing a floor that holds no figure leaves the record, and so the saved file, as it was: the
// figure drawn with is kept beside it in memory, and becomes the floor's own on the first change.
TEST_F(StageFloor, AFigureForDrawingLeavesTheRecordUntilTheFloorChanges) {
    // A full copy of the record's image, taken before drawing, so that any byte changed by making
    // the figure shows in the comparison below.
    const std::vector<char> before = record_image(floor_);
    DT_DATA_HNDL shown = sf_stage_floor_figure_shown_get_f(floor_);
    ASSERT_TRUE(shown);
    EXPECT_EQ(skj_joint_count_get_f(dr_dancer_skeleton_get_f(shown)), 4);
    EXPECT_EQ(sf_stage_floor_figure_shown_get_f(floor_), shown) << "made once";
    EXPECT_EQ(record_image(floor_), before);
    const gm_color_type red{65535, 0, 0, 0};
    ASSERT_TRUE(sf_stage_floor_change_color_f(floor_, 0, &red));
    EXPECT_EQ(dt_data_element_hndl_get_f(floor_, 0), shown) << "the figure drawn is the floor's own now";
    EXPECT_EQ((*floor_)->element_kind, DT_ELEMENT_KIND_DATA_HNDL);
    EXPECT_EQ(sf_stage_floor_figure_shown_get_f(floor_), shown);
}

TEST_F(StageFloor, TexturesAndRebuildsRaiseTheStampByOne) {
    const int32_t stamp = (*floor_)->stamp;
    // The floor has no figure yet, so this call makes it as well as adding the texture, and the
    // stamp still rises by one in total.
    ASSERT_TRUE(sf_stage_floor_add_texture_f(floor_, jot_joint_texture_create_f()));
    EXPECT_EQ((*floor_)->stamp, stamp + 1);
    EXPECT_TRUE(jot_joint_texture_get_f(sf_stage_floor_group_hndl_get_f(floor_)));
    ASSERT_TRUE(sf_stage_background_add_texture_f(floor_, jot_joint_texture_create_f()));
    EXPECT_EQ((*floor_)->stamp, stamp + 2);
    EXPECT_TRUE(jot_joint_texture_get_f(sf_stage_background_group_hndl_get_f(floor_)));

    // Writing the fields alone leaves the existing geometry as it is; the rebuild call applies
    // them. On a 2 by 2 board cells (0, 1) and (1, 0) have odd sums, which gives joint 2 its two
    // faces.
    f().patterns_across = 2;
    f().patterns_back = 2;
    ASSERT_TRUE(sf_stage_floor_create_geometry_f(floor_));
    EXPECT_EQ((*floor_)->stamp, stamp + 3);
    DT_DATA_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor_);
    EXPECT_FALSE(dt_data_memory_only_get_f(skeleton)) << "saved from now on";
    EXPECT_EQ(o3_object_geom_count_get_f(sf_stage_floor_get_geometry_f(floor_, 2)), 2);
    EXPECT_TRUE(jot_joint_texture_get_f(sf_stage_floor_group_hndl_get_f(floor_))) << "the figure's texture stays";
}

TEST_F(StageFloor, AFigureWithoutSkeletonGetsItBackWithItsTextures) {
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor_);
    ASSERT_TRUE(sf_stage_floor_add_texture_f(floor_, jot_joint_texture_create_f()));
    // Removes the skeleton from inside the figure. The next request must repair the same figure,
    // not replace it, or the texture added above would be lost.
    dt_data_element_data_hndl_delete(figure, dt_data_field_hndl_get_f(figure, DT_DATA_KIND_SKELETON));
    EXPECT_EQ(sf_stage_floor_figure_get_or_create_f(floor_), figure);
    ASSERT_TRUE(sf_stage_floor_skeleton_get_f(floor_));
    EXPECT_EQ(skj_joint_count_get_f(sf_stage_floor_skeleton_get_f(floor_)), 4);
    EXPECT_TRUE(jot_joint_texture_get_f(sf_stage_floor_group_hndl_get_f(floor_)));
}

TEST_F(StageFloor, AColourChangeTouchesItsTwoJointsOnly) {
    const gm_color_type red{65535, 0, 0, 0};
    // The first of these calls makes the figure, so the colours are captured before any change.
    // The stage colour is copied by value for the same reason.
    const gm_color_type before[4] = {table_colour(0), table_colour(1), table_colour(2), table_colour(3)};
    const gm_color_type stage = f().stage_color;
    // Selector 2 sets the background colour and joints 2 and 3; selector 0, further down, sets the
    // stage colour and joints 0 and 1. Any other joint must keep its colour.
    ASSERT_TRUE(sf_stage_floor_change_color_f(floor_, 2, &red));
    EXPECT_EQ(rgbm(f().background_color), rgbm(red));
    EXPECT_EQ(rgbm(f().stage_color), rgbm(stage));
    EXPECT_EQ(rgbm(table_colour(0)), rgbm(before[0]));
    EXPECT_EQ(rgbm(table_colour(1)), rgbm(before[1]));
    EXPECT_EQ(rgbm(table_colour(2)), rgbm(red));
    EXPECT_EQ(rgbm(table_colour(3)), rgbm(red));
    ASSERT_TRUE(sf_stage_floor_change_color_f(floor_, 0, &red));
    EXPECT_EQ(rgbm(table_colour(0)), rgbm(red));
    EXPECT_EQ(rgbm(table_colour(1)), rgbm(red));
    EXPECT_TRUE(sf_stage_floor_change_color_f(floor_, 7, &stage)) << "recolours nothing";
    EXPECT_EQ(rgbm(table_colour(0)), rgbm(red));
}

TEST_F(StageFloor, TheGridCentresOddCountsAndSaturates) {
    SF_STAGE_FLOOR_GRID_TYPE g{};
    // With a unit of 1 the grid counts centimetres and drops the fraction: 10.606 m over 8 cells
    // is 132.57, so 132. An even count needs no offset, as a cell edge already falls on the
    // centre.
    ASSERT_TRUE(sf_stage_floor_grid_get_f(floor_, 1, &g));
    EXPECT_EQ(g.tw, 132);
    EXPECT_EQ(g.td, 102);
    EXPECT_EQ(g.ox, 0);
    EXPECT_EQ(g.x0, -4 * 132);
    EXPECT_EQ(g.x1, 4 * 132);

    f().patterns_across = 3;
    f().stage_width = 3;
    ASSERT_TRUE(sf_stage_floor_grid_get_f(floor_, 1, &g));
    EXPECT_EQ(g.tw, 100);
    // An odd count is shifted by half a cell so that the middle cell straddles the origin: the
    // edges run from -150 to 150.
    EXPECT_EQ(g.ox, -50);
    EXPECT_EQ(g.x0, -100 - 50);
    EXPECT_EQ(g.x1, 200 - 50);

    f().patterns_across = 1;
    f().stage_width = 2000;
    // 2000 m in units of 6 cm is 33333, more than a signed 16-bit value holds, so the cell width
    // stops at 32767. Half of that, rounded down, is the offset, and the right edge is 32767 -
    // 16383 = 16384.
    ASSERT_TRUE(sf_stage_floor_grid_get_f(floor_, 6, &g));
    EXPECT_EQ(g.tw, 32767) << "33333 units of one cell";
    EXPECT_EQ(g.ox, -16383);
    EXPECT_EQ(g.x0, -16383);
    EXPECT_EQ(g.x1, 16384);

    f().patterns_across = 8;
    // Back to about the default width; the depth was never changed. The flat grid measures the
    // same floor in its own finer units, 500 by 384 for a cell.
    f().stage_width = 35 / 3.3f;
    ASSERT_TRUE(sf_stage_floor_flat_grid_get_f(floor_, &g));
    EXPECT_EQ(g.tw, 2 * 250);
    EXPECT_EQ(g.td, 2 * 192);
}

} // namespace
