#!/bin/bash
# Under wine: a saver made with `vorelsaver-tool.exe new` and no pictures gets
# a folder, two songs and five disabled transitions through its settings
# dialog alone, then shows those pictures, plays those songs and never those
# transitions (`run --log`). dialog_driver.exe works the dialog from a
# process of its own: the folder and the songs are dropped on their pages as
# Explorer drops them (WM_DROPFILES), the pages are changed with Ctrl+Tab and
# the transitions unticked with the arrow keys and Space (keyboard input).
# The system's file dialogs are not driven.
# usage: saver_pages_test.sh <vorelsaver.scr> <wine prefix> <dialog_driver.exe> <vorelsaver-tool.exe>
set -u
scr=$1
prefix=$2
driver=$3
tool=$4
. "$(dirname "$0")/wine_saver_lib.sh"

mkdir -p "$work/pics" "$work/music" "$work/made"
for c in red green blue; do convert -size 64x48 "xc:$c" "$work/pics/$c.jpg"; done
sox -n -r 8000 -c 1 "$work/music/one.wav" synth 0.5 sine 440 2>/dev/null
sox -n -r 8000 -c 1 "$work/music/two.wav" synth 0.5 sine 660 2>/dev/null
# The tool finds the saver beside itself.
cp "$tool" "$work/made/vorelsaver-tool.exe"
cp "$scr" "$work/made/vorelsaver.scr"
"$wine_run" "$work/made/vorelsaver-tool.exe" new Fresh --dir "$(windows_path "$work/made")" \
  >"$work/new.log" 2>&1 || fail "new: $(cat "$work/new.log")"
grep -q "Fresh.scr\"* /c" "$work/new.log" || fail "new does not say NAME /c: $(cat "$work/new.log")"
settings="$work/made/Fresh.002"

"$wine_run" "$work/made/Fresh.scr" /c >"$work/saver.log" 2>&1 &
saver_pid=$!
drive() { "$wine_run" "$driver" "$@" >"$work/driver.log" 2>&1 || fail "driver: $(cat "$work/driver.log")"; }
# It opens on Pictures, where the folder is dropped; Ctrl+Tab goes on to
# Music, then Transitions, where the first five styles are unticked.
drive focus:PictureList "drop:PicturesSheet=$(windows_path "$work/pics")" \
  keys:ctrl+tab \
  "drop:MusicSheet=$(windows_path "$work/music/one.wav")|$(windows_path "$work/music/two.wav")" \
  keys:ctrl+tab focus:TransitionList keys:home,space,down,space,down,space,down,space,down,space
sleep 1
# VS_SHOT_DIR keeps a screenshot of the pages for a look.
if [ -n "${VS_SHOT_DIR:-}" ]; then
  shoot
  cp "$work/shot.png" "$VS_SHOT_DIR/saver_pages_transitions.png"
  drive keys:ctrl+pgup,ctrl+pgup
  sleep 0.5
  shoot
  cp "$work/shot.png" "$VS_SHOT_DIR/saver_pages_pictures.png"
fi
drive click:_BtnOK
expect_exit "OK"

line() { tr -d '\r' <"$settings" | grep -qxF "$1" || fail "the file lacks '$1': $(cat "$settings")"; }
line "$(windows_path "$work/pics")\\=1"
line "$(windows_path "$work/music/one.wav")=1"
line "$(windows_path "$work/music/two.wav")=1"
for k in 3 6 9 12 15; do line "$k=0"; done
[ "$(tr -d '\r' <"$settings" | sed -n '/^\[Transitions\]/,/^\[/p' | grep -c '=0$')" = 5 ] ||
  fail "[Transitions] does not hold exactly five disabled styles: $(cat "$settings")"
line "PlayMusic=1"

"$wine_run" "$work/made/vorelsaver-tool.exe" run "$(windows_path "$work/made/Fresh.scr")" \
  --mode s --screen 320x240 --seconds 40 --seed 7 --log "$(windows_path "$work/run.log")" \
  >"$work/run.out" 2>&1 || fail "run: $(cat "$work/run.out")"
grep -Eq '"event": "picture", "path": "[^"]*pics\\\\(red|green|blue)\.jpg"' "$work/run.log" ||
  fail "the show took no picture of the folder: $(head -c 2000 "$work/run.log")"
grep -Eq '"event": "song", "path": "[^"]*music\\\\(one|two)\.wav"' "$work/run.log" ||
  fail "the show played no song of the list: $(head -c 2000 "$work/run.log")"
grep -q '"event": "transition"' "$work/run.log" || fail "the show ran no transition"
grep -E '"event": "transition", "style": [1-5],' "$work/run.log" &&
  fail "the show ran a disabled transition"
echo "OK"
