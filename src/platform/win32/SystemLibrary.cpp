#include "platform/win32/SystemLibrary.h"

#include <windows.h>

#include "system/Utf16.h"

std::string SystemLibraryPath(const char* name) {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return {};
  std::string path = Utf8FromWide(folder);
  if (path.back() != '\\') path += '\\';
  return path + name;
}
