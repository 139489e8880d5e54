/*
 * Builds a panel in a fixed order: the view is set up, joined to its parent, given the parent's
 * text settings, filled with items and then laid out. A template has to be chosen before that
 * starts, because create_e and bounds_calc both test its handle. Child ids are shifted by the
 * panel's own id in child_add_e and again in child_find_f, so callers work with relative numbers.
 * The methods ending in _e return true on failure.
 */
#include "view_framework/panel.h"

#include <algorithm>

#include "core/error_manager.h"
#include "platform/window.h"

bool pnl_panel_class::init_panel_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                   int16_t bottom, int16_t right, const char*) {
    const gm_2d_rect_type rect{top, left, bottom, right};
    init_view(kind, id, &rect);
    if (em_error_occurred_f()) return true;
    // Joining comes before create_e because a parent that is itself a panel renumbers this one
    // here, and the ids of children added later are derived from the new number.
    if (parent && parent->child_add_e(this)) return true;
    wm_current_window_push_set(int16_t(window_id_find_f()));
    if (parent) {
        text_size_set(parent->text_size_get());
        text_font_set(parent->text_font_get());
        text_style_set(parent->text_style_get());
    }
    if (bottom <= 0 || right <= 0) bounds_calc();
    wm_current_window_pop();
    if (create_e()) return true;
    bounds_calc();
    return em_error_occurred_f();
}

bool pnl_panel_class::panel_from_template_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                 int16_t left, int16_t bottom, int16_t right, const char* title,
                                                 int32_t template_id) {
    // A template that cannot be loaded leaves the panel without items, not failed.
    const int16_t errors = em_error_count_get_f();
    // Putting the old count back hides the failed load from the error tests in init_panel_e, which
    // would otherwise report the panel as failed.
    if (!template_set_f(template_id)) em_error_count_set(errors);
    return init_panel_e(parent, id, kind, top, left, bottom, right, title);
}

pnl_panel_class* pnl_panel_class::panel_from_template_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                               int16_t top, int16_t left, int16_t bottom, int16_t right,
                                                               const char* title, int32_t template_id) {
    auto* panel = new pnl_panel_class;
    if (!panel) return nullptr;
    if (panel->panel_from_template_init_e(parent, id, kind, top, left, bottom, right, title, template_id)) {
        panel->dispose();
        return nullptr;
    }
    return panel;
}

bool pnl_panel_class::create_e() {
    if (template_hndl_get_f()) return template_items_create_e();
    return em_error_occurred_f();
}

void pnl_panel_class::bounds_calc() {
    ven_view_enclosure_class::bounds_calc();
    if (!template_hndl_get_f() || child_count_get_f() == 0) return;
    // The top left stays where the layout put it: the items are placed from it, so taking
    // theirs would move them further on every layout.
    gm_2d_rect_type own{}, items{};
    bounds_get(&own);
    childrens_bounds_get(&items);
    // The bottom and right from the layout are replaced, not merged, and never pass above or left
    // of the origin: with own left 20 and items reaching only to 15, right becomes 20.
    const gm_2d_rect_type fitted{own.top, own.left, std::max(items.bottom, own.top), std::max(items.right, own.left)};
    bounds_set(&fitted);
}

bool pnl_panel_class::child_add_e(trc_tree_class* child) {
    if (!child) return ven_view_enclosure_class::child_add_e(child);
    const int32_t relative = child->id_get_f();
    // In a panel with id 10, relative child 3 becomes 3 + 10 + 1 = 14. The id has to change before
    // the base adds the child; if that fails, the child gets its 3 back, so another attempt does
    // not shift it twice.
    child->id_set(child_absolute_id_get_f(relative));
    if (!ven_view_enclosure_class::child_add_e(child)) return false;
    child->id_set(relative);
    return true;
}

ve_view_class* pnl_panel_class::child_find_f(int32_t id) {
    return ven_view_enclosure_class::child_find_f(child_absolute_id_get_f(id));
}

int32_t pnl_panel_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    // The parent's answer is dropped.
    if (ve_view_class* parent = parent_get_f()) parent->childs_message_f(sender, message, value);
    return 0;
}

bool pnl_panel_class::keyboard_enabled_f() {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i); child && child->keyboard_enabled_f()) return true;
    return false;
}

bool pnl_panel_class::keyboard_focus_clear_f(bool force) { return ve_view_class::keyboard_child_clear_f(force); }
