// Window slots over the host screen's windows: creation by style with placement on the
// screen, ordering, highlighting, the port stack and the frame's mouse tracking.
#include "platform/window.h"

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/events/events.h"
#include "host/gfx2d/look_painter.h"
#include "platform/menu.h"
#include "platform/off_screen.h"
#include "platform/text_edit.h"
#include "platform/window_internal.h"

// Keeps a fixed table of window slots, each pairing a host window with the drawing port made over
// its content surface, and turns calls on slot numbers into calls on the host. Nearly every call
// looks its slot up through wm_window_ptr_get_f, and a slot with no open window gives null, so
// such a call leaves the windows alone. A resize makes a new port, and the port stack, the current
// port and the text records are then pointed at it. Dragging and growing run through one mouse
// loop that calls back on each move. wm_initialize has to come before any creation.
WM_WINDOW_TYPE* wm_window_storage_array = nullptr;
// An entry holds either a port to go back to, with slot -1, or a slot whose port is looked up when
// the entry is popped.
WM_WINDOW_STACK_ENTRY wm_window_stack[WM_WINDOW_STACK_SIZE] = {};
// Index of the top entry, -1 when empty. It may run past the end of the array: pushes that find no
// room are still counted, so that their pops stay paired.
int16_t wm_window_stack_top = -1;

namespace {

constexpr int16_t MIN_SIDE = 1;
constexpr int16_t OFF_SCREEN_MARGIN = 4; // where a window with no visible title bar is put
constexpr int16_t WIDTH_SLACK = 50;      // how much wider than the screen a window may be
constexpr int16_t DRAG_MARGIN = 4;       // the mouse is kept this far inside the screen when dragging

struct style_entry {
    int16_t style;
    int16_t definition;
    hs_frame_kind frame;
    uint16_t boxes;
};
constexpr style_entry STYLES[] = {
    {WM_STYLE_DOCUMENT_GROW, 1025, HS_FRAME_DOCUMENT, HS_BOX_CLOSE | HS_BOX_GROW},
    {WM_STYLE_MODAL, 1042, HS_FRAME_MODAL, 0},
    {WM_STYLE_PLAIN, 1040, HS_FRAME_PLAIN, 0},
    {WM_STYLE_SHADOWED, 1041, HS_FRAME_SHADOWED, 0},
    {WM_STYLE_DOCUMENT, 1024, HS_FRAME_DOCUMENT, HS_BOX_CLOSE},
    {WM_STYLE_MOVABLE_MODAL, 1043, HS_FRAME_MOVABLE_MODAL, 0},
    {WM_STYLE_DOCUMENT_ZOOM_GROW, 1031, HS_FRAME_DOCUMENT, HS_BOX_CLOSE | HS_BOX_ZOOM | HS_BOX_GROW},
    {WM_STYLE_FLOATING_GROW, 1059, HS_FRAME_FLOATING, HS_BOX_CLOSE | HS_BOX_GROW},
    {WM_STYLE_FLOATING, 1057, HS_FRAME_FLOATING, HS_BOX_CLOSE},
    {WM_STYLE_FLOATING_ZOOM, 1069, HS_FRAME_FLOATING, HS_BOX_CLOSE | HS_BOX_ZOOM},
};
// A style outside the table is a document window with a close box.
constexpr style_entry OTHER_STYLE = {-1, -1, HS_FRAME_DOCUMENT, HS_BOX_CLOSE};

// The fallback carries style -1, which lets a caller tell it from a table entry by comparing the
// style it asked for.
const style_entry& style_find(int16_t style) {
    for (const style_entry& e : STYLES)
        if (e.style == style) return e;
    return OTHER_STYLE;
}

hs_rect window_to_hs(const gm_2d_rect_type& r) { return {r.top, r.left, r.bottom, r.right}; }
gm_2d_rect_type from_hs(const hs_rect& r) { return {r.top, r.left, r.bottom, r.right}; }

// Shared edges count as inside, so a rectangle is inside itself.
bool rect_inside(const gm_2d_rect_type& inner, const gm_2d_rect_type& outer) {
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// The content rectangle moved and cut so that its title bar is on a screen and it fits the
// placement bounds.
gm_2d_rect_type placed_rect(gm_2d_rect_type r) {
    hs_rect screen{}, available{};
    hs_screen_rect_get(&screen);
    hs_screen_available_rect_get(&available);
    const gm_2d_rect_type desktop = from_hs(screen), avail = from_hs(available);
    // A rectangle wholly within the available area is held to that area; one that already reaches
    // outside it is held only to the full screen.
    const gm_2d_rect_type bounds = rect_inside(r, avail) ? avail : desktop;
    const gm_2d_rect_type title{int16_t(r.top - WM_TITLE_BAR_HEIGHT), r.left, r.top, r.right};
    gm_2d_rect_type common{};
    if (!gm_2d_rect_intersect(&title, &desktop, &common)) {
        // Kept because the next step changes r.top, while the choice of side below depends on
        // where the window was asked for.
        const int16_t original_top = r.top;
        // The title bar then starts at 0: the content's top becomes exactly the title bar's
        // height.
        gm_2d_rect_offset(&r, 0, int16_t(WM_TITLE_BAR_HEIGHT - r.top));
        if (r.left > avail.right && original_top > avail.top + 2)
            gm_2d_rect_offset(&r, int16_t(avail.right + OFF_SCREEN_MARGIN - r.right), 0);
        else
            gm_2d_rect_offset(&r, int16_t(OFF_SCREEN_MARGIN - r.left), 0);
    }
    const int16_t bounds_height = int16_t(bounds.bottom - bounds.top),
                  bounds_width = int16_t(bounds.right - bounds.left);
    // The title bar counts towards the height, so in bounds 600 high the content gets at most 600
    // less the title bar.
    if (r.bottom - r.top + WM_TITLE_BAR_HEIGHT > bounds_height)
        r.bottom = int16_t(r.top + bounds_height - WM_TITLE_BAR_HEIGHT);
    // The slack only decides whether to cut; the cut goes to the full bounds width. In bounds 800
    // wide, a window of 850 stays as it is and one of 851 becomes 800.
    if (r.right - r.left - WIDTH_SLACK > bounds_width) r.right = int16_t(r.left + bounds_width);
    // Comes after the height was cut, so a window pushed down here still ends within the bounds.
    if (r.top < bounds.top + WM_TITLE_BAR_HEIGHT)
        gm_2d_rect_offset(&r, 0, int16_t(bounds.top + WM_TITLE_BAR_HEIGHT - r.top));
    // An empty or inverted rectangle ends up one pixel high, and the next line does the same for
    // the width.
    r.bottom = std::max<int16_t>(r.bottom, int16_t(r.top + MIN_SIDE));
    r.right = std::max<int16_t>(r.right, int16_t(r.left + MIN_SIDE));
    return r;
}

// Makes the window's port over its current content surface (anew after a resize), keeping
// the port stack and the current port pointing at it.
bool window_port_refresh(WM_WINDOW_TYPE& w) {
    hg_port* old = w.port;
    hg_port* made = wm_host_window_port_create_f(w.host_window);
    // The new port is made before anything is changed, so on failure w.port and all that points at
    // it stay as they were.
    if (!made) return false;
    w.port = made;
    // A window being created has no old port, and then there is nothing to point elsewhere.
    if (old) {
        if (hg_current_port_get() == old) hg_current_port_set(made);
        for (WM_WINDOW_STACK_ENTRY& e : wm_window_stack)
            if (e.port == old) e.port = made;
        te_text_edits_port_replace(old, made);
        // Disposed last: the current port, the stack entries and the text records hold plain
        // pointers to the old port until the lines above have replaced them.
        hg_port_dispose(old);
    }
    return true;
}

void port_origin_update(const WM_WINDOW_TYPE& w) {
    hs_rect content{};
    hs_window_content_rect_get(w.host_window, &content);
    hg_port_global_origin_set(w.port, content.left, content.top);
}

// The port a window stands for: its off-screen port while it is drawn off screen.
hg_port* window_port(int16_t slot) {
    WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return nullptr;
    hg_port* off = os_off_screen_port_get_f(w->port);
    return off ? off : w->port;
}

// Resizes the host window and renews its port; the new part is invalid.
void content_size_set(WM_WINDOW_TYPE& w, int32_t width, int32_t height) {
    // A true result means the host refused the size; the window then keeps its port. Sides below 1
    // are raised to 1 first.
    if (hs_window_size_set_e(w.host_window, std::max<int32_t>(width, MIN_SIDE), std::max<int32_t>(height, MIN_SIDE)))
        return;
    if (window_port_refresh(w)) port_origin_update(w);
}

// A move keeps the port and renews only its global origin, whereas a resize needs a whole new
// port.
void content_move(WM_WINDOW_TYPE& w, int16_t left, int16_t top) {
    hs_window_move(w.host_window, left, top);
    port_origin_update(w);
}

// Read from the host each time, in screen coordinates; no copy is kept that could fall behind a
// move or resize.
gm_2d_rect_type content_rect(const WM_WINDOW_TYPE& w) {
    hs_rect r{};
    hs_window_content_rect_get(w.host_window, &r);
    return from_hs(r);
}

// The slot window in front of `host` in the window list (plain windows only), 0 when none.
int32_t host_before(int32_t host) {
    // Follows the walk from the front one step behind. The result is 0 both when host comes first
    // and when it is not in the list, and wm_window_select treats the two alike.
    int32_t before = 0;
    for (int32_t w = hs_window_next_f(0); w != 0; w = hs_window_next_f(w)) {
        if (hs_window_overlay_f(w)) continue;
        if (w == host) return before;
        before = w;
    }
    return 0;
}

// The front visible window that is not a floating window; 0 when none.
int32_t front_non_floating_f() {
    for (int32_t w = hs_window_next_f(0); w != 0; w = hs_window_next_f(w))
        if (hs_window_visible_f(w) && !hs_window_overlay_f(w) && hs_window_frame_get_f(w) != HS_FRAME_FLOATING)
            return w;
    return 0;
}

} // namespace

// The caller owns the port and has to dispose of it. Null comes back when the window has no
// content surface or no port can be made. With content at left 100, top 50, the port's global
// origin is h 100, v 50.
hg_port* wm_host_window_port_create_f(int32_t host_window) {
    const hs_surface* content = hs_window_content_surface_get_f(host_window);
    if (!content) return nullptr;
    const hg_surface surface{content->width, content->height, content->stride, content->pixels};
    hg_port* port = hg_port_create(&surface, 0, 0);
    if (!port) return nullptr;
    hs_rect r{};
    hs_window_content_rect_get(host_window, &r);
    hg_port_global_origin_set(port, r.left, r.top);
    return port;
}

// Both outs are written without a check, so neither may be null. A style outside the table gives
// the fallback's frame and boxes.
void wm_style_frame_get(int16_t style, hs_frame_kind* frame, uint16_t* boxes) {
    const style_entry& e = style_find(style);
    *frame = e.frame;
    *boxes = e.boxes;
}

bool wm_nobody_to_answer_f() { return hs_headless_unattended_f() || he_terminated_f(); }

// Idle time ends the input only on the headless backend; on any other backend a user may hold the
// mouse still as long as they like.
bool wm_input_ended_f(uint32_t idle_ticks) {
    return wm_nobody_to_answer_f() ||
           (hs_screen_backend_get_f() == HS_BACKEND_HEADLESS && idle_ticks >= WM_HEADLESS_IDLE_LIMIT);
}

// Follows the mouse until the button is up and returns the last point seen. Each round waits for a
// mouse-up or system event, and moved is called only when the point has changed, which includes a
// release at a new place. A null moved just waits for the release.
hs_point wm_mouse_track(hs_point start, void (*moved)(hs_point at, void* data), void* data) {
    hs_point at = start;
    uint32_t idle = 0;
    for (;;) {
        // A one-pixel box around the last point, so that leaving that pixel is what counts as a
        // move.
        const hs_rect box{at.v, at.h, int16_t(at.v + 1), int16_t(at.h + 1)};
        const uint32_t before = hs_ticks_f();
        EventRecord event{};
        if (he_event_next_wait_f(HE_M_UP_MASK | HE_OS_MASK, &event, WM_TRACK_WAIT_TICKS, &box)) {
            // Any event restarts the idle count, even one that is skipped below.
            idle = 0;
            const bool moved_event =
                event.what == HE_OS_EVT && (event.message >> HE_OS_EVT_MESSAGE_SHIFT) == HE_MOUSE_MOVED_MESSAGE;
            // System events come in several kinds, told apart by the high bits of the message;
            // those other than mouse-moved are passed over.
            if (event.what != HE_MOUSE_UP && !moved_event) continue;
            if (event.where.v != at.v || event.where.h != at.h) {
                at = event.where;
                if (moved) moved(at, data);
            }
            if (event.what == HE_MOUSE_UP) return at;
            continue;
        }
        // The wait ran out with no event. Asking for the button itself ends the loop even if the
        // release never arrives as an event.
        if (!he_button_f()) return at;
        // Adds the ticks really spent waiting, since a wait may return before its full time.
        idle += hs_ticks_f() - before;
        // Ends the tracking with the button still down, or a run with nobody at the mouse would
        // loop for ever.
        if (wm_input_ended_f(idle) || he_quit_requested_f()) return at;
    }
}

// Returns true on failure. A second call keeps the slots and their windows but empties the port
// stack.
bool wm_initialize() {
    if (!wm_window_storage_array) {
        // The memory must be cleared: a host_window of 0 is what marks a slot as free.
        wm_window_storage_array = reinterpret_cast<WM_WINDOW_TYPE*>(
            mm_pointer_create_clear_f(int32_t(sizeof(WM_WINDOW_TYPE) * WM_WINDOW_COUNT)));
        if (!wm_window_storage_array) {
            em_error_report(WM_ERROR_NO_MEMORY, EM_MANAGER_WINDOW);
            return true;
        }
    }
    wm_window_stack_top = -1;
    hg_look_window_frames_install();
    return false;
}

void wm_cleanup() {
    if (!wm_window_storage_array) return;
    // The windows go first, since disposing of them reads the slots that the next line frees.
    for (int16_t slot = 0; slot < WM_WINDOW_COUNT; ++slot) wm_window_dispose(slot);
    mm_pointer_dispose(reinterpret_cast<char*>(wm_window_storage_array));
    wm_window_storage_array = nullptr;
    wm_window_stack_top = -1;
}

int16_t wm_window_definition_get_f(int16_t style) {
    const style_entry& e = style_find(style);
    // The comparison sorts out the fallback: WM_STYLE_MODAL gives 1042, while a style outside the
    // table comes back unchanged.
    return e.style == style ? e.definition : style;
}

int16_t wm_window_create_f(const gm_2d_rect_type* content, const char* title, uint8_t visible, int16_t style,
                           int32_t view_window_id, int16_t) {
    if (!wm_window_storage_array || !content) {
        em_error_report(WM_ERROR_CREATE, EM_MANAGER_WINDOW);
        return -1;
    }
    // The lowest free slot is taken, so the number of a closed window is soon used again; a slot
    // number kept after closing may come to mean another window.
    int16_t slot = 0;
    while (slot < WM_WINDOW_COUNT && wm_window_storage_array[slot].host_window != 0) ++slot;
    if (slot == WM_WINDOW_COUNT) {
        em_error_report(WM_ERROR_NO_SLOT, EM_MANAGER_WINDOW);
        return -1;
    }
    const style_entry& kind = style_find(style);
    const gm_2d_rect_type placed = placed_rect(*content);
    hg_port* saved_port = hg_current_port_get();
    const int32_t host =
        hs_window_create_f(window_to_hs(placed), kind.frame, kind.boxes, visible ? HS_WINDOW_VISIBLE : 0);
    WM_WINDOW_TYPE& w = wm_window_storage_array[slot];
    // Filled in before the port is made, because window_port_refresh reads host_window from it and
    // takes the null port to mean that there is no old one to replace.
    w = WM_WINDOW_TYPE{host, nullptr, style, wm_window_definition_get_f(style), placed, false, {}, {}};
    if (host == 0 || !window_port_refresh(w)) {
        if (host != 0) hs_window_dispose(host);
        // Clearing the record frees the slot again, so a failed creation uses none up.
        w = WM_WINDOW_TYPE{};
        em_error_report(WM_ERROR_CREATE, EM_MANAGER_WINDOW);
        return -1;
    }
    // The host window itself carries the view's id; wm_view_window_id_get_f reads it back from
    // there.
    hs_window_refcon_set(host, view_window_id);
    hs_window_title_set(host, title ? title : "");
    mn_window_menu_build();
    hg_current_port_set(saved_port);
    return slot;
}

void wm_window_dispose(int16_t slot) {
    WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return;
    // Cleared before the port is disposed of, so that a later pop cannot make a dead port current.
    // Such a pop sets no current port instead.
    for (WM_WINDOW_STACK_ENTRY& e : wm_window_stack) {
        if (e.slot == slot) e.slot = -1;
        if (e.port == w->port) e.port = nullptr;
    }
    if (hg_current_port_get() == w->port) hg_current_port_set(nullptr);
    hg_port_dispose(w->port);
    hs_window_dispose(w->host_window);
    *w = WM_WINDOW_TYPE{};
    mn_window_menu_build();
}

// The pointer is good only while the window is open: the slot is cleared on disposal and may then
// be filled by another window.
wm_window_ptr wm_window_ptr_get_f(int16_t slot) {
    if (!wm_window_storage_array || slot < 0 || slot >= WM_WINDOW_COUNT) return nullptr;
    WM_WINDOW_TYPE& w = wm_window_storage_array[slot];
    return w.host_window != 0 ? &w : nullptr;
}

int32_t wm_view_window_id_get_f(int16_t slot) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    return w ? hs_window_refcon_get_f(w->host_window) : -1;
}

int16_t wm_window_slot_of_host_f(int32_t host_window) {
    // Host 0 has to be refused here, because free slots hold 0 and the first of them would match.
    if (!wm_window_storage_array || host_window == 0) return -1;
    for (int16_t slot = 0; slot < WM_WINDOW_COUNT; ++slot)
        if (wm_window_storage_array[slot].host_window == host_window) return slot;
    return -1;
}

// Walks the slot windows from front to back: -1 starts at the front, and -1 comes back at the end.
// Since the next window is found from the given one, a loop that closes windows must ask for the
// next before closing; a closed slot also gives -1.
int16_t wm_window_next_get_f(int16_t slot) {
    int32_t host = 0;
    if (slot != -1) {
        const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
        if (!w) return -1;
        host = w->host_window;
    }
    for (int32_t next = hs_window_next_f(host); next != 0; next = hs_window_next_f(next)) {
        // Host windows that belong to no slot are stepped over.
        const int16_t found = wm_window_slot_of_host_f(next);
        if (found >= 0) return found;
    }
    return -1;
}

void wm_window_show(int16_t slot) {
    if (const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot); w && !hs_window_visible_f(w->host_window))
        hs_window_show(w->host_window);
    mn_window_menu_build();
}

void wm_window_hide(int16_t slot) {
    if (const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot)) hs_window_hide(w->host_window);
    mn_window_menu_build();
}

void wm_window_title_set(int16_t slot, const char* title) {
    if (const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot)) {
        const char* text = title ? title : "";
        // An unchanged title is not sent to the host again.
        if (std::strcmp(hs_window_title_get_f(w->host_window), text) != 0) hs_window_title_set(w->host_window, text);
    }
    mn_window_menu_build();
}

bool wm_window_visible_f(int16_t slot) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    return w && hs_window_visible_f(w->host_window);
}

void wm_window_select(int16_t slot, int16_t in_front_of) {
    WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return;
    const int32_t front = hs_window_front_f();
    const WM_WINDOW_TYPE* other = wm_window_ptr_get_f(in_front_of);
    // Here -1 is a request of its own and not a slot; any other number without an open window
    // falls through to the last case, which puts the window second from the front.
    if (in_front_of == -1) {
        hs_window_send_behind(w->host_window, 0);
        hs_window_hilite_set(w->host_window, true);
    } else if (other && other->host_window == front) {
        // When the window is already in front, its highlight is not switched off just to be
        // switched on again.
        if (front != w->host_window) hs_window_hilite_set(front, false);
        // Selected, it takes over from the active document window too, which a floating window
        // in front kept from being the front window.
        const int32_t active = front_non_floating_f();
        // A floating window leaves the active document window highlighted, as the two kinds are
        // highlighted apart.
        if (active != w->host_window && hs_window_frame_get_f(w->host_window) != HS_FRAME_FLOATING)
            hs_window_hilite_set(active, false);
        hs_window_bring_to_front(w->host_window);
        hs_window_hilite_set(w->host_window, true);
    } else {
        // Just in front of the other window: behind the one before it, or second from the front.
        int32_t behind = other ? host_before(other->host_window) : front;
        // With A, B, C from front to back, selecting C in front of B finds A before B and puts C
        // behind A, giving A, C, B. With none before the other window it goes to the front, and
        // when it is itself the one before, the order already fits.
        if (behind == 0)
            hs_window_bring_to_front(w->host_window);
        else if (behind != w->host_window)
            hs_window_send_behind(w->host_window, behind);
        if (other) hs_window_hilite_set(other->host_window, false);
        hs_window_hilite_set(w->host_window, true);
    }
    wm_window_das_behind_move(slot);
    mn_window_menu_build();
}

void wm_window_das_behind_move(int16_t) {}

// Leaves user_rect and zoomed alone, unlike a drag with the mouse.
void wm_window_move(int16_t slot, int16_t left, int16_t top) {
    if (WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot)) content_move(*w, left, top);
}

// A successful resize replaces the window's port, so a port pointer fetched earlier must not be
// used after this.
void wm_window_size_set(int16_t slot, int16_t width, int16_t height) {
    if (WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot)) content_size_set(*w, width, height);
}

// This is the rectangle that zooming back in returns to. Setting it does not move the window.
void wm_window_user_rect_set(int16_t slot, const gm_2d_rect_type* rect) {
    if (WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot); w && rect) w->user_rect = *rect;
}

void wm_window_user_rect_get(int16_t slot, gm_2d_rect_type* rect) {
    if (const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot); w && rect) *rect = w->user_rect;
}

// Local coordinates, starting at 0: content from top 50, left 100 to bottom 350, right 500 gives
// {0, 0, 300, 400}. A closed slot leaves the out as it was.
void wm_window_bounds_rect_get(int16_t slot, gm_2d_rect_type* rect) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w || !rect) return;
    const gm_2d_rect_type r = content_rect(*w);
    *rect = {0, 0, int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
}

void wm_window_screen_rect_get(int16_t slot, gm_2d_rect_type* rect) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (w && rect) *rect = content_rect(*w);
}

// A null rectangle marks nothing here, whereas wm_window_untouch passes a null on to the host.
void wm_window_touch(int16_t slot, const gm_2d_rect_type* rect) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w || !rect) return;
    const hs_rect r = window_to_hs(*rect);
    hs_window_invalidate(w->host_window, &r);
}

void wm_window_untouch(int16_t slot, const gm_2d_rect_type* rect) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return;
    if (!rect) {
        hs_window_validate(w->host_window, nullptr);
        return;
    }
    const hs_rect r = window_to_hs(*rect);
    hs_window_validate(w->host_window, &r);
}

// Moves the pixels, then carries the pending updates along, so that only what is really out of
// date is drawn again. With a rect from 0 to 100 and dv -10, a pending strip at 40..50 moves to
// 30..40 and the bared strip 90..100 joins it.
void wm_window_scroll_rect(int16_t slot, const gm_2d_rect_type* rect, int16_t dh, int16_t dv) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w || !w->port || !rect || (dh == 0 && dv == 0)) return;
    hg_pixels_scroll(w->port, gm_rect_to_hg(*rect), dh, dv);
    // The update region: what lay inside the rect moves with its pixels, the uncovered part joins.
    hg_region* invalid = hg_region_create();
    hg_region* area = hg_region_create();
    if (invalid && area) {
        hs_window_invalid_region_get(w->host_window, hg_region_pixman_get(invalid));
        hg_region_rect_set(area, gm_rect_to_hg(*rect));
        // Only the part inside the rect travels; updates pending elsewhere in the window stay
        // where they are.
        hg_region_intersect(invalid, area, invalid);
        hg_region_offset(invalid, dh, dv);
        hg_region* moved = hg_region_create();
        if (moved) {
            hg_region_copy(area, moved);
            hg_region_offset(moved, dh, dv);
            hg_region_difference(area, moved, moved); // the uncovered part
            hg_region_union(invalid, moved, invalid);
            hg_region_dispose(moved);
        }
        // Cuts off what the shift carried over the edge of the rect, where no pixels were moved.
        hg_region_intersect(invalid, area, invalid);
        const hs_rect whole = window_to_hs(*rect);
        // The old marks go first, since they still lie at the places from before the scroll; the
        // loop below then marks the new ones.
        hs_window_validate(w->host_window, &whole);
        int n = 0;
        // The boxes belong to the region, which therefore has to live until the loop is done.
        const pixman_box32_t* boxes = pixman_region32_rectangles(hg_region_pixman_get(invalid), &n);
        for (int i = 0; i < n; ++i) {
            const hs_rect part{int16_t(boxes[i].y1), int16_t(boxes[i].x1), int16_t(boxes[i].y2), int16_t(boxes[i].x2)};
            hs_window_invalidate(w->host_window, &part);
        }
    } else {
        // Without room for the regions the whole rect is drawn again.
        const hs_rect whole = window_to_hs(*rect);
        hs_window_invalidate(w->host_window, &whole);
    }
    hg_region_dispose(invalid);
    hg_region_dispose(area);
}

// Gives the pending update area as rectangles cut to within, leaving out boxes that do not reach
// into it. The list is empty for a closed slot or a null rectangle. Nothing is validated here, so
// the area stays pending.
std::vector<gm_2d_rect_type> wm_window_update_rects_get_f(int16_t slot, const gm_2d_rect_type* within) {
    std::vector<gm_2d_rect_type> rects;
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    hg_region* invalid = w && within ? hg_region_create() : nullptr;
    if (!invalid) return rects;
    hs_window_invalid_region_get(w->host_window, hg_region_pixman_get(invalid));
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(hg_region_pixman_get(invalid), &n);
    for (int i = 0; i < n; ++i) {
        const gm_2d_rect_type part{int16_t(boxes[i].y1), int16_t(boxes[i].x1), int16_t(boxes[i].y2),
                                   int16_t(boxes[i].x2)};
        gm_2d_rect_type inside{};
        if (gm_2d_rect_intersect(&part, within, &inside)) rects.push_back(inside);
    }
    hg_region_dispose(invalid);
    return rects;
}

// Runs draw with the window's port current and its visible region narrowed to rect, then puts both
// back. Without memory for the regions it still draws, only not narrowed.
void wm_window_update_draw(int16_t slot, const gm_2d_rect_type* rect, const std::function<void()>& draw) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w || !rect) return;
    hg_port* port = w->port;
    hg_region* saved = port ? hg_region_create() : nullptr;
    hg_region* narrowed = saved ? hg_region_create() : nullptr;
    if (narrowed) {
        hg_visible_region_get(port, saved);
        hg_region_rect_set(narrowed, gm_rect_to_hg(*rect));
        // Crossing with the old region means that the narrowing can only take away from what was
        // visible.
        hg_region_intersect(saved, narrowed, narrowed);
        hg_visible_region_set(port, narrowed);
    }
    wm_current_window_push_set(slot);
    draw();
    wm_current_window_pop();
    // Drawing may have closed the window: its port is only put back while it is the same.
    const WM_WINDOW_TYPE* after = wm_window_ptr_get_f(slot);
    // A resize during drawing also gives the window another port, and the saved region belongs to
    // the old one.
    if (narrowed && after && after->port == port) hg_visible_region_set(port, saved);
    hg_region_dispose(saved);
    hg_region_dispose(narrowed);
}

// The four fields are thicknesses and not a rectangle: top, left, bottom and right each hold the
// width of the frame on that side, all 0 for a closed slot.
void wm_window_border_thickness_get(int16_t slot, gm_2d_rect_type* rect) {
    if (!rect) return;
    *rect = {};
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return;
    hs_rect whole{}, content{};
    hs_window_whole_rect_get(w->host_window, &whole);
    hs_window_content_rect_get(w->host_window, &content);
    *rect = {int16_t(content.top - whole.top), int16_t(content.left - whole.left),
             int16_t(whole.bottom - content.bottom), int16_t(whole.right - content.right)};
    // A frame that adds nothing above the content gets fixed values instead: 22 above, 6 on the
    // left, 7 below and 7 on the right.
    if (rect->top == 0) *rect = {22, 6, 7, 7};
}

void wm_window_active_set(int16_t slot, bool active) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return;
    // Floating windows are highlighted apart from the others, as the platform's floating class
    // is: they never hold the front document window back, nor does it them.
    if (hs_window_frame_get_f(w->host_window) != HS_FRAME_FLOATING) {
        const int32_t front = front_non_floating_f();
        if (front != 0 && hs_window_hilited_f(front)) return;
    }
    const int32_t top = hs_window_front_f();
    // While a host window outside the slots is in front, the highlight is taken off even when
    // active is true.
    const bool foreign_front = top != 0 && wm_window_slot_of_host_f(top) < 0;
    hs_window_hilite_set(w->host_window, active && !foreign_front);
    mn_window_menu_build();
}

bool wm_window_active_get_f(int16_t slot) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    return w && hs_window_hilited_f(w->host_window);
}

void wm_grow_box_draw(int16_t slot) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return;
    const hg_rect bounds = hg_port_rect_get(w->port);
    hg_region* saved = hg_region_create();
    // Without a region to save the clip in, it could not be put back, so nothing is drawn.
    if (!saved) return;
    hg_clip_region_get(w->port, saved);
    // Opened to the whole port, because the caller's clip may leave out the corner where the box
    // goes.
    hg_clip_rect_set(w->port, bounds);
    const hg_rect box{int16_t(bounds.bottom - HS_GROW_BOX_SIZE), int16_t(bounds.right - HS_GROW_BOX_SIZE),
                      bounds.bottom, bounds.right};
    hg_look_grow_box(w->port, box, hs_window_hilited_f(w->host_window));
    hg_clip_region_set(w->port, saved);
    hg_region_dispose(saved);
}

void wm_window_color_set(int16_t, const gm_color_type*) {}
void wm_window_color_title_bar_set(int16_t, const gm_color_type*) {}
void wm_window_color_background_set(int16_t, const gm_color_type*) {}

// Each push that is stored or counted needs one pop. A closed slot pushes nothing at all, so a pop
// after it would take off someone else's entry.
void wm_current_window_push_set(int16_t slot) {
    if (!wm_window_ptr_get_f(slot)) return;
    ++wm_window_stack_top;
    // The stack is full: the level is counted but not stored, and the current port stays as it is.
    // The matching pop then only counts down.
    if (wm_window_stack_top >= WM_WINDOW_STACK_SIZE) return;
    wm_window_stack[wm_window_stack_top] = {hg_current_port_get(), -1};
    hg_current_port_set(window_port(slot));
}

void wm_current_window_pop() {
    if (wm_window_stack_top < 0) return;
    if (wm_window_stack_top < WM_WINDOW_STACK_SIZE) {
        const WM_WINDOW_STACK_ENTRY& e = wm_window_stack[wm_window_stack_top];
        // An entry with a slot has its port looked up now, so it follows an off-screen port begun
        // or ended since.
        hg_current_port_set(e.slot >= 0 ? window_port(e.slot) : e.port);
    }
    --wm_window_stack_top;
}

// Also rewrites the top entry, so the next pop stays with this window. After a push over port P
// and a set to slot 5, the pop makes window 5's port current and not P.
void wm_current_window_set(int16_t slot) {
    if (!wm_window_ptr_get_f(slot)) return;
    hg_current_port_set(window_port(slot));
    if (wm_window_stack_top >= 0 && wm_window_stack_top < WM_WINDOW_STACK_SIZE)
        wm_window_stack[wm_window_stack_top] = {nullptr, slot};
}

// ---- mouse in the window frame ----

hs_part wm_window_find_f(hs_point where, int16_t* slot) {
    int32_t host = 0;
    const hs_part part = hs_window_find_f(where, &host);
    const int16_t found = wm_window_slot_of_host_f(host);
    if (slot) *slot = found;
    // A host window with no slot is reported as the desk, with slot -1, unless the point is in the
    // menu bar.
    return found >= 0 ? part : (part == HS_IN_MENU_BAR ? HS_IN_MENU_BAR : HS_IN_DESK);
}

namespace {

// Fixed for the whole drag: start, origin and limit are in screen coordinates, and each move is
// reckoned from them and not from the move before, so clamped moves add up to no error.
struct drag_state {
    WM_WINDOW_TYPE* window;
    hs_point start;
    gm_2d_rect_type origin;
    hs_rect limit;
};

void drag_moved(hs_point at, void* data) {
    auto* d = static_cast<drag_state*>(data);
    // The mouse is clamped and not the window. With the window's left at 100 and a start at 150, a
    // mouse at 170 puts the left at 120.
    const int16_t h = std::clamp<int16_t>(at.h, d->limit.left, d->limit.right);
    const int16_t v = std::clamp<int16_t>(at.v, d->limit.top, d->limit.bottom);
    content_move(*d->window, int16_t(d->origin.left + h - d->start.h), int16_t(d->origin.top + v - d->start.v));
}

// In limits, left and top hold the smallest width and height, right and bottom the largest.
struct grow_state {
    WM_WINDOW_TYPE* window;
    hs_point start;
    gm_2d_rect_type origin;
    gm_2d_rect_type limits;
};

void grow_moved(hs_point at, void* data) {
    auto* g = static_cast<grow_state*>(data);
    // From a width of 200, a start at 300 and a mouse at 340 give 240, or 220 if limits.right is
    // 220. The clamp needs the largest size to be no less than the smallest, which is itself at
    // least 1.
    const int32_t width = std::clamp<int32_t>(g->origin.right - g->origin.left + at.h - g->start.h,
                                              std::max<int16_t>(g->limits.left, MIN_SIDE), g->limits.right);
    const int32_t height = std::clamp<int32_t>(g->origin.bottom - g->origin.top + at.v - g->start.v,
                                               std::max<int16_t>(g->limits.top, MIN_SIDE), g->limits.bottom);
    content_size_set(*g->window, width, height);
}

} // namespace

void wm_window_drag(int16_t slot, hs_point start) {
    WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w) return;
    hs_rect limit{};
    hs_screen_available_rect_get(&limit);
    limit = {int16_t(limit.top + DRAG_MARGIN), int16_t(limit.left + DRAG_MARGIN), int16_t(limit.bottom - DRAG_MARGIN),
             int16_t(limit.right - DRAG_MARGIN)};
    drag_state d{w, start, content_rect(*w), limit};
    wm_mouse_track(start, drag_moved, &d);
    // A zoomed window keeps the rectangle from before its zoom, so zooming in still returns there.
    if (!w->zoomed) w->user_rect = content_rect(*w);
}

// Tracks a resize and returns the new size with the height in the high 16 bits and the width in
// the low ones: 300 high and 400 wide gives 19661200. The result is 0 when the size did not
// change, the slot is closed or limits is null.
int32_t wm_window_grow_f(int16_t slot, hs_point start, const gm_2d_rect_type* limits) {
    WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w || !limits) return 0;
    grow_state g{w, start, content_rect(*w), *limits};
    wm_mouse_track(start, grow_moved, &g);
    const gm_2d_rect_type now = content_rect(*w);
    if (gm_2d_rect_equal_f(&now, &g.origin)) return 0;
    w->user_rect = now;
    // A size chosen by hand ends the zoomed state, so the next zoom goes out again.
    w->zoomed = false;
    return int32_t(uint32_t(uint16_t(now.bottom - now.top)) << 16 | uint16_t(now.right - now.left));
}

bool wm_window_track_box_f(int16_t slot, hs_point start, hs_part part) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    // Zooming in and out share one box, and the host is asked for it under the zoom-out part.
    hs_rect box{};
    if (!w || !hs_window_part_rect_get_f(w->host_window, part == HS_IN_ZOOM_IN ? HS_IN_ZOOM_OUT : part, &box))
        return false;
    const hs_point end = wm_mouse_track(start, nullptr, nullptr);
    // Only the point of release counts, so the mouse may leave the box and come back. The right
    // and bottom edges lie outside.
    return end.v >= box.top && end.v < box.bottom && end.h >= box.left && end.h < box.right;
}

hs_part wm_window_zoom_part_f(int16_t slot) {
    const WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    return w && w->zoomed ? HS_IN_ZOOM_IN : HS_IN_ZOOM_OUT;
}

void wm_window_zoom(int16_t slot, hs_part part) {
    WM_WINDOW_TYPE* w = wm_window_ptr_get_f(slot);
    if (!w || (part != HS_IN_ZOOM_IN && part != HS_IN_ZOOM_OUT)) return;
    gm_2d_rect_type target = w->user_rect;
    if (part == HS_IN_ZOOM_OUT) {
        // Saved only when not yet zoomed; otherwise a second zoom out would overwrite the user's
        // rectangle with the zoomed one.
        if (!w->zoomed) w->user_rect = content_rect(*w);
        hs_rect available{};
        hs_screen_available_rect_get(&available);
        gm_2d_rect_type border{};
        wm_window_border_thickness_get(slot, &border);
        // Leaves room for the frame around the content: an available area of {20, 0, 600, 800}
        // with borders {22, 6, 7, 7} gives {42, 6, 593, 793}.
        target = {int16_t(available.top + border.top), int16_t(available.left + border.left),
                  int16_t(available.bottom - border.bottom), int16_t(available.right - border.right)};
    }
    content_move(*w, target.left, target.top);
    content_size_set(*w, target.right - target.left, target.bottom - target.top);
    w->zoomed = part == HS_IN_ZOOM_OUT;
}
