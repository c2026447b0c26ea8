# Sourced by the Xvfb tests: starts an X server of the test's own on a free
# display number. Needs $work and a fail function; sets xvfb_pid and DISPLAY.
# usage: start_xvfb WIDTHxHEIGHT [more Xvfb arguments]
start_xvfb() {
  exec 3>"$work/display"
  # -noreset: by default the server starts over each time its last client
  # leaves, and refuses connections meanwhile; tests and benches that start
  # one program after another would then now and then find no display.
  Xvfb -displayfd 3 -screen 0 "$1x24" "${@:2}" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts openbox on that server and waits until it names its check window on
# the root (it can take several seconds on a loaded machine). Sets wm_pid.
start_openbox() {
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
  fail "openbox did not start"
}

# Ends the processes whose pids are given (empty ones are skipped), one after
# another in that order, waiting for each: clients before their server, so
# that none reports a lost display.
stop_processes() {
  local pid
  for pid in "$@"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  return 0
}
