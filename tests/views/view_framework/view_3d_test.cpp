/*
 * Exercises a 3D view's state through its setters, mouse handlers and keys: the angles about x and
 * y, the origin whose third part is the zoom, the scroll ranges and the change kinds it announces.
 * A square of computable size stands in for real contents, so that fitting can be checked with
 * plain numbers. The fixture puts a fresh view of 360 by 135 pixels in the test window, and the
 * expected drag and wheel amounts follow from that size and the zoom range of 5000 to 32000.
 */
#include "view_framework/view_3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"
#include "views_fixture.h"

namespace {

// A 3D view whose contents are a square of side origin z / 50 x side_scale pixels, centred
// `offset` pixels right of the projection's origin; it records the change kinds it announces.
class square_view : public v3c_view_3d_class {
public:
    static square_view* make(ve_view_class* parent, gm_2d_rect_type r) {
        auto* view = new square_view;
        view->init_view_3d(parent, 1, 5, r.top, r.left, r.bottom, r.right, nullptr);
        EXPECT_FALSE(em_error_occurred_f());
        return view;
    }
    bool contents_bounds_get_f(uint8_t which, gm_2d_rect_type* rect) override {
        // The question is logged before it can be refused, so a test sees failed attempts as well
        // as answered ones.
        asked.push_back(which);
        if (which != measurable) return false;
        gm_2d_rect_type b{};
        bounds_get(&b);
        // The division comes first and is whole-numbered. At zoom 5000 with scale 1 the side is
        // 100; in the fixture's view with origin x 180 the centre is h 200, v 87, which gives the
        // rectangle {37, 150, 137, 250}.
        const int32_t side = origin_get_f(2) / 50 * side_scale;
        const int32_t centre_h = b.left + origin_get_f(0) + offset;
        const int32_t centre_v = (b.top + b.bottom) / 2;
        *rect = {int16_t(centre_v - side / 2), int16_t(centre_h - side / 2), int16_t(centre_v + side / 2),
                 int16_t(centre_h + side / 2)};
        return true;
    }
    void view_changed(ve_view_class* sender, intptr_t kind) override {
        // Recorded first and then passed on, so the view's own handling of the change still takes
        // place.
        kinds.push_back(int32_t(kind));
        v3c_view_3d_class::view_changed(sender, kind);
    }
    std::vector<uint8_t> asked;
    std::vector<int32_t> kinds;
    // The one value of `which` that gets an answer; any other makes contents_bounds_get_f return
    // false.
    uint8_t measurable = 0;
    int32_t offset = 0;
    // Zero makes contents without extent, and a large value makes contents far bigger than the
    // view.
    int32_t side_scale = 1;
};

// A zoom bar: an item of kind 10 that offers its zoom range.
class range_bar : public vic_view_item_class, public v3c_zoom_limits_intf {
public:
    static range_bar* make(ve_view_class* parent, int32_t low, int32_t high) {
        auto* bar = new range_bar;
        EXPECT_FALSE(bar->init_view_item_e(parent, 2, V3C_ZOOM_BAR_KIND, 0, 0, 10, 10, 0, nullptr));
        bar->low = low;
        bar->high = high;
        return bar;
    }
    int32_t min_get_f() override { return low; }
    int32_t max_get_f() override { return high; }
    int32_t low = 0, high = 0;
};

class View3d : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The matrix stack is set up before the view is made and cleaned up after the base
        // teardown, so it is there for as long as the fixture uses the view.
        um_initialize();
        view_ = square_view::make(win_, {20, 20, 155, 380}); // 360 wide, 135 high
    }
    void TearDown() override {
        WindowTest::TearDown();
        um_cleanup();
    }
    void angles(float x, float y) {
        // rotate_set takes the angle first and the axis second: 0 is x, 1 is y.
        view_->rotate_set(x, 0);
        view_->rotate_set(y, 1);
    }
    void expect_angles(float x, float y, const char* why) {
        // Compared exactly, not within a tolerance, so this suits angles that are stored and
        // restored unchanged.
        EXPECT_EQ(view_->rotate_get_f(0), x) << why;
        EXPECT_EQ(view_->rotate_get_f(1), y) << why;
    }
    // The view's mouse handlers at (h, v).
    int32_t right_down(int16_t h, int16_t v) {
        const gm_2d_point_type p{v, h};
        return view_->mouse_right_down_f(&p, 0, 0);
    }
    int32_t right_move(int16_t h, int16_t v) {
        const gm_2d_point_type p{v, h};
        return view_->mouse_right_move_f(&p, 0, 0);
    }
    int32_t wheel(int16_t lines, bool horizontal) {
        const gm_2d_point_type p{80, 100};
        return view_->mouse_wheel_move_f(&p, 0, 0, lines, horizontal);
    }

    square_view* view_ = nullptr;
};

TEST_F(View3d, StartsCentredAtTheSmallestZoomWithoutRotation) {
    // Half of the 360-pixel width. The origin counts from the view's left edge, not from the
    // window's.
    EXPECT_EQ(view_->origin_get_f(0), 180);
    EXPECT_EQ(view_->origin_get_f(1), 0);
    EXPECT_EQ(view_->origin_get_f(2), 5000);
    EXPECT_EQ(view_->min_zoom_get_f(), 5000);
    EXPECT_EQ(view_->max_zoom_get_f(), 32000);
    EXPECT_EQ(view_->simple_view_get_f(), SV3_VIEW_FRONT);
    EXPECT_FLOAT_EQ(view_->zoom_to_fit_ratio_get_f(), 0.7f);
}

TEST_F(View3d, AnglesBeyondATurnAreReducedKeepingTheirSign) {
    struct {
        float in, out;
    } const cases[] = {{-90, -90}, {450, 90}, {360, 360}, {-450, -90}, {720, 0}, {0, 0}, {359.5f, 359.5f}};
    for (const auto& c : cases) {
        view_->rotate_set(c.in, 0);
        EXPECT_FLOAT_EQ(view_->rotate_get_f(0), c.out) << c.in;
    }
    view_->rotate_set(-90, 1);
    EXPECT_EQ(view_->rotate_get_f(1), -90);
    view_->rotate_set(12, 7);
    EXPECT_EQ(view_->rotate_get_f(7), 0) << "no such axis";
    angles(360, 0);
    EXPECT_EQ(view_->simple_view_get_f(), SV3_VIEW_FREE) << "360 is not the front view";
}

TEST_F(View3d, SimpleViewsAreMatchedExactlyAndNamed) {
    struct {
        float x, y;
        int16_t view;
    } const cases[] = {{0, 0, 0},   {0, 90, 1}, {-90, 0, 2},     {0, 180, 3},
                       {0, -90, 4}, {90, 0, 5}, {0, 90.001f, 6}, {90, 90, 6}};
    // The match has no tolerance: 90.001 about y already counts as view 6, the free one, and so
    // does the pair 90, 90, which belongs to no simple view.
    for (const auto& c : cases) {
        angles(c.x, c.y);
        EXPECT_EQ(view_->simple_view_get_f(), c.view) << c.x << "," << c.y;
    }
    // Starting from 1 shows that the call writes all three angles: view 6 has no orientation of
    // its own and yields zeros.
    float x = 1, y = 1, z = 1;
    sv3_simple_view_3d_to_degrees(6, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0);
    char name[256];
    EXPECT_FALSE(sv3_simple_view_3d_name_get_e(SV3_VIEW_TOP, name));
    EXPECT_STREQ(name, "Top");
    // An unknown view reports an error and still empties the name, so the caller is not left with
    // the previous "Top". The reset below keeps this expected error from lingering.
    EXPECT_TRUE(sv3_simple_view_3d_name_get_e(40, name));
    EXPECT_STREQ(name, "");
    em_error_reset();
}

TEST_F(View3d, ChoosingTheShownSimpleViewAgainRestoresTheFreeOrientation) {
    const auto key = [&](int32_t c) { EXPECT_FALSE(view_->key(c, c, 0, 0)); };
    // R leaves a free orientation, so 30, 40 is saved. F then leaves a simple view, which must not
    // overwrite the saved angles, or the second F, pressed with the front view already shown,
    // would bring back 0, 90 instead of 30, 40.
    angles(30, 40);
    key('R');
    expect_angles(0, 90, "R shows view 1");
    key('F');
    expect_angles(0, 0, "F from view 1 saves nothing");
    key('f');
    expect_angles(30, 40, "F again: the orientation R left");

    key('F');
    key('F');
    expect_angles(30, 40, "F twice from free: there and back");

    key('R');
    // From a simple view this key goes to 0, 0 and not to the saved 30, 40; only from a free
    // orientation does it restore what last_rotate_set or an earlier key saved.
    key(V3C_KEY_FREE_VIEW);
    expect_angles(0, 0, "the free key from a simple view");
    angles(10, 20);
    view_->last_rotate_set(5, 0);
    view_->last_rotate_set(6, 1);
    key(V3C_KEY_FREE_VIEW_2);
    expect_angles(5, 6, "the free key from a free orientation restores the saved one");
}

TEST_F(View3d, TheViewMatrixIsTheRotationsInFixedPoint) {
    int16_t m[4][4];
    // Filled with a pattern first, so an element that view_matrix_get failed to write would show
    // up in the comparison, zeros included.
    std::memset(m, 0xde, sizeof m);
    view_->view_matrix_get(m);
    // 16384, or 2 to the 14th, stands for 1.0.
    const int16_t identity[4][4] = {{16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, 16384, 0}, {0, 0, 0, 16384}};
    EXPECT_EQ(std::memcmp(m, identity, sizeof m), 0);

    angles(0, 90);
    view_->view_matrix_get(m);
    // The sine of 90 degrees comes out one unit short of 16384. The comparison is exact, so a
    // change in how the conversion rounds would fail here.
    const int16_t row0[4] = {0, 0, -16383, 0}, row2[4] = {16383, 0, 0, 0};
    EXPECT_EQ(std::memcmp(m[0], row0, sizeof row0), 0) << m[0][0] << " " << m[0][1] << " " << m[0][2];
    EXPECT_EQ(std::memcmp(m[2], row2, sizeof row2), 0) << m[2][0] << " " << m[2][1] << " " << m[2][2];

    // Being current sets up the matrix stack and the projection from the view.
    int16_t top[4][4];
    // The stack's top and the projection's origin are read before the pop, while the view is still
    // current. The origin is then in window coordinates: the view's left edge 20 plus its own 180,
    // and its top edge 20 plus 0.
    view_->current_view_push_set();
    um_get(top);
    gm_3d_point_type origin{};
    gm_3d_view_origin_point_get(&origin);
    ve_view_class::current_view_pop();
    EXPECT_EQ(top[0][0], 0) << "rotated 90 degrees about y";
    EXPECT_EQ(origin.x, 20 + 180);
    EXPECT_EQ(origin.y, 20);
    EXPECT_EQ(origin.z, 5000);
}

TEST_F(View3d, TheZoomKeepsToItsLimitsOrToThoseOfAnAttachedZoomBar) {
    view_->origin_set(40000, 2);
    EXPECT_EQ(view_->origin_get_f(2), 32000);
    view_->origin_set(-5, 2);
    EXPECT_EQ(view_->origin_get_f(2), 5000);
    view_->origin_set(-5, 0);
    EXPECT_EQ(view_->origin_get_f(0), -5) << "x and y are not limited";

    // The bar's range is lower than the default at both ends, so reaching 1000 and stopping at
    // 20000 shows that both limits were replaced. After the dispose the view must not ask the bar
    // again, yet 500 still ends at 1000.
    range_bar* bar = range_bar::make(win_, 1000, 20000);
    ASSERT_FALSE(view_->control_add_e(bar));
    view_->origin_set(40000, 2);
    EXPECT_EQ(view_->origin_get_f(2), 20000);
    view_->origin_set(500, 2);
    EXPECT_EQ(view_->origin_get_f(2), 1000);
    bar->dispose();
    view_->origin_set(500, 2);
    EXPECT_EQ(view_->origin_get_f(2), 1000) << "the bar's limits stay after it went";
}

TEST_F(View3d, RightDragsAndTheWheelZoomAcrossTheRangeOverTheViewsHeight) {
    view_->origin_set(10000, 2);
    EXPECT_EQ(right_down(100, 80), VE_MOUSE_CAPTURED);
    // The whole range of 32000 - 5000 is spread over the view's height, so a view of another
    // height would zoom at another rate.
    EXPECT_FLOAT_EQ(view_->zoom_per_pixel_get_f(), 200.0f) << "27000 over 135 pixels";
    EXPECT_EQ(right_move(100, 79), VE_MOUSE_CAPTURED);
    EXPECT_EQ(view_->origin_get_f(2), 10200) << "one pixel up";
    // From v 79 to 81 is two pixels down, 10200 - 2 x 200 = 9800; the 40 pixels moved sideways add
    // nothing.
    right_move(140, 81);
    EXPECT_EQ(view_->origin_get_f(2), 9800) << "two pixels down; across counts for nothing";

    wheel(3, false);
    // Each line counts as one pixel of drag: 9800 - 3 x 200. A horizontal wheel is left unhandled
    // and the zoom stays put.
    EXPECT_EQ(view_->origin_get_f(2), 9200);
    EXPECT_EQ(wheel(3, true), VE_MOUSE_NOT_HANDLED);
    EXPECT_EQ(view_->origin_get_f(2), 9200);
}

TEST_F(View3d, MiddleDragsTurnTheView) {
    gm_2d_point_type p{80, 100};
    EXPECT_EQ(view_->mouse_mid_down_f(&p, 0, 0), VE_MOUSE_CAPTURED);
    p = {80, 110};
    // Cleared after the button press, so only the change announced by the move is compared.
    view_->kinds.clear();
    view_->mouse_mid_move_f(&p, 0, 1);
    // A full turn is spread over the view's width, here 360 pixels, so ten pixels make ten
    // degrees. Sideways movement turns about y and vertical movement about x, where 27 / 135 x 360
    // gives 72.
    EXPECT_FLOAT_EQ(view_->rotate_get_f(1), -10.0f) << "ten pixels right of 360";
    EXPECT_EQ(view_->rotate_get_f(0), 0);
    EXPECT_EQ(view_->kinds, std::vector<int32_t>{V3C_CHANGE_ROTATION});
    p = {107, 110};
    view_->mouse_mid_move_f(&p, 0, 2);
    EXPECT_FLOAT_EQ(view_->rotate_get_f(0), -72.0f) << "27 of 135 pixels down";
}

TEST_F(View3d, PansMoveTheOriginOrTheScrollValues) {
    // The origin moves against the pan: 180 - 7 = 173 across and 0 + 3 = 3 down.
    view_->pan(7, -3);
    EXPECT_EQ(view_->origin_get_f(0), 180 - 7);
    EXPECT_EQ(view_->origin_get_f(1), 3);

    // Once an axis has scroll info, a pan goes to its scroll value and leaves the origin alone: 0
    // + 15 is held to 10, while y still moves by origin from 3 to 1.
    ASSERT_FALSE(view_->scroll_initialize_e(-1, VIC_AXIS_HORIZONTAL, 0, 0, 0, 0, -10, 10, 0, 1));
    view_->pan(15, 2);
    EXPECT_EQ(view_->scroll_value_get_f(VIC_AXIS_HORIZONTAL), 10) << "within the range";
    EXPECT_EQ(view_->origin_get_f(0), 180 - 7);
    EXPECT_EQ(view_->origin_get_f(1), 1) << "the vertical axis has no scroll info";

    view_->kinds.clear();
    EXPECT_FALSE(view_->key('.', '.', 0, 0));
    // The key pans by 5 along the scroll axis, from 10 back to 5, and is announced as one pan.
    EXPECT_EQ(view_->scroll_value_get_f(VIC_AXIS_HORIZONTAL), 5);
    EXPECT_EQ(view_->kinds, std::vector<int32_t>{V3C_CHANGE_PAN});
}

TEST_F(View3d, TheScrollRangesFollowTheZoomFromThoseRecordedFirst) {
    ASSERT_FALSE(view_->scroll_initialize_e(-1, VIC_AXIS_HORIZONTAL, 0, 0, 0, 0, -100, 100, 0, 1));
    ASSERT_FALSE(view_->scroll_initialize_e(-1, VIC_AXIS_VERTICAL, 0, 0, 0, 0, -40, 60, 0, 1));
    // The ranges are scaled by (zoom - 5000) / 27000 and are brought up to date by origin_changed,
    // which the test calls after setting the zoom.
    view_->origin_set(32000, 2);
    view_->origin_changed();
    EXPECT_EQ(view_->scroll_min_get_f(VIC_AXIS_HORIZONTAL), -100);
    EXPECT_EQ(view_->scroll_max_get_f(VIC_AXIS_HORIZONTAL), 100) << "the full range at the largest zoom";
    EXPECT_EQ(view_->scroll_max_get_f(VIC_AXIS_VERTICAL), 60);

    // Zoom 18500 is halfway, so -40 to 60 becomes -20 to 30. Scaling starts from the recorded
    // ranges and not from the current ones; otherwise a range that had shrunk to 0 at the smallest
    // zoom could never grow again.
    view_->origin_set(5000 + 27000 / 2, 2);
    view_->origin_changed();
    EXPECT_EQ(view_->scroll_min_get_f(VIC_AXIS_HORIZONTAL), -50);
    EXPECT_EQ(view_->scroll_max_get_f(VIC_AXIS_HORIZONTAL), 50);
    EXPECT_EQ(view_->scroll_min_get_f(VIC_AXIS_VERTICAL), -20);
    EXPECT_EQ(view_->scroll_max_get_f(VIC_AXIS_VERTICAL), 30);

    view_->origin_set(5000, 2);
    view_->kinds.clear();
    view_->origin_changed();
    for (int16_t axis : {VIC_AXIS_HORIZONTAL, VIC_AXIS_VERTICAL}) {
        EXPECT_EQ(view_->scroll_min_get_f(axis), 0);
        EXPECT_EQ(view_->scroll_max_get_f(axis), 0);
    }
    // Both axes collapse to 0, yet just one change is announced.
    EXPECT_EQ(view_->kinds, std::vector<int32_t>{V3C_CHANGE_ZOOM});
}

TEST_F(View3d, ZoomToFitFillsTheRatioAndCentres) {
    view_->offset = 40;
    view_->origin_set(10000, 2);
    ASSERT_TRUE(view_->zoom_to_fit_f(0));
    // The square (side z / 50) fills 0.7 of the 135-pixel height: z about 4725 -> the minimum.
    EXPECT_EQ(view_->origin_get_f(2), 5000);
    // The square's centre lies 40 right of the origin, so an origin of 140 puts it at 180, the
    // middle of the view.
    EXPECT_EQ(view_->origin_get_f(0), 180 - 40) << "panned to the centre";

    // A side of 0 gives no size to work a zoom from, so 20000 must come through untouched.
    view_->side_scale = 0;
    view_->origin_set(20000, 2);
    ASSERT_TRUE(view_->zoom_to_fit_f(0)) << "contents without extent are centred, not zoomed";
    EXPECT_EQ(view_->origin_get_f(2), 20000);

    // The side is 6000 / 50 x 110 = 13200 pixels at first and still 11000 at zoom 5000, so even
    // the smallest zoom cannot make it fit.
    view_->side_scale = 110;
    view_->origin_set(6000, 2);
    view_->asked.clear();
    ASSERT_TRUE(view_->zoom_to_fit_f(0));
    EXPECT_EQ(view_->asked.size(), 3u) << "too large: measured again at zoom 5000";

    // Kind 0 is asked first and refused, then kind 2 answers. Kind 1 has no such fallback: it is
    // asked once and the fit fails.
    view_->measurable = 2;
    view_->asked.clear();
    EXPECT_TRUE(view_->zoom_to_fit_f(0));
    EXPECT_EQ(view_->asked.front(), 0);
    EXPECT_EQ(view_->asked[1], 2) << "0 falls back to 2";
    view_->asked.clear();
    EXPECT_FALSE(view_->zoom_to_fit_f(1));
    EXPECT_EQ(view_->asked, std::vector<uint8_t>{1});
}

TEST_F(View3d, KeysNudgeZoomAndTurnTheView) {
    view_->origin_set(10000, 2);
    struct {
        int32_t key;
        int32_t z;
        float x, y;
    } const cases[] = {{'Z', 10100, 0, 0}, {'x', 10000, 0, 0}, {'C', 10000, 1, 0}, {'v', 10000, 0, 0},
                       {'B', 10000, 0, 1}, {'n', 10000, 0, 0}, {'q', 10000, 0, 0}};
    // The view is not reset between cases, so each pair of keys undoes itself: Z adds 100 to the
    // zoom and x takes it off, C and v turn about x by one degree and back, B and n do so about y.
    // Either letter case works, and q changes and announces nothing.
    for (const auto& c : cases) {
        view_->kinds.clear();
        view_->key(c.key, c.key, 0, 0);
        EXPECT_EQ(view_->origin_get_f(2), c.z) << char(c.key);
        EXPECT_EQ(view_->rotate_get_f(0), c.x) << char(c.key);
        EXPECT_EQ(view_->rotate_get_f(1), c.y) << char(c.key);
        EXPECT_EQ(view_->kinds.size(), c.key == 'q' ? 0u : 1u) << char(c.key);
    }
    // A key must leave no view pushed as current, or whatever drew next would use this view's
    // projection.
    EXPECT_EQ(ve_view_class::current_view_depth_get_f(), 0);
}

} // namespace
