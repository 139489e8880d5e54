#!/usr/bin/env bash
# Starts the program on a dance of one dancer over 40 frames ("Dance.zva", made by the project's
# own tool) with one document of each other kind it opens beside it in ~/Documents, the File
# Browser's first folder: a movie ("Walk.mov"), a sound ("Tone.wav"), a picture
# ("Picture.png") and a MIDI file ("Tune.mid", a C major scale of quarter notes), and a text
# file it does not open ("Notes.txt"). For tools/user_script with
# tests/user/browser_all_documents.txt or tests/user/movie_edit_nothing.txt, from the project's root:
#   tools/user_script -b tests/user/with_every_kind_of_document.sh tests/user/browser_all_documents.txt
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
"$(dirname "$program")/tools/make_big_dance" "$root/resources" "$documents/Dance.zva" 1 40 5
cp "$here/Walk.mov" "$here/Tone.wav" "$documents/"
cp "$root/tests/data/gfx2d/sample_window.png" "$documents/Picture.png"
"$here/tune_mid.sh" "$documents/Tune.mid"
echo "notes" >"$documents/Notes.txt"
exec "$program" "$documents/Dance.zva" "$@"
