// A view item: everything inside a window that draws (controls, text and list views, 3D and
// time views). On the enclosure it adds a title, attached controls that hear about its
// changes, a command whose enabling it follows, up to two scroll axes (0 horizontal, 1
// vertical; any other counts as horizontal) whose values shift its children with its
// contents, and its drawing inside an update, optionally through an off-screen buffer.
// Errors of items are reported under manager 12.
#pragma once

#include <cstdint>

#include "view_framework/view_enclosure.h"
#include "platform/scroll_bar.h"

class vic_view_item_class;
using vic_action_function = int32_t (*)(vic_view_item_class* item);

constexpr int16_t VIC_MAX_SIZE = 32000;
constexpr int16_t VIC_AXIS_HORIZONTAL = 0;
constexpr int16_t VIC_AXIS_VERTICAL = 1;

// Errors of manager 12.
enum : int32_t {
    VIC_ERROR_TITLE = 1,
};

class vic_view_item_class : public ven_view_enclosure_class {
public:
    // Makes the item: the view with its kind, id, user data and the parent's text settings, a
    // copy of the title (none for null; error 1 of manager 12 when it cannot be made), the
    // relative bounds, joined to the parent, laid out, built by create_e and resized. Returns
    // the error state; a creator disposes the half-made item after an error.
    bool init_view_item_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom,
                          int16_t right, int32_t user_data, const char* title);
    // Forgets the attached controls (which are told so) and the item it is attached to, frees
    // its scroll axes and title, leaves the parent, then disposes the enclosure.
    void dispose() override;

    // ---- drawing ----
    // When updatable and visible: the item's area that needs it is erased and drawn (through
    // an off-screen buffer when asked and one can be had) and taken out of the update region;
    // errors raised while drawing are dropped. A window that may not draw gets it touched.
    void update(bool off_screen) override;
    // The whole item when an interrupted update left it undrawn, else the rectangle (null: the
    // bounds); clears the invalid mark.
    void touch(const gm_2d_rect_type* rect) override;
    // Erases the rectangle and draws the children over it.
    void clear(const gm_2d_rect_type* rect) override;
    void resize() override;
    // 0 x 0.
    void min_size_get(int16_t* width, int16_t* height) override;

    // ---- fields ----
    void max_set(int16_t width, int16_t height);
    void max_get(int16_t* width, int16_t* height) const;
    // The title into buffer (at most 256 bytes with the terminator); empty without a title.
    void title_get(char* buffer) const;
    int16_t command_number_get_f() const { return command_number_; }
    void command_number_set(int16_t command) { command_number_ = command; }
    int32_t item_data_get_f() const { return item_data_; }
    void item_data_set(int32_t value) { item_data_ = value; }
    int16_t owner_item_id_get_f() const { return owner_item_id_; }
    void owner_item_id_set(int16_t id) { owner_item_id_ = id; }
    int32_t machine_data_get_f() const { return machine_data_; }
    void machine_data_set(int32_t value) { machine_data_ = value; }
    vic_action_function action_get_f() const { return action_; }
    void action_set(vic_action_function action) { action_ = action; }

    // ---- attached controls ----
    // Null without a list, or for an index outside it.
    vic_view_item_class* control_get_f(int32_t index);
    int32_t control_count_get_f() const;
    // The first attached control of the kind; null when none.
    vic_view_item_class* control_find_f(int16_t kind);
    clc_control_list_class* control_list_get_f() const { return controls_; }
    // The item this item is attached to as a control (null when none, or when it was disposed).
    vic_view_item_class* owner_item_get_f() const { return attached_to_; }

    // ---- notices: attached controls first, then the parent ----
    void contents_changed(ve_view_class* sender, intptr_t value) override;
    void selection_changed(ve_view_class* sender, intptr_t value) override;
    // With a command (not -1): enabled as that command is now; without: the children decide.
    void enable_handle() override;
    bool keyboard_enabled_f() override;
    bool keyboard_focus_set_f() override;
    bool keyboard_focus_clear_f(bool force) override;
    void select_default() override;

    // ---- scrolling ----
    // A wheel turn its children leave is a number of line steps of the item's scroll bar on
    // that axis; not handled without one.
    int32_t mouse_wheel_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time, int16_t lines,
                               bool horizontal) override;
    // The view origin less each axis's value x increment, so children follow the contents.
    void origin_get(int16_t* h, int16_t* v) override;
    // The axis's record; null when the axis does not scroll.
    vic_scroll_info_type* scroll_info_get_f(int16_t axis) const;
    // 0 (increment 1) for an axis without scroll info.
    int32_t scroll_value_get_f(int16_t axis) const;
    int32_t scroll_min_get_f(int16_t axis) const;
    int32_t scroll_max_get_f(int16_t axis) const;
    int32_t scroll_increment_get_f(int16_t axis) const;
    void scroll_increment_set(int16_t axis, int32_t increment);
    // Stores the minimum; a value below it moves up to it and the item scrolls.
    void scroll_min_set(int16_t axis, int32_t minimum);
    // Stores max - 1 for a positive max (it counts positions); a value above it moves down to
    // it without scrolling and the whole item is redrawn.
    void scroll_max_set(int16_t axis, int32_t maximum);

    // ---- virtual operations added, in slot order ----
    // Attaches a control, which then hears this item's changes; returns the error state.
    virtual bool control_add_e(vic_view_item_class* control);
    // Builds native controls or contents; nothing here. Returns the error state.
    virtual bool create_e();
    // A frame around the bounds.
    virtual void frame();
    // Sets the item's idle flag; the parents recompute theirs up to the window.
    virtual void idle_change(bool flag);
    // What an attached control does when the item it is attached to changed; nothing here.
    virtual void owner_items_view_changed(intptr_t value);
    virtual void owner_items_contents_changed(intptr_t value);
    virtual void owner_items_selection_changed(intptr_t value);
    // Moves the contents by the axes' value changes: the children are laid out again, then the
    // item scrolls through its scroll bar, or is redrawn whole without one.
    virtual void scroll();
    // Makes an axis's scroll info (and, for a bar id other than -1, a scroll bar item with
    // those relative bounds in the parent); nothing changes after an error. The error state.
    virtual bool scroll_initialize_e(int16_t bar_id, int16_t axis, int16_t top, int16_t left, int16_t bottom,
                                     int16_t right, int32_t minimum, int32_t maximum, int32_t value, int32_t increment);
    // Moves the item's own drawing origin by (dh, dv) pixels; nothing here.
    virtual void scroll_setup(int32_t dh, int32_t dv);
    // Clamps and stores the axis's value, the bar showing it: 1 changed, 0 unchanged, 2 the
    // axis does not scroll.
    virtual int32_t scroll_value_add_f(int16_t axis, int32_t delta);
    virtual int32_t scroll_value_set_f(int16_t axis, int32_t value);
    // Replaces the title (when the item has one and it differs) and redraws the item.
    virtual void title_set(const char* text);
    // The title from entry `index` of string list `list`.
    virtual void title_set_indexed_string(int16_t list, int16_t index);
    // Follows the mouse during a drag; nothing here.
    virtual void track(const gm_2d_point_type* point);
    // Whether updates draw the item (true here).
    virtual bool updatable_f();
    // Attached controls and the parent enclosure hear that the item's view changed.
    virtual void view_changed(ve_view_class* sender, intptr_t value);

    using ven_view_enclosure_class::idle_change;

private:
    int16_t max_width_{};
    int16_t max_height_{};
    Handle title_{};
    clc_control_list_class* controls_{};
    vic_view_item_class* attached_to_{};
    vic_action_function action_{};
    int16_t command_number_{};
    int32_t item_data_{};
    int16_t owner_item_id_{};
    vic_scroll_info_type* scroll_info_[2]{};
    int32_t machine_data_{};

    static int16_t axis_index(int16_t axis) { return axis == VIC_AXIS_VERTICAL ? 1 : 0; }
    // Every attached control but the sender hears the notice.
    void controls_tell(ve_view_class* sender, void (vic_view_item_class::*notice)(intptr_t), intptr_t value);
    // Shows the axis's value on its scroll bar.
    void scroll_bar_show(vic_scroll_info_type* info);
};

// ---- the flat item interface the old-style code and plug-ins use ----
// The command the item stands for; -1 for none or a null item.
int16_t vi_view_item_command_get_f(vic_view_item_class* item);
void vi_view_item_command_set(vic_view_item_class* item, int16_t command);
// Pushes the item on the current-view stack and makes it current; pops it; the top view.
void vi_current_item_push_set(ve_view_class* item);
void vi_current_item_pop();
ve_view_class* vi_current_item_get_f();

// Runs work in the view's port: the current port saved, the view made current and its
// colours set up; popped and the port restored after.
template <class F>
void vi_in_view_port(ve_view_class* view, F work) {
    hg_port* saved = hg_current_port_get();
    view->current_view_push_set();
    view->color_setup();
    work();
    ve_view_class::current_view_pop();
    hg_current_port_set(saved);
}
