/*
 * Checks the handles that a panel lays over a view so that the mouse can resize, move and select
 * it. The fixture makes one target view, adds a panel to it, finds a handle by its position pair,
 * plays a press and one move on it, and compares the target's bounds. Rectangles are written top,
 * left, bottom, right and points v, h, while drag distances are h, v. Later drags in a test start
 * from the bounds the earlier ones left.
 */
#include "view_framework/handle_view.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "views_fixture.h"

namespace {

class Handles : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A view 150 x 100 whose place is its bounds origin.
        target_ = probe_item::make(win_, 1, {0, 0, 100, 150});
        // The origin is given h first, so with the size above the bounds become {40, 50, 140, 200}
        // once resize has run; the expected rectangles below count from there.
        target_->bounds_origin_set(50, 40);
        target_->resize();
    }
    // With middle set the panel has 12 children instead of 8, the four edge centres being added.
    // size is the side of a corner handle; the edge strips report half of it.
    hdv_handle_enclosure_view_class* add(bool middle, int16_t size = 8) {
        return hdv_handle_enclosure_view_class::handles_add_f(target_, 7, target_, win_, middle, false, false, size,
                                                              false, false);
    }
    // The cast skips children that are not handles. Callers use the result at once, so the pair
    // must exist in that panel: HDV_CENTRE_X, for one, needs add(true).
    static hdv_handle_view_class* handle(ve_view_class* panel, int16_t h, int16_t v) {
        for (int32_t i = 0; i < panel->child_count_get_f(); ++i) {
            auto* handle = dynamic_cast<hdv_handle_view_class*>(panel->child_get_f(i));
            if (handle && handle->position_x_get_f() == h && handle->position_y_get_f() == v) return handle;
        }
        return nullptr;
    }
    // Presses the handle at its centre and drags it by (dh, dv).
    static void drag(hdv_handle_view_class* handle, int16_t dh, int16_t dv) {
        gm_2d_rect_type r{};
        handle->bounds_get(&r);
        gm_2d_point_type p{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
        EXPECT_EQ(handle->mouse_down_f(&p, 0, 0), VE_MOUSE_CAPTURED);
        // One move carries the whole distance and no release follows; the next drag begins with
        // its own press, at bounds read anew.
        p.h = int16_t(p.h + dh);
        p.v = int16_t(p.v + dv);
        EXPECT_EQ(handle->mouse_move_f(&p, 0, 1), VE_MOUSE_CAPTURED);
    }
    gm_2d_rect_type target_bounds() const {
        gm_2d_rect_type r{};
        target_->bounds_get(&r);
        return r;
    }
    probe_item* target_ = nullptr;
};

TEST_F(Handles, CornersAndEdgesWithEdgeCentresWhenAsked) {
    hdv_handle_enclosure_view_class* plain = add(false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->id_get_f(), HDV_PANEL_ID);
    EXPECT_EQ(plain->kind_get_f(), HDV_PANEL_KIND);
    EXPECT_EQ(plain->child_count_get_f(), 8);
    std::set<std::pair<int16_t, int16_t>> places;
    for (int32_t i = 0; i < plain->child_count_get_f(); ++i) {
        auto* h = static_cast<hdv_handle_view_class*>(plain->child_get_f(i));
        places.insert({h->position_x_get_f(), h->position_y_get_f()});
        EXPECT_TRUE(h->active_get_f());
        const bool edge = h->position_x_get_f() == HDV_SPAN_X || h->position_y_get_f() == HDV_SPAN_Y;
        EXPECT_EQ(h->size_get_f(), edge ? 4 : 8);
    }
    // Eight children and eight different pairs mean that no two handles share a place.
    EXPECT_EQ(places,
              (std::set<std::pair<int16_t, int16_t>>{{0, 1}, {0, 3}, {1, 0}, {3, 0}, {1, 1}, {1, 3}, {3, 1}, {3, 3}}));
    plain->dispose();

    hdv_handle_enclosure_view_class* full = add(true);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->child_count_get_f(), 12);
    // The top centre handle stands in the middle of the top edge.
    gm_2d_rect_type r{};
    // The target is 150 wide and the handle 8, so the handle starts (150 - 8) / 2 = 71 from the
    // left edge at 50.
    handle(full, HDV_CENTRE_X, HDV_TOP)->bounds_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{40, 50 + 71, 48, 50 + 79}));
    handle(full, HDV_RIGHT, HDV_BOTTOM)->bounds_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{132, 192, 140, 200}));
}

TEST_F(Handles, CornerHandlesResizeAndEdgesMove) {
    hdv_handle_enclosure_view_class* panel = add(true);
    drag(handle(panel, HDV_RIGHT, HDV_BOTTOM), 20, 10);
    EXPECT_EQ(target_bounds(), (gm_2d_rect_type{40, 50, 150, 220}));
    drag(handle(panel, HDV_LEFT, HDV_TOP), 10, -5);
    EXPECT_EQ(target_bounds(), (gm_2d_rect_type{35, 60, 150, 220})) << "the far edges stay";
    drag(handle(panel, HDV_SPAN_X, HDV_TOP), 7, 3);
    EXPECT_EQ(target_bounds(), (gm_2d_rect_type{38, 67, 153, 227})) << "moved whole";
    drag(handle(panel, HDV_CENTRE_X, HDV_BOTTOM), 30, 5);
    EXPECT_EQ(target_bounds(), (gm_2d_rect_type{38, 67, 158, 227})) << "a centre handle sizes one axis";

    // The target is 227 - 67 = 160 wide here, so -300 would make the width -140; the floor of 2 *
    // 8 = 16 holds it.
    drag(handle(panel, HDV_RIGHT, HDV_BOTTOM), -300, 0);
    gm_2d_rect_type r = target_bounds();
    EXPECT_EQ(r.right - r.left, 16) << "no narrower than twice the handle size";
}

TEST_F(Handles, AnAnchoredTargetTakesItsWidthAtTheFirstDrag) {
    target_->bound_relative_set(0, 0, 100, 0);
    target_->resize();
    // The width comes from the layout, so it is read, not assumed. The left offset is 0, which
    // makes the right offset equal the width once the drag has fixed it: 300 would become 290 in
    // both checks.
    const int16_t width = target_bounds().right - target_bounds().left;
    hdv_handle_enclosure_view_class* panel = add(false);
    drag(handle(panel, HDV_RIGHT, HDV_TOP), -10, 0);
    gm_2d_rect_type offsets{};
    target_->bound_relative_get(&offsets);
    EXPECT_EQ(offsets.right, width - 10);
    EXPECT_EQ(target_bounds().right - target_bounds().left, width - 10);
}

TEST_F(Handles, OneChildOfAViewIsSelectedAtATime) {
    probe_item* other = probe_item::make(win_, 2, {200, 200, 260, 300});
    hdv_handle_enclosure_view_class* first = add(false);
    auto* second =
        hdv_handle_enclosure_view_class::handles_add_f(other, 7, other, win_, false, false, false, 8, false, false);
    ASSERT_NE(second, nullptr);
    hdv_child_items_unselect(win_);
    EXPECT_FALSE(first->visable_get_f());
    EXPECT_EQ(hdv_child_item_selected_get_f(win_), nullptr);

    const gm_2d_point_type on_other{220, 250}, nowhere{5, 5};
    EXPECT_EQ(hdv_child_item_select_f(win_, &nowhere, 0, 0), nullptr);
    EXPECT_EQ(hdv_child_item_select_f(win_, &on_other, 0, 0), other);
    EXPECT_TRUE(second->visable_get_f());
    EXPECT_FALSE(first->visable_get_f());
    EXPECT_EQ(hdv_child_item_selected_get_f(win_), other);

    // A press on the selected child's handle is taken; one elsewhere drops the selection.
    gm_2d_rect_type r{};
    handle(second, HDV_RIGHT, HDV_BOTTOM)->bounds_get(&r);
    // The child ends at h 300, v 260, so its corner handle spans h 292..300 and v 252..260, and
    // the press lands at h 294, v 254.
    const gm_2d_point_type on_handle{int16_t(r.top + 2), int16_t(r.left + 2)};
    auto* holder = probe_item::make(win_, 3, {0, 0, 0, 0});
    EXPECT_EQ(hdv_child_item_mouse_down_f(holder, &on_handle, 0, 0), 0) << "the holder has no selected child";
    EXPECT_EQ(hdv_child_item_selected_get_f(win_), other);
    // The selected child inside an item that routes presses to it.
    other->down_answer = VE_MOUSE_CAPTURED;
    other->detach();
    ASSERT_FALSE(holder->child_add_e(other));
    EXPECT_EQ(hdv_child_item_mouse_down_f(holder, &on_handle, 0, 0), 1);
    EXPECT_EQ(hdv_child_item_mouse_down_f(holder, &nowhere, 0, 0), 0);
    EXPECT_FALSE(second->visable_get_f());
}

} // namespace
