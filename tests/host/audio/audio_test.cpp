#include "host/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sound goes out through a device that always opens: the dummy driver when no real one does.
TEST(Audio, QueuesPlaysAndClearsOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1); // no device opens: the dummy stands in
    ASSERT_EQ(ha_audio_open_e(), 0);
    EXPECT_EQ(std::string(ha_audio_driver_f()), "dummy");
    EXPECT_EQ(ha_audio_open_e(), 0) << "a second open answers at once";
    std::vector<int16_t> second(2 * HA_SOUND_RATE, 1000);
    EXPECT_TRUE(ha_audio_queue_f(second.data(), HA_SOUND_RATE));
    const int32_t queued = ha_audio_queued_frames_f();
    EXPECT_GT(queued, HA_SOUND_RATE / 2);
    EXPECT_LE(queued, HA_SOUND_RATE);
    ha_audio_clear();
    EXPECT_EQ(ha_audio_queued_frames_f(), 0);
    ha_audio_close();
    EXPECT_EQ(ha_audio_queued_frames_f(), 0);
    EXPECT_FALSE(ha_audio_queue_f(second.data(), 10)) << "closed";
    EXPECT_STREQ(ha_audio_driver_f(), "");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
