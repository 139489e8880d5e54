// Between the sound module's files.
#pragma once

#include "file/file_manager.h"

// Why a MIDI soundtrack would be silent: no SoundFont in the folder (%s), or the SoundFont (%s)
// cannot be read.
constexpr int32_t SND_STRING_SOUNDFONT_NOT_FOUND = 17180;
constexpr int32_t SND_STRING_SOUNDFONT_UNREADABLE = 17181;

// What a run has told the user once (a line in the log or an alert); forgotten at
// snd_sound_exit, so the next run tells again.
struct SND_TOLD_TYPE {
    bool midi_silent = false;   // a MIDI soundtrack played without a SoundFont (the log)
    bool soundfont = false;     // a MIDI soundtrack chosen where no SoundFont reads (an alert)
    bool speech_absent = false; // why there is no speech (the log)
    bool no_device = false;     // why nothing is heard (the log)
};
SND_TOLD_TYPE& snd_told();
// After the sound device opened: when the dummy driver stands in for it, why nothing will be
// heard, in the log once a run.
void snd_sound_device_note();

// Whether the file is a MIDI file (format 'Midi' in the file format registry).
bool snd_is_midi(const FM_FILE_IDENTIFIER_TYPE* file);
// The movie-clock hooks on soundtrack objects: movie, sound and MIDI files, heard as they play.
void snd_soundtrack_clock_install();
// A MIDI file chosen as soundtrack where no SoundFont reads: the first time a run, an error on
// the stack naming the SoundFont (or the folder without one). Nothing for other files.
void snd_soundfont_check(const FM_FILE_IDENTIFIER_TYPE* file);
