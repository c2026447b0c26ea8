#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"

namespace {

std::wstring ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

std::string LibraryFileName(const std::string& base) {
  return base + ".dll";
}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    FHandle = other.FHandle;
    other.FHandle = nullptr;
  }
  return *this;
}

bool TDynamicLibrary::Load(const std::string& path) {
  Unload();
  if (path.empty()) return false;
  const std::wstring wide = Widen(path);
  // No "missing library" message box from the system: a missing library is
  // an answer, not an error to show.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = nullptr;
  if (wide.find_first_of(L"\\/") != std::wstring::npos) {
    // The library's own dependencies are looked for beside it.
    module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  } else {
    // Beside the program first, then the system's folders, never the
    // current folder.
    const std::wstring folder = ExecutableFolder();
    const std::wstring beside = folder + L"\\" + wide;
    if (!folder.empty() && GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES)
      module = LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
      module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  SetErrorMode(oldMode);
  FHandle = module;
  return FHandle != nullptr;
}

void TDynamicLibrary::Unload() {
  if (FHandle != nullptr) FreeLibrary(static_cast<HMODULE>(FHandle));
  FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
  if (FHandle == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), name));
}
