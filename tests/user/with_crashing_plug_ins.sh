#!/usr/bin/env bash
# Starts the program of build/test-san (ZV_BUILD names another build folder) as a user whose own
# plug-in folder holds, beside working plug-ins (the example floor path import and export, and
# the tests' animation import), one that crashes when it is greeted, one whose library crashes
# as it is loaded, and one that never answers. Plug-ins, settings (with the
# verdicts of the plug-in checks) and log are kept in build/user_script/crashing-plug-ins; a run
# with ZV_KEEP_CHECKS=1 starts from where the last one ended, so its start finds every verdict
# kept and probes nothing. For tools/user_script (from the project's root):
#   tools/user_script -b tests/user/with_crashing_plug_ins.sh tests/user/crashing_plug_in.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${ZV_BUILD:-$root/build/test-san}"
plugins="$build/test_plugins"
for plugin in logging_plugin crashing_plugin hanging_plugin constructor_crash_plugin; do
  [ -f "$plugins/$plugin.so" ] || cmake --build "$build" --target "zv_test_plugin_$plugin" >/dev/null
done
for example in floor_path_export floor_path_import; do
  [ -f "$build/plugins/$example.so" ] || cmake --build "$build" --target "zv_example_plugin_$example" >/dev/null
done
kept="$root/build/user_script/crashing-plug-ins"
[ -n "${ZV_KEEP_CHECKS:-}" ] || rm -rf "$kept"
export XDG_DATA_HOME="$kept/data" XDG_STATE_HOME="$kept/state" XDG_CONFIG_HOME="$kept/config"
plug_ins="$XDG_DATA_HOME/Zelvatrope/Plug-Ins"
if [ ! -d "$plug_ins" ]; then
  mkdir -p "$plug_ins" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME"
  cp "$plugins/logging_plugin.so" "$plug_ins/Test Animation.so"
  cp "$plugins/crashing_plugin.so" "$plug_ins/Crashes When Greeted.so"
  cp "$plugins/constructor_crash_plugin.so" "$plug_ins/Crashes When Loaded.so"
  cp "$plugins/hanging_plugin.so" "$plug_ins/Never Answers.so"
  cp "$build/plugins/floor_path_export.so" "$build/plugins/floor_path_import.so" "$plug_ins/"
fi
exec "$build/zelvatrope" "$@"
