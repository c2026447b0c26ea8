#include "platform/headless/HeadlessWindow.h"

THeadlessWindow::THeadlessWindow(int width, int height) : FSurface(width, height) {}

void THeadlessWindow::Invalidate(const TRect& r) {
  const TRect c = r.Intersected(ClientRect());
  if (c.IsEmpty()) return;
  std::lock_guard lock(FInvalidLock);
  FInvalid.push_back(c);
}

std::vector<TRect> THeadlessWindow::InvalidRects() const {
  std::lock_guard lock(FInvalidLock);
  return FInvalid;
}

TRect THeadlessWindow::InvalidBounds() const {
  std::lock_guard lock(FInvalidLock);
  TRect bounds;
  for (const TRect& r : FInvalid) bounds = bounds.United(r);
  return bounds;
}

void THeadlessWindow::Validate() {
  std::lock_guard lock(FInvalidLock);
  FInvalid.clear();
}

// The invalid area is taken before painting, as a platform's begin-paint
// validates it: a painter that cannot paint now marks it invalid again.
void THeadlessWindow::Update() {
  const TRect dirty = InvalidBounds();
  if (dirty.IsEmpty()) return;
  Validate();
  ++FPaintCount;
  if (OnPaint) OnPaint(dirty);
  Present(dirty);
}

void THeadlessWindow::Present(const TRect& r) {
  const TRect c = r.Intersected(ClientRect());
  if (c.IsEmpty()) return;
  ++FPresentCount;
  if (OnPresent) OnPresent(c);
}

void THeadlessWindow::Resize(int width, int height) {
  FSurface.SetSize(width, height);
  Invalidate(ClientRect());
}
