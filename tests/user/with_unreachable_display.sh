#!/usr/bin/env bash
# Starts the program first with DISPLAY naming a display nobody runs, as a user whose session has
# gone would: it says which display it could not reach and ends with exit code 3, both written
# into the run's output (program.log); then starts it on the display that answers. For
# tools/user_script with tests/user/display_unreachable.txt, from the project's root:
#   tools/user_script -b tests/user/with_unreachable_display.sh -o build/shots/display_unreachable tests/user/display_unreachable.txt
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
nobody=700
while [ -e "/tmp/.X11-unix/X$nobody" ] || [ -e "/tmp/.X$nobody-lock" ]; do nobody=$((nobody + 1)); done
started=$(date +%s)
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:$nobody "$program" </dev/null
echo "With DISPLAY=:$nobody: exit code $?, after $(($(date +%s) - started)) s"
exec "$program" "$@"
