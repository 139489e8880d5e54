#!/usr/bin/env bash
# Starts the program with one movie in ~/Documents (where the Open dialog starts): "Six.mov", six
# seconds of a counting test picture at 30 frames a second with a tone, made as with_movies.sh
# makes it. The program is ZV_MOVIE_PROGRAM, else build/test-san's. For tools/user_script with
# tests/user/movie_quit_asked.txt (see there), from the project's root:
#   tools/user_script -b tests/user/with_six_movie.sh tests/user/movie_quit_asked.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
documents="${HOME:?}/Documents"
mkdir -p "$documents"
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30:duration=6 -f lavfi -i sine=frequency=440:duration=6 \
  -c:v mjpeg -q:v 8 -c:a pcm_s16le -ar 22050 -shortest "$documents/Six.mov"
exec "${ZV_MOVIE_PROGRAM:-$root/build/test-san/zelvatrope}" "$@"
