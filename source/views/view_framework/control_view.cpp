/*
 * Keeps an integer value with its minimum and maximum, and derives a float from it on demand. Both
 * ways of setting end in the virtual value_set, so a subclass that stores the value elsewhere
 * overrides that one method; the change methods add a redraw. A click passes the current value to
 * the parent as the message code.
 */
#include "view_framework/control_view.h"

bool ctv_control_view::control_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                           int16_t right, const char* title, int32_t value) {
    // The value is stored directly, not through value_set, so no override runs during creation.
    // The maximum is still 0 here, and the float value reads 0 until max_set is called.
    if (init_view_item_e(parent, id, CTV_ITEM_KIND, top, left, bottom, right, 0, title)) return true;
    value_ = value;
    float_maximum_ = 1.0f;
    float_minimum_ = 0.0f;
    float_value_ = 0.0f;
    return false;
}

int32_t ctv_control_view::value_get_f() { return value_; }

void ctv_control_view::value_set(int32_t value) {
    value_ = value;
    float_value_ = float_from_value_f(value);
}

void ctv_control_view::value_change(int32_t value) {
    value_set(value);
    update(true);
}

// The sum is not held to the range: at 100 with a maximum of 100, a delta of 1 asks for 101.
void ctv_control_view::value_increment(int32_t delta) { value_change(value_get_f() + delta); }

int32_t ctv_control_view::min_get_f() { return minimum_; }
int32_t ctv_control_view::max_get_f() { return maximum_; }
void ctv_control_view::min_set(int32_t minimum) { minimum_ = minimum; }
void ctv_control_view::max_set(int32_t maximum) { maximum_ = maximum; }

void ctv_control_view::range_change(int32_t minimum, int32_t maximum) {
    // The maximum goes first because value_set derives the float value from it, and a native
    // control fixes its scale there.
    max_set(maximum);
    min_set(minimum);
    value_set(minimum);
    update(true);
}

bool ctv_control_view::click_f(const gm_2d_point_type*, int32_t, int32_t) {
    if (!enable_get_f() || !visable_f()) return false;
    parent_message_send_f(value_get_f(), 0);
    return true;
}

// The integer minimum takes no part. With maximum 100 and a float range of 2 to 4, the value 25
// gives 0.25 x 2 + 2 = 2.5.
float ctv_control_view::float_from_value_f(int32_t value) const {
    const int32_t maximum = maximum_;
    if (maximum == 0) return 0.0f;
    return float(value) / float(maximum) * (float_maximum_ - float_minimum_) + float_minimum_;
}

float ctv_control_view::float_value_get_f() { return float_from_value_f(value_get_f()); }

void ctv_control_view::float_value_set(float x) {
    float_value_ = x;
    if (x > float_maximum_)
        float_maximum_ = x;
    else if (x < float_minimum_)
        float_minimum_ = x;
    // An empty float range would make the division below divide by zero.
    if (float_maximum_ == float_minimum_) {
        value_set(0);
        return;
    }
    const double span = double(max_get_f()) - double(min_get_f());
    // With integers 0 to 100 and floats 0 to 1, x = 0.257 gives 25; value_set then recomputes the
    // stored float as 0.25, so x itself is not kept.
    value_set(int32_t((double(x) - float_minimum_) / (double(float_maximum_) - float_minimum_) * span + min_get_f()));
}

void ctv_control_view::float_value_change(float x) {
    float_value_set(x);
    update(true);
}

void ctv_control_view::float_min_set(float x) {
    float_minimum_ = x;
    if (x > float_value_get_f()) float_value_change(x);
}

void ctv_control_view::float_max_set(float x) {
    float_maximum_ = x;
    if (x < float_value_get_f()) float_value_change(x);
}

bool ctv_template_item_get_f(ven_view_enclosure_class* enclosure, int16_t item, gm_2d_rect_type* rect, char* title) {
    // Takes the title when the caller wants only the bounds.
    char ignored[256];
    return enclosure && enclosure->template_item_bounds_get_f(item, rect) &&
           enclosure->template_item_title_get_f(item, title ? title : ignored);
}
