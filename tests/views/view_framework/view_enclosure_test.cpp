/*
 * Checks how a window hands events to its children: clicks to the one on top, moves to the one
 * that captured the mouse, Tab and other keys by focus, and drawing that a waiting click can cut
 * short. The probe items write what reaches them into the shared view_log(), which a test compares
 * in order and clears between steps. The window's handlers are called directly, except in the last
 * test, which also uses the event queue and the window's idle pass.
 */
#include "view_framework/view_enclosure.h"

#include <gtest/gtest.h>

#include "core/utilities.h"
#include "platform/event_loop.h"
#include "views_fixture.h"

namespace {

using log_type = std::vector<std::string>;

class Enclosure : public WindowTest {
protected:
    int32_t down(int16_t h, int16_t v) {
        // Points list v before h, so the arguments swap places here.
        const gm_2d_point_type p{v, h};
        return win_->mouse_down_f(&p, 0, 0);
    }
};

TEST_F(Enclosure, AClickGoesToTheLastAddedOfOverlappingChildrenAndPassesHiddenOnes) {
    // Both rectangles contain the point 40, 40. Children are tried from the last added back, and
    // the down handler runs before click_f; once the upper item is hidden, the lower one gets the
    // same pair of calls.
    probe_item* below = probe_item::make(win_, 1, {10, 10, 60, 60}, "below");
    probe_item* above = probe_item::make(win_, 2, {30, 30, 80, 80}, "above");
    below->click_answer = above->click_answer = true;
    EXPECT_EQ(down(40, 40), VE_MOUSE_HANDLED);
    EXPECT_EQ(view_log(), (log_type{"down above", "click above"}));
    view_log().clear();
    above->hide();
    EXPECT_EQ(down(40, 40), VE_MOUSE_HANDLED);
    EXPECT_EQ(view_log(), (log_type{"down below", "click below"}));
    view_log().clear();
    // A handler that answers 3 and a click_f that takes nothing end as not handled.
    below->click_answer = false;
    EXPECT_EQ(down(40, 40), VE_MOUSE_NOT_HANDLED);
    EXPECT_EQ(down(5, 5), VE_MOUSE_NOT_HANDLED) << "no child there";
}

TEST_F(Enclosure, AnEnclosureWithoutChildrenAnswersEachButtonAsDefined) {
    auto* empty = new ven_view_enclosure_class;
    const gm_2d_rect_type r{0, 0, 10, 10};
    empty->init_view(0, 9, &r);
    const gm_2d_point_type p{5, 5};
    // The buttons differ here: with no child to ask, a left press is not handled, while right and
    // middle presses answer as clicks.
    EXPECT_EQ(empty->mouse_down_f(&p, 0, 0), VE_MOUSE_NOT_HANDLED);
    EXPECT_EQ(empty->mouse_right_down_f(&p, 0, 0), VE_MOUSE_CLICK);
    EXPECT_EQ(empty->mouse_mid_down_f(&p, 0, 0), VE_MOUSE_CLICK);
    EXPECT_FALSE(empty->template_items_create_e()) << "no template: nothing";
    empty->dispose();
}

TEST_F(Enclosure, ACapturingChildGetsTheMovesUntilItsUpOrAMoveItEnds) {
    probe_item* child = probe_item::make(win_, 1, {10, 10, 30, 30}, "c");
    child->down_answer = VE_MOUSE_CAPTURED;
    EXPECT_EQ(down(15, 15), VE_MOUSE_CAPTURED);
    EXPECT_EQ(win_->mouse_child_get_f(), child);
    // Far outside the child's 10 to 30 square, so only the capture can bring the move to it. The
    // log prints h before v, hence 300,200.
    const gm_2d_point_type far{200, 300};
    win_->mouse_move_f(&far, 0, 0);
    EXPECT_EQ(view_log().back(), "move c 300,200") << "outside its bounds";
    win_->mouse_up_f(&far, 0, 0);
    EXPECT_EQ(view_log().back(), "up c");
    EXPECT_EQ(win_->mouse_child_get_f(), nullptr);

    down(15, 15);
    child->move_answer = VE_MOUSE_HANDLED;
    win_->mouse_move_f(&far, 0, 0);
    EXPECT_EQ(win_->mouse_child_get_f(), nullptr) << "a move answered 0 ends the capture";
    // With the capture already over, the release finds no child to go to.
    EXPECT_EQ(win_->mouse_up_f(&far, 0, 0), VE_MOUSE_NOT_HANDLED);

    // A captured child that goes away is forgotten.
    down(15, 15);
    // The window must drop its pointer when the child goes, or the next move would be sent to a
    // deleted object.
    child->dispose();
    EXPECT_EQ(win_->mouse_child_get_f(), nullptr);
    EXPECT_EQ(win_->mouse_move_f(&far, 0, 0), VE_MOUSE_NOT_HANDLED);
}

TEST_F(Enclosure, MinimumSizeTakesEachChildsOffsetsAndOwnMinimum) {
    probe_item* child = probe_item::make(win_, 1, {10, 10, 30, -10});
    child->min_width = 50;
    int16_t width = 0, height = 0;
    win_->min_size_get(&width, &height);
    // The left offset 10 plus the child's own minimum of 50 makes 60; the height of 30 is the
    // child's bottom offset.
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 30);
    // Negative offsets count from the parent's far edge: this child starts 20 above the bottom,
    // and the two stacked children need 30 + 20 = 50.
    probe_item* bottom = probe_item::make(win_, 2, {-20, 0, -5, 40});
    bottom->min_height = 15;
    win_->min_size_get(&width, &height);
    EXPECT_EQ(height, 50) << "20 from the bottom edge over the 30 from the top";
}

// Shift held through the utilities' view of the keyboard.
bool shift_down = false;
bool keyboard_event_get(uint16_t, bool, UT_EVENT_TYPE* out) {
    *out = UT_EVENT_TYPE{};
    // Only the modifiers matter to the caller; the rest of the record is zeroed so no stale field
    // is read, and false says that no event was taken.
    out->modifiers = shift_down ? UT_SHIFT_KEY : 0;
    return false;
}

TEST_F(Enclosure, TabMovesTheFocusAmongTypingChildrenNestedPanelsFirst) {
    UT_UTILITY_HOOKS keyboard{};
    keyboard.event_get = keyboard_event_get;
    ut_utility_hooks.install(keyboard);
    probe_item* first = probe_item::make(win_, 1, {0, 0, 10, 10}, "first");
    probe_item* label = probe_item::make(win_, 2, {0, 20, 10, 30}, "label"); // takes no typing
    probe_panel* panel = probe_panel::make(win_, 3, {20, 0, 80, 100});
    probe_item* inner_a = probe_item::make(panel, 4, {0, 0, 10, 10}, "inner a");
    probe_item* inner_b = probe_item::make(panel, 5, {0, 20, 10, 30}, "inner b");
    probe_item* last = probe_item::make(win_, 6, {90, 0, 100, 10}, "last");
    for (probe_item* item : {first, inner_a, inner_b, last}) item->typing = true;
    label->typing = false;

    const auto tab = [&] {
        EXPECT_TRUE(win_->key(9, 0x30, 0, 0));
        // The window's keyboard child may be the panel, so the walk goes down to the innermost
        // focus; without it the two inner items could not be told apart.
        ve_view_class* focus = win_->keyboard_child_get_f();
        while (focus && focus->keyboard_child_get_f()) focus = focus->keyboard_child_get_f();
        return focus;
    };
    EXPECT_EQ(tab(), first);
    EXPECT_EQ(tab(), inner_a) << "the label is passed over, the panel entered";
    EXPECT_EQ(tab(), inner_b) << "inside the panel first";
    EXPECT_EQ(tab(), last) << "past the panel's last field the window moves on";
    EXPECT_EQ(tab(), first) << "the window wraps";
    // One selection per Tab and none for the label, which shows that passing over a child does not
    // select it on the way.
    EXPECT_EQ(view_log(),
              (log_type{"select first", "select inner a", "select inner b", "select last", "select first"}));
    shift_down = true;
    EXPECT_EQ(tab(), last) << "Shift-Tab from the first focuses the last";
    shift_down = false;
    // The hooks and shift_down are globals that outlive the test, so both are put back for
    // whatever runs next.
    ut_utility_hooks.reset();
}

// A key the focused view leaves goes on to views that take keys without the focus, never into
// another field; with no focus at all, the first field that takes it types it.
TEST_F(Enclosure, AKeyTheFocusedViewLeavesTypesIntoNoOtherField) {
    probe_item* list = probe_item::make(win_, 1, {0, 0, 10, 10}, "list");
    probe_item* field = probe_item::make(win_, 2, {0, 20, 10, 30}, "field");
    probe_item* button = probe_item::make(win_, 3, {0, 40, 10, 50}, "button");
    list->typing = field->typing = true;
    field->key_answer = button->key_answer = true;
    // Without a focus the children are asked in turn: the list refuses, the field takes the key,
    // and the button is not reached.
    EXPECT_TRUE(win_->key(29, 0x7c, 0, 0));
    EXPECT_EQ(view_log(), (log_type{"key list", "key field"})) << "no focus";
    view_log().clear();
    list->keyboard_focus_set_f();
    // Now the focused list is asked first. The field would take the key but is skipped because it
    // takes typing, so the key goes on to the button.
    EXPECT_TRUE(win_->key(29, 0x7c, 0, 0));
    EXPECT_EQ(view_log(), (log_type{"key list", "key button"}));
    view_log().clear();
    button->key_answer = false;
    // The button refuses as well, and even then the field is not asked, so the key comes back as
    // not taken.
    EXPECT_FALSE(win_->key('5', 0x17, 0, 0)) << "taken by nobody";
    EXPECT_EQ(view_log(), (log_type{"key list", "key button"}));
}

// An item whose drawing lets a click arrive elsewhere, as a user does during a long redraw.
class clicked_while_drawing : public probe_item {
public:
    void draw() override {
        // The base draw logs first, so this item counts as drawn by the time the click is waiting
        // in the queue.
        probe_item::draw();
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.x = 790, click.button.y = 590; // on the desk, outside the window
        hs_headless_event_push(click, 0);
    }
};

TEST_F(Enclosure, AnInterruptedUpdateMarksWhatItLeftUndrawnAndIdleTimeDrawsIt) {
    auto* first = new clicked_while_drawing;
    first->name = "first";
    ASSERT_FALSE(first->init_view_item_e(win_, 1, 1, 0, 0, 40, 40, 0, nullptr));
    probe_item* second = probe_item::make(win_, 2, {50, 0, 90, 40}, "second");
    probe_item* third = probe_item::make(win_, 3, {100, 0, 140, 40}, "third");
    vw_view_window_touch(w_, nullptr);
    hs_window_hilite_set(host(w_), false); // a window in the background: its update ends untouched

    EventRecord update{};
    update.what = HE_UPDATE_EVT;
    update.message = uint32_t(host(w_));
    ev_event_handle_update(&update);
    // The click pushed by the first item is found before the second is drawn, so the update stops
    // there.
    EXPECT_EQ(view_log(), (log_type{"draw first"}));
    EXPECT_TRUE(win_->invalid_get_f()) << "the window knows its update was cut short";
    for (probe_item* undrawn : {second, third}) {
        EXPECT_TRUE(undrawn->invalid_get_f());
        gm_2d_rect_type rest{}, bounds{};
        undrawn->invalid_rect_get(&rest);
        undrawn->bounds_get(&bounds);
        // The whole of each undrawn item is marked, not just a part, because neither had started
        // drawing.
        EXPECT_EQ(rest, bounds);
    }
    EXPECT_FALSE(first->invalid_get_f());

    // The click is handled elsewhere; idle time touches what was left, the next update draws it.
    EventRecord click{};
    // The click has to leave the queue, or the next update would be cut short by it again.
    ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &click, 10, nullptr));
    view_log().clear();
    // The host window has nothing to redraw yet, so the area found below comes from the idle pass
    // alone. That pass hands the marks over to the window and clears them on the items.
    EXPECT_FALSE(hs_window_invalid_f(host(w_)));
    vw_view_window_idle();
    EXPECT_FALSE(second->invalid_get_f());
    // The union of v 50 to 90 and 100 to 140, gap included. The first item ends at v 40, outside
    // it, so it is not drawn again and pushes no second click.
    EXPECT_EQ(invalid_bounds(w_), (gm_2d_rect_type{50, 0, 140, 40}));
    ev_event_handle_update(&update);
    EXPECT_EQ(view_log(), (log_type{"draw second", "draw third"})) << "only what was left undrawn";
    EXPECT_FALSE(win_->invalid_get_f());
}

} // namespace
