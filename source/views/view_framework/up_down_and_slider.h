// Two value controls that report while the mouse is held. The up-down control, a pair of
// small arrows usually attached to the right of a number field, sends 0 when tracking starts,
// 3 with +1 (up) or -1 (down) for every step and 1 when it ends; with its owner flag set
// these go to the item it is attached to instead of its parent. The slider sends the child
// message whose code is its value. Both have a native variant (with the platform's
// appearance controls) and one that draws and tracks itself.
#pragma once

#include <cstdint>

#include "view_framework/control.h"

enum : int32_t {
    UDC_MESSAGE_TRACK_START = 0,
    UDC_MESSAGE_TRACK_END = 1,
    UDC_MESSAGE_STEP = 3,
};
// Where a native slider's thumb points.
enum : int16_t {
    SLV_POINTS_NONE = 0,
    SLV_POINTS_DEFAULT = 1,
    SLV_POINTS_REVERSE = 2,
    SLV_POINTS_REVERSE_OTHER = 3,
};

class udc_up_down_control_class : public ctl_control_class {
public:
    static udc_up_down_control_class* up_down_control_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                               int16_t left, int16_t bottom, int16_t right);
    static udc_up_down_control_class* up_down_control_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                             int16_t item);
    // The arrows 5 pixels right of the owner item, centred on its height (13 x 23), attached
    // to it with the owner flag as given; null after an error.
    static udc_up_down_control_class* up_down_control_create_and_attach_f(ve_view_class* parent, int16_t id,
                                                                          vic_view_item_class* owner, bool owner_flag);
    // Native: little arrows over -32000 .. 32000; self-drawn: a control view. Error state.
    bool up_down_control_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                int16_t right);
    static int16_t fixed_width_get_f() { return 13; }
    static int16_t fixed_height_get_f() { return 23; }
    static int16_t offset_from_owner_get_f() { return 5; }
    void send_messages_to_control_owner_set(bool flag) { owner_flag_ = flag; }
    bool send_messages_to_control_owner_get_f() const { return owner_flag_; }

    void draw() override;
    // Sends 0, a step every 10 ticks while an arrow is held (at least one), then 1; true
    // (native: whether the click ended on an arrow). Disabled or hidden: false.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // With the owner flag: the owner item's childs_message_f (0 without an owner).
    int32_t parent_message_send_f(int32_t message, intptr_t value) override;

private:
    uint8_t owner_flag_{};

    // Redraws the arrows with the arrow of `direction` (+1 up, -1 down, 0 none) pressed.
    void arrows_draw(int16_t direction);
};

class slv_slider_view_class : public ctl_control_class {
public:
    static slv_slider_view_class* slider_view_create_extended_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                int16_t left, int16_t bottom, int16_t right,
                                                                const char* title, int16_t tick_marks, int16_t points);
    // No tick marks, points 0.
    static slv_slider_view_class* slider_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right, const char* title);
    static slv_slider_view_class* slider_view_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item);
    // Native: a live slider (top moved up 4, or to 0 below 5) with the tick marks; self-drawn:
    // a control view with the title. Error state.
    bool slider_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                            const char* title, int16_t tick_marks, int16_t points);
    // The value of a dragged thumb rectangle (self-drawn), at most the maximum.
    int32_t value_from_rect_f(const gm_2d_rect_type* rect);

    void draw() override;
    // Enabled and visible: drags the thumb, the parent hearing each new value; true.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

    // ---- virtual operations added, in slot order ----
    // The thumb at a value, within thumb_limit_rect_get (a vertical slider works flipped).
    virtual void thumb_rect_get(gm_2d_rect_type* rect, int32_t value);
    virtual int16_t thumb_rect_width_get_f();
    virtual int16_t thumb_rect_height_get_f();
    // The bounds.
    virtual void thumb_limit_rect_get(gm_2d_rect_type* rect);
    // 2 vertical (narrower than high), else 1 horizontal.
    virtual int16_t direction_get_f();
};
