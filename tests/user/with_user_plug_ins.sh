#!/usr/bin/env bash
# Starts the program of build/test-san as a user who has put plug-ins into their own plug-in folder
# before starting it: the tests' animation import plug-in, a file that is no library at all, and
# an animation file of that plug-in's format in their home folder. Its log is kept in
# build/user_script/state so that it outlives the run. For tools/user_script (from the project's
# root):
#   tools/user_script -b tests/user/with_user_plug_ins.sh tests/user/plugins.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${ZV_BUILD:-$root/build/test-san}"
[ -f "$build/test_plugins/logging_plugin.so" ] || cmake --build "$build" --target zv_test_plugin_logging_plugin >/dev/null
plug_ins="${XDG_DATA_HOME:?}/Zelvatrope/Plug-Ins"
mkdir -p "$plug_ins"
cp "$build/test_plugins/logging_plugin.so" "$plug_ins/Test Animation.so"
printf 'not a library\n' >"$plug_ins/Broken.so"
printf '0 0 0\n8 1.5 -2\n16 -1 -1\n23 0 0\n' >"${HOME:?}/walk.zvta"
export XDG_STATE_HOME="$root/build/user_script/state"
rm -rf "$XDG_STATE_HOME"
mkdir -p "$XDG_STATE_HOME"
exec "$build/zelvatrope" "$@"
