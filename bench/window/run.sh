#!/usr/bin/env bash
# The saver in a real window (Xvfb) at 1920x1080 and 3840x2160, at each effect
# speed: late frames (goal: none), compose plus present time per frame as a
# multiple of one full-screen frame copy, and the CPU the saver uses while a
# picture rests (goal: under 1% of a core). Reads the saver's own frame
# statistics (VORELSAVER_STATS). Usage: bench/window/run.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
seconds=${BENCH_WINDOW_SECONDS:-8}
rest_seconds=${BENCH_WINDOW_REST_SECONDS:-10}
work=$(mktemp -d)
xvfb_pid=
saver_pid=
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null && wait "$saver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window bench: $*" >&2
  exit 1
}
. "$here/../../tests/common/xvfb_server.sh"
[ -x "$build/vorelsaver" ] || fail "no $build/vorelsaver"
saver="$work/saver/Bench"
mkdir -p "$work/saver/pics"
cp "$build/vorelsaver" "$saver"
export XDG_CONFIG_HOME="$work/config"

settings() { # interval speed
  printf '[Set]\nImageInterval=%s\nEffectSpeed=%s\nPlayMusic=0\nRandomImage=0\n[Pictures]\n%s/=1\n' \
    "$1" "$2" "$work/saver/pics" >"$saver.002"
}
cpu_ticks() { # user + system clock ticks of a process
  awk '{print $14 + $15}' "/proc/$1/stat"
}

printf '%-9s %5s %6s %7s %5s %9s %9s %9s %8s %10s %8s %8s\n' screen speed trans frames late \
  "compose" "present" "ms/frame" "copy ms" "frame/copy" "1st pic" "1st load"
for size in 1920x1080 3840x2160; do
  start_xvfb "$size"
  rm -f "$work"/saver/pics/*
  convert -size "$size" plasma:fractal -seed 11 -blur 0x1 "$work/saver/pics/a.jpg"
  convert -size "$size" gradient:'#103060-#f0b040' "$work/saver/pics/b.jpg"
  for speed in 1 2 3 4 5; do
    settings 1 "$speed"
    rm -f "$work/stats.txt"
    VORELSAVER_STATS="$work/stats.txt" "$saver" /s >"$work/saver.log" 2>&1 &
    saver_pid=$!
    sleep "$seconds"
    kill -TERM "$saver_pid"
    wait "$saver_pid"
    saver_pid=
    [ -s "$work/stats.txt" ] || fail "no statistics at $size speed $speed: $(cat "$work/saver.log")"
    awk -v size="$size" -v speed="$speed" '
      NR == 1 { for (i = 1; i <= NF; i++) { split($i, kv, "="); h[kv[1]] = kv[2] } next }
      { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
        n++; frames += v["frames"]; late += v["late"]; compose += v["compose_ms"]
        present += v["present_ms"] }
      END {
        c = frames ? compose / frames : 0
        p = frames ? present / frames : 0
        per = c + p
        printf "%-9s %5d %6d %7d %5d %9.2f %9.2f %9.2f %8.3f %10.1f %8.1f %8.1f\n", size, speed, n,
          frames, late, c, p, per,
          h["frame_copy_ms"], (h["frame_copy_ms"] > 0 ? per / h["frame_copy_ms"] : 0),
          h["first_picture_ms"], h["first_load_ms"]
      }' "$work/stats.txt"
  done
  # At rest: the first transition ends within a second or two at speed 1;
  # then nothing happens for a minute.
  settings 60 1
  "$saver" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  sleep 3
  hz=$(getconf CLK_TCK)
  t0=$(cpu_ticks "$saver_pid")
  sleep "$rest_seconds"
  t1=$(cpu_ticks "$saver_pid")
  kill -TERM "$saver_pid"
  wait "$saver_pid"
  saver_pid=
  awk -v size="$size" -v d=$((t1 - t0)) -v hz="$hz" -v s="$rest_seconds" \
    'BEGIN { printf "%-9s at rest: %.2f%% of a core (%d ticks of 1/%d s in %d s)\n", size, 100 * d / hz / s, d, hz, s }'
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
