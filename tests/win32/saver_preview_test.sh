#!/bin/bash
# The preview under wine: a host program in a process of its own passes a
# 152x112 area to "/p"; the saver's window there is a borderless child that
# covers it, and the saver ends when the host's window goes. (Wine does not
# show a child's drawing across processes, so the drawing is checked in one
# process by test_win32.) "/c:<window>" opens the settings owned by that
# window.
# usage: saver_preview_test.sh <vorelsaver.scr> <wine prefix> <saver_host.exe>
set -u
scr=$1
prefix=$2
host=$3
. "$(dirname "$0")/wine_saver_lib.sh"

settings
"$wine_run" "$host" preview "$(windows_path "$saver")" >"$work/host.log" 2>&1
rc=$?
cat "$work/host.log"
[ "$rc" = 0 ] || fail "the preview host reported a fault (status $rc)"

# The password change with a window: the call reaches the system's MPR.DLL
# with the provider "SCRSAVE" and the window (wine's MPR.DLL notes the call);
# without a readable window nothing is called.
WINEDEBUG=fixme+mpr "$wine_run" "$saver" /a 1234 >"$work/saver.log" 2>&1 ||
  fail "/a 1234 did not end with 0"
grep -q 'PwdChangePasswordA "SCRSAVE" 0*4D2 ' "$work/saver.log" ||
  fail "/a 1234 did not call PwdChangePasswordA for SCRSAVE and window 1234"
WINEDEBUG=fixme+mpr "$wine_run" "$saver" /a abc >"$work/saver.log" 2>&1 ||
  fail "/a abc did not end with 0"
grep -q PwdChangePasswordA "$work/saver.log" && fail "/a abc called PwdChangePasswordA"
# "/c:<window>" as the screen-saver settings start it: the dialog belongs to
# that window.
"$wine_run" "$host" config "$(windows_path "$saver")" >"$work/host.log" 2>&1
rc=$?
cat "$work/host.log"
[ "$rc" = 0 ] || fail "the settings' owner reported a fault (status $rc)"
echo "OK"
