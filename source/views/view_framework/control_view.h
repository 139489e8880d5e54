// The control view: the base of every item that holds a number (native controls, the
// sphere control, small icon views, angle widgets, text and number fields). It keeps a long
// value with a minimum and a maximum, and a float view of the same value over a float range
// (0 .. 1 at first). A click on an enabled, visible control view sends its parent the child
// message whose code is the current value.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"

// The item kind of control views.
constexpr int16_t CTV_ITEM_KIND = 100;

class ctv_control_view : public vic_view_item_class {
public:
    // The item (kind 100, user data 0) with the value; float range 0 .. 1, float value 0.
    // Returns the error state.
    bool control_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                             int16_t right, const char* title, int32_t value);

    // ---- virtual operations added, in slot order ----
    virtual int32_t value_get_f();
    // Stores the value and recomputes the float value; no redraw.
    virtual void value_set(int32_t value);
    // value_set, then a redraw through an off-screen buffer.
    virtual void value_change(int32_t value);
    virtual void value_increment(int32_t delta);
    virtual int32_t min_get_f();
    virtual int32_t max_get_f();
    // Store without redrawing.
    virtual void min_set(int32_t minimum);
    virtual void max_set(int32_t maximum);
    // The range, the value at its minimum, then a redraw.
    virtual void range_change(int32_t minimum, int32_t maximum);

    // When enabled and visible: the parent hears (value, 0); true. Otherwise false.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

    void max_increment(int32_t delta) { max_set(max_get_f() + delta); }

    // ---- the float view: float = value / maximum x (float max - float min) + float min ----
    float float_min_get_f() const { return float_minimum_; }
    float float_max_get_f() const { return float_maximum_; }
    // Recomputed from the value (0 while the maximum is 0).
    float float_value_get_f();
    // Stores x, widening the float range to hold it, and sets the value from it (0 for an
    // empty float range; truncated toward zero).
    void float_value_set(float x);
    void float_value_change(float x);
    // Store; a float value beyond the new end moves to it (with a redraw).
    void float_min_set(float x);
    void float_max_set(float x);

    void repeat_set(bool repeat) { repeat_ = repeat; }
    bool repeat_get_f() const { return repeat_; }

protected:
    // The stored value itself (a native control may keep its own).
    int32_t stored_value_get_f() const { return value_; }

private:
    int32_t value_{};
    int32_t maximum_{};
    int32_t minimum_{};
    float float_value_{};
    float float_maximum_{};
    float float_minimum_{};
    bool repeat_{};

    float float_from_value_f(int32_t value) const;
};

// Allocates a T, runs init on it and answers it; null when out of memory or when init
// answered an error (the half-made object disposed).
template <class T, class Init>
T* ctv_create_f(Init init) {
    T* object = new T;
    if (!object) return nullptr;
    if (init(object)) {
        object->dispose();
        return nullptr;
    }
    return object;
}

// Template item `item` of the enclosure: its bounds and title (256 bytes, may be null);
// false when there is no such item.
bool ctv_template_item_get_f(ven_view_enclosure_class* enclosure, int16_t item, gm_2d_rect_type* rect, char* title);
