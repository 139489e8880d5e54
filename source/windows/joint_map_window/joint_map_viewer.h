// The joint-map editor's dialog (template 2800, window kind 10): the source figure on the left
// and the destination on the right in two joint selection views, the list of map entries
// between them, and three modes: map (which source joints drive which destination joints),
// pose (pose the destination to set the reference relation of the two figures) and test (pose
// or play the source and watch the destination follow). Axis edit widgets turn the selected
// joint of the current view; the frame controls step the source dancer's animation in test
// mode. Every command goes to the controller.
#pragma once

#include <cstdint>

#include "skeleton/joint_map.h"
#include "skeleton/joint_selection.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_values.h"
#include "view_framework/dialog.h"

class jmw_joint_map_controller;
class jlv_joint_map_list_view;
class jsv_joint_selection_view;
class aew_axis_edit_widget;
class ve_view_class;

constexpr int32_t JMW_TEMPLATE = 2800;
constexpr int32_t JMW_STRING_TITLE = 17037;
constexpr int32_t JMW_STRING_FRAME = 17038;
constexpr int16_t JMW_AXIS_WIDGETS = 3;
constexpr int16_t JMW_VIEW_SHRINK = 16;   // room right and below a skeleton view for its bars
constexpr int16_t JMW_WIDGET_GAP = 3;     // pose mode: widgets this far left of the destination view
constexpr int16_t JMW_WIDGET_OFFSET = 19; // test mode: widgets this far right of the source view

// Items of template 2800, and the ids of the parts made for them.
enum : int16_t {
    JMW_ITEM_LIST = 3,
    JMW_ITEM_SOURCE_VIEW = 4,
    JMW_ITEM_DEST_VIEW = 5,
    JMW_ITEM_FRAME_FIELD = 6,
    JMW_ITEM_FRAME_SLIDER = 7,
    JMW_ITEM_FRAME_ARROWS = 8,
    JMW_ITEM_RESET = 9,
    JMW_ITEM_UNDO = 10,
    JMW_ITEM_LOAD = 11,
    JMW_ITEM_SAVE = 12,
    JMW_ITEM_MAP = 13,
    JMW_ITEM_POSE = 14,
    JMW_ITEM_MIRROR = 15,
    JMW_ITEM_TEST = 16,
    JMW_ITEM_SHOW_EDITOR = 17,
    JMW_ITEM_AXIS_X = 18,
    JMW_ITEM_AXIS_Z = 20,
    JMW_ITEM_SOURCE_NAME = 21,
    JMW_ITEM_DEST_NAME = 22,
    JMW_ITEM_FRAME_LABEL = 23,
    JMW_ITEM_REVERT = 24,
    JMW_ITEM_CLEAR = 25,
    JMW_ITEM_BORDER = 26,
    JMW_ITEM_GUESS = 27,
    JMW_WIDGET_X = 1000, // the axis widgets: 1000, 2000, 3000
    JMW_SOURCE_ORTHOGONAL = 3006,
    JMW_DEST_ORTHOGONAL = 3012,
};

class jmw_joint_map_viewer : public dft_dialog_from_template_class {
public:
    explicit jmw_joint_map_viewer(jmw_joint_map_controller* controller) : controller_(controller) {}

    // Builds the dialog in map mode with the widgets disabled; false (the object disposed) on failure.
    bool create_presentation_layer();
    // Runs the dialog modally; true when OK ended it.
    bool initiate();

    // ---- skeletons, poses and selections of the two views ----
    void src_skeleton_set(SK_SKELETON_HNDL skeleton);
    void dst_skeleton_set(SK_SKELETON_HNDL skeleton);
    SK_SKELETON_HNDL src_skeleton();
    SK_SKELETON_HNDL dst_skeleton();
    // The views' own poses (not copies); null without a skeleton.
    SJV_VALUES_HNDL src_pose();
    SJV_VALUES_HNDL dst_pose();
    // Copies of the values become the views' poses.
    void src_pose_set(SJV_VALUES_HNDL values);
    void dst_pose_set(SJV_VALUES_HNDL values);
    // Back to the skeleton's rest pose.
    void src_default_pose_set();
    void dst_default_pose_set();
    JTS_SELECTION_HNDL src_selection();
    JTS_SELECTION_HNDL dst_selection();
    void src_selection_set(JTS_SELECTION_HNDL selection);
    void dst_selection_set(JTS_SELECTION_HNDL selection);

    // ---- map, labels, frames, modes ----
    JTM_JOINTS_MAPS_TYPE joint_map();
    // Shows the map's entries and sets the mirror and show-editor boxes from its flags.
    void joint_map_set(JTM_JOINTS_MAPS_TYPE map);
    void src_name_set(const char* text);
    void dst_name_set(const char* text);
    // The field's number; 0 when it holds none.
    int32_t frame_number();
    // Clamped into the slider's range, shown in the field and on the slider.
    void frame_number_set(int32_t frame);
    void frame_range_set(int32_t first, int32_t last);
    void frame_change_enable();
    void frame_change_disable();
    bool is_map_mode();
    bool is_pose_mode();
    bool is_test_mode();
    bool is_mirror_mode();
    void enable_joint_dragging();
    void disable_joint_dragging();
    void set_mode_map();
    void set_mode_pose();
    void set_mode_test();
    // Redraws both views and their side strips, and the list.
    void refresh_views();
    // One level of undo: the map in map mode, the two poses in the others.
    void update_undo();
    void undo();
    void update_axes_edit_widgets();

    jlv_joint_map_list_view* list_view_get_f() const { return list_; }
    jsv_joint_selection_view* source_view_get_f() const { return source_view_; }
    jsv_joint_selection_view* dest_view_get_f() const { return dest_view_; }
    jsv_joint_selection_view* current_view_get_f() const { return current_view_; }
    aew_axis_edit_widget* axis_widget_get_f(int16_t axis) const { return widgets_[axis]; }

    void dispose() override;
    bool item_create_f(int16_t n) override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    void childs_view_changed(ve_view_class* item, ve_view_class* sender, intptr_t value) override;

private:
    jmw_joint_map_controller* controller_;
    jsv_joint_selection_view* source_view_{};
    jsv_joint_selection_view* dest_view_{};
    jlv_joint_map_list_view* list_{};
    aew_axis_edit_widget* widgets_[JMW_AXIS_WIDGETS]{};
    jsv_joint_selection_view* current_view_{};
    uint8_t created_{};
    uint8_t axis_edit_{};
    SJV_VALUES_HNDL saved_source_{};
    SJV_VALUES_HNDL saved_dest_{};

    jsv_joint_selection_view* view_make_f(int16_t n, const int16_t controls[6]);
    void mode_set(int16_t mode);
    void axis_widgets_enable(bool enabled);
    void orthogonal_redraw(int16_t id);
    void skeleton_view_message(jsv_joint_selection_view* view, int32_t message);
    void axis_widget_message(aew_axis_edit_widget* widget, int32_t message);
    void handle_axis_angles_changed(int16_t axis, float degrees);
    void view_selection_clear(jsv_joint_selection_view* view, bool source);
};

// The angle (degrees, -180..180) of the orientation's twist about the unit axis.
float jmw_twist_angle_f(const quaternion& orientation, const coord3& axis);
// Moves the widget (hidden first) so that its left edge is `left`, keeping its top, bottom and width.
void axis_edit_widget_position(aew_axis_edit_widget* widget, int16_t left);
