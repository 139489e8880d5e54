// Snap to Figure…: the anchor the dialog proposes, the preset following the check boxes, OK
// held back while a joint is none, no dialog with one dancer, and the command writing the
// chosen record over the selection and snapping, one undoable step.
#include <gtest/gtest.h>

#include "dance/dancer_frame.h"
#include "dance_commands/snap_commands.h"
#include "dt_data/dt_ordered_array.h"
#include "camera/snap_to_figure_dialog.h"
#include "edit_dialogs_fixture.h"
#include "platform/dialog_script.h"
#include "snap/snap_records.h"
#include "view_framework/joint_selection_combo_box.h"
#include "view_framework/popup_menus.h"

namespace {

// Opens the dialog that snaps one dancer to another and checks what it proposes, how its items
// depend on each other and what the command writes after OK. Three dancers with the same keys are
// numbered 0 to 2 in the order they are added, and those numbers serve as anchors in the snap
// records. Tests of the dialog read its record or press its items; the command test scripts a key
// first, because the command runs its own dialog inside the call.
class SnapToFigure : public EditDialogsTest {
protected:
    void SetUp() override {
        EditDialogsTest::SetUp();
        for (int i = 0; i < 3; ++i) dancers_[i] = keyed_dancer(6);
        select(0, 0, 6);
    }
    void TearDown() override {
        if (dialog_ && vw_view_window_obj_get_f(dialog_->id_get_f()) == dialog_) dialog_->dispose();
        EditDialogsTest::TearDown();
    }
    // Opens the dialog for one dancer and returns the record it starts with. A dialog from an
    // earlier call is disposed first, so a loop can go through several cases without leaving them
    // open.
    SNP_SNAP_INFO_TYPE opened_on(int32_t dancer) {
        if (dialog_) dialog_->dispose();
        dialog_ = snf_snap_to_figure_dialog_class::create_f(document_, dancers_[dancer], selection());
        SNP_SNAP_INFO_TYPE record{};
        EXPECT_NE(dialog_, nullptr);
        if (dialog_) dialog_->snap_info_get(&record);
        return record;
    }
    void press(int16_t item) { dialog_->child_find_f(item)->parent_message_send_f(0, 0); }
    void check(int16_t item, bool on) {
        dialog_->item_value_set_e(item, on);
        press(item);
    }

    DT_DATA_HNDL dancers_[3]{};
    snf_snap_to_figure_dialog_class* dialog_ = nullptr;
};

TEST_F(SnapToFigure, TheAnchorProposedIsTheFirstOtherDancer) {
    // A stored anchor is kept when it names another dancer, as in the last case, where dancer 1
    // stays with 2. With none (-1) or the dancer itself, the lowest-numbered other dancer is
    // proposed: 1 for dancer 0, and 0 for dancers 1 and 2.
    const struct {
        int32_t dancer, stored_anchor, proposed;
    } cases[] = {{0, -1, 1}, {0, 0, 1}, {1, 1, 0}, {2, -1, 0}, {1, 2, 2}};
    for (const auto& c : cases) {
        dn_dance_selection_clear(selection());
        select(c.dancer, 0, 6);
        SNP_SNAP_INFO_TYPE stored{};
        snp_snap_info_initialize(&stored);
        stored.joint_id = 3;
        stored.anchor_joint_id = -1;
        stored.anchor_figure_id = c.stored_anchor;
        // Written at frame 0, where the selection starts, before the dialog is created, since the
        // dialog's proposal begins from the record stored there.
        ASSERT_TRUE(snp_snap_info_set_f(dancers_[c.dancer], 0, &stored, 0));
        const SNP_SNAP_INFO_TYPE record = opened_on(c.dancer);
        const int32_t anchor = record.anchor_figure_id;
        const int16_t joint = record.joint_id, anchor_joint = record.anchor_joint_id;
        EXPECT_EQ(anchor, c.proposed) << "dancer " << c.dancer << " anchor " << c.stored_anchor;
        EXPECT_EQ(joint, 3);
        EXPECT_EQ(anchor_joint, 0) << "none becomes the first joint";
    }
}

TEST_F(SnapToFigure, ThePresetFollowsTheBoxesAndOKWaitsForBothJoints) {
    opened_on(0);
    // The boxes are set one by one so the result does not rest on how the dialog opens. X and z
    // without altitude and rotation make preset 2; adding rotation makes it 3.
    check(SNF_ITEM_ROTATION, false);
    check(SNF_ITEM_X, true);
    check(SNF_ITEM_Z, true);
    check(SNF_ITEM_ALTITUDE, false);
    EXPECT_EQ(dialog_->item_value_get_f(SNF_ITEM_PRESET), 2);
    check(SNF_ITEM_ROTATION, true);
    EXPECT_EQ(dialog_->item_value_get_f(SNF_ITEM_PRESET), 3);
    // The other direction: choosing preset 0 sets the four boxes, here all on.
    dialog_->item_value_set_e(SNF_ITEM_PRESET, 0);
    press(SNF_ITEM_PRESET);
    for (int16_t item : {SNF_ITEM_ALTITUDE, SNF_ITEM_X, SNF_ITEM_Z, SNF_ITEM_ROTATION})
        EXPECT_EQ(dialog_->item_value_get_f(item), 1) << item;

    EXPECT_TRUE(dialog_->item_is_enabled_f(DIC_ITEM_OK));
    auto* joint = dynamic_cast<jsc_joint_selection_combo_box_class*>(dialog_->child_find_f(SNF_ITEM_JOINT));
    ASSERT_NE(joint, nullptr);
    // Changes the choice in the pop-up itself, with -1 for no joint; the press after it lets the
    // dialog notice and hold OK back.
    joint->joint_selected_set(-1);
    press(SNF_ITEM_JOINT);
    EXPECT_FALSE(dialog_->item_is_enabled_f(DIC_ITEM_OK)) << "no snap joint";
    joint->joint_selected_set(2);
    press(SNF_ITEM_JOINT);
    EXPECT_TRUE(dialog_->item_is_enabled_f(DIC_ITEM_OK));
    // Starts at -1, so the 0 checked below must have been read from the field.
    float x = -1;
    ASSERT_TRUE(dialog_->item_float_get_f(SNF_ITEM_OFFSET, &x));
    EXPECT_EQ(x, 0.0f) << "a joint chosen in its pop-up starts at its own point";
}

TEST_F(SnapToFigure, OneDancerGetsNoDialogAndTheCommandWritesTheRecordAsOneStep) {
    int32_t lone = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &lone));
    DT_DATA_HNDL alone = dn_dancer_add_from_skeleton_file_f(lone, nullptr);
    ASSERT_TRUE(alone);
    DT_DATA_HNDL one = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(one, 0, 0, 4));
    // With a single dancer there is nothing to snap to: no dialog is made and an error is raised,
    // which is cleared right after so it does not affect the rest of the test.
    EXPECT_EQ(snf_snap_to_figure_dialog_class::create_f(lone, alone, one), nullptr);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    dn_dance_selection_dispose(one);
    dc_document_dispose_f(lone, false);

    // A dancer keyed at 0 and 5 only, two metres off: the snap pass keys its location between,
    // onto the anchor's pelvis, and Undo takes the step back.
    DT_DATA_HNDL snapped = dn_dancer_add_from_skeleton_file_f(document_, nullptr);
    ASSERT_TRUE(snapped);
    for (int32_t f : {0, 5}) ASSERT_FALSE(ky_key_frame_key_frame_e(snapped, f, -1, 0));
    ASSERT_TRUE(drf_dancer_frame_location_set(snapped, 0, 2.0f, 0.0f, 0));
    dn_dancer_count_change_handle(document_);
    dn_dance_selection_clear(selection());
    // The dancer just added comes after the three from SetUp, so its number is 3.
    select(3, 0, 6);
    // Frame 2 has no key of its own yet, so this value comes from the keys at 0 and 5; Undo has to
    // bring it back.
    const float x_before = drf_dancer_frame_value_get_f(snapped, 2, DRF_VALUE_X);
    return_key();
    ASSERT_EQ(snpc_command_function_snap_to_figure_f(SNPC_COMMAND_SNAP_TO_FIGURE, 0, window_, CM_PHASE_RUN), 1);
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(snapped, DT_DATA_KIND_KEY_LOCATIONS);
    // Looks for a location key at exactly frame 2; a negative index means there is none. A key
    // here can only come from the snap, since the dancer was keyed at 0 and 5.
    const int32_t index = dt_data_element_index_equal_get_f(locations, 2);
    ASSERT_GE(index, 0) << "a location key made by the pass";
    EXPECT_NEAR(drf_dancer_frame_value_get_f(snapped, 2, DRF_VALUE_X), 0.0f, 0.05f) << "onto the anchor's pelvis";
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(snapped, 2, DRF_VALUE_X), x_before);
    // Back to dancer 0, which has no snap records yet. The dialog proposes dancer 1 and OK accepts
    // it, so the record found at frame 2 must name 1.
    dn_dance_selection_clear(selection());
    select(0, 0, 6);
    return_key();
    ASSERT_EQ(snpc_command_function_snap_to_figure_f(SNPC_COMMAND_SNAP_TO_FIGURE, 0, window_, CM_PHASE_RUN), 1);
    SNP_SNAP_INFO_TYPE record{};
    ASSERT_TRUE(snp_snap_info_get_f(dancers_[0], 2, &record));
    const int32_t anchor = record.anchor_figure_id;
    EXPECT_EQ(anchor, 1);
    EXPECT_EQ(dc_document_command_get_f(document_), SNPC_COMMAND_SNAP_TO_FIGURE);
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    // No record existed before the command, so Undo has to remove it altogether; the Cancel that
    // follows starts from that state.
    EXPECT_FALSE(snp_snap_info_get_f(dancers_[0], 2, &record));

    // Cancel changes nothing and answers handled.
    escape_key();
    EXPECT_EQ(snpc_command_function_snap_to_figure_f(SNPC_COMMAND_SNAP_TO_FIGURE, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(snp_snap_info_get_f(dancers_[0], 2, &record));
}

} // namespace
