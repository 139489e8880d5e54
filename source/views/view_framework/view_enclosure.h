// A view with children: it routes drawing, redrawing (interruptible), idle time, keys (with
// Tab moving the keyboard focus), the mouse (capturing it for a child), drag and drop and
// saved state to its children, lays them out when resized, and builds children from a dialog
// item template. Children stand in the order they were added; the last lies on top (drawn
// last, hit first). A child's item id is its record id; item 0 is the main child.
#pragma once

#include <cstdint>

#include "view_framework/view.h"
#include "platform/dialog_template.h"

class ven_view_enclosure_class : public ve_view_class {
public:
    // Disposes the children last to first, unloads the template, then the view.
    void dispose() override;

    // ---- drawing ----
    // When visible: each child made current and drawn, in child order.
    void draw() override;
    // Made current, its colours set up, the area erased.
    void clear(const gm_2d_rect_type* rect) override;
    // The interruptible update: each child's update(1) unless the redraw was interrupted;
    // after an interruption every child left undrawn is marked invalid over what still
    // needs drawing. A hidden enclosure only clears its invalid flag; one that may not draw
    // touches itself.
    void update(bool off_screen) override;
    void color_setup() override;
    // When its idle flag is set: idle of every child.
    void idle() override;
    // Every child hears of it.
    void file_system_changed() override;
    // Whether any child wants idle time.
    bool children_idle_get_f();
    // Its idle flag becomes whether a child wants idle time, its idle interval the shortest of
    // theirs, and so up to the window.
    void idle_change();
    void activate() override;
    void deactivate() override;
    void enable_handle() override;
    void resize() override;
    void min_size_get(int16_t* width, int16_t* height) override;
    // The union of the children's bounds; the own bounds without children.
    void childrens_bounds_get(gm_2d_rect_type* rect);
    ve_view_class* mouse_child_get_f() const { return mouse_child_; }
    bool restore_e(DT_DATA_HNDL record) override;
    bool save_e(DT_DATA_HNDL record) override;

    // ---- events ----
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // Clears the focus path from the window down to here, then its own keyboard child.
    bool keyboard_child_clear_f(bool force) override;
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_wheel_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time, int16_t lines,
                               bool horizontal) override;

    // ---- drag and drop: to the child under the drag point ----
    // The child under the point (the enclosure made current meanwhile); null when none.
    ve_view_class* drag_child_get_f(DragRef drag, const gm_2d_point_type* point);
    bool drag_acceptable_f(DragRef drag, const gm_2d_point_type* point) override;
    bool drag_data_acceptable_f(DragRef drag, const gm_2d_point_type* point, int32_t kind) override;
    bool drag_receive_begin_e(DragRef drag, const gm_2d_point_type* point) override;
    bool drag_receive_end_e(DragRef drag, const gm_2d_point_type* point) override;
    bool drag_data_receive_kind_e(DragRef drag, const gm_2d_point_type* point, int32_t kind, const void* data,
                                  int32_t size) override;
    bool drag_file_acceptable_f(DragRef drag, const gm_2d_point_type* point,
                                const FM_FILE_IDENTIFIER_TYPE* file) override;
    bool drag_file_receive_e(DragRef drag, const gm_2d_point_type* point, const FM_FILE_IDENTIFIER_TYPE* file) override;
    int32_t drag_data_preferred_kind_f(DragRef drag, const gm_2d_point_type* point) override;
    // Forgets the tracking child.
    void drag_tracking_enter(DragRef drag) override;
    // The child under the point tracks the drag: leave for the one before, enter for a new
    // one that accepts it.
    void drag_track(DragRef drag, const gm_2d_point_type* point) override;
    // Leave for the tracking child, which is forgotten.
    void drag_tracking_leave(DragRef drag) override;

    // ---- item operations by id (nothing, 0 or false without such a child) ----
    void item_hide(int16_t id);
    void item_show(int16_t id);
    void item_enable(int16_t id) { item_enable_change(id, true); }
    void item_disable(int16_t id) { item_enable_change(id, false); }
    void item_enable_change(int16_t id, bool enabled);
    // The same for every id from first to last inclusive.
    void item_group_hide(int16_t first, int16_t last);
    void item_group_show(int16_t first, int16_t last);
    void item_group_enable(int16_t first, int16_t last) { item_group_enable_change(first, last, true); }
    void item_group_disable(int16_t first, int16_t last) { item_group_enable_change(first, last, false); }
    void item_group_enable_change(int16_t first, int16_t last, bool enabled);
    bool item_is_visible_f(int16_t id);
    bool item_is_enabled_f(int16_t id);
    // The union of the existing children's bounds with ids first to last.
    void item_group_bounds_get(int16_t first, int16_t last, gm_2d_rect_type* rect);
    // A control child's value (0 without one) and setting it (false without one).
    int32_t item_value_get_f(int32_t id);
    bool item_value_set_e(int32_t id, int32_t value);
    // A control child's text (a text view's, a field's, a button's title); the getter leaves
    // the empty text without one, the setters answer false (no error) without one.
    bool item_string_set_e(int32_t id, const char* text);
    void item_string_get(int32_t id, char* buffer, int16_t size);
    // A text child showing a number.
    bool item_float_set_e(int32_t id, float value, int16_t digits);
    bool item_long_set_e(int32_t id, int32_t value);
    // A long or float field's reading: whether its text is a valid number in range (false
    // without such a field).
    bool item_long_get_f(int32_t id, int32_t* value);
    bool item_float_get_f(int32_t id, float* value);
    // A border view with id border_id around the items first to last (grown by 7, the top by
    // 8, the enclosure widened to hold it) with the title; null after an error.
    ve_view_class* item_group_border_create_f(int16_t border_id, int16_t first, int16_t last, const char* title);
    ve_view_class* item_group_border_create_f(int16_t border_id, int16_t first, int16_t last, int16_t list,
                                              int16_t index);

    // ---- dialog item templates (item numbers from 1) ----
    // Remembers the id and loads the template; whether it loaded.
    bool template_set_f(int32_t id);
    // Forgets the id and releases the template.
    void template_unload();
    dgt_dialog_template_hndl template_hndl_get_f() const { return template_hndl_; }
    int32_t template_id_get_f() const { return template_id_; }
    // Item n's title (256 bytes) and type (0 when missing); whether the item exists.
    bool template_item_title_get_f(int32_t n, char* title);
    int16_t template_item_type_get_f(int32_t n);
    // The union of every item's rectangle; false without a template.
    bool template_bounds_get(gm_2d_rect_type* rect);

    // ---- virtual operations added, in slot order ----
    // The last child (first from the top) whose hit test takes the point; null when none.
    virtual ve_view_class* child_hit_get_f(const gm_2d_point_type* point);
    virtual void children_hide();
    virtual void children_show();
    // A child item's view changed (nothing here).
    virtual void childs_view_changed(ve_view_class* item, ve_view_class* sender, intptr_t value);
    // Moves every child by (dh, dv) through its relative bounds, then lays the enclosure out.
    virtual void children_move(int16_t dh, int16_t dv);
    // When visible and marked invalid: touches the invalid rectangle of every child marked so.
    // The invalid flag is cleared in every case.
    virtual void invalid_children_touch();
    // The child with id 0.
    virtual ve_view_class* main_child_get_f();
    // Lays every child out again.
    virtual void resize_contents();
    // Creates the child for template item n by its type, with n as its id: buttons, check
    // boxes, radio buttons, static and edit texts and borders; whether one was made.
    virtual bool item_create_f(int16_t n);
    // Item n's rectangle; whether the item exists.
    virtual bool template_item_bounds_get_f(int32_t n, gm_2d_rect_type* rect);
    // Creates the children of items 1 to count, stopping at the first error; the error state.
    virtual bool template_items_create_e();
    // Item n's rectangle with its bottom at the screen's height - 60 (no taller than
    // max_height); whether it is at least min_height high.
    virtual bool template_item_bounds_fit_to_screen_get_f(int32_t n, gm_2d_rect_type* rect, int16_t min_height,
                                                          int16_t max_height);
    // Draws the whole subtree in child order, each view made current around its drawing when
    // `push` is set.
    virtual void child_views_draw(bool push);

protected:
    // Forgets the child as keyboard, mouse and drag child.
    void child_forget(ve_view_class* child) override;
    // The child whose item id is `id`, as a view.
    ve_view_class* item_get_f(int16_t id) { return child_find_f(id); }

private:
    // The child captured by a button and the one tracking a drag.
    ve_view_class* mouse_child_{};
    ve_view_class* drag_child_{};
    int32_t template_id_{};
    dgt_dialog_template_hndl template_hndl_{};

    // The routing of a button's down, move and up to the hit child and the captured one.
    using down_function = int32_t (ve_view_class::*)(const gm_2d_point_type*, int32_t, int32_t);
    int32_t child_down_f(down_function down, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    int32_t captured_move_f(down_function move, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    int32_t captured_up_f(down_function up, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // The Tab key: moves the keyboard focus to the next keyboard-enabled child.
    bool tab_key_f(int32_t character, int32_t key_code, int32_t modifiers, int32_t time);
};
