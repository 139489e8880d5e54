/*
 * Lets a view hold child views and act as one view towards its parent: drawing, idling, input,
 * drags and save or restore are passed down to the children. A mouse press or drag picks its
 * target by hit test, and the enclosure remembers that child so that later moves, releases and
 * drag events reach it until the capture or drag ends. Keys go by keyboard focus instead, with Tab
 * moving the focus through nested enclosures. A dialog template can be loaded, turned into child
 * controls and unloaded again; template_set_f must come before the other template calls. Methods
 * ending in _e return true when an error is pending, so a missing child or item normally yields
 * false.
 */
#include "view_framework/view_enclosure.h"

#include <algorithm>

#include "view_framework/buttons.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/view_internal.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "platform/graphics_manager.h"

namespace {

constexpr int32_t kTab = 9;
// Height kept free at the bottom of the screen when an item is stretched downwards to fit it.
constexpr int16_t kScreenBottomMargin = 60;


} // namespace

// Children go before the template and the base part, since they still belong to this view while
// they are being disposed.
void ven_view_enclosure_class::dispose() {
    // Counting down keeps the indexes still to be visited valid even if a child leaves the list
    // during its own dispose.
    for (int32_t i = child_count_get_f() - 1; i >= 0; --i)
        if (ve_view_class* child = child_get_f(i)) child->dispose();
    template_unload();
    ve_view_class::dispose();
}

// Both remembered pointers must be dropped along with the list entry. Otherwise the next mouse
// move or drag event would call into a view that no longer belongs here.
void ven_view_enclosure_class::child_forget(ve_view_class* child) {
    ve_view_class::child_forget(child);
    if (mouse_child_ == child) mouse_child_ = nullptr;
    if (drag_child_ == child) drag_child_ = nullptr;
}

// ---- drawing ----

void ven_view_enclosure_class::draw() {
    if (!visable_get_f()) return;
    with_current(this, [&] {
        // Children are drawn from index 0 upwards, so a later child lies over an earlier one.
        // child_hit_get_f searches the other way round to match.
        for (int32_t i = 0; i < child_count_get_f(); ++i) {
            ve_view_class* child = child_get_f(i);
            if (child && child->visable_get_f()) with_current(child, [&] { child->draw(); });
        }
    });
}

// Differs from draw in that nested enclosures with children are walked here and their own draw is
// not called. With push set, each view is made current while it is handled; without it, the
// caller's current view stays in force.
void ven_view_enclosure_class::child_views_draw(bool push) {
    // This test must stay ahead of the push: returning after it would leave this view on the stack
    // with no matching pop.
    if (!visable_get_f()) return;
    if (push) current_view_push_set();
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        if (!child || !child->visable_get_f()) continue;
        auto* enclosure = dynamic_cast<ven_view_enclosure_class*>(child);
        if (enclosure && enclosure->child_count_get_f() > 0) {
            // The nested call pushes and pops the enclosure itself, so no push is made for it
            // here. An enclosure without children falls through and is drawn like a plain view.
            enclosure->child_views_draw(push);
            continue;
        }
        if (push) child->current_view_push_set();
        child->draw();
        if (push) current_view_pop();
    }
    if (push) current_view_pop();
}

void ven_view_enclosure_class::clear(const gm_2d_rect_type* rect) {
    with_current(this, [&] {
        // Colours are set after this view becomes current and before the base class clears the
        // area, so the clearing uses this view's own colours.
        color_setup();
        ve_view_class::clear(rect);
    });
}

void ven_view_enclosure_class::color_setup() { ve_view_class::color_setup(); }

// Redraws the children one by one and can be cut short between them. What remains is stored as an
// invalid rectangle in each child, which invalid_children_touch later hands back for drawing. The
// bool argument is ignored.
void ven_view_enclosure_class::update(bool) {
    if (!visable_get_f()) {
        // A hidden view has nothing to redraw, so the mark is dropped and activate will not touch
        // its children on account of it.
        invalid_set(false);
        return;
    }
    if (!draw_flag_get_f()) {
        touch(nullptr);
        return;
    }
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        if (!child) continue;
        // Asked anew before each child, so an interruption takes effect at the next child. The
        // loop still runs to the end, because the children not reached need their remaining area
        // recorded too.
        if (!vw_view_window_interupt_redraw()) child->update(true);
        if (!vw_view_window_user_interrupt_f()) continue;
        // Cut short: what this child still has to draw is kept for later.
        with_current(child, [&] {
            gm_2d_rect_type bounds{};
            child->bounds_get(&bounds);
            const bool needs = gm_rect_needs_updating_f(&bounds);
            child->invalid_set(needs);
            if (!needs) return;
            gm_2d_rect_type visible{}, rest{};
            gm_update_rect_get(&visible);
            // Only the part of the child inside the current update area is kept. If the update
            // area runs from 0 to 100 and the child from 80 to 140, the stored range is 80 to 100.
            gm_2d_rect_intersect(&visible, &bounds, &rest);
            child->invalid_rect_set(&rest);
        });
    }
}

// Second half of an interrupted update: children marked invalid there have their stored rectangle
// touched here. The enclosure's own mark is cleared in either case, even when it is hidden and
// nothing was touched.
void ven_view_enclosure_class::invalid_children_touch() {
    if (visable_get_f() && invalid_get_f()) {
        for (int32_t i = 0; i < child_count_get_f(); ++i) {
            ve_view_class* child = child_get_f(i);
            if (!child || !child->invalid_get_f()) continue;
            gm_2d_rect_type rect{};
            child->invalid_rect_get(&rect);
            child->touch(&rect);
        }
    }
    invalid_set(false);
}

// The enclosure's own flag gates the whole subtree. It is worked out by idle_change, so a child
// that starts wanting idle time gets none until that has run.
void ven_view_enclosure_class::idle() {
    if (!idle_flag_get_f()) return;
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) child->idle();
}

void ven_view_enclosure_class::file_system_changed() {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) child->file_system_changed();
}

bool ven_view_enclosure_class::children_idle_get_f() {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i); child && child->idle_flag_get_f()) return true;
    return false;
}

// Recomputes the idle flag and interval from the children that want idle time. The shortest
// interval wins: children asking for 30 and 10 give 10. With no such child the interval becomes 0
// and the flag false.
void ven_view_enclosure_class::idle_change() {
    // -1 means no idle child has been found yet. Starting at 0 would make the minimum stay 0
    // whatever the children ask for.
    int32_t interval = -1;
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i); child && child->idle_flag_get_f())
            interval = interval < 0 ? child->idle_interval_get_f() : std::min(interval, child->idle_interval_get_f());
    idle_interval_set(std::max(interval, 0));
    idle_flag_set(children_idle_get_f());
    // The parent reads this view's flag and interval as those of one of its children, so both must
    // be set before going up. The chain ends at the first parent that is not an enclosure.
    if (auto* parent = dynamic_cast<ven_view_enclosure_class*>(parent_get_f())) parent->idle_change();
}

// Children are activated only on the change from inactive to active. The touch below runs on each
// call, so a redraw that was cut short is resumed even if the view was active already.
void ven_view_enclosure_class::activate() {
    if (!active_get_f()) {
        active_set(true);
        for (int32_t i = 0; i < child_count_get_f(); ++i)
            if (ve_view_class* child = child_get_f(i)) with_current(child, [&] { child->activate(); });
    }
    invalid_children_touch();
}

void ven_view_enclosure_class::deactivate() {
    if (!active_get_f()) return;
    active_set(false);
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) with_current(child, [&] { child->deactivate(); });
}

void ven_view_enclosure_class::enable_handle() {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) child->enable_handle();
}

// Hides the children only; the visible state of the enclosure itself is left alone.
void ven_view_enclosure_class::children_hide() {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) with_current(child, [&] { child->hide(); });
}

void ven_view_enclosure_class::children_show() {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) with_current(child, [&] { child->show(); });
}

// The base class settles this view's own size first, since the children are laid out within it.
void ven_view_enclosure_class::resize() {
    ve_view_class::resize();
    resize_contents();
}

void ven_view_enclosure_class::resize_contents() {
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        if (!child) continue;
        // The enclosure, not the child, is current while the child resizes. Its colours are set
        // again for each child, because the previous child's resize may have changed them.
        with_current(this, [&] {
            color_setup();
            child->resize();
        });
    }
}

void ven_view_enclosure_class::children_move(int16_t dh, int16_t dv) {
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        if (!child) continue;
        // The child is cleared while it still has its old bounds and touched once it has the new
        // ones. Swapping these would leave the old image standing.
        child->clear(nullptr);
        gm_2d_rect_type r{};
        child->bounds_get(&r);
        gm_2d_rect_offset(&r, dh, dv);
        child->bound_relative_change(r.top, r.left, r.bottom, r.right);
        child->touch(nullptr);
    }
    // Called once after the loop, when all children have their new edges.
    bounds_calc();
}

// Finds the smallest size that holds the children, from their relative edges. A child with a
// negative far edge has no fixed extent, so its own minimum size is added to its near edge. With
// top 10, bottom -10 and minimum height 20, the content reaches down to 30.
void ven_view_enclosure_class::min_size_get(int16_t* width, int16_t* height) {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        if (!child) continue;
        gm_2d_rect_type r{};
        child->bound_relative_get(&r);
        int16_t w = 0, h = 0;
        child->min_size_get(&w, &h);
        // A near edge below 0 extends the range the other way. A child with top -30 and bottom -10
        // changes only this value, so together with a bottom of 30 the height becomes 60.
        if (r.top <= 0) top = std::min<int32_t>(top, r.top);
        if (r.bottom >= 0)
            bottom = std::max<int32_t>(bottom, r.bottom);
        else if (r.top >= 0)
            bottom = std::max<int32_t>(bottom, r.top + h);
        if (r.left <= 0) left = std::min<int32_t>(left, r.left);
        if (r.right >= 0)
            right = std::max<int32_t>(right, r.right);
        else if (r.left >= 0)
            right = std::max<int32_t>(right, r.left + w);
    }
    *width = int16_t(right - left);
    *height = int16_t(bottom - top);
}

// The union starts from the first child's bounds rather than from an empty rectangle, which could
// pull the corner 0,0 into the result. Without children the enclosure's own bounds are returned.
void ven_view_enclosure_class::childrens_bounds_get(gm_2d_rect_type* rect) {
    bool first = true;
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        if (!child) continue;
        gm_2d_rect_type r{};
        child->bounds_get(&r);
        if (first)
            *rect = r;
        else
            gm_2d_rect_union(rect, &r, rect);
        first = false;
    }
    if (first) bounds_get(rect);
}

void ven_view_enclosure_class::childs_view_changed(ve_view_class*, ve_view_class*, intptr_t) {}

// Looks the child up by id 0, not by its position in the list.
ve_view_class* ven_view_enclosure_class::main_child_get_f() { return child_find_f(0); }

// An error in one child does not stop the others. Their return values are ignored, and the shared
// error state is reported once at the end; save_e works the same way.
bool ven_view_enclosure_class::restore_e(DT_DATA_HNDL record) {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) child->restore_e(record);
    return em_error_occurred_f();
}

bool ven_view_enclosure_class::save_e(DT_DATA_HNDL record) {
    for (int32_t i = 0; i < child_count_get_f(); ++i)
        if (ve_view_class* child = child_get_f(i)) child->save_e(record);
    return em_error_occurred_f();
}

// ---- hit testing, mouse and keys ----

ve_view_class* ven_view_enclosure_class::child_hit_get_f(const gm_2d_point_type* point) {
    for (int32_t i = child_count_get_f() - 1; i >= 0; --i) {
        ve_view_class* child = child_get_f(i);
        if (child && child->hit_test_f(point)) return child;
    }
    return nullptr;
}

bool ven_view_enclosure_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (!visable_get_f()) return false;
    ve_view_class* child = child_hit_get_f(point);
    if (!child) return false;
    return with_current(child, [&] { return child->click_f(point, modifiers, time); });
}

void ven_view_enclosure_class::cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (ve_view_class* child = child_hit_get_f(point))
        child->cursor_set(point, modifiers, time);
    else
        gm_cursor_set(0, 0, 0);
}

// Shared by the three mouse buttons; the member pointer selects which handler is called on the
// child under the point.
int32_t ven_view_enclosure_class::child_down_f(down_function down, const gm_2d_point_type* point, int32_t modifiers,
                                               int32_t time) {
    ve_view_class* child = child_hit_get_f(point);
    // A new press ends any earlier capture, even if it hits no child, so moves cannot go on
    // reaching the old one.
    mouse_child_ = nullptr;
    if (!child) return VE_MOUSE_NOT_HANDLED;
    const bool left = down == &ve_view_class::mouse_down_f;
    const int32_t answer = with_current(child, [&] {
        int32_t a = (child->*down)(point, modifiers, time);
        // For a left press, a child that reports a click or leaves the press alone gets click_f as
        // well. Its result replaces the answer, so the caller sees handled or not handled here,
        // never VE_MOUSE_CLICK.
        if (left && (a == VE_MOUSE_CLICK || a == VE_MOUSE_NOT_HANDLED))
            a = child->click_f(point, modifiers, time) ? VE_MOUSE_HANDLED : VE_MOUSE_NOT_HANDLED;
        return a;
    });
    // The handler may have disposed the child: it is captured only while it is still ours.
    if (answer == VE_MOUSE_CAPTURED && element_index_get_f(child) >= 0) mouse_child_ = child;
    return answer;
}

int32_t ven_view_enclosure_class::captured_move_f(down_function move, const gm_2d_point_type* point, int32_t modifiers,
                                                  int32_t time) {
    ve_view_class* child = mouse_child_;
    if (!child) return VE_MOUSE_NOT_HANDLED;
    const int32_t answer = with_current(child, [&] { return (child->*move)(point, modifiers, time); });
    // VE_MOUSE_HANDLED from a move means the child has finished, so the capture ends before the
    // button is released. The release then finds no captured child and reports not handled. Other
    // answers keep the capture.
    if (answer == VE_MOUSE_HANDLED) mouse_child_ = nullptr;
    return answer;
}

int32_t ven_view_enclosure_class::captured_up_f(down_function up, const gm_2d_point_type* point, int32_t modifiers,
                                                int32_t time) {
    ve_view_class* child = mouse_child_;
    if (!child) return VE_MOUSE_NOT_HANDLED;
    // The capture ends whatever the release handler answers. It is cleared before the call, so a
    // handler that opens or disposes views does not run with an outdated capture in place.
    mouse_child_ = nullptr;
    return with_current(child, [&] { return (child->*up)(point, modifiers, time); });
}

int32_t ven_view_enclosure_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (child_count_get_f() == 0) {
        // The base handler runs for its effect, but its answer is dropped: a childless enclosure
        // always reports a left press as not handled. The right and middle buttons return the base
        // answer instead.
        ve_view_class::mouse_down_f(point, modifiers, time);
        return VE_MOUSE_NOT_HANDLED;
    }
    return child_down_f(&ve_view_class::mouse_down_f, point, modifiers, time);
}

int32_t ven_view_enclosure_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // The base class sees each move, captured or not, and its answer is ignored. Only the captured
    // child decides the result.
    ve_view_class::mouse_move_f(point, modifiers, time);
    return captured_move_f(&ve_view_class::mouse_move_f, point, modifiers, time);
}

int32_t ven_view_enclosure_class::mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return captured_up_f(&ve_view_class::mouse_up_f, point, modifiers, time);
}

// Uses the same mouse_child_ as the left and middle buttons. Pressing a second button during a
// drag therefore replaces the capture made by the first.
int32_t ven_view_enclosure_class::mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (child_count_get_f() == 0) return ve_view_class::mouse_right_down_f(point, modifiers, time);
    return child_down_f(&ve_view_class::mouse_right_down_f, point, modifiers, time);
}

int32_t ven_view_enclosure_class::mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_right_move_f(point, modifiers, time);
    return captured_move_f(&ve_view_class::mouse_right_move_f, point, modifiers, time);
}

int32_t ven_view_enclosure_class::mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return captured_up_f(&ve_view_class::mouse_right_up_f, point, modifiers, time);
}

int32_t ven_view_enclosure_class::mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (child_count_get_f() == 0) return ve_view_class::mouse_mid_down_f(point, modifiers, time);
    return child_down_f(&ve_view_class::mouse_mid_down_f, point, modifiers, time);
}

int32_t ven_view_enclosure_class::mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_mid_move_f(point, modifiers, time);
    return captured_move_f(&ve_view_class::mouse_mid_move_f, point, modifiers, time);
}

int32_t ven_view_enclosure_class::mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return captured_up_f(&ve_view_class::mouse_mid_up_f, point, modifiers, time);
}

// The wheel goes to the child under the pointer, not to the captured or the focused one.
int32_t ven_view_enclosure_class::mouse_wheel_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time,
                                                     int16_t lines, bool horizontal) {
    ve_view_class* child = child_hit_get_f(point);
    if (!child) return VE_MOUSE_NOT_HANDLED;
    return with_current(child, [&] { return child->mouse_wheel_move_f(point, modifiers, time, lines, horizontal); });
}

// Clears the focus from the outermost ancestor inwards. If any level above refuses, false comes
// back before this level's focus has been changed.
bool ven_view_enclosure_class::keyboard_child_clear_f(bool force) {
    if (ve_view_class* parent = parent_get_f(); parent && !parent->keyboard_child_clear_f(force)) return false;
    return ve_view_class::keyboard_child_clear_f(force);
}

// The focused child is asked first, then the others in list order until one takes the key. Tab is
// taken out beforehand, so it reaches a child only through tab_key_f.
bool ven_view_enclosure_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    if (!visable_get_f()) return false;
    if (character == kTab) return tab_key_f(character, key_code, modifiers, time);
    ve_view_class* focused = keyboard_child_get_f();
    if (focused && focused->key(character, key_code, modifiers, time)) return true;
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        ve_view_class* child = child_get_f(i);
        // A key the focused view leaves (an arrow in a list) must not type into another field.
        if (!child || child == focused || (focused && child->keyboard_enabled_f())) continue;
        if (child->key(character, key_code, modifiers, time)) return true;
    }
    return false;
}

// Moves the focus to the next child that accepts the keyboard, or to the previous one while Shift
// is down. False means this panel has no further field in that direction and the parent should go
// on.
bool ven_view_enclosure_class::tab_key_f(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    const int32_t count = child_count_get_f();
    const int32_t step = ut_shift_key_down_f() ? -1 : 1;
    const int32_t start = step < 0 ? count - 1 : 0;
    ve_view_class* focused = keyboard_child_get_f();
    // Inside a nested panel the focus moves on there first.
    if (focused && focused->child_count_get_f() > 0 && focused->key(character, key_code, modifiers, time)) return true;
    const auto search = [&](int32_t from) -> ve_view_class* {
        for (int32_t i = from; i >= 0 && i < count; i += step)
            if (ve_view_class* child = child_get_f(i); child && child->keyboard_enabled_f()) return child;
        return nullptr;
    };
    // -1 covers both no focus and a focused view that is not in the list; the search then begins
    // at the end given by start.
    const int32_t focused_index = focused ? element_index_get_f(focused) : -1;
    // With three children and the focus on index 2, Tab searches from 3, which is out of range,
    // and finds nothing. A nested panel then returns false, while the outermost one searches again
    // from 0 and so wraps round.
    ve_view_class* found = search(focused_index >= 0 ? focused_index + step : start);
    if (!found) {
        if (parent_get_f()) return false; // the parent moves on to its next child
        found = search(start);
    }
    // With a single field the wrapped search finds the focused one again. Nothing changes then,
    // but the key still counts as used.
    if (found && found != focused) {
        found->keyboard_focus_set_f();
        // A panel that has just received the focus gets the same Tab, so it can pick a field
        // inside itself: the first one, or with Shift the last, if it had no focus of its own.
        if (found->child_count_get_f() > 0) found->key(character, key_code, modifiers, time);
        found->select_default();
    }
    return true;
}

// ---- drag and drop ----

ve_view_class* ven_view_enclosure_class::drag_child_get_f(DragRef, const gm_2d_point_type* point) {
    // The hit test runs with the enclosure as current view, since a drag call may arrive while
    // another view is current.
    return with_current(this, [&] { return child_hit_get_f(point); });
}

bool ven_view_enclosure_class::drag_acceptable_f(DragRef drag, const gm_2d_point_type* point) {
    if (ve_view_class* child = child_hit_get_f(point)) return child->drag_acceptable_f(drag, point);
    return ve_view_class::drag_acceptable_f(drag, point);
}

bool ven_view_enclosure_class::drag_data_acceptable_f(DragRef drag, const gm_2d_point_type* point, int32_t kind) {
    ve_view_class* child = drag_child_get_f(drag, point);
    return child && child->drag_data_acceptable_f(drag, point, kind);
}

bool ven_view_enclosure_class::drag_receive_begin_e(DragRef drag, const gm_2d_point_type* point) {
    ve_view_class* child = drag_child_get_f(drag, point);
    // With no child under the point nothing is received, and the return value only passes on an
    // error that was already pending. The other receiving methods do the same.
    return child ? child->drag_receive_begin_e(drag, point) : em_error_occurred_f();
}

bool ven_view_enclosure_class::drag_receive_end_e(DragRef drag, const gm_2d_point_type* point) {
    ve_view_class* child = drag_child_get_f(drag, point);
    return child ? child->drag_receive_end_e(drag, point) : em_error_occurred_f();
}

bool ven_view_enclosure_class::drag_data_receive_kind_e(DragRef drag, const gm_2d_point_type* point, int32_t kind,
                                                        const void* data, int32_t size) {
    ve_view_class* child = drag_child_get_f(drag, point);
    return child ? child->drag_data_receive_kind_e(drag, point, kind, data, size) : em_error_occurred_f();
}

bool ven_view_enclosure_class::drag_file_acceptable_f(DragRef drag, const gm_2d_point_type* point,
                                                      const FM_FILE_IDENTIFIER_TYPE* file) {
    ve_view_class* child = drag_child_get_f(drag, point);
    return child && child->drag_file_acceptable_f(drag, point, file);
}

bool ven_view_enclosure_class::drag_file_receive_e(DragRef drag, const gm_2d_point_type* point,
                                                   const FM_FILE_IDENTIFIER_TYPE* file) {
    ve_view_class* child = drag_child_get_f(drag, point);
    return child ? child->drag_file_receive_e(drag, point, file) : em_error_occurred_f();
}

int32_t ven_view_enclosure_class::drag_data_preferred_kind_f(DragRef drag, const gm_2d_point_type* point) {
    ve_view_class* child = drag_child_get_f(drag, point);
    return child ? child->drag_data_preferred_kind_f(drag, point)
                 : ve_view_class::drag_data_preferred_kind_f(drag, point);
}

// No child is entered yet; the first drag_track finds the one under the pointer and tells it.
void ven_view_enclosure_class::drag_tracking_enter(DragRef) { drag_child_ = nullptr; }

// Turns pointer movement into enter, track and leave calls. When the child under the point
// changes, the old one is left first and the new one entered; tracking calls to the new one begin
// with the next movement.
void ven_view_enclosure_class::drag_track(DragRef drag, const gm_2d_point_type* point) {
    ve_view_class* child = drag_child_get_f(drag, point);
    if (child == drag_child_) {
        if (child) child->drag_track(drag, point);
        return;
    }
    if (drag_child_) drag_child_->drag_tracking_leave(drag);
    // A child that refuses the drag is not remembered. It therefore still counts as a change on
    // the next call and is asked again, so it may accept at another point.
    drag_child_ = child && child->drag_acceptable_f(drag, point) ? child : nullptr;
    if (drag_child_) drag_child_->drag_tracking_enter(drag);
}

void ven_view_enclosure_class::drag_tracking_leave(DragRef drag) {
    if (drag_child_) drag_child_->drag_tracking_leave(drag);
    drag_child_ = nullptr;
}

// ---- item operations ----

void ven_view_enclosure_class::item_hide(int16_t id) {
    if (ve_view_class* item = item_get_f(id)) item->hide();
}

void ven_view_enclosure_class::item_show(int16_t id) {
    if (ve_view_class* item = item_get_f(id)) item->show();
}

void ven_view_enclosure_class::item_enable_change(int16_t id, bool enabled) {
    if (ve_view_class* item = item_get_f(id)) item->enable_change(enabled);
}

void ven_view_enclosure_class::item_group_hide(int16_t first, int16_t last) {
    // Both ends are included, and ids without an item are skipped. The counter is wider than the
    // ids on purpose: a 16-bit one would wrap from 32767 to -32768 and never pass a last id of
    // 32767.
    for (int32_t id = first; id <= last; ++id) item_hide(int16_t(id));
}

void ven_view_enclosure_class::item_group_show(int16_t first, int16_t last) {
    for (int32_t id = first; id <= last; ++id) item_show(int16_t(id));
}

void ven_view_enclosure_class::item_group_enable_change(int16_t first, int16_t last, bool enabled) {
    for (int32_t id = first; id <= last; ++id) item_enable_change(int16_t(id), enabled);
}

bool ven_view_enclosure_class::item_is_visible_f(int16_t id) {
    ve_view_class* item = item_get_f(id);
    return item && item->visable_f();
}

bool ven_view_enclosure_class::item_is_enabled_f(int16_t id) {
    ve_view_class* item = item_get_f(id);
    return item && item->enable_get_f();
}

// Unites the bounds of the items that exist between first and last. If there are none, rect is
// left as it was, so the caller must give it a value beforehand.
void ven_view_enclosure_class::item_group_bounds_get(int16_t first, int16_t last, gm_2d_rect_type* rect) {
    bool any = false;
    for (int32_t id = first; id <= last; ++id) {
        ve_view_class* item = item_get_f(int16_t(id));
        if (!item) continue;
        gm_2d_rect_type r{};
        item->bounds_get(&r);
        if (any)
            gm_2d_rect_union(rect, &r, rect);
        else
            *rect = r;
        any = true;
    }
}

// ---- templates ----

bool ven_view_enclosure_class::template_set_f(int32_t id) {
    // The previous template is released first, as its handle is overwritten below.
    template_unload();
    template_id_ = id;
    template_hndl_ = dgt_dialog_template_load_f(int16_t(id));
    return bool(template_hndl_);
}

void ven_view_enclosure_class::template_unload() {
    template_id_ = 0;
    dgt_dialog_template_unload_f(template_hndl_);
    // An empty handle marks that no template is loaded; template_bounds_get and
    // template_items_create_e test for it.
    template_hndl_ = dgt_dialog_template_hndl();
}

bool ven_view_enclosure_class::template_item_bounds_get_f(int32_t n, gm_2d_rect_type* rect) {
    return dgt_dialog_template_item_get_f(template_hndl_, int16_t(n), rect, nullptr, nullptr);
}

// No buffer size is passed on, so the caller's buffer must be large enough for the title.
bool ven_view_enclosure_class::template_item_title_get_f(int32_t n, char* title) {
    return dgt_dialog_template_item_get_f(template_hndl_, int16_t(n), nullptr, title, nullptr);
}

int16_t ven_view_enclosure_class::template_item_type_get_f(int32_t n) {
    int16_t type = 0;
    return dgt_dialog_template_item_get_f(template_hndl_, int16_t(n), nullptr, nullptr, &type) ? type : 0;
}

bool ven_view_enclosure_class::template_bounds_get(gm_2d_rect_type* rect) {
    if (!template_hndl_) return false;
    const int16_t count = dgt_dialog_template_item_count_get_f(template_hndl_);
    // Template items are numbered from 1, so the loop includes count itself.
    for (int16_t n = 1; n <= count; ++n) {
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) continue;
        if (n == 1)
            *rect = r;
        else
            gm_2d_rect_union(rect, &r, rect);
    }
    return true;
}

bool ven_view_enclosure_class::template_items_create_e() {
    if (!template_hndl_) return em_error_occurred_f();
    const int16_t count = dgt_dialog_template_item_count_get_f(template_hndl_);
    // Stops at the first pending error, and creates nothing if one was pending on entry. The
    // result of item_create_f is ignored, so an item of a type it does not know is passed over.
    for (int16_t n = 1; n <= count && !em_error_occurred_f(); ++n) item_create_f(n);
    return em_error_occurred_f();
}

// The controls each item type stands for are built by the control classes, which override
// this; the enclosure itself makes none.
bool ven_view_enclosure_class::item_create_f(int16_t n) {
    // Each known type is built by its own control class from this enclosure and the item number.
    // Other types give false, which is no error.
    switch (template_item_type_get_f(n)) {
    case DGT_BUTTON: return btn_button_class::button_create_from_template_f(this, n, BTN_KIND_PLAIN, false) != nullptr;
    case DGT_CHECK_BOX: return cbc_check_box_class::check_box_create_from_template_f(this, n, false) != nullptr;
    case DGT_RADIO_BUTTON:
        return rdb_radio_button_class::radio_button_create_from_template_f(this, n, false) != nullptr;
    case DGT_STATIC_TEXT: return txv_text_view::text_view_create_from_template_f(this, n) != nullptr;
    case DGT_EDIT_TEXT: return tev_text_edit_view::text_edit_view_create_from_template_f(this, n) != nullptr;
    case DGT_BORDER: return bdv_border_view::border_view_create_from_template_f(this, n) != nullptr;
    default: return false;
    }
}

// Keeps the item's top and recomputes its bottom from the screen height, limited by max_height.
// With a screen height of 768 and top 100, the bottom becomes 708; a max_height of 400 brings it
// back to 500. False means less than min_height is left, though rect has been changed by then.
bool ven_view_enclosure_class::template_item_bounds_fit_to_screen_get_f(int32_t n, gm_2d_rect_type* rect,
                                                                        int16_t min_height, int16_t max_height) {
    if (!template_item_bounds_get_f(n, rect)) return false;
    int16_t screen_width = 0, screen_height = 0;
    gm_screen_size_get(&screen_width, &screen_height);
    rect->bottom = int16_t(screen_height - kScreenBottomMargin);
    if (rect->bottom - rect->top > max_height) rect->bottom = int16_t(rect->top + max_height);
    return rect->bottom - rect->top >= min_height;
}

// ---- item values and texts ----

int32_t ven_view_enclosure_class::item_value_get_f(int32_t id) {
    // The cast gives null both for an unknown id and for a child of another type, so one test
    // covers both. The result 0 can thus also mean that there is no such control.
    auto* control = dynamic_cast<ctv_control_view*>(child_find_f(id));
    return control ? control->value_get_f() : 0;
}

bool ven_view_enclosure_class::item_value_set_e(int32_t id, int32_t value) {
    auto* control = dynamic_cast<ctv_control_view*>(child_find_f(id));
    // A missing control is not treated as an error, so false does not prove that the value was
    // set.
    if (!control) return false;
    control->value_set(value);
    return em_error_occurred_f();
}

bool ven_view_enclosure_class::item_string_set_e(int32_t id, const char* text) {
    auto* control = dynamic_cast<ctl_control_class*>(child_find_f(id));
    return control ? control->string_set_e(text) : false;
}

void ven_view_enclosure_class::item_string_get(int32_t id, char* buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    // Emptied first, so the caller gets a terminated string even when no control has this id.
    buffer[0] = 0;
    if (auto* control = dynamic_cast<ctl_control_class*>(child_find_f(id))) control->string_get(buffer, size);
}

bool ven_view_enclosure_class::item_float_set_e(int32_t id, float value, int16_t digits) {
    auto* text = dynamic_cast<txv_text_view*>(child_find_f(id));
    if (!text) return false;
    text->float_set(value, digits);
    return em_error_occurred_f();
}

bool ven_view_enclosure_class::item_long_set_e(int32_t id, int32_t value) {
    auto* text = dynamic_cast<txv_text_view*>(child_find_f(id));
    if (!text) return false;
    text->long_set(value);
    return em_error_occurred_f();
}

// Reading needs a number edit field, while item_long_set_e accepts any text view. An id can
// therefore be settable and still give false here, with value left untouched if the child is
// missing or of another type.
bool ven_view_enclosure_class::item_long_get_f(int32_t id, int32_t* value) {
    auto* field = dynamic_cast<lge_long_edit_view_class*>(child_find_f(id));
    return field && field->long_get_f(value);
}

bool ven_view_enclosure_class::item_float_get_f(int32_t id, float* value) {
    auto* field = dynamic_cast<fte_float_edit_view_class*>(child_find_f(id));
    return field && field->float_get_f(value);
}

// Frames a group of items with a titled border and enlarges the enclosure if the frame would stick
// out.
ve_view_class* ven_view_enclosure_class::item_group_border_create_f(int16_t border_id, int16_t first, int16_t last,
                                                                    const char* title) {
    gm_2d_rect_type group{};
    item_group_bounds_get(first, last, &group);
    // The negative inset widens the rectangle by 7 on each side. Items spanning left 20, top 30,
    // right 120, bottom 80 give 13, 23, 127, 87, and the next line raises the top to 22.
    gm_2d_rect_inset(&group, -7, -7);
    group.top = int16_t(group.top - 1);
    gm_2d_rect_type own{};
    bounds_get(&own);
    gm_2d_rect_type both{};
    gm_2d_rect_union(&own, &group, &both);
    if (!gm_2d_rect_equal_f(&both, &own)) bounds_set(&both);
    // Read again because bounds_set may have moved the origin that the offset below depends on.
    bounds_get(&own);
    // The border is placed relative to the enclosure. With its corner at left 10, top 10, the
    // group above becomes left 3, top 12, right 117, bottom 77, and the border starts 3 higher, at
    // 9.
    gm_2d_rect_offset(&group, int16_t(-own.left), int16_t(-own.top));
    return bdv_border_view::create_border_view_f(this, border_id, int16_t(group.top - 3), group.left, group.bottom,
                                                 group.right, title);
}

ve_view_class* ven_view_enclosure_class::item_group_border_create_f(int16_t border_id, int16_t first, int16_t last,
                                                                    int16_t list, int16_t index) {
    // The title from the string list, including its terminator, must fit in these 256 bytes.
    char title[256];
    st_indexed_str_get_f(list, index, title);
    return item_group_border_create_f(border_id, first, last, title);
}
