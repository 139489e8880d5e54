#!/usr/bin/env bash
# Starts the program with picture sequences on the file browser's path: ~/Documents holds
# "walk_0001.png" and ~/Documents/Frames "frame_0002.png", so both folders are picture
# sequences. For tools/user_script with
# tests/user/path_popup.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents/Frames"
cp "$root/tests/data/pictures/Walk frames/walk132.png" "$documents/walk_0001.png"
cp "$root/tests/data/pictures/Walk frames/walk132.png" "$documents/Frames/frame_0002.png"
exec "$program" "$@"
