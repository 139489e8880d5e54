#!/usr/bin/env bash
# Starts the program with a sound file in ~/Documents (where the Open dialog starts): "Tone.wav",
# two seconds of a 440 Hz tone. For tools/user_script with tests/user/movies_sound_and_video.txt
# (see there), from the project's root:
#   tools/user_script -b tests/user/with_sound_file.sh tests/user/movies_sound_and_video.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
mkdir -p "${HOME:?}/Documents"
cp "$root/tests/user/Tone.wav" "$HOME/Documents/"
exec "$program" "$@"
