// The forms' host of the headless front-end (the companion tool, tests): a
// virtual screen of a given size whose windows are offscreen bitmaps. The
// system's services are answered as a desktop without a password, cursor or
// saver flag would: nothing to do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/FormHost.h"
#include "platform/headless/HeadlessWindow.h"

// A form's window on the virtual screen.
class THeadlessFormWindow final : public TFormWindow {
 public:
  THeadlessFormWindow(uint64_t handle, int width, int height)
      : FBody(width, height), FHandle(handle) {}

  [[nodiscard]] int ClientWidth() const override { return FBody.ClientWidth(); }
  [[nodiscard]] int ClientHeight() const override { return FBody.ClientHeight(); }
  TBitmap& Surface() override { return FBody.Surface(); }
  void Present(const TRect& r) override { FBody.Present(r); }

  [[nodiscard]] uint64_t Handle() const override { return FHandle; }
  void Show() override { FVisible = true; }
  void Hide() override { FVisible = false; }
  [[nodiscard]] int OuterWidth() const override { return ClientWidth(); }
  [[nodiscard]] int OuterHeight() const override { return ClientHeight(); }
  void SetBounds(const TRect& outer) override;
  void HideTaskbarEntry() override {}

  [[nodiscard]] bool Visible() const { return FVisible; }
  // The offscreen body: its presents are counted and can be watched.
  [[nodiscard]] THeadlessWindow& Body() { return FBody; }

 private:
  THeadlessWindow FBody;
  uint64_t FHandle;
  bool FVisible = false;
};

class THeadlessFormHost final : public TFormHost {
 public:
  // A screen of `width` x `height` pixels, one monitor.
  THeadlessFormHost(int width, int height) : FScreen(TRect::FromSize(0, 0, width, height)) {}

  // The one window that stands for a foreign parent (a preview's): it covers
  // the screen and never goes away.
  static constexpr uint64_t ParentWindow = 1;

  [[nodiscard]] std::unique_ptr<TFormWindow> CreateFullScreenWindow(const std::string&) override;
  [[nodiscard]] std::vector<TRect> Monitors() override { return {FScreen}; }
  [[nodiscard]] std::unique_ptr<TFormWindow> CreateFormWindow(const std::string& caption,
                                                              const TRect& outer,
                                                              uint64_t parent) override;
  [[nodiscard]] std::optional<TRect> WindowScreenRect(uint64_t window) override;
  int ShowCursor(bool show) override { return FCursor += show ? 1 : -1; }
  void SetScreenSaverRunning(bool) override {}
  [[nodiscard]] std::optional<bool> VerifyScreenSavePassword(uint64_t) override {
    return std::nullopt;
  }

  // Called with every window the host makes, before the form sees it.
  std::function<void(THeadlessFormWindow& window)> OnWindowCreated;

 private:
  std::unique_ptr<TFormWindow> Make(int width, int height);

  TRect FScreen;
  uint64_t FNextHandle = ParentWindow + 1;
  int FCursor = 0;
};
