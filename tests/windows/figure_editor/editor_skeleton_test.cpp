// Dancer > Edit Skeleton… run from a figure editor: the editor's posing view holds the dancer's
// figure while the dialog gives the dancer a skeleton of its own and edits it.
#include <string>

#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "figure_editor_fixture.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "joint_map_window/skeleton_edit_dialog_install.h"
#include "platform/dialog_script.h"

namespace {

std::string editor_skeleton_image(DT_DATA_HNDL record) {
    Handle image = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, image));
    std::string bytes(*image, *image + mm_handle_size_get_f(image));
    mm_handle_dispose(image);
    return bytes;
}

class EditSkeletonFromEditor : public FigureEditorTest {
protected:
    void SetUp() override {
        FigureEditorTest::SetUp();
        dancer_ = dancer_add();
        ASSERT_TRUE(dancer_);
        shared_ = dr_dancer_skeleton_get_f(dancer_);
        ASSERT_TRUE(enter(dancer_));
        select_joints({"Left Shin"});
        // A cancelled edit drops the undo of the step before it (one level of undo): the keys
        // that step kept for it are dropped here first, so what is compared is the dance.
        de_dance_deletion_commit(document_);
        dancer_before_ = editor_skeleton_image(dancer_);
        skeleton_before_ = editor_skeleton_image(shared_);
    }
    // The shin's length as the figure's geometry gives it.
    float shin_length(SK_SKELETON_HNDL skeleton) {
        return skj_joint_length_from_geometry_get_f(skeleton, skj_joint_id_get_by_name_f(skeleton, "Left Shin"));
    }
    // The dialog opened as the command opens it, on the editor's dancer and joints; the shin
    // made 1.2 times longer through the length field.
    sew_skeleton_edit_window_class* open_and_lengthen() {
        auto* dialog = sew_skeleton_edit_window_class::create_f(document_, dancer_, fev()->joints_selection_get_f());
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        EXPECT_EQ(dialog->joint_selected_get_f(), joint("Left Shin"));
        float length = 0.0f;
        EXPECT_TRUE(dialog->item_float_get_f(SEW_ITEM_LENGTH, &length));
        dialog->item_float_set_e(SEW_ITEM_LENGTH, length * 1.2f, 3);
        dialog->child_find_f(SEW_ITEM_LENGTH)->parent_message_send_f(0, 0);
        EXPECT_GT(shin_length(dialog->skeleton_get_f()), shin_length(shared_) * 1.1f);
        return dialog;
    }
    // Everything as before the command: the dancer's record and the figure byte for byte, the
    // editor on the shared figure in the dancer's pose, no error left.
    void expect_as_before() {
        EXPECT_FALSE(em_error_occurred_f());
        EXPECT_EQ(dr_dancer_skeleton_get_f(dancer_), shared_);
        EXPECT_TRUE(editor_skeleton_image(dancer_) == dancer_before_) << "the dancer changed";
        EXPECT_TRUE(editor_skeleton_image(shared_) == skeleton_before_) << "the shared figure changed";
        expect_editor_follows();
    }
    void expect_editor_follows() {
        EXPECT_EQ(fev()->skeleton_get_f(), dr_dancer_skeleton_get_f(dancer_));
        SJV_VALUES_HNDL pose = pose_of(dancer_, 0);
        EXPECT_TRUE(poses_equal(fev()->joints_values_get_f(), pose));
        sjv_joints_values_dispose(pose);
    }

    DT_DATA_HNDL dancer_{};
    SK_SKELETON_HNDL shared_{};
    std::string dancer_before_, skeleton_before_;
};

TEST_F(EditSkeletonFromEditor, TheEditorsTableRunsEditSkeletonOnItsDancer) {
    EXPECT_EQ(cm_command_do_f(SEW_COMMAND, 0, editor_, CM_PHASE_ENABLE), 1);
    escape_key();
    EXPECT_EQ(cm_command_do_f(SEW_COMMAND, 0, editor_, CM_PHASE_RUN), 1);
    expect_as_before();
    return_key();
    EXPECT_EQ(cm_command_do_f(SEW_COMMAND, 0, editor_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_NE(dr_dancer_skeleton_get_f(dancer_), shared_) << "OK keeps the dancer's own figure";
    expect_editor_follows();
}

TEST_F(EditSkeletonFromEditor, CancelAfterAnEditLeavesEverythingAsItWas) {
    auto* dialog = open_and_lengthen();
    ASSERT_NE(dialog, nullptr);
    // While the dialog runs, the editor shows the figure being edited.
    EXPECT_EQ(fev()->skeleton_get_f(), dialog->skeleton_get_f());
    dialog->close(false);
    expect_as_before();
}

TEST_F(EditSkeletonFromEditor, OkIsOneUndoStepThatTheEditorFollows) {
    const float height = dr_dancer_height_get_f(dancer_);
    auto* dialog = open_and_lengthen();
    ASSERT_NE(dialog, nullptr);
    dialog->close(true);
    EXPECT_FALSE(em_error_occurred_f());
    SK_SKELETON_HNDL own = dr_dancer_skeleton_get_f(dancer_);
    EXPECT_NE(own, shared_);
    EXPECT_GT(shin_length(own), shin_length(shared_) * 1.1f);
    EXPECT_GT(dr_dancer_height_get_f(dancer_), height) << "OK recalculates the height";
    expect_editor_follows();
    EXPECT_EQ(dc_document_command_get_f(document_), SEW_COMMAND);

    // Undo from the editor's own Edit menu takes the whole edit back, the editor with it.
    EXPECT_EQ(cm_command_do_f(12, 0, editor_, CM_PHASE_RUN), 1);
    expect_as_before();
    // And redo brings it again.
    EXPECT_EQ(cm_command_do_f(12, 0, editor_, CM_PHASE_RUN), 1);
    EXPECT_GT(shin_length(dr_dancer_skeleton_get_f(dancer_)), shin_length(shared_) * 1.1f);
    expect_editor_follows();
}

} // namespace
