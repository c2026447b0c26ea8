/*
 * Plays a transition between two preview-size pictures, which start as sample pictures and can be
 * replaced by centred copies. Start resets the run. Each NextFrame call advances the progress by
 * the step and has ComposeFrame draw into FFrame. At 100 the preview holds that frame, then swaps
 * the pictures and plays back.
 */
#include "config/TransitionPreview.h"

#include <algorithm>

#include "effects/ComposeFrame.h"
#include "raster/Blit.h"

TTransitionPreview::TTransitionPreview(int width, int height, TPixel background)
    : FWidth(std::max(width, 1)), FHeight(std::max(height, 1)), FBackground(background) {
  FPictures[0] = SamplePicture(0, FWidth, FHeight);
  FPictures[1] = SamplePicture(1, FWidth, FHeight);
  FFrame = FPictures[0];
}

TBitmap TTransitionPreview::Centred(const TBitmap& picture) const {
  TBitmap out(FWidth, FHeight, FBackground);
  // Example: a picture 120 pixels wide in a 200-pixel preview starts at x = 40.
  const int x = (FWidth - picture.Width()) / 2;
  const int y = (FHeight - picture.Height()) / 2;
  CopyRect(out, {x, y}, picture, picture.Bounds());
  return out;
}

void TTransitionPreview::SetPictures(const TBitmap& first, const TBitmap& second) {
  FPictures[0] = Centred(first);
  FPictures[1] = Centred(second);
}

void TTransitionPreview::Start(int style, int step) {
  FStyle = style;
  // With step 4 a run takes 25 frames; step 30 gives 30, 60, 90, then stops at 100.
  FStep = std::clamp(step, 1, 100);
  FProgress = 0;
  FHeld = 0;
  FSwapped = false;
}

const TBitmap& TTransitionPreview::NextFrame() {
  const TBitmap& from = FPictures[FSwapped ? 1 : 0];
  const TBitmap& to = FPictures[FSwapped ? 0 : 1];
  if (FProgress >= 100) {
    // The finished picture stays a moment; then the other way round.
    if (++FHeld < HoldFrames) return FFrame;
    FHeld = 0;
    FProgress = 0;
    FSwapped = !FSwapped;
    // This recurses at most once: progress is back at 0, and the recursive call reads from and to
    // again after the swap.
    return NextFrame();
  }
  FProgress = std::min(100, FProgress + FStep);
  ComposeFrame(FFrame, from, to, FProgress, FStyle, FStep, FRandom);
  return FFrame;
}

TBitmap SamplePicture(int index, int width, int height) {
  TBitmap b(std::max(width, 1), std::max(height, 1));
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      TPixel p;
      if (index == 0) {
        // Blue sky fading down to green hills.
        const int hill = h * 2 / 3 + static_cast<int>((x % 40 - 20) * (x % 40 - 20)) * h / 4000;
        p = y > hill ? 0x2E8B3Au + static_cast<TPixel>((y * 40 / h) << 8)
                     : static_cast<TPixel>(0x3070C0 + ((y * 100 / h) << 16) + ((y * 80 / h) << 8));
        const int dx = x - w * 3 / 4, dy = y - h / 4;
        // The sun is a disc of radius h/8 around the point at three quarters across and a quarter
        // down.
        if (dx * dx + dy * dy < h * h / 64) p = 0xFFE040;
      } else {
        // An orange evening sky over a dark sea.
        p = y < h / 2 ? static_cast<TPixel>(0xF08020 + ((y * 96 / h) << 8))
                      : static_cast<TPixel>(0x102040 + ((y * 60 / h) & 0xFF));
        const int dx = x - w / 2, dy = y - h / 2;
        // Only the part above the middle line is drawn, so a half disc of radius h/6 sits on the
        // horizon.
        if (dy < 0 && dx * dx + dy * dy < h * h / 36) p = 0xFFD070;
      }
      b.At(x, y) = p;
    }
  }
  return b;
}
