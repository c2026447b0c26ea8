# Sourced by the saver's tests under wine: the shared library
# (tests/common/saver_lib.sh) with the .scr and a red BMP picture.
# The sourcing script sets scr (the built saver) and prefix (the wine prefix).
export VS_WINEPREFIX=$prefix
wine_run=$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-run
saver_name="Test Saver.scr"
saver_source=$scr
saver_runner=("$wine_run")
eol=$'\r\n'
# Wine's start included: up to 10 s.
picture_tries=50
. "$(dirname "${BASH_SOURCE[0]}")/../common/saver_lib.sh"
# Wine reads the monitors when a prefix's desktop process starts, and that
# process serves the display it started with: none of an earlier test's may
# still run.
WINEPREFIX=$prefix "$(dirname "${VS_WINE:-/usr/lib/wine/wine64}")/wineserver" -w

# The Windows name of a Unix path (wine maps / to drive Z:).
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

convert -size 320x240 xc:'#e02020' "BMP3:$work/saver/pics/red.bmp"
pictures_entry="$(windows_path "$work/saver/pics")\\"

# Pixels of the red picture in WxH+X+Y of the screenshot.
count_picture() {
  convert "$work/shot.png" -crop "$1" +repage -fx 'r>0.7 && g<0.3 && b<0.3' \
    -format "%[fx:round(mean*w*h)]" info:
}
