#!/usr/bin/env bash
# The same seed gives the same run, music or not: random pictures, random
# transitions and a random music list, run twice with one seed, log the same
# events at the same times; another seed gives another run.
set -euo pipefail
tool=${1:?usage: seeded_run_test.sh VORELSAVER_TOOL}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

colours=(red green blue yellow cyan magenta)
for c in "${colours[@]}"; do convert -size 32x24 "xc:$c" "$work/$c.bmp"; done
for i in 1 2 3 4; do sox -n -r 8000 -c 1 "$work/s$i.wav" synth "0.$i" sine 440; done
: >"$work/show.scr"
{
  printf '[Set]\nRandomImage=1\nImageInterval=1\nEffectSpeed=5\n'
  printf 'PlayMusic=1\nRandomMusic=1\nLoopMusic=1\n[Pictures]\n'
  for c in "${colours[@]}"; do echo "$work/$c.bmp=1"; done
  echo "[Music]"
  for i in 1 2 3 4; do echo "$work/s$i.wav=1"; done
} >"$work/show.002"

run() { # seed log
  "$tool" run "$work/show.scr" --mode s --screen 64x48 --seconds 20 --seed "$1" --log "$2"
}
run 5 "$work/a"
sleep 0.05 # a clock-seeded run would start from another millisecond
run 5 "$work/b"
run 6 "$work/c"

grep -q '"event": "song"' "$work/a" || fail "no song played"
[ "$(grep -c '"event": "picture"' "$work/a")" -ge 5 ] || fail "fewer than five pictures shown"
cmp -s "$work/a" "$work/b" || fail "seed 5 gave two different runs: $(diff "$work/a" "$work/b" | head -n 4)"
! cmp -s "$work/a" "$work/c" || fail "seeds 5 and 6 gave the same run"
echo "seeded runs repeat: $(grep -c '"event": "song"' "$work/a") songs, $(grep -c '"event": "transition"' "$work/a") transitions"
