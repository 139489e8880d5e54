// The save dialog on the SDL2 backend (offscreen driver): its folder above the list, a name in
// Cyrillic in the list and in the name field, saved as a PNG in the build folder for inspection.
#include "support/screenshot_path.h"
#include "support/sdl_key_event.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "file/file_formats.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/file_dialogs.h"
#include "platform/window.h"
#include "support/temporary_folder.h"

namespace {

// Runs the real save dialog without a visible display and checks that its text was drawn. The test
// brings up the screen, events, windows and dialogs in that order, then points the dialog at a
// temporary folder holding one file with a Cyrillic name. A timer ends the modal call, after which
// the pixels are read back, everything is torn down, and the saved picture is checked for dark
// pixels in two item rectangles.
constexpr int kShotWidth = 800, kShotHeight = 600;

TEST(FileDialogsScreenshot, TheSaveDialogShowsItsFolderAndANameInCyrillicOnTheSdlBackend) {
    em_error_reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (hs_screen_open_e(HS_BACKEND_SDL, kShotWidth, kShotHeight, "dialogs"))
        GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    he_events_initialize();
    ASSERT_FALSE(wm_initialize());
    dm_initialize();
    fm_file_kind_formats_register();
    const std::string folder = test_temporary_folder_make("zv-save-shot");
    ASSERT_FALSE(folder.empty());
    const std::string name = "Танец один.zva";
    std::fclose(std::fopen((folder + "/" + name).c_str(), "wb"));
    FM_FILE_IDENTIFIER_TYPE anchor{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&anchor, (folder + "/" + name).c_str()));
    fmd_default_location_set_f(&anchor);

    // Started before the dialog because the next call returns only once the dialog ends; the 500
    // ms leave it time to draw.
    const SDL_TimerID timer = SDL_AddTimer(500, sdl_escape_later, nullptr);
    FM_FILE_IDENTIFIER_TYPE chosen{};
    EXPECT_FALSE(fmd_save_file_name_get_f(&chosen, "", name.c_str(), fourcc("DAN2")));
    SDL_RemoveTimer(timer);
    // The fill's low byte, 0xDE, is above the 0x80 ink limit, so pixels never written cannot count
    // as ink.
    std::vector<uint32_t> shot(size_t(kShotWidth) * kShotHeight, 0xdededede);
    // The result is only kept here and asserted after the teardown, so a failed read still closes
    // the screen and removes the folder.
    const bool read = !hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kShotWidth * 4);
    gm_2d_rect_type field{}, folder_line{};
    ASSERT_TRUE(dm_template_item_global_rect_get_f(FMD_SAVE_DIALOG, false, 4, &field));
    ASSERT_TRUE(dm_template_item_global_rect_get_f(FMD_SAVE_DIALOG, false, 7, &folder_line));
    dm_cleanup();
    wm_cleanup();
    he_events_close();
    hs_screen_close();
    std::filesystem::remove_all(folder);

    ASSERT_TRUE(read);
    const std::string path = zv_screenshot_path("platform_save_dialog_cyrillic_name.png");
    hg_surface surface{kShotWidth, kShotHeight, kShotWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
    // Ink in the folder line and in the name field: both are written, not left blank.
    const auto inked = [&](const gm_2d_rect_type& r) {
        int dark = 0;
        // Right and bottom are exclusive; row 2, column 5 is element 2 * 800 + 5 = 1605.
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                if ((shot[size_t(v) * kShotWidth + size_t(h)] & 0xFF) < 0x80) ++dark;
        return dark;
    };
    EXPECT_GT(inked(folder_line), 20);
    EXPECT_GT(inked(field), 20);
}

} // namespace
