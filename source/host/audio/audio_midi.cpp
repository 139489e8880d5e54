#include "host/audio/audio.h"

#include <fluidsynth.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "host/code/code.h"

// The records HA_MIDI holds (a named namespace: a type of an unnamed one may not be a field of it).
namespace ha_midi_parts {

// One tempo change: from `tick` on, `microseconds` a quarter note, starting at `at_us`.
struct midi_tempo {
    int64_t tick;
    int64_t microseconds;
    int64_t at_us;
};

// One channel message of the file: its status byte (with the channel) and data bytes.
struct midi_event {
    int64_t tick;
    uint8_t status, data1, data2;
};

// The longest a file may last: what its length in milliseconds can say. Times past it are
// taken as it, so no time sum or product of the arithmetic below overflows.
constexpr int64_t kMidiMicrosecondsMost = int64_t(INT32_MAX) * 1000;

// value x multiplier / divisor for a value of 0 or more and a positive multiplier and divisor,
// saturating at the longest time.
inline int64_t midi_scaled(int64_t value, int64_t multiplier, int64_t divisor) {
    if (value <= 0) return 0;
    if (value > kMidiMicrosecondsMost * divisor / multiplier) return kMidiMicrosecondsMost;
    return std::min(value * multiplier / divisor, kMidiMicrosecondsMost);
}

// A standard MIDI file's timing: its tempo map and the tick of its last event; and its channel
// messages in the order they play.
struct midi_timing {
    int32_t division = 0; // ticks a quarter note, or (SMPTE) ticks a second when negative
    std::vector<midi_tempo> tempi;
    int64_t last_tick = 0;
    std::vector<midi_event> events;

    // Microseconds from the start to the tick, at most the longest time.
    int64_t us_at(int64_t tick) const {
        if (division < 0) return midi_scaled(tick, 1000000, -division);
        auto t = std::upper_bound(tempi.begin(), tempi.end(), tick,
                                  [](int64_t k, const midi_tempo& m) { return k < m.tick; });
        const midi_tempo& m = *std::prev(t);
        return std::min(m.at_us + midi_scaled(tick - m.tick, m.microseconds, division), kMidiMicrosecondsMost);
    }
    // The tick sounding `us` microseconds from the start.
    int64_t tick_at(int64_t us) const {
        us = std::clamp<int64_t>(us, 0, kMidiMicrosecondsMost);
        if (division < 0) return us * -division / 1000000;
        auto t = std::upper_bound(tempi.begin(), tempi.end(), us,
                                  [](int64_t u, const midi_tempo& m) { return u < m.at_us; });
        const midi_tempo& m = *std::prev(t);
        return m.tick + (us - m.at_us) * division / m.microseconds;
    }
};

} // namespace ha_midi_parts

namespace {

// FluidSynth, with the sound servers and file codecs behind it, is loaded at the first MIDI
// file that plays, not with the program.
// clang-format off
#define HA_FLUIDSYNTH_FUNCTIONS(F)                                                                                     \
    F(delete_fluid_settings) F(delete_fluid_synth) F(fluid_set_log_function) F(fluid_settings_setnum)                 \
    F(fluid_synth_cc) F(fluid_synth_channel_pressure) F(fluid_synth_key_pressure) F(fluid_synth_noteoff)               \
    F(fluid_synth_noteon) F(fluid_synth_pitch_bend) F(fluid_synth_program_change) F(fluid_synth_sfload)                \
    F(fluid_synth_system_reset) F(fluid_synth_write_s16) F(new_fluid_settings) F(new_fluid_synth)
// clang-format on

struct fluidsynth_functions {
    HA_FLUIDSYNTH_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// The table; null (MIDI files then play silence) where the library is missing.
const fluidsynth_functions* fluidsynth() {
    static fluidsynth_functions table;
    static const bool loaded =
        hc_library_table_load_f(&table, {"libfluidsynth.so.3"}, {HA_FLUIDSYNTH_FUNCTIONS(HC_FUNCTION_NAME)});
    return loaded ? &table : nullptr;
}

using ha_midi_parts::midi_event;
using ha_midi_parts::midi_scaled;
using ha_midi_parts::midi_timing;

constexpr double kMidiGain = 0.5;

// The file's bytes read in order, never past the end the reader is limited to: a read that
// does not fit gives 0 and leaves the reader at that end.
class midi_reader {
public:
    explicit midi_reader(std::vector<uint8_t> bytes) : b_(std::move(bytes)), end_(b_.size()) {}
    bool left(size_t n) const { return n <= end_ - at_; }
    uint32_t u(int n) {
        if (!left(size_t(n))) {
            at_ = end_;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | b_[at_++];
        return v;
    }
    uint32_t variable() {
        uint32_t v = 0;
        for (int i = 0; i < 4 && left(1); ++i) {
            const uint8_t c = b_[at_++];
            v = v << 7 | (c & 0x7F);
            if (!(c & 0x80)) break;
        }
        return v;
    }
    void skip(size_t n) { at_ += std::min(n, end_ - at_); }
    // Reads stop at `end` (at most the file's end; never before where the reader stands).
    void limit(size_t end) { end_ = std::clamp(end, at_, b_.size()); }
    size_t at() const { return at_; }
    size_t size() const { return b_.size(); }

private:
    std::vector<uint8_t> b_;
    size_t at_ = 0, end_;
};

// Reads the header and every track's events for their timing and channel messages; false for a
// file that is no standard MIDI file.
bool midi_timing_read(const std::string& path, midi_timing* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    midi_reader r(std::move(bytes));
    if (!r.left(14) || r.u(4) != 0x4D546864 || r.u(4) < 6) return false; // "MThd"
    r.u(2);
    const uint32_t tracks = r.u(2);
    const uint32_t division = r.u(2);
    if (division == 0) return false;
    out->division =
        division & 0x8000 ? -int32_t(uint8_t(-int8_t(division >> 8)) * (division & 0xFF)) : int32_t(division);
    if (out->division == 0) return false;
    std::vector<std::pair<int64_t, int64_t>> changes{{0, 500000}};
    for (uint32_t t = 0; t < tracks && r.left(8); ++t) {
        r.limit(r.size());
        const uint32_t type = r.u(4), length = r.u(4);
        const size_t end = r.at() + length;
        if (type != 0x4D54726B) { // not "MTrk": skipped
            r.skip(length);
            continue;
        }
        r.limit(end);
        int64_t tick = 0;
        uint8_t status = 0;
        while (r.left(1)) {
            tick += r.variable();
            if (!r.left(1)) break;
            uint8_t first = uint8_t(r.u(1));
            if (first & 0x80)
                status = first;
            else if (status == 0)
                return false;
            if (status == 0xFF) {
                if (!(first & 0x80)) return false;
                const uint8_t meta = uint8_t(r.u(1));
                const uint32_t n = r.variable();
                if (meta == 0x51 && n == 3 && r.left(3))
                    changes.emplace_back(tick, r.u(3));
                else
                    r.skip(n);
                status = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                r.skip(r.variable());
                status = 0;
            } else {
                const int data = (status & 0xE0) == 0xC0 ? 1 : 2; // program change, channel pressure: one
                midi_event e{tick, status, 0, 0};
                e.data1 = first & 0x80 ? (r.left(1) ? uint8_t(r.u(1)) : 0) : first;
                if (data == 2 && r.left(1)) e.data2 = uint8_t(r.u(1));
                out->events.push_back(e);
            }
            out->last_tick = std::max(out->last_tick, tick);
        }
        r.limit(r.size());
        r.skip(end - r.at());
    }
    std::stable_sort(changes.begin(), changes.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::stable_sort(out->events.begin(), out->events.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    for (const auto& [tick, us] : changes) {
        if (us <= 0) continue;
        const int64_t at = out->tempi.empty() ? 0 : out->us_at(tick);
        if (!out->tempi.empty() && out->tempi.back().tick == tick)
            out->tempi.back() = {tick, us, at};
        else
            out->tempi.push_back({tick, us, at});
    }
    return true;
}

// Plays one channel message on the synthesiser.
void midi_event_send(fluid_synth_t* synth, const midi_event& e) {
    const fluidsynth_functions& fs = *fluidsynth();
    const int channel = e.status & 0x0F, a = e.data1 & 0x7F, b = e.data2 & 0x7F;
    switch (e.status & 0xF0) {
    case 0x80: fs.fluid_synth_noteoff(synth, channel, a); break;
    case 0x90: b ? fs.fluid_synth_noteon(synth, channel, a, b) : fs.fluid_synth_noteoff(synth, channel, a); break;
    case 0xA0: fs.fluid_synth_key_pressure(synth, channel, a, b); break;
    case 0xB0: fs.fluid_synth_cc(synth, channel, a, b); break;
    case 0xC0: fs.fluid_synth_program_change(synth, channel, a); break;
    case 0xD0: fs.fluid_synth_channel_pressure(synth, channel, a); break;
    case 0xE0: fs.fluid_synth_pitch_bend(synth, channel, a | b << 7); break;
    }
}

} // namespace

// The file's messages are sequenced here, to the sample, rather than by the synthesiser's own
// file player: a seek then starts exactly on its frame, and every note from that frame on sounds.
struct HA_MIDI {
    midi_timing timing;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    size_t next_event = 0;  // the first message not yet played
    int64_t next_frame = 0; // the frame the synthesiser renders next
    ~HA_MIDI() {
        if (synth) fluidsynth()->delete_fluid_synth(synth);
        if (settings) fluidsynth()->delete_fluid_settings(settings);
    }
    // The frame at which message `e` plays.
    int64_t frame_of(size_t e) const { return timing.us_at(timing.events[e].tick) * HA_SOUND_RATE / 1000000; }
    // Silences everything and sets the channels as the file leaves them before the tick holding
    // `frame`; the messages from that tick on (a note on it too) play next.
    void seek(int64_t frame) {
        fluidsynth()->fluid_synth_system_reset(synth);
        const int64_t tick = timing.tick_at(midi_scaled(frame, 1000000, HA_SOUND_RATE));
        next_event = 0;
        for (; next_event < timing.events.size() && timing.events[next_event].tick < tick; ++next_event) {
            const uint8_t kind = timing.events[next_event].status & 0xF0;
            if (kind != 0x80 && kind != 0x90) midi_event_send(synth, timing.events[next_event]);
        }
        next_frame = frame;
    }
};

std::string ha_midi_soundfont_get_f() {
    if (const char* chosen = std::getenv("ZV_SOUNDFONT")) return chosen;
    for (const char* name : {"default-GM.sf2", "TimGM6mb.sf2"}) {
        const std::string path = std::string(HA_SOUNDFONT_FOLDER) + "/" + name;
        if (std::filesystem::exists(path)) return path;
    }
    return "";
}

int16_t ha_midi_soundfont_state_f(std::string* font) {
    *font = ha_midi_soundfont_get_f();
    if (font->empty()) {
        if (std::getenv("ZV_SOUNDFONT")) return HA_SOUNDFONT_NONE_CHOSEN;
        *font = HA_SOUNDFONT_FOLDER;
        return HA_SOUNDFONT_NONE_FOUND;
    }
    std::ifstream in(*font, std::ios::binary);
    char header[12] = {};
    const bool riff = in.read(header, sizeof header) && std::memcmp(header, "RIFF", 4) == 0;
    return riff && std::memcmp(header + 8, "sfbk", 4) == 0 ? HA_SOUNDFONT_READABLE : HA_SOUNDFONT_UNREADABLE;
}

int16_t ha_midi_open(const std::string& path, HA_MIDI** out) {
    *out = nullptr;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return HA_FILE_NOT_FOUND_ERR;
    auto* midi = new (std::nothrow) HA_MIDI;
    if (!midi) return HA_MEMORY_ERR;
    if (!midi_timing_read(path, &midi->timing)) {
        delete midi;
        return HA_NOT_MIDI_ERR;
    }
    const std::string font = ha_midi_soundfont_get_f();
    if (const fluidsynth_functions* fs = font.empty() ? nullptr : fluidsynth()) {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level) fs->fluid_set_log_function(level, nullptr, nullptr);
        midi->settings = fs->new_fluid_settings();
        if (midi->settings) {
            fs->fluid_settings_setnum(midi->settings, "synth.sample-rate", HA_SOUND_RATE);
            // FluidSynth's own gain (0.2) leaves a lone note some 30 dB down, far under speech.
            fs->fluid_settings_setnum(midi->settings, "synth.gain", kMidiGain);
            midi->synth = fs->new_fluid_synth(midi->settings);
        }
        if (midi->synth && fs->fluid_synth_sfload(midi->synth, font.c_str(), 1) == FLUID_FAILED) {
            fs->delete_fluid_synth(midi->synth);
            midi->synth = nullptr;
        }
    }
    *out = midi;
    return 0;
}

void ha_midi_close(HA_MIDI* midi) { delete midi; }

int32_t ha_midi_duration_f(const HA_MIDI* midi) {
    return int32_t(std::min<int64_t>(midi->timing.us_at(midi->timing.last_tick) / 1000, INT32_MAX));
}

bool ha_midi_audible_f(const HA_MIDI* midi) { return midi->synth != nullptr; }

void ha_midi_sound_get(HA_MIDI* midi, int64_t from_frame, int32_t frames, int16_t* out) {
    std::fill(out, out + size_t(frames) * 2, int16_t(0));
    if (!midi->synth || frames <= 0) return;
    if (from_frame != midi->next_frame) midi->seek(from_frame);
    const int64_t end = from_frame + frames;
    int64_t at = from_frame;
    while (at < end) {
        // Up to the next message's frame (or the end), then every message due there.
        int64_t until = end;
        if (midi->next_event < midi->timing.events.size())
            until = std::clamp(midi->frame_of(midi->next_event), at, end);
        if (until > at) {
            int16_t* part = out + (at - from_frame) * 2;
            fluidsynth()->fluid_synth_write_s16(midi->synth, int(until - at), part, 0, 2, part, 1, 2);
            at = until;
        }
        while (midi->next_event < midi->timing.events.size() && midi->frame_of(midi->next_event) <= at && at < end)
            midi_event_send(midi->synth, midi->timing.events[midi->next_event++]);
    }
    midi->next_frame = end;
}
