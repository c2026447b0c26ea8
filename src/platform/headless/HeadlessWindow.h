// An offscreen window for tests and the companion tool: the surface is a plain
// bitmap, invalid rectangles are collected until Update paints them, and every
// present is counted (and handed to an optional callback).
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/Window.h"

class THeadlessWindow : public TWindow {
 public:
  THeadlessWindow(int width, int height);

  [[nodiscard]] int ClientWidth() const override { return FSurface.Width(); }
  [[nodiscard]] int ClientHeight() const override { return FSurface.Height(); }
  TBitmap& Surface() override { return FSurface; }

  void Invalidate(const TRect& r) override;
  void Update() override;
  void Present(const TRect& r) override;

  // Resizes the surface (contents cleared to black) and invalidates it all.
  void Resize(int width, int height);

  // The rectangles marked since the last Update, clipped to the surface, in
  // the order they came; and their bounding rectangle.
  [[nodiscard]] std::vector<TRect> InvalidRects() const;
  [[nodiscard]] TRect InvalidBounds() const;
  // Forgets what was marked invalid without painting it.
  void Validate();

  [[nodiscard]] int PresentCount() const { return FPresentCount; }
  [[nodiscard]] int PaintCount() const { return FPaintCount; }
  // Called after each present with the rectangle shown.
  std::function<void(const TRect& shown)> OnPresent;

 private:
  TBitmap FSurface;
  mutable std::mutex FInvalidLock;  // invalidation may come from any thread
  std::vector<TRect> FInvalid;
  int FPresentCount = 0;
  int FPaintCount = 0;
};
