/*
 * Drives the speech API from voice look-up through channels to the sound that reaches the audio
 * device. The listening tests route SDL's output to its disk driver, then read the raw file back
 * as 16-bit samples while it is still growing. Environment variables, the speech engine and the
 * audio device are shared by the whole process. A test therefore shuts down or closes what is open
 * before it changes a variable, and puts a usable setting back at the end.
 */
#include "host/speech/speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <thread>

#include "host/audio/audio.h"

namespace {

TEST(Speech, VoicesChannelsAndRates) {
    ASSERT_TRUE(hsp_speech_present_f());
    ASSERT_GT(hsp_voice_count_f(), 0);
    // Filled with recognisable values, so that a refused look-up can be shown to leave the
    // caller's name as it was.
    HSP_VOICE voice{"untouched", 7, 7};
    // Voices are numbered from 0 to count - 1, which makes the count itself the first index
    // refused.
    EXPECT_FALSE(hsp_voice_get_f(hsp_voice_count_f(), &voice));
    EXPECT_FALSE(hsp_voice_get_f(-1, &voice));
    EXPECT_EQ(voice.name, "untouched");
    ASSERT_TRUE(hsp_voice_get_f(0, &voice));
    EXPECT_FALSE(voice.name.empty());

    // A null channel is tolerated by each of these calls, but only setting the rate reports it as
    // a parameter error.
    EXPECT_EQ(hsp_channel_rate_set(nullptr, 200), HSP_PARAM_ERR);
    EXPECT_EQ(hsp_channel_rate_get_f(nullptr), 0.0f);
    EXPECT_EQ(hsp_channel_prepare(nullptr, "x"), 0);
    EXPECT_EQ(hsp_channel_continue(nullptr), 0);
    hsp_channel_dispose(nullptr);

    // -1 is no valid voice index, as shown above, yet it still yields a channel.
    HSP_CHANNEL* channel = hsp_channel_create_f(-1);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(hsp_channel_rate_get_f(channel), HSP_RATE_NORMAL);
    // Rates outside the range are clamped, not refused: 10 is kept as HSP_RATE_MIN and 2000 as
    // HSP_RATE_MAX, and the call still returns 0. Rates inside it come back exactly, fractions
    // included.
    const struct {
        float asked, kept;
    } rates[] = {{10, HSP_RATE_MIN}, {80, 80}, {300.5f, 300.5f}, {450, 450}, {2000, HSP_RATE_MAX}};
    for (const auto& r : rates) {
        EXPECT_EQ(hsp_channel_rate_set(channel, r.asked), 0);
        EXPECT_EQ(hsp_channel_rate_get_f(channel), r.kept) << r.asked;
    }
    EXPECT_EQ(hsp_channel_continue(channel), 0) << "nothing readied";
    // Disposed while still synthesising: the job lets go of it on its own.
    EXPECT_EQ(hsp_channel_prepare(channel, "A long sentence that is still being spoken when its channel goes."), 0);
    hsp_channel_dispose(channel);
    HSP_CHANNEL* unknown = hsp_channel_create_f(100000);
    ASSERT_NE(unknown, nullptr) << "a voice out of range speaks with the default one";
    hsp_channel_dispose(unknown);
    hsp_speech_shutdown();
}

// Without its data the synthesiser is simply not present.
TEST(Speech, AnEmptyDataFolderMeansNoSpeech) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "zv_speech_empty";
    std::filesystem::create_directories(empty);
    // Shut down before the variable changes, so that the next query looks for the data again under
    // the new path.
    hsp_speech_shutdown();
    setenv("ESPEAK_DATA_PATH", empty.c_str(), 1);
    EXPECT_FALSE(hsp_speech_present_f());
    EXPECT_EQ(hsp_voice_count_f(), 0);
    EXPECT_EQ(hsp_channel_create_f(-1), nullptr);
    unsetenv("ESPEAK_DATA_PATH");
    // The same again after the variable is cleared: the absence seen above must not outlast the
    // empty folder.
    hsp_speech_shutdown();
    EXPECT_TRUE(hsp_speech_present_f()) << "found again once the folder is right";
    hsp_speech_shutdown();
    std::filesystem::remove_all(empty);
}

// The file the disk driver has written so far: its samples.
std::vector<int16_t> disk_samples(const std::filesystem::path& file) {
    // The samples are read as bare 16-bit values in the machine's own byte order. A file that does
    // not exist gives an empty vector, and an odd byte at the end, from a write in progress, is
    // dropped.
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
}

// Looks for one sample beyond 1000 either way, about -30 dB of full scale, from index `from`
// onwards. A start at or past the end counts as silent.
bool loud(const std::vector<int16_t>& samples, size_t from) {
    for (size_t i = from; i < samples.size(); ++i)
        if (samples[i] > 1000 || samples[i] < -1000) return true;
    return false;
}

// A readied text is held until continued, then mixed into the device: the disk driver's file
// stays silent until then.
TEST(Speech, AReadiedTextIsHeardOnlyAfterContinue) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zv_speech_disk.raw";
    std::filesystem::remove(file);
    // The driver and its file are chosen when the device opens, so an open device has to be closed
    // before the variables are set.
    ha_audio_close();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_EQ(ha_audio_open_e(), 0);
    ASSERT_STREQ(ha_audio_driver_f(), "disk");
    HSP_CHANNEL* channel = hsp_channel_create_f(-1);
    ASSERT_NE(channel, nullptr);
    hsp_channel_prepare(channel, "Step to the left.");
    // Leaves time for the device to write some output, so that the silence checked next is real
    // output and not an empty file.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Counts single samples, not stereo frames, so it serves directly as the index where the
    // output after the continue begins.
    const size_t before = disk_samples(file).size();
    EXPECT_GT(before, 0u);
    EXPECT_FALSE(loud(disk_samples(file), 0)) << "held until continued";
    hsp_channel_continue(channel);
    bool heard = false;
    // Polls for 40 rounds of 50 ms, about two seconds, and stops at the first loud sample written
    // after the hold.
    for (int i = 0; i < 40 && !heard; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        heard = loud(disk_samples(file), before);
    }
    EXPECT_TRUE(heard);
    hsp_channel_dispose(channel);
    hsp_speech_shutdown();
    ha_audio_close();
    // Leaves the dummy driver selected, so a later open in this process does not write to the file
    // removed here.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::remove(file);
}

// The loudest sample, in dB below full scale.
double peak_dbfs(const std::vector<int16_t>& samples, size_t from = 0) {
    // Starting at 1 keeps the logarithm finite: silence or an empty range gives about -90.3 dB.
    // Widening to int before abs lets -32768 become 32768, which is exactly 0 dB.
    int peak = 1;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::abs(int(samples[i])));
    return 20.0 * std::log10(peak / 32768.0);
}

// Talking notes are heard beside a soundtrack: a spoken sentence peaks within 6 dB of a MIDI
// soundtrack's note (a piano note at velocity 100 on the SoundFont scripts/deps installs), not
// some 20 dB over it.
TEST(Speech, ASpokenNotePeaksAtTheLevelOfAMidiSoundtrack) {
    const char* font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    ASSERT_TRUE(std::filesystem::exists(font));
    // Set before the MIDI file is opened and cleared once its sound has been rendered, so that the
    // choice of font stays within this test.
    setenv("ZV_SOUNDFONT", font, 1);
    const std::vector<uint8_t> track = {'M',  'T',  'h',  'd',  0,    0,   0, 6,    0,    0,    0,    1,
                                        0x01, 0xE0, 'M',  'T',  'r',  'k', 0, 0,    0,    13,   0x00, 0x90,
                                        60,   100,  0x87, 0x40, 0x80, 60,  0, 0x00, 0xFF, 0x2F, 0x00};
    const std::filesystem::path midi_file = std::filesystem::temp_directory_path() / "zv_speech_level.mid";
    std::ofstream(midi_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(track.data()), std::streamsize(track.size()));
    HA_MIDI* midi = nullptr;
    ASSERT_EQ(ha_midi_open(midi_file.string(), &midi), 0);
    ASSERT_TRUE(ha_midi_audible_f(midi));
    // One second of sound: HA_SOUND_RATE frames of two samples each.
    std::vector<int16_t> music(size_t(HA_SOUND_RATE) * 2);
    ha_midi_sound_get(midi, 0, HA_SOUND_RATE, music.data());
    ha_midi_close(midi);
    std::filesystem::remove(midi_file);
    unsetenv("ZV_SOUNDFONT");

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zv_speech_level.raw";
    std::filesystem::remove(file);
    ha_audio_close();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_EQ(ha_audio_open_e(), 0);
    HSP_CHANNEL* channel = hsp_channel_create_f(-1);
    ASSERT_NE(channel, nullptr);
    // Taken before the text is readied, so the whole sentence lies after this index and earlier
    // output stays out of the peak.
    const size_t before = disk_samples(file).size();
    hsp_channel_prepare(channel, "Step to the left.");
    hsp_channel_continue(channel);
    // The sentence lasts under two seconds: three seconds of the device's output hold it whole.
    const size_t wanted = before + size_t(3 * HA_SOUND_RATE) * 2;
    // Waits for the file to reach the wanted length, not for a fixed time, and gives up after 600
    // rounds of 50 ms, about 30 seconds.
    for (int i = 0; i < 600 && disk_samples(file).size() < wanted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<int16_t> spoken = disk_samples(file);
    hsp_channel_dispose(channel);
    hsp_speech_shutdown();
    ha_audio_close();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::remove(file);
    // Catches a wait that ran out. It comes after the clean-up because a failed ASSERT leaves the
    // test at once.
    ASSERT_GE(spoken.size(), wanted);
    const double music_peak = peak_dbfs(music), speech_peak = peak_dbfs(spoken, before);
    // Silence would measure about -90 dB, so this floor tells a missing sentence from one that is
    // merely at the wrong level.
    EXPECT_GT(speech_peak, -40.0) << "the sentence was heard";
    // Six dB is a factor of about two in amplitude, in either direction: against a music peak of
    // 8192, speech may peak between roughly 4106 and 16345.
    EXPECT_NEAR(speech_peak, music_peak, 6.0) << "speech " << speech_peak << " dBFS, music " << music_peak << " dBFS";
}

} // namespace
