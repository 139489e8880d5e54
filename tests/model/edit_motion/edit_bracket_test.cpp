/*
 * Runs edits on a document between a begin and an end call, then checks the keys, the undo state,
 * the command stamp and the changed flag. Begin opens the undo save, the edits are written under
 * the next stamp, and a successful end makes that stamp the last one and stores the command
 * number. A single undo call serves for both undo and redo. If an error is pending at the end
 * call, the step is taken back and the stamp is not used up.
 */
#include "edit_motion/edit_bracket.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "dt_data/dt_undo.h"
#include "edit_fixture.h"
#include "edit_motion/range_edits.h"
#include "support/temporary_folder.h"

namespace {

using EditBracketTest = EditFixture;

TEST_F(EditBracketTest, UndoAlternatesBetweenBeforeAndAfter) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 12});
    EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_NOTHING);
    const int32_t last = dc_document_command_stamp_last_get_f(document_);
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    DT_SELECTION_TYPE range = {10, 15, 0, 0};
    // The edit must carry last + 1, the stamp that the end call will adopt; under another one,
    // undo could not match the change to the command. The range takes key 12 and leaves 5.
    ky_key_frame_selection_delete(dancer, last + 1, &range, nullptr);
    ASSERT_TRUE(de_dance_edit_end_f(document_, 61));
    EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), last + 1);
    EXPECT_EQ(dc_document_command_get_f(document_), 61);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_CAN_UNDO);
    // Calls 0 and 2 undo and call 1 redoes, so after three calls the step is undone and the state
    // is "can redo".
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(de_dance_edit_undo(document_));
        EXPECT_EQ(keys(dancer), (i % 2 == 0 ? std::vector<int32_t>{5, 12} : std::vector<int32_t>{5}));
    }
    EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_CAN_REDO);
}

TEST_F(EditBracketTest, UndoAfterASaveLeavesTheDanceChangedAndRedoTakesItBack) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 12});
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    DT_SELECTION_TYPE range = {10, 15, 0, 0};
    ky_key_frame_selection_delete(dancer, dc_document_command_stamp_next_get_f(document_), &range, nullptr);
    ASSERT_TRUE(de_dance_edit_end_f(document_, 61));
    const std::string path = test_temporary_path("zv-edit-undo-") + std::to_string(getpid()) + ".yqa";
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    // Creates an empty file first, so that the path names an existing file when the identifier is
    // set. The process id in the name keeps parallel runs apart.
    std::ofstream(path).close();
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, path.c_str()));
    ASSERT_FALSE(dc_document_save_as_file_e(document_, &file));
    EXPECT_FALSE(dc_document_changed_get_f(document_));
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_TRUE(dc_document_changed_get_f(document_)) << "the file still holds the step taken back";
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_FALSE(dc_document_changed_get_f(document_)) << "redone: what the file holds";
    std::remove(path.c_str());
}

TEST_F(EditBracketTest, BracketsDoNotNest) {
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    EXPECT_FALSE(de_dance_edit_begin_f(document_));
    EXPECT_TRUE(dtu_data_undo_save_active_f());
    // The refused begin did not add a level, so one end is enough to close the save.
    ASSERT_TRUE(de_dance_edit_end_f(document_, 61));
    EXPECT_FALSE(dtu_data_undo_save_active_f());
}

// A step that fails after changing a registered record and keys of two dancers leaves all of
// them as they were, the error pending and Undo disabled.
TEST_F(EditBracketTest, AFailedStepIsRolledBack) {
    DT_DATA_HNDL a = dancer_with_keys({5, 12, 30});
    DT_DATA_HNDL b = dancer_with_keys({3, 14});
    const int32_t frames = dn_dance_number_of_frames_get_f(document_);
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document_);
    // The frame count is set without a stamp, so its record has to be kept by hand before the
    // change. The key edits below are given the stamp instead.
    ASSERT_TRUE(dtu_data_undo_add_f(root, dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCE_INFO)));
    ASSERT_TRUE(dtu_data_undo_add_f(root, dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCE_INFO))); // twice
    dn_dance_number_of_frames_set(document_, frames + 50);
    DT_SELECTION_TYPE range = {10, 20, 0, 0};
    ky_key_frame_selection_delete(a, stamp, &range, nullptr);
    DT_SELECTION_TYPE caret = {10, 10, 0, 0};
    ky_key_frame_selection_insert_e(b, stamp, &caret, 4, nullptr);
    // The edits themselves ran; it is this reported error that makes the end call answer false and
    // restore both dancers and the frame count.
    em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
    EXPECT_FALSE(de_dance_edit_end_f(document_, 61));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(keys(a), (std::vector<int32_t>{5, 12, 30}));
    EXPECT_EQ(keys(b), (std::vector<int32_t>{3, 14}));
    EXPECT_EQ(dn_dance_number_of_frames_get_f(document_), frames);
    EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_NOTHING);
    // The failed step's stamp is still the next one, so the following command will use it.
    EXPECT_EQ(dc_document_command_stamp_next_get_f(document_), stamp);
    EXPECT_FALSE(dtu_data_undo_save_active_f());
}

TEST_F(EditBracketTest, UndoDataKeepsTheSelectionAndTheExtraRecord) {
    DT_DATA_HNDL dancer = add_dancer();
    select(dancer, 4, 9);
    DT_DATA_HNDL active = ac_data_active_create_f();
    ASSERT_TRUE(active);
    // The extra record is kept only together with a selection, so without one both getters answer
    // null.
    de_dance_edit_undo_data_set(document_, nullptr, active); // no selection: no extra either
    EXPECT_FALSE(de_dance_edit_undo_selection_get_f(document_));
    EXPECT_FALSE(de_dance_edit_undo_data_active_array_get_f(document_));
    de_dance_edit_undo_data_set(document_, selection_, active);
    EXPECT_TRUE(dn_dance_selection_equal_f(de_dance_edit_undo_selection_get_f(document_), selection_));
    EXPECT_TRUE(de_dance_edit_undo_data_active_array_get_f(document_));
    dt_data_dispose(active);
}

TEST_F(EditBracketTest, UndoableMakeAdvancesTheStampOnlyWithAllDancersPresent) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 12});
    select(dancer, 10, 20);
    const int32_t last = dc_document_command_stamp_last_get_f(document_);
    // Prepares undo for the selection without editing, so the keys stay as they were while the
    // stamp moves on by one.
    ASSERT_FALSE(de_dance_selection_undoable_make_e(document_, selection_, nullptr));
    EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), last + 1);
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{5, 12}));
    const int32_t other = 99;
    // Document 99 has no data, so the selected dancer cannot be found there and the call must
    // return an error. The error is reset afterwards to keep it from reaching later tests.
    dc_document_data_hndl_set(other, nullptr);
    EXPECT_TRUE(de_dance_selection_undoable_make_e(other, selection_, nullptr));
    em_error_reset();
}

} // namespace
