#!/bin/bash
# make install into a scratch root and make package into a scratch folder:
# the files land where they should, the installed programs find their MPEG
# library through the run path alone, and the package lists its files and
# the libraries it needs, is built hardened and passes lintian.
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
# The private library's folder: in the multiarch folder, which ldconfig
# does not own.
privlib=lib/$(gcc -print-multiarch)/vorelsaver
for f in bin/vorelsaver bin/vorelsaver-tool $privlib/libmpegdll.so \
  share/man/man1/vorelsaver.1.gz share/man/man1/vorelsaver-tool.1.gz \
  share/doc/vorelsaver/README.md share/doc/vorelsaver/copyright share/doc/vorelsaver/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
for f in bin/vorelsaver bin/vorelsaver-tool; do
  [ -x "$prefix/$f" ] || fail "$f not executable"
  runpath=$(readelf -d "$prefix/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "\$ORIGIN/../$privlib" ] || fail "$f has the run path '$runpath'"
  # Debian's hardening: bound at start, read-only relocations, checked libc calls.
  readelf -d "$prefix/$f" | grep -q 'FLAGS.*BIND_NOW' || fail "$f is not linked with -z now"
  readelf -lW "$prefix/$f" | grep -q GNU_RELRO || fail "$f is not linked with -z relro"
  nm -D "$prefix/$f" | grep -q '__[a-z_]*_chk' || fail "$f calls no fortified libc function"
done
readelf -d "$prefix/$privlib/libmpegdll.so" | grep -q 'FLAGS.*BIND_NOW' ||
  fail "libmpegdll.so is not linked with -z now"
# The man pages are well-formed roff.
for page in vorelsaver vorelsaver-tool; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>&1) || fail "man $page"
  grep -q "^NAME" <<<"$out" || fail "man $page has no NAME section"
  grep -qi "warning" <<<"$out" && fail "man $page: $out"
done

# 2. The installed tool runs a saver with an MP3 song from a folder of its
#    own: the library comes from its private folder without LD_LIBRARY_PATH.
mkdir "$work/saver"
convert -size 64x48 xc:red "$work/saver/a.jpg"
sox -n -r 44100 -c 2 "$work/saver/t.wav" synth 1 sine 440 2>/dev/null
lame --quiet "$work/saver/t.wav" "$work/saver/t.mp3"
printf '[Set]\nPlayMusic=1\n[Pictures]\n%s=1\n[Music]\n%s=1\n' "$work/saver/a.jpg" \
  "$work/saver/t.mp3" >"$work/saver/S.002"
env -u LD_LIBRARY_PATH LD_DEBUG=libs "$prefix/bin/vorelsaver-tool" run "$work/saver/S" --mode s \
  --seconds 2 --log "$work/run.log" 2>"$work/ld.log" || fail "the installed tool's run failed"
grep -q "calling init: $prefix/bin/../$privlib/libmpegdll.so" "$work/ld.log" ||
  fail "libmpegdll.so not loaded from $privlib"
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
for f in ./usr/bin/vorelsaver ./usr/bin/vorelsaver-tool ./usr/$privlib/libmpegdll.so \
  ./usr/share/man/man1/vorelsaver.1.gz ./usr/share/man/man1/vorelsaver-tool.1.gz \
  ./usr/share/doc/vorelsaver/README.md ./usr/share/doc/vorelsaver/copyright \
  ./usr/share/doc/vorelsaver/changelog.gz; do
  grep -qx "$f" <<<"$contents" || fail "$f not in the package"
done
[ "$(dpkg-deb -f "$deb" Package)" = vorelsaver ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libmpg123-0 libx11-6 libgtk-3-0 libjpeg62-turbo libfreetype6 libheif1; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# MIDI songs need a General MIDI sound font that Debian ships.
grep -q 'timgm6mb-soundfont | sf2-soundfont-gm' <<<"$depends" || fail "Depends lacks a sound font: $depends"
# No maintainer script: the private library needs no ldconfig.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post(inst|rm)' && fail "the package has maintainer scripts"
# The packaged saver keeps its run path.
dpkg-deb -x "$deb" "$work/unpacked"
readelf -d "$work/unpacked/usr/bin/vorelsaver" | grep -q "RUNPATH.*\\\$ORIGIN/../$privlib" ||
  fail "the packaged saver lost its run path"
# lintian: no error and no warning (its notes about running as root aside).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps installs it)"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian: $(cat "$work/lintian.log")"
echo "install and package: ok"
