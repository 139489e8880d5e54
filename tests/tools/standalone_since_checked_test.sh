#!/usr/bin/env bash
# The standalone check on a branch or on main compiles what changed since the commit last checked
# whole: a file leaning on its neighbour is found once it changes, left alone while it does not; a
# changed header is compiled alone and with its includers, so one that leans on what they include
# is named, and so is an includer that leaned on an include the header dropped; the check stops at
# its limit, saying what it left, and samples the tree when that commit is not in the clone; past
# the limit the newest commit's files come first.
set -euo pipefail
# Fixed dates give fixed commits, so the sample a run takes is the same on every machine.
export GIT_AUTHOR_DATE=2026-01-01T00:00:00Z GIT_COMMITTER_DATE=2026-01-01T00:00:00Z
check="$(realpath "$1")"
fixture="$(realpath "$2")"
repo="$(mktemp -d)"
trap 'rm -rf "$repo"' EXIT
cp -r "$fixture"/. "$repo"
cd "$repo"
git init -q
git -c user.name=t -c user.email=t@t commit -q --allow-empty -m empty
git add -A
git -c user.name=t -c user.email=t@t commit -q -m fixture
mkdir -p tools

expect() { # expect WHAT STATUS|any OUTPUT-PATTERN [OPTION...]
  local status=0 output
  output="$("$check" . --root . --since-checked "${@:4}" 2>&1)" || status=$?
  if { [ "$2" != any ] && [ "$status" != "$2" ]; } || ! grep -q "$3" <<<"$output"; then
    printf 'FAILED: %s (status %s)\n%s\n' "$1" "$status" "$output"
    exit 1
  fi
}

git rev-parse HEAD >tools/standalone_checked
expect "nothing changed since the checked commit" 0 "^0 files checked"
echo "// touched" >>source/leans/leans_on_neighbour.cpp
expect "a changed file that leans on its neighbour" 1 "leans_on_neighbour.cpp: does not compile on its own"
git checkout -q source/leans/leans_on_neighbour.cpp
echo "std::vector<int> leaned();" >>source/leans/brings_string.h
expect "a changed header that leans on its includers" 1 "brings_string.h: does not compile on its own"
printf '#pragma once\n\ninline const char* brought() { return "brought"; }\n' >source/leans/brings_string.h
expect "an includer that leaned on what the header dropped" 1 "uses_brought.cpp: does not compile on its own"
expect "more to check than the limit" 0 "^1 files checked" --limit 1
expect "what the limit leaves is said" 0 "^1 of the 2 files the changes touch are left to the next --mark" --limit 1
git checkout -q source/leans/brings_string.h
git rev-parse HEAD~1 >tools/standalone_checked
expect "every file added since the checked commit, the header alone too" 1 "^4 files checked, 1 do not"
echo 0123456789012345678901234567890123456789 >tools/standalone_checked
expect "a checked commit not in the clone" 1 "^3 files checked, 1 do not"
expect "a sample when that commit is not in the clone" any "^2 files checked" --limit 2
git rev-parse HEAD >tools/standalone_checked
for older in includes_vector.cpp uses_brought.cpp brings_string.h; do
  echo "// $older, changed" >>"source/leans/$older"
  git -c user.name=t -c user.email=t@t commit -qam "$older"
done
echo "// the newest change" >>source/leans/leans_on_neighbour.cpp
git -c user.name=t -c user.email=t@t commit -qam newest
expect "the newest commit's file checked first past the limit" 1 "leans_on_neighbour.cpp: does not compile on its own" --limit 1
echo "standalone --since-checked: as expected"
