#!/usr/bin/env bash
# Every command reads its words one way and reports a mistake in one format:
# a single line "COMMAND: message" on standard error, with the command's own
# exit status, and nothing on standard output.
# usage: bad_calls_test.sh TOOL
set -uo pipefail
tool=${1:?usage: bad_calls_test.sh TOOL}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# status|command|message|arguments after the command
cases=(
  "2|settings|missing SAVER_PATH|"
  "2|settings|unexpected argument 'b'|a b"
  "2|settings|unknown option '--read'|a --read x"
  "2|load|missing FILE|--control 4x4 --out o.png"
  "2|load|--control is missing|f.jpg --out o.png"
  "2|load|--control must be WxH|f.jpg --control 4 --out o.png"
  "2|load|--color must be a colour 0x00BBGGRR|f.jpg --control 4x4 --color red --out o.png"
  "2|load|--out needs a value|f.jpg --control 4x4 --out"
  "1|load|no such file|$work/none.jpg --control 4x4 --out $work/o.png"
  "2|styles|unexpected argument 'all'|all"
  "2|render|--old is missing|--new n.png --style 1 --progress 5 --out o.png"
  "2|render|--style must be a number from 0 to 127, not 'x'|--old a --new b --style x --progress 5 --out o"
  "2|render|unknown option '--colour'|--old a --new b --style 1 --progress 5 --out o --colour 1"
  "2|sheet|--progress is missing|--old a --new b --out o"
  "2|run|--mode is missing|$work/s.scr"
  "2|new|unexpected argument 'b'|a b"
)
for c in "${cases[@]}"; do
  IFS='|' read -r want_rc command want_msg arglist <<<"$c"
  read -r -a args <<<"$arglist"
  out=$("$tool" "$command" "${args[@]}" 2>"$work/err")
  rc=$?
  err=$(cat "$work/err")
  if [ "$rc" != "$want_rc" ] || [ -n "$out" ] || [ "$(wc -l <"$work/err")" != 1 ] ||
    ! grep -qF -- "$command: $want_msg" "$work/err"; then
    echo "FAIL: $command $arglist: status $rc (want $want_rc), stderr '$err', stdout '$out'"
    failed=1
  fi
done
[ $failed = 0 ] && echo "bad calls: ${#cases[@]} cases, one format"
exit $failed
