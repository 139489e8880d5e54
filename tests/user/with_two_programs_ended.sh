#!/usr/bin/env bash
# Ends two programs at once as a logout does (the program open twice, one preferences folder),
# each with a new dance changed by a script, then starts the program as tests/user/with_kept_home.sh
# does with the same fresh home (build/user_script/kept-home): SIGTERM reaches both started
# without a display (ZV_HEADLESS) once both have run the script. For tools/user_script with
# tests/user/two_programs_ended.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
home="$root/build/user_script/kept-home"
rm -rf "$home"
mkdir -p "$home"
printf 'New\nDancer\nLocation, 0, 1, 1, 2\n' >"$home/changes.scp"
log="$home/.local/state/zelvatrope/ZV log 2"
(
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
         XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" ZV_HEADLESS=1 SDL_VIDEODRIVER=offscreen
  program=${ZV_PROGRAM:-$root/build/test-san/zelvatrope}
  "$program" "$home/changes.scp" </dev/null >/dev/null 2>&1 &
  first=$!
  "$program" "$home/changes.scp" </dev/null >/dev/null 2>&1 &
  second=$!
  for _ in $(seq 600); do
    started=$(grep -c "^Opened $home/changes.scp\$" "$log" 2>/dev/null) || true
    [ "${started:-0}" -ge 2 ] && break
    sleep 0.2
  done
  sleep 2 # each start tells its copies just after opening the script
  kill -TERM "$first" "$second"
  wait "$first" "$second" || true
)
exec "$root/tests/user/with_kept_home.sh" "$@"
