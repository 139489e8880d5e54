/*
 * Draws a small chain of joints into a pixel canvas and checks which pixels were inked, which
 * bounds came back and which joints a hit test chose. The fixture builds the figure, its rest pose
 * and one joint selection, and its helpers fill in the arguments that seldom vary. That selection
 * is shared: a test may pass it as the joints to draw or as the highlight, and a hit test
 * overwrites it with its result. Ink stays on the canvas until it is cleared, so comparisons of
 * two drawings need a clear between them. The last tests leave pixels aside and check projected
 * points, scale limits and the closed body outline.
 */
#include "figure_drawing/skeleton_draw.h"

#include <cmath>
#include <limits>
#include <vector>

#include "view_framework/view_windows.h"
#include "core/memory_manager.h"
#include "figure_drawing/quick_draw.h"
#include "figure_drawing/skeleton_draw_internal.h"
#include "figure_drawing_fixture.h"
#include "skeleton/joint_data.h"

namespace {

// A chain of three joints standing on (100, 180): joint j's stick runs from v = 180 - 50 j up
// to 50 pixels above.
class SkeletonDrawTest : public FigureDrawingTest {
protected:
    void SetUp() override {
        FigureDrawingTest::SetUp();
        // The figure's root lands at h = 100, v = 180. The base SetUp runs first, so this origin
        // is the one that holds for the drawing.
        gm_3d_view_origin_set(100, 180, 16000);
        figure_ = chain(3);
        pose_ = rest(figure_);
        // Made for figure_, so it comes after the chain and is disposed before it.
        selection_ = jts_joint_selection_create_f(figure_);
    }
    void TearDown() override {
        jts_joint_selection_dispose(selection_);
        sk_skeleton_hndl_dispose(figure_);
        FigureDrawingTest::TearDown();
    }
    // With joints null the whole figure is drawn in one go. A selection lacking some joint takes
    // the joint-by-joint way, which the interrupt test depends on.
    void draw(int16_t style, JTS_SELECTION_HNDL joints = nullptr, gm_2d_rect_type* bounds = nullptr, int16_t width = 1,
              JTS_SELECTION_HNDL highlight = nullptr) {
        skd_skeleton_draw(figure_, pose_.data(), nullptr, 0, 1.0f, style, joints, highlight, bounds, 0, width, 0,
                          nullptr);
    }
    // Takes h before v, although the point handed on is {v, h}. The result replaces whatever
    // selection_ held, so a test that goes on to draw with selection_ draws the joints just hit.
    // They are returned in the order the selection walk gives them.
    std::vector<int16_t> hits(int16_t style, int16_t h, int16_t v) {
        skd_skeleton_hit_test(figure_, pose_.data(), nullptr, 0, 1.0f, style, {v, h}, selection_);
        std::vector<int16_t> out;
        // A negative joint ends the walk, so no hit gives an empty vector.
        for (int16_t j = jts_joint_selected_get_f(selection_); j >= 0; j = jts_joint_selected_next_get_f(selection_, j))
            out.push_back(j);
        return out;
    }
    void clear() { cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL); }
    SK_SKELETON_HNDL figure_;
    std::vector<uq_quaternion> pose_;
    JTS_SELECTION_HNDL selection_;
};

// Stops a drawing once `allowed` joints have been drawn.
int32_t joints_allowed = 0;
// Counts down before testing. With 1 allowed, the first call goes to 0 and lets the drawing go on,
// the second goes to -1 and stops it. With 0 allowed, the first call already stops it.
uint8_t stop_after_allowed() { return --joints_allowed < 0 ? 1 : 0; }

TEST_F(SkeletonDrawTest, AWaitingUserEventStopsTheDrawingButNotAHitTest) {
    jts_joints_selection_set_all(selection_, true);
    jts_joint_selection_set(selection_, 0, false); // the per-joint road
    joints_allowed = 1;
    vw_view_window_interupt_redraw_function_set(stop_after_allowed);
    gm_2d_rect_type bounds{};
    draw(SKD_STYLE_STICKS, selection_, &bounds);
    EXPECT_TRUE(vw_view_window_user_interrupt_f());
    // Joint 1's stick runs from 130 up to 80, with its middle at 105; joint 2's runs from 80 to
    // 30, with its middle at 55. The bounds therefore end at 80, the top of joint 1.
    EXPECT_TRUE(inked_near(100, 105)) << "joint 1 was drawn before the event came";
    EXPECT_FALSE(inked_near(100, 55)) << "joint 2 is left for the redraw";
    EXPECT_EQ(bounds.top, 80) << "the bounds hold what was drawn";
    // From here the first poll would answer stop, so finding joint 2 shows that the hit test does
    // not heed it.
    joints_allowed = 0;
    EXPECT_EQ(hits(SKD_STYLE_STICKS, 100, 55), std::vector<int16_t>{2}) << "a hit test is not cut short";
    // The hook is global and would go on answering stop, cutting short the redraw below and
    // drawings in later tests.
    vw_view_window_interupt_redraw_function_set(nullptr);
    clear();
    // The hit test left just joint 2 in selection_, so this draws the very joint that was skipped
    // before.
    draw(SKD_STYLE_STICKS, selection_);
    EXPECT_TRUE(inked_near(100, 55)) << "without a waiting event the redraw completes";
}

TEST_F(SkeletonDrawTest, ASelectionLackingAJointDrawsJointByJointWithoutIt) {
    draw(SKD_STYLE_STICKS);
    // A copy, because the canvas is wiped and drawn again before the comparison.
    const std::vector<uint32_t> whole = cv->pixels();
    // The middles of the three sticks: 155, 105 and 55.
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(inked_near(100, 155 - 50 * j)) << j;
    clear();
    jts_joints_selection_set_all(selection_, true);
    draw(SKD_STYLE_STICKS, selection_);
    EXPECT_EQ(differing(cv->pixels(), whole), 0) << "every joint selected draws the whole figure";
    clear();
    // Leaving out the middle joint shows that the one beyond it still finds its place, though its
    // parent is not drawn.
    jts_joint_selection_set(selection_, 1, false);
    draw(SKD_STYLE_STICKS, selection_);
    EXPECT_TRUE(inked_near(100, 155));
    EXPECT_FALSE(inked_near(100, 105)) << "joint 1 is left out";
    EXPECT_TRUE(inked_near(100, 55));
}

// The whole figure's lines go out together while they share a colour and a width: each joint's
// stick and box still in its own colour from the colour table, the highlighted one a pixel wider,
// and the same pixels as drawing the joints one at a time.
TEST_F(SkeletonDrawTest, LinesOfOneColourAndWidthGoOutTogetherEachInItsOwnColour) {
    DT_DATA_HNDL table =
        dt_data_create_without_template_f(fourcc("COLR"), DT_DATA_SMALL_HEADER_SIZE, 8, DT_ELEMENT_KIND_GENERIC);
    // Channels are 16 bits wide and the canvas keeps the upper 8, so 0x8000 appears as 0x80.
    // Joints 0 and 2 share red with a green joint between them, so lines gathered by colour must
    // not paint joint 1 red.
    const gm_color_type colours[3] = {{0xFFFF, 0, 0, 0}, {0, 0x8000, 0, 0}, {0xFFFF, 0, 0, 0}};
    for (int16_t j = 0; j < 3; ++j) skj_joint_color_table_entry_set(figure_, j, table, &colours[j]);
    const uint32_t red = 0xFFFF0000u, green = 0xFF008000u;
    jts_joint_selection_set(selection_, 1, true);
    for (int16_t style : {SKD_STYLE_STICKS, SKD_STYLE_EXTENTS}) {
        clear();
        // Called directly because draw() has no way to pass a colour table. Here selection_ is the
        // highlight, not the set of joints to draw.
        skd_skeleton_draw(figure_, pose_.data(), nullptr, 0, 1.0f, style, nullptr, selection_, nullptr, 0, 1, 1, table);
        const std::vector<uint32_t> together = cv->pixels();
        EXPECT_GT(cv->count(red), 0) << style;
        EXPECT_GT(cv->count(green), 0) << style;
        // Exact positions are known for sticks alone, since they run along h = 100; for the boxes
        // the colour counts above have to do.
        if (style == SKD_STYLE_STICKS) {
            EXPECT_EQ(cv->at(100, 155), red);
            EXPECT_EQ(cv->at(100, 105), green);
            EXPECT_EQ(cv->at(101, 105), green) << "the highlighted stick is two pixels wide";
            EXPECT_NE(cv->at(101, 155), red) << "the others one";
            EXPECT_EQ(cv->at(100, 55), red);
        }
        // One joint at a time: a selection of that joint alone draws joint by joint.
        clear();
        JTS_SELECTION_HNDL one = jts_joint_selection_create_f(figure_);
        // The selection is emptied before each joint is added, so one joint is drawn per pass. The
        // canvas is not cleared in between, and the three drawings add up to a whole figure.
        for (int16_t j = 0; j < 3; ++j) {
            jts_joints_selection_set_all(one, false);
            jts_joint_selection_set(one, j, true);
            skd_skeleton_draw(figure_, pose_.data(), nullptr, 0, 1.0f, style, one, selection_, nullptr, 0, 1, 1, table);
        }
        jts_joint_selection_dispose(one);
        EXPECT_LE(differing(cv->pixels(), together), 4) << style;
    }
    dt_data_dispose(table);
}

TEST_F(SkeletonDrawTest, EveryStyleDrawsTheFigureWithinItsBounds) {
    for (int16_t style :
         {SKD_STYLE_GEOMETRY, SKD_STYLE_EXTENTS, SKD_STYLE_CONTOURS, SKD_STYLE_STICKS, SKD_STYLE_OUTLINE}) {
        clear();
        gm_2d_rect_type bounds{};
        draw(style, nullptr, &bounds);
        EXPECT_GT(inked(), 100) << style;
        // Three sticks of 50 pixels reach from 180 up to 30, so the top must fall between 21 and
        // 31 and the bottom at 179 or lower on the screen.
        EXPECT_LE(bounds.top, 31) << style;
        EXPECT_GE(bounds.bottom, 179) << style;
        EXPECT_GT(bounds.top, 20) << style;
        gm_2d_rect_type wide{};
        // The wider line moves the bounds out by 3 on the sides checked: a top of 30 would become
        // 27. Only the bounds are read, so the canvas needs no clearing.
        draw(style, nullptr, &wide, 3);
        EXPECT_EQ(wide.top, bounds.top - 3) << style;
        EXPECT_EQ(wide.right, bounds.right + 3) << style;
    }
    // Pivots are marked only where highlighted: nothing drawn keeps the bounds empty.
    clear();
    gm_2d_rect_type bounds{};
    draw(SKD_STYLE_PIVOT_POINTS, nullptr, &bounds, 3);
    EXPECT_EQ(inked(), 0);
    // The bounds went in as zeros, so finding the empty mark shows that the drawing wrote it.
    EXPECT_EQ(bounds.top, SKD_BOUNDS_EMPTY);
    jts_joint_selection_set(selection_, 2, true);
    // Joint 2's pivot is at v = 80, and its mark reaches 3 pixels above that, to 77. Joint 1's
    // pivot at 130 is not highlighted and stays blank.
    draw(SKD_STYLE_PIVOT_POINTS, nullptr, &bounds, 1, selection_);
    EXPECT_TRUE(inked_near(100, 80));
    EXPECT_FALSE(inked_near(100, 130));
    EXPECT_EQ(bounds.top, 77);
}

TEST_F(SkeletonDrawTest, PinnedFiguresStandOnTheFloor) {
    // Turning joint 0 turns the whole chain, which now runs from 180 down to 330. Pinning lifts it
    // by those 150 pixels, so the lowest point is back at 180 and the top near 30.
    uq_rotatez(&pose_[0], 3.14159265f); // upside down: the figure hangs below its root
    gm_2d_rect_type bounds{};
    draw(SKD_STYLE_EXTENTS, nullptr, &bounds);
    EXPECT_EQ(bounds.top, 180);
    draw(SKD_STYLE_EXTENTS | SKD_STYLE_PIN_TO_FLOOR, nullptr, &bounds);
    EXPECT_LE(bounds.top, 31) << "lifted: its lowest point at the origin";
    EXPECT_GE(bounds.bottom, 179);
    EXPECT_LE(bounds.bottom, 181);
}

TEST_F(SkeletonDrawTest, HitsFindTheJointsUnderThePoint) {
    // 3 pixels beside a stick still counts as a hit, 50 does not. At v = 100 the point is beside
    // joint 1, which covers 80 to 130.
    EXPECT_EQ(hits(SKD_STYLE_STICKS, 103, 100), (std::vector<int16_t>{1}));
    EXPECT_EQ(hits(SKD_STYLE_STICKS, 150, 100), (std::vector<int16_t>{}));
    EXPECT_EQ(hits(SKD_STYLE_EXTENTS, 104, 60), (std::vector<int16_t>{2}));
    // Joint 1's pivot is at (100, 130). A point 2 pixels off both ways hits it and one 3 pixels
    // off sideways misses, so a pivot is harder to hit than a stick.
    EXPECT_EQ(hits(SKD_STYLE_PIVOT_POINTS, 102, 132), (std::vector<int16_t>{1}));
    EXPECT_EQ(hits(SKD_STYLE_PIVOT_POINTS, 103, 130), (std::vector<int16_t>{}));
    EXPECT_EQ(hits(SKD_STYLE_STICKS, 100, 130), (std::vector<int16_t>{0, 1})) << "where two sticks meet";
}

TEST_F(SkeletonDrawTest, AnUnlinkedSkeletonHitTestsOnlyItsRoot) {
    SK_SKELETON_HNDL loose = chain(3, false);
    ASSERT_TRUE(sk_skeleton_unlinked_get_f(loose));
    const std::vector<uq_quaternion> pose = rest(loose);
    JTS_SELECTION_HNDL hit = jts_joint_selection_create_f(loose);
    // Every joint starts out selected, so a count of 1 afterwards shows that the hit test also
    // takes joints out.
    jts_joints_selection_set_all(hit, true);
    skd_skeleton_hit_test(loose, pose.data(), nullptr, 0, 1.0f, SKD_STYLE_EXTENTS, {176, 100}, hit);
    EXPECT_EQ(jts_joints_selected_count_get_f(hit), 1);
    EXPECT_TRUE(jts_joint_selection_get_f(hit, 0));
    // Nor is it drawn through the cache.
    EXPECT_FALSE(skq_skeleton_quick_draw_f(loose, pose.data(), nullptr, 0, 1.0f, SKQ_STYLE_EXTENTS, nullptr, 0, 1, 0,
                                           nullptr, 0, nullptr));
    jts_joint_selection_dispose(hit);
    sk_skeleton_hndl_dispose(loose);
}

TEST_F(SkeletonDrawTest, OutOfMemoryTheGeometryGivesWayToTheBoxes) {
    // Joint 2 gets a part of more points than any drawing before needed.
    O3_OBJECT_3D_HNDL big = skj_joint_object_3d_get_f(figure_, 2);
    // 40000 points are more than the drawing buffer holds, which forces it to grow during the
    // geometry drawing. The gathered figure information is renewed next, as the part has changed.
    ASSERT_FALSE(o3_object_points_count_set_e(big, 40000));
    ASSERT_TRUE(skq_skeleton_info_gather_f(figure_));
    draw(SKD_STYLE_EXTENTS);
    const std::vector<uint32_t> boxes = cv->pixels();
    clear();
    // Armed around this one drawing. The boxes to compare with were drawn earlier, while memory
    // could still be had.
    hm_allocation_fail_after(1);
    draw(SKD_STYLE_GEOMETRY);
    hm_allocation_fail_after(0);
    EXPECT_EQ(differing(cv->pixels(), boxes), 0);
    EXPECT_FALSE(em_error_occurred_f()) << "the failed growth is dropped";
}

TEST_F(SkeletonDrawTest, JointPointsProjectSticksAndPivots) {
    SJV_VALUES_HNDL values = sjv_joints_values_create_f(figure_);
    sjv_joints_values_default_set(values, nullptr);
    skd_points_2d_hndl sticks =
        skd_skeleton_points_2d_get_f(figure_, values, nullptr, 0, 1.0f, SKD_STYLE_STICKS, nullptr);
    ASSERT_TRUE(sticks);
    // Two points of 4 bytes for each of three joints. Joint j has its pivot at index 2j and its
    // far end at 2j + 1, so joint 1 fills entries 2 and 3 with 130 and 80.
    ASSERT_EQ(mm_handle_size_get_f(sticks), 6 * 4);
    EXPECT_EQ((*sticks)[2].v, 130);
    EXPECT_EQ((*sticks)[3].v, 80);
    // The list belongs to the caller. The geometry style below has no such list and gives null.
    mm_handle_dispose(sticks);
    EXPECT_FALSE(skd_skeleton_points_2d_get_f(figure_, values, nullptr, 0, 1.0f, SKD_STYLE_GEOMETRY, nullptr));
    gm_2d_point_type pivot{}, extent{};
    EXPECT_FALSE(skd_skeleton_joint_pivot_point_2d_get_e(figure_, 1, values, nullptr, 0, 1.0f, &pivot));
    EXPECT_EQ(pivot.v, 130);
    EXPECT_EQ(pivot.h, 100);
    EXPECT_FALSE(skd_skeleton_joint_extent_point_2d_get_e(figure_, 1, values, nullptr, 0, 1.0f, &extent));
    EXPECT_EQ(extent.v, 80) << "the far end of the stick";
    // The chain has joints 0 to 2. The 7s would be overwritten if the call wrote a point for joint
    // 9.
    gm_2d_point_type untouched{7, 7};
    skd_skeleton_joint_pivot_point_2d_get_e(figure_, 9, values, nullptr, 0, 1.0f, &untouched);
    EXPECT_EQ(untouched.v, 7) << "no such joint";
    sjv_joints_values_dispose(values);
}

TEST_F(SkeletonDrawTest, ScalesStayInTheirRanges) {
    // The scale falls as the height grows: 163 at height 1. It is held between 1 and the largest
    // 32-bit integer, which a height of 0 gives.
    EXPECT_EQ(skd_body_scale_get_f(figure_, 1.0f), 163);
    EXPECT_EQ(skd_body_scale_get_f(figure_, 1e9f), 1) << "a scale that truncates to 0";
    EXPECT_EQ(skd_body_scale_get_f(figure_, 0.0f), 2147483647);
    struct Case {
        int16_t screen;
        float height;
        int16_t z;
    };
    // At height 1 a pixel is worth 160: 1 gives 160 and 100 gives 16000. Results below 1, from a
    // screen height of 0 or -5 or from a huge figure, become 1. A figure of height 0 gives 16000
    // whatever 5 pixels would come to.
    for (const Case& c : {Case{100, 1.0f, 16000}, Case{1, 1.0f, 160}, Case{0, 1.0f, 1}, Case{5, 0.0f, 16000},
                          Case{-5, 1.0f, 1}, Case{1, 1e9f, 1}})
        EXPECT_EQ(skd_skeleton_screen_height_to_origin_z_get_f(figure_, c.screen, c.height), c.z) << c.screen;
    EXPECT_EQ(skd_skeleton_draw_fit_to_view_height_get_f(figure_), 1.0f);
}

// A place beyond what the drawing's hundredths hold (a script's "Location, 0, 1, 30000000, 0")
// is drawn where a place at the limit is, on each side; NaN as the centre.
TEST_F(SkeletonDrawTest, APlaceFarOutIsDrawnAtTheLimit) {
    const float limit = SKD_PLACE_LIMIT, inf = std::numeric_limits<float>::infinity();
    const struct {
        float metres;
        int32_t hundredths;
    } cases[] = {{1.25f, 125},
                 {-2.5f, -250},
                 {limit, int32_t(limit * 100)},
                 {3.0e7f, int32_t(limit * 100)},
                 {-3.0e7f, -int32_t(limit * 100)},
                 {inf, int32_t(limit * 100)},
                 {std::nanf(""), 0}};
    // 1.25 becomes 125 and -2.5 becomes -250; beyond the limit, infinity included, the value stays
    // at the limit with its sign kept.
    for (const auto& c : cases) EXPECT_EQ(skd_hundredths_f(c.metres), c.hundredths) << c.metres;

    // Returns the bounds as a vector so that two drawings can be compared as a whole.
    const auto drawn_at = [&](float x, float z) {
        const coord3 origin{x, 0.0f, z};
        gm_2d_rect_type bounds{};
        skd_skeleton_draw(figure_, pose_.data(), &origin, 0, 1.0f, SKD_STYLE_STICKS, nullptr, nullptr, &bounds, 0, 1, 0,
                          nullptr);
        return std::vector<int16_t>{bounds.top, bounds.left, bounds.bottom, bounds.right};
    };
    EXPECT_EQ(drawn_at(3.0e7f, 0.0f), drawn_at(limit, 0.0f));
    EXPECT_EQ(drawn_at(-3.0e7f, 0.0f), drawn_at(-limit, 0.0f));
    EXPECT_EQ(drawn_at(0.0f, 3.0e7f), drawn_at(0.0f, limit));
    // Without this, the equalities above would also hold if every far place gave the same bounds.
    EXPECT_NE(drawn_at(3.0e7f, 0.0f), drawn_at(-3.0e7f, 0.0f)) << "each side at its own edge";
}

TEST_F(SkeletonDrawTest, TheBodyOutlineIsClosedOnItsFirstPoint) {
    gm_3d_point_type body[HSD_BODY_OUTLINE_POINTS];
    // Heights cycle through 1000, 1050 and so on to 1300, so the lowest and the highest point are
    // known.
    for (int i = 0; i < HSD_BODY_OUTLINE_POINTS; ++i) body[i] = {i * 10, 1000 + (i % 7) * 50, 0};
    // Made for one point, so the transform has to enlarge it to hold the outline and its closing
    // point.
    gm_2d_polygon_hndl polygon = gm_2d_polygon_create_f(1);
    gm_3d_view_origin_set(0, 100, 16000);
    ASSERT_TRUE(hsd_outline_2d_polygon_transform(polygon, body, nullptr, 0, 1.727272727f, true));
    ASSERT_EQ(gm_2d_polygon_point_count_get_f(polygon), HSD_BODY_OUTLINE_POINTS + 1);
    const gm_2d_point_type* p = (*polygon)->points;
    EXPECT_EQ(p[HSD_BODY_OUTLINE_POINTS].h, p[0].h);
    EXPECT_EQ(p[HSD_BODY_OUTLINE_POINTS].v, p[0].v);
    // Point 100 is at 100 * 10 = 1000, and 1000 / 100 = 10.
    EXPECT_EQ(p[100].h, 10) << "divisor 100 for this height";
    EXPECT_EQ((*polygon)->bounds.bottom, 100) << "pinned: the lowest point on the floor";
    // The highest point is 1300 - 1000 = 300 above the lowest, 3 pixels after the division, so 100
    // - 3 = 97.
    EXPECT_EQ((*polygon)->bounds.top, 97);
    gm_2d_polygon_dispose(polygon);
}

} // namespace
