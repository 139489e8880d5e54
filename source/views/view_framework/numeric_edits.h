// The number fields of dialogs: a float edit with a range, a number of decimals and a unit
// factor from stored to shown values (units 100 shows a stored 0.25 as 25.00), and a long
// edit with a range. Both refuse keys that cannot be part of a number (a refused key travels
// on), read and validate their whole text when asked, and step their value when an attached
// up-down control sends them its messages (0 tracking starts, 3 with +1 or -1 a step, 1
// tracking ends), passing each message on to their own parent.
#pragma once

#include <cstdint>

#include "view_framework/text_edit_view.h"

// Messages of an attached up-down control.
enum : int32_t {
    FTE_MESSAGE_TRACK_START = 0,
    FTE_MESSAGE_TRACK_END = 1,
    FTE_MESSAGE_STEP = 3,
};

class fte_float_edit_view_class : public tev_text_edit_view {
public:
    // A field over the whole float range with 2 decimals and units 1; null after an error.
    static fte_float_edit_view_class* float_edit_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                               int16_t left, int16_t bottom, int16_t right,
                                                               const char* text, bool border);
    // Bounds and text of the enclosure's template item, border on; null without it.
    static fte_float_edit_view_class* float_edit_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                             int16_t item);

    void range_set(float minimum, float maximum);
    // Whether the text is a number in range, comparing as shown (with the decimals and units)
    // at the edges; the value read (in stored units, or as typed when it does not parse) is
    // written out and kept as the current value in every case.
    bool float_get_f(float* value);
    int16_t digits_get_f() const { return digits_; }
    double units_get_f() const { return units_; }
    void units_set(double factor) { units_ = factor; }

    // Stores x as the current value and shows x times the units with `digits` decimals,
    // which become the field's.
    void float_set(float x, int16_t digits) override;
    // The rectangle moved up by one pixel.
    void dest_rect_get(gm_2d_rect_type* rect) override;
    // Digits, '+', ',', '-', '.', 'E' and 'e', and control characters ('.' not without decimals).
    bool valid_key_f(int32_t character, int32_t key_code, int32_t modifiers) override;
    bool valid_f() override;
    // Up-down steps: one unit of the last decimal, kept within the range; the message then
    // goes on to the parent with the value (truncated). 0; nothing while the text is invalid.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;

    // ---- virtual operations added, in slot order ----
    // The value, 0 while the text is invalid.
    virtual float float_value_get_f();
    virtual float float_min_get_f();
    virtual float float_max_get_f();
    // float_set with the field's decimals.
    virtual void float_value_set(float x);
    virtual void float_min_set(float x);
    virtual void float_max_set(float x);
    // An empty text here.
    virtual void error_message_get(char* buffer);

private:
    int16_t digits_ = 2;
    double units_ = 1.0;
    float current_{};
    float maximum_ = 3.4028235e38f;
    float minimum_ = -3.4028235e38f;
};

class lge_long_edit_view_class : public tev_text_edit_view {
public:
    // A field over the whole long range; null after an error.
    static lge_long_edit_view_class* long_edit_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right,
                                                             const char* text, bool border);
    static lge_long_edit_view_class* long_edit_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                           int16_t item);

    void range_set(int32_t minimum, int32_t maximum);
    // Whether the text is a whole number in range; the number read is written out in every case.
    bool long_get_f(int32_t* value);

    // Shows n.
    void value_set(int32_t n) override;
    int32_t min_get_f() override;
    int32_t max_get_f() override;
    void dest_rect_get(gm_2d_rect_type* rect) override;
    // What the text field takes, except letters.
    bool valid_key_f(int32_t character, int32_t key_code, int32_t modifiers) override;
    bool valid_f() override;
    // Up-down steps by the step within the range; the message goes on to the parent with the step.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;

private:
    int32_t minimum_ = INT32_MIN;
    int32_t maximum_ = INT32_MAX;
};
