/*
 * Checks view items inside a real window: how they scroll, how attached controls follow them, and
 * how titles, commands and redraws behave. The tests build probe_item objects in the fixture's
 * window, run an operation and read the result back through getters, the area the window has to
 * redraw, or view_log, where the probes note what reached them. Order matters in many places:
 * validate empties the area to redraw so that the next call's effect stands alone, and an axis
 * needs scroll_initialize_e before its value can change.
 */
#include "view_framework/view_item.h"

#include <gtest/gtest.h>

#include "view_framework/scroll_bar_item.h"
#include "core/command_manager.h"
#include "host/memory/memory.h"
#include "views_fixture.h"

namespace {

using Item = WindowTest;

TEST_F(Item, ScrollValuesClampToTheRangeAndTheMaximumCountsPositions) {
    probe_item* item = probe_item::make(win_, 1, {10, 10, 110, 110});
    // The setter's answer has three values: 2 when the axis has no scroll info, 1 when the value
    // changed and 0 when it stayed as it was.
    EXPECT_EQ(item->scroll_value_set_f(VIC_AXIS_VERTICAL, 3), 2) << "no scroll info";
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), 0);
    EXPECT_EQ(item->scroll_increment_get_f(VIC_AXIS_VERTICAL), 1);
    // The last four arguments are the lowest value, the highest value, the starting value and the
    // increment, so this axis runs from 0 to 20 with 20 itself reachable.
    ASSERT_FALSE(item->scroll_initialize_e(-1, VIC_AXIS_VERTICAL, 0, 0, 0, 0, 0, 20, 0, 16));
    EXPECT_EQ(item->scroll_value_set_f(VIC_AXIS_VERTICAL, 25), 1);
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), 20) << "clamped to the maximum";
    EXPECT_EQ(item->scroll_value_set_f(VIC_AXIS_VERTICAL, 20), 0) << "the present value";
    EXPECT_EQ(item->scroll_value_add_f(VIC_AXIS_VERTICAL, -30), 1);
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), 0);

    item->scroll_value_set_f(VIC_AXIS_VERTICAL, 12);
    validate(w_);
    // This setter takes a number of positions, not the highest value: 10 positions run from 0 to
    // 9, and the present value of 12 is pulled down to 9.
    item->scroll_max_set(VIC_AXIS_VERTICAL, 10);
    EXPECT_EQ(item->scroll_max_get_f(VIC_AXIS_VERTICAL), 9);
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), 9);
    EXPECT_EQ(invalid_bounds(w_), (gm_2d_rect_type{10, 10, 110, 110})) << "redrawn whole";
    // Minimum and maximum may meet; 9 to 9 leaves a single position.
    item->scroll_min_set(VIC_AXIS_VERTICAL, 9);
    EXPECT_EQ(item->scroll_min_get_f(VIC_AXIS_VERTICAL), 9);
}

TEST_F(Item, ChildrenOfAScrolledItemFollowItsContents) {
    probe_item* item = probe_item::make(win_, 1, {10, 10, 110, 110});
    probe_item* content = probe_item::make(item, 2, {0, 0, 20, 20});
    ASSERT_FALSE(item->scroll_initialize_e(-1, VIC_AXIS_VERTICAL, 0, 0, 0, 0, 0, 10, 3, 16));
    int16_t h = 0, v = 0;
    // The origin is the item's top left corner less the scrolled distance. Value 3 times the
    // increment of 16 pixels is 48, so the vertical origin is 10 - 48 = -38.
    item->origin_get(&h, &v);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, 10 - 48) << "48 pixels above its top";
    // The child was made before the item had a scroll value, so its bounds are worked out again
    // from the new origin: 0 to 20 down becomes -38 to -18.
    content->bounds_calc();
    gm_2d_rect_type r{};
    content->bounds_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{-38, 10, -18, 30}));
    item->scroll_value_set_f(VIC_AXIS_VERTICAL, 0);
    // The child gets no bounds_calc of its own this time; scroll() has to do that work for the
    // children.
    item->scroll();
    content->bounds_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{10, 10, 30, 30})) << "scrolling lays the children out again";
}

TEST_F(Item, AScrollBarShowsItsAxisAndEitherMayGoFirst) {
    probe_item* item = probe_item::make(win_, 1, {0, 0, 100, -16});
    // Rectangles go top, left, bottom, right, so these offsets put the bar in a strip 16 pixels
    // wide at the window's right edge, beside the item.
    ASSERT_FALSE(item->scroll_initialize_e(7, VIC_AXIS_VERTICAL, 0, -16, 100, 0, 0, 100000, 0, 1));
    auto* bar = static_cast<sc_scroll_bar_class*>(win_->child_find_f(7));
    ASSERT_NE(bar, nullptr);
    vic_scroll_info_type* info = item->scroll_info_get_f(VIC_AXIS_VERTICAL);
    EXPECT_EQ(bar->scroll_info_get_f(), info);
    sc_control_type* control = info->control; // read whole: the record is packed
    ASSERT_NE(control, nullptr);
    item->scroll_value_set_f(VIC_AXIS_VERTICAL, 50000);
    // A 16-bit control value ends at 32767, so larger ranges are divided down. 100000 / 32767 is
    // 3, plus 1 makes a scale of 4; the value 50000 then shows as 12500.
    EXPECT_EQ(info->scale, 100000 / 32767 + 1);
    EXPECT_EQ(control->value, 50000 / info->scale) << "the bar shows the value on its own scale";

    // A wheel-sized step through the platform's scrolling reaches the item.
    info->tracking_step = 1;
    // The control goes from 12500 to 12501 and the item receives 12501 * 4 = 50004, so one step on
    // the bar moves the item by a whole unit of scale.
    sc_scroll_action_proc_pas(control, SC_PART_DOWN);
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), (50000 / info->scale + 1) * info->scale);

    item->dispose(); // the bar stays in the window without a record
    EXPECT_EQ(bar->scroll_info_get_f(), nullptr);
    const gm_2d_point_type p{50, 300};
    EXPECT_EQ(bar->mouse_down_f(&p, 0, 0), VE_MOUSE_NOT_HANDLED);
    // Drawing the window has to cope with a bar that has lost its record.
    win_->update(true);

    probe_item* second = probe_item::make(win_, 2, {0, 0, 100, -16});
    ASSERT_FALSE(second->scroll_initialize_e(8, VIC_AXIS_HORIZONTAL, -16, 0, 0, -16, 0, 10, 0, 1));
    win_->child_find_f(8)->dispose(); // the bar goes first
    // Copied to a local first because the gtest macros take their arguments by reference, which a
    // member of a packed record cannot be bound to.
    sc_control_type* gone = second->scroll_info_get_f(VIC_AXIS_HORIZONTAL)->control;
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(second->scroll_value_set_f(VIC_AXIS_HORIZONTAL, 4), 1);
}

TEST_F(Item, AWheelTurnOverAnItemOrItsBarStepsItsScrollBarByLines) {
    probe_item* item = probe_item::make(win_, 1, {0, 0, 100, -16});
    ASSERT_FALSE(item->scroll_initialize_e(7, VIC_AXIS_VERTICAL, 0, -16, 100, 0, 0, 100, 0, 16));
    probe_item* plain = probe_item::make(win_, 2, {110, 0, 150, 100}); // scrolls nothing
    vw_view_window_select(w_);
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w_, &content);
    // SDL counts a turn away from the user as positive, so the sign is reversed to let positive
    // lines raise the scroll value. The position is given within the window's content and moved to
    // screen coordinates. The loop dispatches events until none is left, so the effect is complete
    // when the lambda returns.
    const auto wheel = [&](int h, int v, int lines) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = -lines;
        e.wheel.mouseX = content.left + h;
        e.wheel.mouseY = content.top + v;
        hs_headless_event_push(e, 0);
        EventRecord event{};
        while (he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr)) ev_event_dispatch_f(&event, 0);
    };
    wheel(50, 50, 1);
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), 1) << "one line";
    wheel(50, 50, 3);
    // The turn of 3 lines took the value from 1 to 4; 2 lines back, over the bar this time, leave
    // 2.
    wheel(392, 50, -2); // over the bar
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), 2);
    wheel(50, 130, 5); // over an item without a scroll bar
    EXPECT_EQ(item->scroll_value_get_f(VIC_AXIS_VERTICAL), 2);
    EXPECT_EQ(plain->scroll_value_get_f(VIC_AXIS_VERTICAL), 0);
}

TEST_F(Item, AnAttachedControlHearsItsItemAndOutlivesItSafely) {
    struct follower : public probe_item {
        void owner_items_contents_changed(intptr_t value) override {
            view_log().push_back("contents " + std::to_string(value));
        }
    };
    probe_item* owner = probe_item::make(win_, 1, {0, 0, 50, 50});
    auto* control = new follower;
    ASSERT_FALSE(control->init_view_item_e(win_, 2, 5, 60, 0, 70, 50, 0, nullptr));
    ASSERT_FALSE(owner->control_add_e(control));
    EXPECT_EQ(control->owner_item_get_f(), owner);
    // The lookup goes by the 5 passed third to init_view_item_e, not by the 2 passed second, which
    // is the item's id in the window.
    EXPECT_EQ(owner->control_find_f(5), control);
    EXPECT_EQ(owner->control_find_f(6), nullptr);
    owner->contents_changed(nullptr, 4);
    owner->contents_changed(control, 5); // the sender hears nothing back
    EXPECT_EQ(view_log(), (std::vector<std::string>{"contents 4"}));

    // The control is a child of the window and merely attached to the owner, so it outlives the
    // owner and needs its own dispose below.
    owner->dispose();
    EXPECT_EQ(control->owner_item_get_f(), nullptr) << "detached, never left pointing at a freed item";
    control->dispose();

    probe_item* again = probe_item::make(win_, 3, {0, 0, 50, 50});
    probe_item* attached = probe_item::make(win_, 4, {0, 0, 50, 50});
    again->control_add_e(attached);
    attached->dispose(); // the control goes first: the item's list lets go of it
    EXPECT_EQ(again->control_count_get_f(), 0);
}

TEST_F(Item, TitlesCommandsAndAFailedTitle) {
    probe_item* item = probe_item::make(win_, 1, {0, 0, 50, 50});
    char title[256];
    item->title_get(title);
    EXPECT_STREQ(title, "title");
    validate(w_);
    view_log().clear();
    item->title_set("title");
    EXPECT_TRUE(view_log().empty()) << "the same title draws nothing";
    item->title_set("Other");
    item->title_get(title);
    EXPECT_STREQ(title, "Other");
    EXPECT_EQ(view_log(), (std::vector<std::string>{"draw item 1"}));
    // Leaves an error pending on purpose: title_set must not mistake an error that was there
    // before the call for a failure of its own.
    em_error_report_with_string("an older error");
    view_log().clear();
    item->title_set("Third");
    item->title_get(title);
    EXPECT_STREQ(title, "Third") << "set while an error is pending";
    EXPECT_EQ(view_log(), (std::vector<std::string>{"draw item 1"}));
    // The count of exactly 2 errors further down relies on starting from an empty error stack.
    em_error_reset();

    // Bound to a command, the item follows its enabling; without one its children decide.
    EXPECT_EQ(vi_view_item_command_get_f(item), -1);
    vi_view_item_command_set(item, 2);
    cm_command_enable_set(2, false);
    // Changing the command's state does not by itself update the item here; enable_handle is what
    // reads the command and carries its state over.
    item->enable_handle();
    EXPECT_FALSE(item->enable_get_f());
    cm_command_enable_set(2, true);
    item->enable_handle();
    EXPECT_TRUE(item->enable_get_f());
    EXPECT_EQ(vwh_window_registry_hooks.get().view_item_command_get_f(item), 2);

    auto* untitled = new probe_item;
    hm_allocation_fail_after(2); // the view's record, then the title
    // True means failure, as with the other functions ending in _e.
    EXPECT_TRUE(untitled->init_view_item_e(win_, 9, 1, 0, 0, 5, 5, 0, "a title"));
    hm_allocation_fail_after(0);
    ASSERT_EQ(em_number_of_errors, 2) << "the memory manager's, then the item's";
    EXPECT_EQ(int16_t(em_error_stack[1].manager), EM_MANAGER_VIEW_ITEM);
    EXPECT_EQ(int32_t(em_error_stack[1].code), VIC_ERROR_TITLE);
    // A failed init does not free the object, so the caller still has to dispose of it.
    untitled->dispose();
    em_error_reset();
}

TEST_F(Item, AnItemLeftUndrawnIsRedrawnWholeWhenTouchedAgain) {
    probe_item* item = probe_item::make(win_, 1, {10, 10, 110, 110});
    const gm_2d_rect_type part{50, 50, 60, 60};
    item->invalid_rect_set(&part);
    item->invalid_set(true);
    validate(w_);
    // The item is marked as undrawn, so touching a 10 by 10 part invalidates its whole 100 by 100
    // area and clears the mark. The second touch finds no mark and invalidates just the part.
    item->touch(&part);
    EXPECT_EQ(invalid_bounds(w_), (gm_2d_rect_type{10, 10, 110, 110}));
    EXPECT_FALSE(item->invalid_get_f());
    validate(w_);
    item->touch(&part);
    EXPECT_EQ(invalid_bounds(w_), part);
}

} // namespace
