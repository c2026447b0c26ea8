#!/usr/bin/env bash
# vorelsaver-tool.exe run under wine: the log and the frames go to names
# beyond ASCII; a 12-minute MIDI song plays its whole length (the device
# reports it) instead of being cut at 10 minutes.
# usage: run_windows_test.sh <vorelsaver-tool.exe> <vorelsaver.scr> <fixture dir>  (VS_WINE_RUN set)
set -euo pipefail
tool=$1
scr=$2
fixture=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cp "$tool" "$scr" "$work/"
mkdir "$work/pics" "$work/songs"
cp "$fixture/new.png" "$work/pics/a.png"
# A MIDI file of one note held for 12 minutes: 96 ticks per quarter at 120
# beats per minute, 192 ticks a second.
midi() { # file seconds
  local ticks=$(($2 * 192)) vlq="" byte first=1
  while :; do
    byte=$((ticks & 127))
    [ $first = 1 ] || byte=$((byte | 128))
    vlq="$(printf '\\x%02x' $byte)$vlq"
    first=0
    ticks=$((ticks >> 7))
    [ $ticks = 0 ] && break
  done
  local track="\\x00\\x90\\x3c\\x64$vlq\\x80\\x3c\\x00\\x00\\xff\\x2f\\x00"
  local length
  length=$(printf "$track" | wc -c)
  { printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk'
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((length >> 24)) $((length >> 16 & 255)) \
      $((length >> 8 & 255)) $((length & 255)))"
    printf "$track"; } >"$1"
}
midi "$work/songs/long.mid" 720
printf '[Set]\r\nImageInterval=60\r\nEffectSpeed=5\r\nPlayMusic=1\r\nRandomMusic=0\r\nLoopMusic=1\r\n[Pictures]\r\n%s\r\n[Music]\r\n%s\r\n' \
  "Z:$work/pics\\=1" "Z:$work/songs/long.mid=1" | tr / '\\' >"$work/show.002"
cp "$scr" "$work/show.scr"
name="journal été ♪"
"$VS_WINE_RUN" "$work/$(basename "$tool")" run "Z:$work/show.scr" --mode s --screen 64x48 \
  --seconds 760 --log "Z:$work/$name.log" --frames "Z:$work/images ♪" >"$work/out" 2>&1 ||
  fail "run: $(cat "$work/out")"
log="$work/$name.log"
[ -s "$log" ] || fail "no log under the name beyond ASCII: $(ls "$work")"
[ -n "$(find "$work/images ♪" -name "*.png" | head -n1)" ] || fail "no frames in the folder beyond ASCII"
# The song starts at once and again after its 720 s, not after 600 s.
starts=$(tr -d '\r' <"$log" | grep '"event": "song"' | sed -n 's/^{"t": \([0-9]*\),.*/\1/p' | tr '\n' ' ')
read -r first second _ <<<"$starts $ $"
[ -n "$first" ] && [ "$first" -lt 2000 ] || fail "the song did not start: $(head -c 600 "$log")"
[ "$second" != '$' ] || fail "the song never ended: starts at $starts"
[ "$((second - first))" -ge 719000 ] && [ "$((second - first))" -le 724000 ] ||
  fail "the 12-minute song ended after $((second - first)) ms"
echo "OK: song starts at $starts"
