#!/usr/bin/env bash
# Starts the program as tests/user/with_kept_home.sh does (build/user_script/kept-home), with
# "Six.mov" in its Documents (tests/user/with_six_movie.sh), and ends it as a logout would:
# SIGTERM, ZV_TERM_AFTER seconds (24 unless set) after the start, time for the script to cut the
# movie. For tools/user_script with tests/user/movie_sigterm.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$$ # the program, once exec below has put it in this process
(
  sleep "${ZV_TERM_AFTER:-24}"
  kill -TERM "$program" 2>/dev/null
) &
ZV_PROGRAM="$root/tests/user/with_six_movie.sh" exec "$root/tests/user/with_kept_home.sh" "$@"
