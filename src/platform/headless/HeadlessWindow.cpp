#include "platform/headless/HeadlessWindow.h"

THeadlessWindow::THeadlessWindow(int width, int height) : FSurface(width, height) {}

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
