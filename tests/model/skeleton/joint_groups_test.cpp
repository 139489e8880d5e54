#include "skeleton/joint_groups.h"

#include <map>
#include <vector>

#include "documents/document.h"
#include "file/file_formats.h"
#include "human_stand_in.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "skeleton_fixture.h"

namespace {

// The test figure is mapped from a 44-joint stand-in for the human skeleton: the human joints
// the groups start from map onto it through the joint map stored from this table.
std::map<int16_t, int16_t> human_to_figure;

// Adds an entry sending the human joint to the figure's joint.
void map_entry_add(JTM_JOINTS_MAPS_TYPE map, int16_t human, int16_t joint) {
    const JTM_JOINT_MAP_TYPE entry{{human, human}, {joint, joint}, 0, 0, {1, {0, 0, 0}}, {1, {0, 0, 0}}};
    // Inserting at the current count puts the entry at the end, so entries keep the order in which
    // they are added.
    EXPECT_FALSE(jtm_joint_map_entry_insert_e(map, jtm_joint_map_entry_count_get_f(map), &entry));
}

class JointGroupsTest : public SkeletonFixture {
protected:
    // The file formats' registry is made once for the process and kept: made here, before a
    // test's count of live records starts, it is no leak of the test that runs first.
    static void SetUpTestSuite() {
        SkeletonFixture::SetUpTestSuite();
        fm_file_kind_formats_register();
    }
    void SetUp() override {
        SkeletonFixture::SetUp();
        build_figure();
        dc_initialize();
        human_ = sk_skeleton_hndl_create_f();
        ASSERT_TRUE(human_);
        // The first joint is the root and the other 43 hang directly from it. Only the numbers
        // matter: the human joints used in the tables, up to 40, must exist.
        for (int16_t j = 0; j < 44; ++j) skj_joint_parent_set_e(human_, skj_joint_create_f(human_), j == 0 ? -1 : 0);
        human_stand_in_.install(human_);
        // The table is a global that tests change, so each test starts by filling it again. It
        // must be complete before map_store reads it.
        human_to_figure = {{35, SPINE},      {19, CHEST}, {8, NECK},  {10, R_SHOULDER},
                           {15, L_SHOULDER}, {36, R_HIP}, {40, L_HIP}};
        map_store();
        selection_ = jts_joint_selection_create_f(skeleton_);
    }
    void TearDown() override {
        jts_joint_selection_dispose(selection_);
        human_stand_in_.remove();
        SkeletonFixture::TearDown();
    }
    // Stores the table as the joint map from the human skeleton to the figure.
    void map_store() {
        JTM_JOINTS_MAPS_TYPE map = jtm_joints_maps_create_f();
        ASSERT_TRUE(jtm_joints_maps_initialize_f(map, human_, skeleton_));
        // Initialising may already put entries into the map. They are cleared so that the stored
        // map holds just what the table says, including what a test has removed from it.
        jtm_joints_maps_clear(map);
        for (auto [human, joint] : human_to_figure) map_entry_add(map, human, joint);
        EXPECT_FALSE(sjm_skeletons_joint_map_store_e(human_, skeleton_, map));
        // Storing does not take the map over, so it is still this function's to dispose of.
        dt_data_dispose(map);
    }
    std::vector<int16_t> group(int16_t id, bool expected_found = true) {
        // The selection is shared by all calls in a test and a failed request can leave joints
        // set, so it is emptied first. The joints found are returned even when the answer is
        // false, which lets tests check partial results.
        jts_joints_selection_set_all(selection_, false);
        EXPECT_EQ(grs_group_selection_get_f(id, skeleton_, selection_), expected_found) << "group " << id;
        std::vector<int16_t> joints;
        for (int16_t j = jts_joint_selected_get_f(selection_); j >= 0; j = jts_joint_selected_next_get_f(selection_, j))
            joints.push_back(j);
        return joints;
    }
    HumanStandIn human_stand_in_;
    SK_SKELETON_HNDL human_{};
    JTS_SELECTION_HNDL selection_;
};
using V = std::vector<int16_t>;

TEST_F(JointGroupsTest, TheTwelveGroups) {
    EXPECT_EQ(grs_group_selection_count_get_f(), 12);
    // Only the joints a group starts from are in the map; the rest follow from the figure's
    // hierarchy. The right arm, for instance, is mapped at the shoulder alone, through human joint
    // 10, yet brings in elbow and wrist. The back stops at the chest and does not run on into neck
    // and arms.
    const struct {
        int16_t id;
        V joints;
    } cases[] = {
        {GRS_GROUP_ID_UPPER_BODY,
         {SPINE, CHEST, NECK, HEAD, R_SHOULDER, R_ELBOW, R_WRIST, L_SHOULDER, L_ELBOW, L_WRIST}},
        {GRS_GROUP_ID_ARMS, {R_SHOULDER, R_ELBOW, R_WRIST, L_SHOULDER, L_ELBOW, L_WRIST}},
        {GRS_GROUP_ID_RIGHT_ARM, {R_SHOULDER, R_ELBOW, R_WRIST}},
        {GRS_GROUP_ID_LEFT_ARM, {L_SHOULDER, L_ELBOW, L_WRIST}},
        {GRS_GROUP_ID_BACK, {SPINE, CHEST}},
        {GRS_GROUP_ID_HEAD_AND_NECK, {NECK, HEAD}},
        {GRS_GROUP_ID_LOWER_BODY, {PELVIS, R_HIP, R_KNEE, L_HIP, L_KNEE}},
        {GRS_GROUP_ID_LEGS, {R_HIP, R_KNEE, L_HIP, L_KNEE}},
        {GRS_GROUP_ID_RIGHT_LEG, {R_HIP, R_KNEE}},
        {GRS_GROUP_ID_LEFT_LEG, {L_HIP, L_KNEE}},
        {GRS_GROUP_ID_RIGHT_SIDE, {R_SHOULDER, R_ELBOW, R_WRIST, R_HIP, R_KNEE}},
        {GRS_GROUP_ID_LEFT_SIDE, {L_SHOULDER, L_ELBOW, L_WRIST, L_HIP, L_KNEE}},
    };
    for (const auto& c : cases) EXPECT_EQ(group(c.id), c.joints) << "group " << c.id;
    // The twelve ids run from 0 to 11, so 12 and -1 are the nearest values outside and must select
    // nothing.
    EXPECT_EQ(group(12, false), V{});
    EXPECT_EQ(group(-1, false), V{});

    char name[256];
    EXPECT_TRUE(grs_group_selection_name_get_f(GRS_GROUP_ID_LEFT_LEG, name));
    EXPECT_STRNE(name, "");
    EXPECT_FALSE(grs_group_selection_name_get_f(12, name));
}

TEST_F(JointGroupsTest, FallbacksAndPartialFailures) {
    // Without human joint 35 the upper body starts from joint 30 instead, here mapped to the
    // chest, so the spine drops out. Without joint 8 the head group starts from joint 1, which
    // gives the head alone. The neck still belongs to the upper body because it lies below the
    // chest.
    human_to_figure.erase(35);
    human_to_figure[30] = CHEST;
    human_to_figure.erase(8);
    human_to_figure[1] = HEAD;
    map_store();
    EXPECT_EQ(group(GRS_GROUP_ID_UPPER_BODY),
              (V{CHEST, NECK, HEAD, R_SHOULDER, R_ELBOW, R_WRIST, L_SHOULDER, L_ELBOW, L_WRIST}));
    EXPECT_EQ(group(GRS_GROUP_ID_HEAD_AND_NECK), (V{HEAD}));
    EXPECT_EQ(group(GRS_GROUP_ID_BACK, false), V{}) << "the back needs joint 35 itself";

    human_to_figure.erase(40);
    map_store();
    // The right leg is selected before the missing left hip stops the work. The pelvis is absent
    // as well, so it is not set ahead of the legs.
    EXPECT_EQ(group(GRS_GROUP_ID_LOWER_BODY, false), (V{R_HIP, R_KNEE})) << "what was found stays set";
    human_to_figure.erase(10);
    map_store();
    EXPECT_EQ(group(GRS_GROUP_ID_ARMS, false), V{}) << "the left arm is not tried after the right failed";
}

TEST_F(JointGroupsTest, MappingOffersTheEditor) {
    // The editor turns the first map down; it completes the second with the right hip and
    // accepts it.
    static int edits;
    // The counter is static so that the lambda can reach it without a capture, and is therefore
    // set back to 0 for a repeated run in the same process.
    edits = 0;
    SK_SKELETON_SERVICES_TYPE services{};
    services.joint_map_editor_do = [](SK_SKELETON_HNDL, SK_SKELETON_HNDL, DT_DATA_HNDL map) {
        if (++edits == 1) return false;
        map_entry_add(map, 36, R_HIP);
        return true;
    };
    sk_skeleton_services.install(services);
    EXPECT_TRUE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, skeleton_));
    EXPECT_EQ(edits, 0);
    human_to_figure.erase(36);
    map_store();
    EXPECT_FALSE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, skeleton_));
    // The editor accepts the map during this call, yet the answer is still false. Only the
    // following call finds the stored map and succeeds without opening the editor, so the count
    // stays at 2.
    EXPECT_FALSE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, skeleton_)) << "a map turned down is not stored";
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, skeleton_)) << "the accepted map was stored";
    EXPECT_EQ(edits, 2);
    EXPECT_FALSE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, human_)) << "no mapping needed";
}

} // namespace
