/*
 * One object owns at most one dlopen handle: Load releases the previous one first, Unload and the
 * move assignment pass on or clear it, and Symbol gives null while nothing is loaded.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <system_error>

namespace {

std::string ExecutableFolder() {
  std::error_code ec;
  // /proc/self/exe is Linux's link to the running program; on error the folder is empty and Load
  // skips the beside-the-program try.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::string LibraryFileName(const std::string& base) {
  return "lib" + base + ".so";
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
  // RTLD_NOW resolves every symbol at once, so a library with a missing one fails here rather than
  // at its first call.
  const int flags = RTLD_NOW | RTLD_LOCAL;
  if (path.find('/') == std::string::npos) {
    // Beside the program first, as a program's own libraries are installed.
    const std::string folder = ExecutableFolder();
    if (!folder.empty() && access((folder + "/" + path).c_str(), F_OK) == 0) {
      FHandle = dlopen((folder + "/" + path).c_str(), flags);
      if (FHandle != nullptr) return true;
    }
  }
  FHandle = dlopen(path.c_str(), flags);
  return FHandle != nullptr;
}

void TDynamicLibrary::Unload() {
  if (FHandle != nullptr) dlclose(FHandle);
  FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
  return FHandle != nullptr ? dlsym(FHandle, name) : nullptr;
}
