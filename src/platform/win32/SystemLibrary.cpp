#include "platform/win32/SystemLibrary.h"

#include <windows.h>

#include "system/Utf16.h"

void LoadLibrariesFromSystemFolderOnly() {
  // Windows 8 and later, and Windows 7 with update KB2533623; looked up, so
  // that the saver still starts without it.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const auto set = kernel32 == nullptr
                       ? nullptr
                       : reinterpret_cast<TSetDefaultDllDirectories>(reinterpret_cast<void*>(
                             GetProcAddress(kernel32, "SetDefaultDllDirectories")));
  if (set != nullptr && set(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  // Without it, the current folder at least leaves the search.
  SetDllDirectoryW(L"");
}

std::string SystemLibraryPath(const char* name) {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return {};
  std::string path = Utf8FromWide(folder);
  if (path.back() != '\\') path += '\\';
  return path + name;
}
