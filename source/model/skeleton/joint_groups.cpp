/*
 * Turns a body group id, such as an arm or the back, into a joint selection on any skeleton.
 * Groups are defined by joint numbers of the human skeleton, which are translated to the target
 * skeleton and then widened to descendants or a joint range. Larger groups are built by selecting
 * smaller ones into the same selection. A separate entry point tests whether a group resolves on a
 * skeleton and, if not, offers the joint map for editing.
 */
#include "skeleton/joint_groups.h"

#include "core/strings_by_number.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_services.h"

namespace {

// Group id 0 has string 15001, so id 3 reads string 15004.
constexpr int32_t GRS_NAME_STRING_BASE = 15001;

// Joints of the human skeleton that the groups start from.
enum : int16_t {
    HUMAN_HEAD_FALLBACK = 1,
    HUMAN_HEAD = 8,
    HUMAN_RIGHT_ARM = 10,
    HUMAN_LEFT_ARM = 15,
    HUMAN_BACK_END = 19,
    HUMAN_UPPER_BODY_FALLBACK = 30,
    HUMAN_UPPER_BODY = 35,
    HUMAN_RIGHT_LEG = 36,
    HUMAN_LEFT_LEG = 40,
};

// The skeleton's joint for human joint k, or -1.
int16_t map(SK_SKELETON_HNDL skeleton, int16_t k) {
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    // The human skeleton, or one equal to it, uses k unchanged; others go through the joint map,
    // and without a human skeleton nothing maps.
    int16_t joint = (skeleton == human || (human && skc_skeletons_equal_f(human, skeleton)))
                        ? k
                        : (human ? sjm_skeleton_joint_map_f(human, k, skeleton) : SKJ_NONE);
    return skj_joint_valid_f(skeleton, joint) ? joint : SKJ_NONE;
}

// An unmapped joint gives false and leaves the selection untouched.
bool with_descendants(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, int16_t joint) {
    if (joint == SKJ_NONE) return false;
    jts_joint_decendents_selection_set_f(skeleton, joint, selection, true);
    return true;
}

int16_t either(SK_SKELETON_HNDL skeleton, int16_t k, int16_t fallback) {
    int16_t joint = map(skeleton, k);
    return joint != SKJ_NONE ? joint : map(skeleton, fallback);
}

} // namespace

int16_t grs_group_selection_count_get_f() { return GRS_GROUP_ID_COUNT; }

bool grs_group_selection_name_get_f(int16_t id, char* out) {
    out[0] = 0;
    return id >= 0 && id < GRS_GROUP_ID_COUNT && st_string_get_f(out, GRS_NAME_STRING_BASE + id);
}

// Joints are added without clearing the selection first. A combined group stops at its first
// failing part, so after false the parts already selected stay selected: ARMS keeps the right arm
// when the left is unmapped.
bool grs_group_selection_get_f(int16_t id, SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection) {
    auto group = [&](int16_t g) { return grs_group_selection_get_f(g, skeleton, selection); };
    switch (id) {
    case GRS_GROUP_ID_UPPER_BODY:
        return with_descendants(skeleton, selection, either(skeleton, HUMAN_UPPER_BODY, HUMAN_UPPER_BODY_FALLBACK));
    case GRS_GROUP_ID_ARMS: return group(GRS_GROUP_ID_RIGHT_ARM) && group(GRS_GROUP_ID_LEFT_ARM);
    case GRS_GROUP_ID_RIGHT_ARM: return with_descendants(skeleton, selection, map(skeleton, HUMAN_RIGHT_ARM));
    case GRS_GROUP_ID_LEFT_ARM: return with_descendants(skeleton, selection, map(skeleton, HUMAN_LEFT_ARM));
    case GRS_GROUP_ID_BACK: {
        // Both ends must map, as there is no fallback joint here.
        int16_t start = map(skeleton, HUMAN_UPPER_BODY), end = map(skeleton, HUMAN_BACK_END);
        JTR_JOINT_RANGE_TYPE range{SKJ_NONE, SKJ_NONE};
        if (start == SKJ_NONE || end == SKJ_NONE) return false;
        jtr_joint_range_set_f(skeleton, &range, start, end);
        return jts_joint_range_select_f(skeleton, &range, selection, true);
    }
    case GRS_GROUP_ID_HEAD_AND_NECK:
        return with_descendants(skeleton, selection, either(skeleton, HUMAN_HEAD, HUMAN_HEAD_FALLBACK));
    case GRS_GROUP_ID_LOWER_BODY:
        if (!group(GRS_GROUP_ID_LEGS)) return false;
        // The root is selected alone, since adding its descendants would take in the whole
        // skeleton.
        jts_joint_selection_set(selection, sk_skeleton_root_joint_get_f(skeleton), true);
        return true;
    case GRS_GROUP_ID_LEGS: return group(GRS_GROUP_ID_RIGHT_LEG) && group(GRS_GROUP_ID_LEFT_LEG);
    case GRS_GROUP_ID_RIGHT_LEG: return with_descendants(skeleton, selection, map(skeleton, HUMAN_RIGHT_LEG));
    case GRS_GROUP_ID_LEFT_LEG: return with_descendants(skeleton, selection, map(skeleton, HUMAN_LEFT_LEG));
    case GRS_GROUP_ID_RIGHT_SIDE: return group(GRS_GROUP_ID_RIGHT_LEG) && group(GRS_GROUP_ID_RIGHT_ARM);
    case GRS_GROUP_ID_LEFT_SIDE: return group(GRS_GROUP_ID_LEFT_LEG) && group(GRS_GROUP_ID_LEFT_ARM);
    default: return false;
    }
}

// True means the group resolved with the existing joint map; it is false after an edit too, even
// when the new map was stored.
bool grs_group_selection_map_f(int16_t id, SK_SKELETON_HNDL skeleton) {
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    if (!jtm_joint_mapping_needed_f(human, skeleton)) return false;
    // The trial run fills a scratch selection, so no caller's selection changes.
    JTS_SELECTION_HNDL scratch = jts_joint_selection_create_f(skeleton);
    bool found = scratch && grs_group_selection_get_f(id, skeleton, scratch);
    jts_joint_selection_dispose(scratch);
    if (found) return true;
    DT_DATA_HNDL joint_map = sjm_skeleton_joint_map_best_duplicate_get_f(human, skeleton);
    if (!joint_map) return false;
    if (sk_skeleton_services.get().joint_map_editor_do(human, skeleton, joint_map))
        sjm_skeletons_joint_map_store_e(human, skeleton, joint_map);
    dt_data_dispose(joint_map);
    return false;
}
