#!/usr/bin/env bash
# Starts the program of build/test-san with its settings in build/user_script/kept-config, a folder
# that outlives the run, so that a second run meets what the first one stored. Remove that
# folder before the first run. For tools/user_script (from the project's root):
#   tools/user_script -b tests/user/with_kept_preferences.sh tests/user/preferences.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
export XDG_CONFIG_HOME="$root/build/user_script/kept-config"
mkdir -p "$XDG_CONFIG_HOME"
exec "${ZV_PROGRAM:-$root/build/test-san/zelvatrope}" "$@"
