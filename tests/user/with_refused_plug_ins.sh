#!/usr/bin/env bash
# Starts the program of build/test-san (ZV_BUILD names another build folder) as a user whose own
# plug-in folder holds, beside a working plug-in (the example floor path export, listed by the
# name it registers), libraries the program must not load: one anyone may change (mode 666), a
# package folder anyone may write to (sticky, as /tmp is), a copy of the tests' plug-in whose
# ELF header says it is built for ARM (64-bit), one cut short, and one that crashes when it is
# greeted. The log is kept in build/user_script/refused-plug-ins. For tools/user_script (from
# the project's root):
#   tools/user_script -b tests/user/with_refused_plug_ins.sh -o build/shots/refused_plug_ins tests/user/refused_plug_ins.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${ZV_BUILD:-$root/build/test-san}"
for plugin in logging_plugin crashing_plugin; do
  [ -f "$build/test_plugins/$plugin.so" ] || cmake --build "$build" --target "zv_test_plugin_$plugin" >/dev/null
done
[ -f "$build/plugins/floor_path_export.so" ] ||
  cmake --build "$build" --target zv_example_plugin_floor_path_export >/dev/null
plug_ins="${XDG_DATA_HOME:?}/Zelvatrope/Plug-Ins"
mkdir -p "$plug_ins"
library="$build/test_plugins/logging_plugin.so"
cp "$build/plugins/floor_path_export.so" "$plug_ins/Floor Path Export.so"
cp "$build/test_plugins/crashing_plugin.so" "$plug_ins/Crashes When Greeted.so"
install -m 666 "$library" "$plug_ins/Anyone May Change.so"
mkdir -m 1777 "$plug_ins/Shared Folder.plugin"
cp "$library" "$plug_ins/Shared Folder.plugin/lib.so"
cp "$library" "$plug_ins/Built For ARM.so"
# e_machine, at byte 18 of the ELF header: 183, 64-bit ARM.
printf '\267\000' | dd of="$plug_ins/Built For ARM.so" bs=1 seek=18 conv=notrunc status=none
head -c 4000 "$library" >"$plug_ins/Cut Short.so"
export XDG_STATE_HOME="$root/build/user_script/refused-plug-ins"
rm -rf "$XDG_STATE_HOME"
mkdir -p "$XDG_STATE_HOME"
exec "$build/zelvatrope" "$@"
