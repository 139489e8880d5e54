// The joint-map editor: a modal editor of how the joints of a source skeleton drive those of a
// destination skeleton. The controller owns the edited copy of the caller's map, carries out
// every command of its dialog (guess, clear, reset, revert, undo, load, save), and computes the
// per-entry rotations ("xforms") that make the destination follow the source in the reference
// pose the user sets. The caller's map changes only on OK (and by its conversion from the 3.9
// table on entry).
#pragma once

#include <cstdint>

#include "core/object_class.h"
#include "gen/geometry.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_values.h"

class jmw_joint_map_viewer;

constexpr int32_t JMW_STRING_SAVE_PROMPT = 17039;
constexpr const char* JMW_NO_MAP_FOUND = "No joint map found for selected figures";
constexpr float JMW_TWIST_OFFSET_EPSILON = 0.0001f;
constexpr float JMW_COS_45 = 0.70710677f;

class jmw_joint_map_controller : public obc_object_class {
public:
    // A controller with its viewer; null when memory is short.
    static jmw_joint_map_controller* create_f();

    // Builds the viewer's dialog.
    bool initialize();
    // Runs the editor on the caller's map; true on OK, the working map then copied over it.
    // It is begin_f, the dialog's modal run, then end_f with whether OK ended it.
    bool initiate(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map);
    // The same with the source dancer's name and animation (and the destination dancer's name).
    // (Handles of every kind share one type: the dancer forms carry their own names.)
    bool initiate_dancer(DT_DATA_HNDL source_dancer, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map);
    bool initiate_dancers(DT_DATA_HNDL source_dancer, DT_DATA_HNDL destination_dancer, JTM_JOINTS_MAPS_TYPE map);

    // Gives the viewer the skeletons, converts the caller's map and shows a copy of it (the
    // working map), the labels and the frame range; false when the copy cannot be made.
    bool begin_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map);
    // The dancers whose names (and, for the source, animation) the editor shows; null for none.
    void dancers_set(DT_DATA_HNDL source_dancer, DT_DATA_HNDL destination_dancer);
    // With ok: the working map, its xforms marked valid, copied over the caller's; then the
    // working map is disposed. Answers ok unless the copy failed.
    bool end_f(bool ok);

    // ---- the dialog's buttons and boxes ----
    void handle_guess();
    void handle_clear();
    void handle_reset();
    void handle_revert();
    void handle_undo();
    void handle_load_map();
    void handle_save_map();
    void handle_map_mirrors(bool flag);
    void handle_always_show_editor(bool flag);
    // ---- notices from the viewer ----
    void handle_mode_changed();
    void handle_src_pose_changed();
    void handle_dst_pose_changed();
    void handle_frame_number_changed();
    void handle_joint_mapping_changed();

    // Replaces the working map by a copy of the map (undo saved first), converted and reordered.
    void set_new_joint_map(JTM_JOINTS_MAPS_TYPE map);
    void undo();
    void update_undo();
    // Every mapped entry's xform (and 3.9 entry's xform and offset) from the present two poses.
    void update_joint_map_xforms();
    // xform = inverse(Ws) x Wd of the two ranges' start joints in the present poses.
    void update_joint_map_xform(JTM_JOINT_MAP_TYPE* entry);
    void update_joint_map_xform_3_9(JTM_JOINT_MAP_TYPE* entry);
    // The destination pose carried from the source pose through the working map.
    void xform_dst_joint_values();
    // The frame controls over 0 .. the source dancer's last key frame, else disabled.
    void set_frame_range();
    void set_figure_labels();

    jmw_joint_map_viewer* viewer_get_f() const { return viewer_; }
    JTM_JOINTS_MAPS_TYPE working_map_get_f() const { return working_; }
    JTM_JOINTS_MAPS_TYPE callers_map_get_f() const { return callers_; }

    // Disposes the viewer and, when still held, the working map and the skeletons' holds.
    void dispose() override;

private:
    jmw_joint_map_viewer* viewer_{};
    JTM_JOINTS_MAPS_TYPE callers_{};
    JTM_JOINTS_MAPS_TYPE working_{};
    DT_DATA_HNDL source_dancer_{};
    DT_DATA_HNDL dest_dancer_{};
    SK_SKELETON_HNDL held_source_{};
    SK_SKELETON_HNDL held_destination_{};

    void skeletons_release();
    void map_or_recompute();
    bool pose_mirror_f(SJV_VALUES_HNDL pose, JTS_SELECTION_HNDL selected);
};

// The joint's twist axis: its axis reference, or with exactly one child the child's offset
// (normalised; the reference when the offset is within 0.0001 of zero).
void getTwistAxis(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* axis);
// Three unit axes of the joint in the pose: its twist axis t, then c x t and c, c being
// normalise(t x up) or, within 45 degrees of up, normalise(t x back) in the joint's frame.
void getJointLocalAxes(SJV_VALUES_HNDL pose, int16_t joint, coord3 axes[3]);

// Runs the editor on the map between the two skeletons; true when the user confirmed with OK.
bool jmw_joint_map_editor_do_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map);
// The same from a dancer (its name and animation shown); false for a dancer without a skeleton.
bool jmw_joint_map_editor_dancer_do_f(DT_DATA_HNDL source_dancer, SK_SKELETON_HNDL destination,
                                      JTM_JOINTS_MAPS_TYPE map);
// The same between two dancers, the destination dancer's name shown too.
bool jmw_joint_map_editor_dancers_do_f(DT_DATA_HNDL source_dancer, DT_DATA_HNDL destination_dancer,
                                       JTM_JOINTS_MAPS_TYPE map);
