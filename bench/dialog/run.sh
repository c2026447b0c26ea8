#!/usr/bin/env bash
# The settings dialog with long picture lists, under Xvfb: the time from the
# start to the window on screen with 10,000 picture files and with 10,000
# folders, as a multiple of the same dialog with one picture (the floor,
# measured in the same rounds); then, on the Pictures page of the 10,000
# files, the time a jump to the end of the list takes to reach the screen
# and the processor time the dialog spends on it, and the same for Space on
# all 10,000 rows selected. Best of three rounds (BENCH_DIALOG_ROUNDS).
# Goal: no list adds a pause (the dialog's processor time to open within
# 1.5x the floor; the jump and the ticks within 0.3 s). Usage: bench/dialog/run.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
rounds=${BENCH_DIALOG_ROUNDS:-3}
host=$build/tests/xvfb/config_dialog_host
work=$(mktemp -d)
xvfb_pid=
host_pid=
. "$here/../../tests/common/xvfb_server.sh"
cleanup() {
  stop_processes "$host_pid" "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "dialog bench: $*" >&2
  exit 1
}
[ -x "$host" ] || fail "no $host (a build with VS_GUI)"
start_xvfb 800x600
export XDG_CONFIG_HOME="$work/config"

# One small picture, linked under 10,000 names and into 10,000 folders.
mkdir -p "$work/pics" "$work/dirs"
convert -size 64x48 xc:'#e02020' "$work/pics/p00000.jpg"
for i in $(seq 1 9999); do ln "$work/pics/p00000.jpg" "$work/pics/p$(printf %05d "$i").jpg"; done
for i in $(seq 0 9999); do
  mkdir "$work/dirs/d$i"
  ln "$work/pics/p00000.jpg" "$work/dirs/d$i/a.jpg"
done
saver_with() { # name, entries on standard input
  { printf '[Set]\nImageInterval=1\n[Pictures]\n'; sed 's/$/=1/'; } >"$work/$1.002"
}
echo "$work/pics/p00000.jpg" | saver_with One
ls -d "$work"/pics/*.jpg | saver_with Files
ls -d "$work"/dirs/*/ | saver_with Folders

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
start_dialog() { # saver; sets win, host_pid, opened (ms to the window) and opened_cpu (ticks)
  local t0
  t0=$(now_ms)
  "$host" "$work/$1" >"$work/host.log" 2>&1 &
  host_pid=$!
  # Polled here: xdotool's own --sync looks only every half second.
  win=
  for _ in $(seq 3000); do
    win=$(xdotool search --onlyvisible --name '^Setting$' 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.01
  done
  opened=$(($(now_ms) - t0))
  opened_cpu=$(cpu_ticks "$host_pid")
  [ -n "$win" ] || fail "no dialog for $1: $(cat "$work/host.log")"
}
stop_dialog() {
  kill "$host_pid"
  wait "$host_pid" 2>/dev/null
  host_pid=
}
# The time until the window's picture has left `before.png` and settled
# (two screenshots in a row alike; GTK animates the scroll), in ms.
settled_after() { # t0
  local prev=none shot
  for i in $(seq 200); do
    import -window "$win" "$work/shot$((i % 2)).png" 2>/dev/null
    shot=$(now_ms)
    if [ "$prev" != none ] &&
      [ "$(compare -metric AE "$work/before.png" "$work/shot$((i % 2)).png" null: 2>&1)" != 0 ] &&
      [ "$(compare -metric AE "$work/shot$(((i + 1) % 2)).png" "$work/shot$((i % 2)).png" null: 2>&1)" = 0 ]; then
      cp "$work/shot$((i % 2)).png" "$work/after.png"
      echo $((prev - $1))
      return
    fi
    prev=$shot
  done
  echo timeout
}

declare -A best
keep_best() { # key value
  [ -z "${best[$1]:-}" ] || [ "$2" -lt "${best[$1]}" ] && best[$1]=$2
}
for _ in $(seq "$rounds"); do
  for s in One Files Folders; do
    start_dialog "$s"
    keep_best "$s" "$opened"
    keep_best "$s-cpu" "$opened_cpu"
    if [ "$s" = Files ]; then
      # The Pictures tab, the first row, then End: the list's last rows.
      eval "$(xdotool getwindowgeometry --shell "$win")"
      xdotool mousemove $((X + 86)) $((Y + 70)) click 1
      sleep 0.5
      xdotool mousemove $((X + 100)) $((Y + 95)) click 1
      sleep 0.5
      import -window "$win" "$work/before.png"
      ticks=$(cpu_ticks "$host_pid")
      t0=$(now_ms)
      xdotool key End
      jump=$(settled_after "$t0")
      sleep 0.5
      [ "$jump" = timeout ] && fail "the list did not move to its end"
      keep_best jump "$jump"
      keep_best jump_cpu $(($(cpu_ticks "$host_pid") - ticks))
      cp "$work/after.png" "${TMPDIR:-/tmp}/bench_dialog_end.png"
      # Every row selected, then Space: 10,000 ticks off.
      xdotool key ctrl+a
      sleep 0.5
      import -window "$win" "$work/before.png"
      ticks=$(cpu_ticks "$host_pid")
      t0=$(now_ms)
      xdotool key space
      untick=$(settled_after "$t0")
      [ "$untick" = timeout ] && fail "unticking 10,000 rows did not end within 10 s"
      keep_best untick "$untick"
      keep_best untick_cpu $(($(cpu_ticks "$host_pid") - ticks))
    fi
    stop_dialog
  done
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
tick_ms=$((1000 / $(getconf CLK_TCK)))
cpu_ms() { echo $((best[$1-cpu] * tick_ms)); }
printf '%-28s %8s %8s %8s %8s\n' list "open ms" "x floor" "cpu ms" "x floor"
for s in One Files Folders; do
  case $s in
    One) label="1 picture (floor)" ;;
    Files) label="10,000 picture files" ;;
    Folders) label="10,000 folders of 1 picture" ;;
  esac
  printf '%-28s %8s %8s %8s %8s\n' "$label" "${best[$s]}" "$(ratio "${best[$s]}" "${best[One]}")" \
    "$(cpu_ms "$s")" "$(ratio "$(cpu_ms "$s")" "$(cpu_ms One)")"
done
echo "jump to the end of 10,000 rows: ${best[jump]} ms until the list stands at its end on screen (screenshots every ~50 ms)," \
  "$((best[jump_cpu] * tick_ms)) ms of the dialog's processor time"
echo "Space on 10,000 selected rows: ${best[untick]} ms to the screen," \
  "$((best[untick_cpu] * tick_ms)) ms of the dialog's processor time"
echo "(the list's end as drawn: ${TMPDIR:-/tmp}/bench_dialog_end.png)"
