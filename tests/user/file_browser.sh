#!/usr/bin/env bash
# Starts the program of build/test-san with a home of prepared files (/tmp/zv-browser-home, whose
# Documents the browser shows first) and its settings in build/user_script/kept-config, which
# outlives the run. For tools/user_script with tests/user/file_browser.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
export HOME=/tmp/zv-browser-home
export XDG_CONFIG_HOME="$root/build/user_script/kept-config"
mkdir -p "$XDG_CONFIG_HOME"
exec "${ZV_PROGRAM:-$root/build/test-san/zelvatrope}" "$@"
