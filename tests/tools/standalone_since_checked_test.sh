#!/usr/bin/env bash
# The standalone check on a branch or on main compiles what changed since the commit last checked
# whole: a file leaning on its neighbour is found once it changes, left alone while it does not,
# and every file is checked when that commit is not in the clone.
set -euo pipefail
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

expect() { # expect WHAT STATUS OUTPUT-PATTERN
  local status=0 output
  output="$("$check" . --root . --since-checked 2>&1)" || status=$?
  if [ "$status" != "$2" ] || ! grep -q "$3" <<<"$output"; then
    printf 'FAILED: %s (status %s)\n%s\n' "$1" "$status" "$output"
    exit 1
  fi
}

git rev-parse HEAD >tools/standalone_checked
expect "nothing changed since the checked commit" 0 "^0 files checked"
echo "// touched" >>source/leans/leans_on_neighbour.cpp
expect "a changed file that leans on its neighbour" 1 "leans_on_neighbour.cpp: does not compile on its own"
git checkout -q source/leans/leans_on_neighbour.cpp
git rev-parse HEAD~1 >tools/standalone_checked
expect "every file added since the checked commit" 1 "^2 files checked, 1 do not"
echo 0123456789012345678901234567890123456789 >tools/standalone_checked
expect "a checked commit not in the clone" 1 "^2 files checked, 1 do not"
echo "standalone --since-checked: as expected"
