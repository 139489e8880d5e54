// The joint maps a skeleton keeps: a 'SKDM' list of maps in which it is the source ('SRC ')
// and one in which it is the destination ('DEST'), each map carrying a hierarchy copy of the
// other skeleton; finding, making and storing the best map for a pair, and mapping single
// joints. Also the skeleton's list of saved joint selections ('SSL ').
#pragma once

#include <cstdint>

#include "skeleton/joint_map.h"
#include "skeleton/skeleton.h"

constexpr int32_t SJM_DATA_KIND_JOINTS_MAPS_LIST = fourcc("SKDM");
constexpr int32_t SSL_DATA_KIND_SELECTION_LIST = fourcc("SSL ");

// A new empty list of the id appended to the skeleton, or null.
DT_DATA_HNDL sjm_skeleton_joints_maps_list_add_e(SK_SKELETON_HNDL skeleton, int32_t id);
// The skeleton's list of the id, added empty when missing; null when it cannot be made.
DT_DATA_HNDL sjm_skeleton_joints_maps_list_get_f(SK_SKELETON_HNDL skeleton, int32_t id);
// The first map of the skeleton's list whose copy of the other skeleton compares with `other`
// at most `tolerance` (0 equal, 1 same hierarchy); owned by the list; null when none (no list
// is made for the lookup).
JTM_JOINTS_MAPS_TYPE sjm_joint_map_find_f(SK_SKELETON_HNDL skeleton, SK_SKELETON_HNDL other, int32_t id,
                                          int16_t tolerance);
// A stored map from source to destination (the one mapping more entries when both lists hold
// one, the destination's on a tie); owned by its list; null when none.
JTM_JOINTS_MAPS_TYPE sjm_skeleton_joint_map_find_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                                   int16_t tolerance);
// A new map owned by the caller: a stored one copied, else one filled from the reverse map,
// else guessed by names (not stored); null when none could be made.
JTM_JOINTS_MAPS_TYPE sjm_skeleton_joint_map_best_duplicate_get_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
// The destination joint the source joint drives: the joint itself for equal skeletons, else
// through the best map; -1 when none.
int16_t sjm_skeleton_joint_map_f(SK_SKELETON_HNDL source, int16_t joint, SK_SKELETON_HNDL destination);
// Stores a copy of the map at the front of the skeleton's list of the id, replacing the map
// for an equal other skeleton. Returns the error state.
bool sjm_skeleton_joint_map_replace_e(SK_SKELETON_HNDL skeleton, SK_SKELETON_HNDL other, JTM_JOINTS_MAPS_TYPE map,
                                      int32_t id);
// Stores the map in the source's 'SRC ' list and the destination's 'DEST' list.
bool sjm_skeletons_joint_map_store_e(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map);
// A copy (owned by the caller) of a map between source and destination stored in a skeleton
// of the skeleton list; null when none.
JTM_JOINTS_MAPS_TYPE sjm_skeleton_list_joint_map_search_tolorence_f(DT_DATA_HNDL list, SK_SKELETON_HNDL source,
                                                                    SK_SKELETON_HNDL destination, int16_t tolerance);
// Tolerance 0 over the whole list, then 1.
JTM_JOINTS_MAPS_TYPE sjm_skeleton_list_joint_map_search_f(DT_DATA_HNDL list, SK_SKELETON_HNDL source,
                                                          SK_SKELETON_HNDL destination);
// Replaces `to`'s list of the id by a copy of `from`'s; null (nothing changed) when `from` has none.
DT_DATA_HNDL sjm_skeleton_joints_maps_list_copy_f(SK_SKELETON_HNDL from, SK_SKELETON_HNDL to, int32_t id);
// Copies both lists when the skeletons differ and have the same joint count; false otherwise.
bool sjm_skeleton_joints_maps_copy_f(SK_SKELETON_HNDL from, SK_SKELETON_HNDL to);

// Saved selections ----------------------------------------------------------------------------
// A new empty 'SSL ' list appended to the skeleton, or null.
DT_DATA_HNDL ssl_skeleton_selection_list_add_e(SK_SKELETON_HNDL skeleton);
// The skeleton's 'SSL ' list, or null.
DT_DATA_HNDL ssl_skeleton_selection_list_get_f(SK_SKELETON_HNDL skeleton);
// Appends a copy of the selection (adding the list when missing); the copy, or null.
JTS_SELECTION_HNDL ssl_skeleton_selection_add_duplicate_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection);
