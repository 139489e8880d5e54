// Mirror… on a timeline's selection: trials in the preview panel apply the mirror once however
// often the preview plays, Cancel leaves dance and settings as they were, the boxes follow
// their check boxes, the kind boxes suggest values and typed values choose "this value", and
// the command mirrors at the window's current frame after OK, one undoable step.
#include <gtest/gtest.h>

#include "dance/dancer_frame.h"
#include "file_browser/animation_preview_panel.h"
#include "dance_commands/mirror_dialog.h"
#include "edit_dialogs_fixture.h"
#include "edit_motion/mirror.h"
#include "platform/dialog_script.h"
#include "view_framework/popup_menus.h"

namespace {

// Opens the mirror dialog over a dancer whose x is 1 at frame 0 and 3 at frame 10, and reads that
// x back to see whether a mirror was applied, taken back or left out. The tests share one settings
// record: the dialog edits it in place, and the command test fills it in before the run, so the
// command finds its choices there. Two tests drive a dialog directly through item values, presses
// and play requests. The third runs the command, which makes its own dialog, so the key that ends
// it has to be scripted before the call.
class MirrorDialog : public EditDialogsTest {
protected:
    // The settings are a default record that outlives a dialog, so the two fields the expected
    // numbers depend on are set each time: x is mirrored, about kind 0, which suggests the value
    // 0. Locations go in after the dancer has its keys.
    void SetUp() override {
        EditDialogsTest::SetUp();
        dancer_ = keyed_dancer(11);
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer_, 0, 1.0f, 2.0f, 0));
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer_, 10, 3.0f, 2.0f, 0));
        select(0, 0, 11);
        settings_ = mir_mirror_default_get_f();
        ASSERT_TRUE(settings_);
        info()->mirror_location[0] = 1;
        info()->around_kind[0] = 0;
    }
    void TearDown() override {
        if (dialog_ && vw_view_window_obj_get_f(dialog_->id_get_f()) == dialog_) dialog_->dispose();
        EditDialogsTest::TearDown();
    }
    // Reads the pointer out of the handle on each call instead of keeping it, so a caller does not
    // hold an address across calls that may move the record.
    MIR_MIRROW_INFO_ARRAY_TYPE* info() {
        return *mir_mirror_info_hndl_get_f(settings_).as<MIR_MIRROW_INFO_ARRAY_TYPE>();
    }
    void open(int32_t frame = 0) {
        dialog_ = mrd_mirror_dialog_class::create_f(document_, dancer_, selection(), settings_, frame);
        ASSERT_NE(dialog_, nullptr);
    }
    // Tells the dialog that an item was used. The tests set a control's value first and then press
    // it, because the dialog's reaction hangs on this message.
    void press(int16_t item) { dialog_->child_find_f(item)->parent_message_send_f(0, 0); }
    // Sends the dialog the request its preview panel makes on play; the answer says whether the
    // trial was applied or refused.
    int32_t play() { return dialog_->childs_message_f(dialog_->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0); }
    float x(int32_t frame) { return drf_dancer_frame_value_get_f(dancer_, float(frame), DRF_VALUE_X); }

    DT_DATA_HNDL dancer_{};
    DT_DATA_HNDL settings_{};
    mrd_mirror_dialog_class* dialog_ = nullptr;
};

TEST_F(MirrorDialog, TwoPreviewsApplyTheMirrorOnceAndCancelLeavesDanceAndSettingsAsTheyWere) {
    // A copy by value, taken before the dialog opens, since info() points at the very record the
    // dialog edits.
    const MIR_MIRROW_INFO_ARRAY_TYPE before = *info();
    open();
    ASSERT_NE(dialog_->preview_panel_get_f(), nullptr);
    dialog_->item_value_set_e(MRD_ITEM_FACING, 0);
    press(MRD_ITEM_FACING);
    EXPECT_EQ(play(), PVD_PREVIEW_APPLIED);
    // Mirroring about 0 turns 1 into -1. If the second play mirrored the trial already in place, x
    // would come back as 1, so the same -1 after both plays shows a single application.
    EXPECT_FLOAT_EQ(x(0), -1.0f);
    EXPECT_EQ(play(), PVD_PREVIEW_APPLIED);
    EXPECT_FLOAT_EQ(x(0), -1.0f) << "the first trial is taken back before the second";
    EXPECT_FLOAT_EQ(x(10), -3.0f);
    // The panel plays the trial; the dialog may end while it plays.
    auto* panel = dynamic_cast<app_animation_preview_panel_class*>(dialog_->preview_panel_get_f());
    ASSERT_NE(panel, nullptr);
    panel->animate_start();
    EXPECT_TRUE(panel->playing_f());
    // The key is scripted before the modal loop starts; the loop then reads it and ends with
    // Cancel.
    escape_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    EXPECT_FLOAT_EQ(x(0), 1.0f);
    EXPECT_FLOAT_EQ(x(10), 3.0f);
    EXPECT_EQ(std::memcmp(info(), &before, sizeof before), 0) << "Cancel puts the settings back";
}

TEST_F(MirrorDialog, BoxesFollowTheirCheckBoxesAndKindsSuggestValuesThatTypingOverrides) {
    open();
    // Item 5 chooses what x is mirrored about and item 6 shows the number for it; item 9 belongs
    // to z, which starts switched off.
    EXPECT_TRUE(dialog_->item_is_enabled_f(5));
    EXPECT_TRUE(dialog_->item_is_enabled_f(6));
    EXPECT_FALSE(dialog_->item_is_enabled_f(9)) << "z is not mirrored";
    dialog_->item_value_set_e(MRD_ITEM_X, 0);
    press(MRD_ITEM_X);
    EXPECT_FALSE(dialog_->item_is_enabled_f(5));
    EXPECT_FALSE(dialog_->item_is_enabled_f(6));
    dialog_->item_value_set_e(MRD_ITEM_X, 1);
    press(MRD_ITEM_X);

    // Expected numbers are read from the dancer itself. Frames 0 and 11 are the two ends given to
    // the selection, and the mean is the midpoint between the values at those ends, not an average
    // over the frames.
    const struct {
        int32_t kind;
        float value;
    } kinds[] = {{MIR_AROUND_RANGE_START, x(0)},
                 {MIR_AROUND_RANGE_MEAN, (x(0) + x(11)) / 2},
                 {MIR_AROUND_RANGE_END, x(11)},
                 {0, 0.0f}};
    for (const auto& k : kinds) {
        dialog_->item_value_set_e(5, k.kind);
        press(5);
        // Starts at a value none of the kinds suggests, so a field that was not read cannot pass
        // by chance.
        float shown = -99;
        ASSERT_TRUE(dialog_->item_float_get_f(6, &shown));
        EXPECT_FLOAT_EQ(shown, k.value) << "kind " << k.kind;
    }
    // Functions ending in _e answer an error, so false means the text was set. Typing a number
    // moves the kind in item 5 to the one for a given number.
    ASSERT_FALSE(dialog_->item_string_set_e(6, "7.5"));
    press(6);
    EXPECT_EQ(dialog_->item_value_get_f(5), MIR_AROUND_NUMBER);
    ASSERT_FALSE(dialog_->item_string_set_e(6, "seven"));
    press(6);
    EXPECT_FALSE(dialog_->item_is_enabled_f(DIC_ITEM_OK)) << "a field without a number";
    // The refusal comes before any trial is made, which is why x at frame 0 is still 1.
    EXPECT_EQ(play(), PVD_PREVIEW_REFUSED);
    EXPECT_FLOAT_EQ(x(0), 1.0f);
}

TEST_F(MirrorDialog, TheCommandMirrorsAtTheWindowsCurrentFrameAfterOKAsOneStep) {
    info()->around_kind[0] = MIR_AROUND_CURRENT_FRAME;
    info()->mirror_facing = 0;
    // The mirror point is the dancer's x at the window's frame, so the frame has to be set before
    // the command runs. At frame 10 x is 3, and 2 * 3 - 1 = 5 for frame 0, while frame 10 itself
    // stays at 3.
    tl_time_line_current_frame_set(window_, 10);
    return_key();
    ASSERT_EQ(de_command_function_dance_edit_mirror(MRD_COMMAND_MIRROR, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(x(0), 5.0f) << "about x = 3 at frame 10";
    EXPECT_FLOAT_EQ(x(10), 3.0f);
    EXPECT_EQ(dc_document_command_get_f(document_), MRD_COMMAND_MIRROR);
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(x(0), 1.0f);

    // Cancel answers handled and changes nothing.
    const int16_t undo = dc_document_undo_state_get_f(document_);
    escape_key();
    EXPECT_EQ(de_command_function_dance_edit_mirror(MRD_COMMAND_MIRROR, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(x(0), 1.0f);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), undo);
    // With no dancer selected there is nothing to mirror, and the enabling phase answers 0.
    dn_dance_selection_clear(selection());
    EXPECT_EQ(de_command_function_dance_edit_mirror(MRD_COMMAND_MIRROR, 0, window_, CM_PHASE_ENABLE), 0);
}

} // namespace
