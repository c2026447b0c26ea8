/*
 * Answers DPI questions through user32 functions found by name at run time, falling back to the
 * older calls whenever a function is absent or its call fails.
 */
#include "platform/win32/Win32Dpi.h"

namespace {

// user32 is always loaded by the programs that call these: looked up, not
// loaded.
template <typename TFunction>
TFunction User32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

UINT WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  if (const auto get = User32Function<TGetDpiForWindow>("GetDpiForWindow")) {
    // A zero answer falls back to the screen's vertical DPI, and a screen DC that cannot be had
    // falls back to the default of 96.
    if (const UINT dpi = get(window); dpi != 0) return dpi;
  }
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return USER_DEFAULT_SCREEN_DPI;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  using TAdjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  if (const auto adjust = User32Function<TAdjust>("AdjustWindowRectExForDpi")) {
    // A failed call falls back too, leaving the frame sizes at the system DPI.
    if (adjust(&rect, style, FALSE, exStyle, dpi)) return;
  }
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}
