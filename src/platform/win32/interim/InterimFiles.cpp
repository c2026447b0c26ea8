// INTERIM: the file system for the Windows build until its own arrives; the
// build leaves this file out once a Win32 source defines ExecutablePath.
// The program's path is handed out with "/": the shell still takes the
// settings file's folder from the last "/" only, and Windows takes either.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/StrUtil.h"
#include "platform/Files.h"
#include "platform/win32/WideText.h"

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      // With "/": the shell still derives the settings file's folder from
      // the last "/" only, and Windows takes either separator.
      std::string narrow = Narrow(std::wstring_view(path.data(), n));
      std::replace(narrow.begin(), narrow.end(), '\\', '/');
      return narrow;
    }
    path.resize(path.size() * 2);
  }
}

bool FileExists(const std::string& path) {
  const DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(Widen(prefix + mask).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.push_back(Narrow(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
  return names;
}
