/*
 * Gives a view item its creation, buffered redraw, title, attached controls and two scroll axes.
 * init_view_item_e builds the item and joins it to its parent, and dispose cuts every link to
 * controls, owner, bars and parent before the enclosure part goes. A change is told first to the
 * attached controls and then to the parent, leaving out the sender. Each axis has a record shared
 * with its bar: setting a value only stores it and shows it in the bar, and scroll() must follow
 * to move the children and the picture by the difference from the previous value.
 */
#include "view_framework/view_item.h"

#include <algorithm>
#include <cstring>

#include "view_framework/scroll_bar_item.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "platform/off_screen.h"

namespace {

// Counts the terminator, so a buffer given to title_get has to hold this many bytes.
constexpr int16_t kTitleLimit = 256;

} // namespace

// ---- creation and disposal ----

bool vic_view_item_class::init_view_item_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                           int16_t bottom, int16_t right, int32_t user_data, const char* title) {
    // True means an error. Nothing is undone on the way out: the title and the place in the parent
    // stay until dispose.
    const gm_2d_rect_type rect{top, left, bottom, right};
    init_view(kind, id, &rect);
    user_data_set(user_data);
    owner_item_id_ = -1;
    // With -1 the item belongs to no command, and enable_handle leaves its state to the enclosure.
    command_number_ = -1;
    if (parent) {
        text_size_set(parent->text_size_get());
        text_font_set(parent->text_font_get());
        text_style_set(parent->text_style_get());
    }
    if (title) {
        // The size takes in the terminator, so "OK" fills three bytes. An item created without a
        // title has no handle, and title_set then does nothing.
        title_ = mm_handle_from_ptr_f(title, int32_t(std::strlen(title)) + 1);
        if (!title_) {
            em_error_report(VIC_ERROR_TITLE, EM_MANAGER_VIEW_ITEM);
            return true;
        }
    }
    bound_relative_set(top, left, bottom, right);
    max_set(VIC_MAX_SIZE, VIC_MAX_SIZE);
    if (parent && parent->child_add_e(this)) return true;
    bounds_calc();
    if (create_e()) return true;
    resize();
    // Also true for an error that was already pending before the call.
    return em_error_occurred_f();
}

// The links are cut while both sides still exist, and the item leaves its parent before its own
// children are disposed.
void vic_view_item_class::dispose() {
    // Controls attached here outlive it in their own parents: they forget it now.
    if (controls_) {
        for (int32_t i = 0; i < controls_->element_count_get_f(); ++i)
            if (auto* control = static_cast<vic_view_item_class*>(controls_->element_get_f(i)))
                control->attached_to_ = nullptr;
        controls_->dispose();
        controls_ = nullptr;
    }
    // The item may itself be a control of another item; taken off that list, it gets no more
    // notices from there.
    if (attached_to_ && attached_to_->controls_) attached_to_->controls_->element_detach(this);
    attached_to_ = nullptr;
    for (vic_scroll_info_type*& info : scroll_info_) {
        if (!info) continue;
        // The bar item lives on in the parent: it lets go of the record first.
        if (auto* bar = static_cast<sc_scroll_bar_class*>(info->scroll_bar_item)) bar->scroll_info_forget();
        // The control points back at the record, so it has to let go before the memory is
        // released.
        if (info->control) info->control->info = nullptr;
        mm_pointer_dispose(reinterpret_cast<char*>(info));
        // `info` is a reference into scroll_info_, so this empties the slot itself and the scroll
        // getters fall back to their defaults.
        info = nullptr;
    }
    mm_handle_dispose(title_);
    title_ = Handle();
    parent_leave();
    ven_view_enclosure_class::dispose();
}

// There is nothing to build here, but an error already pending still makes the creation fail.
bool vic_view_item_class::create_e() { return em_error_occurred_f(); }

// ---- drawing ----

void vic_view_item_class::update(bool off_screen) {
    if (!updatable_f() || !visable_f()) return;
    ve_view_class* root = root_get_f();
    // While the window may not draw, the request turns into a touched area, to be drawn later.
    if (!root->draw_flag_get_f()) {
        touch(nullptr);
        return;
    }
    current_view_push_set();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    if (gm_rect_needs_updating_f(&bounds)) {
        // Worked out once, so that wt_wait_on and wt_wait_off stay paired even if the update
        // window changes during the drawing.
        const bool own_update_event = ev_update_window_id_get_f() == root->id_get_f();
        if (!own_update_event) wt_wait_on();
        // The error count is put back after the drawing, so errors raised by draw() do not reach
        // the caller.
        const int16_t depth = em_error_count_get_f();
        gm_2d_rect_type area = bounds;
        os_off_screen_hndl buffer{};
        if (off_screen) {
            // The buffer covers only the part that needs drawing: for an item from 0 to 100 with
            // an update area from 40 to 60, it is 20 high.
            gm_2d_rect_type visible{};
            gm_update_rect_get(&visible);
            gm_2d_rect_intersect(&visible, &bounds, &area);
            buffer = os_off_screen_allocate(&area);
            // Without a buffer the erasing and drawing go straight to the screen, so a failed
            // allocation costs smoothness but not the picture.
            if (buffer) os_off_screen_drawing_set(buffer);
            // The enclosure's clear is named on purpose: the item's own clear would draw the
            // children too, and draw() follows anyway.
            ven_view_enclosure_class::clear(&area);
        }
        color_setup();
        draw();
        if (buffer) {
            // Drawing has to be back on the window before the buffer is copied there.
            os_off_screen_drawing_clear(buffer);
            gm_clip_set(&area);
            os_off_screen_copy(buffer, &area);
            os_off_screen_deallocate(buffer);
        }
        untouch(nullptr);
        em_error_count_set(depth);
        if (!own_update_event) wt_wait_off();
    }
    current_view_pop();
}

bool vic_view_item_class::updatable_f() { return true; }

// An item marked invalid is touched as a whole, however small the rectangle given. The mark can
// then be dropped, because the touched area now stands for it.
void vic_view_item_class::touch(const gm_2d_rect_type* rect) {
    ven_view_enclosure_class::touch(invalid_get_f() ? nullptr : rect);
    invalid_set(false);
}

// Unlike the enclosure's clear, this draws the children again right after erasing; the item's own
// draw() is not called.
void vic_view_item_class::clear(const gm_2d_rect_type* rect) {
    if (!visable_get_f()) return;
    current_view_push_set();
    color_setup();
    ven_view_enclosure_class::clear(rect);
    ven_view_enclosure_class::draw();
    clip_set();
    current_view_pop();
}

void vic_view_item_class::frame() {
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    gm_2d_rect_frame(&bounds);
}

void vic_view_item_class::resize() { ven_view_enclosure_class::resize(); }

// Asks for no minimum, where the view base would leave the caller's values alone.
void vic_view_item_class::min_size_get(int16_t* width, int16_t* height) {
    *width = 0;
    *height = 0;
}

// ---- fields ----

void vic_view_item_class::max_set(int16_t width, int16_t height) {
    max_width_ = width;
    max_height_ = height;
}

void vic_view_item_class::max_get(int16_t* width, int16_t* height) const {
    *width = max_width_;
    *height = max_height_;
}

void vic_view_item_class::title_get(char* buffer) const {
    buffer[0] = 0;
    if (!title_) return;
    const int32_t size = mm_handle_size_get_f(title_);
    // At most 255 bytes are copied and a zero always follows: a handle of 3 bytes gives buffer[3]
    // = 0, one of 400 gives buffer[255] = 0.
    const int32_t n = std::min<int32_t>(size, kTitleLimit - 1);
    std::memcpy(buffer, *title_, size_t(std::max<int32_t>(n, 0)));
    buffer[std::max<int32_t>(n, 0)] = 0;
}

void vic_view_item_class::title_set(const char* text) {
    // Only a title given at creation can be changed, as no handle is made here.
    if (!title_) return;
    char present[kTitleLimit];
    title_get(present);
    // The same text again causes no redraw; the comparison covers the 255 characters that
    // title_get can return.
    if (std::strncmp(present, text, kTitleLimit - 1) == 0) return;
    // Redrawn whatever the answers: they tell of errors pending from before too, and even a
    // failed store has changed the title.
    st_str_to_text_hndl_e(title_, text);
    // The single byte appended from the empty literal is the terminating zero, which title_get and
    // its size count on.
    mm_handle_ptr_concat_e(title_, "", 1);
    update(true);
}

void vic_view_item_class::title_set_indexed_string(int16_t list, int16_t index) {
    char text[kTitleLimit];
    st_indexed_str_get_f(list, index, text);
    title_set(text);
}

// ---- attached controls and notices ----

bool vic_view_item_class::control_add_e(vic_view_item_class* control) {
    if (!controls_) controls_ = clc_control_list_class::control_list_create_f();
    if (!controls_ || controls_->element_append(control)) return true;
    control->attached_to_ = this;
    return false;
}

vic_view_item_class* vic_view_item_class::control_get_f(int32_t index) {
    return controls_ ? static_cast<vic_view_item_class*>(controls_->element_get_f(index)) : nullptr;
}

int32_t vic_view_item_class::control_count_get_f() const { return controls_ ? controls_->element_count_get_f() : 0; }

// The first attached control of the kind wins; null when there is none.
vic_view_item_class* vic_view_item_class::control_find_f(int16_t kind) {
    for (int32_t i = 0; i < control_count_get_f(); ++i)
        if (vic_view_item_class* control = control_get_f(i); control && control->kind_get_f() == kind) return control;
    return nullptr;
}

void vic_view_item_class::controls_tell(ve_view_class* sender, void (vic_view_item_class::*notice)(intptr_t),
                                        intptr_t value) {
    // The count is asked for at each step, so a notice that shortens the list does not lead the
    // loop past its end.
    for (int32_t i = 0; i < control_count_get_f(); ++i)
        if (vic_view_item_class* control = control_get_f(i); control && control != sender) (control->*notice)(value);
}

// A control that changed the item passes itself as the sender: it is left out here, while the
// other controls and the parent hear of the change.
void vic_view_item_class::contents_changed(ve_view_class* sender, intptr_t value) {
    controls_tell(sender, &vic_view_item_class::owner_items_contents_changed, value);
    if (ve_view_class* parent = parent_get_f(); parent && parent != sender)
        parent->childs_contents_changed(this, sender, value);
}

void vic_view_item_class::selection_changed(ve_view_class* sender, intptr_t value) {
    controls_tell(sender, &vic_view_item_class::owner_items_selection_changed, value);
    if (ve_view_class* parent = parent_get_f(); parent && parent != sender)
        parent->childs_selection_changed(this, sender, value);
}

void vic_view_item_class::view_changed(ve_view_class* sender, intptr_t value) {
    controls_tell(sender, &vic_view_item_class::owner_items_view_changed, value);
    // Only an enclosure has childs_view_changed, so a parent of another class is not told.
    auto* parent = dynamic_cast<ven_view_enclosure_class*>(parent_get_f());
    if (parent && parent != sender) parent->childs_view_changed(this, sender, value);
}

void vic_view_item_class::owner_items_view_changed(intptr_t) {}

void vic_view_item_class::owner_items_contents_changed(intptr_t) {}

void vic_view_item_class::owner_items_selection_changed(intptr_t) {}

// ---- commands, focus and idle ----

void vic_view_item_class::enable_handle() {
    // With a command number the command manager alone decides whether the item is enabled; the
    // enclosure's handling is not run.
    if (command_number_ == -1)
        ven_view_enclosure_class::enable_handle();
    else
        enable_change(cm_command_enable_get_f(command_number_));
}

bool vic_view_item_class::keyboard_enabled_f() { return false; }

bool vic_view_item_class::keyboard_focus_set_f() { return ve_view_class::keyboard_focus_set_f(); }

bool vic_view_item_class::keyboard_focus_clear_f(bool) { return true; }

void vic_view_item_class::select_default() {}

void vic_view_item_class::track(const gm_2d_point_type*) {}

void vic_view_item_class::idle_change(bool flag) {
    // The item's own flag has to be set first, because the parent works out its idle state by
    // asking its children.
    idle_flag_set(flag);
    if (auto* parent = dynamic_cast<ven_view_enclosure_class*>(parent_get_f())) parent->idle_change();
}

// ---- scrolling ----

vic_scroll_info_type* vic_view_item_class::scroll_info_get_f(int16_t axis) const {
    // axis_index gives 1 for the vertical axis and 0 for the horizontal. The answer is null until
    // scroll_initialize_e has set up that axis.
    return scroll_info_[axis_index(axis)];
}

int32_t vic_view_item_class::scroll_value_get_f(int16_t axis) const {
    const vic_scroll_info_type* info = scroll_info_get_f(axis);
    return info ? info->value : 0;
}

int32_t vic_view_item_class::scroll_min_get_f(int16_t axis) const {
    const vic_scroll_info_type* info = scroll_info_get_f(axis);
    return info ? info->minimum : 0;
}

int32_t vic_view_item_class::scroll_max_get_f(int16_t axis) const {
    const vic_scroll_info_type* info = scroll_info_get_f(axis);
    return info ? info->maximum : 0;
}

int32_t vic_view_item_class::scroll_increment_get_f(int16_t axis) const {
    const vic_scroll_info_type* info = scroll_info_get_f(axis);
    // 1 is the neutral step for an axis that is not set up; its value is 0, so origin_get does not
    // shift along it.
    return info ? info->increment : 1;
}

void vic_view_item_class::scroll_increment_set(int16_t axis, int32_t increment) {
    if (vic_scroll_info_type* info = scroll_info_get_f(axis)) info->increment = increment;
}

int32_t vic_view_item_class::mouse_wheel_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time,
                                                int16_t lines, bool horizontal) {
    // The children get the wheel first, and the item scrolls only when none of them handled or
    // captured it.
    const int32_t answer = ven_view_enclosure_class::mouse_wheel_move_f(point, modifiers, time, lines, horizontal);
    if (answer == VE_MOUSE_HANDLED || answer == VE_MOUSE_CAPTURED) return answer;
    vic_scroll_info_type* info = scroll_info_get_f(horizontal ? VIC_AXIS_HORIZONTAL : VIC_AXIS_VERTICAL);
    // Without a scroll control on this axis the answer is passed back unchanged, so the caller can
    // tell that the wheel was not used here.
    if (!info || !info->control) return answer;
    sc_scroll_lines(info, lines);
    return VE_MOUSE_HANDLED;
}

// Scrolling moves the origin back by value times increment: from 10, with value 3 and increment
// 16, it becomes -38.
void vic_view_item_class::origin_get(int16_t* h, int16_t* v) {
    view_origin_get(h, v);
    // Only the low bits survive (patterns are aligned by them); a long dance scrolled far
    // makes the product larger than an int.
    *h = int16_t(*h - int64_t(scroll_value_get_f(VIC_AXIS_HORIZONTAL)) * scroll_increment_get_f(VIC_AXIS_HORIZONTAL));
    *v = int16_t(*v - int64_t(scroll_value_get_f(VIC_AXIS_VERTICAL)) * scroll_increment_get_f(VIC_AXIS_VERTICAL));
}

// True means an error. The new record is finished before the old one is touched, so a failure
// leaves an axis set up earlier as it was.
bool vic_view_item_class::scroll_initialize_e(int16_t bar_id, int16_t axis, int16_t top, int16_t left, int16_t bottom,
                                              int16_t right, int32_t minimum, int32_t maximum, int32_t value,
                                              int32_t increment) {
    auto* info = reinterpret_cast<vic_scroll_info_type*>(mm_pointer_create_clear_f(sizeof(vic_scroll_info_type)));
    if (!info) return true;
    info->minimum = minimum;
    info->maximum = maximum;
    // Both start equal, so a scroll() before any change of value moves nothing along this axis.
    info->value = info->previous_value = value;
    info->scale = 1;
    info->increment = increment;
    info->orientation = axis_index(axis) == 1 ? SC_ORIENTATION_VERTICAL : SC_ORIENTATION_HORIZONTAL;
    info->scrolled_item = this;
    // A bar id of -1 sets up the axis without a bar item; its values still work, and
    // scroll_bar_show does nothing.
    if (bar_id != -1) {
        // The bar becomes a child of the item's parent, not of the item, so the item should have
        // joined its parent before this call.
        sc_scroll_bar_class* bar =
            sc_scroll_bar_class::scroll_bar_create_f(parent_get_f(), bar_id, top, left, bottom, right, info);
        if (!bar || em_error_occurred_f()) {
            // The bar was given the record, so it goes first and the record after it.
            if (bar) bar->dispose();
            mm_pointer_dispose(reinterpret_cast<char*>(info));
            return true;
        }
        info->scroll_bar_item = bar;
    }
    vic_scroll_info_type*& slot = scroll_info_[axis_index(axis)];
    if (slot) {
        // A second initialisation replaces the axis: the former bar item keeps no record.
        if (auto* old_bar = static_cast<sc_scroll_bar_class*>(slot->scroll_bar_item)) old_bar->scroll_info_forget();
        mm_pointer_dispose(reinterpret_cast<char*>(slot));
    }
    slot = info;
    return false;
}

void vic_view_item_class::scroll_setup(int32_t, int32_t) {}

void vic_view_item_class::scroll_bar_show(vic_scroll_info_type* info) {
    auto* bar = static_cast<sc_scroll_bar_class*>(info->scroll_bar_item);
    // This return also keeps the stack of current views even: for a null item the push below would
    // do nothing, yet the pop would still remove a view.
    if (!bar) return;
    vi_current_item_push_set(bar);
    sc_scroll_value_set(info, info->value);
    bar->update(false);
    vi_current_item_pop();
}

// Answers 2 when the axis is not set up, 0 when the value stays the same and 1 when it changed.
// The contents do not move until scroll() is called.
int32_t vic_view_item_class::scroll_value_set_f(int16_t axis, int32_t value) {
    vic_scroll_info_type* info = scroll_info_get_f(axis);
    if (!info) return 2;
    info->previous_value = info->value;
    // std::clamp needs its lower bound not above its upper one, so a maximum below the minimum is
    // lifted to it. With a range of 0 to -1 every value becomes 0; with 0 to 20, a request for 25
    // becomes 20.
    const int32_t clamped = std::clamp(value, info->minimum, std::max(info->minimum, info->maximum));
    if (clamped == info->value) return 0;
    info->value = clamped;
    scroll_bar_show(info);
    return 1;
}

int32_t vic_view_item_class::scroll_value_add_f(int16_t axis, int32_t delta) {
    return scroll_value_set_f(axis, scroll_value_get_f(axis) + delta);
}

void vic_view_item_class::scroll_min_set(int16_t axis, int32_t minimum) {
    vic_scroll_info_type* info = scroll_info_get_f(axis);
    if (!info) return;
    sc_scroll_min_set(info, minimum);
    // Stored before the value is set, because scroll_value_set_f clamps against it. With value 2
    // and a new minimum of 5 the value becomes 5, and scroll() moves by three increments.
    info->minimum = minimum;
    if (info->value < minimum) {
        scroll_value_set_f(axis, minimum);
        scroll();
    }
}

void vic_view_item_class::scroll_max_set(int16_t axis, int32_t maximum) {
    vic_scroll_info_type* info = scroll_info_get_f(axis);
    if (!info) return;
    // The argument is a count, and what is kept is the last position: 40 gives 39. Zero or less
    // keeps the present maximum.
    const int32_t stored = maximum > 0 ? maximum - 1 : info->maximum;
    sc_scroll_max_set(info, stored);
    if (info->value <= stored) {
        scroll_bar_show(info);
        return;
    }
    scroll_value_set_f(axis, stored);
    // The picture is redrawn whole by the touch, so the difference is wiped out; otherwise the
    // next scroll() would move it by that distance as well.
    info->previous_value = info->value;
    touch(nullptr);
}

void vic_view_item_class::scroll() {
    // A jump across a long dance moves further than an int holds.
    int64_t delta[2] = {0, 0};
    for (int16_t a = 0; a < 2; ++a) {
        vic_scroll_info_type* info = scroll_info_[a];
        if (!info) continue;
        // The distance is the change of value times the increment: from 4 to 7 with increment 16
        // it is 48. Taking over the value right after makes a second call move nothing.
        delta[a] = (int64_t(info->value) - info->previous_value) * info->increment;
        info->previous_value = info->value;
    }
    // The children are laid out again with drawing and clearing off, so the old picture stays on
    // the screen for sc_view_item_scroll to shift. Both settings are put back afterwards.
    const bool drawing = draw_flag_set_f(false);
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        if (!child) continue;
        const bool clearing = child->clear_items_on_resize_get_f();
        child->clear_items_on_resize_set(false);
        child->resize();
        child->clear_items_on_resize_set(clearing);
    }
    draw_flag_set_f(drawing);
    // Only a vertical bar item leads to shifting the picture; an item without one, even with a
    // horizontal bar, is redrawn whole through the buffer.
    if (scroll_info_[1] && scroll_info_[1]->scroll_bar_item) {
        // A move past the item's size uncovers it whole, as the largest move does.
        const int64_t most = VIC_MAX_SIZE;
        sc_view_item_scroll(this, int16_t(std::clamp(delta[0], -most, most)),
                            int16_t(std::clamp(delta[1], -most, most)));
    } else {
        update(true);
    }
}

// ---- the flat interface ----

int16_t vi_view_item_command_get_f(vic_view_item_class* item) { return item ? item->command_number_get_f() : -1; }

void vi_view_item_command_set(vic_view_item_class* item, int16_t command) {
    if (item) item->command_number_set(command);
}

// Nothing is pushed for null, so the caller must then leave out the matching vi_current_item_pop.
void vi_current_item_push_set(ve_view_class* item) {
    if (item) item->current_view_push_set();
}

void vi_current_item_pop() { ve_view_class::current_view_pop(); }

ve_view_class* vi_current_item_get_f() { return ve_view_class::current_view_get_f(); }
