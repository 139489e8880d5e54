#!/usr/bin/env bash
# Starts the program with a folder of dances to convert and a Swivel 3D model to open, as a user
# who copied them from an older machine: ~/Documents/Dances holds "Long Legs.zva" and a damaged
# dance, ~/Documents/Converted is empty, and ~/Robot is a model file whose objects and type
# travel in its companion "._Robot"; the log goes to /tmp/zv-convert-user. For tools/user_script
# (from the project's root):
#   tools/user_script -b tests/user/with_conversion_files.sh tests/user/convert.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
place=/tmp/zv-convert-user
documents="${HOME:?}/Documents"
rm -rf "$place"
mkdir -p "$place" "$documents/Dances" "$documents/Converted"
cp "$root/tests/user/Long Legs.zva" "$documents/Dances/"
printf 'not a dance at all\n' >"$documents/Dances/Broken.zva"
python3 - "$HOME/Robot" <<'PY'
import struct, sys
U = 73728  # length unit
def box(w, h, d, y0):
    # Six quads of a box w x h x d standing on y0 (vertices as (a, b, c) = (-z, -y, -x)).
    xs, ys, zs = (-w / 2, w / 2), (y0, y0 + h), (-d / 2, d / 2)
    quads = [[(x, y, zs[0]) for x, y in ((xs[0], ys[0]), (xs[1], ys[0]), (xs[1], ys[1]), (xs[0], ys[1]))],
             [(x, y, zs[1]) for x, y in ((xs[0], ys[0]), (xs[0], ys[1]), (xs[1], ys[1]), (xs[1], ys[0]))],
             [(xs[0], y, z) for y, z in ((ys[0], zs[0]), (ys[1], zs[0]), (ys[1], zs[1]), (ys[0], zs[1]))],
             [(xs[1], y, z) for y, z in ((ys[0], zs[0]), (ys[0], zs[1]), (ys[1], zs[1]), (ys[1], zs[0]))],
             [(x, ys[0], z) for x, z in ((xs[0], zs[0]), (xs[0], zs[1]), (xs[1], zs[1]), (xs[1], zs[0]))],
             [(x, ys[1], z) for x, z in ((xs[0], zs[0]), (xs[1], zs[0]), (xs[1], zs[1]), (xs[0], zs[1]))]]
    out = b''
    for q in quads:
        out += struct.pack('>h', 4) + b''.join(struct.pack('>3l', int(-z * U), int(-y * U), int(-x * U)) for x, y, z in q)
    return out + struct.pack('>h', 0)
def record(parent, name, offset, colour, geometry):
    r = bytearray(1008)
    struct.pack_into('>h', r, 4, 132)
    r[10:10 + len(name)] = name.encode()
    struct.pack_into('>4H', r, 36, *colour)
    x, y, z = offset
    struct.pack_into('>3l', r, 704, int(-z * U), int(-y * U), int(-x * U))
    for at in (824, 832, 840): struct.pack_into('>2l', r, at, 0, 65536)
    struct.pack_into('>l', r, 894, 65536)
    struct.pack_into('>h', r, 898, parent)
    struct.pack_into('>h', r, 1006, 127)
    return bytes(r) + geometry
objects = [(10, 2, 'Body', (0, 1.0, 0), (40000, 20000, 20000, 0), box(0.5, 0.7, 0.3, 0)),
           (11, 10, 'Head', (0, 0.75, 0), (60000, 50000, 30000, 0), box(0.3, 0.3, 0.3, 0)),
           (12, 10, 'Left_Arm', (0.3, 0.65, 0), (20000, 20000, 50000, 0), box(0.12, 0.6, 0.12, -0.6)),
           (13, 10, 'Right_Arm', (-0.3, 0.65, 0), (20000, 20000, 50000, 0), box(0.12, 0.6, 0.12, -0.6)),
           (14, 10, 'Left_Leg', (0.14, 0, 0), (20000, 40000, 20000, 0), box(0.16, 0.95, 0.16, -0.95)),
           (15, 10, 'Right_Leg', (-0.14, 0, 0), (20000, 40000, 20000, 0), box(0.16, 0.95, 0.16, -0.95))]
data, refs = b'', b''
for oid, parent, name, offset, colour, geometry in objects:
    r = record(parent, name, offset, colour, geometry)
    refs += struct.pack('>hHL4x', oid, 0xFFFF, len(data))
    data += struct.pack('>L', len(r)) + r
type_list = struct.pack('>H', 0) + b'SWIV' + struct.pack('>HH', len(objects) - 1, 10)
resource_map = bytes(16) + bytes(8) + struct.pack('>HH', 28, 28 + len(type_list) + len(refs)) + type_list + refs
fork = struct.pack('>4L', 256, 256 + len(data), len(data), len(resource_map)) + bytes(240) + data + resource_map
finder = b'SMDL' + b'SWIV' + bytes(24)
header = struct.pack('>LL16sH', 0x00051607, 0x00020000, bytes(16), 2)
entries = struct.pack('>3L', 9, 50, 32) + struct.pack('>3L', 2, 82, len(fork))
path = sys.argv[1]
open(path, 'wb').close()
folder, name = path.rsplit('/', 1)
open(folder + '/._' + name, 'wb').write(header + entries + finder + fork)
PY
exec "$program" "$@"
