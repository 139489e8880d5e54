/*
 * Plays sound through one SDL audio device that mixes any number of queued streams. Callers append
 * stereo frames to a stream, and SDL's audio thread calls mix_callback, which takes them off, sums
 * the streams and clips the result. The mixer's lock guards the stream list and the queues between
 * the two sides. The device must be open before frames are accepted, and closing it empties the
 * queues but keeps the streams for a later opening.
 */
#include "host/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// What one source has queued: stereo frames not yet mixed, from `read` on.
struct HA_STREAM {
    std::vector<int16_t> samples;
    size_t read = 0;
    // `read` counts single samples, two to a frame: 4096 samples with 1024 read leave 1536 frames.
    int32_t frames_left() const { return int32_t((samples.size() - read) / 2); }
};

namespace {

SDL_AudioDeviceID device = 0;
bool subsystem_started = false;
bool dummy_started = false; // SDL_AudioInit("dummy") without the subsystem
std::string silent_reason;  // why the dummy driver plays

// The streams mixed into the device; the first is the one ha_audio_queue_f feeds. Guarded by
// `lock`, which the device's thread takes for each buffer it mixes. Never destroyed: the
// device's thread may still mix while the program exits.
struct ha_mixer {
    std::mutex lock;
    HA_STREAM main_stream;
    std::vector<HA_STREAM*> streams{&main_stream};
};
ha_mixer& mixer() {
    static ha_mixer* m = new ha_mixer;
    return *m;
}

void mix_callback(void*, Uint8* out, int bytes) {
    auto* mix = reinterpret_cast<int16_t*>(out);
    const size_t count = size_t(bytes) / sizeof(int16_t);
    // Held for the whole buffer, so no stream can be freed or have its samples moved while it is
    // mixed.
    std::lock_guard<std::mutex> guard(mixer().lock);
    for (size_t done = 0; done < count;) {
        // Mixes in pieces of up to 1024 samples, so a buffer of 2048 stereo frames takes four
        // rounds. The sums are 32-bit so that loud streams can add up past 16 bits before
        // clipping: 30000 + 10000 becomes 32767 instead of wrapping.
        int32_t sum[1024] = {};
        const size_t n = std::min(count - done, std::size(sum));
        for (HA_STREAM* s : mixer().streams) {
            // A stream that runs short adds what it has, and the zeros in `sum` stand for the
            // rest.
            const size_t take = std::min(n, s->samples.size() - s->read);
            for (size_t i = 0; i < take; ++i) sum[i] += s->samples[s->read + i];
            s->read += take;
        }
        for (size_t i = 0; i < n; ++i) mix[done + i] = int16_t(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
        done += n;
    }
    // Drop what was played once it outweighs what is left, so a queue never grows unbounded.
    for (HA_STREAM* s : mixer().streams)
        if (s->read > s->samples.size() / 2) {
            s->samples.erase(s->samples.begin(), s->samples.begin() + std::ptrdiff_t(s->read));
            s->read = 0;
        }
}

bool device_open() {
    SDL_AudioSpec want{}, have{};
    want.freq = HA_SOUND_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;
    want.callback = mix_callback;
    // The last 0 allows no change of format, so SDL converts for the hardware and the callback can
    // rely on 16-bit stereo at HA_SOUND_RATE.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // SDL opens devices paused. From here on the callback runs, giving silence while the queues
    // are empty.
    if (device) SDL_PauseAudioDevice(device, 0);
    return device != 0;
}

// The caller must hold the mixer's lock.
void stream_clear(HA_STREAM* s) {
    s->samples.clear();
    s->read = 0;
}

} // namespace

int16_t ha_audio_open_e() {
    if (device) return 0;
    if (!subsystem_started) subsystem_started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_started && device_open()) {
        silent_reason =
            std::string(ha_audio_driver_f()) == "dummy" ? "SDL_AUDIODRIVER chose the dummy sound driver" : "";
        return 0;
    }
    // No device here: the dummy driver keeps the pace.
    const char* error = SDL_GetError();
    // The text is copied before the SDL calls below, which may overwrite SDL's error buffer.
    silent_reason = std::string("no sound device opened (") + (error && *error ? error : "no audio driver") + ")";
    // The subsystem is given up before the dummy driver starts, and its flag cleared, so that
    // closing later undoes only the start that is still in force.
    if (subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_started = false;
    dummy_started = SDL_AudioInit("dummy") == 0;
    if (dummy_started && device_open()) return 0;
    // Undoes the dummy start if that worked but its device did not open.
    ha_audio_close();
    return HA_NO_DEVICE_ERR;
}

const char* ha_audio_driver_f() {
    const char* name = device ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

std::string ha_audio_silent_reason_f() { return device ? silent_reason : std::string(); }

bool ha_audio_queue_f(const int16_t* samples, int32_t frames) {
    return ha_audio_stream_queue_f(&mixer().main_stream, samples, frames);
}

int32_t ha_audio_queued_frames_f() { return ha_audio_stream_queued_frames_f(&mixer().main_stream); }

void ha_audio_clear() { ha_audio_stream_clear(&mixer().main_stream); }

// The device is closed before the lock is taken: SDL waits for a running callback to finish, and
// the callback needs that lock, so holding it here could block both for good.
void ha_audio_close() {
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    if (subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (dummy_started) SDL_AudioQuit();
    subsystem_started = dummy_started = false;
    std::lock_guard<std::mutex> guard(mixer().lock);
    for (HA_STREAM* s : mixer().streams) stream_clear(s);
}

HA_STREAM* ha_audio_stream_create_f() {
    auto* s = new (std::nothrow) HA_STREAM;
    if (!s) return nullptr;
    std::lock_guard<std::mutex> guard(mixer().lock);
    mixer().streams.push_back(s);
    return s;
}

void ha_audio_stream_dispose(HA_STREAM* s) {
    // The built-in stream is part of the mixer and was not allocated on its own, so it must not be
    // deleted.
    if (!s || s == &mixer().main_stream) return;
    {
        std::lock_guard<std::mutex> guard(mixer().lock);
        std::vector<HA_STREAM*>& streams = mixer().streams;
        streams.erase(std::remove(streams.begin(), streams.end(), s), streams.end());
    }
    // Once off the list the stream is out of the callback's reach, so it can be freed without the
    // lock.
    delete s;
}

bool ha_audio_stream_queue_f(HA_STREAM* s, const int16_t* samples, int32_t frames) {
    if (!device || !s) return false;
    if (frames <= 0) return true;
    std::lock_guard<std::mutex> guard(mixer().lock);
    // The samples are copied, so the caller may reuse its buffer at once.
    s->samples.insert(s->samples.end(), samples, samples + size_t(frames) * 2);
    return true;
}

int32_t ha_audio_stream_queued_frames_f(const HA_STREAM* s) {
    if (!device || !s) return 0;
    std::lock_guard<std::mutex> guard(mixer().lock);
    return s->frames_left();
}

void ha_audio_stream_clear(HA_STREAM* s) {
    if (!s) return;
    std::lock_guard<std::mutex> guard(mixer().lock);
    stream_clear(s);
}
