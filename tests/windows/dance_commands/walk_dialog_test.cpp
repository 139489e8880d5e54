// Walk… and its dialog on a timeline's selection: OK without a preview generates the walk once
// and leaves the dancer's selection empty just after it; a row's value refreshes only the rows
// below; a row's menu moves the chosen parameter up to it; Cancel after previews leaves the
// dancer byte for byte and the document's undo as it was. The command: shift+Insert walks,
// a slow dance offers 1800 frames a minute (its keys then twice as far apart), a cancelled
// joint map walks nothing, and a walk past the end lengthens the dance as one undoable step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dancer_frame.h"
#include "file_browser/animation_preview_panel.h"
#include "dance_commands/walk_dialog.h"
#include "dt_data/dt_data_file.h"
#include "edit_dialogs_fixture.h"
#include "edit_motion/edit_sequence.h"
#include "edit_motion/geometry_edits.h"
#include "platform/dialog_script.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_quick_draw.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/popup_menus.h"
#include "walk_generator/gaitor_dancer.h"
#include "walk_generator/walk_parameter_relations.h"
#include "walk_generator/walk_parameters.h"
#include "support/file_identifier.h"
#include "support/record_image.h"

namespace {


class WalkDialog : public EditDialogsTest {
protected:
    void SetUp() override {
        EditDialogsTest::SetUp();
        dn_dance_frame_rate_set(document_, GTD_WALK_FRAME_RATE);
        dancer_ = dancer_add();
        select(0, 0, 1);
    }
    void TearDown() override {
        for (int32_t document : opened_) dc_document_dispose_f(document, false);
        if (dialog_ && vw_view_window_obj_get_f(dialog_->id_get_f()) == dialog_) dialog_->dispose();
        if (gaitor_) gaitor_->dispose();
        EditDialogsTest::TearDown();
    }
    void open() {
        gaitor_ = new gdc_gaitor_dancer_class;
        ASSERT_EQ(gaitor_->gaitor_dancer_setup_f(document_, dancer_, 0, 1,
                                                 dc_document_command_stamp_next_get_f(document_), 30, 0),
                  0);
        dialog_ = gtd_gaitor_dialog_class::create_f(document_, dancer_, selection(), gaitor_);
        ASSERT_NE(dialog_, nullptr);
    }
    int32_t play() { return dialog_->childs_message_f(dialog_->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0); }
    int32_t press(int16_t item) { return dialog_->childs_message_f(dialog_->child_find_f(item), 0, 0); }
    int32_t body_keys() {
        int32_t n = 0;
        for (int32_t f = ky_key_frame_next_key_id_get_f(dancer_, -1, nullptr); f != -1;
             f = ky_key_frame_next_key_id_get_f(dancer_, f, nullptr))
            ++n;
        return n;
    }
    std::vector<int32_t> order() {
        std::vector<int32_t> ids;
        for (int16_t i = 0; i < GTD_PARAMETER_COUNT; ++i)
            ids.push_back(dialog_->parameter_get_by_index_f(i)->id_get_f());
        return ids;
    }

    // The first row (Distance), its field given the focus, all its text selected, and the text
    // typed over it (queued for the modal run).
    gpp_gaitor_param_pnl_class* distance_typed(const char* text) {
        gpp_gaitor_param_pnl_class* first = dialog_->row_get_f(0);
        EXPECT_EQ(first->current_parameter_get_f()->id_get_f(), PRL_DISTANCE);
        ve_view_class* field = first->child_find_f(GPP_ITEM_VALUE);
        EXPECT_TRUE(field->keyboard_focus_set_f());
        field->select_default();
        type(text);
        return first;
    }
    static std::string value_shown(gpp_gaitor_param_pnl_class* row) {
        char text[256] = "";
        row->item_string_get(GPP_ITEM_VALUE, text, sizeof text);
        return text;
    }

    // The dance saved under the name in a folder of the test's own, opened again (kept open
    // until the test ends); -1 when it does not open.
    int32_t saved(const std::string& name) {
        const std::filesystem::path folder = preferences_ / "saved";
        std::filesystem::create_directories(folder);
        FM_FILE_IDENTIFIER_TYPE file = zv_file_identifier(folder.string(), name);
        EXPECT_FALSE(dc_document_save_to_file_e(document_, &file));
        const int32_t opened = dc_document_read_f(&file, FM_READ_ONLY);
        EXPECT_NE(opened, DC_NO_DOCUMENT);
        if (opened != DC_NO_DOCUMENT) opened_.push_back(opened);
        return opened;
    }
    std::vector<int32_t> opened_;

    // A dancer of a figure of its own, three joints in a line: it needs a joint map from the
    // human figure, and no map gives it legs to walk on. Null when it cannot be made.
    DT_DATA_HNDL legless_figure_add() {
        SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
        if (!skeleton) return nullptr;
        for (int16_t parent : {-1, 0, 1}) {
            const int16_t n = skj_joint_create_f(skeleton);
            skj_joint_parent_set_e(skeleton, n, parent);
            const coord3 offset{0, parent < 0 ? 1.0f : 0.4f, 0};
            skj_joint_offset_set_e(skeleton, n, &offset);
        }
        EXPECT_TRUE(jtm_joint_mapping_needed_f(hms_human_skeleton_get_f(), skeleton));
        DT_DATA_HNDL figure = dn_dancer_add_f(document_, skeleton);
        if (!figure) return nullptr;
        dn_dancer_count_change_handle(document_);
        // The colours a drawn dancer has, which drawing it would add.
        EXPECT_TRUE(dr_dancer_joints_color_table_get_f(figure));
        return figure;
    }

    DT_DATA_HNDL dancer_{};
    gdc_gaitor_dancer_class* gaitor_ = nullptr;
    gtd_gaitor_dialog_class* dialog_ = nullptr;
};

TEST_F(WalkDialog, OKWithoutAPreviewGeneratesOnceAndLeavesAnEmptySelectionJustAfterTheWalk) {
    select(0, 4, 5);
    gaitor_ = new gdc_gaitor_dancer_class;
    ASSERT_EQ(gaitor_->gaitor_dancer_setup_f(document_, dancer_, 4, 5, dc_document_command_stamp_next_get_f(document_),
                                             30, 0),
              0);
    dialog_ = gtd_gaitor_dialog_class::create_f(document_, dancer_, selection(), gaitor_);
    ASSERT_NE(dialog_, nullptr);
    for (int32_t i = 0; i < GTD_PARAMETER_COUNT; ++i) ASSERT_NE(dialog_->row_get_f(i), nullptr) << i;
    const int32_t keys_before = body_keys();
    EXPECT_TRUE(dialog_->parameters_changed_get_f());

    EXPECT_EQ(press(DIC_ITEM_OK), 1) << "the walk is made and the dialog ends";
    EXPECT_TRUE(dialog_->walk_ready_get_f());
    EXPECT_FALSE(dialog_->parameters_changed_get_f());
    const int32_t frames = gaitor_->walk_frame_count_get_f();
    ASSERT_GT(frames, 10);
    EXPECT_GT(body_keys(), keys_before + 3);
    EXPECT_EQ(range(0), std::make_pair(4 + frames, 4 + frames));
    // A second OK accepts the walk made: a mark left in the dancer stays.
    ASSERT_FALSE(ky_key_frame_key_frame_e(dancer_, 900, -1, 0));
    EXPECT_EQ(press(DIC_ITEM_OK), 1);
    EXPECT_EQ(ky_key_frame_next_key_id_get_f(dancer_, 899, nullptr), 900) << "not generated again";
}

TEST_F(WalkDialog, ARowsValueRefreshesTheRowsBelowItAndItsMenuMovesAParameterUp) {
    open();
    auto field_text = [&](int32_t row) {
        char text[256] = "";
        dialog_->row_get_f(row)->item_string_get(GPP_ITEM_VALUE, text, sizeof text);
        return std::string(text);
    };
    for (int32_t row = 0; row < GTD_PARAMETER_COUNT; ++row)
        ASSERT_FALSE(dialog_->row_get_f(row)->item_string_set_e(GPP_ITEM_VALUE, "stale"));
    dialog_->childs_message_f(dialog_->row_get_f(2), GPP_MESSAGE_VALUE, 0);
    for (int32_t row = 0; row < GTD_PARAMETER_COUNT; ++row)
        EXPECT_EQ(field_text(row) == "stale", row <= 2) << "row " << row + 1;

    // Row 2 chooses the parameter of row 5: rows 3-5 take the ones that stood in 2-4.
    const std::vector<int32_t> before = order();
    const int32_t chosen = before[4];
    EXPECT_EQ(dialog_->childs_message_f(dialog_->row_get_f(1), GPP_MESSAGE_PARAMETER, chosen), 0);
    EXPECT_EQ(order(), (std::vector<int32_t>{before[0], chosen, before[1], before[2], before[3], before[5]}));
    for (int32_t row = 0; row < GTD_PARAMETER_COUNT; ++row)
        EXPECT_EQ(dialog_->row_get_f(row)->current_parameter_get_f()->id_get_f(), order()[row]) << row;
    EXPECT_TRUE(dialog_->parameters_changed_get_f());
    // The first row offers every parameter, the last only its own.
    auto* menu = dynamic_cast<cmb_combo_box_class*>(dialog_->row_get_f(0)->child_find_f(GPP_ITEM_MENU));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->row_count_get_f(), GTD_PARAMETER_COUNT);
    menu = dynamic_cast<cmb_combo_box_class*>(dialog_->row_get_f(5)->child_find_f(GPP_ITEM_MENU));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->row_count_get_f(), 1);
}

TEST_F(WalkDialog, FourMetresTypedShowWholeStepsThatMakeThemAndOKWalksFourMetres) {
    open();
    gpp_gaitor_param_pnl_class* first = dialog_->row_get_f(0);
    ASSERT_EQ(first->current_parameter_get_f()->id_get_f(), PRL_DISTANCE);
    ASSERT_FALSE(first->item_string_set_e(GPP_ITEM_VALUE, "4"));
    first->childs_message_f(first->child_find_f(GPP_ITEM_VALUE), 0, 0);
    // What each row shows, by parameter.
    float shown[GTD_PARAMETER_COUNT] = {};
    for (int32_t row = 1; row < GTD_PARAMETER_COUNT; ++row) {
        char text[256] = "";
        dialog_->row_get_f(row)->item_string_get(GPP_ITEM_VALUE, text, sizeof text);
        prc_parameter_class* p = dialog_->row_get_f(row)->current_parameter_get_f();
        shown[p->id_get_f()] = float(std::atof(text) / p->units_get_f());
    }
    EXPECT_EQ(shown[PRL_STEP_COUNT], 5);
    EXPECT_NEAR(shown[PRL_STEP_COUNT] * shown[PRL_STEP_LENGTH], 4, 0.005f) << "steps of " << shown[PRL_STEP_LENGTH];
    EXPECT_NEAR(shown[PRL_VELOCITY] * shown[PRL_TIME], 4, 0.02f);
    EXPECT_NEAR(shown[PRL_STEP_LENGTH] * shown[PRL_STEP_FREQUENCY], shown[PRL_VELOCITY], 0.01f * shown[PRL_VELOCITY]);

    EXPECT_EQ(press(DIC_ITEM_OK), 1);
    // The dancer's floor travel from the walk's first frame to its last.
    const int32_t frames = gaitor_->walk_frame_count_get_f();
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    drf_dancer_frame_location_get(dancer_, 0, &x0, &z0);
    drf_dancer_frame_location_get(dancer_, float(frames - 1), &x1, &z1);
    EXPECT_NEAR(std::hypot(x1 - x0, z1 - z0), 4, 0.01f);
}

TEST_F(WalkDialog, ATypedValueShowsItsDecimalsOnceTheFieldIsLeftByTabOrOK) {
    // Each way of leaving the field, and how the dialog ends after it.
    const struct {
        const char* way;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int16_t ends_by;
    } ways[] = {{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, DIC_ITEM_CANCEL}, {"OK", SDL_SCANCODE_RETURN, SDLK_RETURN, 0}};
    for (const auto& w : ways) {
        open();
        gpp_gaitor_param_pnl_class* first = distance_typed("4");
        key(w.scancode, w.sym);
        if (w.ends_by) key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        ASSERT_EQ(dialog_->modal_handle_f(), w.ends_by ? w.ends_by : DIC_ITEM_OK) << w.way;
        EXPECT_EQ(value_shown(first), "4.00") << w.way;
        dialog_->dispose();
        gaitor_->dispose();
        dialog_ = nullptr;
        gaitor_ = nullptr;
    }
}

TEST_F(WalkDialog, OKRefusesAFieldHoldingANumberOutsideItsRange) {
    open();
    // 5 and 50 lie within the range, 500 past it: the walk would take 50 while the field reads 500.
    gpp_gaitor_param_pnl_class* first = distance_typed("500");
    return_key(); // OK
    return_key(); // answers the alert saying why the dialog stays
    escape_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL) << "OK walked a distance the field does not show";
    EXPECT_EQ(value_shown(first), "500") << "the entry stays for the user to mend";
}

TEST_F(WalkDialog, CancelAfterPreviewsLeavesTheDancerByteForByteAndTheUndoAsItWas) {
    ASSERT_FALSE(ky_key_frame_key_frame_e(dancer_, 0, -1, 0));
    ASSERT_FALSE(de_dance_selection_undoable_make_e(document_, selection(), nullptr));
    const std::vector<char> before = record_image(dancer_);
    const int32_t stamp = dc_document_command_stamp_last_get_f(document_);
    const int16_t undo = dc_document_undo_state_get_f(document_);
    const bool changed = dc_document_changed_get_f(document_);
    open();
    EXPECT_EQ(play(), 0);
    EXPECT_GT(body_keys(), 3);
    dialog_->item_value_set_e(GTD_ITEM_END_STEP, 1);
    press(GTD_ITEM_END_STEP);
    EXPECT_TRUE(dialog_->parameters_changed_get_f()) << "a check box asks for a new walk";
    EXPECT_EQ(play(), 0);
    escape_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    EXPECT_EQ(record_image(dancer_), before);
    EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), stamp);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), undo);
    EXPECT_EQ(dc_document_changed_get_f(document_), changed);
}

using WalkCommand = WalkDialog;

TEST_F(WalkCommand, ShiftInsertWalksAndAWalkPastTheEndLengthensTheDanceAsOneUndoableStep) {
    dn_dance_number_of_frames_set(document_, 20);
    select(0, 10, 11);
    const std::vector<int32_t> before = keys(dancer_, 0, 100000);
    const int32_t keys_before = body_keys();
    // Shift held while Insert is chosen; Return ends the dialog.
    const UT_UTILITY_HOOKS utilities = ut_utility_hooks.get();
    UT_UTILITY_HOOKS shifted = utilities;
    shifted.event_get = [](uint16_t, bool, UT_EVENT_TYPE* out) {
        *out = {};
        out->modifiers = UT_SHIFT_KEY;
        return false;
    };
    ut_utility_hooks.install(shifted);
    ASSERT_TRUE(ut_shift_key_down_f());
    return_key();
    EXPECT_EQ(run(DNC_COMMAND_INSERT), 1);
    ut_utility_hooks.install(utilities);
    EXPECT_GT(body_keys(), keys_before + 3) << "walked, not inserted";
    EXPECT_EQ(dc_document_command_get_f(document_), GTD_COMMAND_WALK);
    const int32_t last = ky_key_frame_last_key_get_f(dancer_);
    EXPECT_GT(last, 20);
    EXPECT_GT(dn_dance_number_of_frames_get_f(document_), last) << "the dance holds the walk";
    int32_t start = 0, end = 0;
    ASSERT_TRUE(dn_dance_selection_get_f(selection(), 0, &start, &end));
    EXPECT_EQ(start, end);
    EXPECT_GT(start, 10);

    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(keys(dancer_, 0, 100000), before);
    EXPECT_EQ(range(0), std::make_pair(10, 11)) << "Undo gives back the selection walked";
}

// Walk… chosen in the timeline, OK, then Undo: the file saved then holds every record saved before
// the walk, without the records the walk added (its legs, its settings) and without any its
// preview drew with (the stage floor's figure); what the records keep for undo (stamps, recorded
// selections) is set aside.
TEST_F(WalkCommand, UndoOfAWalkSavesTheDanceSavedBeforeIt) {
    for (int32_t f : {0, 12, 30}) ASSERT_FALSE(ky_key_frame_key_frame_e(dancer_, f, -1, 0));
    dn_dance_number_of_frames_update_f(document_);
    select(0, 12, 13);
    const int32_t before = saved("before.zva");
    return_key();
    EXPECT_EQ(run(GTD_COMMAND_WALK), 1);
    ASSERT_EQ(dc_document_command_get_f(document_), GTD_COMMAND_WALK);
    ASSERT_TRUE(dt_data_field_hndl_get_f(dancer_, GDC_KIND_LEG)) << "the walk's legs are in the dancer";
    const int32_t walked = saved("walked.zva");
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_FALSE(dt_data_field_hndl_get_f(dancer_, GDC_KIND_LEG)) << "Undo takes the walk's legs out";
    EXPECT_EQ(edit_sequence::edit_sequence_records_difference(before, saved("undone.zva")), "")
        << "the file saved after Undo holds what was saved before the walk";
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(edit_sequence::edit_sequence_records_difference(walked, saved("redone.zva")), "") << "Redo walks again";
}

TEST_F(WalkCommand, ASlowDanceOffersTheWalksRateFirst) {
    dn_dance_frame_rate_set(document_, 900);
    ASSERT_FALSE(ky_key_frame_key_frame_e(dancer_, 3, -1, 0));
    select(0, 20, 21);
    const int32_t keys_before = body_keys();
    // Cancel in the alert: nothing happens.
    escape_key();
    EXPECT_EQ(run(GTD_COMMAND_WALK), 0);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 900);
    EXPECT_EQ(body_keys(), keys_before);
    // Its first answer doubles the key times before the walk, which OK keeps.
    return_key();
    return_key();
    EXPECT_EQ(run(GTD_COMMAND_WALK), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 1800);
    const int32_t moved = ky_key_frame_next_key_id_get_f(dancer_, 0, nullptr);
    EXPECT_NEAR(moved, 6, 1) << "twice as late";
    EXPECT_GT(body_keys(), keys_before + 3);
    EXPECT_EQ(ky_key_frame_next_key_id_get_f(dancer_, moved, nullptr), 40) << "the walk from the doubled selection";
}

// The rate a slow dance raises for the walk is one step with the walk: a walk cancelled after the
// raise leaves the dance as it was saved, rate and key times too; Undo of a walk gives the rate
// back with the rest, and Redo raises it again.
TEST_F(WalkCommand, TheRaisedRateGoesWithTheWalkAndStaysWhenNoDancerWalks) {
    dn_dance_frame_rate_set(document_, 900);
    for (int32_t f : {0, 3, 12}) ASSERT_FALSE(ky_key_frame_key_frame_e(dancer_, f, -1, 0));
    dn_dance_number_of_frames_update_f(document_);
    select(0, 20, 21);
    const int32_t before = saved("before.zva");
    // The rate raised, then Cancel in the walk's dialog.
    return_key();
    escape_key();
    EXPECT_EQ(run(GTD_COMMAND_WALK), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 900);
    EXPECT_EQ(edit_sequence::edit_sequence_records_difference(before, saved("cancelled.zva")), "");
    EXPECT_EQ(range(0), std::make_pair(20, 21)) << "the selection stays where the rate found it";

    // Raised and walked: Undo gives back the dance saved before, Redo the walked one.
    return_key();
    return_key();
    EXPECT_EQ(run(GTD_COMMAND_WALK), 1);
    ASSERT_EQ(dn_dance_frame_rate_get_f(document_), 1800);
    ASSERT_EQ(dc_document_command_get_f(document_), GTD_COMMAND_WALK);
    const int32_t walked = saved("walked.zva");
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 900);
    EXPECT_EQ(edit_sequence::edit_sequence_records_difference(before, saved("undone.zva")), "");
    EXPECT_EQ(range(0), std::make_pair(20, 21)) << "Undo gives back the selection the walk began from";
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 1800);
    EXPECT_EQ(edit_sequence::edit_sequence_records_difference(walked, saved("redone.zva")), "");
}

// The stage holds its frame as a one-frame range while the timeline holds a caret there (as a
// walk's OK leaves them): Cancel from the stage hands the timeline nothing.
TEST_F(WalkCommand, CancelFromTheStageLeavesTheTimelinesCaret) {
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    DT_DATA_HNDL frame = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(frame, 0, 5, 6));
    dn_dance_window_selection_set(stage, frame);
    dn_dance_selection_dispose(frame);
    select(0, 5, 5);
    const std::vector<char> before = record_image(dancer_);
    escape_key();
    EXPECT_EQ(cm_command_do_f(GTD_COMMAND_WALK, 0, stage, CM_PHASE_RUN), 1);
    EXPECT_EQ(record_image(dancer_), before);
    EXPECT_EQ(range(0), std::make_pair(5, 5));
}

TEST_F(WalkCommand, ACancelledJointMapWalksNothingAndKeepsTheUndo) {
    DT_DATA_HNDL figure = legless_figure_add();
    ASSERT_TRUE(figure);
    // The figure alone: the human dancer would walk without asking.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 1, 0, 1));
    static int asked = 0;
    asked = 0;
    const DE_ASSUME_HOOKS_TYPE kept = de_assume_hooks.get();
    DE_ASSUME_HOOKS_TYPE hooks = kept;
    hooks.joint_map_edit = [](JTM_JOINTS_MAPS_TYPE, SK_SKELETON_HNDL, SK_SKELETON_HNDL) {
        ++asked;
        return int16_t(DE_JOINT_MAP_EDIT_CANCELLED);
    };
    de_assume_hooks.install(hooks);
    const std::vector<char> first = record_image(dancer_), second = record_image(figure);
    const int16_t undo = dc_document_undo_state_get_f(document_);
    EXPECT_EQ(run(GTD_COMMAND_WALK), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(record_image(dancer_), first);
    EXPECT_EQ(record_image(figure), second);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), undo);
    de_assume_hooks.install(kept);
    dn_dance_selection_clear(selection());
    EXPECT_EQ(run(GTD_COMMAND_WALK, CM_PHASE_ENABLE), 0);
}

// Walk… over the human dancer and a figure after it: the human walks in its dialog, then the
// figure's joint map is cancelled, left unanswered by its editor, or confirmed for a figure that
// cannot walk; at the walk's rate and with a slow dance's rate raised for it. The walk is all or
// none: the human's walk is taken back (the rate too), nothing is recorded, the selection is
// the one the walk began from, and only the failure reports an error.
TEST_F(WalkCommand, AWalkOfSeveralDancersThatStopsOrFailsAtOneWalksNone) {
    DT_DATA_HNDL figure = legless_figure_add();
    ASSERT_TRUE(figure);
    // The map a confirmed editor stores stays with the figure whatever is undone, like a
    // setting: stored already, as the walk's drawing of the human figure leaves it.
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f(), skeleton = dr_dancer_skeleton_get_f(figure);
    EXPECT_TRUE(skq_skeleton_info_gather_f(human));
    JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(human, skeleton);
    ASSERT_TRUE(map);
    EXPECT_FALSE(sjm_skeletons_joint_map_store_e(human, skeleton, map));
    dt_data_dispose(map);
    for (int32_t f : {0, 12, 30}) ASSERT_FALSE(ky_key_frame_key_frame_e(dancer_, f, -1, 0));
    static int16_t answer = DE_JOINT_MAP_EDIT_CANCELLED;
    const DE_ASSUME_HOOKS_TYPE kept = de_assume_hooks.get();
    DE_ASSUME_HOOKS_TYPE hooks = kept;
    hooks.joint_map_edit = [](JTM_JOINTS_MAPS_TYPE, SK_SKELETON_HNDL, SK_SKELETON_HNDL) { return answer; };
    de_assume_hooks.install(hooks);
    const struct {
        int16_t answer;
        bool error;
    } cases[] = {
        {DE_JOINT_MAP_EDIT_CANCELLED, false}, {DE_JOINT_MAP_EDIT_NONE, false}, {DE_JOINT_MAP_EDIT_CONFIRMED, true}};
    for (const int32_t rate : {GTD_WALK_FRAME_RATE, 900})
        for (const auto& c : cases) {
            const std::string name = std::to_string(rate) + "-" + std::to_string(c.answer) + ".zva";
            SCOPED_TRACE(name);
            answer = c.answer;
            dn_dance_frame_rate_set(document_, rate);
            select(0, 10, 11);
            ASSERT_FALSE(dn_dance_selection_insert_e(selection(), 1, 10, 11));
            const int32_t before = saved("before" + name);
            const int32_t stamp = dc_document_command_stamp_last_get_f(document_);
            if (rate < GTD_WALK_FRAME_RATE) return_key();
            return_key();
            EXPECT_EQ(run(GTD_COMMAND_WALK), 1);
            SDL_Event e;
            EXPECT_FALSE(hs_backend_event_next_f(&e, 0)) << "the human's dialog took its Return";
            EXPECT_EQ(em_error_occurred_f(), c.error);
            em_error_reset();
            EXPECT_EQ(edit_sequence::edit_sequence_records_difference(before, saved("after" + name)), "");
            EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), stamp) << "no step recorded";
            EXPECT_NE(dc_document_undo_state_get_f(document_), DC_UNDO_CAN_UNDO);
            EXPECT_EQ(range(0), std::make_pair(10, 11));
            EXPECT_EQ(range(1), std::make_pair(10, 11));
        }
    de_assume_hooks.install(kept);
}

} // namespace
