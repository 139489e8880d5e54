// The joint-map editor: the entry rotations, twist axes and local axes; OK, Cancel, Load and
// Save; the frame controls; the list's rows; and the pose assume that opens the editor.
#include "joint_map_window/joint_map_editor_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/utilities.h"
#include "dance/key_frame.h"
#include "edit_motion/geometry_edits.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_info_file.h"
#include "figure_drawing/joint_selection_view.h"
#include "host/resources/resources.h"
#include "view_framework/view_windows.h"
#include "widgets/angle_widget.h"
#include "widgets/axis_edit_widget.h"

namespace {

using JointMapEditor = JointMapEditorTest;

// Both quaternions are expected to be of unit length; the tolerance applies to each of the four
// components by itself.
void expect_quaternion_near(const quaternion& a, const quaternion& b, float tolerance = 1e-4f) {
    // q and -q are one rotation.
    const float dot = a.w * b.w + a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z;
    // The sign turns b to the same side as a before the components are compared. With a = (1, 0,
    // 0, 0) and b = (-1, 0, 0, 0) the dot product is -1, so b is negated and the two agree.
    const float sign = dot < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
    EXPECT_NEAR(a.axis.x, sign * b.axis.x, tolerance);
    EXPECT_NEAR(a.axis.y, sign * b.axis.y, tolerance);
    EXPECT_NEAR(a.axis.z, sign * b.axis.z, tolerance);
}

// A pose of the skeleton with a few joints turned about different axes.
SJV_VALUES_HNDL turned_pose(SK_SKELETON_HNDL skeleton, float radians) {
    // The pose belongs to the caller, who disposes it.
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(skeleton);
    const int16_t count = skj_joint_count_get_f(skeleton);
    // Every third joint is turned, the odd ones about x and the even ones about z, each by a
    // slightly different angle, so that a mix-up of joints shows. With 0.4 radians joint 0 turns
    // by -0.4 about z, joint 3 by 0.43 about x and joint 6 by -0.28 about z.
    for (int16_t j = 0; j < count; j += 3) {
        uq_quaternion q{};
        if (j % 2)
            uq_rotatex(&q, radians + 0.01f * j);
        else
            uq_rotatez(&q, -radians + 0.02f * j);
        sjv_joint_orientation_set(pose, j, &q);
    }
    return pose;
}

// This is the state the later tests start from: the pair needs a map, none is stored, and the one
// made up for it carries the flag that asks for the editor. The map returned is a duplicate, so it
// is disposed here.
TEST_F(JointMapEditor, WithNoMapStoredTheBestMapForTheCopyAsksForTheEditor) {
    EXPECT_TRUE(jtm_joint_mapping_needed_f(human_, copy_));
    EXPECT_FALSE(sjm_skeleton_joint_map_find_f(human_, copy_, 0));
    JTM_JOINTS_MAPS_TYPE best = sjm_skeleton_joint_map_best_duplicate_get_f(human_, copy_);
    ASSERT_TRUE(best);
    EXPECT_TRUE(jtm_joint_map_show_editor_get_f(best));
    dt_data_dispose(best);
}

TEST_F(JointMapEditor, AnEntrysXformIsTheInverseSourceWorldTurnTimesTheDestinations) {
    controller_make();
    JTM_JOINTS_MAPS_TYPE map = guessed_map(human_, copy_);
    ASSERT_TRUE(controller_->begin_f(human_, copy_, map));
    // The two figures get different angles, so that swapping source and destination in the formula
    // would give another result.
    SJV_VALUES_HNDL from = turned_pose(human_, 0.4f), to = turned_pose(copy_, -0.7f);
    viewer()->src_pose_set(from);
    viewer()->dst_pose_set(to);
    // The poses are let go before the update; the expected values below are read from the poses
    // the viewer holds.
    sjv_joints_values_dispose(from);
    sjv_joints_values_dispose(to);
    JTM_JOINTS_MAPS_TYPE working = controller_->working_map_get_f();
    // One entry left unmapped keeps its values.
    JTM_JOINT_MAP_TYPE unmapped{};
    jtm_joint_map_entry_get(working, 1, &unmapped);
    unmapped.source = {-1, -1};
    // Four halves make a unit quaternion (4 x 0.25 = 1) that is far from the identity, so an
    // update that touched or reset this entry would be noticed.
    unmapped.xform = {0.5f, {0.5f, 0.5f, 0.5f}};
    jtm_joint_map_entry_set(working, 1, &unmapped);

    controller_->update_joint_map_xforms();
    int32_t checked = 0;
    for (int32_t i = 0; i < jtm_joint_map_entry_count_get_f(working); ++i) {
        JTM_JOINT_MAP_TYPE e{};
        jtm_joint_map_entry_get(working, i, &e);
        // An unmapped entry has -1 as its source joint, which has no orientation to ask for; entry
        // 1 is checked by itself after the loop.
        if (e.source.start_joint < 0) continue;
        quaternion ws{}, wd{}, inverse{}, expected{};
        sjv_joint_orientation_xfms_get(viewer()->src_pose(), e.source.start_joint, &ws);
        sjv_joint_orientation_xfms_get(viewer()->dst_pose(), e.dest.start_joint, &wd);
        // The order matters, as quaternion products do not commute: the inverse of the source's
        // turn stands on the left, the destination's on the right.
        qt_invert(&inverse, &ws);
        qt_multiply(&expected, &inverse, &wd);
        expect_quaternion_near(e.xform, expected);
        ++checked;
    }
    // Guards against a loop that passes because the guess by name mapped hardly anything.
    EXPECT_GT(checked, 15);
    JTM_JOINT_MAP_TYPE kept{};
    jtm_joint_map_entry_get(working, 1, &kept);
    // The comparison is the fixture's operator==, which compares the whole entry byte by byte, so
    // the rotation has to be exactly the one set above.
    EXPECT_EQ(kept, unmapped);
    // A test that calls begin_f itself closes the session with end_f; those that run the dialog
    // through initiate call neither.
    controller_->end_f(false);
}

TEST_F(JointMapEditor, TheTwistAxisIsTheOnlyChildsOffsetElseTheAxisReference) {
    SK_SKELETON_HNDL skeleton = dt_data_duplicate_f(copy_);
    disposables_.push_back(skeleton);
    // The first joint of each sort is looked up in the skeleton rather than written down as a
    // number, so the test does not depend on how the joints are numbered.
    int16_t one_child = -1, several = -1, leaf = -1;
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
        const int16_t child = skj_first_child_get_f(skeleton, j);
        // No first child means a leaf, a child with a sibling means several children, and what
        // remains is a joint with exactly one child.
        if (child < 0)
            leaf = leaf < 0 ? j : leaf;
        else if (skj_next_sibling_get_f(skeleton, child) >= 0)
            several = several < 0 ? j : several;
        else if (one_child < 0)
            one_child = j;
    }
    ASSERT_GE(one_child, 0);
    ASSERT_GE(several, 0);
    ASSERT_GE(leaf, 0);
    const auto reference = [&](int16_t j) {
        coord3 r{};
        skj_joint_axis_reference_float_get(skeleton, j, &r);
        return r;
    };
    coord3 offset{};
    skj_joint_offset_get_e(skeleton, skj_first_child_get_f(skeleton, one_child), &offset);
    // The axis is a direction, so the child's offset is brought to unit length before it is
    // compared.
    vector_normalize(&offset);
    const struct {
        int16_t joint;
        coord3 expected;
    } cases[] = {{one_child, offset}, {several, reference(several)}, {leaf, reference(leaf)}};
    for (const auto& c : cases) {
        coord3 axis{};
        getTwistAxis(skeleton, c.joint, &axis);
        EXPECT_NEAR(axis.x, c.expected.x, 1e-6f) << c.joint;
        EXPECT_NEAR(axis.y, c.expected.y, 1e-6f) << c.joint;
        EXPECT_NEAR(axis.z, c.expected.z, 1e-6f) << c.joint;
    }
    // A child sitting on the joint gives no direction: the axis reference.
    const coord3 zero{0.00005f, 0.0f, -0.00005f};
    // The offset is tiny but not zero: its length is about 0.00007, and normalizing it would give
    // roughly (0.71, 0, -0.71). The axis reference is expected instead, so a test for exact zero
    // in getTwistAxis would not be enough.
    skj_joint_offset_set_e(skeleton, skj_first_child_get_f(skeleton, one_child), &zero);
    coord3 axis{};
    getTwistAxis(skeleton, one_child, &axis);
    const coord3 r = reference(one_child);
    // The reference is expected to be handed over as it is, without arithmetic, hence the exact
    // comparison.
    EXPECT_EQ(std::memcmp(&axis, &r, sizeof axis), 0);

    // The local axes: the twist axis first, a right-handed frame of unit vectors.
    SJV_VALUES_HNDL pose = turned_pose(skeleton, 0.3f);
    coord3 axes[3];
    getJointLocalAxes(pose, several, axes);
    getTwistAxis(skeleton, several, &axis);
    EXPECT_NEAR(axes[0].x, axis.x, 1e-6f);
    coord3 cross{};
    // In a right-handed frame the first axis crossed with the second gives the third; a
    // left-handed one would give its negative and fail the three checks below.
    vector_cross(&cross, &axes[0], &axes[1]);
    for (const coord3& a : axes) EXPECT_NEAR(vector_length(&a), 1.0f, 1e-5f);
    EXPECT_NEAR(cross.x, axes[2].x, 1e-5f);
    EXPECT_NEAR(cross.y, axes[2].y, 1e-5f);
    EXPECT_NEAR(cross.z, axes[2].z, 1e-5f);
    sjv_joints_values_dispose(pose);
}

// The shown angle is the turn less or plus a full circle where it leaves the range: 270 - 360 =
// -90 and -200 + 360 = 160, while 90 and -30 stay as they are. The cases use two axes, since the
// angle is measured about the axis passed in.
TEST_F(JointMapEditor, TwistAnglesShowWithinPlusOrMinus180Degrees) {
    const coord3 x{1, 0, 0}, y{0, 1, 0};
    const struct {
        float degrees;
        coord3 axis;
        float shown;
    } cases[] = {{270, x, -90}, {90, x, 90}, {-200, y, 160}, {-30, y, -30}, {0, x, 0}};
    for (const auto& c : cases) {
        quaternion q{};
        // qt_rotate takes radians, whereas jmw_twist_angle_f gives degrees.
        qt_rotate(&q, c.degrees * 3.14159265f / 180.0f, &c.axis);
        EXPECT_NEAR(jmw_twist_angle_f(q, c.axis), c.shown, 1e-3f) << c.degrees;
    }
}

// Makes the map hold only a 3.9 table with the entries of its current one.
void to_old_table(JTM_JOINTS_MAPS_TYPE map) {
    // The rows are copied out first, because the table they are read from is deleted next.
    std::vector<JTM_JOINT_MAP_TYPE> rows(size_t(jtm_joint_map_entry_count_get_f(map)));
    for (size_t i = 0; i < rows.size(); ++i) jtm_joint_map_entry_get(map, int32_t(i), &rows[i]);
    // With the current table gone, the old one added below is the only source of entries, and the
    // map has to be converted before it can be edited.
    dt_data_element_data_hndl_delete(map, dt_data_field_hndl_get_f(map, JTM_DATA_KIND_TABLE));
    DT_DATA_HNDL old =
        dt_data_element_add_without_template_f(map, -1, JTM_DATA_KIND_TABLE_OLD_3_9, DT_DATA_SMALL_HEADER_SIZE,
                                               sizeof(JTM_JOINT_MAP_TYPE), DT_ELEMENT_KIND_GENERIC);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_FALSE(dt_data_elements_insert_e(old, rows.data(), -1, int32_t(rows.size())));
}

TEST_F(JointMapEditor, CancelAfterEditsKeepsTheCallersMapButForItsConversionAndOkMarksTheXformsValid) {
    JTM_JOINTS_MAPS_TYPE map = guessed_map(human_, copy_);
    to_old_table(map);
    jtm_joint_map_show_editor_set(map, false);
    // Opening the editor converts the caller's map in place, so the expected entries are taken
    // from a duplicate converted separately, before the editor has seen either.
    JTM_JOINTS_MAPS_TYPE converted = dt_data_duplicate_f(map);
    disposables_.push_back(converted);
    ASSERT_TRUE(jtm_joint_map_convert_to_latest_f(converted));
    const auto expected = entries(converted);

    controller_make();
    // Clicks and key are queued before initiate, which runs the modal loop and returns only when
    // the dialog has closed. They are handled in this order: clear, switch the flag, then cancel.
    click_queued(viewer(), JMW_ITEM_CLEAR);
    click_queued(viewer(), JMW_ITEM_SHOW_EDITOR);
    escape_key();
    // The result tells how the dialog was closed: false for Cancel, true for OK.
    EXPECT_FALSE(controller_->initiate(human_, copy_, map));
    EXPECT_FALSE(jtm_joint_map_xforms_are_valid(map));
    EXPECT_EQ(entries(map), expected) << "the entries as converted, not cleared";
    EXPECT_EQ(jtm_joint_map_show_editor_get_f(map), jtm_joint_map_show_editor_get_f(converted));
    EXPECT_TRUE(jtm_joint_map_table_hndl_get_f(map)) << "the conversion stays";
    // controller_make overwrites the fixture's pointer and tear-down disposes just the last
    // controller, so the first one has to go here.
    controller_->dispose();

    controller_make();
    click_queued(viewer(), JMW_ITEM_CLEAR);
    return_key();
    EXPECT_TRUE(controller_->initiate(human_, copy_, map));
    EXPECT_TRUE(jtm_joint_map_xforms_are_valid(map));
    // A map without a single mapped entry can be confirmed: the valid mark says that the user
    // accepted the map, not that it joins any joints.
    EXPECT_EQ(jtm_entries_mapped_get_f(map), 0) << "the cleared map confirmed";
}

TEST_F(JointMapEditor, LoadOfAFileWithoutAMapForTheFiguresSaysSoAndKeepsTheWorkingMap) {
    int32_t empty = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &empty));
    // A dance is a file the loader can open, so the failure under test is the absent map and not
    // an unreadable file.
    const FM_FILE_IDENTIFIER_TYPE path = file("empty.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(empty, &path));
    controller_make();
    ASSERT_TRUE(controller_->begin_f(human_, copy_, guessed_map(human_, copy_)));
    const auto before = entries(controller_->working_map_get_f());

    // The path and Return are queued for the file dialog that handle_load_map opens.
    text_type(folder_ + "/empty.zva");
    return_key();
    controller_->handle_load_map();
    char message[256];
    em_error_message_get(message, sizeof message);
    EXPECT_STREQ(message, JMW_NO_MAP_FOUND);
    // The message was expected; it is cleared so that it does not stay behind as a pending error.
    em_error_reset();
    EXPECT_EQ(entries(controller_->working_map_get_f()), before);
    controller_->end_f(false);
}

TEST_F(JointMapEditor, SaveWritesAZviFileWhateverWasTypedAndItLoadsBack) {
    controller_make();
    ASSERT_TRUE(controller_->begin_f(human_, copy_, guessed_map(human_, copy_)));
    JTM_JOINTS_MAPS_TYPE working = controller_->working_map_get_f();
    JTM_JOINT_MAP_TYPE changed{};
    jtm_joint_map_entry_get(working, 4, &changed);
    // One entry is unmapped by hand so that the saved map differs from the plain guess, and a load
    // that merely guessed again would be found out.
    changed.source = {-1, -1};
    jtm_joint_map_entry_set(working, 4, &changed);
    const auto saved = entries(working);

    text_type(folder_ + "/my map.txt");
    return_key();
    controller_->handle_save_map();
    char message[256];
    em_error_message_get(message, sizeof message);
    ASSERT_FALSE(em_error_occurred_f()) << message;
    // The folder is listed because the save settles the name itself; it must hold exactly one
    // file.
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder_))
        names.push_back(item.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".zvi") << names[0];
    // The typed extension has to be replaced and not just added to: a name such as my map.txt.zvi
    // would pass the check above but fail here.
    EXPECT_EQ(names[0].find(".txt"), std::string::npos) << names[0];
    const FM_FILE_IDENTIFIER_TYPE written = file(names[0]);
    int32_t type = 0, creator = 0;
    fm_file_type_and_creator_get_e(&written, &type, &creator);
    EXPECT_EQ(type, SKI_FILE_TYPE);

    // The map is emptied before loading, so the joints compared below can only have come from the
    // file.
    controller_->handle_clear();
    EXPECT_EQ(jtm_entries_mapped_get_f(working), 0);
    text_type(folder_ + "/" + names[0]);
    return_key();
    controller_->handle_load_map();
    em_error_message_get(message, sizeof message);
    ASSERT_FALSE(em_error_occurred_f()) << message;
    // The working map is asked for again, so the check sees whichever map the controller holds
    // after the load.
    const auto loaded = entries(controller_->working_map_get_f());
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        // The first joints of both ranges are compared, not the rotations, so a difference in
        // those would not show here.
        EXPECT_EQ(loaded[i].source.start_joint, saved[i].source.start_joint) << i;
        EXPECT_EQ(loaded[i].dest.start_joint, saved[i].dest.start_joint) << i;
    }
    EXPECT_TRUE(jtm_joint_map_xforms_are_valid(controller_->working_map_get_f()));
    controller_->end_f(false);
}

TEST_F(JointMapEditor, FramesAreClampedToTheSourceDancersKeyFramesAndFollowItsAnimation) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(dancer);
    SJV_VALUES_HNDL pose = turned_pose(human_, 0.5f);
    // The key frame at 12 becomes the dancer's last one and so sets the upper end of the frame
    // range.
    ky_key_frame_assume_e(dancer, 12, 1, pose, nullptr, nullptr);
    sjv_joints_values_dispose(pose);
    ASSERT_EQ(ky_key_frame_last_get_f(dancer), 12);

    controller_make();
    // The source dancer is handed over before begin_f, which sets up the frame controls; the
    // second controller below gets none and has them off.
    controller_->dancers_set(dancer, nullptr);
    ASSERT_TRUE(controller_->begin_f(dr_dancer_skeleton_get_f(dancer), copy_, guessed_map(human_, copy_)));
    EXPECT_TRUE(viewer()->item_is_enabled_f(JMW_ITEM_FRAME_SLIDER));
    // The last key frame itself is allowed: 12 stays 12, while 13 and 400 come down to 12 and -1
    // goes up to 0. The field and the slider have to agree each time.
    const struct { int32_t typed, shown; } cases[] = {{5, 5}, {12, 12}, {13, 12}, {400, 12}, {-1, 0}, {0, 0}};
    for (const auto& c : cases) {
        viewer()->frame_number_set(c.typed);
        EXPECT_EQ(viewer()->frame_number(), c.shown) << c.typed;
        EXPECT_EQ(viewer()->item_value_get_f(JMW_ITEM_FRAME_SLIDER), c.shown) << c.typed;
    }
    viewer()->frame_number_set(12);
    // The test reports the change itself, in place of the message from the control; this is the
    // step that brings the source figure to the pose of frame 12.
    controller_->handle_frame_number_changed();
    // The pose is computed for the caller, who disposes it after the comparison.
    SJV_VALUES_HNDL at = drf_dance_frame_joints_values_get_f(dancer, 12.0);
    EXPECT_TRUE(sjv_joints_values_equal_f(at, viewer()->src_pose(), nullptr));
    sjv_joints_values_dispose(at);
    controller_->end_f(false);
    controller_->dispose();

    // Without a source dancer the frame controls are off.
    controller_make();
    ASSERT_TRUE(controller_->begin_f(human_, copy_, guessed_map(human_, copy_)));
    EXPECT_FALSE(viewer()->item_is_enabled_f(JMW_ITEM_FRAME_SLIDER));
    EXPECT_FALSE(viewer()->item_is_enabled_f(JMW_ITEM_FRAME_FIELD));
    controller_->end_f(false);
}

TEST_F(JointMapEditor, RowsReadNoneAndJointNumbersAndEachHalfTakesItsOwnFiguresColour) {
    SK_SKELETON_HNDL nameless = dt_data_duplicate_f(copy_);
    disposables_.push_back(nameless);
    // With the name emptied, the text has to fall back on the joint's number, here 40.
    skj_joint_name_set_e(nameless, 40, "");
    const JTR_JOINT_RANGE_TYPE none{-1, -1}, joint{40, 40};
    char text[JLV_RANGE_TEXT_SIZE];
    jlv_range_text_get(nameless, &none, true, text);
    EXPECT_STREQ(text, "<None>");
    jlv_range_text_get(nameless, &joint, true, text);
    EXPECT_STREQ(text, "Joint 40");
    // The flag decides about the fallback: with true the nameless joint reads as its number, with
    // false as an empty string.
    jlv_range_text_get(nameless, &joint, false, text);
    EXPECT_STREQ(text, "") << "type-select has no number to match";

    controller_make();
    JTM_JOINTS_MAPS_TYPE map = guessed_map(human_, copy_);
    ASSERT_TRUE(controller_->begin_f(human_, copy_, map));
    jlv_joint_map_list_view* list = viewer()->list_view_get_f();
    ASSERT_TRUE(list);
    JTM_JOINTS_MAPS_TYPE working = controller_->working_map_get_f();
    // The list has one row for each entry of the working map, so a row number can be used as an
    // entry number below.
    ASSERT_EQ(list->row_count_get_f(), jtm_joint_map_entry_count_get_f(working));
    JTM_JOINT_MAP_TYPE e{};
    jtm_joint_map_entry_get(working, 2, &e);
    e.source = {-1, -1};
    jtm_joint_map_entry_set(working, 2, &e);
    char row[256];
    ASSERT_TRUE(list->row_string_get(2, row, sizeof row));
    // Entry 2 still has its destination, so the row's string is that of the source half.
    EXPECT_STREQ(row, "<None>");
    int32_t coloured = 0;
    for (int32_t r = 0; r < list->row_count_get_f(); ++r) {
        jtm_joint_map_entry_get(working, r, &e);
        gm_color_type left{}, right{}, own_left{}, own_right{};
        ASSERT_TRUE(list->row_colors_get_f(r, &left, &right));
        // Row 2 goes through this loop too, with -1 as its source joint, so the list must give the
        // same colour for no joint as skj_joint_color_get does.
        skj_joint_color_get(human_, e.source.start_joint, &own_left);
        skj_joint_color_get(copy_, e.dest.start_joint, &own_right);
        EXPECT_EQ(std::memcmp(&left, &own_left, sizeof left), 0) << r;
        EXPECT_EQ(std::memcmp(&right, &own_right, sizeof right), 0) << r;
        coloured += std::memcmp(&left, &right, sizeof left) != 0;
    }
    EXPECT_GT(coloured, 0) << "some rows join joints of different colours";
    // A row number equal to the count is one past the end and has to be refused before any colour
    // is written, as both pointers are null.
    EXPECT_FALSE(list->row_colors_get_f(list->row_count_get_f(), nullptr, nullptr));
    controller_->end_f(false);
}

TEST_F(JointMapEditor, AHumanPoseAssumedOntoTheCopyOpensTheEditorAndStoresTheConfirmedMap) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, dt_data_duplicate_f(copy_));
    ASSERT_TRUE(dancer);
    // The map is looked up for the skeleton the dancer holds in the dance, which is a duplicate of
    // copy_ and not copy_ itself.
    SK_SKELETON_HNDL figure = ky_key_frame_skeleton_get_f(dancer);
    ASSERT_FALSE(sjm_skeleton_joint_map_find_f(human_, figure, 1));
    SJV_VALUES_HNDL pose = turned_pose(human_, 0.6f);
    SJV_VALUES_HNDL before = ky_key_frame_joints_values_get_f(dancer, 0);

    // Cancel: nothing changes, nothing is stored.
    escape_key();
    // The call returns false after Cancel just as it does after OK further down, so its result
    // does not tell the two apart; the stored map and the dancer's pose do.
    EXPECT_FALSE(dr_dancer_key_frame_assume_e(dancer, 0, 1, pose, nullptr, nullptr));
    EXPECT_FALSE(sjm_skeleton_joint_map_find_f(human_, figure, 1));
    SJV_VALUES_HNDL after = ky_key_frame_joints_values_get_f(dancer, 0);
    EXPECT_TRUE(sjv_joints_values_equal_f(before, after, nullptr));
    sjv_joints_values_dispose(after);

    // OK: the pose is carried over and the map is the pair's from now on.
    return_key();
    EXPECT_FALSE(dr_dancer_key_frame_assume_e(dancer, 0, 1, pose, nullptr, nullptr));
    // The lookup finds the map now because the confirmed editor stored it for this pair of
    // figures.
    JTM_JOINTS_MAPS_TYPE stored = sjm_skeleton_joint_map_find_f(human_, figure, 0);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(jtm_joint_map_xforms_are_valid(stored));
    EXPECT_GT(jtm_entries_mapped_get_f(stored), 15);
    after = ky_key_frame_joints_values_get_f(dancer, 0);
    // The dancer started in the pose saved in before, so any difference comes from the pose
    // carried over through the map.
    EXPECT_FALSE(sjv_joints_values_equal_f(before, after, nullptr));
    sjv_joints_values_dispose(after);
    sjv_joints_values_dispose(before);
    sjv_joints_values_dispose(pose);
}

TEST_F(JointMapEditor, InPoseModeTheWidgetsTurnTheOneDestinationJointChosenAndTheXformsFollow) {
    controller_make();
    ASSERT_TRUE(controller_->begin_f(human_, copy_, guessed_map(human_, copy_)));
    jsv_joint_selection_view* source = viewer()->source_view_get_f();
    jsv_joint_selection_view* dest = viewer()->dest_view_get_f();
    // The dial of the first widget stands for all of them in this test.
    const auto widgets_enabled = [&] { return viewer()->axis_widget_get_f(0)->dial_get_f()->enable_get_f(); };
    EXPECT_FALSE(widgets_enabled()) << "nothing chosen at the start";
    viewer()->set_mode_pose();
    EXPECT_FALSE(viewer()->list_view_get_f()->visable_get_f());

    // The source's joint chosen in pose mode is let go at once; the widgets stay off.
    source->joints_selection_change_e(nullptr);
    source->joint_selected_set(37);
    // Setting the joint in code does not stand for a click by itself; the test passes on the
    // notice to the viewer, with the view as both sender and subject.
    viewer()->childs_selection_changed(source, source, 0);
    EXPECT_FALSE(jts_joint_selected_any_get_f(viewer()->src_selection()));
    EXPECT_FALSE(widgets_enabled());

    // One destination joint: the widgets edit it.
    dest->joint_selected_set(37);
    viewer()->childs_selection_changed(dest, dest, 0);
    EXPECT_EQ(viewer()->current_view_get_f(), dest);
    EXPECT_TRUE(widgets_enabled());
    // The entry is searched by its destination joint, since an entry's position in the map need
    // not be the joint's number.
    const int32_t entry = jtm_joint_map_dest_joint_find_f(controller_->working_map_get_f(), copy_, 37);
    ASSERT_GE(entry, 0);
    JTM_JOINT_MAP_TYPE before{};
    jtm_joint_map_entry_get(controller_->working_map_get_f(), entry, &before);
    aew_axis_edit_widget* x = viewer()->axis_widget_get_f(0);
    // The three messages are those of one drag: begin comes while the old value still stands, move
    // after the new one is set, and end closes the edit. The undo below takes all of it back in
    // one step.
    viewer()->childs_message_f(x, ANW_MESSAGE_VALUE_BEGIN, 0);
    x->float_value_set(30.0f);
    viewer()->childs_message_f(x, ANW_MESSAGE_VALUE_MOVE, 0);
    viewer()->childs_message_f(x, ANW_MESSAGE_VALUE_END, 0);
    quaternion q{};
    dest->joint_orientation_float_get(37, &q);
    EXPECT_NEAR(jmw_twist_angle_f(q, coord3{1, 0, 0}), 30.0f, 0.1f);
    JTM_JOINT_MAP_TYPE after{};
    jtm_joint_map_entry_get(controller_->working_map_get_f(), entry, &after);
    // Starting from the identity, a turn of 30 degrees about x would move w from 1 to 0.966 and x
    // from 0 to 0.259, a sum of about 0.29, well above the limit of 0.05.
    EXPECT_GT(std::fabs(after.xform.w - before.xform.w) + std::fabs(after.xform.axis.x - before.xform.axis.x), 0.05f)
        << "the entry's rotation follows the new reference pose";

    // Undo puts the pose back as it was before the edit.
    controller_->handle_undo();
    // The orientation is read from the view again, so the check shows that undo reached the figure
    // on display and not just the map.
    dest->joint_orientation_float_get(37, &q);
    EXPECT_NEAR(jmw_twist_angle_f(q, coord3{1, 0, 0}), 0.0f, 0.1f);

    // Two joints chosen: the widgets are off.
    JTS_SELECTION_HNDL two = jts_joint_selection_create_f(copy_);
    jts_joint_selection_set(two, 37, true);
    jts_joint_selection_set(two, 20, true);
    // Here the change of selection alone has to reach the viewer: no childs_selection_changed call
    // follows, unlike above.
    dest->joints_selection_change_e(two);
    jts_joint_selection_dispose(two);
    EXPECT_FALSE(widgets_enabled());
    controller_->end_f(false);
}

TEST_F(JointMapEditor, TheUserRunsDanceHoldsAPosedHumanDancerAndADancerOfTheLongLeggedCopy) {
    FM_FILE_IDENTIFIER_TYPE dance{};
    // The dance is found relative to the resources folder, so it does not matter from which
    // directory the tests are started.
    ASSERT_TRUE(
        fm_file_identifier_path_set_f(&dance, (hr_resources_folder() + "/../tests/user/Long Legs.zva").c_str()));
    // Opened for reading only and without windows, so the run leaves the file as it is.
    const int32_t document = dc_document_open_without_windows_f(&dance, FM_READ_ONLY);
    ASSERT_NE(document, DC_NO_DOCUMENT);
    ASSERT_EQ(dn_dancer_count_get_f(document), 2);
    SK_SKELETON_HNDL a = ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(document, 0));
    SK_SKELETON_HNDL b = ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(document, 1));
    EXPECT_TRUE(hms_human_skeleton_check_f(a));
    EXPECT_TRUE(jtm_joint_mapping_needed_f(a, b));
    // The legs in the file have to match the fixture's copy. Whoever changes the factor or the
    // joints in long_legged_copy_f has to bring this dance into line as well.
    for (int16_t j : kLegJoints) {
        coord3 got{}, want{};
        skj_joint_offset_get_e(b, j, &got);
        skj_joint_offset_get_e(copy_, j, &want);
        EXPECT_NEAR(got.y, want.y, 1e-5f) << j;
    }
    // A map already stored for the pair could keep the editor from opening when a user tries this
    // dance.
    EXPECT_FALSE(sjm_skeleton_joint_map_find_f(human_, b, 1)) << "no map stored for the pair";
    dc_document_dispose_f(document, false);
}

TEST_F(JointMapEditor, RevertGivesTheMapAsItOpenedAndUndoTakesTheRevertBack) {
    controller_make();
    JTM_JOINTS_MAPS_TYPE map = guessed_map(human_, copy_);
    ASSERT_TRUE(controller_->begin_f(human_, copy_, map));
    JTM_JOINTS_MAPS_TYPE working = controller_->working_map_get_f();
    // The entries are taken after begin_f, so they show the map as the editor opened it.
    const auto opened = entries(working);
    controller_->handle_clear();
    EXPECT_EQ(jtm_entries_mapped_get_f(working), 0);
    controller_->handle_revert();
    const auto reverted = entries(working);
    ASSERT_EQ(reverted.size(), opened.size());
    for (size_t i = 0; i < opened.size(); ++i) {
        // Revert is held to the joint ranges at both ends; the rotations are left out of the
        // comparison.
        EXPECT_EQ(std::memcmp(&reverted[i].source, &opened[i].source, sizeof opened[i].source), 0) << i;
        EXPECT_EQ(std::memcmp(&reverted[i].dest, &opened[i].dest, sizeof opened[i].dest), 0) << i;
    }
    // Revert is itself a step that can be undone, so one undo leads back to the cleared map and
    // not to the one before the clearing.
    controller_->handle_undo();
    EXPECT_EQ(jtm_entries_mapped_get_f(working), 0) << "one step back: the cleared map";
    EXPECT_EQ(viewer()->list_view_get_f()->row_count_get_f(), jtm_joint_map_entry_count_get_f(working));
    controller_->end_f(false);
}

TEST_F(JointMapEditor, InTestModeTheDestinationFollowsTheSourceThroughTheMap) {
    JTM_JOINTS_MAPS_TYPE map = guessed_map(human_, copy_);
    // The rotations are marked as valid beforehand, as a map the user has already confirmed would
    // be.
    jtm_joint_map_xforms_are_valid_set(map, true);
    controller_make();
    ASSERT_TRUE(controller_->begin_f(human_, copy_, map));
    viewer()->set_mode_test();
    // Test mode plays the source's frames, so the frame controls show, while the button that would
    // change the map is hidden.
    for (int16_t id : {JMW_ITEM_FRAME_FIELD, JMW_ITEM_FRAME_SLIDER, JMW_ITEM_FRAME_LABEL})
        EXPECT_TRUE(viewer()->child_find_f(id)->visable_get_f()) << id;
    EXPECT_FALSE(viewer()->child_find_f(JMW_ITEM_GUESS)->visable_get_f());
    SJV_VALUES_HNDL pose = turned_pose(human_, 0.5f);
    viewer()->src_pose_set(pose);
    // Setting the pose on the viewer is followed by this call, which carries it over to the
    // destination.
    controller_->handle_src_pose_changed();
    // What the map makes of the source pose, from the destination's rest pose.
    SJV_VALUES_HNDL expected = sjv_joints_values_create_f(copy_);
    // The expected pose is computed from the working map, the one the editor uses, and not from
    // the map passed to begin_f.
    jtm_joints_values_map(controller_->working_map_get_f(), viewer()->src_pose(), expected, nullptr);
    EXPECT_TRUE(sjv_joints_values_equal_f(expected, viewer()->dst_pose(), nullptr));
    SJV_VALUES_HNDL rest = sjv_joints_values_create_f(copy_);
    // Without this check the test would also pass if neither pose had moved from rest.
    EXPECT_FALSE(sjv_joints_values_equal_f(rest, viewer()->dst_pose(), nullptr)) << "the destination moved";
    sjv_joints_values_dispose(rest);
    sjv_joints_values_dispose(expected);
    sjv_joints_values_dispose(pose);
    controller_->end_f(false);
}

TEST_F(JointMapEditor, AStoredMapThatNeedsNoEditorOpensItOnlyWithShiftHeld) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, dt_data_duplicate_f(copy_));
    ASSERT_TRUE(dancer);
    SK_SKELETON_HNDL figure = ky_key_frame_skeleton_get_f(dancer);
    JTM_JOINTS_MAPS_TYPE map = guessed_map(human_, figure);
    // The flag is cleared before the map is stored; with it set, the editor would be asked for
    // even without Shift.
    jtm_joint_map_show_editor_set(map, false);
    ASSERT_FALSE(sjm_skeletons_joint_map_store_e(human_, figure, map));
    SJV_VALUES_HNDL pose = turned_pose(human_, 0.6f);
    SJV_VALUES_HNDL before = ky_key_frame_joints_values_get_f(dancer, 0);

    // Shift held: the editor opens, and Escape cancels the assume.
    shift(true);
    // The key event has to be handled before the state can be read, and the assertion makes sure
    // that it was.
    turns(2);
    ASSERT_TRUE(ut_shift_key_down_f());
    // Escape pressed with Shift still down (the modifiers are read from the next event).
    for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        e.key.keysym.sym = SDLK_ESCAPE;
        // The events are built by hand so that they carry the Shift modifier; an Escape without it
        // would make Shift read as released before the assume looks at it.
        e.key.keysym.mod = KMOD_LSHIFT;
        hs_headless_event_push(e, hs_ticks_f());
    }
    EXPECT_FALSE(dr_dancer_key_frame_assume_e(dancer, 0, 1, pose, nullptr, nullptr));
    SJV_VALUES_HNDL after = ky_key_frame_joints_values_get_f(dancer, 0);
    EXPECT_TRUE(sjv_joints_values_equal_f(before, after, nullptr)) << "cancelled in the editor";
    sjv_joints_values_dispose(after);

    // Without Shift the stored map carries the pose at once.
    shift(false);
    turns(2);
    ASSERT_FALSE(ut_shift_key_down_f());
    // No key is queued this time, as no dialog is expected that would need closing.
    EXPECT_FALSE(dr_dancer_key_frame_assume_e(dancer, 0, 1, pose, nullptr, nullptr));
    after = ky_key_frame_joints_values_get_f(dancer, 0);
    // The changed pose shows that the stored map was applied, in contrast to the cancelled run
    // above.
    EXPECT_FALSE(sjv_joints_values_equal_f(before, after, nullptr));
    sjv_joints_values_dispose(after);
    sjv_joints_values_dispose(before);
    sjv_joints_values_dispose(pose);
}

} // namespace
