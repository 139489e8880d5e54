#include "sound/sound.h"

#include <string>

#include "core/error_manager.h"
#include "dance/dance_animate.h"
#include "file/file_formats.h"
#include "host/audio/audio.h"
#include "host/resources/resources.h"
#include "host/speech/speech.h"
#include "sound/sound_internal.h"
#include "sound/soundtrack_choice.h"

namespace {

uint8_t snd_muted = false;
SND_TOLD_TYPE snd_told_this_run;

bool snd_hook_mute_get() { return snd_sound_mute_get_f(); }
bool snd_hook_speech_present() { return tts_text_to_speech_present_f(); }
void* snd_hook_channel_open(const TTS_VOICE_DESCRIPTION_TYPE* voice) {
    TTS_SPEECH_CHANNEL channel = tts_speech_channel_for_voice_f(voice);
    if (channel) snd_sound_device_note();
    return channel;
}
void snd_hook_channel_close(void* channel) { tts_speech_channel_dispose(static_cast<TTS_SPEECH_CHANNEL>(channel)); }
float snd_hook_rate_get(void* channel) { return tts_speech_rate_get_f(static_cast<TTS_SPEECH_CHANNEL>(channel)); }
void snd_hook_rate_set(void* channel, float rate) {
    tts_speech_rate_set(static_cast<TTS_SPEECH_CHANNEL>(channel), rate);
}
void snd_hook_text_prepare(void* channel, const char* text) {
    tts_string_setup_e(static_cast<TTS_SPEECH_CHANNEL>(channel), text);
}
void snd_hook_continue(void* channel) { tts_speech_continue_e(static_cast<TTS_SPEECH_CHANNEL>(channel)); }

} // namespace

void snd_sound_mute_set(uint8_t muted) { snd_muted = muted != 0; }

uint8_t snd_sound_mute_get_f() { return snd_muted; }

SND_TOLD_TYPE& snd_told() { return snd_told_this_run; }

void snd_sound_device_note() {
    const std::string reason = ha_audio_silent_reason_f();
    if (reason.empty() || snd_told().no_device) return;
    em_log_printf("Nothing is heard: %s.", hr_utf8_to_mac_roman(reason).c_str());
    snd_told().no_device = true;
}

void snd_sound_exit() {
    hsp_speech_shutdown();
    snd_told_this_run = {};
}

void snd_sound_install() {
    DA_SOUND_HOOKS hooks{};
    hooks.sound_mute_get = snd_hook_mute_get;
    hooks.speech_present = snd_hook_speech_present;
    hooks.speech_channel_open = snd_hook_channel_open;
    hooks.speech_channel_close = snd_hook_channel_close;
    hooks.speech_rate_get = snd_hook_rate_get;
    hooks.speech_rate_set = snd_hook_rate_set;
    hooks.speech_text_prepare = snd_hook_text_prepare;
    hooks.speech_continue = snd_hook_continue;
    da_sound_hooks.install(hooks);
    snd_soundtrack_clock_install();
}

void snd_sound_formats_register() {
    if (ffr_file_format_add_f(MDC_FORMAT_MIDI, "MIDI File"))
        for (const char* extension : {"mid", "midi", "kar"})
            ffr_file_format_extension_set_f(MDC_FORMAT_MIDI, extension);
}
