// An offscreen window for tests and the companion tool: the surface is a plain
// bitmap, and every present is counted (and handed to an optional callback).
#pragma once

#include <functional>

#include "platform/Window.h"

class THeadlessWindow : public TWindow {
 public:
  THeadlessWindow(int width, int height);
  ~THeadlessWindow() override;
  THeadlessWindow(const THeadlessWindow&) = delete;
  THeadlessWindow& operator=(const THeadlessWindow&) = delete;

  [[nodiscard]] int ClientWidth() const override { return FSurface.Width(); }
  [[nodiscard]] int ClientHeight() const override { return FSurface.Height(); }
  TBitmap& Surface() override { return FSurface; }

  void Present(const TRect& r) override;
  // Null unless SetOffersBackSurface(true): then a second bitmap of the
  // client size, as a window with two shared images has.
  TBitmap* BackSurface() override;
  void PrepareBackSurface() override { BackSurface(); }
  void FlipSurfaces() override;
  void SetOffersBackSurface(bool value);

  // Resizes the surface (contents cleared to black) and invalidates it all.
  void Resize(int width, int height);

  [[nodiscard]] int PresentCount() const { return FPresentCount; }
  // Called after each present with the rectangle shown.
  std::function<void(const TRect& shown)> OnPresent;

 private:
  TBitmap FSurface;
  TBitmap FBack;
  bool FOffersBack = false;
  int FPresentCount = 0;
};
