// The control class: a control view backed by one of the platform's native controls, kept
// in step with the view (placement, visibility, activity, enabling, value range, title);
// clicks on it become the view framework's child messages. The native control holds 16-bit
// values: a range above 32767 is scaled (value / scale to the control, control value x scale
// back), the scale fixed when the maximum is set. A control without a native control (none
// could be made, or a subclass draws itself) behaves as a plain control view.
#pragma once

#include <cstdint>

#include "view_framework/control_view.h"
#include "platform/native_control.h"

class ctl_control_class : public ctv_control_view {
public:
    // The control view (value 0) at the relative bounds, then the native control over the
    // item's laid-out bounds with the title, definition, value range and reference (the
    // view itself when null). No native control made is no error. Returns the error state.
    bool control_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                        const char* title, int16_t definition, int32_t value, int32_t minimum, int32_t maximum,
                        void* reference);
    // The native control; null when the item draws itself.
    nc_control_ref control_get_f() const { return control_; }
    int32_t value_scale_get_f() const { return scale_; }
    // Disposes the native control, then the item.
    void dispose() override;

    void clear(const gm_2d_rect_type* rect) override;
    // The item's update, never erasing first (the native control paints its own background).
    void update(bool off_screen) override;
    void draw() override;
    void hide() override;
    void show() override;
    void activate() override;
    void deactivate() override;
    // Visible, enabled, with appearance controls and a native control: tracks the click;
    // whether a part was hit.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void enable_change(bool enabled) override;
    // Lays the item out and moves and sizes the native control to the item's own layout,
    // then lets bounds_calc widen the item around it.
    void resize() override;
    int32_t value_get_f() override;
    void value_set(int32_t value) override;
    void min_set(int32_t minimum) override;
    // Also fixes the value scale: 1 up to 32767, else maximum / 32767 + 1.
    void max_set(int32_t maximum) override;
    // The item's title and the native control's together.
    void title_set(const char* text) override;

    // ---- virtual operations added, in slot order ----
    // The native control's title into buffer (256 bytes; size is not read); empty without one.
    virtual void string_get(char* buffer, int16_t size);
    // The native control's title; nothing without one. Returns the error state.
    virtual bool string_set_e(const char* text);

protected:
    // Runs work in the view's port: the port saved, the view made current, its colours set
    // up; popped and restored after.
    template <class F>
    void in_view_port(F work);
    // The item's own layout bounds (without a subclass's widening).
    void plain_bounds_get(gm_2d_rect_type* rect);
    // For subclasses that drop their native control.
    void control_set(nc_control_ref control) { control_ = control; }

private:
    // The native control takes clicks exactly while the view is both active and enabled, and
    // is drawn dimmed otherwise: activation and enabling both end here, so a control disabled
    // while its window was inactive (under a modal dialog) wakes when both come back.
    void activity_show();

    nc_control_ref control_{};
    int32_t scale_ = 1;
};

template <class F>
void ctl_control_class::in_view_port(F work) {
    vi_in_view_port(this, work);
}
