#!/usr/bin/env bash
# Starts the program as a user whose own Palettes folder exists ($XDG_DATA_HOME/Zelvatrope/
# Palettes, the one the Palettes menu lists when none stands beside the program), for
# tools/user_script (from the project's root):
#   tools/user_script -b tests/user/with_user_palettes.sh tests/user/menus_fields_names.txt
# The program is build/test-san's unless ZV_PROGRAM names another.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "${XDG_DATA_HOME:?}/Zelvatrope/Palettes"
exec "${ZV_PROGRAM:-$root/build/test-san/zelvatrope}" "$@"
