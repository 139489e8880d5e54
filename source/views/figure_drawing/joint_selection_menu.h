// The joint selection menu (menu 10: eight selection commands, a separator, then the joints
// by name) and the Select Joint pop-up that resolves a click on overlapping joints. Joint names
// follow the 'jsmd' preferences: indented by depth, joints locked on all three angle axes
// hidden, items coloured with their joint's colour (each on unless the preference says 0).
#pragma once

#include <cstdint>

#include "skeleton/joint_selection.h"

constexpr int16_t JSM_MENU_ID = 10;
// The fixed items of menu 10: all, none, ancestors, descendants, parents, first children, next
// siblings, mirror twins; the separator follows them and the joint names start after it.
constexpr int16_t JSM_ITEM_ALL = 1;
constexpr int16_t JSM_ITEM_NONE = 2;
constexpr int16_t JSM_ITEM_ANCESTORS = 3;
constexpr int16_t JSM_ITEM_DESCENDANTS = 4;
constexpr int16_t JSM_ITEM_PARENTS = 5;
constexpr int16_t JSM_ITEM_FIRST_CHILDREN = 6;
constexpr int16_t JSM_ITEM_NEXT_SIBLINGS = 7;
constexpr int16_t JSM_ITEM_MIRROR_TWINS = 8;
constexpr int16_t JSM_FIXED_ITEMS = 8;
constexpr int32_t JSM_PREFERENCES_KIND = fourcc("jsmd");
// 'jsmd' character variables.
enum : int32_t {
    JSM_PREFERENCE_INDENT = 1,
    JSM_PREFERENCE_HIDE_LOCKED = 2,
    JSM_PREFERENCE_COLOUR = 3,
};
constexpr char JSM_SELECT_JOINT_TITLE[] = "Select Joint";

// Fills the menu with the skeleton's joint names after its first `kept` items (later ones are
// deleted): a disabled "-" first with `separator`; only the joints of `listed` (null: all, in
// display order, indented), each named range listed whole; with `own_mesh_only` no joint that
// belongs to another joint's deformed mesh; items of `marked` (may be null) checked. Nameless
// joints are left out. Returns the error state.
bool jsm_joint_selection_menu_build_e(int16_t menu, int16_t kept, SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL marked,
                                      JTS_SELECTION_HNDL listed, bool separator, bool own_mesh_only);
// Carries out item `item` of menu 10 into `target` (cleared first), taking the relatives from
// `current`; an item past the fixed ones selects the joint it names, with its range. False for
// item 0 (nothing done), else true.
bool jsm_joint_selection_menu_selection_do(int16_t menu, int16_t item, JTS_SELECTION_HNDL current,
                                           JTS_SELECTION_HNDL target, SK_SKELETON_HNDL skeleton);
// For an item at or past `first_name_item`: the joint whose display name (spaces ignored) is
// the item's text becomes `target` alone, with its whole named range; true when one was found.
bool jsm_joint_selection_menu_joint_selection_do_f(int16_t menu, int16_t first_name_item, int16_t item,
                                                   JTS_SELECTION_HNDL target, SK_SKELETON_HNDL skeleton);
// Pops up "Select Joint" at (h, v) (local) listing the candidates in joint order, those already
// in `target` checked; the chosen joint (with its range) becomes `target`. Whether one was chosen.
bool jsm_choose_from_selected_joints_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL candidates,
                                       JTS_SELECTION_HNDL target, int16_t h, int16_t v);
