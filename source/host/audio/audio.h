// Sound out: one SDL2 audio device taking 16-bit stereo samples at HA_SOUND_RATE, queued by
// the callers ahead of time on streams that the device mixes (a movie's sound, a soundtrack,
// each speaking voice). When no real device opens, SDL2's dummy driver stands in, so
// sound is consumed at the right pace with nothing heard (the tests run so).
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t HA_SOUND_RATE = 44100;
constexpr int16_t HA_NO_DEVICE_ERR = -108; // not even the dummy driver opened
constexpr int16_t HA_MEMORY_ERR = -108;
constexpr int16_t HA_FILE_NOT_FOUND_ERR = -43;
constexpr int16_t HA_NOT_MIDI_ERR = -2048; // no standard MIDI file

// Opens the device (once; later calls answer at once), paused until sound is queued. 0 or
// HA_NO_DEVICE_ERR.
int16_t ha_audio_open_e();
// The driver in use ("" when closed).
const char* ha_audio_driver_f();
// Why nothing is heard though the device is open: "" while a real driver plays (or the device
// is closed); else what put the dummy driver in its place (SDL_AUDIODRIVER, or the failure of
// the desktop's sound).
std::string ha_audio_silent_reason_f();
// Queues `frames` stereo frames and lets the device play; false when it is not open.
bool ha_audio_queue_f(const int16_t* samples, int32_t frames);
// Stereo frames queued and not yet played (0 when closed).
int32_t ha_audio_queued_frames_f();
// Drops what is queued.
void ha_audio_clear();
// Closes the device (nothing when closed); every stream's queue is dropped.
void ha_audio_close();

// A stream of its own, mixed with the others (saturating); the functions above use a built-in
// one. Null when memory runs out.
struct HA_STREAM;
HA_STREAM* ha_audio_stream_create_f();
// Stops mixing the stream and frees it (null ignored).
void ha_audio_stream_dispose(HA_STREAM* stream);
// Queues `frames` stereo frames on the stream; false when the device is not open or the stream null.
bool ha_audio_stream_queue_f(HA_STREAM* stream, const int16_t* samples, int32_t frames);
// Stereo frames the stream holds not yet played (0 when closed or null).
int32_t ha_audio_stream_queued_frames_f(const HA_STREAM* stream);
// Drops what the stream has queued (null ignored).
void ha_audio_stream_clear(HA_STREAM* stream);

// ---- MIDI files ----
// A standard MIDI file read for playing: its length from its own tempo map, and a FluidSynth
// synthesiser on the General MIDI SoundFont (ha_midi_soundfont_get_f). Without a SoundFont it
// keeps its time and plays silence.
struct HA_MIDI;
// Where the system's General MIDI SoundFonts are looked for.
constexpr const char* HA_SOUNDFONT_FOLDER = "/usr/share/sounds/sf2";
// The SoundFont MIDI files play with: ZV_SOUNDFONT when set (empty: none chosen), else the
// first of the system's present; "" when there is none.
std::string ha_midi_soundfont_get_f();
// Whether MIDI files sound here: HA_SOUNDFONT_READABLE with that SoundFont's path in `font`,
// HA_SOUNDFONT_NONE_CHOSEN (ZV_SOUNDFONT empty), HA_SOUNDFONT_NONE_FOUND (`font` the folder
// looked in) or HA_SOUNDFONT_UNREADABLE (`font` the file that is no SoundFont, or missing).
enum : int16_t { HA_SOUNDFONT_READABLE, HA_SOUNDFONT_NONE_CHOSEN, HA_SOUNDFONT_NONE_FOUND, HA_SOUNDFONT_UNREADABLE };
int16_t ha_midi_soundfont_state_f(std::string* font);
// 0 and the file, or HA_FILE_NOT_FOUND_ERR, HA_NOT_MIDI_ERR, HA_MEMORY_ERR (and null).
int16_t ha_midi_open(const std::string& path, HA_MIDI** out);
// Frees it (null ignored).
void ha_midi_close(HA_MIDI* midi);
// Its length in milliseconds, to its last event.
int32_t ha_midi_duration_f(const HA_MIDI* midi);
// Whether a SoundFont plays it (false: silent).
bool ha_midi_audible_f(const HA_MIDI* midi);
// `frames` stereo frames at HA_SOUND_RATE from frame `from` of the file into out (silence
// without a SoundFont); rendering goes on where the last call ended, else seeks, every note
// from the tick holding `from` on sounding.
void ha_midi_sound_get(HA_MIDI* midi, int64_t from_frame, int32_t frames, int16_t* out);
