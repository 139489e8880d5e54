/*
 * Reads and changes a dancer record as a figure for plug-ins. Settings go to the dancer functions,
 * while measurements combine the figure's scale with offsets, bounds and axes from its skeleton.
 * Surface calls find a joint's texture, normals or material through the figure; the texture matrix
 * is built from the transform and centre getters, and the transformed duplicate from that matrix.
 * Texture coordinates and normals are handed out as newly created blocks. The matrix is worked out
 * on the common matrix stack, between a push and a pop.
 */
#include "api/figure.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "api/api_internal.h"
#include "api/figure_frame.h"
#include "api/skeleton_functions.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "quaternion/matrix_stack.h"
#include "render/indexed_face_set.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/object_3d.h"
#include "skeleton/skeleton.h"

namespace {

// Turns the int16 bounds of a joint's part into fractions: 8192 becomes 0.5.
constexpr float FIG_UNIT = 1.0f / 16384.0f;
constexpr int32_t FIG_AXIS_Z = 2;

bool fig_joint_check(DT_DATA_HNDL figure, int16_t joint) {
    // The figure is tested first because its skeleton is read from it; the joint is then tested
    // against that skeleton.
    return api_figure_check_f(figure) && api_joint_check_f(dr_dancer_skeleton_get_f(figure), joint);
}

// Skeleton units to figure units.
float fig_units(DT_DATA_HNDL figure) {
    return dr_dancer_scale_get_f(figure) * sk_skeleton_unitize_scale_factor_get_f(dr_dancer_skeleton_get_f(figure));
}

float fig_component(const coord3& c, int32_t k) { return k == 0 ? c.x : k == 1 ? c.y : c.z; }

float fig_length(const coord3& c) { return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z); }

// Null means either a refused figure or joint, already reported, or no texture found for the
// joint. Several callers hand the result straight to pix_pixmap_get_f, so that function has to
// accept null.
JOT_JOINT_TEXTURE_HNDL fig_texture(DT_DATA_HNDL figure, int16_t joint) {
    return fig_joint_check(figure, joint) ? jot_joint_texture_get_from_dancer_f(figure, joint) : nullptr;
}

} // namespace

// ---- Settings ----

DT_DATA_HNDL fig_figure_get_skel(DT_DATA_HNDL figure) {
    return api_figure_check_f(figure) ? dr_dancer_skeleton_get_f(figure) : nullptr;
}

void fig_figure_name_get(DT_DATA_HNDL figure, char* out) {
    // No buffer size is passed, so out must have room for any dancer name. A refused argument
    // leaves it untouched.
    if (api_pointer_check_f(out) && api_figure_check_f(figure)) dr_dancer_name_get(figure, out);
}

void fig_figure_name_set(DT_DATA_HNDL figure, const char* name) {
    if (api_pointer_check_f(name) && api_figure_check_f(figure)) dr_dancer_name_set(figure, name);
}

float fig_figure_scale_get_f(DT_DATA_HNDL figure) {
    return api_figure_check_f(figure) ? dr_dancer_scale_get_f(figure) : 0.0f;
}

void fig_figure_scale_set(DT_DATA_HNDL figure, float scale) {
    if (!api_figure_check_f(figure)) return;
    // The negated comparison also refuses NaN, and the second test refuses infinity.
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
        return;
    }
    // The scale is set through the height: a default height of 1.8 and a scale of 0.5 ask for a
    // height of 0.9.
    dr_dancer_height_set(figure, sk_skeleton_default_height_get_f(dr_dancer_skeleton_get_f(figure)) * scale);
}

unsigned char fig_figure_pin_to_floor_get_f(DT_DATA_HNDL figure) {
    return api_figure_check_f(figure) && dr_dancer_pin_to_floor_get_f(figure);
}

void fig_figure_pin_to_floor_set(DT_DATA_HNDL figure, unsigned char pinned) {
    if (api_figure_check_f(figure)) dr_dancer_pin_to_floor_set(figure, pinned ? 1 : 0);
}

void fig_figure_interpolation_set(DT_DATA_HNDL figure, fig_interpolation_type mode) {
    if (!api_figure_check_f(figure)) return;
    // The range is tested before the cast to char, which could otherwise turn a large value into a
    // valid mode.
    if (mode < 0 || mode > FIG_INTERPOLATION_LAST) {
        em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
        return;
    }
    dr_dancer_joint_angles_interp_mode_set(figure, static_cast<char>(mode));
}

void fig_figure_color_get(DT_DATA_HNDL figure, gm_color_type* out) {
    if (api_pointer_check_f(out) && api_figure_check_f(figure)) dr_dancer_color_get(figure, out);
}

void fig_figure_joint_color_get(DT_DATA_HNDL figure, int16_t joint, gm_color_type* out) {
    if (!api_pointer_check_f(out) || !fig_joint_check(figure, joint)) return;
    const DT_DATA_HNDL table = dr_dancer_joints_color_table_get_f(figure);
    // The figure's own colour stands in when there is no joint colour table or the table gives no
    // entry for this joint.
    if (!table || !skj_joint_color_table_entry_get(dr_dancer_skeleton_get_f(figure), joint, table, out))
        dr_dancer_color_get(figure, out);
}

int32_t fig_figure_max_frames_get(DT_DATA_HNDL figure) {
    // This is the number of the last keyed frame, not a count: with the last key at frame 30 the
    // answer is 30, though frames 0 to 30 are 31.
    return api_figure_check_f(figure) ? ky_key_frame_last_key_get_f(figure) : 0;
}

void fig_figure_altitude_fix(DT_DATA_HNDL figure) {
    if (!api_figure_check_f(figure)) return;
    const int32_t last = ky_key_frame_last_key_get_f(figure);
    // The last key's own frame is included, so a figure keyed only at frame 0 is still handled.
    for (int32_t frame = 0; frame <= last; ++frame) {
        // Frames without an altitude key are passed over, so that the fix does not add keys to
        // them.
        if (!fgf_frame_value_key_f(figure, frame, FGF_CHANNEL_ALTITUDE)) continue;
        const float stored = fgf_frame_value_get_f(figure, frame, FGF_CHANNEL_ALTITUDE);
        const float with_floor = fgf_frame_value_get_f(figure, frame, FGF_CHANNEL_ALTITUDE_ON_FLOOR);
        // The floor height is the difference of the two readings, both taken before the write:
        // stored 10 and 12 on the floor give a floor of 2, so 8 is written. The subtraction is
        // done on each call, so a second call would lower the keys again while the readings still
        // differ.
        fgf_frame_value_set_f(figure, frame, FGF_CHANNEL_ALTITUDE, stored - (with_floor - stored));
    }
}

// ---- Measuring joints ----

void fig_figure_joint_offset_get(DT_DATA_HNDL figure, int16_t joint, coord3* out) {
    // A refused argument leaves out untouched, unlike fig_figure_joint_length_offset_get, which
    // zeroes it first.
    if (!api_pointer_check_f(out) || !fig_joint_check(figure, joint)) return;
    skj_joint_offset_get_e(dr_dancer_skeleton_get_f(figure), joint, out);
    const float units = fig_units(figure);
    *out = {out->x * units, out->y * units, out->z * units};
}

// Measures how far the joint's own part reaches along the joint's axis, from the part's bounding
// box. Only that axis gets a value; the other two stay 0, and so does the whole offset when the
// joint has no part or no usable axis.
void fig_figure_joint_length_offset_get(DT_DATA_HNDL figure, int16_t joint, coord3* out) {
    if (!api_pointer_check_f(out)) return;
    *out = {0, 0, 0};
    if (!fig_joint_check(figure, joint)) return;
    const DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(figure);
    const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (!part) return;
    UN_COORD3 bounds[2];
    o3_object_unit_bounds_get(part, bounds);
    // Combines the steps from an int16 bound to the answer. With a unitize factor of 2, a scale of
    // 1 and 100 units a meter, a bound of 8192 gives 0.5 x 2 / 100 = 0.01.
    const float e = sk_skeleton_unitize_scale_factor_get_f(skeleton) * FIG_UNIT * dr_dancer_scale_get_f(figure) /
                    sk_skeleton_units_per_meter_get_f(skeleton);
    const int16_t low[3] = {bounds[0].x, bounds[0].y, bounds[0].z};
    const int16_t high[3] = {bounds[1].x, bounds[1].y, bounds[1].z};
    // Codes 0 to 2 are the positive x, y and z directions, and 3 to 5 the negative ones in the
    // same order.
    const int32_t code = skj_joint_axis_get_f(skeleton, joint);
    if (code < 0 || code > 5) return;
    const int32_t k = code % 3;
    // The far side of the box lies in the axis's direction: code 4 is negative y, so y bounds of
    // -300 and 50 give -300 x e.
    const float value = static_cast<float>(code < 3 ? std::max(low[k], high[k]) : std::min(low[k], high[k])) * e;
    (k == 0 ? out->x : k == 1 ? out->y : out->z) = value;
}

float fig_figure_joint_length_get(DT_DATA_HNDL figure, int16_t joint) {
    if (!fig_joint_check(figure, joint)) return 0.0f;
    // A joint's length is the distance to its first child; further children are not looked at. A
    // joint without children is measured by its own part instead.
    const int16_t child = skj_first_child_get_f(dr_dancer_skeleton_get_f(figure), joint);
    coord3 offset{};
    if (child == SKJ_NONE)
        fig_figure_joint_length_offset_get(figure, joint, &offset);
    else
        fig_figure_joint_offset_get(figure, child, &offset);
    // For a joint without children only one component can be set, so this yields its absolute
    // value and a negative axis still gives a positive length.
    return fig_length(offset);
}

// Decides whether a point of a mesh belongs to this joint, as 1 or 0 with no blending. Joints
// sharing a mesh divide it into spans along the mesh joint's axis: a span starts at the joint and
// ends at its first child on the same mesh, or runs on without end.
float fig_figure_joint_point_weight_get_f(DT_DATA_HNDL figure, int16_t joint, const coord3* point) {
    if (!api_pointer_check_f(point) || !fig_joint_check(figure, joint)) return 0.0f;
    const DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(figure);
    const int16_t mesh = skl_skeleton_joint_mesh_joint_get_f(skeleton, joint);
    // The mesh joint indexes the skeleton below, so an answer outside its joints ends here with
    // weight 0 and no error.
    if (mesh < 0 || mesh >= skj_joint_count_get_f(skeleton)) return 0.0f;
    const int32_t code = skj_joint_axis_get_f(skeleton, mesh);
    // Adding 3 keeps the index in 0 to 2 even for a negative code: -1 % 3 is -1, which becomes 2.
    const int32_t k = ((code % 3) + 3) % 3;
    const float s = code < 3 ? 1.0f : -1.0f;
    coord3 between{};
    skj_total_offset_between_joints_get(skeleton, mesh, joint, &between);
    float lo = fig_component(between, k);
    // The open end takes the axis's sign so that multiplying by s below makes it +FLT_MAX in both
    // directions.
    float hi = s * FLT_MAX;
    const int16_t child = skj_first_child_get_f(skeleton, joint);
    // A child with a mesh of its own does not limit this joint's span.
    if (child != SKJ_NONE && skl_skeleton_joint_mesh_joint_get_f(skeleton, child) == mesh) {
        skj_total_offset_between_joints_get(skeleton, mesh, child, &between);
        hi = fig_component(between, k);
    }
    // Dividing by the unitize factor brings the point to the skeleton units of lo and hi. The
    // figure's scale is not applied, so the point must be given without it.
    float p = fig_component(*point, k) / sk_skeleton_unitize_scale_factor_get_f(skeleton);
    // Flipping the signs on a negative axis lets one comparison serve both directions: lo -2, hi
    // -5 and a point at -3 become 2, 5 and 3, which is inside.
    lo *= s;
    hi *= s;
    p *= s;
    // The upper end is left out, so a point exactly at the child's start falls to the child and is
    // not counted twice.
    if (lo <= p && p < hi) return 1.0f;
    // Points before the start of the mesh joint's span go to the mesh joint, as no span covers
    // them.
    return joint == mesh && p < lo ? 1.0f : 0.0f;
}

float ifs_indexed_face_set_joint_point_weight_get_f(DT_DATA_HNDL figure, int16_t joint,
                                                    const ifs_indexed_face_set_struct* set, int32_t index) {
    // A missing set or an index outside it answers 0 without reporting an error. The vertices must
    // be in the units fig_figure_joint_point_weight_get_f expects.
    if (!set || !set->vertices || index < 0 || index >= set->vertex_count) return 0.0f;
    return fig_figure_joint_point_weight_get_f(figure, joint, &set->vertices[index]);
}

// ---- Surfaces ----

unsigned char fig_figure_joint_has_texture_f(DT_DATA_HNDL figure, int16_t joint) {
    return pix_pixmap_get_f(fig_texture(figure, joint)) != nullptr;
}

DT_DATA_HNDL fig_figure_joint_texture_get_f(DT_DATA_HNDL figure, int16_t joint) {
    return pix_pixmap_get_f(fig_texture(figure, joint));
}

unsigned char fig_figure_joint_texture_name_get_f(DT_DATA_HNDL figure, int16_t joint, char* out) {
    if (!api_pointer_check_f(out)) return 0;
    const PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(fig_texture(figure, joint));
    return pixmap && pix_pixmap_file_name_get_f(pixmap, out);
}

int32_t fig_figure_joint_texture_mapping_get_f(DT_DATA_HNDL figure, int16_t joint) {
    const JOT_JOINT_TEXTURE_HNDL texture = fig_texture(figure, joint);
    // Here -1 covers both a refused argument and a joint without a texture; only the first is
    // reported.
    return texture ? (*texture)->mapping_type : -1;
}

unsigned char fig_figure_joint_texture_center_get_f(DT_DATA_HNDL figure, int16_t joint, coord2* out) {
    if (!api_pointer_check_f(out)) return 0;
    const JOT_JOINT_TEXTURE_HNDL texture = fig_texture(figure, joint);
    if (!texture) return 0;
    *out = (*texture)->center;
    return 1;
}

unsigned char fig_figure_joint_texture_transforms_get_f(DT_DATA_HNDL figure, int16_t joint, coord2* scale,
                                                        coord2* translation, float* rotation, unsigned char* wrap_u,
                                                        unsigned char* wrap_v) {
    // All five pointers are tested before anything is written, so the caller gets either the full
    // set or nothing.
    if (!api_pointer_check_f(scale) || !api_pointer_check_f(translation) || !api_pointer_check_f(rotation) ||
        !api_pointer_check_f(wrap_u) || !api_pointer_check_f(wrap_v))
        return 0;
    const JOT_JOINT_TEXTURE_HNDL texture = fig_texture(figure, joint);
    if (!texture) return 0;
    // A scale of 0 is read as 1 on its axis, so (0, 2) comes out as (1, 2) and the image is not
    // flattened by an unset value.
    const JOT_JOINT_TEXTURE_TYPE_STRUCT& t = **texture;
    *scale = {t.scale.x == 0.0f ? 1.0f : t.scale.x, t.scale.y == 0.0f ? 1.0f : t.scale.y};
    *translation = t.translation;
    *rotation = t.rotation;
    // The wrap flags count only in the tile style; in other styles both come out 0, whatever the
    // record holds.
    const bool tiled = t.mapping_style == JOT_MAPPING_STYLE_TILE;
    *wrap_u = tiled ? t.map_style_x : 0;
    *wrap_v = tiled ? t.map_style_y : 0;
    return 1;
}

// Builds the texture's transform in pixels of its pixmap. The answer is 1 when the texture has a
// transform other than the identity; otherwise it is 0 and out still receives the identity matrix,
// unless out itself was refused.
unsigned char fig_figure_joint_texture_transform_matrix_get_f(DT_DATA_HNDL figure, int16_t joint, float out[4][4]) {
    if (!api_pointer_check_f(out)) return 0;
    coord2 scale, translation, center;
    float rotation = 0.0f;
    unsigned char wrap_u = 0, wrap_v = 0;
    // From here to mx_pop there must be no early return, or the stack would stay one level deeper
    // for later users.
    mx_push();
    // Starting from the identity keeps the matrix that was current before the call out of the
    // result.
    mx_identity();
    unsigned char answer = 0;
    // The getters run before the comparisons, which read values that are unset until both have
    // succeeded.
    if (fig_figure_joint_texture_transforms_get_f(figure, joint, &scale, &translation, &rotation, &wrap_u, &wrap_v) &&
        fig_figure_joint_texture_center_get_f(figure, joint, &center) &&
        (translation.x != 0.0f || translation.y != 0.0f || scale.x != 1.0f || scale.y != 1.0f || rotation != 0.0f)) {
        answer = 1;
        // Without a pixmap there is no size to turn fractions into pixels, so the matrix stays the
        // identity although the answer is 1.
        if (const PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(fig_texture(figure, joint))) {
            const PIX_PIXMAP_TYPE_STRUCT* image = *pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
            const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
            // The moves to the centre and back enclose the scale and rotation, so these act about
            // the centre. On a 256 x 128 image a centre of (0.5, 0.5) is pixel (128, 64). The
            // order of these five calls matters, as the matrices do not commute.
            mx_translate(center.x * w, center.y * h, 0.0f);
            mx_scale(scale.x, scale.y, 1.0f);
            // Radians become degrees with the sign reversed: a rotation of pi / 2 is passed as
            // -90.
            mx_rotate(static_cast<float>(-rotation / (std::numbers::pi / 180.0)), FIG_AXIS_Z);
            // The vertical move is reversed too: (0.25, 0.25) on a 256 x 128 image moves by (64,
            // -32).
            mx_translate(translation.x * w, -translation.y * h, 0.0f);
            mx_translate(-center.x * w, -center.y * h, 0.0f);
        }
    }
    // Must be read before the pop, which brings back the earlier matrix.
    mx_get(out);
    mx_pop();
    return answer;
}

DT_DATA_HNDL fig_figure_joint_texture_transformed_duplicate_get_f(DT_DATA_HNDL figure, int16_t joint,
                                                                  unsigned char power_of_two) {
    const PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(fig_texture(figure, joint));
    if (!pixmap) return nullptr;
    float transform[4][4];
    if (fig_figure_joint_texture_transform_matrix_get_f(figure, joint, transform))
        return pix_pixmap_duplicate_and_transform_f(pixmap, transform, power_of_two != 0);
    // With no transform to apply, a duplicate is made only when a power of two size is asked for.
    if (power_of_two) return pix_pixmap_duplicate_greater_or_equal_power_of_2_f(pixmap);
    // Nothing has to change, so a reference is added to the pixmap instead of making a transformed
    // or resized duplicate.
    return dt_data_reference_add_f(pixmap, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
}

unsigned char fig_figure_joint_texture_coordinates_get_f(DT_DATA_HNDL figure, int16_t joint, int32_t* count,
                                                         coord2** out) {
    if (!api_pointer_check_f(count) || !api_pointer_check_f(out)) return 0;
    *count = 0;
    *out = nullptr;
    // The outputs are already 0 and null here, so each failure below leaves the caller with an
    // empty result.
    if (!fig_joint_check(figure, joint)) return 0;
    const JTC_JOINT_TEXTURE_COORDINATES_HNDL record = jtc_joint_texture_coordinates_get_from_dancer_f(figure, joint);
    if (!record) return 0;
    const DT_DATA_HNDL data = record.as<DT_DATA_HEADER_TYPE_STRUCT>();
    const int32_t n = dt_data_element_count_get_f(data);
    // Room for at least one element is asked for, so a record with no elements still succeeds,
    // with a count of 0 and a non-null block. No hold is kept on the block afterwards: it is the
    // caller's to free.
    auto* copy = reinterpret_cast<coord2*>(mm_pointer_create(static_cast<int32_t>(sizeof(coord2)) * std::max(n, 1)));
    if (!copy) return 0;
    dt_data_elements_get_f(data, copy, 0, n, sizeof(coord2));
    *count = n;
    *out = copy;
    return 1;
}

unsigned char fig_figure_joint_normals_get_f(DT_DATA_HNDL figure, int16_t joint, int8_t* binding, int32_t* count,
                                             coord3** out) {
    if (!api_pointer_check_f(binding) || !api_pointer_check_f(count) || !api_pointer_check_f(out)) return 0;
    *binding = JON_BINDING_TYPE_OTHER;
    *count = 0;
    *out = nullptr;
    // Works as for the texture coordinates, with the binding preset as well, so a failure answers
    // JON_BINDING_TYPE_OTHER with no normals.
    if (!fig_joint_check(figure, joint)) return 0;
    const JON_JOINT_NORMALS_HNDL record = jon_joint_normals_get_from_dancer_f(figure, joint);
    if (!record) return 0;
    const DT_DATA_HNDL data = record.as<DT_DATA_HEADER_TYPE_STRUCT>();
    const int32_t n = dt_data_element_count_get_f(data);
    auto* copy = reinterpret_cast<coord3*>(mm_pointer_create(static_cast<int32_t>(sizeof(coord3)) * std::max(n, 1)));
    if (!copy) return 0;
    // The elements are copied out before the outputs are set, so the caller's block does not
    // depend on the record staying alive.
    dt_data_elements_get_f(data, copy, 0, n, sizeof(coord3));
    *binding = (*record)->binding_type;
    *count = n;
    *out = copy;
    return 1;
}

int32_t fig_figure_joint_normals_binding_get_f(DT_DATA_HNDL figure, int16_t joint) {
    // A refused argument and a joint without normals give the same answer; only the first reports
    // an error.
    if (!fig_joint_check(figure, joint)) return JON_BINDING_TYPE_OTHER;
    const JON_JOINT_NORMALS_HNDL record = jon_joint_normals_get_from_dancer_f(figure, joint);
    return record ? static_cast<int32_t>((*record)->binding_type) : int32_t{JON_BINDING_TYPE_OTHER};
}

unsigned char fig_figure_joint_transparency_get_f(DT_DATA_HNDL figure, int16_t joint, float* out) {
    if (!api_pointer_check_f(out) || !fig_joint_check(figure, joint)) return 0;
    // The stored value is turned round: 0.25 in the record comes out as 0.75. A joint without a
    // material gives 0 and still counts as a success.
    const JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_from_dancer_f(figure, joint);
    *out = material ? 1.0f - (*material)->transparency : 0.0f;
    return 1;
}

unsigned char fig_figure_joint_shininess_get_f(DT_DATA_HNDL figure, int16_t joint, float* out) {
    if (!api_pointer_check_f(out) || !fig_joint_check(figure, joint)) return 0;
    // Unlike the transparency, the stored value is handed on unchanged; a joint without a material
    // again gives 0 with the answer 1.
    const JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_from_dancer_f(figure, joint);
    *out = material ? (*material)->shininess : 0.0f;
    return 1;
}
