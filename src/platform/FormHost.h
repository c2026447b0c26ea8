// The saver's own windows as its forms see them, and the few desktop
// services those forms use: the cursor display counter, the system's
// "a screen saver runs" flag and the screen-saver password dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Window.h"

// A form's system window: a client surface (TWindow) plus what a form does
// with the window itself. Created hidden; black until painted.
class TFormWindow : public TWindow {
 public:
  // The system's id of the window (an X window id on X11).
  [[nodiscard]] virtual uint64_t Handle() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Outer size, frame and title bar included; equal to the client size for
  // a borderless or child window.
  [[nodiscard]] virtual int OuterWidth() const = 0;
  [[nodiscard]] virtual int OuterHeight() const = 0;
  // Moves and sizes the window by its outer rectangle, in the parent's
  // coordinates (the screen's for a top-level window).
  virtual void SetBounds(const TRect& outer) = 0;
  // Keeps the application out of the taskbar.
  virtual void HideTaskbarEntry() = 0;

  // The system asks the window to close (the title bar's close button).
  std::function<void()> OnCloseRequest;
  // The client area changed size; the surface already has the new size.
  std::function<void()> OnResize;
};

class TFormHost {
 public:
  virtual ~TFormHost() = default;

  // A borderless window over the whole primary monitor, above all others.
  [[nodiscard]] virtual std::unique_ptr<TFormWindow> CreateFullScreenWindow(
      const std::string& caption) = 0;
  // The monitors in screen coordinates, the primary one first; empty when
  // the system names none.
  [[nodiscard]] virtual std::vector<TRect> Monitors() { return {}; }
  // A borderless window over `monitor` (one of Monitors()), above all
  // others, as the full-screen window is over the primary one.
  [[nodiscard]] virtual std::unique_ptr<TFormWindow> CreateCoverWindow(
      const std::string& /*caption*/, const TRect& /*monitor*/) {
    return nullptr;
  }
  // With `parent` 0, a top-level window with a title bar and a sizeable
  // frame at `outer` (screen coordinates). Otherwise a child of the foreign
  // window `parent`, without frame, at `outer` in the parent's coordinates;
  // when the parent goes away the run ends (the loop quits). Null when the
  // parent does not exist.
  [[nodiscard]] virtual std::unique_ptr<TFormWindow> CreateFormWindow(const std::string& caption,
                                                                      const TRect& outer,
                                                                      uint64_t parent) = 0;
  // Where a window is on the screen; nothing when it does not exist.
  [[nodiscard]] virtual std::optional<TRect> WindowScreenRect(uint64_t window) = 0;

  // The cursor display counter: +1 to show, -1 to hide; the cursor is
  // visible while the counter is not negative. Returns the new count.
  virtual int ShowCursor(bool show) = 0;
  // Tells the system whether a screen saver runs now.
  virtual void SetScreenSaverRunning(bool running) = 0;
  // Asks the system's screen-saver password dialog for `window`: true when
  // the saver may close. Nothing when the platform has no such dialog.
  [[nodiscard]] virtual std::optional<bool> VerifyScreenSavePassword(uint64_t window) = 0;

  // The displays changed (a monitor added, removed, moved, resized or woken):
  // Monitors() may name others now. Called on the loop, once for a burst of
  // the system's notices; hosts that cannot tell never call it.
  std::function<void()> OnMonitorsChanged;
};
