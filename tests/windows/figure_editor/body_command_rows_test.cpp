// The figure editor's general table serves the dance, dancer, clipboard, snap and walk commands
// on its dancer and frame: with the editor in front each finds its row there, and Walk… walks
// the editor's dancer. Paste, Paste Special, Assume and Replace Body Parts act on the selected
// joints: their rows stand in the selection table alone, live while a joint is selected.
#include "figure_editor/body_commands.h"

#include "dance_commands/walk_dialog.h"
#include "figure_editor_fixture.h"
#include "platform/dialog_script.h"

namespace {

using BodyCommandRows = FigureEditorTest;

TEST_F(BodyCommandRows, TheEditorsTableServesTheDanceCommandsAndWalksItsDancer) {
    dn_dance_frame_rate_set(document_, GTD_WALK_FRAME_RATE);
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_NE(enter(dancer, 5), nullptr);
    cm_commands_enable_set(0);
    cm_commands_enable_set(1);
    CM_COMMAND_TABLE_TYPE* table = nullptr;
    for (int16_t command : {14,  47,  50,  60,  61,  117, 118, 119, 120, 121, 125, 134, 159, 160, 161, 162, 163,
                            164, 165, 172, 198, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 246, 249, 255}) {
        ASSERT_TRUE(cm_command_function_find_f(command, &table)) << command;
        EXPECT_EQ(table, &bc_body_command_table) << command;
    }
    constexpr int16_t kSelectedJointsCommands[] = {15, 19, 100, 215};
    for (int16_t command : kSelectedJointsCommands)
        EXPECT_FALSE(cm_command_function_find_f(command, &table)) << command << " needs a selected joint";
    select_joints({"Right Forearm"});
    cm_commands_enable_set(0);
    cm_commands_enable_set(1);
    for (int16_t command : kSelectedJointsCommands) {
        ASSERT_TRUE(cm_command_function_find_f(command, &table)) << command;
        EXPECT_EQ(table, &bc_body_selection_command_table) << command;
    }
    const int32_t last_before = ky_key_frame_last_key_get_f(dancer);
    return_key();
    EXPECT_EQ(cm_command_do_f(GTD_COMMAND_WALK, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_GT(ky_key_frame_last_key_get_f(dancer), last_before + 10) << "walked from frame 5 on";
    EXPECT_EQ(dc_document_command_get_f(document_), GTD_COMMAND_WALK);
}

} // namespace
