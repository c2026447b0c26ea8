# Sourced by the saver's window tests: an X server of their own, two
# pictures, a copy of the saver beside its settings file, and helpers.
# The sourcing script sets saver_bin and tw (the test_window client) first,
# and xvfb_size when the screen is not 640x480.
work=$(mktemp -d)
xvfb_pid=
saver_pid=
parent_pid=
# The clients end before their server, so that none reports a lost display.
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null && wait "$saver_pid" 2>/dev/null
  [ -n "$parent_pid" ] && kill "$parent_pid" 2>/dev/null && wait "$parent_pid" 2>/dev/null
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

# Our own server on a free display number.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_server.sh"
start_xvfb "${xvfb_size:-640x480}"
# An empty emulated registry: no password is set.
export XDG_CONFIG_HOME="$work/config"

# Two pictures of one flat colour each, so that a screenshot tells them from
# the black background whatever the transition.
mkdir -p "$work/saver/pics"
convert -size 320x240 xc:'#e02020' "$work/saver/pics/red.jpg"
convert -size 320x240 xc:'#20c020' "$work/saver/pics/green.jpg"
saver="$work/saver/Test Saver"
cp "$saver_bin" "$saver"

settings() { # KEY=VALUE... for [Set]
  {
    printf '[Set]\nImageInterval=1\nEffectSpeed=1\nPlayMusic=0\n'
    printf '%s\n' "$@"
    printf '[Pictures]\n%s/=1\n' "$work/saver/pics"
  } >"$saver.002"
}
start_saver() { # arguments
  "$saver" "$@" >"$work/saver.log" 2>&1 &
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
stop_saver() {
  kill -TERM "$saver_pid"
  expect_exit "SIGTERM"
}
shoot() { import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"; }
# Picture pixels (red or green, not white) in WxH+X+Y of the screenshot.
count_picture() {
  convert "$work/shot.png" -crop "$1" +repage \
    \( -clone 0 -channel RG -separate +channel -evaluate-sequence max -threshold 50% \) \
    \( -clone 0 -channel B -separate +channel -threshold 50% -negate \) \
    -delete 0 -evaluate-sequence min -format "%[fx:round(mean*w*h)]" info:
}
# White pixels in WxH+X+Y of the screenshot.
count_white() {
  convert "$work/shot.png" -crop "$1" +repage -separate -evaluate-sequence min -threshold 90% \
    -format "%[fx:round(mean*w*h)]" info:
}
# Waits up to 5 s until the region shows at least N pixels of a picture.
expect_picture() { # region N message
  local n=0
  for _ in $(seq 25); do
    shoot
    n=$(count_picture "$1")
    [ "$n" -ge "$2" ] && return 0
    sleep 0.2
  done
  fail "$3 ($n picture pixels)"
}
start_full_screen() {
  start_saver /s
  expect_picture 640x480+0+0 20000 "no picture on screen"
}
move_pointer() { # count: quick moves to distinct places
  for i in $(seq "$1"); do xdotool mousemove $((100 + i * 23)) $((80 + (i % 5) * 31)); done
}

