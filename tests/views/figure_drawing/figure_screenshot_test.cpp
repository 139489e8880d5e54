// The built-in human figure drawn in each style side by side in a window of the SDL2 backend
// (offscreen driver), saved as a PNG in the build folder for inspection.
#include "support/screen_shot.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "figure_drawing/skeleton_draw.h"
#include "figure_drawing_fixture.h"
#include "gen/fraction.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/joint_data.h"

namespace {

// Two rows of panels so the window fits a 1024 x 768 screen.
constexpr int PANELS = 7, COLUMNS = 4, PANEL = 200, ROW = 360, FLOOR = 330, FIGURE = 260;
// Four columns of 200 and two rows of 360 give 800 by 720 pixels. The seven panels leave the last
// of the eight cells empty.
constexpr int WIDTH = COLUMNS * PANEL, HEIGHT = 2 * ROW;

class FigureScreenshot : public FigureFilesFixture {
protected:
    // The shared drawing buffers outlive the test, so they are made before the base fixture sets
    // itself up.
    void SetUp() override {
        figure_drawing_buffers_make();
        FigureFilesFixture::SetUp();
    }
};

TEST_F(FigureScreenshot, TheHumanFigureInEveryStyle) {
    built_in_install();
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    ASSERT_TRUE(human);
    hg_port* port = zv_window_port_open(WIDTH, HEIGHT, "figures");
    if (!port) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();

    SJV_VALUES_HNDL pose = arms_out_knee_raised(human);
    // The orientation pointer belongs to the locked pose, so the lock is held until the last panel
    // has been drawn and released before the pose is disposed.
    sjv_joints_values_lock(pose);
    const uq_quaternion* orientations = sjv_joints_values_orientation_ptr_get_f(pose);
    JTS_SELECTION_HNDL every = jts_joint_selection_create_f(human);
    jts_joints_selection_set_all(every, true);
    DT_DATA_HNDL colours = skj_skeleton_joints_color_table_get_f(human);
    const float height = sk_skeleton_default_height_get_f(human);
    // One screen-space unit is a centimetre at scale divisor 1; the depth factor enlarges that.
    gm_3d_scale_x_y_set(1);
    // Height times 100 is the figure in units, and FIGURE is the wanted size in pixels. A height
    // of 1.69 would give 260 / 169, or about 1.54 times the projection denominator; the cast drops
    // the fraction.
    const int32_t z = static_cast<int32_t>(GM_PROJECTION_DENOMINATOR * FIGURE / (height * 100.0f));
    const char* names[PANELS] = {"geometry", "extents",      "contours",    "sticks",
                                 "outline",  "pivot points", "body outline"};
    const int16_t styles[PANELS] = {SKD_STYLE_GEOMETRY,
                                    SKD_STYLE_EXTENTS,
                                    SKD_STYLE_CONTOURS,
                                    SKD_STYLE_STICKS,
                                    SKD_STYLE_OUTLINE,
                                    SKD_STYLE_PIVOT_POINTS,
                                    SKD_STYLE_OUTLINE | SKD_STYLE_HUMAN_BODY};
    um_identity();
    um_rotate(-20.0f, 1); // turned a little to show the depth of the parts
    gm_2d_rect_type drawn[PANELS];
    for (int panel = 0; panel < PANELS; ++panel) {
        // Panels fill the rows from left to right. Panel 5 gets left = 1 * 200 = 200 and floor = 1
        // * 360 + 330 = 690.
        const int16_t left = static_cast<int16_t>(panel % COLUMNS * PANEL);
        const int16_t floor = static_cast<int16_t>(panel / COLUMNS * ROW + FLOOR);
        gm_color_foreground_set(1);
        gm_2d_move_to(left + 10, int16_t(floor - FLOOR + 20));
        gm_2d_str_draw(names[panel]);
        gm_2d_move_to(left + 10, floor);
        gm_2d_line_to(left + PANEL - 10, floor);
        // Puts the projection's origin at the middle of the panel on its floor line, so one pose
        // and one rotation serve all the panels.
        gm_3d_view_origin_set(left + PANEL / 2, floor, z);
        // Only panel 5, the pivot points, is given the selection of every joint; the others pass
        // null. Each call reports its drawn rectangle for the checks at the end.
        skd_skeleton_draw(human, orientations, nullptr, 0, height, int16_t(styles[panel] | SKD_STYLE_PIN_TO_FLOOR),
                          nullptr, panel == 5 ? every : nullptr, &drawn[panel], 0, 1, 1, colours);
    }
    // Put back before the assertion below, which would leave the test early on failure and let the
    // changed scale reach later tests.
    gm_3d_scale_x_y_set(4);
    ASSERT_FALSE(em_error_occurred_f());
    jts_joint_selection_dispose(every);
    sjv_joints_values_unlock(pose);
    sjv_joints_values_dispose(pose);
    hs_screen_present();
    // The read-back covers the menu bar as well as the window, so the buffer has that many extra
    // rows at the top.
    std::vector<uint32_t> shot(size_t(WIDTH) * (HEIGHT + HS_MENU_BAR_HEIGHT));
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), WIDTH * 4));
    // The port must stop being the current one before it is disposed.
    hg_current_port_set(nullptr);
    hg_port_dispose(port);
    hs_screen_close();
    const std::string path = zv_screenshot_path("figure_drawing_styles.png");
    hg_surface image{WIDTH, HEIGHT + HS_MENU_BAR_HEIGHT, WIDTH * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &image)) << path;

    // Each figure stands on the floor line, about as tall as asked, within its own panel.
    for (int panel = 0; panel < PANELS; ++panel) {
        const gm_2d_rect_type& r = drawn[panel];
        const int left = panel % COLUMNS * PANEL;
        EXPECT_NEAR(r.bottom, panel / COLUMNS * ROW + FLOOR, 5) << names[panel];
        // The tolerance accepts heights from 220 to 300 pixels, since the styles draw different
        // shapes around the same joints.
        EXPECT_NEAR(r.bottom - r.top, FIGURE, 40) << names[panel];
        EXPECT_GT(r.left, left) << names[panel];
        EXPECT_LT(r.right, left + PANEL) << names[panel];
        // Port rows are shifted down by the menu bar to find them in the screen image. The count
        // rules out a panel that reports a plausible rectangle but draws almost nothing.
        int ink = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                ink += (shot[size_t(v + HS_MENU_BAR_HEIGHT) * WIDTH + size_t(h)] & 0x00FFFFFFu) != 0x00FFFFFFu;
        EXPECT_GT(ink, 200) << names[panel];
    }
}

} // namespace
