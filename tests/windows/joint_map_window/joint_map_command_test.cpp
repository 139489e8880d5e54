// Edit > Skeleton Information > Edit Joint Map…: the joint-map editor reached from the menus on
// the map to the selected dancer's figure, through the command manager as a menu choice runs it.
#include "joint_map_window/joint_map_command.h"

#include "core/command_manager.h"
#include "dance/dance_selection.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "joint_map_window/joint_map_editor_fixture.h"
#include "platform/menu.h"
#include "skeleton/joint_map_list.h"

namespace {

// The Skeleton Information menu loaded, as the program's menus are: its items name their commands.
class JointMapCommand : public JointMapEditorTest {
protected:
    static constexpr int16_t kMenuSkeletonInformation = 41;
    void SetUp() override {
        JointMapEditorTest::SetUp();
        mn_menu_load(kMenuSkeletonInformation);
    }
    void TearDown() override {
        mn_menu_dispose(kMenuSkeletonInformation);
        JointMapEditorTest::TearDown();
    }
};

// From the human figure to the one selected dancer's, or from the first of two selected to the
// second's; OK stores the map with both figures and changes the dance, Cancel changes nothing;
// a figure placed as the human one (no map needed) leaves the item off.
TEST_F(JointMapCommand, EditJointMapOpensTheEditorOnTheSelectedDancersFigure) {
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(JMW_COMMAND_EDIT_JOINT_MAP, &menu, &item));
    EXPECT_EQ(menu, kMenuSkeletonInformation) << "Edit > Skeleton Information";
    EXPECT_EQ(item, 8);
    char name[256] = "";
    EXPECT_STREQ(cm_command_name_get_f(JMW_COMMAND_EDIT_JOINT_MAP, name), "Edit Joint Map\xc9");

    // The menu item's state after the enabling pass; the menu choice.
    const auto enabled = [] {
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        return cm_command_enable_get_f(JMW_COMMAND_EDIT_JOINT_MAP);
    };
    const auto choose = [] { return cm_command_do_f(JMW_COMMAND_EDIT_JOINT_MAP, 0, -1, CM_PHASE_RUN); };
    EXPECT_FALSE(enabled()) << "no dancer selected";
    DT_DATA_HNDL human = dancer_add();
    select(human, 0, 1);
    EXPECT_FALSE(enabled()) << "the human figure needs no map from itself";
    DT_DATA_HNDL female = dn_dancer_add_f(document_, dt_data_duplicate_f(hms_human_skeleton_get_by_name_f("Female")));
    ASSERT_TRUE(female);
    dn_dance_selection_clear(selection());
    select(female, 0, 1);
    EXPECT_TRUE(enabled()) << "the built-in female figure has other proportions";

    DT_DATA_HNDL legs = dn_dancer_add_f(document_, dt_data_duplicate_f(copy_));
    ASSERT_TRUE(legs);
    SK_SKELETON_HNDL figure = ky_key_frame_skeleton_get_f(legs);
    dn_dance_selection_clear(selection());
    select(legs, 0, 1);
    EXPECT_TRUE(enabled());
    dc_document_changed_clear(document_);
    escape_key();
    EXPECT_EQ(choose(), 1);
    EXPECT_FALSE(sjm_skeleton_joint_map_find_f(human_, figure, 0)) << "cancelled";
    EXPECT_FALSE(dc_document_changed_get_f(document_));
    return_key();
    EXPECT_EQ(choose(), 1);
    JTM_JOINTS_MAPS_TYPE stored = sjm_skeleton_joint_map_find_f(human_, figure, 0);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(jtm_joint_map_xforms_are_valid(stored)) << "confirmed in the editor";
    EXPECT_TRUE(dc_document_changed_get_f(document_));

    // Two dancers: from the first one's figure to the second's.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection(), dr_dancer_id_get_f(human), 0, 1));
    ASSERT_EQ(dn_dance_selection_dancer_id_get_f(selection(), 0), dr_dancer_id_get_f(human));
    SK_SKELETON_HNDL first = ky_key_frame_skeleton_get_f(human);
    EXPECT_TRUE(enabled());
    return_key();
    EXPECT_EQ(choose(), 1);
    EXPECT_TRUE(sjm_skeleton_joint_map_find_f(first, figure, 0));
    em_error_reset();
}

} // namespace
