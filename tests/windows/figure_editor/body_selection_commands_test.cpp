// The figure editor's commands on its selected joints, run through the command tables with the
// editor in front: Assume and Paste give the selected joints a pose (a stance, the clipboard's
// first body key), Paste Special their copied joint colours, Replace Body Parts the copied
// figure's parts; each is one Undo step.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dance/stance_palette.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_windows.h"
#include "edit_motion/geometry_edits.h"
#include "dance_commands/mirror_dialog.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/mirror.h"
#include "dance_commands/thin_dialog.h"
#include "figure_editor/body_commands.h"
#include "figure_editor_fixture.h"
#include "host/events/events.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "platform/dialog_script.h"
#include "platform/menu.h"
#include "platform/text_edit.h"
#include "stage/stage_window.h"
#include "support/temporary_folder.h"
#include "view_framework/numeric_edits.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/object_3d.h"
#include "support/file_identifier.h"
#include "support/record_image.h"

namespace {

constexpr std::initializer_list<const char*> kArms = {"Right Upper Arm", "Right Forearm", "Right Hand",
                                                      "Left Upper Arm",  "Left Forearm",  "Left Hand"};

class BodySelectionCommands : public FigureEditorTest {
protected:
    void SetUp() override {
        FigureEditorTest::SetUp();
        dancer_ = dancer_add();
        ASSERT_TRUE(dancer_);
        rest_ = pose_of(dancer_, 0);
        ASSERT_TRUE(rest_);
    }
    void TearDown() override {
        sjv_joints_values_dispose(rest_);
        dnc_dance_clipboard_dispose();
        FigureEditorTest::TearDown();
    }
    // The rest pose with the named joints turned 100 degrees about x and z: arms up, legs bent.
    SJV_VALUES_HNDL turned(std::initializer_list<const char*> names) const {
        SJV_VALUES_HNDL pose = sjv_joints_values_duplicate_f(rest_);
        const SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(pose);
        for (const char* name : names) {
            const quaternion q{0.6428f, {0.5417f, 0.0f, -0.5417f}};
            sjv_joint_orientation_float_set(pose, skj_joint_id_get_by_name_f(skeleton, name), &q);
        }
        return pose;
    }
    // The pose as the dancer's body key at the frame, a step of its own.
    void key(DT_DATA_HNDL dancer, int32_t frame, SJV_VALUES_HNDL pose) {
        DT_DATA_HNDL s = dn_dance_selection_create_f();
        ASSERT_FALSE(dn_dance_selection_set_e(s, dr_dancer_id_get_f(dancer), frame, frame + 1));
        ASSERT_FALSE(dn_dance_frame_assume_e(document_, 0, s, true, pose, nullptr, nullptr));
        dn_dance_selection_dispose(s);
    }
    // Edit > Copy of the dancer at the frame, from the stage.
    void copy(DT_DATA_HNDL dancer, int32_t frame) {
        select(dancer, frame, frame + 1);
        ASSERT_EQ(dn_command_function_dance_copy(DNC_COMMAND_COPY, 0, window_, CM_PHASE_RUN), 1);
        ASSERT_TRUE(dnc_dance_clipboard_get_f());
    }
    // The editor's joint selection as a new selection, and its complement.
    JTS_SELECTION_HNDL selected(bool complement = false) const {
        JTS_SELECTION_HNDL s = jts_joint_selection_create_f(fev()->skeleton_get_f());
        JTS_SELECTION_HNDL shown = fev()->joints_selection_get_f();
        for (int16_t j = 0; j < skj_joint_count_get_f(fev()->skeleton_get_f()); ++j)
            jts_joint_selection_set(s, j, jts_joint_selection_get_f(shown, j) != complement);
        return s;
    }
    static bool equal_on(SJV_VALUES_HNDL a, SJV_VALUES_HNDL b, JTS_SELECTION_HNDL on) {
        const bool equal = a && b && sjv_joints_values_equal_f(a, b, on);
        jts_joint_selection_dispose(on);
        return equal;
    }
    // The command run as the menus run it, the tables enabled for the editor in front.
    static uint8_t command(int16_t number, intptr_t parameter = 0) {
        cm_commands_enable_handle();
        return cm_command_do_f(number, parameter, -1, CM_PHASE_RUN);
    }
    static std::vector<char> part_image(SK_SKELETON_HNDL skeleton, int16_t joint) {
        return record_image(skj_joint_object_3d_get_f(skeleton, joint).as<DT_DATA_HEADER_TYPE_STRUCT>());
    }

    DT_DATA_HNDL dancer_{};
    SJV_VALUES_HNDL rest_{};
};

TEST_F(BodySelectionCommands, AssumeAndPasteGiveTheSelectedJointsThePoseAndOneUndoTakesItBack) {
    // Frame 0 holds arms up and a bent leg; it is copied and made a stance. Frame 10 rests.
    SJV_VALUES_HNDL raised = turned({"Right Upper Arm", "Left Upper Arm", "Left Thigh"});
    key(dancer_, 0, raised);
    key(dancer_, 10, rest_);
    copy(dancer_, 0);
    const int32_t palette = sn_stance_create_from_dancer_f(dancer_);
    ASSERT_NE(palette, -1);
    de_dance_edit_add_to_palette(document_, palette, selection(), false);
    (*sn_stance_palette_info_hndl_get_f(palette))->selected_stance = 0;
    SJV_VALUES_HNDL copied = pose_of(dancer_, 0);

    struct command_case {
        int16_t command;
        intptr_t parameter;
    };
    for (const command_case& c :
         {command_case{DNC_COMMAND_PASTE, 0}, command_case{DNC_COMMAND_ASSUME, reinterpret_cast<intptr_t>(&palette)}}) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(enter(dancer_, 10));
        select_joints(kArms);
        EXPECT_EQ(command(c.command, c.parameter), 1);
        ASSERT_FALSE(em_error_occurred_f());
        EXPECT_EQ(dc_document_command_get_f(document_), c.command);
        SJV_VALUES_HNDL after = pose_of(dancer_, 10);
        EXPECT_TRUE(equal_on(after, copied, selected())) << "the arms are raised";
        EXPECT_TRUE(equal_on(after, rest_, selected(true))) << "the legs keep their rest";
        EXPECT_FALSE(poses_equal(after, copied)) << "the bent leg was not taken";
        EXPECT_TRUE(poses_equal(after, fev()->joints_values_get_f())) << "the editor shows the pose";
        sjv_joints_values_dispose(after);

        EXPECT_EQ(command(DNC_COMMAND_UNDO), 1);
        SJV_VALUES_HNDL undone = pose_of(dancer_, 10);
        EXPECT_TRUE(poses_equal(undone, rest_));
        EXPECT_TRUE(poses_equal(undone, fev()->joints_values_get_f()));
        sjv_joints_values_dispose(undone);
        vw_view_window_close_f(editor_, false);
    }
    for (SJV_VALUES_HNDL v : {raised, copied}) sjv_joints_values_dispose(v);
}

// While a field has the editor's keys (an angle just typed there), Select All, Copy and Paste
// act on its text; once the keys leave it, on the pose. A copy never takes one joint for the body.
TEST_F(BodySelectionCommands, SelectAllCopyAndPasteActOnTheTypedTextElseOnThePose) {
    copy(dancer_, 0); // a pose copied before: the text copied later stands in its place
    ASSERT_TRUE(enter(dancer_, 0));
    select_joints({"Right Forearm"});
    const int16_t forearm = joint("Right Forearm");
    auto x_angle = [&] {
        quaternion q{};
        fev()->joint_orientation_float_get(forearm, &q);
        float angles[3] = {};
        few_figure_editor_window::twist_angles_get(q, angles);
        return angles[0];
    };
    fte_float_edit_view_class* field = child<aew_axis_edit_widget>(FEW_ITEM_X_AXIS)->field_get_f();
    ASSERT_TRUE(field->keyboard_focus_set_f());
    auto type = [&](const char* keys) {
        for (const char* c = keys; *c; ++c) ASSERT_TRUE(field->key(uint8_t(*c), 0, 0, int32_t(hs_ticks_f())));
    };
    field->string_set_e("");
    type("45");
    ASSERT_EQ(vw_view_window_text_field_get_f(editor_), field) << "the field keeps the keys";
    ASSERT_NEAR(x_angle(), 45.0f, 0.2f);

    // Ctrl+A, which the field takes ahead of the menus: Copy comes on for its text.
    ASSERT_TRUE(field->key('a', 0, HE_CMD_KEY, int32_t(hs_ticks_f())));
    cm_commands_enable_handle_do();
    EXPECT_TRUE(cm_command_enable_get_f(DNC_COMMAND_COPY)) << "the menus follow the field's selection";
    EXPECT_EQ(te_text_edit_selection_size_get_f(field->edit_record_get_f()), 2) << "the field's text";
    EXPECT_EQ(fev()->joints_selected_count_f(), 1) << "the joints as they were";
    EXPECT_EQ(command(DNC_COMMAND_COPY), 1);
    EXPECT_FALSE(dnc_dance_clipboard_get_f()) << "the text, no pose";
    type("10");
    ASSERT_NEAR(x_angle(), 10.0f, 0.2f);
    EXPECT_EQ(command(SG_COMMAND_SELECT_ALL), 1);
    EXPECT_EQ(te_text_edit_selection_size_get_f(field->edit_record_get_f()), 2) << "Select All: the field's text";
    EXPECT_EQ(fev()->joints_selected_count_f(), 1);
    EXPECT_EQ(command(DNC_COMMAND_PASTE), 1);
    ASSERT_FALSE(em_error_occurred_f()) << "no pose looked for";
    char text[32] = {};
    field->string_get(text, sizeof text);
    EXPECT_STREQ(text, "45");
    EXPECT_NEAR(x_angle(), 45.0f, 0.2f) << "the pasted angle turns the joint";

    // No joint selected (a click on the figure's background): the field is off, and takes no
    // keys though they still lead to it; then the keys go to the figure itself. The whole pose.
    select_joints({});
    EXPECT_EQ(command(SG_COMMAND_SELECT_ALL), 1);
    EXPECT_GT(fev()->joints_selected_count_f(), 1) << "every joint";
    ASSERT_TRUE(fev()->keyboard_focus_set_f());
    ASSERT_EQ(vw_view_window_text_field_get_f(editor_), nullptr);
    EXPECT_EQ(command(SG_COMMAND_SELECT_ALL), 1);
    EXPECT_GT(fev()->joints_selected_count_f(), 1) << "every joint";
    EXPECT_EQ(command(DNC_COMMAND_COPY), 1);
    SJV_VALUES_HNDL copied = de_dance_edit_first_body_angles_from_scrap_f(dnc_dance_clipboard_get_f());
    SJV_VALUES_HNDL shown = pose_of(dancer_, 0);
    EXPECT_TRUE(poses_equal(copied, shown)) << "the pose on the clipboard";
    for (SJV_VALUES_HNDL v : {copied, shown}) sjv_joints_values_dispose(v);
}

TEST_F(BodySelectionCommands, PasteWithoutABodyKeyOnTheClipboardSaysSoAndChangesNothing) {
    location_set(dancer_, 5, 1.0f, 2.0f); // frame 5 holds a location key and no body key
    ASSERT_FALSE(drf_dancer_frame_is_key_f(dancer_, 5, DT_DATA_KIND_KEY_BODY_ANGLES));
    const struct {
        const char* what;
        bool location_copied;
    } cases[] = {{"an empty clipboard", false}, {"a location key alone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dnc_dance_clipboard_dispose();
        if (c.location_copied) copy(dancer_, 5);
        ASSERT_TRUE(enter(dancer_, 0));
        select_joints(kArms);
        const dt_stamp_type stamp = dc_document_command_stamp_last_get_f(document_);
        EXPECT_EQ(bc_body_command_function_paste_f(DNC_COMMAND_PASTE, 0, editor_, CM_PHASE_ENABLE), 0)
            << "Paste is off";
        EXPECT_EQ(command(DNC_COMMAND_PASTE), 0);
        ASSERT_TRUE(em_error_occurred_f());
        char message[256] = "";
        em_error_message_get(message, sizeof message);
        EXPECT_NE(std::string(message).find("no body pose"), std::string::npos) << message;
        em_error_reset();
        EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), stamp) << "no step was made";
        SJV_VALUES_HNDL after = pose_of(dancer_, 0);
        EXPECT_TRUE(poses_equal(after, rest_));
        sjv_joints_values_dispose(after);
        vw_view_window_close_f(editor_, false);
    }
}

TEST_F(BodySelectionCommands, PasteSpecialGivesTheSelectedJointsTheCopiedColoursAndUndoRestoresTheTable) {
    // Dancer B's joints each have a colour of their own; copying B takes them along.
    DT_DATA_HNDL b = dancer_add(1.0f, 0.0f);
    ASSERT_TRUE(dr_dancer_joints_color_table_get_f(b));
    const int16_t joints = skj_joint_count_get_f(dr_dancer_skeleton_get_f(b));
    for (int16_t j = 0; j < joints; ++j) {
        const gm_color_type colour{uint16_t(1000 * j), 40000, uint16_t(65535 - 1000 * j), 0};
        ASSERT_TRUE(dr_dancer_joint_color_set_f(b, j, &colour));
    }
    copy(b, 0);
    ASSERT_TRUE(dnc_dance_clipboard_joint_colors_get_f());

    ASSERT_TRUE(enter(dancer_, 0));
    select_joints(kArms);
    DT_DATA_HNDL table = dr_dancer_joints_color_table_get_f(dancer_);
    ASSERT_TRUE(table);
    const std::vector<char> before = record_image(table);
    DT_DATA_HNDL kept = dt_data_duplicate_f(table);
    // Off unless the editor shows attributes and the dancer is coloured joint by joint.
    auto asked = [&] {
        return bc_body_command_function_paste_special_f(DNC_COMMAND_PASTE_SPECIAL, 0, editor_, CM_PHASE_ENABLE);
    };
    dr_dancer_color_scheme_set(dancer_, 0);
    EXPECT_EQ(asked(), 0);
    dw_dance_window_display_with_attributes_set(editor_, true);
    EXPECT_EQ(asked(), 0);
    dr_dancer_color_scheme_set(dancer_, BC_SCHEME_JOINTS);
    EXPECT_EQ(asked(), 1);
    dw_dance_window_display_with_attributes_set(editor_, false);
    EXPECT_EQ(asked(), 0);
    dw_dance_window_display_with_attributes_set(editor_, true);

    EXPECT_EQ(command(DNC_COMMAND_PASTE_SPECIAL), 1);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_command_get_f(document_), BC_COMMAND_PARTS_CHANGED);
    JTS_SELECTION_HNDL arms = selected();
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer_);
    for (int16_t j = 0; j < joints; ++j) {
        gm_color_type mine{}, copied{}, old{};
        dr_dancer_joint_color_get_f(dancer_, j, &mine);
        dr_dancer_joint_color_get_f(b, j, &copied);
        skj_joint_color_table_entry_get(skeleton, j, kept, &old);
        const gm_color_type& expected = jts_joint_selection_get_f(arms, j) ? copied : old;
        EXPECT_EQ(std::memcmp(&mine, &expected, sizeof mine), 0) << "joint " << j;
    }
    jts_joint_selection_dispose(arms);
    dt_data_dispose(kept);

    EXPECT_EQ(command(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(record_image(dr_dancer_joints_color_table_get_f(dancer_)), before)
        << "Undo gives the table back byte for byte";
}

TEST_F(BodySelectionCommands, ReplaceBodyPartsDressesTheSelectedJointsInTheCopiedFiguresPartsAndUndoes) {
    // Dancer B stands on a copy of the figure whose forearms are twice as big.
    SK_SKELETON_HNDL own = dr_dancer_skeleton_get_f(dancer_);
    SK_SKELETON_HNDL other = dt_data_duplicate_f(own);
    ASSERT_TRUE(other);
    const coord3 twice{2.0f, 2.0f, 2.0f};
    const int16_t right = skj_joint_id_get_by_name_f(own, "Right Forearm");
    const int16_t left = skj_joint_id_get_by_name_f(own, "Left Forearm");
    for (int16_t j : {right, left}) o3_part_object_scale(skj_joint_object_3d_get_f(other, j), &twice);
    DT_DATA_HNDL b = dn_dancer_add_f(document_, other);
    ASSERT_TRUE(b);
    copy(b, 0);

    ASSERT_TRUE(enter(dancer_, 0));
    select_joints({"Right Forearm"});
    EXPECT_EQ(bc_body_command_function_part_replace_f(BC_COMMAND_PART_REPLACE, 0, editor_, CM_PHASE_ENABLE), 1);
    const std::vector<char> before = record_image(own);
    const std::vector<char> left_before = part_image(own, left);
    EXPECT_EQ(command(BC_COMMAND_PART_REPLACE), 1);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_command_get_f(document_), BC_COMMAND_PART_REPLACE);
    // The dancer shared the figure's file: it now wears a copy of its own, the others are left alone.
    SK_SKELETON_HNDL dressed = dr_dancer_skeleton_get_f(dancer_);
    ASSERT_NE(dressed, own);
    EXPECT_EQ(record_image(own), before) << "the shared figure is not changed";
    EXPECT_EQ(part_image(dressed, right), part_image(other, right)) << "the selected forearm wears B's";
    EXPECT_EQ(part_image(dressed, left), left_before) << "the other keeps its own";
    EXPECT_NE(skj_joint_object_3d_get_f(dressed, right), skj_joint_object_3d_get_f(other, right)) << "a copy";

    EXPECT_EQ(command(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(dr_dancer_skeleton_get_f(dancer_), own) << "Undo gives the dancer back the figure it shared";
    EXPECT_EQ(record_image(own), before);
}

// The two sequences of the edit sequences that found Undo and Redo of Replace Body Parts after
// Edit Skeleton… not giving the figures back. Each step runs through its command; Undo and Redo
// run from the stage with another dancer first in its selection, as a user would choose them.
class PartsAfterSkeletonEdit : public BodySelectionCommands {
protected:
    void SetUp() override {
        BodySelectionCommands::SetUp();
        other_ = dancer_add(1.0f, 0.0f);
        ASSERT_TRUE(other_);
        SJV_VALUES_HNDL up = turned({"Right Upper Arm", "Left Thigh"});
        for (DT_DATA_HNDL d : {dancer_, other_})
            for (int32_t f : {3, 6, 9, 12}) key(d, f, up);
        sjv_joints_values_dispose(up);
    }
    // Edit Skeleton… on the dancer from the stage, OK.
    void skeleton_edit(DT_DATA_HNDL dancer) {
        select(dancer, 0, 1);
        return_key();
        ASSERT_EQ(cm_command_do_f(SEW_COMMAND, 0, window_, CM_PHASE_RUN), 1);
        ASSERT_FALSE(em_error_occurred_f());
        ASSERT_EQ(dc_document_command_get_f(document_), SEW_COMMAND);
    }
    // Replace Body Parts of the arms in a figure editor of the dancer, with the parts on the clipboard.
    void parts_replace(DT_DATA_HNDL dancer) {
        ASSERT_TRUE(enter(dancer, 0));
        select_joints(kArms);
        ASSERT_EQ(command(BC_COMMAND_PART_REPLACE), 1);
        ASSERT_FALSE(em_error_occurred_f());
        ASSERT_EQ(dc_document_command_get_f(document_), BC_COMMAND_PART_REPLACE);
        vw_view_window_dispose(editor_);
        editor_ = -1;
    }
    // Undo (or Redo) chosen in the stage with dancer 0 alone selected.
    void undo() {
        select(dancer_, 0, 1);
        ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
        ASSERT_FALSE(em_error_occurred_f());
    }

    DT_DATA_HNDL other_{};
};

TEST_F(PartsAfterSkeletonEdit, ThinThinEditSkeletonThenTheOthersPartsUndoAndRedoOnlyTheOther) {
    DT_DATA_HNDL both = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(both, dr_dancer_id_get_f(dancer_), 0, 20));
    ASSERT_FALSE(dn_dance_selection_set_e(both, dr_dancer_id_get_f(other_), 0, 20));
    for (int i = 0; i < 2; ++i) {
        dn_dance_window_selection_set(window_, both);
        return_key();
        ASSERT_EQ(kft_command_function_keyframe_thin_f(TKD_COMMAND_THIN, 0, window_, CM_PHASE_RUN), 1);
    }
    dn_dance_selection_dispose(both);
    skeleton_edit(dancer_);
    copy(dancer_, 0);
    const std::vector<char> first = record_image(dancer_), second = record_image(other_);
    ASSERT_TRUE(enter(other_, 0));
    vw_view_window_dispose(editor_);
    editor_ = -1;
    const std::vector<char> human = record_image(hms_human_skeleton_get_f());

    parts_replace(other_);
    const std::vector<char> first_after = record_image(dancer_), second_after = record_image(other_);
    EXPECT_EQ(first_after, first) << "dancer 0 is not the one edited";
    EXPECT_NE(second_after, second);
    EXPECT_EQ(record_image(hms_human_skeleton_get_f()), human) << "the figure other dancers share stays as it was";

    undo();
    EXPECT_EQ(record_image(dancer_), first);
    EXPECT_EQ(record_image(other_), second);
    undo();
    EXPECT_EQ(record_image(dancer_), first_after) << "Redo leaves dancer 0 alone";
    EXPECT_EQ(record_image(other_), second_after);
}

TEST_F(PartsAfterSkeletonEdit, MirrorAssumeEditSkeletonAssumeThenItsOwnPartsUndo) {
    // The parts of a dancer whose forearms are twice as big are on the clipboard.
    SK_SKELETON_HNDL big = dt_data_duplicate_f(dr_dancer_skeleton_get_f(other_));
    ASSERT_TRUE(big);
    const coord3 twice{2.0f, 2.0f, 2.0f};
    for (const char* name : {"Right Forearm", "Left Forearm"})
        o3_part_object_scale(skj_joint_object_3d_get_f(big, skj_joint_id_get_by_name_f(big, name)), &twice);
    DT_DATA_HNDL source = dn_dancer_add_f(document_, big);
    ASSERT_TRUE(source);
    copy(source, 0);

    // Mirror as its dialog's OK runs it, over the dancer's first frames.
    select(dancer_, 0, 20);
    DT_DATA_HNDL settings = mir_mirror_directory_create_f();
    ASSERT_TRUE(settings && de_dance_edit_begin_f(document_));
    de_dance_edit_undo_data_set(document_, selection(), nullptr);
    mir_mirror_dance_e(document_, selection(), 0, settings, false);
    ASSERT_TRUE(de_dance_edit_end_f(document_, MRD_COMMAND_MIRROR));
    dt_data_dispose(settings);
    SJV_VALUES_HNDL pose = turned({"Left Forearm"});
    key(dancer_, 4, pose);
    skeleton_edit(dancer_);
    key(dancer_, 8, pose);
    sjv_joints_values_dispose(pose);
    const std::vector<char> before = record_image(dancer_);

    parts_replace(dancer_);
    const std::vector<char> after = record_image(dancer_);
    EXPECT_NE(after, before);
    undo();
    EXPECT_EQ(record_image(dancer_), before) << "Undo gives the edited figure back whole";
    undo();
    EXPECT_EQ(record_image(dancer_), after);
}

// Replace Body Parts chosen from its menu item, as a person reaches it, with the figure editor in
// front.
class PartsMenuItem : public BodySelectionCommands {
protected:
    void SetUp() override {
        BodySelectionCommands::SetUp();
        mni_menus_initialize();
        folder_ = test_temporary_path("zv-parts-menu-") + std::to_string(getpid());
        std::filesystem::create_directories(folder_);
        ASSERT_TRUE(cm_command_menu_find_f(BC_COMMAND_PART_REPLACE, &menu_, &item_)) << "no item runs it";
    }
    void TearDown() override {
        mni_menus_dispose_all();
        BodySelectionCommands::TearDown();
        std::filesystem::remove_all(folder_);
    }
    // Whether a person can choose the item now, the menus brought up to date as before a menu shows.
    bool choosable() const {
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        return mn_item_enable_get_f(menu_, 0) && mn_item_enable_get_f(menu_, item_);
    }
    void choose() const {
        ASSERT_TRUE(choosable());
        mn_menu_selection_handle(menu_, item_);
        ASSERT_FALSE(em_error_occurred_f());
    }
    // The text of the command's item, by default the item under test.
    std::string item_text(int16_t command = BC_COMMAND_PART_REPLACE) const {
        int16_t menu = 0, item = 0;
        char text[256] = {};
        if (cm_command_menu_find_f(command, &menu, &item)) mn_item_string_get(menu, item, text);
        return text;
    }
    // The dance saved into the test's folder, its bytes.
    std::string saved(const char* name) {
        const FM_FILE_IDENTIFIER_TYPE id = zv_file_identifier(folder_, name);
        EXPECT_FALSE(dc_document_save_to_file_e(document_, &id));
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The figure editor in front again, as a click brings it.
    void front(int32_t window) const {
        vw_view_window_select(window);
        vw_view_window_layer_maintain_do();
    }

    int16_t menu_ = 0, item_ = 0;
    std::string folder_;
};

TEST_F(PartsMenuItem, TheItemIsOnWithADanceCopiedAndJointsSelectedAndItsStepUndoes) {
    SK_SKELETON_HNDL big = dt_data_duplicate_f(dr_dancer_skeleton_get_f(dancer_));
    ASSERT_TRUE(big);
    const coord3 twice{2.0f, 2.0f, 2.0f};
    const int16_t forearm = skj_joint_id_get_by_name_f(big, "Right Forearm");
    o3_part_object_scale(skj_joint_object_3d_get_f(big, forearm), &twice);
    DT_DATA_HNDL source = dn_dancer_add_f(document_, big);
    ASSERT_TRUE(source);

    ASSERT_TRUE(enter(dancer_, 0));
    select_joints({"Right Forearm"});
    EXPECT_FALSE(choosable()) << "grey with nothing copied";
    copy(source, 0);
    front(editor_);
    JTS_SELECTION_HNDL none = jts_joint_selection_create_f(fev()->skeleton_get_f());
    ASSERT_FALSE(fev()->joints_selection_change_e(none));
    jts_joint_selection_dispose(none);
    EXPECT_FALSE(choosable()) << "grey with no joint selected";
    select_joints({"Right Forearm"});
    EXPECT_TRUE(choosable());
    EXPECT_EQ(item_text(), "Replace Body Parts") << "its own name";
    EXPECT_NE(item_text(), item_text(DNC_COMMAND_PASTE_SPECIAL)) << "two items alike on the Edit menu";
    front(window_);
    EXPECT_FALSE(choosable()) << "grey with the stage in front";

    front(editor_);
    const std::vector<char> before = record_image(dancer_);
    ASSERT_NO_FATAL_FAILURE(choose());
    EXPECT_EQ(part_image(dr_dancer_skeleton_get_f(dancer_), forearm), part_image(big, forearm));
    choosable();
    EXPECT_EQ(item_text(DNC_COMMAND_UNDO), "Undo Replace Body Parts");
    EXPECT_EQ(command(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(record_image(dancer_), before);
    choosable();
    EXPECT_EQ(item_text(DNC_COMMAND_UNDO), "Redo Replace Body Parts");
}

// A dancer's figure of its own changed again (its contents kept for Undo, the figure going on
// with a copy): the figure editor's IK settings stay out of the file, so what is saved does not
// hang on whether an editor has posed the figure since, before an Undo or after it.
TEST_F(PartsMenuItem, ASecondReplaceKeepsTheFiguresIkSettingsOutOfTheFile) {
    DT_DATA_HNDL other = dancer_add(1.0f, 0.0f);
    ASSERT_TRUE(other);
    SJV_VALUES_HNDL up = turned({"Right Upper Arm", "Left Thigh"});
    for (DT_DATA_HNDL d : {dancer_, other})
        for (int32_t f : {3, 6, 9}) key(d, f, up);
    sjv_joints_values_dispose(up);
    ASSERT_TRUE(enter(dancer_, 0));
    const int32_t editor = editor_;
    for (int round = 0; round < 2; ++round) {
        copy(other, 0);
        front(editor);
        select_joints(kArms);
        ASSERT_NO_FATAL_FAILURE(choose());
    }
    EXPECT_TRUE(saved("replaced.zva").find("IKNF") == std::string::npos) << "a figure's IK settings are never saved";
    const std::vector<char> figure = record_image(dr_dancer_skeleton_get_f(dancer_));

    // Another editor on the dancer poses the figure afresh; the figure saves as it did.
    vw_view_window_dispose(editor);
    editor_ = -1;
    ASSERT_TRUE(enter(dancer_, 0));
    EXPECT_TRUE(record_image(dr_dancer_skeleton_get_f(dancer_)) == figure);
}

} // namespace
