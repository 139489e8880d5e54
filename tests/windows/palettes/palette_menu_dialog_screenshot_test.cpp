// The palette menu dialog on the SDL2 backend (offscreen driver) over three palettes, one of
// them missing; saved as a PNG in the build folder.
#include <cstdlib>
#include <filesystem>

#include "host/gfx2d/gfx2d.h"
#include "palettes/palette_menu.h"
#include "palettes/palette_menu_dialog.h"
#include "palettes_fixture.h"
#include "platform/dialog_script.h"
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include "view_framework/file_list_view.h"

namespace {

class PaletteMenuDialogScreenshot : public PaletteTest, protected TempFolder {
protected:
    void SetUp() override {
        // SDL reads this variable when its video subsystem starts, so it is set ahead of the base
        // set-up and no real display is needed.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PaletteTest::SetUp();
        folder_make("palette-menu-dialog");
    }
    void TearDown() override {
        // The base is torn down while the folder still exists, in the reverse of the set-up order.
        PaletteTest::TearDown();
        folder_remove();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(PaletteMenuDialogScreenshot, ThreePalettesOneOfThemMissing) {
    int32_t menu = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_PALETTE_MENU, &menu));
    for (const char* name : {"Arms Up.zvp", "Bow.zvp", "Kneel.zvp"}) {
        const int32_t palette = sn_stance_create_from_dancer_f(nullptr);
        FM_FILE_IDENTIFIER_TYPE where = file(name);
        // A menu entry refers to a file, so each palette is saved before it is added.
        ASSERT_FALSE(dc_document_save_as_file_e(palette, &where));
        ASSERT_TRUE(pm_palette_menu_document_add_f(menu, palette, true));
    }
    // Bow is deleted only after the add, which leaves its entry pointing at nothing; the dialog is
    // created afterwards and so meets the missing file.
    std::filesystem::remove(folder_ + "/Bow.zvp");
    pmd_palette_menu_dialog_class* dialog = pmd_palette_menu_dialog_class::create_f(menu);
    ASSERT_NE(dialog, nullptr);
    const int32_t window = dialog->id_get_f();
    EXPECT_EQ(dialog->list_get_f()->row_count_get_f(), 3) << "a missing palette is listed too";
    dialog->select();
    vw_view_window_touch(window, nullptr);
    // Updates are run after the touch so that the window is drawn before its pixels are read.
    zv_updates_run(30);
    std::vector<uint32_t> pixels = zv_screen_shot(kWidth, kHeight, "palette_menu_dialog.png");
    dialog->dispose();
}

} // namespace
