/*
 * Tests how a dancer's figure editor gets opened, reused and moved to a frame: by a direct call
 * with a dance selection, by the menu command from a stage, by the go-to-frame command, and by
 * double clicks on the stage and in the timeline. The tests count the document's editor windows,
 * then store the one found in the fixture's editor_, through which editor() and fev() reach the
 * window and its posing view. Frames, view angles and poses are then compared with what the stage,
 * the selection or the dance gives.
 */
#include "figure_editor/enter_body.h"

#include <cmath>

#include "dance_windows/dance_window_commands.h"
#include "figure_editor_fixture.h"
#include "platform/dialog_script.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"

namespace {

using EnterBody = FigureEditorTest;

// Counts by walking the window search: -2 starts it, passing the last window found continues it,
// and -1 ends it.
int32_t editors_of(int32_t document) {
    int32_t n = 0;
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, w, 1))
        ++n;
    return n;
}

TEST_F(EnterBody, TwoDancersEnteredNonInteractivelyOpenOneEditorForTheFirst) {
    DT_DATA_HNDL a = dancer_add(-0.5f), b = dancer_add(0.5f);
    DT_DATA_HNDL s = dn_dance_selection_create_f();
    // The range 3, 4 covers the single frame 3, in the same start and start + 1 form that enter()
    // uses.
    ASSERT_FALSE(dn_dance_selection_insert_e(s, dr_dancer_id_get_f(a), 3, 4));
    ASSERT_FALSE(dn_dance_selection_insert_e(s, dr_dancer_id_get_f(b), 3, 4)); // b leads: inserted at the front
    // With -1 there is no source window to give a frame, so the editor is expected at the
    // selection's start, 3.
    EXPECT_FALSE(dn_dance_enter_body_e(document_, -1, s, false, false));
    EXPECT_EQ(editors_of(document_), 1);
    // editor() looks the window up through editor_, so this must be set before the checks below.
    editor_ = vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    EXPECT_EQ(editor()->dancer_id_get_f(), dr_dancer_id_get_f(b));
    EXPECT_EQ(editor()->frame_get_f(), 3);

    // Entering the other dancer takes that editor over; entering it again finds it.
    DT_DATA_HNDL other = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(other, dr_dancer_id_get_f(a), 3, 4));
    EXPECT_FALSE(dn_dance_enter_body_e(document_, -1, other, false, false));
    EXPECT_FALSE(dn_dance_enter_body_e(document_, -1, other, false, false));
    EXPECT_EQ(editors_of(document_), 1);
    EXPECT_EQ(editor()->dancer_id_get_f(), dr_dancer_id_get_f(a));
    // A new window is asked for: a second editor.
    EXPECT_FALSE(dn_dance_enter_body_e(document_, -1, other, true, false));
    EXPECT_EQ(editors_of(document_), 2);
    // The same selections were passed to several calls above, so they still belong to the test and
    // are disposed here.
    dn_dance_selection_dispose(s);
    dn_dance_selection_dispose(other);
}

TEST_F(EnterBody, FromAStageTheStagesFrameAndViewAnglesAreUsed) {
    DT_DATA_HNDL dancer = dancer_add();
    // The selection starts at 2 while the stage is put at 7, so finding 7 below shows that the
    // stage's frame wins.
    select(dancer, 2, 3);
    sg_stage_current_frame_set(window_, 7);
    view_->rotate_set(-35.0f, 0);
    view_->rotate_set(50.0f, 1);
    view_->rotate_changed(nullptr);
    cm_commands_enable_handle_do();
    EXPECT_EQ(cm_command_do_f(EB_COMMAND_FIGURE_EDITOR, 0, window_, CM_PHASE_ENABLE), 1);
    ASSERT_EQ(cm_command_do_f(EB_COMMAND_FIGURE_EDITOR, 0, window_, CM_PHASE_RUN), 1);
    editor_ = vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->frame_get_f(), 7);
    EXPECT_EQ(dn_dance_selection_start_get_f(editor()->dance_selection_get_f()), 7);
    // Adding 360 before fmod makes equal angles compare equal: -35 and 325 both give 325.
    EXPECT_NEAR(std::fmod(fev()->rotate_get_f(0) + 360.0f, 360.0f), 325.0f, 0.1f);
    EXPECT_NEAR(std::fmod(fev()->rotate_get_f(1) + 360.0f, 360.0f), 50.0f, 0.1f);
    SJV_VALUES_HNDL pose = pose_of(dancer, 7);
    EXPECT_TRUE(poses_equal(pose, fev()->joints_values_get_f()));
    sjv_joints_values_dispose(pose);
    // 31 is checked in the editor; without a dancer selected it is off.
    EXPECT_EQ(cm_command_do_f(EB_COMMAND_FIGURE_EDITOR, 0, editor_, CM_PHASE_ENABLE), 1);
    dn_dance_selection_clear(selection());
    EXPECT_EQ(cm_command_do_f(EB_COMMAND_FIGURE_EDITOR, 0, window_, CM_PHASE_ENABLE), 0);
}

TEST_F(EnterBody, GoToFrameFromAStageMovesTheEditorsEvenWithoutSynchronisedWindows) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_NE(enter(dancer, 0), nullptr);
    drag("Right Hand", -40, 30); // body keys at frames 0 and 5
    editor()->frame_change(5);
    drag("Right Hand", 50, -30);
    editor()->frame_change(0);
    SJV_VALUES_HNDL at_key = pose_of(dancer, 5), at_start = pose_of(dancer, 0);
    // If the two poses were equal, the last pose check could not tell whether the editor had
    // moved.
    ASSERT_FALSE(poses_equal(at_key, at_start));
    ASSERT_TRUE(poses_equal(fev()->joints_values_get_f(), at_start));
    // The fixture has no preferences: the windows are not synchronised.
    backspace_key();
    // The dialog counts frames from one, so 6 leads to frame 5. The keys are supplied before the
    // command that runs the dialog.
    type("6");
    return_key();
    EXPECT_EQ(dw_dance_window_command_function_goto(DW_COMMAND_GOTO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(sg_stage_current_frame_get_f(window_), 5);
    EXPECT_EQ(editor()->frame_get_f(), 5);
    EXPECT_EQ(dn_dance_selection_start_get_f(editor()->dance_selection_get_f()), 5);
    EXPECT_TRUE(poses_equal(fev()->joints_values_get_f(), at_key)) << "its edit starts again at the frame";
    sjv_joints_values_dispose(at_key);
    sjv_joints_values_dispose(at_start);
}

TEST_F(EnterBody, ADoubleClickOnADancerOpensItsEditorFromTheStageAndTheTimeline) {
    DT_DATA_HNDL dancer = dancer_add();
    gesture(dancer_point(dancer), {});
    double_click(dancer_point(dancer));
    EXPECT_EQ(editors_of(document_), 1) << "the stage";
    // The stage's editor is closed so that the counts for the timeline start from zero.
    vw_view_window_dispose(vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1));

    const gm_2d_rect_type r{100, 40, 500, 700};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "");
    ASSERT_NE(timeline, -1);
    vw_view_window_show(timeline);
    vw_view_window_select(timeline);
    vw_view_window_layer_maintain_do();
    turns();
    auto* view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(timeline, TL_ITEM_TIME_VIEW));
    ASSERT_NE(view, nullptr);
    gm_2d_rect_type b{}, content{};
    view->bounds_get(&b);
    vw_view_window_screen_rect_get(timeline, &content);
    // Screen position of a point in row 0, column 4: the window's content origin, plus the view's
    // place in it, plus the cell's offset, kept a little inside the cell's edges. Column 4 is why
    // frame 4 is expected below.
    const gm_2d_point_type cell{
        int16_t(content.top + b.top + view->row_top_get_f(0) + 8),
        int16_t(content.left + b.left + view->column_left_get_f(4) + view->cell_width_get_f() / 4)};
    // One click selects; it opens nothing.
    uint32_t tick = hs_ticks_f();
    mouse(SDL_MOUSEBUTTONDOWN, cell, tick);
    mouse(SDL_MOUSEBUTTONUP, cell, tick + 3);
    turns(10);
    // Moves the clock on, so that the single click cannot pair with the next press as a double
    // click.
    hs_headless_ticks_advance(60);
    EXPECT_EQ(editors_of(document_), 0);
    int32_t start = -1;
    ASSERT_TRUE(
        dn_dance_selection_get_f(tl_time_line_selection_get_f(timeline), dr_dancer_id_get_f(dancer), &start, nullptr));
    EXPECT_EQ(start, 4);
    // Two presses within the double-click time open the editor at the cell's frame.
    tick = hs_ticks_f();
    // The presses are 10 ticks apart, each released 3 ticks later, so the first is up before the
    // second begins.
    for (uint32_t at : {tick, tick + 10}) {
        mouse(SDL_MOUSEBUTTONDOWN, cell, at);
        mouse(SDL_MOUSEBUTTONUP, cell, at + 3);
    }
    turns(10);
    ASSERT_EQ(editors_of(document_), 1) << "the timeline";
    editor_ = vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    EXPECT_EQ(editor()->frame_get_f(), 4);
}

} // namespace
