// The forms' host on Win32: makes the saver's windows (a topmost popup over
// the primary monitor, one over each other monitor, framed top-level
// windows, children of a foreign window), watches a foreign parent and the
// displays, and offers the cursor counter, the system's saver-running flag
// and the screen-saver password check.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/FormHost.h"
#include "platform/win32/Win32Loop.h"

// Makes the process aware of each monitor's own DPI, so that windows and
// surfaces are in device pixels and nothing is scaled by the system. Call
// before any window exists.
void EnablePerMonitorDpiAwareness();

// Every monitor's rectangle in virtual-screen coordinates, the primary one
// first (EnumDisplayMonitors).
[[nodiscard]] std::vector<TRect> SystemMonitors();

class TWin32FormHost final : public TFormHost {
 public:
  // Registers the window classes; throws std::runtime_error when the system
  // refuses them.
  // `monitors` is how the host learns the monitors (tests hand in their
  // own).
  explicit TWin32FormHost(TEventLoop& loop,
                          std::function<std::vector<TRect>()> monitors = SystemMonitors);
  ~TWin32FormHost() override;
  TWin32FormHost(const TWin32FormHost&) = delete;
  TWin32FormHost& operator=(const TWin32FormHost&) = delete;

  [[nodiscard]] std::unique_ptr<TFormWindow> CreateFullScreenWindow(
      const std::string& caption) override;
  [[nodiscard]] std::vector<TRect> Monitors() override;
  [[nodiscard]] std::unique_ptr<TFormWindow> CreateCoverWindow(const std::string& caption,
                                                               const TRect& monitor) override;
  [[nodiscard]] std::unique_ptr<TFormWindow> CreateFormWindow(const std::string& caption,
                                                              const TRect& outer,
                                                              uint64_t parent) override;
  [[nodiscard]] std::optional<TRect> WindowScreenRect(uint64_t window) override;
  int ShowCursor(bool show) override;
  void SetScreenSaverRunning(bool running) override;
  [[nodiscard]] std::optional<bool> VerifyScreenSavePassword(uint64_t window) override;

  // The host's own hidden top-level window: the system's display notices
  // (WM_DISPLAYCHANGE, WM_SETTINGCHANGE) reach it.
  [[nodiscard]] HWND NoticeWindow() const { return FTaskbarOwner; }

 private:
  static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // A display notice came: the forms hear of it once the burst is over.
  void NoteDisplayChange();

  HWND MakeWindow(DWORD exStyle, const wchar_t* className, const std::string& caption, DWORD style,
                  const TRect& r, HWND parent);

  TEventLoop& FLoop;
  std::function<std::vector<TRect>()> FMonitors;
  // Runs once the system's notices have stopped coming for a moment.
  TTimer FSettle;
  // Hidden; receives the display notices and owns the top-level forms once
  // they leave the taskbar.
  HWND FTaskbarOwner = nullptr;
  // A preview inside a foreign window: its parent and the timer that
  // watches whether it still exists.
  HWND FWatchedParent = nullptr;
  std::unique_ptr<TTimer> FWatch;
};
