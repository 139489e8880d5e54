// One window holding every kind of control, drawn on the SDL2 backend (offscreen driver)
// through the event loop's update and saved as a PNG in the build folder for inspection.
#include <gtest/gtest.h>

#include "support/screen_shot.h"

#include <cstdlib>
#include <vector>

#include "view_framework/buttons.h"
#include "view_framework/list_view.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/popup_menus.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"
#include "controls_fixture.h"
#include "platform/menu.h"

namespace {

// A window that fills itself with controls when it is opened. Rectangles are given as top, left,
// bottom, right. The tests reach the controls again by id (4 and 5 are the radio buttons) or
// through `name`.
class every_control_window : public vwc_view_window_class {
public:
    // Returns true on failure: early if the list cannot be set up, otherwise when an error is
    // pending at the end.
    bool create_e() override {
        // The border surrounds controls 2 to 6 on screen only; their parent is the window, not the
        // border.
        bdv_border_view::create_border_view_f(this, 1, 16, 16, 128, 236, "Interpolation");
        cbc_check_box_class::check_box_create_f(this, 2, 30, 28, 48, 220, "Loop the dance", false)->value_set(1);
        cbc_check_box_class::check_box_create_f(this, 3, 52, 28, 70, 220, "Show the floor", false);
        rdb_radio_button_class::radio_button_create_f(this, 4, 76, 28, 94, 120, "Linear", false);
        // Linear starts off and Spline on, the difference that the radio button test relies on.
        rdb_radio_button_class::radio_button_create_f(this, 5, 76, 124, 94, 220, "Spline", false)->value_set(1);
        auto* dimmed = cbc_check_box_class::check_box_create_f(this, 6, 100, 28, 118, 220, "Snap to frames", false);
        dimmed->enable_change(false);

        txv_text_view::text_view_create_f(this, 7, 146, 16, 162, 90, "Name:");
        name = tev_text_edit_view::text_edit_view_create_f(this, 8, 144, 96, 162, 236, "", true);
        name->string_set_e("Dancer 1");
        txv_text_view::text_view_create_f(this, 9, 178, 16, 194, 90, "Tempo:");
        auto* tempo = fte_float_edit_view_class::float_edit_view_create_f(this, 10, 176, 96, 194, 160, "", true);
        tempo->range_set(0, 4);
        tempo->float_value_set(1.25f);
        udc_up_down_control_class::up_down_control_create_and_attach_f(this, 1010, tempo, true);
        txv_text_view::text_view_create_f(this, 11, 210, 16, 226, 90, "Frames:");
        auto* frames = lge_long_edit_view_class::long_edit_view_create_f(this, 12, 208, 96, 226, 160, "", true);
        frames->value_set(240);

        txv_text_view::text_view_create_f(this, 13, 242, 16, 258, 90, "Speed:");
        auto* speed = slv_slider_view_class::slider_view_create_extended_f(this, 14, 244, 96, 266, 236, "", 5,
                                                                           SLV_POINTS_DEFAULT);
        speed->max_set(100);
        speed->value_set(60);
        txv_text_view::text_view_create_f(this, 15, 276, 16, 292, 90, "Progress:");
        inb_indicator_bar_class::indicator_bar_create_f(this, 16, 278, 96, 290, 236, 0, 100)->value_set(35);

        auto* mode = cmb_combo_box_class::combo_box_create_f(this, 17, 16, 260, 36, 444);
        for (const char* row : {"Linear", "Hold", "Spline", "Laban linear"}) mode->row_append_string_f(row);
        mode->value_set(2);
        auto* view = pmc_popup_menu_control::popup_menu_control_create_f(this, 18, 46, 260, 66, 444, "View:", 0, 0, 0);
        // The items go into the menu by its id, past the control, so the control is told of the
        // change before a value is picked.
        for (const char* item : {"Front", "Side", "Top"}) mn_item_append(view->menu_id_get_f(), item);
        view->menu_change_handle();
        view->value_set(1);
        auto* twist = pmv_popup_menu_view::popup_menu_view_create_f(this, 19, 76, 260, 94, 444, nullptr, 0, 2, 0);
        for (const char* item : {"+x axis", "+y axis", "+z axis"}) mn_item_append(twist->menu_id_get_f(), item);

        auto* dancers = new lvc_list_view_class;
        if (dancers->list_view_init_e(this, 20, 106, 260, 226, 444, 0, 1, false, true)) return true;
        for (const char* row : {"Ada", "Bea", "Cleo", "Dora", "Eva", "Fay", "Gil", "Hal", "Ivy", "Jo"})
            dancers->cell_str_set(0, dancers->row_append_f(), row);
        dancers->row_selected_set(2);
        sep_separator_view_class::separator_view_create_f(this, 21, 306, 16, 308, 444);
        icb_icon_button_class::icon_button_create_f(this, 22, 244, 260, 276, 292, 401, true, true, "", ICB_TITLE_NONE,
                                                    true);
        auto* placard = pcv_placard_view_class::placard_view_create_f(this, 23, 244, 300, 276, 444);
        // The caption's parent is the placard, unlike the other controls here, which belong to the
        // window.
        auto* frame = txv_text_view::text_view_create_f(placard, 26, 8, 8, 24, -8, "Frame 12 of 240");
        frame->justification_set(1);
        btn_button_class::button_create_f(this, 24, 322, 284, 344, 354, "Cancel", BTN_KIND_CANCEL, false);
        btn_button_class::button_create_f(this, 25, 322, 370, 344, 440, "OK", BTN_KIND_DEFAULT, false);
        return em_error_occurred_f();
    }
    tev_text_edit_view* name = nullptr;
};

// Opens the window above on the SDL backend with the appearance controls on, so that its pixels
// can be read back.
class ControlsScreenshot : public ViewsTest {
protected:
    // The driver name must be in place before the base set-up, since SDL reads the variable when
    // its video starts.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        saved_appearance_ = en_appearance_version;
        en_appearance_version = 0x0110;
        ViewsTest::SetUp();
    }
    // The old version goes back only after the base tear-down, which thus runs under the same
    // setting as the set-up.
    void TearDown() override {
        ViewsTest::TearDown();
        en_appearance_version = saved_appearance_;
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    // Lends the class to the stage kind: the factory is installed, window() makes the object
    // through it, and the factory is taken out again so that later stage windows do not get this
    // class. Returns the window's number; the tests take -1 as failure. The rectangle is 360 high
    // and 460 wide, enough for the lowest control at 344 and the rightmost at 444.
    int32_t every_control_window_open() {
        vwt_class_function_new_install(VW_WINDOW_KIND_STAGE,
                                       []() -> vwc_view_window_class* { return new every_control_window; });
        const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {80, 60, 440, 520});
        vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, nullptr);
        return w;
    }
    int32_t saved_appearance_ = 0;
};

TEST_F(ControlsScreenshot, EveryControlKindInOneWindowOnTheSdlBackend) {
    const int32_t w = every_control_window_open();
    ASSERT_NE(w, -1);
    EXPECT_FALSE(em_error_occurred_f());
    auto* win = static_cast<every_control_window*>(obj(w));
    vw_view_window_title_set(w, "Controls");
    // Focus is set before the drawing below, or the picture would hold no focus ring.
    ASSERT_TRUE(win->name->keyboard_focus_set_f());
    win->name->select_default();

    vw_view_window_touch(w, nullptr);
    zv_updates_run(20);
    const std::vector<uint32_t> shot = screenshot_save("controls_every_kind.png");
    ASSERT_FALSE(shot.empty());

    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w, &content);
    // Turns a content point into an index in the row-by-row picture, kWidth pixels a row, and
    // masks off the top byte to leave the colour. Point (230, 153) is row content.top + 153,
    // column content.left + 230.
    const auto at = [&](int h, int v) {
        return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
    };
    // h 230 is near the field's right end at 236, clear of the short text at its left.
    EXPECT_EQ(at(230, 153), 0xFFFFFFu) << "the name field is white inside its frame";
    gm_2d_rect_type field{};
    nc_control_rect_get(win->name->control_get_f(), &field);
    // The point 5 pixels left of the native field, at mid-height, must differ from (5, 5), which
    // is bare window because no control starts before 16.
    EXPECT_NE(at(field.left - 5, (field.top + field.bottom) / 2), at(5, 5)) << "the focus ring shows left of the field";
}

// A dialog turns a group's other radio buttons off with value_set: the change must show at once,
// not only at the window's next update, or two buttons of one group look on together.
TEST_F(ControlsScreenshot, ARadioButtonSetOffByItsParentIsDrawnOffAtOnce) {
    const int32_t w = every_control_window_open();
    ASSERT_NE(w, -1);
    auto* win = static_cast<every_control_window*>(obj(w));
    vw_view_window_touch(w, nullptr);
    zv_updates_run(20);
    const std::vector<uint32_t> before = screenshot_save("controls_radio_before.png");
    auto* linear = dynamic_cast<ctl_control_class*>(win->child_find_f(4));
    auto* spline = dynamic_cast<ctl_control_class*>(win->child_find_f(5));
    ASSERT_TRUE(linear && spline);
    // No updates are run between these calls and the second picture, so a change seen there was
    // drawn by value_set itself.
    linear->value_set(1);
    spline->value_set(0);
    const std::vector<uint32_t> after = screenshot_save("controls_radio_after.png");
    ASSERT_FALSE(before.empty() || after.empty());

    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w, &content);
    // A band of the button's row from `left`: its round mark (16 wide) or its title beside it.
    const auto band = [&](const std::vector<uint32_t>& shot, int left, int width) {
        std::vector<uint32_t> pixels;
        for (int v = 76; v < 94; ++v)
            for (int h = left; h < left + width; ++h)
                pixels.push_back(shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu);
        return pixels;
    };
    const auto mark = [&](const std::vector<uint32_t>& shot, int left) { return band(shot, left, 16); };
    // Without this difference the two comparisons below would prove nothing.
    EXPECT_NE(mark(before, 28), mark(before, 124)) << "one on, one off";
    // The buttons share a row and a mark size, so after the swap each mark must match the other's
    // earlier one: h 28 now looks as h 124 did.
    EXPECT_EQ(mark(after, 28), mark(before, 124)) << "Linear drawn on";
    EXPECT_EQ(mark(after, 124), mark(before, 28)) << "Spline drawn off";
    // Drawn again on its own, a title does not thicken.
    EXPECT_EQ(band(after, 46, 60), band(before, 46, 60)) << "Linear's title";
    // The title bands start 18 right of each button's left edge, past the 16-wide mark: 28 + 18 =
    // 46 and 124 + 18 = 142. Smoothed text drawn over itself without erasing would come out
    // heavier at its edges and fail here.
    EXPECT_EQ(band(after, 142, 60), band(before, 142, 60)) << "Spline's title";
}

} // namespace
