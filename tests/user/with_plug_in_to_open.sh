#!/usr/bin/env bash
# Starts the program of build/test-san (ZV_BUILD names another build folder) with a working
# plug-in, the example floor path export, lying outside the plug-in folders in a folder anyone
# may write to (/tmp/zv-plug-in-open, mode 777), where a user might open it from. For
# tools/user_script (from the project's root):
#   tools/user_script -b tests/user/with_plug_in_to_open.sh -o build/shots/plug_in_opened tests/user/plug_in_opened.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${ZV_BUILD:-$root/build/test-san}"
[ -f "$build/plugins/floor_path_export.so" ] ||
  cmake --build "$build" --target zv_example_plugin_floor_path_export >/dev/null
place=/tmp/zv-plug-in-open
rm -rf "$place"
mkdir -p "$place"
chmod 777 "$place"
cp "$build/plugins/floor_path_export.so" "$place/Floor Path Export.so"
exec "$build/zelvatrope" "$@"
