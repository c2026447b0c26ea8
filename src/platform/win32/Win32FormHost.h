// The forms' host on Win32: makes the saver's windows (a topmost popup over
// the primary monitor with black covers over the others, framed top-level
// windows, children of a foreign window), watches a foreign parent, and
// offers the cursor counter, the system's saver-running flag and the
// screen-saver password check.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/FormHost.h"
#include "platform/win32/Win32Loop.h"

// Makes the process aware of each monitor's own DPI, so that windows and
// surfaces are in device pixels and nothing is scaled by the system. Call
// before any window exists.
void EnablePerMonitorDpiAwareness();

class TWin32FormHost final : public TFormHost {
 public:
  // Registers the window classes; throws std::runtime_error when the system
  // refuses them.
  explicit TWin32FormHost(TEventLoop& loop);
  ~TWin32FormHost() override;
  TWin32FormHost(const TWin32FormHost&) = delete;
  TWin32FormHost& operator=(const TWin32FormHost&) = delete;

  [[nodiscard]] std::unique_ptr<TFormWindow> CreateFullScreenWindow(
      const std::string& caption) override;
  [[nodiscard]] std::unique_ptr<TFormWindow> CreateFormWindow(const std::string& caption,
                                                              const TRect& outer,
                                                              uint64_t parent) override;
  [[nodiscard]] std::optional<TRect> WindowScreenRect(uint64_t window) override;
  int ShowCursor(bool show) override;
  void SetScreenSaverRunning(bool running) override;
  [[nodiscard]] std::optional<bool> VerifyScreenSavePassword(uint64_t window) override;

 private:
  HWND MakeWindow(DWORD exStyle, const wchar_t* className, const std::string& caption, DWORD style,
                  const TRect& r, HWND parent);

  TEventLoop& FLoop;
  // Hidden; owns the top-level forms once they leave the taskbar.
  HWND FTaskbarOwner = nullptr;
  // A preview inside a foreign window: its parent and the timer that
  // watches whether it still exists.
  HWND FWatchedParent = nullptr;
  std::unique_ptr<TTimer> FWatch;
};
