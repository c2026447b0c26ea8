#!/usr/bin/env bash
# Help, version and exit statuses of vorelsaver-tool and vorelsaver, as their
# man pages give them: 0 for help and version (on standard output, nothing
# started), 1 when a file cannot be read or written, 2 for bad arguments.
# usage: exit_status_test.sh SOURCE_DIR TOOL SAVER
set -uo pipefail
src=${1:?usage: exit_status_test.sh SOURCE_DIR TOOL SAVER}
tool=$2
saver=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
version=$(sed -n 's/^project(vorelsaver VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# The exit status man page line.
grep -q '^0 on success, 1 when a file cannot be read or written, 2 for bad arguments' \
  "$src/man/vorelsaver-tool.1" || fail "the tool's man page lists other statuses"

convert -size 8x8 xc:red "$work/a.png"
printf '[Set]\nPlayMusic=0\n' >"$work/S.002"
# status | stream that must name it (out/err/-) | text | arguments
cases=(
  "0|out|usage: vorelsaver-tool|--help"
  "0|out|usage: vorelsaver-tool|help"
  "0|out|usage: vorelsaver-tool|-h"
  "0|out|vorelsaver-tool $version|--version"
  "2|err|usage: vorelsaver-tool|"
  "2|err|unknown command 'frobnicate'|frobnicate"
  "2|err|unexpected argument 'extra'|styles extra"
  "2|err|--style must be a number from 0 to 127, not '200'|render --old @A --new @A --style 200 --progress 5 --out $work/o.png"
  "2|err|--old is missing|render --new @A --style 2 --progress 5 --out $work/o.png"
  "2|err|--progress is missing|render --old @A --new @A --style 2 --out $work/o.png"
  "2|err|--progress is missing|sheet --old @A --new @A --out $work/o.png"
  "2|err|--mode must be s or p|run $work/S --mode x"
  "2|err|missing SAVER_PATH|run"
  "2|err|missing SAVER_PATH|settings"
  "2|err|--control is missing|load $work/a.png --out $work/o.png"
  "1|err|no saver at $work/Nothing|run $work/Nothing --mode s --seconds 1"
  "1|err|cannot open|render --old $work/missing.png --new @A --style 2 --progress 5 --out $work/o.png"
  "0|-||run $work/S --mode s --seconds 1"
  "0|-||render --old @A --new @A --style 2 --progress 5 --out $work/o.png"
)
for c in "${cases[@]}"; do
  IFS='|' read -r want stream text args <<<"$c"
  args=${args//@A/$work/a.png}
  # shellcheck disable=SC2086  # the case's arguments are words
  "$tool" $args >"$work/out" 2>"$work/err"
  rc=$?
  [ "$rc" = "$want" ] || fail "'$args' ended with $rc, not $want: $(cat "$work/err")"
  if [ "$stream" != - ]; then
    grep -qF -- "$text" "$work/$stream" || fail "'$args': no '$text' on std$stream: $(cat "$work/out" "$work/err")"
  fi
done
# Every command of the man page is in the usage, and the other way round.
"$tool" --help >"$work/usage"
man_cmds=$(sed -n '/^\.SH COMMANDS/,/^\.SH/{s/^\.B[I]* \([a-z][a-z]*\).*/\1/p}' "$src/man/vorelsaver-tool.1" | sort -u)
usage_cmds=$(sed -n 's/^  \([a-z]*\) .*/\1/p; s/^  \([a-z]*\)$/\1/p' "$work/usage" | grep -v '^help$' | sort -u)
[ "$man_cmds" = "$usage_cmds" ] || fail "man page commands '$man_cmds' but usage '$usage_cmds'"

# The saver: help and version start nothing, even without a display.
for args in "--help|usage: vorelsaver" "-h|usage: vorelsaver" "--version|vorelsaver $version"; do
  IFS='|' read -r arg text <<<"$args"
  env -u DISPLAY timeout 10 "$saver" "$arg" >"$work/out" 2>"$work/err"
  rc=$?
  [ "$rc" = 0 ] || fail "vorelsaver $arg ended with $rc: $(cat "$work/err")"
  grep -qF -- "$text" "$work/out" || fail "vorelsaver $arg printed $(cat "$work/out")"
done
# The usage names every switch of the man page's synopsis.
env -u DISPLAY "$saver" --help >"$work/usage"
for switch in /s /c /p /a -root -window-id --help --version; do
  grep -qF -- "$switch" "$work/usage" || fail "vorelsaver's usage lacks $switch"
  grep -qF -- "${switch//-/\\-}" "$src/man/vorelsaver.1" || fail "vorelsaver(1) lacks $switch"
done
# A bad window id: status 2 and the id as given, before any display is needed.
env -u DISPLAY timeout 10 "$saver" -window-id 'x"1' >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" = 2 ] || fail "a bad window id ended with $rc"
grep -qF "bad window id 'x\"1'" "$work/err" || fail "the message does not quote the id: $(cat "$work/err")"
echo "exit statuses: ${#cases[@]} tool cases and the saver's help, version and window ids"
