#!/usr/bin/env bash
# Starts the program with "Lift Duet.zva" (two dancers over 20 frames, made by the project's own
# tool) in ~/Documents. For tools/user_script with tests/user/printing_changes_nothing.txt, from
# the project's root:
#   tools/user_script -b tests/user/with_dance_to_print.sh -o build/shots/printing_changes_nothing tests/user/printing_changes_nothing.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
"$(dirname "$program")/tools/make_big_dance" "$root/resources" "$documents/Lift Duet.zva" 2 20 5
exec "$program" "$documents/Lift Duet.zva" "$@"
