// Sound out: one SDL2 audio device taking 16-bit stereo samples at HA_SOUND_RATE, queued by
// the caller ahead of time. When no real device opens, SDL2's dummy driver stands in, so
// sound is consumed at the right pace with nothing heard (the tests run so).
#pragma once

#include <cstdint>

constexpr int32_t HA_SOUND_RATE = 44100;
constexpr int16_t HA_NO_DEVICE_ERR = -108; // not even the dummy driver opened

// Opens the device (once; later calls answer at once), paused until sound is queued. 0 or
// HA_NO_DEVICE_ERR.
int16_t ha_audio_open_e();
// The driver in use ("" when closed).
const char* ha_audio_driver_f();
// Queues `frames` stereo frames and lets the device play; false when it is not open.
bool ha_audio_queue_f(const int16_t* samples, int32_t frames);
// Stereo frames queued and not yet played (0 when closed).
int32_t ha_audio_queued_frames_f();
// Drops what is queued.
void ha_audio_clear();
// Closes the device (nothing when closed).
void ha_audio_close();
