#include "host/audio/audio.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace {

// One tempo change: from `tick` on, `microseconds` a quarter note, starting at `at_us`.
struct midi_tempo {
    int64_t tick;
    int64_t microseconds;
    int64_t at_us;
};

// A standard MIDI file's timing: its tempo map and the tick of its last event.
struct midi_timing {
    int32_t division = 0; // ticks a quarter note, or (SMPTE) ticks a second when negative
    std::vector<midi_tempo> tempi;
    int64_t last_tick = 0;

    int64_t us_at(int64_t tick) const {
        if (division < 0) return tick * 1000000 / -division;
        auto t = std::upper_bound(tempi.begin(), tempi.end(), tick, [](int64_t k, const midi_tempo& m) { return k < m.tick; });
        const midi_tempo& m = *std::prev(t);
        return m.at_us + (tick - m.tick) * m.microseconds / division;
    }
    int64_t tick_at(int64_t us) const {
        if (division < 0) return us * -division / 1000000;
        auto t = std::upper_bound(tempi.begin(), tempi.end(), us, [](int64_t u, const midi_tempo& m) { return u < m.at_us; });
        const midi_tempo& m = *std::prev(t);
        return m.tick + (us - m.at_us) * division / m.microseconds;
    }
};

class midi_reader {
public:
    explicit midi_reader(std::vector<uint8_t> bytes) : b_(std::move(bytes)) {}
    bool left(size_t n) const { return at_ + n <= end_; }
    uint32_t u(int n) {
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
    void skip(size_t n) { at_ = std::min(at_ + n, end_); }
    void limit(size_t end) { end_ = std::min(end, b_.size()); }
    size_t at() const { return at_; }
    size_t size() const { return b_.size(); }

private:
    std::vector<uint8_t> b_;
    size_t at_ = 0, end_ = SIZE_MAX;
};

// Reads the header and every track's events for their timing; false for a file that is no
// standard MIDI file.
bool midi_timing_read(const std::string& path, midi_timing* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    midi_reader r(std::move(bytes));
    r.limit(r.size());
    if (!r.left(14) || r.u(4) != 0x4D546864 || r.u(4) < 6) return false; // "MThd"
    r.u(2);
    const uint32_t tracks = r.u(2);
    const uint32_t division = r.u(2);
    if (division == 0) return false;
    out->division = division & 0x8000 ? -int32_t(uint8_t(-int8_t(division >> 8)) * (division & 0xFF)) : int32_t(division);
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
            if (first & 0x80) status = first;
            else if (status == 0) return false;
            if (status == 0xFF) {
                if (!(first & 0x80)) return false;
                const uint8_t meta = uint8_t(r.u(1));
                const uint32_t n = r.variable();
                if (meta == 0x51 && n == 3 && r.left(3)) changes.emplace_back(tick, r.u(3));
                else r.skip(n);
                status = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                r.skip(r.variable());
                status = 0;
            } else {
                const int data = (status & 0xE0) == 0xC0 ? 1 : 2; // program change, channel pressure: one
                r.skip(size_t(data - (first & 0x80 ? 0 : 1)));
            }
            out->last_tick = std::max(out->last_tick, tick);
        }
        r.limit(r.size());
        r.skip(end - r.at());
    }
    std::stable_sort(changes.begin(), changes.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (const auto& [tick, us] : changes) {
        if (us <= 0) continue;
        const int64_t at = out->tempi.empty() ? 0 : out->us_at(tick);
        if (!out->tempi.empty() && out->tempi.back().tick == tick) out->tempi.back() = {tick, us, at};
        else out->tempi.push_back({tick, us, at});
    }
    return true;
}

// The General MIDI SoundFont: ZV_SOUNDFONT when set (empty: none), else the system's.
std::string soundfont_path() {
    if (const char* chosen = std::getenv("ZV_SOUNDFONT")) return chosen;
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        if (std::filesystem::exists(path)) return path;
    return "";
}

} // namespace

struct HA_MIDI {
    midi_timing timing;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    int64_t next_frame = 0; // the frame the synthesiser renders next
    ~HA_MIDI() {
        if (player) delete_fluid_player(player);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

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
    const std::string font = soundfont_path();
    if (!font.empty()) {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
        midi->settings = new_fluid_settings();
        if (midi->settings) {
            fluid_settings_setnum(midi->settings, "synth.sample-rate", HA_SOUND_RATE);
            fluid_settings_setstr(midi->settings, "player.timing-source", "sample");
            midi->synth = new_fluid_synth(midi->settings);
        }
        if (midi->synth && fluid_synth_sfload(midi->synth, font.c_str(), 1) != FLUID_FAILED) {
            midi->player = new_fluid_player(midi->synth);
            if (midi->player && (fluid_player_add(midi->player, path.c_str()) != FLUID_OK ||
                                 fluid_player_play(midi->player) != FLUID_OK)) {
                delete_fluid_player(midi->player);
                midi->player = nullptr;
            }
        }
    }
    *out = midi;
    return 0;
}

void ha_midi_close(HA_MIDI* midi) { delete midi; }

int32_t ha_midi_duration_f(const HA_MIDI* midi) {
    return int32_t(std::min<int64_t>(midi->timing.us_at(midi->timing.last_tick) / 1000, INT32_MAX));
}

bool ha_midi_audible_f(const HA_MIDI* midi) { return midi->player != nullptr; }

void ha_midi_sound_get(HA_MIDI* midi, int64_t from_frame, int32_t frames, int16_t* out) {
    std::fill(out, out + size_t(frames) * 2, int16_t(0));
    if (!midi->player || frames <= 0) return;
    if (from_frame != midi->next_frame) {
        fluid_synth_all_sounds_off(midi->synth, -1);
        fluid_player_seek(midi->player, int(midi->timing.tick_at(from_frame * 1000000 / HA_SOUND_RATE)));
    }
    fluid_synth_write_s16(midi->synth, frames, out, 0, 2, out, 1, 2);
    midi->next_frame = from_frame + frames;
}
