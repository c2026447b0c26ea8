# Sourced by the saver's tests under wine: an X server of their own, a red
# BMP picture, a copy of the saver beside its settings file, and helpers.
# The sourcing script sets scr (the built saver) and prefix (the wine prefix).
work=$(mktemp -d)
xvfb_pid=
saver_pid=
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null && wait "$saver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/saver.log" ] && cat "$work/saver.log" >&2
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/$(basename "$0" .sh)_failure.png" &&
    echo "last screenshot: ${TMPDIR:-/tmp}/$(basename "$0" .sh)_failure.png" >&2
  exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb/xvfb_server.sh"
start_xvfb 640x480
export VS_WINEPREFIX=$prefix
wine_run=$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-run

# The Windows name of a Unix path (wine maps / to drive Z:).
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

mkdir -p "$work/saver/pics"
convert -size 320x240 xc:'#e02020' "BMP3:$work/saver/pics/red.bmp"
saver="$work/saver/Test Saver.scr"
cp "$scr" "$saver"

settings() { # KEY=VALUE... for [Set]
  {
    printf '[Set]\r\nImageInterval=1\r\nEffectSpeed=1\r\nPlayMusic=0\r\n'
    printf '%s\r\n' "$@"
    printf '[Pictures]\r\n%s\\=1\r\n' "$(windows_path "$work/saver/pics")"
  } >"$work/saver/Test Saver.002"
}
start_saver() { # arguments
  "$wine_run" "$saver" "$@" >"$work/saver.log" 2>&1 &
  saver_pid=$!
}
alive() { kill -0 "$saver_pid" 2>/dev/null; }
# Waits up to 5 s for the saver to end; it must end with status 0.
expect_exit() {
  for _ in $(seq 50); do alive || break; sleep 0.1; done
  alive && fail "saver still running after $1"
  wait "$saver_pid"
  local rc=$?
  saver_pid=
  [ "$rc" = 0 ] || fail "saver ended with $rc after $1"
}
expect_alive() {
  sleep 0.7
  alive || fail "saver ended after $1"
}
shoot() { import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"; }
# Pixels of the red picture in WxH+X+Y of the screenshot.
count_red() {
  convert "$work/shot.png" -crop "$1" +repage -fx 'r>0.7 && g<0.3 && b<0.3' \
    -format "%[fx:round(mean*w*h)]" info:
}
# Waits up to 10 s (wine's start included) until the region shows at least N
# pixels of the picture.
expect_picture() { # region N message
  local n=0
  for _ in $(seq 50); do
    shoot
    n=$(count_red "$1")
    [ "$n" -ge "$2" ] && return 0
    sleep 0.2
  done
  fail "$3 ($n picture pixels)"
}
