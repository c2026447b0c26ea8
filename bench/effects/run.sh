#!/bin/sh
# FFmpeg's xfade per frame at 1920x1080 beside our nearest styles, in one run.
# FFmpeg runs single-threaded in planar RGB (gbrp) so that no format conversion
# is counted; the same graph without xfade is timed too and subtracted. Times
# are CPU times, so other work on the machine does not count.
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

# Least user CPU seconds of two runs of one graph.
cpu_seconds() {
  best=""
  for _ in 1 2; do
    # shellcheck disable=SC2086
    t=$(ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 \
          -filter_complex_threads 1 $inputs -filter_complex "$planar$1" -f null - 2>&1 |
        sed -n 's/^bench: utime=\([0-9.]*\)s.*/\1/p')
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

base=$(cpu_seconds "interleave")
ours=$("$bench" --ms $size 118,5,4,84,10,127)
copy=$(echo "$ours" | awk '$1 == "copy" { print $2 }')

echo "xfade at $size, ms per frame (CPU time, one thread), beside ours; one frame copy $copy ms"
printf '%-11s %9s  %-5s %9s  %s\n' xfade "xfade ms" style "ours ms" "xfade/ours (goal >= 2)"
for pair in fade:118 wipeleft:5 slideleft:4 circleopen:84 squeezeh:10 dissolve:127; do
  transition=${pair%%:*}
  style=${pair#*:}
  total=$(cpu_seconds "xfade=transition=$transition:duration=2:offset=0")
  mine=$(echo "$ours" | awk -v s="$style" '$1 == s { print $2 }')
  awk -v t="$transition" -v s="$style" -v x="$total" -v b="$base" -v n="$frames" -v m="$mine" \
    'BEGIN { per = (x - b) * 1000 / n; r = per / m;
             printf "%-11s %9.2f  %-5s %9.2f  %5.1f%s\n", t, per, s, m, r, (r >= 2 ? "" : "  BELOW GOAL") }'
done
