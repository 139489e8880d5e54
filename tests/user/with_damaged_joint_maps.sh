#!/usr/bin/env bash
# Starts the program with the user's "Joint Maps.zvi" replaced by the first part of a dance file,
# as a user who copied the wrong file into the settings. For tools/user_script (from the project's root):
#   tools/user_script -b tests/user/with_damaged_joint_maps.sh tests/user/damaged_joint_maps.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Zelvatrope"
mkdir -p "$settings"
cp "$root/tests/data/skeleton/dance_cut_short.zvi" "$settings/Joint Maps.zvi"
exec "$program" "$@"
