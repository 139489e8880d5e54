// A named 12-stance palette of the human figure in its window, then its stance edit window,
// drawn on the SDL2 backend (offscreen driver) and saved as PNGs in the build folder.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <cstdlib>
#include <vector>

#include "host/gfx2d/gfx2d.h"
#include "palettes_fixture.h"

namespace {

// Runs the PaletteTest setup on the SDL backend, so that drawing ends in pixels that can be read:
// shot() captures the screen and dark_in() counts its dark pixels, and the checks need no stored
// reference picture.
class PalettesScreenshot : public PaletteTest {
protected:
    void SetUp() override {
        // Set before the base setup starts the backend, since SDL reads this variable when its
        // video starts; the final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PaletteTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    std::vector<uint32_t> shot(const char* name) {
        zv_updates_run(30);
        std::vector<uint32_t> pixels = zv_screen_shot(kWidth, kHeight, name);
        return pixels;
    }
    // Dark pixels inside a global rectangle.
    static int dark_in(const std::vector<uint32_t>& pixels, const gm_2d_rect_type& r) {
        int dark = 0;
        // The rectangle is clipped to the screen, which keeps the index inside the vector; one
        // lying wholly outside counts 0.
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, kHeight); ++v)
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, kWidth); ++h) {
                const uint32_t p = pixels[size_t(v) * kWidth + size_t(h)];
                // Dark means that the three channels average under 96, a sum below 288: grey 90
                // gives 270 and counts, grey 100 gives 300 and does not. The top byte is ignored.
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96) ++dark;
            }
        return dark;
    }
};

TEST_F(PalettesScreenshot, ANamedPaletteOfTwelveStancesAndItsStanceEditWindow) {
    const int32_t palette = palette_open(12, true);
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(palette);
    (*info)->show_names = 1;
    (*info)->selected_stance = 4;
    // The settings were written straight into the record, so the window is resized and touched by
    // hand before the shot.
    vw_view_window_resize(palette_window_of(palette));
    vw_view_window_touch(palette_window_of(palette), nullptr);
    const std::vector<uint32_t> grid = shot("stance_palette_twelve.png");
    // Every cell holds a figure.
    for (int32_t ordinal = 0; ordinal < 12; ++ordinal) {
        const gm_2d_point_type c = stance_point(palette, ordinal);
        EXPECT_GT(dark_in(grid, {int16_t(c.v - 20), int16_t(c.h - 20), int16_t(c.v + 10), int16_t(c.h + 20)}), 20)
            << ordinal;
    }

    vw_view_window_select(palette_window_of(palette));
    vw_view_window_layer_maintain_do();
    ASSERT_EQ(cm_command_do_f(SN_COMMAND_EDIT_STANCE, 0, -1, CM_PHASE_RUN), 1);
    vw_view_window_layer_maintain_do();
    const int32_t edit = vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_EDIT, -2, 1);
    ASSERT_NE(edit, -1);
    vw_view_window_touch(edit, nullptr);
    const std::vector<uint32_t> strip = shot("stance_edit_window.png");
    gm_2d_rect_type content{}, band{};
    vw_view_window_screen_rect_get(edit, &content);
    se_stance_title_rect_get(vi_view_item_hndl_get_f(edit, SE_ITEM_STRIP), 1, &band);
    // The band is relative to the window's content, so the content's screen corner is added to
    // each side.
    EXPECT_GT(dark_in(strip, {int16_t(content.top + band.top), int16_t(content.left + band.left),
                              int16_t(content.top + band.bottom), int16_t(content.left + band.right)}),
              10)
        << "the second stance's name";
}

} // namespace
