// A view window with a few items drawn on the SDL2 backend (offscreen driver) through the
// event loop's update, saved as a PNG in the build folder for inspection.
#include <gtest/gtest.h>

#include "support/screen_shot.h"

#include <cstdlib>
#include <vector>

#include "view_framework/scroll_bar_item.h"
#include "platform/graphics_manager.h"
#include "views_fixture.h"

namespace {

// A framed item with its title written inside.
class titled_box : public vic_view_item_class {
public:
    void draw() override {
        frame();
        char title[256];
        title_get(title);
        gm_2d_rect_type b{};
        bounds_get(&b);
        gm_color_foreground_set(1);
        gm_2d_move_to(int16_t(b.left + 8), int16_t(b.top + 18));
        gm_2d_str_draw(title);
        vic_view_item_class::draw();
    }
};

// Numbered rows of 16 pixels from its vertical scroll value on.
class row_list : public vic_view_item_class {
public:
    // Clears its own area first, because scrolling moves the rows and text from the last drawing
    // would otherwise show through.
    void draw() override {
        gm_2d_rect_type b{};
        bounds_get(&b);
        gm_2d_rect_clear(&b);
        frame();
        gm_color_foreground_set(1);
        const int32_t first = scroll_value_get_f(VIC_AXIS_VERTICAL);
        // A row is drawn only if all 16 pixels of it fit. In the window below, the list is 280
        // high, so 17 rows are drawn and 8 pixels stay empty; at scroll value 40 they read "Row
        // 41" to "Row 57".
        for (int32_t row = 0; b.top + 16 * (row + 1) <= b.bottom; ++row) {
            char text[32];
            std::snprintf(text, sizeof text, "Row %d", int(first + row + 1));
            gm_2d_move_to(int16_t(b.left + 6), int16_t(b.top + 16 * row + 13));
            gm_2d_str_draw(text);
        }
    }
};

class ViewScreenshot : public ViewsTest {
protected:
    void SetUp() override {
        // SDL chooses its video driver when video starts, so the variable has to be set before the
        // base brings up the backend.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ViewsTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

// The window builds its items when it is made, as every window class does.
class sample_window : public vwc_view_window_class {
public:
    // True reports a failure, so the first item that cannot be made ends the creation.
    bool create_e() override {
        auto* header = new titled_box;
        if (header->init_view_item_e(this, 1, 1, 10, 10, 40, -10, 0, "A titled item across the top")) return true;
        auto* panel = new titled_box;
        if (panel->init_view_item_e(this, 2, 2, 50, 10, -10, 260, 0, "A panel")) return true;
        probe_item* red = probe_item::make(panel, 3, {30, 10, 90, 110});
        red->colour = {0xDDDD, 0x2222, 0x2222, 0};
        // The two rectangles overlap from 60 to 90 down and 60 to 110 across within the panel. The
        // later child is drawn on top, so the order of these calls matters.
        probe_item* green = probe_item::make(panel, 4, {60, 60, 130, 160}); // over the red one
        green->colour = {0x2222, 0xAAAA, 0x4444, 0};
        list = new row_list;
        if (list->init_view_item_e(this, 5, 3, 50, 280, -10, -26, 0, nullptr)) return true;
        // The bar's offsets count from the window's edges, not the list's: it starts at -26, where
        // the list ends, and is 16 pixels wide.
        return list->scroll_initialize_e(6, VIC_AXIS_VERTICAL, 50, -26, -10, -10, 0, 100, 0, 16);
    }
    row_list* list = nullptr;
};

TEST_F(ViewScreenshot, AWindowWithItemsOnTheSdlBackend) {
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, []() -> vwc_view_window_class* { return new sample_window; });
    const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {80, 60, 420, 620});
    // The class is needed only while the window is made. Removing it at once gives the stage kind
    // back to later tests without a class.
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, nullptr);
    auto* win = static_cast<sample_window*>(obj(w));
    vw_view_window_title_set(w, "View framework");
    EXPECT_TRUE(win->active_get_f());
    win->list->scroll_value_set_f(VIC_AXIS_VERTICAL, 40);
    win->list->scroll();

    // Drawn by the update events the event loop takes.
    vw_view_window_touch(w, nullptr);
    zv_updates_run(20);
    // The updates must have drawn everything; a window still invalid here would mean that the
    // picture is taken too early.
    EXPECT_FALSE(hs_window_invalid_f(host(w)));
    const std::vector<uint32_t> shot = screenshot_save("views_window_with_items.png");
    ASSERT_FALSE(shot.empty());

    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w, &content);
    // Takes a position in the window's content, horizontal first, and finds it in the screen
    // picture, which holds rows of kWidth pixels. The mask drops the top byte and leaves red,
    // green and blue.
    const auto at = [&](int h, int v) {
        return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
    };
    // The panel starts 50 down and 10 across, so the red item covers 80 to 140 down and 20 to 120
    // across, and the green one 110 to 180 down and 70 to 170 across.
    EXPECT_EQ(at(30, 130), 0xDD2222u) << "the red item";
    EXPECT_EQ(at(150, 160), 0x22AA44u) << "the green item lies over it";
    EXPECT_EQ(at(80, 160), 0x22AA44u);
    EXPECT_EQ(at(5, 5), 0xCCCCCCu) << "the window's background, as its items'";
    sc_control_type* bar = static_cast<sc_scroll_bar_class*>(win->child_find_f(6))->scroll_info_get_f()->control;
    gm_2d_rect_type thumb{};
    sc_control_thumb_rect_get(bar, &thumb);
    // The bar itself starts 50 down the window, and at value 40 of 100 the thumb must have left
    // its upper end.
    EXPECT_GT(thumb.top, 60) << "the thumb stands down the bar";
}

} // namespace
