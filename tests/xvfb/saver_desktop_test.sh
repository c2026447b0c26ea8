#!/bin/bash
# The saver on a desktop with a window manager (openbox): the full-screen
# window covers the screen above everything, takes the focus and stays out of
# the taskbar; after it ends the window that was active before it started is
# active again, even when another one was activated meanwhile. The
# free-standing preview has a frame and closes from the window manager.
# usage: saver_desktop_test.sh <vorelsaver> <test_window>
set -u
saver_bin=$1
tw=$2
. "$(dirname "$0")/saver_lib.sh"
wm_pid=
windows=()
desktop_cleanup() {
  for pid in "${windows[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  cleanup
}
trap desktop_cleanup EXIT

start_openbox

open_window() { # name: the id goes to the variable of that name
  "$tw" window 200 100 "$1" >"$work/$1.id" 2>"$work/$1.log" &
  windows+=($!)
  for _ in $(seq 200); do [ -s "$work/$1.id" ] && break; sleep 0.1; done
  [ -s "$work/$1.id" ] || { cat "$work/$1.log" "$work/wm.log" >&2; fail "window $1 did not open"; }
  printf -v "$1" '%s' "$(cat "$work/$1.id")"
}
# Waits up to 3 s for the window manager's active window to be $1.
expect_active() { # window message
  local now=
  for _ in $(seq 30); do
    now=$("$tw" active)
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2 (active window $now, want $1)"
}

open_window before
open_window other
xdotool windowactivate --sync "$before"
expect_active "$before" "the first window could not be activated"

# 1. Full screen: over everything, focused, no taskbar entry; the window
#    active before is active again after a click ended it, although another
#    one was activated meanwhile.
settings KeyboardPress=1 MousePress=1 MouseMove=0 ShowCursor=0
start_saver /s
expect_picture 640x480+0+0 20000 "no picture under a window manager"
win=$(xdotool search --name '^Screen Show$' | head -n1)
[ -n "$win" ] || fail "no window titled Screen Show"
expect_active "$win" "the saver did not take the focus"
state=$(xprop -id "$win" _NET_WM_STATE)
for s in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE _NET_WM_STATE_FULLSCREEN; do
  echo "$state" | grep -q "$s" || fail "saver window lacks $s ($state)"
done
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "saver window is ${WIDTH}x${HEIGHT}"
xdotool windowactivate "$other"
expect_active "$other" "the other window could not be activated"
xdotool mousemove 320 240 click 1
expect_exit "a click"
expect_active "$before" "the window active before the saver is not active again"

# 2. A key ends it too, and the same window comes back.
xdotool windowactivate --sync "$other"
expect_active "$other" "the other window could not be activated"
start_saver /s
expect_picture 640x480+0+0 20000 "no picture under a window manager"
sleep 0.5
xdotool key space
expect_exit "a key"
expect_active "$other" "the window active before the saver is not active again"

# 3. The free-standing preview: 517x392 with its frame, closed by the
#    window manager's close request.
start_saver /p abc
pw=$(timeout 5 xdotool search --sync --onlyvisible --name '^PreviewForm$' | head -n1)
[ -n "$pw" ] || fail "no free-standing PreviewForm window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$pw")"
read -r fl fr ft fb < <(xprop -id "$pw" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ -n "$ft" ] && [ "$ft" -gt 0 ] || fail "the free-standing preview has no title bar"
outer_w=$((WIDTH + fl + fr)) outer_h=$((HEIGHT + ft + fb))
[ "$outer_w" = 517 ] && [ "$outer_h" = 392 ] || fail "outer size ${outer_w}x${outer_h}, want 517x392"
wmctrl -c PreviewForm
expect_exit "the window manager's close request"
echo "saver on a desktop: all checks passed"
