// The skeleton edit dialog on a dancer of the built-in human figure: Edit Skeleton from a stage
// window, undo steps, Cancel, and the joint edits with their mirror mode and ranges.
#include <cmath>
#include <string>

#include "core/memory_manager.h"
#include "dance/dance_selection.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data_file.h"
#include "edit_motion/edit_bracket.h"
#include "figure_drawing/joint_selection_view.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "joint_map_window/skeleton_edit_dialog_install.h"
#include "joint_map_window/skeleton_edit_figure_view.h"
#include "platform/dialog_script.h"
#include "render/surface_attributes.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "stage/stage_fixture.h"
#include "view_framework/joint_selection_combo_box.h"
#include "view_framework/numeric_edits.h"

namespace {

// Writes a record to a memory handle as it would be saved and returns the bytes, so two states can
// be compared with ==. The length comes from the handle's size, so zero bytes inside the data are
// kept. A failed write marks the test as failed, but the function still returns whatever the
// handle holds.
std::string image_of(DT_DATA_HNDL record) {
    Handle image = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, image));
    std::string bytes(*image, *image + mm_handle_size_get_f(image));
    mm_handle_dispose(image);
    return bytes;
}

// Fixture that works the dialog without its modal loop: open creates it on a dancer, joint_select
// picks a joint, enter and press send the messages that typing and clicking would, and offset_of
// and shown read back the figure and the fields. The tests share dancer_, dialog_ and skeleton_,
// which open sets, so the helpers that use the dialog need open first.
class SkeletonEditDialog : public StageTest {
protected:
    void TearDown() override {
        // The window id is looked up before dialog_ is used, so a dialog that is already gone is
        // never called through its old pointer. Tests that close the dialog and don't open another
        // set dialog_ to nullptr.
        if (dialog_ && vw_view_window_obj_get_f(dialog_id_) == dialog_) dialog_->close(false);
        StageTest::TearDown();
    }
    // The dialog on a new dancer of the human figure.
    void open(DT_DATA_HNDL dancer = nullptr) {
        // A failed ASSERT returns from open only, not from the test that called it. The order
        // matters: the dialog's id and skeleton are read only once the dialog is known to exist.
        dancer_ = dancer ? dancer : dancer_add();
        ASSERT_TRUE(dancer_);
        dialog_ = sew_skeleton_edit_window_class::create_f(document_, dancer_, nullptr);
        ASSERT_NE(dialog_, nullptr);
        dialog_id_ = dialog_->id_get_f();
        skeleton_ = dialog_->skeleton_get_f();
        ASSERT_TRUE(skeleton_);
    }
    // A dancer with a copy of the human figure of its own, under the creator.
    DT_DATA_HNDL own_figure_dancer(int32_t creator) {
        DT_DATA_HNDL dancer = dancer_add();
        // A true duplicate, even where the dancer only refers to a shared figure, so the new
        // creator and later edits don't reach the figure other dancers use.
        SK_SKELETON_HNDL figure = dt_data_duplicate_even_if_reference_f(dr_dancer_skeleton_get_f(dancer));
        sk_skeleton_model_creator_set(figure, creator);
        // The double negative expects the call to return true. Passing nullptr takes away the
        // dancer's link to a figure file, so the copy inserted next is the only figure it has.
        EXPECT_FALSE(ky_keyframe_skeleton_file_set_f(dancer, nullptr) == false);
        EXPECT_FALSE(dt_data_element_hndl_insert_e(dancer, figure, 0));
        return dancer;
    }
    int16_t joint(const char* name) { return skj_joint_id_get_by_name_f(skeleton_, name); }
    // The view's selection is set first, then the dialog is told with the view as the source, so
    // both agree on the joint before a field is typed into.
    void joint_select(int16_t j) {
        dialog_->skeleton_view_get_f()->joint_selected_set(j);
        dialog_->joint_change(j, dialog_->skeleton_view_get_f());
    }
    // Types into a field and sends its message, as typing does.
    void enter(int16_t item, float value) {
        // Three decimals, so a typed value can differ from the one asked for by up to 0.0005.
        // Checks against typed values therefore allow 1e-3 where the number isn't a round one.
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        dialog_->item_string_set_e(item, text);
        press(item);
    }
    bool visible(int16_t item) { return dialog_->child_find_f(item)->visable_get_f(); }
    // Sends the control's message to the dialog directly, with no mouse or key event. Changing a
    // field's text alone edits nothing; the figure changes when this message arrives.
    void press(int16_t item) { dialog_->child_find_f(item)->parent_message_send_f(0, 0); }
    float shown(int16_t item) {
        float v = 0.0f;
        EXPECT_TRUE(dialog_->item_float_get_f(item, &v)) << item;
        return v;
    }
    // Multiplies the stored offset by the dialog's scale, which gives the units the fields show,
    // so results compare directly with typed values.
    coord3 offset_of(int16_t j) {
        coord3 o{};
        skj_joint_offset_get_e(skeleton_, j, &o);
        const float s = dialog_->scale_get_f();
        return {o.x * s, o.y * s, o.z * s};
    }

    DT_DATA_HNDL dancer_{};
    sew_skeleton_edit_window_class* dialog_ = nullptr;
    int32_t dialog_id_ = -1;
    SK_SKELETON_HNDL skeleton_{};
};

TEST_F(SkeletonEditDialog, EditSkeletonRunsOnTheSelectedDancerAndOkRecalculatesItsHeight) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(dancer);
    // The enable phase answers 0 or 1 by whether a dancer is selected. A phase the command doesn't
    // know, such as 2 below, must come back as not handled.
    EXPECT_EQ(drc_command_function_edit_skeleton_f(SEW_COMMAND, 0, window_, CM_PHASE_ENABLE), 0)
        << "no dancer selected";
    select(dancer, 0, 1);
    EXPECT_EQ(drc_command_function_edit_skeleton_f(SEW_COMMAND, 0, window_, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(drc_command_function_edit_skeleton_f(SEW_COMMAND, 0, window_, 2), CM_PHASE_NOT_HANDLED);

    // Cancel: the dancer keeps the figure's file and no copy of its own.
    SK_SKELETON_HNDL shared = dr_dancer_skeleton_get_f(dancer);
    FM_FILE_IDENTIFIER_TYPE file_before{}, file_after{};
    const bool linked = ky_keyframe_skeleton_file_identifier_get_f(dancer, &file_before);
    const int32_t elements = dt_data_element_count_get_f(dancer);
    // The key is queued before the command runs, because the command returns only when the dialog
    // has ended; nothing after the call could answer it. The same holds for return_key further
    // down.
    escape_key();
    EXPECT_EQ(cm_command_do_f(SEW_COMMAND, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(dr_dancer_skeleton_get_f(dancer), shared);
    EXPECT_EQ(dt_data_element_count_get_f(dancer), elements);
    EXPECT_EQ(ky_keyframe_skeleton_file_identifier_get_f(dancer, &file_after), linked) << "the file link is back";
    EXPECT_STREQ(file_after.name, file_before.name);
    EXPECT_FALSE(em_error_occurred_f());

    // OK: the dancer has its own skeleton, and its height follows the figure's legs.
    const std::string before_ok = image_of(dancer);
    // Height and image are taken before the shins are changed. Editing the shared figure's offsets
    // directly doesn't update the dancer's stored height, so the growth checked below comes from
    // OK.
    const float height = dr_dancer_height_get_f(dancer);
    for (const char* name : {"Left Shin", "Right Shin"}) {
        const int16_t j = skj_joint_id_get_by_name_f(shared, name);
        coord3 o{};
        skj_joint_offset_get_e(shared, j, &o);
        // Only the shins grow by 1.2, so the whole figure grows by much less than 20 percent. That
        // is why the check below asks for just over 2 percent.
        o.y *= 1.2f;
        skj_joint_offset_set_e(shared, j, &o);
    }
    return_key();
    EXPECT_EQ(cm_command_do_f(SEW_COMMAND, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_NE(dr_dancer_skeleton_get_f(dancer), shared);
    EXPECT_GT(dr_dancer_height_get_f(dancer), height * 1.02f);
    EXPECT_TRUE(dc_document_changed_get_f(document_));

    // Undo gives back the dancer as it was, Redo as OK left it: its own figure first, not last.
    const std::string after_ok = image_of(dancer);
    // The position counts because the images are compared byte for byte: a skeleton put back as
    // the last element would hold the same data but give a different image.
    ASSERT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(dancer, 0)), DT_DATA_KIND_SKELETON);
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(image_of(dancer), before_ok);
    // There is one undo level, and undoing twice redoes: the first call restores before_ok, the
    // second brings back after_ok.
    ASSERT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(dancer, 0)), DT_DATA_KIND_SKELETON);
    EXPECT_EQ(image_of(dancer), after_ok);
}

// An undo step is keyed by item and joint together. Repeated edits with the same pair join the
// open step; a change of either one starts a new step from the figure as it then stands.
TEST_F(SkeletonEditDialog, EditsThroughOneItemOnOneJointUndoTogether) {
    open();
    const int16_t shin = joint("Left Shin"), thigh = joint("Left Thigh");
    joint_select(shin);
    const coord3 start = offset_of(shin);
    // With a start of -0.40, say, the fields get -0.45 and then -0.50. One undo must give -0.40; a
    // result of -0.45 would mean each message had made its own step.
    enter(SEW_ITEM_OFFSET_Y, start.y - 0.05f);
    enter(SEW_ITEM_OFFSET_Y, start.y - 0.10f);
    const coord3 after_y = offset_of(shin);
    EXPECT_NEAR(after_y.y, start.y - 0.10f, 1e-3f);
    // Undo takes back both edits of the one item at once.
    press(SEW_ITEM_UNDO);
    // Undo restores the stored value and not the rounded text, so the figure is held to 1e-4 while
    // the field, which shows fewer digits, gets 1e-3.
    EXPECT_NEAR(offset_of(shin).y, start.y, 1e-4f);
    EXPECT_NEAR(shown(SEW_ITEM_OFFSET_Y), start.y, 1e-3f) << "the fields follow";
    // A second undo redoes.
    press(SEW_ITEM_UNDO);
    EXPECT_NEAR(offset_of(shin).y, after_y.y, 1e-4f);

    // Another item starts a new step: undo then restores only what was before it.
    enter(SEW_ITEM_OFFSET_Z, start.z + 0.05f);
    press(SEW_ITEM_UNDO);
    EXPECT_NEAR(offset_of(shin).z, start.z, 1e-4f);
    // The redo above left y at its edited value, and that is the state the z step started from.
    // Undoing z must therefore keep y edited.
    EXPECT_NEAR(offset_of(shin).y, after_y.y, 1e-4f);

    // So does the same item on another joint.
    joint_select(thigh);
    const coord3 thigh_start = offset_of(thigh);
    enter(SEW_ITEM_OFFSET_Z, thigh_start.z + 0.05f);
    press(SEW_ITEM_UNDO);
    EXPECT_NEAR(offset_of(thigh).z, thigh_start.z, 1e-4f);
    EXPECT_NEAR(offset_of(shin).y, after_y.y, 1e-4f) << "the shin's edits stay";
}

TEST_F(SkeletonEditDialog, CancelLeavesTheSkeletonByteForByte) {
    DT_DATA_HNDL dancer = own_figure_dancer(SK_MODEL_CREATOR_HUMAN);
    const std::string before = image_of(dr_dancer_skeleton_get_f(dancer));
    open(dancer);
    joint_select(joint("Left Thigh"));
    // Three different items make three undo steps, so taking back the last step would not be
    // enough: Cancel has to return to the figure as it was when the dialog opened.
    enter(SEW_ITEM_UNIFORM, 1.5f);
    enter(SEW_ITEM_OFFSET_X, 0.2f);
    dialog_->item_string_set_e(SEW_ITEM_NAME, "Thigh L");
    press(SEW_ITEM_NAME);
    // Proves that the edits really changed the bytes; without it the final comparison would also
    // pass if typing had done nothing.
    ASSERT_FALSE(image_of(skeleton_) == before);
    escape_key();
    // modal_handle_f takes the queued Escape and reports the Cancel item but leaves the dialog
    // open. close(false) is what puts the figure back. The handle must stay the same too, since
    // the dancer's own figure is edited in place.
    EXPECT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    dialog_->close(false);
    dialog_ = nullptr;
    EXPECT_EQ(dr_dancer_skeleton_get_f(dancer_), skeleton_);
    EXPECT_TRUE(image_of(skeleton_) == before) << "the skeleton changed";
}

// The dialog's Undo copies the figure back from its copy: what the figure keeps out of files (its
// working records) stays out after Undo and OK.
TEST_F(SkeletonEditDialog, UndoInTheDialogKeepsOutOfFilesWhatTheFigureKeepsOut) {
    DT_DATA_HNDL dancer = own_figure_dancer(SK_MODEL_CREATOR_HUMAN);
    // The record goes into the dancer's own figure, the one the dialog edits, and is then marked
    // memory only. The edit and undo below force the figure to be copied back, which is where that
    // mark could get lost.
    DT_DATA_HNDL working = dt_data_element_add_without_template_f(
        dr_dancer_skeleton_get_f(dancer), -1, fourcc("TWRK"), DT_DATA_SMALL_HEADER_SIZE, 8, DT_ELEMENT_KIND_GENERIC);
    ASSERT_TRUE(working);
    dt_data_memory_only_set(working, 1);
    open(dancer);
    joint_select(joint("Left Thigh"));
    enter(SEW_ITEM_OFFSET_X, 0.2f);
    press(SEW_ITEM_UNDO);
    ASSERT_FALSE(em_error_occurred_f());
    dialog_->close(true);
    dialog_ = nullptr;
    SK_SKELETON_HNDL figure = dr_dancer_skeleton_get_f(dancer);
    // Two separate checks: the record must still exist with its mark, and the written image must
    // not contain it. The second alone would also pass if undo had dropped the record.
    EXPECT_TRUE(dt_data_memory_only_get_f(dt_data_field_hndl_get_f(figure, fourcc("TWRK"))));
    EXPECT_EQ(image_of(figure).find("TWRK"), std::string::npos) << "the working record is saved";
}

TEST_F(SkeletonEditDialog, AParentBelowTheJointIsRefusedAndTheListKeepsTheOldParent) {
    open();
    const int16_t thigh = joint("Left Thigh"), foot = joint("Left Foot");
    int16_t parent = -1;
    skj_joint_parent_get_e(skeleton_, thigh, &parent);
    joint_select(thigh);
    auto* list = dynamic_cast<jsc_joint_selection_combo_box_class*>(dialog_->child_find_f(SEW_ITEM_PARENT));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->joint_selected_get_f(), parent);
    // Covers both refused cases: the thigh as its own parent, and the foot, which hangs below the
    // thigh by way of the shin.
    for (int16_t below : {thigh, foot}) {
        list->joint_selected_set(below);
        press(SEW_ITEM_PARENT);
        char message[256] = {};
        em_error_message_get(message, sizeof message);
        EXPECT_STREQ(message, "Can't make joint the parent of itself or one of its descendents");
        // Clears the message so that the second pass checks its own error and not the one left
        // from the first.
        em_error_reset();
        EXPECT_EQ(list->joint_selected_get_f(), parent);
        int16_t now = -1;
        skj_joint_parent_get_e(skeleton_, thigh, &now);
        EXPECT_EQ(now, parent);
    }
}

TEST_F(SkeletonEditDialog, MirrorModeGivesTheTwinTheMirroredOffsetAndTheSameScale) {
    open();
    const int16_t left = joint("Left Forearm"), right = joint("Right Forearm");
    // The test relies on the figure pairing the two forearms; mirror mode finds the joint to
    // change through this pairing.
    ASSERT_EQ(skj_joint_mirror_get_f(skeleton_, left), right);
    dialog_->item_value_set_e(SEW_ITEM_MIRROR, 1);
    joint_select(left);
    // x and y are only put in their fields, with no message. The message sent for z makes the
    // dialog read all three, so one edit carries the whole offset. The scale fields below work the
    // same way.
    dialog_->item_float_set_e(SEW_ITEM_OFFSET_X, 0.1f, 3);
    dialog_->item_float_set_e(SEW_ITEM_OFFSET_Y, 0.2f, 3);
    enter(SEW_ITEM_OFFSET_Z, 0.3f);
    const coord3 l = offset_of(left), r = offset_of(right);
    EXPECT_NEAR(l.x, 0.1f, 1e-4f);
    // Mirroring negates x only: 0.1 on the left gives -0.1 on the right, while y and z are copied.
    // Scales have no side, so the twin gets them unchanged.
    EXPECT_NEAR(r.x, -0.1f, 1e-4f);
    EXPECT_NEAR(r.y, 0.2f, 1e-4f);
    EXPECT_NEAR(r.z, 0.3f, 1e-4f);
    dialog_->item_float_set_e(SEW_ITEM_SCALE_X, 1.25f, 3);
    enter(SEW_ITEM_SCALE_Y, 0.8f);
    coord3 twin{};
    float uniform = 0.0f;
    ASSERT_TRUE(skj_joint_scale_get_f(skeleton_, right, &twin));
    skj_joint_uniform_scale_get_f(skeleton_, right, &uniform);
    EXPECT_FLOAT_EQ(twin.x, 1.25f);
    EXPECT_FLOAT_EQ(twin.y, 0.8f);
    EXPECT_FLOAT_EQ(twin.z, 1.0f);
    EXPECT_FLOAT_EQ(uniform, 1.0f);
}

TEST_F(SkeletonEditDialog, LengthRangesAndLengthsWithoutGeometry) {
    open();
    const int16_t toes = joint("Left Toes");
    // A bone shorter than a centimetre: its range starts at its own length.
    O3_OBJECT_3D_HNDL reference_part = skj_joint_object_3d_get_f(dialog_->original_skeleton_get_f(), toes);
    ASSERT_TRUE(reference_part);
    const coord3 tiny{0.01f, 0.01f, 0.01f};
    // The part is shrunk in the original copy, not in the edited skeleton, because the length
    // range is taken from the original. It happens before the selection, which is when the field
    // gets its range.
    o3_part_object_scale(reference_part, &tiny);
    joint_select(toes);
    auto* field = dynamic_cast<fte_float_edit_view_class*>(dialog_->child_find_f(SEW_ITEM_LENGTH));
    ASSERT_NE(field, nullptr);
    const float own =
        skj_joint_length_from_geometry_get_f(dialog_->original_skeleton_get_f(), toes) * dialog_->scale_get_f();
    ASSERT_LT(own, 0.01f);
    // The minimum is the smaller of 0.01 and the bone's own length, the maximum three times that
    // length. A bone of 0.002 gets 0.002 to 0.006; with a fixed minimum of 0.01 its own length
    // would fall outside the range.
    EXPECT_FLOAT_EQ(field->float_min_get_f(), own);
    EXPECT_FLOAT_EQ(field->float_max_get_f(), 3.0f * own);
    // A longer bone starts at a centimetre.
    const int16_t thigh = joint("Left Thigh");
    joint_select(thigh);
    EXPECT_FLOAT_EQ(field->float_min_get_f(), 0.01f);

    // A joint without geometry keeps everything when a length is typed.
    skj_joint_object_3d_set_e(skeleton_, thigh, O3_OBJECT_3D_HNDL());
    // Taken after the part is removed, so the comparison covers only the length change.
    // length_change_f is called directly because its false return is part of what is checked.
    const std::string before = image_of(skeleton_);
    dialog_->item_string_set_e(SEW_ITEM_LENGTH, "0.300");
    EXPECT_FALSE(dialog_->length_change_f(SEW_ITEM_LENGTH));
    EXPECT_TRUE(image_of(skeleton_) == before);
}

TEST_F(SkeletonEditDialog, WithNothingSelectedOnlyTheJointListIsEnabled) {
    open();
    EXPECT_EQ(dialog_->joint_selected_get_f(), -1);
    for (int16_t item : {SEW_ITEM_NAME, SEW_ITEM_LENGTH, SEW_ITEM_UNIFORM, SEW_ITEM_OFFSET_X, SEW_ITEM_PARENT})
        EXPECT_FALSE(dialog_->item_is_enabled_f(item)) << item;
    // Each numeric field's arrows have the field's item number plus SEW_ARROWS, and must be
    // enabled and disabled together with the field.
    EXPECT_FALSE(dialog_->item_is_enabled_f(SEW_ARROWS + SEW_ITEM_LENGTH));
    EXPECT_TRUE(dialog_->item_is_enabled_f(SEW_ITEM_JOINT_LIST));
    joint_select(joint("Head"));
    EXPECT_TRUE(dialog_->item_is_enabled_f(SEW_ITEM_LENGTH));
    EXPECT_TRUE(dialog_->item_is_enabled_f(SEW_ARROWS + SEW_ITEM_LENGTH));
}

TEST_F(SkeletonEditDialog, TheInternalNameShowsOnlyForTheBuiltInHumanFigure) {
    open();
    EXPECT_TRUE(visible(SEW_ITEM_INTERNAL_NAME));
    EXPECT_TRUE(visible(SEW_ITEM_INTERNAL_LABEL));
    // The first dialog is closed here because open overwrites dialog_, and TearDown closes only
    // the dialog that dialog_ points to.
    dialog_->close(false);
    // The same figure with another creator, so the difference in what is shown comes from the
    // creator alone. The check below confirms that it no longer counts as the built-in figure.
    DT_DATA_HNDL other = own_figure_dancer(fourcc("TEST"));
    ASSERT_FALSE(hms_human_skeleton_check_f(dr_dancer_skeleton_get_f(other)));
    open(other);
    EXPECT_FALSE(visible(SEW_ITEM_INTERNAL_NAME));
    EXPECT_FALSE(visible(SEW_ITEM_INTERNAL_LABEL));
}

TEST_F(SkeletonEditDialog, AChosenReferenceMeshIsSeeThroughAtTheOrigin) {
    open();
    const std::string path = std::string(ZV_RESOURCE_DIR) + "/Built-in Figures/Female.zvs";
    // The path and Return are queued before the button is pressed, since the press doesn't return
    // until the file dialog has been answered.
    text_type(path);
    return_key();
    press(SEW_ITEM_MESH_CHOOSE);
    char message[256] = {};
    em_error_message_get(message, sizeof message);
    ASSERT_FALSE(em_error_occurred_f()) << message;
    // The reference mesh is kept as a dancer record inside the edited skeleton. Remove must delete
    // that record, not just hide the mesh.
    DT_DATA_HNDL mesh = dt_data_field_hndl_get_f(skeleton_, DT_DATA_KIND_DANCER);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(dialog_->item_value_get_f(SEW_ITEM_MESH_SHOW), 1);
    EXPECT_TRUE(dialog_->preview_get_f()->mesh_visable_get_f());
    for (int16_t j = 0; j < skj_joint_count_get_f(dr_dancer_skeleton_get_f(mesh)); ++j) {
        JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_from_dancer_f(mesh, j);
        ASSERT_TRUE(material) << j;
        EXPECT_FLOAT_EQ((*material)->transparency, 0.3f);
    }
    for (int16_t item : {SEW_ITEM_MESH_X, SEW_ITEM_MESH_HEIGHT, SEW_ITEM_MESH_Z}) EXPECT_FLOAT_EQ(shown(item), 0.0f);
    char name[256] = {};
    dialog_->item_string_get(SEW_ITEM_MESH_NAME, name, sizeof name);
    EXPECT_STRNE(name, "");
    press(SEW_ITEM_MESH_REMOVE);
    EXPECT_FALSE(dt_data_field_hndl_get_f(skeleton_, DT_DATA_KIND_DANCER));
}

// Zero moves the shin's rotation out of the pose and into the figure: the joint then reads as
// unrotated, yet everything below it stays where it was.
TEST_F(SkeletonEditDialog, ZeroOrientationKeepsTheLookAndRestsThePose) {
    open();
    const int16_t shin = joint("Left Shin"), foot = joint("Left Foot");
    jsv_joint_selection_view* view = dialog_->skeleton_view_get_f();
    joint_select(shin);
    quaternion bend{};
    // 0.6 radians, about 34 degrees, is enough to move the foot and toes clearly if the rotation
    // were lost instead of moved into the figure.
    qt_rotatex(&bend, 0.6f);
    view->joint_orientation_float_set(shin, &bend);
    // Where the foot and the toes lie in the figure.
    const auto points = [&](coord3 out[2]) {
        const coord3 origin{0, 0, 0};
        sjv_joint_coord_transform(view->joints_values_get_f(), foot, &origin, &out[0], 1);
        sjv_joint_coord_transform(view->joints_values_get_f(), joint("Left Toes"), &origin, &out[1], 1);
    };
    coord3 before[2]{}, after[2]{};
    points(before);
    press(SEW_ITEM_ZERO);
    quaternion rest{};
    view->joint_orientation_float_get(shin, &rest);
    // A w of 1 is the quaternion for no rotation.
    EXPECT_NEAR(rest.w, 1.0f, 1e-4f);
    points(after);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f) << i;
        EXPECT_NEAR(after[i].z, before[i].z, 1e-3f) << i;
    }
    coord3 foot_before = before[0], foot_after = after[0];
    EXPECT_GT(std::fabs(foot_before.y) + std::fabs(foot_before.z), 0.0f);
    EXPECT_NEAR(foot_after.y, foot_before.y, 1e-3f);
    quaternion zero{};
    EXPECT_TRUE(skj_joint_zero_orientation_get_f(skeleton_, shin, &zero));
}

// Adds a temporary folder for figure files and drives the Geometry button. The folder is made
// after the dialog fixture is set up and removed before it is torn down.
class SkeletonEditGeometry : public SkeletonEditDialog, public TempFolder {
protected:
    void SetUp() override {
        SkeletonEditDialog::SetUp();
        folder_make("zv-geometry");
    }
    void TearDown() override {
        folder_remove();
        SkeletonEditDialog::TearDown();
    }
    // A dance file holding one dancer whose figure is one tall box; its part's unit bounds.
    void box_dance_write(const std::string& name, UN_COORD3 bounds[2]) {
        int32_t document = -1;
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document));
        DT_DATA_HNDL box = dn_dancer_add_f(document, sk_skeleton_unlinked_create_f(1));
        ASSERT_TRUE(box);
        o3_object_unit_bounds_get(skj_joint_object_3d_get_f(dr_dancer_skeleton_get_f(box), 0), bounds);
        const FM_FILE_IDENTIFIER_TYPE target = file(name);
        EXPECT_FALSE(dc_document_save_to_file_e(document, &target));
        dc_document_dispose_f(document, false);
    }
    // Geometry… with the path typed into the open dialog (or the dialog cancelled).
    void geometry_from(const std::string& name) {
        // An empty name stands for cancelling the file dialog. Either way the keys are queued
        // before the press, which waits for them.
        if (name.empty()) {
            escape_key();
        } else {
            text_type(folder_ + "/" + name);
            return_key();
        }
        press(SEW_ITEM_GEOMETRY);
    }
};

TEST_F(SkeletonEditGeometry, GeometryTakesTheOnlyPartOfAFigureFileResetsTheJointsScaleAndUndoes) {
    UN_COORD3 box[2]{};
    box_dance_write("box.zva", box);
    write("notes.txt", "not a figure");
    open(own_figure_dancer(SK_MODEL_CREATOR_HUMAN));
    const int16_t shin = joint("Left Shin");
    joint_select(shin);
    // A scale other than 1 makes both the reset by the new part and its return on undo visible.
    enter(SEW_ITEM_UNIFORM, 1.5f);
    const std::string before = image_of(skeleton_);

    // Cancelled, or a file that holds no figure: nothing changes; the second says why.
    geometry_from("");
    EXPECT_FALSE(em_error_occurred_f());
    geometry_from("notes.txt");
    char message[256] = {};
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::string(message).find("notes.txt"), std::string::npos) << message;
    em_error_reset();
    EXPECT_TRUE(image_of(skeleton_) == before);

    // The box: a one-joint figure gives its part without asking which.
    geometry_from("box.zva");
    em_error_message_get(message, sizeof message);
    ASSERT_FALSE(em_error_occurred_f()) << message;
    // The part must go into the edited skeleton and the original copy alike, as length ranges come
    // from the original. In y both bounds must match exactly; in x only the width is compared, so
    // a sideways shift is allowed.
    for (SK_SKELETON_HNDL s : {skeleton_, dialog_->original_skeleton_get_f()}) {
        UN_COORD3 now[2]{};
        o3_object_unit_bounds_get(skj_joint_object_3d_get_f(s, shin), now);
        EXPECT_EQ(now[0].y, box[0].y);
        EXPECT_EQ(now[1].y, box[1].y);
        EXPECT_EQ(now[1].x - now[0].x, box[1].x - box[0].x);
    }
    coord3 scale{};
    float uniform = 0.0f;
    ASSERT_TRUE(skj_joint_scale_get_f(skeleton_, shin, &scale));
    skj_joint_uniform_scale_get_f(skeleton_, shin, &uniform);
    EXPECT_FLOAT_EQ(uniform, 1.0f) << "the new part is taken at its own size";
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    EXPECT_FLOAT_EQ(shown(SEW_ITEM_UNIFORM), 1.0f) << "the fields follow";
    EXPECT_NEAR(shown(SEW_ITEM_LENGTH), skj_joint_length_from_geometry_get_f(skeleton_, shin) * dialog_->scale_get_f(),
                1e-3f);
    quaternion zero{};
    // The joint may have no zero orientation at all or one without rotation; both mean the new
    // part is not turned.
    if (skj_joint_zero_orientation_get_f(skeleton_, shin, &zero)) {
        EXPECT_FLOAT_EQ(zero.w, 1.0f);
    }

    // One undo step takes the part, the reference copy's part and the scale back.
    press(SEW_ITEM_UNDO);
    for (SK_SKELETON_HNDL s : {skeleton_, dialog_->original_skeleton_get_f()}) {
        UN_COORD3 now[2]{};
        o3_object_unit_bounds_get(skj_joint_object_3d_get_f(s, shin), now);
        EXPECT_NE(now[0].y, box[0].y);
    }
    // Back to 1.5 and not to 1, because the typed scale was an earlier step of its own and the
    // geometry step began after it.
    EXPECT_NEAR(shown(SEW_ITEM_UNIFORM), 1.5f, 1e-3f);
    EXPECT_FALSE(skj_joint_zero_orientation_get_f(skeleton_, shin, &zero));
}

TEST(SkeletonEditAngles, TwistAnglesShowBetweenMinus180And180) {
    const coord3 x{1, 0, 0};
    for (const auto& [degrees, shows] :
         {std::pair{90.0f, 90.0f}, {270.0f, -90.0f}, {-270.0f, 90.0f}, {179.0f, 179.0f}}) {
        quaternion q{};
        // 57.29577951 is the number of degrees in a radian. At 270 degrees the half angle is 135,
        // so w is negative and doubling the half angle gives 270; the result must be wrapped by
        // 360 to -90. Likewise -270 becomes 90, while 179 is in range and stays.
        qt_rotatex(&q, degrees / 57.29577951f);
        EXPECT_NEAR(sew_twist_angle_get_f(q, x), shows, 1e-2f) << degrees;
    }
}

} // namespace
