// A view window: the root of a view tree, registered in the window registry (its id is its
// slot there) and bound to one platform window (its window id field). It keeps the window's
// document, layer, number among the document's windows of its kind, title, size limits and
// whole-screen state, turns invalidation into the platform window's update region, runs modal
// loops, saves its zoom rectangle with the window's saved state, and decides what closing
// does to its document.
#pragma once

#include <cstdint>

#include "view_framework/view_enclosure.h"
#include "file/file_manager.h"

constexpr int16_t VW_TITLE_SIZE = 256;
constexpr int16_t VW_GROW_BOX_SIZE = 17;

class vwc_view_window_class : public ven_view_enclosure_class {
public:
    // Registers the window in the first free slot and makes its platform window (hidden, with
    // the rectangle, title and style), then create_e builds its contents; brought to front,
    // laid out and shown when `visible`. Answers the window id, or -1 with the object already
    // disposed: error 1 of manager 11 without a free slot, 2 when create_e failed, or the
    // platform's error.
    int32_t init_view_window(int16_t kind, int32_t document, const gm_2d_rect_type* rect, int32_t user_data,
                             const char* title, bool visible, bool resizable, int16_t style, int16_t layer);
    // Disposes the views, then the platform window, and frees the slot.
    void dispose() override;

    // ---- drawing and the platform window ----
    // The children's interruptible update with the window current; a hidden window or one
    // that may not draw only touches itself. Records in its invalid flag whether the update
    // was cut short.
    void update(bool off_screen) override;
    // Into and out of the platform window's update region (null: the whole window).
    void touch(const gm_2d_rect_type* rect) override;
    void untouch(const gm_2d_rect_type* rect) override;
    // The platform port's bounds with bottom and right one larger.
    void bounds_get(gm_2d_rect_type* rect) override;
    // Takes the port's bounds and lays the children out.
    void resize() override;
    // The grow box, then the children.
    void resize_contents() override;
    // Resizes the platform window and the view; a resizable window redraws where its grow
    // box stood.
    void size_set(int16_t width, int16_t height) override;
    void show() override;
    void hide() override;
    // Foreground colour 1 on window background 5 (no parent to ask).
    void color_setup() override;
    void back_color_set(const gm_color_type* colour) override;
    void color_title_bar_set(const gm_color_type* colour);
    void activate() override;
    void deactivate() override;
    // The window-switch dialog, then the children (Tab, focus), then the command keys.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // Moves the platform window (without moved) centred on the screen, 10 pixels lower.
    void center_on_screen();
    // The content rectangle in global coordinates.
    void screen_rect_get(gm_2d_rect_type* rect);
    // Sets the platform title and keeps a copy (at most 255 characters).
    void title_set(const char* title);
    // The title into buffer (256 bytes).
    void title_get(char* buffer) const;

    // ---- saved state (window-save records) ----
    // The zoom rectangle (a kind-44 element of the record), then the children's state.
    bool save_e(DT_DATA_HNDL record) override;
    bool restore_e(DT_DATA_HNDL record) override;

    // ---- order and layers ----
    // Places the window in front of every window of its layer and those behind, behind
    // every window of a smaller layer.
    void bring_to_front();
    // Clears the kind-hidden flag, shows and brings it to front.
    void select();
    int16_t window_layer_get_f() const { return layer_; }
    void window_layer_set(int16_t layer) { layer_ = layer; }
    int16_t window_number_get_f() const { return window_number_; }
    int32_t document_id_get_f() const { return document_id_; }
    // Makes the window stand for another document (-1 none); nothing else follows.
    void document_id_set(int32_t document) { document_id_ = document; }
    bool kind_hidden_get_f() const { return kind_hidden_; }
    void kind_hidden_set(bool flag) { kind_hidden_ = flag; }
    bool resizeable_get_f() const { return resizable_; }
    int32_t modal_result_get_f() const { return modal_result_; }
    void modal_result_set(int32_t result) { modal_result_ = result; }
    bool whole_screen_get_f() const { return whole_screen_; }

    // ---- virtual operations added, in slot order ----
    // Closes the window (its document when it is the document's last window, asking about
    // unsaved changes when `ask`); whether it closed.
    virtual bool close_f(bool ask);
    // Builds the window's contents; nothing here. Returns the error state.
    virtual bool create_e();
    // The document's file (true), else the null identifier (false).
    virtual bool file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* file);
    // The window's own file, else its document's; false without either.
    virtual bool file_identifier_any_get_f(FM_FILE_IDENTIFIER_TYPE* file);
    // Records the result and hides the window, which ends the modal loop.
    virtual void modal_end(int32_t result);
    // Shows the window and runs the event loop while it stays visible, showing and clearing
    // recorded errors after each turn; answers the modal result. When no more input can come
    // (a headless script ended) it is answered as the Escape key, and ends in any case.
    virtual int32_t modal_handle_f();
    // modal_handle_f, then disposes of the window unless the modal loop saw it closed already
    // (with the program). The modal result; the object is gone on return.
    int32_t modal_run_f();
    // Moves the platform window to (h, v) global, then moved().
    virtual void move(int16_t h, int16_t v);
    // Hook after a move; nothing here.
    virtual void moved();
    // The size of the window's selection; 0 here.
    virtual int32_t selection_size_get_f();
    // Hook after the selection changed; nothing here.
    virtual void selection_changed();
    using ve_view_class::selection_changed;
    // The size limits (20, 40, 8000, 8000 unless changed).
    virtual void size_limits_get_f(int16_t* min_width, int16_t* min_height, int16_t* max_width, int16_t* max_height);
    // The whole-screen view fills a screen; 0 when already so.
    virtual bool whole_screen_start_f();
    virtual void whole_screen_end();
    // The id of the whole-screen view; 0 here.
    virtual int16_t whole_screen_item_id_get_f();

    // Sets the limits the window may be resized within.
    void size_limits_set(int16_t min_width, int16_t min_height, int16_t max_width, int16_t max_height);

private:
    int32_t document_id_{-1};
    int16_t layer_{};
    bool kind_hidden_{};
    int16_t window_number_{};
    int32_t modal_result_{};
    bool whole_screen_{};
    gm_2d_rect_type saved_screen_rect_{};
    gm_2d_rect_type saved_whole_screen_relative_{};
    char title_[VW_TITLE_SIZE]{};
    int16_t min_width_{}, min_height_{}, max_width_{}, max_height_{};
    bool resizable_{};

    int16_t platform_slot_f() const { return int16_t(window_id_get_f()); }
    void grow_box_draw();
};
