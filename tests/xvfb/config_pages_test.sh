#!/bin/bash
# A saver made with `new` and no pictures gets a folder, two songs and five
# disabled transitions through its settings dialog alone, then shows those
# pictures, plays those songs and never those transitions. A second dialog
# that only changes an option leaves the list sections byte for byte.
# usage: config_pages_test.sh <config_dialog_host> <vorelsaver-tool>
set -u
host=$1
tool=$2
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
  import -window root "${TMPDIR:-/tmp}/config_pages_failure.png" 2>/dev/null &&
    echo "last screenshot: ${TMPDIR:-/tmp}/config_pages_failure.png" >&2
  exit 1
}

. "$(dirname "$0")/../common/xvfb_server.sh"
start_xvfb 800x600
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$work/pics" "$work/music"
for c in red green blue; do convert -size 64x48 "xc:$c" "$work/pics/$c.jpg"; done
sox -n -r 8000 -c 1 "$work/music/one.wav" synth 0.5 sine 440 2>/dev/null
sox -n -r 8000 -c 1 "$work/music/two.wav" synth 0.5 sine 660 2>/dev/null

# 1. `new` without --pictures says where the pictures are chosen.
"$tool" new Fresh --dir "$work/saver" >"$work/new.log" || fail "new failed"
grep -q "Fresh' /c" "$work/new.log" || { cat "$work/new.log" >&2; fail "new does not say NAME /c"; }
settings="$work/saver/Fresh.002"

# Window-relative spots, from the layout: a page starts at (9, 81).
tab_music="131 70"
tab_transitions="181 70"
add_folder="331 182"
add_songs="331 99"
ok_button="280 284"
first_tick="30 98"  # the first row's tick on a list; rows are 19 pixels apart

start_dialog() { # saver path
  "$host" "$1" >"$work/host.log" 2>&1 &
  host_pid=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Setting$' | head -n1)
  [ -n "$win" ] || fail "no window titled Setting"
  xdotool windowfocus --sync "$win"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  win_x=$X win_y=$Y
  sleep 0.5
}
click() { # x y, relative to the dialog
  xdotool mousemove $((win_x + $1)) $((win_y + $2)) click 1
  sleep 0.4
}
# Types a path into the file chooser named $1 and takes it.
choose() { # title path
  local chooser
  chooser=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$chooser" ] || fail "no chooser titled $1"
  xdotool windowmove "$chooser" 0 0 windowsize "$chooser" 780 560
  xdotool windowfocus --sync "$chooser"
  xdotool key ctrl+l
  sleep 0.3
  xdotool type --delay 10 "$2"
  sleep 0.3
  xdotool key Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$1\$" >/dev/null || break; sleep 0.1; done
  xdotool search --onlyvisible --name "^$1\$" >/dev/null && fail "chooser $1 still open"
  xdotool windowfocus --sync "$win"
  sleep 0.4
}
wait_host_exit() {
  for _ in $(seq 50); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$host_pid" 2>/dev/null && fail "dialog still open after $1"
  wait "$host_pid" || fail "host failed after $1"
  host_pid=
}
expect_key() { # file line
  grep -qxF "$2" "$1" || { cat "$1" >&2; fail "$1 lacks $2"; }
}

# 2. The dialog opens on Pictures (its Add folder button answers), and the
#    pages take a folder, two songs and five unticked transitions.
start_dialog "$work/saver/Fresh"
click $add_folder
choose "Add folder" "$work/pics/"
click $tab_music
click $add_songs
choose "Add songs" "$work/music/one.wav"
click $add_songs
choose "Add songs" "$work/music/two.wav"
click $tab_transitions
read -r tx ty <<<"$first_tick"
for i in 0 1 2 3 4; do click "$tx" $((ty + 19 * i)); done
import -window root "$work/pages.png"
click $ok_button
wait_host_exit OK
expect_key "$settings" "$work/pics/=1"
expect_key "$settings" "$work/music/one.wav=1"
expect_key "$settings" "$work/music/two.wav=1"
for k in 3 6 9 12 15; do expect_key "$settings" "$k=0"; done
[ "$(sed -n '/^\[Transitions\]/,/^\[/p' "$settings" | grep -c '=0$')" = 5 ] ||
  fail "[Transitions] does not hold exactly five disabled styles"
expect_key "$settings" "PlayMusic=1"

# 3. The show takes them: those pictures, those songs, never those styles.
"$tool" run "$work/saver/Fresh" --mode s --screen 320x240 --seconds 40 --seed 7 \
  --log "$work/run.log" >/dev/null 2>&1 || fail "run failed"
grep -q "\"event\": \"picture\", \"path\": \"$work/pics/" "$work/run.log" ||
  fail "the show took no picture of the folder"
grep -q "\"event\": \"song\", \"path\": \"$work/music/" "$work/run.log" ||
  fail "the show played no song of the list"
grep -q '"event": "transition"' "$work/run.log" || fail "the show ran no transition"
grep -E '"event": "transition", "style": [1-5],' "$work/run.log" &&
  fail "the show ran a disabled transition"

# 4. A dialog that changes only an option keeps the list sections byte for byte.
sections() { sed -n '/^\[\(Pictures\|Music\|Transitions\)\]/,/^\[Set\]\|^\[Caption\]/p' "$1"; }
sections "$settings" >"$work/before"
start_dialog "$work/saver/Fresh"
click 38 70  # Options
click 330 128  # Stretch
click $ok_button
wait_host_exit "OK on Options"
expect_key "$settings" "StetchImage=1"
sections "$settings" >"$work/after"
cmp -s "$work/before" "$work/after" || { diff "$work/before" "$work/after" >&2; fail "untouched sections changed"; }
echo "config pages: all checks passed"
