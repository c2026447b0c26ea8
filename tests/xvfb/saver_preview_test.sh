#!/bin/bash
# The preview in a real X server: inside a 152x112 parent window made here it
# covers the parent, shows the pictures, ignores input and ends with the
# parent; without a readable window id it is a free-standing window.
# usage: saver_preview_test.sh <vorelsaver> <test_window>
set -u
saver_bin=$1
tw=$2
. "$(dirname "$0")/saver_lib.sh"

# 1. The preview inside a 152x112 parent: its child covers all of the parent
#    (no white of the parent left) and shows the pictures; it leaves the
#    cursor alone and ends when the parent is destroyed.
settings KeyboardPress=1 MousePress=1 MouseMove=1 ShowCursor=0
"$tw" window 152 112 Parent >"$work/parent.id" &
parent_pid=$!
for _ in $(seq 50); do [ -s "$work/parent.id" ] && break; sleep 0.1; done
parent=$(cat "$work/parent.id")
[ -n "$parent" ] || fail "no parent window"
eval "$(xdotool getwindowgeometry --shell "$parent")"
area="152x112+$X+$Y"
start_saver /p "$parent"
expect_picture "$area" 12000 "no picture in the preview"
white=$(count_white "$area")
[ "$white" = 0 ] || fail "the preview leaves $white pixels of its parent uncovered"
xwininfo -children -id "$parent" | grep -q '"PreviewForm": ()  162x122+0+0' ||
  fail "no 162x122 PreviewForm child at 0,0 of the parent"
[ "$("$tw" cursor)" = visible ] || fail "the preview hid the cursor"
xdotool mousemove $((X + 50)) $((Y + 50))
move_pointer 8
xdotool mousemove $((X + 50)) $((Y + 50)) click 1
xdotool key space
expect_alive "input to the preview"
stop_saver
# The id may be given in hexadecimal too.
start_saver /p "$(printf '0x%x' "$parent")"
expect_picture "$area" 12000 "no picture in the preview with a hexadecimal id"
kill "$parent_pid"
wait "$parent_pid" 2>/dev/null
parent_pid=
expect_exit "the parent window went away"

# 2. An unreadable window id: a free-standing 517x392 window titled
#    PreviewForm.
start_saver /p abc
pw=$(timeout 5 xdotool search --sync --onlyvisible --name '^PreviewForm$' | head -n1)
[ -n "$pw" ] || fail "no free-standing PreviewForm window"
eval "$(xdotool getwindowgeometry --shell "$pw")"
[ "$WIDTH" = 517 ] && [ "$HEIGHT" = 392 ] || fail "free-standing preview is ${WIDTH}x${HEIGHT}"
expect_picture "517x392+$X+$Y" 20000 "no picture in the free-standing preview"
stop_saver

# 3. A window id that names no window: the preview ends at once.
start_saver /p 12345
expect_exit "a preview parent that does not exist"
echo "saver preview: all checks passed"
