/*
 * Implements the headless host's windows as offscreen bodies on a single virtual screen. Each
 * window gets the next handle, counting up from ParentWindow + 1. OnWindowCreated sees every
 * window before it is returned.
 */
#include "platform/headless/HeadlessFormHost.h"

void THeadlessFormWindow::SetBounds(const TRect& outer) {
  // Only a size change reaches the body and OnResize. A move alone changes nothing, since these
  // windows have no position and their outer size equals their client size.
  if (outer.Width() != ClientWidth() || outer.Height() != ClientHeight()) {
    FBody.Resize(outer.Width(), outer.Height());
    if (OnResize) OnResize();
  }
}

std::unique_ptr<TFormWindow> THeadlessFormHost::Make(int width, int height) {
  auto window = std::make_unique<THeadlessFormWindow>(FNextHandle++, width, height);
  if (OnWindowCreated) OnWindowCreated(*window);
  return window;
}

std::unique_ptr<TFormWindow> THeadlessFormHost::CreateFullScreenWindow(const std::string&) {
  return Make(FScreen.Width(), FScreen.Height());
}

std::unique_ptr<TFormWindow> THeadlessFormHost::CreateFormWindow(const std::string&,
                                                                 const TRect& outer,
                                                                 uint64_t parent) {
  // 0 means no parent. Any handle other than ParentWindow is unknown here, so no window is made.
  if (parent != 0 && parent != ParentWindow) return nullptr;
  return Make(outer.Width(), outer.Height());
}

std::optional<TRect> THeadlessFormHost::WindowScreenRect(uint64_t window) {
  // Only ParentWindow has a place on screen, and that place is the whole screen.
  if (window == ParentWindow) return FScreen;
  return std::nullopt;
}
