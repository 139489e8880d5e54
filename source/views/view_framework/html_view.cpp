/*
 * Connects a view item to an HTML renderer: creates it, opens a file in it, and passes on bounds,
 * drawing, activation and clicks. The renderer is made in html_view_init_e and released in
 * dispose, and the methods that use it in between test it for null first. The two kinds of failure
 * are treated differently: without a renderer the error stays set and creation fails, while a file
 * that cannot be opened becomes failure_text_ and the view lives on.
 */
#include "view_framework/html_view.h"

#include "view_framework/control_view.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "host/html/html.h"
#include "platform/graphics_manager.h"

namespace {

constexpr int32_t kHtvGuard = 1;

hg_rect htv_rect_of(const gm_2d_rect_type& r) { return {r.top, r.left, r.bottom, r.right}; }

} // namespace

htv_html_view_class* htv_html_view_class::html_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right,
                                                             const FM_FILE_IDENTIFIER_TYPE* file, bool flag) {
    if (!hh_available_f()) return nullptr;
    // The init returns true on an error, which is what makes the creation fail.
    return ctv_create_f<htv_html_view_class>([&](htv_html_view_class* view) {
        return view->html_view_init_e(parent, id, top, left, bottom, right, file, flag);
    });
}

bool htv_html_view_class::html_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                           int16_t right, const FM_FILE_IDENTIFIER_TYPE* file, bool) {
    failure_text_[0] = 0;
    init_view_item_e(parent, id, HTV_ITEM_KIND, top, left, bottom, right, 0, nullptr);
    // A nonzero result is reported as an error, so the single check below covers both the item and
    // the renderer.
    if (const int16_t result = hh_renderer_create(&renderer_)) em_error_report(result, EM_MANAGER_PLATFORM);
    if (em_error_occurred_f()) {
        em_error_message_get(failure_text_, HTV_FAILURE_TEXT_SIZE);
        return true;
    }
    hh_renderer_scroll_bar_state_set(renderer_, HH_SCROLL_BARS_OFF, HH_SCROLL_BARS_OFF);
    // The result can be ignored: on failure open_f has already stored the text and reset the
    // errors, so the init still succeeds.
    if (file) open_f(file);
    return em_error_occurred_f();
}

bool htv_html_view_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    mms_safe_allocate_class guard(kHtvGuard);
    char name[256];
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    em_error_action_object_set(name);
    em_error_action_set(HTV_ERROR_ACTION_OPENING);
    if (!renderer_) return false;
    hh_renderer_scroll_bar_state_set(renderer_, HH_SCROLL_BARS_AUTOMATIC, HH_SCROLL_BARS_AUTOMATIC);
    char path[4096];
    // Putting the count back drops whatever the path lookup reported, so a missing file is
    // reported once, below, as HH_FILE_NOT_FOUND_ERR.
    const int16_t errors = em_error_count_get_f();
    int16_t result = fm_file_identifier_path_get_f(file, path, sizeof path) ? 0 : int16_t(HH_FILE_NOT_FOUND_ERR);
    em_error_count_set(errors);
    if (result == 0) result = hh_renderer_file_open(renderer_, path);
    if (result != 0) {
        // The error is reported only to obtain its readable message, which must be fetched before
        // em_error_reset clears it.
        em_error_report(result, EM_MANAGER_PLATFORM);
        char message[EM_MESSAGE_LENGTH + 1] = "", format[256] = "";
        em_error_message_get(message, sizeof message);
        // The format takes the name first and the reason second, so a replacement string must keep
        // two %s in that order.
        if (!st_string_get_f(format, HTV_STRING_CANNOT_SHOW)) st_str_copy_f(format, "%s: %s", sizeof format);
        st_nprintf_f(failure_text_, HTV_FAILURE_TEXT_SIZE, format, name, message);
        em_error_reset();
        return false;
    }
    resize();
    return true;
}

void htv_html_view_class::close() {
    if (renderer_) hh_renderer_scroll_bar_state_set(renderer_, HH_SCROLL_BARS_OFF, HH_SCROLL_BARS_OFF);
    mms_safe_allocate_class guard(kHtvGuard);
}

wm_window_ptr htv_html_view_class::window_get_f() {
    const int32_t slot = window_id_find_f();
    return slot < 0 ? nullptr : wm_window_ptr_get_f(int16_t(slot));
}

void htv_html_view_class::dispose() {
    {
        // The inner block ends the guard before the base class disposes itself. With renderer_
        // already null, methods called from there on skip the renderer.
        mms_safe_allocate_class guard(kHtvGuard);
        hh_renderer_dispose(renderer_);
        renderer_ = nullptr;
    }
    vic_view_item_class::dispose();
}

void htv_html_view_class::update(bool) { vic_view_item_class::update(false); }

void htv_html_view_class::draw() {
    mms_safe_allocate_class guard(kHtvGuard);
    if (renderer_ && visable_f()) hh_renderer_draw(renderer_, hg_current_port_get());
}

void htv_html_view_class::show() {
    // The item must be shown first, because activate passes the activation to the renderer only
    // while the view is visible.
    vic_view_item_class::show();
    activate();
}

void htv_html_view_class::idle() { mms_safe_allocate_class guard(kHtvGuard); }

bool htv_html_view_class::key(int32_t, int32_t, int32_t, int32_t) {
    mms_safe_allocate_class guard(kHtvGuard);
    return false;
}

void htv_html_view_class::activate() {
    mms_safe_allocate_class guard(kHtvGuard);
    vic_view_item_class::activate();
    if (renderer_ && visable_f()) hh_renderer_activate(renderer_, true);
}

void htv_html_view_class::deactivate() {
    mms_safe_allocate_class guard(kHtvGuard);
    vic_view_item_class::deactivate();
    if (renderer_ && visable_f()) hh_renderer_activate(renderer_, false);
}

bool htv_html_view_class::click_f(const gm_2d_point_type* point, int32_t, int32_t) {
    mms_safe_allocate_class guard(kHtvGuard);
    if (!renderer_ || !enable_get_f() || !point) return false;
    // The renderer's point takes the vertical coordinate first.
    const bool taken = hh_renderer_mouse_down_f(renderer_, {point->v, point->h});
    if (taken) touch(nullptr);
    return taken;
}

// The empty body replaces the item's own cursor handling, so this view sets no cursor.
void htv_html_view_class::cursor_set(const gm_2d_point_type*, int32_t, int32_t) {}

void htv_html_view_class::resize() {
    mms_safe_allocate_class guard(kHtvGuard);
    // The item's layout runs first so that bounds_get returns the new bounds. Without a renderer
    // the parent gets no message.
    vic_view_item_class::resize();
    if (!renderer_) return;
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    hh_renderer_rect_set(renderer_, htv_rect_of(bounds));
    parent_message_send_f(HTV_MESSAGE_SIZE, 0);
}
