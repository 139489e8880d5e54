/*
 * Checks how a panel numbers, lays out and speaks for its child items. Each test initialises a
 * panel under the fixture's window or another view, adds probe items or loads a template, then
 * reads ids, bounds, heard messages or keyboard state back through the panel. A child's absolute
 * id is the panel's id plus 1 plus its relative id.
 */
#include "view_framework/panel.h"

#include <gtest/gtest.h>

#include "view_framework/buttons.h"
#include "controls_fixture.h"
#include "templates_fixture.h"

namespace {

// A panel whose create_e makes one item filling it.
class filled_panel : public pnl_panel_class {
public:
    // Runs inside init_panel_e, which is why the layout test can read item as soon as that call
    // returns.
    bool create_e() override {
        item = probe_item::make(this, 0, {0, 0, 0, 0});
        return em_error_occurred_f();
    }
    probe_item* item = nullptr;
};

using Panel = TemplatesTest;

TEST_F(Panel, ChildrenAreNumberedFromThePanelsId) {
    auto* panel = new pnl_panel_class;
    ASSERT_FALSE(panel->init_panel_e(win_, 5, 1, 10, 10, 100, 100, nullptr));
    // Relative id 0 in panel 5 becomes 5 + 1 + 0 = 6. child_find_f takes relative ids, so looking
    // up 6 finds nothing.
    probe_item* child = probe_item::make(panel, 0, {0, 0, 10, 10});
    EXPECT_EQ(child->id_get_f(), 6);
    EXPECT_EQ(panel->child_find_f(0), child);
    EXPECT_EQ(panel->child_find_f(6), nullptr);
    EXPECT_EQ(panel->child_relative_id_get_f(6), 0);
    EXPECT_EQ(panel->child_absolute_id_get_f(0), 6);
    // The same panel twice in one window: the same relative ids, distinct absolute ones.
    auto* twin = new pnl_panel_class;
    ASSERT_FALSE(twin->init_panel_e(win_, 50, 1, 10, 110, 100, 200, nullptr));
    probe_item* twin_child = probe_item::make(twin, 0, {0, 0, 10, 10});
    EXPECT_EQ(twin_child->id_get_f(), 51);
    EXPECT_EQ(twin->child_find_f(0), twin_child);
}

TEST_F(Panel, ChildMessagesReachTheParentAndTheChildHearsNothingBack) {
    // A parent that answers every message with 9.
    class answering_parent : public message_panel {
    public:
        int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override {
            message_panel::childs_message_f(sender, message, value);
            return 9;
        }
    };
    auto* parent = new answering_parent;
    ASSERT_FALSE(parent->init_view_item_e(win_, 99, 2, 0, 0, 0, 0, 0, nullptr));
    auto* panel = new pnl_panel_class;
    ASSERT_FALSE(panel->init_panel_e(parent, 5, 1, 0, 0, 0, 0, nullptr));
    // Relative id 2 in panel 5 gives sender id 5 + 1 + 2 = 8, the first number in the heard text.
    // The parent answers 9, yet the child's send returns 0.
    probe_item* child = probe_item::make(panel, 2, {0, 0, 10, 10});
    EXPECT_EQ(child->parent_message_send_f(4, 17), 0);
    EXPECT_EQ(parent->heard, std::vector<std::string>{"8 4 17"}) << "the child itself is the sender";
}

TEST_F(Panel, AnAnchoredPanelIsLaidOutBeforeItsItemsAreMade) {
    auto* panel = new filled_panel;
    // The bottom of -10 and right of 0 are resolved against the window, giving 291 and 401. The
    // item's own all-zero rectangle then takes the panel's bounds, which works only if layout
    // comes before create_e.
    ASSERT_FALSE(panel->init_panel_e(win_, 5, 1, 20, 30, -10, 0, nullptr));
    gm_2d_rect_type r{};
    panel->item->bounds_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{20, 30, 291, 401})) << "the item fills the laid-out panel";
}

TEST_F(Panel, ATemplatePanelHoldsItsItemsAndKeepsThemInPlace) {
    pnl_panel_class* panel =
        pnl_panel_class::panel_from_template_create_f(win_, 40, 1, 20, 30, 0, 0, nullptr, kPanelTemplate);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(em_error_occurred_f());
    ASSERT_EQ(panel->child_count_get_f(), 2);
    auto* apply = dynamic_cast<btn_button_class*>(panel->child_find_f(2));
    ASSERT_NE(apply, nullptr) << "template items keep their numbers as relative ids";
    EXPECT_EQ(apply->id_get_f(), 43);
    gm_2d_rect_type r{}, button{};
    panel->bounds_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{20, 30, 80, 140})) << "down and right to its items";
    apply->bounds_get(&button);
    // Layout is repeated because a shift applied on each pass would add up and show in the
    // button's bounds.
    for (int i = 0; i < 3; ++i) panel->resize();
    gm_2d_rect_type after{};
    apply->bounds_get(&after);
    EXPECT_EQ(after, button) << "the items stay where they are through layouts";
    panel->bounds_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{20, 30, 80, 140}));
    EXPECT_TRUE(panel->keyboard_enabled_f() == false);

    // Neither the returned pointer nor the error state reveals that the template was not found;
    // the child count of 0 does.
    pnl_panel_class* empty = pnl_panel_class::panel_from_template_create_f(win_, 60, 1, 20, 30, 50, 50, nullptr, 29999);
    ASSERT_NE(empty, nullptr) << "a missing template leaves the panel without items";
    EXPECT_EQ(empty->child_count_get_f(), 0);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Panel, APanelTakesTypingWhenAChildDoesAndGivesUpTheFocusAsItDoes) {
    auto* panel = new pnl_panel_class;
    ASSERT_FALSE(panel->init_panel_e(win_, 5, 1, 0, 0, 0, 0, nullptr));
    probe_item* field = probe_item::make(panel, 1, {0, 0, 10, 10});
    EXPECT_FALSE(panel->keyboard_enabled_f());
    // The answer follows the child's present state: the same panel said no a moment earlier.
    field->typing = true;
    EXPECT_TRUE(panel->keyboard_enabled_f());
    ASSERT_TRUE(field->keyboard_focus_set_f());
    field->refuses_to_leave = true;
    // With false the child may refuse and keeps the focus; with true its refusal is overridden.
    EXPECT_FALSE(panel->keyboard_focus_clear_f(false));
    EXPECT_EQ(panel->keyboard_child_get_f(), field);
    EXPECT_TRUE(panel->keyboard_focus_clear_f(true));
    EXPECT_EQ(panel->keyboard_child_get_f(), nullptr);
}

} // namespace
