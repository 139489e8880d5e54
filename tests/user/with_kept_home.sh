#!/usr/bin/env bash
# Starts the program with a home that outlives the run (build/user_script/kept-home: its
# Documents, where the open and save dialogs start, and its settings), so that a second run, as
# after a restart, meets the files and preferences the first one left. Remove that folder before
# a first run. For tools/user_script with tests/user/whole_dance.txt and whole_dance_reopened.txt (see
# there). The program is build/test-san's unless ZV_PROGRAM names another.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
export HOME="$root/build/user_script/kept-home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" \
       XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
exec "${ZV_PROGRAM:-$root/build/test-san/zelvatrope}" "$@"
