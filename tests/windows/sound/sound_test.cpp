// Sound in the windows layer: the mute and the commands it turns off, speech through espeak-ng
// and the voice menu, and a talking note heard through the disk audio driver.
#include "../stage/stage_fixture.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "core/environment_state.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_timer.h"
#include "dance/dancer_frame.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "host/audio/audio.h"
#include "host/speech/speech.h"
#include "movies/quicktime_utilities.h"
#include "platform/dialog_script.h"
#include "platform/menu.h"
#include "sound/sound.h"
#include "timers/timer_quicktime_movie.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"
#include "view_framework/view_item_functions.h"

namespace {

constexpr int16_t kSoundPlay = 20, kSoundStop = 21;

class Sound : public StageTest, public TempFolder {
protected:
    void SetUp() override {
        StageTest::SetUp();
        folder_make("zv-sound");
        snd_sound_formats_register();
        dancer_ = dancer_add();
        ASSERT_TRUE(dancer_);
        select(dancer_, 0, 1);
        dn_dance_talking_notes_set(document_, 1);
    }
    void TearDown() override {
        if (dw_dance_window_animate_data_get_f(window_)) cm_command_do_f(kSoundStop, 0, window_, CM_PHASE_RUN);
        snd_sound_mute_set(false);
        snd_sound_exit();
        da_sound_hooks.reset();
        folder_remove();
        StageTest::TearDown();
    }
    // As the menus show it after an enabling pass.
    static uint8_t enabled(int16_t command) {
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        return cm_command_enable_get_f(command);
    }
    // Lines of the log holding the text.
    static int log_lines_with(const std::string& text) {
        std::ifstream in(em_log_path_get_f());
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
        return n;
    }

    DT_DATA_HNDL dancer_{};
};

// A standard MIDI file of one track, at 480 ticks a quarter (120 beats a minute unless the
// track sets a tempo).
std::string midi_bytes(const std::vector<uint8_t>& track) {
    std::string bytes = {'M', 'T',        'h',        'd', 0,   0,   0,   6, 0, 0, 0,
                         1,   char(0x01), char(0xE0), 'M', 'T', 'r', 'k', 0, 0, 0, char(track.size())};
    bytes.append(reinterpret_cast<const char*>(track.data()), track.size());
    return bytes;
}
// One note from the start to a second in.
const std::vector<uint8_t> kOneNote = {0x00, 0x90, 60, 100, 0x87, 0x40, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};

TEST_F(Sound, MuteTurnsTheSoundCommandsOffAndPlaysOnTheTickClock) {
    ASSERT_TRUE(tts_text_to_speech_present_f());
    ASSERT_FALSE(dnt_dance_timer_kind_set_e(document_, TIM_KIND_QUICKTIME_MOVIE));
    const struct {
        int16_t command;
        uint8_t sounding, muted;
    } cases[] = {
        {SND_COMMAND_MUTE, 1, 1},
        {SND_COMMAND_VOICE, 1, 0},
        {SND_COMMAND_TALKING_NOTES, 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(enabled(c.command), c.sounding) << c.command;
    ASSERT_EQ(cm_command_do_f(SND_COMMAND_MUTE, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(snd_sound_mute_get_f());
    for (const auto& c : cases) EXPECT_EQ(enabled(c.command), c.muted) << c.command << " muted";
    // The stored soundtrack clock stays, but a muted dance plays on ticks.
    TIM_TIMER_STRUCT* clock = dnt_dance_timer_create_f(document_, false);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->kind, TIM_KIND_TICKS);
    tim_timer_dispose(clock);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(document_), TIM_KIND_QUICKTIME_MOVIE);

    location_set(dancer_, 300, 1.0f, 0.0f);
    dn_dance_number_of_frames_update_f(document_);
    ASSERT_EQ(cm_command_do_f(kSoundPlay, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_TRUE(dw_dance_window_animate_data_get_f(window_));
    EXPECT_EQ(enabled(SND_COMMAND_MUTE), 0) << "not while playing";
    EXPECT_EQ(cm_command_do_f(SND_COMMAND_MUTE, 0, window_, CM_PHASE_RUN), 0);
    EXPECT_TRUE(snd_sound_mute_get_f());
    ASSERT_EQ(cm_command_do_f(kSoundStop, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_EQ(cm_command_do_f(SND_COMMAND_MUTE, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(snd_sound_mute_get_f());
}

TEST_F(Sound, SpeechGivesVoicesAndNullChannelsAnswerZero) {
    ASSERT_TRUE(tts_text_to_speech_present_f());
    const int16_t count = tts_voices_count_get_f();
    ASSERT_GT(count, 0);
    TTS_VOICE_SPEC_TYPE spec{};
    EXPECT_FALSE(tts_voice_get_by_index_f(0, &spec));
    EXPECT_FALSE(tts_voice_get_by_index_f(int16_t(count + 1), &spec));
    ASSERT_TRUE(tts_voice_get_by_index_f(count, &spec));
    TTS_VOICE_DESCRIPTION_TYPE voice;
    std::memset(&voice, 0xde, sizeof voice);
    ASSERT_TRUE(tts_voice_description_get_f(&spec, &voice));
    EXPECT_EQ(voice.id, count);
    EXPECT_EQ(voice.operating_system, 0);
    EXPECT_GT(std::strlen(voice.name), 0u);
    EXPECT_LE(std::strlen(voice.name), 62u);
    TTS_VOICE_DESCRIPTION_TYPE untouched;
    std::memset(&untouched, 0xde, sizeof untouched);
    const TTS_VOICE_SPEC_TYPE missing{TTS_VOICE_CREATOR, int16_t(count + 1)};
    EXPECT_FALSE(tts_voice_description_get_f(&missing, &untouched));
    EXPECT_EQ(uint8_t(untouched.name[0]), 0xde);

    EXPECT_EQ(tts_speech_channel_dispose(nullptr), 0);
    EXPECT_EQ(tts_string_setup_e(nullptr, "x"), 0);
    EXPECT_EQ(tts_string_speak_e(nullptr, "x"), 0);
    EXPECT_EQ(tts_speech_continue_e(nullptr), 0);
    EXPECT_EQ(tts_speech_rate_get_f(nullptr), 0.0f);
    EXPECT_NE(tts_speech_rate_set(nullptr, 200.0f), 0) << "the rate calls answer an error";

    // A stored voice not installed here speaks with the default one.
    TTS_VOICE_DESCRIPTION_TYPE stranger{};
    std::strcpy(stranger.name, "A Voice From Elsewhere");
    TTS_SPEECH_CHANNEL channel = tts_speech_channel_for_voice_f(&stranger);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(tts_speech_rate_get_f(channel), HSP_RATE_NORMAL);
    EXPECT_EQ(tts_speech_channel_dispose(channel), 0);
}

// A voice of our own in a copy of espeak-ng's data: its long name is cut to 62 characters.
TEST_F(Sound, AVoiceNameOverSixtyTwoCharactersIsCut) {
    const std::filesystem::path system_data = "/usr/lib/x86_64-linux-gnu/espeak-ng-data";
    if (!std::filesystem::exists(system_data / "phontab")) GTEST_SKIP() << "espeak-ng data elsewhere";
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zv_voices_" + std::to_string(getpid()));
    std::filesystem::create_directories(data / "espeak-ng-data" / "voices" / "zv");
    for (const auto& entry : std::filesystem::directory_iterator(system_data))
        if (entry.path().filename() != "voices")
            std::filesystem::create_symlink(entry.path(), data / "espeak-ng-data" / entry.path().filename());
    const std::string long_name(70, 'v');
    std::ofstream(data / "espeak-ng-data" / "voices" / "zv" / "long") << "name " << long_name << "\nlanguage en\n";
    snd_sound_exit();
    setenv("ESPEAK_DATA_PATH", data.c_str(), 1);
    bool found = false;
    for (int16_t i = 1; i <= tts_voices_count_get_f(); ++i) {
        TTS_VOICE_SPEC_TYPE spec{};
        TTS_VOICE_DESCRIPTION_TYPE voice{};
        ASSERT_TRUE(tts_voice_get_by_index_f(i, &spec) && tts_voice_description_get_f(&spec, &voice));
        if (voice.name[0] == 'v') {
            found = true;
            EXPECT_EQ(std::string(voice.name), long_name.substr(0, 62));
        }
    }
    EXPECT_TRUE(found);
    snd_sound_exit();
    unsetenv("ESPEAK_DATA_PATH");
    std::filesystem::remove_all(data);
}

TEST_F(Sound, WithoutSpeechDataTheVoiceCommandsAreOff) {
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("zv_no_voices_" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    snd_sound_exit();
    setenv("ESPEAK_DATA_PATH", empty.c_str(), 1);
    const std::string why = "No speech: espeak-ng's data is not in " + empty.string();
    const int told = log_lines_with(why);
    EXPECT_FALSE(tts_text_to_speech_present_f());
    EXPECT_EQ(tts_voices_count_get_f(), 0);
    EXPECT_EQ(tts_speech_channel_create_f(nullptr), nullptr);
    EXPECT_EQ(enabled(SND_COMMAND_TALKING_NOTES), 0);
    EXPECT_EQ(enabled(SND_COMMAND_VOICE), 0);
    EXPECT_EQ(enabled(SND_COMMAND_MUTE), 1);
    EXPECT_EQ(log_lines_with(why), told + 1) << "why, once";
    snd_sound_exit();
    unsetenv("ESPEAK_DATA_PATH");
    std::filesystem::remove_all(empty);
}

TEST_F(Sound, TheVoiceMenuListsTheVoicesAndGivesTheSelectedDancersOne) {
    mn_menu_load(DRC_MENU_VOICE);
    ASSERT_EQ(drc_dancer_voice_command_function_f(DRC_MENU_VOICE, 0, CM_PHASE_ENABLE), 1);
    ASSERT_EQ(mn_menu_item_count_get_f(DRC_MENU_VOICE), 2 + tts_voices_count_get_f());
    EXPECT_NE(mn_item_mark_get_f(DRC_MENU_VOICE, 1), 0) << "no voice: the default";
    ASSERT_EQ(drc_dancer_voice_command_function_f(DRC_MENU_VOICE, 4, CM_PHASE_RUN), 1);
    TTS_VOICE_DESCRIPTION_TYPE stored{};
    ASSERT_TRUE(dr_dancer_voice_descrition_get_f(dancer_, &stored));
    char item[256] = "";
    mn_item_string_get(DRC_MENU_VOICE, 4, item);
    EXPECT_STREQ(stored.name, item);
    EXPECT_EQ(stored.id, 2);
    EXPECT_EQ(mn_item_mark_get_f(DRC_MENU_VOICE, 1), 0);
    EXPECT_NE(mn_item_mark_get_f(DRC_MENU_VOICE, 4), 0);
    ASSERT_EQ(drc_dancer_voice_command_function_f(DRC_MENU_VOICE, 0, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(mn_menu_item_count_get_f(DRC_MENU_VOICE), 2 + tts_voices_count_get_f()) << "built once";
    ASSERT_EQ(drc_dancer_voice_command_function_f(DRC_MENU_VOICE, 1, CM_PHASE_RUN), 1);
    ASSERT_TRUE(dr_dancer_voice_descrition_get_f(dancer_, &stored));
    EXPECT_STREQ(stored.name, "");
    EXPECT_NE(mn_item_mark_get_f(DRC_MENU_VOICE, 1), 0);
    dn_dance_talking_notes_set(document_, 0);
    EXPECT_EQ(drc_dancer_voice_command_function_f(DRC_MENU_VOICE, 0, CM_PHASE_ENABLE), 0);
}

// What the disk driver has written so far.
std::vector<int16_t> sound_disk_samples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
}

bool sound_loud(const std::vector<int16_t>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s > 1000 || s < -1000; });
}

// The sound device on the disk driver while it lives, its output in a file of its own; the
// dummy driver again after.
struct DiskSound {
    std::filesystem::path file;
    explicit DiskSound(const std::string& name)
        : file(std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))) {
        ha_audio_close();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        EXPECT_EQ(ha_audio_open_e(), 0);
    }
    ~DiskSound() {
        ha_audio_close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::remove(file);
    }
    // Whether something loud has come out within about two seconds.
    bool heard() const {
        for (int i = 0; i < 100; ++i) {
            if (sound_loud(sound_disk_samples(file))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// Playback in these tests runs on the virtual clock: a tick passes at every second reading (a
// frame step reads it about twice), and the loop ends, as at a click, once the dance has shown
// `stop_frame`. Each frame's first showing is noted with the soundtrack's time then.
struct PlayClock {
    static inline int32_t window = -1;
    static inline void* soundtrack = nullptr;
    static inline int32_t stop_frame = INT32_MAX;
    static inline uint32_t readings = 0;
    static inline std::vector<std::pair<int32_t, int32_t>> shown; // frame, soundtrack time (600 a second)
    static inline bool (*events)(uint16_t, bool, UT_EVENT_TYPE*) = nullptr;

    // The window's playback, null once it has ended.
    static const DA_ANIMATE_DATA_TYPE_STRUCT* playing() {
        DT_DATA_HNDL data = dw_dance_window_animate_data_get_f(window);
        return data ? da_animate_data_get_f(data) : nullptr;
    }
    static void install(int32_t playing_window, void* movie) {
        window = playing_window;
        soundtrack = movie;
        stop_frame = INT32_MAX;
        shown.clear();
        UT_UTILITY_HOOKS clock = ut_utility_hooks.get();
        events = clock.event_get;
        clock.ticks_get = [] {
            if (++readings % 2 == 0) hs_headless_ticks_advance(1);
            const int32_t frame = playing() ? playing()->last_drawn_frame : -1;
            if (frame >= 0 && (shown.empty() || frame > shown.back().first))
                shown.emplace_back(frame, soundtrack ? tqm_movie_hooks.get().time_get(soundtrack) : 0);
            return hs_ticks_f();
        };
        clock.event_get = [](uint16_t mask, bool take, UT_EVENT_TYPE* out) {
            if (!take && playing() && playing()->last_drawn_frame >= stop_frame) return true;
            return events(mask, take, out);
        };
        ut_utility_hooks.install(clock);
    }
    // Plays on until the dance has shown `frame`; the frame it stopped at, -1 when it ended.
    static int32_t play_to(int32_t frame) {
        stop_frame = frame;
        for (int i = 0; i < 20 && playing() && playing()->last_drawn_frame < frame; ++i) ev_event_handle_e(0);
        return playing() ? playing()->last_drawn_frame : -1;
    }
};

// Played through the stage, a note is silent until its frame and heard after it.
TEST_F(Sound, ANoteIsHeardAfterItsFrame) {
    const DiskSound disk("zv_note_");
    constexpr int32_t kNoteFrame = 20;
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancer_, kNoteFrame, "Turn around", 0, 1));
    location_set(dancer_, 600, 1.0f, 0.0f); // the dance runs well past the note
    dn_dance_frame_rate_set(document_, 1800);
    dn_dance_number_of_frames_update_f(document_);
    ASSERT_EQ(cm_command_do_f(kSoundPlay, 0, window_, CM_PHASE_RUN), 1);
    DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(window_);
    ASSERT_TRUE(playing);
    PlayClock::install(window_, nullptr);
    // The check for a click comes every ten ticks: stopped a few frames short of the note.
    const int32_t before = PlayClock::play_to(kNoteFrame - 8);
    ASSERT_GE(before, kNoteFrame - 8);
    ASSERT_LT(before, kNoteFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // synthesis and the device run meanwhile
    EXPECT_FALSE(sound_loud(sound_disk_samples(disk.file))) << "nothing before the note's frame";
    const int32_t after = PlayClock::play_to(kNoteFrame);
    ASSERT_GE(after, kNoteFrame);
    EXPECT_TRUE(disk.heard());
    cm_command_do_f(kSoundStop, 0, window_, CM_PHASE_RUN);
}

// A note typed in the timeline and still open there when the dance plays is spoken at its
// frame, as typed.
TEST_F(Sound, ANoteStillOpenForTypingIsSpokenWhenTheDancePlays) {
    const DiskSound disk("zv_typed_note_");
    location_set(dancer_, 600, 1.0f, 0.0f);
    dn_dance_frame_rate_set(document_, 1800);
    dn_dance_number_of_frames_update_f(document_);
    const gm_2d_rect_type below_stage{580, 20, 760, 900};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &below_stage, 0, "Timeline");
    ASSERT_NE(timeline, -1);
    // Closed before its document, as a closing dance closes it, whatever the test finds.
    const std::unique_ptr<const int32_t, void (*)(const int32_t*)> closer(
        &timeline, [](const int32_t* w) { vw_view_window_dispose(*w); });
    vw_view_window_show(timeline);
    vw_view_window_layer_maintain_do();
    auto* time_view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(timeline, TL_ITEM_TIME_VIEW));
    ASSERT_NE(time_view, nullptr);
    // A press in the dancer's notes strip under frame 11 opens the note there.
    constexpr int32_t kNoteFrame = 10;
    gm_2d_rect_type bounds{}, content{};
    time_view->bounds_get(&bounds);
    vw_view_window_screen_rect_get(timeline, &content);
    const gm_2d_point_type in_strip{
        int16_t(content.top + bounds.top + time_view->row_top_get_f(0) + time_view->cell_height_get_f() -
                (*time_view->record_get_f())->note_height / 2 - 2),
        int16_t(content.left + bounds.left + time_view->column_left_get_f(kNoteFrame) +
                time_view->cell_width_get_f() / 4)};
    hs_headless_ticks_advance(100);
    mouse(SDL_MOUSEBUTTONDOWN, in_strip, hs_ticks_f());
    mouse(SDL_MOUSEBUTTONUP, in_strip, hs_ticks_f() + 3);
    turns();
    ASSERT_TRUE(dw_dance_window_text_edit_hndl_get_f(timeline)) << "the note is open for typing";
    type("turnaround");
    turns();
    char text[256] = "";
    EXPECT_FALSE(drf_dancer_frame_note_get_f(dancer_, kNoteFrame, text, nullptr)) << "typed, not yet stored";

    ASSERT_EQ(cm_command_do_f(kSoundPlay, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_TRUE(drf_dancer_frame_note_get_f(dancer_, kNoteFrame, text, nullptr));
    EXPECT_STREQ(text, "turnaround");
    EXPECT_TRUE(dw_dance_window_text_edit_hndl_get_f(timeline)) << "still open for typing";
    PlayClock::install(window_, nullptr);
    ASSERT_GE(PlayClock::play_to(kNoteFrame + 2), kNoteFrame);
    EXPECT_TRUE(disk.heard());
    cm_command_do_f(kSoundStop, 0, window_, CM_PHASE_RUN);
}

// A WAV file of `seconds` of a 440 Hz tone, 16-bit stereo at 44.1 kHz.
std::string wav_bytes(int seconds) {
    const uint32_t frames = uint32_t(seconds) * 44100, data = frames * 4;
    std::ostringstream out;
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + data);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out << "data";
    u32(data);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t s = int16_t(8000 * ((i / 50) % 2 ? 1 : -1));
        u16(uint16_t(s));
        u16(uint16_t(s));
    }
    return out.str();
}

// At 1800 frames a minute a dance with a soundtrack shows each frame N first when the soundtrack
// is N/30 s on from where the dance began, within a tick.
TEST_F(Sound, TheDanceKeepsInStepWithItsSoundtrack) {
    const int32_t version = en_quick_time_version;
    en_quick_time_version = qtu_movies_enter_f();
    write("track.wav", wav_bytes(4));
    const FM_FILE_IDENTIFIER_TYPE track = file("track.wav");
    ASSERT_TRUE(dnc_dance_timer_quicktime_set_f(document_, &track));
    location_set(dancer_, 100, 1.0f, 0.0f);
    dn_dance_frame_rate_set(document_, 1800);
    dn_dance_number_of_frames_update_f(document_);
    ASSERT_EQ(cm_command_do_f(kSoundPlay, 0, window_, CM_PHASE_RUN), 1);
    DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(window_);
    ASSERT_TRUE(playing);
    TIM_TIMER_STRUCT* clock = da_animate_data_get_f(playing)->timer;
    ASSERT_NE(clock, nullptr);
    ASSERT_EQ(clock->kind, TIM_KIND_QUICKTIME_MOVIE);
    void* movie = static_cast<TQM_TIMER_QUICKTIME_MOVIE_TYPE*>(clock->data)->movie;
    ASSERT_NE(movie, nullptr);
    PlayClock::install(window_, movie);
    PlayClock::play_to(INT32_MAX);
    const auto& shown = PlayClock::shown;
    ASSERT_GT(shown.size(), 90u);
    EXPECT_EQ(shown.front().first, 0);
    for (const auto& [frame, time] : shown)
        EXPECT_NEAR(time - shown.front().second, frame * 20, 10) << "frame " << frame; // a tick is 10
    cm_command_do_f(kSoundStop, 0, window_, CM_PHASE_RUN);
    en_quick_time_version = version;
}

// Quitting while a dancer speaks a note and the soundtrack plays, in the order the quit takes:
// the documents close (the playback and its speech channels end), speech ends, then the sound
// device closes; nothing waits on the synthesis thread, and speech starts afresh afterwards.
TEST_F(Sound, QuittingWhileANoteIsSpokenAndTheSoundtrackPlaysEnds) {
    const int32_t version = en_quick_time_version;
    en_quick_time_version = qtu_movies_enter_f();
    write("track.wav", wav_bytes(4));
    const FM_FILE_IDENTIFIER_TYPE track = file("track.wav");
    ASSERT_TRUE(dnc_dance_timer_quicktime_set_f(document_, &track));
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancer_, 2, std::string(200, 'a').c_str(), 0, 1));
    location_set(dancer_, 600, 1.0f, 0.0f);
    dn_dance_frame_rate_set(document_, 1800);
    dn_dance_number_of_frames_update_f(document_);
    ASSERT_EQ(cm_command_do_f(kSoundPlay, 0, window_, CM_PHASE_RUN), 1);
    PlayClock::install(window_, nullptr);
    ASSERT_GE(PlayClock::play_to(4), 4) << "the note is being spoken";

    // As the quit's clean-up: every window, then every document.
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, true);
    EXPECT_EQ(dw_dance_window_animate_data_get_f(window_), DT_DATA_HNDL()) << "the playback ended with its dance";
    snd_sound_exit();
    qtu_movies_exit();
    EXPECT_EQ(ha_audio_queued_frames_f(), 0) << "the device is closed";

    TTS_SPEECH_CHANNEL again = tts_speech_channel_create_f(nullptr);
    EXPECT_NE(again, nullptr);
    tts_speech_channel_dispose(again);
    en_quick_time_version = version;
}

// A MIDI soundtrack without a SoundFont keeps its time by its tempo map: two seconds long, a
// time set inside it holds, one past its end stops at the end.
TEST_F(Sound, AMidiSoundtrackKeepsItsTimeSilently) {
    write("track.mid",
          midi_bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60,   100,  0x87, 0x40, 0x80,
                      60,   0,    0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00}));
    setenv("ZV_SOUNDFONT", "", 1);
    const FM_FILE_IDENTIFIER_TYPE track = file("track.mid");
    const TQM_MOVIE_HOOKS& hooks = tqm_movie_hooks.get();
    void* movie = hooks.movie_open(&track);
    ASSERT_NE(movie, nullptr);
    int32_t start = -1, stop = -1;
    hooks.time_base_range_get(movie, &start, &stop);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(stop, 1200) << "two seconds at 600 a second";
    const struct {
        int32_t set, kept;
        bool done;
    } times[] = {{600, 600, false}, {0, 0, false}, {5000, 1200, true}};
    for (const auto& t : times) {
        hooks.time_set(movie, t.set);
        EXPECT_EQ(hooks.time_get(movie), t.kept) << t.set;
        EXPECT_EQ(hooks.done_f(movie), t.done) << t.set;
    }
    hooks.movie_dispose(movie);
    unsetenv("ZV_SOUNDFONT");
}

// A talking dancer on the dummy driver: why nothing is heard goes in the log, once a run.
TEST_F(Sound, WhyNothingIsHeardIsLoggedOnce) {
    ha_audio_close();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string why = "Nothing is heard: SDL_AUDIODRIVER chose the dummy sound driver";
    const int told = log_lines_with(why);
    for (int dancer = 0; dancer < 2; ++dancer) {
        void* channel = da_sound_hooks.get().speech_channel_open(nullptr);
        ASSERT_NE(channel, nullptr);
        da_sound_hooks.get().speech_channel_close(channel);
    }
    EXPECT_EQ(log_lines_with(why), told + 1);
}

// A MIDI soundtrack is heard through the SoundFont that scripts/deps installs.
TEST_F(Sound, AMidiSoundtrackIsHeardThroughTheSoundFont) {
    const char* font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    ASSERT_TRUE(std::filesystem::exists(font));
    setenv("ZV_SOUNDFONT", font, 1);
    const DiskSound disk("zv_midi_");
    write("note.mid", midi_bytes(kOneNote));
    const FM_FILE_IDENTIFIER_TYPE track = file("note.mid");
    const TQM_MOVIE_HOOKS& hooks = tqm_movie_hooks.get();
    void* movie = hooks.movie_open(&track);
    ASSERT_NE(movie, nullptr);
    hooks.start(movie);
    EXPECT_TRUE(disk.heard());
    hooks.stop(movie);
    hooks.movie_dispose(movie);
    unsetenv("ZV_SOUNDFONT");
}

// Choosing a MIDI soundtrack where no SoundFont reads says so, naming it, once a run; with a
// SoundFont, or with none chosen (ZV_SOUNDFONT empty), nothing is said.
TEST_F(Sound, AMissingSoundFontIsNamedOnceWhenAMidiSoundtrackIsChosen) {
    const int32_t version = en_quick_time_version;
    en_quick_time_version = qtu_movies_enter_f();
    write("note.mid", midi_bytes(kOneNote));
    FM_FILE_IDENTIFIER_TYPE track = file("note.mid");
    const struct {
        const char* font;
        const char* named; // null: nothing said
    } cases[] = {
        {"/usr/share/sounds/sf2/TimGM6mb.sf2", nullptr}, {"", nullptr}, {"/nowhere/zv.sf2", "/nowhere/zv.sf2"}};
    for (const auto& c : cases) {
        setenv("ZV_SOUNDFONT", c.font, 1);
        for (int choice = 1; choice <= 2; ++choice) {
            em_error_reset();
            ASSERT_EQ(
                cm_command_do_f(SND_COMMAND_SOUNDTRACK_MIDI, reinterpret_cast<intptr_t>(&track), window_, CM_PHASE_RUN),
                1);
            char message[256] = "";
            em_error_message_get(message, sizeof message);
            const bool told = c.named && choice == 1;
            EXPECT_EQ(em_error_occurred_f(), told) << c.font << ", choice " << choice << ": " << message;
            if (told) {
                EXPECT_NE(std::string(message).find(c.named), std::string::npos) << message;
            }
        }
        snd_sound_exit(); // the next run tells again
    }
    em_error_reset();
    unsetenv("ZV_SOUNDFONT");
    en_quick_time_version = version;
}

} // namespace
