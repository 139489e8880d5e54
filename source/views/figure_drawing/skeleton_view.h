// The skeleton view: a 3D view item showing one posed skeleton drawn in software, in which the
// mouse picks joints. It owns a copy of the pose and of the joint selection, a drawing style,
// a figure height, an origin in metres that keeps the figure standing on the floor, and the
// orientation frames of its current joint that posing views turn mouse motion into rotations
// with. A click selects the joint under the pointer (its whole named range when gathering
// ranges; clicks on the same spot cycle through overlapping joints), a double click on one spot
// selects every joint, holding the button on a joint starts a drag once the pointer moves more
// than 5 pixels, and a press held on empty space pops up the joint selection menu. The letters
// I, O, P, U and Y choose the contours, outline, geometry, extents and sticks styles.
#pragma once

#include <cstdint>

#include "view_framework/skeleton_view_intf.h"
#include "view_framework/view_3d.h"
#include "skeleton/joint_selection.h"

constexpr float SKV_HEIGHT_DEFAULT = 8.0f;
constexpr int16_t SKV_COLOR_SCHEME_DEFAULT = 2;
// Selected joints are ringed by a pen this much wider than their own, in a colour against the
// background: yellow when the background's brightness (each primary / 3, summed) is at most
// SKV_HALO_DARK, black above it.
constexpr int16_t SKV_HALO_WIDTH = 4;
constexpr int32_t SKV_HALO_DARK = 32767;
constexpr gm_color_type SKV_HALO_ON_DARK{65535, 56797, 0, 0};
constexpr gm_color_type SKV_HALO_ON_LIGHT{0, 0, 0, 0};
// A press on a joint held this long (ticks) keeps the selection for a drag; on empty space, this
// long pops up the joint selection menu.
constexpr int32_t SKV_HOLD_TICKS = 20;
constexpr int32_t SKV_MENU_HOLD_TICKS = 40;
// Pointer travel (pixels, horizontal plus vertical) within which a click stays in place.
constexpr int32_t SKV_CLICK_SLOP = 5;

class skv_skeleton_view : public v3c_view_3d_class, public skv_skeleton_view_intf {
public:
    // The 3D view item with no pose, an empty selection, the outline style, height 8, origin
    // (0, 0, 0), ranges gathered and menu 10. Returns the error state.
    bool init_skeleton_view_e(ve_view_class* parent, int16_t item_id, int16_t kind, int16_t top, int16_t left,
                              int16_t bottom, int16_t right, const char* title);

    // ---- pose ----
    // The skeleton's rest pose becomes the view's (announced with no source); nothing for null.
    virtual bool skeleton_set_e(SK_SKELETON_HNDL skeleton);
    // Keeps a copy of the values (nothing for its own record or a failed copy). A pose of another
    // skeleton empties the selection, sets the height for the skeleton and refits the view.
    virtual bool joints_values_set_e(SJV_VALUES_HNDL values);
    // Equal values on the same skeleton only update; others are set and announced.
    bool joints_values_change_e(SJV_VALUES_HNDL values, ve_view_class* source);
    // Unless the source is this view, re-pins the figure on the floor and redraws it; then tells
    // the item's owners. Nothing without a pose.
    void joints_values_changed(ve_view_class* source);
    // The selected joints (all unless selected_only) back to their rest orientations; resetting
    // everything or the root also stands the figure at the origin. Returns the error state.
    bool joints_values_reset_e(bool selected_only);
    SJV_VALUES_HNDL joints_values_get_f() override { return values_; }
    // A copy the caller disposes; null without a pose or on failure.
    SJV_VALUES_HNDL joints_values_get_duplicate_f();
    SK_SKELETON_HNDL skeleton_get_f() override;
    bool skeleton_lock_get_f();
    // One joint's orientation (2.14 or float); a joint of a named range reads the range's whole
    // rotation and writes it spread over the range. Nothing without a pose.
    void joint_orientation_get(int16_t joint, uq_quaternion* out);
    void joint_orientation_set(int16_t joint, const uq_quaternion* q);
    void joint_orientation_float_get(int16_t joint, quaternion* out);
    void joint_orientation_float_set(int16_t joint, const quaternion* q);
    // The current joint's orientation as Euler angles (degrees), in the order its axis code
    // implies; writing normalises. Nothing without a current joint.
    void joint_angles_get(coord3* degrees);
    void joint_angles_set(const coord3* degrees);
    // The current joint's main axis code (-1 without one), set and announced.
    int16_t axis_get_f();
    void axis_set(char axis);
    void axis_change(ve_view_class* source, char axis) override;
    void twist_axis_get(UN_COORD3* out);
    void reference_axis_get(UN_COORD3* out);
    void reference_axis_float_get(coord3* out);
    // The joint's name (SKJ name size) and palette colour.
    void joint_name_get(int16_t joint, char* out);
    void joint_color_get(int16_t joint, gm_color_type* out);

    // ---- appearance ----
    skd_drawing_style_type drawing_style_get_f() override { return style_; }
    // Stores the style; pivot points once shown stay on.
    void drawing_style_set(skd_drawing_style_type style);
    // Sets a different style and redraws.
    void drawing_style_change(skd_drawing_style_type style);
    float skeleton_height_get_f() const { return height_; }
    void skeleton_height_set(float height) { height_ = height; }
    void skeleton_origin_get(coord3* out) const { *out = origin_; }
    virtual void skeleton_origin_set(const coord3* origin) { origin_ = *origin; }
    bool gather_ranges_get_f() const { return gather_ranges_; }
    void gather_ranges_set(bool gather) { gather_ranges_ = gather; }
    int16_t drag_joint_get_f() const { return drag_joint_; }
    void drag_joint_set(int16_t joint) { drag_joint_ = joint; }
    int16_t joints_selection_menu_id_get_f() const { return menu_id_; }
    void joints_selection_menu_id_set(int16_t menu) { menu_id_ = menu; }
    // Zooms to fit the whole figure, from origin z 9000 at least.
    void size_to_fit();
    // Whether a quarter at least of the figure, or of the view when the figure covers more, lies
    // in the view; false without a skeleton.
    bool figure_shown_f();
    // When the figure is not shown, the view is centred on it again and fitted to it.
    void figure_show();

    // ---- selection ----
    JTS_SELECTION_HNDL joints_selection_get_f() const { return selection_; }
    // A copy the caller disposes; null without a selection or on failure.
    JTS_SELECTION_HNDL joints_selection_duplicate_get_f();
    // Keeps a copy (nothing for its own record; a failed copy keeps the old one).
    bool joints_selection_set_e(JTS_SELECTION_HNDL selection);
    // Sets the selection, then announces it.
    bool joints_selection_change_e(JTS_SELECTION_HNDL selection);
    // Tells the owners and redraws.
    void joints_selection_changed();
    // Every joint on or off, set and announced.
    bool joints_selection_change_all_e(bool on);
    // The joint alone, redrawn but not announced.
    void joint_selected_set(int16_t joint);
    // Selected joints, each named range once; 0 without a selection.
    int16_t joints_selected_count_f();
    // Adds the predefined group's joints (replacing the selection unless `add`); nothing for id
    // -1 or without a selection. Returns the error state.
    bool joints_selection_group_set_e(int16_t group, bool add);
    // The current joint: the first selected, or the start of its named range; -1 when none.
    int16_t joint_selected_get_f();
    // Runs item `item` of the joint selection menu on the view's selection (phase 1; phase 0
    // answers whether the view has a skeleton). Whether it was done.
    bool joints_selection_menu_do_f(int16_t menu, int16_t item, int16_t phase);
    // Pops up the joint selection menu at the point (local) and carries out the choice into the
    // click's selection; whether an item was chosen.
    bool joints_selection_menu_select_f(const gm_2d_point_type* point);

    // ---- picking and projection (under the view's 3D settings) ----
    // Sets in `selection` the joints under the point; whether any was.
    bool skeleton_hit_test_f(const gm_2d_point_type* point, JTS_SELECTION_HNDL selection);
    void joint_pivot_point_2d_get(int16_t joint, gm_2d_point_type* out);
    // The far end of the joint's stick, or of its named range's end joint.
    void joint_extent_point_2d_get(int16_t joint, gm_2d_point_type* out);
    // The screen rectangle of the figure (which 0) or of its selected joints (else; false when
    // none is selected), measured by a drawing clipped away.
    bool contents_bounds_get_f(uint8_t which, gm_2d_rect_type* rect) override;

    // ---- orientation frames of the current joint (float quaternions) ----
    // The view's rotation with the skeleton's rotate-y turn.
    void view_xfms_get(quaternion* out);
    void world_xfms_maintain();
    void parent_xfms_maintain();
    void twist_decompose();
    void total_joint_xfms_get(quaternion* out) override;
    // Each frame with its inverse (either out may be null); setting one stores its inverse too.
    void all_xfms_get(quaternion* out, quaternion* inverse) const { all_.get(out, inverse); }
    void all_xfms_set(const quaternion* q) { all_.set(q); }
    void body_xfms_get(quaternion* out, quaternion* inverse) const { body_.get(out, inverse); }
    void body_xfms_set(const quaternion* q) { body_.set(q); }
    void parent_xfms_get(quaternion* out, quaternion* inverse) const { parent_.get(out, inverse); }
    void parent_xfms_set(const quaternion* q) { parent_.set(q); }
    void twist_get(quaternion* twist, quaternion* notwist) const;
    void twist_set(const quaternion* twist) { twist_ = *twist; }

    // ---- replaced operations ----
    void dispose() override;
    void draw() override;
    // Whatever is asked, the base's update through an off-screen buffer.
    void update(bool off_screen) override;
    // The base's keys, then the style letters; the base's answer.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // Left presses reach click_f (attached controls first) instead of panning.
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Picks joints and follows the press until the button is released; false when disabled.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void selection_changed(ve_view_class* sender, intptr_t value) override;
    void view_changed(ve_view_class* sender, intptr_t value) override;
    // The base's, with y lower in the view the less the view is tilted.
    int32_t origin_get_f(int16_t axis) override;
    // The drawing's origin shift: that of origin_get_f.
    int32_t origin_offset_get_f(int16_t axis) override;
    // The figure keeps its place and its share of the view through a change of size: the
    // horizontal origin stays in the middle, the zoom and the scroll offsets scale with the
    // height (as the vertical origin does); a figure still out of sight is shown again.
    void resize() override;

    // ---- virtual operations added ----
    // Drags the joint under the pointer; the posing view's. False here.
    virtual bool drag_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // A press on empty space: held 40 ticks in place, the joint selection menu's answer; else false.
    virtual bool non_skeleton_click_f(const gm_2d_point_type* point);
    // Draws the joints (null: all) with the highlight into rect (the drawn bounds).
    virtual void partial_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight, gm_2d_rect_type* rect);
    virtual uint16_t skeleton_turn_get_f() { return 0; }
    virtual int16_t color_scheme_get_f() { return SKV_COLOR_SCHEME_DEFAULT; }
    virtual void skeleton_color_get(gm_color_type* out) { *out = gm_color_type{}; }
    virtual DT_DATA_HNDL joint_color_table_get_f() { return nullptr; }
    virtual int16_t line_width_get_f() { return 1; }
    virtual int16_t transfer_mode_get_f() { return 8; }

private:
    SJV_VALUES_HNDL values_{};
    JTS_SELECTION_HNDL selection_{};
    JTS_SELECTION_HNDL pending_{};    // the selection the present click builds
    JTS_SELECTION_HNDL candidates_{}; // the joints the last click hit
    skd_drawing_style_type style_ = SKD_STYLE_OUTLINE;
    float height_ = SKV_HEIGHT_DEFAULT;
    int32_t click_time_ = INT32_MIN; // no click yet: none can make a double click with it
    int32_t candidate_count_ = 0;
    int16_t drag_joint_ = -1;
    int16_t menu_id_ = 10;
    coord3 origin_{};
    gm_2d_point_type click_point_{};
    gm_2d_point_type laid_out_{}; // the size of the last layout: v height, h width
    struct frame {
        quaternion q{1.0f, {}}, inverse{1.0f, {}};
        void get(quaternion* out, quaternion* inverse_out) const;
        void set(const quaternion* value);
    };
    frame all_, body_, parent_;
    quaternion twist_{1.0f, {}}, notwist_{1.0f, {}};
    bool gather_ranges_ = true;
    bool no_hit_ = false;

    void handle_mouse_down(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    void handle_mouse_still_down(int32_t modifiers);
    void handle_mouse_up(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    void click_select_joints(int32_t modifiers);
    // Selected joints counted with each named range once.
    int16_t ranges_count_f(JTS_SELECTION_HNDL selection);
    // How far the posed figure reaches below its root, in metres at the view's height (the
    // origin's y that stands it on the floor); errors of the measure dropped.
    float floor_height_f();
    // Rings the highlighted joints among `joints` (null: all) so they stand out on any
    // background: each drawn first in a pen SKV_HALO_WIDTH wider, yellow on a dark background and
    // black on a light one (the human body outline, one shape, gets none). The pen is left so.
    void selection_halo_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight, skd_drawing_style_type style);
    void figure_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight, skd_drawing_style_type style,
                     gm_2d_rect_type* rect, int16_t line_width, int16_t color_scheme);
};
