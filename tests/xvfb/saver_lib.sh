# Sourced by the saver's window tests under Xvfb: the shared library
# (tests/common/saver_lib.sh) with the native saver and two pictures.
# The sourcing script sets saver_bin and tw (the test_window client) first,
# and xvfb_size when the screen is not 640x480.
saver_name="Test Saver"
saver_source=$saver_bin
saver_runner=()
eol=$'\n'
picture_tries=25
. "$(dirname "${BASH_SOURCE[0]}")/../common/saver_lib.sh"
# An empty emulated registry: no password is set.
export XDG_CONFIG_HOME="$work/config"

# Two pictures of one flat colour each, so that a screenshot tells them from
# the black background whatever the transition.
convert -size 320x240 xc:'#e02020' "$work/saver/pics/red.jpg"
convert -size 320x240 xc:'#20c020' "$work/saver/pics/green.jpg"
pictures_entry="$work/saver/pics/"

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
start_full_screen() {
  start_saver /s
  expect_picture 640x480+0+0 20000 "no picture on screen"
}
move_pointer() { # count: quick moves to distinct places
  for i in $(seq "$1"); do xdotool mousemove $((100 + i * 23)) $((80 + (i % 5) * 31)); done
}
