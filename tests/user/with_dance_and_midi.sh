#!/usr/bin/env bash
# Starts the program on a dance of one dancer over 40 frames ("Dance.zva", made by the project's
# own tool) with a MIDI file beside it in ~/Documents (where the Open dialog starts): "Tune.mid",
# a C major scale of quarter notes, four seconds at 120 beats a minute. For tools/user_script with
# tests/user/talking_notes.txt or tests/user/midi_soundtrack.txt (see there), from the
# project's root, with the program's sound going to a file to check afterwards:
#   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/zv-sound.raw \
#     tools/user_script -b tests/user/with_dance_and_midi.sh tests/user/talking_notes.txt
#   tests/user/sound_peak.sh /tmp/zv-sound.raw
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
"$(dirname "$program")/tools/make_big_dance" "$root/resources" "$documents/Dance.zva" 1 40 5
"$(dirname "$0")/tune_mid.sh" "$documents/Tune.mid"
exec "$program" "$documents/Dance.zva" "$@"
