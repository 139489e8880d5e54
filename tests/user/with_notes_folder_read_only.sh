#!/usr/bin/env bash
# Ends the program as a logout does (SIGTERM, started without a display: ZV_HEADLESS) with a new
# dance changed by a script while the folder of notes of recovery copies ("Recovery Copies Not
# Yet Told" in the preferences folder) is read-only, then starts the program as
# tests/user/with_kept_home.sh does with the same fresh home (build/user_script/kept-home). Run as
# root, whom no mode stops, the ending program runs as nobody. For tools/user_script with
# tests/user/notes_folder_read_only.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
home="$root/build/user_script/kept-home"
notes="$home/.config/Zelvatrope/Recovery Copies Not Yet Told"
rm -rf "$home"
mkdir -p "$notes"
chmod 0555 "$notes"
printf 'New\nDancer\nLocation, 0, 1, 1, 2\n' >"$home/changes.scp"
log="$home/.local/state/zelvatrope/ZV log 2"
as=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$home"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
         XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" ZV_HEADLESS=1 SDL_VIDEODRIVER=offscreen
  program=${ZV_PROGRAM:-$root/build/test-san/zelvatrope}
  ${as[@]+"${as[@]}"} "$program" "$home/changes.scp" </dev/null >/dev/null 2>&1 &
  ended=$!
  for _ in $(seq 600); do
    grep -q "^Opened $home/changes.scp\$" "$log" 2>/dev/null && break
    sleep 0.2
  done
  sleep 2 # the start tells its copies just after opening the script
  kill -TERM "$ended"
  wait "$ended" || true
)
exec "$root/tests/user/with_kept_home.sh" "$@"
