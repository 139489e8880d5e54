/*
 * Stores joint maps as child data of skeletons and picks the best one for a source and destination
 * pair. A map is filed in a list under its owner's role and holds a copy of the other skeleton,
 * which lookups compare with the skeleton asked for. The plain finds return maps still owned by
 * their list, while the best-map and skeleton-list searches hand out maps the caller disposes of.
 * Storing puts a copy in both skeletons, so either one can supply the map later.
 */
#include "skeleton/joint_map_list.h"

#include <initializer_list>
#include <iterator>

#include "core/error_manager.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton_compare.h"

namespace {

// The id of the skeleton copy a map of a list holds: the other side's.
int32_t opposite(int32_t id) { return id == JTM_SKELETON_ID_SOURCE ? JTM_SKELETON_ID_DEST : JTM_SKELETON_ID_SOURCE; }

DT_DATA_HNDL list_find(SK_SKELETON_HNDL skeleton, int32_t id) {
    return dt_data_element_hndl_find_f(skeleton, SJM_DATA_KIND_JOINTS_MAPS_LIST, id);
}

// The first map of the list whose other-skeleton copy compares at most tolerance; its index.
int32_t list_map_index(DT_DATA_HNDL list, SK_SKELETON_HNDL other, int32_t id, int16_t tolerance) {
    for (int32_t i = 0; i < dt_data_element_count_get_f(list); ++i) {
        JTM_JOINTS_MAPS_TYPE map = dt_data_element_hndl_get_f(list, i);
        // A map without the other side's copy can't be compared, so it is passed over.
        SK_SKELETON_HNDL copy = dt_data_element_hndl_find_f(map, DT_DATA_KIND_SKELETON, opposite(id));
        if (copy && skc_skeleton_compare_f(copy, other) <= tolerance) return i;
    }
    return SKJ_NONE;
}

} // namespace

DT_DATA_HNDL sjm_skeleton_joints_maps_list_add_e(SK_SKELETON_HNDL skeleton, int32_t id) {
    if (!skeleton) return nullptr;
    DT_DATA_HNDL list =
        dt_data_element_add_without_template_f(skeleton, -1, SJM_DATA_KIND_JOINTS_MAPS_LIST, DT_DATA_HEADER_SIZE,
                                               sizeof(DT_DATA_HNDL), DT_ELEMENT_KIND_DATA_HNDL);
    // Both map lists of a skeleton share one kind, so the id is what lets list_find tell them
    // apart.
    if (list) dt_data_id_set(list, id);
    return list;
}

DT_DATA_HNDL sjm_skeleton_joints_maps_list_get_f(SK_SKELETON_HNDL skeleton, int32_t id) {
    DT_DATA_HNDL list = list_find(skeleton, id);
    return list ? list : sjm_skeleton_joints_maps_list_add_e(skeleton, id);
}

JTM_JOINTS_MAPS_TYPE sjm_joint_map_find_f(SK_SKELETON_HNDL skeleton, SK_SKELETON_HNDL other, int32_t id,
                                          int16_t tolerance) {
    // A lookup leaves the skeleton as it was: a figure kept in a dance is part of its file.
    DT_DATA_HNDL list = list_find(skeleton, id);
    int32_t n = list_map_index(list, other, id, tolerance);
    return n == SKJ_NONE ? nullptr : dt_data_element_hndl_get_f(list, n);
}

JTM_JOINTS_MAPS_TYPE sjm_skeleton_joint_map_find_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                                   int16_t tolerance) {
    // The pair may be filed on either side, so both are asked. With 21 entries mapped forward and
    // 20 backward the forward map wins; at 20 each the strict comparison gives the backward one.
    JTM_JOINTS_MAPS_TYPE forward = sjm_joint_map_find_f(source, destination, JTM_SKELETON_ID_SOURCE, tolerance);
    JTM_JOINTS_MAPS_TYPE backward = sjm_joint_map_find_f(destination, source, JTM_SKELETON_ID_DEST, tolerance);
    if (forward && backward)
        return jtm_entries_mapped_get_f(forward) > jtm_entries_mapped_get_f(backward) ? forward : backward;
    return forward ? forward : backward;
}

JTM_JOINTS_MAPS_TYPE sjm_skeleton_joint_map_best_duplicate_get_f(SK_SKELETON_HNDL source,
                                                                 SK_SKELETON_HNDL destination) {
    if (!source || !destination) return nullptr;
    // Both skeletons' lists are tried at tolerance 0 before 1, so an equal match in the
    // destination's list beats a same-hierarchy match in the source's.
    for (int16_t tolerance : {int16_t(0), int16_t(1)})
        if (JTM_JOINTS_MAPS_TYPE stored = sjm_skeleton_joint_map_find_f(source, destination, tolerance))
            return dt_data_duplicate_f(stored);
    JTM_JOINTS_MAPS_TYPE map = jtm_joints_maps_create_f();
    if (!map) return nullptr;
    if (!jtm_joints_maps_initialize_f(map, source, destination)) {
        dt_data_dispose(map);
        return nullptr;
    }
    // The swapped arguments look for a map running the other way. One pass at tolerance 1 accepts
    // equal skeletons too, since the test is "at most".
    if (JTM_JOINTS_MAPS_TYPE reverse = sjm_skeleton_joint_map_find_f(destination, source, 1))
        jtm_joints_maps_copy_from_opposite(map, reverse, source, destination);
    else
        jtm_joints_maps_guess_by_name(source, destination, map);
    return map;
}

int16_t sjm_skeleton_joint_map_f(SK_SKELETON_HNDL source, int16_t joint, SK_SKELETON_HNDL destination) {
    // Equal skeletons need no map. Otherwise each call obtains and disposes of a whole map, which
    // adds up when converting many joints.
    if (skc_skeletons_equal_f(source, destination)) return joint;
    JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(source, destination);
    if (!map) return SKJ_NONE;
    int16_t result = jtm_joint_map_dest_start_joint_get_f(map, source, joint);
    dt_data_dispose(map);
    return result;
}

bool sjm_skeleton_joint_map_replace_e(SK_SKELETON_HNDL skeleton, SK_SKELETON_HNDL other, JTM_JOINTS_MAPS_TYPE map,
                                      int32_t id) {
    // The copy leaves behind the given map's skeletons and then receives the other side's under
    // opposite(id), where list_map_index looks for it.
    JTM_JOINTS_MAPS_TYPE copy = jtm_joint_map_duplicate_without_skeletons_f(map);
    if (!copy) return em_error_occurred_f();
    DT_DATA_HNDL list = sjm_skeleton_joints_maps_list_get_f(skeleton, id);
    if (list) jtm_joint_map_skeleton_set_e(copy, other, opposite(id));
    if (!list || em_error_occurred_f()) {
        dt_data_dispose(copy);
        return true;
    }
    // Only an equal skeleton's map is replaced; one with merely the same hierarchy stays. The
    // search runs before the insertion, or it could meet the new copy. From [A, B, C] with B
    // matching, the list becomes [new, A, C].
    int32_t n = list_map_index(list, other, id, 0);
    if (n != SKJ_NONE) dt_data_element_data_hndl_delete(list, dt_data_element_hndl_get_f(list, n));
    // A nonzero result alone does not settle who owns the copy: once it has an index in the list,
    // the list owns it and it must not be disposed of here.
    if (dt_data_element_hndl_insert_e(list, copy, 0) && dt_data_element_data_hndl_index_get_f(list, copy) < 0)
        dt_data_dispose(copy);
    // The human skeleton's lists are the joint-map file's: it is to be saved.
    hms_human_skeleton_joint_maps_changed(skeleton);
    return em_error_occurred_f();
}

bool sjm_skeletons_joint_map_store_e(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map) {
    // True means an error, so a failed first store skips the second.
    if (sjm_skeleton_joint_map_replace_e(source, destination, map, JTM_SKELETON_ID_SOURCE)) return true;
    return sjm_skeleton_joint_map_replace_e(destination, source, map, JTM_SKELETON_ID_DEST);
}

JTM_JOINTS_MAPS_TYPE sjm_skeleton_list_joint_map_search_tolorence_f(DT_DATA_HNDL list, SK_SKELETON_HNDL source,
                                                                    SK_SKELETON_HNDL destination, int16_t tolerance) {
    for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list); ++i) {
        SK_SKELETON_HNDL k = sk_skeleton_list_skeleton_get_f(list, i);
        JTM_JOINTS_MAPS_TYPE found = nullptr;
        // The listed skeleton must equal one of the pair whatever the tolerance, which applies
        // only to the copy inside the map. A match without a fitting map doesn't end the search.
        if (skc_skeletons_equal_f(k, destination))
            found = sjm_joint_map_find_f(k, source, JTM_SKELETON_ID_DEST, tolerance);
        else if (skc_skeletons_equal_f(k, source))
            found = sjm_joint_map_find_f(k, destination, JTM_SKELETON_ID_SOURCE, tolerance);
        if (found) return dt_data_duplicate_f(found);
    }
    return nullptr;
}

JTM_JOINTS_MAPS_TYPE sjm_skeleton_list_joint_map_search_f(DT_DATA_HNDL list, SK_SKELETON_HNDL source,
                                                          SK_SKELETON_HNDL destination) {
    JTM_JOINTS_MAPS_TYPE found = sjm_skeleton_list_joint_map_search_tolorence_f(list, source, destination, 0);
    return found ? found : sjm_skeleton_list_joint_map_search_tolorence_f(list, source, destination, 1);
}

DT_DATA_HNDL sjm_skeleton_joints_maps_list_copy_f(SK_SKELETON_HNDL from, SK_SKELETON_HNDL to, int32_t id) {
    DT_DATA_HNDL list = list_find(from, id);
    if (!list) return nullptr;
    // Looked up before the insertion, while the id can't yet find the new copy. It is deleted only
    // once the copy exists, so a failed insertion keeps the old list.
    DT_DATA_HNDL previous = list_find(to, id);
    DT_DATA_HNDL copy = dt_data_element_insert_duplicate_e(to, list, -1);
    if (copy && previous) dt_data_element_data_hndl_delete(to, previous);
    return copy;
}

bool sjm_skeleton_joints_maps_copy_f(SK_SKELETON_HNDL from, SK_SKELETON_HNDL to) {
    // True means that the skeletons qualified, even if `from` had no lists to copy.
    if (from == to || skj_joint_count_get_f(from) != skj_joint_count_get_f(to)) return false;
    sjm_skeleton_joints_maps_list_copy_f(from, to, JTM_SKELETON_ID_DEST);
    sjm_skeleton_joints_maps_list_copy_f(from, to, JTM_SKELETON_ID_SOURCE);
    return true;
}

// Saved selections ---------------------------------------------------------------------------

DT_DATA_HNDL ssl_skeleton_selection_list_add_e(SK_SKELETON_HNDL skeleton) {
    if (!skeleton) return nullptr;
    return dt_data_element_add_without_template_f(skeleton, -1, SSL_DATA_KIND_SELECTION_LIST, DT_DATA_HEADER_SIZE,
                                                  sizeof(DT_DATA_HNDL), DT_ELEMENT_KIND_DATA_HNDL);
}

DT_DATA_HNDL ssl_skeleton_selection_list_get_f(SK_SKELETON_HNDL skeleton) {
    return dt_data_field_hndl_get_f(skeleton, SSL_DATA_KIND_SELECTION_LIST);
}

JTS_SELECTION_HNDL ssl_skeleton_selection_add_duplicate_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection) {
    // Tested first so that a null selection doesn't leave an empty list behind.
    if (!selection) return nullptr;
    DT_DATA_HNDL list = ssl_skeleton_selection_list_get_f(skeleton);
    if (!list) list = ssl_skeleton_selection_list_add_e(skeleton);
    return list ? dt_data_element_insert_duplicate_e(list, selection, -1) : nullptr;
}
