#!/bin/bash
# make package-windows under wine: the archive's files; the installer, run
# silently as a user without administrator rights, puts the files, the
# Start-menu entry, the Apps-list entry and (when asked) the user's
# screen-saver keys in place; the installed saver runs /s and the entry opens
# its settings; the silent uninstaller leaves nothing and gives back the
# screen saver chosen before.
# usage: installer_test.sh <Windows build folder>
set -u
build=$1
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
here=$(dirname "$0")

# 1. The packages.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
zip=$work/package/vorelsaver-$version-win64.zip
setup=$work/package/vorelsaver-$version-setup.exe
[ -f "$zip" ] || fail "no $(basename "$zip"): $(ls "$work/package")"
[ -f "$setup" ] || fail "no $(basename "$setup"): $(ls "$work/package")"
files="LICENSE.txt README.md mpegdll.dll vorelsaver-settings.exe vorelsaver-tool.exe vorelsaver.scr"
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
[ "$listed" = "$(printf "vorelsaver-$version-win64/%s " $files)" ] || fail "the archive holds: $listed"

# 2. A wine prefix of the test's own, on an X server of its own.
. "$here/../common/xvfb_server.sh"
start_xvfb 640x480
export VS_WINEPREFIX=$work/prefix WINEPREFIX=$work/prefix WINEDEBUG=-all
wine() { "$here/../../scripts/wine-run" "$@"; }
settle() { /usr/lib/wine/wineserver -w; }
wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 || fail "no prefix"
# reg query's value of NAME under KEY, empty when there is none.
value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$(sed 's/[.]/\\./g' <<<"$2") *REG_[A-Z_]* *//p"
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
desktop='HKCU\Control Panel\Desktop'
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\VorelSaver'
# The screen saver the user had before.
previous='C:\windows\system32\previous.scr'
wine reg add "$desktop" /v SCRNSAVE.EXE /d "$previous" /f >/dev/null 2>&1
wine reg add "$desktop" /v ScreenSaveActive /d 0 /f >/dev/null 2>&1
settle

user_dir=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Local | grep -v /Public/ | head -n1)
user_dir=${user_dir%/AppData/Local}
inst=$user_dir/AppData/Local/Programs/VorelSaver
link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vorel Saver.lnk"
win_inst="C:\\users\\$(basename "$user_dir")\\AppData\\Local\\Programs\\VorelSaver"

# 3. Silent install with the screen-saver option.
wine "$setup" /S >"$work/setup.log" 2>&1 || fail "setup ended with $?: $(cat "$work/setup.log")"
settle
for f in $files Uninstall.exe; do [ -f "$inst/$f" ] || fail "$f not installed in $inst"; done
[ -f "$link" ] || fail "no Start-menu entry"
strings -el "$link" | grep -q 'vorelsaver-settings\.exe' || fail "the entry does not start the settings"
[ "$(value "HKCU\\$uninstall_key" DisplayName)" = "Vorel Saver" ] || fail "no Apps-list entry"
[ "$(value "HKCU\\$uninstall_key" UninstallString)" = "\"$win_inst\\Uninstall.exe\"" ] ||
  fail "uninstall string: $(value "HKCU\\$uninstall_key" UninstallString)"
[ "$(value "HKCU\\$uninstall_key" DisplayVersion)" = "$version" ] || fail "no version in the Apps list"
has_key "HKLM\\$uninstall_key" && fail "the installer wrote to HKEY_LOCAL_MACHINE"
[ "$(value "$desktop" SCRNSAVE.EXE)" = "$win_inst\\vorelsaver.scr" ] ||
  fail "screen saver is '$(value "$desktop" SCRNSAVE.EXE)'"
[ "$(value "$desktop" ScreenSaveActive)" = 1 ] || fail "screen saver not switched on"

# 4. The installed saver runs /s: its window covers the screen; a key ends it.
wine "$inst/vorelsaver.scr" /s >"$work/saver.log" 2>&1 &
saver_pid=$!
for _ in $(seq 100); do xdotool search --name '^Screen Show$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name '^Screen Show$' >/dev/null 2>&1 || fail "the installed saver shows no window"
xdotool key space
for _ in $(seq 50); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$saver_pid" 2>/dev/null && fail "the installed saver did not end on a key"
wait "$saver_pid" || fail "the installed saver ended with $?"

# 5. The Start-menu entry's program opens the saver's settings.
wine "$inst/vorelsaver-settings.exe" >"$work/launcher.log" 2>&1 || fail "the launcher ended with $?"
for _ in $(seq 100); do xdotool search --name '^Setting$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name '^Setting$' >/dev/null 2>&1 || fail "no settings dialog from the Start-menu entry"
/usr/lib/wine/wineserver -k
settle

# 6. Silent uninstall, after the saver saved its settings once and a save
#    was killed midway: nothing is left, the earlier screen saver is back.
printf '[Set]\r\nImageInterval=5\r\n' >"$inst/vorelsaver.002"
printf 'half' >"$inst/vorelsaver.002.tmp-77-abc"
wine "$inst/Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "uninstaller ended with $?"
settle
[ -e "$inst" ] && fail "left behind: $(ls -A "$inst" | tr '\n' ' ')"
[ -e "$link" ] && fail "the Start-menu entry is left"
left=$(find "$user_dir/AppData/Local/Temp" -iname '*ns*' 2>/dev/null)
[ -z "$left" ] || fail "the uninstaller's copy is left: $left"
has_key "HKCU\\$uninstall_key" && fail "the Apps-list entry is left"
has_key 'HKCU\Software\VorelSaver' && fail "the installer's own key is left"
[ "$(value "$desktop" SCRNSAVE.EXE)" = "$previous" ] ||
  fail "screen saver after uninstall: '$(value "$desktop" SCRNSAVE.EXE)'"
[ "$(value "$desktop" ScreenSaveActive)" = 0 ] || fail "ScreenSaveActive not given back"

# 7. Without the screen-saver option the user's choice stays as it was.
wine "$setup" /S /USEASSAVER=0 >"$work/setup2.log" 2>&1 || fail "second setup ended with $?"
settle
[ -f "$inst/vorelsaver.scr" ] || fail "second install put no saver"
[ "$(value "$desktop" SCRNSAVE.EXE)" = "$previous" ] || fail "/USEASSAVER=0 changed the screen saver"
wine "$inst/Uninstall.exe" /S >/dev/null 2>&1
settle
[ -e "$inst" ] && fail "second uninstall left $(ls -A "$inst" | tr '\n' ' ')"
[ "$(value "$desktop" SCRNSAVE.EXE)" = "$previous" ] || fail "second uninstall changed the screen saver"
echo "installer: packages, install, saver, settings entry, uninstall checked"
