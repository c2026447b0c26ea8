#include "platform/win32/Win32FormWindow.h"

#include <cstring>

#include "base/Diagnostics.h"

bool TDibSurface::SetSize(int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return true;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the core's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FDc = CreateCompatibleDC(nullptr);
  if (FDc == nullptr) return false;
  FBitmap = CreateDIBSection(FDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (FBitmap == nullptr) {
    Release();
    return false;
  }
  FOldBitmap = SelectObject(FDc, FBitmap);
  FBits = static_cast<TPixel*>(bits);
  FWidth = width;
  FHeight = height;
  std::memset(FBits, 0, static_cast<size_t>(width) * height * sizeof(TPixel));
  return true;
}

void TDibSurface::Release() {
  if (FDc != nullptr && FOldBitmap != nullptr) SelectObject(FDc, FOldBitmap);
  if (FBitmap != nullptr) DeleteObject(FBitmap);
  if (FDc != nullptr) DeleteDC(FDc);
  FDc = nullptr;
  FBitmap = nullptr;
  FOldBitmap = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
}

TWin32FormWindow::TWin32FormWindow(HWND window, TWin32WindowKind kind, TEventLoop& loop,
                                   HWND taskbarOwner)
    : FWindow(window), FKind(kind), FLoop(loop), FTaskbarOwner(taskbarOwner) {
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SyncSize();
}

TWin32FormWindow::~TWin32FormWindow() {
  *FAlive = false;
  if (FWindow == nullptr) return;  // the system destroyed it already
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
  DestroyWindow(FWindow);
}

uint64_t TWin32FormWindow::Handle() const {
  return reinterpret_cast<uintptr_t>(FWindow);
}

void TWin32FormWindow::SyncSize() {
  RECT client{};
  if (FWindow == nullptr || !GetClientRect(FWindow, &client)) return;
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  if (w == FSurface.Width() && h == FSurface.Height()) return;
  {
    std::lock_guard lock(CanvasLock());
    if (FDib.SetSize(w, h) && FDib.Bits() != nullptr) {
      FSurface.Borrow(FDib.Bits(), w, h);
    } else {
      FSurface.SetSize(w, h);  // painted, but shown black
      if (w > 0 && h > 0) ReportCaughtFailure("WindowSurface");
    }
  }
  Invalidate(ClientRect());
  if (OnResize) OnResize();
}

void TWin32FormWindow::Present(const TRect& r) {
  const TRect c = r.Intersected(ClientRect());
  if (c.IsEmpty() || FWindow == nullptr) return;
  const RECT area{c.Left, c.Top, c.Right, c.Bottom};
  InvalidateRect(FWindow, &area, FALSE);
  UpdateWindow(FWindow);
}

void TWin32FormWindow::Paint() {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(FWindow, &ps);
  if (dc == nullptr) return;
  const RECT& p = ps.rcPaint;
  if (FDib.Dc() != nullptr) {
    BitBlt(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, FDib.Dc(), p.left, p.top,
           SRCCOPY);
    GdiFlush();  // the core draws into the DIB next: no blit from it may be pending
  } else {
    FillRect(dc, &p, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(FWindow, &ps);
}

void TWin32FormWindow::Show() {
  if (FWindow == nullptr) return;
  if (FKind == wkChild) {
    // A preview must not take the focus from the window that hosts it.
    ShowWindow(FWindow, SW_SHOWNA);
    return;
  }
  ShowWindow(FWindow, SW_SHOW);
  // The system may refuse the front (another program holds it): the keys
  // would then go to a window behind the saver, so that counts as leaving.
  if (!SetForegroundWindow(FWindow) && FKind == wkFullScreen) {
    ReportFailure("ShowFullScreen", "the window did not get the front");
    FLoop.Post([this, alive = FAlive] {
      if (!*alive || FWindow == nullptr || GetForegroundWindow() == FWindow) return;
      TInputMessage input;
      input.Kind = ikDeactivate;
      FLoop.DispatchInput(input);
    });
  }
}

void TWin32FormWindow::Hide() {
  if (FWindow != nullptr) ShowWindow(FWindow, SW_HIDE);
}

int TWin32FormWindow::OuterWidth() const {
  RECT r{};
  return FWindow != nullptr && GetWindowRect(FWindow, &r) ? r.right - r.left : ClientWidth();
}

int TWin32FormWindow::OuterHeight() const {
  RECT r{};
  return FWindow != nullptr && GetWindowRect(FWindow, &r) ? r.bottom - r.top : ClientHeight();
}

void TWin32FormWindow::SetBounds(const TRect& outer) {
  if (FWindow == nullptr) return;
  SetWindowPos(FWindow, nullptr, outer.Left, outer.Top, outer.Width(), outer.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  SyncSize();  // WM_SIZE did this already unless the size stayed
}

// A top-level window owned by a hidden window has no taskbar button. A child
// never has one.
void TWin32FormWindow::HideTaskbarEntry() {
  if (FKind == wkChild || FWindow == nullptr || FTaskbarOwner == nullptr) return;
  SetWindowLongPtrW(FWindow, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(FTaskbarOwner));
}

LRESULT CALLBACK TWin32FormWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* window = reinterpret_cast<TWin32FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Nothing may unwind through the system's dispatching.
  try {
    return window->HandleMessage(message, wParam, lParam);
  } catch (...) {
    ReportCaughtFailure("WindowMessage");
    return 0;
  }
}

LRESULT TWin32FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_SIZE:
      SyncSize();
      Update();
      return 0;
    case WM_CLOSE:
      if (OnCloseRequest) OnCloseRequest();
      return 0;
    case WM_ACTIVATEAPP:
      // Another program's window became active while the full-screen window
      // is up.
      if (wParam == FALSE && FKind == wkFullScreen && IsWindowVisible(FWindow)) {
        TInputMessage input;
        input.Kind = ikDeactivate;
        FLoop.DispatchInput(input);
      }
      break;
    case WM_SYSCOMMAND: {
      // The request to start a saver is usually sent, not queued: the input
      // hook decides about it here as it does in the loop.
      TInputMessage input;
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
        input.Kind = ikStartSaver;
        if (FLoop.DispatchInput(input)) return 0;
      }
      break;
    }
    case WM_DESTROY:
      // Destroyed by the system (a preview's parent went away): the form
      // closes as it would on a close request.
      SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
      FWindow = nullptr;
      if (OnCloseRequest) OnCloseRequest();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(FWindow, message, wParam, lParam);
}
