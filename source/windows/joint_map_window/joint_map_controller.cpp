/*
 * Runs a modal editor on a copy of a joint map and keeps the copy's rotations in step with two
 * posed skeletons. A run goes through create_f, initialize, begin_f, the viewer's modal loop and
 * end_f, then dispose; begin_f hands the viewer the same working map that the controller edits.
 * The viewer reports pose, frame and mode changes back to the handlers. In test mode these carry
 * the source pose through the map onto the destination; otherwise a change of pose recomputes the
 * map's rotations from both poses. Commands that replace entries save the undo state first.
 */
#include "joint_map_window/joint_map_controller.h"

#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "file/file_manager.h"
#include "joint_map_window/joint_map_list_view.h"
#include "joint_map_window/joint_map_viewer.h"
#include "platform/file_choosers.h"
#include "platform/file_dialogs.h"
#include "skeleton/joint.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_info_file.h"

namespace {

constexpr quaternion kMapIdentity{1.0f, {0.0f, 0.0f, 0.0f}};

// One joint index of 0 or more is enough on each side, so a range with only its start or only its
// end set still counts; an entry with one side wholly negative does not.
bool entry_mapped_f(const JTM_JOINT_MAP_TYPE& e) {
    return (e.source.start_joint >= 0 || e.source.end_joint >= 0) && (e.dest.start_joint >= 0 || e.dest.end_joint >= 0);
}

// The map's 3.9 table when it has one of entries of the current layout, else null.
DT_DATA_HNDL map_old_table_f(JTM_JOINTS_MAPS_TYPE map) {
    // update_joint_map_xforms reads and writes these entries whole as JTM_JOINT_MAP_TYPE, so a
    // table with another element size has to be left out.
    DT_DATA_HNDL table = dt_data_field_hndl_get_f(map, JTM_DATA_KIND_TABLE_OLD_3_9);
    return dt_data_element_size_get_f(table) == int32_t(sizeof(JTM_JOINT_MAP_TYPE)) ? table : DT_DATA_HNDL();
}

constexpr const char* kMapExtension = ".zvi";

// Replaces the name's last extension (a name of one leading dot has none) by `extension`,
// shortening the name before it when the whole would not fit 255 bytes.
void map_extension_set(char* name, const char* extension) {
    // "walk.bvh" becomes "walk.zvi", while ".walk" keeps its only dot and becomes ".walk.zvi".
    char* dot = std::strrchr(name, '.');
    if (dot && dot != name) *dot = 0;
    // With 255 usable bytes and ".zvi" the room is 251, so the strcat below ends at the last byte
    // that still leaves space for the terminator.
    const size_t room = sizeof(FM_FILE_IDENTIFIER_TYPE::name) - 1 - std::strlen(extension);
    if (std::strlen(name) > room) name[room] = 0;
    std::strcat(name, extension);
}

} // namespace

// Free functions ----------------------------------------------------------------------------------

void getTwistAxis(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* axis) {
    // The reference axis is written first, so each early return below leaves a usable answer in
    // axis.
    skj_joint_axis_reference_float_get(skeleton, joint, axis);
    const int16_t child = skj_first_child_get_f(skeleton, joint);
    // Only a single child gives the joint one bone direction; a leaf has none and a branching
    // joint has several.
    if (child < 0 || skj_next_sibling_get_f(skeleton, child) >= 0) return;
    coord3 offset{};
    skj_joint_offset_get_e(skeleton, child, &offset);
    if (std::fabs(offset.x) <= JMW_TWIST_OFFSET_EPSILON && std::fabs(offset.y) <= JMW_TWIST_OFFSET_EPSILON &&
        std::fabs(offset.z) <= JMW_TWIST_OFFSET_EPSILON)
        return;
    *axis = offset;
    // The epsilon test above has to come first: a near-zero offset has no dependable direction to
    // normalise.
    vector_normalize(axis);
}

void getJointLocalAxes(SJV_VALUES_HNDL pose, int16_t joint, coord3 axes[3]) {
    coord3 t{};
    getTwistAxis(sjv_skeleton_hndl_get_f(pose), joint, &t);
    quaternion world{}, inverse{};
    // The joint's orientation takes its own frame to the world, so the inverse brings the world's
    // up and back directions into the frame that t is given in.
    sjv_joint_orientation_xfms_get(pose, joint, &world);
    qt_invert(&inverse, &world);
    const coord3 up_world{0.0f, 1.0f, 0.0f}, back_world{0.0f, 0.0f, -1.0f};
    coord3 up{}, back{}, c{};
    qt_xform(&inverse, &up, 1, &up_world);
    qt_xform(&inverse, &back, 1, &back_world);
    // Both vectors have unit length, so this is the cosine of their angle. Crossing t with a
    // nearly parallel vector would give a poor c, hence the switch to back, also for an axis
    // pointing down. Example in an unrotated joint: t = (0,1,0) gives along = 1, back (0,0,-1) is
    // used, c = (-1,0,0) and axes[1] = (0,0,-1).
    const float along = t.x * up.x + t.y * up.y + t.z * up.z;
    vector_cross(&c, &t, std::fabs(along) < JMW_COS_45 ? &up : &back);
    vector_normalize(&c);
    axes[0] = t;
    vector_cross(&axes[1], &c, &t);
    axes[2] = c;
}

// Running ------------------------------------------------------------------------------------------

jmw_joint_map_controller* jmw_joint_map_controller::create_f() {
    auto* controller = new jmw_joint_map_controller;
    if (!controller) return nullptr;
    controller->viewer_ = new jmw_joint_map_viewer(controller);
    if (!controller->viewer_) {
        controller->dispose();
        return nullptr;
    }
    return controller;
}

// The viewer goes first because it was given the working map and the skeletons released after it.
// callers_ is left alone, since it belongs to the caller. The base dispose comes last, after the
// final use of a member.
void jmw_joint_map_controller::dispose() {
    if (viewer_) viewer_->dispose();
    viewer_ = nullptr;
    dt_data_dispose(working_);
    working_ = {};
    skeletons_release();
    obc_object_class::dispose();
}

bool jmw_joint_map_controller::initialize() {
    if (!viewer_) return false;
    // A dialog that cannot be built has disposed itself.
    if (!viewer_->create_presentation_layer()) viewer_ = nullptr;
    // With viewer_ cleared above, the controller's own dispose does not dispose the viewer a
    // second time.
    return viewer_ != nullptr && !em_error_occurred_f();
}

bool jmw_joint_map_controller::begin_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                       JTM_JOINTS_MAPS_TYPE map) {
    if (!viewer_ || !source || !destination || !map) return false;
    skeletons_release();
    // Held while the editor runs: a document closed meanwhile (a Save's own) may purge the
    // skeleton documents nothing else holds.
    held_source_ = dt_data_reference_add_f(source, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    held_destination_ = dt_data_reference_add_f(destination, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    viewer_->src_skeleton_set(source);
    viewer_->dst_skeleton_set(destination);
    // Converting before the duplicate is made gives both maps the same layout, so Revert can later
    // copy from callers_.
    jtm_joint_map_convert_to_latest_f(map);
    callers_ = map;
    dt_data_dispose(working_);
    working_ = dt_data_duplicate_even_if_reference_f(map);
    if (!working_) return false;
    // Only the copy is reordered here; the caller's map takes on the display order when end_f
    // copies the working map over it.
    jtm_joint_map_reorder_to_display_order(working_, destination);
    viewer_->joint_map_set(working_);
    set_figure_labels();
    set_frame_range();
    return true;
}

// Also serves as the clean-up for a begin_f that failed, so it must cope with a missing working
// map. The valid mark is set before the copy so that the caller's map receives it too.
bool jmw_joint_map_controller::end_f(bool ok) {
    if (ok && working_) {
        jtm_joint_map_xforms_are_valid_set(working_, true);
        dt_data_copy_e(working_, callers_);
        ok = !em_error_occurred_f();
    }
    dt_data_dispose(working_);
    working_ = {};
    skeletons_release();
    return ok;
}

void jmw_joint_map_controller::skeletons_release() {
    dt_data_dispose(held_source_);
    dt_data_dispose(held_destination_);
    // begin_f, end_f and dispose each call this, so the fields are cleared to keep a hold from
    // being given up twice.
    held_source_ = held_destination_ = {};
}

bool jmw_joint_map_controller::initiate(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                        JTM_JOINTS_MAPS_TYPE map) {
    // begin_f can fail after it has taken the skeleton holds, so failure goes through end_f as
    // well.
    if (!begin_f(source, destination, map)) return end_f(false);
    return end_f(viewer_->initiate());
}

void jmw_joint_map_controller::dancers_set(DT_DATA_HNDL source_dancer, DT_DATA_HNDL destination_dancer) {
    source_dancer_ = source_dancer;
    dest_dancer_ = destination_dancer;
}

bool jmw_joint_map_controller::initiate_dancer(DT_DATA_HNDL source_dancer, SK_SKELETON_HNDL destination,
                                               JTM_JOINTS_MAPS_TYPE map) {
    SK_SKELETON_HNDL source = source_dancer ? dr_dancer_skeleton_get_f(source_dancer) : SK_SKELETON_HNDL();
    if (!source) {
        dancers_set({}, {});
        return false;
    }
    // Keeps the destination dancer that initiate_dancers may have set just before; both must be
    // set before initiate, because begin_f reads them for the labels and the frame range.
    dancers_set(source_dancer, dest_dancer_);
    const bool ok = initiate(source, destination, map);
    // The dancer handles are borrowed for one run, so they are dropped whichever way it ended.
    dancers_set({}, {});
    return ok;
}

bool jmw_joint_map_controller::initiate_dancers(DT_DATA_HNDL source_dancer, DT_DATA_HNDL destination_dancer,
                                                JTM_JOINTS_MAPS_TYPE map) {
    SK_SKELETON_HNDL destination =
        destination_dancer ? dr_dancer_skeleton_get_f(destination_dancer) : SK_SKELETON_HNDL();
    // Returns before dancers_set, so a failed call leaves no dancer behind.
    if (!destination) return false;
    dancers_set({}, destination_dancer);
    return initiate_dancer(source_dancer, destination, map);
}

void jmw_joint_map_controller::set_figure_labels() {
    char source[256] = {}, destination[256] = {};
    if (source_dancer_) dr_dancer_name_get(source_dancer_, source);
    if (dest_dancer_) dr_dancer_name_get(dest_dancer_, destination);
    viewer_->src_name_set(source);
    viewer_->dst_name_set(destination);
}

void jmw_joint_map_controller::set_frame_range() {
    // Without a source dancer, last is 0 and the controls are disabled, as they are for a last key
    // frame of 1. A last key frame of 30 gives the range 0 to 30.
    const int32_t last = source_dancer_ ? ky_key_frame_last_get_f(source_dancer_) : 0;
    if (last > 1) {
        viewer_->frame_change_enable();
        viewer_->frame_range_set(0, last);
    } else {
        viewer_->frame_change_disable();
    }
}

// Rotations -----------------------------------------------------------------------------------------

void jmw_joint_map_controller::update_joint_map_xform(JTM_JOINT_MAP_TYPE* entry) {
    SJV_VALUES_HNDL source = viewer_->src_pose(), destination = viewer_->dst_pose();
    if (!entry_mapped_f(*entry) || !source || !destination) return;
    quaternion ws{}, wd{}, inverse{};
    sjv_joint_orientation_xfms_get(source, entry->source.start_joint, &ws);
    sjv_joint_orientation_xfms_get(destination, entry->dest.start_joint, &wd);
    qt_invert(&inverse, &ws);
    // Gives the turn that leads from the source joint's orientation to the destination's, so that
    // ws times xform is wd. Two joints with equal orientations give the identity. An unmapped
    // entry has returned above with its xform unchanged.
    qt_multiply(&entry->xform, &inverse, &wd);
}

// Works in two steps: xform aligns the source joint's axes with the destination's, then offset
// records what still separates the re-expressed source rotation from the destination's own.
void jmw_joint_map_controller::update_joint_map_xform_3_9(JTM_JOINT_MAP_TYPE* entry) {
    SJV_VALUES_HNDL source = viewer_->src_pose(), destination = viewer_->dst_pose();
    if (!entry_mapped_f(*entry) || !source || !destination) return;
    coord3 from[3], to[3];
    getJointLocalAxes(source, entry->source.start_joint, from);
    getJointLocalAxes(destination, entry->dest.start_joint, to);
    quaternion q = kMapIdentity;
    // When no alignment can be found, the identity stands in, and the whole difference then falls
    // to offset.
    if (!qt_align2(&q, from, to)) q = kMapIdentity;
    entry->xform = q;
    quaternion r{}, inverse{}, d{};
    sjv_joint_range_float_orientations_gather(sjv_skeleton_hndl_get_f(source),
                                              sjv_joints_values_orientation_ptr_get_f(source), &entry->source, &r);
    // Together with the multiplication by the inverse below this forms q x r x inverse(q), which
    // keeps the angle of the source rotation and changes only its axis. Normalising after each
    // product keeps rounding from building up.
    qt_multiply(&r, &q, &r);
    qt_normalize(&r);
    qt_invert(&inverse, &q);
    qt_multiply(&r, &r, &inverse);
    qt_normalize(&r);
    sjv_joint_range_float_orientations_gather(sjv_skeleton_hndl_get_f(destination),
                                              sjv_joints_values_orientation_ptr_get_f(destination), &entry->dest, &d);
    qt_diff(&entry->offset, &r, &d);
}

void jmw_joint_map_controller::update_joint_map_xforms() {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(working_);
    // This test stands before the locks, so the early return leaves no pose locked.
    if (!table || !viewer_->src_pose() || !viewer_->dst_pose()) return;
    DT_DATA_HNDL old = map_old_table_f(working_);
    sjv_joints_values_lock(viewer_->src_pose());
    sjv_joints_values_lock(viewer_->dst_pose());
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i) {
        // Entries are worked on as copies and written back whole. An entry that cannot be read is
        // skipped together with its 3.9 counterpart.
        JTM_JOINT_MAP_TYPE entry{};
        if (!dt_data_element_get_f(table, &entry, i, sizeof entry)) continue;
        update_joint_map_xform(&entry);
        dt_data_element_set(table, reinterpret_cast<const char*>(&entry), i);
        // The same buffer is loaded again from the 3.9 table at the same index, so the new xform
        // does not leak into the older entry, which has its own formula.
        if (old && dt_data_element_get_f(old, &entry, i, sizeof entry)) {
            update_joint_map_xform_3_9(&entry);
            dt_data_element_set(old, reinterpret_cast<const char*>(&entry), i);
        }
    }
    sjv_joints_values_unlock(viewer_->dst_pose());
    sjv_joints_values_unlock(viewer_->src_pose());
}

void jmw_joint_map_controller::xform_dst_joint_values() {
    if (SJV_VALUES_HNDL source = viewer_->src_pose(), destination = viewer_->dst_pose(); source && destination)
        jtm_joints_values_map(working_, source, destination, nullptr);
}

// In pose and test modes: the destination mapped from the source when the xforms hold, else the
// xforms taken from the present poses.
void jmw_joint_map_controller::map_or_recompute() {
    if (jtm_joint_map_xforms_are_valid(working_)) {
        xform_dst_joint_values();
        viewer_->refresh_views();
    } else {
        update_joint_map_xforms();
    }
}

// Notices ------------------------------------------------------------------------------------------

void jmw_joint_map_controller::handle_mode_changed() {
    // Switching to map mode changes neither the poses nor the rotations.
    if (!viewer_->is_map_mode()) map_or_recompute();
}

// Answers true only when the pose was really changed, which lets handle_dst_pose_changed refresh
// the views just for that case.
bool jmw_joint_map_controller::pose_mirror_f(SJV_VALUES_HNDL pose, JTS_SELECTION_HNDL selected) {
    if (!viewer_->is_mirror_mode() || !pose || !selected) return false;
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(pose);
    JTS_SELECTION_HNDL twins = jts_joint_selection_create_f(skeleton);
    if (!twins) return false;
    // The twins take the mirrored values of the selected joints (a joint is never its own twin here).
    const bool any =
        jts_joints_mirror_select_f(skeleton, selected, twins) && jts_joints_selected_count_get_f(twins) > 0;
    if (any) sjv_joints_values_mirror(pose, twins);
    jts_joint_selection_dispose(twins);
    return any;
}

void jmw_joint_map_controller::handle_src_pose_changed() {
    // Mirroring comes first so that the mapping or the rotations below already see the twins' new
    // values. The result is not needed, as the views are refreshed in either case.
    pose_mirror_f(viewer_->src_pose(), viewer_->src_selection());
    if (viewer_->is_test_mode())
        xform_dst_joint_values();
    else
        update_joint_map_xforms();
    viewer_->refresh_views();
}

void jmw_joint_map_controller::handle_dst_pose_changed() {
    if (pose_mirror_f(viewer_->dst_pose(), viewer_->dst_selection())) viewer_->refresh_views();
    update_joint_map_xforms();
}

void jmw_joint_map_controller::handle_frame_number_changed() {
    if (source_dancer_ && viewer_->src_pose())
        drf_dance_frame_joints_values_retrieve_f(source_dancer_, double(viewer_->frame_number()), viewer_->src_pose());
    // Outside test mode a new frame changes the source pose alone; the rotations are not
    // recomputed here.
    if (viewer_->is_test_mode()) xform_dst_joint_values();
    viewer_->refresh_views();
}

void jmw_joint_map_controller::handle_joint_mapping_changed() { update_joint_map_xforms(); }

void jmw_joint_map_controller::handle_map_mirrors(bool flag) { jtm_joint_map_auto_map_mirrors_set(working_, flag); }

void jmw_joint_map_controller::handle_always_show_editor(bool flag) { jtm_joint_map_show_editor_set(working_, flag); }

// Commands -----------------------------------------------------------------------------------------

void jmw_joint_map_controller::update_undo() { viewer_->update_undo(); }

void jmw_joint_map_controller::undo() { viewer_->undo(); }

void jmw_joint_map_controller::handle_guess() {
    // The undo state must be saved before the guess overwrites the entries.
    update_undo();
    jtm_joints_maps_guess_by_name(viewer_->src_skeleton(), viewer_->dst_skeleton(), working_);
    // The guessed entries take their rotations from the poses shown, as a mapping the user makes does.
    update_joint_map_xforms();
    viewer_->refresh_views();
}

void jmw_joint_map_controller::handle_clear() {
    update_undo();
    jtm_joints_maps_clear(working_);
    viewer_->refresh_views();
}

void jmw_joint_map_controller::handle_reset() {
    viewer_->src_default_pose_set();
    viewer_->frame_number_set(0);
    // In test mode the destination follows the source, so it is mapped again rather than put in
    // its own default pose.
    if (viewer_->is_test_mode()) {
        xform_dst_joint_values();
        viewer_->refresh_views();
        return;
    }
    viewer_->dst_default_pose_set();
    handle_dst_pose_changed();
    // Comes last because it ends by refreshing the views, which then show both default poses.
    handle_src_pose_changed();
}

// callers_ still holds the map as it was on entry, after conversion, until end_f writes to it. The
// revert can itself be undone, because set_new_joint_map saves the undo state.
void jmw_joint_map_controller::handle_revert() { set_new_joint_map(callers_); }

void jmw_joint_map_controller::handle_undo() {
    undo();
    viewer_->refresh_views();
}

void jmw_joint_map_controller::set_new_joint_map(JTM_JOINTS_MAPS_TYPE map) {
    if (!map || !working_) return;
    update_undo();
    // Copies into the existing working map instead of swapping the handle, because the viewer was
    // given that handle in begin_f. A nonzero result means the copy failed, and undo then brings
    // back the state saved just above.
    if (dt_data_copy_e(map, working_)) {
        undo();
        return;
    }
    jtm_joint_map_convert_to_latest_f(working_);
    jtm_joint_map_reorder_to_display_order(working_, viewer_->dst_skeleton());
    // The list shows the new entries and keeps the undo state just saved.
    if (jlv_joint_map_list_view* list = viewer_->list_view_get_f()) list->rows_update();
    // Valid rotations are kept and drive the destination pose; otherwise they are derived from the
    // poses now shown.
    if (jtm_joint_map_xforms_are_valid(working_)) {
        xform_dst_joint_values();
        viewer_->refresh_views();
    } else {
        update_joint_map_xforms();
    }
}

void jmw_joint_map_controller::handle_load_map() {
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!fc_animations_and_palettes_file_identifier_get_f(&file, nullptr)) return;
    DT_DATA_HNDL skeletons = dsk_document_file_skeletons_get_f(&file);
    if (!skeletons) return;
    JTM_JOINTS_MAPS_TYPE found =
        sjm_skeleton_list_joint_map_search_f(skeletons, viewer_->src_skeleton(), viewer_->dst_skeleton());
    // The list goes before found is used, so the search has to hand back a map that outlives it.
    // set_new_joint_map copies that map, and it is then disposed here.
    dt_data_dispose(skeletons);
    if (found) {
        set_new_joint_map(found);
        dt_data_dispose(found);
    } else if (!em_error_occurred_f()) {
        em_error_report_with_string("%s", JMW_NO_MAP_FOUND);
        em_error_action_set(0);
    }
}

void jmw_joint_map_controller::handle_save_map() {
    // The map is stored with duplicates of the skeletons, so saving to a file leaves the edited
    // figures as they were. Each duplicate is tried only if the one before it succeeded.
    SK_SKELETON_HNDL source = dt_data_duplicate_even_if_reference_f(viewer_->src_skeleton());
    SK_SKELETON_HNDL destination =
        source ? dt_data_duplicate_even_if_reference_f(viewer_->dst_skeleton()) : DT_DATA_HNDL();
    JTM_JOINTS_MAPS_TYPE map = destination ? dt_data_duplicate_even_if_reference_f(working_) : DT_DATA_HNDL();
    int32_t document = DC_NO_DOCUMENT;
    if (map) {
        jtm_joint_map_xforms_are_valid_set(map, true);
        // A temporary dance document carries both skeletons into the file. The _e calls answer
        // zero on success and the _f calls true, hence the mixed negations; the first failure
        // skips the prompt.
        if (!sjm_skeletons_joint_map_store_e(source, destination, map) &&
            !dc_document_create_e(DC_KIND_DANCE, &document) && ski_skeleton_info_save_f(document, source) &&
            ski_skeleton_info_save_f(document, destination)) {
            char prompt[256] = {};
            st_string_get_f(prompt, JMW_STRING_SAVE_PROMPT);
            FM_FILE_IDENTIFIER_TYPE file{};
            if (fmd_save_file_name_get_f(&file, prompt, "", SKI_FILE_TYPE)) {
                // Whatever the user typed, the file is a joint-map file by its extension too.
                map_extension_set(file.name, kMapExtension);
                if (!dc_document_save_as_file_e(document, &file))
                    fm_file_type_and_creator_set_e(&file, SKI_FILE_TYPE, FM_CREATOR);
            }
        }
    }
    // Reached also after a cancelled prompt or a failed step, so the temporary document never
    // outlives the command.
    if (document != DC_NO_DOCUMENT) dc_document_dispose_f(document, false);
    dt_data_dispose(map);
    dt_data_dispose(destination);
    dt_data_dispose(source);
}

// Entry points ---------------------------------------------------------------------------------------

namespace {

// Shared frame of the three entry points: run is called only on a controller whose dialog was
// built without an error, and the controller is disposed on each path once it exists.
template <class Run>
bool map_editor_run_f(Run run) {
    jmw_joint_map_controller* controller = jmw_joint_map_controller::create_f();
    if (!controller) return false;
    bool ok = false;
    if (controller->initialize() && !em_error_occurred_f()) ok = run(controller);
    controller->dispose();
    return ok;
}

} // namespace

bool jmw_joint_map_editor_do_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map) {
    // No dancer is set on this path, so both name labels are empty and the frame controls are
    // disabled.
    return map_editor_run_f([&](jmw_joint_map_controller* c) { return c->initiate(source, destination, map); });
}

bool jmw_joint_map_editor_dancer_do_f(DT_DATA_HNDL source_dancer, SK_SKELETON_HNDL destination,
                                      JTM_JOINTS_MAPS_TYPE map) {
    // The destination dancer stays null here, so only the source name is shown.
    return map_editor_run_f(
        [&](jmw_joint_map_controller* c) { return c->initiate_dancer(source_dancer, destination, map); });
}

bool jmw_joint_map_editor_dancers_do_f(DT_DATA_HNDL source_dancer, DT_DATA_HNDL destination_dancer,
                                       JTM_JOINTS_MAPS_TYPE map) {
    return map_editor_run_f(
        [&](jmw_joint_map_controller* c) { return c->initiate_dancers(source_dancer, destination_dancer, map); });
}
