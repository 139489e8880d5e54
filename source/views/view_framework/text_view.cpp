/*
 * Shows a piece of text either as the title of a native static-text control or by drawing the
 * characters itself; initialisation settles which, and later operations tell the two apart by
 * control_get_f(). The native kind leaves text_ null, while the self-drawn kind has no control and
 * keeps its characters in text_. The setters for resources, numbers and formatted text build a C
 * string and pass it to string_set_e, which stores it in the right place and redraws. Font, size,
 * style and justification are kept in the view and copied to a native control after each change.
 */
#include "view_framework/text_view.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "platform/interface_colors.h"
#include "platform/text_edit.h"

namespace {

constexpr int16_t kTextColourEnabled = 9;
constexpr int16_t kTextColourDisabled = 19;
constexpr int16_t kNativeReadSize = 256;
constexpr size_t kPrintfLimit = 1000;

} // namespace

txv_text_view* txv_text_view::text_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                 int16_t bottom, int16_t right, const char* text) {
    return ctv_create_f<txv_text_view>(
        [&](txv_text_view* t) { return t->text_view_init_e(parent, id, top, left, bottom, right, text); });
}

txv_text_view* txv_text_view::text_view_create_non_control_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right,
                                                             const char* text) {
    return ctv_create_f<txv_text_view>(
        [&](txv_text_view* t) { return t->text_view_init_non_control_e(parent, id, top, left, bottom, right, text); });
}

txv_text_view* txv_text_view::text_view_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item) {
    gm_2d_rect_type r{};
    char text[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, text)) return nullptr;
    return text_view_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, text);
}

txv_text_view* txv_text_view::text_view_create_with_string_resource_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                      int16_t left, int16_t bottom, int16_t right,
                                                                      int32_t string_id) {
    char text[256] = "";
    st_string_get_f(text, string_id);
    return text_view_create_f(parent, id, top, left, bottom, right, text);
}

txv_text_view* txv_text_view::text_view_create_with_indexed_str_title_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                        int16_t left, int16_t bottom, int16_t right,
                                                                        int16_t list, int16_t index) {
    char text[256];
    st_indexed_str_get_f(list, index, text);
    return text_view_create_f(parent, id, top, left, bottom, right, text);
}

bool txv_text_view::text_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                     int16_t right, const char* text) {
    if (en_appearance_version <= 0) return text_view_init_non_control_e(parent, id, top, left, bottom, right, text);
    if (control_init_e(parent, id, top, left, bottom, right, nullptr, NC_DEF_STATIC_TEXT + NC_DEF_WINDOW_FONT, 0, 0, 0,
                       nullptr))
        return true;
    // The style goes on before the text, so the drawing done inside string_set_e already uses it.
    font_style_follow();
    return string_set_e(text ? text : "");
}

bool txv_text_view::text_view_init_non_control_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                 int16_t bottom, int16_t right, const char* text) {
    if (init_view_item_e(parent, id, CTV_ITEM_KIND, top, left, bottom, right, 0, nullptr)) return true;
    // The handle holds the characters without a terminator: "abc" asks for 3 bytes, null or "" for
    // none. Readers have to go by the handle's size.
    text_ = mm_handle_from_ptr_f(text ? text : "", text ? int32_t(std::strlen(text)) : 0);
    return em_error_occurred_f();
}

void txv_text_view::dispose() {
    mm_handle_dispose(text_);
    // Cleared so that nothing run later in the disposal finds a freed handle; draw and string_get
    // both test text_ for null.
    text_ = Handle();
    ctl_control_class::dispose();
}

void txv_text_view::update(bool) { vic_view_item_class::update(true); }

void txv_text_view::draw() {
    if (control_get_f()) {
        ctl_control_class::draw();
        return;
    }
    if (!visable_f() || !text_) return;
    gm_2d_rect_type rect{};
    dest_rect_get(&rect);
    // Text counts as enabled only while the view is both enabled and active, so deactivating it
    // dims the text as well.
    clr_text_color_set(enable_get_f() && active_get_f() ? kTextColourEnabled : kTextColourDisabled);
    // Locked because the drawing call gets the raw pointer, and the block must not move until it
    // returns.
    mm_handle_lock(text_);
    te_text_box_draw(*text_, mm_handle_size_get_f(text_), &rect, justification_);
    mm_handle_unlock(text_);
    gm_color_foreground_set(1);
}

// The control takes all four settings in one call, so each setter stores its own and then sends
// the whole set from here. Self-drawn text needs nothing: draw reads justification_ itself.
void txv_text_view::font_style_follow() {
    if (control_get_f())
        nc_control_font_style_set(control_get_f(), text_font_get(), text_size_get(), text_style_get(), justification_);
}

void txv_text_view::text_font_set(int16_t font) {
    ctl_control_class::text_font_set(font);
    font_style_follow();
}

void txv_text_view::text_size_set(int16_t size) {
    ctl_control_class::text_size_set(size);
    font_style_follow();
}

void txv_text_view::text_style_set(int16_t style) {
    ctl_control_class::text_style_set(style);
    font_style_follow();
}

void txv_text_view::justification_set(int16_t justification) {
    justification_ = justification;
    font_style_follow();
}

void txv_text_view::string_get(char* buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    // Ended first, so a view without text_ gives an empty string.
    buffer[0] = 0;
    if (control_get_f()) {
        char title[256];
        nc_control_title_get(control_get_f(), title);
        st_str_copy_f(buffer, title, size);
        return;
    }
    if (!text_) return;
    // One byte is kept for the terminator: with size 5 and a text of 9 characters, 4 are copied
    // and buffer[4] ends them; size 1 gives an empty string.
    const int32_t length = std::min<int32_t>(mm_handle_size_get_f(text_), size - 1);
    if (length > 0) std::memcpy(buffer, *text_, size_t(length));
    buffer[length] = 0;
}

bool txv_text_view::string_set_e(const char* text) {
    if (!text) text = "";
    if (control_get_f()) {
        in_view_port([&] {
            nc_control_title_set(control_get_f(), text);
            nc_control_draw(control_get_f());
        });
        return em_error_occurred_f();
    }
    return text_set_e(text, int32_t(std::strlen(text)));
}

// Leaves a native text as it is and only reports the error state; string_set_e is the way to
// change that kind. A negative length counts as 0, and with length 0 the characters are not read,
// so they may be null.
bool txv_text_view::text_set_e(const char* characters, int32_t length) {
    if (control_get_f()) return em_error_occurred_f();
    length = std::max(length, 0);
    if (!text_) {
        text_ = mm_handle_create_f(0);
        if (!text_) return true;
    }
    // The resize may move or shorten the block before the copy, so characters must not point into
    // text_ itself.
    if (!mm_handle_resize_f(text_, length)) return true;
    if (length > 0) std::memcpy(*text_, characters, size_t(length));
    // Calls the base class directly with false, so this redraw does not pass through the override
    // above that turns the argument into true.
    vic_view_item_class::update(false);
    return em_error_occurred_f();
}

bool txv_text_view::printf_e(const char* format, ...) {
    char text[kPrintfLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf stops at the buffer's size and terminates, so a longer result is cut to 1000
    // characters.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return string_set_e(text);
}

bool txv_text_view::string_resource_set_e(int32_t string_id) {
    char text[256] = "";
    st_string_get_f(text, string_id);
    return string_set_e(text);
}

bool txv_text_view::indexed_string_set_e(int16_t list, int16_t index) {
    char text[256];
    st_indexed_str_get_f(list, index, text);
    return string_set_e(text);
}

int32_t txv_text_view::text_length_get_f() {
    if (control_get_f()) {
        char text[kNativeReadSize];
        string_get(text, kNativeReadSize);
        return int32_t(std::strlen(text));
    }
    return text_ ? mm_handle_size_get_f(text_) : 0;
}

void txv_text_view::float_set(float x, int16_t digits) {
    char text[256];
    const double value = x;
    st_double_to_str_f(&value, 1, digits, text);
    string_set_e(text);
}

void txv_text_view::long_set(int32_t n) {
    char text[256];
    st_long_to_str_f(n, text);
    string_set_e(text);
}

// Hands out the view's own handle, not a copy: dispose still frees it, so the caller must not.
Handle txv_text_view::text_hndl_get_f() { return control_get_f() ? Handle() : text_; }

// draw asks for its rectangle through this virtual, so a derived class can move the text without
// drawing it anew.
void txv_text_view::dest_rect_get(gm_2d_rect_type* rect) { bounds_get(rect); }
