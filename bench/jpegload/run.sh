#!/usr/bin/env bash
# Loads a 6000x4000 JPEG (4:4:4 and 4:2:0 chroma) into a 1920x1080 control
# through our scaled decoder and compares it, in the same run, with a full
# decode (djpeg -bmp) and with vipsthumbnail: best wall and cpu time of
# several interleaved rounds (whole processes, start-up included), and peak
# memory. Ours is also timed on one thread (VORELSAVER_THREADS=1), which
# shows what the second decoder gains; the load average is printed beside. djpeg writes its bitmap to /dev/null, so it is timed as a full
# decode into memory. Usage: run.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [ROUNDS]}
rounds=${2:-7}
bench=$build/bench/jpegload/bench_jpegload
[ -x "$bench" ] || { echo "jpegload: $bench not built" >&2; exit 1; }
for tool in convert cjpeg djpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "jpegload: $tool missing" >&2; exit 1; }
done
# scripts/install-deps bench (called by make bench) installs it.
command -v vipsthumbnail >/dev/null || { echo "jpegload: vipsthumbnail missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A photo-like picture: fractal plasma with a little grain.
convert -seed 4 -size 1500x1000 plasma:fractal -resize 6000x4000\! \
  -attenuate 0.2 +noise Gaussian -depth 8 "ppm:$work/big.ppm"
cjpeg -quality 90 -sample 1x1 "$work/big.ppm" >"$work/444.jpg"
cjpeg -quality 90 -sample 2x2 "$work/big.ppm" >"$work/420.jpg"
rm "$work/big.ppm"

# One round: "wall_ms cpu_ms peak_kb" per run of the command, which runs
# `repeat` times in a row (time counts only in hundredths of a second; cpu
# is user plus system time, which a busy machine disturbs less than the
# wall time). The wall time comes from the shell's microsecond clock.
repeat=5
measure() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f '%U %S %M' -o "$work/time" \
    sh -c 'for i in $(seq "$0"); do "$@" >/dev/null; done' "$repeat" "$@"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v n="$repeat" '{
    printf "%d %d %d\n", (e - s) * 1000 / n, ($1 + $2) * 1000 / n, $3}' "$work/time"
}

# Best wall and cpu time and the peak memory over the rounds of one command.
best() {
  sort -n -k1,1 "$1" | head -n 1 | cut -d' ' -f1
  sort -n -k2,2 "$1" | head -n 1 | cut -d' ' -f2
  sort -n -k3,3 "$1" | tail -n 1 | cut -d' ' -f3
}

for chroma in 444 420; do
  file=$work/$chroma.jpg
  : >"$work/ours" >"$work/one" >"$work/djpeg" >"$work/vips"
  load_before=$(cut -d' ' -f1 /proc/loadavg)
  for ((i = 0; i < rounds; i++)); do
    measure "$bench" "$file" 1920x1080 >>"$work/ours"
    measure env VORELSAVER_THREADS=1 "$bench" "$file" 1920x1080 >>"$work/one"
    measure djpeg -bmp -outfile /dev/null "$file" >>"$work/djpeg"
    measure vipsthumbnail --size 1920x1080 -o "$work/thumb.jpg" "$file" >>"$work/vips"
  done
  load_after=$(cut -d' ' -f1 /proc/loadavg)
  read -r -d '' ow oc om < <(best "$work/ours") || true
  read -r -d '' nw nc nm < <(best "$work/one") || true
  read -r -d '' dw dc dm < <(best "$work/djpeg") || true
  read -r -d '' vw vc vm < <(best "$work/vips") || true
  label="${chroma:0:1}:${chroma:1:1}:${chroma:2:1}"
  echo "jpegload $label 6000x4000 ($(($(stat -c %s "$file") / 1024)) KB) into 1920x1080," \
    "best of $rounds (load $load_before to $load_after):"
  awk -v ow="$ow" -v oc="$oc" -v om="$om" -v dw="$dw" -v dc="$dc" -v dm="$dm" \
    -v vw="$vw" -v vc="$vc" -v vm="$vm" -v nw="$nw" -v nc="$nc" -v nm="$nm" 'BEGIN {
    printf "  ours          %5d ms wall %5d ms cpu %6.1f MB peak\n", ow, oc, om / 1024
    printf "  ours, 1 thread%5d ms wall %5d ms cpu %6.1f MB peak\n", nw, nc, nm / 1024
    printf "  djpeg -bmp    %5d ms wall %5d ms cpu %6.1f MB peak\n", dw, dc, dm / 1024
    printf "  vipsthumbnail %5d ms wall %5d ms cpu %6.1f MB peak\n", vw, vc, vm / 1024
    printf "  ratio to djpeg -bmp: %.2f wall, %.2f cpu (goal <= 0.50)\n", ow / dw, oc / dc
    printf "  ratio to vipsthumbnail: %.2f wall, %.2f cpu (goal <= 0.50)\n", ow / vw, oc / vc
    printf "  peak memory %.1f MB (goal < 40)\n", om / 1024
    if (!(ow / dw <= 0.5 && ow / vw <= 0.5 && om / 1024 < 40)) print "  GOAL MISSED (wall)"
  }'
  # The resample alone takes a few milliseconds, which a busy machine
  # disturbs easily: its best is taken over more rounds.
  "$bench" "$file" 1920x1080 $((rounds > 30 ? rounds : 30)) --resample |
    awk '{print "  " $0; split($NF, r, "=")}
      /^resample_ms=/ && r[2] > 4 {print "  GOAL MISSED (resample > 4x an uncached frame copy)"}'
done

# What every load above spends before any picture: the process's start with
# its libraries (libheif, loaded only for HEIF files, took about 4 ms of it
# when it was linked).
: >"$work/start"
for ((i = 0; i < rounds; i++)); do measure "$bench" >>"$work/start"; done
read -r -d '' sw sc sm < <(best "$work/start") || true
echo "jpegload start without a picture: $sw ms wall, best of $rounds"
