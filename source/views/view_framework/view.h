// A view: one node of the tree every window, panel, control and drawing area is made of. A
// view is placed inside its parent by four offsets from the parent's edges (a negative top or
// left, and a bottom or right of 0 or less, count from the bottom or right edge), draws only
// between a push and a pop of the current-view stack (which selects its window's port, clip
// and text settings), and answers mouse, keys, focus, drag and drop, child messages and help
// texts with defaults its subclasses override. Bounds are in the window's coordinates. Mouse
// answers: 0 handled, 1 handled and captured, 2 not handled, 3 not handled (try click_f).
#pragma once

#include <cstdint>

#include "dt_data/container_classes.h"
#include "core/ui_types.h"
#include "file/file_manager.h"
#include "platform/drag.h"

enum : int32_t {
    VE_MOUSE_HANDLED = 0,
    VE_MOUSE_CAPTURED = 1,
    VE_MOUSE_NOT_HANDLED = 2,
    VE_MOUSE_CLICK = 3,
};
constexpr int16_t VE_CURRENT_VIEW_STACK_SIZE = 30;
// Help strings: 20000 + 200 x the parent's kind + 4 x (index + 1) + which, or for a window
// 20000 + 200 x its kind + which.
constexpr int32_t VE_HELP_STRING_BASE = 20000;
enum : int16_t {
    VE_HELP_NAME = 0,
    VE_HELP_DESCRIPTION = 1,
    VE_HELP_DISABLED_REASON = 2,
    VE_HELP_TOPIC = 3,
};

class ve_view_class : public trc_tree_class {
public:
    // ---- set-up ----
    // Makes the tree record and sets the defaults: enabled, visible, drawing allowed, black on
    // white, no window (-1), bounds and relative bounds the four numbers of rect. Errors stay
    // on the stack for the caller.
    void init_view(int16_t kind, int32_t id, const gm_2d_rect_type* rect);
    // Clears this view out of the current-view stack (its entries stay, as null), then leaves
    // the parent and disposes the children, the record and the view.
    void dispose() override;

    // ---- plain fields ----
    int16_t kind_get_f() const { return kind_; }
    void kind_set(int16_t kind) { kind_ = kind; }
    int32_t window_id_get_f() const { return window_id_; }
    void window_id_set(int32_t id) { window_id_ = id; }
    int32_t user_data_get_f() const { return user_data_; }
    void user_data_set(int32_t value) { user_data_ = value; }
    bool active_get_f() const { return active_; }
    void active_set(bool active) { active_ = active; }
    bool visable_get_f() const { return visible_; }
    void visable_set(bool visible) { visible_ = visible; }
    bool enable_get_f() const { return enabled_; }
    void enable_set(bool enabled) { enabled_ = enabled; }
    bool invalid_get_f() const { return invalid_; }
    void invalid_set(bool invalid) { invalid_ = invalid; }
    void invalid_rect_get(gm_2d_rect_type* rect) const { *rect = invalid_rect_; }
    void invalid_rect_set(const gm_2d_rect_type* rect) { invalid_rect_ = *rect; }
    bool idle_flag_get_f() const { return idle_flag_; }
    // Stamps the idle time with the tick count, then sets the flag.
    void idle_flag_set(bool flag);
    int32_t idle_time_get_f() const { return idle_time_; }
    void idle_time_set(int32_t ticks) { idle_time_ = ticks; }
    // The longest the view's idle work may wait, in ticks (0: every turn of the event loop, as
    // playback needs); an enclosure's is the shortest of its children that want idle time.
    int32_t idle_interval_get_f() const { return idle_interval_; }
    void idle_interval_set(int32_t ticks) { idle_interval_ = ticks; }
    bool draw_flag_get_f() const { return draw_flag_; }
    // Sets the draw flag; answers the previous one.
    bool draw_flag_set_f(bool flag);
    void clip_rect_set(const gm_2d_rect_type* rect) { clip_rect_ = *rect; }
    int16_t text_font_get() const { return text_font_; }
    int16_t text_size_get() const { return text_size_; }
    int16_t text_style_get() const { return text_style_; }
    // The layout offsets (top, left, bottom, right).
    void bound_relative_get(gm_2d_rect_type* offsets) const { *offsets = relative_; }
    void bounds_origin_get(int16_t* h, int16_t* v) const;
    void bounds_origin_set(int16_t h, int16_t v);
    void fore_color_get(gm_color_type* colour) const { *colour = fore_colour_; }
    void back_color_get(gm_color_type* colour) const { *colour = back_colour_; }
    void clear_items_on_resize_set(bool flag) { clear_items_on_resize_ = flag; }
    bool clear_items_on_resize_get_f() const { return clear_items_on_resize_; }
    ve_view_class* keyboard_child_get_f() const { return keyboard_child_; }
    void keyboard_child_set(ve_view_class* child) { keyboard_child_ = child; }
    ve_view_class* parent_get_f() const { return static_cast<ve_view_class*>(trc_tree_class::parent_get_f()); }
    ve_view_class* root_get_f() { return static_cast<ve_view_class*>(trc_tree_class::root_get_f()); }
    ve_view_class* child_get_f(int32_t index) {
        return static_cast<ve_view_class*>(trc_tree_class::child_get_f(index));
    }
    int16_t height_get_f() const { return int16_t(bounds_.bottom - bounds_.top); }
    int16_t width_get_f() const { return int16_t(bounds_.right - bounds_.left); }
    // This view's window id, else the first one up the tree; -1 when none has one.
    int32_t window_id_find_f() const;
    // Whether this view and every ancestor are visible / allow drawing.
    bool visable_f() const;
    bool drawing_enabled_f() const;

    // ---- layout ----
    // Stores the offsets and makes the bounds the same four numbers until the next layout.
    void bound_relative_set(int16_t top, int16_t left, int16_t bottom, int16_t right);
    // Touches the view, stores the offsets, lays it out and touches it again (while visible).
    void bound_relative_change(int16_t top, int16_t left, int16_t bottom, int16_t right);
    void clip_rect_get(gm_2d_rect_type* rect) const;

    // ---- current view ----
    // The top of the current-view stack; null when empty (or its view was disposed).
    static ve_view_class* current_view_get_f();
    // Pops the top view: its clip and port (unless it stood twice), then the next one's text.
    static void current_view_pop();
    static int16_t current_view_depth_get_f() { return stack_top_ + 1; }

    // ---- virtual operations, in slot order ----
    // Erases the rectangle (null: the bounds) to the current background, when drawing is allowed.
    virtual void clear(const gm_2d_rect_type* rect);
    // Redraws what needs it; the flag asks an item to draw off screen first. Nothing here.
    virtual void update(bool off_screen);
    virtual void draw();
    // Marks an area (null: the bounds) as needing redraw, up to the window; untouch removes it.
    virtual void touch(const gm_2d_rect_type* rect);
    virtual void untouch(const gm_2d_rect_type* rect);
    // Hide erases the view's area and touches it; both do nothing when already so.
    virtual void hide();
    virtual void show();
    virtual void idle();
    // A change came in a watched folder or of the mounted volumes (host/files/folder_watch.h);
    // nothing here.
    virtual void file_system_changed();
    // Key: character, key code, modifiers, ticks; true when handled (never here).
    virtual bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time);
    // The parent's colours; a root: foreground colour 1 on window background 5.
    virtual void color_setup();
    // Null restores the default (black, white).
    virtual void fore_color_set(const gm_color_type* colour);
    virtual void back_color_set(const gm_color_type* colour);
    virtual void bounds_get(gm_2d_rect_type* rect);
    // Stores the bounds and recomputes the clip rectangles of the subtree.
    virtual void bounds_set(const gm_2d_rect_type* rect);
    // Lays the view out from its offsets inside the parent (a root keeps its bounds).
    virtual void bounds_calc();
    // Clip = bounds within the parent's clip (a root: its bounds), then every child's.
    virtual void clip_calc();
    virtual void clip_set();
    virtual void clip_push_set();
    virtual void clip_pop();
    // The parent's bounds; false for a root.
    virtual bool parent_bounds_get_f(gm_2d_rect_type* rect);
    virtual void activate();
    virtual void deactivate();
    // Visible and the point inside the bounds.
    virtual bool hit_test_f(const gm_2d_point_type* point);
    // True when the click was handled (never here).
    virtual bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // The arrow here.
    virtual void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // Stores a changed enabled flag and touches the view.
    virtual void enable_change(bool enabled);
    // Follows whatever the view's enabling depends on; nothing here.
    virtual void enable_handle();
    // Sets the current port's text font, size and style from the view.
    virtual void view_set();
    // Hooks around the current-view push and pop for views that keep drawing state.
    virtual void view_pop();
    virtual void view_push();
    // Pushes the view on the current-view stack (ignored when full): its window's port, its
    // clip, then view_push and view_set; a view pushed twice in a row pushes them once.
    virtual void current_view_push_set();
    // The bounds' left and top here; a scrolled view answers its contents' origin.
    virtual void origin_get(int16_t* h, int16_t* v);
    // The child with that id; null when none.
    virtual ve_view_class* child_find_f(int32_t id);
    // A message from a view below climbs until a view answers it; 0 at the root.
    virtual int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value);
    // Notices from a child: nothing here.
    virtual void childs_contents_changed(ve_view_class* child, ve_view_class* sender, intptr_t value);
    virtual void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value);
    // Drag and drop (points in window coordinates): acceptable when the window would take
    // the drag at the point; the rest refuse or do nothing.
    virtual bool drag_acceptable_f(DragRef drag, const gm_2d_point_type* point);
    virtual bool drag_data_acceptable_f(DragRef drag, const gm_2d_point_type* point, int32_t kind);
    virtual bool drag_receive_begin_e(DragRef drag, const gm_2d_point_type* point);
    virtual bool drag_receive_end_e(DragRef drag, const gm_2d_point_type* point);
    virtual bool drag_data_receive_kind_e(DragRef drag, const gm_2d_point_type* point, int32_t kind, const void* data,
                                          int32_t size);
    virtual bool drag_file_acceptable_f(DragRef drag, const gm_2d_point_type* point,
                                        const FM_FILE_IDENTIFIER_TYPE* file);
    virtual bool drag_file_receive_e(DragRef drag, const gm_2d_point_type* point, const FM_FILE_IDENTIFIER_TYPE* file);
    virtual void drag_hilite_hide(DragRef drag);
    virtual void drag_hilite_show(DragRef drag);
    // The bounds here.
    virtual void drag_hilite_rect_get(gm_2d_rect_type* rect);
    // The flavour the view prefers at the point; 0 here.
    virtual int32_t drag_data_preferred_kind_f(DragRef drag, const gm_2d_point_type* point);
    virtual void drag_tracking_enter(DragRef drag);
    virtual void drag_track(DragRef drag, const gm_2d_point_type* point);
    virtual void drag_tracking_leave(DragRef drag);
    // The parent's childs_message_f with this view as sender; 0 for a root.
    virtual int32_t parent_message_send_f(int32_t message, intptr_t value);
    // Tells the parent (unless it is the sender) that this view's contents or selection changed.
    virtual void contents_changed(ve_view_class* sender, intptr_t value);
    virtual void selection_changed(ve_view_class* sender, intptr_t value);
    // Lays the view out again and has its ancestors redraw the old and the new area.
    virtual void resize();
    virtual void text_font_set(int16_t font);
    virtual void text_size_set(int16_t size);
    virtual void text_style_set(int16_t style);
    // The smallest size the view can take; the outputs are left unchanged here.
    virtual void min_size_get(int16_t* width, int16_t* height);
    // Asks the keyboard child to give up the focus (always, with force); false when it refused.
    virtual bool keyboard_child_clear_f(bool force);
    // Whether the view takes typing (false here).
    virtual bool keyboard_enabled_f();
    // Takes the focus through the parents; false (nothing changed) when a holder refused.
    virtual bool keyboard_focus_set_f();
    // Whether the view gives up the focus (true here).
    virtual bool keyboard_focus_clear_f(bool force);
    // Told once the keyboard child has given the focus up (or lost it by force), so that a field
    // left can show its value as the view holds it; nothing here.
    virtual void keyboard_child_left(ve_view_class* child);
    // Bounds with that width and height from the present top left.
    virtual void size_set(int16_t width, int16_t height);
    // Called when the Tab key gave the view the focus; nothing here.
    virtual void select_default();
    // Help texts of a child (strings by child_help_string_resource_id_get_f): the description
    // answers 0 when it exists and -1 when not, the others whether it exists.
    virtual int16_t child_help_description_get_f(ve_view_class* child, char* buffer, int16_t size,
                                                 const gm_2d_point_type* point);
    virtual bool child_help_name_get_f(ve_view_class* child, char* buffer, int16_t size);
    virtual bool child_help_disabled_reason_get_f(ve_view_class* child, char* buffer, int16_t size);
    virtual bool child_help_topic_get_f(ve_view_class* child, char* buffer, int16_t size);
    // This view's help texts, asked of the parent; a root has none (-1, false).
    virtual int16_t help_description_get_f(char* buffer, int16_t size, const gm_2d_point_type* point);
    virtual bool help_name_get_f(char* buffer, int16_t size);
    virtual bool help_disabled_reason_get_f(char* buffer, int16_t size);
    virtual bool help_topic_get_f(char* buffer, int16_t size);
    virtual int32_t child_help_string_resource_id_get_f(ve_view_class* child, int16_t which);
    virtual int32_t help_string_resource_id_get_f(int16_t which);
    // Mouse buttons (point in window coordinates, modifiers, ticks): downs record the position
    // and time, moves record the previous ones; all answer 3 here.
    virtual int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    virtual int32_t mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // A wheel turn of `lines` line steps (positive down or right) on one axis.
    virtual int32_t mouse_wheel_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time, int16_t lines,
                                       bool horizontal);
    // Saved state in a window-save record; nothing here. Both return the error state.
    virtual bool restore_e(DT_DATA_HNDL record);
    virtual bool save_e(DT_DATA_HNDL record);

    // ---- what the handlers recorded ----
    void mouse_down_position_get(gm_2d_point_type* point) const { *point = mouse_down_position_; }
    int32_t mouse_down_time_get_f() const { return mouse_down_time_; }
    void mouse_previous_position_get(gm_2d_point_type* point) const { *point = mouse_previous_position_; }
    int32_t mouse_previous_time_get_f() const { return mouse_previous_time_; }

protected:
    // A child is being disposed: forget every reference to it (here the keyboard child).
    virtual void child_forget(ve_view_class* child);
    // Leaves the parent, which forgets this view first.
    void parent_leave();
    // The bounds field itself (subclasses that answer another bounds_get still keep it).
    const gm_2d_rect_type& bounds_field() const { return bounds_; }
    // The plain origin rule: the bounds' left and top.
    void view_origin_get(int16_t* h, int16_t* v) const;
    // Reads help string `id` into the buffer (size bytes with the terminator); whether it exists.
    static bool help_string_read_f(int32_t id, char* buffer, int16_t size);

private:
    ve_view_class* keyboard_child_{};
    int32_t window_id_{};
    int16_t kind_{};
    gm_2d_rect_type bounds_{};
    bool idle_flag_{};
    int32_t idle_time_{};
    int32_t idle_interval_{};
    bool draw_flag_{};
    gm_color_type fore_colour_{};
    gm_color_type back_colour_{};
    bool active_{};
    bool visible_{};
    bool invalid_{};
    gm_2d_rect_type invalid_rect_{};
    int32_t user_data_{};
    int16_t text_font_{};
    int16_t text_size_{};
    int16_t text_style_{};
    gm_2d_rect_type relative_{};
    gm_2d_point_type mouse_down_position_{};
    int32_t mouse_down_time_{};
    gm_2d_point_type mouse_previous_position_{};
    int32_t mouse_previous_time_{};
    bool clear_items_on_resize_{};
    gm_2d_rect_type clip_rect_{};
    int16_t origin_h_{};
    int16_t origin_v_{};
    bool enabled_{};

    static ve_view_class* stack_[VE_CURRENT_VIEW_STACK_SIZE];
    static bool stack_pushed_port_[VE_CURRENT_VIEW_STACK_SIZE]; // the entry pushed port and clip
    static int16_t stack_top_;
};
