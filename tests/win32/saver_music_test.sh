#!/bin/bash
# Music that cannot play never stops the show under wine: without mpegdll.dll
# beside the saver, and with it but without a sound device, the pictures
# keep changing after the music has failed, and a key still ends the saver.
# usage: saver_music_test.sh <vorelsaver.scr> <wine prefix> <mpegdll.dll> CASE
set -u
scr=$1
prefix=$2
dll=$3

# CASE|the music list|mpegdll.dll beside the saver|what the saver reports
# about the music (VORELSAVER_DEBUG), ";" between reports.
cases=(
  "no_dll|tone.mp3|no|Can't load MPEG library"
  "no_device|tone.mp3|yes|Output device failure"
  "mci|tune.mid tone.wav|yes|tune.mid: no end-of-play notification;tone.wav: the device failed"
)
for c in "${cases[@]}"; do
  [ "${c%%|*}" = "${4:?no case}" ] && IFS='|' read -r _ songs with_dll reports <<<"$c"
done
[ -n "${songs:-}" ] || { echo "unknown case $4" >&2; exit 2; }
. "$(dirname "$0")/wine_saver_lib.sh"

# No sound driver at all, whatever the machine has.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv="
export VORELSAVER_DEBUG=1
convert -size 320x240 xc:'#2020e0' "BMP3:$work/saver/pics/blue.bmp"
mkdir "$work/songs"
sox -n -r 22050 -c 1 -b 16 "$work/songs/tone.wav" synth 1.5 sine 440 vol 0.5
lame --quiet -b 64 "$work/songs/tone.wav" "$work/songs/tone.mp3"
# One middle C for a quarter of a second at 96 ticks a beat.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\15\0\220\74\100\201\0\200\74\100\0\377\57\0' \
  >"$work/songs/tune.mid"

count_blue() {
  convert "$work/shot.png" -crop "$1" +repage -fx 'b>0.7 && r<0.3 && g<0.3' \
    -format "%[fx:round(mean*w*h)]" info:
}
# Waits up to 10 s until the middle quarter of the picture's place shows only
# the picture counted by $1 (a transition has ended there).
expect_whole() { # counter message
  local n=0
  for _ in $(seq 50); do
    shoot
    n=$("$1" 160x120+240+180)
    [ "$n" -ge 19200 ] && return 0
    sleep 0.2
  done
  fail "$2 ($n pixels)"
}

# Waits up to 10 s for every report (";" between them) in the saver's output.
expect_reports() {
  local all r missing
  IFS=';' read -r -a all <<<"$1"
  for _ in $(seq 50); do
    missing=
    for r in "${all[@]}"; do grep -qF "$r" "$work/saver.log" || missing=$r; done
    [ -z "$missing" ] && return 0
    sleep 0.2
  done
  fail "[$case] no report '$missing'"
}

rm -f "$work/saver/mpegdll.dll"
[ "$with_dll" = yes ] && cp "$dll" "$work/saver/"
{
  printf '[Set]\r\nImageInterval=1\r\nEffectSpeed=5\r\nRandomImage=0\r\nPlayMusic=1\r\n'
  printf 'LoopMusic=1\r\nRandomMusic=0\r\nKeyboardPress=1\r\nMousePress=0\r\nMouseMove=0\r\n'
  printf '[Pictures]\r\n%s\\=1\r\n[Music]\r\n' "$(windows_path "$work/saver/pics")"
  for s in $songs; do printf '%s=1\r\n' "$(windows_path "$work/songs/$s")"; done
} >"$work/saver/Test Saver.002"
case="$songs, mpegdll.dll: $with_dll"
start_saver /s
expect_whole count_blue "[$case] the first picture never showed"
# The music has failed or given up: the pictures still change after that.
expect_reports "$reports"
shoot
if [ "$(count_blue 160x120+240+180)" -ge 19200 ]; then
  expect_whole count_picture "[$case] no picture change after the music ended"
else
  expect_whole count_blue "[$case] no picture change after the music ended"
fi
alive || fail "[$case] the saver ended by itself"
xdotool key space
expect_exit "a key [$case]"
tr '\n' ' ' <"$work/saver.log"
echo
echo "OK"
