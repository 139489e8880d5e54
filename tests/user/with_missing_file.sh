#!/usr/bin/env bash
# Starts the program asked to open a dance that is not there, in folders under ~/Documents that are
# not there either: "~/Documents/Projects/Spring Show/Rehearsals/Missing One.zva". For
# tools/user_script with tests/user/missing_file_path.txt (see there), from the project's root:
#   tools/user_script -b tests/user/with_missing_file.sh tests/user/missing_file_path.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
exec "$program" "${HOME:?}/Documents/Projects/Spring Show/Rehearsals/Missing One.zva" "$@"
