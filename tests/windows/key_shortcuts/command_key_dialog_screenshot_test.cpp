// The command key dialog on the SDL2 backend (offscreen driver): Play chosen and given Ctrl+S,
// which Save held; saved as a PNG in the build folder.
#include <cstdlib>

#include "key_shortcuts_fixture.h"
#include "view_framework/view_item_functions.h"

namespace {

class CommandKeyDialogScreenshot : public KeyShortcutsTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        KeyShortcutsTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(CommandKeyDialogScreenshot, PlayTakesCtrlSFromSave) {
    DT_DATA_HNDL made = ksc_key_shortcuts_directory_standard_create_f();
    ASSERT_TRUE(ksc_key_shortcut_existing_menu_shortcuts_get_f(made));
    DT_DATA_HNDL record = pf_preferences_hndl_set_e(made);
    dt_data_dispose(made);
    ckd_command_key_dialog_class* dialog = ckd_command_key_dialog_class::create_f(record);
    ASSERT_NE(dialog, nullptr);
    const int32_t window = dialog->id_get_f();
    dialog->select();
    vw_view_window_layer_maintain_do();
    dialog->command_change(kPlay);
    EXPECT_TRUE(dialog->key('s', 0x01, kCtrl, 0));
    vw_view_window_touch(window, nullptr);
    updates_run();
    const std::vector<uint32_t> shot = screen_read("command_key_dialog.png");
    ASSERT_FALSE(shot.empty());
    char text[256];
    dialog->item_string_get(CKD_ITEM_SHORTCUT, text, sizeof text);
    EXPECT_STREQ(text, "Ctrl+S");
    EXPECT_TRUE(dialog->item_is_visible_f(CKD_ITEM_TAKEN));
    // The dialog's text is drawn: dark pixels where the shortcut stands.
    gm_2d_rect_type item{};
    vi_view_item_bounds_get(vi_view_item_hndl_get_f(window, CKD_ITEM_SHORTCUT), &item);
    int dark = 0;
    for (int v = item.top; v < item.bottom; ++v)
        for (int h = item.left; h < item.left + 60; ++h)
            if ((pixel_at(shot, window, h, v) & 0xFF) < 0x60) ++dark;
    EXPECT_GT(dark, 10);
    dialog->dispose();
}

} // namespace
