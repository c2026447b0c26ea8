#include "platform/win32/Win32Desktop.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "system/Utf16.h"

namespace {

class TWin32Desktop final : public TDesktop {
 public:
  uint64_t ForegroundWindow() override {
    return reinterpret_cast<uintptr_t>(GetForegroundWindow());
  }
  // The system lets a process that is in front, or that is ending its own
  // foreground window as the saver does, hand the front to another window.
  void SetForegroundWindow(uint64_t window) override {
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    if (hwnd != nullptr && IsWindow(hwnd)) ::SetForegroundWindow(hwnd);
  }
};

}  // namespace

std::unique_ptr<TDesktop> CreateWin32Desktop() {
  return std::make_unique<TWin32Desktop>();
}

bool OpenWebAddress(const std::string& address) {
  const std::wstring wide = WideFromUtf8(address);
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}
