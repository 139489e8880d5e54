#!/usr/bin/env bash
# The format check sees what the next commit will hold: a new file git has not been told of yet
# is checked, one git ignores or one under tests/data/ is not, and a tracked file deleted in the
# worktree is no error.
set -euo pipefail
tree="$(realpath "$1")"
repo="$(mktemp -d)"
trap 'rm -rf "$repo"' EXIT
mkdir -p "$repo/tools" "$repo/source" "$repo/tests/data" "$repo/ignored"
cp "$tree/tools/check_format" "$repo/tools/"
cp "$tree/.clang-format" "$repo/"
cd "$repo"
printf 'int kept = 0;\n' >source/kept.cpp
printf 'int gone = 0;\n' >source/gone.cpp
printf '/ignored/\n' >.gitignore
git init -q
git add -A
git -c user.name=t -c user.email=t@t commit -q -m fixture

expect() { # expect WHAT passes|fails OUTPUT-PATTERN
  local status=passes output
  output="$(tools/check_format 2>&1)" || status=fails
  if [ "$status" != "$2" ] || ! grep -q "$3" <<<"$output"; then
    printf 'FAILED: %s (it %s)\n%s\n' "$1" "$status" "$output"
    exit 1
  fi
}

rm source/gone.cpp
expect "a tracked file deleted in the worktree" passes "^$"
bad='int   laid_out_badly=1;\n'
printf "$bad" >tests/data/fixture.cpp
printf "$bad" >ignored/scratch.cpp
expect "a new file under tests/data/ or ignored" passes "^$"
printf "$bad" >source/new_file.cpp
expect "a new file not yet added" fails "source/new_file.cpp"
echo "check_format: as expected"
