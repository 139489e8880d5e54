// The animation view: the 3D drawing area that shows one dance document through a renderer.
// It binds the document's chosen renderer, sends it a fixed camera convention (distance,
// rotations about x and y, pan) and a fixed light rig, and submits a frame of the dance: the
// background, every displayed dancer and the stage. A click picks the dancer and joint under
// the mouse; a drag moves (left), raises (right) or turns (middle) the picked dancer as one
// undoable edit, and a drag over empty space pans, zooms or turns the view as every 3D view does.
// It plays the dance frame by frame from idle time and can hand each frame to a recorder. It is
// the main child of the camera window and is placed by previews and dialogs.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "quaternion/matrix_stack.h"
#include "render/skeleton_submit.h"
#include "view_framework/render_view.h"

class asb_animation_submit_class;

// Messages to the parent (child messages, the value as noted).
constexpr int32_t AMV_MESSAGE_PLAYBACK_ENDED = fourcc("AMVC"); // value: the animate data
constexpr int32_t AMV_MESSAGE_START = fourcc("VWAS");
constexpr int32_t AMV_MESSAGE_STOP = fourcc("VWAP");
constexpr int32_t AMV_STRING_NO_RENDERER = 17043;
constexpr int32_t AMV_STRING_CANNOT_RENDER = 17044; // %s: the renderer's own words
constexpr int32_t AMV_DISTANCE = 5000;
// The camera stands origin z / 2000 - 10 units along its axis from the stage's centre, which it
// turns about: at this distance it reaches the centre, and past it it looks away from it.
constexpr int32_t AMV_DISTANCE_AT_CENTRE = 20000;
// Drag modes.
enum : int32_t { AMV_DRAG_NONE = 0, AMV_DRAG_MOVE = 1, AMV_DRAG_HEIGHT = 2, AMV_DRAG_TURN = 4 };
// Commands the drags end their edits under.
enum : int16_t {
    AMV_COMMAND_MOVE = 69,
    AMV_COMMAND_TURN = 70,
    AMV_COMMAND_HEIGHT = 71,
    AMV_COMMAND_JOINT_TEXTURE = 180
};
// A click that is released within this many ticks does not move the figure.
constexpr int32_t AMV_CLICK_TICKS = 14;
// Statuses of animate_do_f beyond the animator's.
constexpr int16_t AMV_STATUS_FAILED = 3;
// Which contents zoom to fit and the bounds measure.
enum : uint8_t { AMV_CONTENTS_DISPLAYED = 0, AMV_CONTENTS_SELECTED = 1, AMV_CONTENTS_STAGE = 2 };

class amv_animation_view_class : public rnv_render_view_class {
public:
    // A view (item kind 1000) in the parent at the relative bounds showing the document; null
    // (the half-made view disposed) when initialising recorded an error or no renderer could be had.
    static amv_animation_view_class* create_animation_view_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right,
                                                             int32_t document);
    // Stores the document, an empty dance selection, the 3D item (distance 5000), then binds the
    // document's chosen (else default) renderer. Errors stay on the stack (17043: no renderer).
    void init_animation_view_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                               int16_t right, int32_t document);
    // Binds the renderer, initialises it, sends the camera, the five lights and anti-aliasing;
    // false for null (17043 reported), a failed initialise (it stays bound) or a refused light.
    bool renderer_init_f(llri_low_level_renderer_intf* renderer);
    // Stores the settings ('RSTS', not owned); a settings name naming another renderer swaps to
    // it (else the document's default); the settings go to the renderer. False without a renderer.
    bool render_settings_hndl_set(DT_DATA_HNDL settings);
    DT_DATA_HNDL render_settings_hndl_get_f() const { return render_settings_; }
    int32_t animation_get_f() const { return document_; }
    // Another document: the renderer's retained objects are dropped first.
    void animation_set(int32_t document);
    void retained_objects_clear();

    // ---- the view's own frame and selections ----
    void frame_set(int32_t frame) { frame_ = frame; }
    // The number of selected joints; 0 without a joints selection.
    int16_t joints_selected_count_f();
    // The display joints and the joints selection become that joint alone (nothing without either).
    void joint_display(int16_t joint);
    // Shows the dancer alone at the current frame with all its joints; its skeleton's joints
    // become the joints selection.
    void dancer_display(DT_DATA_HNDL dancer);

    // ---- flags and the hit point (figure-local units) ----
    void update_control_panel_set(uint8_t flag) { update_control_panel_ = flag; }
    void show_paths_flag_set(fsb_show_paths_type show) { show_paths_ = show; }
    void disable_editing_set(uint8_t flag) { editing_disabled_ = flag; }
    uint8_t editing_disabled_get_f() const { return editing_disabled_; }
    void color_setup_disabled_set(uint8_t flag) { color_setup_disabled_ = flag; }
    void hit_point_enable_set(uint8_t flag) { hit_point_enabled_ = flag; }
    uint8_t hit_point_enable_get_f() const { return hit_point_enabled_; }
    void hit_point_set(const coord3& point) { hit_point_ = point; }
    void hit_point_get(coord3* out) const { *out = hit_point_; }
    // Through the selected joint's matrix; nothing changes without a selected joint.
    void hit_point_local_set(const coord3& point);
    void hit_point_local_get(coord3* out);
    // A new animation submitter on the renderer and document (the caller disposes it); null
    // without a renderer.
    asb_animation_submit_class* animation_submit_obj_new_f();

    // ---- drawing ----
    // The stage floor's background and floor through a stage submitter; false without a
    // renderer or a floor. The background function of playback.
    bool stage_submit_f();
    // The marker at the point alone (in a rendering pass of the caller's); false without a renderer.
    bool hit_point_submit_f(const coord3& point);
    // Movie textures of every dancer and the stage figure at the frame, when the settings show textures.
    void textures_update(int32_t frame, bool find_files, bool locate_files);
    // The camera vectors of picking (each optional): right, up, forward and the position.
    void camera_vectors_get(coord3* right, coord3* up, coord3* forward, coord3* position);
    // The inverse rotations y, x, z of the view.
    void camera_matrix_get(matrix out);

    // ---- picking and dragging ----
    // First selected joint of the joints selection; -1 when none.
    int16_t joint_selected_get_f();
    // Only that joint selected (a joints selection made for the shown dancer when missing).
    void joint_select(int16_t joint);
    // The mouse ray through (x, y) in view coordinates, unrotated: origin and a second point.
    void point_ray_get(double x, double y, coord3* origin, coord3* through);
    // The nearest point of the selected joint's part under (x, y), figure-local; false without
    // a dancer, a selected joint, its part or a hit.
    bool point_on_joint_get_f(float x, float y, coord3* out);
    // The point on the floor plane under (x, y); false when the ray misses it.
    bool point_on_floor_get_f(float x, float y, coord3* out);
    // Moves (mode 1) or raises (mode 2) the dancer by the mouse step at the current frame,
    // never below altitude 0; the new x, altitude, z into out. 1.
    int32_t figure_drag_f(DT_DATA_HNDL dancer, int32_t mode, int32_t dh, int32_t dv, coord3* out);
    // Moves the dancer in a plane through where it stands (mode 1: facing the camera's z, mode 2:
    // the floor's level) to where the ray through the last mouse point moved by (dh, dv) meets
    // it; location and altitude (never below 0) keyed at the current frame, the point into out.
    // Nothing when the ray runs along the plane. 1.
    int32_t figure_drag_plane_f(DT_DATA_HNDL dancer, int32_t mode, int32_t dh, int32_t dv, coord3* out);
    // Turns the dancer by -dh degrees at the current frame. 1.
    int32_t figure_rotate_f(DT_DATA_HNDL dancer, int32_t mode, int32_t dh, int32_t dv, coord3* out);
    int32_t drag_mode_get_f() const { return drag_mode_; }

    // ---- playback ----
    bool animating_f() const { return static_cast<bool>(animate_data_); }
    DT_DATA_HNDL animate_data_get_f() const { return animate_data_; }

    // ---- replaced operations ----
    void dispose() override;
    void update(bool off_screen) override;
    void draw() override;
    void hide() override;
    void show() override;
    void idle() override;
    void color_setup() override;
    void resize() override;
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Pan x = horizontal scroll value x -0.01, pan y = vertical x 0.01 (each only with its scroll
    // bar); the camera sent.
    void scroll() override;
    // Sends the camera (translate z, rotations -x and -y, pans x and y), then the base's.
    void view_changed(ve_view_class* sender, intptr_t value) override;
    // Fits the contents' 3D box (rotations reset, distance and pan set); always true.
    bool zoom_to_fit_f(uint8_t which) override;
    // Fits the box: rotations 0, the distance and the pan so the box fills the field of view
    // (a box taller than 1.5 times its width fitted at 1.3 times its height).
    void zoom_to_box(const coord3& min, const coord3& max);
    // The same fit seen turned by `turn` degrees about the vertical and tilted by `tilt` about
    // the view's horizontal (rotations y and x), the box's width and height on the screen taken
    // `margin` times.
    void zoom_to_box_seen_from(const coord3& min, const coord3& max, float turn, float tilt, float margin);
    // The whole dance frame through an animation submitter; false without a renderer.
    bool submit_f() override;

    // ---- operations added, in slot order ----
    virtual int32_t frame_get_f();
    virtual DT_DATA_HNDL dance_selection_get_f();
    // A duplicate of the selection is held (nothing for the one held already).
    virtual void dance_selection_set(DT_DATA_HNDL selection);
    // dance_selection_set, then the whole view redrawn.
    virtual void dance_selection_change(DT_DATA_HNDL selection);
    virtual DT_DATA_HNDL dance_display_hndl_get_f();
    // Takes the selection itself (null: every dancer drawn).
    virtual void dance_display_hndl_set(DT_DATA_HNDL selection);
    virtual JTS_SELECTION_HNDL joints_display_hndl_get_f();
    // A duplicate is held; a failed duplicate keeps the old one.
    virtual void joints_display_hndl_set(JTS_SELECTION_HNDL selection);
    virtual JTS_SELECTION_HNDL joints_selection_get_f();
    // A duplicate is held (null changes nothing); the old one goes once the copy exists.
    virtual void joints_selection_set_e(JTS_SELECTION_HNDL selection);
    // Plays [start, last) of the selection's dancers (null: all); false without a renderer or
    // when the playback cannot be made.
    virtual bool animate_start_f(int32_t start, int32_t last, DT_DATA_HNDL selection, bool whole_screen);
    // Runs frames until a user event waits, the end or a failure; the last status.
    virtual int16_t animate_do_f();
    // Ends playback: the parent told 'AMVC' with the animate data, which is then disposed.
    virtual void animate_stop();
    // The 3D box of the contents (min, max); false when nothing was found.
    virtual bool contents_bounds_3d_get_f(uint8_t which, coord3* min, coord3* max);
    // The first dancer of the dance selection; null when empty.
    virtual DT_DATA_HNDL dancer_get_f();
    // The frame with the hit-point marker at the hit point.
    virtual bool submit_with_hit_point_f();
    // The selected joint's world transform of the shown dancer at the frame (scaled, turned);
    // false without a dancer, a selected joint or its pose.
    virtual bool selected_joint_matrix_get_f(matrix out);
    // Height over default height x the skeleton's unitize factor; 1 without a dancer.
    virtual float dancer_scale_get_f();

protected:
    // The shared press: picks, selects and begins an edit. 0 handled, 1 dragging, 2 not handled.
    int32_t on_mouse_down(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    int32_t on_mouse_move(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    int32_t on_mouse_up(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // Chooses the dancer and joint the pick names hit.
    void selection_do(int32_t count, const int32_t* names);
    // The button-specific press: mode and undo copy when on_mouse_down starts a drag.
    int32_t drag_press(const gm_2d_point_type* point, int32_t modifiers, int32_t time, int32_t mode);
    // The marker (a grey point and a red cross) at the point, in the current pass.
    void hit_point_marker_submit(const coord3& point);
    // A drag that the parent follows: the mouse's step since the last sample (dv, dh) goes to it
    // as the message's value; the move is captured.
    int32_t drag_step_send_f(int32_t message, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // A submitter of the shown dance at the view's frame, selections, settings and paths.
    asb_animation_submit_class* submitter_create_f(llri_low_level_renderer_intf* renderer);

    float pan_x_ = 0.0f;
    float pan_y_ = -1.0f;
    float field_of_view_ = 1.0f;
    float near_distance_ = 0.1f;
    float far_distance_ = 200.0f;
    int32_t drag_mode_ = AMV_DRAG_NONE;
    int32_t drag_down_time_ = 0;
    DT_DATA_HNDL dragged_dancer_{};
    int32_t document_ = -1;
    DT_DATA_HNDL dance_selection_{};
    JTS_SELECTION_HNDL joints_selection_{};
    DT_DATA_HNDL display_selection_{};
    JTS_SELECTION_HNDL display_joints_{};
    DT_DATA_HNDL animate_data_{};
    DT_DATA_HNDL render_settings_{};
    gm_2d_point_type last_mouse_{};
    int32_t frame_ = 0;
    uint8_t hit_point_enabled_ = 0;
    coord3 hit_point_{0, 0, 0};
    uint8_t update_control_panel_ = 1;
    fsb_show_paths_type show_paths_ = 0;
    uint8_t editing_disabled_ = 0;
    uint8_t color_setup_disabled_ = 0;
    // The user was told the renderer cannot draw (once, from idle time: what drawing reports is
    // dropped).
    uint8_t renderer_error_told_ = 0;
};

// The posed box at the time of the document's dancers in the selection (null: all): min then
// max; false (box (1e8..-1e8)) when no dancer has one.
bool dn_dance_frame_bounding_box_get_f(int32_t document, double time, DT_DATA_HNDL selection, coord3 box[2]);
// The per-frame background of playback: movie textures and the stage of the playing view.
void amv_dance_animate_function_background(DT_DATA_HNDL animate_data, const gm_2d_rect_type* rect);
// The pick names of the latest and the previous figure hit, shared by every animation view.
int32_t amv_current_object_id_get_f();
