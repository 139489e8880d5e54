#include "host/audio/audio.h"

#include <SDL.h>

namespace {

SDL_AudioDeviceID device = 0;
bool subsystem_started = false;
bool dummy_started = false; // SDL_AudioInit("dummy") without the subsystem

bool device_open() {
    SDL_AudioSpec want{}, have{};
    want.freq = HA_SOUND_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device != 0;
}

} // namespace

int16_t ha_audio_open_e() {
    if (device) return 0;
    if (!subsystem_started) subsystem_started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_started && device_open()) return 0;
    // No device here: the dummy driver keeps the pace.
    if (subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_started = false;
    dummy_started = SDL_AudioInit("dummy") == 0;
    if (dummy_started && device_open()) return 0;
    ha_audio_close();
    return HA_NO_DEVICE_ERR;
}

const char* ha_audio_driver_f() {
    const char* name = device ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

bool ha_audio_queue_f(const int16_t* samples, int32_t frames) {
    if (!device || frames <= 0) return device != 0;
    if (SDL_QueueAudio(device, samples, Uint32(frames) * 4) != 0) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

int32_t ha_audio_queued_frames_f() { return device ? int32_t(SDL_GetQueuedAudioSize(device) / 4) : 0; }

void ha_audio_clear() {
    if (device) SDL_ClearQueuedAudio(device);
}

void ha_audio_close() {
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    if (subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (dummy_started) SDL_AudioQuit();
    subsystem_started = dummy_started = false;
}
