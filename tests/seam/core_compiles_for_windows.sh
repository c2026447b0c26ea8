#!/usr/bin/env bash
# The core (src/ outside the platform implementations and the front-ends) must build for
# Windows: every file compiles with mingw-w64 and none includes a header of an
# operating system, a windowing system or a toolkit. Lists every file that
# breaks the rule and fails when there is one.
set -uo pipefail

src="${1:?usage: core_compiles_for_windows.sh SOURCE_DIR}"
cxx="${VS_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
if ! command -v "$cxx" >/dev/null; then
  echo "core_compiles_for_windows: $cxx is missing (scripts/install-deps installs it)"
  exit 1
fi
cd "$src" || exit 1

core_files() {
  find src \( -path src/platform -o -path src/system/posix -o -path src/system/win32 \
    -o -path src/app \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort
}

status=0
forbidden='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](unistd\.h|fcntl\.h|dirent\.h|fnmatch\.h|dlfcn\.h|pthread\.h|sys/|windows\.h|winbase\.h|io\.h|X11/|SDL|gtk/|gdk/|glib|gio/)'
if grep -nE "$forbidden" $(core_files); then
  echo "core_compiles_for_windows: the lines above include a system or toolkit header in the core"
  status=1
fi

# File names are UTF-8: the core opens files through the platform layer, which
# gives Windows its wide-character calls, never through the narrow C and C++
# calls or paths made from narrow strings.
narrow='(std::)?fopen[[:space:]]*\(|std::(i|o)?fstream|#[[:space:]]*include[[:space:]]*<(filesystem|fstream)>'
if grep -nE "$narrow" $(core_files); then
  echo "core_compiles_for_windows: the lines above open files by narrow name in the core"
  status=1
fi

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
core_files | grep '\.cpp$' |
  xargs -P 2 -I{} sh -c '"$0" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Isrc -Impegdll "$1" \
    >"$2/$(echo "$1" | tr / _).log" 2>&1 || echo "$1" >>"$2/failed"' "$cxx" {} "$log"
if [ -s "$log/failed" ]; then
  echo "core_compiles_for_windows: these files do not compile for Windows:"
  sort "$log/failed"
  for f in $(sort "$log/failed"); do
    echo "--- $f"
    head -n 20 "$log/$(echo "$f" | tr / _).log"
  done
  status=1
fi
[ $status -eq 0 ] && echo "core_compiles_for_windows: $(core_files | grep -c '\.cpp$') files compile"
exit $status
