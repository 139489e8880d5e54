/*
 * Exercises hit testing on lines, polygons and circles, the upkeep of polygon blocks, and the
 * loops that follow the mouse during a drag. Points are written as {v, h} and rectangles as {top,
 * left, bottom, right}, while the mouse helpers take x before y. The tracking tests queue a whole
 * gesture with future ticks, because the call under test returns only when the gesture is decided.
 * Drags draw on the fixture's canvas, whose pixels are compared before and after, while the events
 * come from a separate headless screen.
 */
#include "platform/graphics_manager.h"

#include <SDL2/SDL.h>

#include <initializer_list>

#include "core/memory_manager.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/graphics_fixture.h"

namespace {

using GraphicsPicking = GraphicsTest;

// The points are filled in after creation, so the bounds have to be calculated last. The caller
// owns the handle and must dispose of it.
gm_2d_polygon_hndl polygon_of(std::initializer_list<gm_2d_point_type> points) {
    gm_2d_polygon_hndl p = gm_2d_polygon_create_f(int16_t(points.size()));
    int16_t i = 0;
    for (const gm_2d_point_type& q : points) (*p)->points[i++] = q;
    gm_2d_polygon_rect_calc(p);
    return p;
}

TEST_F(GraphicsPicking, PointOnLine) {
    // A horizontal line at v 10 from h 0 to h 100, so in the table v gives the distance from the
    // line and h the position along it.
    const gm_2d_point_type a{10, 0}, b{10, 100};
    struct {
        gm_2d_point_type p;
        int16_t tolerance;
        bool on;
    } cases[] = {
        {{10, 50}, 1, true},   {{12, 50}, 1, false},  {{11, 50}, 1, true}, // 2 is not below 2
        {{12, 100}, 1, true},                                              // near an end: within 2 x tolerance
        {{13, 102}, 1, false}, {{10, 103}, 1, false},                      // past the end
    };
    for (const auto& c : cases) EXPECT_EQ(gm_2d_point_on_line_f(a, b, c.p, c.tolerance), c.on) << c.p.v << "," << c.p.h;
    const gm_2d_point_type d0{0, 0}, d1{40, 40};
    // One step off the diagonal is about 0.7 pixels away and counts; {10, 30} is about 14 away and
    // does not.
    EXPECT_TRUE(gm_2d_point_on_line_f(d0, d1, {20, 21}, 1));
    EXPECT_FALSE(gm_2d_point_on_line_f(d0, d1, {10, 30}, 1));
    EXPECT_FALSE(gm_2d_point_on_line_f(d0, d1, {45, 45}, 1)); // outside the segment's box
    const gm_2d_point_type v0{0, 5}, v1{30, 5};
    EXPECT_TRUE(gm_2d_point_on_line_f(v0, v1, {15, 6}, 1));
    EXPECT_FALSE(gm_2d_point_on_line_f(v0, v1, {15, 7}, 1));
}

TEST_F(GraphicsPicking, PointInAndOnPolygon) {
    gm_2d_polygon_hndl square = polygon_of({{10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}});
    struct {
        gm_2d_point_type p;
        bool in;
    } cases[] = {
        {{20, 20}, true},  {{10, 20}, true}, {{20, 8}, true}, // 2 pixels outside an edge counts
        {{20, 7}, false},                                     // 3 outside the bounds
        {{33, 20}, false}, {{5, 5}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(gm_2d_point_in_polygon_f(c.p, square), c.in) << c.p.v << "," << c.p.h;
    EXPECT_TRUE(gm_2d_point_on_polygon_f({10, 20}, square, 1));
    EXPECT_FALSE(gm_2d_point_on_polygon_f({20, 20}, square, 1));
    // The square ends at 30: the first rectangle overlaps it from 25 to 30, the second starts one
    // pixel beyond it in both directions.
    const gm_2d_rect_type meets{25, 25, 40, 40}, apart{31, 31, 40, 40};
    EXPECT_TRUE(gm_2d_rect_in_polygon_f(&meets, square));
    EXPECT_FALSE(gm_2d_rect_in_polygon_f(&apart, square));

    // The closing edge is tested only when the polygon repeats its first point.
    gm_2d_polygon_hndl open = polygon_of({{10, 10}, {10, 30}, {30, 30}});
    // {20, 20} is the middle of the missing edge from {30, 30} back to {10, 10}, whereas {20, 30}
    // lies on the second edge, which is there.
    EXPECT_FALSE(gm_2d_point_on_polygon_f({20, 20}, open, 1));
    EXPECT_TRUE(gm_2d_point_on_polygon_f({20, 30}, open, 1));
    gm_2d_polygon_dispose(open);
    gm_2d_polygon_dispose(square);
}

TEST_F(GraphicsPicking, PolygonBlocks) {
    gm_2d_polygon_hndl p = polygon_of({{5, 5}, {5, 5}, {9, 2}, {9, 2}, {9, 2}, {1, 7}});
    // The size field counts bytes: 10 ahead of the points and 4 for each point, so 34 for six
    // points.
    EXPECT_EQ((*p)->size, 10 + 4 * 6);
    EXPECT_TRUE(
        ((*p)->bounds.top == 1 && (*p)->bounds.left == 2 && (*p)->bounds.bottom == 9 && (*p)->bounds.right == 7));
    // Runs of equal neighbours shrink to one point, leaving {5, 5}, {9, 2} and {1, 7}.
    gm_2d_polygon_compress(p);
    EXPECT_EQ(gm_2d_polygon_point_count_get_f(p), 3);
    EXPECT_EQ((*p)->points[1].h, 2);
    // The horizontal distance comes first: {1, 7} becomes v 0, h 17, and the left bound moves from
    // 2 to 12 with the points.
    gm_2d_polygon_offset(p, 10, -1);
    EXPECT_EQ((*p)->points[2].v, 0);
    EXPECT_EQ((*p)->bounds.left, 12);
    // A size field larger than the block is read only as far as the block goes.
    (*p)->size = 10 + 4 * 1000;
    // The field claims 1000 points, but the block still has room for the six it was created with,
    // since compressing did not shrink it.
    EXPECT_EQ(gm_2d_polygon_point_count_get_f(p), 6);
    // Brings the size back to the three valid points before the fill reads them.
    gm_2d_polygon_size_set(p, 3);
    gm_2d_polygon_fill(p);
    EXPECT_GT(cv->count(BLACK_PIXEL), 0);
    gm_2d_polygon_dispose(p);
    // Disposing of a null handle has to be accepted.
    gm_2d_polygon_dispose(gm_2d_polygon_hndl());

    gm_2d_polygon_hndl empty = gm_2d_polygon_create_f(0);
    (*empty)->bounds = {1, 2, 3, 4};
    gm_2d_polygon_rect_calc(empty);
    EXPECT_EQ((*empty)->bounds.right, 4); // no points: unchanged
    gm_2d_polygon_dispose(empty);
}

TEST_F(GraphicsPicking, PointSetsAndCircles) {
    const gm_2d_point_type points[] = {{5, 3}, {1, 9}, {5, 1}, {1, 9}, {8, 1}};
    // x is h and y is v: the smallest h, 1, occurs at indexes 2 and 4, and the lower index is
    // returned.
    EXPECT_EQ(gm_2d_index_min_x_get_f(points, 5), 2); // first of the ties
    EXPECT_EQ(gm_2d_index_max_x_get_f(points, 5), 1);
    EXPECT_EQ(gm_2d_index_min_y_get_f(points, 5), 1);
    EXPECT_EQ(gm_2d_index_max_y_get_f(points, 5), 4);
    // With no points the index is still 0, so a caller must check the count before using it.
    EXPECT_EQ(gm_2d_index_max_y_get_f(points, 0), 0);
    gm_2d_rect_type r{-1, -1, -1, -1};
    gm_2d_points_rect_calc(points, 0, &r);
    EXPECT_EQ(r.top, -1);
    gm_2d_points_rect_calc(points, 5, &r);
    // The far sides are the largest coordinates themselves, 8 and 9, with nothing added.
    EXPECT_TRUE((r.top == 1 && r.left == 1 && r.bottom == 8 && r.right == 9));
    // For radius 5 the squared limit is 25: offsets 3 and 4 give exactly 25, while 4 and 4 give
    // 32.
    const gm_2d_circle_type c{10, 10, 5};
    EXPECT_TRUE(gm_2d_point_in_circle({13, 14}, &c)); // exactly on the circle
    EXPECT_FALSE(gm_2d_point_in_circle({14, 14}, &c));
}

// Scripted mouse input through the headless screen.
class GraphicsTracking : public GraphicsTest {
protected:
    // The base fixture comes first, then the screen, then the events that are read through it.
    // Opening returns true on failure, hence ASSERT_FALSE. TearDown undoes the steps in reverse.
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 320, 240, "tracking"));
        he_events_initialize();
    }
    void TearDown() override {
        he_events_close();
        hs_screen_close();
        GraphicsTest::TearDown();
    }
    static void button(bool down, int x, int y, uint32_t tick) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        hs_headless_event_push(e, tick);
    }
    static void move(int x, int y, uint32_t tick) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        hs_headless_event_push(e, tick);
    }
    // The click that starts a drag, taken as the event loop would.
    static void press(int x, int y) {
        // The press is queued for the current tick and taken out at once, so the tracking call
        // starts with the button down and only the later events waiting.
        button(true, x, y, hs_ticks_f());
        EventRecord down{};
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 5, nullptr));
    }
};

TEST_F(GraphicsTracking, ClickVersusDrag) {
    press(20, 20);
    gm_2d_point_type end{};
    move(21, 21, hs_ticks_f() + 2);
    move(25, 20, hs_ticks_f() + 4);
    // The first move stays within 2 pixels of the start; the second is 5 away in h, which ends the
    // wait with 0 and reports that point. Running out of time gives 1 and a release gives 2.
    EXPECT_EQ(gm_mouse_still_down_and_not_moved_and_not_too_much_time_f({20, 20}, &end, 2, 2, 30), 0);
    EXPECT_TRUE((end.v == 20 && end.h == 25));
    EXPECT_EQ(gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(end, &end, 2, 2, 10), 1); // held
    button(false, 25, 20, hs_ticks_f() + 1);
    EXPECT_EQ(gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(end, &end, 2, 2, 10), 2);
    EXPECT_FALSE(gm_mouse_still_down_f());
}

TEST_F(GraphicsTracking, ImmediateReleaseEndsTheWaitWithTheReleasePoint) {
    press(40, 30);
    button(false, 40, 30, hs_ticks_f());
    gm_2d_point_type end{};
    // The release is at the starting point, so the wait must end on the button alone, without any
    // movement.
    EXPECT_FALSE(gm_mouse_change_wait({30, 40}, &end));
    EXPECT_TRUE((end.v == 30 && end.h == 40));
}

TEST_F(GraphicsTracking, RectangleDragIsPinnedToTheLimitAndKeepsItsSize) {
    press(15, 15);
    move(30, 20, hs_ticks_f() + 2);
    move(200, 20, hs_ticks_f() + 4);
    button(false, 200, 20, hs_ticks_f() + 6);
    gm_2d_rect_type rect{10, 10, 20, 30};
    const gm_2d_rect_type limit{0, 0, 48, 64}, area{0, 0, 240, 320};
    int calls = 0;
    // The counter travels through the reference pointer, since a lambda that captured it could not
    // be passed as a plain function pointer.
    auto count = [](const gm_2d_rect_type*, bool, void* reference) { ++*static_cast<int*>(reference); };
    const std::vector<uint32_t> before = cv->pixels();
    EXPECT_TRUE(gm_2d_rect_track_f(&rect, &limit, &area, {15, 15}, count, &calls));
    // The mouse moves 185 right and 5 down. The right side stops at the limit's 64, so the 20 wide
    // rectangle starts at 44, while the top goes freely from 10 to 15.
    EXPECT_TRUE((rect.left == 44 && rect.right == 64 && rect.top == 15 && rect.bottom == 25));
    EXPECT_GE(calls, 2);
    EXPECT_EQ(differing(cv->pixels(), before), 0); // every outline was taken away again
    // Pen mode and pattern belong to the port and must be as they were before the outlines were
    // drawn.
    EXPECT_EQ(hg_pen_mode_get(cv->port()), GM_MODE_COPY);
    EXPECT_EQ(hg_pen_pattern_get(cv->port()).rows[1], 0xFF);
}

TEST_F(GraphicsTracking, ReleaseOutsideTheAreaLeavesTheRectangle) {
    press(15, 15);
    move(40, 40, hs_ticks_f() + 2);
    button(false, 40, 40, hs_ticks_f() + 4);
    gm_2d_rect_type rect{10, 10, 20, 30};
    const gm_2d_rect_type limit{0, 0, 48, 64}, area{0, 0, 30, 30};
    // The release at {40, 40} is beyond the area, which ends at 30, so the result is false.
    // Passing no callback is allowed.
    EXPECT_FALSE(gm_2d_rect_track_f(&rect, &limit, &area, {15, 15}, nullptr, nullptr));
    EXPECT_TRUE((rect.left == 10 && rect.top == 10 && rect.right == 30));
    EXPECT_EQ(cv->count(WHITE_PIXEL), 64 * 48);
}

TEST_F(GraphicsTracking, PolygonDragMovesThePointsWithinTheLimit) {
    gm_2d_polygon_hndl p = polygon_of({{10, 10}, {10, 20}, {20, 15}, {10, 10}});
    press(12, 12);
    move(22, 12, hs_ticks_f() + 2);
    move(22, 200, hs_ticks_f() + 4);
    button(false, 22, 200, hs_ticks_f() + 6);
    const gm_2d_rect_type limit{0, 0, 40, 60}, area{0, 0, 240, 320};
    const std::vector<uint32_t> before = cv->pixels();
    EXPECT_TRUE(gm_2d_polygon_track_f(p, &limit, &area, {12, 12}, nullptr, nullptr));
    // The drag asks for 188 down, but the bottom starts at 20 and the limit is 40, so every point
    // moves down 20. The 10 to the right fit and are applied in full.
    EXPECT_EQ((*p)->bounds.bottom, 40);
    EXPECT_EQ((*p)->bounds.left, 20);
    EXPECT_EQ((*p)->points[2].v, 40);
    EXPECT_EQ(differing(cv->pixels(), before), 0);
    gm_2d_polygon_dispose(p);
}

} // namespace
