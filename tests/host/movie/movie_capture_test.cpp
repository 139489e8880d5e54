// Live capture with a movie standing in for a camera: its settings, its sound channel (the
// movie's own interleaved sound), and the live sound stream of the movie writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/movie/movie.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCaptureSoundPerPicture = HMV_SOUND_RATE / 30;

// Eight grey pictures of 64 x 48 at 30 a second, each followed by its thirtieth of a second of
// sound when `sound` is set.
int16_t capture_stand_in_write(const std::string& path, bool sound) {
    HMV_MOVIE_SETTINGS s;
    s.codec_type = uint32_t('p') << 24 | uint32_t('n') << 16 | uint32_t('g') << 8 | uint32_t(' ');
    s.width = 64;
    s.height = 48;
    s.rate_numerator = 30;
    HMV_MOVIE* m = nullptr;
    if (int16_t r = hmv_movie_create(path, s, &m)) return r;
    // From here on an error is kept in r instead of returned at once, since the open movie still
    // has to reach the close at the end.
    int16_t r = sound ? hmv_movie_live_sound_add(m) : int16_t(0);
    std::vector<uint32_t> pixels(64 * 48, 0xFF808080u);
    // Two values a sample frame, all at one level, so a test can recognise the sound wherever it
    // looks.
    std::vector<int16_t> tone(size_t(kCaptureSoundPerPicture) * 2, 6000);
    for (int k = 0; k < 8 && r == 0; ++k) {
        r = hmv_movie_frame_add(m, pixels.data(), 64 * 4, false);
        if (r == 0 && sound) r = hmv_movie_sound_samples_add(m, tone.data(), kCaptureSoundPerPicture);
    }
    if (r == 0) {
        EXPECT_EQ(hmv_movie_live_sound_add(m), HMV_PARAM_ERR) << "only before the first picture";
    }
    // The file is kept only when every step went well, and an earlier error outranks the result of
    // the close.
    const int16_t closed = hmv_movie_close(m, r == 0);
    return r != 0 ? r : closed;
}

class MovieCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on side by side out of each other's folder.
        dir_ = fs::temp_directory_path() / ("zv-capture-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The source a test has set lies in the folder removed next, so it is replaced before a
        // later test could open it.
        hmv_capture_default_source_set("/dev/video0", "v4l2");
        fs::remove_all(dir_);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(MovieCapture, AStandInsSoundArrivesWithItsPictures) {
    ASSERT_EQ(capture_stand_in_write(path("camera.mov"), true), 0);
    hmv_capture_default_source_set(path("camera.mov"), "mov");
    HMV_CAPTURE* c = nullptr;
    ASSERT_EQ(hmv_capture_open(&c), 0);
    // Sound is a step of its own: the movie has some, yet the channel counts as present only once
    // it has been opened.
    EXPECT_FALSE(hmv_capture_sound_present_f(c));
    ASSERT_EQ(hmv_capture_sound_open(c), 0);
    EXPECT_TRUE(hmv_capture_sound_present_f(c));
    std::vector<uint32_t> picture;
    std::vector<int16_t> sound;
    int pictures = 0;
    for (int i = 0; i < 4; ++i) pictures += hmv_capture_frame_take_f(c, &picture);
    hmv_capture_sound_take(c, &sound);
    EXPECT_EQ(pictures, 4);
    // About a thirtieth of a second a picture (the reader runs a packet or two ahead).
    const int32_t frames = int32_t(sound.size() / 2);
    EXPECT_GE(frames, 3 * kCaptureSoundPerPicture);
    EXPECT_LE(frames, 6 * kCaptureSoundPerPicture);
    // This is the left value of the first sample frame after one picture's worth; at() throws
    // instead of reading past the end if less has come.
    EXPECT_EQ(sound.at(2 * size_t(kCaptureSoundPerPicture)), 6000);
    // Emptied first, so that anything found afterwards can only come from the second take.
    sound.clear();
    hmv_capture_sound_take(c, &sound);
    EXPECT_TRUE(sound.empty()) << "handed on once";
    hmv_capture_dispose(c);

    // Without sound in it, the stand-in has no sound channel; the pictures go on.
    ASSERT_EQ(capture_stand_in_write(path("silent.mov"), false), 0);
    hmv_capture_default_source_set(path("silent.mov"), "mov");
    ASSERT_EQ(hmv_capture_open(&c), 0);
    EXPECT_EQ(hmv_capture_sound_open(c), HMV_NO_SOUND_INPUT_ERR);
    EXPECT_TRUE(hmv_capture_frame_take_f(c, &picture));
    hmv_capture_dispose(c);
    EXPECT_EQ(hmv_capture_sound_open(nullptr), HMV_NO_SOUND_INPUT_ERR);
    HMV_MOVIE* none = nullptr;
    EXPECT_EQ(hmv_movie_sound_samples_add(none, sound.data(), 0), HMV_PARAM_ERR);
}

TEST_F(MovieCapture, SettingsChooseSizeAndRateAndRefuseWhatCannotBe) {
    ASSERT_EQ(capture_stand_in_write(path("camera.mov"), false), 0);
    hmv_capture_default_source_set(path("camera.mov"), "mov");
    EXPECT_EQ(hmv_capture_devices_get_f().front(), path("camera.mov"));
    HMV_CAPTURE_SETTINGS asked;
    hmv_capture_settings_get(nullptr, &asked);
    EXPECT_EQ(asked.device, path("camera.mov"));
    // All three differ from the movie's own 64 x 48 at 30, so values read back from the source
    // unchanged would fail.
    asked.width = 32;
    asked.height = 24;
    asked.rate = 12;
    HMV_CAPTURE* c = nullptr;
    ASSERT_EQ(hmv_capture_open_with(asked, &c), 0);
    int32_t width = 0, height = 0, rate = 0, unit = 0;
    hmv_capture_size_get(c, &width, &height);
    hmv_capture_rate_get(c, &rate, &unit);
    EXPECT_EQ(std::vector<int32_t>({width, height, rate, unit}), std::vector<int32_t>({32, 24, 12, 1}));
    std::vector<uint32_t> picture;
    ASSERT_TRUE(hmv_capture_frame_take_f(c, &picture));
    EXPECT_EQ(picture.size(), size_t(32 * 24)) << "scaled to the size asked";
    HMV_CAPTURE_SETTINGS kept;
    hmv_capture_settings_get(c, &kept);
    EXPECT_EQ(kept.width, 32);
    hmv_capture_dispose(c);

    struct Case {
        const char* why;
        HMV_CAPTURE_SETTINGS settings;
    } refused[] = {
        {"a camera that is not there", {path("video9"), 0, 0, 0}},
        {"a negative side", {path("camera.mov"), -1, 24, 0}},
        {"a side past the largest", {path("camera.mov"), HMV_SIDE_MAX + 1, 24, 0}},
        {"a negative rate", {path("camera.mov"), 0, 0, -5}},
    };
    for (const Case& r : refused) {
        // A mark that is not null and is never followed: a refused open has to overwrite it with
        // null, which a pointer already null could not show.
        c = reinterpret_cast<HMV_CAPTURE*>(this);
        EXPECT_EQ(hmv_capture_open_with(r.settings, &c), HMV_NO_CAPTURE_ERR) << r.why;
        EXPECT_EQ(c, nullptr) << r.why;
    }
}

} // namespace
