/*
 * Lets callers reach view items by plain function calls, either with an item pointer or with a
 * window id and an item id. Ids are resolved through the window registry and a search of the
 * window's view tree. From there a call goes one of two ways: straight to a method of the item,
 * or, for messages and values, to a function looked up by the item's kind and the message number.
 * That second way makes the item the current view for the length of the call, and drawing helpers
 * such as the pattern setter at the end read that current view. Apart from the current-view stack,
 * the code here keeps no state between calls.
 */
#include "view_framework/view_item_functions.h"

#include "view_framework/view_old.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "platform/graphics_manager.h"

namespace {

// Searches depth first, testing a child before its own children and finishing its subtree before
// the next sibling. With duplicate ids the first one met in that order wins. The view passed in is
// not tested itself, so a window is never its own answer.
vic_view_item_class* item_find(ve_view_class* view, int32_t id) {
    for (int32_t i = 0; i < view->child_count_get_f(); ++i) {
        ve_view_class* child = view->child_get_f(i);
        if (!child) continue;
        // A matching id is not enough, because plain views share the tree with items. If a plain
        // view with id 5 holds an item with id 5, the view fails the cast, the search goes on into
        // its children and the inner item is returned.
        if (child->id_get_f() == id)
            if (auto* item = dynamic_cast<vic_view_item_class*>(child)) return item;
        if (vic_view_item_class* deeper = item_find(child, id)) return deeper;
    }
    return nullptr;
}

// The registered window the item is in; null when none.
vwc_view_window_class* item_window_get_f(vic_view_item_class* item) {
    // Two conditions must hold: the root of the item's tree is a window, and the registry gives
    // back that same object for the window's id. An item whose root is another kind of view, or a
    // window not registered under its id, counts as having no window.
    auto* window = item ? dynamic_cast<vwc_view_window_class*>(item->root_get_f()) : nullptr;
    return window && vw_view_window_obj_get_f(window->id_get_f()) == window ? window : nullptr;
}

// Calls the kind's function for the message with the item current; whether there was one.
bool item_function_call_f(vic_view_item_class* item, int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters,
                          int32_t* result) {
    // The lookup comes before the push, so both early outcomes leave the current-view stack
    // untouched. On false, result is not written; callers set it to 0 beforehand and rely on that.
    vi_item_function function = item ? vit_function_get_f(item->kind_get_f(), message) : nullptr;
    if (!function) return false;
    // Push and pop must stay paired around the call. A kind's function may send a message to
    // another item, which nests a second pair; once that returns, this item is current again.
    vi_current_item_push_set(item);
    *result = function(item, parameters);
    vi_current_item_pop();
    return true;
}

} // namespace

// ---- finding and naming ----

vic_view_item_class* vi_view_item_hndl_get_f(int32_t window, int32_t item) {
    vwc_view_window_class* w = vw_view_window_obj_get_f(window);
    // Both ids are resolved afresh on each call, so the answer reflects the tree as it stands now.
    return w ? item_find(w, item) : nullptr;
}

// The id is narrowed to 16 bits. The 0 for a null item looks the same as an item whose id is 0.
int16_t vi_view_item_id_get_f(vic_view_item_class* item) { return item ? int16_t(item->id_get_f()) : 0; }

int32_t vi_view_item_index_get_f(vic_view_item_class* item) { return item ? item->index_get_f() : -1; }

int16_t vi_view_item_kind_get_f(vic_view_item_class* item) { return item ? item->kind_get_f() : 0; }

int32_t vi_view_item_owner_window_id_get_f(vic_view_item_class* item) {
    vwc_view_window_class* window = item_window_get_f(item);
    return window ? window->id_get_f() : -1;
}

int32_t vi_view_item_document_id_get_f(vic_view_item_class* item) {
    vwc_view_window_class* window = item_window_get_f(item);
    return window ? window->document_id_get_f() : -1;
}

vic_view_item_class* vi_view_item_create_f(int32_t window, int16_t item, int16_t kind, int16_t top, int16_t left,
                                           int16_t bottom, int16_t right, int16_t, int16_t, uint8_t, uint8_t, uint8_t,
                                           int32_t user_data, const char* title) {
    // The window is resolved before anything is made, so an unknown id ends here with nothing
    // created.
    vwc_view_window_class* w = vw_view_window_obj_get_f(window);
    if (!w) return nullptr;
    return vio_view_item_old_class::view_item_create_f(w, item, kind, top, left, bottom, right, user_data, title);
}

int32_t vi_view_item_send(int32_t window, int32_t item, int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    vic_view_item_class* target = vi_view_item_hndl_get_f(window, item);
    if (!target) return 0;
    // Drawing is caught before the kind's function is looked up and goes through the item's update
    // instead, which decides whether anything is drawn. The answer 1 therefore means the item was
    // found, not that pixels changed. Null parameters are accepted and mean no off-screen buffer.
    if (message == VI_MESSAGE_DRAW) {
        vi_view_item_draw(target, parameters && parameters->draw.off_screen);
        return 1;
    }
    int32_t result = 0;
    // The parameters are passed on as they came, null included, so a kind's function sees exactly
    // what the sender gave. If the kind has no function for the message, result stays 0.
    item_function_call_f(target, message, parameters, &result);
    return result;
}

int32_t vi_view_item_value_get_f(vic_view_item_class* item) {
    VW_FUNCTION_PARAMETER_TYPE block;
    // Zeroed first so that a kind's function which writes nothing yields 0 rather than an
    // indeterminate value. The function's own return value is ignored here; only the block carries
    // the answer.
    block.value.value = 0;
    int32_t result = 0;
    return item_function_call_f(item, VI_MESSAGE_VALUE_GET, &block, &result) ? block.value.value : 0;
}

int32_t vi_view_item_value_set(vic_view_item_class* item, int32_t value) {
    VW_FUNCTION_PARAMETER_TYPE block;
    block.value.value = value;
    int32_t result = 0;
    // Unlike the getter, this answers with the function's return value and drops whatever it
    // leaves in the block. A 0 can mean no item, no function, or a function that returned 0.
    item_function_call_f(item, VI_MESSAGE_VALUE_SET, &block, &result);
    return result;
}

// ---- forwarders ----

void vi_view_item_activate(vic_view_item_class* item) {
    if (item) item->activate();
}

void vi_view_item_deactivate(vic_view_item_class* item) {
    if (item) item->deactivate();
}

void vi_view_item_bounds_calc(vic_view_item_class* item) {
    if (item) item->bounds_calc();
}

// The rectangle is emptied before the item is tested, so the caller has defined values in every
// case. The rect pointer itself must not be null.
void vi_view_item_bounds_get(vic_view_item_class* item, gm_2d_rect_type* rect) {
    *rect = {};
    if (item) item->bounds_get(rect);
}

void vi_view_item_clear(vic_view_item_class* item, const gm_2d_rect_type* rect) {
    if (item) item->clear(rect);
}

bool vi_view_item_click(vic_view_item_class* item, const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return item && item->click_f(point, modifiers, time);
}

void vi_view_item_color_set(vic_view_item_class* item) {
    if (item) item->color_setup();
}

void vi_view_item_cursor_set(vic_view_item_class* item, const gm_2d_point_type* point, int32_t modifiers,
                             int32_t time) {
    if (item) item->cursor_set(point, modifiers, time);
}

// The pointer arrives by value, so the caller's copy is not cleared. The null tests in these
// functions do not recognise an item that has been disposed; callers must drop their pointer
// themselves.
void vi_view_item_dispose(vic_view_item_class* item) {
    if (item) item->dispose();
}

void vi_view_item_draw(vic_view_item_class* item, bool off_screen) {
    if (item) item->update(off_screen);
}

void vi_view_item_enable_set(vic_view_item_class* item, bool enabled) {
    if (item) item->enable_change(enabled);
}

void vi_view_item_hide(vic_view_item_class* item) {
    if (item) item->hide();
}

void vi_view_item_show(vic_view_item_class* item) {
    if (item) item->show();
}

void vi_view_item_idle(vic_view_item_class* item) {
    if (item) item->idle();
}

bool vi_view_item_key(vic_view_item_class* item, int32_t character, int32_t modifiers, int32_t time) {
    return item && item->key(character, character, modifiers, time);
}

void vi_view_item_origin_get(vic_view_item_class* item, int16_t* h, int16_t* v) {
    *h = *v = 0;
    if (item) item->origin_get(h, v);
}

void vi_view_item_resize(vic_view_item_class* item) {
    if (item) item->resize();
}

void vi_view_item_scroll(vic_view_item_class* item) {
    if (item) item->scroll();
}

void vi_view_item_touch(vic_view_item_class* item, const gm_2d_rect_type* rect) {
    if (item) item->touch(rect);
}

void vi_view_item_untouch(vic_view_item_class* item, const gm_2d_rect_type* rect) {
    if (item) item->untouch(rect);
}

void vi_view_item_track(vic_view_item_class* item, const gm_2d_point_type* point) {
    if (item) item->track(point);
}

void vi_view_item_title_get(vic_view_item_class* item, char* buffer) {
    // The terminator is written before the item is tested, so a null item gives an empty string.
    // The buffer must not be null.
    buffer[0] = 0;
    if (item) item->title_get(buffer);
}

bool vi_view_item_visable_get_f(vic_view_item_class* item) { return item && item->visable_get_f(); }

bool vi_view_item_enabled_get_f(vic_view_item_class* item) { return item && item->enable_get_f(); }

bool vi_view_item_active_get_f(vic_view_item_class* item) { return item && item->active_get_f(); }

void vi_view_item_active_set(vic_view_item_class* item, bool active) {
    if (item) item->active_set(active);
}

void vi_view_item_user_data_set(vic_view_item_class* item, int32_t value) {
    if (item) item->user_data_set(value);
}

int32_t vi_view_item_user_data_get_f(vic_view_item_class* item) { return item ? item->user_data_get_f() : 0; }

int32_t vi_item_scroll_value_get_f(vic_view_item_class* item, int16_t axis) {
    return item ? item->scroll_value_get_f(axis) : 0;
}

int32_t vi_item_scroll_value_add_f(vic_view_item_class* item, int16_t axis, int32_t delta) {
    // A null item answers 2, the same as an axis that does not scroll, so callers need only one
    // test for "cannot scroll".
    return item ? item->scroll_value_add_f(axis, delta) : 2;
}

int32_t vi_item_scroll_value_set_f(vic_view_item_class* item, int16_t axis, int32_t value) {
    return item ? item->scroll_value_set_f(axis, value) : 2;
}

void vi_item_scroll_min_set(vic_view_item_class* item, int16_t axis, int32_t minimum) {
    if (item) item->scroll_min_set(axis, minimum);
}

void vi_item_scroll_max_set(vic_view_item_class* item, int16_t axis, int32_t maximum) {
    // The maximum counts positions, so the last value is one less. Given 10 while the value is 12,
    // the item stores 9 and the value drops to 9.
    if (item) item->scroll_max_set(axis, maximum);
}

void vi_item_scroll_increment_set(vic_view_item_class* item, int16_t axis, int32_t increment) {
    if (item) item->scroll_increment_set(axis, increment);
}

// ---- plain fields ----

void vi_view_item_data_set(vic_view_item_class* item, int32_t value) {
    if (item) item->item_data_set(value);
}

int32_t vi_view_item_data_get_f(vic_view_item_class* item) { return item ? item->item_data_get_f() : 0; }

void vi_view_item_machine_data_set(vic_view_item_class* item, int32_t value) {
    if (item) item->machine_data_set(value);
}

int32_t vi_view_item_machine_data_get_f(vic_view_item_class* item) { return item ? item->machine_data_get_f() : 0; }

void vi_view_item_owner_item_set(vic_view_item_class* item, int16_t owner) {
    if (item) item->owner_item_id_set(owner);
}

int16_t vi_view_item_owner_item_get_f(vic_view_item_class* item) { return item ? item->owner_item_id_get_f() : -1; }

void vi_view_item_action_set(vic_view_item_class* item, vic_action_function action) {
    if (item) item->action_set(action);
}

// ---- functions that do more ----

int32_t vi_view_item_action_do(vic_view_item_class* item) {
    // A null item and an item without an action fall into the same case. The 0 they give cannot be
    // told from an action that returned 0.
    vic_action_function action = item ? item->action_get_f() : nullptr;
    return action ? action(item) : 0;
}

void vi_view_item_bounds_set(vic_view_item_class* item, int16_t top, int16_t left, int16_t bottom, int16_t right,
                             int16_t max_width, int16_t max_height) {
    if (!item) return;
    // The size limits are stored before the move, so code that runs because of the new bounds
    // already reads the new limits.
    item->max_set(max_width, max_height);
    item->bound_relative_change(top, left, bottom, right);
}

void vi_view_item_idle_set(vic_view_item_class* item, int32_t time) {
    if (!item) return;
    item->idle_change(true);
    item->idle_time_set(time);
}

void vi_view_item_idle_clear(vic_view_item_class* item) {
    if (item) item->idle_change(false);
}

bool vi_view_item_scroll_initialize_e(vic_view_item_class* item, int16_t bar_id, int16_t axis, int16_t top,
                                      int16_t left, int16_t bottom, int16_t right, int16_t, int16_t, int32_t minimum,
                                      int32_t maximum, int32_t value, int32_t increment, int32_t) {
    // No error is raised for a null item. The answer is the error state as it already stood, so it
    // can be true because of an earlier failure.
    if (!item) return em_error_occurred_f();
    return item->scroll_initialize_e(bar_id, axis, top, left, bottom, right, minimum, maximum, value, increment);
}

void vi_current_item_pattern_set(int16_t pattern) {
    ve_view_class* current = vi_current_item_get_f();
    if (!current) return;
    // The pattern is anchored to the current view's origin, not the screen, so it stays in step
    // with the contents. For a scrolling item with view origin 100, value 5 and increment 8 on the
    // horizontal axis, h becomes 100 - 5 x 8 = 60.
    int16_t h = 0, v = 0;
    current->origin_get(&h, &v);
    gm_pattern_and_line_style_aligned_set(pattern, h, v);
}
