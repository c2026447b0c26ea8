# Sourced by the saver's window tests on both systems, through the library of
# their own folder (tests/xvfb/saver_lib.sh natively, tests/win32/
# wine_saver_lib.sh under wine): an X server of their own, a copy of the saver
# beside its settings file, and helpers to start it, watch it and take
# screenshots. The folder's library sets first:
#   saver_name     the saver's file name ("Test Saver", "Test Saver.scr")
#   saver_source   the built saver to copy
#   saver_runner   an array: what runs the saver (empty natively)
#   eol            the settings file's line end
#   picture_tries  how many times (0.2 s apart) expect_picture looks
# and, after sourcing, makes the pictures, sets pictures_entry (the folder as
# the [Pictures] section holds it) and defines count_picture REGION.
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

mkdir -p "$work/saver/pics"
saver="$work/saver/$saver_name"
cp "$saver_source" "$saver"
# The settings file: the saver's name without .scr, with .002.
settings_file="$work/saver/${saver_name%.scr}.002"

settings() { # KEY=VALUE... for [Set]
  {
    printf "[Set]${eol}ImageInterval=1${eol}EffectSpeed=1${eol}PlayMusic=0${eol}"
    printf "%s${eol}" "$@"
    printf "[Pictures]${eol}%s=1${eol}" "$pictures_entry"
  } >"$settings_file"
}
start_saver() { # arguments
  "${saver_runner[@]}" "$saver" "$@" >"$work/saver.log" 2>&1 &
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
# Waits until the region shows at least N pixels of a picture.
expect_picture() { # region N message
  local n=0
  for _ in $(seq "$picture_tries"); do
    shoot
    n=$(count_picture "$1")
    [ "$n" -ge "$2" ] && return 0
    sleep 0.2
  done
  fail "$3 ($n picture pixels)"
}
