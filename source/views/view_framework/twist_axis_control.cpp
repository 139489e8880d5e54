/*
 * Joins a pop-up to a twist-axis menu made for it and keeps that menu in step with the skeleton
 * view that owns the control. Notices from the owner end in owner_changed, which pulls the joint's
 * orientation into the menu and redraws; a choice goes the other way, from item_choosen_handle to
 * the owner's axis_change. Owner and menu object are looked up at each use, so an unattached
 * control simply skips the exchange.
 */
#include "view_framework/twist_axis_control.h"

#include "view_framework/skeleton_view_intf.h"
#include "view_framework/view_3d.h"
#include "core/error_manager.h"

namespace {

constexpr int16_t kTwistControlInset = 3;  // the menu's items are the bounds less this
constexpr int16_t kTwistControlNarrow = 9; // at most this much wider than high: no text

} // namespace

tac_twist_axis_control* tac_twist_axis_control::twist_axis_control_create_f(ve_view_class* parent, int16_t item_id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right, const char* title,
                                                                            const char* menu_title,
                                                                            v3c_view_3d_class* owner) {
    return ctv_create_f<tac_twist_axis_control>([&](tac_twist_axis_control* control) {
        return control->twist_axis_control_init_e(parent, item_id, top, left, bottom, right, title, menu_title, owner);
    });
}

tac_twist_axis_control* tac_twist_axis_control::twist_axis_control_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item, const char* menu_title, v3c_view_3d_class* owner) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return twist_axis_control_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title, menu_title, owner);
}

bool tac_twist_axis_control::twist_axis_control_init_e(ve_view_class* parent, int16_t item_id, int16_t top,
                                                       int16_t left, int16_t bottom, int16_t right, const char* title,
                                                       const char* menu_title, v3c_view_3d_class* owner) {
    const auto width = int16_t(right - left), height = int16_t(bottom - top);
    // The menu has to exist first, because the pop-up is initialised with its id. Bounds 40 wide
    // and 20 high give items of 37 by 17.
    tam_twist_axis_menu_class* menu = tam_twist_axis_menu_class::tam_twist_axis_menu_create_f(
        menu_title, int16_t(width - kTwistControlInset), int16_t(height - kTwistControlInset), 0);
    if (!menu) return true;
    if (popup_menu_view_init_e(parent, item_id, top, left, bottom, right, title, menu->menu_id_get_f(), 1, 0)) {
        // The menu was made here, so a failed pop-up initialisation must release it before the
        // error is returned.
        menu->dispose();
        return true;
    }
    // 28 by 20 differs by 8 and gets text size 1; 40 by 20 differs by 20 and keeps its size.
    if (width - height <= kTwistControlNarrow) text_size_set(1);
    // Attached last, so the owner is given only a control whose menu and pop-up are in place.
    if (!em_error_occurred_f() && owner) owner->control_add_e(this);
    return em_error_occurred_f();
}

tam_twist_axis_menu_class* tac_twist_axis_control::twist_axis_menu_get_f() {
    // The cast gives null both when the id has no menu object and when the object is of another
    // kind.
    return dynamic_cast<tam_twist_axis_menu_class*>(mnc_menu_class::menu_object_get_f(menu_id_get_f()));
}

void tac_twist_axis_control::transforms_fetch() {
    auto* owner = dynamic_cast<skv_skeleton_view_intf*>(owner_item_get_f());
    tam_twist_axis_menu_class* menu = twist_axis_menu_get_f();
    if (!owner || !menu) return;
    // Starts as the identity rotation, so the menu gets a defined orientation even where the owner
    // writes nothing.
    quaternion orientation{1.0f, {0.0f, 0.0f, 0.0f}};
    owner->total_joint_xfms_get(&orientation);
    menu->transforms_set(&orientation);
}

void tac_twist_axis_control::owner_changed(int32_t) {
    transforms_fetch();
    touch(nullptr);
}

void tac_twist_axis_control::dispose() {
    menu_object_dispose();
    pmv_popup_menu_view::dispose();
}

void tac_twist_axis_control::owner_items_view_changed(intptr_t kind) {
    if (kind == V3C_CHANGE_ROTATION) owner_changed(int32_t(kind));
}

void tac_twist_axis_control::owner_items_contents_changed(intptr_t value) { owner_changed(int32_t(value)); }

void tac_twist_axis_control::owner_items_selection_changed(intptr_t value) { owner_changed(int32_t(value)); }

void tac_twist_axis_control::item_choosen_handle(int16_t item) {
    // Menu items count from 1 and axes from 0: item 1 sends 0, item 6 sends 5. Without a skeleton
    // view as owner the choice is dropped.
    if (auto* owner = dynamic_cast<skv_skeleton_view_intf*>(owner_item_get_f()))
        owner->axis_change(this, char(item - 1));
}
