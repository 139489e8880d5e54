// Static text: the text of every dialog and window. With the platform's appearance controls
// it is a native static-text control; otherwise (or when asked for) the item draws its own
// text, kept in a handle, wrapped into its rectangle in the enabled or disabled text colour.
#pragma once

#include <cstdint>

#include "view_framework/control.h"

class txv_text_view : public ctl_control_class {
public:
    static txv_text_view* text_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                             int16_t bottom, int16_t right, const char* text);
    // Always the self-drawn kind.
    static txv_text_view* text_view_create_non_control_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right, const char* text);
    // Bounds and text of the enclosure's template item; null without it.
    static txv_text_view* text_view_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item);
    // The text of string resource `string_id`, or of entry `index` of string list `list`.
    static txv_text_view* text_view_create_with_string_resource_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                  int16_t left, int16_t bottom, int16_t right,
                                                                  int32_t string_id);
    static txv_text_view* text_view_create_with_indexed_str_title_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                    int16_t left, int16_t bottom, int16_t right,
                                                                    int16_t list, int16_t index);
    // Native with appearance controls, else self-drawn. Both return the error state.
    bool text_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                          const char* text);
    bool text_view_init_non_control_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                      int16_t right, const char* text);
    // Frees the text, then the control.
    void dispose() override;

    // Always through an off-screen buffer.
    void update(bool off_screen) override;
    void draw() override;
    void text_font_set(int16_t font) override;
    void text_size_set(int16_t size) override;
    void text_style_set(int16_t style) override;

    // The text into buffer, at most size bytes with the terminator.
    void string_get(char* buffer, int16_t size) override;
    // Replaces the text and redraws it. Returns the error state.
    bool string_set_e(const char* text) override;
    // Self-drawn only: the text from length bytes, redrawn. Returns the error state.
    bool text_set_e(const char* characters, int32_t length);
    // Formats at most 1000 characters and shows them. Returns the error state.
    bool printf_e(const char* format, ...);
    bool string_resource_set_e(int32_t string_id);
    bool indexed_string_set_e(int16_t list, int16_t index);
    // The text's length (a native text read into 256 bytes).
    int32_t text_length_get_f();
    int16_t justification_get_f() const { return justification_; }
    // Stores the justification (0 left, 1 centre, -1 right); a native text's font style follows.
    void justification_set(int16_t justification);

    // ---- virtual operations added, in slot order ----
    // Shows x with that many decimals.
    virtual void float_set(float x, int16_t digits);
    virtual void long_set(int32_t n);
    // The text's handle (null for a native text).
    virtual Handle text_hndl_get_f();
    // The rectangle the text is drawn in: the bounds.
    virtual void dest_rect_get(gm_2d_rect_type* rect);

private:
    Handle text_{};
    int16_t justification_{};

    // A native text's control takes the view's font, size, style and justification.
    void font_style_follow();
};
