/*
 * Connects sound and speech to the dance code, which reaches them through a table of hooks and
 * through command rows. The hook functions pass a speech channel around as an untyped pointer and
 * cast it back before each speech call. The mute flag and the record of what the user was told are
 * kept here for the run; the soundtrack clock reads and sets that record too, through snd_told.
 */
#include "sound/sound.h"

#include <string>

#include "core/error_manager.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dancer_commands.h"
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
// The silent-device note is made only once a channel exists; a failed open returns null and logs
// nothing here.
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

// Any nonzero value is stored as 1, so 5 reads back as 1. snd_sound_exit leaves the flag as it is.
void snd_sound_mute_set(uint8_t muted) { snd_muted = muted != 0; }

uint8_t snd_sound_mute_get_f() { return snd_muted; }

SND_TOLD_TYPE& snd_told() { return snd_told_this_run; }

// With an empty reason the flag stays unset, so a later call in the same run can still log one.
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

namespace {

// The sound commands stand in the dance's list; the voice submenu's item in the dance windows'.
constexpr DNC_COMMAND_ROW_TYPE kSharedRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_VOICE, drc_command_function_voice, 1, 0}},
    {DNC_LIST_DANCE, {SND_COMMAND_TALKING_NOTES, dnc_command_function_talking_notes_f, 1, 0}},
    {DNC_LIST_DANCE, {SND_COMMAND_SOUNDTRACK_CD, fc_command_function_movie_f, 1, 0}},
    {DNC_LIST_DANCE, {SND_COMMAND_NO_SOUNDTRACK, fc_command_function_no_soundtrack, 1, 0}},
    {DNC_LIST_DANCE, {SND_COMMAND_MUTE, dnc_command_function_mute, 1, 0}},
    {DNC_LIST_DANCE, {SND_COMMAND_SOUNDTRACK_MOVIE, fc_command_function_movie_f, 1, 0}},
    {DNC_LIST_DANCE, {SND_COMMAND_SOUNDTRACK_MIDI, fc_command_function_movie_f, 1, 0}},
};

} // namespace

void snd_sound_install() {
    // The voice row joins four list bits in one mask, while the other six rows carry the dance
    // list alone.
    dnc_command_rows_install(kSharedRows);
    cm_menu_command_function_set(DRC_MENU_VOICE, drc_dancer_voice_command_function_f);
    // The table is filled completely before it is installed; a new hook needs its line here, or
    // its member keeps the default from the empty braces.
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
    // The extensions are added only if the format was. The code must stay the one snd_is_midi
    // compares with, or MIDI files would be opened as movies.
    if (ffr_file_format_add_f(MDC_FORMAT_MIDI, "MIDI File"))
        for (const char* extension : {"mid", "midi", "kar"})
            ffr_file_format_extension_set_f(MDC_FORMAT_MIDI, extension);
}
