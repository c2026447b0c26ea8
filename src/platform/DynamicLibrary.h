// Libraries loaded at run time and bound by export name.
#pragma once

#include <string>

// The platform's file name for a library's base name: "libNAME.so" on Linux,
// "NAME.dll" on Windows.
std::string LibraryFileName(const std::string& base);

// One loaded library; unloads when destroyed unless released.
class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary() { Unload(); }
  TDynamicLibrary(TDynamicLibrary&& other) noexcept : FHandle(other.FHandle) {
    other.FHandle = nullptr;
  }
  TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // Loads `path`. A bare file name is looked up in the executable's own
  // folder first, then where the system looks for libraries (never in the
  // current folder). False when it cannot be loaded.
  bool Load(const std::string& path);
  void Unload();
  // Keeps the library loaded for the rest of the process.
  void Release() { FHandle = nullptr; }

  [[nodiscard]] bool Loaded() const { return FHandle != nullptr; }
  // The address of an export, or null when the library lacks it.
  [[nodiscard]] void* Symbol(const char* name) const;

 private:
  void* FHandle = nullptr;
};
