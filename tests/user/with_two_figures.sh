#!/usr/bin/env bash
# Starts the program on a dance of one dancer with keys over 40 frames ("Dance.zva", made by the
# project's own tool) with "Long Legs.zva" (dancers of two figures) beside it in ~/Documents, the
# File Browser's first folder. For tools/user_script with tests/user/import_figures_redo.txt and
# tests/user/browser_paste_special.txt.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
"$(dirname "$program")/tools/make_big_dance" "$root/resources" "$documents/Dance.zva" 1 40 5
cp "$here/Long Legs.zva" "$documents/"
exec "$program" "$documents/Dance.zva" "$@"
