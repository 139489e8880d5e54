/*
 * Lets the sound code speak through the host's speech layer, using voice records made of a creator
 * code and an id counted from 1. A caller takes a voice by index or by the name in a description,
 * makes a channel for it, then speaks a string at once, or sets it up first and starts it with the
 * continue call. Text and names are Mac Roman on this side and UTF-8 on the host's, so they are
 * converted on the way through.
 */
#include "sound/sound.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/error_manager.h"
#include "host/resources/resources.h"
#include "host/speech/speech.h"
#include "sound/sound_internal.h"

namespace {

// The installed voice's name as a description holds it: Mac Roman, at most 62 characters.
std::string tts_voice_name(const HSP_VOICE& voice) {
    std::string name = hr_utf8_to_mac_roman(voice.name);
    // Cut after the conversion: Mac Roman has one byte per character, so the cut cannot split one.
    if (name.size() > size_t(TTS_VOICE_NAME_LENGTH)) name.resize(TTS_VOICE_NAME_LENGTH);
    return name;
}

// The index (from 0) of the voice a voice record names; -1 for none.
int32_t tts_voice_index(const TTS_VOICE_SPEC_TYPE* spec) {
    // Ids run from 1 to the host's count, so id 1 gives index 0.
    if (!spec || spec->creator != TTS_VOICE_CREATOR || spec->id < 1 || spec->id > hsp_voice_count_f()) return -1;
    return spec->id - 1;
}

} // namespace

uint8_t tts_text_to_speech_present_f() {
    const bool present = hsp_speech_present_f();
    // The flag keeps the log to one line however often presence is asked.
    if (!present && !snd_told().speech_absent) {
        em_log_printf("No speech: %s. Talking Notes and the voices stay off.",
                      hr_utf8_to_mac_roman(hsp_speech_absent_reason_f()).c_str());
        snd_told().speech_absent = true;
    }
    return present;
}

int16_t tts_voices_count_get_f() { return int16_t(std::min<int32_t>(hsp_voice_count_f(), INT16_MAX)); }

uint8_t tts_voice_get_by_index_f(int16_t index, TTS_VOICE_SPEC_TYPE* spec) {
    if (index < 1 || index > tts_voices_count_get_f()) return false;
    *spec = {TTS_VOICE_CREATOR, index};
    return true;
}

uint8_t tts_voice_description_get_f(const TTS_VOICE_SPEC_TYPE* spec, TTS_VOICE_DESCRIPTION_TYPE* out) {
    HSP_VOICE voice{};
    if (!hsp_voice_get_f(tts_voice_index(spec), &voice)) return false;
    // Zeroed first, because the copy of the name below brings no terminator.
    TTS_VOICE_DESCRIPTION_TYPE d{};
    d.creator = spec->creator;
    d.id = spec->id;
    const std::string name = tts_voice_name(voice);
    std::memcpy(d.name, name.data(), name.size());
    d.gender = voice.gender;
    d.age = voice.age;
    *out = d;
    return true;
}

TTS_SPEECH_CHANNEL tts_speech_channel_create_f(const TTS_VOICE_SPEC_TYPE* spec) {
    return hsp_channel_create_f(tts_voice_index(spec));
}

TTS_SPEECH_CHANNEL tts_speech_channel_for_voice_f(const TTS_VOICE_DESCRIPTION_TYPE* voice) {
    const int16_t count = tts_voices_count_get_f();
    // A null description skips the search, and the channel is made with index -1.
    for (int16_t i = 1; voice && i <= count; ++i) {
        const TTS_VOICE_SPEC_TYPE spec{TTS_VOICE_CREATOR, i};
        TTS_VOICE_DESCRIPTION_TYPE installed{};
        if (tts_voice_description_get_f(&spec, &installed) &&
            std::strncmp(installed.name, voice->name, sizeof installed.name) == 0)
            return tts_speech_channel_create_f(&spec);
    }
    return tts_speech_channel_create_f(nullptr);
}

int16_t tts_speech_channel_dispose(TTS_SPEECH_CHANNEL channel) {
    hsp_channel_dispose(channel);
    return 0;
}

int16_t tts_string_setup_e(TTS_SPEECH_CHANNEL channel, const char* text) {
    // Nothing to say counts as success, so tts_string_speak_e still goes on to the continue call.
    if (!channel || !text) return 0;
    return hsp_channel_prepare(channel, hr_mac_roman_to_utf8(text));
}

int16_t tts_string_speak_e(TTS_SPEECH_CHANNEL channel, const char* text) {
    if (tts_string_setup_e(channel, text) != 0) return -1;
    return tts_speech_continue_e(channel);
}

int16_t tts_speech_continue_e(TTS_SPEECH_CHANNEL channel) { return hsp_channel_continue(channel); }

int16_t tts_speech_rate_set(TTS_SPEECH_CHANNEL channel, float rate) { return hsp_channel_rate_set(channel, rate); }

float tts_speech_rate_get_f(TTS_SPEECH_CHANNEL channel) { return hsp_channel_rate_get_f(channel); }
