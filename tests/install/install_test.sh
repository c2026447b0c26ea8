#!/bin/bash
# make install into a scratch root and make package into a scratch folder:
# the files land where they should, the installed programs find their MPEG
# library through the run path alone, and the package lists its files and
# the libraries it needs.
# usage: install_test.sh <build folder>
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# 1. The staged install, under the default prefix.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
prefix="$work/root/usr/local"
for f in bin/vorelsaver bin/vorelsaver-tool lib/vorelsaver/libmpegdll.so \
  share/man/man1/vorelsaver.1 share/man/man1/vorelsaver-tool.1 share/doc/vorelsaver/README.md; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
for f in bin/vorelsaver bin/vorelsaver-tool; do
  [ -x "$prefix/$f" ] || fail "$f not executable"
  runpath=$(readelf -d "$prefix/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN/../lib/vorelsaver' ] || fail "$f has the run path '$runpath'"
done
# The man pages are well-formed roff.
for page in vorelsaver vorelsaver-tool; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2>&1) || fail "man $page"
  grep -q "^NAME" <<<"$out" || fail "man $page has no NAME section"
  grep -qi "warning" <<<"$out" && fail "man $page: $out"
done

# 2. The installed tool runs a saver with an MP3 song from a folder of its
#    own: the library comes from lib/vorelsaver without LD_LIBRARY_PATH.
mkdir "$work/saver"
convert -size 64x48 xc:red "$work/saver/a.jpg"
sox -n -r 44100 -c 2 "$work/saver/t.wav" synth 1 sine 440 2>/dev/null
lame --quiet "$work/saver/t.wav" "$work/saver/t.mp3"
printf '[Set]\nPlayMusic=1\n[Pictures]\n%s=1\n[Music]\n%s=1\n' "$work/saver/a.jpg" \
  "$work/saver/t.mp3" >"$work/saver/S.002"
env -u LD_LIBRARY_PATH LD_DEBUG=libs "$prefix/bin/vorelsaver-tool" run "$work/saver/S" --mode s \
  --seconds 2 --log "$work/run.log" 2>"$work/ld.log" || fail "the installed tool's run failed"
grep -q "calling init: $prefix/bin/../lib/vorelsaver/libmpegdll.so" "$work/ld.log" ||
  fail "libmpegdll.so not loaded from lib/vorelsaver"
grep -q '"event": "song".*"player": "mpeg"' "$work/run.log" || fail "no MP3 song started"
grep -q '"event": "error"' "$work/run.log" && fail "errors in the run: $(cat "$work/run.log")"
# The installed tool makes savers that link to the installed saver.
"$prefix/bin/vorelsaver-tool" new Mine --dir "$work/mine" --pictures "$work/saver/a.jpg" \
  >/dev/null || fail "the installed tool's new failed"
[ "$(readlink "$work/mine/Mine")" = "$prefix/bin/vorelsaver" ] ||
  fail "the new saver links to '$(readlink "$work/mine/Mine")'"
# The saver itself resolves the same way: nothing it links is missing.
ldd "$prefix/bin/vorelsaver" | grep -q "not found" && fail "vorelsaver: $(ldd "$prefix/bin/vorelsaver")"

# 3. The Debian package: its files, its library dependencies, its name.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no .deb made"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/bin/vorelsaver ./usr/bin/vorelsaver-tool ./usr/lib/vorelsaver/libmpegdll.so \
  ./usr/share/man/man1/vorelsaver.1 ./usr/share/man/man1/vorelsaver-tool.1 \
  ./usr/share/doc/vorelsaver/README.md; do
  grep -qx "$f" <<<"$contents" || fail "$f not in the package"
done
[ "$(dpkg-deb -f "$deb" Package)" = vorelsaver ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libmpg123-0 libx11-6 libgtk-3-0 libjpeg62-turbo libfreetype6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The packaged saver keeps its run path.
dpkg-deb -x "$deb" "$work/unpacked"
readelf -d "$work/unpacked/usr/bin/vorelsaver" | grep -q 'RUNPATH.*\$ORIGIN/../lib/vorelsaver' ||
  fail "the packaged saver lost its run path"
echo "install and package: ok"
