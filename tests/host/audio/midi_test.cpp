// MIDI files: their length from their own tempo map; without a SoundFont they keep time silently.
#include "host/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// A format-0 file at 480 ticks a quarter: 120 beats a minute, a note from tick 0 to 960 (one
// second), then 60 beats a minute from tick 960, its last event at tick 1440 (two seconds in).
std::filesystem::path midi_write(const std::string& name,
                                 const std::vector<uint8_t>& track = {
                                     0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // tempo 500000 us a quarter
                                     0x00, 0x90, 60,   100,                    // note on
                                     0x87, 0x40, 0x80, 60,   0,                // 960 ticks on: note off
                                     0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // tempo 1000000 us a quarter
                                     0x83, 0x60, 0xFF, 0x2F, 0x00,             // 480 ticks on: end of track
                                 }) {
    std::vector<uint8_t> bytes = {'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
                                  1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    bytes.insert(bytes.end(), track.begin(), track.end());
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".mid");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

bool loud(const std::vector<int16_t>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s > 200 || s < -200; });
}

// `seconds` of sound from `from` seconds in.
std::vector<int16_t> sound_at(HA_MIDI* midi, double from, double seconds) {
    std::vector<int16_t> samples(size_t(seconds * HA_SOUND_RATE) * 2);
    ha_midi_sound_get(midi, int64_t(from * HA_SOUND_RATE), int32_t(samples.size() / 2), samples.data());
    return samples;
}

TEST(Midi, TheLengthComesFromTheTempoMapAndBadFilesAreRefused) {
    const std::filesystem::path file = midi_write("zv_midi_length_");
    setenv("ZV_SOUNDFONT", "", 1);
    HA_MIDI* midi = nullptr;
    ASSERT_EQ(ha_midi_open(file.string(), &midi), 0);
    EXPECT_EQ(ha_midi_duration_f(midi), 2000);
    // No SoundFont: the file keeps its time and plays silence.
    EXPECT_FALSE(ha_midi_audible_f(midi));
    EXPECT_FALSE(loud(sound_at(midi, 0.1, 0.2)));
    ha_midi_close(midi);
    unsetenv("ZV_SOUNDFONT");

    const std::filesystem::path text =
        std::filesystem::temp_directory_path() / ("zv_not_midi_" + std::to_string(getpid()));
    std::ofstream(text) << "not a MIDI file at all";
    const struct {
        std::string path;
        int16_t result;
    } refused[] = {{text.string(), HA_NOT_MIDI_ERR}, {text.string() + ".missing", HA_FILE_NOT_FOUND_ERR}};
    for (const auto& r : refused) {
        HA_MIDI* none = reinterpret_cast<HA_MIDI*>(1);
        EXPECT_EQ(ha_midi_open(r.path, &none), r.result) << r.path;
        EXPECT_EQ(none, nullptr);
    }
    std::filesystem::remove(text);
    std::filesystem::remove(file);
}

// At 120 beats a minute (960 ticks a second): silence, then a note from one second to 1.5.
const std::vector<uint8_t> late_note = {
    0x87, 0x40, 0x90, 60,   100,  // tick 960: note on
    0x83, 0x60, 0x80, 60,   0,    // tick 1440: note off
    0x83, 0x60, 0xFF, 0x2F, 0x00, // tick 1920: end of track
};

TEST(Midi, SeekingWithASoundFontPlaysTheNoteFromItsOwnTick) {
    const std::filesystem::path file = midi_write("zv_midi_seek_", late_note);
    // Each case opens the file afresh, reads each (from, seconds) of `before`, then the window.
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> before;
        double from, seconds;
        bool sounds;
    } cases[] = {
        {"plain start is silent", {}, 0.0, 0.5, false},
        {"first read seeks onto the note", {}, 1.0, 0.2, true},
        {"first read seeks inside the note", {}, 1.1, 0.2, false},
        {"first read seeks past the note", {}, 1.6, 0.2, false},
        {"later seek onto the note", {{0.0, 0.1}}, 1.0, 0.2, true},
        {"seek back onto the note", {{1.6, 0.1}}, 1.0, 0.2, true},
        {"playing on reaches the note", {{0.0, 0.5}}, 0.5, 0.6, true},
        {"back onto the note after the end", {{1.8, 0.5}}, 1.0, 0.2, true},
        {"again onto the note just started", {{0.0, 0.1}, {1.0, 0.1}}, 1.0, 0.2, true},
        {"back onto the note's tick from within it", {{0.0, 0.1}, {1.0, 0.0005}}, 1.0, 0.2, true},
        {"onto a frame within the note's tick", {{0.0, 0.1}}, 1.0 + 20.0 / HA_SOUND_RATE, 0.2, true},
        {"onto the tick after the note's", {{0.0, 0.1}}, 1.0 + 60.0 / HA_SOUND_RATE, 0.2, false},
    };
    for (const auto& c : cases) {
        HA_MIDI* midi = nullptr;
        ASSERT_EQ(ha_midi_open(file.string(), &midi), 0);
        ASSERT_TRUE(ha_midi_audible_f(midi));
        for (const auto& [from, seconds] : c.before) sound_at(midi, from, seconds);
        EXPECT_EQ(loud(sound_at(midi, c.from, c.seconds)), c.sounds) << c.name;
        ha_midi_close(midi);
    }
    std::filesystem::remove(file);
}

// Damaged files found by fuzzing: one ends in a status byte, whose meta type was read past the
// file's bytes; one has a note after the longest delta time at the slowest tempo, whose time
// overflowed. Both are read within their bytes, last at most as long as a length can say, and
// play from their start and their end.
TEST(Midi, DamagedFilesAreReadWithinTheirBytesAndTheirTimesStayInRange) {
    const struct {
        const char* name;
        int32_t duration;
    } files[] = {{"ends_in_status.mid", 0}, {"slowest_longest_note.mid", INT32_MAX}};
    for (const auto& f : files) {
        HA_MIDI* midi = nullptr;
        ASSERT_EQ(ha_midi_open(std::string(ZV_TEST_DATA_DIR) + "/midi/" + f.name, &midi), 0) << f.name;
        ASSERT_TRUE(ha_midi_audible_f(midi));
        EXPECT_EQ(ha_midi_duration_f(midi), f.duration) << f.name;
        sound_at(midi, 0.0, 0.05);
        sound_at(midi, f.duration / 1000.0, 0.05);
        ha_midi_close(midi);
    }
}

} // namespace
