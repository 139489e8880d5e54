#include "view_framework/joint_selection_combo_box.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "platform/menu.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"

namespace {

class JointComboBox : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        skeleton_ = sk_skeleton_unlinked_create_f(4);
        ASSERT_TRUE(skeleton_);
        const char* names[] = {"Hips", "Spine", "Neck", "Head"};
        for (int16_t joint = 0; joint < 4; ++joint) skj_joint_name_set_e(skeleton_, joint, names[joint]);
        for (char axis = 0; axis < 3; ++axis) skj_joint_angle_axis_lock_set(skeleton_, 2, axis, true);
    }
    void TearDown() override {
        ControlsTest::TearDown();
        sk_skeleton_hndl_dispose(skeleton_);
    }
    std::vector<std::string> rows(jsc_joint_selection_combo_box_class* combo) {
        std::vector<std::string> texts;
        for (int32_t row = 0; row < combo->row_count_get_f(); ++row) {
            char text[256];
            combo->row_string_get(row, text, 256);
            texts.push_back(text);
        }
        return texts;
    }
    SK_SKELETON_HNDL skeleton_{};
};

TEST_F(JointComboBox, JointsAreListedInDisplayOrderWithANoneRowAndLockedJointsLeftOut) {
    auto* combo =
        jsc_joint_selection_combo_box_class::joint_selection_combo_box_create_f(panel_, 5, 10, 10, 30, 200, skeleton_);
    ASSERT_NE(combo, nullptr);
    // The joint-name preferences are absent: every one of them is on, so names are indented by
    // depth (the root's children in name order) and the neck, locked about every axis, is left out.
    EXPECT_EQ(rows(combo), (std::vector<std::string>{"Hips", "  Head", "  Spine", "None"}));
    EXPECT_EQ(combo->none_row_get_f(), 3);
    gm_color_type colour{};
    EXPECT_TRUE(mn_item_color_foreground_get_f(combo->menu_id_get_f(), 1, &colour)) << "rows in their joints' colours";

    EXPECT_EQ(combo->joint_selected_set(3), 1);
    EXPECT_EQ(combo->joint_selected_get_f(), 3);
    EXPECT_EQ(combo->joint_selected_set(2), -1) << "the locked neck is not listed";
    EXPECT_EQ(combo->row_selected_get_f(), 1) << "and the selection stays";
    EXPECT_EQ(combo->joint_selected_set(-1), 3);
    EXPECT_EQ(combo->joint_selected_get_f(), -1) << "the none row";

    // Rebuilt with the neck free, the selection stays on its row, which now names the neck.
    EXPECT_EQ(combo->joint_selected_set(1), 2);
    for (char axis = 0; axis < 3; ++axis) skj_joint_angle_axis_lock_set(skeleton_, 2, axis, false);
    combo->skeleton_change(skeleton_);
    EXPECT_EQ(rows(combo), (std::vector<std::string>{"Hips", "  Head", "  Neck", "  Spine", "None"}));
    EXPECT_EQ(combo->row_selected_get_f(), 2);
    EXPECT_EQ(combo->joint_selected_get_f(), 2);
    EXPECT_EQ(combo->joint_selected_set(1), 3);

    // Without a skeleton there are no rows and no joint to select.
    auto* empty = jsc_joint_selection_combo_box_class::joint_selection_combo_box_create_f(panel_, 6, 40, 10, 60, 200,
                                                                                          SK_SKELETON_HNDL());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->row_count_get_f(), 0);
    EXPECT_EQ(empty->joint_selected_set(1), -1);
    EXPECT_EQ(empty->joint_selected_get_f(), -1);
}

} // namespace
