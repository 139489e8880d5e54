/*
 * Fills menus with joint names and turns a picked item back into a joint selection. The two halves
 * are linked by the item's text alone: the builder writes display names, and the picker reads the
 * text back and looks the joint up by it. A change to how names are written must therefore keep
 * them resolvable. The pop-up runs the whole path in one call, from creating a menu to disposing
 * of it.
 */
#include "figure_drawing/joint_selection_menu.h"

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "platform/menu.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

bool preference_on(int32_t variable) {
    // The default of 1 makes a preference that was never stored count as on.
    return dtv_data_variable_char_get_f(pf_preferences_hndl_get_f(JSM_PREFERENCES_KIND), variable, 1) != 0;
}

// A joint whose geometry is another joint's deformed mesh.
bool in_other_mesh(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int16_t base = SKJ_NONE;
    // A joint that names itself as base still has its own mesh.
    return skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &base,
                                         sizeof base) &&
           base != SKJ_NONE && base != joint;
}

bool locked_on_every_axis(SK_SKELETON_HNDL skeleton, int16_t joint) {
    // One free axis is enough to keep the joint in the menu.
    for (char axis = 0; axis < 3; ++axis)
        if (!skj_joint_angle_axis_lock_get_f(skeleton, joint, axis)) return false;
    return true;
}

} // namespace

bool jsm_joint_selection_menu_build_e(int16_t menu, int16_t kept, SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL marked,
                                      JTS_SELECTION_HNDL listed, bool separator, bool own_mesh_only) {
    // Cutting back to the kept items first lets the same menu be rebuilt without names piling up.
    mn_menu_chop(menu, kept);
    mn_item_enable_set(menu, 0, true);
    if (separator) {
        mn_item_append(menu, "-");
        mn_item_enable_set(menu, mn_menu_item_count_get_f(menu), false);
    }
    if (!skeleton) return em_error_occurred_f();
    JTS_SELECTION_HNDL whole = nullptr;
    if (listed) {
        // Ranges are gathered into a copy, so the caller's list stays as it was. The copy is
        // disposed of after the loop.
        if (!(whole = jts_joint_selection_duplicate_f(listed))) return true;
        sjr_skeleton_joint_ranges_selection_gather(skeleton, whole);
    }
    // Indenting shows depth, which makes sense only in the full list in display order; a partial
    // list runs in joint order.
    const bool indent = !listed && preference_on(JSM_PREFERENCE_INDENT);
    const bool hide_locked = preference_on(JSM_PREFERENCE_HIDE_LOCKED);
    const bool colour = en_has_color && preference_on(JSM_PREFERENCE_COLOUR);
    const int16_t count = skj_joint_count_get_f(skeleton);
    for (int16_t position = 0; position < count; ++position) {
        // With a list the position is itself the joint number; otherwise it is looked up in the
        // display order.
        const int16_t joint = whole ? position : skj_joint_get_by_display_order_f(skeleton, position);
        if (joint < 0 || (whole && !jts_joint_selection_get_f(whole, joint))) continue;
        if (own_mesh_only && in_other_mesh(skeleton, joint)) continue;
        if (hide_locked && locked_on_every_axis(skeleton, joint)) continue;
        char name[256];
        if (!skj_joint_display_name_get_f(skeleton, joint, name, false, indent) || !name[0]) continue;
        mn_item_append(menu, name);
        // The item just appended is the last one, so the count is its number.
        const int16_t item = mn_menu_item_count_get_f(menu);
        mn_item_enable_set(menu, item, true);
        if (marked) mn_item_check(menu, item, jts_joint_selection_get_f(marked, joint));
        gm_color_type c{};
        if (colour) skj_joint_color_get(skeleton, joint, &c);
        // Null is passed when colours are off, because the zeroed value would itself be a colour.
        mn_item_color_foreground_set(menu, item, colour ? &c : nullptr);
    }
    if (whole) jts_joint_selection_dispose(whole);
    mn_item_enable_set(menu, 0, true);
    return em_error_occurred_f();
}

bool jsm_joint_selection_menu_selection_do(int16_t menu, int16_t item, JTS_SELECTION_HNDL current,
                                           JTS_SELECTION_HNDL target, SK_SKELETON_HNDL skeleton) {
    if (item == 0) return false;
    if (!target) return true;
    // The target is emptied before the current selection is read, so the two must be different
    // selections; otherwise the commands for relatives would start from nothing.
    jts_joints_selection_set_all(target, false);
    switch (item) {
    case JSM_ITEM_ALL: jts_joints_selection_set_all(target, true); break;
    // The clearing above has already done the work.
    case JSM_ITEM_NONE: break;
    case JSM_ITEM_ANCESTORS: jts_joints_ancestors_select_f(skeleton, current, target); break;
    case JSM_ITEM_DESCENDANTS: jts_selection_decendents_set_f(skeleton, current, target, true); break;
    case JSM_ITEM_PARENTS: jts_joints_parents_select_f(skeleton, current, target); break;
    case JSM_ITEM_FIRST_CHILDREN: jts_joints_first_child_select_f(skeleton, current, target); break;
    case JSM_ITEM_NEXT_SIBLINGS: jts_joints_next_sibling_select_f(skeleton, current, target); break;
    case JSM_ITEM_MIRROR_TWINS: jts_joints_mirror_select_f(skeleton, current, target); break;
    // The answer is dropped, so an item that names no joint still returns true, with the target
    // left empty.
    default: jsm_joint_selection_menu_joint_selection_do_f(menu, JSM_FIXED_ITEMS, item, target, skeleton); break;
    }
    return true;
}

bool jsm_joint_selection_menu_joint_selection_do_f(int16_t menu, int16_t first_name_item, int16_t item,
                                                   JTS_SELECTION_HNDL target, SK_SKELETON_HNDL skeleton) {
    if (item < first_name_item || !target) return false;
    char text[256];
    mn_item_string_get(menu, item, text);
    const int16_t joint = skj_joint_id_get_by_display_name_f(skeleton, text);
    // The target is cleared only after the lookup succeeds, so a failed one leaves it unchanged
    // here.
    if (joint < 0) return false;
    jts_joints_selection_set_all(target, false);
    sjr_skeleton_joint_range_select_f(skeleton, joint, target, true);
    return true;
}

bool jsm_choose_from_selected_joints_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL candidates,
                                       JTS_SELECTION_HNDL target, int16_t h, int16_t v) {
    const int16_t menu = mn_menu_create(JSM_SELECT_JOINT_TITLE);
    if (menu == 0) return false;
    bool chosen = false;
    // Nothing is kept and no separator is asked for, so names start at item 1, the same number the
    // picker gets below. The target serves first as the checked set and then receives the choice.
    if (!jsm_joint_selection_menu_build_e(menu, 0, skeleton, target, candidates, false, false)) {
        const int16_t item = mn_pop_up_menu_select(menu, h, v, 1);
        chosen = item > 0 && jsm_joint_selection_menu_joint_selection_do_f(menu, 1, item, target, skeleton);
    }
    // Reached after a failed build and a cancelled choice as well, so the menu does not outlive
    // the call.
    mn_menu_dispose(menu);
    return chosen;
}
