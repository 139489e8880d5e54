#!/usr/bin/env bash
# Starts the program on a dance sent from another machine: /tmp/zv-travel-user/Sent.yqa, whose
# two dancers name their figures (Female.zvs) in a folder of the machine it was saved on, which
# does not exist here. For tools/user_script (from the project's root):
#   tools/user_script -b tests/user/with_travelled_dance.sh tests/user/travelled_dance.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
place=/tmp/zv-travel-user
rm -rf "$place"
mkdir -p "$place"
# The document-open fuzzer's seed less the byte that chooses its way: a dance as the program saves it.
tail -c +2 "$root/fuzz/corpus/document_open_fuzz/Dance.yqa-1" >"$place/Sent.yqa"
exec "$program" "$place/Sent.yqa" "$@"
