// Sound: the program-wide mute, the speech service that talking notes use, and the choice of
// a dance's soundtrack (a movie, sound or MIDI file; an audio CD track where one exists) with
// its labels.
#pragma once

#include <cstdint>

#include "dance/dancer.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "file/file_paths.h"

// ---- Mute ----
// The program-wide mute: false at start, not saved. Muted, dances play on the tick clock and
// the soundtrack, voice and talking-notes commands are off.
void snd_sound_mute_set(uint8_t muted);
uint8_t snd_sound_mute_get_f();

// ---- Speech ----
struct TTS_VOICE_SPEC_TYPE {
    int32_t creator;
    int32_t id; // the voice's index, from 1
};
constexpr int32_t TTS_VOICE_CREATOR = fourcc("espk");
constexpr int16_t TTS_VOICE_NAME_LENGTH = 62;
struct HSP_CHANNEL;
using TTS_SPEECH_CHANNEL = HSP_CHANNEL*;

// Whether speech can be synthesised here (espeak-ng and its data).
uint8_t tts_text_to_speech_present_f();
// The number of installed voices; 0 without speech.
int16_t tts_voices_count_get_f();
// The voice at index (from 1) into spec; false past the count.
uint8_t tts_voice_get_by_index_f(int16_t index, TTS_VOICE_SPEC_TYPE* spec);
// The voice's description: spec, operating system 0, its name cut to 62 characters, gender and
// age; false with `out` untouched for a voice not installed.
uint8_t tts_voice_description_get_f(const TTS_VOICE_SPEC_TYPE* spec, TTS_VOICE_DESCRIPTION_TYPE* out);
// A channel for the voice (null spec or a voice not installed: the default voice); null when
// speech is missing.
TTS_SPEECH_CHANNEL tts_speech_channel_create_f(const TTS_VOICE_SPEC_TYPE* spec);
// Each of these does nothing and answers 0 for a null channel. Dispose frees the channel.
int16_t tts_speech_channel_dispose(TTS_SPEECH_CHANNEL channel);
// Readies a copy of the Mac Roman text to be spoken at the next continue.
int16_t tts_string_setup_e(TTS_SPEECH_CHANNEL channel, const char* text);
// Speaks a copy of the Mac Roman text now.
int16_t tts_string_speak_e(TTS_SPEECH_CHANNEL channel, const char* text);
// Lets the readied text be heard.
int16_t tts_speech_continue_e(TTS_SPEECH_CHANNEL channel);
// The rate in words a minute for texts readied from now on, clamped to 80..450; an error
// status (-50) for a null channel. The getter answers 0 for a null channel.
int16_t tts_speech_rate_set(TTS_SPEECH_CHANNEL channel, float rate);
float tts_speech_rate_get_f(TTS_SPEECH_CHANNEL channel);
// The channel for a stored voice: the installed voice of that name, else the default voice.
TTS_SPEECH_CHANNEL tts_speech_channel_for_voice_f(const TTS_VOICE_DESCRIPTION_TYPE* voice);

// ---- Commands ----
constexpr int16_t SND_COMMAND_MUTE = 153;
constexpr int16_t SND_COMMAND_SOUNDTRACK_CD = 154;
constexpr int16_t SND_COMMAND_NO_SOUNDTRACK = 155;
constexpr int16_t SND_COMMAND_VOICE = 156;
constexpr int16_t SND_COMMAND_TALKING_NOTES = 157;
constexpr int16_t SND_COMMAND_SOUNDTRACK_MOVIE = 158;
constexpr int16_t SND_COMMAND_SOUNDTRACK_MIDI = 279;
// 153: flips the mute; off while a dance plays; checked while muted.
uint8_t dnc_command_function_mute(int16_t command, intptr_t parameter, int32_t target, char phase);
// 157: switches the dance's talking notes; off while muted, without speech or while a dance
// plays; checked while on.
uint8_t dnc_command_function_talking_notes_f(int16_t command, intptr_t parameter, int32_t document, char phase);

// 156: the item holding the voice submenu: on with a selected dancer, sound not muted, the
// dance's talking notes on, speech present and no dance playing.
uint8_t drc_command_function_voice(int16_t command, intptr_t parameter, int32_t window, char phase);
// Voices: item 1 the default voice, the installed voices from item 3 (appended on first use);
// each selected dancer's voice checked; phase 1 gives the selected dancers the item's voice.
uint8_t drc_dancer_voice_command_function_f(int16_t menu, int16_t item, char phase);

// Ends speech synthesis (at quit).
void snd_sound_exit();
// 155: the dance plays on the tick clock again (its soundtrack kept for a later choice); off
// while playing; checked while the dance has no soundtrack clock.
uint8_t fc_command_function_no_soundtrack(int16_t command, intptr_t parameter, int32_t document, char phase);
// 154, 158, 279: the dance's soundtrack from an audio CD track, a movie or sound file, or a
// MIDI file (a file identifier as parameter sets it at once); off while muted or playing; the
// item naming the dance's soundtrack is checked.
uint8_t fc_command_function_movie_f(int16_t command, intptr_t parameter, int32_t document, char phase);

// Installs the mute and speech that playback uses (DA_SOUND_HOOKS); start-up and the test
// fixtures call it.
void snd_sound_install();
// Enters MIDI files (.mid, .midi, .kar) in the file format registry, which the MIDI chooser and
// the soundtrack clock go by: the start-up's filters step calls it, as do fixtures that need it.
void snd_sound_formats_register();
