// A template dialog holding an icon list and a 3D view, over a window with a grid list of
// labelled cells and selections, drawn on the SDL2 backend (offscreen driver) through the
// event loop's update and saved as a PNG in the build folder for inspection.
#include <gtest/gtest.h>

#include "support/screen_shot.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "view_framework/data_list_view.h"
#include "view_framework/dialog.h"
#include "view_framework/grid_list_view.h"
#include "view_framework/view_3d.h"
#include "quaternion/matrix_stack.h"
#include "templates_fixture.h"

namespace {

// Numbers of the two template items that figure_dialog builds itself; its item_create_f compares
// against them.
constexpr int16_t kListItem = 3;
constexpr int16_t kCubeItem = 4;

// A wire cube turned by the view's rotations, its centre half way down the view.
class cube_view : public v3c_view_3d_class {
public:
    // Turns the eight corners with the current matrix, shifts them down to the middle of the view,
    // projects them and joins them with lines. The frame is drawn last, over any line that reaches
    // the edge.
    void draw() override {
        gm_2d_rect_type b{};
        bounds_get(&b);
        const int16_t s = 180;
        gm_3d_point_type corners[8];
        // The three bits of i choose the signs of x, y and z, so corner 5 (binary 101) is (180,
        // -180, 180). Corners whose numbers differ in one bit share an edge, which the line loop
        // below relies on.
        for (int i = 0; i < 8; ++i)
            corners[i] = {int16_t(i & 1 ? s : -s), int16_t(i & 2 ? s : -s), int16_t(i & 4 ? s : -s)};
        gm_3d_point_type turned[8];
        um_xform(turned, 8, corners);
        // Converts half the view's height into model units at the view's distance. With a height
        // of 200 and a distance of 8000 this gives 100 * 16000 / 8000 = 200. Multiplying before
        // dividing keeps the precision that integer division would drop.
        const int32_t centre = int32_t(b.bottom - b.top) / 2 * 16000 / origin_get_f(2);
        for (auto& p : turned) p.y = int16_t(p.y + centre);
        gm_2d_point_type at[8];
        gm_3d_to_2d_project(at, turned, 8);
        const gm_color_type blue{0x2222, 0x4444, 0xCCCC, 0};
        gm_color_rgb_foreground_set(&blue);
        // An edge is drawn only from the corner where its bit is clear, so it is drawn once: 8
        // corners times 3 bits, halved, gives the cube's 12 edges.
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit < 8; bit <<= 1)
                if (!(i & bit)) {
                    gm_2d_move_to(at[i].h, at[i].v);
                    gm_2d_line_to(at[i | bit].h, at[i | bit].v);
                }
        gm_color_foreground_set(1);
        gm_2d_rect_frame(&b);
    }
};

class figure_dialog : public dft_dialog_from_template_class {
public:
    // Builds the icon list and the cube in place of the template's own items and leaves other
    // numbers to the base class. A false result reports that the item could not be made.
    bool item_create_f(int16_t n) override {
        if (n == kListItem) {
            list = ilv_icon_list_view::icon_list_view_create_from_template_f(this, n, 0, false, true);
            return list != nullptr;
        }
        if (n == kCubeItem) {
            gm_2d_rect_type r{};
            // The cube is set up directly and not from the template, so its rectangle has to be
            // looked up first.
            if (!template_item_bounds_get_f(n, &r)) return false;
            cube = new cube_view;
            cube->init_view_3d(this, n, 5, r.top, r.left, r.bottom, r.right, nullptr);
            // Nothing is taken back from init_view_3d, so a failure is read from the error state.
            return !em_error_occurred_f();
        }
        return dft_dialog_from_template_class::item_create_f(n);
    }
    // Both pointers stay null until item_create_f has met their items, which is why the test
    // asserts them after the dialog is built.
    ilv_icon_list_view* list = nullptr;
    cube_view* cube = nullptr;
};

// Frames seven columns of each row: labels in the margins, grey cell lines, a selection over
// rows 0..1 and columns 2..4, and an insertion point before column 6 of row 2. It fills its
// window, so the cell edges (measured from its top left) are window coordinates.
class cell_grid : public ltv_list_view_class {
public:
    // Paints from back to front: cleared background, margins, labels, cell frames and then the
    // selections. The red lines run along cell edges, so drawing the grey frames later would cover
    // them.
    void draw() override {
        gm_2d_rect_type b{}, strip{};
        bounds_get(&b);
        gm_2d_rect_clear(&b);
        margin_rect_top_get(&strip);
        const gm_color_type paper{0xEEEE, 0xEEEE, 0xEEEE, 0}, grey{0xAAAA, 0xAAAA, 0xAAAA, 0};
        gm_color_rgb_foreground_set(&paper);
        gm_2d_rect_fill(&strip);
        margin_rect_left_get(&strip);
        gm_2d_rect_fill(&strip);
        gm_color_foreground_set(1);
        char text[16];
        for (int32_t column = 0; column < 7; ++column) {
            std::snprintf(text, sizeof text, "%d", int(column * 10));
            gm_2d_move_to(int16_t(column_left_get_f(column) + 3), 14);
            gm_2d_str_draw(text);
        }
        for (int32_t row = 0; row < 3; ++row) {
            std::snprintf(text, sizeof text, "Dancer %d", int(row + 1));
            gm_color_foreground_set(1);
            gm_2d_move_to(4, int16_t(row_bottom_get_f(row) - 7));
            gm_2d_str_draw(text);
            for (int32_t column = 0; column < 7; ++column) {
                gm_2d_rect_type cell{};
                // The last row is included but the end column is not, so a single cell runs from
                // row to row and from column to column + 1. The selection calls below count the
                // same way, and equal columns (6 and 6) give an insertion line.
                cell_range_rect_get(row, column, row, column + 1, &cell);
                gm_color_rgb_foreground_set(&grey);
                gm_2d_rect_frame(&cell);
            }
        }
        const gm_color_type red{0xCCCC, 0x2222, 0x2222, 0};
        gm_color_rgb_foreground_set(&red);
        // The line size belongs to the drawing state, so the pen is set from the grid's own frame
        // width and put back to 1 afterwards; otherwise later lines would come out thick.
        const int16_t pen = selection_rect_frame_width_get_f();
        gm_line_size_set(pen, pen);
        cell_selection_draw(0, 2, 1, 5);
        cell_selection_draw(2, 6, 2, 6);
        gm_line_size_set(1, 1);
    }
};

class ListsScreenshot : public TemplatesTest {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it has to be set before the base
        // SetUp.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        TemplatesTest::SetUp();
        um_initialize();
    }
    void TearDown() override {
        TemplatesTest::TearDown();
        // Runs after the base TearDown, mirroring SetUp, so the matrix state outlasts whatever the
        // base still has to take down.
        um_cleanup();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(ListsScreenshot, AnIconListA3dViewAndAGridListOnTheSdlBackend) {
    vw_view_window_title_set(w_, "Timeline");
    vw_view_window_move_and_resize(w_, 20, 472, 760, 118);
    auto* grid = new cell_grid;
    ASSERT_FALSE(grid->init_view_item_e(win_, 1, 3, 0, 0, 0, 0, 0, nullptr));
    // With these sizes column c starts at 80 + 60c and row r at 20 + 24r. The selection therefore
    // covers 200 to 380 across and 20 to 68 down, and the insertion line stands at 440 between 68
    // and 92.
    grid->cell_width_set(60);
    grid->cell_height_set(24);
    grid->margin_left_set(80);
    grid->margin_top_set(20);
    grid->selection_rect_frame_width_set(2);
    grid->activate();

    auto* dialog = new figure_dialog;
    // Returns the new window's id, or -1 on failure. The items are created during this call, so
    // the list and the cube can be used as soon as it succeeds.
    const int32_t d = dialog->dialog_dialog_from_template_init_e(
        VW_WINDOW_KIND_THIN_KEY_FRAMES, DIC_STYLE_MOVABLE_MODAL, "Figure", kViewsDialogTemplate);
    ASSERT_NE(d, -1);
    ASSERT_TRUE(dialog->list);
    ASSERT_TRUE(dialog->cube);
    EXPECT_EQ(dialog->list->id_get_f(), kListItem) << "the template item's number";
    const uint32_t icons[] = {0x2266CC, 0xCC6622, 0x22AA44, 0x8844AA, 0};
    const char* names[] = {"Dance", "Stance palette", "A dance clipping with a name too long for its row",
                           "Human skeleton", "No icon"};
    // The last entry's colour is 0, which gives it a null icon handle and so covers a row with a
    // name alone.
    for (int i = 0; i < 5; ++i)
        dialog->list->row_append_icon_and_name(icons[i] ? solid_icon(icons[i]) : gm_icon_hndl(), names[i], i);
    dialog->list->cell_height_change(34);
    dialog->list->row_selected_set(1);
    dialog->cube->rotate_set(-20, 0);
    dialog->cube->rotate_set(30, 1);
    vw_view_window_show(d);
    vw_view_window_layer_maintain_do();

    for (const int32_t id : {w_, d}) vw_view_window_touch(id, nullptr);
    // The views are drawn by the update and not by direct calls; the dialog's window no longer
    // being invalid shows that the update reached it.
    zv_updates_run(20);
    EXPECT_FALSE(hs_window_invalid_f(host(d)));
    const std::vector<uint32_t> shot = screenshot_save("views_lists_and_3d.png");
    ASSERT_FALSE(shot.empty());

    // Turns a point in a window's content into a pixel of the whole screen picture and masks off
    // the top byte, leaving the colour as 0xRRGGBB.
    const auto at = [&](int32_t window, int h, int v) {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(window, &content);
        return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
    };
    // These two points are (200, 30), on the left edge of column 2 within row 0, and (440, 80),
    // half way down row 2 where column 6 begins.
    EXPECT_EQ(at(w_, 80 + 2 * 60, 30), 0xCC2222u) << "the selection's left side";
    EXPECT_EQ(at(w_, 80 + 6 * 60, 20 + 2 * 24 + 12), 0xCC2222u) << "the insertion line";
    gm_2d_rect_type list_bounds{};
    dialog->list->bounds_get(&list_bounds);
    EXPECT_EQ(at(d, list_bounds.left + 2 + 16, list_bounds.top + 1 + 16), 0x2266CCu) << "the first row's icon";
    // The icons are released through the list, so this has to come before the dialog is disposed.
    dialog->list->icons_dispose();
    dialog->dispose();
}

} // namespace
