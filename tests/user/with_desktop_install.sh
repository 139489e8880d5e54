#!/usr/bin/env bash
# Installs the program for the user as the README says (cmake --install of the program's build
# into ~/.local, the run's fresh home), puts a dance ("Lift Duet.zva", made by the project's own
# tool) and a stance palette ("Poses.zvp") in ~/Documents, writes what xdg-mime says of them into
# the run's output (program.log), and starts the program as the desktop starts it from its
# entry: the entry's Exec with both files, or with "print" its Print action with the dance. For
# tools/user_script with tests/user/desktop_open.txt and tests/user/desktop_print.txt, from the
# project's root:
#   tools/user_script -b tests/user/with_desktop_install.sh -o build/shots/desktop_open tests/user/desktop_open.txt
#   tools/user_script -b tests/user/with_desktop_install.sh -o build/shots/desktop_print tests/user/desktop_print.txt -- print
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${ZV_PROGRAM:-$(ls -t "$root"/build/*/zelvatrope | head -n 1)}
cmake --install "$(dirname "$program")" --prefix "${HOME:?}/.local" >/dev/null
export PATH=$HOME/.local/bin:$PATH
documents="$HOME/Documents"
mkdir -p "$documents"
"$(dirname "$program")/tools/make_big_dance" "$root/resources" "$documents/Lift Duet.zva" 2 20 5
cp "$root/fuzz/corpus/palette_fuzz/three_stances.zvp" "$documents/Poses.zvp"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
for file in "$documents/Lift Duet.zva" "$documents/Poses.zvp"; do
  kind=$(xdg-mime query filetype "$file")
  echo "$file: $kind, opened by $(xdg-mime query default "$kind")"
done
entry="${XDG_DATA_HOME:-$HOME/.local/share}/applications/zelvatrope.desktop"
if [ "${1:-}" = print ]; then
  group="[Desktop Action Print]" files=("$documents/Lift Duet.zva")
else
  group="[Desktop Entry]" files=("$documents/Lift Duet.zva" "$documents/Poses.zvp")
fi
line=$(awk -v group="$group" '/^\[/ {inside = ($0 == group)} inside && /^Exec=/ {sub(/^Exec=/, ""); print; exit}' "$entry")
command=()
for word in $line; do
  if [ "$word" = %F ]; then command+=("${files[@]}"); else command+=("$word"); fi
done
echo "Exec: ${command[*]}"
exec "${command[@]}"
