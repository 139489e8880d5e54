// The 3D view: the base of every item that shows something in three dimensions. It keeps the
// viewing state (rotations about x and y that are applied and a z rotation that is only
// stored, the origin whose z is the zoom, the zoom limits) and turns keys and drags into
// changes of it: the left button pans, the middle button rotates, the right button and the
// wheel zoom, letter keys choose standard views, zoom to fit and nudge the view. Each drawing
// pass gets the platform's simple projection and the 16-bit matrix stack set up from it;
// what is drawn, and what counts as the contents, belongs to the subclass. Angles are in
// degrees; a change is announced by view_changed with kind 0 rotation, 1 zoom, 2 pan.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"

// Change kinds announced by view_changed.
enum : int32_t {
    V3C_CHANGE_ROTATION = 0,
    V3C_CHANGE_ZOOM = 1,
    V3C_CHANGE_PAN = 2,
};
// Simple views: standard viewing directions; 6 is any other (free) orientation.
enum : int16_t {
    SV3_VIEW_FRONT = 0,
    SV3_VIEW_RIGHT = 1,
    SV3_VIEW_TOP = 2,
    SV3_VIEW_BACK = 3,
    SV3_VIEW_LEFT = 4,
    SV3_VIEW_BOTTOM = 5,
    SV3_VIEW_FREE = 6,
};
constexpr int32_t SV3_STRING_NAME = 18020; // + the simple view
// The item kind of the zoom bar a view takes its zoom limits from.
constexpr int16_t V3C_ZOOM_BAR_KIND = 10;
constexpr int32_t V3C_ZOOM_MIN_DEFAULT = 5000;
constexpr int32_t V3C_ZOOM_MAX_DEFAULT = 32000;
// Keys that choose the free orientation.
constexpr int32_t V3C_KEY_FREE_VIEW = 1000;
constexpr int32_t V3C_KEY_FREE_VIEW_2 = 1111;

// What a zoom bar offers the view it is attached to (the zoom bar derives from it too): its
// range of zooms and how its travel runs over them.
class v3c_zoom_limits_intf {
public:
    virtual int32_t min_get_f() = 0;
    virtual int32_t max_get_f() = 0;
    // Where a zoom stands along an even travel, one over which every stretch zooms by the same
    // ratio (0 at min, 1 at the travel's near end), and the zoom at a place of it (clamped to
    // 0..1); a negative place, and min, when the travel is proportional to the zoom, as here.
    virtual double even_place_get_f(int32_t) { return -1.0; }
    virtual int32_t even_zoom_get_f(double) { return min_get_f(); }
    // The zoom that a move by `by` of the even travel's length makes from `from`; from itself for
    // no move, or for one on past an end of the travel (a zoom beyond its near end, where a fit or
    // the zoom keys may put it, stays until a move comes back).
    int32_t even_zoom_moved_f(int32_t from, double by);

protected:
    ~v3c_zoom_limits_intf() = default;
};

class v3c_view_3d_class : public vic_view_item_class {
public:
    // The item (user data 0) with origin (half its width, 0, 5000), no rotation, zoom limits
    // 5000..32000, zoom per pixel 1 and zoom-to-fit ratio 0.7. Errors stay on the stack for
    // the caller (subclass initialisers call it).
    void init_view_3d(ve_view_class* parent, int16_t item_id, int16_t kind, int16_t top, int16_t left, int16_t bottom,
                      int16_t right, const char* title);

    // ---- rotation (axis 0 x, 1 y, 2 z; any other axis is ignored and reads 0) ----
    // The saved free orientation.
    float last_rotate_get_f(int16_t axis) const;
    void last_rotate_set(float degrees, int16_t axis);

    // ---- zoom ----
    // The limits of origin z: those of an attached zoom bar (copied into the view), else the view's own.
    int32_t min_zoom_get_f();
    int32_t max_zoom_get_f();
    // The view's own limits (an attached zoom bar's still win); the origin is not moved.
    void zoom_limits_set(int32_t min, int32_t max);
    float zoom_to_fit_ratio_get_f() const { return zoom_to_fit_ratio_; }
    float zoom_per_pixel_get_f() const { return zoom_per_pixel_; }

    // ---- simple views ----
    // The simple view matching rotations x and y exactly; 6 when none.
    int16_t simple_view_get_f();
    // Shows simple view n; showing the current one again returns to the free orientation saved
    // when it was left (leaving a free orientation saves it).
    void simple_view_change(int16_t n);

    // ---- replaced operations ----
    // Letter keys pan, zoom, rotate, zoom to fit and choose simple views; never taken (false).
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // The base's text settings after the projection origin and the matrix stack's rotation.
    void view_set() override;
    // Push and pop the matrix stack with the view.
    void view_push() override;
    void view_pop() override;
    // The base's push, then the projection origin.
    void current_view_push_set() override;
    // Left button: pans the contents with the mouse (children that captured the move first).
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Right button: a drag over the view's height spans the zoom range (down zooms out), evenly
    // in ratio along an attached bar's even travel.
    int32_t mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Middle button: a drag over the view's width turns it -360 degrees about y, over its
    // height -360 about x.
    int32_t mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // A vertical wheel turn zooms as that many pixels of a right-button drag.
    int32_t mouse_wheel_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time, int16_t lines,
                               bool horizontal) override;
    // Redraws the item, then tells the attached controls and the parent.
    void view_changed(ve_view_class* sender, intptr_t value) override;

    // ---- virtual operations added, in slot order ----
    // Sets the platform's projection origin from the item's origin and the view's (divisors 1).
    virtual void view_origin_set();
    virtual float rotate_get_f(int16_t axis);
    // Angles beyond 0..360 are reduced keeping their sign (-450 -> -90, 720 -> 0; 360 stays).
    // Nothing is redrawn.
    virtual void rotate_set(float degrees, int16_t axis);
    // view_changed(source, 0).
    virtual void rotate_changed(ve_view_class* source);
    // A rotate bar drives these: a changed angle is set and announced to all but the bar.
    virtual void rotate_track_begin(ve_view_class* item, int16_t axis);
    virtual void rotate_track_do(ve_view_class* item, float degrees, int16_t axis);
    virtual void rotate_track_end(ve_view_class* item, float degrees, int16_t axis);
    // Axis 2 is limited to the zoom range; nothing is redrawn.
    virtual void origin_set(int32_t value, int16_t axis);
    virtual int32_t origin_get_f(int16_t axis);
    // Scales the scroll ranges to the zoom (recorded at full zoom the first time), then
    // announces a zoom.
    virtual void origin_changed();
    // A zoom bar drives these: a changed value is set and announced.
    virtual void origin_track_begin(ve_view_class* item, int16_t axis);
    virtual void origin_track_do(ve_view_class* item, int32_t value, int16_t axis);
    virtual void origin_track_end(ve_view_class* item, int32_t value, int16_t axis);
    // The rotations x then y as a 2.14 matrix, rows first.
    virtual void view_matrix_get(int16_t matrix[4][4]);
    // Moves the contents by (dx, dy): through the scroll values where the axis scrolls, else
    // by moving the origin; then scrolls or redraws.
    virtual void pan(int32_t dx, int32_t dy);
    // Depth scale and origin shift of the drawing: 1 and 0 here.
    virtual float zoom_ratio_get_f();
    virtual int32_t origin_offset_get_f(int16_t axis);
    // Zooms and pans so the contents named by `which` fill the zoom-to-fit ratio of the view,
    // centred; false (nothing changed) when they cannot be measured (which 0 tries 2).
    virtual bool zoom_to_fit_f(uint8_t which);
    // The screen rectangle of the contents named by `which`; false here (no contents).
    virtual bool contents_bounds_get_f(uint8_t which, gm_2d_rect_type* rect);

private:
    float rotation_[3]{};
    float last_rotation_[3]{};
    int32_t origin_[3]{0, 0, V3C_ZOOM_MIN_DEFAULT};
    float zoom_per_pixel_ = 1.0f;
    int32_t max_zoom_ = V3C_ZOOM_MAX_DEFAULT;
    int32_t min_zoom_ = V3C_ZOOM_MIN_DEFAULT;
    float degrees_per_h_pixel_{};
    float degrees_per_v_pixel_{};
    float zoom_to_fit_ratio_ = 0.7f;
    // Vertical minimum and maximum, horizontal minimum and maximum at full zoom.
    int32_t base_scroll_[4]{kScrollNotRecorded, 0, 0, 0};

    static constexpr int32_t kScrollNotRecorded = 10000000;

    // The attached zoom bar's limits, when there is one.
    v3c_zoom_limits_intf* zoom_bar_get_f();
    // The zoom per pixel of a drag over the view's height (kept for a view without height).
    void zoom_per_pixel_calc();
    // Zooms by n (origin z - n) when n is not 0.
    void zoom_by(int32_t n);
    // Zooms as a right drag of dv pixels down (dv wheel lines): along an attached bar's even
    // travel, which a drag over the view's height spans, else by the zoom per pixel.
    void zoom_drag(int32_t dv);
};

// Simple view n's rotations; numbers other than 1..5 give (0, 0, 0).
void sv3_simple_view_3d_to_degrees(int16_t n, float* x, float* y, float* z);
// The simple view with exactly those x and y rotations (z plays no part); 6 when none.
int16_t sv3_simple_view_3d_degrees_to_view(float x, float y, float z);
// Simple view n's display name (string 18020 + n) into out (256 bytes); true (error on the
// stack) when it is missing, out then empty.
bool sv3_simple_view_3d_name_get_e(int16_t n, char* out);
