// The default walk of the built-in human figure, seen from the side frame by frame as a
// filmstrip (the start step, a steady step and the end step, one row each), drawn with the
// figure drawing in a window of the SDL2 backend (offscreen driver) and saved as a PNG in the
// build folder for inspection.
#include "support/screen_shot.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "figure_drawing/skeleton_draw.h"
#include "figure_drawing_fixture.h"
#include "gen/fraction.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/joint_data.h"
#include "walk_generator/gaitor_dancer.h"

namespace {

constexpr int FILM_CELL = 60, FILM_CELLS = 17, FILM_ROW = 210, FILM_FLOOR = 190, FILM_FIGURE = 170;
constexpr int FILM_WIDTH = FILM_CELL * FILM_CELLS, FILM_HEIGHT = 3 * FILM_ROW;

class WalkFilmstrip : public FigureFilesFixture {
protected:
    void SetUp() override {
        figure_drawing_buffers_make();
        FigureFilesFixture::SetUp();
        dnd_dance_document_initialize();
        built_in_install();
    }
};

TEST_F(WalkFilmstrip, TheDefaultWalkFromTheSide) {
    int32_t document = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document));
    DT_DATA_HNDL dance = dn_dance_create_f(document);
    ASSERT_TRUE(dance);
    dc_document_data_hndl_set(document, dance);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    ASSERT_TRUE(dancer);
    auto* walk = new gdc_gaitor_dancer_class;
    ASSERT_EQ(
        walk->gaitor_dancer_setup_f(document, dancer, 0, 1, dc_document_command_stamp_next_get_f(document), 30, -1), 0);
    walk->include_start_step_set(1);
    walk->include_end_step_set(1);
    walk->important_frames_only_set(0);
    walk->step_count_set(6);
    walk->start_pose_setup_f();
    ASSERT_EQ(walk->walk_do_f(), 0);
    DT_DATA_HNDL frames = walk->walk_dancer_get_f();
    const int32_t count = walk->walk_frame_count_get_f();
    ASSERT_EQ(count, 109);

    hg_port* port = zv_window_port_open(FILM_WIDTH, FILM_HEIGHT, "walk");
    if (!port) {
        walk->dispose();
        GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    }

    SK_SKELETON_HNDL human = ky_key_frame_skeleton_get_f(frames);
    const float height = sk_skeleton_default_height_get_f(human);
    DT_DATA_HNDL colours = skj_skeleton_joints_color_table_get_f(human);
    gm_3d_scale_x_y_set(1);
    const int32_t z = static_cast<int32_t>(GM_PROJECTION_DENOMINATOR * FILM_FIGURE / (height * 100.0f));
    um_identity();
    um_rotate(-90.0f, 1); // from the figure's right side, walking to the right
    // The start step, the second steady step and the end step with its closing frame.
    const int32_t rows[3][2] = {{0, 11}, {28, 43}, {92, 108}};
    std::vector<gm_2d_rect_type> drawn;
    for (int row = 0; row < 3; ++row) {
        const int16_t floor = static_cast<int16_t>(row * FILM_ROW + FILM_FLOOR);
        gm_color_foreground_set(1);
        gm_2d_move_to(0, floor);
        gm_2d_line_to(FILM_WIDTH - 1, floor);
        for (int32_t f = rows[row][0]; f <= rows[row][1]; ++f) {
            const int16_t left = static_cast<int16_t>((f - rows[row][0]) * FILM_CELL);
            SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(frames, f);
            ASSERT_TRUE(pose);
            sjv_joints_values_lock(pose);
            gm_3d_view_origin_set(left + FILM_CELL / 2, floor, z);
            gm_2d_rect_type bounds{};
            skd_skeleton_draw(human, sjv_joints_values_orientation_ptr_get_f(pose), nullptr, 0, height,
                              int16_t(SKD_STYLE_GEOMETRY | SKD_STYLE_PIN_TO_FLOOR), nullptr, nullptr, &bounds, 0, 1, 1,
                              colours);
            sjv_joints_values_unlock(pose);
            sjv_joints_values_dispose(pose);
            drawn.push_back(bounds);
        }
    }
    gm_3d_scale_x_y_set(4);
    ASSERT_FALSE(em_error_occurred_f());
    hs_screen_present();
    std::vector<uint32_t> shot(size_t(FILM_WIDTH) * (FILM_HEIGHT + HS_MENU_BAR_HEIGHT));
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), FILM_WIDTH * 4));
    hg_current_port_set(nullptr);
    hg_port_dispose(port);
    hs_screen_close();
    walk->dispose();
    const std::string path = zv_screenshot_path("walk_filmstrip.png");
    hg_surface image{FILM_WIDTH, FILM_HEIGHT + HS_MENU_BAR_HEIGHT, FILM_WIDTH * 4,
                     reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &image)) << path;

    // Every frame stands on its row's floor line, about as tall as asked, within its own cell.
    size_t i = 0;
    for (int row = 0; row < 3; ++row)
        for (int32_t f = rows[row][0]; f <= rows[row][1]; ++f, ++i) {
            const gm_2d_rect_type& r = drawn[i];
            EXPECT_NEAR(r.bottom, row * FILM_ROW + FILM_FLOOR, 2) << "frame " << f;
            EXPECT_NEAR(r.bottom - r.top, FILM_FIGURE, 25) << "frame " << f;
            const int left = (f - rows[row][0]) * FILM_CELL;
            EXPECT_GT(r.right, left) << "frame " << f;
            EXPECT_LT(r.left, left + FILM_CELL) << "frame " << f;
        }
}

} // namespace
