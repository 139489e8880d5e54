// The joint-map editor over the windows layer as the program installs it: the human figure, and
// a copy of the built-in female figure of another creator with legs a fifth longer, for which no
// joint map is stored. Scripted clicks reach the editor's items through its modal loop.
#pragma once

#include <vector>

#include "joint_map_window/joint_map_controller.h"
#include "joint_map_window/joint_map_list_view.h"
#include "joint_map_window/joint_map_viewer.h"
#include "platform/dialog_script.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton.h"
#include "stage/stage_fixture.h"

class JointMapEditorTest : public StageTest, protected TempFolder {
protected:
    static constexpr int16_t kLegJoints[4] = {37, 38, 41, 42};

    void SetUp() override {
        StageTest::SetUp();
        folder_make("zv-joint-map");
        human_ = hms_human_skeleton_get_f();
        ASSERT_TRUE(human_);
        copy_ = long_legged_copy_f();
        ASSERT_TRUE(copy_);
    }
    void TearDown() override {
        if (controller_) controller_->dispose();
        for (DT_DATA_HNDL record : disposables_) dt_data_dispose(record);
        dt_data_dispose(copy_);
        folder_remove();
        StageTest::TearDown();
    }

    // A copy of the female figure that is no built-in figure, its legs a fifth longer.
    static SK_SKELETON_HNDL long_legged_copy_f() {
        SK_SKELETON_HNDL female = hms_human_skeleton_get_by_name_f("Female");
        SK_SKELETON_HNDL figure = female ? dt_data_duplicate_f(female) : nullptr;
        if (!figure) return nullptr;
        sk_skeleton_model_creator_set(figure, fourcc("LEGS"));
        for (int16_t j : kLegJoints) {
            coord3 offset{};
            skj_joint_offset_get_e(figure, j, &offset);
            offset.y *= 1.2f;
            skj_joint_offset_set_e(figure, j, &offset);
        }
        return figure;
    }
    // A map from source to destination guessed from the joint names (kept until tear-down).
    JTM_JOINTS_MAPS_TYPE guessed_map(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
        JTM_JOINTS_MAPS_TYPE map = jtm_joints_maps_create_f();
        EXPECT_TRUE(jtm_joints_maps_initialize_f(map, source, destination));
        jtm_joints_maps_guess_by_name(source, destination, map);
        disposables_.push_back(map);
        return map;
    }
    // A controller with its dialog built (not shown).
    jmw_joint_map_controller* controller_make() {
        controller_ = jmw_joint_map_controller::create_f();
        EXPECT_NE(controller_, nullptr);
        EXPECT_TRUE(controller_ && controller_->initialize());
        return controller_;
    }
    jmw_joint_map_viewer* viewer() const { return controller_->viewer_get_f(); }
    // Where an item of the dialog stands on the screen: its middle.
    static gm_2d_point_type item_point(jmw_joint_map_viewer* dialog, int16_t id) {
        gm_2d_rect_type content{}, b{};
        vw_view_window_screen_rect_get(dialog->id_get_f(), &content);
        dialog->child_find_f(id)->bounds_get(&b);
        return {int16_t(content.top + (b.top + b.bottom) / 2), int16_t(content.left + (b.left + b.right) / 2)};
    }
    // A click on the item queued for the modal loop.
    static void click_queued(jmw_joint_map_viewer* dialog, int16_t id) {
        const gm_2d_point_type p = item_point(dialog, id);
        const uint32_t tick = hs_ticks_f();
        mouse(SDL_MOUSEBUTTONDOWN, p, tick);
        mouse(SDL_MOUSEBUTTONUP, p, tick + 2);
    }
    // The map's bytes (header stamps and handles left out: the entries, flags and tables).
    static std::vector<JTM_JOINT_MAP_TYPE> entries(JTM_JOINTS_MAPS_TYPE map) {
        std::vector<JTM_JOINT_MAP_TYPE> out(size_t(jtm_joint_map_entry_count_get_f(map)));
        for (size_t i = 0; i < out.size(); ++i) jtm_joint_map_entry_get(map, int32_t(i), &out[i]);
        return out;
    }

    SK_SKELETON_HNDL human_{};
    SK_SKELETON_HNDL copy_{};
    jmw_joint_map_controller* controller_ = nullptr;
    std::vector<DT_DATA_HNDL> disposables_;
};

inline bool operator==(const JTM_JOINT_MAP_TYPE& a, const JTM_JOINT_MAP_TYPE& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
