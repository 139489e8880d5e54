// Between the sound module's files.
#pragma once

// The movie-clock hooks on soundtrack objects: movie, sound and MIDI files, heard as they play.
void snd_soundtrack_clock_install();
