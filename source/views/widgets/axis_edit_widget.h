// The axis display and the axis edit widget. The display draws a rotation axis as a line from
// its centre, and optionally the circle a point turns on about one coordinate axis, both seen
// through an orientation. The edit widget (a panel) edits one rotation of a joint about one
// axis with its limits: an angle dial, a number field with up/down arrows, a lock icon that
// freezes the axis, and an axis display, inside a titled border; it keeps its parts in step and
// passes one stream of messages to its parent: 0-8 as the dial's, 9 when the lock is clicked.
#pragma once

#include <cstdint>

#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "view_framework/panel.h"
#include "view_framework/view_item.h"

class anw_angle_widget;
class fte_float_edit_view_class;
class udc_up_down_control_class;
class siv_small_icon_view;
class bdv_border_view;

constexpr int16_t AXD_ITEM_KIND = 1000;
constexpr int16_t AEW_PANEL_KIND = 29;
constexpr int16_t AEW_ICON_UNLOCKED = 1100; // the lock's two states: 1100 open, 1101 closed
constexpr float AEW_STEP = 0.25f;
constexpr int16_t AEW_FIELD_INSET = -6; // the field's border inset less its focus ring
constexpr int32_t AEW_MESSAGE_LOCK = 9;
constexpr int16_t AEW_TITLE_SIZE = 256;

// Parts of the edit widget, by id relative to the panel.
enum : int16_t {
    AEW_PART_DIAL = 0,
    AEW_PART_FIELD = 1,
    AEW_PART_ARROWS = 2,
    AEW_PART_LOCK = 3,
    AEW_PART_BORDER = 4,
    AEW_PART_DISPLAY = 5,
};

class axd_axis_display_class : public vic_view_item_class {
public:
    // An item of kind 1000 showing axis (1, 0, 0) under the identity; null (disposed) after an error.
    static axd_axis_display_class* axis_display_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right, bool show_plane,
                                                         int16_t plane_axis);
    bool axis_display_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                             int16_t right, bool show_plane, int16_t plane_axis);
    // Stores the orientation and its inverse, then redraws.
    void transforms_set(const quaternion& q);
    void transforms_get(quaternion* out) const { *out = transforms_; }
    void inverse_transforms_get(quaternion* out) const { *out = inverse_; }
    // Set or read without redrawing.
    void axis_set(const coord3& axis) { axis_ = axis; }
    void axis_get(coord3* out) const { *out = axis_; }
    void axis_color_set(const gm_color_type& colour) { colour_ = colour; }
    void show_plane_set(bool flag) { show_plane_ = flag; }

    // The axis (a dot of radius 2 and a line), then the plane's circle of 24 sides.
    void draw() override;

private:
    quaternion transforms_{1, {0, 0, 0}};
    quaternion inverse_{1, {0, 0, 0}};
    gm_color_type colour_{};
    bool show_plane_{};
    coord3 axis_{1, 0, 0};
    int16_t plane_axis_{};
};

class aew_axis_edit_widget : public pnl_panel_class {
public:
    // A widget for the axis (0 x, 1 y, 2 z) titled so, its dial in the colour; null (disposed)
    // after an error.
    static aew_axis_edit_widget* aew_axis_edit_widget_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                               int16_t left, int16_t bottom, int16_t right,
                                                               const char* title, const gm_color_type& colour,
                                                               int16_t axis);
    // Title and bounds of the enclosure's template item, coloured by the axis (red, green, blue,
    // else black); null when the item is missing.
    static aew_axis_edit_widget* axis_edit_widget_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                         int16_t item, int16_t axis);
    bool aew_axis_edit_widget_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                     int16_t right, const char* title, const gm_color_type& colour, int16_t axis);

    int16_t axis() const { return axis_; }
    float float_value_get_f();
    float float_min_get_f();
    float float_max_get_f();
    // Clamps into the dial's limits and shows the result on the dial and in the field.
    void float_value_set(float degrees);
    // The dial's limit (with its rules) and the field's bound.
    void float_min_set(float degrees);
    void float_max_set(float degrees);
    void enable_limits();
    void disable_limits();
    void reference_axis_set(const coord3& axis);
    void axis_colour_set(const gm_color_type& colour);
    void axis_transforms_set(const quaternion& q);
    // Freezes the axis: value and limits kept aside and shown as 0, the parts disabled but the lock.
    dtc_data_class* lock() override;
    // Gives back the kept value and limits and enables the parts.
    dtc_data_class* unlock() override;
    bool locked_get_f() const { return locked_; }
    // Whether the value messages (6 to 8) under way come from a number typed in the field: each
    // key typed sends them, so a parent may count one number's keys as one change.
    bool value_typed_f() const { return typed_; }

    anw_angle_widget* dial_get_f() const { return dial_; }
    fte_float_edit_view_class* field_get_f() const { return field_; }

    void hide() override;
    void show() override;
    void bounds_calc() override;
    void enable_change(bool enabled) override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void resize() override;
    bool create_e() override;

private:
    anw_angle_widget* dial_{};
    fte_float_edit_view_class* field_{};
    udc_up_down_control_class* arrows_{};
    siv_small_icon_view* lock_icon_{};
    bdv_border_view* border_{};
    axd_axis_display_class* display_{};
    gm_color_type colour_{};
    bool locked_{};
    bool typed_{};
    float saved_value_{}, saved_upper_{}, saved_lower_{};
    float step_ = AEW_STEP;
    char title_[AEW_TITLE_SIZE]{};
    int16_t axis_{};

    // Sends the message on to the parent.
    void tell(int32_t message, intptr_t value) { pnl_panel_class::parent_message_send_f(message, value); }
};
