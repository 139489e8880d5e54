#!/usr/bin/env bash
# Prints the loudest sample of a file the SDL disk audio driver wrote (16-bit samples) and how
# many samples are louder than 1000: 0 and 0 mean the program was silent.
set -eu
od -An -v -td2 -w2 "${1:?a file written by SDL_AUDIODRIVER=disk}" |
  awk '{ v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v; if (v > 1000) loud++ }
       END { printf "peak %d, %d samples louder than 1000 of %d\n", peak, loud, NR }'
