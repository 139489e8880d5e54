// Editing on the stage: picking dancers and path keys with the mouse, dragging them over the
// floor as one undoable step, the axis lock, and drags that end without a change.
#include "stage_fixture.h"

#include <cmath>
#include <vector>

#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "playback/stage_drag.h"

namespace {

using StageEdit = StageTest;

// A dancer outside the selection has a negative index; 0 is a valid place, hence the test for at
// least 0.
bool selected_f(DT_DATA_HNDL selection, DT_DATA_HNDL dancer) {
    return dn_dance_selection_index_get_f(selection, dr_dancer_id_get_f(dancer)) >= 0;
}

// The floor point (floor units) under a window-local point, as the view projects now.
gm_3d_point_type floor_under(sve_stage_view_edit_class* view, gm_2d_point_type p) {
    // The drawing parameters and the projection belong to the current view, so the view is pushed
    // first and popped again before returning. A push left open would leave later code working in
    // the wrong view.
    view->current_view_push_set();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    view->drawing_parameters_set(&params);
    gm_3d_point_type floor{};
    sv_stage_from_screen_point_get(&p, &floor, view->rotate_get_f(0), view->rotate_get_f(1));
    ve_view_class::current_view_pop();
    return floor;
}

TEST_F(StageEdit, ADraggedDancerMovesByTheFloorDistanceInMetresWithZReversed) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    const gm_2d_point_type from = dancer_point(dancer);
    // Points are written vertical first: this one lies 30 down and 40 to the right of the start.
    const gm_2d_point_type to{int16_t(from.v + 30), int16_t(from.h + 40)};
    // Both floor points are worked out before the drag, so that the expected distance does not
    // depend on anything the drag changes.
    const gm_3d_point_type a = floor_under(view_, from), b = floor_under(view_, to);
    gesture(from, {{int16_t(from.v + 10), int16_t(from.h + 10)}, {int16_t(from.v + 20), int16_t(from.h + 25)}, to}, 15);
    ASSERT_FALSE(em_error_occurred_f());
    // A hundred floor units make a metre, so a floor distance of 50 must move the dancer by 0.5.
    // For z the sign turns round as well: 50 on the floor becomes -0.5 in the key.
    EXPECT_NEAR(x_of(dancer), float(b.x - a.x) / 100.0f, 0.01f);
    EXPECT_NEAR(z_of(dancer), -float(b.z - a.z) / 100.0f, 0.01f);
    EXPECT_GT(x_of(dancer), 0.0f) << "to the right is +x";
    EXPECT_NEAR(dancer_point(dancer).h, to.h, 2) << "the dancer follows the mouse";
    EXPECT_NEAR(dancer_point(dancer).v, to.v, 2);
    EXPECT_EQ(dc_document_command_get_f(document_), DN_COMMAND_DRAG_MOVE);
    EXPECT_TRUE(selected_f(selection(), dancer));
}

TEST_F(StageEdit, AShiftClickTogglesADancerWithoutPaths) {
    // Three metres apart, so that a click on one dancer does not hit the other.
    DT_DATA_HNDL a = dancer_add(-1.5f, 0.0f), b = dancer_add(1.5f, 0.0f);
    ASSERT_TRUE(a && b);
    gesture(dancer_point(a), {});
    ASSERT_TRUE(selected_f(selection(), a));
    // Shift stays down over the next two clicks: the first adds b, the second finds a already
    // selected and removes it.
    shift(true);
    gesture(dancer_point(b), {});
    EXPECT_TRUE(selected_f(selection(), a)) << "shift adds";
    EXPECT_TRUE(selected_f(selection(), b));
    gesture(dancer_point(a), {});
    EXPECT_FALSE(selected_f(selection(), a)) << "and takes a selected dancer out";
    EXPECT_TRUE(selected_f(selection(), b));
    shift(false);
    gesture(dancer_point(a), {});
    EXPECT_TRUE(selected_f(selection(), a));
    EXPECT_FALSE(selected_f(selection(), b)) << "a plain click picks one";
    gm_2d_rect_type stage{};
    view_->bounds_get(&stage);
    // Ten pixels in from the stage's top left corner, well away from both dancers.
    const gm_2d_point_type empty{int16_t(stage.top + 10), int16_t(stage.left + 10)};
    gesture(empty, {});
    EXPECT_EQ(dn_dance_selection_count_get_f(selection()), 0) << "a click on nothing clears";
}

TEST_F(StageEdit, DraggingTwoDancersIsOneUndoStepAndShiftLocksTheLargerAxis) {
    DT_DATA_HNDL a = dancer_add(-1.5f, 0.0f), b = dancer_add(1.5f, 0.0f);
    ASSERT_TRUE(a && b);
    gesture(dancer_point(a), {});
    shift(true);
    gesture(dancer_point(b), {});
    ASSERT_EQ(dn_dance_selection_count_get_f(selection()), 2);
    // Across first, then down as well: z stays.
    const gm_2d_point_type from = dancer_point(b);
    // The whole move is 40 across and 6 down, so across is the larger axis. With shift held the 6
    // are dropped and z keeps its value.
    gesture(from, {{from.v, int16_t(from.h + 10)}, {int16_t(from.v + 6), int16_t(from.h + 40)}}, 15);
    shift(false);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_command_get_f(document_), DN_COMMAND_DRAG_MOVE);
    // The distance is measured from b's start at 1.5; a started at -1.5, so adding 1.5 to its x
    // must give the same number.
    const float moved = x_of(b) - 1.5f;
    EXPECT_GT(moved, 0.1f);
    EXPECT_NEAR(x_of(a) + 1.5f, moved, 0.001f) << "both dancers move alike";
    EXPECT_FLOAT_EQ(z_of(a), 0.0f);
    EXPECT_FLOAT_EQ(z_of(b), 0.0f);

    // A single Undo is run, and both dancers must be back; a step for each dancer would leave one
    // of them displaced.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(x_of(a), -1.5f) << "one Undo takes back both";
    EXPECT_FLOAT_EQ(x_of(b), 1.5f);
}

TEST_F(StageEdit, UndoAndRedoOfADragKeepTheDraggedDancerSelected) {
    DT_DATA_HNDL a = dancer_add(-1.5f, 0.0f), b = dancer_add(1.5f, 0.0f);
    ASSERT_TRUE(a && b);
    // An older step on the other dancer leaves its selection for that step's undo.
    gesture(dancer_point(a), {});
    // This records a step while a is the selected dancer. If the drag's undo took up that older
    // selection, a would come back selected instead of b.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_CLEAR_NOTES, 0, window_, CM_PHASE_RUN), 1);
    const gm_2d_point_type from = dancer_point(b);
    gesture(from, {{from.v, int16_t(from.h + 10)}, {from.v, int16_t(from.h + 40)}}, 15);
    const float dragged = x_of(b);
    // Makes sure the drag went far enough for the undone and the redone position to differ clearly
    // in the loop.
    ASSERT_GT(dragged, 1.6f);
    // The same Undo command runs twice, and the second run takes back the first: x goes to 1.5 and
    // then to the dragged value again. The selection must be b in both states.
    for (float x : {1.5f, dragged}) { // undo, then redo
        ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
        EXPECT_FLOAT_EQ(x_of(b), x);
        EXPECT_TRUE(selected_f(selection(), b)) << "at x " << x;
        EXPECT_FALSE(selected_f(selection(), a)) << "at x " << x;
    }
}

TEST_F(StageEdit, WithPathsDraggingAKeyMovesEveryLocationKeyOfTheRange) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    // Together with the key at frame 0 this gives keys at 0, 10, 20 and 30, with x rising by a
    // metre from one to the next.
    location_set(dancer, 10, 1.0f, 0.0f);
    location_set(dancer, 20, 2.0f, 0.0f);
    location_set(dancer, 30, 3.0f, 0.0f);
    sg_stage_paths_flag_set(window_, SVC_PATHS_SELECTED);
    // The end of a range is exclusive: 0 to 21 holds the keys at 0, 10 and 20 and leaves out the
    // one at 30.
    select(dancer, 0, 21);
    const gm_2d_point_type from = path_point(dancer, 10);
    // Held on a selected key: a drag of the whole range.
    gesture(from, {{int16_t(from.v + 8), from.h}, {int16_t(from.v + 25), from.h}}, 40);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_command_get_f(document_), DN_COMMAND_DRAG_MOVE);
    // The drag goes straight down, so it shows in z. The key at frame 0 gives the measure, and the
    // other two in the range must have moved by the same amount although the mouse held the key at
    // 10.
    const float dz = z_of(dancer, 0);
    EXPECT_GT(std::abs(dz), 0.1f);
    EXPECT_NEAR(z_of(dancer, 10), dz, 0.001f);
    EXPECT_NEAR(z_of(dancer, 20), dz, 0.001f);
    EXPECT_FLOAT_EQ(z_of(dancer, 30), 0.0f) << "the key after the range stays";
    EXPECT_NEAR(x_of(dancer, 20), 2.0f, 0.02f);
    const gm_2d_point_type mark = path_point(dancer, 10);
    EXPECT_NEAR(mark.v, from.v + 25, 2) << "the key follows the mouse";
    EXPECT_NEAR(mark.h, from.h, 2);
}

TEST_F(StageEdit, AReleaseWithoutMovingRecordsNothing) {
    DT_DATA_HNDL dancer = dancer_add(0.5f, 0.5f);
    ASSERT_TRUE(dancer);
    // Remembered so that the test can tell a drag that recorded nothing from one that recorded a
    // step.
    const int16_t command = dc_document_command_get_f(document_);
    gesture(dancer_point(dancer), {}, 30);
    EXPECT_EQ(dc_document_command_get_f(document_), command);
    EXPECT_FLOAT_EQ(x_of(dancer), 0.5f);
    // The press still selects the dancer; it is the recorded command and the position that must
    // not change.
    EXPECT_TRUE(selected_f(selection(), dancer));
}

TEST_F(StageEdit, ADragCancelledByItsKeyActionChangesNothing) {
    DT_DATA_HNDL dancer = dancer_add(0.5f, 0.5f);
    ASSERT_TRUE(dancer);
    select(dancer, 0, 1);
    const int16_t command = dc_document_command_get_f(document_);
    const bool changed = dc_document_changed_get_f(document_);
    // Moves the copy, then gives up.
    const dn_key_action_function cancel = [](DN_ANIMATE_PARAMETERS_STRUCT* p) -> int16_t {
        DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(p->copy, DT_DATA_KIND_DANCERS_ARRAY);
        DT_DATA_HNDL copy = dt_data_element_hndl_get_f(dancers, 0);
        auto* key = reinterpret_cast<KY_KEY_LOCATION_TYPE*>(
            dt_data_element_index_ptr_get_f(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_KEY_LOCATIONS), 0));
        key->x += 5.0f;
        return p->state-- > 0 ? int16_t(0) : DN_TRACK_FAILED;
    };
    // Tracking is called directly here instead of through the mouse, so the test sets up the
    // current view and drawing parameters itself, and pops the view whatever the status.
    view_->current_view_push_set();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    view_->drawing_parameters_set(&params);
    gm_2d_rect_type bounds{};
    view_->bounds_get(&bounds);
    const int16_t status = dn_dance_track_f(view_, document_, 0, selection(), cancel, 0, nullptr, &params, &bounds,
                                            DT_DATA_KIND_KEY_LOCATIONS, false);
    ve_view_class::current_view_pop();
    EXPECT_EQ(status, DN_TRACK_FAILED);
    // Had the copy been written back, x would be at least 5.5. The recorded command and the
    // changed flag must be untouched as well.
    EXPECT_FLOAT_EQ(x_of(dancer), 0.5f);
    EXPECT_EQ(dc_document_command_get_f(document_), command);
    EXPECT_EQ(dc_document_changed_get_f(document_), changed);
}

TEST_F(StageEdit, ATurnDragWithPathsSwingsThePathAndOneUndoTakesBackBoth) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    // The key lies exactly one metre from the one at frame 0, which makes the distance check after
    // the turn simple.
    location_set(dancer, 10, 1.0f, 0.0f);
    sg_stage_paths_flag_set(window_, SVC_PATHS_SELECTED);
    // The range ends at 11 so that the key at frame 10 is inside it.
    select(dancer, 0, 11);
    const float turn = drf_dancer_frame_value_get_f(dancer, 0.0f, DRF_VALUE_TURN);
    gm_2d_rect_type bar{};
    vi_view_item_hndl_get_f(window_, SG_ITEM_TURN_BAR)->bounds_get(&bar);
    // Held near the end of the bar's first half: a steady turn.
    const gm_2d_point_type press{int16_t((bar.top + bar.bottom) / 2), int16_t(bar.left + 5)};
    // The mouse stays on one point for all four moves, so the turn comes from holding the button,
    // not from the distance dragged.
    gesture(press, {press, press, press, press}, 20);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_command_get_f(document_), DN_COMMAND_DRAG_TURN);
    EXPECT_NE(drf_dancer_frame_value_get_f(dancer, 0.0f, DRF_VALUE_TURN), turn);
    EXPECT_GT(std::abs(z_of(dancer, 10)), 0.01f) << "the later key swings about the current one";
    // A rotation about the key at the origin keeps the distance: the point leaves (1, 0), but x
    // and z still give a length of 1. A shift or a stretch would fail here.
    EXPECT_NEAR(std::hypot(x_of(dancer, 10), z_of(dancer, 10)), 1.0f, 0.01f);

    // The drag changed the dancer's turn and the later location key. One Undo has to restore both,
    // or the path would no longer fit the pose.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 0.0f, DRF_VALUE_TURN), turn);
    EXPECT_FLOAT_EQ(x_of(dancer, 10), 1.0f);
    EXPECT_FLOAT_EQ(z_of(dancer, 10), 0.0f);
}

// The dancer ids of the selection in its order.
std::vector<int32_t> order_of(DT_DATA_HNDL selection) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i)
        ids.push_back(dn_dance_selection_dancer_id_get_f(selection, i));
    return ids;
}

// The command table takes a plain function, which cannot capture a variable of the test, so the
// recorded order is kept in a static reached through this call. It outlives a test and has to be
// cleared before use.
std::vector<int32_t>& figure_editor_asked() {
    static std::vector<int32_t> order;
    return order;
}

TEST_F(StageEdit, ADoubleClickAsksForTheFigureEditorWithTheClickedDancerFirst) {
    // The figure editor's place in the command tables, standing in for it.
    static CM_COMMAND_ENTRY_TYPE entries[] = {{SVE_COMMAND_ENTER_BODY,
                                               [](int16_t, intptr_t, int32_t window, char phase) -> uint8_t {
                                                   // Other phases merely get the answer 1; the
                                                   // selection order is noted when the command really
                                                   // runs.
                                                   if (phase == CM_PHASE_RUN)
                                                       figure_editor_asked() =
                                                           order_of(sg_stage_selection_get_f(window));
                                                   return 1;
                                               },
                                               0, 0},
                                              {-1, nullptr, 0, 0}};
    // Static like its entries, because the directory is handed a pointer to the table, which must
    // not dangle once the test body has returned.
    static CM_COMMAND_TABLE_TYPE table = {0, 0, CM_TARGET_WINDOW, -1, VW_WINDOW_KIND_STAGE, -1, 0, 0, {}, entries};
    ASSERT_TRUE(ct_command_table_directory_install(CT_BC_BODY_COMMAND_TABLE, &table));
    figure_editor_asked().clear();
    DT_DATA_HNDL a = dancer_add(-2.0f, 0.0f), b = dancer_add(0.0f, 0.0f), c = dancer_add(2.0f, 0.0f);
    ASSERT_TRUE(a && b && c);
    gesture(dancer_point(a), {});
    shift(true);
    gesture(dancer_point(b), {});
    gesture(dancer_point(c), {});
    shift(false);
    turns();
    const std::vector<int32_t> before = order_of(selection());
    ASSERT_EQ(before.size(), 3u);
    // Three single clicks in a row, on different dancers, must not have counted as a double click.
    EXPECT_TRUE(figure_editor_asked().empty());
    // The middle one of the selection.
    const int32_t middle = before[1];
    DT_DATA_HNDL clicked = dn_dancer_hndl_get_f(document_, middle);
    double_click(dancer_point(clicked));
    // With ids 1, 2, 3 in the selection and 2 clicked, the editor must see 2, 1, 3: the clicked
    // one moves to the front and the others keep their order.
    const std::vector<int32_t> expected{middle, before[0], before[2]};
    EXPECT_EQ(figure_editor_asked(), expected) << "the clicked dancer, then the rest in selection order";
}

TEST_F(StageEdit, WithPathsAKeyOfAnySelectedDancerCanBePicked) {
    DT_DATA_HNDL a = dancer_add(-2.0f, 0.0f), b = dancer_add(2.0f, 0.0f);
    ASSERT_TRUE(a && b);
    location_set(a, 10, -2.0f, 2.0f);
    location_set(b, 10, 2.0f, 2.0f);
    sg_stage_paths_flag_set(window_, SVC_PATHS_SELECTED);
    select(a, 0, 1);
    // The insert returns an error code, so false is success. It adds b behind a, which makes b the
    // second selected dancer.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection(), dr_dancer_id_get_f(b), 0, 1));
    // The selection was changed directly, not by a click, so the window has to be told before the
    // mouse is used on it.
    vw_view_window_selection_changed(window_);
    // The key at frame 10 of the second selected dancer.
    gesture(path_point(b, 10), {});
    int32_t start = 0, end = 0;
    ASSERT_TRUE(dn_dance_selection_get_f(selection(), dr_dancer_id_get_f(b), &start, &end));
    // Picking the key replaces b's range of frame 0 with the key's own frame: 10 up to but not
    // including 11.
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 11);
}

TEST_F(StageEdit, WithPathsAShiftedMoveToALaterFrameWidensTheRangeToHoldIt) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    location_set(dancer, 20, 1.0f, 0.0f);
    sg_stage_paths_flag_set(window_, SVC_PATHS_SELECTED);
    select(dancer, 0, 5);
    shift(true);
    // Lets the program take in the pressed key before the frame changes; the same is done after
    // the release.
    turns();
    sg_stage_current_frame_set(window_, 10);
    shift(false);
    turns();
    int32_t start = 0, end = 0;
    ASSERT_TRUE(dn_dance_selection_get_f(selection(), dr_dancer_id_get_f(dancer), &start, &end));
    EXPECT_EQ(start, 0);
    // The range was 0 to 5. Its end is exclusive, so to hold frame 10 it has to become 11, while
    // the start stays at 0.
    EXPECT_EQ(end, 11) << "the frame moved to is inside the range";
    sg_stage_current_frame_set(window_, 14);
    ASSERT_TRUE(dn_dance_selection_get_f(selection(), dr_dancer_id_get_f(dancer), &start, &end));
    EXPECT_EQ(start, 14) << "without shift the range is the frame alone";
    EXPECT_EQ(end, 15);
}

} // namespace
