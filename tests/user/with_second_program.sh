#!/usr/bin/env bash
# Starts two Zelvatropes on one display, as a user who copies in one and pastes in the other: the
# first (started here) is moved below the second (the one tools/user_script drives, at the top),
# so the script reaches the first at y + 850. A watcher stands for a third program, an image
# editor: once the clipboard offers a PNG it takes it with xclip into
# /tmp/zv-clipboard-user/pasted.png and says what it got; it ends the first program when the
# second has ended. For tools/user_script (from the project's root), on a display tall enough (the
# driven program opens in its middle, 850 down):
#   tools/user_script -s 1280x2500 -b tests/user/with_second_program.sh tests/user/desktop_clipboard.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
place=/tmp/zv-clipboard-user
rm -rf "$place"
mkdir -p "$place"
"$program" "$@" >"$place/first.log" 2>&1 &
first=$!
window=$(xdotool search --sync --onlyvisible --pid "$first" | head -n 1)
xdotool windowmove "$window" 0 1700
echo "the first program ($first) is below, at 0 1700"
second=$$
(
  seen=""
  while kill -0 "$second" 2>/dev/null; do
    now=$(xclip -selection clipboard -t TARGETS -o 2>/dev/null | tr '\n' ' ')
    [ "$now" = "$seen" ] || echo "the clipboard offers: ${now:-nothing}"
    seen=$now
    if [ ! -s "$place/pasted.png" ] && xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; then
      xclip -selection clipboard -t image/png -o >"$place/pasted.png" 2>/dev/null
      python3 - "$place/pasted.png" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
if data[:8] == b'\x89PNG\r\n\x1a\n':
    print('xclip pasted a PNG of %d x %d (%d bytes)' % (struct.unpack('>II', data[16:24]) + (len(data),)))
else:
    print('xclip pasted %d bytes that are no PNG' % len(data))
PY
    fi
    sleep 0.5
  done
  kill "$first" 2>/dev/null
) &
exec "$program" "$@"
