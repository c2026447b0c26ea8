#!/bin/bash
# The programs start on Windows 7 SP1: their import tables name only
# libraries Windows 7 has and none of the calls that came later (a missing
# import stops a program before its first line runs). Newer calls are looked
# up at run time instead. The saver loads WINMM only after it has limited
# where libraries come from. Also checks the saver's icon, version details and
# manifest.
# usage: imports_test.sh <objdump> <windres> <saver.scr> <more programs and DLLs...>
set -u
objdump=$1
windres=$2
shift 2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Libraries every Windows 7 SP1 has (lower case).
allowed_dlls=" advapi32.dll comctl32.dll gdi32.dll kernel32.dll msacm32.dll msvcrt.dll ole32.dll
  oleaut32.dll shell32.dll user32.dll winmm.dll windowscodecs.dll "
# Calls of these libraries that came after Windows 7 (Windows 8 to 11), or
# that Windows 7 has only with an update.
newer_calls=(
  # Windows 7 only with KB2533623
  AddDllDirectory RemoveDllDirectory SetDefaultDllDirectories
  # Windows 8 and 8.1
  CreateFile2 CopyFile2 GetSystemTimePreciseAsFileTime GetCurrentThreadStackLimits
  GetOverlappedResultEx PrefetchVirtualMemory SetThreadInformation GetThreadInformation
  SetProcessMitigationPolicy GetProcessMitigationPolicy WaitOnAddress WakeByAddressSingle
  WakeByAddressAll CreateFileMappingFromApp GetPointerInfo GetPointerType
  EnableMouseInPointer RegisterPointerInputTarget GetDpiForMonitor SetProcessDpiAwareness
  # Windows 10
  GetDpiForWindow GetDpiForSystem AdjustWindowRectExForDpi GetSystemMetricsForDpi
  SystemParametersInfoForDpi SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext
  GetThreadDpiAwarenessContext GetWindowDpiAwarenessContext AreDpiAwarenessContextsEqual
  GetAwarenessFromDpiAwarenessContext EnableNonClientDpiScaling GetDpiFromDpiAwarenessContext
  SetThreadDescription GetThreadDescription CreateWaitableTimerExW2 VirtualAlloc2
  MapViewOfFile3 GetFileInformationByName CreatePseudoConsole
)

for file in "$@"; do
  [ -f "$file" ] || fail "$file missing"
  imports=$("$objdump" -p "$file" | awk '
    /^The Import Tables/ { on = 1; next }
    on && /^The / { on = 0 }
    on && /DLL Name:/ { dll = tolower($3); next }
    on && dll != "" && NF >= 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll, $3 }')
  [ -n "$imports" ] || fail "no imports read from $file"
  for dll in $(cut -d' ' -f1 <<<"$imports" | sort -u); do
    [[ " $(echo $allowed_dlls) " == *" $dll "* ]] ||
      fail "$(basename "$file") imports $dll, which Windows 7 does not have"
  done
  for call in "${newer_calls[@]}"; do
    grep -qx "[^ ]* $call" <<<"$imports" &&
      fail "$(basename "$file") imports $call, newer than Windows 7: look it up at run time"
  done
  # The saver limits where libraries come from first thing; WINMM, which is
  # no KnownDLL, must wait for that (a delay-load import) rather than be
  # looked for beside the program at start.
  if [ "$file" = "$1" ]; then
    grep -q '^winmm\.dll ' <<<"$imports" && fail "the saver imports WINMM.dll at start"
    strings -a "$file" | grep -qx 'WINMM.dll' || fail "the saver has no delay-load import of WINMM.dll"
  fi
  echo "$(basename "$file"): $(wc -l <<<"$imports") imports from $(cut -d' ' -f1 <<<"$imports" | sort -u | tr '\n' ' ')"
done

# The saver's resources: an icon, the version details, no string 1 (the
# screen-saver settings would show it as the name of every copy), and the
# manifest's execution level and long paths.
saver=$1
resources=$("$windres" -i "$saver" -O rc 2>/dev/null) || fail "windres cannot read $saver"
grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "the saver has no icon"
grep -q 'VALUE "FileDescription", "Vorel Saver"' <<<"$resources" || fail "no file description"
grep -q 'VALUE "ProductName", "Vorel Saver"' <<<"$resources" || fail "no product name"
grep -Eq 'VALUE "FileVersion", "[0-9]+\.[0-9]+\.[0-9]+"' <<<"$resources" || fail "no file version"
grep -q 'STRINGTABLE' <<<"$resources" && fail "the saver has a string table (string 1 names every copy)"
manifest=$(strings -a -n 8 "$saver" | grep -E 'requestedExecutionLevel|longPathAware')
grep -q 'level="asInvoker"' <<<"$manifest" || fail "the manifest does not ask for asInvoker"
grep -q '<longPathAware' <<<"$manifest" || fail "the manifest is not longPathAware"
echo "saver resources: icon, version details, manifest"
