// Automatic snapping on the built-in human figure: the joint planted is the one whose body
// surface reaches lowest, not the one whose origin lies lowest.
#include <vector>

#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "gen/fraction.h"
#include "dance/human_dancer_fixture.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_values.h"
#include "snap/snap_records.h"

namespace {

class SnapAutomaticHuman : public HumanDancerFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(HumanDancerFixture::SetUp()); }
    void TearDown() override {
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        HumanDancerFixture::TearDown();
    }
    // A body key at the frame: the rest pose with the named joints turned about x.
    void pose_key(int32_t frame, std::vector<std::pair<const char*, float>> turns) {
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer_);
        ASSERT_TRUE(pose);
        sjv_joints_values_default_set(pose, nullptr);
        for (auto [name, degrees] : turns) {
            uq_quaternion q{};
            uq_rotatex(&q, degrees * 0.017453292f);
            sjv_joint_orientation_set(pose, skj_joint_id_get_by_name_f(human_, name), &q);
        }
        EXPECT_FALSE(ky_key_frame_angles_assume_e(dancer_, frame, 1, pose, nullptr));
        sjv_joints_values_dispose(pose);
    }
    int16_t lowest_origin(int32_t frame) {
        int16_t lowest = -1;
        float y = 0;
        const coord3 origin{};
        for (int16_t j = 0; j < skj_joint_count_get_f(human_); ++j) {
            coord3 at{};
            drf_dancer_frame_joint_position_get(dancer_, frame, j, &origin, &at);
            if (lowest < 0 || at.y < y) lowest = j, y = at.y;
        }
        return lowest;
    }
    int16_t planted(int32_t frame) {
        SNP_SNAP_INFO_TYPE record{};
        EXPECT_TRUE(snp_snap_info_get_f(dancer_, frame, &record)) << frame;
        EXPECT_EQ(record.automatic, 1);
        return record.joint_id;
    }
};

TEST_F(SnapAutomaticHuman, PlantsTheJointWhoseSurfaceReachesLowest) {
    pose_key(0, {});
    pose_key(4, {{"Right Toes", -90.0f}, {"Left Toes", -90.0f}});   // toes pointing down
    pose_key(8, {{"Right Thigh", -60.0f}, {"Right Shin", 100.0f}}); // right knee raised
    SNP_SNAP_INFO_TYPE given;
    snp_snap_info_initialize(&given);
    given.keyframes_only = 1;
    ASSERT_TRUE(snp_snap_figure_automatic_snap_keys_set_f(dancer_, 0, 9, 2, &given));
    const int16_t right_toes = skj_joint_id_get_by_name_f(human_, "Right Toes");
    const int16_t right_foot = skj_joint_id_get_by_name_f(human_, "Right Foot");
    const int16_t left_foot = skj_joint_id_get_by_name_f(human_, "Left Foot");
    // Standing, the toes start lowest, but the sole of the foot is the lowest surface.
    EXPECT_EQ(lowest_origin(0), right_toes);
    EXPECT_EQ(planted(0), right_foot);
    // On tiptoe the toes carry the figure.
    EXPECT_EQ(planted(4), right_toes);
    // On one leg, the other foot.
    EXPECT_EQ(planted(8), left_foot);
    EXPECT_FALSE(snp_snap_info_get_f(dancer_, 2, nullptr)) << "keys only";
}

} // namespace
