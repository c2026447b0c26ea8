// A component hosted in an offscreen window on a virtual-clock loop, with
// small pictures of exact pixels.
#pragma once

#include <gtest/gtest.h>

#include "base/Random.h"

#include <vector>

#include "platform/headless/HeadlessLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "vorelscreen/Vorelscreen.h"

// A w x h bitmap whose every pixel is distinct, offset by `base`.
inline TBitmap Numbered(int w, int h, TPixel base = 0x100000) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.At(x, y) = base + static_cast<TPixel>(y * w + x);
  return b;
}

inline TPictureObject PictureOf(TBitmap b) {
  TPictureObject p;
  p.SetBitmap(std::move(b));
  return p;
}

// The part `r` of `b` as a bitmap of its own.
inline TBitmap Crop(const TBitmap& b, const TRect& r) {
  TBitmap out(r.Width(), r.Height());
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) out.At(x - r.Left, y - r.Top) = b.At(x, y);
  return out;
}

class TComponentTest : public ::testing::Test {
 protected:
  explicit TComponentTest(int w = 20, int h = 16) : Window(w, h) {
    Vs.SetAlign(alClient);
    Vs.SetParent(&Window);
    Vs.OnProgress = [this](TCustomVorelscreen& s) { Frames.push_back(s.Progress()); };
    Vs.OnComplete = [this](TCustomVorelscreen&) { ++Completions; };
  }
  // Paints everything invalid, as the host would before a transition.
  void Paint() {
    Window.Invalidate(Window.ClientRect());
    Window.Update();
  }
  // Moves the clock on until the transition has ended (a bounded time).
  void RunToEnd() {
    for (int i = 0; i < 1000 && Vs.Busy(); ++i) Loop.Advance(10);
  }

  THeadlessLoop Loop;
  TRandom Random;
  THeadlessWindow Window;
  TVorelscreen Vs{Loop, Random};
  std::vector<int> Frames;
  int Completions = 0;
};
