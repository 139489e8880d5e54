// The view base's answers to what comes from outside a view or goes up from it: mouse, keys,
// focus, drag and drop, messages, notices, help texts and saved state.
#include <algorithm>
#include <cstring>

#include "view_framework/view.h"
#include "core/strings_by_number.h"
#include "platform/graphics_manager.h"

// ---- mouse ----

int32_t ve_view_class::mouse_down_f(const gm_2d_point_type* point, int32_t, int32_t time) {
    // The previous position and time start out equal to the press, so the first move is never
    // measured against values left from an earlier drag.
    mouse_down_position_ = mouse_previous_position_ = *point;
    mouse_down_time_ = mouse_previous_time_ = time;
    return VE_MOUSE_CLICK;
}

// Only the previous position and time advance here. The press position and time stay as
// mouse_down_f left them, so the whole distance since the press can still be worked out during a
// drag.
int32_t ve_view_class::mouse_move_f(const gm_2d_point_type* point, int32_t, int32_t time) {
    mouse_previous_position_ = *point;
    mouse_previous_time_ = time;
    return VE_MOUSE_CLICK;
}

int32_t ve_view_class::mouse_up_f(const gm_2d_point_type*, int32_t, int32_t) { return VE_MOUSE_CLICK; }

// The qualified call only records the press: an override of mouse_down_f does not run for the
// right button. All buttons share one set of fields, so a second button's press replaces the first
// one's start.
int32_t ve_view_class::mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return ve_view_class::mouse_down_f(point, modifiers, time);
}

int32_t ve_view_class::mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return ve_view_class::mouse_move_f(point, modifiers, time);
}

int32_t ve_view_class::mouse_right_up_f(const gm_2d_point_type*, int32_t, int32_t) { return VE_MOUSE_CLICK; }

int32_t ve_view_class::mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return ve_view_class::mouse_down_f(point, modifiers, time);
}

int32_t ve_view_class::mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return ve_view_class::mouse_move_f(point, modifiers, time);
}

int32_t ve_view_class::mouse_mid_up_f(const gm_2d_point_type*, int32_t, int32_t) { return VE_MOUSE_CLICK; }

int32_t ve_view_class::mouse_wheel_move_f(const gm_2d_point_type*, int32_t, int32_t, int16_t, bool) {
    return VE_MOUSE_CLICK;
}

bool ve_view_class::click_f(const gm_2d_point_type*, int32_t, int32_t) { return false; }

void ve_view_class::cursor_set(const gm_2d_point_type*, int32_t, int32_t) { gm_cursor_set(0, 0, 0); }

// ---- keys and focus ----

bool ve_view_class::key(int32_t, int32_t, int32_t, int32_t) { return false; }

bool ve_view_class::keyboard_enabled_f() { return false; }

// True means the view lets go of the focus. An override that answers false keeps it, unless the
// parent's keyboard_child_clear_f is forced.
bool ve_view_class::keyboard_focus_clear_f(bool) { return true; }

// The child is asked even when the clearing is forced, so it can finish its work, but its refusal
// counts only when unforced: then false is answered and it stays the keyboard child.
bool ve_view_class::keyboard_child_clear_f(bool force) {
    ve_view_class* child = keyboard_child_;
    if (!child) return true;
    if (!child->keyboard_focus_clear_f(force) && !force) return false;
    // Forgotten before the notice, so that keyboard_child_left finds no keyboard child and may set
    // a new one without having it wiped here.
    keyboard_child_ = nullptr;
    keyboard_child_left(child);
    return true;
}

void ve_view_class::keyboard_child_left(ve_view_class*) {}

// Works up to the root and links on the way back. For a field in a group in a window, the group
// lets its old child go, the window does the same, then the window points to the group and the
// group to the field. One refusal on the way answers false, and this view is not linked.
bool ve_view_class::keyboard_focus_set_f() {
    ve_view_class* parent = parent_get_f();
    if (!parent) return true;
    if (!parent->keyboard_child_clear_f(false) || !parent->keyboard_focus_set_f()) return false;
    parent->keyboard_child_ = this;
    return true;
}

void ve_view_class::select_default() {}

// ---- drag and drop ----

bool ve_view_class::drag_acceptable_f(DragRef drag, const gm_2d_point_type* point) {
    // The question is put for the whole window, not for this view: the root's id is passed, or -1
    // when the root's window id is -1.
    const ve_view_class* root = root_get_f();
    return drg_drag_view_acceptable_f(drag, *point, root->window_id_get_f() == -1 ? -1 : root->id_get_f());
}

bool ve_view_class::drag_data_acceptable_f(DragRef, const gm_2d_point_type*, int32_t) { return false; }

// False means "no error" in the functions ending in _e, whereas in the acceptable functions above
// it is a refusal.
bool ve_view_class::drag_receive_begin_e(DragRef, const gm_2d_point_type*) { return false; }

bool ve_view_class::drag_receive_end_e(DragRef, const gm_2d_point_type*) { return false; }

bool ve_view_class::drag_data_receive_kind_e(DragRef, const gm_2d_point_type*, int32_t, const void*, int32_t) {
    return false;
}

bool ve_view_class::drag_file_acceptable_f(DragRef, const gm_2d_point_type*, const FM_FILE_IDENTIFIER_TYPE*) {
    return false;
}

bool ve_view_class::drag_file_receive_e(DragRef, const gm_2d_point_type*, const FM_FILE_IDENTIFIER_TYPE*) {
    return false;
}

int32_t ve_view_class::drag_data_preferred_kind_f(DragRef, const gm_2d_point_type*) { return 0; }

void ve_view_class::drag_track(DragRef, const gm_2d_point_type*) {}

// Enter shows the highlight and leave takes it away, so an override of one that skips the base
// must take care of the other as well.
void ve_view_class::drag_tracking_enter(DragRef drag) { drag_hilite_show(drag); }

void ve_view_class::drag_tracking_leave(DragRef drag) { drag_hilite_hide(drag); }

void ve_view_class::drag_hilite_rect_get(gm_2d_rect_type* rect) { bounds_get(rect); }

void ve_view_class::drag_hilite_show(DragRef drag) {
    current_view_push_set();
    color_setup();
    gm_2d_rect_type rect{};
    drag_hilite_rect_get(&rect);
    drg_drag_hilite_show(drag, &rect);
    current_view_pop();
}

void ve_view_class::drag_hilite_hide(DragRef drag) {
    current_view_push_set();
    drg_drag_hilite_hide(drag);
    current_view_pop();
}

// ---- messages and notices ----

int32_t ve_view_class::parent_message_send_f(int32_t message, intptr_t value) {
    // This view becomes the sender; 0 comes back when there is no parent or when nobody further up
    // answers.
    ve_view_class* parent = parent_get_f();
    return parent ? parent->childs_message_f(this, message, value) : 0;
}

// Passes the message on with the sender unchanged, so an override several levels up still learns
// which view spoke first.
int32_t ve_view_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    ve_view_class* parent = parent_get_f();
    return parent ? parent->childs_message_f(sender, message, value) : 0;
}

// A parent that is itself the sender is skipped, so a change it made in its child does not come
// back to it as news.
void ve_view_class::contents_changed(ve_view_class* sender, intptr_t value) {
    ve_view_class* parent = parent_get_f();
    if (parent && parent != sender) parent->childs_contents_changed(this, sender, value);
}

void ve_view_class::selection_changed(ve_view_class* sender, intptr_t value) {
    ve_view_class* parent = parent_get_f();
    if (parent && parent != sender) parent->childs_selection_changed(this, sender, value);
}

// Notices end here, unlike messages, which climb to the root: a parent that wants its own parent
// to hear of a child's change has to pass it on in an override.
void ve_view_class::childs_contents_changed(ve_view_class*, ve_view_class*, intptr_t) {}

void ve_view_class::childs_selection_changed(ve_view_class*, ve_view_class*, intptr_t) {}

// ---- help ----

bool ve_view_class::help_string_read_f(int32_t id, char* buffer, int16_t size) {
    // The text is looked up even without a buffer, so passing null merely asks whether the string
    // exists.
    char text[256];
    if (!st_string_get_f(text, id)) return false;
    if (buffer && size > 0) {
        // Leaves room for the terminator: with size 10 a text of 30 characters is cut to 9 and a
        // zero.
        const size_t n = std::min(std::strlen(text), size_t(size - 1));
        std::memcpy(buffer, text, n);
        buffer[n] = 0;
    }
    return true;
}

// Each kind owns 200 numbers and each child four of them. For kind 3, index 2 and `which` 1 the
// result is the base + 600 + 12 + 1. The + 1 on the index keeps the first four for the view
// itself, and indexes 0 to 48 fit before the next kind's numbers begin. A child whose index
// changes gets other strings.
int32_t ve_view_class::child_help_string_resource_id_get_f(ve_view_class* child, int16_t which) {
    return VE_HELP_STRING_BASE + 200 * kind_ + 4 * (child->index_get_f() + 1) + which;
}

// Below a parent the number is built from the parent's kind and the child's index; the view's own
// kind counts only at the root.
int32_t ve_view_class::help_string_resource_id_get_f(int16_t which) {
    ve_view_class* parent = parent_get_f();
    if (parent) return parent->child_help_string_resource_id_get_f(this, which);
    return VE_HELP_STRING_BASE + 200 * kind_ + which;
}

// Answers 0 when the text was found and -1 when not, unlike the other help functions, which answer
// true or false.
int16_t ve_view_class::child_help_description_get_f(ve_view_class* child, char* buffer, int16_t size,
                                                    const gm_2d_point_type*) {
    return help_string_read_f(child_help_string_resource_id_get_f(child, VE_HELP_DESCRIPTION), buffer, size) ? 0 : -1;
}

bool ve_view_class::child_help_name_get_f(ve_view_class* child, char* buffer, int16_t size) {
    return help_string_read_f(child_help_string_resource_id_get_f(child, VE_HELP_NAME), buffer, size);
}

bool ve_view_class::child_help_disabled_reason_get_f(ve_view_class* child, char* buffer, int16_t size) {
    return help_string_read_f(child_help_string_resource_id_get_f(child, VE_HELP_DISABLED_REASON), buffer, size);
}

bool ve_view_class::child_help_topic_get_f(ve_view_class* child, char* buffer, int16_t size) {
    return help_string_read_f(child_help_string_resource_id_get_f(child, VE_HELP_TOPIC), buffer, size);
}

int16_t ve_view_class::help_description_get_f(char* buffer, int16_t size, const gm_2d_point_type* point) {
    ve_view_class* parent = parent_get_f();
    return parent ? parent->child_help_description_get_f(this, buffer, size, point) : -1;
}

bool ve_view_class::help_name_get_f(char* buffer, int16_t size) {
    ve_view_class* parent = parent_get_f();
    return parent && parent->child_help_name_get_f(this, buffer, size);
}

bool ve_view_class::help_disabled_reason_get_f(char* buffer, int16_t size) {
    ve_view_class* parent = parent_get_f();
    return parent && parent->child_help_disabled_reason_get_f(this, buffer, size);
}

bool ve_view_class::help_topic_get_f(char* buffer, int16_t size) {
    ve_view_class* parent = parent_get_f();
    return parent && parent->child_help_topic_get_f(this, buffer, size);
}

// ---- saved state and size ----

bool ve_view_class::restore_e(DT_DATA_HNDL) { return false; }

bool ve_view_class::save_e(DT_DATA_HNDL) { return false; }

// Leaves both values as they are, so a caller has to set them beforehand.
void ve_view_class::min_size_get(int16_t*, int16_t*) {}
