/*
 * Checks the stance palette from its layout arithmetic up to its window, menus, commands and
 * printing, mostly by driving the real commands and reading back the documents they change.
 * Stances live in a palette document as key frames, and a separate info record holds its columns,
 * rows, cell size, view and selected stance. The tests change either one and then compare the
 * window's size, the dancer's keys or the undo state. Where a test writes to the record or the
 * stances directly, it also asks for the resize itself, because the expected sizes are those after
 * a new layout.
 */
#include "palettes_fixture.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "documents/preferences.h"
#include "platform/dialog_script.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "palettes/stance_print.h"
#include "stage/stage_window.h"
#include "support/temporary_folder.h"

namespace {

using StancePaletteWindow = PaletteTest;

TEST_F(StancePaletteWindow, ANewPaletteWindowIsTwoCellsWideAndOneRowBelowTheStrip) {
    const int32_t palette = palette_open(0);
    const int32_t window = palette_window_of(palette);
    ASSERT_NE(window, -1);
    EXPECT_EQ(vw_view_window_layer_get_f(window), VW_LAYER_FLOATING);
    // Sizes are width, then height. A cell is the stance size plus 6, here 50 + 6 = 56, and the
    // strip above the grid takes 13, so an empty palette measures 112 by 69.
    EXPECT_EQ(content_size(window), std::make_pair(2 * 56, 13 + 56));
    EXPECT_EQ(info_of(palette)->number_of_columns, 2);
    EXPECT_EQ(info_of(palette)->number_of_rows, 1);
    gm_2d_rect_type strip{}, grid{};
    vi_view_item_hndl_get_f(window, SN_ITEM_STRIP)->bounds_get(&strip);
    vi_view_item_hndl_get_f(window, SN_ITEM_GRID)->bounds_get(&grid);
    EXPECT_EQ(strip.bottom - strip.top, SN_STRIP_HEIGHT);
    EXPECT_EQ(grid.top, SN_STRIP_HEIGHT);
    char title[256];
    vw_view_window_title_get(window, title);
    char name[256];
    dc_document_name_get(palette, name);
    EXPECT_STREQ(title, name);

    // Stances fill it two to a row, never one column even for a single stance.
    stance_write(palette, 0, 0);
    vw_view_window_resize(window);
    EXPECT_EQ(info_of(palette)->number_of_columns, 2);
    EXPECT_EQ(content_size(window), std::make_pair(2 * 56, 13 + 56));
    // Five stances at two to a row need three rows, the last one half filled: 13 + 3 * 56 = 181
    // high.
    for (int32_t id = 1; id < 5; ++id) stance_write(palette, id, 10);
    vw_view_window_resize(window);
    EXPECT_EQ(info_of(palette)->number_of_rows, 3);
    EXPECT_EQ(content_size(window), std::make_pair(2 * 56, 13 + 3 * 56));
}

TEST_F(StancePaletteWindow, ColumnsAreCountedInThirtyTwoBitsAndNeverDivideByZero) {
    SN_STANCE_PALETTE_INFO_TYPE info{};
    info.stance_width = info.stance_height = 50;
    const struct {
        int32_t count;
        bool names;
        int32_t available;
        int16_t columns, rows;
    } cases[] = {
        {0, false, 700, 2, 1},  {1, false, 700, 2, 1},     {24, false, 700, 2, 12},
        {25, false, 700, 3, 9}, {600, false, 767, 45, 14}, {600, true, 767, 54, 12}, // 56 x 600 passes 16 bits
        {10, false, 20, 10, 1}, {10, false, -500, 10, 1},                            // no room for a row: one row
    };
    // Rows follow from the columns, rounded up and at least one: 25 stances in 3 columns take 9
    // rows, 600 in 45 take 14. Names make a row 56 + 11 = 67 high, so fewer rows fit and the same
    // 600 stances spread over 54 columns. The product 56 * 600 = 33600 is over the signed 16-bit
    // limit of 32767.
    for (const auto& c : cases) {
        info.show_names = c.names;
        const SN_GRID_LAYOUT_TYPE layout = sn_stance_palette_layout_get_f(&info, c.count, 11, c.available);
        EXPECT_EQ(layout.columns, c.columns) << c.count << " in " << c.available;
        EXPECT_EQ(layout.rows, c.rows) << c.count << " in " << c.available;
        EXPECT_EQ(layout.width, c.columns * 56);
        EXPECT_EQ(layout.height, c.rows * (56 + (c.names ? 11 : 0)));
    }
}

TEST_F(StancePaletteWindow, AStanceViewShowsTwoStancesAsOneColumnOfTwoRows) {
    const int32_t palette = palette_open(0);
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(palette);
    const struct {
        int32_t count;
        int16_t width, height;
        int16_t columns, rows, size;
    } cases[] = {
        {1, 300, 90, 1, 1, 90},  // one cell of the smaller side
        {2, 400, 100, 1, 2, 50}, // however wide
        {3, 300, 100, 2, 2, 50}, // never all in one row
        {6, 300, 200, 3, 2, 100}, {0, 300, 200, 1, 1, -1},
    };
    // The cell is a square that must fit both ways: three stances in 300 by 100 make 2 by 2, and
    // the smaller of 150 and 50 gives 50. An empty palette is laid out as one cell with size -1.
    for (const auto& c : cases) {
        sn_stance_view_size_calc(info, c.count, c.width, c.height, 12);
        EXPECT_EQ((*info)->number_of_columns, c.columns) << c.count;
        EXPECT_EQ((*info)->number_of_rows, c.rows) << c.count;
        // The stance is its cell less 6, so cells of 90, 50 and 100 hold stances of 84, 44 and 94.
        EXPECT_EQ((*info)->stance_width, c.size - 6) << c.count;
        EXPECT_EQ((*info)->stance_height, (*info)->stance_width);
        EXPECT_EQ(sn_stance_drawing_style_get_f(info), SN_STYLE_OUTLINE);
    }
    (*info)->show_names = 1;
    // Two rows in 30 leave 15 each, and the 12 of the name line leaves 3; the cell is then held at
    // 10, which makes the stance 4.
    sn_stance_view_size_calc(info, 2, 400, 30, 12);
    EXPECT_EQ((*info)->stance_width, 10 - 6) << "15 less a line is below 10";

    // The view itself lays out on a copy: the palette keeps its own settings after drawing.
    (*info)->show_names = 0;
    (*info)->stance_width = (*info)->stance_height = 50;
    for (int32_t id = 0; id < 2; ++id) stance_write(palette, id, 20);
    const gm_2d_rect_type r{100, 600, 400, 1000};
    // The holder window belongs to no document (-1); the view finds its stances through the
    // palette passed as its last argument.
    const int32_t holder = vw_view_window_create_f(VW_WINDOW_KIND_FLOATING, -1, &r, 0, "Preview");
    ASSERT_NE(holder, -1);
    auto* view =
        sn_stance_view_class::stance_view_create_f(vw_view_window_obj_get_f(holder), 0, 0, 0, 0, 0, 0, palette);
    ASSERT_TRUE(view);
    vw_view_window_show(holder);
    // A copy by value, compared byte for byte after drawing, so that a layout written back into
    // the palette's record would show in whichever field it touched.
    const SN_STANCE_PALETTE_INFO_TYPE before = **info;
    vw_view_window_draw(holder, 0);
    EXPECT_EQ(std::memcmp(&before, *info, sizeof before), 0);
    // Unlike drawing, a key does write to the palette's own record: T sets view 2, the value that
    // the View menu's top item also sets. A key the view has no use for returns false and is left
    // to others.
    EXPECT_TRUE(view->key('T', 'T', 0, 0));
    EXPECT_EQ((*info)->stance_view, 2);
    EXPECT_FALSE(view->key('x', 'x', 0, 0));
}

TEST_F(StancePaletteWindow, AClickAppliesTheStanceAndAClickHeldOpensItsMenuInstead) {
    DT_DATA_HNDL dancer = dancer_add();
    // The end of a selection is exclusive, so 3 to 4 is frame 3 alone, the frame that the checks
    // below look at.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 3, 4));
    const int32_t palette = palette_open(3);
    // A stance's id is its frame number in the palette's key frames, so the same helper reads
    // stance 2 here and the dancer's frame 3 later.
    const uq_quaternion raised = body_joint(sn_stance_key_frames_hndl_get_f(palette), 2, 10);

    // Held about 10 ticks the menu comes up; released away from it, nothing is applied.
    const gm_2d_point_type at = stance_point(palette, 2);
    // The last argument keeps the button down for 14 ticks, past the 10 or so that bring up the
    // menu. The press alone has already selected the stance, which is why the selection is 2
    // although nothing was applied.
    gesture(at, {{int16_t(at.v + 200), int16_t(at.h + 300)}}, 14);
    EXPECT_EQ(info_of(palette)->selected_stance, 2);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 3, DT_DATA_KIND_KEY_BODY_ANGLES));

    // A click applies it at once, wherever the button comes up.
    gesture(stance_point(palette, 2), {{int16_t(at.v + 200), int16_t(at.h + 300)}});
    ASSERT_TRUE(drf_dancer_frame_is_key_f(dancer, 3, DT_DATA_KIND_KEY_BODY_ANGLES));
    EXPECT_EQ(body_joint(dancer, 3, 10).w, raised.w);
    EXPECT_EQ(dc_document_command_get_f(document_), DNC_COMMAND_ASSUME);
    // One undo step takes it away.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 3, DT_DATA_KIND_KEY_BODY_ANGLES));

    // A click outside every cell (the fourth place of the 2 x 2 grid) keeps the selection and
    // applies nothing.
    info_of(palette)->selected_stance = 1;
    const gm_2d_point_type empty = stance_point(palette, 3);
    gesture(empty, {empty});
    EXPECT_EQ(info_of(palette)->selected_stance, 1);
    // The undo above left frame 3 without a key, so one found here could come only from this
    // click.
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 3, DT_DATA_KIND_KEY_BODY_ANGLES));
}

TEST_F(StancePaletteWindow, AddingFromTheTimelineMakesThePaletteOnceThenAddsAndReplacesInIt) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 0, 1));
    // A quarter turn about the third axis: w is the cosine of 45 degrees, 0.7071. Joints are
    // stored with 1.0 as 16384, so this w becomes about 11585 and the still pose's w 16384, far
    // enough apart to tell which pose was copied.
    const quaternion lifted{0.7071f, {0, 0, 0.7071f}};
    const quaternion still{1.0f, {0, 0, 0}};
    // Frames 0 and 5 get different poses, so the stance added from each can be told from the
    // other.
    ASSERT_FALSE(drf_dancer_frame_joint_orientation_set_e(dancer, 0, 10, &lifted, 1));
    ASSERT_FALSE(drf_dancer_frame_joint_orientation_set_e(dancer, 5, 10, &still, 1));
    // The tables in force are brought up to date first, as the event loop does before a menu shows.
    cm_commands_enable_handle_do();
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_ADD_TO_PALETTE, 0, -1, CM_PHASE_ENABLE), 1);
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_ADD_TO_PALETTE, 0, window_, CM_PHASE_RUN), 1);
    const int32_t palette = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
    ASSERT_NE(palette, -1);
    EXPECT_NE(palette_window_of(palette), -1) << "the new palette is shown";
    EXPECT_EQ(sn_stance_count_get_f(dc_document_data_hndl_get_f(palette)), 1);
    EXPECT_EQ(sn_stance_id_get_f(dc_document_data_hndl_get_f(palette), 0), 0);

    // The next pose goes after the last stance of the same palette.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 5, 6));
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_ADD_TO_PALETTE, 0, window_, CM_PHASE_RUN), 1);
    // The search starts after the palette it is given, so -1 means that no other palette follows
    // it.
    EXPECT_EQ(dc_document_find_f(palette, DC_KIND_STANCE_PALETTE), -1) << "no second palette";
    EXPECT_EQ(sn_stance_count_get_f(dc_document_data_hndl_get_f(palette)), 2);
    EXPECT_EQ(dc_document_command_get_f(palette), DNC_COMMAND_ADD_TO_PALETTE);
    // Two stances share the first row, so the window is still one cell high below its strip.
    EXPECT_EQ(content_size(palette_window_of(palette)).second, 13 + 56);

    // Replacing writes over the selected stance; one undo step of the palette takes it back.
    const int32_t first_w = body_joint(sn_stance_key_frames_hndl_get_f(palette), 0, 10).w;
    info_of(palette)->selected_stance = 0;
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_REPLACE_STANCE, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(sn_stance_count_get_f(dc_document_data_hndl_get_f(palette)), 2);
    EXPECT_EQ(body_joint(sn_stance_key_frames_hndl_get_f(palette), 0, 10).w, 16384);
    EXPECT_EQ(dc_document_command_get_f(palette), DNC_COMMAND_REPLACE_STANCE);
    // The undo is asked of the palette and not of the dance, as the replaced stance is a change to
    // the palette's document.
    ASSERT_FALSE(de_dance_edit_undo(palette));
    EXPECT_EQ(body_joint(sn_stance_key_frames_hndl_get_f(palette), 0, 10).w, first_w);

    // Not in a palette, and not without a dancer selected.
    dn_dance_selection_clear(selection());
    EXPECT_EQ(dn_command_function_add_to_palette(DNC_COMMAND_ADD_TO_PALETTE, 0, window_, CM_PHASE_ENABLE), 0);
}

TEST_F(StancePaletteWindow, InAStageAddingAndAssumingUseTheCurrentFrameOnly) {
    DT_DATA_HNDL dancer = dancer_add();
    const quaternion lifted{0.7071f, {0, 0, 0.7071f}};
    const quaternion still{1.0f, {0, 0, 0}};
    ASSERT_FALSE(drf_dancer_frame_joint_orientation_set_e(dancer, 0, 10, &still, 1));
    // The lifted pose sits at frame 5 between still poses at 0 and 10. The selection made below
    // starts at 0, so a command that read its start would store 16384 and one that reads the
    // current frame stores 11585.
    ASSERT_FALSE(drf_dancer_frame_joint_orientation_set_e(dancer, 5, 10, &lifted, 1));
    ASSERT_FALSE(drf_dancer_frame_joint_orientation_set_e(dancer, 10, 10, &still, 1));
    const gm_2d_rect_type r{80, 40, 500, 600};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    vw_view_window_show(stage);
    vw_view_window_layer_maintain_do();
    // The stage moves its selection to a frame it goes to: the wider one is made after.
    sg_stage_current_frame_set(stage, 5);
    DT_DATA_HNDL selected = dn_dance_window_selection_get(stage);
    ASSERT_FALSE(dn_dance_selection_set_e(selected, 0, 0, 10));

    // The pose at the current frame, not at the selection's start, becomes the stance.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_ADD_TO_PALETTE, 0, stage, CM_PHASE_RUN), 1);
    const int32_t palette = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
    ASSERT_NE(palette, -1);
    // The margin of 2 allows for rounding between the float quaternion and its stored integers.
    EXPECT_NEAR(body_joint(sn_stance_key_frames_hndl_get_f(palette), 0, 10).w, 11585, 2);
    int32_t start = -1, end = -1;
    EXPECT_TRUE(dn_dance_selection_get_f(selected, 0, &start, &end));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 10)) << "the stage's selection is left as it was";

    // Assumed in the stage, the stance keys the current frame only, as one undo step.
    info_of(palette)->selected_stance = 0;
    // Frame 8 lies between the keys at 5 and 10 and has none of its own, so a key there must come
    // from the command. Going to it moves the stage's selection, which is why the wide one is set
    // again.
    sg_stage_current_frame_set(stage, 8);
    ASSERT_FALSE(dn_dance_selection_set_e(selected, 0, 0, 10));
    vw_view_window_select(palette_window_of(palette));
    vw_view_window_layer_maintain_do();
    // The command is given the stage as its window although the palette is in front, so the
    // dancer's frame comes from the stage and the stance from the palette.
    ASSERT_EQ(dn_command_function_dance_assume(DNC_COMMAND_ASSUME, 0, stage, CM_PHASE_RUN), 1);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 8, DT_DATA_KIND_KEY_BODY_ANGLES));
    EXPECT_NEAR(body_joint(dancer, 8, 10).w, 11585, 2);
    // Frames 0 and 5 are left out because they had keys from the start; these four would gain one
    // if the stance were spread over the selection.
    for (int32_t frame : {1, 3, 7, 9})
        EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_BODY_ANGLES)) << frame;
    EXPECT_TRUE(dn_dance_selection_get_f(selected, 0, &start, &end));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 10));
    EXPECT_EQ(dc_document_command_get_f(document_), DNC_COMMAND_ASSUME);
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, stage, CM_PHASE_RUN), 1);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 8, DT_DATA_KIND_KEY_BODY_ANGLES));
    // The undo removes just the key that the command made; the dancer's earlier key at frame 5
    // stays.
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 5, DT_DATA_KIND_KEY_BODY_ANGLES));
}

TEST_F(StancePaletteWindow, ANameLongerThanItsCellIsShortenedToTheCellLessSeven) {
    const int32_t palette = palette_open(2);
    ASSERT_FALSE(
        sn_stance_name_set_e(dc_document_data_hndl_get_f(palette), 0, "An arabesque held very long indeed", 1));
    ASSERT_FALSE(sn_stance_name_set_e(dc_document_data_hndl_get_f(palette), 1, "Plie", 1));
    info_of(palette)->show_names = 1;
    const int32_t window = palette_window_of(palette);
    vw_view_window_resize(window);
    vw_view_window_touch(window, nullptr);
    // Updates are run and the screen presented before reading back, so the pixels include the
    // names just switched on. Each pixel takes four bytes, hence a row of kWidth * 4.
    zv_updates_run(30);
    hs_screen_present();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(pixels.data()), kWidth * 4));
    gm_2d_rect_type content{}, b{}, cell{};
    vw_view_window_screen_rect_get(window, &content);
    vic_view_item_class* grid = vi_view_item_hndl_get_f(window, SN_ITEM_GRID);
    grid->bounds_get(&b);
    vi_in_view_port(grid, [&] { sn_stance_rect_get(dc_document_data_hndl_get_f(palette), 0, b.left, b.top, &cell); });
    // Ink in the name's line, column by column: the text reaches into its room of width - 7 and
    // not past it (the cell's frame lies at its right edge).
    const int width = cell.right - cell.left;
    auto inked = [&](int h) {
        // Twelve rows of pixels, from 14 to 3 above the cell's bottom, cover the name's line and
        // stop short of the frame. The cell is relative to the content, so the content's corner is
        // added for the screen.
        for (int v = cell.bottom - 14; v < cell.bottom - 2; ++v) {
            const uint32_t p = pixels[size_t(content.top + v) * kWidth + size_t(content.left + h)];
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128) return true;
        }
        return false;
    };
    int last = -1;
    // Starting 3 in and stopping 2 short of the right edge keeps the cell's frame from counting as
    // ink. The last inked column wins; with no ink the value stays -1 and the first check below
    // fails.
    for (int h = cell.left + 3; h < cell.right - 2; ++h)
        if (inked(h)) last = h;
    // In a cell 56 wide the last ink must lie more than 31 and less than 52 from the left edge:
    // past the middle, so the name was not cut too early, yet within the room of width less 7.
    EXPECT_GT(last, cell.left + 3 + width / 2) << "the name is drawn";
    EXPECT_LT(last, cell.left + 3 + width - 7) << "and ends inside its room";
    char name[SN_NAME_SIZE];
    EXPECT_STREQ(sn_stance_name_get_f(dc_document_data_hndl_get_f(palette), 0, name),
                 "An arabesque held very long indeed")
        << "the name itself is kept whole";
}

TEST_F(StancePaletteWindow, PrintingPutsEveryPaletteInAColumnAndBreaksThePageAtTheRightMargin) {
    const int32_t palettes[] = {palette_open(2), palette_open(40), palette_open(4)};
    ASSERT_NE(sn_stance_create_from_dancer_f(nullptr), -1) << "a palette without a window is left out";
    // A fourth palette, opened with a window; it has a column of its own, while the one made
    // without a window has none.
    palette_open(1);
    int widths[3];
    for (int i = 0; i < 3; ++i) widths[i] = content_size(palette_window_of(palettes[i])).first;
    // A page that holds the first two columns but not the third.
    const int16_t right = int16_t(10 + 4 + widths[0] + 8 + widths[1] + 8 + 4 + widths[2] / 2);
    const gm_2d_rect_type page{20, 10, 700, right};
    const std::vector<PS_STANCE_COLUMN_TYPE> columns = ps_stance_print_columns_get(&page);
    ASSERT_EQ(columns.size(), 4u) << "every palette with a window";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(columns[i].document, palettes[i]);
        // A column is as wide as its palette's window plus the gap of 8, and starts 6 below the
        // page's top of 20.
        EXPECT_EQ(columns[i].width, widths[i] + 8);
        EXPECT_EQ(columns[i].top, 26);
    }
    EXPECT_EQ(columns[0].left, 14);
    EXPECT_EQ(columns[1].left, 14 + widths[0] + 8);
    EXPECT_EQ(columns[1].page, 1);
    EXPECT_EQ(columns[2].page, 2) << "it would pass right - 4";
    EXPECT_EQ(columns[2].left, 14);
    // The left position restarts at 14 for the new page and runs on from the third column, so the
    // fourth stands beside it.
    EXPECT_EQ(columns[3].left, 14 + widths[2] + 8);
    bool last_placed[2] = {};
    vi_in_view_port(vi_view_item_hndl_get_f(palette_window_of(palettes[0]), SN_ITEM_GRID), [&] {
        // Pages are counted from 0 here but from 1 in the columns. The result tells whether the
        // last column has been placed, so it is false for the first page and true for the second,
        // where printing can end.
        for (int16_t p = 0; p < 2; ++p) last_placed[p] = ps_stance_print_page(palettes[0], p, &page, &page);
    });
    EXPECT_FALSE(last_placed[0]);
    EXPECT_TRUE(last_placed[1]);
}

TEST_F(StancePaletteWindow, PrintStancesRunsPageSetupThenPrintsThePalettesToAPdfFile) {
    const int32_t palette = palette_open(4);
    EXPECT_EQ(ps_command_function_print(PS_COMMAND_PRINT, 0, palette, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(ps_command_function_print(PS_COMMAND_PRINT, 0, DC_NO_DOCUMENT, CM_PHASE_ENABLE), 0);
    // A phase that the function does not know gets its own answer, distinct from the 0 of a
    // disabled command.
    EXPECT_EQ(ps_command_function_print(PS_COMMAND_PRINT, 0, palette, 3), CM_PHASE_NOT_HANDLED);
    // Keys are queued before the call, because the dialogs that read them run inside it and return
    // only when answered.
    escape_key(); // Page Setup cancelled: nothing prints, nothing is reported
    EXPECT_EQ(ps_command_function_print(PS_COMMAND_PRINT, 0, palette, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());

    // The process id keeps test runs at the same time out of each other's folder.
    const std::string root = test_temporary_path("zv-stance-print-") + std::to_string(getpid());
    std::filesystem::create_directories(root);
    // An empty file whose location becomes the file dialog's default, so the bare name typed below
    // is saved in this folder.
    std::fclose(std::fopen((root + "/anchor").c_str(), "w"));
    FM_FILE_IDENTIFIER_TYPE anchor{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&anchor, (root + "/anchor").c_str()));
    fmd_default_location_set_f(&anchor);
    // The four inputs are used up in this order by successive dialogs: setup, print, then the file
    // name and its confirmation. Another order would answer the wrong dialog.
    return_key(); // Page Setup
    return_key(); // Print, to a PDF file
    type("stances.pdf");
    return_key();
    EXPECT_EQ(ps_command_function_print(PS_COMMAND_PRINT, 0, palette, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    std::string pages;
    // Without pdfinfo on the machine the line stays empty and the check fails. The space before
    // the 1 and the line end after it rule out counts such as 11 or 10.
    if (FILE* pipe = popen(("pdfinfo '" + root + "/stances.pdf' 2>/dev/null | grep Pages").c_str(), "r")) {
        char line[128] = "";
        if (fgets(line, sizeof line, pipe)) pages = line;
        pclose(pipe);
    }
    EXPECT_NE(pages.find(" 1\n"), std::string::npos) << "one page holds the palette: " << pages;
    std::filesystem::remove_all(root);
}

TEST_F(StancePaletteWindow, TheViewMenuChangesTheViewSizeNamesAndStyleAndMarksTheViewChanged) {
    const int32_t palette = palette_open(4);
    const int32_t window = palette_window_of(palette);
    vic_view_item_class* strip = vi_view_item_hndl_get_f(window, SN_ITEM_STRIP);
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(palette);
    dc_document_changed_view_clear(palette);
    // Item 0 stands for a menu closed without a choice, so the view must stay unmarked.
    sn_view_menu_select_handle(strip, info, 0);
    EXPECT_FALSE(dc_document_changed_view_get_f(palette));
    sn_view_menu_select_handle(strip, info, SN_VIEW_ITEM_TOP);
    EXPECT_EQ((*info)->stance_view, 2);
    EXPECT_TRUE(dc_document_changed_view_get_f(palette));
    // View settings have a changed mark of their own; the document's mark, which stands for its
    // stances, is left clear.
    EXPECT_FALSE(dc_document_changed_get_f(palette));
    sn_view_menu_select_handle(strip, info, SN_VIEW_ITEM_SMALL);
    EXPECT_EQ((*info)->stance_width, 20);
    // A stance of 20 plus 6 makes a cell of 26, and four stances fill two rows: 52 wide and 13 +
    // 52 = 65 high.
    EXPECT_EQ(content_size(window), std::make_pair(2 * 26, 13 + 2 * 26));
    sn_view_menu_select_handle(strip, info, SN_VIEW_ITEM_SHOW_NAMES);
    EXPECT_EQ((*info)->show_names, 1);

    // A style change grows a record of an older file first.
    ASSERT_FALSE(dt_data_fixed_size_change_e(info.as<DT_DATA_HEADER_TYPE_STRUCT>(), SN_INFO_SIZE_OLD));
    EXPECT_EQ(sn_view_menu_setup(info), SN_VIEW_ITEM_TOP);
    EXPECT_EQ(mn_item_mark_get_f(SN_MENU_VIEW, 14), MN_MARK_CHECK) << "extents, the style of a short record";
    sn_view_menu_select_handle(strip, info, 13);
    EXPECT_EQ((*info)->data_header.size, 98);
    EXPECT_EQ(sn_stance_drawing_style_get_f(info), 8);

    // Names only: one text line a row, the names and style items off.
    sn_view_menu_select_handle(strip, info, SN_VIEW_ITEM_NAMES_ONLY);
    EXPECT_EQ((*info)->stance_view, SN_VIEW_NAMES_ONLY);
    EXPECT_EQ(sn_view_menu_setup(info), SN_VIEW_ITEM_NAMES_ONLY);
    EXPECT_FALSE(mn_item_enable_get_f(SN_MENU_VIEW, SN_VIEW_ITEM_SHOW_NAMES));
    EXPECT_FALSE(mn_item_enable_get_f(SN_MENU_VIEW, 15));
    int16_t line = 0;
    vi_in_view_port(strip, [&] { line = sn_stance_line_height_get_f(); });
    // Four names still stand two to a row, so the grid is two text lines high. The line height is
    // asked for instead of written as a number because it depends on the font.
    EXPECT_EQ(content_size(window).second, 13 + 2 * line);
    // The menu's handler answers for the front palette window.
    EXPECT_EQ(sn_view_menu_command_function_f(SN_MENU_VIEW, SN_VIEW_ITEM_FRONT, CM_PHASE_RUN), 1);
    EXPECT_EQ((*info)->stance_view, 0);
}

// Held, the stance's menu opens it in the figure editor, released on that item (below the
// separator), at the stance's own frame.
TEST_F(StancePaletteWindow, TheHeldStancesMenuOpensItInTheFigureEditor) {
    pf_preferences_document_kind_install(); // the figure editor's settings
    ASSERT_FALSE(pf_preferences_initialize_e());
    const int32_t palette = palette_open(3);
    const gm_2d_point_type at = stance_point(palette, 2);
    // Released 26 below and 20 right of the press, the pointer is on the menu's item, unlike the
    // held click of the earlier test, which ends far outside the menu and chooses nothing.
    gesture(at, {{int16_t(at.v + 26), int16_t(at.h + 20)}}, 14);
    const int32_t editor = vw_view_window_find_f(palette, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    ASSERT_NE(editor, -1);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(editor), 2);
}

} // namespace
