#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/movie/movie.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t png_type = uint32_t('p') << 24 | uint32_t('n') << 16 | uint32_t('g') << 8 | uint32_t(' ');

// Frame k is one grey of value 10 k (so a frame tells its number), 30 a second.
void movie_write(const std::string& path, int frames, int width = 32, int height = 24) {
    HMV_MOVIE_SETTINGS s;
    s.codec_type = png_type;
    s.width = width;
    s.height = height;
    s.rate_numerator = 30;
    HMV_MOVIE* m = nullptr;
    ASSERT_EQ(hmv_movie_create(path, s, &m), 0);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int k = 0; k < frames; ++k) {
        const uint32_t v = uint32_t(10 * k);
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u | v << 16 | v << 8 | v);
        ASSERT_EQ(hmv_movie_frame_add(m, pixels.data(), width * 4, false), 0);
    }
    ASSERT_EQ(hmv_movie_close(m, true), 0);
}

// One second of a 440 Hz tone, 16-bit mono at 8000 Hz.
void wave_write(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + 16000);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(16000);
    for (int i = 0; i < 8000; ++i) u16(uint16_t(int16_t((i % 18) < 9 ? 8000 : -8000)));
}

class MoviePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zv-player-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // The grey level of the image at the movie's current time.
    static int grey_now(HMV_PLAYER* p) {
        std::vector<uint32_t> px(32 * 24, 0);
        if (!hmv_player_frame_draw_f(p, px.data(), 32, 24, 32 * 4)) return -1;
        return int(px[100] & 0xFF);
    }
    fs::path dir_;
};

TEST_F(MoviePlayer, OpensTimesAndStepsAMovie) {
    movie_write(path("ten.mov"), 10);
    HMV_PLAYER* p = nullptr;
    ASSERT_EQ(hmv_player_open(path("ten.mov"), &p), 0);
    EXPECT_EQ(hmv_player_duration_get_f(p), 200); // 10 frames of 20 units
    int16_t box[4];
    hmv_player_box_get(p, box);
    EXPECT_EQ(box[2], 24);
    EXPECT_EQ(box[3], 32);
    EXPECT_TRUE(hmv_player_has_f(p, HMV_VISUAL));
    EXPECT_FALSE(hmv_player_has_f(p, HMV_AUDIBLE));
    // Image starts: forward at or after, backward at or before; none past the last.
    EXPECT_EQ(hmv_player_next_step_f(p, 1, 0, true), 0);
    EXPECT_EQ(hmv_player_next_step_f(p, 1, 21, true), 40);
    EXPECT_EQ(hmv_player_next_step_f(p, 1, 59, false), 40);
    EXPECT_EQ(hmv_player_next_step_f(p, 1, 181, true), -1);
    for (int frame : {0, 7, 3, 9, 4, 5}) { // forward and back, decoded either way
        hmv_player_time_set(p, frame * 20 + 5);
        EXPECT_EQ(grey_now(p), 10 * frame) << frame;
    }
    hmv_player_time_set(p, 200);
    EXPECT_EQ(grey_now(p), 90) << "the end shows the last image";
    hmv_player_tracks_enable_set(p, HMV_VISUAL, false);
    EXPECT_EQ(grey_now(p), -1);
    EXPECT_EQ(hmv_player_next_step_f(p, 1, 0, true), -1);
    hmv_player_dispose(p);
}

TEST_F(MoviePlayer, PlaysByTheClockAndStopsAtTheEnd) {
    movie_write(path("ten.mov"), 10);
    HMV_PLAYER* p = nullptr;
    ASSERT_EQ(hmv_player_open(path("ten.mov"), &p), 0);
    hmv_player_start(p);
    hmv_player_task(p, 1000);
    hmv_player_task(p, 1100);
    EXPECT_EQ(hmv_player_time_get_f(p), 60);
    hmv_player_task(p, 5000);
    EXPECT_EQ(hmv_player_time_get_f(p), 200);
    EXPECT_TRUE(hmv_player_done_f(p));
    EXPECT_EQ(hmv_player_rate_get_f(p), 0);
    hmv_player_dispose(p);
}

TEST_F(MoviePlayer, RefusesWhatIsNoMovie) {
    std::ofstream(path("notes.txt")) << "a text file is no movie\n";
    std::ofstream(path("fake.mov")) << "moov but not really";
    HMV_PLAYER* p = nullptr;
    EXPECT_EQ(hmv_player_open(path("notes.txt"), &p), HMV_NOT_A_MOVIE_ERR);
    EXPECT_EQ(hmv_player_open(path("fake.mov"), &p), HMV_NOT_A_MOVIE_ERR);
    EXPECT_EQ(hmv_player_open(path("missing.mov"), &p), HMV_FILE_NOT_FOUND_ERR);
    EXPECT_EQ(p, nullptr);
}

TEST_F(MoviePlayer, SoundOnlyHasNoBoxAndGivesItsSound) {
    wave_write(path("tone.wav"));
    HMV_PLAYER* p = nullptr;
    ASSERT_EQ(hmv_player_open(path("tone.wav"), &p), 0);
    int16_t box[4];
    hmv_player_box_get(p, box);
    EXPECT_EQ(box[3], 0);
    EXPECT_EQ(hmv_player_duration_get_f(p), 600);
    EXPECT_EQ(hmv_player_next_step_f(p, 1, 0, true), -1);
    EXPECT_EQ(hmv_player_next_step_f(p, 2, 0, true), 0);
    std::vector<int16_t> sound(2 * 4410, 0);
    EXPECT_EQ(hmv_player_sound_get_f(p, 150, 4410, sound.data()), 4410);
    int loud = 0;
    for (int16_t s : sound) loud += std::abs(s) > 4000;
    EXPECT_GT(loud, 4000) << "the tone comes through";
    hmv_player_dispose(p);
}

TEST_F(MoviePlayer, CutPasteUndoAndWriteBack) {
    movie_write(path("ten.mov"), 10);
    HMV_PLAYER* p = nullptr;
    ASSERT_EQ(hmv_player_open(path("ten.mov"), &p), 0);
    hmv_player_selection_set(p, 40, 60); // frames 2, 3, 4
    HMV_PLAYER* cut = hmv_player_cut_f(p);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(hmv_player_changed_f(p));
    EXPECT_EQ(hmv_player_duration_get_f(p), 140);
    EXPECT_EQ(hmv_player_duration_get_f(cut), 60);
    hmv_player_time_set(p, 45);
    EXPECT_EQ(grey_now(p), 50) << "frame 5 follows frame 1";
    // Back through bytes, as the clipboard keeps it, then pasted at the end.
    HMV_PLAYER* scrap = hmv_player_from_edits_f(hmv_player_edits_get_f(cut));
    ASSERT_NE(scrap, nullptr);
    hmv_player_selection_set(p, 140, 0);
    EXPECT_EQ(hmv_player_paste(p, scrap), 0);
    hmv_player_time_set(p, 145);
    EXPECT_EQ(grey_now(p), 20);
    EXPECT_EQ(hmv_player_undo(p), 0);
    EXPECT_EQ(hmv_player_duration_get_f(p), 140);
    // Written and read back: seven frames, frame 2 is the old frame 5.
    ASSERT_EQ(hmv_player_write(p, path("ten.mov")), 0);
    HMV_PLAYER* again = nullptr;
    ASSERT_EQ(hmv_player_open(path("ten.mov"), &again), 0);
    EXPECT_EQ(hmv_player_duration_get_f(again), 140);
    hmv_player_time_set(again, 45);
    EXPECT_EQ(grey_now(again), 50);
    // Damaged clipboard bytes make no movie.
    std::vector<uint8_t> bytes = hmv_player_edits_get_f(cut);
    bytes.resize(bytes.size() - 3);
    EXPECT_EQ(hmv_player_from_edits_f(bytes), nullptr);
    EXPECT_EQ(hmv_player_from_edits_f({1, 2, 3}), nullptr);
    for (HMV_PLAYER* m : {p, cut, scrap, again}) hmv_player_dispose(m);
}

// Two seconds of 16-bit stereo at the mixing rate, every sample telling where it lies.
void stereo_wave_write(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t frames = 2 * HMV_SOUND_RATE, bytes = frames * 4;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(2), u32(HMV_SOUND_RATE), u32(HMV_SOUND_RATE * 4), u16(4), u16(16);
    out.write("data", 4);
    u32(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t left = int16_t(int32_t(i * 37 % 20000) - 10000);
        u16(uint16_t(left)), u16(uint16_t(int16_t(-left)));
    }
}

std::string file_start(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    return bytes;
}

TEST_F(MoviePlayer, ASoundOnlyMovieIsWrittenInItsFilesFormat) {
    stereo_wave_write(path("tone.wav"));
    HMV_PLAYER* original = nullptr;
    ASSERT_EQ(hmv_player_open(path("tone.wav"), &original), 0);
    struct Case {
        const char* source;
        const char* name;
        size_t at;
        const char* magic;
    } cases[] = {
        {"same.wav", "same.wav", 0, "RIFF"},   // saved in place: still a WAVE file
        {"tone.wav", "as.aiff", 0, "FORM"},    // by its extension
        {"tone.wav", "as.mov", 4, "ftyp"},     // the default format
        {"tone.wav", "as.unknown", 4, "ftyp"}, // a format the writer does not make: the default
    };
    stereo_wave_write(path("same.wav"));
    for (const Case& c : cases) {
        HMV_PLAYER* p = nullptr;
        ASSERT_EQ(hmv_player_open(path(c.source), &p), 0);
        hmv_player_selection_set(p, 600, 300); // half a second from the first
        hmv_player_clear(p);
        ASSERT_EQ(hmv_player_write(p, path(c.name)), 0) << c.name;
        hmv_player_dispose(p);
        EXPECT_EQ(file_start(path(c.name), c.at + 4).substr(c.at), c.magic) << c.name;
        EXPECT_FALSE(fs::exists(path(c.name) + ".zv-part"));
        HMV_PLAYER* again = nullptr;
        ASSERT_EQ(hmv_player_open(path(c.name), &again), 0) << c.name;
        EXPECT_NEAR(hmv_player_duration_get_f(again), 900, 1) << c.name;
        int16_t box[4];
        hmv_player_box_get(again, box);
        EXPECT_EQ(box[3], 0) << "still sound only";
        // What followed the cut now follows the first second, sample for sample.
        std::vector<int16_t> expected(2 * 4410, 0), read(2 * 4410, 1);
        hmv_player_sound_get_f(original, 960, 4410, expected.data());
        hmv_player_sound_get_f(again, 660, 4410, read.data());
        EXPECT_EQ(read, expected) << c.name;
        hmv_player_dispose(again);
    }
    hmv_player_dispose(original);
    // Nothing to write, made empty or cut down to nothing: said so, and no file is left.
    HMV_PLAYER* empty = hmv_player_empty_create_f();
    EXPECT_EQ(hmv_player_write(empty, path("empty.wav")), HMV_EMPTY_ERR);
    EXPECT_FALSE(fs::exists(path("empty.wav")));
    hmv_player_dispose(empty);
    HMV_PLAYER* cut = nullptr;
    ASSERT_EQ(hmv_player_open(path("tone.wav"), &cut), 0);
    hmv_player_selection_set(cut, 0, hmv_player_duration_get_f(cut));
    hmv_player_clear(cut);
    ASSERT_EQ(hmv_player_duration_get_f(cut), 0);
    EXPECT_EQ(hmv_player_write(cut, path("cut.mov")), HMV_EMPTY_ERR);
    EXPECT_FALSE(fs::exists(path("cut.mov")));
    EXPECT_FALSE(fs::exists(path("cut.mov") + ".zv-part"));
    hmv_player_dispose(cut);
}

TEST_F(MoviePlayer, AStillImageIsAMovieOfOneImage) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg command to make a PNG";
    const std::string png = path("still.png");
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i color=c=red:s=40x30 -frames:v 1 '" + png + "'").c_str()), 0);
    HMV_PLAYER* p = nullptr;
    ASSERT_EQ(hmv_player_open(png, &p), 0);
    int16_t box[4];
    hmv_player_box_get(p, box);
    EXPECT_EQ(box[2], 30);
    EXPECT_EQ(box[3], 40);
    std::vector<uint32_t> px(40 * 30, 0);
    ASSERT_TRUE(hmv_player_frame_draw_f(p, px.data(), 40, 30, 40 * 4));
    EXPECT_NEAR(int(px[0] >> 16 & 0xFF), 0xFF, 2);
    hmv_player_dispose(p);
}

TEST_F(MoviePlayer, ImporterMimeListsAreAtoms) {
    for (const HMV_IMPORTER& i : hmv_importers_known()) {
        HMV_ATOM_CONTAINER list;
        ASSERT_TRUE(hmv_importer_mime_list_get_f(i, &list)) << i.name;
        const HMV_ATOM* mime = hmv_atom_find_f(&list, 0, 0x6D696D65, 1);
        ASSERT_NE(mime, nullptr);
        EXPECT_EQ(std::string(mime->data.begin(), mime->data.end()), i.mime);
        EXPECT_EQ(hmv_atom_find_f(&list, 0, 0x6D696D65, 2), nullptr);
        EXPECT_EQ(hmv_atom_find_f(&list, 1, 0x6D696D65, 1), nullptr);
    }
}

// Files with one damaged byte, found by fuzzing: an AVI whose picture size in its header is not
// the size its pictures have (the decoder comes to their end with none to give, which once
// went to the scaler empty), and an MP3 one of whose frames changes its channels (which the
// resampler, set up once, read as planes that were not there). Played through, neither
// crashes: the picture that cannot be had marks the movie damaged and a write of it stops;
// the changing sound is converted as it comes, so the MP3 plays whole.
TEST_F(MoviePlayer, DamagedFilesSayWhatCannotBeReadAndNeverCrash) {
    const struct {
        const char* name;
        bool damaged, sounds;
    } files[] = {{"damaged_picture.avi", true, false}, {"damaged_sound.mp3", false, true}};
    for (const auto& f : files) {
        HMV_PLAYER* p = nullptr;
        ASSERT_EQ(hmv_player_open(std::string(ZV_TEST_DATA_DIR) + "/movie/" + f.name, &p), 0) << f.name;
        std::vector<uint32_t> pixels(32 * 24);
        std::vector<int16_t> sound(4410 * 2);
        bool loud = false;
        for (int32_t t = 0; t < hmv_player_duration_get_f(p); t += HMV_TIME_SCALE / 10) {
            hmv_player_time_set(p, t);
            hmv_player_frame_draw_f(p, pixels.data(), 32, 24, 32 * 4);
            hmv_player_sound_get_f(p, t, 4410, sound.data());
            loud = loud || std::any_of(sound.begin(), sound.end(), [](int16_t s) { return s > 1000 || s < -1000; });
        }
        EXPECT_EQ(hmv_player_damaged_f(p), f.damaged) << f.name;
        EXPECT_EQ(loud, f.sounds) << f.name;
        EXPECT_EQ(hmv_player_write(p, path("copy.mov")) == HMV_SOURCE_ERR, f.damaged) << f.name;
        EXPECT_EQ(fs::exists(path("copy.mov")), !f.damaged) << f.name << ": a stopped write leaves nothing";
        fs::remove(path("copy.mov"));
        hmv_player_dispose(p);
    }
}

// A damaged AVI whose frame times run past the player's time range, found by fuzzing: it lasts
// as long as the range, and no step is offered past it (one there was once cut to a time
// before the time asked from).
TEST_F(MoviePlayer, StepsStayWithinTheTimeRange) {
    HMV_PLAYER* p = nullptr;
    ASSERT_EQ(hmv_player_open(std::string(ZV_TEST_DATA_DIR) + "/movie/longer_than_the_time_range.avi", &p), 0);
    const int32_t end = hmv_player_duration_get_f(p);
    ASSERT_EQ(end, INT32_MAX);
    for (const int32_t from : {0, end / 3, end - 1, end}) {
        const int32_t later = hmv_player_next_step_f(p, 3, from, true);
        EXPECT_TRUE(later == -1 || (later >= from && later <= end)) << from << " -> " << later;
        const int32_t earlier = hmv_player_next_step_f(p, 3, from, false);
        EXPECT_TRUE(earlier >= 0 && earlier <= from) << from << " -> " << earlier;
    }
    hmv_player_dispose(p);
}

} // namespace
