#!/usr/bin/env bash
# The saver in a real window (Xvfb) at 1920x1080 and 3840x2160, at each effect
# speed: late frames (goal: none), compose plus present time per frame as a
# multiple of one full-screen frame copy, and the CPU the saver uses while a
# picture rests (goal: under 1% of a core); then two 1920x1080 monitors side
# by side with EveryMonitor=1 (goal: no late frames on either). At 3840x2160
# compose plus present per frame has a goal too: within 2x of one copy of a
# frame that is not in the cache, measured beside each run (bench_present
# --floor). Each row prints its verdict. Reads the
# saver's own frame statistics (VORELSAVER_STATS). The load average is
# printed beside each figure: on a busy machine the figures say little.
# Usage: bench/window/run.sh BUILD_DIR
# BENCH_WINDOW_SIZES and BENCH_WINDOW_SPEEDS narrow the runs (the lists
# above by default); BENCH_WINDOW_SECONDS is the time per run.
# BENCH_WINDOW_MONITORS_ONLY=1 runs only the two-monitor part (for rounds
# that interleave two builds); BENCH_WINDOW_MONITOR_PICTURE=WxH sets the size
# of its pictures (default 1920x1080; a large photo shows what a slow load
# does to the other monitor). BENCH_WINDOW_STATS_DIR=DIR keeps each run's
# statistics file there (SIZE-speedN.txt, monitors-speedN.txt).
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
seconds=${BENCH_WINDOW_SECONDS:-8}
rest_seconds=${BENCH_WINDOW_REST_SECONDS:-10}
work=$(mktemp -d)
xvfb_pid=
saver_pid=
monitors_pid=
. "$here/../../tests/common/xvfb_server.sh"
cleanup() {
  stop_processes "$saver_pid" "$monitors_pid" "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window bench: $*" >&2
  exit 1
}
[ -x "$build/vorelsaver" ] || fail "no $build/vorelsaver"
monitors_tool="$build/tests/xvfb/test_window"
floor_tool="$build/bench/present/bench_present"
[ -x "$floor_tool" ] || fail "no $floor_tool"
saver="$work/saver/Bench"
mkdir -p "$work/saver/pics"
cp "$build/vorelsaver" "$saver"
export XDG_CONFIG_HOME="$work/config"

# BENCH_WINDOW_CAPTION=N shows the file name as the caption at position N.
caption=
[ -n "${BENCH_WINDOW_CAPTION:-}" ] &&
  caption="[Caption]\nPosition=$BENCH_WINDOW_CAPTION\nIncludeFilename=1\nFontSize=36\n"
settings() { # interval speed [more [Set] lines]
  printf '[Set]\nImageInterval=%s\nEffectSpeed=%s\nPlayMusic=0\nRandomImage=0\n%b%b[Pictures]\n%s/=1\n' \
    "$1" "$2" "${3:-}" "$caption" "$work/saver/pics" >"$saver.002"
}
load() { cut -d' ' -f1 /proc/loadavg; }
# Runs the saver for $seconds with its statistics in $work/stats.txt.
# Usage: run_stats WHAT (for the failure message) NAME (of the kept copy)
run_stats() {
  rm -f "$work/stats.txt"
  VORELSAVER_STATS="$work/stats.txt" "$saver" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  sleep "$seconds"
  kill -TERM "$saver_pid"
  wait "$saver_pid"
  saver_pid=
  [ -s "$work/stats.txt" ] || fail "no statistics $1: $(cat "$work/saver.log")"
  [ -z "${BENCH_WINDOW_STATS_DIR:-}" ] || cp "$work/stats.txt" "$BENCH_WINDOW_STATS_DIR/$2.txt"
}
cpu_ticks() { # user + system clock ticks of a process
  awk '{print $14 + $15}' "/proc/$1/stat"
}

# Beside the late frames: the longest gap between two frame starts, and of
# the late frames how many the frame before's own compose and present made
# late (work), how many came during a picture load (load) and during another
# monitor's start of a transition (start); the rest waited: for the main
# thread, for a core, or for the X server.
printf '%-9s %5s %6s %7s %5s %-14s %7s %9s %9s %9s %8s %10s %8s %8s %8s %8s %5s  %s\n' screen \
  speed trans frames late "work/load/start" "worst" "compose" "present" "ms/frame" "copy ms" \
  "frame/copy" "uncached" "x unc." "1st pic" "1st load" load verdict
sizes=${BENCH_WINDOW_SIZES:-1920x1080 3840x2160}
[ "${BENCH_WINDOW_MONITORS_ONLY:-0}" = 1 ] && sizes=
for size in $sizes; do
  start_xvfb "$size"
  rm -f "$work"/saver/pics/*
  convert -size "$size" plasma:fractal -seed 11 -blur 0x1 "$work/saver/pics/a.jpg"
  convert -size "$size" gradient:'#103060-#f0b040' "$work/saver/pics/b.jpg"
  for speed in ${BENCH_WINDOW_SPEEDS:-1 2 3 4 5}; do
    settings 1 "$speed"
    uncached=$("$floor_tool" --floor "$size" | sed -n 's/^uncached_copy_ms=\([0-9.]*\).*/\1/p')
    [ -n "$uncached" ] || fail "no copy floor at $size"
    run_stats "at $size speed $speed" "$size-speed$speed"
    awk -v size="$size" -v speed="$speed" -v load="$(load)" -v unc="$uncached" '
      NR == 1 { for (i = 1; i <= NF; i++) { split($i, kv, "="); h[kv[1]] = kv[2] } next }
      { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
        n++; frames += v["frames"]; late += v["late"]; compose += v["compose_ms"]
        present += v["present_ms"]; work += v["late_work"]; inload += v["late_in_load"]
        instart += v["late_in_start"]; if (v["worst_gap_ms"] > worst) worst = v["worst_gap_ms"] }
      END {
        c = frames ? compose / frames : 0
        p = frames ? present / frames : 0
        per = c + p
        ratio = unc > 0 ? per / unc : 0
        verdict = late == 0 ? "met" : "MISSED (late)"
        if (size == "3840x2160" && ratio > 2)
          verdict = (late == 0 ? "MISSED" : verdict " MISSED") " (over 2x uncached)"
        printf "%-9s %5d %6d %7d %5d %-14s %7.1f %9.2f %9.2f %9.2f %8.3f %10.1f %8.3f %8.1f %8.1f %8.1f %5s  %s\n",
          size, speed, n, frames, late, work + 0 "/" inload + 0 "/" instart + 0, worst, c, p, per,
          h["frame_copy_ms"], (h["frame_copy_ms"] > 0 ? per / h["frame_copy_ms"] : 0), unc, ratio,
          h["first_picture_ms"], h["first_load_ms"], load, verdict
        if (late) printf "%s speed %d: %d\n", size, speed, late >> cells
      }' cells="$work/late-cells.txt" "$work/stats.txt"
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
  awk -v size="$size" -v d=$((t1 - t0)) -v hz="$hz" -v s="$rest_seconds" -v load="$(load)" \
    'BEGIN { cpu = 100 * d / hz / s
      printf "%-9s at rest: %.2f%% of a core (%d ticks of 1/%d s in %d s; load %s)  %s\n", size, cpu, d, hz, s, load, cpu < 1 ? "met" : "MISSED" }'
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done

# Two 1920x1080 monitors side by side on one screen (RandR monitors), a show
# on each: late frames per monitor at each speed.
[ -x "$monitors_tool" ] || fail "no $monitors_tool"
start_xvfb 3840x1080
"$monitors_tool" monitors 1920x1080+0+0 1920x1080+1920+0 >"$work/monitors.out" &
monitors_pid=$!
for _ in $(seq 50); do [ -s "$work/monitors.out" ] && break; sleep 0.1; done
[ "$(cat "$work/monitors.out")" = ready ] || fail "the monitors were not set"
rm -f "$work"/saver/pics/*
picture=${BENCH_WINDOW_MONITOR_PICTURE:-1920x1080}
convert -size "$picture" plasma:fractal -seed 11 -blur 0x1 "$work/saver/pics/a.jpg"
convert -size "$picture" gradient:'#103060-#f0b040' "$work/saver/pics/b.jpg"
printf '%-18s %5s %8s %6s %5s %-14s %7s %9s %9s %5s  %s\n' screens speed monitor frames late \
  "work/load/start" worst compose present load verdict
for speed in ${BENCH_WINDOW_SPEEDS:-1 2 3 4 5}; do
  settings 1 "$speed" 'EveryMonitor=1\n'
  run_stats "with two monitors at speed $speed" "monitors-speed$speed"
  awk -v speed="$speed" -v load="$(load)" '
    NR == 1 { next }
    { delete v; v["monitor"] = 1
      for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      m = v["monitor"]; frames[m] += v["frames"]; late[m] += v["late"]
      compose[m] += v["compose_ms"]; present[m] += v["present_ms"]; work[m] += v["late_work"]
      inload[m] += v["late_in_load"]; instart[m] += v["late_in_start"]
      if (v["worst_gap_ms"] > worst[m]) worst[m] = v["worst_gap_ms"] }
    END {
      for (m = 1; m <= 2; m++)
        printf "%-18s %5d %8d %6d %5d %-14s %7.1f %9.2f %9.2f %5s  %s\n", "2 x 1920x1080", speed, m,
          frames[m], late[m], work[m] + 0 "/" inload[m] + 0 "/" instart[m] + 0, worst[m],
          frames[m] ? compose[m] / frames[m] : 0, frames[m] ? present[m] / frames[m] : 0, load,
          late[m] == 0 ? "met" : "MISSED (late)"
      for (m = 1; m <= 2; m++)
        if (late[m]) printf "2 x 1920x1080 speed %d monitor %d: %d\n", speed, m, late[m] >> cells
    }' cells="$work/late-cells.txt" "$work/stats.txt"
done
if [ -s "$work/late-cells.txt" ]; then
  echo "window bench: late frames (goal: none): missed in $(wc -l <"$work/late-cells.txt") cells:"
  sed 's/^/  /' "$work/late-cells.txt"
else
  echo "window bench: late frames (goal: none): met in every cell"
fi
