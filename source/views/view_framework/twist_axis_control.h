// The twist-axis control: a self-drawn pop-up attached to a skeleton view whose menu is a
// twist-axis menu, its items the six axis directions drawn under the orientation of the
// skeleton view's current joint. Whenever the skeleton view turns, changes its pose or its
// selection, the control takes the joint's orientation again; a choice sets the joint's axis.
#pragma once

#include <cstdint>

#include "view_framework/drawn_menus.h"
#include "view_framework/popup_menus.h"

class v3c_view_3d_class;

class tac_twist_axis_control : public pmv_popup_menu_view {
public:
    // The control over a new twist-axis menu titled menu_title, attached to the skeleton view
    // `owner` (null: unattached); null after an error.
    static tac_twist_axis_control* twist_axis_control_create_f(ve_view_class* parent, int16_t item_id, int16_t top,
                                                               int16_t left, int16_t bottom, int16_t right,
                                                               const char* title, const char* menu_title,
                                                               v3c_view_3d_class* owner);
    // The same with the template item's bounds and title; null without them.
    static tac_twist_axis_control* twist_axis_control_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                             int16_t item, const char* menu_title,
                                                                             v3c_view_3d_class* owner);
    // Its menu (items a bounds' width and height less 3), value 1, text size 1 when at most 9
    // pixels wider than high, attached to the owner. Returns the error state.
    bool twist_axis_control_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom,
                                   int16_t right, const char* title, const char* menu_title, v3c_view_3d_class* owner);

    // The menu object of the control's menu; null when it has none.
    tam_twist_axis_menu_class* twist_axis_menu_get_f();
    // The menu takes the world orientation of the skeleton view's current joint; nothing
    // without a skeleton view.
    void transforms_fetch();
    // transforms_fetch, then the whole control redrawn.
    void owner_changed(int32_t value);

    // The menu object (and with it its menu) goes first.
    void dispose() override;
    // A rotation of the skeleton view (kind 0); other kinds are ignored.
    void owner_items_view_changed(intptr_t kind) override;
    void owner_items_contents_changed(intptr_t value) override;
    void owner_items_selection_changed(intptr_t value) override;
    // The skeleton view sets its current joint's axis to the item's (item - 1).
    void item_choosen_handle(int16_t item) override;
};
