// A window with the posing controls (two sphere controls, a twist-axis control and the side-view
// strip of a skeleton view) drawn on the SDL2 backend (offscreen driver), with the colour menu
// and then the line menu popped up over it, each saved as a PNG in the build folder.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "view_framework/drawn_menus.h"
#include "figure_drawing/orthogonal_view.h"
#include "view_framework/sphere_control.h"
#include "view_framework/twist_axis_control.h"
#include "platform/menu.h"
#include "platform/menu_internal.h"
#include "skeleton_view_fixture.h"
#include "views_fixture.h"
#include "support/matrix_stack_suite.h"

namespace {

constexpr int32_t kPosingScreenWidth = 800, kPosingScreenHeight = 600; // the views fixture's screen

std::vector<uint32_t>& posing_shot() {
    static std::vector<uint32_t> pixels;
    return pixels;
}

int32_t host_window_count() {
    int32_t count = 0;
    for (int32_t w = hs_window_next_f(0); w != 0; w = hs_window_next_f(w)) ++count;
    return count;
}

// The host windows before the menu opened: the screen is kept only while the menu adds one.
int32_t posing_windows_before = 0;

// Keeps what the screen shows while a menu is open.
void posing_shot_capture() {
    if (host_window_count() <= posing_windows_before) return;
    posing_shot().assign(size_t(kPosingScreenWidth) * kPosingScreenHeight, 0);
    if (hs_screen_read_back_e(reinterpret_cast<uint8_t*>(posing_shot().data()), kPosingScreenWidth * 4))
        posing_shot().clear();
}

class posing_window : public vwc_view_window_class {
public:
    bool create_e() override {
        auto* twist = sph_sphere_control_class::sphere_control_create_f(this, 1, 16, 16, 152, 136, "Twist", false);
        auto* back = sph_sphere_control_class::sphere_control_create_f(this, 2, 16, 152, 152, 272, "Back", true);
        if (!twist || !back) return true;
        const coord3 up_right{0.5f, 0.6f, std::sqrt(1.0f - 0.25f - 0.36f)};
        const gm_color_type red{0xDDDD, 0x1111, 0x1111, 0};
        twist->vector_set(&up_right);
        twist->vector_color_set(&red);
        twist->set_as_active_sphere(true);

        figure = blocky_figure_make();
        // A measured figure's reach, not its standing height, sets the miniatures' scale; this
        // stand-in has no reach, so a greater default height keeps it inside its buttons.
        sk_info_get_f(figure)->reset_height = 1.5f;
        skeleton = posed_skeleton_view::make(this, 3, {164, 16, 166, 316}, figure);
        uq_quaternion raised{};
        uq_rotatez(&raised, 2.4f);
        sjv_joint_orientation_set(skeleton->joints_values_get_f(), 3, &raised);
        skeleton->rotate_set(20, 0);
        skeleton->rotate_set(-30, 1);
        skeleton->simple_view_change(1); // the middle button shows the free orientation left
        auto* strip = orv_orthogonal_view::create_orthogonal_view_f(this, 4, ORV_ITEM_KIND, 170, 16, 270, 316, "");
        if (!strip || skeleton->control_add_e(strip)) return true;
        auto* axis =
            tac_twist_axis_control::twist_axis_control_create_f(this, 5, 16, 288, 47, 328, "", "Axis", skeleton);
        if (!axis) return true;
        return em_error_occurred_f();
    }
    void dispose() override {
        SK_SKELETON_HNDL kept = figure; // the window is gone after its dispose
        vwc_view_window_class::dispose();
        sk_skeleton_hndl_dispose(kept);
    }
    SK_SKELETON_HNDL figure{};
    posed_skeleton_view* skeleton = nullptr;
};

class PosingControlsScreenshot : public MatrixStackSuite<ViewsTest> {
protected:
    void SetUp() override {
        static_assert(kWidth == kPosingScreenWidth && kHeight == kPosingScreenHeight);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ViewsTest::SetUp();
    }
    void TearDown() override {
        mn_menu_track_observer_set(nullptr);
        ViewsTest::TearDown();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // Pops the menu up at (h, v) global, moves to (over_h, over_v) and lets go there; the
    // screen while it was open goes to the named PNG. The chosen item.
    static int16_t pop_up_and_shoot(int16_t menu, int16_t h, int16_t v, int over_h, int over_v, const char* png) {
        const auto mouse = [](uint32_t type, int x, int y) {
            SDL_Event e = sdl_mouse_event(type, x, y);
            SDL_PushEvent(&e);
        };
        mouse(SDL_MOUSEBUTTONDOWN, h + 2, v + 2);
        mouse(SDL_MOUSEMOTION, over_h, over_v);
        mouse(SDL_MOUSEBUTTONUP, over_h, over_v);
        EventRecord down{};
        bool found = false;
        for (int i = 0; i < 100 && !found; ++i) found = he_event_next_wait_f(HE_M_DOWN_MASK, &down, 1, nullptr);
        EXPECT_TRUE(found);
        posing_shot().clear();
        posing_windows_before = host_window_count();
        mn_menu_track_observer_set(posing_shot_capture);
        hg_current_port_set(nullptr);
        const int16_t chosen = mn_pop_up_menu_select(menu, h, v, 1);
        mn_menu_track_observer_set(nullptr);
        EXPECT_EQ(posing_shot().size(), size_t(kWidth) * kHeight);
        const std::string path = zv_screenshot_path(png);
        hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(posing_shot().data())};
        EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
        return chosen;
    }
    static uint32_t shot_at(int h, int v) { return posing_shot()[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu; }
};

TEST_F(PosingControlsScreenshot, SpheresSideViewsAndBothDrawnMenusOpenInTurnOnTheSdlBackend) {
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, []() -> vwc_view_window_class* { return new posing_window; });
    const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {70, 40, 370, 400});
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, nullptr);
    ASSERT_NE(w, -1);
    EXPECT_FALSE(em_error_occurred_f());
    vw_view_window_title_set(w, "Posing");
    vw_view_window_touch(w, nullptr);
    zv_updates_run(20);
    hs_screen_present();

    cmc_color_menu_class* colours = cmc_color_menu_class::color_menu_create_f("Colour", 0);
    lmc_line_menu_class* lines = lmc_line_menu_class::line_menu_create_f("Line Width", 90, 19, 0);
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(lines, nullptr);
    mn_item_check(lines->menu_id_get_f(), 3, true);

    // The colour menu at (430, 90): released on row 2, column 5 (item 38).
    EXPECT_EQ(pop_up_and_shoot(colours->menu_id_get_f(), 430, 90, 430 + 5 * 8 + 4, 90 + 2 * 8 + 4,
                               "posing_controls_colour_menu.png"),
              2 * 16 + 5 + 1);
    gm_color_type swatch{};
    colours->item_color_get_f(17, &swatch);
    EXPECT_EQ(shot_at(430 + 4, 90 + 8 + 4),
              uint32_t(swatch.red >> 8) << 16 | uint32_t(swatch.green >> 8) << 8 | uint32_t(swatch.blue >> 8))
        << "item 17's swatch starts the second row";

    // The line menu at (430, 90): released on item 6.
    EXPECT_EQ(
        pop_up_and_shoot(lines->menu_id_get_f(), 430, 90, 430 + 45, 90 + 5 * 19 + 9, "posing_controls_line_menu.png"),
        6);
    int thick = 0;
    for (int v = 90 + 14 * 19; v < 90 + 15 * 19; ++v) thick += shot_at(430 + 45, v) == 0;
    EXPECT_EQ(thick, 15) << "the last width is 15 pixels thick";

    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w, &content);
    int figure = 0;
    for (int v = content.top + 210; v < content.top + 265; ++v)
        for (int h = content.left + 20; h < content.left + 310; ++h) figure += figure_ink(shot_at(h, v));
    EXPECT_GT(figure, 300) << "the three miniatures";
    colours->dispose();
    lines->dispose();
}

} // namespace
