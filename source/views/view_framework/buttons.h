// Push buttons (with the default and cancel roles of dialogs), check boxes and radio
// buttons: native controls whose clicks and keys become child messages. A push button
// sends (0, 0) after a completed click or its key; a check box its new state; a radio
// button 1 when it becomes selected (turning the others of a group off is the parent's).
#pragma once

#include <cstdint>

#include "view_framework/control.h"

class ven_view_enclosure_class;

// Button kinds: what a button answers besides clicks.
enum : uint8_t {
    BTN_KIND_PLAIN = 0,
    BTN_KIND_DEFAULT = 1, // Return and Enter; drawn with the default ring
    BTN_KIND_CANCEL = 2,  // Escape and Command-period
};

class btn_button_class : public ctl_control_class {
public:
    // Each answers the button, or null (the half-made one disposed) after an error.
    static btn_button_class* button_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                             int16_t bottom, int16_t right, const char* title, uint8_t kind,
                                             bool window_font);
    // The title from entry `index` (from 0) of string list `list`.
    static btn_button_class* button_create_with_indexed_str_title_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                    int16_t left, int16_t bottom, int16_t right,
                                                                    int16_t list, int16_t index, uint8_t kind,
                                                                    bool window_font);
    // Bounds and title of the enclosure's template item, which gives its id; null (nothing
    // reported) without that item.
    static btn_button_class* button_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item,
                                                           uint8_t kind, bool window_font);
    // A push button in a document or layer-1 window, a small bevel button elsewhere; range
    // 0 .. 1. Returns the error state.
    bool button_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                       const char* title, uint8_t kind, bool window_font);
    uint8_t kind_get_f() const { return kind_; }

    void draw() override;
    // Default and cancel keys press the button: (0, 0) to the parent; true when taken.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // A default button's bounds take in its ring: 4 pixels around, the top 3.
    void bounds_calc() override;
    void clip_calc() override;
    void activate() override;
    void deactivate() override;
    // Enabled: tracks the click (repeating the message while held when the repeat flag is
    // set); (0, 0) to the parent when released on the button; whether it was.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void resize() override;

private:
    uint8_t kind_{};
};

class cbc_check_box_class : public ctl_control_class {
public:
    static cbc_check_box_class* check_box_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                   int16_t bottom, int16_t right, const char* title, bool window_font);
    static cbc_check_box_class* check_box_create_with_indexed_str_title_f(ve_view_class* parent, int16_t id,
                                                                          const gm_2d_rect_type* rect, int16_t list,
                                                                          int16_t index, bool window_font);
    static cbc_check_box_class* check_box_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item,
                                                                 bool window_font);
    bool check_box_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                          const char* title, bool window_font);
    // Flips the value and sends it to the parent when released on the box.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
};

class rdb_radio_button_class : public ctl_control_class {
public:
    static rdb_radio_button_class* radio_button_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right, const char* title,
                                                         bool window_font);
    static rdb_radio_button_class* radio_button_create_with_indexed_str_title_f(ve_view_class* parent, int16_t id,
                                                                                const gm_2d_rect_type* rect,
                                                                                int16_t list, int16_t index,
                                                                                bool window_font);
    static rdb_radio_button_class* radio_button_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                       int16_t item, bool window_font);
    bool radio_button_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                             int16_t right, const char* title, bool window_font);
    // Turns on when released on it: the parent hears (1, 0) unless it was on already.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
};
