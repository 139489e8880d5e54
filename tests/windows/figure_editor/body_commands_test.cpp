// The body commands on a figure: a stand-in figure editor (a dance window of kind 1 whose child
// 0 is a posing view on the dancer's own skeleton) carries the human figure of a dance; the
// commands run through their handlers and through the command manager's tables.
#include "timeline/timeline_fixture.h"

#include "platform/dialog_script.h"

#include <cstring>
#include <set>

#include "dance_windows/dance_window.h"
#include "figure_drawing/skeleton_edit_view.h"
#include "dance/key_frame.h"
#include "figure_editor/body_commands.h"
#include "figure_editor/figure_editor_window.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/dancer_commands.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance_windows/dance_window_commands.h"
#include "dt_data/dt_data_file.h"
#include "platform/menu.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"
#include "skeleton/object_3d.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

// Shift held while a command runs (the app's event reader stands in here).
bool modifiers_shift_event_get(uint16_t, bool, UT_EVENT_TYPE* out) {
    *out = UT_EVENT_TYPE{};
    out->modifiers = 0x0200;
    return false;
}

// The posing part of a figure editor, as the body commands see it.
class body_window : public dwc_dance_window_class {
public:
    // True means failure, as with the other _e calls here. If the base window fails, the method
    // returns before the view is made and view stays null; otherwise the view's own result is
    // passed on.
    bool create_e() override {
        if (dwc_dance_window_class::create_e()) return true;
        view = new sev_skeleton_edit_view_class;
        return view->init_skeleton_edit_view_e(this, 0, 102, 10, 10, 390, 490, nullptr);
    }
    sev_skeleton_edit_view_class* view{};
};

// Gives each test a document with one dancer, a skeleton that belongs to that dancer, and a window
// showing it. Tests call handlers directly through run() and ask(), or go through the command
// manager, which needs the window in front. They check the outcome on skeleton_, the view or the
// document.
class BodyCommands : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        dancer_ = dancer_add();
        ASSERT_TRUE(dancer_);
        // A figure of its own, which the figure edits change (one it shared is copied first).
        SK_SKELETON_HNDL own = dt_data_duplicate_f(dr_dancer_skeleton_get_f(dancer_));
        ASSERT_TRUE(own);
        // The dancer's reference to a skeleton file is cleared and the duplicate is inserted as
        // its own element. The check that follows proves that the dancer now resolves to that same
        // handle, so the image taken from skeleton_ shows what the commands changed.
        ky_keyframe_skeleton_file_set_f(dancer_, nullptr);
        ASSERT_FALSE(dt_data_element_hndl_insert_e(dancer_, own, 0));
        skeleton_ = dr_dancer_skeleton_get_f(dancer_);
        ASSERT_EQ(skeleton_, own);
        vwt_class_function_new_install(VW_WINDOW_KIND_FIGURE_EDITOR,
                                       []() -> vwc_view_window_class* { return new body_window; });
        const gm_2d_rect_type r{80, 520, 480, 1020};
        editor_ = vw_view_window_create_f(VW_WINDOW_KIND_FIGURE_EDITOR, document_, &r, 0, "Figure");
        vwt_class_function_new_install(VW_WINDOW_KIND_FIGURE_EDITOR, few_figure_editor_window_new_f);
        ASSERT_NE(editor_, -1);
        window_obj_ = static_cast<body_window*>(vw_view_window_obj_get_f(editor_));
        DT_DATA_HNDL selection = dn_dance_selection_create_f();
        // The end frame is not included: 0, 1 means frame 0 alone, for the dancer with id 0.
        ASSERT_FALSE(dn_dance_selection_set_e(selection, 0, 0, 1));
        window_obj_->dance_selection_set(selection);
        // The view must show the same handle as skeleton_, because select() builds its joint
        // selections on skeleton_ and gives them to this view.
        ASSERT_FALSE(view()->skeleton_set_e(skeleton_));
        // Showing, selecting and settling the layers brings the window to the front. Tests that
        // pass -1 as the window rely on this; run() and ask() name editor_ themselves.
        vw_view_window_show(editor_);
        vw_view_window_select(editor_);
        vw_view_window_layer_maintain_do();
    }
    sev_skeleton_edit_view_class* view() const { return window_obj_->view; }
    // Replaces the current selection and does not add to it: after select({36, 40}), select({36})
    // leaves one joint selected. An empty list would select none.
    void select(std::initializer_list<int16_t> joints) {
        JTS_SELECTION_HNDL s = jts_joint_selection_create_f(skeleton_);
        for (int16_t joint : joints) jts_joint_selection_set(s, joint, true);
        ASSERT_FALSE(view()->joints_selection_change_e(s));
        jts_joint_selection_dispose(s);
    }
    // The skeleton's file image.
    std::vector<char> image() const {
        // The handle starts at size 0 and grows as the skeleton is written, so its address and
        // size are read only after the write. The bytes are copied out before the handle is
        // disposed.
        Handle handle = mm_handle_create_f(0);
        EXPECT_FALSE(dt_data_handle_write_e(skeleton_, handle));
        std::vector<char> bytes(*handle, *handle + mm_handle_size_get_f(handle));
        mm_handle_dispose(handle);
        return bytes;
    }
    // Commands with arguments take them as text in the parameter, such as "Recontour, y, 6".
    // Without text the parameter is 0.
    uint8_t run(cm_command_function_type handler, int16_t command, const char* text = nullptr) const {
        return handler(command, reinterpret_cast<intptr_t>(text), editor_, CM_PHASE_RUN);
    }
    // Runs the handler in its enable phase: 1 means the command can be chosen now, 0 that it is
    // greyed.
    uint8_t ask(cm_command_function_type handler, int16_t command) const {
        return handler(command, 0, editor_, CM_PHASE_ENABLE);
    }
    // The hooks are reset here as well as in the test that installs them, since a failed assertion
    // leaves that test early and Shift would stay held for the tests after it.
    void TearDown() override {
        ut_utility_hooks.reset();
        TimelineTest::TearDown();
    }
    // One command serves both directions: the first call takes the last step back, and a second
    // call straight after it does the step again.
    void undo() const { ASSERT_EQ(bc_body_command_function_undo(DNC_COMMAND_UNDO, 0, editor_, CM_PHASE_RUN), 1); }

    DT_DATA_HNDL dancer_{};
    // The figure inserted into dancer_ by SetUp. The fixture does not dispose it.
    SK_SKELETON_HNDL skeleton_{};
    int32_t editor_ = -1;
    body_window* window_obj_ = nullptr;
};

// The human figure: the neck run starts at joint 8, and joint 36 has a part.
constexpr int16_t kNeck = 8, kPartJoint = 36;

// The number of selected joints decides each answer. It goes 2, 3, 1: mirror set is on at two and
// off at three, the twist axis off at three and on at one.
TEST_F(BodyCommands, MirrorSetIsDisabledWithThreeJointsSelected) {
    select({kPartJoint, 40});
    EXPECT_EQ(ask(bc_body_command_function_mirror_set_f, 135), 1);
    select({kPartJoint, 40, 37});
    EXPECT_EQ(ask(bc_body_command_function_mirror_set_f, 135), 0);
    EXPECT_EQ(ask(bc_body_command_function_axis_set_f, 147), 0) << "a twist axis needs exactly one joint";
    select({kPartJoint});
    EXPECT_EQ(ask(bc_body_command_function_axis_set_f, 147), 1);
}

// The revert pose is a separate record from the one shown: only a changed rotation enables it.
TEST_F(BodyCommands, RevertPoseIsGreyUntilAJointTurnsAndThenBringsThePoseBack) {
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(skeleton_);
    ASSERT_TRUE(pose);
    ASSERT_FALSE(view()->edit_begin_e(pose, nullptr));
    EXPECT_EQ(ask(bc_body_command_function_revert_f, BC_COMMAND_REVERT_POSE), 0) << "the pose as begun";
    // The four parts have a length of about 16384, and the scalar 8192 is half of that. Half is
    // the cosine of 60 degrees, so this is a turn of 120 degrees about the third axis.
    const uq_quaternion turned{8192, {0, 0, 14189}};
    // This changes the very handle that was passed to edit_begin_e. The pose to go back to must
    // not follow the change, or revert would see no difference and stay at 0 below.
    sjv_joint_orientation_set(pose, kNeck, &turned);
    ASSERT_FALSE(view()->joints_values_change_e(pose, nullptr));
    EXPECT_EQ(ask(bc_body_command_function_revert_f, BC_COMMAND_REVERT_POSE), 1) << "a joint turned";
    EXPECT_EQ(run(bc_body_command_function_revert_f, BC_COMMAND_REVERT_POSE), 1);
    uq_quaternion neck{};
    sjv_joint_orientation_get(view()->joints_values_get_f(), kNeck, &neck);
    // Differing from the turned value shows only that the turn is gone. The 0 from the next enable
    // check is what ties the result to the pose as begun.
    EXPECT_NE(std::memcmp(&neck, &turned, sizeof neck), 0);
    EXPECT_EQ(ask(bc_body_command_function_revert_f, BC_COMMAND_REVERT_POSE), 0) << "reverted";
    sjv_joints_values_dispose(pose);
}

TEST_F(BodyCommands, JointRangeRemovesTheRangeStartingAtTheJointElseNamesOneAndUndoRestoresIt) {
    JTR_JOINT_RANGE_TYPE range{};
    ASSERT_TRUE(sjr_skeleton_joint_range_find_f(skeleton_, kNeck, &range));
    ASSERT_EQ(range.start_joint, kNeck) << "the neck run starts at joint 8";
    const std::vector<char> before = image();
    select({kNeck});
    EXPECT_EQ(run(bc_body_command_function_joint_range_set_f, 266), 1);
    // The lookup may still succeed with a longer range that merely contains the neck. Only a range
    // that starts at joint 8 means the command failed to remove it.
    EXPECT_FALSE(sjr_skeleton_joint_range_find_f(skeleton_, kNeck, &range) && range.start_joint == kNeck);
    EXPECT_EQ(dc_document_command_get_f(document_), BC_COMMAND_PARTS_CHANGED);
    undo();
    EXPECT_EQ(image(), before) << "Undo gives the skeleton back byte for byte";

    // A single joint without a range becomes a range of its own.
    select({kPartJoint});
    // The joint must have no range beforehand, because the same command removes a range that
    // starts at the selected joint. Here it has to add one, running from 36 to 36.
    ASSERT_FALSE(sjr_skeleton_joint_range_find_f(skeleton_, kPartJoint, &range));
    EXPECT_EQ(run(bc_body_command_function_joint_range_set_f, 266), 1);
    ASSERT_TRUE(sjr_skeleton_joint_range_find_f(skeleton_, kPartJoint, &range));
    EXPECT_EQ(range.start_joint, kPartJoint);
    EXPECT_EQ(range.end_joint, kPartJoint);
}

TEST_F(BodyCommands, RecontourGivesSixContoursAboutYTwiceTheSameAndUndoRestores) {
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton_, kPartJoint);
    ASSERT_TRUE(part);
    const std::vector<char> before = image();
    select({kPartJoint});
    EXPECT_EQ(run(bc_body_command_function_recontourize_f, 228, "Recontour, y, 6"), 1);
    // The part is fetched again, since a handle taken before the command need not be the one the
    // joint holds now.
    part = skj_joint_object_3d_get_f(skeleton_, kPartJoint);
    // Points of one cut across y share the same y, so the number of distinct values is the number
    // of contours, however many points each has.
    std::set<int16_t> planes;
    const UN_COORD3* points = o3_object_contour_points_get_f(part);
    for (int32_t i = 0; i < o3_object_contour_points_count_get_f(part); ++i) planes.insert(points[i].y);
    EXPECT_EQ(planes.size(), 6u) << "six cuts across y";
    const std::vector<char> once = image();
    undo();
    EXPECT_EQ(image(), before) << "Undo gives the skeleton back byte for byte";
    undo(); // redo
    EXPECT_EQ(image(), once);
    // The axis letter may be upper or lower case. This run starts from the part already
    // recontoured, so the same image shows that cutting it again at six planes changes nothing.
    EXPECT_EQ(run(bc_body_command_function_recontourize_f, 228, "Recontour, Y, 6"), 1);
    EXPECT_EQ(image(), once) << "a second run replaces, never adds";
}

// The dialog starts in the user's own figures folder, made for it: the program's built-in folder
// is never written. The file reopens as a figure, and the figure menus list it by its name beside
// the built-in figures.
TEST_F(BodyCommands, SaveSkeletonWritesAFigureOfTheUsersOwnThatTheFigureMenusList) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data);
    const std::filesystem::path folder = std::filesystem::path(data) / "Zelvatrope" / "Figures";
    // The destructor does the removal, so it also happens when a failed assertion returns early.
    // The error code overload keeps a failed removal from throwing there.
    struct remove_at_end {
        std::filesystem::path path;
        ~remove_at_end() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } cleanup{folder};
    // The folder must be absent at the start: the test later expects exactly one file in it, and
    // listing it then also proves that the save created it.
    ASSERT_FALSE(std::filesystem::exists(folder));
    DIR_DIRECTORY_IDENTIFIER_TYPE built_in{};
    ASSERT_TRUE(hms_human_skeleton_directory_get_f(&built_in));
    char built_in_path[1024] = "";
    FM_FILE_IDENTIFIER_TYPE built_in_item{};
    ASSERT_TRUE(dir_directory_to_file_identifier_f(&built_in, &built_in_item));
    ASSERT_TRUE(fm_file_identifier_path_get_f(&built_in_item, built_in_path, sizeof built_in_path));
    // Collects file names, so a figure added to or taken from the built-in folder makes the sets
    // before and after the save differ.
    const auto built_in_files = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(built_in_path))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = built_in_files();
    // The menu is loaded before the save, so that the rebuilt items can be read from it at the end
    // of the test.
    mn_menu_load(DRC_MENU_FIGURE_TYPE);
    struct menu_disposed {
        ~menu_disposed() { mn_menu_dispose(DRC_MENU_FIGURE_TYPE); }
    } menu_at_end;

    // The key is supplied before the command runs, because run() comes back only once the dialog
    // has been answered.
    return_key(); // the proposed name
    EXPECT_EQ(run(bc_body_command_function_save_skeleton_file_f, 216), 1);
    EXPECT_EQ(built_in_files(), before);
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".zvs");
    const std::string name = written[0].stem().string();
    FM_FILE_IDENTIFIER_TYPE file{};
    // The name without its extension must be enough to find the file again, and the path found
    // must be the one written.
    ASSERT_TRUE(hms_figure_file_identifier_get_given_name_f(&file, name.c_str()));
    char path[1024] = "";
    ASSERT_TRUE(fm_file_identifier_path_get_f(&file, path, sizeof path));
    EXPECT_EQ(std::filesystem::path(path), written[0]);
    int32_t type = 0, creator = 0;
    EXPECT_FALSE(fm_file_type_and_creator_get_e(&file, &type, &creator));
    EXPECT_EQ(type, fourcc("ZVHS"));
    DT_DATA_HNDL again = dn_dancer_add_from_skeleton_file_f(document_, &file);
    ASSERT_TRUE(again) << "the file reopens as a figure";
    EXPECT_EQ(skj_joint_count_get_f(dr_dancer_skeleton_get_f(again)), skj_joint_count_get_f(skeleton_));

    // Rebuilt at the save: the built-in figures, then the user's.
    const int16_t item = mn_menu_item_find_f(DRC_MENU_FIGURE_TYPE, name.c_str());
    // Menu items count from 1, and 0 means not found. The user's only figure comes after the
    // built-in ones, so its number equals the item count.
    EXPECT_EQ(item, mn_menu_item_count_get_f(DRC_MENU_FIGURE_TYPE)) << name;
    EXPECT_NE(mn_menu_item_find_f(DRC_MENU_FIGURE_TYPE, "Human"), 0);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(BodyCommands, HumanSkeletonAndDeformAddADancerThatUndoTakesAwayAndNoneForAFlatNeck) {
    select({kPartJoint});
    // Dancers are indexed from 0, so the count before the command is also the index of the dancer
    // it adds.
    const int32_t dancers = dn_dancer_count_get_f(document_);
    for (int16_t command : {217, 218}) {
        EXPECT_EQ(run(bc_body_command_function_make_human_skeleton_f, command), 1) << command;
        ASSERT_EQ(dn_dancer_count_get_f(document_), dancers + 1) << command;
        DT_DATA_HNDL added = dn_dancer_hndl_indexed_get_f(document_, dancers);
        EXPECT_TRUE(skj_joint_object_3d_get_f(dr_dancer_skeleton_get_f(added), kPartJoint)) << "it wears the parts";
        undo();
        EXPECT_EQ(dn_dancer_count_get_f(document_), dancers) << "Undo takes the dancer away: " << command;
    }
    EXPECT_EQ(run(bc_body_command_function_deform_joint_f, 265, "Deform, 3"), 1);
    EXPECT_EQ(dn_dancer_count_get_f(document_), dancers + 1) << "a dancer on the deformed copy";
    undo();
    EXPECT_EQ(dn_dancer_count_get_f(document_), dancers) << "Undo takes it away";
    // The figure's neck run made flat: 218 has no height to take and adds no dancer.
    for (int16_t j = 1; j != kNeck && j != -1;) {
        // The walk starts at joint 1 and follows the parents, setting each offset's y to 0. It
        // stops on reaching joint 8, whose own offset is left alone, or after the root.
        coord3 offset{};
        skj_joint_offset_get_e(skeleton_, j, &offset);
        offset.y = 0.0f;
        skj_joint_offset_set_e(skeleton_, j, &offset);
        // Starting from -1 ends the loop if no parent is filled in.
        int16_t parent = -1;
        skj_joint_parent_get_e(skeleton_, j, &parent);
        j = parent;
    }
    EXPECT_EQ(run(bc_body_command_function_make_human_skeleton_f, 218), 0);
    EXPECT_EQ(dn_dancer_count_get_f(document_), dancers);
}

TEST_F(BodyCommands, ShiftStepsInAFigureEditorGoToBodyKeysOnly) {
    dn_dance_number_of_frames_set(document_, 12);
    struct key_case {
        int32_t frame;
        int16_t command;
    };
    // Leaves body keys at frames 0 and 6, and a location key alone at frame 3. Each frame is
    // selected first because the key command works on the selection. With Shift held, the next
    // stop from 0 is then 6 in the editor but 3 in the timeline.
    for (const key_case& c : {key_case{0, 139}, key_case{3, 140}, key_case{6, 139}}) {
        ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, c.frame, c.frame + 1));
        ASSERT_EQ(de_command_function_dance_key_frame(c.command, 0, window_, CM_PHASE_RUN), 1);
    }
    UT_UTILITY_HOOKS hooks{};
    hooks.event_get = modifiers_shift_event_get;
    ut_utility_hooks.install(hooks);
    dw_dance_window_current_frame_set(editor_, 0);
    EXPECT_EQ(dw_dance_window_command_function_frame_change(DW_COMMAND_NEXT_FRAME, 0, editor_, CM_PHASE_RUN), 1);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(editor_), 6) << "past the location key at 3";
    // The loop left frame 6 selected, so the timeline's selection and current frame both go back
    // to 0 before its step is measured.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 0, 1));
    dw_dance_window_current_frame_set(window_, 0);
    EXPECT_EQ(dw_dance_window_command_function_frame_change(DW_COMMAND_NEXT_FRAME, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(window_), 3) << "a timeline stops at every channel's keys";
    ut_utility_hooks.reset();
}

TEST_F(BodyCommands, TheFigureEditorsTablesServeItsCommands) {
    select({kPartJoint});
    // Enabling must come after select(): the rows of the selection table are found only if a joint
    // was selected when the tables were last enabled.
    cm_commands_enable_set(0);
    cm_commands_enable_set(1);
    CM_COMMAND_TABLE_TYPE* table = nullptr;
    for (int16_t command : {33, 135, 228, 266}) {
        ASSERT_TRUE(cm_command_function_find_f(command, &table)) << command;
        EXPECT_EQ(table, &bc_body_selection_command_table) << command;
    }
    // These commands need no selected joint, so their rows stand in the general table and are
    // found there even while the selection table is live.
    for (int16_t command : {17, 34, 81, 216}) {
        ASSERT_TRUE(cm_command_function_find_f(command, &table)) << command;
        EXPECT_EQ(table, &bc_body_command_table) << command;
    }
    EXPECT_EQ(view()->joints_selected_count_f(), 1);
    // With -1 as the window the command goes to the one in front, which SetUp made the editor. The
    // selection held one joint before this, so the loop below cannot pass on what was already
    // selected.
    EXPECT_EQ(cm_command_do_f(17, 0, -1, CM_PHASE_RUN), 1);
    JTS_SELECTION_HNDL selected = view()->joints_selection_duplicate_get_f();
    ASSERT_TRUE(selected);
    for (int16_t joint = 0; joint < skj_joint_count_get_f(skeleton_); ++joint)
        EXPECT_TRUE(jts_joint_selection_get_f(selected, joint)) << "Select All leaves out joint " << joint;
    jts_joint_selection_dispose(selected);
}

} // namespace
