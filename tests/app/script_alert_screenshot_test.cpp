// The script error alert on the SDL2 backend (offscreen driver), read back from the screen while
// it stands and saved as a PNG in the build folder for inspection.
#include "support/screenshot_path.h"
#include "support/sdl_key_event.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/script_reader.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/window.h"
#include "script/script_format.h"
#include "program_teardown.h"

namespace {

// Runs a three-line script whose second line fails on an offscreen 800 by 600 screen, ends the
// alert from a timer, then counts the dark pixels left in the message area. The screen, events,
// windows and dialogs must be up before the script runs. The pixels are read after the run
// returns, so nothing may redraw the screen in between.
constexpr int kWidth = 800, kHeight = 600;

TEST(ScriptAlertScreenshot, AFailingLineShowsItsMessageItemAndLine) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_SDL, kWidth, kHeight, "script alert"));
    he_events_initialize();
    ASSERT_FALSE(wm_initialize());
    dm_initialize();
    en_interaction_with_user_flag_set(true);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    em_error_reset();

    // The alert holds up scp_script_do_f below, so the key that ends it has to be scheduled
    // beforehand, from another thread.
    const SDL_TimerID timer = SDL_AddTimer(500, sdl_escape_later, nullptr);
    dm_alert_last_shown_reset();
    EXPECT_EQ(scp_script_do_f("# a hand-written script\rTwirl, 0, 12\rFrame Rate,30\r"), 2);
    SDL_RemoveTimer(timer);
    // The timer thread ends here: later tests of this program fork.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    EXPECT_EQ(dm_alert_last_shown_f(), SCF_ALERT);

    // The light filler has a low byte of 0xde, above the 0x80 limit used below, so pixels that
    // were not read back cannot count as dark.
    std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0xdededede);
    EXPECT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
    const std::string path = zv_screenshot_path("script_error_alert.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
    gm_2d_rect_type r{};
    ASSERT_TRUE(dm_template_item_global_rect_get_f(SCF_ALERT, true, 3, &r));
    int dark = 0;
    // The item's global rectangle indexes the shot directly: v 2, h 10 is element 2 * 800 + 10 =
    // 1610.
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            if ((shot[size_t(v) * kWidth + size_t(h)] & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 200) << "the message is written";
    EXPECT_FALSE(em_error_occurred_f());
    program_teardown();
}

} // namespace
