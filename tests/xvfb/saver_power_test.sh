#!/bin/bash
# The monitor still sleeps behind the full-screen saver: the saver holds the
# X server's own screen saver off (which holds DPMS off too) and forces the
# DPMS level when the server's timeouts call for it, from the idle time the
# real server reports. Xvfb has no DPMS extension, so a preloaded stand-in
# for the DPMS calls plays the server's part: its timeouts and enabled state
# come from FAKE_DPMS, the level it is forced to is logged. A key still ends
# the saver.
# usage: saver_power_test.sh <vorelsaver> <test_window> <fake_dpms.so>
set -u
saver_bin=$1
tw=$2
fake=$3
. "$(dirname "$0")/saver_lib.sh"

settings KeyboardPress=1 MousePress=0 MouseMove=0
export FAKE_DPMS_LEVEL="$work/level" FAKE_DPMS_LOG="$work/forced"
run() { # "standby suspend off enabled" seconds: a full-screen run for that long
  echo 0 >"$FAKE_DPMS_LEVEL"
  : >"$FAKE_DPMS_LOG"
  xdotool mousemove $((RANDOM % 300 + 10)) 20 # input: the idle time starts now
  started=$(date +%s%3N)
  FAKE_DPMS=$1 LD_PRELOAD=$fake start_saver /s
  expect_picture 640x480+0+0 20000 "no picture with DPMS '$1'"
  sleep "$2"
  alive || fail "the saver ended with DPMS '$1'"
}
forced() { awk '{print $1}' "$FAKE_DPMS_LOG" | paste -sd' '; }
# Milliseconds from the start of the run to the forced level N.
after() { awk -v n="$1" -v t0="$started" '$1 == n {print $2 - t0; exit}' "$FAKE_DPMS_LOG"; }

# 1. Off after 3 s: forced once, in time (the timer looks every second).
run "0 0 3 1" 5
[ "$(forced)" = 3 ] || fail "forced levels '$(forced)' for off after 3 s"
t=$(after 3)
[ "$t" -ge 2500 ] && [ "$t" -le 4900 ] || fail "off forced after $t ms, not after about 3 s"
# A key ends the saver as ever.
xdotool key space
expect_exit "a key after the monitor went off"
# 2. Standby after 2 s, then off after 4 s: each level once, in order.
run "2 0 4 1" 6
[ "$(forced)" = "1 3" ] || fail "forced levels '$(forced)' for standby 2 s, off 4 s"
stop_saver
# 3. DPMS disabled, or every timeout 0: nothing is forced.
for settings in "0 0 1 0" "0 0 0 1"; do
  run "$settings" 3
  [ -z "$(forced)" ] || fail "levels '$(forced)' forced with DPMS '$settings'"
  stop_saver
done
# 4. A hosted run leaves power saving to its host.
"$tw" window 200 150 Host >"$work/host.id" &
parent_pid=$!
for _ in $(seq 50); do [ -s "$work/host.id" ] && break; sleep 0.1; done
: >"$FAKE_DPMS_LOG"
XSCREENSAVER_WINDOW=$(cat "$work/host.id") FAKE_DPMS="0 0 1 1" LD_PRELOAD=$fake start_saver -root
sleep 3
[ -z "$(forced)" ] || fail "a hosted run forced '$(forced)'"
stop_saver
echo "saver power: DPMS levels forced on the server's schedule behind the show"
