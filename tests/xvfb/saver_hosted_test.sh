#!/bin/bash
# The saver hosted by a screen-saver program, as xscreensaver runs it: the
# full-screen show (caption included) inside the host's window at its size,
# following it when it is resized, deaf to input, ended by SIGTERM or by the
# window's end. VORELSAVER_STATS gets its statistics at the end. Outside a
# host, -root runs as /s; a bad window id is an error.
# usage: saver_hosted_test.sh <vorelsaver> <test_window>
set -u
saver_bin=$1
tw=$2
. "$(dirname "$0")/saver_lib.sh"

sox -n -r 22050 -c 1 "$work/saver/tune.wav" synth 30 sine 440 vol 0.1 2>/dev/null
# Every exit input on: the host owns the input, so none may end the show.
# A white caption in the top left corner.
cat >"$saver.002" <<INI
[Set]
ImageInterval=1
EffectSpeed=1
PlayMusic=1
KeyboardPress=1
MousePress=1
MouseMove=1
[Caption]
Position=1
IncludeFilename=0
IncludeAdditionalText=1
AddtionalText=HOSTED HOSTED
FontName=DejaVu Sans
FontSize=28
FontBold=1
[Pictures]
$work/saver/pics/=1
[Music]
$work/saver/tune.wav=1
INI

host_window() { # W H: a plain host window; sets host, host_area
  "$tw" window "$1" "$2" Host >"$work/host.id" &
  parent_pid=$!
  for _ in $(seq 50); do [ -s "$work/host.id" ] && break; sleep 0.1; done
  host=$(cat "$work/host.id")
  [ -n "$host" ] || fail "no host window"
  eval "$(xdotool getwindowgeometry --shell "$host")"
  host_area="${1}x${2}+$X+$Y"
}
child_size() { # the size of the host window's one child
  xwininfo -children -id "$host" | sed -n 's/.*"Screen Show": ()  \([0-9]*x[0-9]*\)+0+0.*/\1/p'
}
no_children() { # the saver runs no other process
  local kids
  kids=$(ps -o pid= --ppid "$saver_pid")
  [ -z "$kids" ] || fail "the saver has child processes: $kids"
}

# 1. XSCREENSAVER_WINDOW and -root, as xscreensaver starts its programs: the
#    show fills the 400x300 host window, the caption is on, input does not
#    end it, SIGTERM does (status 0, no process left behind).
host_window 400 300
XSCREENSAVER_WINDOW=$(printf '0x%x' "$host") VORELSAVER_STATS="$work/stats.txt" start_saver -root
expect_picture "$host_area" 20000 "no picture in the host's window"
[ "$(child_size)" = 400x300 ] || fail "the show is $(child_size) in a 400x300 host window"
[ "$(count_white "$host_area")" -ge 150 ] || fail "no caption in the host's window"
[ "$(count_white "$host_area")" = 0 ] && fail "the host's white shows"
xdotool mousemove $((X + 100)) $((Y + 100))
move_pointer 10
xdotool mousemove $((X + 100)) $((Y + 100)) click 1 key space key Escape
expect_alive "input while hosted"
[ "$("$tw" cursor)" = hidden ] || fail "the cursor is shown over the hosted show"
# 2. The host window grows and shrinks; the show follows.
for size in "560 420" "240 180"; do
  read -r w h <<<"$size"
  xdotool windowsize "$host" "$w" "$h"
  for _ in $(seq 30); do [ "$(child_size)" = "${w}x$h" ] && break; sleep 0.1; done
  [ "$(child_size)" = "${w}x$h" ] || fail "the show is $(child_size) after a resize to ${w}x$h"
  expect_picture "${w}x$h+$X+$Y" $((w * h / 6)) "no picture after a resize to ${w}x$h"
done
shoot
[ "$(count_white "240x180+$X+$Y")" -lt $((240 * 180 / 3)) ] || fail "the host's white shows after a resize"
no_children
stop_saver
# The frame statistics, written at the end: the window's last size and the
# transitions that ran, each with its frames.
head -n1 "$work/stats.txt" | grep -q '^screen=240x180 frame_copy_ms=[0-9.]* transitions=[1-9]' ||
  fail "statistics header: $(head -n1 "$work/stats.txt")"
grep -q '^style=[0-9]* reverse=[01] delay_ms=1 frames=[1-9][0-9]* late=[0-9]* compose_ms=' \
  "$work/stats.txt" || fail "no transition in the statistics: $(cat "$work/stats.txt")"

# 3. -window-id in hexadecimal and in decimal, without the variable; the
#    host's end ends the show.
for id in "$(printf '0x%x' "$host")" "$host"; do
  xdotool windowsize "$host" 400 300
  start_saver -window-id "$id"
  expect_picture "$host_area" 20000 "no picture with -window-id $id"
  [ "$(child_size)" = 400x300 ] || fail "the show is $(child_size) with -window-id $id"
  [ "$id" = "$host" ] || stop_saver
done
kill "$parent_pid"
wait "$parent_pid" 2>/dev/null
parent_pid=
expect_exit "the host's window went away"

# 4. -root alone, as from a terminal with no host: a full-screen run of its
#    own, which a key ends as under /s (KeyboardPress is on).
start_saver -root
expect_picture 640x480+0+0 30000 "no picture with -root alone"
xdotool key space
expect_exit "a key with -root alone"

# 5. A window id that names no window: a message and status 1; one that does
#    not read, or none: a message quoting it and status 2, no window.
"$saver" -window-id 0x7ffff1 >"$work/saver.log" 2>&1
rc=$?
[ "$rc" = 1 ] && grep -q "no window" "$work/saver.log" || fail "status $rc for a missing host window"
for args in "-window-id|0x12G" "-root|-window-id|nonsense" "-window-id"; do
  IFS='|' read -r -a argv <<<"$args"
  XSCREENSAVER_WINDOW=0x99 timeout 10 "$saver" "${argv[@]}" >"$work/saver.log" 2>&1
  rc=$?
  id=${argv[-1]}
  [ "$rc" = 2 ] || fail "status $rc for '$args'"
  if [ "$id" = -window-id ]; then
    grep -q "needs a window id" "$work/saver.log" || fail "no message for a missing id"
  else
    grep -qF "bad window id '$id'" "$work/saver.log" || fail "no message quoting '$id'"
  fi
done
xwininfo -root -children | grep -q '"Screen Show"' && fail "a show window is left"
echo "saver hosted: all checks passed"
