// The page-setup dialog of a dance as a user sees it, on the SDL2 backend (offscreen driver),
// saved as a PNG in the build folder for inspection.
#include <gtest/gtest.h>

#include "support/sdl_key_event.h"

#include <cstdlib>

#include "windows_layer_fixture.h"
#include "platform/dialog_internal.h"
#include "printing/dance_print.h"
#include "printing/page_setup.h"

namespace {

class PageSetupScreenshot : public WindowsLayerTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowsLayerTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(PageSetupScreenshot, ThePageSetupDialogOfADance) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    int32_t dance = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    const SDL_TimerID timer = SDL_AddTimer(500, sdl_escape_later, nullptr);
    EXPECT_TRUE(dp_dance_print_dialog_page_set_up_f(dance));
    SDL_RemoveTimer(timer);
    const std::vector<uint32_t> shot = screen_read("windows_page_setup_dialog.png", false);
    ASSERT_FALSE(shot.empty());
    gm_2d_rect_type content{}, ok{};
    ASSERT_TRUE(dm_template_content_rect_get_f(PT_PAGE_SETUP_DIALOG, false, &content));
    ASSERT_TRUE(dm_template_item_global_rect_get_f(PT_PAGE_SETUP_DIALOG, false, PT_ITEM_OK, &ok));
    int dark = 0;
    // The appended items stand below the dialog's own: the notes box and its title.
    for (int v = content.bottom; v < content.bottom + 24; ++v)
        for (int h = content.left + 10; h < content.left + 200; ++h)
            dark += (shot[size_t(v) * kWidth + size_t(h)] & 0xFF) < 0x80;
    EXPECT_GT(dark, 30);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
