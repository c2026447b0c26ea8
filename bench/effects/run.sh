#!/bin/sh
# FFmpeg's xfade per frame at 1920x1080 beside our nearest styles, in one run.
# FFmpeg runs single-threaded in planar RGB (gbrp) so that no format conversion
# is counted; the same graph without xfade is timed by turns with it and
# subtracted. Times are CPU times, so other work on the machine does not count.
#   bench/effects/run.sh BUILD_DIR
set -eu
build=${1:-build}
bench="$build/bench/effects/bench_effects"
[ -x "$bench" ] || { echo "effects xfade: $bench not built" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "effects xfade: ffmpeg not installed, skipped"; exit 0; }

frames=50
size=1920x1080
inputs="-f lavfi -i color=c=0x3060a0:s=$size:r=25:d=2 -f lavfi -i color=c=0xc08020:s=$size:r=25:d=2"
planar="[0:v]format=gbrp[a];[1:v]format=gbrp[b];[a][b]"

# User CPU seconds of one run of a graph.
cpu_seconds() {
  # shellcheck disable=SC2086
  ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 \
    -filter_complex_threads 1 $inputs -filter_complex "$planar$1" -f null - 2>&1 |
    sed -n 's/^bench: utime=\([0-9.]*\)s.*/\1/p'
}

# The least times of a graph with xfade and of the same graph without it, run
# by turns, so that a slow moment of the machine does not fall on one alone
# (a base measured once and too high made every xfade look 2 ms cheaper).
rounds=3
best_pair() {
  bx=""
  bb=""
  for _ in $(seq $rounds); do
    x=$(cpu_seconds "$1")
    b=$(cpu_seconds "interleave")
    bx=$(awk -v a="$x" -v c="$bx" 'BEGIN { print (c == "" || a < c) ? a : c }')
    bb=$(awk -v a="$b" -v c="$bb" 'BEGIN { print (c == "" || a < c) ? a : c }')
  done
  echo "$bx $bb"
}

ours=$("$bench" --ms $size 118,5,4,84,10,127)
copy=$(echo "$ours" | awk '$1 == "copy" { print $2 }')

echo "xfade at $size, ms per frame (CPU time, one thread), beside ours; one frame copy $copy ms"
printf '%-11s %9s  %-5s %9s  %s\n' xfade "xfade ms" style "ours ms" "xfade/ours (goal >= 2)"
for pair in fade:118 wipeleft:5 slideleft:4 circleopen:84 squeezeh:10 dissolve:127; do
  transition=${pair%%:*}
  style=${pair#*:}
  times=$(best_pair "xfade=transition=$transition:duration=2:offset=0")
  mine=$(echo "$ours" | awk -v s="$style" '$1 == s { print $2 }')
  echo "$times" | awk -v t="$transition" -v s="$style" -v n="$frames" -v m="$mine" \
    '{ per = ($1 - $2) * 1000 / n; r = per / m;
       printf "%-11s %9.2f  %-5s %9.2f  %5.1f%s\n", t, per, s, m, r, (r >= 2 ? "" : "  BELOW GOAL") }'
done
