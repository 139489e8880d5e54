#!/usr/bin/env bash
# The desktop's way in, as a user installs it: `cmake --install BUILD --prefix ~/.local` into a
# scratch home, then the installed entry is valid, xdg-mime takes each of the program's files
# (by its name, and by its contents when the name says nothing) for the program's own kind and
# gives the entry as that kind's program, the entry's Exec opens one dance, and two files at
# once, and its Print action prints a dance to a PDF file, leaving the dance's file as it was.
#   tests/scripts/desktop_install_test.sh BUILD SOURCE
set -uo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

export HOME=$scratch/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_STATE_HOME=$HOME/.local/state \
  XDG_CACHE_HOME=$HOME/.cache XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=/etc/xdg
# xdg-mime asks the desktop it finds: here none, so the shared databases themselves answer.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID ZV_RESOURCES
documents=$HOME/Documents
mkdir -p "$documents"
cmake --install "$build" --prefix "$HOME/.local" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  exit 1
}
export PATH=$HOME/.local/bin:$PATH
entry=$XDG_DATA_HOME/applications/zelvatrope.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
[ -d "$XDG_DATA_HOME/zelvatrope/resources/strings" ] || fail "no resources where the installed program looks"
[ -f "$HOME/.local/bin/zelvatrope_html.so" ] || fail "no page layout module beside the installed program"

# One file of each kind the program saves, each also under a name without an extension.
"$build/tools/make_big_dance" "$source/resources" "$documents/Lift Duet.zva" 2 20 5 >/dev/null ||
  fail "make_big_dance"
cp "$source/fuzz/corpus/palette_fuzz/three_stances.zvp" "$documents/Poses.zvp"
cp "$source/resources/Built-in Figures/Female.zvs" "$documents/Mine.zvs"
cp "$source/fuzz/corpus/job_fuzz/started.zvjob" "$documents/Convert.zvjob"
cp "$source/fuzz/corpus/script_fuzz/written.scp" "$documents/Steps.scp"
mkdir -p "$scratch/unnamed"
while IFS='|' read -r file kind; do
  [ "$(xdg-mime query filetype "$documents/$file")" = "application/x-zelvatrope-$kind" ] ||
    fail "$file is taken for $(xdg-mime query filetype "$documents/$file"), not application/x-zelvatrope-$kind"
  [ "$kind" = script ] && continue # text: only its name tells it
  unnamed=$scratch/unnamed/${file%.*}
  cp "$documents/$file" "$unnamed"
  [ "$(xdg-mime query filetype "$unnamed")" = "application/x-zelvatrope-$kind" ] ||
    fail "${file%.*}, without its extension, is taken for $(xdg-mime query filetype "$unnamed")"
done <<'FILES'
Lift Duet.zva|dance
Poses.zvp|stance-palette
Mine.zvs|figure
Convert.zvjob|job
Steps.scp|script
FILES
for kind in dance stance-palette figure job script; do
  [ "$(xdg-mime query default "application/x-zelvatrope-$kind")" = zelvatrope.desktop ] ||
    fail "the program for application/x-zelvatrope-$kind is '$(xdg-mime query default "application/x-zelvatrope-$kind")'"
done

# The command line of the entry's group ("Desktop Entry" or "Desktop Action Print") for the files.
entry_command() {
  local group=$1
  shift
  local exec
  exec=$(awk -v group="[$group]" '/^\[/ {inside = ($0 == group)} inside && /^Exec=/ {sub(/^Exec=/, ""); print; exit}' "$entry")
  command=()
  local word
  for word in $exec; do
    if [ "$word" = %F ]; then command+=("$@"); else command+=("$word"); fi
  done
}

# Whether the program's log says it opened every file, within a bound far beyond any start.
log=$XDG_STATE_HOME/zelvatrope/ZV\ log\ 2
opened() {
  local pid=$1 file
  shift
  for _ in $(seq 600); do
    local all=1
    for file in "$@"; do
      grep -qxF "Opened $file" "$log" 2>/dev/null || all=0
    done
    [ $all = 1 ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# Opening: headless, as the tests run the program.
for files in "$documents/Lift Duet.zva" "$documents/Lift Duet.zva|$documents/Poses.zvp"; do
  IFS='|' read -ra named <<<"$files"
  entry_command "Desktop Entry" "${named[@]}"
  rm -f "$log"
  ZV_HEADLESS=1 SDL_AUDIODRIVER=dummy "${command[@]}" </dev/null >"$scratch/open.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  opened "$pid" "${named[@]}" || fail "${command[*]} did not open ${named[*]}: $(tail -n 3 "$scratch/open.log")"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
done

# Printing: on a display, its dialogs answered with Return as they come (Print, then the PDF
# file proposed beside the dance) until the PDF file is there.
dance=$documents/Lift\ Duet.zva
before=$(stat -c '%Y %s' "$dance") bytes=$(md5sum <"$dance")
entry_command "Desktop Action Print" "$dance"
DANCE_PDF=$documents/Lift\ Duet.pdf xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  unset ZV_HEADLESS SDL_VIDEODRIVER
  SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  printed=1
  for _ in $(seq 600); do
    kill -0 $pid 2>/dev/null || break
    if pdfinfo "$DANCE_PDF" >/dev/null 2>&1; then printed=0; break; fi
    wid=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n 1)
    [ -n "$wid" ] && xdotool mousemove --window "$wid" 400 300 key Return
    sleep 1
  done
  kill -TERM $pid 2>/dev/null
  wait $pid
  exit $printed' print "${command[@]}" || fail "the Print action (${command[*]}) printed no PDF file"
[ "$(stat -c '%Y %s' "$dance") $(md5sum <"$dance")" = "$before $bytes" ] || fail "printing changed the dance's file"

[ $failed = 0 ] && echo "the desktop's way in: installed, found and working"
exit $failed
