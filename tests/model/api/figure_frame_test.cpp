/*
 * Checks that values, notes and joint orientations written to a dancer at a frame become keys
 * there and read back through the matching calls. Values are addressed by channel number, which is
 * first mapped to an internal kind; a channel without a kind is refused.
 */
#include "api/figure_frame.h"

#include <cstring>

#include "../dance/dance_fixture.h"

namespace {

using FigureFrameTest = DanceFixture;

TEST_F(FigureFrameTest, ChannelsMapToValueKinds) {
    // The kinds do not follow channel order: 2 and 3 map to 2 and 1. Channel 200 has no value kind
    // although notes are keyed on it.
    const std::pair<int32_t, int32_t> table[] = {{1, 0},       {2, 2},    {3, 1},  {1000000, 4},
                                                 {1000001, 3}, {200, -1}, {7, -1}, {0, -1}};
    for (auto [channel, kind] : table) EXPECT_EQ(fgf_channel_id_to_dancer_frame_value_id(channel), kind) << channel;
}

TEST_F(FigureFrameTest, ValuesAreWrittenAsKeysAndReadBack) {
    DT_DATA_HNDL figure = add_dancer();
    // Channel 7 has no kind, so the write returns -1, leaves no key and reads as 0. A successful
    // write returns the channel number itself.
    EXPECT_EQ(fgf_frame_value_set_f(figure, 5, 7, 1.0f), -1);
    EXPECT_FALSE(fgf_frame_value_key_f(figure, 5, 7));
    EXPECT_EQ(fgf_frame_value_get_f(figure, 5, 7), 0.0f);
    EXPECT_EQ(fgf_frame_value_set_f(figure, 5, 3, 2.5f), 3);
    EXPECT_TRUE(fgf_frame_value_key_f(figure, 5, 3));
    EXPECT_FLOAT_EQ(fgf_frame_value_get_f(figure, 5, 3), 2.5f);
    EXPECT_EQ(fgf_frame_value_set_f(figure, 5, 1000001, 0.5f), 1000001);
    // The position gathers separate channels: 3 supplies z and 1000001 supplies y.
    coord3 at{};
    fgf_frame_position_get(figure, 5, &at);
    EXPECT_FLOAT_EQ(at.z, 2.5f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
}

TEST_F(FigureFrameTest, NotesAreKeysOfChannel200) {
    DT_DATA_HNDL figure = add_dancer();
    char text[256] = "step left";
    fgf_frame_note_set(figure, 8, text, 42);
    EXPECT_TRUE(fgf_frame_value_key_f(figure, 8, 200));
    EXPECT_FALSE(fgf_frame_value_key_f(figure, 9, 200));
    char out[256];
    // Filled with non-zero bytes so that the comparison passes only if the call writes the
    // terminator too.
    std::memset(out, 0xde, sizeof out);
    int32_t user = 0;
    ASSERT_TRUE(fgf_frame_note_get_f(figure, 8, out, &user));
    EXPECT_STREQ(out, "step left");
    EXPECT_EQ(user, 42);
    // A frame without a note answers false, here with no place given for the user value.
    EXPECT_FALSE(fgf_frame_note_get_f(figure, 9, out, nullptr));
}

TEST_F(FigureFrameTest, AllJointsAtAFractionalFrameKeyTheWholeFrame) {
    DT_DATA_HNDL figure = add_dancer();
    const quaternion turned = {0.70710678f, {0, 0.70710678f, 0}}; // 90 degrees about y
    const quaternion q[3] = {turned, turned, turned};
    // The fraction is dropped, not rounded: 12.7 keys frame 12 and leaves 13 without a key.
    fgf_frame_all_joints_orientation_set(figure, 12.7f, q);
    EXPECT_TRUE(fgf_frame_joint_orientation_key_f(figure, 12, 0, 0));
    EXPECT_FALSE(fgf_frame_joint_orientation_key_f(figure, 13, 0, 0));
    quaternion out{};
    fgf_frame_joint_orientation_get(figure, 12, 1, &out, 0);
    EXPECT_NEAR(out.axis.y, 0.7071f, 1e-3f);
    fgf_frame_joint_orientation_get(figure, -1, 1, &out, 0); // the rest pose whatever the keys
    EXPECT_NEAR(out.w, 1.0f, 1e-3f);
    EXPECT_NEAR(out.axis.y, 0.0f, 1e-3f);
    // Turn keys count only with the flag.
    fgf_frame_value_set_f(figure, 20, 1000000, 90.0f);
    EXPECT_FALSE(fgf_frame_joint_orientation_key_f(figure, 20, 0, 0));
    EXPECT_TRUE(fgf_frame_joint_orientation_key_f(figure, 20, 0, 1));
}

} // namespace
