#!/usr/bin/env bash
# The time from the saver's start to its first picture on screen, step by
# step, under Xvfb at 1920x1080 and 3840x2160, without a window manager and
# with openbox when it is installed (goal: under 50 ms beyond the
# picture's own load and the show's first tick, which comes 100 ms after the
# show is made). Reads the saver's own statistics (VORELSAVER_STATS); the
# median of several rounds, with the load average of each size. Given more
# build directories, the builds take turns in every round, so that a
# comparison sees the same moments of a busy machine.
# Usage: bench/startup/run.sh BUILD_DIR [OTHER_BUILD_DIR...]
set -uo pipefail
(($# >= 1)) || { echo "usage: run.sh BUILD_DIR [OTHER_BUILD_DIR...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
rounds=${BENCH_STARTUP_ROUNDS:-7}
first_tick_ms=100
work=$(mktemp -d)
xvfb_pid=
saver_pid=
wm_pid=
. "$here/../../tests/common/xvfb_server.sh"
cleanup() {
  stop_processes "$saver_pid" "$wm_pid" "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "startup bench: $*" >&2
  exit 1
}
builds=()
for b in "$@"; do
  [ -x "$b/vorelsaver" ] || fail "no $b/vorelsaver"
  builds+=("$(cd "$b" && pwd)")
done
mkdir -p "$work/pics"
export XDG_CONFIG_HOME="$work/config"
for i in "${!builds[@]}"; do
  mkdir -p "$work/saver$i"
  cp "${builds[$i]}/vorelsaver" "$work/saver$i/Bench"
  printf '[Set]\nImageInterval=2\nEffectSpeed=1\nPlayMusic=0\nRandomImage=0\n[Pictures]\n%s/=1\n' \
    "$work/pics" >"$work/saver$i/Bench.002"
done

# The header line of one run's statistics; the saver ends once its first
# transition is surely under way.
run_once() { # build index
  rm -f "$work/stats.txt"
  VORELSAVER_STATS="$work/stats.txt" "$work/saver$1/Bench" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  sleep 1.5
  kill -TERM "$saver_pid"
  wait "$saver_pid"
  saver_pid=
  [ -s "$work/stats.txt" ] || fail "no statistics: $(cat "$work/saver.log")"
  head -n1 "$work/stats.txt"
}

managers=(none)
command -v openbox >/dev/null && managers+=(openbox)

printf '%-9s %-7s %-5s %6s %6s %6s %6s %6s %6s %6s %6s %7s %8s %6s %5s\n' screen manager build "<main" host \
  windows shown tick load prepare frame "1st pic" overhead verdict load
for size in 1920x1080 3840x2160; do
  for wm in "${managers[@]}"; do
    start_xvfb "$size"
    [ "$wm" = openbox ] && start_openbox
    rm -f "$work"/pics/*
    convert -size "$size" plasma:fractal -seed 11 -blur 0x1 "$work/pics/a.jpg"
    convert -size "$size" gradient:'#103060-#f0b040' "$work/pics/b.jpg"
    for i in "${!builds[@]}"; do : >"$work/headers$i"; done
    for _ in $(seq "$rounds"); do
      for i in "${!builds[@]}"; do run_once "$i" >>"$work/headers$i"; done
    done
    load=$(cut -d' ' -f1 /proc/loadavg)
    for i in "${!builds[@]}"; do
      # Each step as the time since the step before; a field the build does
      # not write shows as "-".
      awk -v size="$size" -v wm="$wm" -v build="$((i + 1))" -v load="$load" -v tick="$first_tick_ms" '
        function median(name,   n, i, j, t, a) {
          n = 0
          for (i = 1; i <= NR; i++) if ((name, i) in v) a[++n] = v[name, i]
          if (n == 0) return "-"
          for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
          return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        function put(name, value) { v[name, NR] = value }
        {
          delete h
          for (i = 1; i <= NF; i++) { split($i, kv, "="); h[kv[1]] = kv[2] }
          put("picture", h["first_picture_ms"]); put("loadms", h["first_load_ms"])
          put("overhead", h["first_picture_ms"] - h["first_load_ms"] - tick)
          if ("host_ms" in h) {
            put("before", h["before_main_cpu_ms"]); put("host", h["host_ms"])
            put("windows", h["windows_ms"] - h["host_ms"]); put("shown", h["shown_ms"] - h["windows_ms"])
            put("tick", h["load_start_ms"] - h["shown_ms"])
            put("prepare", h["first_frame_start_ms"] - h["load_start_ms"] - h["first_load_ms"])
            put("frame", h["first_picture_ms"] - h["first_frame_start_ms"])
          }
        }
        function f(x) { return x == "-" ? "-" : sprintf("%.1f", x) }
        END {
          o = median("overhead")
          printf "%-9s %-7s %-5s %6s %6s %6s %6s %6s %6s %6s %6s %7s %8s %6s %5s\n", size, wm, build,
            f(median("before")), f(median("host")), f(median("windows")), f(median("shown")),
            f(median("tick")), f(median("loadms")), f(median("prepare")), f(median("frame")),
            f(median("picture")), f(o), (o < 50 ? "met" : "missed"), load
        }' "$work/headers$i"
    done
    if [ -n "$wm_pid" ]; then
      kill "$wm_pid"
      wait "$wm_pid" 2>/dev/null
      wm_pid=
    fi
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
done
echo "medians of $rounds rounds, in ms. <main: CPU before main (loading libraries); host..frame:" \
  "each step since the one before, from main; tick: from the show made to its first tick" \
  "(${first_tick_ms} ms by design, counted from inside the 'shown' step); 1st pic: from main;" \
  "overhead: 1st pic - load - ${first_tick_ms}."
