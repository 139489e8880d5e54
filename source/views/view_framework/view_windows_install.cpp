// The registry's answers to every lower layer that asks about windows.

#include "view_framework/view_item.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_old.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/utilities.h"
#include "core/window_registry_hooks.h"
#include "dance/dance_document.h"
#include "dance/dance_services.h"
#include "documents/document.h"
#include "platform/drag.h"
#include "platform/event_loop.h"
#include "platform/native_control.h"
#include "platform/scroll_bar.h"
#include "platform/window_arrange.h"

namespace {

// The bits are kept and only the reading of the sign changes: 2147483647 ticks stay as they are,
// while 2147483648 arrive as -2147483648. A negative time can therefore be a real one.
int32_t ticks_as_time(uint32_t ticks) { return int32_t(ticks); }

// ---- the event loop ----

bool window_live_f(int32_t window) { return vw_view_window_obj_get_f(window) != nullptr; }

// An id without an object is passed over silently, so the caller needs no check of its own.
void window_color_setup(int32_t window) {
    if (auto* w = vw_view_window_obj_get_f(window)) w->color_setup();
}

bool window_close_f(int32_t window, bool ask) { return vw_view_window_close_f(window, ask); }

bool windows_close_all_f(int16_t kind, bool ask) { return vw_view_window_close_all_f(kind, ask); }

void window_keyboard_child_clear(int32_t window) {
    if (auto* w = vw_view_window_obj_get_f(window)) w->keyboard_child_clear_f(true);
}

// The button picks the view method, whose result goes back unchanged. The point is this function's
// own copy: a view that writes through the pointer does not change the caller's point, and the
// pointer must not be kept after the call.
int32_t window_mouse_down_f(int32_t window, ev_button button, gm_2d_point_type point, uint16_t modifiers,
                            uint32_t when) {
    auto* w = vw_view_window_obj_get_f(window);
    if (!w) return VE_MOUSE_NOT_HANDLED;
    switch (button) {
    case EV_BUTTON_RIGHT: return w->mouse_right_down_f(&point, modifiers, ticks_as_time(when));
    case EV_BUTTON_MIDDLE: return w->mouse_mid_down_f(&point, modifiers, ticks_as_time(when));
    // The left button ends here, and so does a value that is neither right nor middle.
    default: return w->mouse_down_f(&point, modifiers, ticks_as_time(when));
    }
}

// A native control under the point takes a left click (not group boxes and scroll bars):
// the view that owns it gets click_f when it is in the window, visible, enabled and active.
bool window_control_click_f(int32_t window, gm_2d_point_type point, uint16_t modifiers, uint32_t when) {
    auto* w = vw_view_window_obj_get_f(window);
    if (!w) return false;
    // The control search takes a 16-bit window id, hence the narrowing. A click that meets no
    // control returns false, as does one for a missing window.
    nc_control_ref control = nc_control_find_f(int16_t(w->window_id_get_f()), point, nullptr);
    if (!control) return false;
    const int32_t kind = nc_control_kind_get_f(control);
    // False means the click was not consumed, so these two kinds are treated as if no control lay
    // under the point.
    if (kind == NC_KIND_GROUP_BOX || kind == NC_KIND_SCROLL_BAR) return false;
    // The reference comes back untyped and is cast without a check, so whoever attaches it to a
    // control must store exactly a ve_view_class pointer, not a pointer to some other class of the
    // view.
    auto* view = static_cast<ve_view_class*>(nc_control_reference_get_f(control));
    // A control with no owner still consumes the click: the answer is true although nothing is
    // called.
    if (!view) return true;
    // The order matters: the window first confirms that the view is one of its descendants, and
    // the tests that call into the view itself run after that. A view that fails one of them, say
    // a disabled one, leaves the click unconsumed.
    if (!w->descendent_check_f(view) || !view->visable_f() || !view->enable_get_f() || !view->active_get_f() ||
        !nc_control_active_f(control))
        return false;
    // click_f runs with its own view current. The push and the pop must stay paired, since a
    // return between them would leave this view current for later code.
    view->current_view_push_set();
    view->click_f(&point, modifiers, ticks_as_time(when));
    ve_view_class::current_view_pop();
    return true;
}

// A move has no result to report, so with no object the event is simply dropped.
void window_mouse_move(int32_t window, ev_button button, gm_2d_point_type point, uint16_t modifiers, uint32_t when) {
    auto* w = vw_view_window_obj_get_f(window);
    if (!w) return;
    if (button == EV_BUTTON_RIGHT)
        w->mouse_right_move_f(&point, modifiers, ticks_as_time(when));
    else if (button == EV_BUTTON_MIDDLE)
        w->mouse_mid_move_f(&point, modifiers, ticks_as_time(when));
    else
        w->mouse_move_f(&point, modifiers, ticks_as_time(when));
}

// The split by button is the same as for the press and the move, so a right press, drag and
// release all reach the window's right-button methods. Changing one of the three alone would break
// up such a gesture.
void window_mouse_up(int32_t window, ev_button button, gm_2d_point_type point, uint16_t modifiers, uint32_t when) {
    auto* w = vw_view_window_obj_get_f(window);
    if (!w) return;
    if (button == EV_BUTTON_RIGHT)
        w->mouse_right_up_f(&point, modifiers, ticks_as_time(when));
    else if (button == EV_BUTTON_MIDDLE)
        w->mouse_mid_up_f(&point, modifiers, ticks_as_time(when));
    else
        w->mouse_up_f(&point, modifiers, ticks_as_time(when));
}

// The registry takes plain chars. Where char is signed, a character above 127 arrives negative,
// for example 233 as -23, with its bits intact, so code that compares it has to convert it back to
// uint8_t first. A nonzero result becomes true.
bool window_key_f(int32_t window, uint8_t character, uint8_t key_code, uint16_t modifiers, uint32_t when) {
    return vw_view_window_key(window, char(character), char(key_code), modifiers, ticks_as_time(when)) != 0;
}

bool window_text_focus_f(int32_t window) { return vw_view_window_text_field_get_f(window) != nullptr; }

void window_draw(int32_t window, bool whole) { vw_view_window_draw(window, whole ? 1 : 0); }

void window_cursor_set(int32_t window, gm_2d_point_type point, uint16_t modifiers, uint32_t when) {
    vw_view_window_cursor_set(window, &point, modifiers, ticks_as_time(when));
}

// A wheel turn over the window goes to the item under the mouse (the window current meanwhile).
void window_wheel(int32_t window, gm_2d_point_type point, bool horizontal, int16_t lines, uint16_t modifiers) {
    auto* w = vw_view_window_obj_get_f(window);
    if (!w) return;
    // The window is made current here, not the item under the mouse, and the pop right after the
    // call gives the earlier view its place back.
    w->current_view_push_set();
    // The wheel call carries no time, unlike the mouse and key calls, so the tick count is read at
    // delivery.
    w->mouse_wheel_move_f(&point, modifiers, ut_ticks_get_f(), lines, horizontal);
    ve_view_class::current_view_pop();
}

bool window_resizable_f(int32_t window, int16_t* min_width, int16_t* min_height, int16_t* max_width,
                        int16_t* max_height) {
    return vw_view_window_resizable_f(window, min_width, min_height, max_width, max_height);
}

// ---- the arrangement ----

int16_t window_slot_get_f(int32_t window) { return int16_t(vw_window_id_get_f(vw_view_window_obj_get_f(window))); }

// With no object both outputs are left as they were, so a caller should set them to usable values
// before asking.
void window_min_size_get(int32_t window, int16_t* width, int16_t* height) {
    if (auto* w = vw_view_window_obj_get_f(window)) w->min_size_get(width, height);
}

// The arrangement needs a plain yes or no, while the event loop's window_resizable_f also hands
// back size limits. A missing window counts as not resizable.
bool arrange_resizable_f(int32_t window) {
    auto* w = vw_view_window_obj_get_f(window);
    return w && w->resizeable_get_f();
}

void window_move(int32_t window, int16_t left, int16_t top) { vw_view_window_move(window, left, top); }

void windows_show_recursive(int32_t front) { vw_view_windows_show_recursive(-1, front); }

void document_view_changed(int32_t document) { dc_document_changed_view_set(document); }

// ---- documents ----

// A window of a kind whose part of the program is not there opens as a timeline.
int32_t dance_window_create_f(int32_t document, int16_t kind, const char* title, const int16_t rect[4]) {
    // The kind is replaced before creation, so the window is created as a timeline and not under
    // the kind asked for. A caller that needs the real kind must ask the window.
    if (!vw_view_window_kind_available_f(kind)) kind = VW_WINDOW_KIND_TIMELINE;
    // The four numbers fill the rectangle in the member order of gm_2d_rect_type, so the caller's
    // array has to follow that order.
    const gm_2d_rect_type r{rect[0], rect[1], rect[2], rect[3]};
    const int32_t window = vw_view_window_create_f(kind, document, &r, 0, title);
    vw_view_window_show(window);
    return window;
}

// The documents layer carries the parameters as an integer and so needs no knowledge of the
// registry's parameter type. intptr_t holds a whole pointer, so the cast gives back the sender's
// pointer, and 0 becomes null.
void windows_broadcast(int32_t document, int16_t kind, uint8_t front_to_back, int16_t message, intptr_t parameters) {
    vw_view_window_broadcast(document, kind, front_to_back, message,
                             reinterpret_cast<VW_FUNCTION_PARAMETER_TYPE*>(parameters));
}

// ---- drag and drop ----

bool file_identifier_of(const char* path, FM_FILE_IDENTIFIER_TYPE* file) {
    return fm_file_identifier_path_set_f(file, path);
}

// The && keeps the method from being called on a missing object and turns that case into a
// refusal. The other drag questions below work alike.
bool window_drag_data_acceptable_f(int32_t window, DragRef drag, gm_2d_point_type point, int32_t flavour) {
    auto* w = vw_view_window_obj_get_f(window);
    return w && w->drag_data_acceptable_f(drag, &point, flavour);
}

bool window_drag_receive_begin_e(int32_t window, DragRef drag, gm_2d_point_type point) {
    auto* w = vw_view_window_obj_get_f(window);
    return w && w->drag_receive_begin_e(drag, &point);
}

bool window_drag_receive_end_e(int32_t window, DragRef drag, gm_2d_point_type point) {
    auto* w = vw_view_window_obj_get_f(window);
    return w && w->drag_receive_end_e(drag, &point);
}

// The bytes are handed on with their length and are not copied here.
bool window_drag_data_receive_kind_e(int32_t window, DragRef drag, gm_2d_point_type point, int32_t flavour,
                                     const char* data, int32_t size) {
    auto* w = vw_view_window_obj_get_f(window);
    return w && w->drag_data_receive_kind_e(drag, &point, flavour, data, size);
}

bool window_drag_file_acceptable_f(int32_t window, DragRef drag, gm_2d_point_type point, const char* path) {
    auto* w = vw_view_window_obj_get_f(window);
    FM_FILE_IDENTIFIER_TYPE file{};
    // The tests run from left to right: the window must exist, then the path must turn into a file
    // identifier, and only then is the window asked. A path that cannot be converted is refused
    // without the window hearing of it.
    return w && file_identifier_of(path, &file) && w->drag_file_acceptable_f(drag, &point, &file);
}

bool window_drag_file_receive_e(int32_t window, DragRef drag, gm_2d_point_type point, const char* path) {
    auto* w = vw_view_window_obj_get_f(window);
    // The identifier lives in this stack frame, so a view that wants the file after the call has
    // to copy it and not keep the pointer.
    FM_FILE_IDENTIFIER_TYPE file{};
    return w && file_identifier_of(path, &file) && w->drag_file_receive_e(drag, &point, &file);
}

// Enter, track and leave return nothing, so a window that goes away during a drag just stops
// getting them.
void window_drag_tracking_enter(int32_t window, DragRef drag) {
    if (auto* w = vw_view_window_obj_get_f(window)) w->drag_tracking_enter(drag);
}

void window_drag_track(int32_t window, DragRef drag, gm_2d_point_type point) {
    if (auto* w = vw_view_window_obj_get_f(window)) w->drag_track(drag, &point);
}

void window_drag_tracking_leave(int32_t window, DragRef drag) {
    if (auto* w = vw_view_window_obj_get_f(window)) w->drag_tracking_leave(drag);
}

// ---- scrolling ----

int32_t item_scroll_value_set_f(void* item, int16_t orientation, int32_t value) {
    // The scrolling layer knows the item as void*, so the pointer must have started out as a
    // vic_view_item_class pointer. A cast from void* cannot adjust the address for another base
    // class.
    auto* scrolled = static_cast<vic_view_item_class*>(item);
    if (!scrolled) return 0;
    // The value is read back and not echoed: if the item settles on another value than the one
    // asked for, the caller learns the value it really has.
    scrolled->scroll_value_set_f(orientation, value);
    return scrolled->scroll_value_get_f(orientation);
}

void item_scroll(void* item) {
    if (item) static_cast<vic_view_item_class*>(item)->scroll();
}

// Both outputs are written in either case; a null item measures 0 by 0.
void item_size_get(void* item, int16_t* width, int16_t* height) {
    auto* scrolled = static_cast<vic_view_item_class*>(item);
    *width = scrolled ? scrolled->width_get_f() : 0;
    *height = scrolled ? scrolled->height_get_f() : 0;
}

// ---- environment ----

bool front_window_kind_get(int16_t* kind) {
    const int32_t front = vw_view_window_find_f(-1, -1, -2, 1);
    // With no window found, kind is left untouched, so the caller must look at the result before
    // using it.
    if (front == -1) return false;
    *kind = vw_view_window_kind_get_f(front);
    return true;
}

bool window_active_get_f(int32_t window) { return vw_view_window_active_get_f(window); }

// The window with the focus is the key window only while it is visible and lies outside the
// document layer. Focus in a document window, or in a hidden one, gives -1.
int32_t key_window_get_f() {
    const int32_t window = focus_view_window_id;
    return vw_view_window_visable_get_f(window) && vw_view_window_layer_get_f(window) != VW_LAYER_DOCUMENT ? window
                                                                                                           : -1;
}

// The rectangle is filled only when the window has such an item; on false it stays as it was.
bool view_item_bounds_get_f(int32_t window, int16_t item, gm_2d_rect_type* out) {
    vic_view_item_class* view = vi_view_item_hndl_get_f(window, item);
    if (!view) return false;
    vi_view_item_bounds_get(view, out);
    return true;
}

} // namespace

// Hands each lower layer a table of the functions it may call, and has to run before those layers
// can reach them. The named tables start zeroed, so a member not assigned here stays empty, and a
// new member needs its own line. Registry functions go in directly where they fit; the functions
// above serve where a missing window, another type or an untyped pointer has to be dealt with.
void vw_view_framework_install() {
    VWH_WINDOW_REGISTRY_HOOKS registry{};
    registry.layer_maintain_do = vw_view_window_layer_maintain_do;
    registry.find_layer_f = vw_view_window_find_layer_f;
    registry.find_layer_visable_f = vw_view_window_find_layer_visable_f;
    registry.key_window_get_f = key_window_get_f;
    registry.active_get_f = window_active_get_f;
    registry.selection_size_get_f = vw_view_window_selection_size_get_f;
    registry.windows_enable_handle = vw_view_windows_enable_handle;
    registry.view_item_command_get_f = vi_view_item_command_get_f;
    registry.view_item_bounds_get_f = view_item_bounds_get_f;
    // Storing edits is a message, not a direct write: it goes out with -1 in place of both a
    // document and a kind, and the storing is left to the windows that receive it.
    registry.edits_store = [] { vw_view_window_broadcast(-1, -1, 0, VW_MESSAGE_SAVE_DATA, nullptr); };
    vwh_window_registry_hooks.install(registry);

    EV_VIEW_WINDOW_SERVICES events{};
    events.live_f = window_live_f;
    events.kind_get_f = vw_view_window_kind_get_f;
    events.layer_get_f = vw_view_window_layer_get_f;
    events.document_id_get_f = vw_view_window_document_id_get_f;
    events.select = vw_view_window_select;
    events.activate = vw_view_window_activate;
    events.moved = vw_view_window_moved;
    // This is the form with size limits; the arrangement's member of the same name gets
    // arrange_resizable_f instead, so the two are not interchangeable.
    events.resizable_f = window_resizable_f;
    events.color_setup = window_color_setup;
    events.resize = vw_view_window_resize;
    events.close_f = window_close_f;
    events.close_all_f = windows_close_all_f;
    events.keyboard_child_clear = window_keyboard_child_clear;
    events.control_click_f = window_control_click_f;
    events.mouse_down_f = window_mouse_down_f;
    events.mouse_move = window_mouse_move;
    events.mouse_up = window_mouse_up;
    events.key_f = window_key_f;
    events.text_focus_f = window_text_focus_f;
    events.invalid_items_touch = vw_view_window_invalid_items_touch;
    events.draw = window_draw;
    events.cursor_set = window_cursor_set;
    events.wheel = window_wheel;
    events.idle = vw_view_window_idle;
    events.idle_count_f = vw_view_windows_idle_count_f;
    events.idle_interval_f = vw_view_windows_idle_interval_f;
    events.layer_maintain = vw_view_window_layer_maintain;
    ev_view_window_services.install(events);

    WA_VIEW_WINDOW_SERVICES arrangement{};
    arrangement.slot_get_f = window_slot_get_f;
    arrangement.kind_get_f = vw_view_window_kind_get_f;
    // The event loop's table has the same registry function under the name document_id_get_f, so
    // both layers agree on which document a window belongs to.
    arrangement.document_get_f = vw_view_window_document_id_get_f;
    arrangement.min_size_get = window_min_size_get;
    arrangement.resizable_f = arrange_resizable_f;
    arrangement.move_and_resize = vw_view_window_move_and_resize;
    arrangement.move = window_move;
    arrangement.show = vw_view_window_show;
    arrangement.hide = vw_view_window_hide;
    arrangement.select = vw_view_window_select;
    arrangement.send_behind = vw_view_window_send_behind;
    arrangement.kind_show = vw_view_windows_show;
    arrangement.kind_hide = vw_view_windows_hide;
    arrangement.show_recursive = windows_show_recursive;
    // Cloning goes through the placement records: the window is saved, its rectangle shifted, and
    // the record opened as a new window.
    arrangement.clone_f = ws_window_save_clone_f;
    arrangement.clonable_f = ws_window_clonable_f;
    arrangement.document_changed_view_set = document_view_changed;
    arrangement.layer_maintain_request = vw_view_window_layer_maintain;
    wa_view_window_services.install(arrangement);

    DC_DOCUMENT_HOOKS documents{};
    documents.window_broadcast = windows_broadcast;
    documents.window_document_id_get_f = vw_view_window_document_id_get_f;
    documents.window_kind_get_f = vw_view_window_kind_get_f;
    documents.window_title_set = vw_view_window_title_set;
    documents.window_dispose = vw_view_window_dispose;
    dc_document_hooks.install(documents);

    // Only the window members are filled here. windows_save_e and windows_open come from
    // ws_window_save_install, which makes a second install on the same hooks object.
    DND_DANCE_DOCUMENT_HOOKS dances{};
    dances.window_create_f = dance_window_create_f;
    dances.window_kind_name_get = vw_view_window_kind_name_get_f;
    dances.window_number_get_f = vw_view_window_number_get_f;
    dances.window_number_highest_get_f = vw_view_window_number_highest_get_f;
    dances.window_kind_get_f = vw_view_window_kind_get_f;
    dnd_dance_document_hooks.install(dances);

    DSV_DANCE_SERVICES_TYPE dance_services{};
    // The registry's result is compared with 0 so that the service gets a plain bool.
    dance_services.redraw_interrupt = [] { return vw_view_window_interupt_redraw() != 0; };
    dsv_dance_services.install(dance_services);

    DRG_WINDOW_DRAG_OPERATIONS drags{};
    drags.window_live_f = window_live_f;
    drags.drag_data_acceptable_f = window_drag_data_acceptable_f;
    drags.drag_receive_begin_e = window_drag_receive_begin_e;
    drags.drag_receive_end_e = window_drag_receive_end_e;
    drags.drag_data_receive_kind_e = window_drag_data_receive_kind_e;
    drags.drag_file_acceptable_f = window_drag_file_acceptable_f;
    drags.drag_file_receive_e = window_drag_file_receive_e;
    drags.drag_tracking_enter = window_drag_tracking_enter;
    drags.drag_track = window_drag_track;
    drags.drag_tracking_leave = window_drag_tracking_leave;
    drg_window_drag_operations.install(drags);

    // These three are matched by position, so they must stay in the order of the hook's members:
    // set a value, scroll, measure.
    sc_scroll_hooks.install({item_scroll_value_set_f, item_scroll, item_size_get});

    EN_ENVIRONMENT_HOOKS environment{};
    environment.front_window_kind_get = front_window_kind_get;
    en_environment_hooks.install(environment);

    ct_command_table_handler_set_f(VW_COMMAND_HIDE_PALETTES, vw_view_windows_command_function_hide);
    // The placements add their own dance document hooks after the table above has gone in, so one
    // call of this function sets up both.
    ws_window_save_install();
}
