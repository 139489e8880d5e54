/*
 * Checks two controls that belong to a skeleton view: the strip of three side views and the twist
 * axis control. The fixture makes a figure, a posed view of it as the owner, and strips registered
 * with that owner. Clicks on a control change the owner's rotation or its joint's axis, and the
 * owner's change notices make the control redraw or take over new axes. Results are read from the
 * owner, from the window's invalid area and from the pixels drawn. Points are written with the
 * vertical coordinate first, and rectangles as top, left, bottom, right.
 */
#include "figure_drawing/orthogonal_view.h"

#include <gtest/gtest.h>

#include "view_framework/twist_axis_control.h"
#include "view_framework/view_windows.h"
#include "controls_fixture.h"
#include "skeleton_view_fixture.h"
#include "support/matrix_stack_suite.h"

namespace {

class SideViews : public MatrixStackSuite<ControlsTest> {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The figure has to exist before the owner, which is built from it.
        figure_ = blocky_figure_make();
        owner_ = posed_skeleton_view::make(panel_, 1, {10, 10, 110, 310}, figure_);
    }
    void TearDown() override {
        // The redraw test installs a function that breaks off drawing; taking it out here keeps it
        // from reaching later tests, even when an assertion ends the test early. The skeleton goes
        // last, after the views that show it.
        vw_view_window_interupt_redraw_function_set(nullptr);
        ControlsTest::TearDown();
        sk_skeleton_hndl_dispose(figure_);
    }
    orv_orthogonal_view* strip(gm_2d_rect_type r) {
        orv_orthogonal_view* s = orv_orthogonal_view::create_orthogonal_view_f(panel_, 2, ORV_ITEM_KIND, r.top, r.left,
                                                                               r.bottom, r.right, "");
        EXPECT_NE(s, nullptr);
        // Registers the strip with the skeleton view whose rotation its buttons read and set. A
        // new owner needs this call again, as the redraw test does.
        EXPECT_FALSE(owner_->control_add_e(s));
        return s;
    }
    uint32_t pixel(int h, int v) const {
        const hs_surface* s = hs_window_content_surface_get_f(host(w_));
        // The stride is in bytes and a pixel takes four, hence the division. The mask drops the
        // top byte so that only the colour is compared.
        return reinterpret_cast<const uint32_t*>(s->pixels)[size_t(v) * size_t(s->stride / 4) + size_t(h)] & 0xFFFFFFu;
    }
    // Pixels of the figure in the lower two thirds of a rectangle (the name is at the top).
    int figure_pixels(gm_2d_rect_type r) const {
        // For the button {120, 10, 220, 110} this counts rows 153 to 217 and columns 12 to 107,
        // which leaves out the name above and the frame around it.
        int n = 0;
        for (int v = r.top + (r.bottom - r.top) / 3; v < r.bottom - 2; ++v)
            for (int h = r.left + 2; h < r.right - 2; ++h) n += figure_ink(pixel(h, v));
        return n;
    }
    // Draws at once within the strip's view port, without waiting for the window's update.
    void draw(orv_orthogonal_view* s) {
        vi_in_view_port(s, [&] { s->draw(); });
    }
    void expect_rotation(float x, float y, const char* what) const {
        EXPECT_FLOAT_EQ(owner_->rotate_get_f(0), x) << what;
        EXPECT_FLOAT_EQ(owner_->rotate_get_f(1), y) << what;
    }

    SK_SKELETON_HNDL figure_{};
    posed_skeleton_view* owner_ = nullptr;
};

TEST_F(SideViews, TheStripLiesAlongItsLongerSideInThirds) {
    struct {
        gm_2d_rect_type bounds;
        bool horizontal;
        int16_t size;
    } cases[] = {
        {{120, 10, 220, 310}, true, 100},  // 300 wide, 100 high
        {{120, 10, 420, 110}, false, 100}, // 100 wide, 300 high
        {{120, 10, 220, 110}, false, 33},  // square: one above the other
        {{120, 10, 121, 12}, true, 0},     // 2 wide, 1 high: too small
    };
    // The size is a third of the longer side in whole numbers: 300 / 3 = 100, 100 / 3 = 33 and 2 /
    // 3 = 0. Only a strip wider than it is high lies flat, so a square one stands upright.
    for (const auto& c : cases) {
        orv_orthogonal_view* s = strip(c.bounds);
        EXPECT_EQ(s->horizontal_get_f(), c.horizontal) << c.bounds.right - c.bounds.left;
        EXPECT_EQ(s->button_size_get_f(), c.size) << c.bounds.right - c.bounds.left;
        s->dispose();
    }
    orv_orthogonal_view* tiny = strip({120, 10, 121, 12});
    // Row 120 and column 11 lie inside the tiny strip, so the click is refused for its size and
    // not for its place.
    const gm_2d_point_type in_it{120, 11};
    EXPECT_FALSE(tiny->click_f(&in_it, 0, 0)) << "too small a strip ignores clicks";
    expect_rotation(0, 0, "nothing changed");
}

TEST_F(SideViews, ClicksToggleTheSimpleViewsAndTheShownViewsButtonLeadsBackToTheFreeOne) {
    orv_orthogonal_view* s = strip({120, 10, 220, 310});
    // Turns the owner to a free orientation that matches none of the three simple views, so that
    // saving it and coming back to it can be told apart from them.
    owner_->rotate_set(30, 0);
    owner_->rotate_set(40, 1);
    const gm_2d_point_type first{170, 60}, middle{170, 160}, last{170, 260};

    EXPECT_TRUE(s->click_f(&middle, 0, 0));
    expect_rotation(0, 90, "the middle button shows view 1");
    EXPECT_FLOAT_EQ(owner_->last_rotate_get_f(0), 30) << "leaving the free orientation saves it";
    EXPECT_FLOAT_EQ(owner_->last_rotate_get_f(1), 40);

    // Going from one simple view to another must leave the saved 30 and 40 alone; saving here
    // would store 0 and 90, and the way back to the free orientation would be lost.
    EXPECT_TRUE(s->click_f(&first, 0, 0));
    expect_rotation(0, 0, "the first button shows view 0");
    EXPECT_FLOAT_EQ(owner_->last_rotate_get_f(0), 30) << "a simple view saves nothing";

    EXPECT_TRUE(s->click_f(&last, 0, 0));
    expect_rotation(-90, 0, "the last button shows view 2");
    EXPECT_TRUE(s->click_f(&last, 0, 0));
    expect_rotation(30, 40, "the shown view's button returns to the free orientation");

    // Vertical: the buttons count from the top.
    s->bound_relative_change(120, 10, 420, 110);
    // The strip is now 300 high, so its buttons start at 120, 220 and 320; row 280 falls in the
    // second one.
    const gm_2d_point_type second_down{280, 60};
    EXPECT_TRUE(s->click_f(&second_down, 0, 0));
    expect_rotation(0, 90, "the second button from the top");
}

TEST_F(SideViews, EachButtonShowsTheFigureAndAnInterruptedRedrawLeavesTheRestEmpty) {
    orv_orthogonal_view* s = strip({120, 10, 220, 310});
    const gm_2d_rect_type buttons[] = {{120, 10, 220, 110}, {120, 110, 220, 210}, {120, 210, 220, 310}};
    draw(s);
    for (const auto& b : buttons) EXPECT_GT(figure_pixels(b), 50) << b.left;

    // Without a pose nothing is drawn, not even the buttons.
    validate(w_);
    // Wipes the figures drawn above, since their pixels would otherwise be counted as drawn
    // without a pose.
    vi_in_view_port(s, [&] { s->clear(nullptr); });
    SK_SKELETON_HNDL kept = figure_;
    // The owner is replaced by one with a null skeleton while the strip stays, so the strip has to
    // be added to the new owner. The figure's handle is kept to build the third owner from and for
    // TearDown to dispose.
    owner_->dispose();
    owner_ = posed_skeleton_view::make(panel_, 1, {10, 10, 110, 310}, SK_SKELETON_HNDL());
    owner_->control_add_e(s);
    draw(s);
    for (const auto& b : buttons) EXPECT_EQ(figure_pixels(b), 0) << b.left;
    owner_->dispose();
    owner_ = posed_skeleton_view::make(panel_, 1, {10, 10, 110, 310}, kept);
    owner_->control_add_e(s);

    // The redraw stops when asked after the first figure.
    static int asked;
    asked = 0;
    // The callback is a plain function pointer, so the lambda cannot capture; the static counter
    // gets round that. It answers no the first time and yes from the second, which lets one figure
    // through.
    vw_view_window_interupt_redraw_function_set([]() -> uint8_t { return ++asked > 1; });
    vi_in_view_port(s, [&] { s->clear(nullptr); });
    draw(s);
    EXPECT_GT(figure_pixels(buttons[0]), 50);
    EXPECT_EQ(figure_pixels(buttons[1]), 0);
    EXPECT_EQ(figure_pixels(buttons[2]), 0);
}

TEST_F(SideViews, TheStripRedrawsWhenItsSkeletonViewTurnsOrItsPoseChanges) {
    orv_orthogonal_view* s = strip({120, 10, 220, 310});
    validate(w_);
    // Each notice is sent to a window with nothing invalid, so the area found afterwards comes
    // from that notice alone.
    s->owner_items_view_changed(V3C_CHANGE_ZOOM);
    EXPECT_EQ(invalid_bounds(w_), (gm_2d_rect_type{0, 0, 0, 0})) << "a zoom changes nothing shown";
    s->owner_items_view_changed(V3C_CHANGE_ROTATION);
    EXPECT_EQ(invalid_bounds(w_), (gm_2d_rect_type{120, 10, 220, 310}));
    validate(w_);
    s->owner_items_contents_changed(0);
    EXPECT_EQ(invalid_bounds(w_), (gm_2d_rect_type{120, 10, 220, 310}));
}

TEST_F(SideViews, TheTwistAxisControlFollowsItsJointAndSetsItsAxis) {
    tac_twist_axis_control* control =
        tac_twist_axis_control::twist_axis_control_create_f(panel_, 5, 220, 10, 251, 50, "Twist", "Axis", owner_);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->owner_item_get_f(), owner_);
    EXPECT_EQ(control->text_size_get(), 1) << "40 wide and 31 high";
    tam_twist_axis_menu_class* menu = control->twist_axis_menu_get_f();
    ASSERT_NE(menu, nullptr);
    // The menu's items are 3 smaller than the control each way: 40 - 3 = 37 wide and 31 - 3 = 28
    // high.
    EXPECT_EQ(menu->item_width_get_f(1), 37);
    EXPECT_EQ(menu->item_height_get_f(1), 28);
    EXPECT_EQ(control->value_get_f(), 1);

    // The joint gets a different turn before each kind of notice (1, 2 and 0.5), so a match shows
    // that the notice itself fetched the new orientation.
    qt_rotatez(&owner_->joint_orientation, 1.0f);
    control->owner_items_view_changed(V3C_CHANGE_ZOOM);
    quaternion held{};
    menu->transforms_get(&held);
    EXPECT_FLOAT_EQ(held.w, 1.0f) << "a zoom leaves the axes as they were";
    control->owner_items_view_changed(V3C_CHANGE_ROTATION);
    menu->transforms_get(&held);
    EXPECT_FLOAT_EQ(held.w, owner_->joint_orientation.w);
    qt_rotatez(&owner_->joint_orientation, 2.0f);
    control->owner_items_selection_changed(0);
    menu->transforms_get(&held);
    EXPECT_FLOAT_EQ(held.w, owner_->joint_orientation.w);
    qt_rotatez(&owner_->joint_orientation, 0.5f);
    control->owner_items_contents_changed(0);
    menu->transforms_get(&held);
    EXPECT_FLOAT_EQ(held.w, owner_->joint_orientation.w);

    // Item 4 (-x), chosen from the popped-up menu, becomes the joint's axis 3.
    const gm_2d_point_type at = global(20, 230);
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, at.h, at.v), hs_ticks_f());
    EventRecord down{};
    // Takes the press off the queue, as the event loop would before passing on a click. The move
    // and the release queued next are left for the menu to find.
    ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 5, nullptr));
    // The popped-up items begin at 221 and are 28 high, so the middle of the fourth is 221 + 84 +
    // 14 = 319.
    const gm_2d_point_type item_4 = global(20, int16_t(221 + 3 * 28 + 14));
    // The menu follows the mouse inside click_f, so the move and the release have to be queued
    // beforehand, with later times than the press.
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEMOTION, item_4.h, item_4.v), hs_ticks_f() + 2);
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, item_4.h, item_4.v), hs_ticks_f() + 4);
    const gm_2d_point_type local{230, 20};
    EXPECT_TRUE(control->click_f(&local, 0, 0));
    EXPECT_EQ(control->value_get_f(), 4);
    // Menu items count from 1 and the joint's axes from 0, so item 4 is stored as axis 3.
    EXPECT_EQ(owner_->axes_set, std::vector<std::string>{"5:3"});

    // The id is read while the control still exists, because it is needed after the dispose to
    // look the menu up.
    const int16_t menu_id = control->menu_id_get_f();
    control->dispose();
    EXPECT_EQ(mn_menu_ref_get_f(menu_id), nullptr) << "the control's menu goes with it";
}

} // namespace
