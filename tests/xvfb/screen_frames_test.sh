#!/bin/bash
# Runs the screen-frames test on servers of its own: a 24-bit screen (the
# window draws on SDL's framebuffer) and a 16-bit one (converted presents).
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
for depth in 24 16; do
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "320x240x$depth" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start at depth $depth"
  echo "== $depth-bit screen"
  DISPLAY=":$(head -n1 "$work/display")" "$test_bin" || fail "at depth $depth"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
