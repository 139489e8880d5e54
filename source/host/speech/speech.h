// Speech: texts spoken by espeak-ng, its samples mixed into host/audio, one stream a channel, at
// the level of a MIDI soundtrack's notes.
// espeak-ng runs in synchronous mode on one synthesis thread of its own, so a channel readies
// a text ahead and releases its sound when told. The data folder is ESPEAK_DATA_PATH when set
// (the folder holding espeak-ng-data, or that folder itself), else espeak-ng's own.
#pragma once

#include <cstdint>
#include <string>

constexpr float HSP_RATE_MIN = 80.0f; // words a minute, espeak-ng's range
constexpr float HSP_RATE_MAX = 450.0f;
constexpr float HSP_RATE_NORMAL = 175.0f;
constexpr int16_t HSP_PARAM_ERR = -50; // a null channel

struct HSP_VOICE {
    std::string name;
    int16_t gender; // 0 none, 1 male, 2 female
    int16_t age;    // 0 unknown
};

// Whether speech runs here. Before the synthesiser has started (at the first voice or channel
// asked for) this is told without loading it, from its library file and data being found;
// once started (or where they are not found, by trying), whether it started.
bool hsp_speech_present_f();
// Why speech is not present ("" when it is): its data not found, or espeak-ng's own complaint.
std::string hsp_speech_absent_reason_f();
// The installed voices (0 when speech is not present) and one of them by index from 0; false
// (out untouched) past the end.
int32_t hsp_voice_count_f();
bool hsp_voice_get_f(int32_t index, HSP_VOICE* out);

struct HSP_CHANNEL;
// A channel speaking with voice `index` (-1 or out of range: the default voice) at the normal
// rate, opening the sound device; null when speech is not present or memory runs out.
HSP_CHANNEL* hsp_channel_create_f(int32_t voice_index);
// Stops its speech and frees it (null ignored).
void hsp_channel_dispose(HSP_CHANNEL* channel);
// The rate for texts readied from now on, clamped to HSP_RATE_MIN..HSP_RATE_MAX; HSP_PARAM_ERR for
// a null channel, else 0. The getter answers 0 for a null channel.
int16_t hsp_channel_rate_set(HSP_CHANNEL* channel, float words_per_minute);
float hsp_channel_rate_get_f(const HSP_CHANNEL* channel);
// Cuts what the channel is saying and synthesises the UTF-8 text (copied) to be heard at the
// next hsp_channel_continue. 0; nothing for a null channel.
int16_t hsp_channel_prepare(HSP_CHANNEL* channel, const std::string& text);
// Lets the readied text be heard (what is still being synthesised follows as it comes). 0;
// nothing for a null channel or when nothing is readied.
int16_t hsp_channel_continue(HSP_CHANNEL* channel);
// Forgets the synthesiser's state (channels must be gone); the next use starts again, reading
// ESPEAK_DATA_PATH and the voices anew. The synthesis thread runs only while a channel exists.
void hsp_speech_shutdown();
