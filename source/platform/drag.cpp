/*
 * Turns a drag into calls on the installed window operations: tracking messages become enter,
 * track and leave calls, and a drop becomes a walk over the drag's items and their flavours. The
 * same walk runs dry to ask whether a window would take the drag, and for real to deliver it. A
 * drop from outside is packed into a drag on the stack, tracked, tested and, if accepted, received
 * in one call. Operations are addressed by the host window's reference value, while geometry comes
 * from the host window itself.
 */
#include "platform/drag.h"

#include <filesystem>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"

namespace {

constexpr int16_t kHiliteThickness = 2;

bool yes_window(int32_t) { return true; }
bool no_data(int32_t, DragRef, gm_2d_point_type, int32_t) { return false; }
bool no_error(int32_t, DragRef, gm_2d_point_type) { return false; }
bool no_data_receive(int32_t, DragRef, gm_2d_point_type, int32_t, const char*, int32_t) { return false; }
bool no_file(int32_t, DragRef, gm_2d_point_type, const char*) { return false; }
void no_enter(int32_t, DragRef) {}
void no_track(int32_t, DragRef, gm_2d_point_type) {}

// The initialisers are positional and several slots share a signature, so a swapped pair would
// still compile. With these defaults every window counts as live but accepts nothing.
constexpr DRG_WINDOW_DRAG_OPERATIONS kDragDefaults{yes_window, no_data, no_error, no_error, no_data_receive,
                                                   no_file,    no_file, no_enter, no_track, no_enter};

// The drag's mouse in the window's content coordinates.
gm_2d_point_type drag_local_point(int32_t host_window, DragRef drag) {
    // Mouse and content rectangle are both global, so subtracting the top left corner gives the
    // local point: a mouse at v 120, h 80 over content at top 100, left 50 becomes v 20, h 30.
    hs_rect content{};
    hs_window_content_rect_get(host_window, &content);
    return {int16_t(drag->mouse.v - content.top), int16_t(drag->mouse.h - content.left)};
}

// The file a dropped path names, links followed to the end; empty when it cannot be found.
std::string resolved(const std::vector<char>& data) {
    // The error code overload reports a missing file through ec instead of throwing.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(std::string(data.begin(), data.end()), ec);
    return ec ? std::string() : target.string();
}

// XOR drawing makes a second call with the same rectangle in the same port erase the first. Pen
// size and mode are then set to 1 and copy, not to what the caller had.
void hilite_frame(const gm_2d_rect_type& rect) {
    gm_mode_set(GM_MODE_XOR);
    gm_line_size_set(kHiliteThickness, kHiliteThickness);
    gm_2d_rect_frame(&rect);
    gm_line_size_set(1, 1);
    gm_mode_set(GM_MODE_COPY);
}

} // namespace

// Constant initialisation puts the defaults in place before any dynamic initialiser runs.
constinit hk_hook_table<DRG_WINDOW_DRAG_OPERATIONS> drg_window_drag_operations{kDragDefaults};

bool drg_drag_enabled_f() { return true; }

// True means an error is pending, not that the call succeeded.
bool drg_drag_initialize_e() { return em_error_occurred_f(); }

int16_t drg_tracking_handler(int16_t message, int32_t host_window, int32_t refcon, DragRef drag) {
    if (!drag || !hs_window_exists_f(host_window) || !drg_window_drag_operations.get().window_live_f(refcon)) return 0;
    switch (message) {
    case DRG_TRACKING_ENTER_WINDOW: drg_window_drag_operations.get().drag_tracking_enter(refcon, drag); break;
    case DRG_TRACKING_IN_WINDOW:
        if (drag->left_sender)
            drg_window_drag_operations.get().drag_track(refcon, drag, drag_local_point(host_window, drag));
        break;
    case DRG_TRACKING_LEAVE_WINDOW: drg_window_drag_operations.get().drag_tracking_leave(refcon, drag); break;
    default: break;
    }
    return 0;
}

int16_t drg_receive_handler_do(int32_t window, DragRef drag, gm_2d_point_type point, bool check_only, bool* accepted) {
    bool any = false;
    if (drag) {
        for (const auto& item : drag->items) {
            for (const auto& flavour : item) {
                // This leaves only the current item, but a pending error stops each later item at
                // its first flavour too, so nothing more is offered or received.
                if (em_error_occurred_f()) break;
                if (flavour.kind == DRG_FLAVOUR_FILE) {
                    const std::string path = resolved(flavour.data);
                    if (path.empty() ||
                        !drg_window_drag_operations.get().drag_file_acceptable_f(window, drag, point, path.c_str()))
                        continue;
                    // Set before the receive call, so a file that was acceptable counts even if
                    // receiving it then fails.
                    any = true;
                    if (!check_only)
                        drg_window_drag_operations.get().drag_file_receive_e(window, drag, point, path.c_str());
                    continue;
                }
                if (!drg_window_drag_operations.get().drag_data_acceptable_f(window, drag, point, flavour.kind))
                    continue;
                // The walk goes on to the item's next flavour: an item with two acceptable
                // flavours is received twice, once for each.
                any = true;
                if (!check_only)
                    drg_window_drag_operations.get().drag_data_receive_kind_e(
                        window, drag, point, flavour.kind, flavour.data.data(), int32_t(flavour.data.size()));
            }
        }
    }
    if (accepted) *accepted = any;
    return 0;
}

int16_t drg_receive_handler(int32_t host_window, int32_t refcon, DragRef drag) {
    if (!drag || !hs_window_exists_f(host_window) || !drg_window_drag_operations.get().window_live_f(refcon)) return 0;
    const gm_2d_point_type point = drag_local_point(host_window, drag);
    const bool interaction = en_interaction_with_user_flag_get_f();
    // The old setting is saved first and put back at the end, so a caller that had already turned
    // interaction off keeps it off.
    en_interaction_with_user_flag_set(false);
    drg_window_drag_operations.get().drag_receive_begin_e(refcon, drag, point);
    bool accepted = false;
    const int16_t result = drg_receive_handler_do(refcon, drag, point, false, &accepted);
    drg_window_drag_operations.get().drag_receive_end_e(refcon, drag, point);
    if (result != 0) em_error_report(result, EM_MANAGER_PLATFORM);
    // An error left standing would make the next walk stop before its first flavour.
    if (em_error_occurred_f()) {
        em_error_display();
        em_error_reset();
    }
    en_interaction_with_user_flag_set(interaction);
    return result;
}

bool drg_drag_view_acceptable_f(DragRef drag, gm_2d_point_type point, int32_t window) {
    bool accepted = false;
    drg_receive_handler_do(window, drag, point, true, &accepted);
    return accepted;
}

bool drg_drag_kind_available_f(DragRef drag, int32_t flavour) {
    // No drag gives false, whereas a drag without items, or with sender-only items alone, gives
    // true.
    if (!drag) return false;
    for (const auto& item : drag->items) {
        bool sender_only = false, carries = false;
        for (const auto& f : item) {
            if (f.kind == DRG_FLAVOUR_DATA && f.sender_only) sender_only = true;
            if (f.kind == flavour) carries = true;
        }
        // Tested only after all flavours are seen, so their order in the item does not matter.
        if (sender_only) continue;
        if (!carries) return false;
    }
    return true;
}

void drg_drag_hilite_show(DragRef drag, const gm_2d_rect_type* rect) {
    if (!drag || !rect) return;
    // The old frame must go before its rectangle is overwritten, or it could no longer be erased.
    if (drag->hilite_shown) drg_drag_hilite_hide(drag);
    drag->hilite = *rect;
    drag->hilite_shown = true;
    hilite_frame(drag->hilite);
}

void drg_drag_hilite_hide(DragRef drag) {
    if (!drag || !drag->hilite_shown) return;
    // Uses the stored rectangle, so the port that was current when it was shown must be current
    // again.
    hilite_frame(drag->hilite);
    drag->hilite_shown = false;
}

bool drg_drop_receive_e(const std::vector<std::string>& paths, const std::string& utf8_text, gm_2d_point_type where) {
    DRG_DRAG_TYPE drag;
    drag.mouse = where;
    for (const std::string& path : paths)
        drag.items.push_back({{DRG_FLAVOUR_FILE, std::vector<char>(path.begin(), path.end())}});
    // Empty text adds no item; with no paths either, the walk finds nothing and the drop is
    // refused.
    if (!utf8_text.empty()) {
        const std::string mac = hr_utf8_to_mac_roman(utf8_text);
        drag.items.push_back({{DRG_FLAVOUR_TEXT, std::vector<char>(mac.begin(), mac.end())}});
    }
    int32_t host_window = 0;
    if (hs_window_find_f(hs_point{where.v, where.h}, &host_window) != HS_IN_CONTENT || !host_window) return false;
    const int32_t refcon = hs_window_refcon_get_f(host_window);
    if (!drg_window_drag_operations.get().window_live_f(refcon)) return false;
    drg_tracking_handler(DRG_TRACKING_ENTER_HANDLER, host_window, refcon, &drag);
    drg_tracking_handler(DRG_TRACKING_ENTER_WINDOW, host_window, refcon, &drag);
    drg_tracking_handler(DRG_TRACKING_IN_WINDOW, host_window, refcon, &drag);
    // The dry run comes before the leave message, while the window still counts as entered, and
    // its answer is what the caller gets, whatever happens in the receive below.
    const bool accepted = drg_drag_view_acceptable_f(&drag, drag_local_point(host_window, &drag), refcon);
    drg_tracking_handler(DRG_TRACKING_LEAVE_WINDOW, host_window, refcon, &drag);
    drg_tracking_handler(DRG_TRACKING_LEAVE_HANDLER, host_window, refcon, &drag);
    if (accepted) drg_receive_handler(host_window, refcon, &drag);
    return accepted;
}
