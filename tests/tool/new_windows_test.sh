#!/usr/bin/env bash
# vorelsaver-tool.exe new under wine: a copy of the saver named NAME.scr (a
# name beyond ASCII) with its settings file beside it; a second call with the
# same name is refused and leaves both files alone.
# usage: new_windows_test.sh <vorelsaver-tool.exe> <vorelsaver.scr>  (VS_WINE_RUN set)
set -euo pipefail
tool=$1
scr=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The tool finds the saver beside itself.
cp "$tool" "$scr" "$work/"
mkdir "$work/pics" "$work/out"
: >"$work/pics/a.png"
name="Été 3"
run() { "$VS_WINE_RUN" "$work/$(basename "$tool")" new "$name" --dir "Z:$work/out" \
  --pictures "Z:$work/pics" --interval 9 >"$work/log" 2>&1; }

run || fail "new: $(cat "$work/log")"
cmp -s "$scr" "$work/out/$name.scr" || fail "$name.scr is not a copy of the saver"
settings=$work/out/$name.002
grep -q '^ImageInterval=9' "$settings" || fail "no ImageInterval=9 in $(cat "$settings")"
grep -qx "Z:$work/pics/=1" <(tr -d '\r' <"$settings" | sed -n '/^\[Pictures\]/,$p') ||
  fail "the picture folder is not in [Pictures]: $(cat "$settings")"
cp "$settings" "$work/before"
if run; then fail "a second saver of the same name was made"; fi
grep -q "exists already" "$work/log" || fail "no reason given: $(cat "$work/log")"
cmp -s "$settings" "$work/before" || fail "the refused call changed the settings"
echo "OK"
