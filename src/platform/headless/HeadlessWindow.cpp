/*
 * Keeps an offscreen window's pixels in plain bitmaps. Presents are clipped to the client area and
 * counted, and an optional back bitmap is swapped with the surface under the canvas lock.
 */
#include "platform/headless/HeadlessWindow.h"

THeadlessWindow::THeadlessWindow(int width, int height) : FSurface(width, height) {}

THeadlessWindow::~THeadlessWindow() {
  LoseSurfaces();
}

void THeadlessWindow::Present(const TRect& r) {
  const TRect c = r.Intersected(ClientRect());
  // An empty intersection is neither counted nor passed to OnPresent.
  if (c.IsEmpty()) return;
  ++FPresentCount;
  if (OnPresent) OnPresent(c);
}

TBitmap* THeadlessWindow::BackSurface() {
  if (!FOffersBack || FSurface.IsEmpty()) return nullptr;
  // The back bitmap follows the surface size lazily, so the first call after Resize builds it
  // anew.
  if (FBack.Size() != FSurface.Size()) FBack.SetSize(FSurface.Width(), FSurface.Height());
  return &FBack;
}

void THeadlessWindow::FlipSurfaces() {
  if (!FOffersBack || FBack.Size() != FSurface.Size()) return;
  std::lock_guard lock(CanvasLock());
  std::swap(FSurface, FBack);
}

void THeadlessWindow::SetOffersBackSurface(bool value) {
  if (value == FOffersBack) return;
  LoseSurfaces();
  FOffersBack = value;
  FBack = TBitmap();
}

void THeadlessWindow::Resize(int width, int height) {
  LoseSurfaces();
  FBack = TBitmap();
  FSurface.SetSize(width, height);
  Invalidate(ClientRect());
}
