#include "host/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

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

// Why nothing is heard is known whenever the dummy driver plays: chosen, or standing in for a
// driver that did not open; a real driver (the disk's, here) gives no reason.
TEST(Audio, SaysWhyNothingIsHeard) {
    const std::string disk_file = test_temporary_path("zv_reason.raw");
    setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
    const struct {
        const char* driver;
        const char* reason; // a part of it; "" for none
    } cases[] = {{"dummy", "dummy sound driver"}, {"no-such-driver", "no sound device opened"}, {"disk", ""}};
    for (const auto& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        ASSERT_EQ(ha_audio_open_e(), 0) << c.driver;
        const std::string reason = ha_audio_silent_reason_f();
        if (*c.reason)
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.driver << ": " << reason;
        else
            EXPECT_EQ(reason, "") << c.driver;
        ha_audio_close();
        EXPECT_EQ(ha_audio_silent_reason_f(), "") << "closed";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(disk_file.c_str());
}

} // namespace
