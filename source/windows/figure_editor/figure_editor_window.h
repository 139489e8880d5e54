// The figure editor (window kind 1): the window in which one dancer is posed at one frame, or,
// in a stance palette, one stance. Its centre is the figure edit view; around it stand two
// sphere controls and three axis widgets for the selected joint, the reference axes, the side
// views, rotate and zoom bars, scroll bars and the option check boxes. A dance window: it owns
// a dance selection naming its one dancer at [frame, frame + 1) (a range while range edit is
// on) and follows the frame of the other windows of its document. Every gesture on the view,
// a sphere or an axis widget becomes one undoable body key frame (command 75).
#pragma once

#include <cstdint>

#include "dance_windows/dance_window.h"
#include "skeleton/joint_values.h"

class fev_figure_edit_view_class;
class aew_axis_edit_widget;
class rav_reference_axes_view;
class zb_zoom_bar_class;
class orv_orthogonal_view;
class rdb_radio_button_class;
class fnv_frame_number_view;
class tev_text_edit_view;
class cbc_check_box_class;
class sph_sphere_control_class;
class rb_rotate_bar_class;
class sep_separator_view_class;

// Children, by id.
enum : int16_t {
    FEW_ITEM_VIEW = 0,
    FEW_ITEM_ROTATE_VERTICAL = 1,
    FEW_ITEM_ROTATE_HORIZONTAL = 2,
    FEW_ITEM_SCROLL_VERTICAL = 3,
    FEW_ITEM_SCROLL_HORIZONTAL = 4,
    FEW_ITEM_LOWER_SPHERE = 5,
    FEW_ITEM_UPPER_SPHERE = 6,
    FEW_ITEM_ZOOM = 7,
    FEW_ITEM_ORTHOGONAL = 8,
    FEW_ITEM_FRAME_NUMBER = 9, // the stance name in stance palettes
    FEW_ITEM_SEPARATOR = 10,
    FEW_ITEM_PLACARD = 11,
    FEW_ITEM_RANGE_EDIT = 12,
    FEW_ITEM_ABSOLUTE = 13,
    FEW_ITEM_RELATIVE = 14,
    FEW_ITEM_X_AXIS = 15,
    FEW_ITEM_Y_AXIS = 16,
    FEW_ITEM_Z_AXIS = 17,
    FEW_ITEM_REFERENCE_AXES = 18,
    FEW_ITEM_ROOT_DRAG = 19,
    FEW_ITEM_ROOT_ROTATE = 20,
    FEW_ITEM_LIMITS_EDIT = 21,
    FEW_ITEM_LIMITS_ON = 22,
    FEW_ITEM_SIDE_SEPARATOR = 10000,
};

// Texts: the sphere titles (list 1111: item 0 the lower sphere, 1 the upper), the radio and check
// box titles, and the reference axes' title without one joint.
constexpr int16_t FEW_STRING_LIST_SPHERES = 1111;
constexpr int32_t FEW_STRING_ABSOLUTE = 17008, FEW_STRING_RELATIVE = 17009;
constexpr int32_t FEW_STRING_RANGE_EDIT = 17047, FEW_STRING_ROOT_DRAG = 17048, FEW_STRING_ROOT_ROTATE = 17049,
                  FEW_STRING_LIMITS_EDIT = 17050, FEW_STRING_LIMITS_ON = 17051, FEW_STRING_AXES_TITLE = 17052;
// The pose drag's name for the Undo item.
constexpr int16_t FEW_COMMAND_POSE_DRAG = 75;
// The joint selection menu.
constexpr int16_t FEW_MENU_JOINTS = 10;
constexpr int16_t FEW_TEXT_SIZE = 9;
// Placement: 20 below the background area's top, at most 450 wide from its right edge, never
// left of 2, three quarters of the area's height, never above 508.
constexpr int16_t FEW_TOP_OFFSET = 20, FEW_WIDTH = 450, FEW_LEFT_MIN = 2, FEW_HEIGHT_MAX = 508;
// The right strip's bars keep their fixed places in windows at least this high.
constexpr int16_t FEW_STRIP_FULL_HEIGHT = 224;
// Refreshes of the joint controls: after the mouse rests this long (ticks) during a drag, at
// most once this often for value changes without a mouse point.
constexpr int32_t FEW_DRAG_REST_TICKS = 5, FEW_VALUE_REFRESH_TICKS = 20;
// Rotate-bar units per degree (65536 per turn).
constexpr float FEW_BAR_UNITS_PER_DEGREE = 182.04443f;
constexpr double FEW_RADIANS_PER_DEGREE = 0.01745329252133956;

class few_figure_editor_window : public dwc_dance_window_class {
public:
    // ---- operations added, in slot order ----
    // The view's pose; null without one.
    virtual SJV_VALUES_HNDL joints_values_get_f();
    // Refreshes the axis widgets, reference axes and spheres and tells the command manager.
    virtual void joints_selection_changed();
    // joints_selection_changed; an inactive window is invalidated, an active one redraws the
    // view, the side views and the frame number at once.
    virtual void joints_values_changed();
    // The view takes (a copy of) the joint selection, announced.
    virtual void joints_selection_set(JTS_SELECTION_HNDL selection);
    virtual fev_figure_edit_view_class* figure_edit_view_get_f();
    // The dancer of the selection's first entry in a dance document; null otherwise.
    virtual DT_DATA_HNDL dancer_get_f();
    virtual SK_SKELETON_HNDL skeleton_get_f();
    // The dancer id of the selection's first entry; -1 without one.
    virtual int32_t dancer_id_get_f();

    // ---- replaced operations ----
    // Child messages: the view's drags, the spheres, the axis widgets and the check boxes. 0.
    int32_t childs_message_f(ve_view_class* child, int32_t message, intptr_t value) override;
    // A pose changed by a command: keyed at once, controls refreshed.
    void childs_contents_changed(ve_view_class* child, ve_view_class* origin, intptr_t code) override;
    // The view's joint selection changed.
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // Saved state: the window, the dance window, the 3D state of children 0, 1, 2, 7 and a copy of
    // the view's floor. A restored editor whose dancer is gone closes.
    bool restore_e(DT_DATA_HNDL record) override;
    bool save_e(DT_DATA_HNDL record) override;
    // The side views, reference axes and rotate bars follow a turn or move of the view.
    void childs_view_changed(ve_view_class* child, ve_view_class* origin, intptr_t kind) override;
    // The right column: a side view S square, the reference axes below it, the placard to the
    // bottom; the bars of the right strip fixed, or in thirds under 224 pixels.
    void resize_contents() override;
    // The children (see the header's ids), a new empty dance selection. The error state.
    bool create_e() override;
    // The number of selected joints, each named range once.
    int32_t selection_size_get_f() override;
    // The selection cut to its first dancer; the pose at the window's frame shown.
    void selection_changed() override;
    // An identical selection is ignored; an empty (or no) one kept out when the window has one.
    void dance_selection_set(DT_DATA_HNDL selection) override;
    // The frame; outside range edit the selection becomes [frame, frame + 1).
    void frame_set(int32_t frame) override;
    // frame_set, then the dancer's pose there loaded; the stance name in palettes.
    void frame_change(int32_t frame) override;
    // The view's own floor.
    DT_DATA_HNDL stage_floor_get_f() override;
    DT_DATA_HNDL joints_selection_get_f() override;
    int16_t simple_view_get_f() override;
    void simple_view_change(int16_t view) override;

    // ---- posing and key frames ----
    // Makes the pose the one under edit (the view shows it and keeps it as the revert pose).
    bool edit_begin_e(SJV_VALUES_HNDL pose);
    // Shows the pose (a pose on another copy of the same figure keeps the joint selection), then
    // edit_begin_e.
    bool joints_values_update_e(SJV_VALUES_HNDL pose);
    // The three steps of a gesture of a child (view, sphere or axis widget): one key written
    // at the start, rewritten at every refresh, named 75 at the end.
    void track_start(ve_view_class* child);
    void track(ve_view_class* child, const gm_2d_point_type* point);
    void track_end(ve_view_class* child);
    // Undoes the gesture's key and writes the present pose again (outside range edit).
    void update_keyframes();
    // The selected joints take the pose's values at the window's frame (or over the range);
    // false when that reported an error (a pose of another figure).
    bool selected_joints_assume_f(SJV_VALUES_HNDL pose);
    // The range edit box's value; false without one (stance palettes).
    bool range_edit_on_f();
    // The absolute radio's value; false without one.
    bool range_edit_is_absolute();
    // Range edit in force: a visible timeline with a selection over more than one frame and
    // the box on.
    bool range_edit_enabled();
    // The joint controls: the axis widgets (left alone when the origin is one of them), the
    // reference axes, the spheres and the widgets' locks.
    void update_axes_edit_widgets(ve_view_class* origin);
    void update_axes_view();
    void update_spheres();
    void set_locks();
    // Twists the one selected joint to the angle (degrees) about axis 0, 1 or 2.
    void handle_axis_angles_changed(int16_t axis, float degrees);
    // The twist angles (degrees) of the orientation about x, y and z, through the negated
    // quaternion when one lies outside -180..180.
    static void twist_angles_get(const quaternion& q, float out[3]);

    // ---- other operations ----
    // Remembers the dancer shown and shows its movie backgrounds.
    void dancer_changed();
    // The view's movie backgrounds removed and, with a dancer shown, its channels added again
    // at the current frame / every background of the view removed (the channels stay).
    void background_show();
    void background_hide();
    bool mirror_e();
    bool reset_e();
    bool revert_e();
    bool select_all_e();
    bool sphere_tracking_get_f() const { return sphere_tracking_ != 0; }

private:
    aew_axis_edit_widget* x_axis_widget_{};
    aew_axis_edit_widget* y_axis_widget_{};
    aew_axis_edit_widget* z_axis_widget_{};
    rav_reference_axes_view* reference_axes_view_{};
    fev_figure_edit_view_class* figure_edit_view_{};
    zb_zoom_bar_class* zoom_bar_{};
    orv_orthogonal_view* orthogonal_view_{};
    rdb_radio_button_class* absolute_radio_{};
    rdb_radio_button_class* relative_radio_{};
    fnv_frame_number_view* frame_number_view_{};
    tev_text_edit_view* stance_name_view_{};
    cbc_check_box_class* range_edit_check_box_{};
    cbc_check_box_class* root_drag_check_box_{};
    cbc_check_box_class* root_rotate_check_box_{};
    cbc_check_box_class* limits_edit_check_box_{};
    cbc_check_box_class* limits_on_check_box_{};
    sph_sphere_control_class* lower_sphere_{};
    sph_sphere_control_class* upper_sphere_{};
    rb_rotate_bar_class* horizontal_rotate_bar_{};
    rb_rotate_bar_class* vertical_rotate_bar_{};
    sep_separator_view_class* side_separator_{};
    uint8_t sphere_tracking_{};
    DT_DATA_HNDL shown_dancer_{};
    // Whether the gesture under way wrote its key: only that key is undone and rewritten.
    bool gesture_keyed_{};
    // The last change typed into an axis field: the next key typed there, on the same joint,
    // dancer and frame with no step of the document between, carries that change on.
    struct few_typed_change_type {
        const aew_axis_edit_widget* widget = nullptr;
        int16_t joint = -1;
        int32_t dancer = -1, frame = -1, stamp = -1;
        bool operator==(const few_typed_change_type&) const = default;
    } typed_change_;

    bool children_create_e();
    bool dance_document_f();
    aew_axis_edit_widget* axis_widget_f(int16_t axis);
    // Writes the pose as the body key at the selection's start.
    bool pose_key_write_e();
    void ancillary_views_update(ve_view_class* child, const gm_2d_point_type* point);
    void ancillary_views_redraw();
    void sphere_message(sph_sphere_control_class* sphere, int32_t message, const gm_2d_point_type* point);
    void axis_message(aew_axis_edit_widget* widget, int32_t message, intptr_t value);
    // The typed change as it would be now; a widget that is not typing gives none.
    few_typed_change_type typed_change_get_f(const aew_axis_edit_widget* widget);
    void check_box_message(int16_t id);
    void item_draw(ve_view_class* item);
};

// Where a new figure editor opens in the background area: 20 below its top, at most 450 wide
// from its right edge but never left of 2, three quarters of the area below the offset high,
// at most 508.
void few_figure_editor_rect_get(const gm_2d_rect_type* area, gm_2d_rect_type* out);
// Opens a figure editor of the document on the selection's first dancer at its start, showing
// the pose, its title bar in the colour: the window id, or -1 (the caller keeps the selection).
// The window takes the selection on success; the pose stays the caller's.
int32_t few_figure_editor_open_f(int32_t document, int32_t window, DT_DATA_HNDL selection, SJV_VALUES_HNDL pose,
                                 const gm_color_type* colour, int16_t index);
// The window as a figure editor; null for other windows.
few_figure_editor_window* few_figure_editor_get_f(int32_t window);
// The kind's class: a new, uncreated figure editor.
vwc_view_window_class* few_figure_editor_window_new_f();
// The joint selection menu (10): passed to the active front figure editor's view; enabled
// exactly while a figure editor exists. 1; 255 for phases above 1.
uint8_t few_figure_editor_joint_menu_command_function_f(int16_t menu, int16_t item, char phase);
// The figure editor's install, at start and in tests: window kind 1, the joint menu's function,
// commands 31 and 62 in the timeline's, stage's and camera's tables.
void figure_editor_install();
// The operations the dance windows reach this kind through (window_operations.h); called by the install.
void few_figure_editor_operations_install();
