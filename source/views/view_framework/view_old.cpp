/*
 * Routes view tree operations to plain functions found by kind and message number. An override
 * packs its arguments into a parameter block on the stack, looks the function up in the window or
 * item directory, calls it, and takes the outcome from the block, the answer or the error state.
 * The two directories are the shared state: a kind's table has to be installed before its windows
 * or items are made, or their create message finds no function and is skipped. Overrides differ in
 * whether the base class runs before the function, after it, or just in its absence.
 */
#include "view_framework/view_old.h"

#include "view_framework/view_internal.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "platform/off_screen.h"
#include "platform/window.h"

namespace {

// Holds nothing but its end row, so it supplies no function.
const FN_TABLE_RECORD_TYPE vw_test_table[] = {{FN_END_KEY, nullptr}};

// Stores the pointer, not a copy, so the table must outlive its use in the directory. The scan
// stops before the end row is compared, so a kind equal to FN_END_KEY answers false and the end
// row keeps its table.
bool table_install(FN_DIRECTORY_RECORD_TYPE* directory, int16_t kind, const FN_TABLE_RECORD_TYPE* table) {
    for (FN_DIRECTORY_RECORD_TYPE* row = directory; row->key != FN_END_KEY; ++row) {
        if (row->key != kind) continue;
        row->table = table;
        return true;
    }
    return false;
}

} // namespace

// The kinds written as function tables; their owners install the tables.
FN_DIRECTORY_RECORD_TYPE vwt_function_directory[] = {
    {VW_WINDOW_KIND_STAGE, nullptr},       {VW_WINDOW_KIND_STANCE_PALETTE, nullptr}, {VW_WINDOW_KIND_TIMELINE, nullptr},
    {VW_WINDOW_KIND_STANCE_EDIT, nullptr}, {VW_WINDOW_KIND_PRINT_PREVIEW, nullptr},  {VW_WINDOW_KIND_PICTURES, nullptr},
    {FN_END_KEY, vw_test_table},
};

// The list is fixed and has gaps: installing a table for kind 5, for example, fails because the
// rows go from 3 to 6.
FN_DIRECTORY_RECORD_TYPE vit_function_directory[] = {
    {0, nullptr},  {3, nullptr},  {6, nullptr},  {7, nullptr},  {8, nullptr},          {9, nullptr},
    {10, nullptr}, {11, nullptr}, {12, nullptr}, {14, nullptr}, {18, nullptr},         {22, nullptr},
    {24, nullptr}, {25, nullptr}, {26, nullptr}, {27, nullptr}, {FN_END_KEY, nullptr},
};

bool vwt_function_table_install(int16_t kind, const FN_TABLE_RECORD_TYPE* table) {
    return table_install(vwt_function_directory, kind, table);
}

bool vit_function_table_install(int16_t kind, const FN_TABLE_RECORD_TYPE* table) {
    return table_install(vit_function_directory, kind, table);
}

// Both directories hold the same table type, which does not tell window functions from item
// functions. The cast therefore relies on each table being installed in the directory its
// functions are written for.
vw_window_function vwt_function_get_f(int16_t kind, int16_t message) {
    return fn_function_cast<vw_window_function>(fn_function_ptr_get_f(vwt_function_directory, kind, message));
}

vi_item_function vit_function_get_f(int16_t kind, int16_t message) {
    return fn_function_cast<vi_item_function>(fn_function_ptr_get_f(vit_function_directory, kind, message));
}

// ---- vwo_view_window_old_class ----

bool vwo_view_window_old_class::message_send_f(int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    vw_window_function function = vwt_function_get_f(kind_get_f(), message);
    if (!function) return false;
    // The function may dispose of the window, so nothing of the object is used after this call.
    function(this, parameters);
    return true;
}

void vwo_view_window_old_class::activate() {
    // Tested here as well as in the base: the base returns silently for an active window, and the
    // message would then go out a second time.
    if (active_get_f()) return;
    vwc_view_window_class::activate();
    message_send_f(VW_MESSAGE_ACTIVATE, nullptr);
}

void vwo_view_window_old_class::deactivate() {
    if (!active_get_f()) return;
    vwc_view_window_class::deactivate();
    message_send_f(VW_MESSAGE_DEACTIVATE, nullptr);
}

void vwo_view_window_old_class::dispose() {
    // A window that failed before it was registered never got the create message, so it gets no
    // dispose message either. The message goes first because the base gives up the platform window
    // and the registry slot.
    if (wm_window_ptr_get_f(int16_t(window_id_get_f())) && vw_view_window_obj_get_f(id_get_f()) == this)
        message_send_f(VW_MESSAGE_DISPOSE, nullptr);
    vwc_view_window_class::dispose();
}

void vwo_view_window_old_class::update(bool off_screen) {
    // The base makes the same test, but only at the end; without this one a hidden window's kind
    // would still draw.
    if (!draw_flag_get_f() || !visable_get_f()) {
        touch(nullptr);
        return;
    }
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    current_view_push_set();
    if (vw_window_function draw = vwt_function_get_f(kind_get_f(), VW_MESSAGE_DRAW)) {
        // Without a buffer, whether not asked for or not obtained, the function draws straight to
        // the window. The block's flag still tells what was asked, not whether a buffer exists.
        os_off_screen_hndl buffer = off_screen ? os_off_screen_allocate(&bounds) : os_off_screen_hndl();
        if (buffer) os_off_screen_drawing_set(buffer);
        VW_FUNCTION_PARAMETER_TYPE block;
        block.draw.off_screen = off_screen;
        draw(this, &block);
        if (buffer) {
            // The redirection has to end before the copy, which would otherwise not reach the
            // window.
            os_off_screen_drawing_clear(buffer);
            os_off_screen_copy(buffer, &bounds);
            os_off_screen_deallocate(buffer);
        }
    }
    VW_FUNCTION_PARAMETER_TYPE block;
    block.rect = bounds;
    // Sent even when the kind has no drawing function, with a fresh block because the drawing
    // function may have changed the first.
    message_send_f(VW_MESSAGE_CLEARED, &block);
    current_view_pop();
    // Children come last so that they lie over the kind's own drawing. The base makes the view
    // current itself, hence the pop before it.
    vwc_view_window_class::update(off_screen);
}

namespace {

// The block of a clear message: the rectangle, or the view's bounds without one.
VW_FUNCTION_PARAMETER_TYPE clear_block_of(ve_view_class* view, const gm_2d_rect_type* rect) {
    VW_FUNCTION_PARAMETER_TYPE block;
    if (rect)
        block.rect = *rect;
    else
        view->bounds_get(&block.rect);
    return block;
}

} // namespace

// The cleared message has two senders: this method, before the base's erasing, and update(), after
// the kind's drawing. A function for it has to suit both.
void vwo_view_window_old_class::clear(const gm_2d_rect_type* rect) {
    VW_FUNCTION_PARAMETER_TYPE block = clear_block_of(this, rect);
    current_view_push_set();
    message_send_f(VW_MESSAGE_CLEARED, &block);
    current_view_pop();
    vwc_view_window_class::clear(rect);
}

bool vwo_view_window_old_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // Read beforehand, because after the message the object may no longer exist and only the
    // registry can tell.
    const int32_t id = id_get_f();
    VW_FUNCTION_PARAMETER_TYPE block;
    block.event = {modifiers, *point, time};
    message_send_f(VW_MESSAGE_CLICK, &block);
    // The function may have closed the window.
    if (vw_view_window_obj_get_f(id) != this) return false;
    return vwc_view_window_class::click_f(point, modifiers, time);
}

int32_t vwo_view_window_old_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = vwc_view_window_class::mouse_down_f(point, modifiers, time);
    // A click that closed the window answers false, so the local answer is returned without
    // touching the object.
    if (answer == VE_MOUSE_NOT_HANDLED && click_f(point, modifiers, time)) return VE_MOUSE_HANDLED;
    return answer;
}

void vwo_view_window_old_class::cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    VW_FUNCTION_PARAMETER_TYPE block;
    block.event = {modifiers, *point, time};
    // The base runs whether or not the kind has a function; for items it is only the fallback.
    message_send_f(VW_MESSAGE_CURSOR, &block);
    vwc_view_window_class::cursor_set(point, modifiers, time);
}

bool vwo_view_window_old_class::save_e(DT_DATA_HNDL record) {
    const bool failed = vwc_view_window_class::save_e(record);
    VW_FUNCTION_PARAMETER_TYPE block;
    block.save.record = record;
    // Sent even if the base failed, so the function may meet an incomplete record. Window
    // functions return nothing, so the error state is their one way to report a failure.
    message_send_f(VW_MESSAGE_SAVE, &block);
    return failed || em_error_occurred_f();
}

bool vwo_view_window_old_class::restore_e(DT_DATA_HNDL record) {
    const bool failed = vwc_view_window_class::restore_e(record);
    VW_FUNCTION_PARAMETER_TYPE block;
    block.save.record = record;
    // By now the base has restored its part, so the function finds the window's saved zoom
    // rectangle already in place.
    message_send_f(VW_MESSAGE_RESTORE, &block);
    return failed || em_error_occurred_f();
}

void vwo_view_window_old_class::resize_contents() {
    // The function runs before the children are laid out. init_view_window() also calls this once
    // after creation, so a kind sees message 3 without any resize by the user.
    message_send_f(VW_MESSAGE_RESIZE, nullptr);
    vwc_view_window_class::resize_contents();
}

// The base version only reads the error state, so leaving it out loses nothing. An error makes
// init_view_window() dispose of the window.
bool vwo_view_window_old_class::create_e() {
    message_send_f(VW_MESSAGE_CREATE, nullptr);
    return em_error_occurred_f();
}

void vwo_view_window_old_class::moved() { message_send_f(VW_MESSAGE_MOVED, nullptr); }

void vwo_view_window_old_class::selection_changed() { message_send_f(VW_MESSAGE_SELECTION_CHANGED, nullptr); }

int32_t vwo_view_window_old_class::selection_size_get_f() {
    VW_FUNCTION_PARAMETER_TYPE block;
    // Preset so that a function which leaves the block alone counts as an empty selection.
    block.selection_size.result = 0;
    return message_send_f(VW_MESSAGE_SELECTION_SIZE, &block) ? block.selection_size.result : 0;
}

void vwo_view_window_old_class::size_limits_get_f(int16_t* min_width, int16_t* min_height, int16_t* max_width,
                                                  int16_t* max_height) {
    VW_FUNCTION_PARAMETER_TYPE block;
    auto& limits = block.size_limits;
    // Filling in the window's own limits first lets a function change just some of them. With the
    // defaults 20, 40, 8000, 8000, one that sets only min_width to 300 yields 300, 40, 8000, 8000.
    vwc_view_window_class::size_limits_get_f(&limits.min_width, &limits.min_height, &limits.max_width,
                                             &limits.max_height);
    message_send_f(VW_MESSAGE_SIZE_LIMITS, &block);
    *min_width = limits.min_width;
    *min_height = limits.min_height;
    *max_width = limits.max_width;
    *max_height = limits.max_height;
}

// ---- vio_view_item_old_class ----

vio_view_item_old_class* vio_view_item_old_class::view_item_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                     int16_t top, int16_t left, int16_t bottom,
                                                                     int16_t right, int32_t user_data,
                                                                     const char* title) {
    auto* item = new vio_view_item_old_class;
    if (!item) return nullptr;
    if (item->init_view_item_e(parent, id, kind, top, left, bottom, right, user_data, title)) {
        // Disposal sends message 5, so a kind's dispose function has to cope with an item whose
        // creation failed.
        item->dispose();
        return nullptr;
    }
    return item;
}

// Pass false for `current` when the caller has already made the item current or the function needs
// no current view. Without a function `result` is left untouched, so callers preset it.
bool vio_view_item_old_class::message_send_f(int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters, bool current,
                                             int32_t* result) {
    vi_item_function function = vit_function_get_f(kind_get_f(), message);
    if (!function) return false;
    if (current) current_view_push_set();
    const int32_t answer = function(this, parameters);
    if (current) current_view_pop();
    if (result) *result = answer;
    return true;
}

void vio_view_item_old_class::activate() {
    if (active_get_f()) return;
    vic_view_item_class::activate();
    message_send_f(VI_MESSAGE_ACTIVATE, nullptr, true);
}

void vio_view_item_old_class::deactivate() {
    // As in activate(), the test must precede the base call, which changes the state it reads.
    if (!active_get_f()) return;
    vic_view_item_class::deactivate();
    message_send_f(VI_MESSAGE_DEACTIVATE, nullptr, true);
}

void vio_view_item_old_class::dispose() {
    // Sent while the item is still whole, since the function may need its data to release what it
    // holds.
    message_send_f(VI_MESSAGE_DISPOSE, nullptr, false);
    vic_view_item_class::dispose();
}

void vio_view_item_old_class::clear(const gm_2d_rect_type* rect) {
    if (!visable_get_f()) return;
    // Looked up ahead of sending because a function replaces the base's erasing altogether, and
    // the colours are only set up here for the function's sake.
    if (!vit_function_get_f(kind_get_f(), VI_MESSAGE_CLEAR)) {
        vic_view_item_class::clear(rect);
        return;
    }
    VW_FUNCTION_PARAMETER_TYPE block = clear_block_of(this, rect);
    current_view_push_set();
    // This may push and pop the item as current by itself; the outer push still holds for the
    // message that follows.
    color_setup();
    message_send_f(VI_MESSAGE_CLEAR, &block, false);
    current_view_pop();
}

void vio_view_item_old_class::draw() {
    message_send_f(VI_MESSAGE_DRAW, nullptr, false);
    vic_view_item_class::draw();
}

void vio_view_item_old_class::idle() {
    if (idle_flag_get_f()) message_send_f(VI_MESSAGE_IDLE, nullptr, true);
}

bool vio_view_item_old_class::key(int32_t character, int32_t, int32_t modifiers, int32_t time) {
    if (!enable_get_f() || !visable_get_f()) return false;
    VW_FUNCTION_PARAMETER_TYPE block;
    // The handled byte starts at 1, so a function has to clear it to let the key go on to others.
    // The character is cut to one byte: 0x141 arrives as 0x41. The key code is not passed on.
    block.key = {modifiers, char(character), time, 1};
    return message_send_f(VI_MESSAGE_KEY, &block, true) && block.key.handled;
}

void vio_view_item_old_class::color_setup() {
    if (!message_send_f(VI_MESSAGE_COLOR_SETUP, nullptr, true)) vic_view_item_class::color_setup();
}

bool vio_view_item_old_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    wt_wait_on();
    if (!enable_get_f() || !visable_get_f()) return false;
    VW_FUNCTION_PARAMETER_TYPE block;
    block.event = {modifiers, *point, time};
    current_view_push_set();
    color_setup();
    // The presence of a function makes the click handled; what the function answers is not looked
    // at.
    const bool handled = message_send_f(VI_MESSAGE_CLICK, &block, false);
    current_view_pop();
    return handled;
}

void vio_view_item_old_class::cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    VW_FUNCTION_PARAMETER_TYPE block;
    block.event = {modifiers, *point, time};
    // The tests run left to right, so a disabled or hidden item is never sent the message and gets
    // the base's cursor.
    if (!enable_get_f() || !visable_get_f() || !message_send_f(VI_MESSAGE_CURSOR, &block, true))
        vic_view_item_class::cursor_set(point, modifiers, time);
}

void vio_view_item_old_class::resize() {
    vic_view_item_class::resize();
    // Sent after the base so that the function sees the new layout.
    message_send_f(VI_MESSAGE_RESIZE, nullptr, true);
}

bool vio_view_item_old_class::create_e() {
    VW_FUNCTION_PARAMETER_TYPE block;
    block.create.user_data = user_data_get_f();
    // Zero means success, so a kind without a create function is created without error. Unlike the
    // window version, the error state is not consulted.
    int32_t result = 0;
    message_send_f(VI_MESSAGE_CREATE, &block, false, &result);
    return result != 0;
}

void vio_view_item_old_class::scroll_setup(int32_t dh, int32_t dv) {
    VW_FUNCTION_PARAMETER_TYPE block;
    block.scroll_setup = {dh, dv};
    message_send_f(VI_MESSAGE_SCROLL_SETUP, &block, false);
}

void vio_view_item_old_class::track(const gm_2d_point_type* point) {
    if (!enable_get_f() || !visable_get_f()) return;
    VW_FUNCTION_PARAMETER_TYPE block;
    // A copy, so a function that changes the point does not affect the caller.
    block.point = *point;
    message_send_f(VI_MESSAGE_TRACK, &block, true);
}

bool vio_view_item_old_class::updatable_f() {
    // Only an installed table without a drawing function gives false. Kind 3 with no table gives
    // true, kind 3 with a table lacking message 0 gives false, and the unlisted kind 5 gives true.
    for (const FN_DIRECTORY_RECORD_TYPE* row = vit_function_directory; row->key != FN_END_KEY; ++row)
        if (row->key == kind_get_f()) return !row->table || vit_function_get_f(kind_get_f(), VI_MESSAGE_DRAW);
    return true;
}
