#!/usr/bin/env bash
# Starts the program with a long script to open, as a user who exported a dance as a script
# and opens it again: /tmp/zv-big-script/Four.scp, written as the script exporter writes (CR
# line ends): New Dance, a frame rate of 30, four dancers, then for each dancer a location and a
# facing key every tenth frame and ten joints keyed on every one of 600 frames (24,000
# orientation lines, 1.6 MB). For tools/user_script (from the project's root):
#   tools/user_script -b tests/user/with_big_script.sh tests/user/big_script.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
place=/tmp/zv-big-script
rm -rf "$place"
mkdir -p "$place"
awk 'BEGIN {
    ORS = "\r"
    print "New Dance"; print "Frame Rate,30"
    for (d = 0; d < 4; ++d) print "Dancer"
    split("pelvis,left hip,right hip,left knee,right knee,left shoulder,right shoulder,left elbow,right elbow,head", joints, ",")
    for (d = 0; d < 4; ++d) {
        for (f = 1; f <= 600; f += 10) {
            printf "Location, %d, %d, %g, %g\r", d, f, d - 1.5 + 0.5 * sin(f / 60), 0.5 * cos(f / 60)
            printf "Facing, %d, %d, %g\r", d, f, (f * 3 + d * 90) % 360
        }
        for (j = 1; j <= 10; ++j)
            for (f = 1; f <= 600; ++f) {
                h = 0.3 * sin(f / (20 + 3 * j) + d + j) / 2
                printf "Orientation, %d, %d, %s, %g, 0, %g, %g\r", d, f, joints[j], sin(h), 0.3 * sin(h), cos(h)
            }
    }
}' >"$place/Four.scp"
exec "$program" "$place/Four.scp" "$@"
