#!/bin/bash
# Runs the screen-frames test on servers of its own: a 24-bit screen (the
# window draws on an image shared with the server), a 24-bit one without
# MIT-SHM (on SDL's framebuffer) and a 16-bit one (converted presents).
# usage: screen_frames_test.sh <test_screen_frames>
set -u
test_bin=$1
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for server in 24 "24 -extension MIT-SHM" 16; do
  depth=${server%% *}
  options=${server#"$depth"}
  rm -f "$work/display"
  exec 3>"$work/display"
  # shellcheck disable=SC2086 # the options are words
  Xvfb -displayfd 3 -screen 0 "1280x720x$depth" $options -nolisten tcp -noreset \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $server"
  echo "== $depth-bit screen$options"
  DISPLAY=":$(head -n1 "$work/display")" "$test_bin" || fail "on the $depth-bit screen$options"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
