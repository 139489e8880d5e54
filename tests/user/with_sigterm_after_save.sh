#!/usr/bin/env bash
# Starts the program as tests/user/with_kept_home.sh does (build/user_script/kept-home) and ends
# it as a logout or a shutdown would: SIGTERM, ZV_TERM_AFTER seconds (8 unless set) after its
# log first says it saved "Logout Dance.zva", time for the script to change the dance again. For
# tools/user_script with tests/user/sigterm_recovery.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
log="$root/build/user_script/kept-home/.local/state/zelvatrope/ZV log 2"
before=$(cat "$log" 2>/dev/null | wc -l)
program=$$ # the program, once exec below has put it in this process
(
  for _ in $(seq 900); do
    if tail -n "+$((before + 1))" "$log" 2>/dev/null | grep -q '^Saved .*/Logout Dance\.zva$'; then
      sleep "${ZV_TERM_AFTER:-8}"
      kill -TERM "$program" 2>/dev/null
      exit 0
    fi
    sleep 0.2
  done
) &
exec "$root/tests/user/with_kept_home.sh" "$@"
