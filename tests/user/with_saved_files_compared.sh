#!/usr/bin/env bash
# Runs the program, then, once it has quit, lists the records of two dances the script saved in
# ~/Documents and says where they differ: which records one has and the other lacks, and which
# hold other bytes. For tools/user_script with tests/user/walk_undo_whole_file.txt:
#   tools/user_script -b tests/user/with_saved_files_compared.sh -o build/shots/walk_undo_whole_file tests/user/walk_undo_whole_file.txt
# The comparison goes to the program's output (OUTDIR/program.log) and to
# ~/Documents/compared.txt. ZV_FIRST and ZV_SECOND name the two files ("Before Walk.zva" and
# "After Undo.zva" unless set).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
documents="${HOME:?}/Documents"
mkdir -p "$documents"
first="$documents/${ZV_FIRST:-Before Walk.zva}" second="$documents/${ZV_SECOND:-After Undo.zva}"
# The program takes this process's place (tools/user_script watches it by its id); a watcher
# compares once it has ended.
program_id=$$
compare() {
python3 - "$first" "$second" <<'PY' | tee "$documents/compared.txt"
import struct, sys

def records(path):
    """Every record of a dance file, depth first: (path, kind, bytes of its own image)."""
    data = open(path, "rb").read()
    out = []
    def kind_text(kind):
        text = struct.pack(">i", kind)
        return repr(text.decode("mac_roman")) if kind > 255 else str(kind)
    def walk(at, parent):
        size, = struct.unpack_from(">i", data, at)
        header, _, element_kind = struct.unpack_from(">hhh", data, at + 6)
        kind, ident, fixed, element_size, count = struct.unpack_from(">iiiii", data, at + 12)
        name = f"{parent}/{kind_text(kind)}#{ident}"
        # Undo's bookkeeping is set aside: a whole header's stamps and the selections around its
        # last action (bytes 32 to 72), an ordered record's last action (its fixed part), the
        # stamps of its elements (bytes 8 to 16 of each) and the keys it keeps deleted for Redo.
        image = data[at:at + size]
        # Its length and element count too (bytes 0 to 4, 28 to 32): an ordered record's keys
        # kept deleted count in them.
        kept = image[4:28] + (image[72:fixed] if header == 72 else image[32:fixed])
        elements = image[fixed:]
        if abs(element_kind) == 3 and element_size >= 16:
            kept = image[4:28]
            for n in range(0, len(elements) - element_size + 1, element_size):
                ident, _, _, deleted = struct.unpack_from(">iiii", elements, n)
                if deleted == 0 and ident != -1:
                    kept += elements[n:n + 8] + elements[n + 16:n + element_size]
        else:
            kept += elements
        out.append((name, kept))
        at += size
        if abs(element_kind) == 2 and element_size == 4:
            for _ in range(count):
                at = walk(at, name)
        return at
    walk(10, "")
    return out

first, second = (records(p) for p in sys.argv[1:3])
print(f"{sys.argv[1]}: {len(first)} records; {sys.argv[2]}: {len(second)} records")
a, b = dict(first), dict(second)
for name, _ in first:
    if name not in b: print("only in the first:", name)
for name, _ in second:
    if name not in a: print("only in the second:", name, len(b[name]), "bytes")
for name, image in first:
    if name in b and b[name] != image:
        other = b[name]
        at = next((i for i in range(min(len(image), len(other))) if image[i] != other[i]), min(len(image), len(other)))
        print("other bytes:", name, f"from byte {at} of {len(image)} and {len(other)}:",
              image[at:at + 8].hex(), other[at:at + 8].hex(),
              "(a window's state: where it stands, what it shows)" if "/30#" in name else "")
PY
}
(
  while kill -0 "$program_id" 2>/dev/null; do sleep 0.2; done
  if [ -f "$first" ] && [ -f "$second" ]; then compare; else echo "not compared: \"$first\" or \"$second\" was not saved"; fi
) &
exec "$program" "$@"
