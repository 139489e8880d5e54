// The soundtrack a dance plays in step with: a movie or sound file (a movie object with its
// images off) or a MIDI file, its time the dance's clock (timer kind 2) and its sound mixed
// into the sound device ahead of that time.
#include "sound/sound.h"
#include "sound/sound_internal.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "file/file_formats.h"
#include "host/audio/audio.h"
#include "host/resources/resources.h"
#include "movies/movie_object.h"
#include "sound/soundtrack_choice.h"
#include "timers/timer_quicktime_movie.h"

namespace {

constexpr int32_t kSndSoundAhead = HMV_TIME_SCALE / 2; // queued ahead of the time
constexpr int32_t kSndSoundChunk = HMV_TIME_SCALE / 4; // made at a time

struct snd_soundtrack {
    qmc_quicktime_movie_class* movie = nullptr; // a movie or sound file
    HA_MIDI* midi = nullptr;                    // a MIDI file
    HA_STREAM* stream = nullptr;
    // A MIDI file's time, in HMV_TIME_SCALE units, moved on from where play started.
    int32_t time = 0, rate = 0, origin_time = 0;
    int64_t origin_ms = -1;
    int32_t sound_next = -1; // the time up to which sound is queued; -1 while silent
    bool damage_told = false;
};

snd_soundtrack* snd_track(void* movie) { return static_cast<snd_soundtrack*>(movie); }
MovieType* snd_player(const snd_soundtrack* t) { return t->movie->movie_get_f(); }

int32_t snd_duration(const snd_soundtrack* t) {
    return t->midi ? int32_t(int64_t(ha_midi_duration_f(t->midi)) * HMV_TIME_SCALE / 1000)
                   : hmv_player_duration_get_f(snd_player(t));
}
int32_t snd_time(const snd_soundtrack* t) { return t->midi ? t->time : hmv_player_time_get_f(snd_player(t)); }
int32_t snd_rate(const snd_soundtrack* t) { return t->midi ? t->rate : hmv_player_rate_get_f(snd_player(t)); }

void snd_sound_silence(snd_soundtrack* t) {
    ha_audio_stream_clear(t->stream);
    t->sound_next = -1;
}

// Queues the sound from where it was queued to up to half a second past the time.
void snd_sound_feed(snd_soundtrack* t) {
    if (t->sound_next < 0) return;
    const int32_t until = std::min(snd_time(t) + kSndSoundAhead, snd_duration(t));
    std::vector<int16_t> samples;
    while (t->sound_next < until) {
        const int32_t length = std::min(kSndSoundChunk, until - t->sound_next);
        // Frames between the chunk's ends, so each chunk starts on the frame the last one ended
        // (a MIDI file otherwise seeks, cutting its notes short).
        const int64_t first = int64_t(t->sound_next) * HA_SOUND_RATE / HMV_TIME_SCALE;
        const int32_t frames = int32_t(int64_t(t->sound_next + length) * HA_SOUND_RATE / HMV_TIME_SCALE - first);
        samples.assign(size_t(frames) * 2, 0);
        if (t->midi)
            ha_midi_sound_get(t->midi, first, frames, samples.data());
        else
            hmv_player_sound_get_f(snd_player(t), t->sound_next, frames, samples.data());
        if (!ha_audio_stream_queue_f(t->stream, samples.data(), frames)) break;
        t->sound_next += length;
    }
}

// A MIDI file's time moved by the milliseconds since play started; stopped at its end.
void snd_midi_task(snd_soundtrack* t, int64_t now) {
    if (t->rate == 0) return;
    if (t->origin_ms < 0 || now < t->origin_ms) {
        t->origin_ms = now;
        t->origin_time = t->time;
        return;
    }
    const int64_t moved = (now - t->origin_ms) * t->rate / HMV_RATE_ONE * HMV_TIME_SCALE / 1000;
    t->time = int32_t(std::clamp<int64_t>(t->origin_time + moved, 0, snd_duration(t)));
    if (t->time >= snd_duration(t)) t->rate = 0;
}

void* snd_track_open(const FM_FILE_IDENTIFIER_TYPE* file) {
    auto* t = new (std::nothrow) snd_soundtrack;
    if (!t) return nullptr;
    if (snd_is_midi(file)) {
        char path[4096] = "";
        const int16_t result = fm_file_identifier_path_get_f(file, path, sizeof path) ? ha_midi_open(path, &t->midi)
                                                                                      : HA_FILE_NOT_FOUND_ERR;
        if (result != 0) {
            em_error_action_object_set(file->name);
            em_error_report(result, EM_MANAGER_PLATFORM);
        } else if (!ha_midi_audible_f(t->midi) && !snd_told().midi_silent) {
            em_log_printf("No SoundFont for MIDI soundtracks: %s keeps its time silently.", file->name);
            snd_told().midi_silent = true;
        }
    } else {
        t->movie = qmc_quicktime_movie_class::create_and_open_f(file);
        if (t->movie) t->movie->vidio_enable_set(false);
    }
    t->stream = (t->movie || t->midi) ? ha_audio_stream_create_f() : nullptr;
    if (!t->stream) {
        if (t->movie) t->movie->dispose();
        ha_midi_close(t->midi);
        delete t;
        return nullptr;
    }
    return t;
}

void snd_track_dispose(void* movie) {
    snd_soundtrack* t = snd_track(movie);
    if (!t) return;
    ha_audio_stream_dispose(t->stream);
    if (t->movie) t->movie->dispose();
    ha_midi_close(t->midi);
    delete t;
}

int32_t snd_track_scale(void*) { return HMV_TIME_SCALE; }
int32_t snd_track_rate(void* movie) { return snd_rate(snd_track(movie)); }
int32_t snd_track_preferred_rate(void* movie) {
    const snd_soundtrack* t = snd_track(movie);
    return t->midi ? HMV_RATE_ONE : hmv_player_preferred_rate_get_f(snd_player(t));
}
void snd_track_range(void* movie, int32_t* start, int32_t* stop) {
    *start = 0;
    *stop = snd_duration(snd_track(movie));
}
int32_t snd_track_time(void* movie) { return snd_time(snd_track(movie)); }
void snd_track_time_set(void* movie, int32_t time) {
    snd_soundtrack* t = snd_track(movie);
    if (t->midi) {
        t->time = std::clamp(time, 0, snd_duration(t));
        t->origin_ms = -1;
    } else {
        hmv_player_time_set(snd_player(t), time);
    }
    if (t->sound_next >= 0) {
        ha_audio_stream_clear(t->stream);
        t->sound_next = snd_time(t);
    }
}
bool snd_track_done(void* movie) {
    const snd_soundtrack* t = snd_track(movie);
    return t->midi ? t->time >= snd_duration(t) : hmv_player_done_f(snd_player(t));
}
void snd_track_idle(void* movie, int32_t) {
    snd_soundtrack* t = snd_track(movie);
    if (t->midi)
        snd_midi_task(t, qtu_milliseconds_get_f());
    else
        hmv_player_task(snd_player(t), qtu_milliseconds_get_f());
    if (snd_rate(t) == 0)
        snd_sound_silence(t);
    else
        snd_sound_feed(t);
    // A soundtrack that cannot be read on stops, saying so (and the dance with it).
    if (t->movie && !t->damage_told && hmv_player_damaged_f(snd_player(t))) {
        t->damage_told = true;
        hmv_player_stop(snd_player(t));
        snd_sound_silence(t);
        qtu_movie_damaged_report(snd_player(t));
    }
}
void snd_track_start(void* movie) {
    snd_soundtrack* t = snd_track(movie);
    if (t->midi) {
        if (t->time >= snd_duration(t)) t->time = 0;
        t->rate = HMV_RATE_ONE;
        t->origin_ms = -1;
        snd_midi_task(t, qtu_milliseconds_get_f());
    } else {
        hmv_player_start(snd_player(t));
        hmv_player_task(snd_player(t), qtu_milliseconds_get_f());
    }
    snd_sound_silence(t);
    // Sound only at the normal rate; other rates play silently.
    if (snd_rate(t) == HMV_RATE_ONE && ha_audio_open_e() == 0) {
        snd_sound_device_note();
        t->sound_next = snd_time(t);
        snd_sound_feed(t);
    }
}
void snd_track_stop(void* movie) {
    snd_soundtrack* t = snd_track(movie);
    if (t->midi)
        t->rate = 0;
    else
        hmv_player_stop(snd_player(t));
    snd_sound_silence(t);
}

} // namespace

bool snd_is_midi(const FM_FILE_IDENTIFIER_TYPE* file) { return ffr_file_format_get_f(file) == MDC_FORMAT_MIDI; }

void snd_soundfont_check(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (snd_told().soundfont || !file || !snd_is_midi(file)) return;
    std::string font;
    const int16_t state = ha_midi_soundfont_state_f(&font);
    if (state == HA_SOUNDFONT_READABLE || state == HA_SOUNDFONT_NONE_CHOSEN) return;
    snd_told().soundfont = true;
    em_error_report_with_string_resource(
        state == HA_SOUNDFONT_NONE_FOUND ? SND_STRING_SOUNDFONT_NOT_FOUND : SND_STRING_SOUNDFONT_UNREADABLE,
        hr_utf8_to_mac_roman(font).c_str());
}

void snd_soundtrack_clock_install() {
    TQM_MOVIE_HOOKS hooks{};
    hooks.movie_open = snd_track_open;
    hooks.movie_dispose = snd_track_dispose;
    hooks.time_scale_get = snd_track_scale;
    hooks.rate_get = snd_track_rate;
    hooks.preferred_rate_get = snd_track_preferred_rate;
    hooks.time_base_range_get = snd_track_range;
    hooks.time_get = snd_track_time;
    hooks.time_set = snd_track_time_set;
    hooks.done_f = snd_track_done;
    hooks.idle = snd_track_idle;
    hooks.start = snd_track_start;
    hooks.stop = snd_track_stop;
    tqm_movie_hooks.install(hooks);
}
