/*
 * Checks how an edit made at one frame spreads over a selected range of keys. The first test
 * covers the weight alone, rising over the fade-in and falling over the fade-out; the second
 * applies a changed pose and expects each key to move by the change times its weight. Keys outside
 * the range and joints outside the joint selection must stay as they were.
 */
#include "edit_motion/range_edit.h"

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"

namespace {

class RangeEditTest : public DanceFixture {
protected:
    float spine(DT_DATA_HNDL dancer, int32_t frame) {
        SJV_VALUES_HNDL pose = dr_dancer_frame_joints_values_get_f(dancer, frame);
        uq_quaternion q{};
        sjv_joint_orientation_get(pose, 1, &q);
        sjv_joints_values_dispose(pose);
        return y_degrees(q);
    }
};

TEST_F(RangeEditTest, WeightsRampOverTheFades) {
    struct Case {
        int32_t frame;
        // Frame 15 is halfway from 10 to 20, so (15 - 10) / 10 = 0.5; frame 39 is one short of the
        // end, so (40 - 39) / 10 = 0.1.
        float weight;
    };
    // Range [10, 40), fade-in 20, fade-out 30.
    for (const Case& c : {Case{10, 0.0f}, Case{15, 0.5f}, Case{20, 1.0f}, Case{25, 1.0f}, Case{30, 1.0f},
                          Case{35, 0.5f}, Case{39, 0.1f}})
        EXPECT_NEAR(rer_range_edit_weight_get_f(c.frame, 10, 40, 20, 30), c.weight, 1e-6f) << c.frame;
    // Fades that meet the range's ends have zero length, and even the first frame then has full
    // weight.
    EXPECT_EQ(rer_range_edit_weight_get_f(10, 10, 40, 10, 40), 1.0f) << "no ramps";
}

TEST_F(RangeEditTest, RelativeEditAddsTheWeightedChangeToTheSelectedJoints) {
    DT_DATA_HNDL dancer = add_dancer();
    // Keys at 5 and 45 lie outside the range 10 to 40 and serve to show that nothing leaks past
    // it.
    for (int32_t frame : {5, 10, 15, 20, 25, 35, 45}) body_key(dancer, frame, 0, 10, 0);
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    const int32_t id = dr_dancer_id_get_f(dancer);
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, id, 10, 40));
    ASSERT_TRUE(dn_dance_selection_fade_in_set(selection, id, 20));
    ASSERT_TRUE(dn_dance_selection_fade_out_set(selection, id, 30));
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(human_);
    jts_joint_selection_set(joints, 1, true);
    // The spine turned by 30 degrees at frame 20; the head turned too but is not selected.
    SJV_VALUES_HNDL pose = dr_dancer_frame_joints_values_get_f(dancer, 20);
    const uq_quaternion turned = turn_y(40);
    sjv_joint_orientation_set(pose, 1, &turned);
    sjv_joint_orientation_set(pose, 2, &turned);

    // The pose holds the wanted result, not the difference; the change is taken against the key at
    // frame 20. Unlike the _e functions, this one returns true on success.
    EXPECT_TRUE(addRelativeOffsetsToKeyframes(dancer, 2, 20, selection, joints, pose));
    struct Case {
        int32_t frame;
        float degrees;
    };
    // The change is 40 - 10 = 30 degrees. At frames 15 and 35 the weight is 0.5, giving 10 + 15 =
    // 25; at frame 10 it is 0, so that key stays at 10 though it is in the range.
    for (const Case& c : {Case{5, 10}, Case{10, 10}, Case{15, 25}, Case{20, 40}, Case{25, 40}, Case{35, 25},
                          Case{45, 10}})
        EXPECT_NEAR(spine(dancer, c.frame), c.degrees, 0.2f) << c.frame;
    SJV_VALUES_HNDL after = dr_dancer_frame_joints_values_get_f(dancer, 20);
    uq_quaternion head{};
    sjv_joint_orientation_get(after, 2, &head);
    EXPECT_NEAR(y_degrees(head), 0.0f, 0.1f) << "unselected joints stay";
    sjv_joints_values_dispose(after);

    // No key of the selected joints in the range: refused, nothing changes.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, id, 50, 60));
    EXPECT_FALSE(addRelativeOffsetsToKeyframes(dancer, 3, 20, selection, joints, pose));
    EXPECT_NEAR(spine(dancer, 45), 10.0f, 0.2f);

    sjv_joints_values_dispose(pose);
    jts_joint_selection_dispose(joints);
    dn_dance_selection_dispose(selection);
}

} // namespace
