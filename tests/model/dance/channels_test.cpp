/*
 * Checks the two forms of a dancer's joint rotations: body keys, which hold all joints of a frame
 * together, and separate channels, each with its own key frames. Tests start from body keys or an
 * empty dancer, separate in place, read or edit the channels, and in two cases unite them again to
 * compare the body keys. The fixture's dancer is the state that the helpers and tests share.
 */
#include "dance/channels.h"

#include "dance_fixture.h"
#include "dt_data/dt_sparse_array.h"

namespace {

class Channels : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dancer_ = add_dancer();
    }
    // Element ids of the sparse array are frame numbers, so walking the real elements from 0 lists
    // the key frames in rising order. A negative id ends the walk.
    std::vector<int32_t> body_frames() {
        std::vector<int32_t> frames;
        DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_BODY_ANGLES);
        for (int32_t id = sdt_sparse_data_equal_or_greater_real_element_id_get_f(body, 0); id >= 0;
             id = sdt_sparse_data_next_real_element_id_get_f(body, id))
            frames.push_back(id);
        return frames;
    }
    float joint_at(int32_t frame, int16_t joint) {
        // Room for the three joints these tests use; joint must be 0 to 2. On a frame without a
        // key the expectation fails.
        uq_quaternion key[3];
        EXPECT_TRUE(sdt_sparse_data_element_data_get_f(dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_BODY_ANGLES),
                                                       frame, key, sizeof key));
        return y_degrees(key[joint]);
    }
    DT_DATA_HNDL dancer_;
};

TEST_F(Channels, SeparatingThenUnitingGivesTheBodyKeysBack) {
    body_key(dancer_, 0, 10, 20, 30);
    body_key(dancer_, 10, 40, 50, 60);
    ASSERT_FALSE(chn_channels_orientation_separate_e(dancer_, dancer_));
    EXPECT_TRUE(chn_channels_orientation_separate_check_f(dancer_));
    for (int16_t j = 0; j < 3; ++j) {
        EXPECT_TRUE(chn_channel_joint_orientation_is_key_f(dancer_, 0, j));
        EXPECT_TRUE(chn_channel_joint_orientation_is_key_f(dancer_, 10, j));
        EXPECT_FALSE(chn_channel_joint_orientation_is_key_f(dancer_, 5, j));
    }
    quaternion q;
    // Frame 5 lies half way between joint 1's keys of 20 and 50 degrees, hence 35. No channel has
    // a key there, so the value must be interpolated.
    drf_dancer_frame_joint_orientation_get(dancer_, 5.0f, 1, &q, false);
    EXPECT_NEAR(2.0f * std::atan2(q.axis.y, q.w) * 57.29578f, 35.0f, 0.2f) << "channels are read between keys";
    ASSERT_FALSE(chn_channels_orientation_unite_e(dancer_, dancer_));
    EXPECT_FALSE(chn_channels_orientation_separate_check_f(dancer_));
    EXPECT_EQ(chn_channel_orientation_hndl_get_f(dancer_, 0), nullptr);
    EXPECT_EQ(body_frames(), (std::vector<int32_t>{0, 10}));
    const float expected[2][3] = {{10, 20, 30}, {40, 50, 60}};
    for (int k = 0; k < 2; ++k)
        for (int16_t j = 0; j < 3; ++j) EXPECT_NEAR(joint_at(k * 10, j), expected[k][j], 0.05f);
}

TEST_F(Channels, UnitingKeysEveryFrameAnyJointHadAKey) {
    body_key(dancer_, 0, 0, 0, 0);
    ASSERT_FALSE(chn_channels_orientation_separate_e(dancer_, dancer_));
    DT_DATA_HNDL joint1 = chn_channel_orientation_hndl_get_f(dancer_, 1);
    DT_DATA_HNDL joint2 = chn_channel_orientation_hndl_get_f(dancer_, 2);
    const uq_quaternion turned = turn_y(40), half = turn_y(90);
    sdt_sparse_data_element_set_f(joint1, 10, &turned);
    // Joint 0 now has a key at 0, joint 1 at 0 and 10, and joint 2 only at 5. The united keys are
    // their union: 0, 5 and 10.
    dt_data_element_delete_e(joint2, 0);
    sdt_sparse_data_element_set_f(joint2, 5, &half);
    ASSERT_FALSE(chn_channels_orientation_unite_e(dancer_, dancer_));
    EXPECT_EQ(body_frames(), (std::vector<int32_t>{0, 5, 10}));
    // Joint 1 had no key at 5, so uniting must fill in its value there: half way from 0 to 40
    // degrees.
    EXPECT_NEAR(joint_at(5, 1), 20.0f, 0.2f) << "joint 1 holds its in-between rotation";
    EXPECT_NEAR(joint_at(10, 1), 40.0f, 0.1f);
}

TEST_F(Channels, KindsAreDistinctPerJoint) {
    // The joint number sits in the low digits of the kind, which keeps the kinds of different
    // joints apart.
    EXPECT_EQ(chn_channel_kind_get_f(3), static_cast<int32_t>(0x43480003));
    EXPECT_NE(chn_channel_kind_get_f(1), chn_channel_kind_get_f(2));
}

TEST_F(Channels, WritingThroughChannels) {
    // The dancer has no body keys yet; separating must succeed all the same, so that the write
    // below goes to a channel.
    ASSERT_FALSE(chn_channels_orientation_separate_e(dancer_, dancer_));
    quaternion q;
    const uq_quaternion sixty = turn_y(60);
    uq_convert_unit_to_float(&q, &sixty);
    EXPECT_FALSE(drf_dancer_frame_joint_orientation_set_e(dancer_, 7.0f, 2, &q, 3));
    EXPECT_TRUE(chn_channel_joint_orientation_is_key_f(dancer_, 7, 2));
    // One joint's key is enough for the whole-dancer check, while joint 1 itself stays without a
    // key at that frame.
    EXPECT_TRUE(chn_channels_orientation_is_key_f(dancer_, 7));
    EXPECT_FALSE(chn_channel_joint_orientation_is_key_f(dancer_, 7, 1));
    quaternion back;
    chn_channel_joint_orientation_get(dancer_, 7, 2, &back);
    EXPECT_NEAR(2.0f * std::atan2(back.axis.y, back.w) * 57.29578f, 60.0f, 0.1f);
}

} // namespace
