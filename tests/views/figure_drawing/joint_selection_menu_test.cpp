/*
 * Builds joint menus for a three-joint chain and checks both their items and the selections that
 * choosing an item produces. A build appends joint names after a given number of fixed items. The
 * selection calls then turn an item number back into a fixed command or a joint, and write the
 * result to a target selection. The item numbers used in the tests therefore depend on the menu
 * having been built first.
 */
#include "figure_drawing/joint_selection_menu.h"

#include <string>
#include <vector>

#include "platform/menu.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "skeleton_view_fixture.h"

namespace {

class JointSelectionMenuTest : public SkeletonViewTest {
protected:
    void SetUp() override {
        SkeletonViewTest::SetUp();
        mn_menu_load(JSM_MENU_ID);
        target_ = jts_joint_selection_create_f(figure_);
        current_ = jts_joint_selection_create_f(figure_);
    }
    void TearDown() override {
        mn_menu_dispose(JSM_MENU_ID);
        jts_joint_selection_dispose(target_);
        jts_joint_selection_dispose(current_);
        SkeletonViewTest::TearDown();
    }
    // Menu items count from 1, so the loop includes the item count itself. A start beyond the last
    // item gives an empty list.
    static std::vector<std::string> items(int16_t menu, int16_t from) {
        std::vector<std::string> out;
        for (int16_t i = from; i <= mn_menu_item_count_get_f(menu); ++i) {
            char text[256];
            mn_item_string_get(menu, i, text);
            out.push_back(text);
        }
        return out;
    }
    // Lists the selected joints in walking order, ending at the first negative joint number; an
    // empty selection gives an empty list.
    std::vector<int16_t> of(JTS_SELECTION_HNDL s) {
        std::vector<int16_t> out;
        for (int16_t j = jts_joint_selected_get_f(s); j >= 0; j = jts_joint_selected_next_get_f(s, j)) out.push_back(j);
        return out;
    }
    JTS_SELECTION_HNDL target_{}, current_{};
};

TEST_F(JointSelectionMenuTest, MenuTenKeepsItsCommandsThenASeparatorAndTheIndentedNames) {
    ASSERT_EQ(mn_menu_item_count_get_f(JSM_MENU_ID), JSM_FIXED_ITEMS);
    for (int pass = 0; pass < 2; ++pass) { // built again, the names are not doubled
        ASSERT_FALSE(
            jsm_joint_selection_menu_build_e(JSM_MENU_ID, JSM_FIXED_ITEMS, figure_, nullptr, nullptr, true, true));
        EXPECT_EQ(items(JSM_MENU_ID, JSM_FIXED_ITEMS + 1),
                  (std::vector<std::string>{"-", "Joint 0", "  Joint 1", "    Joint 2"}));
    }
    EXPECT_FALSE(mn_item_enable_get_f(JSM_MENU_ID, JSM_FIXED_ITEMS + 1));
    EXPECT_TRUE(mn_item_enable_get_f(JSM_MENU_ID, JSM_FIXED_ITEMS + 2));
    // Joint 1 disappears only after all three axes are locked. Joint 2 keeps its four-space
    // indent, so hidden parents still count towards the depth.
    for (char axis = 0; axis < 3; ++axis) skj_joint_angle_axis_lock_set(figure_, 1, axis, true);
    jsm_joint_selection_menu_build_e(JSM_MENU_ID, JSM_FIXED_ITEMS, figure_, nullptr, nullptr, true, true);
    EXPECT_EQ(items(JSM_MENU_ID, JSM_FIXED_ITEMS + 2), (std::vector<std::string>{"Joint 0", "    Joint 2"}))
        << "a joint locked on every axis is hidden";
}

TEST_F(JointSelectionMenuTest, ItemsSelectRelativesOfTheCurrentSelectionOrAJointByName) {
    jsm_joint_selection_menu_build_e(JSM_MENU_ID, JSM_FIXED_ITEMS, figure_, nullptr, nullptr, true, true);
    // Joint 2 ends the chain 0-1-2. Its ancestors are 0 and 1, its parent is 1, and the
    // descendants command yields joint 2 itself.
    jts_joint_selection_set(current_, 2, true);
    // The separator is the first item after the fixed ones and joint 0 the second, so
    // JSM_FIXED_ITEMS + 3 names joint 1 and + 4 names joint 2.
    const struct {
        int16_t item;
        std::vector<int16_t> selection;
    } cases[] = {{JSM_ITEM_ALL, {0, 1, 2}}, {JSM_ITEM_NONE, {}},         {JSM_ITEM_ANCESTORS, {0, 1}},
                 {JSM_ITEM_PARENTS, {1}},   {JSM_ITEM_DESCENDANTS, {2}}, {JSM_FIXED_ITEMS + 3, {1}},
                 {JSM_FIXED_ITEMS + 4, {2}}};
    for (const auto& c : cases) {
        // Starting from a full target shows that a command replaces the selection instead of
        // adding to it.
        jts_joints_selection_set_all(target_, true);
        EXPECT_TRUE(jsm_joint_selection_menu_selection_do(JSM_MENU_ID, c.item, current_, target_, figure_));
        EXPECT_EQ(of(target_), c.selection) << c.item;
    }
    // The last case left only joint 2 selected; adding joint 0 makes a pattern that none of the
    // commands above produced.
    jts_joint_selection_set(target_, 0, true);
    EXPECT_FALSE(jsm_joint_selection_menu_selection_do(JSM_MENU_ID, 0, current_, target_, figure_));
    EXPECT_EQ(of(target_), (std::vector<int16_t>{0, 2})) << "item 0 leaves the target alone";
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(figure_, 1, 2));
    EXPECT_TRUE(jsm_joint_selection_menu_joint_selection_do_f(JSM_MENU_ID, 1, JSM_FIXED_ITEMS + 4, target_, figure_));
    EXPECT_EQ(of(target_), (std::vector<int16_t>{1, 2})) << "a name selects its whole range";
    // The chosen item now lies below the second argument, and the call refuses it.
    EXPECT_FALSE(jsm_joint_selection_menu_joint_selection_do_f(JSM_MENU_ID, JSM_FIXED_ITEMS + 5, JSM_FIXED_ITEMS + 4,
                                                               target_, figure_));
}

TEST_F(JointSelectionMenuTest, TheSelectJointListShowsTheCandidatesWithTheChosenChecked) {
    const int16_t menu = mn_menu_create(JSM_SELECT_JOINT_TITLE);
    ASSERT_NE(menu, 0);
    jts_joint_selection_set(current_, 0, true); // the candidates
    jts_joint_selection_set(current_, 2, true);
    jts_joint_selection_set(target_, 2, true);
    // With no fixed items the names start at item 1 and no separator is added. Joint 1 is not a
    // candidate, so item 2 stands for joint 2 and carries the check mark.
    ASSERT_FALSE(jsm_joint_selection_menu_build_e(menu, 0, figure_, target_, current_, false, false));
    EXPECT_EQ(items(menu, 1), (std::vector<std::string>{"Joint 0", "Joint 2"})) << "in joint order, not indented";
    EXPECT_EQ(mn_item_mark_get_f(menu, 1), MN_MARK_NONE);
    EXPECT_EQ(mn_item_mark_get_f(menu, 2), MN_MARK_CHECK);
    EXPECT_EQ(of(current_), (std::vector<int16_t>{0, 2})) << "the candidates stay as they were";
    mn_menu_dispose(menu);
}

} // namespace
