#!/bin/bash
# Two monitors under wine (the X server's dummy driver with two RandR
# outputs: 640x480 primary at the left, 800x600 beside it): with EveryMonitor
# each shows its own show, each picture centred on its monitor; when the
# displays change (the second monitor resized, switched off, switched on
# again; wine does not tell its programs, so saver_host announces it as
# Windows would) the windows follow and the shows go on; a key still ends
# the saver.
# usage: saver_monitors_test.sh <vorelsaver.scr> <wine prefix> <saver_host.exe> <xorg.conf>
set -u
scr=$1
prefix=$2
host=$3
xorg_conf=$4
. "$(dirname "$0")/wine_saver_lib.sh"

# The library's Xvfb gives way to an X server with two outputs.
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
command -v Xorg >/dev/null || fail "no Xorg (xserver-xorg-core, xserver-xorg-video-dummy)"
exec 3>"$work/display"
Xorg -displayfd 3 -config "$xorg_conf" -configdir "$work/no-config.d" -logfile "$work/xorg.log" \
  -noreset -nolisten tcp >"$work/xorg.out" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xorg did not start: $(tail -n3 "$work/xorg.out")"
export DISPLAY=":$(head -n1 "$work/display")"
xrandr --output DUMMY0 --mode 640x480 --pos 0x0 --primary &&
  xrandr --addmode DUMMY1 800x600 && xrandr --output DUMMY1 --mode 800x600 --pos 640x0 &&
  xrandr --addmode DUMMY1 640x480 ||
  fail "the two outputs were not set"
# Wine reads the server's current outputs without asking it to look again;
# a full query (as xrandr without options makes) brings them up to date.
probe_outputs() {
  xrandr >/dev/null
  [ "$("$wine_run" "$host" monitors | tr -d '\r' | sort | paste -sd' ')" = "$1" ] ||
    fail "wine sees other monitors than $1"
}
probe_outputs "640x480+0+0 800x600+640+0"

show_windows() {
  xwininfo -root -children | sed -n 's/.*"Screen Show": ([^)]*)  \([0-9x+]*\)  .*/\1/p' | sort | paste -sd' '
}
announce() { # the monitors wine must see first
  probe_outputs "$1"
  "$wine_run" "$host" displays >"$work/host.log" 2>&1 || fail "saver_host displays"
}
# Waits up to 5 s for the saver's windows to be $1.
expect_windows() {
  for _ in $(seq 25); do [ "$(show_windows)" = "$1" ] && return 0; sleep 0.2; done
  fail "show windows: $(show_windows), not $1"
}

# 1. A show on each monitor, each picture centred on its own (320x240 in
#    640x480 and in 800x600), nothing else of the picture anywhere.
settings KeyboardPress=1 MousePress=0 MouseMove=0 ShowCursor=0 EveryMonitor=1
start_saver /s
expect_picture 320x240+160+120 76000 "no picture centred on the primary monitor"
expect_picture 320x240+880+180 76000 "no picture centred on the second monitor"
expect_windows "640x480+0+0 800x600+640+0"
[ "$(count_picture 1440x600+0+0)" -le 153600 ] || fail "picture pixels outside the two pictures"
cp "$work/shot.png" "${TMPDIR:-/tmp}/win32_saver_monitors_two.png"

# 2. The second monitor becomes 640x480: its window and picture follow.
xrandr --output DUMMY1 --mode 640x480 --pos 640x0 --fb 1280x480 || fail "xrandr"
announce "640x480+0+0 640x480+640+0"
expect_windows "640x480+0+0 640x480+640+0"
expect_picture 320x240+800+120 76000 "the second picture is not centred on the resized monitor"
expect_picture 320x240+160+120 76000 "the first picture is gone after the change"

# 3. Switched off: its window goes; switched on again: a new window with a
#    show of its own.
xrandr --output DUMMY1 --off --fb 640x480 || fail "xrandr"
announce "640x480+0+0"
expect_windows "640x480+0+0"
xrandr --output DUMMY1 --mode 800x600 --pos 640x0 --fb 1440x600 || fail "xrandr"
announce "640x480+0+0 800x600+640+0"
expect_windows "640x480+0+0 800x600+640+0"
expect_picture 320x240+880+180 76000 "no picture on the monitor switched on again"
expect_picture 320x240+160+120 76000 "the first picture is gone after the changes"
cp "$work/shot.png" "${TMPDIR:-/tmp}/win32_saver_monitors_again.png"
alive || fail "the saver ended during the changes"
xdotool key space
expect_exit "a key after the display changes"
echo "win32 saver monitors: all checks passed"
