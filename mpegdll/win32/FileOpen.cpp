/*
 * Opens a narrow-named file for binary read or write: the path is taken as UTF-8, else as the ANSI
 * code page when it is not valid UTF-8, and its wide form goes to _wfopen; an empty or
 * unconvertible path gives null.
 */
#include "FileOpen.h"

#include <windows.h>

namespace {

// Empty when `text` is not valid in `codePage` (or is empty).
std::wstring Widened(const std::string& text, UINT codePage, DWORD flags) {
  const int n =
      MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::FILE* OpenNamedFile(const std::string& path, TFileMode mode) {
  std::wstring wide = Widened(path, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty()) wide = Widened(path, CP_ACP, 0);
  if (wide.empty()) return nullptr;
  return _wfopen(wide.c_str(), mode == fmWriteBinary ? L"wb" : L"rb");
}
