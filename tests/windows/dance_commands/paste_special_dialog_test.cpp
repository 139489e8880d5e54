// Paste Special… with motion copied to the clipboard: off without dance data there; the dialog
// puts the parameters back exactly on Cancel (its trial taken back too), refuses OK with no
// channel on, and after OK the command pastes as one undoable step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/memory_manager.h"
#include "dance/dancer_frame.h"
#include "dt_data/dt_data_file.h"
#include "file_browser/animation_preview_panel.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_commands/paste_special_dialog.h"
#include "edit_dialogs_fixture.h"
#include "edit_motion/edit_primitives.h"
#include "paste_engine/paste_params.h"
#include "platform/clipboard.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_script.h"
#include "support/file_identifier.h"
#include "view_framework/popup_menus.h"

namespace {

// Copies keys from one dancer to the clipboard and pastes them into another, through the dialog's
// preview and through the command, comparing lists of key frames before and after. The source
// dancer is number 0 with keys at 0, 5 and 10; the target is number 1, selected at frame 20, so a
// plain paste lands on 20, 25 and 30. Dialog tests call open(), which wraps the clipboard data in
// a document of its own; command tests script the answering keys first and let the command make
// the dialog. The paste parameters are one shared record that the dialog changes while it is open,
// so a test that alters them has to put them back.
class PasteSpecial : public EditDialogsTest {
protected:
    // The order carries the meaning: dancers are numbered as they are added, the copy needs the
    // source selected and keyed, and the selection then moves to the target. The key lists are
    // taken last, so they describe the dance just before a test acts on it.
    void SetUp() override {
        EditDialogsTest::SetUp();
        dnc_dance_clipboard_dispose(); // the program's own copy too, which a test before may have left
        source_dancer_ = keyed_dancer(0);
        target_dancer_ = keyed_dancer(0);
        for (int32_t f : {0, 5, 10}) ASSERT_FALSE(ky_key_frame_key_frame_e(source_dancer_, f, -1, 0));
        ASSERT_TRUE(drf_dancer_frame_location_set(source_dancer_, 0, 1.0f, 1.0f, 0));
        ASSERT_TRUE(drf_dancer_frame_location_set(source_dancer_, 10, 4.0f, 1.0f, 0));
        // The end of a selection is exclusive, so 0 to 11 takes in the key at frame 10.
        select(0, 0, 11);
        DT_DATA_HNDL copied = de_dance_edit_copy_f(document_, selection(), nullptr);
        ASSERT_TRUE(copied);
        ASSERT_FALSE(sr_scrap_dance_put_e(copied));
        // The copy is disposed as soon as it is on the clipboard; from here on the tests get the
        // data from the clipboard.
        dt_data_dispose(copied);
        select(1, 20, 21);
        target_keys_ = keys(target_dancer_, 0, 100);
        source_keys_ = keys(source_dancer_, 0, 100);
    }
    // The dialog goes first, since it was created on the source document, and that document goes
    // before the base fixture is torn down. Emptying the clipboard keeps this motion out of the
    // next test.
    void TearDown() override {
        if (dialog_ && vw_view_window_obj_get_f(dialog_->id_get_f()) == dialog_) dialog_->dispose();
        if (source_ != -1) dc_document_dispose_f(source_, false);
        sr_scrap_zero();
        EditDialogsTest::TearDown();
    }
    // Sets up the dialog for a paste from the clipboard: the data becomes the content of a generic
    // document, and the dialog gets that document, the selection record inside the data and the
    // shared paste parameters.
    void open() {
        DT_DATA_HNDL root = sr_scrap_dance_get_f();
        ASSERT_TRUE(root);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &source_));
        // From here the data belongs with the document; TearDown disposes the document and does
        // not dispose the root separately.
        dc_document_data_hndl_set(source_, root);
        dialog_ = psd_paste_special_dialog_class::create_f(document_, selection(), source_,
                                                           dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCE_SELECTION),
                                                           psp_previous_params_get_f(), root);
        ASSERT_NE(dialog_, nullptr);
    }
    void press(int16_t item) { dialog_->child_find_f(item)->parent_message_send_f(0, 0); }
    // Sets the box and then sends the message a click would, so the items that depend on it are
    // brought up to date as well.
    void check(int16_t item, bool on) {
        dialog_->item_value_set_e(item, on);
        press(item);
    }
    // The record as a file holds it.
    static std::string image(DT_DATA_HNDL record) {
        // Writing the record out gives bytes that can be compared whole, without naming its
        // fields. The string is built with an explicit size because the bytes may contain zeros,
        // and before the handle is disposed, since it copies from the handle's block.
        Handle out = mm_handle_create_f(0);
        EXPECT_FALSE(dt_data_handle_write_e(record, out));
        std::string bytes(*out, size_t(mm_handle_size_get_f(out)));
        mm_handle_dispose(out);
        return bytes;
    }

    DT_DATA_HNDL source_dancer_{}, target_dancer_{};
    std::vector<int32_t> target_keys_, source_keys_;
    // -1 stands for no source document; the command tests leave it so, and TearDown then has none
    // to dispose.
    int32_t source_ = -1;
    psd_paste_special_dialog_class* dialog_ = nullptr;
};

TEST_F(PasteSpecial, OffWithoutDanceDataOnTheClipboardOrADancerToPasteInto) {
    EXPECT_EQ(dn_command_function_dance_paste(PSD_COMMAND_PASTE_SPECIAL, 0, window_, CM_PHASE_ENABLE), 1);
    dn_dance_selection_clear(selection());
    EXPECT_EQ(dn_command_function_dance_paste(PSD_COMMAND_PASTE_SPECIAL, 0, window_, CM_PHASE_ENABLE), 0);
    // The target is selected again before the clipboard is emptied, so this 0 is due to the
    // missing dance data alone and not to the cleared selection.
    select(1, 20, 21);
    sr_scrap_zero();
    EXPECT_EQ(dn_command_function_dance_paste(PSD_COMMAND_PASTE_SPECIAL, 0, window_, CM_PHASE_ENABLE), 0);
}

TEST_F(PasteSpecial, CancelRestoresTheParametersExactlyAndTakesTheTrialBack) {
    DT_DATA_HNDL parameters = psp_previous_params_get_f();
    // The parameters hold the paste record and an array of active data apart from each other, so
    // both are imaged; comparing the record alone would miss a change to the array.
    const std::string record = image(psp_paste_params_get_f(parameters));
    const std::string active = image(psp_data_active_array_get_f(parameters));
    open();
    check(PSD_ITEM_LOCATION, false);
    check(PSD_ITEM_SNAPS, false);
    dialog_->item_value_set_e(PSD_ITEM_SCALE_Y_KIND, PSD_SCALE_GIVEN);
    press(PSD_ITEM_SCALE_Y_KIND);
    EXPECT_TRUE(dialog_->child_find_f(PSD_ITEM_SCALE_Y)->visable_get_f()) << "the factor field shows with its entry";
    // Turning on one of the two conversion choices has to turn the other off, which the next check
    // reads back.
    check(PSD_ITEM_CONVERT_DANCE, true);
    EXPECT_EQ(dialog_->item_value_get_f(PSD_ITEM_CONVERT_CLIPBOARD), 0) << "radio buttons";
    EXPECT_EQ(dialog_->childs_message_f(dialog_->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0),
              PVD_PREVIEW_APPLIED);
    EXPECT_NE(keys(target_dancer_, 0, 100), target_keys_) << "the trial pasted";
    // Shows that the edits really reached the shared record. Without this and the key check before
    // it, the comparisons after Cancel would also pass if the dialog had done nothing.
    EXPECT_NE(image(psp_paste_params_get_f(parameters)), record);

    escape_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    EXPECT_EQ(image(psp_paste_params_get_f(parameters)), record);
    EXPECT_EQ(image(psp_data_active_array_get_f(parameters)), active);
    EXPECT_EQ(keys(target_dancer_, 0, 100), target_keys_);
}

TEST_F(PasteSpecial, AllFiveChannelsOffDisablesOKAndTheAllBoxTurnsThemOnAgain) {
    open();
    EXPECT_EQ(dialog_->item_value_get_f(PSD_ITEM_ALL), 1);
    // Four channels go off one by one. OK stays on as long as one is left, whereas the All box
    // clears with the first.
    for (int16_t item : {PSD_ITEM_NOTES, PSD_ITEM_FACING, PSD_ITEM_LOCATION, PSD_ITEM_ALTITUDE}) {
        check(item, false);
        EXPECT_TRUE(dialog_->item_is_enabled_f(DIC_ITEM_OK));
        EXPECT_EQ(dialog_->item_value_get_f(PSD_ITEM_ALL), 0);
    }
    // Shape is the fifth and last channel; with it off there is nothing to paste, so OK goes off.
    check(PSD_ITEM_SHAPE, false);
    EXPECT_FALSE(dialog_->item_is_enabled_f(DIC_ITEM_OK));
    EXPECT_FALSE(dialog_->item_is_enabled_f(PSD_ITEM_SCALE_XZ_KIND)) << "no location, no scaling of it";
    check(PSD_ITEM_ALL, true);
    EXPECT_TRUE(dialog_->item_is_enabled_f(DIC_ITEM_OK));
    for (int16_t item : {PSD_ITEM_NOTES, PSD_ITEM_FACING, PSD_ITEM_LOCATION, PSD_ITEM_ALTITUDE, PSD_ITEM_SHAPE})
        EXPECT_EQ(dialog_->item_value_get_f(item), 1) << item;
}

TEST_F(PasteSpecial, OKPastesTheClipboardAsOneUndoableStep) {
    // Scripted ahead of the command, which runs the dialog to its end inside the call.
    return_key();
    ASSERT_EQ(dn_command_function_dance_paste(PSD_COMMAND_PASTE_SPECIAL, 0, window_, CM_PHASE_RUN), 1);
    // The clipboard's frames 0, 5 and 10 are counted from the selected frame 20. Other keys may
    // lie between them, so the check is that these three are present, not that the list is equal.
    const std::vector<int32_t> pasted = keys(target_dancer_, 20, 100);
    for (int32_t f : {20, 25, 30}) EXPECT_NE(std::find(pasted.begin(), pasted.end(), f), pasted.end()) << f;
    EXPECT_EQ(dc_document_command_get_f(document_), PSD_COMMAND_PASTE_SPECIAL);
    EXPECT_EQ(keys(source_dancer_, 0, 100), source_keys_) << "the source dancer untouched";
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    // A single Undo brings back the full list of keys, so the paste cannot have been recorded as
    // several steps.
    EXPECT_EQ(keys(target_dancer_, 0, 100), target_keys_);
}

// The preview is the paste OK makes: with the dance at half the clipboard's frame rate both fit
// the clipboard's timing once, the key at its frame 5 landing on 23 (2.5 rounded; twice would be
// 22).
TEST_F(PasteSpecial, ThePreviewPastesTheKeysOKPastes) {
    // The clipboard was filled in SetUp and keeps the rate of that moment; changing the dance's
    // rate afterwards is what makes the two differ.
    dn_dance_frame_rate_set(document_, dn_dance_frame_rate_get_f(document_) / 2);
    open();
    ASSERT_EQ(dialog_->childs_message_f(dialog_->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0),
              PVD_PREVIEW_APPLIED);
    // Has to be read before Cancel, which takes the trial back out of the dancer.
    const std::vector<int32_t> previewed = keys(target_dancer_, 20, 100);
    escape_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    // Stops the test if anything of the trial is left, since the comparison means something only
    // when the command starts from the same dance as the preview did.
    ASSERT_EQ(keys(target_dancer_, 0, 100), target_keys_);
    return_key();
    ASSERT_EQ(dn_command_function_dance_paste(PSD_COMMAND_PASTE_SPECIAL, 0, window_, CM_PHASE_RUN), 1);
    const std::vector<int32_t> pasted = keys(target_dancer_, 20, 100);
    EXPECT_EQ(previewed, pasted);
    // Guards the two indexed reads that follow.
    ASSERT_GE(pasted.size(), 2u);
    EXPECT_EQ(pasted[0], 20);
    EXPECT_EQ(pasted[1], 23);
}

// A walk's frames 1 to 15 copied at 1800 frames a minute, and the dance then at 1438: the
// clipboard is slowed to the dance's rate (fifteen frames to twelve, every key kept at its time
// but the one at 3, which meets the key at 2 and goes a frame later) and pasted at the frame
// selected, without a question; the dance keeps its rate and its other dancers their keys. The
// preview pastes the same keys over the same frames.
TEST_F(PasteSpecial, FromAFasterDanceTheClipboardIsSlowedAndTheDanceKeepsItsRate) {
    // The third dancer added, hence number 2 in the selection below; the two from SetUp keep their
    // numbers.
    DT_DATA_HNDL walker = keyed_dancer(0);
    for (int32_t f : {0, 2, 3, 7, 11, 13, 14}) ASSERT_FALSE(ky_key_frame_key_frame_e(walker, f, -1, 0));
    // The rate must be set before the copy, which takes it along, and lowered only after the
    // clipboard is filled. That leaves motion at 1800 to be pasted into a dance at 1438.
    dn_dance_frame_rate_set(document_, 1800);
    select(2, 0, 15);
    DT_DATA_HNDL copied = de_dance_edit_copy_f(document_, selection(), nullptr);
    ASSERT_TRUE(copied);
    ASSERT_FALSE(sr_scrap_dance_put_e(copied));
    dt_data_dispose(copied);
    dn_dance_frame_rate_set(document_, 1438);
    select(1, 15, 16);
    // Each frame is scaled by 1438 / 1800, about 0.799, rounded and counted from 15. Frame 2 gives
    // 1.6, so 2 and then 17; frame 3 gives 2.4, also 2, and moves on to 3, so 18. Frame 7 gives
    // 5.6, so 21; 11 gives 8.8, so 24; 13 gives 10.4, so 25; 14 gives 11.2, so 26.
    const std::vector<int32_t> walked = keys(walker, 0, 100), slowed = {15, 17, 18, 21, 24, 25, 26};

    open();
    ASSERT_EQ(dialog_->childs_message_f(dialog_->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0),
              PVD_PREVIEW_APPLIED);
    EXPECT_EQ(keys(target_dancer_, 15, 100), slowed) << "the preview";
    // The range's end is exclusive: twelve frames from 15 make 15 to 27, with the last key on 26.
    int32_t start = 0, end = 0;
    EXPECT_TRUE(dn_dance_selection_get_f(dialog_->preview_selection_get_f(), 1, &start, &end));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(15, 27)) << "the preview plays the frames pasted";
    escape_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);

    // Forgets alerts shown earlier, so the check after the command speaks of this run alone.
    dm_alert_last_shown_reset();
    return_key();
    ASSERT_EQ(dn_command_function_dance_paste(PSD_COMMAND_PASTE_SPECIAL, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_NE(dm_alert_last_shown_f(), DNC_ALERT_FRAME_RATE_SLOWER) << "nothing to ask";
    EXPECT_EQ(keys(target_dancer_, 15, 100), slowed);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 1438);
    EXPECT_EQ(keys(source_dancer_, 0, 100), source_keys_);
    EXPECT_EQ(keys(walker, 0, 100), walked);
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(keys(target_dancer_, 0, 100), target_keys_);
}

// Converting this dance instead of the clipboard is asked first, in words that say the dance's
// rate becomes the clipboard's and its keys move; its first answer does so.
TEST_F(PasteSpecial, ConvertingTheDanceSaysItsNewRateFirst) {
    const int32_t rate = dn_dance_frame_rate_get_f(document_);
    // Halves the dance's rate after the copy, so the clipboard is the faster of the two and still
    // carries the original rate.
    dn_dance_frame_rate_set(document_, rate / 2);
    DT_DATA_HNDL previous = psp_previous_params_get_f();
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    // The record is read whole, one field is changed and it is written back, so the other
    // parameters keep their values.
    ASSERT_TRUE(psp_paste_params_read_f(previous, &p));
    p.adjust_clipboard = 0;
    psp_paste_params_write_f(previous, &p);
    dm_alert_last_shown_reset();
    return_key(); // the dialog's OK
    return_key(); // the alert's first answer
    EXPECT_EQ(dn_command_function_dance_paste(PSD_COMMAND_PASTE_SPECIAL, 0, window_, CM_PHASE_RUN), 1);
    // Put back straight after the command, ahead of the assertions that could end the test early;
    // otherwise a failure would leave the shared parameters converting the dance in later tests.
    p.adjust_clipboard = 1;
    psp_paste_params_write_f(previous, &p);
    EXPECT_EQ(dm_alert_last_shown_f(), DNC_ALERT_FRAME_RATE_SLOWER);
    // The alert's first parameter is the rate the dance will get and the second the rate it has,
    // so they must come out as the full rate and then the half.
    EXPECT_EQ(dm_parameters_substituted_f("^0 ^1"), std::to_string(rate) + " " + std::to_string(rate / 2));
    // Makes the alert a second time just to read its text, into which the parameters of the alert
    // already shown are then substituted.
    dm_dialog_ptr alert = dm_dialog_make_f(DNC_ALERT_FRAME_RATE_SLOWER, true);
    ASSERT_TRUE(alert);
    char text[256] = "";
    dm_item_str_get(alert, 4, text);
    dm_dialog_dispose(alert);
    EXPECT_NE(dm_parameters_substituted_f(text).find("rate becomes " + std::to_string(rate) + " and its keys"),
              std::string::npos)
        << dm_parameters_substituted_f(text);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), rate);
    // Checks that the keys of a dancer outside the selection moved too, since the rate belongs to
    // the whole dance; where they landed is not checked.
    EXPECT_NE(keys(source_dancer_, 0, 100), source_keys_) << "the dance's keys moved";
}

// The File Browser's Paste Special… hands the command a dance file: the dialog asks first, and
// only its OK pastes.
TEST_F(PasteSpecial, FromAFileTheDialogAsksBeforeThePaste) {
    int32_t steps = -1;
    // A second dance is built, saved and closed, so the request can refer to it by nothing but its
    // file.
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &steps));
    DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(steps, nullptr);
    ASSERT_TRUE(dancer);
    for (int32_t f : {0, 5, 10}) ASSERT_FALSE(ky_key_frame_key_frame_e(dancer, f, -1, 0));
    DNC_PASTE_REQUEST_TYPE request{};
    request.file = zv_file_identifier(preferences_.string(), "Steps.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(steps, &request.file));
    dc_document_dispose_f(steps, false);
    // The request travels as a pointer inside the command's integer argument, so it has to stay
    // alive through each call; it is a local of the test that outlives the lambda.
    const auto paste = [&](char phase) {
        return dn_command_function_dance_paste(DNC_COMMAND_PASTE_SPECIAL_REQUEST, reinterpret_cast<intptr_t>(&request),
                                               window_, phase);
    };
    EXPECT_EQ(paste(CM_PHASE_ENABLE), 1);
    // Cancel is tried first, while the target still has its original keys, so the same request can
    // then be run again with OK.
    escape_key();
    paste(CM_PHASE_RUN);
    EXPECT_EQ(keys(target_dancer_, 0, 100), target_keys_) << "Cancel pastes nothing";
    return_key();
    paste(CM_PHASE_RUN);
    const std::vector<int32_t> pasted = keys(target_dancer_, 20, 100);
    for (int32_t f : {20, 25, 30}) EXPECT_NE(std::find(pasted.begin(), pasted.end(), f), pasted.end()) << f;
    // The document remembers the request's own command number, not that of the menu's Paste
    // Special.
    EXPECT_EQ(dc_document_command_get_f(document_), DNC_COMMAND_PASTE_SPECIAL_REQUEST);
}

} // namespace
