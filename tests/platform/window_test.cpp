/*
 * Tests the window manager on the headless screen: slot allocation, placement, frames, stacking
 * order, highlighting, menu rebuild requests, the port stack and mouse tracking. Windows are
 * created in numbered slots, and results are read back through the window manager or from the host
 * window behind a slot. Mouse tests queue their events first and then call the tracking function
 * that consumes them. Rectangles are written top, left, bottom, right and points v before h,
 * whereas the move and size calls take the horizontal value first.
 */
#include "platform/window.h"

#include <vector>

#include "platform/menu.h"

#include "window_fixture.h"

namespace {

using Windows = WindowFixture;

// Gives all zeros for an empty slot, since the call leaves the rectangle as it was.
gm_2d_rect_type screen_rect(int16_t slot) {
    gm_2d_rect_type r{};
    wm_window_screen_rect_get(slot, &r);
    return r;
}

bool same(const gm_2d_rect_type& a, const gm_2d_rect_type& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(Windows, SeventyFirstWindowIsRefused) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    // Slots are handed out from 0 upwards, so the returned slot equals the loop counter until all
    // are taken.
    for (int16_t i = 0; i < WM_WINDOW_COUNT; ++i) ASSERT_EQ(wm_window_create_f(&r, "w", 1, 0, i, 0), i);
    EXPECT_FALSE(em_error_occurred_f());
    // A full table gives -1 and records an error, which is read back below.
    EXPECT_EQ(wm_window_create_f(&r, "w", 1, 0, 99, 0), -1);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, WM_ERROR_NO_SLOT);
    EXPECT_EQ(manager, EM_MANAGER_WINDOW);
    // Clears the recorded error before the next part.
    em_error_reset();
    wm_window_dispose(17); // a freed slot is the next one used
    EXPECT_EQ(wm_window_create_f(&r, "w", 1, 0, 5, 0), 17);
    EXPECT_EQ(wm_view_window_id_get_f(17), 5);
}

TEST_F(Windows, EmptyAndOutOfRangeSlotsAreIgnored) {
    // Covers both ends of the valid range, 0 and 69, with no window in them, and the first value
    // outside on either side.
    for (int16_t slot : {int16_t(-1), int16_t(0), int16_t(69), int16_t(70)}) {
        EXPECT_EQ(wm_window_ptr_get_f(slot), nullptr);
        EXPECT_EQ(wm_view_window_id_get_f(slot), -1);
        // Passing -1 asks for the front window, and with no windows that is -1 as well.
        EXPECT_EQ(wm_window_next_get_f(slot), -1);
        // Recognizable values, to show that the call writes nothing.
        gm_2d_rect_type r{1, 2, 3, 4};
        wm_window_screen_rect_get(slot, &r);
        EXPECT_TRUE(same(r, {1, 2, 3, 4}));
        wm_window_move(slot, 10, 10);
        wm_window_show(slot);
        wm_window_select(slot, -1);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

struct placement_case {
    const char* name;
    gm_2d_rect_type asked;
    gm_2d_rect_type placed;
};

// The first five cases keep the asked size and at most shift the window, as in {30, 100, 200,
// 400}, which moves down 10 and stays 170 high. The last two cut one dimension: 768 - 20 = 748
// high gives a bottom of 50 + 748 = 798, and 1024 wide gives a right edge of 10 + 1024 = 1034.
TEST_F(Windows, PlacementKeepsTheTitleBarOnTheScreen) {
    // The screen is 1024 x 768 with the menu bar's 20 pixels above the available area.
    const placement_case cases[] = {
        {"inside stays", {100, 100, 300, 400}, {100, 100, 300, 400}},
        {"title strip off the top: top 20, left 4", {-100, 100, -50, 300}, {20, 4, 70, 204}},
        {"left of every screen: left 4, top 20", {100, -500, 300, -300}, {20, 4, 220, 204}},
        {"right of the screen low down: right edge 4 beyond", {-300, 1100, -100, 1300}, {20, 4, 220, 204}},
        {"too close to the available top moves down", {30, 100, 200, 400}, {40, 100, 210, 400}},
        {"2000 high is cut to the bounds' height less 20", {50, 100, 2050, 400}, {50, 100, 798, 400}},
        {"much wider than the screen is cut to its width", {100, 10, 200, 1210}, {100, 10, 200, 1034}},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t slot = wm_window_create_f(&c.asked, "placed", 1, 4, 0, 0);
        ASSERT_GE(slot, 0);
        const gm_2d_rect_type got = screen_rect(slot);
        EXPECT_TRUE(same(got, c.placed)) << got.top << "," << got.left << "," << got.bottom << "," << got.right;
        // Frees the slot so that each case is placed with no other window present.
        wm_window_dispose(slot);
    }
}

TEST_F(Windows, OffToTheRightBelowTheTopGoesJustPastTheRightEdge) {
    // Title strip off screen (the window is wholly right of the screen) and its top more than
    // 2 below the available top: the right edge goes 4 beyond the available right edge.
    const gm_2d_rect_type asked{300, 1500, 400, 1700};
    const int16_t slot = wm_window_create_f(&asked, "far", 1, 4, 0, 0);
    // The right edge is 1024 + 4 = 1028, and the width 200 gives the left edge 828. The height
    // stays 100 below the new top 20.
    EXPECT_TRUE(same(screen_rect(slot), {20, 828, 120, 1028}));
}

TEST_F(Windows, StylesGiveTheirFramesAndBorders) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t document = wm_window_create_f(&r, "doc", 1, WM_STYLE_DOCUMENT_ZOOM_GROW, 1, 0);
    const int16_t modal = wm_window_create_f(&r, "modal", 1, WM_STYLE_MODAL, 2, 0);
    const int32_t host = wm_window_ptr_get_f(document)->host_window;
    EXPECT_EQ(hs_window_frame_get_f(host), HS_FRAME_DOCUMENT);
    EXPECT_EQ(hs_window_boxes_get_f(host), HS_BOX_CLOSE | HS_BOX_ZOOM | HS_BOX_GROW);
    EXPECT_EQ(wm_window_definition_get_f(WM_STYLE_DOCUMENT_ZOOM_GROW), 1031);
    // A style of 77 comes back as the definition number unchanged.
    EXPECT_EQ(wm_window_definition_get_f(77), 77);
    gm_2d_rect_type border{};
    wm_window_border_thickness_get(document, &border);
    hs_rect insets{};
    hs_frame_insets_get(HS_FRAME_DOCUMENT, &insets);
    // The insets are copied by field name, so the comparison does not depend on the two rectangle
    // types having the same field order.
    EXPECT_TRUE(same(border, {insets.top, insets.left, insets.bottom, insets.right}));
    wm_window_border_thickness_get(modal, &border);
    hs_frame_insets_get(HS_FRAME_MODAL, &insets);
    EXPECT_TRUE(same(border, {insets.top, insets.left, insets.bottom, insets.right}));
    EXPECT_EQ(hs_window_frame_get_f(wm_window_ptr_get_f(modal)->host_window), HS_FRAME_MODAL);
}

// Slots in front-to-back order.
std::vector<int16_t> order() {
    // Starts at the front window and follows the list until -1; hidden windows are included.
    std::vector<int16_t> slots;
    for (int16_t s = wm_window_next_get_f(-1); s != -1; s = wm_window_next_get_f(s)) slots.push_back(s);
    return slots;
}

// The reference decides the result: the front window as reference selects, another window puts the
// first one directly in front of it, and -1 sends it to the back.
TEST_F(Windows, SelectPlacesWindowsInTheOrderAsked) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t a = wm_window_create_f(&r, "a", 1, 0, 0, 0); // each made behind the others
    const int16_t b = wm_window_create_f(&r, "b", 1, 0, 0, 0);
    const int16_t c = wm_window_create_f(&r, "c", 1, 0, 0, 0);
    EXPECT_EQ(order(), (std::vector<int16_t>{a, b, c}));
    wm_window_select(c, a); // a is the front window: c is selected
    EXPECT_EQ(order(), (std::vector<int16_t>{c, a, b}));
    EXPECT_TRUE(wm_window_active_get_f(c));
    wm_window_select(b, a); // just in front of a
    EXPECT_EQ(order(), (std::vector<int16_t>{c, b, a}));
    wm_window_select(c, -1); // behind every window, highlighted
    EXPECT_EQ(order(), (std::vector<int16_t>{b, a, c}));
    EXPECT_TRUE(wm_window_active_get_f(c));
    wm_window_hide(a); // hidden windows stay in the list
    EXPECT_EQ(order(), (std::vector<int16_t>{b, a, c}));
    EXPECT_FALSE(wm_window_visible_f(a));
}

// Floating windows are highlighted apart from the others: a highlighted palette in front does not
// keep the front document window from being highlighted (as after a modal dialog has gone), nor
// does that window the palette; a highlighted document window in front keeps those behind it as
// they are, and a dialog outside the slots in front keeps every window unhighlighted.
TEST_F(Windows, TheFrontWindowOfEachClassIsHighlightedApart) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t palette = wm_window_create_f(&r, "palette", 1, 52, 0, 0); // each made behind the others
    const int16_t a = wm_window_create_f(&r, "a", 1, 0, 1, 0);
    const int16_t b = wm_window_create_f(&r, "b", 1, 0, 2, 0);
    auto host = [](int16_t slot) { return wm_window_ptr_get_f(slot)->host_window; };
    ASSERT_EQ(hs_window_frame_get_f(host(palette)), HS_FRAME_FLOATING);
    // Sets the highlight on the host window directly, going round the rules of
    // wm_window_active_set, to prepare the state under test.
    hs_window_hilite_set(host(palette), true);
    wm_window_active_set(a, true);
    EXPECT_TRUE(wm_window_active_get_f(a)) << "the palette in front does not hold it back";
    wm_window_active_set(b, true);
    EXPECT_FALSE(wm_window_active_get_f(b)) << "a is the front document window, highlighted";
    // Turned off directly again, so that the next call has to turn it on while a is still
    // highlighted.
    hs_window_hilite_set(host(palette), false);
    wm_window_active_set(palette, true);
    EXPECT_TRUE(wm_window_active_get_f(palette)) << "nor does a, the palette";

    // Made through the host layer, so it has no slot and the window manager finds it only as a
    // foreign window in front.
    const int32_t dialog = hs_window_create_f({50, 50, 90, 150}, HS_FRAME_MODAL, 0, HS_WINDOW_VISIBLE);
    ASSERT_NE(dialog, 0);
    hs_window_bring_to_front(dialog);
    hs_window_hilite_set(dialog, true);
    // The request to turn a off has no effect here, so a keeps the highlight it got earlier.
    wm_window_active_set(a, false);
    EXPECT_TRUE(wm_window_active_get_f(a)) << "nothing while the dialog in front is highlighted";
    hs_window_hilite_set(dialog, false);
    // The request is to highlight, yet a loses its highlight because the unhighlighted dialog is
    // in front.
    wm_window_active_set(a, true);
    EXPECT_FALSE(wm_window_active_get_f(a)) << "a dialog outside the slots in front";
    hs_window_dispose(dialog);

    // With the dialog gone the same request works again.
    wm_window_active_set(a, true);
    ASSERT_TRUE(wm_window_active_get_f(a));
    wm_window_select(b, palette); // the palette is the front window: b is selected
    EXPECT_TRUE(wm_window_active_get_f(b));
    EXPECT_FALSE(wm_window_active_get_f(a)) << "b took over from the active document window";
}

TEST_F(Windows, TitleAndMenuRebuilds) {
    // Static so that the lambda below can count without a capture; it is set to zero here because
    // it would keep its value if the test ran twice in one process.
    static int rebuilds = 0;
    rebuilds = 0;
    mn_window_menu_build_function_set([] { ++rebuilds; });
    mn_window_menu_build_do(); // whatever was asked before
    rebuilds = 0;
    const gm_2d_rect_type r{100, 100, 200, 300};
    // Creating a window asks for a menu rebuild, which is carried out when
    // mn_window_menu_build_do() is called.
    const int16_t w = wm_window_create_f(&r, "One", 0, 0, 0, 0);
    mn_window_menu_build_do();
    EXPECT_EQ(rebuilds, 1);
    wm_window_title_set(w, "Two");
    EXPECT_STREQ(hs_window_title_get_f(wm_window_ptr_get_f(w)->host_window), "Two");
    mn_window_menu_build_do();
    EXPECT_EQ(rebuilds, 2);
    wm_window_show(50); // an empty slot still asks
    mn_window_menu_build_do();
    EXPECT_EQ(rebuilds, 3);
    mn_window_menu_build_do(); // asked once, built once
    EXPECT_EQ(rebuilds, 3);
    // Removes the callback, which would otherwise go on counting in later tests.
    mn_window_menu_build_function_set(nullptr);
}

TEST_F(Windows, MoveSizeAndUpdateRegion) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t w = wm_window_create_f(&r, "w", 1, 8, 0, 0);
    // A null rectangle clears the whole update region, so the new window starts with nothing to
    // redraw.
    wm_window_untouch(w, nullptr);
    const int32_t host = wm_window_ptr_get_f(w)->host_window;
    EXPECT_FALSE(hs_window_invalid_f(host));
    wm_window_move(w, 50, 60);
    wm_window_size_set(w, 120, 80);
    // Left 50 and top 60 with a size of 120 by 80 give a right edge of 170 and a bottom of 140.
    EXPECT_TRUE(same(screen_rect(w), {60, 50, 140, 170}));
    gm_2d_rect_type bounds{};
    wm_window_bounds_rect_get(w, &bounds);
    EXPECT_TRUE(same(bounds, {0, 0, 80, 120}));
    gm_2d_rect_type user{};
    wm_window_user_rect_get(w, &user); // moving and sizing keep the zoom user state
    EXPECT_TRUE(same(user, r));
    // Clears whatever the resizing marked, so that the check below sees the touched rectangle
    // alone.
    wm_window_untouch(w, nullptr);
    const gm_2d_rect_type touched{5, 5, 10, 10};
    wm_window_touch(w, &touched);
    EXPECT_TRUE(hs_window_invalid_f(host));
    // Taking away exactly the rectangle that was added leaves the region empty.
    wm_window_untouch(w, &touched);
    EXPECT_FALSE(hs_window_invalid_f(host));
    // The port follows the window: local (0, 0) is the content's top left on screen.
    wm_current_window_push_set(w);
    gm_2d_point_type p{0, 0};
    gm_2d_point_local_to_global(&p);
    EXPECT_EQ(p.v, 60);
    EXPECT_EQ(p.h, 50);
    // Balances the push, so the port stack is empty again at the end.
    wm_current_window_pop();
}

TEST_F(Windows, PortStackPastFortyLevelsRestoresTheFirstPort) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t a = wm_window_create_f(&r, "a", 1, 0, 0, 0);
    const int16_t b = wm_window_create_f(&r, "b", 1, 0, 0, 0);
    // Gives the stack a known port to come back to after the last pop.
    hg_current_port_set(nullptr);
    // Even counts push b and odd ones a. The 40th push, i = 39, makes a current; the 41st, i = 40,
    // would make b current but finds the stack full.
    for (int i = 0; i < 41; ++i) wm_current_window_push_set(i % 2 ? a : b);
    // The level still counts the refused push, from -1 up to 40, which keeps pushes and pops in
    // balance.
    EXPECT_EQ(wm_window_stack_top, 40);
    EXPECT_EQ(hg_current_port_get(), wm_window_ptr_get_f(a)->port); // the 41st push changed nothing
    wm_current_window_pop();                                        // nor does its pop
    EXPECT_EQ(hg_current_port_get(), wm_window_ptr_get_f(a)->port);
    // The first pop used up the refused level, and these 40 take the level from 39 down to -1.
    for (int i = 0; i < 40; ++i) wm_current_window_pop();
    EXPECT_EQ(hg_current_port_get(), nullptr);
    EXPECT_EQ(wm_window_stack_top, -1);
    wm_current_window_pop();       // nothing left: harmless
    wm_current_window_push_set(3); // an empty slot pushes nothing
    EXPECT_EQ(wm_window_stack_top, -1);
    // Set replaces the top entry, so the matching pop makes that window current again.
    wm_current_window_push_set(a);
    wm_current_window_push_set(a);
    // An entry holds the port its pop returns to. The second push saved a, this call puts b in its
    // place, and so the pop gives b.
    wm_current_window_set(b);
    wm_current_window_pop();
    EXPECT_EQ(hg_current_port_get(), wm_window_ptr_get_f(b)->port);
    wm_current_window_pop();
}

TEST_F(Windows, DraggingGrowingAndZooming) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t w = wm_window_create_f(&r, "w", 1, WM_STYLE_DOCUMENT_ZOOM_GROW, 0, 0);
    const int32_t host = wm_window_ptr_get_f(w)->host_window;
    hs_rect title{};
    ASSERT_TRUE(hs_window_part_rect_get_f(host, HS_IN_DRAG, &title));
    // A point inside the title bar, clear of its left end.
    const int16_t x = int16_t(title.left + 40), y = int16_t(title.top + 5);
    int16_t found = -1;
    EXPECT_EQ(wm_window_find_f({y, x}, &found), HS_IN_DRAG);
    EXPECT_EQ(found, w);
    // Queued before wm_window_drag is called, which reads the events. The pointer moves 30 right
    // and 50 down, and the window moves by the same amount.
    drag(x, y, x + 30, y + 50);
    wm_window_drag(w, {y, x});
    EXPECT_TRUE(same(screen_rect(w), {150, 130, 250, 330}));

    hs_rect grow{};
    ASSERT_TRUE(hs_window_part_rect_get_f(host, HS_IN_GROW, &grow));
    // The pointer goes from 5 to 45 across and from 5 to -15 down, so the width grows by 40 to 240
    // and the height shrinks by 20 to 80.
    drag(grow.left + 5, grow.top + 5, grow.left + 45, grow.top - 15);
    const gm_2d_rect_type limits{50, 60, 1000, 1000};
    const int32_t size = wm_window_grow_f(w, {int16_t(grow.top + 5), int16_t(grow.left + 5)}, &limits);
    // The new size is packed into one number, the height in the upper 16 bits and the width in the
    // lower.
    EXPECT_EQ(size, (80 << 16) | 240);
    EXPECT_TRUE(same(screen_rect(w), {150, 130, 230, 370}));

    hs_rect zoom{};
    ASSERT_TRUE(hs_window_part_rect_get_f(host, HS_IN_ZOOM_OUT, &zoom));
    click(zoom.left + 2, zoom.top + 2);
    // Tracking reports whether the button was released in the box; the zoom itself is the separate
    // call below.
    EXPECT_TRUE(wm_window_track_box_f(w, {int16_t(zoom.top + 2), int16_t(zoom.left + 2)}, HS_IN_ZOOM_OUT));
    EXPECT_EQ(wm_window_zoom_part_f(w), HS_IN_ZOOM_OUT);
    wm_window_zoom(w, HS_IN_ZOOM_OUT);
    gm_2d_rect_type border{};
    wm_window_border_thickness_get(w, &border);
    // Zoomed out, the content fills the screen below the menu bar less the window's own borders,
    // so the frame fits too.
    EXPECT_TRUE(same(screen_rect(w), {int16_t(20 + border.top), border.left, int16_t(768 - border.bottom),
                                      int16_t(1024 - border.right)}));
    EXPECT_EQ(wm_window_zoom_part_f(w), HS_IN_ZOOM_IN);
    // The rectangle to return to is the dragged and grown one, not the one the window was created
    // with.
    wm_window_zoom(w, HS_IN_ZOOM_IN); // back where it was grown to
    EXPECT_TRUE(same(screen_rect(w), {150, 130, 230, 370}));
}

TEST_F(Windows, GrowBoxIsDrawnInTheContentsCorner) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t w = wm_window_create_f(&r, "w", 1, 0, 0, 0);
    const hs_surface* content = hs_window_content_surface_get_f(wm_window_ptr_get_f(w)->host_window);
    auto pixel = [&](int x, int y) {
        // Four bytes a pixel, with the stride counted in the units of the pixel pointer.
        return *reinterpret_cast<const uint32_t*>(content->pixels + y * content->stride + x * 4);
    };
    // The content is 200 by 100, so this is its bottom right pixel, still white before the box is
    // drawn.
    EXPECT_EQ(pixel(199, 99), 0xffffffffu);
    wm_grow_box_draw(w);
    EXPECT_NE(pixel(199, 99), 0xffffffffu);                    // the box's frame
    EXPECT_EQ(pixel(199 - HS_GROW_BOX_SIZE, 99), 0xffffffffu); // nothing left of it
}

TEST_F(Windows, CloseBoxReleasedOutsideDoesNotClose) {
    const gm_2d_rect_type r{100, 100, 200, 300};
    const int16_t w = wm_window_create_f(&r, "w", 1, 0, 0, 0);
    hs_rect close{};
    ASSERT_TRUE(hs_window_part_rect_get_f(wm_window_ptr_get_f(w)->host_window, HS_IN_GO_AWAY, &close));
    // Pressed inside the close box and released 58 pixels further right and 38 further down, so
    // tracking has to return false.
    drag(close.left + 2, close.top + 2, close.left + 60, close.top + 40);
    EXPECT_FALSE(wm_window_track_box_f(w, {int16_t(close.top + 2), int16_t(close.left + 2)}, HS_IN_GO_AWAY));
}

} // namespace
