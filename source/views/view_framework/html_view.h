// The HTML view: a view item showing a local HTML file through a renderer of host/html, which
// it hands its bounds, its drawing, activation and clicks. When a file cannot be shown the view
// keeps a readable failure text (string 15104 with the file's name and the reason) instead of
// leaving an error behind, so that no error dialog follows. The host calls it makes run with
// the memory layer's allocation guard held.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"
#include "file/file_manager.h"
#include "platform/window.h"

struct hh_renderer;

constexpr int16_t HTV_ITEM_KIND = 1000;
constexpr int32_t HTV_MESSAGE_SIZE = fourcc("SIZE");
constexpr int32_t HTV_STRING_CANNOT_SHOW = 15104; // the file's name (%s), the reason (%s)
constexpr int16_t HTV_FAILURE_TEXT_SIZE = 256;
constexpr int16_t HTV_ERROR_ACTION_OPENING = 2;

class htv_html_view_class : public vic_view_item_class {
public:
    // A view in the parent's bounds showing the file (null: none yet); null at once when pages
    // cannot be shown here, and null (the half-made view disposed) when the renderer could not be
    // made. The flag is not read.
    static htv_html_view_class* html_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                   int16_t bottom, int16_t right, const FM_FILE_IDENTIFIER_TYPE* file,
                                                   bool flag);
    // The view item (kind 1000) and its renderer; a renderer that cannot be made is reported and
    // its message becomes the failure text. Otherwise the scroll bars are off and the file, when
    // given, is opened. Returns the error state.
    bool html_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                          const FM_FILE_IDENTIFIER_TYPE* file, bool flag);
    // Shows the file (scroll bars automatic, the view laid out, the parent told ('SIZE', 0));
    // true when shown. False without a renderer (the failure text kept), or when the file cannot
    // be shown: the failure text then holds string 15104 with its name and the reason, and the
    // error stack is left empty.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The renderer's scroll bars off.
    virtual void close();
    // The platform window the view is in; null when none.
    wm_window_ptr window_get_f();
    // Empty unless making the renderer or opening a file failed.
    const char* failure_text_get_f() const { return failure_text_; }
    // The renderer; null when none was made.
    hh_renderer* renderer_get_f() const { return renderer_; }

    void dispose() override;
    // The view item's update without erasing (the page paints its own background).
    void update(bool off_screen) override;
    void draw() override;
    void show() override;
    void idle() override;
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    void activate() override;
    void deactivate() override;
    // Enabled views with a renderer offer the click to it; true when it took it.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The item's layout; the renderer gets the bounds and the parent the message ('SIZE', 0).
    void resize() override;

private:
    hh_renderer* renderer_ = nullptr;
    char failure_text_[HTV_FAILURE_TEXT_SIZE] = "";
};
