#!/usr/bin/env bash
# Starts the program with a fresh kept home (build/user_script/kept-home, as
# tests/user/with_kept_home.sh keeps it for a second half) whose list of documents to reopen
# ("Zelvatrope Resume") is long: first 50 documents of a folder that is gone
# (/tmp/zv-long-resume/Moved Away), then 75 dances in /tmp/zv-long-resume, "Dance 01.zva" to
# "Dance 75.zva", each with its stage window: more than the program's 70 windows hold. For
# tools/user_script with tests/user/long_resume_list.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
place=/tmp/zv-long-resume
rm -rf "$place" "$root/build/user_script/kept-home"
mkdir -p "$place"
for n in $(seq -w 1 75); do cp "$root/tests/user/Long Legs.zva" "$place/Dance $n.zva"; done
preferences="$root/build/user_script/kept-home/.config/Zelvatrope"
mkdir -p "$preferences"
# The resume file as the program saves it: a directory (kind 28) of stored file paths (kind 26)
# found again by their volume's and folders' names, then the directory's end record.
python3 - "$preferences/Zelvatrope Resume" <<'PY'
import struct, sys
entries = [(":tmp:zv-long-resume:Moved Away", "Gone %02d.zva" % n) for n in range(1, 51)]
entries += [(":tmp:zv-long-resume", "Dance %02d.zva" % n) for n in range(1, 76)]
count = len(entries)
root = bytearray(72 + 4 * (count + 1))
struct.pack_into(">IHHHhI", root, 0, len(root), 1, 0x48, 1, -2, 28)
struct.pack_into(">IIIII", root, 0x10, count + 4, 0x48, 4, count + 1, 0)
out = bytearray(struct.pack(">hhhI", 0, 3, 0, 1)) + root
for folder, name in entries:
    path = folder.encode() + b"\0"
    entry = bytearray(148) + path
    struct.pack_into(">IHHHhI", entry, 0, len(entry), 1, 0x48, 1, -1, 26)
    struct.pack_into(">IIII", entry, 0x10, 0, 0x94, 1, len(path))
    entry[84:85] = b"/"
    entry[116:116 + len(name)] = name.encode()
    out += entry
end = bytearray(72)
struct.pack_into(">IHHHh4s", end, 0, 0x48, 1, 0x48, 1, -2, b"DTRD")
struct.pack_into(">III", end, 0x14, 0x48, 4, 0)
open(sys.argv[1], "wb").write(out + end)
PY
exec "$root/tests/user/with_kept_home.sh" "$@"
