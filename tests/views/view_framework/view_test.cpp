/*
 * Checks the tree that views form: how bounds, clipping, visibility and drawing pass down from
 * parent to child, and how messages and keyboard focus pass up. Geometry and messages are tried on
 * free-standing trees built by view_make, while the current view stack, redrawing, help numbers
 * and focus use items in a real window. In the free-standing trees a parent's bounds must be
 * settled before its child's, since the child's are counted from them.
 */
#include "view_framework/view.h"

#include <gtest/gtest.h>

#include "platform/graphics_manager.h"
#include "views_fixture.h"

namespace {

// A free-standing view tree without a window.
ve_view_class* view_make(ve_view_class* parent, int16_t kind, int32_t id, gm_2d_rect_type r) {
    // The rectangle of a root serves directly as its bounds. For a child it is a set of offsets,
    // which become bounds when bounds_calc is called.
    auto* v = new ven_view_enclosure_class;
    v->init_view(kind, id, &r);
    if (parent) {
        EXPECT_FALSE(parent->child_add_e(v));
    }
    return v;
}

gm_2d_rect_type bounds_of(ve_view_class* v) {
    gm_2d_rect_type r{};
    v->bounds_get(&r);
    return r;
}

class View : public ViewsTest {};

TEST_F(View, RelativeBoundsCountFromTheParentsEdges) {
    ve_view_class* parent = view_make(nullptr, 0, 0, {10, 20, 110, 220});
    // Top and left count from the parent's top and left when 0 or more, and from its bottom and
    // right when negative. Bottom and right count from the far edges when 0 or less, and from the
    // near ones when positive. For {5, -50, 25, 0} in this parent, top is 10 + 5 = 15, left 220 -
    // 50 = 170, bottom 10 + 25 = 35 and right 220 + 0 = 220.
    const struct {
        gm_2d_rect_type offsets;
        gm_2d_rect_type bounds;
    } cases[] = {
        {{0, 0, 0, 0}, {10, 20, 110, 220}},       // fills the parent
        {{5, -50, 25, 0}, {15, 170, 35, 220}},    // a left offset below 0 from the right edge
        {{-30, 0, 0, 0}, {80, 20, 110, 220}},     // a strip along the bottom
        {{10, 10, -10, -10}, {20, 30, 100, 210}}, // inset by 10
        {{0, 0, 1, 1}, {10, 20, 11, 21}},         // top 0 is the top edge, bottom 1 one below it
        {{-1, -1, 0, 0}, {109, 219, 110, 220}},   // the last pixel
    };
    for (const auto& c : cases) {
        ve_view_class* child = view_make(parent, 0, 1, c.offsets);
        child->bounds_calc();
        EXPECT_EQ(bounds_of(child), c.bounds);
        child->dispose();
    }
    ve_view_class* shifted = view_make(parent, 0, 1, {0, 0, 10, 10});
    // The horizontal shift comes first, so top moves by 4 from 10 to 14 and left by 3 from 20 to
    // 23.
    shifted->bounds_origin_set(3, 4);
    shifted->bounds_calc();
    EXPECT_EQ(bounds_of(shifted), (gm_2d_rect_type{14, 23, 24, 33})) << "3 right and 4 down";
    gm_2d_rect_type clip{};
    shifted->clip_rect_get(&clip);
    EXPECT_EQ(clip, (gm_2d_rect_type{14, 23, 24, 33}));
    parent->dispose();
}

TEST_F(View, ClippingFollowsTheAncestorsAndVisibilityAndDrawingNeedAllOfThem) {
    ve_view_class* root = view_make(nullptr, 0, 0, {0, 0, 100, 100});
    ve_view_class* panel = view_make(root, 0, 1, {50, 50, 0, 0});
    ve_view_class* leaf = view_make(panel, 0, 2, {-10, -10, 20, 20}); // reaches past the panel
    panel->bounds_calc();
    leaf->bounds_calc();
    // The offsets cross over: top is 100 - 10 = 90 but bottom is 50 + 20 = 70. Such inverted
    // bounds are kept as they are, and it is the clip rectangle that comes out empty.
    EXPECT_EQ(bounds_of(leaf), (gm_2d_rect_type{90, 90, 70, 70}));
    // Called on the root alone, yet the leaf two levels down gets its clip rectangle from it.
    root->clip_calc();
    gm_2d_rect_type clip{};
    leaf->clip_rect_get(&clip);
    EXPECT_TRUE(gm_2d_rect_empty(&clip));

    leaf->bound_relative_set(0, 0, 10, 10);
    leaf->bounds_calc();
    const gm_2d_point_type inside{55, 55};
    EXPECT_TRUE(leaf->hit_test_f(&inside));
    panel->visable_set(false);
    // visable_get_f reads the view's own flag, while visable_f also asks the ancestors. Drawing
    // goes by a flag of its own: the hidden panel does not stop it, but clearing the root's draw
    // flag does.
    EXPECT_TRUE(leaf->visable_get_f());
    EXPECT_FALSE(leaf->visable_f()) << "inside a hidden panel";
    EXPECT_TRUE(leaf->drawing_enabled_f());
    EXPECT_TRUE(root->draw_flag_set_f(false));
    EXPECT_FALSE(leaf->drawing_enabled_f());
    leaf->visable_set(false);
    EXPECT_FALSE(leaf->hit_test_f(&inside)) << "a hidden view is never hit";
    EXPECT_EQ(leaf->window_id_find_f(), -1);
    root->dispose();
}

TEST_F(View, TheCurrentViewStackHoldsThirtyViewsAndPushesEachPortOnce) {
    const int32_t w = window();
    vwc_view_window_class* win = obj(w);
    // Levels before the test; the port and clip stacks must be back at them after the last pop.
    const int16_t ports = wm_window_stack_top, clips = gm_clip_stack_top;
    win->current_view_push_set();
    win->current_view_push_set(); // the same view twice: one port, one clip
    EXPECT_EQ(wm_window_stack_top, ports + 1);
    EXPECT_EQ(gm_clip_stack_top, clips + 1);
    EXPECT_EQ(ve_view_class::current_view_depth_get_f(), 2);
    ve_view_class::current_view_pop();
    EXPECT_EQ(wm_window_stack_top, ports + 1);
    ve_view_class::current_view_pop();
    EXPECT_EQ(wm_window_stack_top, ports);
    EXPECT_EQ(gm_clip_stack_top, clips);

    std::vector<probe_item*> items;
    // One more than the stack holds, so the last push has to be dropped without disturbing the
    // entries below.
    for (int16_t i = 0; i < 31; ++i) items.push_back(probe_item::make(win, i, {0, 0, 10, 10}));
    for (probe_item* item : items) item->current_view_push_set();
    EXPECT_EQ(ve_view_class::current_view_depth_get_f(), VE_CURRENT_VIEW_STACK_SIZE);
    EXPECT_EQ(ve_view_class::current_view_get_f(), items[29]) << "the 31st push is ignored";

    // A view disposed while on the stack leaves a null entry whose port still pops.
    items[29]->dispose();
    EXPECT_EQ(ve_view_class::current_view_get_f(), nullptr);
    // The entry's view is gone, but its port is still on the window stack. The pop has to release
    // it, or the two stacks would drift apart.
    const int16_t before = wm_window_stack_top;
    ve_view_class::current_view_pop();
    EXPECT_EQ(wm_window_stack_top, before - 1);
    EXPECT_EQ(ve_view_class::current_view_get_f(), items[28]);
    while (ve_view_class::current_view_depth_get_f() > 0) ve_view_class::current_view_pop();
    EXPECT_EQ(wm_window_stack_top, ports);
    EXPECT_EQ(gm_clip_stack_top, clips);
}

TEST_F(View, HideShowAndEnablingTouchOnlyWhenTheyChangeSomething) {
    const int32_t w = window();
    probe_item* item = probe_item::make(obj(w), 1, {10, 10, 30, 50});
    validate(w);
    item->show();
    item->enable_change(true);
    EXPECT_FALSE(hs_window_invalid_f(host(w)));
    item->hide();
    // Hiding invalidates the area the item covered, so that what lies behind it gets drawn.
    EXPECT_EQ(invalid_bounds(w), (gm_2d_rect_type{10, 10, 30, 50}));
    validate(w);
    item->hide();
    EXPECT_FALSE(hs_window_invalid_f(host(w)));
    // The item is still hidden at this point; a change of the enabled state asks for a redraw all
    // the same.
    item->enable_change(false);
    EXPECT_TRUE(hs_window_invalid_f(host(w)));
}

TEST_F(View, HelpStringsAreNumberedByTheParentsKindAndTheIndex) {
    const int32_t w = window(VW_WINDOW_KIND_CONTROL_PANEL);
    std::vector<probe_item*> items;
    for (int16_t i = 0; i < 3; ++i) items.push_back(probe_item::make(obj(w), i, {0, 0, 10, 10}));
    EXPECT_EQ(items[2]->help_string_resource_id_get_f(VE_HELP_NAME), 21412);
    EXPECT_EQ(items[2]->help_string_resource_id_get_f(VE_HELP_TOPIC), 21415);
    EXPECT_EQ(obj(w)->help_string_resource_id_get_f(VE_HELP_NAME), 21400);
    char text[64] = "untouched";
    EXPECT_FALSE(obj(w)->help_name_get_f(text, sizeof text)) << "a window asks no parent";
    EXPECT_EQ(obj(w)->help_description_get_f(text, sizeof text, nullptr), -1);
}

// A view that answers one message and counts the notices it hears.
class answering : public ven_view_enclosure_class {
public:
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override {
        // Other messages go to the base class, which lets them climb further; answering 0 here
        // would look the same to the sender but end the climb.
        if (message != fourcc("OPEN")) return ven_view_enclosure_class::childs_message_f(sender, message, value);
        last_sender = sender;
        last_value = value;
        return 7;
    }
    void childs_contents_changed(ve_view_class*, ve_view_class*, intptr_t) override { ++notices; }
    ve_view_class* last_sender = nullptr;
    intptr_t last_value = 0;
    int notices = 0;
};

TEST_F(View, MessagesClimbUntilAViewAnswersAndNoticesSkipTheirSender) {
    auto* root = new answering;
    const gm_2d_rect_type r{0, 0, 100, 100};
    root->init_view(0, 0, &r);
    ve_view_class* panel = view_make(root, 0, 1, r);
    ve_view_class* control = view_make(panel, 0, 2, r);
    int file = 0;
    // The message passes the panel, which has no answer, and reaches the root. The sender stays
    // the control that first sent it, and the value carries a pointer through unchanged.
    EXPECT_EQ(control->parent_message_send_f(fourcc("OPEN"), reinterpret_cast<intptr_t>(&file)), 7);
    EXPECT_EQ(root->last_sender, control);
    EXPECT_EQ(root->last_value, reinterpret_cast<intptr_t>(&file));
    EXPECT_EQ(control->parent_message_send_f(fourcc("SIZE"), 0), 0) << "nobody answers";
    EXPECT_EQ(root->parent_message_send_f(fourcc("OPEN"), 0), 0) << "a root has nobody to ask";

    // A change is reported to the parent unless the parent is the sender, which keeps a notice
    // from bouncing back to where it came from.
    panel->contents_changed(root, 0);
    EXPECT_EQ(root->notices, 0) << "the parent sent it";
    panel->contents_changed(control, 0);
    EXPECT_EQ(root->notices, 1);
    root->dispose();
}

TEST_F(View, TakingTheFocusClearsThePathAndARefusalChangesNothing) {
    const int32_t w = window();
    probe_item* a = probe_item::make(obj(w), 1, {0, 0, 10, 10});
    probe_panel* panel = probe_panel::make(obj(w), 2, {20, 0, 60, 100});
    probe_item* b = probe_item::make(panel, 3, {0, 0, 10, 10});
    ASSERT_TRUE(a->keyboard_focus_set_f());
    EXPECT_EQ(obj(w)->keyboard_child_get_f(), a);
    ASSERT_TRUE(b->keyboard_focus_set_f());
    // Each level records only its own direct child on the way to the focus: the window names the
    // panel, and the panel names b. Taking the focus from a also replaced the window's former
    // entry.
    EXPECT_EQ(obj(w)->keyboard_child_get_f(), panel);
    EXPECT_EQ(panel->keyboard_child_get_f(), b);

    // The view that holds the focus may refuse to give it up. The path must then stay whole at
    // both levels, not be cleared halfway; a forced clear does not accept the refusal.
    b->refuses_to_leave = true;
    EXPECT_FALSE(a->keyboard_focus_set_f());
    EXPECT_EQ(obj(w)->keyboard_child_get_f(), panel);
    EXPECT_EQ(panel->keyboard_child_get_f(), b);
    EXPECT_TRUE(obj(w)->keyboard_child_clear_f(true)) << "forced";
    EXPECT_EQ(obj(w)->keyboard_child_get_f(), nullptr);

    // A focused view that goes away leaves no trace in its parent.
    ASSERT_TRUE(a->keyboard_focus_set_f());
    a->dispose();
    EXPECT_EQ(obj(w)->keyboard_child_get_f(), nullptr);
}

} // namespace
