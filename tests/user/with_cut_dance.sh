#!/usr/bin/env bash
# Starts the program with a dance of one dancer over 40 frames ("Dance.zva", made by the
# project's own tool) in ~/Documents, the File Browser's first folder, beside a copy of it cut
# after 3000 bytes ("Cut Dance.zva"). For tools/user_script with tests/user/browser_cut_dance.txt,
# from the project's root:
#   tools/user_script -b tests/user/with_cut_dance.sh tests/user/browser_cut_dance.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
mkdir -p "${HOME:?}/Documents"
(
  cd "$HOME/Documents"
  "$(dirname "$program")/tools/make_big_dance" "$root/resources" Dance.zva 1 40 5
  head -c 3000 Dance.zva >"Cut Dance.zva"
)
exec "$program" "$@"
