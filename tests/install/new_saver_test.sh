#!/bin/bash
# vorelsaver-tool new: the saver link and its settings file, read back by
# vorelsaver-tool settings, and a clear one-line error for each bad call.
# usage: new_saver_test.sh <vorelsaver-tool> <vorelsaver>
set -u
tool=$1
saver_bin=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$work/pics/sub" "$work/music" "$work/home"
convert -size 32x24 xc:red "$work/pics/a.jpg"
convert -size 32x24 xc:blue "$work/pics/b.gif"
cp "$work/pics/a.jpg" "$work/pics/x=y.jpg"
: >"$work/music/song.mp3"
export HOME="$work/home"
unset XDG_DATA_HOME

styles=$( (seq 1 118; seq 123 127) | paste -sd,)
# Good calls: arguments (run from $work, --saver added), then lines that
# `settings` must print for the new saver. Relative paths become absolute.
good=(
  "One --dir savers --pictures pics|SaverName=One|PictureList[0]=$work/pics/a.jpg|PictureList[1]=$work/pics/x=y.jpg|PictureList[2]=$work/pics/b.gif|RandomImage=0|EffectSpeed=3|ImageInterval=3|PlayMusic=1"
  "Two --dir savers --pictures pics/a.jpg --pictures ./pics/../pics/b.gif --music music/song.mp3 --speed 1 --interval 10 --random|PictureList[0]=$work/pics/a.jpg|PictureList[1]=$work/pics/b.gif|MusicList[0]=$work/music/song.mp3|EffectSpeed=1|ImageInterval=10|RandomImage=1"
  "Three --dir savers --pictures pics/x=y.jpg --speed 5 --interval 86400|PictureList[0]=$work/pics/x=y.jpg|EffectSpeed=5|ImageInterval=86400"
  "Four Words --dir savers|SaverName=Four Words|SettingsFile=$work/savers/Four Words.002|KeyboardPress=1|MousePress=1|ShowCursor=0|TransitionSet=$styles"
)
cd "$work" || fail "no scratch folder"
for c in "${good[@]}"; do
  IFS='|' read -r -a parts <<<"$c"
  read -r -a args <<<"${parts[0]}"
  # "Four Words": a name with a space, one argument.
  [ "${args[0]}" = Four ] && args=("Four Words" "${args[@]:2}")
  out=$("$tool" new "${args[@]}" --saver "$saver_bin" 2>&1) || fail "new ${parts[0]}: $out"
  name=${args[0]}
  [ "$(readlink "savers/$name")" = "$saver_bin" ] || fail "savers/$name is not a link to the saver"
  grep -qF "'$work/savers/$name' /s" <<<"$out" || fail "new ${parts[0]} does not say how to run it: $out"
  shown=$("$tool" settings "$work/savers/$name")
  for want in "${parts[@]:1}"; do
    grep -qxF "$want" <<<"$shown" ||
      fail "new ${parts[0]}: settings lack '$want'"$'\n'"$shown"
  done
done
# Only the options given differ from a saver with no settings file at all.
: >"$work/empty.002"
diff <("$tool" settings "$work/savers/Four Words" | sed 1,4d) <("$tool" settings "$work/empty" |
  sed 1,4d | sed 's/^RandomImage=1$/RandomImage=0/') >/dev/null ||
  fail "a new saver's other settings are not the defaults"

# The default folder, under HOME or XDG_DATA_HOME.
"$tool" new Home --pictures pics --saver "$saver_bin" >/dev/null || fail "new without --dir"
[ -L "$HOME/.local/share/vorelsaver/Home" ] && [ -f "$HOME/.local/share/vorelsaver/Home.002" ] ||
  fail "no saver in ~/.local/share/vorelsaver"
XDG_DATA_HOME="$work/data" "$tool" new Xdg --saver "$saver_bin" >/dev/null || fail "new with XDG_DATA_HOME"
[ -L "$work/data/vorelsaver/Xdg" ] || fail "XDG_DATA_HOME not honoured"

# Bad calls: exit status, a part of the one-line message, arguments.
bad=(
  "2|missing NAME|--dir savers"
  "2|unknown option '--colour'|Bad --colour red"
  "2|unexpected argument 'extra'|Bad extra"
  "2|--speed must be a number from 1 to 5, not '6'|Bad --speed 6"
  "2|--speed must be a number from 1 to 5, not '0'|Bad --speed 0"
  "2|--speed must be a number from 1 to 5, not 'fast'|Bad --speed fast"
  "2|--interval must be a number from 1 to 86400, not '0'|Bad --interval 0"
  "2|--interval must be a number from 1 to 86400, not '86401'|Bad --interval 86401"
  "2|--interval must be a number from 1 to 86400, not '2x'|Bad --interval 2x"
  "2|--interval needs a value|Bad --interval"
  "2|--pictures needs a value|Bad --pictures"
  "2|--pictures 'nowhere': no such file or folder|Bad --pictures nowhere"
  "2|--music 'music': no such file|Bad --music music"
  "2|'a/b' cannot be a saver's name|a/b"
  "2|'..' cannot be a saver's name|.."
  "2|no saver at '$work/none'|Bad --saver $work/none"
  "1|'$work/savers/One' exists already|One --dir savers"
  "1|cannot make the folder 'pics/a.jpg'|Bad --dir pics/a.jpg"
)
for c in "${bad[@]}"; do
  IFS='|' read -r want_rc want_msg arglist <<<"$c"
  read -r -a args <<<"$arglist"
  grep -q -- "--saver" <<<"$arglist" || args=(--saver "$saver_bin" "${args[@]}")
  err=$("$tool" new "${args[@]}" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" = "$want_rc" ] || fail "new $arglist: status $rc, not $want_rc ($err)"
  [ "$(wc -l <<<"$err")" = 1 ] && grep -qF -- "new: $want_msg" <<<"$err" ||
    fail "new $arglist: message '$err', not 'new: $want_msg'"
done
# Warnings: the saver is made (status 0), and one line says what it would
# skip; a saver with songs and pictures gets none.
mkdir -p "$work/other"
: >"$work/other/notes.txt"
: >"$work/other/readme.txt"
warn=(
  "W1 --pictures pics --music other/notes.txt|--music '$work/other/notes.txt' is not a song"
  "W2 --pictures other/readme.txt|--pictures '$work/other/readme.txt' is neither a folder nor a picture"
  "W3 --music music/song.mp3|the saver has no pictures"
  "W4 --pictures pics/a.jpg --music music/song.mp3|"
)
for c in "${warn[@]}"; do
  IFS='|' read -r arglist want <<<"$c"
  read -r -a args <<<"$arglist"
  err=$("$tool" new "${args[@]}" --dir savers --saver "$saver_bin" 2>&1 >/dev/null) ||
    fail "new $arglist failed: $err"
  [ -L "savers/${args[0]}" ] || fail "new $arglist made no saver"
  if [ -z "$want" ]; then
    [ -z "$err" ] || fail "new $arglist warned: $err"
  else
    [ "$(wc -l <<<"$err")" = 1 ] && grep -qF -- "new: warning: $want" <<<"$err" ||
      fail "new $arglist: '$err', not the warning '$want'"
  fi
done
# No HOME (and no XDG_DATA_HOME): refused, nothing written here or anywhere.
err=$(env -u HOME -u XDG_DATA_HOME "$tool" new Homeless --pictures pics --saver "$saver_bin" 2>&1)
rc=$?
[ "$rc" = 2 ] && grep -qF "new: HOME is not set" <<<"$err" || fail "new without HOME: $rc '$err'"
[ -z "$(find "$work" -name 'Homeless*')" ] || fail "new without HOME wrote $(find "$work" -name 'Homeless*')"

# A refused call leaves nothing behind, and an existing saver is untouched.
[ ! -e savers/Bad ] && [ ! -e savers/Bad.002 ] || fail "a refused call left a saver behind"
grep -qF "$work/pics/" savers/One.002 || fail "the existing saver's settings were changed"
echo "new: ok"
