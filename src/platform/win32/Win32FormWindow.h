// A form's window on Win32. The surface bitmap draws straight into a DIB
// section of the same pixel layout (0x00RRGGBB, top-down, 32 bits); Present
// has the window repaint the changed part, which WM_PAINT copies from the
// DIB. The DIB keeps what is on screen, so an uncovered window repaints
// without the core.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/EventLoop.h"
#include "platform/FormHost.h"

enum TWin32WindowKind { wkFullScreen, wkTopLevel, wkChild };

// A memory DC with a top-down 32-bit DIB section selected into it.
class TDibSurface {
 public:
  TDibSurface() = default;
  ~TDibSurface() { Release(); }
  TDibSurface(const TDibSurface&) = delete;
  TDibSurface& operator=(const TDibSurface&) = delete;

  // Black; false when the system has no memory for it.
  bool SetSize(int width, int height);
  [[nodiscard]] HDC Dc() const { return FDc; }
  // The pixels, rows top-down without padding; null without a DIB.
  [[nodiscard]] TPixel* Bits() const { return FBits; }

 private:
  void Release();

  HDC FDc = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  TPixel* FBits = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};

class TWin32FormWindow final : public TFormWindow {
 public:
  // Takes ownership of `window`, made with the form window class.
  // `taskbarOwner` is the hidden window that owns top-level windows once
  // they leave the taskbar.
  TWin32FormWindow(HWND window, TWin32WindowKind kind, TEventLoop& loop, HWND taskbarOwner);
  ~TWin32FormWindow() override;
  TWin32FormWindow(const TWin32FormWindow&) = delete;
  TWin32FormWindow& operator=(const TWin32FormWindow&) = delete;

  [[nodiscard]] int ClientWidth() const override { return FSurface.Width(); }
  [[nodiscard]] int ClientHeight() const override { return FSurface.Height(); }
  TBitmap& Surface() override { return FSurface; }
  void Present(const TRect& r) override;

  [[nodiscard]] uint64_t Handle() const override;
  void Show() override;
  void Hide() override;
  [[nodiscard]] int OuterWidth() const override;
  [[nodiscard]] int OuterHeight() const override;
  void SetBounds(const TRect& outer) override;
  void HideTaskbarEntry() override;

  // The form window class's procedure: finds the window's object.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  // Takes the client size that the system reports now.
  void SyncSize();

  HWND FWindow;
  TWin32WindowKind FKind;
  TEventLoop& FLoop;
  HWND FTaskbarOwner;
  TBitmap FSurface;
  TDibSurface FDib;
  // False once this object is gone, for calls posted to the loop.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
