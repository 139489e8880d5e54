#!/usr/bin/env bash
# Starts the program of build/run with its settings in build/try-as-user/kept-config, a folder
# that outlives the run, so that a second run meets what the first one stored. Remove that
# folder before the first run. For try-as-user (from the project's root):
#   ../shared/tools/try-as-user -b tests/user/with_kept_preferences.sh tests/user/preferences.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
export XDG_CONFIG_HOME="$root/build/try-as-user/kept-config"
mkdir -p "$XDG_CONFIG_HOME"
exec "$root/build/run/zelvatrope" "$@"
