#include "platform/Password.h"

#include <windows.h>

#include "platform/DynamicLibrary.h"
#include "platform/win32/SystemLibrary.h"

// The password-change entry of the Windows 9x network provider library. The
// NT family's MPR.DLL does not export it: then nothing is asked.
std::optional<int32_t> CallPasswordChange(const char* provider, uint32_t owner) {
  using TPwdChangePassword = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
  const std::string path = SystemLibraryPath("MPR.DLL");
  if (path.empty()) return std::nullopt;
  TDynamicLibrary library;
  if (!library.Load(path)) return std::nullopt;
  const auto change = reinterpret_cast<TPwdChangePassword>(library.Symbol("PwdChangePasswordA"));
  if (change == nullptr) return std::nullopt;
  const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(owner));
  return static_cast<int32_t>(change(provider, window, 0, 0));
}
