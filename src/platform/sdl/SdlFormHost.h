// The forms' host on SDL2 and X11: makes the saver's windows, routes SDL's
// window events to them, and keeps a connection of its own to the X server
// for what SDL does not offer (child windows of foreign windows, watching a
// foreign parent, the server's screen saver, window rectangles).
#pragma once

#include <memory>

#include "platform/FormHost.h"
#include "platform/sdl/SdlLoop.h"

class TSdlFormHost final : public TFormHost {
 public:
  // Opens the display and SDL's video for the host's lifetime; throws
  // std::runtime_error when there is no display.
  explicit TSdlFormHost(TSdlLoop& loop);
  ~TSdlFormHost() override;
  TSdlFormHost(const TSdlFormHost&) = delete;
  TSdlFormHost& operator=(const TSdlFormHost&) = delete;

  // Run inside a screen-saver host: the full-screen window becomes a child
  // of `window` (of the root window when 0) at its size and follows its
  // size; the host owns the input and the X server's saver. When `window`
  // goes away the run ends.
  void HostIn(uint64_t window);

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

 private:
  struct TState;
  std::unique_ptr<TState> F;
};
