// The editable text field of every dialog and panel, and the base of the number fields.
// With the platform's appearance controls it is a native edit-text control that edits by
// itself, with the view keeping the keyboard focus, a focus ring and the entry made since
// the field took the focus; without them it draws its border itself and edits through a
// text-edit record that lives only while it holds the focus. It refuses the keys that belong
// to the dialog (Enter, Return, Escape), takes dragged text, and tells its parent (0, 0)
// after every change. A field whose text is not valid keeps the keyboard focus unless
// forced; forced to leave, it drops the entry (the native field gets back the text it had
// when it took the focus) and tells its parent.
#pragma once

#include <cstdint>

#include "view_framework/text_view.h"
#include "platform/text_edit.h"

class tev_text_edit_view : public txv_text_view {
public:
    static tev_text_edit_view* text_edit_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right, const char* text, bool border);
    // Bounds and text of the enclosure's template item, border on; null without it.
    static tev_text_edit_view* text_edit_view_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item);
    // Native (inside the bounds by one pixel; the text is not used) with appearance
    // controls, else the self-drawn field holding the text. Returns the error state.
    bool text_edit_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                               int16_t right, const char* text, bool border);
    // Disposes a remaining editing record, then the text view.
    void dispose() override;

    // ---- insets (negative ones grow a rectangle) ----
    static int16_t border_inset_get_f() { return -2; }
    int16_t border_thickness_get_f() const;
    static int16_t focus_rect_thickness_get_f() { return 4; }
    // The border inset, less the focus ring's thickness with a native control (-2 or -6).
    int16_t total_inset_get_f() const;
    bool border_get_f() const { return border_ != 0; }
    te_text_edit_hndl text_edit_hndl_get_f() const { return edit_; }

    void draw() override;
    void hide() override;
    void show() override;
    void idle() override;
    // Typing: only when keyboard enabled and valid_key_f takes the key; (0, 0) to the parent.
    // Command keys never type: Ctrl+A selects the whole text, the others are left to the menus.
    // A key or click that moves the selection asks for command enabling: a window's Copy may
    // follow the field's selection.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // Without appearance controls: white behind the text, red text while it is not valid.
    void color_setup() override;
    // With a border, the bounds take in the border (and the focus ring of a native field).
    void bounds_calc() override;
    void activate() override;
    void deactivate() override;
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The text cursor while keyboard enabled.
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Text drags: 'TEXT' only; a caret follows the drag; the text is inserted at the drop.
    bool drag_acceptable_f(DragRef drag, const gm_2d_point_type* point) override;
    bool drag_data_acceptable_f(DragRef drag, const gm_2d_point_type* point, int32_t kind) override;
    bool drag_data_receive_kind_e(DragRef drag, const gm_2d_point_type* point, int32_t kind, const void* data,
                                  int32_t size) override;
    int32_t drag_data_preferred_kind_f(DragRef drag, const gm_2d_point_type* point) override;
    void drag_tracking_enter(DragRef drag) override;
    void drag_track(DragRef drag, const gm_2d_point_type* point) override;
    void drag_tracking_leave(DragRef drag) override;
    void resize() override;
    // Enabled and visible with its ancestors.
    bool keyboard_enabled_f() override;
    bool keyboard_focus_set_f() override;
    bool keyboard_focus_clear_f(bool force) override;
    // Selects all the text.
    void select_default() override;
    void string_get(char* buffer, int16_t size) override;
    bool string_set_e(const char* text) override;
    // The editing record's text while there is one, else the text view's.
    Handle text_hndl_get_f() override;

    // The editing record: the native field's, else the self-drawn one's while it holds the
    // focus; null otherwise.
    te_text_edit_hndl edit_record_get_f() const;
    // Inserts at the selection of the editing record (when there is one); (0, 0) to the
    // parent. Returns the error state.
    bool text_insert_e(const char* text, int32_t length);
    // The clipboard's text in place of the editing record's selection (nothing without one);
    // (0, 0) to the parent.
    void text_paste();
    // Between the text view's text and the editing record (nothing without one). Error state.
    bool text_to_edit_text_e();
    bool text_from_edit_text_e();

    // ---- virtual operations added, in slot order ----
    // False for Enter (3), Return (13) and Escape (27); true for every other key.
    virtual bool valid_key_f(int32_t character, int32_t key_code, int32_t modifiers);
    // Whether the text is acceptable (always here).
    virtual bool valid_f();
    // Whether the field is its parent's keyboard child.
    virtual bool keyboard_focus_get_f();
    // A native field's focus ring and edit frame, shown or erased.
    virtual void focus_rect_draw(bool show);
    // The bounds inset by 2 - the total inset - the border thickness on every side.
    virtual void border_rect_get(gm_2d_rect_type* rect);

protected:
    // A field of kind T (this one or a number field) made and initialised as
    // text_edit_view_init_e does; null after an error.
    template <class T>
    static T* edit_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                 int16_t right, const char* text, bool border) {
        return ctv_create_f<T>(
            [&](T* view) { return view->text_edit_view_init_e(parent, id, top, left, bottom, right, text, border); });
    }
    // The same over the bounds and text of the enclosure's template item, border on; null
    // without it.
    template <class T>
    static T* edit_view_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item) {
        gm_2d_rect_type r{};
        char text[256];
        if (!ctv_template_item_get_f(enclosure, item, &r, text)) return nullptr;
        return edit_view_create_f<T>(enclosure, item, r.top, r.left, r.bottom, r.right, text, true);
    }

private:
    te_text_edit_hndl edit_{};
    uint8_t border_{};
    int32_t drag_caret_ = -1;
    char saved_text_[256]{};

    // Runs work in the view's port on a white background.
    template <class F>
    void on_white(F work);
    // The destination and view rectangles of the editing record.
    void edit_rects_get(gm_2d_rect_type* dest, gm_2d_rect_type* view);
};
