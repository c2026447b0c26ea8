#!/bin/bash
# The monitor still sleeps behind the full-screen saver: the saver holds the
# X server's own screen saver off, and forces the DPMS level when the
# server's DPMS timeouts call for it (Xvfb has the DPMS extension; `xset q`
# tells its level). A key wakes the monitor and ends the saver; with DPMS
# disabled the monitor stays on.
# usage: saver_power_test.sh <vorelsaver> <test_window>
set -u
saver_bin=$1
tw=$2
. "$(dirname "$0")/saver_lib.sh"

monitor() { xset q | sed -n 's/^ *Monitor is \([A-Za-z ]*\)$/\1/p'; }
xset q | grep -q "DPMS is" || fail "this X server has no DPMS"
settings KeyboardPress=1 MousePress=0 MouseMove=0
# 1. Off after 3 s of idle time: on at first, off within a few seconds.
xset dpms 0 0 3
xset +dpms
start_full_screen
[ "$(monitor)" = On ] || fail "the monitor is '$(monitor)' right after the start"
for _ in $(seq 60); do [ "$(monitor)" = Off ] && break; sleep 0.1; done
[ "$(monitor)" = Off ] || fail "the monitor is '$(monitor)' 6 s after its 3 s timeout"
alive || fail "the saver ended when the monitor went off"
# 2. A key wakes it and ends the saver.
xdotool key space
expect_exit "a key while the monitor was off"
[ "$(monitor)" = On ] || fail "the monitor is '$(monitor)' after a key"
# 3. Standby first where the settings say so.
xset dpms 2 0 60
start_full_screen
for _ in $(seq 50); do [ "$(monitor)" = Standby ] && break; sleep 0.1; done
[ "$(monitor)" = Standby ] || fail "the monitor is '$(monitor)', not in standby after 2 s"
stop_saver
# 4. DPMS disabled: the monitor stays on.
xset dpms 0 0 1
xset -dpms
xdotool mousemove 10 10
start_full_screen
sleep 3
[ "$(xset q | grep -c 'DPMS is Disabled')" = 1 ] || fail "DPMS not disabled"
xset q | grep -q "Monitor is Off" && fail "the monitor went off with DPMS disabled"
stop_saver
echo "saver power: the monitor sleeps on the server's schedule behind the show"
