#include "skeleton/joint_groups.h"

#include <map>
#include <vector>

#include "skeleton_fixture.h"

namespace {

// The test figure stands in for a skeleton mapped from the human skeleton: the human joints
// the groups start from map onto it through this table.
std::map<int16_t, int16_t> human_to_figure;
SK_SKELETON_HNDL human_stand_in;

class JointGroupsTest : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        build_figure();
        human_stand_in = sk_skeleton_hndl_create_f();
        human_to_figure = {{35, SPINE}, {19, CHEST}, {8, NECK},    {10, R_SHOULDER},
                           {15, L_SHOULDER}, {36, R_HIP}, {40, L_HIP}};
        SK_SKELETON_SERVICES_TYPE services{};
        services.human_skeleton_get = [] { return human_stand_in; };
        services.skeleton_joint_map = [](SK_SKELETON_HNDL, int16_t k, SK_SKELETON_HNDL) -> int16_t {
            auto it = human_to_figure.find(k);
            return it == human_to_figure.end() ? int16_t(-1) : it->second;
        };
        sk_skeleton_services.install(services);
        selection_ = jts_joint_selection_create_f(skeleton_);
    }
    void TearDown() override {
        jts_joint_selection_dispose(selection_);
        sk_skeleton_hndl_dispose(human_stand_in);
        SkeletonFixture::TearDown();
    }
    std::vector<int16_t> group(int16_t id, bool expected_found = true) {
        jts_joints_selection_set_all(selection_, false);
        EXPECT_EQ(grs_group_selection_get_f(id, skeleton_, selection_), expected_found) << "group " << id;
        std::vector<int16_t> joints;
        for (int16_t j = jts_joint_selected_get_f(selection_); j >= 0; j = jts_joint_selected_next_get_f(selection_, j))
            joints.push_back(j);
        return joints;
    }
    JTS_SELECTION_HNDL selection_;
};
using V = std::vector<int16_t>;

TEST_F(JointGroupsTest, TheTwelveGroups) {
    EXPECT_EQ(grs_group_selection_count_get_f(), 12);
    const struct {
        int16_t id;
        V joints;
    } cases[] = {
        {GRS_GROUP_ID_UPPER_BODY, {SPINE, CHEST, NECK, HEAD, R_SHOULDER, R_ELBOW, R_WRIST, L_SHOULDER, L_ELBOW, L_WRIST}},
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
    EXPECT_EQ(group(12, false), V{});
    EXPECT_EQ(group(-1, false), V{});

    char name[256];
    EXPECT_TRUE(grs_group_selection_name_get_f(GRS_GROUP_ID_LEFT_LEG, name));
    EXPECT_STRNE(name, "");
    EXPECT_FALSE(grs_group_selection_name_get_f(12, name));
}

TEST_F(JointGroupsTest, FallbacksAndPartialFailures) {
    human_to_figure.erase(35);
    human_to_figure[30] = CHEST;
    human_to_figure.erase(8);
    human_to_figure[1] = HEAD;
    EXPECT_EQ(group(GRS_GROUP_ID_UPPER_BODY), (V{CHEST, NECK, HEAD, R_SHOULDER, R_ELBOW, R_WRIST, L_SHOULDER, L_ELBOW, L_WRIST}));
    EXPECT_EQ(group(GRS_GROUP_ID_HEAD_AND_NECK), (V{HEAD}));
    EXPECT_EQ(group(GRS_GROUP_ID_BACK, false), V{}) << "the back needs joint 35 itself";

    human_to_figure.erase(40);
    EXPECT_EQ(group(GRS_GROUP_ID_LOWER_BODY, false), (V{R_HIP, R_KNEE})) << "what was found stays set";
    human_to_figure.erase(10);
    EXPECT_EQ(group(GRS_GROUP_ID_ARMS, false), V{}) << "the left arm is not tried after the right failed";
}

TEST_F(JointGroupsTest, MappingOffersTheEditor) {
    static int edits, stores;
    edits = stores = 0;
    SK_SKELETON_SERVICES_TYPE services{};
    services.joint_map_best_duplicate_get = [](SK_SKELETON_HNDL, SK_SKELETON_HNDL) {
        return dt_data_directory_create_f(fourcc("JTM "));
    };
    services.joint_map_editor_do = [](SK_SKELETON_HNDL, SK_SKELETON_HNDL, DT_DATA_HNDL) { return ++edits == 1; };
    services.joint_map_store_e = [](SK_SKELETON_HNDL, SK_SKELETON_HNDL, DT_DATA_HNDL) {
        ++stores;
        return false;
    };
    sk_skeleton_services.install(services);
    EXPECT_TRUE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, skeleton_));
    EXPECT_EQ(edits, 0);
    human_to_figure.erase(36);
    EXPECT_FALSE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, skeleton_));
    EXPECT_FALSE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, skeleton_));
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(stores, 1) << "only an accepted map is stored";
    EXPECT_FALSE(grs_group_selection_map_f(GRS_GROUP_ID_LEGS, human_stand_in)) << "no mapping needed";
}

} // namespace
