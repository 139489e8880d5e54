#!/usr/bin/env bash
# Writes a MIDI file to the path given: a C major scale of quarter notes, four seconds at 120
# beats a minute, for the tests/user/with_*.sh wrappers that put one beside a dance.
set -eu
# Format 0, 480 ticks a quarter; each note on for 480 ticks, the next on at once.
{
  printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\114'
  for note in 074 076 100 101 103 105 107 110; do
    printf "\0\220\\$note\144\203\140\200\\$note\0"
  done
  printf '\0\377\57\0'
} >"$1"
