#!/usr/bin/env bash
# Loads a 6000x4000 JPEG (4:4:4 and 4:2:0 chroma) into a 1920x1080 control
# through our scaled decoder and compares it, in the same run, with a full
# decode (djpeg -bmp) and with vipsthumbnail: best wall time of several
# interleaved rounds, and peak memory. djpeg writes its bitmap to /dev/null, so
# it is timed as a full decode into memory. Usage: run.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [ROUNDS]}
rounds=${2:-7}
bench=$build/bench/jpegload/bench_jpegload
[ -x "$bench" ] || { echo "jpegload: $bench not built" >&2; exit 1; }
for tool in convert cjpeg djpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "jpegload: $tool missing" >&2; exit 1; }
done
if ! command -v vipsthumbnail >/dev/null && [ "$(id -u)" = 0 ]; then
  apt-get install -y -qq libvips-tools >/dev/null 2>&1 || true
fi
command -v vipsthumbnail >/dev/null || { echo "jpegload: vipsthumbnail missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A photo-like picture: fractal plasma with a little grain.
convert -seed 4 -size 1500x1000 plasma:fractal -resize 6000x4000\! \
  -attenuate 0.2 +noise Gaussian -depth 8 "ppm:$work/big.ppm"
cjpeg -quality 90 -sample 1x1 "$work/big.ppm" >"$work/444.jpg"
cjpeg -quality 90 -sample 2x2 "$work/big.ppm" >"$work/420.jpg"
rm "$work/big.ppm"

# Wall time of one run in milliseconds.
wall_ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

peak_mb() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%.1f", $1 / 1024}'
}

min() { printf '%s\n' "$@" | sort -n | head -n 1; }

for chroma in 444 420; do
  file=$work/$chroma.jpg
  ours=() djpeg=() vips=()
  for ((i = 0; i < rounds; i++)); do
    ours+=("$(wall_ms "$bench" "$file" 1920x1080)")
    djpeg+=("$(wall_ms djpeg -bmp -outfile /dev/null "$file")")
    vips+=("$(wall_ms vipsthumbnail --size 1920x1080 -o "$work/thumb.jpg" "$file")")
  done
  o=$(min "${ours[@]}") d=$(min "${djpeg[@]}") v=$(min "${vips[@]}")
  om=$(peak_mb "$bench" "$file" 1920x1080)
  dm=$(peak_mb djpeg -bmp -outfile /dev/null "$file")
  vm=$(peak_mb vipsthumbnail --size 1920x1080 -o "$work/thumb.jpg" "$file")
  echo "jpegload ${chroma:0:1}:${chroma:1:1}:${chroma:2:1} 6000x4000 ($(($(stat -c %s "$file") / 1024)) KB) into 1920x1080:" \
    "ours ${o} ms ${om} MB, djpeg -bmp ${d} ms ${dm} MB, vipsthumbnail ${v} ms ${vm} MB"
  awk -v o="$o" -v d="$d" -v v="$v" -v m="$om" 'BEGIN {
    printf "  ratio to djpeg -bmp %.2f (goal <= 0.50), to vipsthumbnail %.2f (goal <= 0.50), peak %.1f MB (goal < 40)\n",
      o / d, o / v, m
    if (!(o / d <= 0.5 && o / v <= 0.5 && m < 40)) print "  GOAL MISSED"
  }'
done
