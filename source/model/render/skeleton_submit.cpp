/*
 * Turns skeletons, dancers and the stage into renderer calls. The skeleton walk reads a flat cache
 * of joints, whose push flags and pop counts rebuild the joint tree as nested renderer groups, and
 * hands each joint to one routine that picks colours and chooses between a rigid and a deformed
 * part. A figure fills the inherited pose, place and colour fields from a dancer and then uses
 * that walk, so its frame must be set before it is submitted. The stage draws single joints of its
 * hidden figure instead of walking the skeleton.
 */
#include "render/skeleton_submit.h"

#include "core/error_manager.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/stage_floor.h"
#include "dt_data/dt_ordered_array.h"
#include "quaternion/matrix_stack.h"
#include "render/indexed_face_set.h"
#include "render/render_settings.h"
#include "render/surface_attributes.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_floor.h"

namespace {

// Fixed-point value that stands for 1.0 in the cached joint offsets: a stored 8192 becomes 8192 /
// 16384 = 0.5.
constexpr float UNIT_ONE = 16384.0f;
constexpr float PATH_MARKER = 0.02f;

// Maps 16-bit channels to the range 0 to 1, so 65535 gives exactly 1. Alpha is passed through
// unscaled and must already be in that range.
colour4f colour_of(const gm_color_type& c, float alpha) {
    return {c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, alpha};
}

quaternion turn_about_y(double degrees) {
    quaternion q;
    qt_rotatey(&q, static_cast<float>(degrees * SUB_DEGREES_TO_RADIANS));
    return q;
}

} // namespace

// Skeleton ----------------------------------------------------------------------------------------

void sksb_skeleton_submit_class::dispose() {
    // The values are released and the field cleared before the base class continues the disposal.
    sjv_joints_values_dispose(joint_values_);
    joint_values_ = nullptr;
    sub_submitter_class::dispose();
}

// Dancer 3 and joint 17 give 3 * 32000 + 17 = 96017, which decodes to 96017 / 32000 = 3 and
// remainder 17. The round trip holds only for joints from 0 to 31999: dancer 1 with joint -1 gives
// 31999, which reads back as dancer 0, joint 31999. Dancer ids above 67107 can overflow the 32-bit
// name.
int32_t sksb_skeleton_submit_class::figure_selection_encode(int32_t dancer_id, int32_t joint) {
    return dancer_id * SKSB_PICK_DANCER_FACTOR + joint;
}

void sksb_skeleton_submit_class::figure_selection_decode(int32_t name, int32_t* dancer_id, int32_t* joint) {
    *dancer_id = name / SKSB_PICK_DANCER_FACTOR;
    *joint = name % SKSB_PICK_DANCER_FACTOR;
}

unsigned char sksb_skeleton_submit_class::submit_f() {
    if (!renderer_) return false;
    if (auto* meshes = new sgsb_skeleton_geometry_submit_class(renderer_, skeleton_)) {
        meshes->joint_values_set(joint_values_);
        meshes->position_set(&position_);
        meshes->turn_angle_set(turn_angle_);
        meshes->pin_to_floor_set(pin_to_floor_);
        meshes->height_set(height_);
        meshes->submit_f();
        meshes->dispose();
    }
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton_);
    if (!cache) return false;
    // The cache stays locked for the whole walk, because entries below is a raw pointer used until
    // the last joint.
    dt_data_lock(cache);
    if (attributes_) dt_data_lock(attributes_);
    // Converts part coordinates to metres in one factor: the fixed-point unit is divided out
    // first, then the skeleton's units per metre.
    const float part_scale = (1.0f / UNIT_ONE) / sk_skeleton_units_per_meter_get_f(skeleton_);
    quaternion q = turn_about_y(turn_angle_);
    // Models of any other creator carry a turn of their own about the vertical axis, which is
    // combined with the figure's facing.
    if (sk_skeleton_model_creator_get_f(skeleton_) != SK_MODEL_CREATOR_HUMAN) {
        const quaternion model = turn_about_y(sk_skeleton_rotate_y_get_f(skeleton_));
        // A copy is needed because q is also the output of the multiplication.
        const quaternion facing = q;
        qt_multiply(&q, &facing, &model);
    }
    // Opens the outer group that places the whole figure; the group end after the loop closes it.
    // A null result means that no joint rotations are applied and parts are drawn rigid.
    const uq_quaternion* orientations =
        sub_figure_group_begin_f(renderer_, skeleton_, joint_values_, position_, pin_to_floor_, height_, q);

    const int16_t root = sk_skeleton_root_joint_get_f(skeleton_);
    const int32_t count = dt_data_element_count_get_f(cache);
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    for (int32_t i = 0; i < count; ++i) {
        const SKQ_JOINT_INFO_TYPE& entry = entries[i];
        // A push opens a group before the joint's offset and rotation are applied, so that they
        // can be undone later. A joint with push set and a pop count of 2 closes its own group and
        // one opened by an earlier entry.
        if (entry.push) renderer_->group_begin_f();
        // The root gets no offset of its own, as the figure's position was already given to the
        // outer group.
        if (entry.id != root) {
            const coord3 offset{entry.unit_offset.x / UNIT_ONE, entry.unit_offset.y / UNIT_ONE,
                                entry.unit_offset.z / UNIT_ONE};
            renderer_->translate_f(&offset);
        }
        if (orientations) {
            quaternion joint;
            // Indexed by joint id, not by the position i in the cache.
            uq_convert_unit_to_float(&joint, &orientations[entry.id]);
            renderer_->quaternion_transform_f(&joint);
        }
        renderer_->id_set(figure_selection_encode(id_, entry.id));
        // The answer is not used to leave the loop: an interrupted or refused joint must still
        // reach its pops, or the renderer's groups would no longer balance. After an interruption
        // the remaining joints cost only their transforms.
        joint_submit_f(&entry, orientations, part_scale);
        renderer_->id_clear();
        for (int16_t n = 0; n < entry.pop_count; ++n) renderer_->group_end_f();
    }
    renderer_->group_end_f();
    if (joint_values_) sjv_joints_values_unlock(joint_values_);
    if (attributes_) dt_data_unlock(attributes_);
    dt_data_unlock(cache);
    return true;
}

unsigned char sksb_skeleton_submit_class::joint_submit_f(const SKQ_JOINT_INFO_TYPE* entry,
                                                         const uq_quaternion* orientations, float part_scale) {
    if (!renderer_ || sub_redraw_interrupted_f()) return false;
    const int16_t joint = entry->id;
    // A joint hidden by the display filter counts as success, as does one without a part further
    // down.
    if (joints_display_ && !jts_joint_selection_get_f(joints_display_, joint)) return true;
    colour4f diffuse = gen_default_diffuse_color;
    colour4f specular = gen_default_specular_color;
    // The table colour replaces the default only when the table has an entry for this joint;
    // otherwise the default diffuse colour stays.
    gm_color_type own{};
    if (color_table_ && skj_joint_color_table_entry_get(skeleton_, joint, color_table_, &own))
        diffuse = colour_of(own, 1);
    O3_OBJECT_3D_HNDL object = skj_joint_object_3d_get_f(skeleton_, joint);
    if (!object) return true;
    jat_joint_attrib_group_array_hndl_type group = attributes_ ? jat_attrib_group_get_f(attributes_, joint) : nullptr;
    // Runs after the table lookup and gets both colours by address, so whatever it writes takes
    // precedence over the table.
    sub_material_apply(group, &diffuse, &specular);
    unsigned char answer = true;
    if (selection_ && jts_joint_selection_get_f(selection_, joint)) {
        if (renderer_->bounding_box_submit_f(object, group, part_scale) == LLR_FAILED) answer = false;
        // Cleared even when the box was refused, so at most one joint gets a box for each
        // selection set. A caller that draws again must set the selection again to see it.
        selection_ = nullptr;
    }
    renderer_->color_specular_set(specular);
    renderer_->color_diffuse_set(diffuse);
    // Three cases: a joint with no surface base, or any joint without orientations, is drawn
    // rigid; a joint that is its own base is drawn deformed; a joint whose base is another joint
    // submits nothing here and still answers true. If joints 5 and 6 both name base 5, only 5
    // submits its object.
    if (entry->surfaces_base_joint_id == SKJ_NONE || !orientations) {
        if (renderer_->object_3d_submit_f(object, group, part_scale) == LLR_FAILED) answer = false;
    } else if (entry->surfaces_base_joint_id == joint) {
        if (!deformed_object_submit_f(object, entry, orientations, group, part_scale)) answer = false;
    }
    return answer;
}

// Sets up its own group with the model turn and the figure scale, but without position, facing or
// joint offsets. The stage uses it to draw its floor and backdrop parts one at a time.
unsigned char sksb_skeleton_submit_class::joint_submit_f(int16_t joint) {
    if (!renderer_ || sub_redraw_interrupted_f()) return false;
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton_);
    if (!cache) return false;
    dt_data_lock(cache);
    if (attributes_) dt_data_lock(attributes_);
    renderer_->group_begin_f();
    if (sk_skeleton_model_creator_get_f(skeleton_) != SK_MODEL_CREATOR_HUMAN) {
        const quaternion model = turn_about_y(sk_skeleton_rotate_y_get_f(skeleton_));
        renderer_->quaternion_transform_f(&model);
    }
    const float s = sub_figure_scale_f(skeleton_, height_);
    const coord3 scale{s, s, s};
    renderer_->scale_f(&scale);
    unsigned char answer = true;
    const int32_t count = dt_data_element_count_get_f(cache);
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    for (int32_t i = 0; i < count; ++i) {
        // The first entry with this id is drawn and the search ends. An id not in the cache draws
        // nothing and leaves the answer true.
        if (entries[i].id != joint) continue;
        const float part_scale = (1.0f / UNIT_ONE) / sk_skeleton_units_per_meter_get_f(skeleton_);
        // Null orientations force the rigid path, even for a joint that has a surface base.
        answer = joint_submit_f(&entries[i], nullptr, part_scale);
        break;
    }
    renderer_->group_end_f();
    if (attributes_) dt_data_unlock(attributes_);
    dt_data_unlock(cache);
    return answer;
}

unsigned char sksb_skeleton_submit_class::deformed_object_submit_f(O3_OBJECT_3D_HNDL object,
                                                                   const SKQ_JOINT_INFO_TYPE* entry,
                                                                   const uq_quaternion* orientations,
                                                                   jat_joint_attrib_group_array_hndl_type group,
                                                                   float part_scale) {
    // The face set belongs to the object's cache, so it is not disposed here, and its vertices are
    // overwritten by each deformation.
    ifs_indexed_face_set_class* set = ifs_object_indexed_face_cache_get_f(object, group, part_scale);
    if (!set) return false;
    odf_list_directory_float_hndl_type lists =
        sksb_object_deform_directory_cache_get_f(skeleton_, object, entry, group, part_scale, set);
    if (!lists) return false;
    if (orientations) {
        mx_push();
        // The depth is taken after the push, so restoring it drops anything the deformation left
        // on the stack and the pop then removes exactly our own matrix. With depth 4 here, the
        // stack is set back to 4 and the pop leaves 3.
        const int16_t depth = mx_top_of_stack_get_f();
        mx_identity();
        // Both cursor and output are passed by address and may be moved by the call, so local
        // copies protect the entry and the set.
        const SKQ_JOINT_INFO_TYPE* cursor = entry;
        coord3* output = set->vertices_get_f();
        // Reads the untouched vertices and writes the drawn ones, so deformations of successive
        // frames do not add up. The scale, part_scale * 16384, is one over the units per metre and
        // must match the one used when the lists were built.
        odf_object_deform_range_deform_float_f(lists, set->vertices_virgin_get_f(), &cursor, &output, orientations,
                                               part_scale * UNIT_ONE);
        mx_top_of_stack_set(depth);
        mx_pop();
    }
    // The vertices have just moved, so the normals must be computed again before the set is
    // submitted.
    set->normals_calc_f();
    renderer_->indexed_face_set_submit_f(set, object, group);
    return true;
}

void sksb_skeleton_submit_class::geometry_mesh_submit(const SKQ_JOINT_INFO_TYPE* entry, const uq_quaternion*,
                                                      jat_joint_attrib_group_array_hndl_type group, float part_scale) {
    gmt_geometry_hndl_type mesh = skg_skeleton_geometry_get_by_index_f(skeleton_, 0);
    if (!renderer_ || !mesh) return;
    // This set is made for the one call and must be disposed after submission, unlike the cached
    // set used for deformed parts.
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_create_from_geometry_f(mesh, group, part_scale, true, true);
    if (!set) return;
    renderer_->indexed_face_set_submit_f(set, skj_joint_object_3d_get_f(skeleton_, entry->id), group);
    set->dispose();
}

odf_list_directory_float_hndl_type sksb_object_deform_directory_cache_get_f(
    SK_SKELETON_HNDL skeleton, O3_OBJECT_3D_HNDL object, const SKQ_JOINT_INFO_TYPE* entry,
    jat_joint_attrib_group_array_hndl_type group, float part_scale, ifs_indexed_face_set_class* face_set) {
    if (!object || !face_set) return nullptr;
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(group);
    // With a texture the lists live in it, keyed by object, so one texture can hold lists for
    // several parts. Without one they live in the object itself.
    DT_DATA_HNDL container =
        texture ? texture.as<DT_DATA_HEADER_TYPE_STRUCT>() : object.as<DT_DATA_HEADER_TYPE_STRUCT>();
    // Lists kept in the object are stored and compared with stamp 0, so once built they are
    // reused. For a texture whose stamp went from 3 to 4, the cached lists are deleted and new
    // ones are stored with 4.
    const int32_t stamp = texture ? (*texture)->changed_stamp : 0;
    const int32_t key = static_cast<int32_t>(object.number());
    if (DT_DATA_HNDL cached = dt_data_element_hndl_find_f(container, ODF_DATA_KIND_DIRECTORY_FLOAT, key)) {
        if ((*cached)->stamp == stamp) return cached;
        dt_data_element_data_hndl_delete(container, cached);
    }
    odf_list_directory_float_hndl_type lists = odf_draw_transform_setup_float_f(
        skeleton, entry, face_set->vertices_virgin_get_f(), face_set->num_vertices_get_f(), part_scale * UNIT_ONE);
    if (!lists) return nullptr;
    // The key is a handle number, which has meaning only in the running program, so the lists are
    // marked as memory-only before they join the container.
    dt_data_memory_only_set(lists, 1);
    dt_data_id_set(lists, key);
    (*lists)->stamp = stamp;
    // A nonzero answer means failure: the container did not take the lists, so they are disposed
    // here. On success the container owns them and callers must not dispose the result.
    if (dt_data_element_hndl_insert_e(container, lists, -1)) {
        dt_data_dispose(lists);
        return nullptr;
    }
    return lists;
}

// Figure ------------------------------------------------------------------------------------------

fsb_figure_submit_class::fsb_figure_submit_class(llri_low_level_renderer_intf* renderer, DT_DATA_HNDL dancer)
    : sksb_skeleton_submit_class(renderer, dr_dancer_skeleton_get_f(dancer)), dancer_(dancer) {
    // These are read once, so later changes to the dancer's height, pinning, attributes or id do
    // not reach this submitter. Only the colour table is read again at each submission.
    height_ = dr_dancer_height_get_f(dancer);
    pin_to_floor_ = dr_dancer_pin_to_floor_get_f(dancer);
    attributes_ = dr_dancer_joints_attributes_hndl_get_f(dancer);
    id_ = dr_dancer_id_get_f(dancer);
    color_table_ = dr_dancer_joints_color_table_get_f(dancer);
}

bool fsb_figure_submit_class::current_frame_change_e(double frame) {
    // The first call creates the joint values and later calls refill the same record, which avoids
    // an allocation for each frame. The base class disposes it.
    if (joint_values_)
        drf_dance_frame_joints_values_retrieve_f(dancer_, frame, joint_values_);
    else
        joint_values_ = drf_dance_frame_joints_values_get_f(dancer_, frame);
    const float time = static_cast<float>(frame);
    // Location supplies x and z, and altitude fills y separately.
    drf_dancer_frame_location_get(dancer_, time, &position_.x, &position_.z);
    drf_dancer_frame_altitude_get(dancer_, time, &position_.y);
    drf_dancer_frame_turn_get(dancer_, time, &turn_angle_);
    current_frame_ = frame;
    // True means an error is pending, which can also be one that was recorded before this call.
    return em_error_occurred_f();
}

unsigned char fsb_figure_submit_class::submit_f() {
    // Drawn before the figure's group is opened, so the path is not moved or turned with the body.
    // Its answer is ignored: a dancer without location keys is still drawn.
    figure_path_submit_f();
    color_table_ = dr_dancer_joints_color_table_get_f(dancer_);
    return sksb_skeleton_submit_class::submit_f();
}

unsigned char fsb_figure_submit_class::figure_path_submit_f() {
    if (show_paths_ == 0) return true;
    DT_DATA_HNDL keys = dancer_ ? dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_LOCATIONS) : nullptr;
    if (!keys) return false;
    if (!renderer_) return false;
    dt_data_lock(keys);
    gm_color_type own{};
    dr_dancer_color_get(dancer_, &own);
    renderer_->color_specular_set(colour_of(own, 0));
    coord3 previous{};
    bool first = true;
    const int32_t count = dt_data_element_count_get_f(keys);
    // The walk ends when the index turns negative or passes the count, so an empty key list draws
    // nothing.
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(keys, 0); i >= 0 && i < count;
         i = ky_key_frame_next_get_f(keys, i)) {
        KY_KEY_LOCATION_TYPE key;
        // Leaves the loop instead of returning, so that the keys are still unlocked below.
        if (!dt_data_element_get_f(keys, &key, i, sizeof key)) break;
        // The key record supplies x and z; the height comes from the dancer's value at the key's
        // frame, which is stored as the key's id.
        const coord3 p{key.x, drf_dancer_frame_value_get_f(dancer_, static_cast<float>(key.header.id), 3), key.z};
        // The first corner is repeated as the fifth point to close the outline. For a key at x 1,
        // z 2 the corners run from 0.98 to 1.02 and from 1.98 to 2.02.
        coord3 square[5] = {{p.x + PATH_MARKER, p.y, p.z + PATH_MARKER},
                            {p.x - PATH_MARKER, p.y, p.z + PATH_MARKER},
                            {p.x - PATH_MARKER, p.y, p.z - PATH_MARKER},
                            {p.x + PATH_MARKER, p.y, p.z - PATH_MARKER},
                            {p.x + PATH_MARKER, p.y, p.z + PATH_MARKER}};
        renderer_->polygon_submit_f({5, square});
        // The first key has no predecessor, so n keys give n markers and n - 1 lines.
        if (!first) renderer_->line_submit_f(previous, p);
        previous = p;
        first = false;
    }
    dt_data_unlock(keys);
    return true;
}

// Stage -------------------------------------------------------------------------------------------

ssb_stage_submit_class::ssb_stage_submit_class(llri_low_level_renderer_intf* renderer, DT_DATA_HNDL stage_floor,
                                               DT_DATA_HNDL settings)
    : fsb_figure_submit_class(renderer, sf_stage_floor_figure_shown_get_f(stage_floor)),
      settings_(settings),
      stage_floor_(stage_floor) {}

// Both flags start as shown and stay so when either settings record is missing, so a stage without
// settings is drawn in full. With background on but textures off, the backdrop is hidden while the
// answer stays true and the stage flag still decides about the floor.
bool ssb_stage_submit_class::shown_get_f(bool* stage, bool* backdrop) const {
    *stage = true;
    *backdrop = true;
    RST_RENDER_PROPS_HNDL props = rst_render_props_get_f(settings_);
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings_);
    if (!props || !attributes) return true;
    if (!(*props)->stage && !(*props)->background) return false;
    *stage = (*props)->stage != 0;
    *backdrop = (*props)->background && (*attributes)->textures;
    return true;
}

void ssb_stage_submit_class::background_color_submit() {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = *stage_floor_.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    // Matte works as transparency: 0 gives alpha 1 and 65535 gives alpha 0.
    renderer_->color_background_set(colour_of(f->background_color, 1.0f - f->background_color.matte / 65535.0f));
}

void ssb_stage_submit_class::backdrop_submit(bool backdrop) {
    // The backdrop is drawn only when its joint has a texture image; without one the background
    // colour alone remains.
    if (backdrop && jot_joint_texture_pixmap_get_f(jat_attrib_group_get_from_dancer_f(dancer_, SF_JOINT_BACKDROP)))
        joint_submit_f(SF_JOINT_BACKDROP);
}

void ssb_stage_submit_class::floor_submit(bool stage) {
    if (!stage) return;
    const bool textured =
        static_cast<bool>(jot_joint_texture_pixmap_get_f(jat_attrib_group_get_from_dancer_f(dancer_, SF_JOINT_FLOOR)));
    // A texture on the floor wins over the checkerboard pattern. Without one, the pattern is drawn
    // as two joints, one for each colour.
    if (!textured && (*stage_floor_.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->pattern == SF_PATTERN_CHECKERBOARD) {
        joint_submit_f(SF_JOINT_FIRST_COLOR);
        joint_submit_f(SF_JOINT_SECOND_COLOR);
    } else {
        joint_submit_f(SF_JOINT_FLOOR);
    }
}

unsigned char ssb_stage_submit_class::submit_f() {
    if (!stage_floor_ || !renderer_) return false;
    // Set before the settings are consulted, so the background colour applies even when floor and
    // backdrop are both hidden.
    background_color_submit();
    bool stage = true, backdrop = true;
    if (!shown_get_f(&stage, &backdrop)) return true;
    backdrop_submit(backdrop);
    floor_submit(stage);
    return true;
}

unsigned char ssb_stage_submit_class::submit_background_f() {
    if (!stage_floor_ || !renderer_) return false;
    background_color_submit();
    bool stage = true, backdrop = true;
    if (!shown_get_f(&stage, &backdrop)) return true;
    backdrop_submit(backdrop);
    return true;
}

// The second half of submit_f: it leaves the background colour alone, so a caller that splits the
// drawing must run submit_background_f to set it.
unsigned char ssb_stage_submit_class::submit_stage_f() {
    if (!stage_floor_ || !renderer_) return false;
    bool stage = true, backdrop = true;
    if (!shown_get_f(&stage, &backdrop)) return true;
    floor_submit(stage);
    return true;
}
