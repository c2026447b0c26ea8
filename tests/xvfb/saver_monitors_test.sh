#!/bin/bash
# Full screen over two monitors of different sizes (640x480 primary at the
# left, 800x600 beside it on a 1440x600 screen; then two Xinerama screens):
# nothing of the desktop shows
# on either; the show runs on the primary one and the other is black, or
# with EveryMonitor each runs a show fitted to its size; input on either
# monitor ends the saver.
# usage: saver_monitors_test.sh <vorelsaver> <test_window>
set -u
saver_bin=$1
tw=$2
xvfb_size=1440x600
. "$(dirname "$0")/saver_lib.sh"
monitors_pid=
trap '[ -n "$monitors_pid" ] && kill "$monitors_pid" && wait "$monitors_pid" 2>/dev/null; cleanup' EXIT

"$tw" monitors 640x480+0+0 800x600+640+0 >"$work/monitors.out" &
monitors_pid=$!
for _ in $(seq 50); do [ -s "$work/monitors.out" ] && break; sleep 0.1; done
[ "$(cat "$work/monitors.out")" = ready ] || fail "the monitors were not set"
# The desktop: a white window across both monitors.
"$tw" window 1360 520 Desktop >/dev/null &
parent_pid=$!
sleep 0.5
primary=640x480+0+0
second=800x600+640+0
show_windows() {
  xwininfo -root -children | sed -n 's/.*"Screen Show": ([^)]*)  \([0-9x+]*\)  .*/\1/p' | sort | paste -sd' '
}

# 1. The show on the primary monitor, the other black; a click on the
#    other monitor ends it.
settings KeyboardPress=1 MousePress=1 MouseMove=0 ShowCursor=0
xdotool mousemove 1000 300
start_saver /s
expect_picture "$primary" 20000 "no picture on the primary monitor"
[ "$(show_windows)" = "640x480+0+0 800x600+640+0" ] || fail "show windows: $(show_windows)"
sleep 1.2
shoot
for area in "$primary" "$second"; do
  [ "$(count_white "$area")" = 0 ] || fail "the desktop shows on $area"
done
[ "$(count_picture "$second")" = 0 ] || fail "a picture on the second monitor without EveryMonitor"
[ "$(count_picture "$primary")" -ge 60000 ] || fail "the primary monitor's picture is not whole"
cp "$work/shot.png" "${TMPDIR:-/tmp}/saver_monitors_primary.png"
xdotool mousemove 1000 300 click 1
expect_exit "a click on the second monitor"

# 2. A key ends it too, wherever the pointer is.
start_saver /s
expect_picture "$primary" 20000 "no picture on the primary monitor"
xdotool mousemove 1300 500 key space
expect_exit "a key with the pointer on the second monitor"

# 3. EveryMonitor: a show on each, each picture centred on its own monitor
#    (320x240 in 640x480 and in 800x600).
settings KeyboardPress=1 MousePress=1 MouseMove=0 ShowCursor=0 EveryMonitor=1
start_saver /s
expect_picture "$second" 60000 "no picture on the second monitor with EveryMonitor"
expect_picture "$primary" 60000 "no picture on the primary monitor with EveryMonitor"
sleep 1.2
expect_picture 320x240+160+120 76000 "the primary monitor's picture is not centred on it"
expect_picture 320x240+880+180 76000 "the second monitor's picture is not centred on it"
[ "$(count_picture 800x180+640+0)" = 0 ] || fail "picture pixels above the second monitor's picture"
[ "$(count_white "$second")" = 0 ] || fail "the desktop shows on the second monitor"
cp "$work/shot.png" "${TMPDIR:-/tmp}/saver_monitors_every.png"
stop_saver

# 4. Two X screens of different sizes joined by Xinerama (Xvfb +xinerama,
#    which puts both at 0,0): the 640x480 primary shows the show, the
#    800x600 one is covered where it reaches beyond it.
kill "$monitors_pid" "$parent_pid"
wait "$monitors_pid" "$parent_pid" 2>/dev/null
monitors_pid= parent_pid=
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
start_xvfb 640x480 +xinerama -screen 1 800x600x24
"$tw" window 760 560 Desktop >/dev/null &
parent_pid=$!
sleep 0.5
settings KeyboardPress=1 MousePress=1 MouseMove=0 ShowCursor=0
start_saver /s
expect_picture 320x240+160+120 76000 "the picture is not centred on the primary screen"
[ "$(show_windows)" = "640x480+0+0 800x600+0+0" ] || fail "Xinerama show windows: $(show_windows)"
[ "$(count_white 800x600+0+0)" = 0 ] || fail "the desktop shows with Xinerama"
[ "$(count_picture 160x600+640+0)" = 0 ] || fail "a picture beyond the primary screen"
xdotool mousemove 700 550 click 1
expect_exit "a click on the larger screen's part"
echo "saver monitors: all checks passed"
