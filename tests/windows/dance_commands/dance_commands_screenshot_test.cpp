// The alerts of the dance commands on the SDL2 backend (offscreen driver): the question before a
// dance takes a faster source's frame rate, the note before pasting slower, and the question
// before a lower rate drops keys, each read back from the screen while it stands and saved as a
// PNG in the build folder for inspection.
#include "support/screenshot_path.h"
#include "support/sdl_key_event.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dance_commands_fixture.h"
#include "host/gfx2d/gfx2d.h"
#include "platform/dialog_internal.h"

namespace {

class DanceCommandsScreenshot : public DanceCommandsTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DanceCommandsTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // Runs `show` (which puts up alert `id`), answers Escape, and saves what the screen showed;
    // the ink in the alert's text item, which must be written.
    int shot_of(int16_t id, int16_t text_item, const char* name, const std::function<void()>& show) {
        const SDL_TimerID timer = SDL_AddTimer(500, sdl_escape_later, nullptr);
        show();
        SDL_RemoveTimer(timer);
        std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0xdededede);
        EXPECT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
        const std::string path = zv_screenshot_path(name);
        hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
        EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
        gm_2d_rect_type r{};
        EXPECT_TRUE(dm_template_item_global_rect_get_f(id, true, text_item, &r));
        int dark = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                if ((shot[size_t(v) * kWidth + size_t(h)] & 0xFF) < 0x80) ++dark;
        return dark;
    }
};

TEST_F(DanceCommandsScreenshot, TheFrameRateQuestionsAndThePasteNoteStandWithTheirTexts) {
    keyed_dancer({0, 10});
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    dn_dance_selection_set_e(all, 0, 0, 11);
    EXPECT_GT(shot_of(1262, 3, "dance_frame_rate_question.png",
                      [&] { EXPECT_FALSE(dnc_dance_frame_rate_adjust_f(document_, all, 360.0f)); }),
              50);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 180) << "Escape keeps the rate";
    dm_parameter_text_set("1800", "1438", "", "");
    EXPECT_GT(shot_of(DNC_ALERT_FRAME_RATE_SLOWER, 4, "dance_paste_slower_note.png",
                      [] { EXPECT_EQ(dm_alert_note_do_f(DNC_ALERT_FRAME_RATE_SLOWER), 2); }),
              50);
    dm_parameter_text_set("3", "26", "30", "");
    EXPECT_GT(shot_of(DNC_ALERT_FRAME_RATE_DROPS, 4, "dance_frame_rate_drops_keys.png",
                      [] { EXPECT_EQ(dm_alert_note_do_f(DNC_ALERT_FRAME_RATE_DROPS), DNC_FRAME_RATE_CANCEL); }),
              50);
    dn_dance_selection_dispose(all);
}

} // namespace
