#!/usr/bin/env bash
# Starts the program with movies in ~/Documents (where the Open dialog starts): "Six.mov", six
# seconds of a counting test picture at 30 frames a second with a tone, and two files with one
# damaged byte each, from tests/data/movie: "Damaged.avi" (pictures that cannot all be read)
# and "Damaged.mp3" (a sound whose channels change part way). For tools/user_script with
# tests/user/movie_cut.txt or tests/user/damaged_movies.txt (see there), from the project's root:
#   tools/user_script -b tests/user/with_movies.sh tests/user/movie_cut.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30:duration=6 -f lavfi -i sine=frequency=440:duration=6 \
  -c:v mjpeg -q:v 8 -c:a pcm_s16le -ar 22050 -shortest "$documents/Six.mov"
cp "$root/tests/data/movie/damaged_picture.avi" "$documents/Damaged.avi"
cp "$root/tests/data/movie/damaged_sound.mp3" "$documents/Damaged.mp3"
exec "$program" "$@"
