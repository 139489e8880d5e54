// Thin Key Frames: the dialog takes only whole block lengths from 1 up; the thinning keeps the
// key on each block's first frame over the selected range, as one undoable step, and leaves
// everything alone after Cancel. No menu answers while the dialog is up.
#include <gtest/gtest.h>

#include "dance_commands/thin_dialog.h"
#include "edit_dialogs_fixture.h"
#include "platform/dialog_script.h"

namespace {

// Nothing is added to EditDialogsTest; the separate name groups these tests. Keystrokes are queued
// before the command is called, because the command runs its dialog to the end before it returns.
class ThinDialog : public EditDialogsTest {};

TEST_F(ThinDialog, ThreeOverFramesTenToNineteenKeepsTenThirteenSixteenNineteenAndUndoBringsAllBack) {
    DT_DATA_HNDL dancer = keyed_dancer(25);
    // The end of a range is not part of it, so this selects frames 10 to 19. Blocks of three start
    // at 10, 13, 16 and 19, the last holding frame 19 alone. Six keys go (11, 12, 14, 15, 17, 18),
    // and 19 of the 25 are left.
    select(0, 10, 20);
    type("3"); // over the length shown, which is selected
    return_key();
    ASSERT_EQ(kft_command_function_keyframe_thin_f(TKD_COMMAND_THIN, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(keys(dancer, 0, 25),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(dc_document_command_get_f(document_), TKD_COMMAND_THIN);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_CAN_UNDO);

    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(keys(dancer, 0, 25).size(), 25u);
}

TEST_F(ThinDialog, CancelChangesNothingAndRecordsNoStep) {
    DT_DATA_HNDL dancer = keyed_dancer(12);
    select(0, 0, 12);
    // Undo state and stamp are both read before the command, so a step recorded by a cancelled
    // dialog would show in one or the other.
    const int16_t undo = dc_document_undo_state_get_f(document_);
    const int32_t stamp = dc_document_command_stamp_last_get_f(document_);
    escape_key();
    EXPECT_EQ(kft_command_function_keyframe_thin_f(TKD_COMMAND_THIN, 0, window_, CM_PHASE_RUN), 0);
    EXPECT_EQ(keys(dancer, 0, 12).size(), 12u);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), undo);
    EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), stamp);
}

TEST_F(ThinDialog, OnlyWholeLengthsFromOneUpAreTaken) {
    // The block value counts only where the text is taken. 40000 does not fit a signed 16-bit
    // number, so a narrower store on the way would show.
    const struct {
        const char* text;
        bool taken;
        int32_t block;
    } cases[] = {{"0", false, 0}, {"-3", false, 0}, {"2.5", false, 0},     {"many", false, 0},
                 {"1", true, 1},  {"4", true, 4},   {"40000", true, 40000}};
    for (const auto& c : cases) {
        // The starting length 7 is in none of the cases, so reading 7 back after the store proves
        // that a refused text left the old length alone.
        tkd_thin_keyframes_dialog_class* dialog = tkd_thin_keyframes_dialog_class::create_f(7);
        ASSERT_NE(dialog, nullptr);
        ASSERT_FALSE(dialog->item_string_set_e(TKD_ITEM_BLOCK, c.text));
        em_error_reset();
        EXPECT_EQ(dialog->item_values_validate_f(), c.taken) << c.text;
        EXPECT_EQ(em_error_occurred_f(), !c.taken) << c.text << ": a refused length is reported";
        if (!c.taken) {
            char message[256] = "";
            em_error_message_get(message, sizeof message);
            EXPECT_NE(std::string(message).find("at least one"), std::string::npos) << message;
        }
        // Cleared again so that the error from validating does not carry over into the store,
        // which is tried even for refused texts.
        em_error_reset();
        EXPECT_EQ(dialog->item_values_store_f(), c.taken) << c.text;
        EXPECT_EQ(dialog->block_get_f(), c.taken ? c.block : 7) << c.text;
        dialog->dispose();
    }
}

TEST_F(ThinDialog, MenusAreOffWhileTheDialogIsUp) {
    keyed_dancer(5);
    select(0, 0, 5);
    cm_commands_enable_handle_do();
    ASSERT_TRUE(mn_item_enable_get_f(3, 0)) << "the Edit menu with a dance in front";
    tkd_thin_keyframes_dialog_class* dialog = tkd_thin_keyframes_dialog_class::create_f(1);
    ASSERT_NE(dialog, nullptr);
    // The dialog is only created here, not run, so the enabling has to be worked out again by hand
    // before the menus are read, and once more after the dialog is disposed.
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    for (int16_t menu : {1, 2, 3, 6, 54}) EXPECT_FALSE(mn_item_enable_get_f(menu, 0)) << "menu " << menu;
    dialog->dispose();
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    EXPECT_TRUE(mn_item_enable_get_f(3, 0));
}

} // namespace
