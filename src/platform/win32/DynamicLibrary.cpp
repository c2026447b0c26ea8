#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "system/Files.h"
#include "system/Utf16.h"

namespace {

// A library that cannot be found or loaded must not stop the saver with a
// message box of the system's.
class TQuietErrors {
 public:
  TQuietErrors() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &FOld); }
  ~TQuietErrors() { ::SetThreadErrorMode(FOld, nullptr); }
  TQuietErrors(const TQuietErrors&) = delete;
  TQuietErrors& operator=(const TQuietErrors&) = delete;

 private:
  DWORD FOld = 0;
};

// The running program's folder, ending in a separator; empty when unknown.
std::wstring ProgramFolder() {
  const std::wstring path = WideFromUtf8(ExecutablePath());
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

HMODULE AsModule(void* handle) {
  return static_cast<HMODULE>(handle);
}

}  // namespace

std::string LibraryFileName(const std::string& base) {
  return base + ".dll";
}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    FHandle = std::exchange(other.FHandle, nullptr);
  }
  return *this;
}

bool TDynamicLibrary::Load(const std::string& path) {
  Unload();
  if (path.empty()) return false;
  const TQuietErrors quiet;
  if (path.find_first_of("\\/:") == std::string::npos) {
    // Beside the program first, then in the system folder; the current
    // folder is never searched. The system libraries it needs come from the
    // system folder only, never from beside the program, where a downloaded
    // saver may have company.
    const std::wstring folder = ProgramFolder();
    const std::wstring beside = folder + WideFromUtf8(path);
    const DWORD attributes = ::GetFileAttributesW(beside.c_str());
    const bool found = !folder.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const std::wstring name = found ? beside : WideFromUtf8(path);
    FHandle = ::LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Windows 7 without update KB2533623 knows no search flags: the older
    // search, without the current folder (LoadLibrariesFromSystemFolderOnly).
    if (FHandle == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER)
      FHandle = ::LoadLibraryExW(name.c_str(), nullptr, found ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    return FHandle != nullptr;
  }
  // A library named by path finds the libraries it needs beside itself; that
  // search takes "\" only.
  std::wstring wide = WideFromUtf8(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  FHandle = ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return FHandle != nullptr;
}

void TDynamicLibrary::Unload() {
  if (FHandle != nullptr) ::FreeLibrary(AsModule(FHandle));
  FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
  if (FHandle == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(AsModule(FHandle), name));
}
