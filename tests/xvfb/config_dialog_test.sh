#!/bin/bash
# The settings dialog in a real X server: it opens titled "Setting" on the
# "Options" page, reacts to clicks, writes the settings file on OK, keeps
# nothing on Cancel, takes Enter for OK, and stays open with a message when the write is refused.
# usage: config_dialog_test.sh <config_dialog_host>
set -u
host=$1
work=$(mktemp -d)
xvfb_pid=
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/host.log" ] && cat "$work/host.log" >&2
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/config_dialog_failure.png" &&
    echo "last screenshot: ${TMPDIR:-/tmp}/config_dialog_failure.png" >&2
  exit 1
}

# Our own server on a free display number.
. "$(dirname "$0")/../common/xvfb_server.sh"
start_xvfb 800x600

# The builder's folder comes from the emulated registry.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/vorelsaver" "$work/builder" "$work/saver"
printf '[Software\\Brontal\\VorelPro]\n@=%s\n' "$work/builder" >"$XDG_CONFIG_HOME/vorelsaver/registry.ini"
printf 'Read me first.\r\n' >"$work/builder/readme.txt"

# Window-relative spots, from the layout: the notebook's page starts about
# (9, 81) into the window; the regions below leave room for theme slack.
swatch_region="70x30+125+105"  # the colour box on "Options"
alert_region="100x150+285+90"  # the alert label on "Exit Conditions"
tab_options="38 70"
tab_exit="254 70"
keyboard_check="70 169"
stretch_radio="330 128"
ok_button="280 284"
cancel_button="360 284"

start_dialog() { # saver path
  "$host" "$1" >"$work/host.log" 2>&1 &
  host_pid=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Setting$' | head -n1)
  [ -n "$win" ] || fail "no window titled Setting"
  xdotool windowfocus --sync "$win"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  win_x=$X win_y=$Y
  [ "$WIDTH" = 412 ] && [ "$HEIGHT" = 304 ] || fail "client area ${WIDTH}x${HEIGHT}, want 412x304"
  sleep 0.5
}
click() { # x y, relative to the dialog
  xdotool mousemove $((win_x + $1)) $((win_y + $2)) click 1
  sleep 0.4
}
shoot() { import -window root "$work/shot.png" || fail "no screenshot"; }
red_pixels() { # WxH+X+Y relative to the dialog
  local w=${1%%x*} rest=${1#*x}
  local h=${rest%%+*} rest2=${rest#*+}
  local x=${rest2%%+*} y=${rest2#*+}
  convert "$work/shot.png" -crop "${w}x${h}+$((win_x + x))+$((win_y + y))" +repage \
    -fx "r > 0.8 && g < 0.3 && b < 0.3" -format "%[fx:round(mean*w*h)]" info:
}
# Waits (up to 5 s, for a loaded machine) until the count of red pixels in a
# region passes a test: expect_red REGION -ge|-eq N MESSAGE
expect_red() {
  local n
  for _ in $(seq 25); do
    shoot
    n=$(red_pixels "$1")
    [ "$n" "$2" "$3" ] && return 0
    sleep 0.2
  done
  fail "$4 ($n red pixels)"
}
wait_host_exit() {
  for _ in $(seq 50); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$host_pid" 2>/dev/null && fail "dialog still open after $1"
  wait "$host_pid"
  local rc=$?
  host_pid=
  [ "$rc" = 0 ] || fail "host ended with $rc after $1"
}
expect_key() { # file key=value
  grep -qx "$2" "$1" || { cat "$1" >&2; fail "$1 lacks $2"; }
}

# 1. OK: opens on "Options", the exit rule shows on its page, clicks count,
#    and the written file holds the dialog's values.
settings="$work/saver/My Saver.002"
printf '[Set]\nBackgroundColor=255\nImageInterval=7\nPlayMusic=1\nMouseMove=0\nMousePress=0\nKeyboardPress=0\nAuthor=Ann\n[Caption]\nPosition=2\nAddtionalText=hello\n[Pictures]\n1=a.jpg\n' >"$settings"
start_dialog "$work/saver/My Saver.scr"
xprop -id "$win" WM_NAME | grep -q '= "Setting"$' || fail "WM_NAME is not Setting"
expect_red "$swatch_region" -ge 40 "does not open on Options (no red colour box)"
click $tab_exit
expect_red "$swatch_region" -eq 0 "Exit Conditions page not shown"
expect_red "$alert_region" -ge 100 "alert hidden with no exit condition"
click $keyboard_check
expect_red "$alert_region" -eq 0 "alert still shown with the keyboard condition"
click $tab_options
click $stretch_radio
click $ok_button
wait_host_exit OK
expect_key "$settings" "StetchImage=1"
expect_key "$settings" "RandomImage=1"
expect_key "$settings" "KeyboardPress=1"
expect_key "$settings" "MouseMove=0"
expect_key "$settings" "PlayMusic=0"
expect_key "$settings" "ImageInterval=7"
expect_key "$settings" "BackgroundColor=255"
expect_key "$settings" "ForceHide=0"
expect_key "$settings" "AddtionalText=hello"
expect_key "$settings" "Author=Ann"
expect_key "$settings" "1=a.jpg"

# 2. Cancel writes nothing.
cp "$settings" "$work/before"
start_dialog "$work/saver/My Saver.scr"
click $stretch_radio
click $cancel_button
wait_host_exit Cancel
cmp -s "$settings" "$work/before" || fail "Cancel changed the settings file"

# 3. Enter is OK, and OK creates a missing settings file.
rm "$settings"
start_dialog "$work/saver/My Saver.scr"
xdotool key Return
wait_host_exit Enter
[ -f "$settings" ] || fail "Enter did not write the settings file"
expect_key "$settings" "ImageInterval=3"
expect_key "$settings" "KeyboardPress=1"

# 4. A refused write: the message box appears, the dialog stays open. Even
#    root cannot create a file in /proc.
start_dialog "/proc/Locked.scr"
click $ok_button
box=$(timeout 5 xdotool search --sync --onlyvisible --name '^Locked$' | head -n1)
[ -n "$box" ] || fail "no message box after a refused write"
xdotool search --name '^Setting$' >/dev/null || fail "dialog closed after a refused write"
# Its text is readable on screen (it was once reported black there while a
# capture of the window alone showed it): in the screen's picture the box
# is mostly light, with dark text pixels in its upper part.
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$box")"
shoot
box_pixels() { # WxH+X+Y relative to the box, threshold, "light" or "dark"
  convert "$work/shot.png" -crop "$1" +repage -colorspace gray -threshold "$2" \
    $([ "$3" = dark ] && echo -negate) -format "%[fx:round(mean*w*h)]" info:
}
light=$(box_pixels "${WIDTH}x${HEIGHT}+$X+$Y" 80% light)
text=$(box_pixels "${WIDTH}x$((HEIGHT / 3))+$X+$Y" 40% dark)
[ "$light" -ge $((WIDTH * HEIGHT / 2)) ] && [ "$text" -ge 100 ] ||
  fail "the message box is not readable on screen ($light light pixels of $((WIDTH * HEIGHT)), $text text pixels)"
cp "$work/shot.png" "${TMPDIR:-/tmp}/config_dialog_message_box.png"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 50); do xdotool search --name '^Locked$' >/dev/null || break; sleep 0.1; done
xdotool search --name '^Locked$' >/dev/null && fail "message box did not close"
kill -0 "$host_pid" || fail "dialog ended with the message box"
click $cancel_button
wait_host_exit "Cancel after a refused write"
echo "config dialog: all checks passed"
