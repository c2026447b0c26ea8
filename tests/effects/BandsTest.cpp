// A frame drawn in bands on a worker pool is the frame drawn on one thread,
// for every style, progress and picture size, whatever the number of bands;
// and the frame is the old picture outside the area it says it drew.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "base/Random.h"
#include "base/WorkerPool.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleTable.h"

namespace {

struct TBandCase {
  int Width, Height;        // the new picture
  int OldWidth, OldHeight;  // the old one (another size takes the plain order)
  bool OwnBandsOnly;        // large enough to split by itself: only bands = 0
};

// Odd sizes put band edges on every kind of row; tall and flat pictures give
// bands of one row; the largest splits by itself (bands = 0 gives two bands).
const TBandCase Cases[] = {
    {37, 23, 37, 23, false},    {23, 37, 23, 37, false}, {61, 1, 61, 1, false},
    {1, 40, 1, 40, false},      {97, 64, 97, 64, false}, {40, 30, 25, 41, false},
    {400, 330, 400, 330, true},
};
const int Progresses[] = {0, 1, 13, 37, 50, 64, 88, 99, 100};
const int BandCounts[] = {0, 2, 3, 7, 1000};

// The first pixel outside `drawn` where the frame is not the old picture.
std::string OutsideDrawn(const TBitmap& frame, const TBitmap& old, const TRect& drawn) {
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (!drawn.Contains(x, y) && frame.At(x, y) != old.At(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") outside Drawn";
  return {};
}

TEST(ComposeFrameBands, EveryBandIsTheSingleThreadedFrame) {
  TRandom random;
  TWorkerPool pool(3);
  for (const TBandCase& k : Cases) {
    const TBitmap old = OldPicture(k.OldWidth, k.OldHeight);
    const TBitmap picture = NewPicture(k.Width, k.Height);
    for (int style = 0; style <= StyleCount + 1; ++style) {
      for (const int p : Progresses) {
        const int step = 1 + p % 9;  // the interlaced strips' snap varies with it
        TBitmap expected(k.Width, k.Height, 0x00ABCDEF);
        random.SetSeed(style * 1000 + p);
        const TFrameResult single = ComposeFrame(expected, old, picture, p, style, step, random);
        if (k.OldWidth == k.Width && k.OldHeight == k.Height) {
          ASSERT_EQ(OutsideDrawn(expected, old, single.Drawn), "")
              << "style " << style << " P=" << p << " " << k.Width << "x" << k.Height;
        }
        for (const int bands : BandCounts) {
          if (k.OwnBandsOnly && bands != 0) continue;
          TBitmap frame(k.Width, k.Height, 0x00ABCDEF);
          random.SetSeed(style * 1000 + p);
          const TFrameResult banded =
              ComposeFrame(frame, old, picture, p, style, step, random, {}, &pool, bands);
          ASSERT_TRUE(frame == expected)
              << "style " << style << " P=" << p << " step " << step << " " << k.Width << "x"
              << k.Height << " old " << k.OldWidth << "x" << k.OldHeight << " bands " << bands;
          ASSERT_EQ(banded.Changed, single.Changed) << "style " << style << " P=" << p;
          ASSERT_EQ(banded.Drawn, single.Drawn) << "style " << style << " P=" << p;
          ASSERT_EQ(banded.ProgressSetTo100, single.ProgressSetTo100);
        }
      }
    }
  }
}

// The hooks see the whole frame on the calling thread; what they draw and the
// clip style 0's handler sets are honoured in every band.
TEST(ComposeFrameBands, HooksRunOnceOnTheCallingThread) {
  TRandom random;
  TWorkerPool pool(3);
  const TBitmap old = OldPicture(50, 40), picture = NewPicture(50, 40);
  TFrameHooks hooks;
  int calls = 0;
  hooks.BeforeNewFrame = [&](const TBitmap&, TBitmap& screen) {
    ++calls;
    EXPECT_TRUE(screen == old);
    screen.FillRect({0, 0, 50, 3}, 0x123456);
  };
  hooks.CustomDraw = [&](const TBitmap&, TBitmap& screen, std::optional<TRegion>& clip) {
    ++calls;
    screen.FillRect({0, 37, 50, 40}, 0x654321);
    clip = TRegion({5, 5, 45, 35});
  };
  for (const int style : {0, 5, 60, 118, 120, 127}) {
    TBitmap expected, frame;
    calls = 0;
    random.SetSeed(3);
    ComposeFrame(expected, old, picture, 40, style, 4, random, hooks);
    const int singleCalls = calls;
    calls = 0;
    random.SetSeed(3);
    ComposeFrame(frame, old, picture, 40, style, 4, random, hooks, &pool, 5);
    EXPECT_EQ(calls, singleCalls) << "style " << style;
    EXPECT_TRUE(frame == expected) << "style " << style;
  }
}

}  // namespace
