/*
 * Ties a view tree to a platform window: creation, drawing, sizing, stacking, modal use, saved
 * state and whole screen mode. Creation takes a registry slot, makes the platform window,
 * registers the object and only then calls the create_e() hook. The registry maps an id to its
 * object, and methods that can lose the window while they run compare that entry with their own
 * pointer instead of reading members. Sizes live twice, in the platform window and in the view's
 * bounds field, and resize() brings the second in line with the first. Most stacking changes end
 * with a call that puts the layers in order again.
 */
#include "view_framework/view_window.h"

#include <algorithm>
#include <cstring>

#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/utilities.h"
#include "documents/document.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "platform/interface_colors.h"
#include "platform/screen_utilities.h"
#include "platform/window.h"

namespace {

constexpr int16_t kForeground = 1;
constexpr int16_t kBackground = 5;
constexpr int16_t kMinWidth = 20, kMinHeight = 40, kMaxSize = 8000;
constexpr int16_t kCentreDrop = 10;
constexpr int16_t kWholeScreenOverlap = 16; // grow box and scroll bar strips lie off the screen
constexpr int32_t kEscape = 27;
constexpr int32_t kEscapeKeyCode = 0x35;
// Whether a window-user-rectangle record holds its rectangle (a damaged one is left alone).
bool user_rect_fits_f(DT_DATA_HNDL record) {
    return record && (*record)->size >= DT_DATA_HEADER_SIZE + int32_t(sizeof(gm_2d_rect_type));
}
// Hidden when whole screen mode starts and shown when it ends, so both ends must use the same
// list.
constexpr int16_t kKindsHiddenInWholeScreen[] = {VW_WINDOW_KIND_STANCE_PALETTE, VW_WINDOW_KIND_CONTROL_PANEL,
                                                 VW_WINDOW_KIND_FILE_BROWSER};

} // namespace

// ---- creation and disposal ----

int32_t vwc_view_window_class::init_view_window(int16_t kind, int32_t document, const gm_2d_rect_type* rect,
                                                int32_t user_data, const char* title, bool visible, bool resizable,
                                                int16_t style, int16_t layer) {
    // Counted before this window is registered, so it does not count itself: if the highest number
    // so far is 2, this one becomes 3.
    window_number_ = int16_t(vw_view_window_number_highest_get_f(document, kind) + 1);
    const int32_t id = vw_view_window_slot_free_get_f();
    // Runs even when id is -1, so that dispose() below works on an initialised view.
    init_view(kind, id, rect);
    if (id == -1) {
        em_error_report(VW_ERROR_NO_SLOT, EM_MANAGER_VIEW_WINDOW);
        dispose();
        return -1;
    }
    if (em_error_occurred_f()) {
        dispose();
        return -1;
    }
    const int16_t slot = wm_window_create_f(rect, title, 0, style, id, 0);
    if (slot < 0 || em_error_occurred_f()) {
        // A slot can come back together with an error. It must be freed here, because dispose()
        // frees the platform window of registered objects only.
        if (slot >= 0) wm_window_dispose(slot);
        dispose();
        return -1;
    }
    window_id_set(slot);
    // From here on the window's own coordinates: its children lay out and clip within them.
    gm_2d_rect_type port{};
    wm_window_bounds_rect_get(slot, &port);
    bounds_set(&port);
    title_set(title ? title : "");
    // From here on the object can be found by its id, so later failures are undone through the
    // registry.
    vw_view_window_slot_set(id, this);
    user_data_set(user_data);
    document_id_ = document;
    visable_set(visible);
    resizable_ = resizable;
    size_limits_set(kMinWidth, kMinHeight, kMaxSize, kMaxSize);
    layer_ = layer;
    kind_hidden_ = false;
    // The text getters take no window, so they are read while the new one is current and give the
    // view that window's settings.
    wm_current_window_push_set(slot);
    text_size_set(gm_text_size_get_f());
    text_font_set(gm_text_font_get_f());
    text_style_set(gm_text_style_get_f());
    wm_current_window_pop();
    // Runs after registration and after the defaults are set, so an override can look the window
    // up by id and replace its limits, text settings or visibility.
    if (create_e()) {
        em_error_report(VW_ERROR_CREATE, EM_MANAGER_VIEW_WINDOW);
        vw_view_window_dispose(id);
        return -1;
    }
    vw_view_window_bring_to_front(id);
    if (document != -1) dc_document_window_titles_update_f(document);
    // Lays out the children that create_e() has just added; it comes before show() so that they
    // appear in place.
    resize_contents();
    if (visable_get_f()) show();
    vw_view_window_layer_maintain();
    return id;
}

void vwc_view_window_class::dispose() {
    // The id, the slot and the registration are read first because the base's disposal may free
    // the object. After it only these locals are used.
    const int32_t id = id_get_f();
    const int16_t slot = platform_slot_f();
    const bool registered = slot >= 0 && vw_view_window_obj_get_f(id) == this;
    ven_view_enclosure_class::dispose();
    // A half-made window ends here: it has no registry entry to clear.
    if (!registered) return;
    wm_window_dispose(slot);
    vw_view_window_slot_set(id, nullptr);
    vw_view_window_layer_maintain();
}

bool vwc_view_window_class::create_e() { return em_error_occurred_f(); }

bool vwc_view_window_class::close_f(bool ask) {
    const int32_t id = id_get_f();
    const int32_t document = document_id_;
    if (document != -1) {
        // Done first, since both ways of closing below destroy the window whose state is saved.
        ws_window_save_to_document(id, document);
        bool others = false;
        // Looks for another window of the same document and stops at the first. With windows 4 and
        // 7, closing 4 finds 7 and disposes of 4 alone; with 4 alone the document itself is
        // closed.
        for (int32_t w = vw_view_window_find_f(document, -1, -2, 0); w != -1 && !others;
             w = vw_view_window_find_f(document, -1, w, 0))
            others = w != id;
        if (!others) {
            // The document closes with all its windows, this one among them.
            if (!dc_document_close_f(document, ask)) return false;
            vw_view_window_layer_maintain();
            return true;
        }
    }
    dispose();
    vw_view_window_layer_maintain();
    return true;
}

// ---- drawing and the platform window ----

void vwc_view_window_class::grow_box_draw() {
    if (resizable_) wm_grow_box_draw(platform_slot_f());
}

void vwc_view_window_class::update(bool off_screen) {
    if (!draw_flag_get_f() || !visable_get_f()) {
        touch(nullptr);
        return;
    }
    current_view_push_set();
    // While the window's own update event is being handled, the wait calls around the drawing are
    // left out.
    const bool own_update_event = ev_update_window_id_get_f() == id_get_f();
    if (!own_update_event) {
        wt_wait_lock_set_f(1);
        wt_wait_on();
    }
    grow_box_draw();
    ven_view_enclosure_class::update(off_screen);
    if (!own_update_event) {
        wt_wait_off();
        wt_wait_lock_set_f(0);
    }
    // Drawing cut short by the user leaves the view marked invalid. The flag is then cleared so
    // that it does not count against the next window's update.
    invalid_set(vw_view_window_user_interrupt_f());
    vw_view_window_user_interrupt_clear();
    current_view_pop();
}

void vwc_view_window_class::touch(const gm_2d_rect_type* rect) {
    // Declared outside the test because rect may point to it until the call below.
    gm_2d_rect_type whole{};
    if (!rect) {
        bounds_get(&whole);
        rect = &whole;
    }
    wm_window_touch(platform_slot_f(), rect);
}

void vwc_view_window_class::untouch(const gm_2d_rect_type* rect) { wm_window_untouch(platform_slot_f(), rect); }

void vwc_view_window_class::bounds_get(gm_2d_rect_type* rect) {
    // Before the platform window exists, or once it is gone, the stored field is the only source.
    if (!wm_window_ptr_get_f(platform_slot_f())) {
        *rect = bounds_field();
        return;
    }
    wm_window_bounds_rect_get(platform_slot_f(), rect);
    // The answer is one larger than the platform's rectangle at the bottom and right: a port of 0,
    // 0, 300, 400 gives 0, 0, 301, 401. The bounds field keeps 300 and 400.
    ++rect->bottom;
    ++rect->right;
}

void vwc_view_window_class::resize() {
    if (wm_window_ptr_get_f(platform_slot_f())) {
        gm_2d_rect_type port{};
        // Taken from the platform directly, since bounds_get() would store one pixel too many at
        // the bottom and right.
        wm_window_bounds_rect_get(platform_slot_f(), &port);
        bounds_set(&port);
    }
    resize_contents();
}

void vwc_view_window_class::resize_contents() {
    grow_box_draw();
    ven_view_enclosure_class::resize_contents();
}

void vwc_view_window_class::size_set(int16_t width, int16_t height) {
    // Kept for the grow box at the end, as size_set() below replaces the field.
    const gm_2d_rect_type old = bounds_field();
    // The platform window's own size: the view's bounds may have grown ahead of it.
    gm_2d_rect_type surface{};
    wm_window_bounds_rect_get(platform_slot_f(), &surface);
    wm_window_size_set(platform_slot_f(), width, height);
    ve_view_class::size_set(width, height);
    // What the window grew by takes its background at once: a child drawn there before the
    // next update (a dialog's panel put in at once) would keep the new surface's white round it.
    if (width > surface.right) {
        const gm_2d_rect_type grown{0, surface.right, height, width};
        clear(&grown);
    }
    if (height > surface.bottom) {
        const gm_2d_rect_type grown{surface.bottom, 0, height, width};
        clear(&grown);
    }
    if (!resizable_) return;
    // The grow box's former place, at the old bottom right corner, is redrawn so that no stale box
    // stays inside the larger window.
    const gm_2d_rect_type grow_box{int16_t(old.bottom - VW_GROW_BOX_SIZE), int16_t(old.right - VW_GROW_BOX_SIZE),
                                   old.bottom, old.right};
    touch(&grow_box);
}

void vwc_view_window_class::show() {
    wm_window_show(platform_slot_f());
    ven_view_enclosure_class::show();
}

void vwc_view_window_class::hide() {
    wm_window_hide(platform_slot_f());
    ven_view_enclosure_class::hide();
}

void vwc_view_window_class::color_setup() {
    gm_color_foreground_set(kForeground);
    clr_window_background_set(kBackground);
}

void vwc_view_window_class::back_color_set(const gm_color_type* colour) {
    wm_window_color_background_set(platform_slot_f(), colour);
    ven_view_enclosure_class::back_color_set(colour);
}

void vwc_view_window_class::color_title_bar_set(const gm_color_type* colour) {
    wm_window_color_title_bar_set(platform_slot_f(), colour);
}

void vwc_view_window_class::activate() {
    if (active_get_f()) return;
    ven_view_enclosure_class::activate();
    grow_box_draw();
    cm_commands_enable_handle();
}

void vwc_view_window_class::deactivate() {
    if (!active_get_f()) return;
    ven_view_enclosure_class::deactivate();
    grow_box_draw();
}

bool vwc_view_window_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    // Three takers in fixed order: the tab dialog, the view tree, then the command keys. The first
    // to accept the key ends the search, so a key used by an item never runs a command.
    if (ev_view_window_services.get().tab_dialog_key_f(uint8_t(character), uint16_t(modifiers))) return true;
    if (ven_view_enclosure_class::key(character, key_code, modifiers, time)) return true;
    return ckd_command_key_dispatch_f(char(character), key_code, modifiers, time);
}

void vwc_view_window_class::center_on_screen() {
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    const hs_rect r{bounds.top, bounds.left, bounds.bottom, bounds.right};
    int16_t left = 0, top = 0;
    mu_find_left_top_for_centered_rect(&r, &left, &top);
    // Placed slightly below the computed centre: a top of 100 becomes 110. The platform window is
    // moved directly, so the moved() hook is not called.
    wm_window_move(platform_slot_f(), left, int16_t(top + kCentreDrop));
}

void vwc_view_window_class::screen_rect_get(gm_2d_rect_type* rect) {
    wm_window_screen_rect_get(platform_slot_f(), rect);
}

void vwc_view_window_class::title_set(const char* title) {
    wm_window_title_set(platform_slot_f(), title);
    // The stored title is cut to VW_TITLE_SIZE - 1 characters, while the platform gets it whole.
    // strncpy does not end a title that fills its limit, hence the explicit zero. The title must
    // not be null; init_view_window() passes an empty one instead.
    std::strncpy(title_, title, VW_TITLE_SIZE - 1);
    title_[VW_TITLE_SIZE - 1] = 0;
}

// Copies the full VW_TITLE_SIZE bytes whatever the title's length, so the buffer must be at least
// that large.
void vwc_view_window_class::title_get(char* buffer) const { std::memcpy(buffer, title_, VW_TITLE_SIZE); }

// ---- saved state ----

bool vwc_view_window_class::save_e(DT_DATA_HNDL record) {
    DT_DATA_HNDL user = dt_data_element_add_if_not_found_f(record, DT_DATA_KIND_WINDOW_USER_RECT);
    if (user_rect_fits_f(user)) {
        gm_2d_rect_type zoom{};
        wm_window_user_rect_get(platform_slot_f(), &zoom);
        std::memcpy(reinterpret_cast<char*>(*user) + DT_DATA_HEADER_SIZE, &zoom, sizeof zoom);
    }
    // On an error the children are not saved, and true reports the failure.
    if (em_error_occurred_f()) return true;
    return ven_view_enclosure_class::save_e(record);
}

bool vwc_view_window_class::restore_e(DT_DATA_HNDL record) {
    // A record without the rectangle is no error: the platform window keeps the one it has.
    DT_DATA_HNDL user = dt_data_field_hndl_get_f(record, DT_DATA_KIND_WINDOW_USER_RECT);
    if (user_rect_fits_f(user)) {
        gm_2d_rect_type zoom{};
        std::memcpy(&zoom, reinterpret_cast<const char*>(*user) + DT_DATA_HEADER_SIZE, sizeof zoom);
        wm_window_user_rect_set(platform_slot_f(), &zoom);
    }
    return ven_view_enclosure_class::restore_e(record);
}

// ---- order and layers ----

void vwc_view_window_class::bring_to_front() {
    // Walks the windows from the front and stops at the first whose layer is not below this one's.
    // For layer 2 and windows in layers 1, 1, 2, the first two are passed over and this one goes
    // ahead of the third.
    const int16_t own = platform_slot_f();
    int16_t slot = wm_window_next_get_f(-1);
    // The count bounds the walk should the platform's chain not end.
    for (int32_t walked = 0; slot != -1 && walked < VW_WINDOW_WALK_LIMIT; ++walked, slot = wm_window_next_get_f(slot)) {
        vwc_view_window_class* window = vw_view_window_obj_get_f(wm_view_window_id_get_f(slot));
        if (!window || window->layer_ < layer_) continue;
        if (window != this) {
            wm_window_select(own, slot);
        } else {
            // Already in place: the system's windows go behind it (behind the front document
            // window for a floating one).
            const int32_t document_window =
                layer_ == VW_LAYER_DOCUMENT ? -1 : vw_view_window_find_layer_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT);
            vwc_view_window_class* behind = vw_view_window_obj_get_f(document_window);
            wm_window_das_behind_move(behind ? behind->platform_slot_f() : own);
        }
        vw_view_window_layer_maintain();
        return;
    }
    // No window of this layer or a higher one was met, so there is none to go ahead of.
    wm_window_select(own, -1);
    vw_view_window_layer_maintain();
}

void vwc_view_window_class::select() {
    // An explicit selection overrides hiding by kind.
    kind_hidden_ = false;
    show();
    bring_to_front();
}

// ---- modal use ----

void vwc_view_window_class::modal_end(int32_t result) {
    // Only stores the result and hides the window; the loop in modal_handle_f() ends because the
    // window is no longer visible.
    modal_result_ = result;
    hide();
}

int32_t vwc_view_window_class::modal_handle_f() {
    const int32_t id = id_get_f();
    const auto still_here = [&] { return vw_view_window_obj_get_f(id) == this; };
    show();
    current_view_push_set();
    // A local copy, refreshed after each turn, so that there is still a result to return when a
    // turn destroys the window.
    int32_t result = modal_result_;
    uint32_t idle = 0;
    bool escaped = false;
    // A turn may close the window: it is looked up again after every one.
    while (still_here() && visable_get_f()) {
        const bool more_input = ev_event_modal_turn_f(&idle);
        if (em_error_occurred_f()) em_error_display();
        // Cleared each turn so that one failed action does not make later ones look failed.
        em_error_reset();
        if (!still_here()) break;
        result = modal_result_;
        if (more_input || !visable_get_f()) continue;
        // No more input can come: answered as the user's Escape, then ended in any case.
        if (!escaped) {
            escaped = true;
            key(kEscape, kEscapeKeyCode, 0, ut_ticks_get_f());
        } else {
            modal_end(modal_result_);
        }
    }
    if (still_here()) result = modal_result_;
    current_view_pop();
    return result;
}

int32_t vwc_view_window_class::modal_run_f() {
    // modal_handle_f() leaves the window hidden but alive, so its caller can still read the
    // controls; here it is disposed of too, unless a turn already did so.
    const int32_t id = id_get_f();
    const int32_t result = modal_handle_f();
    if (vw_view_window_obj_get_f(id) == this) dispose();
    return result;
}

// ---- files ----

bool vwc_view_window_class::file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* file) {
    if (document_id_ != -1) return dc_document_file_identifier_get_f(document_id_, file);
    fmi_file_identifier_null_set(file);
    return false;
}

bool vwc_view_window_class::file_identifier_any_get_f(FM_FILE_IDENTIFIER_TYPE* file) {
    if (file_identifier_get_f(file)) return true;
    fmi_file_identifier_null_set(file);
    if (document_id_ == -1) return false;
    // A window with a document answers true here even when the document's own answer is false;
    // false is left for windows without one.
    dc_document_file_identifier_get_f(document_id_, file);
    return true;
}

// ---- hooks ----

void vwc_view_window_class::move(int16_t h, int16_t v) {
    wm_window_move(platform_slot_f(), h, v);
    // The hook runs after the platform window has its new place.
    moved();
}

void vwc_view_window_class::moved() {}

int32_t vwc_view_window_class::selection_size_get_f() { return 0; }

void vwc_view_window_class::selection_changed() {}

void vwc_view_window_class::size_limits_get_f(int16_t* min_width, int16_t* min_height, int16_t* max_width,
                                              int16_t* max_height) {
    *min_width = min_width_;
    *min_height = min_height_;
    *max_width = max_width_;
    *max_height = max_height_;
}

void vwc_view_window_class::size_limits_set(int16_t min_width, int16_t min_height, int16_t max_width,
                                            int16_t max_height) {
    // Only stores the limits; the current size is not adjusted to them.
    min_width_ = min_width;
    min_height_ = min_height;
    max_width_ = max_width;
    max_height_ = max_height;
}

int16_t vwc_view_window_class::whole_screen_item_id_get_f() { return 0; }

// ---- whole screen ----

bool vwc_view_window_class::whole_screen_start_f() {
    if (whole_screen_) return false;
    ve_view_class* view = child_find_f(whole_screen_item_id_get_f());
    const auto others_set = [&](bool shown) {
        for (int32_t i = 0; i < child_count_get_f(); ++i)
            if (ve_view_class* child = child_get_f(i); child && child != view) shown ? child->show() : child->hide();
    };
    // Set before the window is hidden and resized, so code reached from those steps already sees
    // the mode; it is taken back if the screen is refused.
    whole_screen_ = true;
    others_set(false);
    hide();
    // Serves twice: as input for taking the screen and as the place whole_screen_end() returns to.
    screen_rect_get(&saved_screen_rect_);
    gm_2d_rect_type screen{};
    if (view) view->current_view_push_set();
    const bool taken = ut_full_screen_start_f(&saved_screen_rect_, &screen);
    if (view) current_view_pop();
    if (!taken) {
        // The screen could not be had: the window stays as it was.
        others_set(true);
        show();
        whole_screen_ = false;
        return false;
    }
    move(screen.left, screen.top);
    // A 1920 by 1080 screen gives a window of 1936 by 1096, whose last 16 pixels each way fall
    // outside.
    size_set(int16_t(screen.right - screen.left + kWholeScreenOverlap),
             int16_t(screen.bottom - screen.top + kWholeScreenOverlap));
    resize();
    if (view) {
        // Saved before the change so that whole_screen_end() can put it back. The view gives up
        // the same 16 pixels at the right and bottom, which keeps it within the visible part.
        view->bound_relative_get(&saved_whole_screen_relative_);
        view->bound_relative_change(0, 0, -kWholeScreenOverlap, -kWholeScreenOverlap);
    }
    select();
    untouch(nullptr);
    // Calls the enclosure's version directly, so an override of clear() does not run here.
    ven_view_enclosure_class::clear(nullptr);
    for (int16_t kind : kKindsHiddenInWholeScreen) vw_view_windows_hide(kind);
    return true;
}

void vwc_view_window_class::whole_screen_end() {
    if (!whole_screen_) return;
    ve_view_class* view = child_find_f(whole_screen_item_id_get_f());
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i); child && child != view) child->show();
    // The screen is given back before the window returns to its saved place and size.
    ut_full_screen_end();
    hide();
    move(saved_screen_rect_.left, saved_screen_rect_.top);
    size_set(int16_t(saved_screen_rect_.right - saved_screen_rect_.left),
             int16_t(saved_screen_rect_.bottom - saved_screen_rect_.top));
    back_color_set(nullptr);
    resize();
    if (view) {
        const gm_2d_rect_type& r = saved_whole_screen_relative_;
        view->bound_relative_change(r.top, r.left, r.bottom, r.right);
    }
    // Set before select(), because bring_to_front() finds the window's place from its layer.
    layer_ = VW_LAYER_DOCUMENT;
    vw_view_window_send_behind(id_get_f(), -1);
    select();
    vw_view_window_layer_maintain();
    for (int16_t kind : kKindsHiddenInWholeScreen) vw_view_windows_show(kind);
    // Cleared last, so the steps above still run as part of whole screen mode.
    whole_screen_ = false;
}
