/*
 * Checks the editor as a window: where it is placed, how its children are laid out, what it shows
 * when opened on a dancer or a stance palette, and how it is saved and reopened. A saved state is
 * a data handle taken from the live window; some tests alter its fields in place and open it again
 * to see how the editor copes. The fixture's editor(), child<> and fev() work on the window held
 * in editor_, so a window opened beside it is reached through its own pointer. Sizes are checked
 * after size_set and resize, in that order.
 */
#include "figure_editor/figure_editor_window.h"

#include <tuple>

#include "dance/stance_palette.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/frame_number_view.h"
#include "figure_editor_fixture.h"
#include "platform/window_arrange.h"
#include "view_framework/window_save.h"
#include "view_framework/buttons.h"
#include "view_framework/text_edit_view.h"
#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"

namespace {

// Rectangles list top, left, bottom, right. The top is 20 below the area's, the height three
// quarters of what remains, and the left 450 in from the right edge but at least 2. For the area
// 22, 0, 700, 453: top 42, height 658 * 3 / 4 = 493, so bottom 535, and left 453 - 450 = 3. In the
// tall area 958 * 3 / 4 = 718 is cut to 508, which gives bottom 550.
TEST(FigureEditorPlacement, TheWindowStandsRightTwentyDownThreeQuartersHighAtMost508) {
    const struct {
        gm_2d_rect_type area, expected;
    } cases[] = {
        {{22, 0, 700, 400}, {42, 2, 535, 400}}, // right edge left of 452: left 2
        {{22, 0, 700, 451}, {42, 2, 535, 451}},
        {{22, 0, 700, 452}, {42, 2, 535, 452}}, // exactly 450 wide
        {{22, 0, 700, 453}, {42, 3, 535, 453}},
        {{22, 0, 1000, 1280}, {42, 830, 550, 1280}}, // a tall screen: 508 high at most
        {{22, 0, 322, 800}, {42, 350, 252, 800}},    // a short one: three quarters below the offset
    };
    for (const auto& c : cases) {
        gm_2d_rect_type r{};
        few_figure_editor_rect_get(&c.area, &r);
        EXPECT_EQ(r.top, c.expected.top) << c.area.bottom << " " << c.area.right;
        EXPECT_EQ(r.left, c.expected.left) << c.area.right;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.area.bottom;
        EXPECT_EQ(r.right, c.expected.right);
    }
}

using FigureEditorWindow = FigureEditorTest;

TEST_F(FigureEditorWindow, AnOpenedEditorTakesItsPlaceAndShowsTheDancersPoseAndColour) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(enter(dancer));
    gm_2d_rect_type area{}, expected{}, content{};
    // The expected place is worked out from the same area and function as the editor's own, so
    // this holds on a screen of another size; the numbers themselves are checked by the placement
    // test.
    wa_window_arrange_background_layer_rect_get(&area);
    few_figure_editor_rect_get(&area, &expected);
    vw_view_window_screen_rect_get(editor_, &content);
    EXPECT_EQ(content.left, expected.left);
    EXPECT_EQ(content.top, expected.top);
    EXPECT_EQ(content.bottom - content.top, expected.bottom - expected.top);
    EXPECT_EQ(editor()->dancer_id_get_f(), dr_dancer_id_get_f(dancer));
    SJV_VALUES_HNDL pose = pose_of(dancer, 0);
    EXPECT_TRUE(poses_equal(pose, fev()->joints_values_get_f()));
    sjv_joints_values_dispose(pose);
    // A missing stage floor counts as width 0, so the check fails in that case without following a
    // null handle.
    EXPECT_EQ(fev()->stage_floor_get_f() ? (*fev()->stage_floor_get_f().as<SF_STAGE_FLOOR_TYPE>())->stage_width : 0.0f,
              FEV_STAGE_SIZE);
    // Every child stands where other parts of the program look for it.
    for (int16_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
        EXPECT_NE(editor()->child_find_f(id), nullptr) << id;
    EXPECT_NE(child<fnv_frame_number_view>(FEW_ITEM_FRAME_NUMBER), nullptr);
    EXPECT_EQ(child<cbc_check_box_class>(FEW_ITEM_LIMITS_ON)->value_get_f(), 1);
    EXPECT_FALSE(child<rdb_radio_button_class>(FEW_ITEM_ABSOLUTE)->enable_get_f()) << "until range edit is on";
}

TEST_F(FigureEditorWindow, UnderTwoHundredTwentyFourPixelsTheRightStripIsInThirds) {
    ASSERT_TRUE(enter(dancer_add()));
    // From 224 pixels up the strip is fixed and neighbours share a pixel row: the rotate bar ends
    // at 80 and the zoom bar starts at 79. Below that each part gets (height - 16) / 3 with no
    // overlap: at 200 that is 184 / 3 = 61, so the edges are 61 and 122. 224 and 223 stand on
    // either side of the change.
    const struct {
        int16_t height, rotate_bottom, zoom_top, zoom_bottom, scroll_top;
    } cases[] = {
        {300, 80, 79, 159, 158},
        {224, 80, 79, 159, 158},
        {223, 69, 69, 138, 138}, // (223 - 16) / 3 = 69
        {200, 61, 61, 122, 122},
    };
    for (const auto& c : cases) {
        editor()->size_set(450, c.height);
        editor()->resize();
        gm_2d_rect_type rotate{}, zoom{}, scroll{}, side{};
        child<rb_rotate_bar_class>(FEW_ITEM_ROTATE_VERTICAL)->bound_relative_get(&rotate);
        child<zb_zoom_bar_class>(FEW_ITEM_ZOOM)->bound_relative_get(&zoom);
        editor()->child_find_f(FEW_ITEM_SCROLL_VERTICAL)->bound_relative_get(&scroll);
        editor()->child_find_f(FEW_ITEM_ORTHOGONAL)->bound_relative_get(&side);
        EXPECT_EQ(rotate.bottom, c.rotate_bottom) << c.height;
        EXPECT_EQ(zoom.top, c.zoom_top) << c.height;
        EXPECT_EQ(zoom.bottom, c.zoom_bottom) << c.height;
        EXPECT_EQ(scroll.top, c.scroll_top) << c.height;
        // The side view: S = min(W / 3, (H - 16) / 4) square, 16 in from the right.
        const int16_t s = int16_t(std::min(450 / 3, (c.height - 16) / 4));
        // The left edge is negative because it is measured from the window's right side. At height
        // 200, s is the smaller of 150 and 184 / 4 = 46, so left is -62 and bottom 138.
        EXPECT_EQ(side.left, -(16 + s)) << c.height;
        EXPECT_EQ(side.bottom, 3 * s) << c.height;
    }
}

TEST_F(FigureEditorWindow, AStancePaletteEditorHasNoRangeEditingAndItsChildNineIsTheStanceName) {
    int32_t palette = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_STANCE_PALETTE, &palette));
    const gm_2d_rect_type r{60, 100, 560, 560};
    // The window goes into editor_ so that the fixture's editor() and child<> work on it.
    editor_ = vw_view_window_create_f(VW_WINDOW_KIND_FIGURE_EDITOR, palette, &r, 0, "");
    ASSERT_NE(editor(), nullptr);
    for (int16_t id : {FEW_ITEM_RANGE_EDIT, FEW_ITEM_ABSOLUTE, FEW_ITEM_RELATIVE})
        EXPECT_EQ(editor()->child_find_f(id), nullptr) << id;
    // The same child number holds a different type in each kind of document, and child<> gives
    // null when the type asked for does not match. That is how one number can be checked twice
    // here.
    EXPECT_EQ(child<fnv_frame_number_view>(FEW_ITEM_FRAME_NUMBER), nullptr);
    EXPECT_NE(child<tev_text_edit_view>(FEW_ITEM_FRAME_NUMBER), nullptr);
    EXPECT_FALSE(editor()->range_edit_on_f());
    EXPECT_EQ(editor()->dancer_get_f(), DT_DATA_HNDL()) << "stances have no dancer of a dance";
    // Restoring its saved state keeps the window, which has no dance dancer to lose.
    DT_DATA_HNDL saved = ws_window_save_f(editor_);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(editor()->restore_e(saved));
    EXPECT_NE(editor(), nullptr);
    dt_data_dispose(saved);
}

TEST_F(FigureEditorWindow, ASavedEditorReopensAtItsFrameAndOneWhoseDancerWasDeletedCloses) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(enter(dancer));
    // Saved while the editor is still at its first frame and place; this copy is kept for the
    // deleted dancer below, while at_three records the moved window.
    DT_DATA_HNDL saved = ws_window_save_f(editor_);
    ASSERT_TRUE(saved);
    // The saved state as it is reopens an editor on the dancer at its frame.
    dw_dance_window_current_frame_set(editor_, 3);
    vw_view_window_move_and_resize(editor_, 130, 90, 420, 330);
    DT_DATA_HNDL at_three = ws_window_save_f(editor_);
    ASSERT_TRUE(at_three);
    const int32_t reopened_at_three = ws_window_open_f(at_three, document_);
    few_figure_editor_window* again = few_figure_editor_get_f(reopened_at_three);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dancer_id_get_f(), dr_dancer_id_get_f(dancer));
    EXPECT_EQ(again->frame_get_f(), 3);
    gm_2d_rect_type was{}, is{};
    vw_view_window_screen_rect_get(editor_, &was);
    vw_view_window_screen_rect_get(reopened_at_three, &is);
    // The four edges are compared as one tuple, so a failure prints the whole rectangle.
    EXPECT_EQ(std::make_tuple(is.top, is.left, is.bottom, is.right),
              std::make_tuple(was.top, was.left, was.bottom, was.right))
        << "at the saved place and size";
    dt_data_dispose(at_three);
    // The saved selection names a dancer the dance no longer has.
    DT_DATA_HNDL kept = dt_data_field_hndl_get_f(saved, DT_DATA_KIND_DANCE_SELECTION);
    ASSERT_TRUE(kept);
    // The selection is a field inside the saved state, so the change is made in place and goes
    // with the handle when it is disposed of. The dance has a single dancer, and 7 is not its id.
    ASSERT_FALSE(dn_dance_selection_set_e(kept, 7, 0, 1));
    const int32_t reopened = ws_window_open_f(saved, document_);
    // The window number is looked up instead of being compared with -1: what matters is that no
    // window object stands behind it.
    EXPECT_EQ(vw_view_window_obj_get_f(reopened), nullptr);
    EXPECT_NE(editor(), nullptr) << "the first editor stays";
    dt_data_dispose(saved);
}

TEST_F(FigureEditorWindow, TheFigureStaysInViewThroughResizesZoomToFitAndReopening) {
    ASSERT_TRUE(enter(dancer_add()));
    // The whole figure inside the posing view, and (unless it was fitted) about its middle.
    const auto in_view = [](fev_figure_edit_view_class* view, const char* when) {
        gm_2d_rect_type bounds{}, figure{};
        view->bounds_get(&bounds);
        ASSERT_TRUE(view->contents_bounds_get_f(0, &figure)) << when;
        EXPECT_GE(figure.left, bounds.left) << when;
        EXPECT_LE(figure.right, bounds.right) << when;
        EXPECT_GE(figure.top, bounds.top) << when;
        EXPECT_LE(figure.bottom, bounds.bottom) << when;
        EXPECT_NEAR((figure.left + figure.right) / 2, (bounds.left + bounds.right) / 2,
                    (bounds.right - bounds.left) / 5)
            << when;
    };
    const auto size = [&](int16_t width, int16_t height) {
        editor()->size_set(width, height);
        editor()->resize();
    };
    in_view(fev(), "opened");
    // Remembered to show that growing the window and shrinking it again does not add up to a
    // changed zoom; a difference of 2 is allowed for rounding.
    const int32_t zoom = fev()->origin_get_f(2);
    gm_2d_rect_type first{};
    vw_view_window_screen_rect_get(editor_, &first);
    size(1270, 760); // the zoom box on a large screen
    in_view(fev(), "zoomed out");
    // The size comes from the rectangle taken before the first resize, so the window returns to
    // what it had when opened.
    size(int16_t(first.right - first.left), int16_t(first.bottom - first.top));
    in_view(fev(), "zoomed back in");
    EXPECT_NEAR(fev()->origin_get_f(2), zoom, 2) << "back to the size it had";
    size(1270, 760);
    fev()->zoom_to_fit_f(0);
    in_view(fev(), "fitted in the large window");
    size(450, 490);
    in_view(fev(), "made small again");
    size(300, 260);
    in_view(fev(), "smaller still");

    // Saved and opened again, as it is and as a saved view whose figure lies far off.
    DT_DATA_HNDL saved = ws_window_save_f(editor_);
    ASSERT_TRUE(saved);
    few_figure_editor_window* again = few_figure_editor_get_f(ws_window_open_f(saved, document_));
    ASSERT_NE(again, nullptr);
    in_view(again->figure_edit_view_get_f(), "reopened");
    // Both handles are fields of the saved state, so writing through them alters what the next
    // open reads, and disposing of saved at the end covers them too.
    DT_DATA_HNDL view = dt_data_field_hndl_get_f(saved, DW_DATA_KIND_SAVE_VIEW);
    DT_DATA_HNDL scroll = dt_data_field_hndl_get_f(saved, DW_DATA_KIND_SAVE_SCROLL);
    ASSERT_TRUE(view && scroll);
    (*view.as<WS_WINDOW_SAVE_VIEW_TYPE>())->zoom = 60000;
    (*scroll.as<WS_WINDOW_SAVE_SCROLL_TYPE>())->scroll_value_horizonal = -4000;
    (*scroll.as<WS_WINDOW_SAVE_SCROLL_TYPE>())->scroll_value_vertical = 3000;
    few_figure_editor_window* lost = few_figure_editor_get_f(ws_window_open_f(saved, document_));
    ASSERT_NE(lost, nullptr);
    gm_2d_rect_type bounds{}, figure{};
    lost->figure_edit_view_get_f()->bounds_get(&bounds);
    // The figure's bounds must be available at all before the question of whether they lie within
    // the view makes sense.
    ASSERT_TRUE(lost->figure_edit_view_get_f()->contents_bounds_get_f(0, &figure));
    EXPECT_TRUE(lost->figure_edit_view_get_f()->figure_shown_f());
    in_view(lost->figure_edit_view_get_f(), "a view saved off the figure");
    dt_data_dispose(saved);
}

TEST_F(FigureEditorWindow, TheSelectionNamesOneDancerAndFollowsTheFrame) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(enter(dancer));
    // A selection that names no dancer does not take the editor's dancer away.
    editor()->dance_selection_set(dn_dance_selection_create_f());
    EXPECT_EQ(editor()->dancer_id_get_f(), dr_dancer_id_get_f(dancer));
    // A selection of two dancers is cut to its first.
    DT_DATA_HNDL other = dancer_add(1.0f);
    DT_DATA_HNDL two = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_insert_e(two, dr_dancer_id_get_f(dancer), 0, 1));
    ASSERT_FALSE(dn_dance_selection_insert_e(two, dr_dancer_id_get_f(other), 0, 1));
    // Being first is not a matter of the order of the inserts: dancer goes in before other, and
    // the editor keeps other.
    editor()->dance_selection_change(two);
    EXPECT_EQ(dn_dance_selection_count_get_f(editor()->dance_selection_get_f()), 1);
    EXPECT_EQ(editor()->dancer_id_get_f(), dr_dancer_id_get_f(other));
    // A frame set by the dance window family reaches the editor, whose selection follows it.
    dw_dance_window_current_frame_set(editor_, 6);
    EXPECT_EQ(editor()->frame_get_f(), 6);
    // Both start at -1 so that values left unwritten cannot pass. Frame 6 comes back as 6 to 7,
    // one frame with an exclusive end.
    int32_t start = -1, end = -1;
    ASSERT_TRUE(dn_dance_selection_get_f(editor()->dance_selection_get_f(), dr_dancer_id_get_f(other), &start, &end));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
}

} // namespace
