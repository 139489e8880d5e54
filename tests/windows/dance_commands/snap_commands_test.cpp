// The Snap menu on a timeline's selection: what enables each command, the option commands
// flipping the defaults kept big-endian in the preferences, the human-joint commands planting
// the right joint at the right place on it, one undoable step each, and a cancelled joint-map
// editor leaving everything as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/memory_manager.h"
#include "dance_commands/snap_commands.h"
#include "dt_data/dt_data_file.h"
#include "edit_dialogs_fixture.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "snap/snap_records.h"

namespace {

// Runs the Snap menu's handlers on dancers built in the test and looks at what they leave behind:
// answers to the enabling phase, the stored default record, snap records on the dancer's frames
// and the document's undo state. A handler takes a command number, an argument, the window and a
// phase; the same function answers whether the command is available and carries it out. The option
// commands change the defaults in the preferences, while the joint commands write records over the
// selected frames. Tests therefore set the selection, and where needed the defaults, before a run.
class SnapCommands : public EditDialogsTest {
protected:
    using handler = uint8_t (*)(int16_t, intptr_t, int32_t, char);
    // One handler can serve several commands and tells them apart by the number, so the number is
    // kept beside the function.
    struct command_entry {
        int16_t command;
        handler function;
    };
    // Covers the handlers of the menu, with the option handler under four numbers and the
    // human-joint handler under three of its own.
    static constexpr command_entry kCommands[] = {
        {230, snpc_command_function_resnap_f},
        {231, snpc_command_function_snap_to_previous_f},
        {232, snpc_command_function_snap_to_next_f},
        {233, snpc_command_function_snap_f},
        {234, snpc_command_function_auto_snap_f},
        {236, snpc_command_function_options_f},
        {237, snpc_command_function_options_f},
        {238, snpc_command_function_options_f},
        {249, snpc_command_function_options_f},
        {239, snpc_command_function_snap_to_human_joint_f},
        {242, snpc_command_function_snap_to_human_joint_f},
        {246, snpc_command_function_snap_to_human_joint_f},
    };
    // Asks in the enabling phase, which reports availability without carrying the command out.
    uint8_t ask(const command_entry& c) { return c.function(c.command, 0, window_, CM_PHASE_ENABLE); }
};

TEST_F(SnapCommands, NothingSelectedDisablesEverySnapCommandAndTheNeighbourCommandsNeedARecord) {
    keyed_dancer(10);
    keyed_dancer(10);
    dn_dance_selection_clear(selection());
    for (const command_entry& c : kCommands) EXPECT_EQ(ask(c), 0) << c.command;

    select(0, 2, 6);
    for (const command_entry& c : kCommands) {
        // These three need more than a selection: 231 a snap record before the range, 232 one
        // after it, and 233 a figure editor. None of that exists yet, so they answer 0 while the
        // others answer 1.
        const bool needs_more = c.command == 231 || c.command == 232 || c.command == 233;
        EXPECT_EQ(ask(c), needs_more ? 0 : 1) << c.command << ": one dancer, no snap records, no figure editor";
    }
    // A record before the range enables 231; one after it enables 232 for one dancer only.
    SNP_SNAP_INFO_TYPE record{};
    snp_snap_info_initialize(&record);
    record.joint_id = 0;
    // Frames 1 and 8 lie on either side of the selected range 2 to 6, one for each neighbour
    // command.
    ASSERT_TRUE(snp_snap_info_set_f(dn_dancer_hndl_get_f(document_, 0), 1, &record, 0));
    ASSERT_TRUE(snp_snap_info_set_f(dn_dancer_hndl_get_f(document_, 0), 8, &record, 0));
    EXPECT_EQ(snpc_command_function_snap_to_previous_f(231, 0, window_, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(snpc_command_function_snap_to_next_f(232, 0, window_, CM_PHASE_ENABLE), 1);
    // Adds a second dancer to the selection without replacing the first. That turns 232 off again,
    // though its record is still there, while 230 accepts several dancers.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection(), 1, 2, 6));
    EXPECT_EQ(snpc_command_function_snap_to_next_f(232, 0, window_, CM_PHASE_ENABLE), 0) << "two dancers";
    EXPECT_EQ(snpc_command_function_resnap_f(230, 0, window_, CM_PHASE_ENABLE), 1);
}

TEST_F(SnapCommands, SnapLocationFlipsXAndZEachAndTheDefaultsAreStoredBigEndian) {
    keyed_dancer(10);
    select(0, 0, 10);
    SNP_SNAP_INFO_TYPE defaults{};
    snp_snap_info_initialize(&defaults);
    // x and z start out different on purpose. Flipping each gives 0 and 1; a command that flipped
    // x and copied the result to z would give 0 and 0.
    defaults.snap_location_x = 1;
    defaults.snap_location_z = 0;
    ASSERT_TRUE(snpc_snap_info_default_set_f(&defaults));

    ASSERT_EQ(snpc_command_function_options_f(SNPC_COMMAND_SNAP_LOCATION, 0, window_, CM_PHASE_RUN), 1);
    SNP_SNAP_INFO_TYPE now{};
    ASSERT_TRUE(snpc_snap_info_default_get_f(&now));
    EXPECT_EQ(int(now.snap_location_x), 0);
    EXPECT_EQ(int(now.snap_location_z), 1);
    // The one menu item stands for both x and z, which can differ as they do here; its mark
    // follows x.
    EXPECT_EQ(mn_item_mark_get_f(54, 10), 0) << "the check mark shows x";
    EXPECT_EQ(dc_document_command_get_f(document_), SNPC_COMMAND_SNAP_LOCATION);
    ASSERT_EQ(snpc_command_function_options_f(SNPC_COMMAND_SNAP_ALTITUDE, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_TRUE(snpc_snap_info_default_get_f(&now));
    // Altitude is a flag of its own: the expected value is the opposite of the one stored at the
    // start, since the location command has not touched it.
    EXPECT_EQ(int(now.snap_location_y), int(!defaults.snap_location_y));
    EXPECT_NE(mn_item_mark_get_f(54, 9), 0) << "altitude now on";

    // The stored record goes to the preferences file field by field, big-endian.
    defaults.offset = {1.0f, 0, 0};
    // Four different bytes make the order visible: big-endian gives 01 02 03 04, and the reverse
    // would show up as 04 03 02 01. The float 1.0 is 3f 80 00 00 in big-endian.
    defaults.anchor_figure_id = 0x01020304;
    ASSERT_TRUE(snpc_snap_info_default_set_f(&defaults));
    Handle image = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(pf_preferences_hndl_get_f(SNPC_DATA_KIND_DEFAULTS), image));
    const std::string bytes(*image, size_t(mm_handle_size_get_f(image)));
    mm_handle_dispose(image);
    // The length is given because the pattern contains zero bytes, at which a plain C string would
    // end.
    EXPECT_NE(bytes.find(std::string("\x3f\x80\x00\x00", 4)), std::string::npos) << "offset x 1.0";
    EXPECT_NE(bytes.find(std::string("\x01\x02\x03\x04", 4)), std::string::npos) << "anchor id";
    EXPECT_EQ(bytes.find(std::string("\x04\x03\x02\x01", 4)), std::string::npos);
    // Reading keeps only the flags.
    ASSERT_TRUE(snpc_snap_info_default_get_f(&now));
    // Offset and anchor were stored as 1.0 and 0x01020304 and come back as 0 and -1: a default
    // must not carry one figure's place or anchor over to another.
    const float x = now.offset.x;
    const int32_t anchor = now.anchor_figure_id;
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(anchor, -1);
}

TEST_F(SnapCommands, TheHumanJointCommandsNameTheirJointsAndToeTipsSnapAtTheFarEnd) {
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    ASSERT_TRUE(human);
    // The skeleton and the menu use different words for the same place, so each pair links a word
    // in the joint's name to the word expected in the command's name.
    const struct {
        const char* joint_part;
        const char* command_part;
    } parts[] = {{"Toes", "Toe"}, {"Foot", "Ankle"}, {"Fingers", "Hand"}};
    for (const SNPC_HUMAN_JOINT_TYPE& h : snpc_human_joints) {
        char command[256] = "", joint[256] = "";
        cm_command_name_get_f(h.command, command);
        skj_joint_name_get_e(human, h.joint, joint);
        const std::string c = command, j = joint;
        // Compares presence in both names, so it fails when the side is missing from one as well
        // as when the sides differ.
        EXPECT_EQ(c.find("Left") != std::string::npos, j.find("Left") != std::string::npos) << c << " / " << j;
        EXPECT_EQ(c.find("Right") != std::string::npos, j.find("Right") != std::string::npos) << c << " / " << j;
        // A tip command has to snap at 1.0, the far end of the joint, and a command without that
        // word must not.
        EXPECT_EQ(c.find("Tip") != std::string::npos, h.position_on_joint_axis == 1.0f) << c;
        bool part = false;
        for (const auto& p : parts)
            part = part || (j.find(p.joint_part) != std::string::npos && c.find(p.command_part) != std::string::npos);
        EXPECT_TRUE(part) << c << " / " << j;
    }

    DT_DATA_HNDL dancer = keyed_dancer(8);
    select(0, 0, 8);
    // 239 and 241 use the same joint, 43, and differ in the place along it: 1.0 for the tip, 0.0
    // for the other. 240 is the tip on joint 39. Frame 3 stands for the selected range 0 to 8.
    for (int16_t command : {239, 240, 241}) {
        ASSERT_EQ(snpc_command_function_snap_to_human_joint_f(command, 0, window_, CM_PHASE_RUN), 1) << command;
        SNP_SNAP_INFO_TYPE record{};
        ASSERT_TRUE(snp_snap_info_get_f(dancer, 3, &record)) << command;
        const int16_t joint = record.joint_id;
        const float along = record.position_on_joint_axis;
        EXPECT_EQ(joint, command == 240 ? 39 : 43) << command;
        EXPECT_EQ(along, command == 241 ? 0.0f : 1.0f) << command;
    }
    // One step each: Undo takes the last one back.
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    SNP_SNAP_INFO_TYPE record{};
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 3, &record));
    const int16_t joint = record.joint_id;
    const float along = record.position_on_joint_axis;
    EXPECT_EQ(along, 1.0f) << "240's record is back";
    EXPECT_EQ(joint, 39);
}

TEST_F(SnapCommands, ACancelledJointMapEditorChangesNothing) {
    // A figure of its own the human joints cannot be mapped onto; the best map there is goes to
    // the editor, whose Cancel ends the command.
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    SK_SKELETON_HNDL figure = sk_skeleton_hndl_create_f();
    ASSERT_TRUE(figure);
    // A chain of three, listed parent first: a parent is given as the number of a joint created
    // earlier, and -1 marks the root.
    const struct {
        int16_t parent;
        const char* name;
    } joints[] = {{-1, "hub"}, {0, "arm"}, {1, "claw"}};
    for (const auto& j : joints) {
        const int16_t n = skj_joint_create_f(figure);
        skj_joint_parent_set_e(figure, n, j.parent);
        const coord3 offset{0, j.parent < 0 ? 1.0f : 0.25f, 0};
        skj_joint_offset_set_e(figure, n, &offset);
        skj_joint_name_set_e(figure, n, j.name);
    }
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, figure);
    ASSERT_TRUE(dancer);
    // Called after adding a dancer directly, before the dancer is keyed and selected, so the
    // document takes the new count into account.
    dn_dancer_count_change_handle(document_);
    for (int32_t f = 0; f < 6; ++f) ASSERT_FALSE(ky_key_frame_key_frame_e(dancer, f, -1, 0));
    select(0, 0, 6);
    // Preconditions: the figure needs a map, and the human joint 42 has no counterpart on it. If
    // either failed, the command would have no cause to open the editor.
    ASSERT_TRUE(jtm_joint_mapping_needed_f(human, figure));
    ASSERT_EQ(snp_snap_human_joint_map_f(figure, 42), -1);

    // Static so the lambda can count without capturing anything, and set to 0 again because a
    // static keeps its value when the test is repeated in one process.
    static int asked = 0;
    asked = 0;
    // Starts from a copy of the installed services and replaces just the editor, so the others go
    // on working.
    SK_SKELETON_SERVICES_TYPE services = sk_skeleton_services.get();
    services.joint_map_editor_do = [](DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) {
        ++asked;
        return false;
    };
    sk_skeleton_services.install(services);
    const int16_t before = dc_document_undo_state_get_f(document_);
    // The command answers 0 here, where a cancelled mirror or figure dialog answers 1.
    EXPECT_EQ(snpc_command_function_snap_to_human_joint_f(243, 0, window_, CM_PHASE_RUN), 0);
    EXPECT_EQ(asked, 1);
    SNP_SNAP_INFO_TYPE record{};
    EXPECT_FALSE(snp_snap_info_get_f(dancer, 0, &record));
    EXPECT_EQ(dc_document_undo_state_get_f(document_), before) << "a cancelled editor records no step";
}

} // namespace
