#!/bin/bash
# The full-screen saver in a real X server, driven by real input: it shows a
# picture over the whole screen with the cursor hidden and ends exactly on
# the input that its settings allow, keeping the X server's own saver off.
# usage: saver_fullscreen_test.sh <vorelsaver> <test_window>
set -u
saver_bin=$1
tw=$2
. "$(dirname "$0")/saver_lib.sh"

# 1. A picture on screen shortly after start, over the whole screen, the
#    cursor hidden; a key ends the saver when KeyboardPress is on.
settings KeyboardPress=1 MousePress=0 MouseMove=0 ShowCursor=0
xdotool mousemove 320 240
start_saver /s
expect_picture 640x480+0+0 20000 "no picture within 5 s of the start"
win=$(xdotool search --name '^Screen Show$' | head -n1)
[ -n "$win" ] || fail "no window titled Screen Show"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] && [ "$X" = 0 ] && [ "$Y" = 0 ] ||
  fail "window at ${WIDTH}x${HEIGHT}+$X+$Y, not over the whole screen"
[ "$("$tw" cursor)" = hidden ] || fail "cursor shown with ShowCursor off"
xdotool key space
expect_exit "a key with KeyboardPress on"
[ "$("$tw" cursor)" = visible ] || fail "cursor still hidden after the saver ended"

# 2. With every exit condition off no input ends it; SIGTERM closes it.
settings KeyboardPress=0 MousePress=0 MouseMove=0 ShowCursor=0
start_full_screen
xdotool key space
xdotool key Escape
xdotool click 1
xdotool click 3
move_pointer 12
expect_alive "input with every exit condition off"
stop_saver

# 3. A left click ends it with MousePress on, as does a right click; the
#    middle button does not.
for button in 1 3; do
  settings KeyboardPress=0 MousePress=1 MouseMove=0 ShowCursor=0
  start_full_screen
  xdotool click 2
  expect_alive "a middle click"
  xdotool click "$button"
  expect_exit "button $button with MousePress on"
done

# 4. With MouseMove on six quick moves do nothing and the seventh ends it.
#    The grace is rearmed every 2 s, so a burst that a rearm splits is tried
#    again after the next one. The moves start after the first rearm, which
#    forgives the motion that the window's appearance under the pointer makes.
settings KeyboardPress=0 MousePress=0 MouseMove=1 ShowCursor=0
start_full_screen
sleep 2.1
for attempt in 1 2 3; do
  move_pointer 6
  expect_alive "six mouse moves"
  xdotool mousemove 600 20
  for _ in $(seq 10); do alive || break; sleep 0.1; done
  alive || break
  sleep 2.1
done
expect_exit "a seventh mouse move"

# 5. With ShowCursor on the cursor stays and neither moves nor clicks end
#    the saver; a key still does.
settings KeyboardPress=1 MousePress=1 MouseMove=1 ShowCursor=1
start_full_screen
[ "$("$tw" cursor)" = visible ] || fail "cursor hidden with ShowCursor on"
move_pointer 12
xdotool click 1
xdotool click 3
expect_alive "moves and clicks with ShowCursor on"
xdotool key Return
expect_exit "a key with ShowCursor on"

# 6. Named pipes named like pictures and songs never stall the show: it
#    passes over them (each reported as not a file), the song's failure ends
#    only the music, and a key ends the saver. A settings file that is a
#    pipe reads as the defaults.
pipes="$work/pipes"
mkdir -p "$pipes"
for name in x.gif x.jpg x.png x.bmp x.mp3 x.wav x.mid; do mkfifo "$pipes/$name"; done
export SDL_AUDIODRIVER=dummy VORELSAVER_DEBUG=1
for song in x.mp3 x.wav x.mid; do
  {
    printf '[Set]\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nPlayMusic=1\nLoopMusic=1\n'
    printf 'KeyboardPress=1\nMousePress=0\nMouseMove=0\n[Pictures]\n'
    printf '%s=1\n' "$work/saver/pics/" "$pipes/x.gif" "$pipes/x.jpg" "$pipes/x.png" "$pipes/x.bmp"
    printf '[Music]\n%s=1\n' "$pipes/$song"
  } >"$saver.002"
  start_full_screen
  for _ in $(seq 100); do
    [ "$(grep -c ': not a file' "$work/saver.log")" -ge 5 ] && break
    sleep 0.1
  done
  for name in x.gif x.jpg x.png x.bmp "$song"; do
    grep -q "$pipes/$name: not a file" "$work/saver.log" || fail "$name never had its turn"
  done
  expect_picture 640x480+0+0 20000 "no picture after the pipes' turn"
  xdotool key space
  expect_exit "a key after the pipes' turn with $song"
done
unset SDL_AUDIODRIVER VORELSAVER_DEBUG
rm "$saver.002"
mkfifo "$saver.002"
start_saver /s
# No pictures to wait for: wait for the window, then give it time to take
# the keyboard.
for _ in $(seq 50); do
  xdotool search --name '^Screen Show$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
expect_alive "a settings file that is a pipe"
xdotool key space
expect_exit "a key with a settings file that is a pipe"
rm "$saver.002"

# 7. While it runs, the X server's own screen saver stays off; once it has
#    ended, the server blanks the screen again when idle.
settings KeyboardPress=1 MousePress=0 MouseMove=0 ShowCursor=0
"$tw" window 200 100 White >/dev/null &
parent_pid=$!
start_full_screen
"$tw" blank-after 1
sleep 2.5
shoot
[ "$(count_picture 640x480+0+0)" -ge 20000 ] || fail "the X server blanked the screen over the saver"
xdotool key space
expect_exit "a key"
sleep 2.5
shoot
[ "$(count_white 200x100+40+40)" = 0 ] || fail "the X server's screen saver did not come back"
"$tw" blank-after 0
echo "saver full screen: all checks passed"
