#!/bin/bash
# The full-screen saver under wine in a real X server: the picture over the
# whole screen, ended by the input its settings allow and not by other input; a password
# switched on without the system's password library asks nothing; the window
# that was in front before is in front again afterwards; another program's
# window taking the front ends it.
# usage: saver_fullscreen_test.sh <vorelsaver.scr> <wine prefix> <saver_host.exe>
set -u
scr=$1
prefix=$2
host=$3
. "$(dirname "$0")/wine_saver_lib.sh"

# 1. The 320x240 picture in the middle of the 640x480 screen, the rest
#    black; a key ends the saver when KeyboardPress is on.
settings KeyboardPress=1 MousePress=0 MouseMove=0 ShowCursor=0
start_saver /s
expect_picture 320x240+160+120 76000 "no picture in the middle of the screen"
[ "$(count_picture 640x120+0+0)" = 0 ] || fail "picture pixels above the picture"
win=$(xdotool search --name '^Screen Show$' | head -n1)
[ -n "$win" ] || fail "no window titled Screen Show"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] && [ "$X" = 0 ] && [ "$Y" = 0 ] ||
  fail "window at ${WIDTH}x${HEIGHT}+$X+$Y, not over the whole screen"
xdotool key space
expect_exit "a key with KeyboardPress on"

# 2. Keys do nothing with KeyboardPress off; a left click ends it with
#    MousePress on.
settings KeyboardPress=0 MousePress=1 MouseMove=0 ShowCursor=0
start_saver /s
expect_picture 320x240+160+120 76000 "no picture on screen"
xdotool key space
expect_alive "a key with KeyboardPress off"
xdotool mousemove 300 200 click 1
expect_exit "a click with MousePress on"

# 2b. With MouseMove on, a burst of pointer moves (more than the six that
#    are forgiven) ends it.
settings KeyboardPress=0 MousePress=0 MouseMove=1 ShowCursor=0
start_saver /s
expect_picture 320x240+160+120 76000 "no picture on screen"
for i in $(seq 12); do xdotool mousemove $((100 + i * 23)) $((80 + (i % 5) * 31)); done
expect_exit "twelve pointer moves with MouseMove on"

# 3. The user's password switch is on, but there is no PASSWORD.CPL (as on
#    the NT family): a key ends the saver without asking.
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /t REG_SZ /d 1 /f \
  >/dev/null 2>&1 || fail "cannot set the password switch"
settings KeyboardPress=1 MousePress=0 MouseMove=0 ShowCursor=0
start_saver /s
expect_picture 320x240+160+120 76000 "no picture with the password switch on"
xdotool key space
expect_exit "a key with the password switch on"
"$wine_run" reg delete 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /f >/dev/null 2>&1

# 4. Started from a window in front, the saver gives the front back to it
#    when it ends, although another window lies above that one by then.
settings KeyboardPress=1 MousePress=0 MouseMove=0 ShowCursor=0
"$wine_run" "$host" front "$(windows_path "$saver")" >"$work/host.log" 2>&1 &
saver_pid=$!
for _ in $(seq 50); do grep -q "saver in front" "$work/host.log" && break; sleep 0.2; done
expect_picture 320x240+160+120 76000 "no picture when started from a window"
xdotool key space
for _ in $(seq 50); do alive || break; sleep 0.1; done
alive && fail "the saver started from a window did not end on a key"
wait "$saver_pid"
rc=$?
saver_pid=
[ "$rc" = 0 ] || fail "started from a window: $(tr '\n' ' ' <"$work/host.log")"

# 5. With no input that ends it, another program's window taking the front
#    ends the saver all the same.
settings KeyboardPress=0 MousePress=0 MouseMove=0 ShowCursor=0
"$wine_run" "$host" steal "$(windows_path "$saver")" >"$work/host.log" 2>&1 ||
  fail "another window in front: $(tr '\n' ' ' <"$work/host.log")"

echo "OK"
