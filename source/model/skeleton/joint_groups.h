// The twelve predefined joint groups (upper body, arms, legs ...), defined on the built-in
// human skeleton and carried to any skeleton through joint maps. Group names are string
// resources 15001 + id.
#pragma once

#include <cstdint>

#include "skeleton/joint_selection.h"

enum grs_group_selection_id_type : int16_t {
    GRS_GROUP_ID_UPPER_BODY = 0,
    GRS_GROUP_ID_ARMS = 1,
    GRS_GROUP_ID_RIGHT_ARM = 2,
    GRS_GROUP_ID_LEFT_ARM = 3,
    GRS_GROUP_ID_BACK = 4,
    GRS_GROUP_ID_HEAD_AND_NECK = 5,
    GRS_GROUP_ID_LOWER_BODY = 6,
    GRS_GROUP_ID_LEGS = 7,
    GRS_GROUP_ID_RIGHT_LEG = 8,
    GRS_GROUP_ID_LEFT_LEG = 9,
    GRS_GROUP_ID_RIGHT_SIDE = 10,
    GRS_GROUP_ID_LEFT_SIDE = 11,
    GRS_GROUP_ID_COUNT = 12,
};

// 12.
int16_t grs_group_selection_count_get_f();
// Copies the group's name (256 bytes of room); false (out empty) when it has none.
bool grs_group_selection_name_get_f(int16_t id, char* out);
// Selects the group's joints of the skeleton; false when the group cannot be found on it (the
// joints set by the parts found so far stay set) or for an unknown id.
bool grs_group_selection_get_f(int16_t id, SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection);
// True when the group can be found on the skeleton; otherwise offers the joint-map editor on
// the best map from the human skeleton (storing an accepted map) and answers false.
bool grs_group_selection_map_f(int16_t id, SK_SKELETON_HNDL skeleton);
