#!/usr/bin/env bash
# The run tool's contract, end to end: a settings file with three pictures in
# list order, each effect speed; the log must show the pictures in order, the
# frames per transition, the rest between transitions and the captions, and
# the frame files must match the frame events.
set -euo pipefail
tool=${1:?usage: run_tool_test.sh VORELSAVER_TOOL}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

convert -size 64x48 xc:'#ff0000' "$work/red.bmp"
convert -size 64x48 xc:'#00ff00' "$work/green.png"
convert -size 64x48 xc:'#0000ff' "$work/blue.gif"
: >"$work/show.scr"

settings() { # speed interval
  cat >"$work/show.002" <<INI
[Set]
RandomImage=0
ImageInterval=$2
EffectSpeed=$1
[Caption]
Position=4
IncludeFilename=1
FileExt=1
IncludeAdditionalText=1
AddtionalText=Trip-
[Pictures]
$work/red.bmp=1
$work/green.png=1
$work/blue.gif=1
INI
}

field() { # event field < log: the field's values, one a line
  grep "\"event\": \"$1\"" | sed -E "s/.*\"$2\": \"?([^,\"}]*)\"?.*/\1/"
}

steps=(0 10 6 4 2 1)
for speed in 1 2 3 4 5; do
  step=${steps[speed]}
  settings "$speed" 2
  rm -rf "$work/frames"
  "$tool" run "$work/show.scr" --mode s --screen 160x120 --seconds 16 --seed 5 \
    --log "$work/log" --frames "$work/frames"
  log=$work/log

  [ "$(field picture path <"$log" | head -n 4 | xargs -n1 basename | tr '\n' ' ')" = \
    "red.bmp green.png blue.gif red.bmp " ] || fail "speed $speed: picture order"
  [ "$(field caption text <"$log" | head -n 2 | tr '\n' ' ')" = "Trip-red.bmp Trip-green.png " ] ||
    fail "speed $speed: captions"
  [ "$(field transition t <"$log" | head -n 1)" = 100 ] || fail "speed $speed: first start"
  [ "$(field close t <"$log")" = 16000 ] || fail "speed $speed: close at the end"
  # A transition still running at the close is stopped by it.
  last=$(grep -E '"event": "(transition|complete)"' "$log" | tail -n 1)
  if [[ $last == *transition* ]]; then
    [[ $(tail -n 1 "$log") == *'"event": "stop"'* ]] || fail "speed $speed: no stop at the close"
  else
    [[ $(tail -n 1 "$log") == *'"event": "close"'* ]] || fail "speed $speed: close not last"
  fi

  # Frames per transition: ceil(100/step), plus the old-screen frame from the second on.
  want=$(((100 + step - 1) / step))
  counts=$(awk '/"event": "transition"/ {n = 0} /"event": "frame"/ {n++}
                /"event": "complete"/ {printf "%d ", n}' "$log")
  set -- $counts
  [ "$#" -ge 2 ] || fail "speed $speed: fewer than two transitions completed"
  [ "$1" = "$want" ] || fail "speed $speed: first transition has $1 frames, not $want"
  [ "$2" = "$((want + 1))" ] || fail "speed $speed: second transition has $2 frames"

  # Two seconds from each completion to the next start.
  gaps=$(awk -F'[:,]' '/"event": "complete"/ {c = $2} /"event": "transition"/ && c != "" {
                        printf "%d ", $2 - c}' "$log")
  for g in $gaps; do [ "$g" = 2000 ] || fail "speed $speed: rest of $g ms"; done

  frames=$(grep -c '"event": "frame"' "$log")
  [ "$(ls "$work/frames" | wc -l)" = "$frames" ] || fail "speed $speed: frame files"
  # The frame that completes the first transition shows red at the centre.
  [ "$(convert "$work/frames/frame-$(printf %06d "$want").png" -format '%[hex:p{80,60}]' info:)" = \
    FF0000 ] || fail "speed $speed: first picture not on screen"
done

# The preview has no caption; interval 0 keeps the first picture.
settings 1 0
"$tool" run "$work/show.scr" --mode p --screen 160x120 --seconds 20 --log "$work/log"
[ "$(grep -c '"event": "picture"' "$work/log")" = 1 ] || fail "interval 0: more than one picture"
! grep -q '"event": "caption"' "$work/log" || fail "preview: caption composed"

# A first picture that does not load: the show goes on to the next one, the
# log says where and why in an error event, VORELSAVER_DEBUG=1 writes the
# same to stderr, and without it nothing is written there.
printf '\x89PNG\r\n\x1a\nbroken' >"$work/broken.png"
cat >"$work/show.002" <<INI
[Set]
RandomImage=0
ImageInterval=1
[Pictures]
$work/broken.png=1
$work/red.bmp=1
INI
"$tool" run "$work/show.scr" --mode s --screen 160x120 --seconds 3 --log "$work/log" 2>"$work/err"
grep -q "^{\"t\": 100, \"event\": \"error\", \"where\": \"LoadPicture\", \"reason\": \"$work/broken.png: ." \
  "$work/log" || fail "no error event for the broken picture"
[ "$(grep -c '"event": "error"' "$work/log")" = 2 ] || fail "error events: not one per failed load"
[ "$(grep -c '"event": "complete"' "$work/log")" -ge 1 ] || fail "the show stopped at the broken picture"
[ ! -s "$work/err" ] || fail "stderr written without VORELSAVER_DEBUG: $(cat "$work/err")"
VORELSAVER_DEBUG=1 "$tool" run "$work/show.scr" --mode s --screen 160x120 --seconds 3 2>"$work/err"
grep -q "^vorelsaver: LoadPicture: $work/broken.png: ." "$work/err" ||
  fail "VORELSAVER_DEBUG=1: no report on stderr"
VORELSAVER_DEBUG=0 "$tool" run "$work/show.scr" --mode s --screen 160x120 --seconds 3 2>"$work/err"
[ ! -s "$work/err" ] || fail "stderr written with VORELSAVER_DEBUG=0"

# File names that are not UTF-8 (a Windows-1252 "é" here) and control
# characters still give a log whose every line parses, with the names as the
# saver reads them.
latin=$(printf 'caf\xe9\x01.png')
cp "$work/green.png" "$work/$latin"
printf '[Set]\nRandomImage=0\nImageInterval=1\n[Pictures]\n%s=1\n' "$work/$latin" >"$work/show.002"
"$tool" run "$work/show.scr" --mode s --screen 160x120 --seconds 3 --log "$work/log"
python3 - "$work/log" <<'PY' || fail "the log does not parse as JSON lines with the names read"
import json, sys
names = set()
for line in open(sys.argv[1], encoding="utf-8"):
    event = json.loads(line)
    names.update(event[k] for k in ("path", "reason") if k in event)
assert any(n.endswith("/caf\u00e9\u0001.png") for n in names), names
PY
# A caption with no font to draw it (fontconfig configured with none): one
# report, the show goes on; with fonts, none.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/fc</cachedir></fontconfig>\n' "$work" \
  >"$work/nofonts.conf"
settings 1 1
FONTCONFIG_FILE="$work/nofonts.conf" "$tool" run "$work/show.scr" --mode s --screen 160x120 \
  --seconds 4 --log "$work/log"
[ "$(grep -c '"where": "Font"' "$work/log")" = 1 ] || fail "no single report of a missing caption font"
[ "$(grep -c '"event": "picture"' "$work/log")" -ge 2 ] || fail "the show stopped without a font"
"$tool" run "$work/show.scr" --mode s --screen 160x120 --seconds 2 --log "$work/log"
grep -q '"where": "Font"' "$work/log" && fail "a font reported missing where fontconfig has fonts"

# Bad arguments: one line on stderr, non-zero exit.
for bad in "--mode x" "--mode s --screen 0x5" "--mode s --seconds -1" "--mode s --bogus 1" ""; do
  # shellcheck disable=SC2086
  if "$tool" run "$work/show.scr" $bad 2>"$work/err"; then fail "accepted: $bad"; fi
  [ "$(wc -l <"$work/err")" = 1 ] || fail "not one line of error for: $bad"
done
echo "run tool: all checks passed"
