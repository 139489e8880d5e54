// The skeleton edit dialog: a modal data dialog (template 4400) over one dancer's skeleton,
// changed in place and put back on Cancel. A joint is picked in the skeleton view, the
// rendered preview or the joint list; its names, parent, bone length, part scale, pivot point,
// offset, zero orientation and part geometry are edited, and the figure's reference mesh is
// chosen and placed. Mirror mode applies an edit to the joint's twin too. One undo step covers
// the edits made through one item on one joint; a second undo redoes. Revert goes back to the
// skeleton as the dialog opened, Reset to the skeleton's own reference copy.
#pragma once

#include <cstdint>

#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"
#include "skeleton/object_3d.h"
#include "view_framework/dialog.h"

class jsv_joint_selection_view;
class jsc_joint_selection_combo_box_class;
class sew_figure_joint_selection_view_class;
class rav_reference_axes_view;
class aew_axis_edit_widget;
class slv_slider_view_class;

constexpr int32_t SEW_TEMPLATE = 4400;
constexpr int16_t SEW_COMMAND = 214; // its name is the dialog's title
constexpr int16_t SEW_WINDOW_KIND = 28;
constexpr int16_t SEW_STRING_LIST = 4400;
constexpr float SEW_MESH_TRANSPARENCY = 0.3f;
constexpr int16_t SEW_DIGITS = 3;
constexpr int16_t SEW_ARROWS = 1000; // the arrows of field n are item 1000 + n

// Items of template 4400 and of the dialog.
enum : int16_t {
    SEW_ITEM_SKELETON_VIEW = 3,
    SEW_ITEM_PREVIEW = 4,
    SEW_ITEM_JOINT_GROUP = 5,
    SEW_ITEM_JOINT_LIST = 6,
    SEW_ITEM_NAME = 8,
    SEW_ITEM_GEOMETRY = 9,
    SEW_ITEM_INTERNAL_LABEL = 10,
    SEW_ITEM_INTERNAL_NAME = 11,
    SEW_ITEM_LENGTH = 13,
    SEW_ITEM_LENGTH_SLIDER = 14,
    SEW_ITEM_UNIFORM = 17,
    SEW_ITEM_UNIFORM_SLIDER = 18,
    SEW_ITEM_SCALE_X = 20,
    SEW_ITEM_SCALE_X_SLIDER = 21,
    SEW_ITEM_SCALE_Y = 23,
    SEW_ITEM_SCALE_Y_SLIDER = 24,
    SEW_ITEM_SCALE_Z = 26,
    SEW_ITEM_SCALE_Z_SLIDER = 27,
    SEW_ITEM_SCALE_CHILDREN = 28,
    SEW_ITEM_MIRROR = 29,
    SEW_ITEM_AXES = 30,
    SEW_ITEM_ZERO = 31,
    SEW_ITEM_ZERO_DESCENDANTS = 32,
    SEW_ITEM_AXIS_X = 33,
    SEW_ITEM_AXIS_Z = 35,
    SEW_ITEM_PIVOT_X = 38,
    SEW_ITEM_PIVOT_X_SLIDER = 39,
    SEW_ITEM_PIVOT_Y = 41,
    SEW_ITEM_PIVOT_Y_SLIDER = 42,
    SEW_ITEM_PIVOT_Z = 44,
    SEW_ITEM_PIVOT_Z_SLIDER = 45,
    SEW_ITEM_OFFSET_X = 48,
    SEW_ITEM_OFFSET_X_SLIDER = 49,
    SEW_ITEM_OFFSET_Y = 51,
    SEW_ITEM_OFFSET_Y_SLIDER = 52,
    SEW_ITEM_OFFSET_Z = 54,
    SEW_ITEM_OFFSET_Z_SLIDER = 55,
    SEW_ITEM_MESH_GROUP = 56,
    SEW_ITEM_MESH_NAME = 57,
    SEW_ITEM_MESH_CHOOSE = 58,
    SEW_ITEM_MESH_REMOVE = 59,
    SEW_ITEM_MESH_SHOW = 60,
    SEW_ITEM_MESH_X = 62,
    SEW_ITEM_MESH_HEIGHT = 64,
    SEW_ITEM_MESH_Z = 66,
    SEW_ITEM_UNDO = 67,
    SEW_ITEM_REVERT = 68,
    SEW_ITEM_RESET = 69,
    SEW_ITEM_PARENT = 71,
    SEW_ITEM_NUMBER = 73,
    SEW_ITEM_PREVIEW_CONTROLS = 75,  // 75..79
    SEW_ITEM_SKELETON_CONTROLS = 80, // 80..84
};
// Texts of list 4400.
enum : int16_t {
    SEW_TEXT_NO_JOINT = 1,
    SEW_TEXT_NO_FIGURE = 2,
    SEW_TEXT_MESH_PROMPT = 3,
    SEW_TEXT_GEOMETRY_PROMPT = 4,
    SEW_TEXT_PARENT_REFUSED = 5,
    SEW_TEXT_UNREADABLE = 6,
    SEW_TEXT_JOINT_GROUP = 7, // 7..11: the group borders' titles
};

class sew_skeleton_edit_window_class : public dtd_data_dialog_class {
public:
    // Gives the dancer its own skeleton when it uses a shared one, runs the dialog on it with the
    // joint selection (may be null; a copy is taken) and updates the dance windows; whether OK
    // ended it. Cancel leaves the dancer as it was, its own copy and file link included.
    static bool do_f(int32_t document, DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints);
    // The dialog made and shown, not yet run; null after an error (reported). A dancer that had
    // to get its own skeleton has it inside an open dance edit, which closing ends.
    static sew_skeleton_edit_window_class* create_f(int32_t document, DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints);
    // Disposes the dialog and ends the edit create_f opened: kept on OK (the dancer's height
    // recalculated inside it, so that Undo takes copy, edits and height back together), rolled
    // back otherwise; then the dance's windows follow the dancer's figure.
    void close(bool ok);

    // ---- the dialog framework ----
    bool create_e() override;
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override;
    // Edits are applied as they are made: always stored.
    bool item_values_store_f() override { return true; }
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The skeleton view's selection: its current joint becomes the dialog's.
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // A turned or zoomed view: the axes view and widgets follow.
    void childs_view_changed(ve_view_class* item, ve_view_class* sender, intptr_t value) override;
    // Items 7..66, the arrows and 70..73 follow whether a joint is current; then the mesh items.
    void items_enabled_handle();
    void dispose() override;

    // ---- what the edits use ----
    SK_SKELETON_HNDL skeleton_get_f() const;
    // The skeleton's reference copy (kept inside it); null without one.
    SK_SKELETON_HNDL original_skeleton_get_f() const;
    // The skeleton view's current joint; -1 for none.
    int16_t joint_selected_get_f();
    int16_t joints_selected_count_get_f();
    bool is_mirror_mode();
    // Lengths shown = stored x the dancer's scale x the skeleton's unitize factor.
    float scale_get_f() const;
    // The quick-draw cache gathered again, both views redrawn.
    void update_skeleton_views();
    // The fields of the one selected joint, the parent list, the axes view and widgets.
    bool selection_items_setup_e();
    // The preview takes the skeleton view's pose.
    void rendered_view_joints_values_update();
    // The joint becomes current in every view but the source (null: all); ranges, enabling, fields.
    void joint_change(int16_t joint, ve_view_class* source);
    // Before an edit through the item: a new undo step unless the same item edits the same joint.
    void undo_setup(int16_t item);
    // Swaps the edited skeleton with the undo copy (so a second undo redoes).
    void undo();
    // The selected joints' parts, offsets, scales and zero orientations from the source skeleton.
    void joints_restore(SK_SKELETON_HNDL source);
    // The axes view and the axis widgets from the current joint.
    void axes_update();
    // Mirror mode mirrors the pose onto the twins; the preview takes the pose.
    void pose_changed();

    // ---- joint edits (skeleton_edit_joint_edits.cpp) ----
    void external_name_set();
    void internal_name_set();
    // A parent that is the joint or its descendant is refused (reported); the error state.
    bool parent_change_e();
    // Applies the length as a uniform scale; false when nothing changed.
    bool length_change_f(int16_t item);
    void scale(int16_t item);
    void pivot_point(int16_t item);
    void offset(int16_t item);
    void zero_orientation();
    void joint_geometry_change();
    void mesh_choose();
    void mesh_remove();
    void mesh_show();
    void mesh_origin_change();
    // Fillers: every field of their group but the item being typed in (-1: all).
    void length_items_setup(int16_t item);
    void scale_items_setup(int16_t item);
    void uniform_scale_items_setup(int16_t item);
    void pivot_point_items_setup(int16_t item);
    void offset_items_setup(int16_t item);
    void mesh_items_setup();
    // The length, pivot and offset ranges of the current joint from the reference copy.
    bool joint_item_limits_set_e();
    // A figure (dancer duplicate) and/or a part (duplicate) chosen from a figure or dance file;
    // false when cancelled or nothing fits (reported).
    bool figure_and_object_get_from_file_f(DT_DATA_HNDL* dancer, O3_OBJECT_3D_HNDL* part, const char* prompt);

    jsv_joint_selection_view* skeleton_view_get_f() const { return skeleton_view_; }
    sew_figure_joint_selection_view_class* preview_get_f() const { return preview_; }
    DT_DATA_HNDL dancer_get_f() const { return dancer_; }

private:
    DT_DATA_HNDL dancer_{};
    int32_t document_ = -1;
    JTS_SELECTION_HNDL initial_selection_{};
    jsv_joint_selection_view* skeleton_view_{};
    jsc_joint_selection_combo_box_class* joint_list_{};
    sew_figure_joint_selection_view_class* preview_{};
    rav_reference_axes_view* axes_{};
    aew_axis_edit_widget* axis_widgets_[3]{};
    int16_t undo_item_ = -1;
    int16_t undo_joint_ = -1;
    SK_SKELETON_HNDL undo_copy_{};
    SK_SKELETON_HNDL opening_copy_{};
    jsc_joint_selection_combo_box_class* parent_list_{};

    // Message 7 of an axis widget: the current joint turned about its axis to the value.
    void axis_angle_set(const aew_axis_edit_widget* widget);
    // A field's value, with its slider's float value when the message came from the slider.
    bool field_from_slider_f(int16_t slider);
    void float_item_set(int16_t item, float value);
    void slider_range_set(int16_t slider, float minimum, float maximum);
    // The item's value as a number; false when it does not read as one.
    bool float_item_get_f(int16_t item, float* value);
};

// Every joint of the dancer's skeleton gets a material of that transparency; the error state.
bool sew_dancer_transparency_set_e(DT_DATA_HNDL dancer, float transparency);
// The twist angle (degrees, -180..180) of q about the unit axis.
float sew_twist_angle_get_f(const quaternion& q, const coord3& axis);
