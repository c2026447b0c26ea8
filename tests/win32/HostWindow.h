// A framed window as a host of previews, with a borderless area inside it
// that is passed as the preview's parent, as the display settings do.
#pragma once

#include <windows.h>

#include <cstdint>

class THostWindow {
 public:
  THostWindow(int areaWidth, int areaHeight) {
    FFrame = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400,
                             300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    FArea = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 20, 10, areaWidth, areaHeight,
                            FFrame, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~THostWindow() {
    if (IsWindow(FFrame)) DestroyWindow(FFrame);
  }
  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;

  [[nodiscard]] HWND Frame() const { return FFrame; }
  [[nodiscard]] HWND Area() const { return FArea; }
  [[nodiscard]] uint64_t AreaHandle() const { return reinterpret_cast<uintptr_t>(FArea); }

 private:
  HWND FFrame = nullptr;
  HWND FArea = nullptr;
};
