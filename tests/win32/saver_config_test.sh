#!/bin/bash
# The settings dialog of the saver itself under wine: "/c" opens the window
# "Setting" on the screen over the saver's settings file; changes reach the
# file when Enter presses OK, and Cancel leaves the file as it was. The
# controls are worked by dialog_driver.exe, a process of its own, through the
# dialog's windows (clicks as BM_CLICK, Enter as a posted key).
# usage: saver_config_test.sh <vorelsaver.scr> <wine prefix> <dialog_driver.exe>
set -u
scr=$1
prefix=$2
driver=$3
. "$(dirname "$0")/wine_saver_lib.sh"
file="$work/saver/Test Saver.002"

# Opens the dialog and waits until it is on the screen with its buttons drawn.
open_dialog() {
  start_saver /c
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Setting$' | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window titled Setting on the screen"
  # Wine draws the frame itself: the 412x304 client area is centred across
  # and sits at the bottom of the frame's X window.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local border=$(((WIDTH - 412) / 2))
  local ok=73x25+$((X + border + 244))+$((Y + HEIGHT - 304 - border + 272))
  for _ in $(seq 50); do
    shoot
    [ "$(convert "$work/shot.png" -crop "$ok" +repage \
      -format '%[fx:round(100*standard_deviation)]' info:)" != 0 ] && return 0
    sleep 0.1
  done
  fail "the dialog's OK button never showed"
}
drive() { "$wine_run" "$driver" "$@" >"$work/driver.log" 2>&1 || fail "driver: $(cat "$work/driver.log")"; }
# The key=value line of the file.
value() { tr -d '\r' <"$file" | grep -m1 "^$1=" || true; }

# 1. A file with two values: "Stretch" and "Normalize" clicked, the interval
#    typed, Enter: every key is written, the changed ones with their new
#    values, the others at their defaults, CR LF kept.
printf '[Set]\r\nImageInterval=7\r\nRandomImage=1\r\n' >"$file"
open_dialog
drive click:StretchRadio click:NormalizeRadio text:IntervalEdit=12 enter
expect_exit "Enter in the dialog"
for expected in StetchImage=1 RandomImage=0 ImageInterval=12 EffectSpeed=3 KeyboardPress=1; do
  [ "$(value "${expected%%=*}")" = "$expected" ] ||
    fail "after OK the file has '$(value "${expected%%=*}")', not '$expected'"
done
[ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || fail "lines without CR LF after OK"

# 2. Changes, then Cancel: the file keeps its bytes.
cp "$file" "$work/before"
open_dialog
drive click:OriginalRadio text:IntervalEdit=30 click:Button1
expect_exit "Cancel in the dialog"
cmp -s "$file" "$work/before" || fail "Cancel changed the file"

echo "OK"
