#include "skeleton/skeleton.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_extents.h"
#include "skeleton/skeleton_geometry.h"
#include "skeleton/skeleton_internal.h"

namespace {

// Deeper than any figure: a walk this deep has met a joint below itself.
constexpr int32_t SK_WALK_DEPTH_LIMIT = 4000;

// What stays the same for a whole walk, passed by reference so that each level of the recursion
// adds only a joint number and a depth.
struct JointWalk {
    SK_SKELETON_HNDL skeleton;
    sk_traverse_function_type callback;
    void* data;
    // The joint count, capped at SK_WALK_DEPTH_LIMIT. A sound tree of 3 joints reaches depth 2 at
    // most, so passing the limit of 3 means that a joint lies below itself.
    int32_t depth_limit;
};

// Answers true so that a caller can report and stop in one statement. The walk's caller sees the
// same true as for a stop by the callback; only the error stack tells them apart.
bool walk_damaged() {
    sk_skeleton_damaged_report();
    return true;
}

// The walk below joint j (already known to be valid); true for a stop.
bool walk(const JointWalk& w, int16_t j, int32_t depth) {
    if (depth > w.depth_limit) return true;
    if (w.callback(SK_PHASE_VISIT, w.skeleton, j, w.data)) return true;
    // Read after the visit, so links changed by the callback decide where the walk goes next.
    int16_t c = sk_joint_get_f(w.skeleton, j)->first_child_id;
    if (c == SKJ_NONE) return false;
    if (!skj_joint_valid_f(w.skeleton, c)) return walk_damaged();
    // An only child gets no push and pop, since no sibling needs the state back afterwards. With 0
    // above 1, and 1 above 2 and 3, the calls are visit 0, visit 1, push 2, visit 2, pop 2, push
    // 3, visit 3, pop 3. A callback must therefore cope with a visit that has no push of its own.
    if (sk_joint_get_f(w.skeleton, c)->next_sibling_id == SKJ_NONE) return walk(w, c, depth + 1);
    int32_t count = skj_joint_count_get_f(w.skeleton);
    // A joint can have no more children than there are joints, so a longer sibling chain runs in a
    // ring and would otherwise never end.
    int32_t steps = 0;
    for (int16_t k = c; k != SKJ_NONE; k = sk_joint_get_f(w.skeleton, k)->next_sibling_id) {
        if (!skj_joint_valid_f(w.skeleton, k) || ++steps > count) return walk_damaged();
        if (w.callback(SK_PHASE_PUSH, w.skeleton, k, w.data)) return true;
        if (walk(w, k, depth + 1)) return true;
        if (w.callback(SK_PHASE_POP, w.skeleton, k, w.data)) return true;
        // The callbacks may have changed the joint array, and the loop step is about to read this
        // joint's sibling link without a check.
        if (!skj_joint_valid_f(w.skeleton, k)) return walk_damaged();
    }
    return false;
}

JointWalk walk_of(SK_SKELETON_HNDL skeleton, sk_traverse_function_type callback, void* data) {
    int32_t count = skj_joint_count_get_f(skeleton);
    return {skeleton, callback, data, count < SK_WALK_DEPTH_LIMIT ? count : SK_WALK_DEPTH_LIMIT};
}

// Puts a push and pop around the starting joint, which walk itself does not do. The chain of ||
// ends at the first stop, so after a stop no further pop arrives and the callback's own stack may
// be left unbalanced. No joints at all is a finished walk, while a bad starting joint is reported
// as damage.
bool node_walk(SK_SKELETON_HNDL skeleton, int16_t joint, sk_traverse_function_type callback, void* data) {
    if (skj_joint_count_get_f(skeleton) == 0) return false;
    if (!skj_joint_valid_f(skeleton, joint)) return walk_damaged();
    JointWalk w = walk_of(skeleton, callback, data);
    return callback(SK_PHASE_PUSH, skeleton, joint, data) || walk(w, joint, 0) ||
           callback(SK_PHASE_POP, skeleton, joint, data);
}

// Calls f with the joint number and part in joint order, skipping joints without a part; f answers
// false to end the loop early. The joint count is read once, before the first call.
template <class F>
void each_part(SK_SKELETON_HNDL skeleton, F f) {
    int16_t count = skj_joint_count_get_f(skeleton);
    for (int16_t j = 0; j < count; ++j)
        if (O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, j))
            if (!f(j, part)) return;
}

// A box of six four-cornered faces with half-sizes hx, hy, hz, its geoms counted later by the
// edit bracket that finishes the figure; false when it could not be made.
bool placeholder_box_add(O3_OBJECT_3D_HNDL part, float hx, float hy, float hz) {
    // Corner signs, each multiplied by the half-size of its axis: with half-sizes 0.1, 1 and 0.1
    // the corner {-1, -1, 1} becomes (-0.1, -1, 0.1). The corner order sets each face's winding
    // and matches the table in sk_skeleton_bounding_box_duplicate_f.
    static constexpr int8_t faces[6][4][3] = {
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
        {{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}},     {{1, 1, 1}, {-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}};
    // Comparing counts limits the test to errors raised here; those already on the stack do not
    // make the box fail.
    int16_t before = em_error_count_get_f();
    // Faces share no points, so 6 faces of 4 corners need 24, and face f owns points 4f to 4f + 3:
    // face 2 has 8 to 11.
    o3_object_points_count_set_e(part, 24);
    for (int32_t f = 0; f < 6 && em_error_count_get_f() == before; ++f)
        o3_object_geom_add_e(part, f * 4, O3_GEOM_KIND_POLYGON);
    if (em_error_count_get_f() != before) return false;
    // Fetched after the geoms are added, because growing a record can move it.
    coord3* points = o3_object_points_get_f(part);
    for (int f = 0; f < 6; ++f)
        for (int c = 0; c < 4; ++c) points[f * 4 + c] = {faces[f][c][0] * hx, faces[f][c][1] * hy, faces[f][c][2] * hz};
    const coord3 corners[2] = {{-hx, -hy, -hz}, {hx, hy, hz}};
    o3_object_bounds_set(part, corners);
    return true;
}

// Looks for a skeleton stored as an element of this one. The derived copies below are told apart
// by their id alone, so each needs an id of its own.
SK_SKELETON_HNDL nested_find(SK_SKELETON_HNDL skeleton, int32_t id) {
    return dt_data_element_hndl_find_f(skeleton, DT_DATA_KIND_SKELETON, id);
}

// Relative change of the maximum height below which a unitized skeleton counts as unchanged:
// its unit bounds hold sizes to 1/16384 only.
constexpr float kHeightTolerance = 1e-3f;

// A unitized skeleton whose maximum height came out as before gets its extents back, so that
// another bracket on a figure that did not change leaves it byte for byte.
void extents_keep_when_unchanged(SK_SKELETON_HNDL skeleton, const SK_SKELETON_INFO_TYPE& before) {
    // On entry info already holds the newly calculated values. A change from 2.0 to 2.001 is
    // 0.0005 and puts the old six values back together; a change to 2.01 is 0.005 and keeps the
    // new ones. The zero tests leave out figures not unitized before and protect the division.
    SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    if (before.unitize_scale_factor == 0.0f || before.max_height == 0.0f ||
        std::fabs(info->max_height / before.max_height - 1.0f) >= kHeightTolerance)
        return;
    info->reset_height = before.reset_height;
    info->reset_width = before.reset_width;
    info->reset_depth = before.reset_depth;
    info->max_height = before.max_height;
    info->max_width = before.max_width;
    info->max_depth = before.max_depth;
}

} // namespace

// Checked element access ---------------------------------------------------------------------

SK_SKELETON_INFO_TYPE* sk_info_get_f(SK_SKELETON_HNDL skeleton) {
    // Kind and size are both checked before the cast, so a foreign or too short record gives null.
    // The pointer leads into the handle's storage; fetch it again after calls that can grow the
    // skeleton.
    DT_DATA_HNDL info = dt_data_element_hndl_get_f(skeleton, 0);
    if (!info || dt_data_kind_get_f(info) != DT_DATA_KIND_SKELETON_INFO ||
        hm_handle_size(info.number()) < static_cast<int32_t>(sizeof(SK_SKELETON_INFO_TYPE)))
        return nullptr;
    return reinterpret_cast<SK_SKELETON_INFO_TYPE*>(*info);
}

DT_DATA_HNDL sk_joint_array_get_f(SK_SKELETON_HNDL skeleton) {
    DT_DATA_HNDL joints = dt_data_element_hndl_get_f(skeleton, 1);
    // The stored element size must equal the struct size exactly, because sk_joint_get_f casts an
    // element address straight to SK_JOINT_TYPE.
    if (!joints || dt_data_kind_get_f(joints) != DT_DATA_KIND_JOINT_ARRAY ||
        dt_data_element_size_get_f(joints) != static_cast<int32_t>(sizeof(SK_JOINT_TYPE)))
        return nullptr;
    return joints;
}

DT_DATA_HNDL sk_object_directory_get_f(SK_SKELETON_HNDL skeleton) {
    DT_DATA_HNDL objects = dt_data_element_hndl_get_f(skeleton, 2);
    return dt_data_kind_get_f(objects) == DT_DATA_KIND_OBJECT_3D_ARRAY ? objects : DT_DATA_HNDL();
}

// Null for a negative number, one past the end, or an unusable joint array. Code that dereferences
// the result at once must have checked the number first, as the walks do with skj_joint_valid_f.
SK_JOINT_TYPE* sk_joint_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
    if (!joints || joint < 0 || joint >= dt_data_element_count_get_f(joints)) return nullptr;
    return reinterpret_cast<SK_JOINT_TYPE*>(dt_data_element_index_ptr_get_f(joints, joint));
}

void sk_skeleton_damaged_report() { em_error_report(1, EM_MANAGER_SKELETON); }

// Width, height and depth, in x, y, z order, as fractions of the maximum height in 1/16384 steps.
// A width of 0.5 with a maximum height of 2 gives 0.25 x 16384 = 4096. Without info the division
// is 0 / 0, and sk_fixed_truncate_f turns the result into 0.
void sk_skeleton_spacings_get(SK_SKELETON_HNDL skeleton, int16_t s[3]) {
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    const float extents[3] = {info ? info->reset_width : 0, info ? info->reset_height : 0,
                              info ? info->reset_depth : 0};
    float max_height = info ? info->max_height : 0;
    for (int i = 0; i < 3; ++i) s[i] = sk_fixed_truncate_f(extents[i] / max_height * 16384.0f);
}

// Drops the fraction towards zero, then keeps the low 16 bits: 1.9 gives 1, -1.9 gives -1, and
// 40000 wraps to -25536. Values outside the 32-bit range are turned away first, since converting
// them to an integer is undefined in C++.
int16_t sk_fixed_truncate_f(double value) {
    if (!std::isfinite(value) || value >= 2147483648.0 || value < -2147483648.0) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value))));
}

// 1.0 becomes 16384, so only coordinates from -2 to just below 2 fit; 2.0 gives 32768, which wraps
// to -32768.
UN_COORD3 sk_units_from_float_f(const coord3& v) {
    return {sk_fixed_truncate_f(v.x * 16384.0f), sk_fixed_truncate_f(v.y * 16384.0f),
            sk_fixed_truncate_f(v.z * 16384.0f)};
}

// The offset is stored twice, as floats and as units. Setting both here keeps them in step;
// writing one field alone would let readers of the other see an old value.
void sk_joint_offset_both_set(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3& offset) {
    if (SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint)) {
        r->offset_float = offset;
        r->offset_units = sk_units_from_float_f(offset);
    }
}

// SKJ_NONE covers a joint without a parent, a joint that does not exist and a parent link that
// names no joint.
int16_t sk_joint_parent_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    const SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, joint);
    return r && skj_joint_valid_f(skeleton, r->parent_id) ? r->parent_id : SKJ_NONE;
}

std::vector<int16_t> sk_joint_children_get_f(SK_SKELETON_HNDL skeleton, int16_t joint) {
    std::vector<int16_t> children;
    int16_t count = skj_joint_count_get_f(skeleton);
    // A bad link ends the list quietly, and the size test ends a sibling ring after as many
    // entries as there are joints. A damaged figure can therefore give a short list or one with
    // repeats, which callers have to expect.
    for (int16_t c = skj_first_child_get_f(skeleton, joint);
         skj_joint_valid_f(skeleton, c) && static_cast<int16_t>(children.size()) < count;
         c = skj_next_sibling_get_f(skeleton, c))
        children.push_back(c);
    return children;
}

// Creation ------------------------------------------------------------------------------------

SK_SKELETON_HNDL sk_skeleton_hndl_create_f() {
    SK_SKELETON_HNDL skeleton = dt_data_create_f(DT_DATA_KIND_SKELETON, 0, 0);
    if (!skeleton) return nullptr;
    // Only the joint limits are added here; the info and the joint array are expected from
    // dt_data_create_f, and the test below confirms that they are there.
    dt_data_element_add_without_template_f(skeleton, -1, SK_DATA_KIND_JOINT_LIMITS, DT_DATA_SMALL_HEADER_SIZE,
                                           sizeof(SJK_JOINT_LIMITS_TYPE), DT_ELEMENT_KIND_GENERIC);
    if (em_error_occurred_f() || !sk_info_get_f(skeleton) || !sk_joint_array_get_f(skeleton)) {
        dt_data_dispose(skeleton);
        return nullptr;
    }
    // Set after the check because the info setters do nothing, without a report, when there is no
    // info.
    sk_skeleton_version_set(skeleton, SK_SKELETON_VERSION);
    sk_skeleton_lock_set(skeleton, 0);
    return skeleton;
}

void sk_skeleton_hndl_dispose(SK_SKELETON_HNDL skeleton) { dt_data_dispose(skeleton); }

// Makes joints that name joint 0 as their parent, each with a small box as its part. A count of 0
// or below gives a figure without joints. A part object that cannot be created shortens the
// figure; a box that cannot be filled gives null.
SK_SKELETON_HNDL sk_skeleton_unlinked_create_f(int16_t count) {
    SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
    if (!skeleton) return nullptr;
    // Every record is sized once for all the joints: grown a joint at a time, each growth moved
    // the whole record, and a stand-in of thousands of joints took minutes.
    DT_DATA_HNDL objects = sk_object_directory_get_f(skeleton);
    // The count setter answers true for a failure, hence the negation. Unless both records reach
    // full size, made is 0 and the loop is skipped.
    int16_t made =
        count > 0 && skj_joints_create_f(skeleton, count) != SKJ_NONE && !dt_data_element_count_set_e(objects, count)
            ? count
            : 0;
    int16_t parts = 0;
    for (int16_t i = 0; i < made; ++i) {
        skj_joint_parent_set_e(skeleton, i, i == 0 ? SKJ_NONE : 0);
        O3_OBJECT_3D_HNDL part = o3_object_create_f();
        if (!part) {
            // If the part for joint 3 cannot be made, made is 4 but parts stays 3, which is why
            // the joint records and the part directory are cut to different lengths below.
            made = static_cast<int16_t>(i + 1); // the joint stays, without a part
            break;
        }
        // The directory stores the handle itself, so its address is what gets copied. The part
        // sits at the joint's own number, and object_id records that slot.
        DT_DATA_HNDL record = part.as<DT_DATA_HEADER_TYPE_STRUCT>();
        dt_data_elements_set(objects, &record, i, 1);
        sk_joint_get_f(skeleton, i)->object_id = i;
        // Zero-filled because the whole buffer is stored, including the bytes behind the text.
        char name[SKJ_JOINT_NAME_SIZE] = {};
        st_nprintf_f(name, sizeof name, "Joint %hd", i);
        // Unique by their numbers: written without the search for a namesake, a pass over every
        // joint for each one.
        skj_skeleton_joint_data_set_e(skeleton, i, SKJ_DATA_KIND_JOINT_NAME, sizeof name, name);
        // The numbers are half-sizes: joint 0 gets a box of 0.2 x 2 x 0.2, the other joints cubes
        // of 0.2.
        if (!placeholder_box_add(part, 0.1f, i == 0 ? 1.0f : 0.1f, 0.1f)) {
            // Cuts off the slots not yet filled, so that the directory holds only real parts when
            // the figure is disposed.
            dt_data_element_count_set_e(objects, i + 1);
            dt_data_dispose(skeleton);
            return nullptr;
        }
        parts = static_cast<int16_t>(i + 1);
    }
    // What could not be made is cut off: no joint beyond the last made, no empty part slot.
    for (DT_DATA_HNDL r : {sk_joint_array_get_f(skeleton), skj_joint_limits_hndl_get_f(skeleton),
                           skj_skeleton_joint_data_hndl_get_f(skeleton, SKJ_DATA_KIND_JOINT_NAME)})
        if (dt_data_element_count_get_f(r) > made) dt_data_element_count_set_e(r, made);
    if (dt_data_element_count_get_f(objects) > parts) dt_data_element_count_set_e(objects, parts);
    // The edit end has to come first: the contours and outlines take their spacings from the
    // extents, and the contours also use the joint axes, all worked out there. The float geometry
    // is dropped only after the cuts are made.
    sk_skeleton_hndl_edit_end_f(skeleton);
    sk_skeleton_contours_add_e(skeleton);
    sk_skeleton_outlines_add_e(skeleton);
    sk_skeleton_floating_point_objects_remove(skeleton);
    return skeleton;
}

// Info accessors ------------------------------------------------------------------------------

#define SK_INFO_GET(field, fallback)                             \
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton); \
    return info ? info->field : fallback
// Both macros expect a parameter named skeleton in the function around them. Without info a setter
// does nothing and a getter answers its fallback.
#define SK_INFO_SET(field, value) \
    if (SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton)) info->field = value

void sk_skeleton_version_set(SK_SKELETON_HNDL skeleton, int16_t version) { SK_INFO_SET(version, version); }
int16_t sk_skeleton_version_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(version, 0); }
void sk_skeleton_units_per_meter_set(SK_SKELETON_HNDL skeleton, float units) { SK_INFO_SET(units_per_meter, units); }
float sk_skeleton_units_per_meter_get_f(SK_SKELETON_HNDL skeleton) {
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    float units = info ? info->units_per_meter : 0.0f;
    // Anything within 0.0001 of zero counts as not set and reads as 1, so a caller may divide by
    // the result: 0.00005 gives 1, while 39.37 stays.
    return std::fabs(units) <= 0.0001f ? 1.0f : units;
}
float sk_skeleton_unitize_scale_factor_get_f(SK_SKELETON_HNDL skeleton) {
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    float factor = info ? info->unitize_scale_factor : 0.0f;
    // A stored 0 means not unitized. It reads as 1 here so that multiplying changes nothing; ask
    // sk_skeleton_unitized_f to tell it from a real factor of 1.
    return factor == 0.0f ? 1.0f : factor;
}
bool sk_skeleton_unitized_f(SK_SKELETON_HNDL skeleton) {
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    return info && info->unitize_scale_factor != 0.0f;
}
float sk_skeleton_max_height_depth_width_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(max_height, 0.0f); }
float sk_skeleton_default_height_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(reset_height, 0.0f); }
float sk_skeleton_default_width_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(reset_width, 0.0f); }
float sk_skeleton_default_depth_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(reset_depth, 0.0f); }
void sk_skeleton_rotate_y_set(SK_SKELETON_HNDL skeleton, float degrees) { SK_INFO_SET(rotate_y, degrees); }
float sk_skeleton_rotate_y_get_f(SK_SKELETON_HNDL skeleton) {
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    const float degrees = info ? info->rotate_y : 0.0f;
    // Infinity or NaN from a damaged record would spoil every component of the turn built in
    // sk_skeleton_root_orientation_calc, so it reads as no turn.
    return std::isfinite(degrees) ? degrees : 0.0f;
}
void sk_skeleton_root_joint_set(SK_SKELETON_HNDL skeleton, int16_t joint) { SK_INFO_SET(root_joint_id, joint); }
int16_t sk_skeleton_root_joint_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(root_joint_id, SKJ_NONE); }
void sk_skeleton_default_location_set(SK_SKELETON_HNDL skeleton, float x, float y, float z) {
    // The inner parentheses are needed: braces do not protect commas from the preprocessor, which
    // would see too many macro arguments.
    SK_INFO_SET(default_location, (coord3{x, y, z}));
}
void sk_skeleton_default_location_get(SK_SKELETON_HNDL skeleton, float* x, float* y, float* z) {
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    coord3 v = info ? info->default_location : coord3{0, 0, 0};
    *x = v.x;
    *y = v.y;
    *z = v.z;
}
void sk_skeleton_model_creator_set(SK_SKELETON_HNDL skeleton, int32_t creator) { SK_INFO_SET(model_creator, creator); }
int32_t sk_skeleton_model_creator_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(model_creator, 0); }
void sk_skeleton_lock_set(SK_SKELETON_HNDL skeleton, boolean locked) { SK_INFO_SET(locked, locked); }
boolean sk_skeleton_lock_get_f(SK_SKELETON_HNDL skeleton) { SK_INFO_GET(locked, 0); }

#undef SK_INFO_GET
#undef SK_INFO_SET

// Names and checks ----------------------------------------------------------------------------

void sk_skeleton_name_get(SK_SKELETON_HNDL skeleton, char* out) {
    // A figure has no name of its own; its root joint's name stands for it. No size is passed on,
    // so out must have room for a full joint name.
    skj_joint_name_get_e(skeleton, sk_skeleton_root_joint_get_f(skeleton), out);
}

bool sk_skeleton_validate_f(DT_DATA_HNDL handle) {
    int32_t kind = dt_data_kind_get_f(handle);
    if (kind == DT_DATA_KIND_SKELETON) return true;
    em_debug_printf("sk_skeleton_validate: invalid data kind %ld", kind);
    return false;
}

// 0 when sound, -1 when damaged. Each joint must be reached from the root exactly once, and the
// parts must pass their check. The explicit stack keeps a long damaged chain from using up the
// call stack. Of 4 joints with 1 and 2 below root 0 and 3 linked nowhere, only 3 are reached, so
// the answer is -1; an unlinked figure of several joints fails in the same way.
int16_t sk_skeleton_verify_e(SK_SKELETON_HNDL skeleton) {
    int16_t count = skj_joint_count_get_f(skeleton);
    // A figure without joints has no root to start from, so only its joint array and parts are
    // examined.
    if (count == 0) return sk_joint_array_get_f(skeleton) && sk_skeleton_parts_check_f(skeleton) ? 0 : -1;
    int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    if (!skj_joint_valid_f(skeleton, root)) return -1;
    std::vector<uint8_t> visited(static_cast<size_t>(count), 0);
    std::vector<int16_t> pending{root};
    int32_t reached = 0;
    while (!pending.empty()) {
        int16_t j = pending.back();
        pending.pop_back();
        // A second arrival means that two links lead to this joint or that it lies below itself.
        if (visited[j]) return -1;
        visited[j] = 1;
        ++reached;
        int32_t steps = 0;
        for (int16_t k = sk_joint_get_f(skeleton, j)->first_child_id; k != SKJ_NONE;
             k = sk_joint_get_f(skeleton, k)->next_sibling_id) {
            // Tested before the push, so a sibling ring cannot make the pending list grow without
            // end.
            if (!skj_joint_valid_f(skeleton, k) || ++steps > count) return -1;
            pending.push_back(k);
        }
    }
    return reached == count && sk_skeleton_parts_check_f(skeleton) ? 0 : -1;
}

// Looser than sk_skeleton_verify_e: a missing root passes, unreached joints are ignored and a bad
// child link only ends its list. What fails is a joint reached twice. A sibling ring shows up the
// same way, because the child list then contains repeats.
bool sk_skeleton_tree_check_f(SK_SKELETON_HNDL skeleton) {
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    if (!skj_joint_valid_f(skeleton, root)) return true;
    std::vector<uint8_t> seen(static_cast<size_t>(skj_joint_count_get_f(skeleton)), 0);
    std::vector<int16_t> pending{root};
    while (!pending.empty()) {
        const int16_t j = pending.back();
        pending.pop_back();
        if (seen[j]) return false;
        seen[j] = 1;
        for (int16_t c : sk_joint_children_get_f(skeleton, j)) pending.push_back(c);
    }
    return true;
}

bool sk_skeleton_parts_check_f(SK_SKELETON_HNDL skeleton) {
    DT_DATA_HNDL parts = dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_OBJECT_3D_ARRAY);
    // A part array whose elements are not child handles would be walked as stray handles.
    if (parts && !dt_data_directory_validate_f(parts, nullptr)) return false;
    for (int32_t i = 0; i < dt_data_element_count_get_f(parts); ++i) {
        DT_DATA_HNDL part = dt_data_element_hndl_get_f(parts, i);
        // An empty slot is allowed, since a joint may be without a part. Elements of kinds other
        // than the two below also pass unexamined.
        if (!part) continue;
        const int32_t kind = dt_data_kind_get_f(part);
        if ((kind == O3_DATA_KIND_OBJECT || kind == DT_DATA_KIND_OBJECT_3D) &&
            !o3_object_geoms_valid_f(part.as<O3_OBJECT_3D_TYPE_STRUCT>()))
            return false;
    }
    return true;
}

// Looks only at the root's own links, not at the rest of the joints. A single joint is never
// called unlinked, because it has nothing to be linked to.
bool sk_skeleton_unlinked_get_f(SK_SKELETON_HNDL skeleton) {
    if (skj_joint_count_get_f(skeleton) <= 1) return false;
    int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    return skj_first_child_get_f(skeleton, root) == SKJ_NONE && skj_next_sibling_get_f(skeleton, root) == SKJ_NONE;
}

// Skeleton lists ------------------------------------------------------------------------------

DT_DATA_HNDL sk_skeleton_list_create_f() { return dt_data_directory_create_f(SK_DATA_KIND_SKELETON_LIST); }

// True means failure, as the insert answers it.
bool sk_skeleton_list_add_e(DT_DATA_HNDL list, SK_SKELETON_HNDL skeleton) {
    return dt_data_element_hndl_insert_e(list, skeleton, -1);
}

int32_t sk_skeleton_list_skeleton_count_get_f(DT_DATA_HNDL list) { return dt_data_element_count_get_f(list); }

SK_SKELETON_HNDL sk_skeleton_list_skeleton_get_f(DT_DATA_HNDL list, int32_t index) {
    // The list may hold references instead of skeletons, so the element is resolved before it is
    // handed out.
    return dtr_data_reference_resolve_f(dt_data_element_hndl_get_f(list, index));
}

bool slt_skeleton_list_traverse_f(DT_DATA_HNDL list, slt_skeleton_function_type function, int32_t user) {
    // The length is read again on each pass, so a function that adds to or shortens the list also
    // changes where the loop ends.
    for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list); ++i)
        if (function(sk_skeleton_list_skeleton_get_f(list, i), user)) return true;
    return false;
}

// Traversal -----------------------------------------------------------------------------------

bool sk_skeleton_traverse(SK_SKELETON_HNDL skeleton, sk_traverse_function_type callback, void* data) {
    return node_walk(skeleton, sk_skeleton_root_joint_get_f(skeleton), callback, data);
}

bool sk_node_traverse(SK_SKELETON_HNDL skeleton, int16_t joint, sk_traverse_function_type callback, void* data) {
    return node_walk(skeleton, joint, callback, data);
}

// Unlike sk_node_traverse it gives no push and pop for the starting joint; the first call is its
// visit.
bool sk_skeleton_joint_traverse_f(SK_SKELETON_HNDL skeleton, int16_t joint, sk_traverse_function_type callback,
                                  void* data) {
    if (skj_joint_count_get_f(skeleton) == 0) return false;
    if (!skj_joint_valid_f(skeleton, joint)) return walk_damaged();
    return walk(walk_of(skeleton, callback, data), joint, 0);
}

// Edit bracket --------------------------------------------------------------------------------

boolean sk_skeleton_hndl_edit_begin_f(SK_SKELETON_HNDL skeleton) {
    // The answer is the previous editing state, so a nested caller can tell that a bracket was
    // already open. The state is a flag and not a depth: the first end that runs through clears
    // it.
    SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    if (!info) return 0;
    boolean was = info->editing;
    info->editing = 1;
    return was;
}

boolean sk_skeleton_hndl_edit_end_f(SK_SKELETON_HNDL skeleton) {
    if (!sk_info_get_f(skeleton)) return 0;
    skg_seleton_geometry_list_part_objects_add_f(skeleton);
    if (em_error_occurred_f()) return 0;
    if (skj_joint_object_3d_get_f(skeleton, sk_skeleton_root_joint_get_f(skeleton))) {
        // A copy by value, because the height calculation overwrites these fields in place and the
        // comparison needs both versions.
        const SK_SKELETON_INFO_TYPE before = *sk_info_get_f(skeleton);
        sk_skeleton_height_calculate(skeleton);
        // Put back before the steps below run, so that they already see the kept extents.
        extents_keep_when_unchanged(skeleton, before);
        sk_joints_mirror_guess(skeleton);
        sk_skeleton_unitize(skeleton);
        sk_skeleton_geom_point_count_set(skeleton);
        sk_joints_axis_guess(skeleton);
    }
    // Fetched again, since the steps above may have moved the record.
    SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    boolean was = info->editing;
    info->editing = 0;
    return was;
}

// Derived copies ------------------------------------------------------------------------------

SK_SKELETON_HNDL sk_skeleton_hierarchy_duplicate_f(SK_SKELETON_HNDL skeleton) {
    // The figure's working records (its drawing cache, IK settings) stay behind: the copy
    // is stored in joint maps, and so in files.
    static constexpr int32_t left_out[] = {DT_DATA_KIND_OBJECT_3D_ARRAY,
                                           fourcc("NAME"),
                                           fourcc("OBJS"),
                                           fourcc("OBJI"),
                                           fourcc("COLR"),
                                           fourcc("SKDM"),
                                           fourcc("JATA"),
                                           fourcc("SKQ "),
                                           fourcc("IFSC"),
                                           fourcc("IKNF")};
    // The joint array is not on the list, so the joints and their links survive while the part
    // objects do not.
    return dt_data_duplicate_partial_f(skeleton, std::size(left_out), left_out);
}

// Made on the first request and found under id 0 from then on, so later changes to the figure do
// not reach it. The copy belongs to the figure, so the caller must not dispose of it. Nested
// skeletons are left out, or the copy would carry the other derived figures with it.
SK_SKELETON_HNDL sk_skeleton_unmodified_get_or_create_f(SK_SKELETON_HNDL skeleton) {
    if (SK_SKELETON_HNDL found = nested_find(skeleton, 0)) return found;
    static constexpr int32_t left_out[] = {fourcc("JATA"), fourcc("SKQ "), fourcc("SKDM"), fourcc("SKSM"),
                                           DT_DATA_KIND_SKELETON};
    // Kept in the figure, and saved with it: what the figure keeps out of files stays out.
    SK_SKELETON_HNDL copy = dt_data_duplicate_partial_keeping_memory_only_f(skeleton, std::size(left_out), left_out);
    if (!copy) return nullptr;
    // The id is what nested_find searches by; without it the next request would not find this
    // copy.
    dt_data_id_set(copy, 0);
    if (dt_data_element_hndl_insert_e(skeleton, copy, -1)) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy;
}

// A view of the figure without the joints that were added on top of a base joint. Only the joint
// array is duplicated, so relinking leaves the figure's own hierarchy alone; the other elements
// are references, and writing through them changes the figure itself.
SK_SKELETON_HNDL sk_skeleton_undeformed_get_f(SK_SKELETON_HNDL skeleton) {
    int16_t base = SKJ_NONE;
    // Joint 0 stands for the whole figure here: without this record on it, the figure counts as
    // undeformed and is its own answer.
    if (!skj_skeleton_joint_data_get_f(skeleton, 0, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &base, sizeof base))
        return skeleton;
    if (SK_SKELETON_HNDL found = nested_find(skeleton, SK_SKELETON_ID_UNDEFORMED)) return found;
    SK_SKELETON_HNDL view = dt_data_directory_create_f(DT_DATA_KIND_SKELETON);
    if (!view) return nullptr;
    // Elements go in in the figure's own order, because info, joints and parts are later looked up
    // by position in the view too.
    for (int32_t i = 0; i < dt_data_element_count_get_f(skeleton) && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL element = dt_data_element_hndl_get_f(skeleton, i);
        if (dt_data_kind_get_f(element) == DT_DATA_KIND_JOINT_ARRAY)
            dt_data_element_insert_duplicate_e(view, element, -1);
        else
            dt_data_element_reference_insert_f(view, element, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    }
    dt_data_id_set(view, SK_SKELETON_ID_UNDEFORMED);
    // The view can be rebuilt from the figure, so it is kept out of files.
    dt_data_memory_only_set(view, 1);
    int16_t count = skj_joint_count_get_f(view);
    for (int16_t i = 0; i < count && !em_error_occurred_f(); ++i) {
        int16_t deform_base = SKJ_NONE;
        // With a base of 2 recorded for both, joint 5 is taken out of the hierarchy and joint 2,
        // its own base, stays.
        if (skj_skeleton_joint_data_get_f(view, i, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &deform_base,
                                          sizeof deform_base) &&
            deform_base != SKJ_NONE && deform_base != i)
            skj_joint_remove_from_hierarchy_e(view, i);
    }
    if (em_error_occurred_f() || dt_data_element_hndl_insert_e(skeleton, view, -1)) {
        dt_data_dispose(view);
        return nullptr;
    }
    return view;
}

// A copy whose parts are plain boxes with the bounds of the originals. The first call returns the
// copy itself and leaves the figure a reference to it; later calls add a reference to the one
// found.
SK_SKELETON_HNDL sk_skeleton_bounding_box_duplicate_f(SK_SKELETON_HNDL skeleton) {
    if (SK_SKELETON_HNDL found = nested_find(skeleton, SK_SKELETON_ID_BOUNDING_BOX))
        return dt_data_reference_add_f(found, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    static constexpr int32_t left_out[] = {fourcc("JATA"), fourcc("SKQ "), fourcc("odfd"), fourcc("odfD"),
                                           fourcc("odfd"), fourcc("odfl"), fourcc("IFSC"), fourcc("SKDO"),
                                           fourcc("IKNF"), fourcc("SKDM"), fourcc("SKSM")};
    // Kept in the figure, and saved with it: what the figure keeps out of files stays out.
    SK_SKELETON_HNDL copy = dt_data_duplicate_partial_keeping_memory_only_f(skeleton, std::size(left_out), left_out);
    if (!copy) return nullptr;
    dt_data_id_set(copy, SK_SKELETON_ID_BOUNDING_BOX);
    // Nested skeletons are not on the list above, so one copied along with the figure is removed
    // here.
    if (DT_DATA_HNDL nested = dt_data_field_hndl_get_f(copy, DT_DATA_KIND_SKELETON))
        dt_data_element_data_hndl_delete(copy, nested);
    each_part(copy, [](int16_t, O3_OBJECT_3D_HNDL part) {
        DT_DATA_HNDL record = part.as<DT_DATA_HEADER_TYPE_STRUCT>();
        // The old contours and outlines do not fit a box, so they are emptied. The loop treats all
        // positions between the two constants as cut records; a new kind placed between them would
        // be emptied too.
        for (int32_t p = O3_POSITION_CONTOUR_POINTS; p <= O3_POSITION_OUTLINE_GEOMS; ++p)
            dt_data_element_count_set_e(dt_data_element_hndl_get_f(record, p), 0);
        UN_COORD3 b[2];
        o3_object_unit_bounds_get(part, b);
        DT_DATA_HNDL geoms = dt_data_element_hndl_get_f(record, O3_POSITION_GEOMS);
        DT_DATA_HNDL units = dt_data_element_hndl_get_f(record, O3_POSITION_UNIT_POINTS);
        // The setters answer true on failure. Returning false ends the loop over the parts, and
        // the error stack is tested after it.
        if (!geoms || !units || dt_data_element_count_set_e(geoms, 6) || dt_data_element_count_set_e(units, 24))
            return false;
        const int16_t x[2] = {b[0].x, b[1].x}, y[2] = {b[0].y, b[1].y}, z[2] = {b[0].z, b[1].z};
        // Per face, the four corners as (x, y, z) indices into the min (0) and max (1) bounds.
        static constexpr int8_t faces[6][4][3] = {
            {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
            {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}},
            {{1, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}}, {{1, 1, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}}};
        // Face f uses points 4f to 4f + 3, so face 5 has 20 to 23. Corner {0, 0, 1} takes the
        // minimum x and y and the maximum z.
        for (int32_t f = 0; f < 6; ++f) {
            O3_OBJECT_GEOM_TYPE g{};
            g.kind = O3_GEOM_KIND_POLYGON;
            g.point_index = 4 * f;
            g.point_count = 4;
            dt_data_elements_set(geoms, &g, f, 1);
            for (int c = 0; c < 4; ++c) {
                const UN_COORD3 point{x[faces[f][c][0]], y[faces[f][c][1]], z[faces[f][c][2]]};
                dt_data_elements_set(units, &point, 4 * f + c, 1);
            }
        }
        return true;
    });
    if (em_error_occurred_f() ||
        !dt_data_element_reference_insert_f(skeleton, copy, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK)) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy;
}

// Copies between skeletons --------------------------------------------------------------------

namespace {
// The copies pair joints by number, so equal counts are what allow them to use both joint arrays
// without further checks. Copying a figure onto itself is refused, and callers answer false for
// it.
bool copyable(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
    return source != destination && skj_joint_count_get_f(source) == skj_joint_count_get_f(destination);
}
} // namespace

bool sk_skeleton_joint_limits_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
    DT_DATA_HNDL from = skj_joint_limits_hndl_get_f(source), to = skj_joint_limits_hndl_get_f(destination);
    if (!copyable(source, destination) || !from || !to) return false;
    // Only errors added by this copy count as failure, not those already waiting on the stack.
    int16_t before = em_error_count_get_f();
    dt_data_copy_e(from, to);
    return em_error_count_get_f() == before;
}

bool sk_skeleton_joint_orientation_default_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
    if (!copyable(source, destination)) return false;
    for (int16_t j = 0; j < skj_joint_count_get_f(source); ++j)
        sk_joint_get_f(destination, j)->default_orientation = sk_joint_get_f(source, j)->default_orientation;
    return true;
}

bool sk_skeleton_joint_mirror_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
    if (!copyable(source, destination)) return false;
    for (int16_t j = 0; j < skj_joint_count_get_f(source); ++j)
        skj_joint_mirror_set_e(destination, j, skj_joint_mirror_get_f(source, j));
    return true;
}

bool sk_skeleton_joint_axis_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
    if (!copyable(source, destination)) return false;
    for (int16_t j = 0; j < skj_joint_count_get_f(source); ++j)
        skj_joint_axis_set_e(destination, j, skj_joint_axis_get_f(source, j));
    return true;
}

// Compares joint j of one with joint j of the other, so the counts must match before the loop runs
// over the first figure's joints.
bool sk_skeleton_joint_axis_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    if (!skc_skeletons_equal_f(a, b) || skj_joint_count_get_f(a) != skj_joint_count_get_f(b)) return false;
    for (int16_t j = 0; j < skj_joint_count_get_f(a); ++j)
        if (!skj_joint_axis_equal_f(j, j, a, b)) return false;
    return true;
}

// Part geometry -------------------------------------------------------------------------------

// A part shaped and turned as the part before it takes that part's cuts rather than being cut
// again: a stand-in figure's parts are thousands of one box.
bool sk_skeleton_contours_add_e(SK_SKELETON_HNDL skeleton) {
    int16_t s[3];
    sk_skeleton_spacings_get(skeleton, s);
    O3_OBJECT_3D_HNDL previous;
    sk_joint_axis_type previous_axis = 0;
    each_part(skeleton, [&](int16_t j, O3_OBJECT_3D_HNDL part) {
        const sk_joint_axis_type axis = skj_joint_axis_get_f(skeleton, j);
        // Cuts are taken only from the part directly before: for shapes A, A, B, A the second is
        // copied and the fourth is cut again. The axis has to match as well, because the contours
        // are cut along it.
        if (!previous || axis != previous_axis || !o3_object_cuts_copy_f(previous, part, true))
            o3_object_geom_to_contours(s[0], s[1], s[2], axis, part);
        previous = part;
        previous_axis = axis;
        return !em_error_occurred_f();
    });
    // True means failure, here and in sk_skeleton_outlines_add_e.
    return em_error_occurred_f();
}

bool sk_skeleton_outlines_add_e(SK_SKELETON_HNDL skeleton) {
    int16_t s[3];
    sk_skeleton_spacings_get(skeleton, s);
    O3_OBJECT_3D_HNDL previous;
    // Outlines do not depend on the joint axis, so parts of the same shape can share them even
    // where their contours differ.
    each_part(skeleton, [&](int16_t, O3_OBJECT_3D_HNDL part) {
        if (!o3_object_cuts_copy_f(previous, part, false)) o3_object_geom_to_outline(s[0], s[1], s[2], part);
        previous = part;
        return !em_error_occurred_f();
    });
    return em_error_occurred_f();
}

void sk_skeleton_floating_point_objects_remove(SK_SKELETON_HNDL skeleton) {
    each_part(skeleton, [](int16_t, O3_OBJECT_3D_HNDL part) {
        o3_object_floating_point_geometry_remove(part);
        return true;
    });
}

void sk_skeleton_geom_point_count_set(SK_SKELETON_HNDL skeleton) {
    each_part(skeleton, [](int16_t, O3_OBJECT_3D_HNDL part) {
        o3_object_geom_point_count_set(part);
        return true;
    });
}

// The result is the turn by angle about y, then the figure's own rotate_y, both multiplied in
// front of the given orientation. Turns about one axis add up: an angle of 30 with a rotate_y of
// 90 turns by 120 degrees. Human skeletons leave rotate_y out.
void sk_skeleton_root_orientation_calc(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientation, float angle,
                                       uq_quaternion* out) {
    constexpr double radians_per_degree = 0.01745329252133956;
    uq_quaternion r;
    uq_rotatey(&r, static_cast<float>(angle * radians_per_degree));
    // Finding the human skeleton looks for its file: asked only when there is a turn to add.
    const float rotate_y = sk_skeleton_rotate_y_get_f(skeleton);
    if (rotate_y != 0 && !hms_human_skeleton_is_f(skeleton)) {
        uq_quaternion turn;
        uq_rotatey(&turn, static_cast<float>(rotate_y * radians_per_degree));
        uq_multiply(&r, &r, &turn);
    }
    // Copied first so that out and orientation may be the same object.
    const uq_quaternion given = *orientation;
    uq_multiply(out, &r, &given);
}
