#!/usr/bin/env bash
# Starts the program as `zelvatrope --print FILE…` does, on a dance of two dancers over 20 frames
# ("Dance.zva", made by the project's own tool), a file that is not there ("Missing.zva") and a
# stance palette of three stances ("Poses.zvp", the palette fuzzer's seed), all in ~/Documents.
# For tools/user_script with tests/user/print_from_outside.txt, from the project's root:
#   tools/user_script -b tests/user/with_files_to_print.sh -o build/shots/print_from_outside tests/user/print_from_outside.txt
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
"$(dirname "$program")/tools/make_big_dance" "$root/resources" "$documents/Dance.zva" 2 20 5
cp "$root/fuzz/corpus/palette_fuzz/three_stances.zvp" "$documents/Poses.zvp"
exec "$program" --print "$documents/Dance.zva" "$documents/Missing.zva" "$documents/Poses.zvp" "$@"
