#!/usr/bin/env bash
# Starts the program with "Notes.mov" in ~/Documents (where the open dialogs start): a file
# named as a movie that holds a line of text. For tools/user_script with
# tests/user/not_a_movie.txt (see there), from the project's root:
#   tools/user_script -b tests/user/with_not_a_movie.sh tests/user/not_a_movie.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
echo "Rehearsal notes: the second phrase starts on the left foot." > "$documents/Notes.mov"
exec "$program" "$@"
