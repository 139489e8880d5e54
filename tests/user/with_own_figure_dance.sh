#!/usr/bin/env bash
# Starts the program on "Mine Dance.yqa" in ~/Documents, whose dancer uses the user's own figure
# file "Mine.zvs" beside it (an eight-joint figure, not a built-in one; both made by the
# program's own writers), dated an hour back. Once the program has ended, a watcher says whether
# the figure file was left as it was: the same bytes, modification time and inode ("figure
# file untouched"), or what changed ("figure file REWRITTEN"); the answer goes to the program's
# output (OUTDIR/program.log) and to ~/Documents/figure_file.txt. For tools/user_script:
#   tools/user_script -b tests/user/with_own_figure_dance.sh -o build/shots/own_figure_untouched tests/user/own_figure_untouched.txt
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
cp "$here/Mine.zvs" "$here/Mine Dance.yqa" "$documents/"
figure="$documents/Mine.zvs"
touch -d '1 hour ago' "$figure"
state() { stat -c '%s bytes, modified %y, inode %i' "$figure"; sha256sum <"$figure" | cut -c1-16; }
before=$(state)
# The program takes this process's place (tools/user_script watches it by its id).
program_id=$$
(
  while kill -0 "$program_id" 2>/dev/null; do sleep 0.2; done
  after=$(state)
  if [ "$after" = "$before" ]; then
    echo "figure file untouched: $before" | tr '\n' ' '
  else
    echo "figure file REWRITTEN: before $before; after $after" | tr '\n' ' '
  fi | tee "$documents/figure_file.txt"
  echo
) &
exec "$program" "$documents/Mine Dance.yqa" "$@"
