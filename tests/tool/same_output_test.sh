#!/usr/bin/env bash
# The tool gives the same output on Linux and on Windows: `render` and `sheet`
# write byte-identical PNG files, `settings` prints the same lines (the saver's
# own folder and line ends aside). Both builds compare with the files in
# golden/, written by the Linux build (VS_UPDATE_GOLDEN=1); given a second
# tool (the Linux one, for the Windows build), the two are compared directly
# too.
# usage: same_output_test.sh SOURCE_DIR TOOL [OTHER_TOOL]
# A TOOL ending in .exe runs through $VS_WINE_RUN (scripts/wine-run).
set -euo pipefail
here=${1:?usage: same_output_test.sh SOURCE_DIR TOOL [OTHER_TOOL]}
tool=$2
other=${3:-}
golden=$here/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# name: the arguments after the command. Styles that use the random
# generator (scattered blocks, dissolves) take the seed.
renders=(
  "render-1-37     --style 1 --progress 37 --seed 1"
  "render-20-50    --style 20 --progress 50 --seed 1"
  "render-47-63    --style 47 --progress 63 --step 7 --seed 9"
  "render-64-12    --style 64 --progress 12 --seed 4"
  "render-90-88    --style 90 --progress 88 --seed 2"
  "render-118-45   --style 118 --progress 45 --seed 11"
  "render-123-70   --style 123 --progress 70 --seed 5"
  "render-127-99   --style 127 --progress 99 --seed 3"
)

# Runs one tool over every case into folder $2; the settings file's folder
# becomes <dir>.
run_all() { # tool out
  local t=$1 out=$2 runner=()
  [[ $t == *.exe ]] && runner=("${VS_WINE_RUN:?the Windows tool needs VS_WINE_RUN}")
  mkdir -p "$out"
  local in=$work/in dir=$work/in
  [[ $t == *.exe ]] && dir="Z:$work/in"
  for line in "${renders[@]}"; do
    read -r name args <<<"$line"
    # shellcheck disable=SC2086  # the case's arguments are words
    (cd "$in" && "${runner[@]}" "$t" render --old old.png --new new.png $args --out "$name.png") ||
      fail "$t render $args"
    mv "$in/$name.png" "$out/"
  done
  (cd "$in" && "${runner[@]}" "$t" sheet --old old.png --new new.png --progress 40 --seed 6 \
    --out sheet.png) || fail "$t sheet"
  mv "$in/sheet.png" "$out/"
  (cd "$in" && "${runner[@]}" "$t" settings "$dir/$saver.scr") >"$out/settings.raw" ||
    fail "$t settings"
  sed -e 's/\r$//' -e "s#$dir/#<dir>/#g" "$out/settings.raw" >"$out/settings.txt"
  rm "$out/settings.raw"
  (cd "$out" && sha256sum ./*.png) >"$out/png.sha256"
}

mkdir "$work/in"
# A saver named beyond ASCII: its name reaches the Windows tool as UTF-16 and
# must come out as the same UTF-8.
saver="Été 2"
cp "$here/fixture/old.png" "$here/fixture/new.png" "$work/in/"
cp "$here/fixture/show.002" "$work/in/$saver.002"
: >"$work/in/$saver.scr"
# No builder's registry entry on either system: XDG_CONFIG_HOME holds the
# Linux one, the wine prefix has none.
export XDG_CONFIG_HOME=$work/config
run_all "$tool" "$work/a"

if [ "${VS_UPDATE_GOLDEN:-0}" = 1 ]; then
  cp "$work/a/settings.txt" "$work/a/png.sha256" "$golden/"
  echo "golden files written to $golden"
  exit 0
fi
diff -u "$golden/settings.txt" "$work/a/settings.txt" || fail "settings printed other lines"
diff -u "$golden/png.sha256" "$work/a/png.sha256" || fail "PNG files with other bytes"
if [ -n "$other" ]; then
  run_all "$other" "$work/b"
  for f in "$work"/a/*.png "$work/a/settings.txt"; do
    cmp "$f" "$work/b/${f##*/}" || fail "${f##*/} differs between $tool and $other"
  done
fi
echo "same output: $(wc -l <"$golden/png.sha256") PNG files, $(wc -l <"$golden/settings.txt") settings lines${other:+, also against $other}"
