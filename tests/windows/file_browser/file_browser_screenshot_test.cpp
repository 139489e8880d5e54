// The file browser drawn on the SDL2 backend (offscreen driver): side by side with a dance
// selected and playing in its preview, then stacked; saved as PNGs
// in the build folder.
#include "support/screenshot_path.h"

#include <cstdlib>
#include <vector>

#include "file_browser/animation_preview_panel.h"
#include "file_browser/file_browser_window.h"
#include "file_browser/file_panel.h"
#include "file_browser_fixture.h"
#include "host/gfx2d/gfx2d.h"
#include "platform/graphics_manager.h"

namespace {

class BrowserScreenshot : public FileBrowserTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FileBrowserTest::SetUp();
        gm_skeleton_services_install();
        fbw_file_browser_install();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // Lets idle time play a little, then draws and saves the screen; its pixels.
    std::vector<uint32_t> shot(const char* name) {
        EventRecord event{};
        for (int i = 0; i < 40; ++i) {
            if (he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr))
                ev_event_dispatch_f(&event, 0);
            else
                ev_event_dispatch_f(&event, 0);
        }
        hs_screen_present();
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
        EXPECT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(pixels.data()), kWidth * 4));
        const std::string path = zv_screenshot_path(name);
        hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(pixels.data())};
        EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
        return pixels;
    }
    fbw_file_browser_window_class* browser(const gm_2d_rect_type& r) {
        const int32_t id = vw_view_window_create_f(VW_WINDOW_KIND_FILE_BROWSER, -1, &r, 0, "File Browser");
        EXPECT_GE(id, 0);
        vw_view_window_show(id);
        vw_view_window_select(id);
        vw_view_window_layer_maintain_do();
        return dynamic_cast<fbw_file_browser_window_class*>(vw_view_window_obj_get_f(id));
    }
};

TEST_F(BrowserScreenshot, SideBySideWithADancePlayingThenStacked) {
    dancer_add();
    const FM_FILE_IDENTIFIER_TYPE dance = dance_saved("Two Dancers.zva");
    std::filesystem::create_directories(path("More Dances"));
    vw_view_window_dispose(window_);
    window_ = -1;
    const FM_FILE_IDENTIFIER_TYPE files = file("");
    fbw_file_browser_window_class* w = browser({40, 20, 600, 1000});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->open_f(&files));
    ASSERT_TRUE(w->file_select_f(&dance));
    auto* shown = dynamic_cast<app_animation_preview_panel_class*>(w->preview_panel_get_f()->current_panel_get_f());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->playing_f());
    shot("file_browser_side_by_side.png");
    vw_view_window_dispose(w->id_get_f());

    w = browser({40, 20, 740, 420});
    ASSERT_TRUE(w->open_f(&files));
    ASSERT_TRUE(w->file_select_f(&dance));
    shot("file_browser_stacked.png");
}

} // namespace
