/*
 * Cuts contours from the mesh of a joint's part and can split a joint into a chain of joints that
 * each carry one cross-section. The split inserts the chain, shifts the former children's offsets
 * to make up for it, converts the parts and then refreshes the quick-draw data. Conversion slices
 * a copy of the source part at each target joint, so the offsets along the chain must be set
 * first. Part points are in skeleton units while float offsets are in model units, and the unitize
 * scale links the two. A separate routine adds a fixed set of named joint selections.
 */
#include "skeleton/skeleton_convert.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton/skeleton_quick_draw.h"

namespace {

DT_DATA_HNDL child_of(O3_OBJECT_3D_HNDL part, int32_t position) {
    return dt_data_element_hndl_get_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>(), position);
}

// Makes the elements of `to` a copy of those of `from`; the records keep their kinds. Lists
// of different element sizes are left alone.
void elements_copy(DT_DATA_HNDL from, DT_DATA_HNDL to) {
    const int32_t size = dt_data_element_size_get_f(from), count = dt_data_element_count_get_f(from);
    // The destination is resized before the copy so that it has room, and the element pointers are
    // taken only afterwards. An empty source empties the destination and stops here, as there is
    // no element 0 to point at.
    if (!from || !to || size != dt_data_element_size_get_f(to) || dt_data_element_count_set_e(to, count) || count == 0)
        return;
    std::memcpy(dt_data_element_index_ptr_get_f(to, 0), dt_data_element_index_ptr_get_f(from, 0),
                static_cast<size_t>(count) * static_cast<size_t>(size));
}

// Unit values of a model-unit offset: model units over the skeleton's unitize scale.
coord3 units_of(SK_SKELETON_HNDL skeleton, const coord3& model) {
    // The getter gives 1.0 for a stored 0, so the division is defined on a skeleton that is not
    // unitized. With a scale of 60, a model offset of 30 becomes 0.5.
    const float scale = sk_skeleton_unitize_scale_factor_get_f(skeleton);
    return {model.x / scale, model.y / scale, model.z / scale};
}

} // namespace

int16_t skc_joint_recontourize(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t count, char axis_code) {
    const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (!part) return 0;
    int16_t s[3];
    sk_skeleton_spacings_get(skeleton, s);
    o3_object_geom_to_contours_given_count(s[0], s[1], s[2], axis_code, part, count);
    return 0;
}

void skc_joint_outine_to_contour(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (!part) return;
    // Points and geoms are copied as a pair, because the geoms refer to the points by position.
    elements_copy(child_of(part, O3_POSITION_CONTOUR_POINTS), child_of(part, O3_POSITION_OUTLINE_POINTS));
    elements_copy(child_of(part, O3_POSITION_CONTOUR_GEOMS), child_of(part, O3_POSITION_OUTLINE_GEOMS));
}

bool skc_skeleton_convert_mesh_to_contours_for_joint_e(SK_SKELETON_HNDL skeleton, int16_t source, int16_t target) {
    const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, source);
    // False here means that nothing was done, not that a conversion succeeded; the other returns
    // give the error state.
    if (!part || !skj_joint_valid_f(skeleton, target)) return false;
    // Only the source's own part is changed in place. Other targets work on a duplicate, so the
    // source mesh is still there for the next slice.
    const O3_OBJECT_3D_HNDL work =
        target == source ? part
                         : dt_data_duplicate_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>()).as<O3_OBJECT_3D_TYPE_STRUCT>();
    if (!work) return em_error_occurred_f();
    // The parts' points are in the skeleton's units, not in model units.
    coord3 between;
    skj_total_offset_between_joints_get(skeleton, source, target, &between);
    const coord3 v = units_of(skeleton, between);
    const UN_COORD3 at = sk_units_from_float_f(v);
    int16_t s[3];
    sk_skeleton_spacings_get(skeleton, s);
    o3_object_geom_to_one_contour_given_offset(s[0], s[1], s[2], skj_joint_axis_get_f(skeleton, source), work, &at);
    if (target != source) {
        // The copy is the cross-section alone, moved into the target's frame; float points that
        // no longer match its geoms go.
        elements_copy(child_of(work, O3_POSITION_CONTOUR_POINTS), child_of(work, O3_POSITION_UNIT_POINTS));
        elements_copy(child_of(work, O3_POSITION_CONTOUR_GEOMS), child_of(work, O3_POSITION_GEOMS));
        o3_object_floating_point_geometry_remove(work);
        const coord3 back{-v.x, -v.y, -v.z};
        // The slice was cut at v in the source's frame. Moving it by -v puts it around the
        // target's own origin: a section at y = 0.5 ends at y = 0.
        o3_part_object_translate(work, &back);
        skj_joint_object_3d_set_e(skeleton, target, work);
        // The joint owns the copy only if it now holds it. Otherwise the copy still belongs to
        // this function and must be disposed here.
        if (skj_joint_object_3d_get_f(skeleton, target) != work) {
            dt_data_dispose(work.as<DT_DATA_HEADER_TYPE_STRUCT>());
            return em_error_occurred_f();
        }
    }
    skc_joint_outine_to_contour(skeleton, target);
    return em_error_occurred_f();
}

void skc_skeleton_convert_mesh_to_contours(SK_SKELETON_HNDL skeleton, int16_t source, int16_t target) {
    skc_skeleton_convert_mesh_to_contours_for_joint_e(skeleton, source, source);
    const int16_t count = skj_joint_count_get_f(skeleton);
    int16_t j = target;
    // Climbs from the target to the source, which was converted above. For a chain 4, 9, 10, 11
    // with source 4 and target 11, the order is 4, 11, 10, 9. The step bound ends a walk over
    // parent links that loop, and a target that is not below the source ends at the root.
    for (int16_t steps = 0; j >= 0 && j != source && steps < count; ++steps) {
        skc_skeleton_convert_mesh_to_contours_for_joint_e(skeleton, source, j);
        j = sk_joint_parent_f(skeleton, j);
    }
}

void skc_skeleton_joint_deform(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t count) {
    // Read before the inserts, which change the joint's child links; the former children are
    // reached through this id later.
    const int16_t former_child = skj_first_child_get_f(skeleton, joint);
    UN_COORD3 axis{};
    skj_joint_axis_reference_get(skeleton, joint, &axis);
    const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (!part) return;
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(part, b);
    // Widened first, because the difference of two int16 bounds can reach 65535.
    const float size[3] = {static_cast<float>(int32_t{b[1].x} - b[0].x), static_cast<float>(int32_t{b[1].y} - b[0].y),
                           static_cast<float>(int32_t{b[1].z} - b[0].z)};
    UN_COORD3 step{0, 0, 0};
    // A count of 0 or less leaves the step at zero and avoids the division; no joints are added
    // and only the joint's own part is converted. Otherwise each step is cut to whole units: size
    // 10000 along a full axis of 16384 with count 3 gives 3333.
    if (count > 0) {
        const float n = static_cast<float>(count);
        step = {static_cast<int16_t>(static_cast<int32_t>(size[0] * (axis.x / 16384.0f) / n)),
                static_cast<int16_t>(static_cast<int32_t>(size[1] * (axis.y / 16384.0f) / n)),
                static_cast<int16_t>(static_cast<int32_t>(size[2] * (axis.z / 16384.0f) / n))};
    }
    char colour[8];
    const bool coloured = skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_DATA_KIND_COLOR, colour, sizeof colour);
    // Float offsets are the unit offsets in model units.
    const float scale = sk_skeleton_unitize_scale_factor_get_f(skeleton);
    // Sets both forms of the offset together so that they agree. With a scale of 60, 8192 units
    // are stored as the model offset 30.
    auto offsets_set = [&](int16_t j, const UN_COORD3& units) {
        skj_joint_offset_units_set_e(skeleton, j, &units);
        const coord3 model{units.x / 16384.0f * scale, units.y / 16384.0f * scale, units.z / 16384.0f * scale};
        skj_joint_offset_set_e(skeleton, j, &model);
    };
    int16_t last = joint;
    int32_t total[3] = {0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        const int16_t added = skj_joint_insert_f(skeleton, last);
        if (added == SKJ_NONE) return;
        offsets_set(added, step);
        // Each new joint starts with a whole copy of the part, which the conversion below replaces
        // with its cross-section.
        DT_DATA_HNDL copy = dt_data_duplicate_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>());
        skj_joint_object_3d_set_e(skeleton, added, copy.as<O3_OBJECT_3D_TYPE_STRUCT>());
        if (skj_joint_object_3d_get_f(skeleton, added) != copy.as<O3_OBJECT_3D_TYPE_STRUCT>()) dt_data_dispose(copy);
        // The next joint goes below this one, which makes a chain rather than a row of siblings.
        last = added;
        total[0] += step.x;
        total[1] += step.y;
        total[2] += step.z;
        if (coloured) skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_COLOR, sizeof colour, colour);
    }
    // The former children keep their places below the end of the chain.
    const int16_t joints = skj_joint_count_get_f(skeleton);
    int16_t c = former_child;
    for (int16_t steps = 0; skj_joint_valid_f(skeleton, c) && steps < joints; ++steps) {
        UN_COORD3 units{};
        skj_joint_offset_units_get_e(skeleton, c, &units);
        // Subtracting the steps actually taken, not the part's size, keeps each child where it was
        // despite rounding. Three steps of 3333 make 9999, so a child at 10000 gets 1.
        offsets_set(c, {static_cast<int16_t>(units.x - total[0]), static_cast<int16_t>(units.y - total[1]),
                        static_cast<int16_t>(units.z - total[2])});
        c = skj_next_sibling_get_f(skeleton, c);
    }
    skc_skeleton_convert_mesh_to_contours(skeleton, joint, last);
    skq_skeleton_draw_transform_setup(skeleton, joint, last);
    skq_skeleton_info_gather_f(skeleton);
}

void skc_add_selections(SK_SKELETON_HNDL skeleton) {
    // Per name, the joints selected with their descendants, or the range between two joints.
    struct Row {
        int16_t joints[2];
        bool range;
    };
    // Row i takes its name from string i of the list, so the two must stay in the same order. The
    // joint numbers are fixed and fit only a skeleton numbered that way.
    static constexpr Row rows[SKC_DEFAULT_SELECTION_COUNT] = {
        {{35, SKJ_NONE}, false}, {{9, 36}, false}, {{14, 40}, false},       {{10, SKJ_NONE}, false},
        {{15, SKJ_NONE}, false}, {{35, 2}, true},  {{36, SKJ_NONE}, false}, {{40, SKJ_NONE}, false},
    };
    JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(skeleton);
    if (!selection) return;
    for (int16_t i = 0; i < SKC_DEFAULT_SELECTION_COUNT && !em_error_occurred_f(); ++i) {
        const Row& row = rows[i];
        // One selection object serves all rows, so the previous row's joints must be cleared
        // first.
        jts_joints_selection_set_all(selection, false);
        if (row.range) {
            JTR_JOINT_RANGE_TYPE range{SKJ_NONE, SKJ_NONE};
            if (skj_joint_valid_f(skeleton, row.joints[0]) && skj_joint_valid_f(skeleton, row.joints[1]) &&
                jtr_joint_range_set_f(skeleton, &range, row.joints[0], row.joints[1]))
                jts_joint_range_select_f(skeleton, &range, selection, true);
        } else {
            // The validity test skips the SKJ_NONE filler and joints that the skeleton lacks. With
            // 20 joints, the row 9, 36 selects only from 9 down; a row with no valid joint is
            // still added, but empty.
            for (int16_t j : row.joints)
                if (skj_joint_valid_f(skeleton, j)) jts_joint_decendents_selection_set_f(skeleton, j, selection, true);
        }
        char name[256] = {};
        st_indexed_str_get_f(SKC_STRING_LIST_SELECTIONS, i, name);
        jts_joint_selection_name_set(selection, name);
        // The skeleton receives a duplicate, so the working selection can be reused and is
        // disposed after the loop.
        ssl_skeleton_selection_add_duplicate_f(skeleton, selection);
    }
    jts_joint_selection_dispose(selection);
}
