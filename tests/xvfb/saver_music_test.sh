#!/bin/bash
# One music stream per saver: xscreensaver starts a saver per monitor, and
# only the first process takes the saver's music lock in $XDG_RUNTIME_DIR;
# the lock goes with its holder however it ends (SIGKILL too). The host's
# small settings preview (-window-id) plays none.
# usage: saver_music_test.sh <vorelsaver> <test_window>
set -u
saver_bin=$1
tw=$2
. "$(dirname "$0")/saver_lib.sh"

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
sox -n -r 22050 -c 1 "$work/saver/tune.wav" synth 30 sine 440 vol 0.1 2>/dev/null
printf '[Set]\nImageInterval=1\nPlayMusic=1\nKeyboardPress=0\nMousePress=0\nMouseMove=0\n[Pictures]\n%s/=1\n[Music]\n%s=1\n' \
  "$work/saver/pics" "$work/saver/tune.wav" >"$saver.002"
held() { # the saver's lock file is held by some process
  local f
  f=$(ls "$XDG_RUNTIME_DIR"/vorelsaver-music-*.lock 2>/dev/null | head -n1)
  [ -n "$f" ] && ! flock -n "$f" true
}

# 1. The first saver takes the lock.
VORELSAVER_DEBUG=1 start_saver /s
expect_picture 640x480+0+0 20000 "no picture from the first saver"
for _ in $(seq 100); do held && break; sleep 0.1; done
held || fail "the first saver holds no music lock"
first=$saver_pid
# 2. A second process of the same saver (the next monitor) plays nothing.
VORELSAVER_DEBUG=1 "$saver" /s >"$work/second.log" 2>&1 &
second=$!
for _ in $(seq 100); do grep -q "StartMusic" "$work/second.log" && break; sleep 0.1; done
grep -q "another process of this saver plays the music" "$work/second.log" ||
  fail "the second saver did not leave the music: $(cat "$work/second.log")"
kill -TERM "$second"
wait "$second"
# 3. The holder killed outright: the lock is free at once.
kill -KILL "$first"
wait "$first" 2>/dev/null
saver_pid=
held && fail "the lock outlived its killed holder"
# 4. The host's preview (-window-id) takes no lock and plays nothing.
"$tw" window 200 150 Preview >"$work/host.id" &
parent_pid=$!
for _ in $(seq 50); do [ -s "$work/host.id" ] && break; sleep 0.1; done
host=$(cat "$work/host.id")
[ -n "$host" ] || fail "no preview host window"
VORELSAVER_DEBUG=1 start_saver -window-id "$host"
sleep 2
alive || fail "the preview run ended"
held && fail "the -window-id preview took the music lock"
grep -q "PlaySong\|StartMusic" "$work/saver.log" && fail "the preview tried music: $(cat "$work/saver.log")"
stop_saver
# 5. A host's own run (-root with XSCREENSAVER_WINDOW) plays: it takes the lock.
eval "$(xdotool getwindowgeometry --shell "$host")"
XSCREENSAVER_WINDOW=$host start_saver -root
expect_picture "200x150+$X+$Y" 5000 "no picture in the host's window"
for _ in $(seq 100); do held && break; sleep 0.1; done
held || fail "the hosted run holds no music lock"
stop_saver
# 6. ALSA's own error lines (no sound card here) stay off standard error
#    unless VORELSAVER_DEBUG=1 asks for every failure.
kill "$parent_pid"
wait "$parent_pid" 2>/dev/null
parent_pid=
start_saver /s
sleep 2
stop_saver
grep -q "ALSA lib" "$work/saver.log" && fail "ALSA wrote to stderr: $(head -3 "$work/saver.log")"
VORELSAVER_DEBUG=1 start_saver /s
sleep 2
stop_saver
grep -q "ALSA lib" "$work/saver.log" && echo "(ALSA's lines shown with VORELSAVER_DEBUG=1)"
echo "saver music: one lock per saver, released on SIGKILL, none for the preview, ALSA quiet"
