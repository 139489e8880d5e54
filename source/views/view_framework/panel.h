// Panels: a group of items inside a window that behaves as one item to its parent. A panel is
// laid out by the view rules, may build its items from a dialog template of its own (its
// size then follows them), numbers its children relative to its own id so the same panel can
// stand twice in one window, and passes its children's messages on to its parent. File,
// preview and filter panels and the selection-handle panel derive from it.
#pragma once

#include <cstdint>

#include "view_framework/view_enclosure.h"

class pnl_panel_class : public ven_view_enclosure_class {
public:
    // The view (kind, id, the four values as relative bounds; the title is not used) in the
    // parent, with the parent's text settings; laid out first when bottom or right is 0 or
    // less (so anchored items see its size), then create_e, then laid out. The error state.
    bool init_panel_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom,
                      int16_t right, const char* title);
    // The same with the items of dialog template `template_id` (none when it cannot be loaded).
    bool panel_from_template_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                    int16_t bottom, int16_t right, const char* title, int32_t template_id);
    // A new panel so made; null (the half-made one disposed) after an error.
    static pnl_panel_class* panel_from_template_create_f(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                         int16_t left, int16_t bottom, int16_t right, const char* title,
                                                         int32_t template_id);

    // Children's ids: absolute = relative + panel id + 1.
    int32_t child_relative_id_get_f(int32_t id) const { return id - id_get_f() - 1; }
    int32_t child_absolute_id_get_f(int32_t id) const { return id + id_get_f() + 1; }

    // ---- replaced operations ----
    // Placed by its relative bounds; with a template and items, it reaches down and right to
    // hold them all.
    void bounds_calc() override;
    // Renumbers the child to its absolute id, then adds it. The error state.
    bool child_add_e(trc_tree_class* child) override;
    // The child with that relative id; null when none.
    ve_view_class* child_find_f(int32_t id) override;
    // Passes the message on to the parent with the child as sender; the child always gets 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // Whether any child takes typing.
    bool keyboard_enabled_f() override;
    // Whether the focused child gives up the focus (always with force).
    bool keyboard_focus_clear_f(bool force) override;

    // ---- virtual operations added, in slot order ----
    // Makes the template's items, when the panel has a template. The error state.
    virtual bool create_e();
};
