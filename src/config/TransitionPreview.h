// The Transitions page's animated preview without a toolkit: two pictures at
// the preview's size and the selected style played between them by the core
// renderer, forwards, a pause, then back the other way, over and over.
#pragma once

#include "base/Random.h"
#include "raster/Bitmap.h"

class TTransitionPreview {
 public:
  TTransitionPreview(int width, int height, TPixel background);

  // Each picture is centred on the background at the preview's size.
  void SetPictures(const TBitmap& first, const TBitmap& second);
  // Starts `style` from its first frame; `step` is the progress per frame.
  void Start(int style, int step);
  // Advances one frame and returns it.
  const TBitmap& NextFrame();
  [[nodiscard]] int Progress() const { return FProgress; }

  // Frames the finished picture stays before the next run.
  static constexpr int HoldFrames = 25;

 private:
  TBitmap Centred(const TBitmap& picture) const;

  int FWidth;
  int FHeight;
  TPixel FBackground;
  TBitmap FPictures[2];
  TBitmap FFrame;
  TRandom FRandom;  // the random styles' draws
  int FStyle = 1;
  int FStep = 4;
  int FProgress = 0;
  int FHeld = 0;
  bool FSwapped = false;
};

// Two pictures for a saver without any: a sky over hills, and a sunset sea.
[[nodiscard]] TBitmap SamplePicture(int index, int width, int height);
