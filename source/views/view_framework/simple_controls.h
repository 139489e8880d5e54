// The simple items dialogs and windows are decorated with: borders (group boxes),
// separators, indicator (progress) bars, placards, small icon views that cycle through a run
// of icons, picture views and icon buttons. Borders, separators, indicator bars and icon
// buttons wrap a native control when the platform offers appearance controls, and draw
// themselves otherwise.
#pragma once

#include <cstdint>

#include "view_framework/control.h"
#include "platform/pictures.h"

// Item kind of the self-drawn decorations.
constexpr int16_t SCV_DECORATION_KIND = 1000;

class bdv_border_view : public ctl_control_class {
public:
    // Pattern 1; null after an error.
    static bdv_border_view* create_border_view_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                 int16_t bottom, int16_t right, const char* title);
    static bdv_border_view* border_view_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item);
    // Native: a group box, raised 11 pixels for a title (not above the parent's top), moved
    // beneath its parent's other children and disabled. Self-drawn: kind 1000. Error state.
    bool border_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                            const char* title);
    // Hides, then disposes it.
    void remove();
    void pattern_set(int16_t pattern) { pattern_ = pattern; }
    int16_t pattern_get_f() const { return pattern_; }

    void draw() override;
    // A self-drawn border with a title rises by half the font's ascent.
    void bounds_calc() override;
    // Clicks pass through to the items inside.
    bool hit_test_f(const gm_2d_point_type* point) override;
    void clear(const gm_2d_rect_type* rect) override;
    void untouch(const gm_2d_rect_type* rect) override;
    void update(bool off_screen) override;

private:
    int16_t pattern_ = 1;
};

class sep_separator_view_class : public ctl_control_class {
public:
    static sep_separator_view_class* separator_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right);
    static sep_separator_view_class* separator_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                           int16_t item);
    bool separator_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                               int16_t right);
    // Self-drawn: a line along the bottom (wider than high) or the right edge.
    void draw() override;
    bool hit_test_f(const gm_2d_point_type* point) override;
};

class inb_indicator_bar_class : public ctl_control_class {
public:
    // Value 0; null after an error.
    static inb_indicator_bar_class* indicator_bar_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                           int16_t bottom, int16_t right, int32_t minimum,
                                                           int32_t maximum);
    bool indicator_bar_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                              int16_t right, int32_t minimum, int32_t maximum);
    // Self-drawn (enabled, with a range): framed and filled over (value - minimum) / range of
    // its width.
    void draw() override;
    // Redrawn only when the filled part changes, so a bar may be stepped for every item of a
    // long operation.
    void value_change(int32_t value) override;

private:
    // The filled width inside the frame at the value.
    int32_t filled_width_f(int32_t value);
};

class pcv_placard_view_class : public vic_view_item_class {
public:
    static pcv_placard_view_class* placard_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right);
    // The placard (an edge on the window's top or left border hidden), then its children.
    void draw() override;
    void clear(const gm_2d_rect_type* rect) override;
    void update(bool off_screen) override;
    // Not hit while disabled.
    bool hit_test_f(const gm_2d_point_type* point) override;
};

class siv_small_icon_view : public ctv_control_view {
public:
    // Value 0; null after an error.
    static siv_small_icon_view* small_icon_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right, int16_t first_icon,
                                                         int32_t maximum, int32_t message);
    // Enabled: small icon first icon + value, 16 x 16 at the top left.
    void draw() override;
    // Steps to the next icon (after the maximum the first) and tells the parent (message
    // code, value); false while the maximum is 0.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Redrawn without an off-screen buffer.
    void value_change(int32_t value) override;
    // Cleared, then drawn without an off-screen buffer.
    void update(bool off_screen) override;
    void activate() override;
    void deactivate() override;

private:
    int16_t first_icon_{};
    int32_t message_{};
};

class ptv_picture_view_class : public vic_view_item_class {
public:
    static ptv_picture_view_class* picture_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right, int16_t picture_id);
    static ptv_picture_view_class* picture_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                       int16_t item, int16_t picture_id);
    // Frees the picture first.
    void dispose() override;
    // The picture scaled into the bounds.
    void draw() override;
    // Tells the parent (0, 0) and lets the click go on (false).
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

private:
    pic_picture_hndl picture_{};
};

// Where an icon button's title stands (used by its subclasses).
enum icb_title_position_type : int16_t {
    ICB_TITLE_NONE = 0,
    ICB_TITLE_BELOW = 1,
    ICB_TITLE_RIGHT = 2,
};

class icb_icon_button_class : public ctl_control_class {
public:
    // Native (a bevel button) when asked and the platform allows; null after an error.
    static icb_icon_button_class* icon_button_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right, int16_t icon_id, bool framed,
                                                       bool toggles, const char* title,
                                                       icb_title_position_type position, bool native);
    // With the template item's title; native when the platform allows.
    static icb_icon_button_class* icon_button_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item,
                                                                     int16_t icon_id, bool framed, bool toggles,
                                                                     const char* title,
                                                                     icb_title_position_type position);
    bool icon_button_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                            int16_t icon_id, bool framed, bool toggles, const char* title,
                            icb_title_position_type position, bool native);
    int16_t icon_id_get_f() const { return icon_id_; }
    icb_title_position_type title_position_get_f() const { return title_position_; }

    void draw() override;
    void hide() override;
    void show() override;
    // The parent hears (0, value) after a click (a toggling button flips its value first).
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

    // ---- virtual operations added, in slot order ----
    // The small icon, 16 x 16 at the top left.
    virtual void icon_draw();

private:
    uint8_t framed_{};
    int16_t icon_id_{};
    icb_title_position_type title_position_{};
};
