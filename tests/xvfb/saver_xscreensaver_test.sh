#!/bin/bash
# Under the real xscreensaver daemon with two monitors: the daemon starts one
# saver per monitor, both show pictures, exactly one plays the music (SDL's
# disk audio driver writes each process's sound to a file named by its pid),
# and deactivation ends both. The daemon refuses to run as root, so as root
# it runs as "nobody" with a home folder of the test's own. Skipped (status
# 77, with the reason) only when the daemon is not installed or cannot run.
# usage: saver_xscreensaver_test.sh <vorelsaver> <test_window> <vorelsaver-tool>
set -u
saver_bin=$1
tw=$2
tool=$3
skip() {
  echo "SKIP: $*"
  exit 77
}
for p in xscreensaver xscreensaver-command; do
  command -v "$p" >/dev/null || skip "$p is not installed (Debian package xscreensaver)"
done
runner=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || skip "running as root and setpriv is missing to run the daemon as another user"
  user=$(getent passwd nobody | cut -d: -f3,4)
  [ -n "$user" ] || skip "running as root and there is no user nobody to run the daemon as"
  runner=(setpriv --reuid="${user%:*}" --regid="${user#*:}" --clear-groups)
fi
xvfb_size=1440x600
. "$(dirname "$0")/saver_lib.sh"
daemon_pid=
monitors_pid=
savers=()
# The monitors and the daemon go first, then the savers it may have left.
stop_all() {
  [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
  for p in "${savers[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$monitors_pid" ] && kill "$monitors_pid" 2>/dev/null && wait "$monitors_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT

# Everything the daemon's user must read or write: the saver beside its
# settings, made by the tool as a user would, the home folder with
# ~/.xscreensaver, and $XDG_RUNTIME_DIR, where the music lock and the
# per-process sound and error files go.
chmod 711 "$work"
sox -n -r 22050 -c 1 "$work/saver/tune.wav" synth 30 sine 440 vol 0.1 2>/dev/null
mkdir -p "$work/home" "$work/run"
"$tool" new "Test Saver" --dir "$work/home/savers" --saver "$saver" --interval 1 \
  --pictures "$pictures_entry" --music "$work/saver/tune.wav" >"$work/new.out" ||
  fail "new: $(cat "$work/new.out")"
line=$(sed -n "s/^In ~\/.xscreensaver's programs:  //p" "$work/new.out")
[ -n "$line" ] || fail "new printed no xscreensaver line: $(cat "$work/new.out")"
# The line as new prints it, with the sound file and the error file of each
# process put around its command ($$ is the saver's pid: the daemon runs the
# line with sh, which replaces itself with the saver).
program="\"Test Saver\"  SDL_DISKAUDIOFILE=$work/run/sound-\$\$ VORELSAVER_DEBUG=1 ${line#\"Test Saver\" }"
program="${program% -root*} -root 2>$work/run/log-\$\$ \\n\\"
cat >"$work/home/.xscreensaver" <<EOF
timeout: 1:00:00
cycle: 0:00:00
lock: False
mode: one
selected: 0
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: \\
  $program

EOF
if [ -n "${runner[*]}" ]; then
  chown -R "$user" "$work/home" "$work/run"
fi
chmod 700 "$work/run"
as_user() {
  "${runner[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=disk "$@"
}
command_daemon() { as_user timeout 10 xscreensaver-command "$@" >>"$work/command.log" 2>&1; }

"$tw" monitors 640x480+0+0 800x600+640+0 >"$work/monitors.out" &
monitors_pid=$!
for _ in $(seq 50); do [ -s "$work/monitors.out" ] && break; sleep 0.1; done
[ "$(cat "$work/monitors.out")" = ready ] || fail "the monitors were not set"

as_user xscreensaver --verbose >"$work/daemon.log" 2>&1 &
daemon_pid=$!
for _ in $(seq 20); do command_daemon -version && break; sleep 0.5; done
if ! command_daemon -version; then
  echo "the daemon's output:"
  cat "$work/daemon.log"
  skip "the xscreensaver daemon does not run here"
fi

command_daemon -activate || fail "xscreensaver-command -activate: $(cat "$work/command.log")"
expect_picture 640x480+0+0 20000 "no picture on the first monitor"
expect_picture 800x600+640+0 20000 "no picture on the second monitor"
grep -q "screens in use: 2" "$work/daemon.log" ||
  fail "the daemon did not use two monitors: $(grep -A3 'screens' "$work/daemon.log")"
savers=($(ls "$work/run" | sed -n 's/^log-//p'))
[ "${#savers[@]}" = 2 ] || fail "savers started: ${savers[*]} ($(grep forked "$work/daemon.log"))"
cp "$work/shot.png" "${TMPDIR:-/tmp}/saver_xscreensaver.png"

# One music stream: after two seconds one process has written sound that is
# not silence, the other none, and the one that plays holds the lock.
sleep 2
sounds=($(ls "$work/run" | sed -n 's/^sound-//p'))
[ "${#sounds[@]}" = 1 ] || fail "processes that opened the sound device: ${sounds[*]-none}"
player=${sounds[0]}
[ "$(od -An -v -tx1 "$work/run/sound-$player" | tr -d ' 0\n' | head -c 1)" ] ||
  fail "the music process wrote only silence"
lock=$(ls "$work/run"/vorelsaver-music-*.lock)
inode=$(stat -c %i "$lock")
holder=$(awk -v i=":$inode\$" '$2 == "FLOCK" && $6 ~ i { print $5 }' /proc/locks)
[ "$holder" = "$player" ] || fail "the lock is held by '$holder', the music comes from $player"
for p in "${savers[@]}"; do
  [ "$p" = "$player" ] && continue
  grep -q "another process of this saver plays the music" "$work/run/log-$p" ||
    fail "the second saver did not leave the music: $(cat "$work/run/log-$p")"
done

# Deactivation ends both (a process that ended may stay a zombie of the
# machine's init, which counts as ended).
running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -n "$state" ] && [ "$state" != Z ]
}
for p in "${savers[@]}"; do running "$p" || fail "saver $p ended before deactivation"; done
command_daemon -deactivate || fail "xscreensaver-command -deactivate: $(cat "$work/command.log")"
for _ in $(seq 50); do
  left=()
  for p in "${savers[@]}"; do running "$p" && left+=("$p"); done
  [ "${#left[@]}" = 0 ] && break
  sleep 0.1
done
[ "${#left[@]}" = 0 ] || fail "savers still running 5 s after deactivation: ${left[*]}"
flock -n "$lock" true || fail "the music lock outlived the savers"
echo "saver under xscreensaver: two monitors, two savers, one music stream, both ended"
